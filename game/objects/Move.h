// One step of control input for a controlled object, its quantised wire form,
// the three kinematic states of a moving object and the idle paths that tell
// an object's per-tick update where it is called from. Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace TNL
{
class BitStream;
}

namespace Vyn
{

using TNL::BitStream;
using TNL::F32;
using TNL::S32;
using TNL::U32;

// Where an object's per-tick idle call comes from.
enum IdlePath : S32
{
    IdlePathServer = 0,           // server main loop, every object
    IdlePathServerClientMove = 1, // server, applying a move from the controlling client
    IdlePathClientRemote = 2,     // client, objects it does not control
    IdlePathClientControlled = 3, // client, the object it controls
    IdlePathClientReplay = 4,     // client, replaying unacknowledged moves
};

// Angle units of the wire form: one turn is 2 pi radians.
inline constexpr F32 RadiansToTurns = 0.15915494f;
inline constexpr F32 TurnsToRadians = 6.2831855f;
inline F32 radiansToTurns(F32 radians)
{
    return radians * RadiansToTurns;
}
inline F32 turnsToRadians(F32 turns)
{
    return turns * TurnsToRadians;
}

// Field widths of the wire form, shared by pack and unpack.
inline constexpr U32 MoveThrustBits = 5; // |x| and |y| as unit floats, steps of 1/31
inline constexpr U32 MoveAngleBits = 12; // 4096 directions per turn
inline constexpr U32 MoveAngleSteps = 1 << MoveAngleBits;
inline constexpr U32 MoveTimeShortBits = 7; // durations below MoveTimeEscape
inline constexpr U32 MoveTimeEscape = 127;  // then MoveTimeLongBits more
inline constexpr U32 MoveTimeLongBits = 16;
inline constexpr U32 MaxMoveTimeMs = MoveTimeEscape + 0xFFFF; // longest duration that can be sent
inline constexpr U32 DefaultMoveTimeMs = 32;
inline constexpr S32 ModuleSlotCount = 2;

class Move
{
  public:
    F32 x = 0;     // thrust along x, -1..1
    F32 y = 0;     // thrust along y, -1..1
    F32 angle = 0; // aim, radians
    bool fire = false;
    bool modulePrimary[ModuleSlotCount] = {false, false};
    bool moduleSecondary[ModuleSlotCount] = {false, false};
    U32 time = DefaultMoveTimeMs; // duration of the step, ms

    Move() { clear(); }
    Move(F32 thrustX, F32 thrustY, F32 aimAngle) { set(thrustX, thrustY, aimAngle); }
    Move(const Move &) = default;
    Move &operator=(const Move &) = default;
    virtual ~Move() = default;

    void clear();
    void set(F32 thrustX, F32 thrustY, F32 aimAngle);

    // Equal in everything but the duration (floats compared exactly).
    bool isEqual(const Move &other) const;
    bool isAnyModActive() const;

    // Writes the move: one unchanged bit when prev is given and equal, else
    // the 29 bits of thrust, angle, fire and module flags; then, when
    // writeTime, the duration (7 bits below 127, else 127 and 16 more bits).
    // x and y must lie in -1..1 and time at most MaxMoveTimeMs.
    void pack(BitStream *stream, const Move *prev, bool writeTime) const;
    // Reads a move written by pack into this one, which must hold the
    // previous move of the sequence: an unchanged move keeps the fields.
    void unpack(BitStream *stream, bool readTime);

    // Quantises the move in place to exactly what the other side decodes.
    void prepare();

    // "(x, y) | angle | FIRE!!|NOFIRE | primary flags | secondary flags".
    std::string toString() const;
};

// One kinematic state: position, angle (radians), velocity (units per second).
struct MoveState
{
    Point pos;
    F32 angle = 0;
    Point vel;
};

// The three states every moving object carries.
enum MoveStateIndex : S32
{
    StateActual = 0,     // simulated (on a client: the server's state, extrapolated)
    StateRender = 1,     // what a client draws, smoothed toward StateActual
    StateLastUpdate = 2, // as it stood after the last server update (client)
    MoveStateCount = 3,
};

class MoveStates
{
  public:
    MoveStates() = default;
    MoveStates(const MoveStates &) = default;
    MoveStates &operator=(const MoveStates &) = default;
    virtual ~MoveStates() = default;

    // index is one of MoveStateIndex.
    virtual Point getPos(S32 index) const { return mStates[index].pos; }
    virtual void setPos(S32 index, const Point &pos) { mStates[index].pos = pos; }
    virtual Point getVel(S32 index) const { return mStates[index].vel; }
    virtual void setVel(S32 index, const Point &vel) { mStates[index].vel = vel; }
    F32 getAngle(S32 index) const { return mStates[index].angle; }
    void setAngle(S32 index, F32 angle) { mStates[index].angle = angle; }

    void copy(S32 from, S32 to) { mStates[to] = mStates[from]; }

  private:
    MoveState mStates[MoveStateCount];
};

} // namespace Vyn
