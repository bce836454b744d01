// The ship's per-tick update: movement under the current move, modules,
// energy, repair, the spy-bug request and the control state. The server and
// the controlling client run the same steps on the same moves.
#include "game/ship/Ship.h"

#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/Statistics.h"
#include "game/objects/ObjType.h"
#include "game/ship/Weapons.h"
#include "tnl/tnlBitStream.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 MsToSeconds = 0.001f;

// Works on its own copy, since quantize changes the point it is called on.
Point roundToGrid(Point point)
{
    point.quantize(Ship::PositionGrid, 1 / Ship::PositionGrid);
    return point;
}

bool hasThrust(const Move &move)
{
    return move.x != 0 || move.y != 0;
}

} // namespace

// ---- Update ----

void Ship::idle(IdlePath path)
{
    if (mHasExploded) return;
    const U32 dt = mCurrentMove.time;
    if (path == IdlePathServerClientMove)
        if (Statistics *statistics = getStatistics()) statistics->addFlightTime(dt);

    MoveObject::idle(path);

    // A player's ship is simulated on the server when that player's moves arrive, on the
    // client-move path. Running the full simulation here too would move it twice for the same
    // time.
    if (path == IdlePathServer && isControlled())
    {
        // Moved by its player's moves: only the drawn state goes on.
        processMove(StateRender);
        // Still dirty while the drawn state differs from the actual one, even if the ship itself
        // has come to rest.
        if (getActualVel() != Point(0, 0) || getRenderPos() != getActualPos()) markDirty(PositionMask);
        mWarpInTimer.update(dt);
        checkForZones();
        updateExtentInDatabase();
        mPrevMove = mCurrentMove;
        mRepairTargets.clear();
        return;
    }

    // A resting ship needs no freeze and goes on, so its timers and effects keep running.
    if ((path == IdlePathClientRemote || path == IdlePathClientControlled) && getActualVel() != Point(0, 0))
        if (GameConnection *connection = getControllingClient<GameConnection>())
            if (connection->lostContact()) return; // frozen until the server is heard again

    simulate(path);
}

void Ship::simulate(IdlePath path)
{
    const U32 dt = mCurrentMove.time;
    const bool clientMove = path == IdlePathServerClientMove || path == IdlePathClientControlled;

    // The impulse is set by a Turbo boost in processModules, after that move's movement, so it
    // takes effect on the next one. Clearing it makes it count once.
    setActualVel(getActualVel() + mImpulse);
    mImpulse = Point(0, 0);
    const F32 distance = processMove(StateActual);
    if (clientMove)
        if (Statistics *statistics = getStatistics()) statistics->accumulateDistance(distance);

    // The replay path is included because repeated moves have to land on the same grid points as
    // the first time. Without the rounding, small float differences between client and server
    // could add up.
    if (path == IdlePathServerClientMove || path == IdlePathClientControlled || path == IdlePathClientReplay)
    {
        setActualPos(roundToGrid(getActualPos()));
        setActualVel(roundToGrid(getActualVel()));
    }

    if (path == IdlePathServer || path == IdlePathServerClientMove)
    {
        // Compared before the copy below, which makes the two states equal and would hide the
        // change.
        if (getActualAngle() != getRenderAngle() || getActualPos() != getRenderPos() ||
            getActualVel() != getRenderVel())
            markDirty(PositionMask);
        copyMoveState(StateActual, StateRender);
    }
    else if (path == IdlePathClientRemote || path == IdlePathClientControlled)
    {
        // A very fast ship is not smoothed, as the drawn one would trail too far behind.
        mSmoothing = getActualVel().len() < InterpolationSpeedLimit;
        updateInterpolation();
    }

    // Replayed moves have already been counted once, so running these timers again would make them
    // expire early.
    if (path != IdlePathClientReplay)
    {
        mSensorZoomTimer.update(dt);
        mCloakFadeTimer.update(dt);
        if (mSpawnShieldTimer.getCurrent() > 0)
        {
            // Thrusting ends the protection at once. The server alone decides this and the dirty
            // mask carries it to the clients; a turn without thrust keeps the shield.
            if (path == IdlePathServerClientMove && hasThrust(mCurrentMove))
            {
                mSpawnShieldTimer.clear();
                markDirty(SpawnShieldMask);
            }
            else
                mSpawnShieldTimer.update(dt);
        }
    }

    if (path == IdlePathServer) checkForZones();

    updateExtentInDatabase();
    // Tested before mPrevMove is overwritten, so an unchanged move costs no bandwidth.
    if (path == IdlePathServerClientMove && !mCurrentMove.isEqual(mPrevMove)) markDirty(MoveMask);
    mPrevMove = mCurrentMove;
    mRepairTargets.clear();

    // Other players' ships run no module step on this client, so the targets are looked up here to
    // have something to draw beams to.
    if (path == IdlePathClientRemote && isModulePrimaryActive(ModuleRepair)) findRepairTargets();
    if (clientMove)
    {
        // The order counts: the fast recharge state is settled first, processModules spends energy
        // on what the move asks, and rechargeEnergy comes last because it clamps the result and
        // notices an empty ship.
        mFastRechargeTimer.update(dt);
        mFastRecharging = mFastRechargeTimer.getCurrent() == 0;
        fireWeapon();
        processModules();
        rechargeEnergy();
    }
    // Uses the targets that processModules has just found for this move. Clients find targets too
    // but leave the healing to the server.
    if (path == IdlePathServerClientMove) repairTargets();

    if (path == IdlePathClientRemote || path == IdlePathClientControlled)
    {
        mTeleportEffectTimer.update(dt);
        emitThrustEffects();
        updateTrails();
        updateModuleSounds();
    }
}

// ---- Movement ----

F32 Ship::processMove(S32 stateIndex)
{
    // Kept so that render() can tell how far the ship turned in this step.
    mPrevAngle = getStateAngle(stateIndex);
    setStateAngle(stateIndex, mCurrentMove.angle);

    Point vel = getStateVel(stateIndex);
    // A resting ship without thrust has nothing to do unless it lies on a speed zone. The zone's
    // reaction may change the velocity in the state, so it is read again afterwards.
    if (!hasThrust(mCurrentMove) && vel == Point(0, 0))
    {
        VtObject *speedZone = findSpeedZoneAt();
        if (!speedZone || !speedZone->collide(this) || !speedZone->collided(this, U32(stateIndex))) return 0;
        vel = getStateVel(stateIndex);
    }

    const bool turbo = isModulePrimaryActive(ModuleTurbo);
    const F32 maxVel = turbo ? TurboMaxSpeed : MaxSpeed;
    const F32 dtSeconds = F32(mCurrentMove.time) * MsToSeconds;

    Point requested = Point(mCurrentMove.x, mCurrentMove.y) * maxVel;
    // Above this speed thrust is ignored and the target is standstill, so the ship brakes at its
    // normal rate until it is back under the limit.
    if (vel.lenSquared() > ThrustSpeedLimitSquared) requested = Point(0, 0);
    if (requested.len() > maxVel) requested.normalize(maxVel);

    Point accel = requested - vel;
    const F32 slipFactor = game() ? game()->getSlipFactor(this) : 1.0f;
    const F32 limit = (turbo ? TurboAccelerationFactor : 1.0f) * dtSeconds * Acceleration *
                      (hasModule(ModuleArmor) ? ArmorAccelerationFactor : 1.0f) * slipFactor;
    // The velocity moves toward the requested one by at most the limit. From (100, 0) toward (100,
    // 40) with a limit of 10, the change (0, 40) is cut to (0, 10). A change within the limit
    // takes the requested velocity exactly, which also brings a ship to a full stop.
    if (accel.len() > limit)
    {
        accel.normalize(limit);
        vel += accel;
    }
    else
        vel = requested;
    setStateVel(stateIndex, vel);

    return move(dtSeconds, stateIndex, false, Vector<TNL::SafePtr<MoveObject>>());
}

// ---- Modules and energy ----

void Ship::updateModuleTimers(U32 dt)
{
    for (Timer &timer : mModuleTimers)
        timer.update(dt);
    mSpybugTimer.update(dt);
}

void Ship::processModules()
{
    const U32 dt = mCurrentMove.time;
    updateModuleTimers(dt);

    // Remembered before everything is switched off, so noteModuleChanges can compare the end of
    // the step with its start. A module held on through both is then no change.
    bool wasPrimary[ModuleCount];
    bool wasSecondary[ModuleCount];
    for (S32 t = 0; t < ModuleCount; t++)
    {
        wasPrimary[t] = mLoadout.isModulePrimaryActive(t);
        wasSecondary[t] = mLoadout.isModuleSecondaryActive(t);
    }
    mLoadout.deactivateAllModules();

    ClientInfo *clientInfo = getClientInfo();
    const bool systemsWork = !clientInfo || !clientInfo->isShipSystemsDisabled();
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
    {
        const S32 type = mLoadout.getModule(slot);
        if (!isValidModuleType(type)) continue;
        // Stands before the cooldown test, so passive modules stay on with empty energy or
        // disabled systems.
        if (getModuleInfo(type).primaryUseType == ModuleUsePassive)
            mLoadout.setModulePrimaryActive(type, true);
        if (mCooldownNeeded || !systemsWork) continue;
        if (mCurrentMove.modulePrimary[slot]) mLoadout.setModulePrimaryActive(type, true);
        if (mCurrentMove.moduleSecondary[slot]) mLoadout.setModuleSecondaryActive(type, true);
    }

    // Turbo without thrust is dropped before the energy loop, so holding its key at rest costs
    // nothing.
    if (isModulePrimaryActive(ModuleTurbo) && !hasThrust(mCurrentMove))
    {
        mLoadout.setModulePrimaryActive(ModuleTurbo, false);
        mLoadout.setModuleSecondaryActive(ModuleTurbo, false);
    }
    if (isModulePrimaryActive(ModuleRepair))
    {
        findRepairTargets();
        // No damaged target in reach means no activation, and so no drain.
        if (mRepairTargets.empty()) mLoadout.setModulePrimaryActive(ModuleRepair, false);
    }
    if (isModulePrimaryActive(ModuleCloak) && mFireDecloakTimer.getCurrent() > 0)
        mLoadout.setModulePrimaryActive(ModuleCloak, false);

    S32 drainingModules = 0;
    Statistics *statistics = getStatistics();
    for (S32 t = 0; t < ModuleCount; t++)
    {
        const ModuleInfo &info = getModuleInfo(t);
        if (isModulePrimaryActive(t))
        {
            // The drain is per millisecond: a drain of 3 over a 32 ms move costs 96. The energy
            // may go below 0 here, and rechargeEnergy brings it back.
            const S32 drain = info.primaryEnergyDrain * S32(dt);
            mEnergy -= drain;
            if (drain != 0) drainingModules++;
            if (statistics) statistics->addModuleUsed(U32(t), dt);
            if (t == ModuleSensor && isGhost() && mSpybugTimer.getCurrent() == 0 && mEnergy > info.useCost)
            {
                // The client asks for the spy bug and spends its energy now.
                mSpybugTimer.reset();
                mEnergy -= info.useCost;
                if (GameConnection *connection = getControllingClient<GameConnection>())
                    connection->c2sDeploySpybug();
            }
        }
        // The timer still reads 0 on the tick of activation because noteModuleChanges restarts it
        // after this loop. Restarting it earlier would block the use it belongs to.
        if (isModuleSecondaryActive(t) && mModuleTimers[t].getCurrent() == 0 &&
            mEnergy >= info.secondaryUseCost)
        {
            mEnergy -= info.secondaryUseCost;
            if (t == ModuleTurbo)
            {
                // Pushes along the present flight, faster the more energy is left after the use
                // cost. Half of EnergyMax gives TurboBoostSpeed plus half of
                // TurboBoostEnergySpeed, and the rest of the energy is then spent.
                Point boost = getActualVel();
                boost.normalize(TurboBoostSpeed + TurboBoostEnergySpeed * F32(mEnergy) / F32(EnergyMax));
                mImpulse = boost;
                mEnergy = 0;
            }
        }
    }

    // While something drains, the state stays as it was, so energy under the threshold does not
    // cut off a running module. Once nothing drains, modules stay blocked until the energy rises
    // above the threshold, which prevents flickering on and off near 0.
    if (drainingModules == 0) mCooldownNeeded = mEnergy <= CooldownThreshold;
    // With two draining modules the recharge counts twice; the client does the same.
    if (drainingModules > 1) mEnergy += RechargePerMs * S32(dt);

    noteModuleChanges(wasPrimary, wasSecondary);
}

void Ship::noteModuleChanges(const bool *wasPrimary, const bool *wasSecondary)
{
    for (S32 t = 0; t < ModuleCount; t++)
    {
        if (isModulePrimaryActive(t) != wasPrimary[t])
        {
            if (t == ModuleCloak)
                mCloakFadeTimer.reset(CloakFadeMs - mCloakFadeTimer.getCurrent(), CloakFadeMs);
            // Marked on a change alone; a module that stays on sends nothing.
            markDirty(ModulePrimaryMask);
        }
        if (isModuleSecondaryActive(t) != wasSecondary[t])
        {
            if (isModuleSecondaryActive(t) && mModuleTimers[t].getCurrent() == 0) mModuleTimers[t].reset();
            markDirty(ModuleSecondaryMask);
        }
    }
}

void Ship::rechargeEnergy()
{
    const S32 dt = S32(mCurrentMove.time);
    // Under the spawn shield there is no recharge at all, and the wait for the fast rate starts
    // when the shield ends.
    if (mSpawnShieldTimer.getCurrent() > 0)
        mFastRechargeTimer.reset();
    else
    {
        mEnergy += RechargePerMs * dt;
        if (hasThrust(mCurrentMove) || mCurrentMove.fire || mCurrentMove.isAnyModActive())
            resetFastRecharge();
        if (mFastRecharging) mEnergy += FastRechargePerMs * dt;
    }

    // Catches negative energy as well as 0. The flag then locks the active modules from the next
    // move on.
    if (mEnergy < 1)
    {
        mEnergy = 0;
        mCooldownNeeded = true;
    }
    if (mEnergy > EnergyMax - 1) mEnergy = EnergyMax;
}

// ---- Repair ----

void Ship::findRepairTargets()
{
    const Point centre = getRenderPos();
    Rect box;
    box.set(centre, RepairRange);
    Vector<DatabaseObject *> found;
    findObjects(isBurstTriggerType, found, box);

    const bool teamGame = inTeamGame();
    for (DatabaseObject *candidate : found)
    {
        VtObject *object = static_cast<VtObject *>(candidate);
        if (object->isDestroyed() || object->getHealth() >= 1) continue;
        const S32 team = object->getTeam();
        if (team != getTeam() && team != NeutralTeamIndex) continue;
        // Without teams others may share this ship's team number and still be opponents, so just
        // the ship itself and neutral objects qualify.
        if (!teamGame && team == getTeam() && object != this) continue;

        F32 radius = 0;
        if (object->getObjectTypeNumber() == TypeNumber::Teleporter)
            radius = TeleporterRepairRadius;
        else if (const Item *item = dynamic_cast<const Item *>(object))
            radius = item->getRadius();
        // The box finds candidates in its corners too; this test narrows them to a circle, widened
        // by the object's own radius so that its edge counts.
        if (object->getPos().distanceTo(centre) > radius + RepairRange) continue;

        if (!object->getRepairLocations(centre).empty()) mRepairTargets.push_back(object);
    }
}

void Ship::repairTargets()
{
    DamageInfo info;
    // Negative damage heals, so repair goes through the same path as hits. A longer move heals in
    // proportion.
    info.damageAmount = -(F32(mCurrentMove.time) * RepairPerMs);
    info.damagingObject = this;
    for (const TNL::SafePtr<VtObject> &target : mRepairTargets)
        if (target)
        {
            info.collisionPoint = target->getPos();
            target->damageObject(&info);
        }
}

// ---- Spy bugs ----

void Ship::deploySpybug()
{
    const S32 cost = getModuleInfo(ModuleSensor).useCost;
    // The server checks energy and timer again for itself, as its values can differ from the
    // client's prediction.
    if (mEnergy >= cost && mSpybugTimer.getCurrent() == 0)
    {
        mEnergy -= cost;
        mSpybugTimer.reset();
        createWeaponProjectiles(WeaponSpyBug, getAim(), getActualPos(), getActualVel(), 0, FireOffset, this);
        if (Statistics *statistics = getStatistics()) statistics->countShot(WeaponSpyBug);
    }
    else if (GameConnection *connection = getControllingClient<GameConnection>())
        connection->s2cCreditEnergy(cost); // the client spent it in its prediction
}

// ---- Control state ----

void Ship::writeControlState(TNL::BitStream *stream)
{
    // readControlState takes these four values in the same order and widths, so both have to
    // change together. Position and velocity go uncompressed, giving the client the server's exact
    // start for replaying moves.
    getActualPos().write(stream);
    getActualVel().write(stream);
    stream->writeFlag(mCooldownNeeded);
    stream->writeInt(U32(mLoadout.getActiveWeaponIndex()), ActiveWeaponBitCount);
}

void Ship::readControlState(TNL::BitStream *stream)
{
    Point pos, vel;
    pos.read(stream);
    vel.read(stream);
    setActualPos(pos);
    setActualVel(vel);
    mCooldownNeeded = stream->readFlag();
    setActiveWeaponIndex(S32(stream->readInt(ActiveWeaponBitCount)));
}

void Ship::onMovesReplayed()
{
    // Three cases by the gap the replay left: a tiny one is closed at once, a middling one is
    // smoothed away, and a huge one is jumped.
    const F32 distanceSquared = getActualPos().distSquared(getRenderPos());
    if (distanceSquared <= ReplaySnapDistanceSquared || distanceSquared > ReplayWarpDistanceSquared)
    {
        if (distanceSquared > ReplayWarpDistanceSquared) clearTrails(); // a jump, not a flight
        copyMoveState(StateActual, StateRender);
        mSmoothing = false;
    }
    else
        mSmoothing = true;
}

} // namespace Vyn
