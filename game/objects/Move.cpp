/*
 * Turns one step of player input into bits and back. pack writes either a single "same as before"
 * flag or the full thrusts, angle and buttons, then the time if asked; unpack mirrors it field by
 * field, so the two must change together. prepare sends a move through both, which leaves the
 * local copy with the same rounded values a receiver would get.
 */
#include "game/objects/Move.h"

#include "core/StringUtils.h"
#include "tnl/tnlBitStream.h"

#include <cmath>

namespace Vyn
{

namespace
{

constexpr F32 AngleStepsF = F32(MoveAngleSteps);
constexpr F32 AngleStepTurns = 1.0f / AngleStepsF; // 0.000244140625, exact

// floor(angle in turns x 4096 + 0.5), every step in single precision, kept
// to its low 12 bits so that negative angles and full turns wrap.
U32 angleToWire(F32 angle)
{
    // A quarter turn gives 0.25 x 4096 = 1024. Minus a quarter turn gives -1024, which wraps to
    // 3072, and a full turn gives 4096, which wraps to 0.
    F32 turns = radiansToTurns(angle);
    F32 steps = turns * AngleStepsF;
    F32 rounded = std::floor(steps + 0.5f);
    // Infinity and NaN have no integer value, so they are sent as angle 0.
    if (!std::isfinite(rounded)) return 0;
    // fmod keeps the conversion defined for angles of any size.
    F64 wrapped = std::fmod(F64(rounded), F64(MoveAngleSteps));
    // fmod keeps the sign of its input, so a negative remainder is moved up by one turn.
    if (wrapped < 0) wrapped += MoveAngleSteps;
    return U32(wrapped) & (MoveAngleSteps - 1);
}

F32 wireToAngle(U32 value)
{
    F32 turns = F32(value) * AngleStepTurns;
    return turnsToRadians(turns);
}

void writeThrust(BitStream *stream, F32 thrust)
{
    // writeFloat takes values from 0 to 1, so the sign travels as a separate flag.
    stream->writeFloat(std::fabs(thrust), MoveThrustBits);
    stream->writeFlag(thrust < 0);
}

F32 readThrust(BitStream *stream)
{
    F32 magnitude = stream->readFloat(MoveThrustBits);
    return stream->readFlag() ? -magnitude : magnitude;
}

const char *flagText(bool flag)
{
    return flag ? "1" : "0";
}

} // namespace

void Move::clear()
{
    x = 0;
    y = 0;
    angle = 0;
    fire = false;
    for (S32 i = 0; i < ModuleSlotCount; i++)
    {
        modulePrimary[i] = false;
        moduleSecondary[i] = false;
    }
    time = DefaultMoveTimeMs;
}

void Move::set(F32 thrustX, F32 thrustY, F32 aimAngle)
{
    x = thrustX;
    y = thrustY;
    angle = aimAngle;
}

bool Move::isEqual(const Move &other) const
{
    // The time is left out because pack sends it separately, even for an equal move.
    if (x != other.x || y != other.y || angle != other.angle || fire != other.fire) return false;
    for (S32 i = 0; i < ModuleSlotCount; i++)
        if (modulePrimary[i] != other.modulePrimary[i] || moduleSecondary[i] != other.moduleSecondary[i])
            return false;
    return true;
}

bool Move::isAnyModActive() const
{
    for (S32 i = 0; i < ModuleSlotCount; i++)
        if (modulePrimary[i] || moduleSecondary[i]) return true;
    return false;
}

void Move::pack(BitStream *stream, const Move *prev, bool writeTime) const
{
    // Without a previous move the flag is false and every field is written.
    if (!stream->writeFlag(prev && isEqual(*prev)))
    {
        writeThrust(stream, x);
        writeThrust(stream, y);
        stream->writeInt(angleToWire(angle), MoveAngleBits);
        stream->writeFlag(fire);
        for (S32 i = 0; i < ModuleSlotCount; i++)
        {
            stream->writeFlag(modulePrimary[i]);
            stream->writeFlag(moduleSecondary[i]);
        }
    }

    if (writeTime)
    {
        // A time equal to the escape value goes out as the escape followed by 0, so the short
        // field alone never stands for it. The excess must fit in MoveTimeLongBits.
        if (time < MoveTimeEscape)
            stream->writeInt(time, MoveTimeShortBits);
        else
        {
            stream->writeInt(MoveTimeEscape, MoveTimeShortBits);
            stream->writeInt(time - MoveTimeEscape, MoveTimeLongBits);
        }
    }
}

void Move::unpack(BitStream *stream, bool readTime)
{
    // When the flag is set the fields stay untouched, so this object must already hold the move
    // that pack compared with.
    if (!stream->readFlag())
    {
        x = readThrust(stream);
        y = readThrust(stream);
        angle = wireToAngle(stream->readInt(MoveAngleBits));
        fire = stream->readFlag();
        for (S32 i = 0; i < ModuleSlotCount; i++)
        {
            modulePrimary[i] = stream->readFlag();
            moduleSecondary[i] = stream->readFlag();
        }
    }

    if (readTime)
    {
        time = stream->readInt(MoveTimeShortBits);
        if (time == MoveTimeEscape) time += stream->readInt(MoveTimeLongBits);
    }
}

void Move::prepare()
{
    // No previous move forces the full form, and the time is neither written nor read, so it keeps
    // its value.
    TNL::PacketStream stream;
    pack(&stream, nullptr, false);
    // Reading and writing share one position, so it goes back to the first bit.
    stream.setBitPosition(0);
    unpack(&stream, false);
}

std::string Move::toString() const
{
    std::string text = "(";
    text += ftos(x);
    text += ", ";
    text += ftos(y);
    text += ") | ";
    text += ftos(angle);
    text += fire ? " | FIRE!! | " : " | NOFIRE | ";
    // Grouped by use, not by slot: only slot 0's primary use switched on prints "10 | 00".
    text += flagText(modulePrimary[0]);
    text += flagText(modulePrimary[1]);
    text += " | ";
    text += flagText(moduleSecondary[0]);
    text += flagText(moduleSecondary[1]);
    return text;
}

} // namespace Vyn
