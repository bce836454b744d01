/*
 * Builds a fixed-size double chevron from a tail and a head point, pushes ships that touch its
 * outline, and carries the zone's settings through Lua, level lines, the editor and ghost updates.
 * collide decides whether a ship counts, and collided then changes the velocity of one ship state,
 * after an optional snap onto the centre line. The vertices, mSpeed, mSnap and mRotation are the
 * source data; mPoints and mOutline are derived from them and have to be rebuilt after a change.
 * The setters mark SettingsMask, under which the line and all settings travel together.
 */
#include "game/items/SpeedZone.h"

#include "core/StringUtils.h"
#include "game/ControlObjectConnection.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/MoveObject.h"
#include "game/objects/ObjType.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ZoneRenderers.h"
#include "media/sound/SFXProfile.h"
#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(SpeedZone);
VYN_LEVEL_OBJECT_CLASS(SpeedZone);

namespace
{
// Set only while collided tests a snap move: no speed zone collides then.
bool gSnapTestRunning = false;

// Distances along the arrow from the tail for the first chevron. The second adds ChevronSpacing,
// so its tip lies 46 + 46.33 = 92.33 from the tail.
constexpr F32 NotchOffset = 21.333334f;
constexpr F32 BackOffset = 3;
constexpr F32 WingOffset = 24.333334f;
constexpr F32 TipOffset = 46.333334f;
constexpr F32 MsToSeconds = 0.001f;
// A ghost's first update comes with every bit set, which writeUpdate uses to tell it from a real
// push.
constexpr U32 FullInitialMask = 0xFFFFFFFF;

const char *const SnapWord = "SnapEnabled";
const char *const RotateOption = "Rotate=";
// Has to equal the length of RotateOption: it is both the number of characters compared and the
// number skipped to reach the value.
constexpr size_t RotateOptionLength = 7;

} // namespace

SpeedZone::SpeedZone()
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::SpeedZone);
    preparePoints();
}

SpeedZone::SpeedZone(lua_State *L) : SpeedZone()
{
    // The result is the index of the matching argument list in luaArgs: 0 for none, 1 for a line,
    // 2 for a line and a speed.
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1) setGeomFromLua(L, 1);
    // The speed is the last argument, so it is read from the top of the stack, however many slots
    // the line takes.
    if (profile == 2) setSpeed(argToInt(L, lua_gettop(L)));
    preparePoints();
}

// ---- Lua face ----

const char *const SpeedZone::luaClassName = "SpeedZone";
const LuaMethod<SpeedZone> SpeedZone::luaMethods[] = {
    {"setDir", &SpeedZone::lua_setDir},
    {"getDir", &SpeedZone::lua_getDir},
    {"setSpeed", &SpeedZone::lua_setSpeed},
    {"getSpeed", &SpeedZone::lua_getSpeed},
    {"setSnapping", &SpeedZone::lua_setSnapping},
    {"getSnapping", &SpeedZone::lua_getSnapping},
    {nullptr, nullptr},
};
const LuaFunctionProfile SpeedZone::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::SimpleLine, Arg::End}, {Arg::SimpleLine, Arg::Num, Arg::End}}, 3}},
    {"setDir", {{{Arg::Pt, Arg::End}}, 1}},
    {"setSpeed", {{{Arg::IntGe0, Arg::End}}, 1}},
    {"setSnapping", {{{Arg::Bool, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(SpeedZone, VtObject);

void SpeedZone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 SpeedZone::lua_setDir(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setDir");
    setDir(argToPoint(L, 1));
    return 0;
}

S32 SpeedZone::lua_getDir(lua_State *L)
{
    return pushPointResult(L, getDir());
}

S32 SpeedZone::lua_setSpeed(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setSpeed");
    // The argument check refuses negative numbers and the cap keeps the cast from wrapping: 70000
    // becomes 65535. The limits of setSpeed do not apply here.
    mSpeed = U16(std::min(argToInt(L, 1), S32(std::numeric_limits<U16>::max())));
    markDirty(SettingsMask);
    return 0;
}

S32 SpeedZone::lua_getSpeed(lua_State *L)
{
    return pushIntResult(L, mSpeed);
}

S32 SpeedZone::lua_setSnapping(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setSnapping");
    setSnapping(argToBool(L, 1));
    return 0;
}

S32 SpeedZone::lua_getSnapping(lua_State *L)
{
    return pushBoolResult(L, mSnap);
}

// ---- Shape ----

void SpeedZone::generatePoints(const Point &start, const Point &end, Vector<Point> &points, Vector<Point> &outline)
{
    // Only the direction of the line matters. The chevrons have the same size for a short line and
    // a long one.
    Point dir = end - start;
    dir.normalize();
    const Point perp(-dir.y, dir.x);
    points.clear();
    for (S32 j = 0; j < 2; j++)
    {
        const F32 offset = ChevronSpacing * F32(j);
        points.push_back(start + dir * (offset + NotchOffset));
        points.push_back(start + perp * ChevronHalfWidth + dir * (offset + BackOffset));
        points.push_back(start + perp * ChevronHalfWidth + dir * (offset + WingOffset));
        points.push_back(start + dir * (offset + TipOffset));
        points.push_back(start - perp * ChevronHalfWidth + dir * (offset + WingOffset));
        points.push_back(start - perp * ChevronHalfWidth + dir * (offset + BackOffset));
    }
    outline.clear();
    // Goes round both chevrons: rear corner of the first (5), then wing, tip and wing of the
    // second (10, 9, 8), and the other rear corner of the first (1). The notches and the gap
    // between the chevrons are inside.
    for (S32 index : {5, 10, 9, 8, 1})
        outline.push_back(points[index]);
}

Point SpeedZone::getRotatedEnd() const
{
    const Point start = getVert(0);
    const Point end = getVert(1);
    if (mRotation == 0) return end;
    const GameType *gameType = getGame() ? getGame()->getGameType<GameType>() : nullptr;
    const F32 elapsedMs = gameType ? F32(gameType->getElapsedGameTimeInMs()) : 0;
    Point turned;
    // The angle comes from the total game time, not from added steps, so nothing drifts and it
    // need not be sent. With a rotation of 0.5, the arrow has turned 1 radian after 2000 ms. The
    // length of the line is kept.
    turned.setPolar(start.distanceTo(end), start.angleTo(end) + mRotation * elapsedMs * MsToSeconds);
    return start + turned;
}

void SpeedZone::preparePoints()
{
    // The points come first, because calcExtents measures mPoints.
    generatePoints(getVert(0), getRotatedEnd(), mPoints, mOutline);
    updateExtentInDatabase();
}

Rect SpeedZone::calcExtents()
{
    return Rect(mPoints);
}

void SpeedZone::onGeomChanged()
{
    // Uses the head as placed, without rotation. A rotating zone gets its turned shape back at the
    // next idle.
    generatePoints(getVert(0), getVert(1), mPoints, mOutline);
    markDirty(SettingsMask);
    SimpleLine::onGeomChanged();
}

void SpeedZone::onAddedToGame(ObjectHost *game)
{
    SimpleLine::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

void SpeedZone::idle(IdlePath path)
{
    // A zone that does not rotate keeps its points, so it costs nothing per tick.
    if (mRotation != 0) preparePoints();
}

// ---- Settings ----

void SpeedZone::setSpeed(S32 speed)
{
    mSpeed = U16(std::clamp(speed, MinSpeed, MaxSpeed));
    markDirty(SettingsMask);
}

void SpeedZone::setSnapping(bool snap)
{
    mSnap = snap;
    markDirty(SettingsMask);
}

void SpeedZone::setDir(const Point &end)
{
    setVert(end, 1);
    onGeomChanged();
}

Point SpeedZone::getDir() const
{
    Point dir = getVert(1) - getVert(0);
    dir.normalize();
    return dir;
}

// ---- The push ----

bool SpeedZone::collide(VtObject *other)
{
    if (gSnapTestRunning) return false;
    if (!isShipType(other->getObjectTypeNumber())) return false;
    if (!isGhost()) return true;
    const Game *game = getGame();
    auto *connection = game ? dynamic_cast<ControlObjectConnection *>(game->getConnectionToServer()) : nullptr;
    // Without a connection of the expected kind the controlled ship is unknown, and every ship
    // counts.
    return !connection || connection->getControlObject() == other;
}

bool SpeedZone::snapOntoLine(MoveObject *ship, S32 stateIndex, const Point &start, const Point &end,
                             const Point &dir)
{
    const Point pos = ship->getStatePos(stateIndex);
    Point along = end - start;
    along.normalize();
    // Drops the ship at right angles onto the line and moves it slightly ahead. dir has the length
    // of the zone speed, so at speed 2000 the lead is 2 units: on a line from (0, 0) to (100, 0),
    // a ship at (30, 10) is sent to (32, 0).
    const Point target = start + along * (pos - start).dot(along) + dir * SnapLead;

    const Point keptVel = ship->getStateVel(stateIndex);
    gSnapTestRunning = true;
    // The collision search works from the velocity, so the whole move is set as the velocity for a
    // time of 1. After a successful snap it is still there, and the caller has to replace it.
    ship->setStateVel(stateIndex, target - pos);
    F32 time = 1;
    Point contact;
    ship->findFirstCollision(stateIndex, time, contact);
    ship->setStatePos(stateIndex, pos + (target - pos) * time);
    gSnapTestRunning = false;

    // The time is still exactly 1 when the search found nothing in the way. Otherwise position and
    // velocity both go back to what they were.
    if (time == 1) return true;
    ship->setStatePos(stateIndex, pos);
    ship->setStateVel(stateIndex, keptVel);
    return false;
}

bool SpeedZone::collided(VtObject *other, U32 stateIndex)
{
    auto *ship = dynamic_cast<MoveObject *>(other);
    if (!ship) return true;
    const S32 state = S32(stateIndex);
    const Point start = getVert(0);
    const Point end = getRotatedEnd();
    const F32 speed = F32(mSpeed);

    Point dir = end - start;
    dir.normalize(speed);
    const Point shipVel = ship->getStateVel(state);
    // Heading and arrow are both scaled to the zone speed, so the length of their difference
    // depends on the angle alone: half the speed is about 29 degrees, the full speed 60 degrees.
    Point heading = shipVel;
    heading.normalize(speed);

    F32 threshold = HeadingThresholdFactor * speed;
    // At speed 2000 this lowers the threshold from 1000 to 10, so nearly every ship is snapped.
    // mUpdateCount grows in readUpdate alone, so a zone that receives no updates stays strict.
    if (mSnap && mRotation == 0 && mUpdateCount < SnapStrictUpdates) threshold *= SnapThresholdFactor;
    // Already on its way along the arrow, and faster than the zone.
    if ((heading - dir).len() < threshold && shipVel.len() > speed) return true;

    Point newVel;
    if (mSnap)
    {
        if (!snapOntoLine(ship, state, start, end, dir)) return true;
        newVel = dir * PushFactor;
    }
    else
    {
        // Without snapping, a ship within 60 degrees of the arrow and above 0.8 of the zone speed
        // is left alone. Otherwise the push would be added again at each contact.
        if ((heading - dir).len() < speed && shipVel.len() > KeepSpeedFactor * speed) return true;
        newVel = shipVel + dir * PushFactor;
    }
    ship->setStateVel(state, newVel);

    // Limited to state 0 of a ship that is no ghost, so a client's prediction sends no messages.
    if (!ship->isGhost() && stateIndex == 0) tellPushed(ship);
    return true;
}

void SpeedZone::tellPushed(MoveObject *ship)
{
    // The mask makes the ghosts play the outside sound at the tail; the message below gives the
    // ship's own client the inside one.
    markDirty(PushedMask);
    if (GameConnection *connection = ship->getControllingClient<GameConnection>())
        connection->s2cDisplayMessage(0, SFXGoFastInside, "");
}

// ---- Level line ----

bool SpeedZone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    Vector<const char *> numbers;
    for (S32 i = 0; i < argc; i++)
    {
        const char *word = argv[i];
        // Signs, digits and points count as numbers, so "-5" is a coordinate. The short form
        // "R0.5" is tested last, because "Rotate=0.5" also begins with R and would be read from
        // its second letter.
        if (!startsWithAsciiLetter(word))
        {
            if (numbers.size() < MaxNumberCount) numbers.push_back(word);
        }
        else if (strncasecmp(word, RotateOption, RotateOptionLength) == 0)
            mRotation = Vyn::stof(word + RotateOptionLength);
        else if (strcasecmp(word, SnapWord) == 0)
            mSnap = true;
        else if (word[0] == 'R')
            mRotation = Vyn::stof(word + 1);
    }
    // Options read so far stay set even when the line is refused.
    if (numbers.size() < MinNumberCount) return false;

    const F32 gridSize = game ? game->getLegacyGridSize() : 1.0f;
    Point start, end;
    start.read(numbers[0], numbers[1]);
    end.read(numbers[2], numbers[3]);
    setVert(start * gridSize, 0);
    setVert(end * gridSize, 1);
    if (numbers.size() > MinNumberCount) setSpeed(Vyn::stoi(numbers[4]));
    preparePoints();
    return true;
}

std::string SpeedZone::toLevelCode() const
{
    // The speed is written even at its default, the options when they are set. Reading the line
    // back clamps the speed, so 65535 from Lua returns as 5000.
    std::string line = appendId(getNetClassRep()->getClassName()) + " " + geomToLevelCode() + " " + itos(U32(mSpeed));
    if (mSnap) line += std::string(" ") + SnapWord;
    if (mRotation != 0) line += std::string(" ") + RotateOption + ftos(mRotation, RotationDecimals);
    return line;
}

void SpeedZone::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Speed");
    values.push_back(itos(U32(mSpeed)));
    keys.push_back("Snap");
    values.push_back(mSnap ? "Yes" : "No");
}

const std::vector<MenuItemDesc> *SpeedZone::getAttributeMenu() const
{
    // The order of the items fixes the indices used in startEditingAttrs and doneEditingAttrs: 0
    // is the speed, 1 the snapping.
    static const std::vector<MenuItemDesc> items = {
        counterDesc("Speed:", EditorMenuInitialSpeed, EditorMenuSpeedStep, MinSpeed, MaxSpeed, "", "Really slow", ""),
        yesNoDesc("Snapping:", true, ""),
    };
    return &items;
}

void SpeedZone::startEditingAttrs(AttributeValues &values) const
{
    values[0].intValue = mSpeed;
    values[1].intValue = mSnap ? 1 : 0;
}

void SpeedZone::doneEditingAttrs(const AttributeValues &values)
{
    setSpeed(values[0].intValue);
    setSnapping(values[1].intValue != 0);
}

// ---- Network ----

U32 SpeedZone::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & SettingsMask))
    {
        getVert(0).write(stream);
        getVert(1).write(stream);
        stream->writeInt(mSpeed, SpeedBitCount);
        stream->writeFlag(mSnap);
        stream->writeInt(std::bit_cast<U32>(mRotation), 32);
    }
    // A full mask also contains PushedMask. Without the second test, each client would hear a push
    // whenever it first receives the zone.
    stream->writeFlag((updateMask & PushedMask) && updateMask != FullInitialMask);
    return 0;
}

void SpeedZone::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag())
    {
        mUpdateCount++;
        Point start, end;
        start.read(stream);
        end.read(stream);
        setVert(start, 0);
        setVert(end, 1);
        mSpeed = U16(stream->readInt(SpeedBitCount));
        mSnap = stream->readFlag();
        // The raw 32 bits are carried, so the ghost turns at exactly the server's rate. This has
        // to be read before preparePoints, which needs the rotation.
        mRotation = std::bit_cast<F32>(stream->readInt(32));
        preparePoints();
    }
    if (stream->readFlag())
        if (Game *game = getGame()) game->playSoundEffect(SFXGoFastOutside, getVert(0), Point(0, 0), 1);
}

void SpeedZone::render()
{
    renderSpeedZone(mPoints);
}

} // namespace Vyn
