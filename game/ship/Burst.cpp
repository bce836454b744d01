/*
 * Moves the grenade, wears down its speed and fuse, and decides on the server when it goes off.
 * idle runs the shared motion first, then the drag, then the speed and fuse tests; collided and
 * damageObject are the other ways into explode, which acts only once. Clients learn of the
 * explosion from a flag behind MoveItem's update, which readUpdate turns into the blast.
 */
#include "game/ship/Burst.h"

#include "game/ClientInfo.h"
#include "game/ControlObjectConnection.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Burst);

namespace
{
constexpr F32 MsPerSecond = 1000;
} // namespace

Burst::Burst() : MoveItem(Point(0, 0), false, DefaultRadius, Mass)
{
    initialize(Point(0, 0), Point(0, 0), nullptr);
}

Burst::Burst(const Point &pos, const Point &vel, VtObject *shooter, F32 radius)
    : MoveItem(pos, true, radius, Mass)
{
    initialize(pos, vel, shooter);
}

// Runs inside the base constructor, so a derived class that needs another type number, weapon or
// fuse must set it afterwards.
void Burst::initialize(const Point &pos, const Point &vel, VtObject *shooter)
{
    setObjectTypeNumber(TypeNumber::Burst);
    mWeaponType = WeaponBurst;
    mNetFlags |= Ghostable;
    setActualPos(pos);
    setActualVel(vel);
    updateExtentInDatabase();
    // Every class of the family starts with the grenade's fuse.
    mTimeRemaining = getWeaponInfo(WeaponBurst).projectileLifeTime;
    mExploded = false;
    mShooter = shooter;
    adoptShooter(this, shooter);
}

// ---- The step ----

void Burst::idle(IdlePath path)
{
    // A fresh grenade does not bounce off the local ship that just fired it.
    VtObject *localShip = nullptr;
    if (isGhost() && getAgeMs(this) < ClientShipPassMs && mGame)
        if (ControlObjectConnection *connection =
                dynamic_cast<ControlObjectConnection *>(mGame->getConnectionToServer()))
            localShip = connection->getControlObject();
    // Collision is off for this one motion step only. Both calls test the same pointer, so each
    // disable is matched by an enable.
    if (localShip) localShip->disableCollision();
    MoveItem::idle(path);
    if (localShip) localShip->enableCollision();

    const F32 dt = F32(getCurrentMove().time);
    // Each step takes away the share dt / 1000 of the velocity: at 500 units/s a 20 ms step
    // removes 10 and leaves 490.
    setActualVel(getActualVel() - getActualVel() * (dt / MsPerSecond));
    // Ghosts predict motion and drag, but neither count the fuse nor explode by themselves.
    if (isGhost()) return;

    // 16 squared units means slower than 4 units/s. From 500 units/s drag alone needs almost five
    // seconds to get there, so the 1000 ms fuse normally ends first.
    if (!mExploded && getActualVel().lenSquared() < MinSpeedSquared) explode(getActualPos());
    if (mExploded) return;
    // A remainder equal to the step counts as run out: with 20 ms left, a 20 ms step explodes now.
    if (mTimeRemaining > S32(getCurrentMove().time))
        mTimeRemaining -= S32(getCurrentMove().time);
    else
        explode(getActualPos());
}

bool Burst::collided(VtObject *other, U32 stateIndex)
{
    if (isGhost() || !isBurstTriggerType(other->getObjectTypeNumber()) || other == mShooter) return false;
    explode(getActualPos());
    return true;
}

void Burst::damageObject(DamageInfo *info)
{
    // Area damage sets the grenade off, so one blast can trigger its neighbours. Other damage only
    // pushes it, and the position bit sends the new motion to clients.
    if (info->damageType == DamageTypeArea)
    {
        explode(getActualPos());
        return;
    }
    applyImpulse(info);
    markDirty(PositionMask);
}

// ---- The explosion ----

void Burst::explode(const Point &position)
{
    if (mExploded) return;
    // Set before the blast: area damage that comes back through damageObject then ends at the
    // check above instead of recursing.
    mExploded = true;
    markDirty(ExplodedMask);
    explodeShot(this, mWeaponType, position, InnerDamageRadius, OuterDamageRadius, ExplosionForce);
    retireExplodedShot(this);
}

void Burst::showExplosion(const Point &position)
{
    showShotBlast(this, position, BlastSize, getActualPos());
}

bool Burst::isShownToLocalPlayer() const
{
    const Game *game = getGame<Game>();
    const Ship *ship = game ? game->getLocalPlayerShip() : nullptr;
    if (!ship) return true;
    // Outside team games the team number is ignored, so a shared number does not reveal the shot.
    const bool teamGame = game->getGameType() && game->isTeamGame();
    return (teamGame && getTeam() == ship->getTeam()) || mIsOwnedByLocalPlayer ||
           (ship->hasModule(ModuleSensor) &&
            ship->getActualPos().distSquared(getActualPos()) < SensorRangeSquared);
}

// ---- Network ----

bool Burst::isOwnedByPlayerOf(TNL::GhostConnection *connection) const
{
    const GameConnection *gameConnection = dynamic_cast<const GameConnection *>(connection);
    const TNL::Object *owner = getOwner<TNL::Object>();
    // Requiring an owner keeps an ownerless shot from matching a connection without client info.
    return gameConnection && owner && gameConnection->getClientInfo() == owner;
}

U32 Burst::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = MoveItem::writeUpdate(connection, updateMask, stream);
    // readUpdate takes exactly two flags after MoveItem's part, so the two sides must change
    // together.
    writeShotFlags(this, mExploded, updateMask & ItemIdMask, stream);
    return pending;
}

void Burst::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    MoveItem::readUpdate(connection, stream);
    // Not kept: every update that carries the bit shows the blast.
    if (stream->readFlag()) showExplosion(getActualPos());
    // readFlag stands first in the condition, so the bit is consumed even without a game and the
    // stream stays aligned.
    if (stream->readFlag() && mGame) mGame->playSoundEffect(SfxGrenade, getActualPos(), getActualVel(), 1);
}

void Burst::renderItem(const Point &pos)
{
    if (mExploded) return;
    const F32 lifetime = F32(getWeaponInfo(WeaponBurst).projectileLifeTime);
    // Uses the age because ghosts do not count mTimeRemaining down: at 250 ms of 1000 the share is
    // 0.75.
    renderBurst(pos, (lifetime - F32(getAgeMs(this))) / lifetime);
}

} // namespace Vyn
