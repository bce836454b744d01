/*
 * Moves straight from the current move's thrust and sends its state in two ways: position and
 * velocity as control state, the position alone in the first ghost update. Each write method fixes
 * the order in which its read method must take the values.
 */
#include "TestControlObject.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetObject.h"

namespace Vyn
{

TNL_IMPLEMENT_NETCLASS(TestControlObject, TNL::NetClassGroupGameMask, TNL::NetClassTypeObject,
                       TestControlObject::ClassVersion);

TestControlObject::TestControlObject(const Point &pos) : MoveObject(pos, Radius, Mass)
{
    mNetFlags |= Ghostable;
}

void TestControlObject::idle(IdlePath path)
{
    // Recorded before the early return, so the paths that do not move the object are listed too.
    idleCalls.push_back({path, mCurrentMove.time});
    if (path == IdlePathServer || path == IdlePathClientRemote) return;

    const Point vel(mCurrentMove.x * Speed, mCurrentMove.y * Speed);
    setActualVel(vel);
    // The move time is in milliseconds: thrust 1 for 10 ms gives 300 * 0.01 = 3 units.
    setActualPos(getActualPos() + vel * (F32(mCurrentMove.time) * 0.001f));
}

void TestControlObject::writeControlState(TNL::BitStream *stream)
{
    getActualPos().write(stream);
    getActualVel().write(stream);
}

void TestControlObject::readControlState(TNL::BitStream *stream)
{
    Point pos, vel;
    pos.read(stream);
    vel.read(stream);
    setPosVelAng(pos, vel, 0);
    controlStateReads++;
}

U32 TestControlObject::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(TNL::NetObject::isInitialUpdate())) getActualPos().write(stream);
    return 0;
}

void TestControlObject::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (!stream->readFlag()) return;
    Point pos;
    pos.read(stream);
    setPosVelAng(pos, Point(0, 0), 0);
}

} // namespace Vyn
