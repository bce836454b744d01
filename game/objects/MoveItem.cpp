/*
 * Runs the per-tick life of an item on both ends of the network. The server simulates, then
 * compares the result with what it last sent to decide whether to mark the position; writeUpdate
 * sends marked state, and readUpdate takes it in, extrapolates it and restarts the client's bounce
 * countdown. The simulation moves states without the marking setters, so ordinary motion is sent
 * only through that comparison. mUpdateBudget serves both ends, as a sending allowance on the
 * server and as seconds on a client.
 */
#include "game/objects/MoveItem.h"

#include "core/MathUtils.h"
#include "game/objects/PointCompressor.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlRandom.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 ImpulseShare = 0.3f;
// The connection's round trip is halved for the one-way delay (ms to s).
constexpr F32 HalfRoundTripSeconds = 0.5f * 0.001f;
} // namespace

MoveItem::MoveItem(const Point &pos, bool collideable, F32 radius, F32 mass)
    : MoveObject(pos, radius, mass), mCollideable(collideable)
{
    clearLastUpdateHadItemId();
}

void MoveItem::applyImpulse(const DamageInfo *damageInfo)
{
    Point dir = getActualPos() - damageInfo->collisionPoint;
    dir.normalize();
    // An item already faster than the impulse along this line gets a negative excess and slows
    // down. At rest with mass 1, an impulse of 100 along the line adds 30.
    const F32 excess = (damageInfo->impulseVector - getActualVel()).dot(dir);
    setActualVel(getActualVel() + dir * (excess * ImpulseShare / mMass));
}

void MoveItem::setActualPos(const Point &pos)
{
    if (pos != getStatePos(StateActual))
    {
        markDirty(PositionMask);
        MoveObject::setActualPos(pos);
    }
}

void MoveItem::setActualVel(const Point &vel)
{
    markDirty(PositionMask);
    MoveObject::setActualVel(vel);
}

void MoveItem::idle(IdlePath path)
{
    if (!isInDatabase()) return;
    MoveObject::idle(path);

    const F32 dt = getCurrentMove().time * 0.001f;
    move(dt, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());

    if (path == IdlePathServer)
    {
        // Must run before the copy: the render state still holds the last tick's position, which
        // shows whether a stopped item has moved.
        updateServerSending(dt);
        copyMoveState(StateActual, StateRender);
        return;
    }

    if (path == IdlePathClientRemote && mGhostBounced)
    {
        mUpdateBudget -= dt;
        if (mUpdateBudget < 0)
        {
            // The server did not confirm the client-side bounce.
            copyMoveState(StateLastUpdate, StateActual);
            mGhostBounced = false;
        }
    }
    updateInterpolation();
}

void MoveItem::updateServerSending(F32 dt)
{
    const Point vel = getActualVel();
    if (vel == Point(0, 0))
    {
        // One more update tells the clients that it stopped.
        if (mLastSentVel != Point(0, 0) || getActualPos() != getRenderPos())
        {
            markDirty(PositionMask);
            mLastSentVel = Point(0, 0);
        }
        return;
    }

    // At speed 80 the budget of 100 lasts one second; a velocity change above 10 units/s, such as
    // a hard bounce, sends sooner.
    mUpdateBudget -= dt * (vel.len() + UpdateBudgetSpeedOffset);
    if (mUpdateBudget < 0 || vel.distSquared(mLastSentVel) > VelocityChangeToSendSquared)
    {
        markDirty(PositionMask);
        mUpdateBudget = FullUpdateBudget;
        mLastSentVel = vel;
    }
}

U32 MoveItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // Item id, position, velocity and warp flag are read back in this same order, so a change here
    // needs the same change in readUpdate.
    if (stream->writeFlag(updateMask & ItemIdMask)) stream->writeInt(mItemId, ItemIdBitCount);
    if (stream->writeFlag(updateMask & PositionMask))
    {
        writeConnectionPoint(connection, getActualPos(), stream);
        writeCompressedVelocity(getActualVel(), MaxCompressedSpeed, stream);
        stream->writeFlag(updateMask & WarpMask);
    }
    return 0;
}

void MoveItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    readItemId(stream);
    if (!stream->readFlag()) return;

    Point pos;
    readConnectionPoint(connection, pos, stream);
    if (lastUpdateHadItemId()) setRenderPos(pos);
    setActualPos(pos);
    Point vel;
    readCompressedVelocity(vel, MaxCompressedSpeed, stream);
    setActualVel(vel);

    if (stream->readFlag())
    {
        mSmoothing = false;
        copyMoveState(StateActual, StateRender);
    }
    else
    {
        // Extrapolate the server's state by the one-way delay.
        mSmoothing = true;
        // A round trip of 100 ms gives 0.05 s; without a connection the delay is zero and move
        // leaves the state alone.
        const F32 delay = connection ? connection->getRoundTripTime() * HalfRoundTripSeconds : 0;
        move(delay, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
    }

    // Taken after the extrapolation, so an undone bounce returns to the extrapolated state.
    copyMoveState(StateActual, StateLastUpdate);
    mGhostBounced = false;
    mUpdateBudget =
        getActualVel().lenSquared() < RestingSpeedSquared ? RestingBounceUndoTime : MovingBounceUndoTime;
}

// ---- VelocityItem ----

VelocityItem::VelocityItem(const Point &pos, F32 speed, F32 radius, F32 mass)
    : MoveItem(pos, true, radius, mass), mSpeed(speed)
{
    setPosAng(pos, TNL::Random::readF() * FloatTau);
}

void VelocityItem::setPosAng(const Point &pos, F32 angle)
{
    // Calls the base directly because this class's override would drop the velocity computed here.
    MoveObject::setPosVelAng(pos, Point(std::cos(angle), std::sin(angle)) * mSpeed, angle);
}

void VelocityItem::setPosVelAng(const Point &pos, const Point &vel, F32 angle)
{
    MoveObject::setPosVelAng(pos, getActualVel(), angle);
}

} // namespace Vyn
