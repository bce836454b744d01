/*
 * Flies a bullet by ray tests, applies its hits and carries its state to the clients. idle cuts a
 * step into passes; flyPass asks findHit what is in the way, then moves the bullet to the end,
 * hands the hit to handleCollision, or lets bounce turn it and returns the unused time for another
 * pass. On the server a hit zeroes the remaining time, so the same idle call can go on to retire
 * the bullet. A ghost runs the same passes, but readUpdate overwrites its collided and alive flags
 * with the server's.
 */
#include "game/ship/Projectile.h"

#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/Statistics.h"
#include "game/objects/Move.h"
#include "game/objects/ObjType.h"
#include "game/objects/PointCompressor.h"
#include "game/objects/ShipFace.h"
#include "game/ship/Ship.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Projectile);

namespace
{
// The objects one pass flies through, shared by every bullet and pass: a
// step allocates nothing once it has grown.
Vector<VtObject *> gIgnoredObjects;

constexpr F32 MsToSeconds = 0.001f;
constexpr F32 HalfRoundTrip = 0.5f;

bool isShieldedShip(VtObject *object)
{
    if (!object || !isShipType(object->getObjectTypeNumber())) return false;
    const ShipFace *face = getShipFace(object);
    return face && face->isShieldActive();
}

void ignore(VtObject *object)
{
    // flyPass undoes each entry with one enableCollision, so whatever is switched off here has to
    // be listed too.
    gIgnoredObjects.push_back(object);
    object->disableCollision();
}
} // namespace

Projectile::Projectile()
{
    initialize(WeaponPhaser, Point(0, 0), Point(0, 0), nullptr);
}

Projectile::Projectile(S32 weaponType, const Point &pos, const Point &vel, VtObject *shooter)
{
    initialize(weaponType, pos, vel, shooter);
}

void Projectile::initialize(S32 weaponType, const Point &pos, const Point &vel, VtObject *shooter)
{
    setObjectTypeNumber(TypeNumber::Bullet);
    setNewGeometry(geomPoint, Radius);
    mNetFlags |= Ghostable;
    setPos(pos);
    mVelocity = vel;

    const WeaponInfo info = getWeaponInfo(weaponType);
    mTimeRemaining = info.projectileLifeTime;
    mType = info.projectileType;
    mWeaponType = weaponType;
    mCollided = mHitShip = mBounced = false;
    mAlive = true;
    mBounceCount = 0;

    mShooter = shooter;
    // Cleared before the early return, so a bullet without a shooter has no owner. A shooter that
    // is no ship still passes on its team and kill string.
    setOwner(nullptr);
    if (!shooter) return;
    if (isShipType(shooter->getObjectTypeNumber()))
        if (Ship *ship = dynamic_cast<Ship *>(shooter)) setOwner(ship->getClientInfo());
    setTeam(shooter->getTeam());
    setKillString(shooter->getKillString());
}

// ---- The step ----

void Projectile::idle(IdlePath path)
{
    const U32 dt = getCurrentMove().time;
    if (!mCollided)
    {
        if (!mAlive) return;
        const U32 age = getAgeMs(this);
        // The catch-up is added once and cleared: a 16 ms frame with 60 ms to catch up flies 76
        // ms, the next frame its own time only.
        F32 timeLeft = F32(dt + mCatchUpMs);
        mCatchUpMs = 0;
        // A bounce returns the time left, any other end of a pass returns 0 and stops the loop.
        // The pass limit ends a step spent bouncing between close surfaces and drops the rest of
        // its time.
        for (S32 pass = 0; pass < MaxPassesPerStep && timeLeft > MinPassTimeMs; pass++)
            timeLeft = flyPass(timeLeft, age);
    }

    if (path != IdlePathServer || isGhost() || !mAlive) return;
    // A bullet that hit or was shot down has 0 left, which is not above any dt, so it retires
    // here.
    if (U32(mTimeRemaining) > dt)
        mTimeRemaining -= S32(dt);
    else
        retire();
}

void Projectile::retire()
{
    // Until the deletion, mAlive being false keeps idle from flying or retiring it again. The
    // dirty bit only gets an update sent; writeUpdate writes the flags whatever the mask.
    deleteObject(RetiredDeleteDelayMs);
    mTimeRemaining = 0;
    mAlive = false;
    markDirty(RetiredMask);
}

F32 Projectile::flyPass(F32 timeMs, U32 ageMs)
{
    const Point start = getPos();
    // Velocity is per second, time in ms: at 600 units/s a 50 ms pass reaches 30 units ahead.
    const Point end = start + mVelocity * (MsToSeconds * timeMs);

    gIgnoredObjects.clear();
    // A bounce ends the grace early, so a bullet turned back by a shield can hit the ship that
    // fired it.
    if (VtObject *shooter = mShooter; shooter && ageMs < ShooterGraceMs && !mBounced) ignore(shooter);
    F32 hitTime = 1;
    Point normal;
    VtObject *hit = findHit(start, end, hitTime, normal);
    // Done before the result is acted on, so no way out of the pass leaves an object switched off,
    // and the damage code meets them with collision on.
    for (VtObject *object : gIgnoredObjects)
        object->enableCollision();

    if (!hit)
    {
        setPos(end);
        return 0;
    }
    const Point collisionPoint = start + (end - start) * hitTime;
    if (!bouncesOff(hit))
    {
        handleCollision(hit, collisionPoint);
        return 0;
    }
    bounce(hit, collisionPoint, normal);
    // hitTime is the fraction of the segment flown: a bounce at 0.4 of a 50 ms pass leaves 30 ms.
    return timeMs * (1 - hitTime);
}

VtObject *Projectile::findHit(const Point &start, const Point &end, F32 &hitTime, Point &normal)
{
    // A decliner is switched off before the next ray, which lets the search get past it and the
    // loop come to an end.
    for (;;)
    {
        // A game's database holds only game objects.
        VtObject *hit = static_cast<VtObject *>(
            findObjectLOS(isSeekerCollideType, StateRender, start, end, hitTime, normal));
        if (!hit || hit->collide(this)) return hit;
        ignore(hit);
    }
}

bool Projectile::bouncesOff(VtObject *object) const
{
    if (mType == ProjectileBouncer && isWallType(object->getObjectTypeNumber())) return true;
    return isShieldedShip(object);
}

void Projectile::bounce(VtObject *object, const Point &collisionPoint, Point normal)
{
    mBounced = true;
    // Some life must already be spent: a bounce in the first step, before idle has counted any
    // time off, adds nothing. Six extensions add 3000 ms at most.
    if (mBounceCount < MaxLifeExtensions && mTimeRemaining < getWeaponInfo(mWeaponType).projectileLifeTime)
    {
        mTimeRemaining += BounceLifeExtensionMs;
        mBounceCount++;
    }

    // Mirroring needs a unit normal. Velocity (300, -400) on normal (0, 1) gives along = -400 and
    // a result of (300, 400). The normal's sign makes no difference here, but the offset below
    // needs it to point outward.
    const F32 along = normal.dot(mVelocity);
    mVelocity -= normal * (2 * along);
    if (along > 0) normal = -normal; // make it point out of the surface
    setPos(collisionPoint + normal * BounceSurfaceOffset);

    if (object->isMoveObject())
    {
        // Just outside a shielded ship, which the ray met in its drawn state.
        markDirty(PositionMask);
        const MoveObject *mover = static_cast<MoveObject *>(object);
        const Point centre = mover->getRenderPos();
        const Point offset = getPos() - centre;
        const F32 distance = offset.len();
        // Pushes a bullet still within the radius out along its line from the centre. With radius
        // 24 and distance 20 the offset grows 1.212 times, to 24.24. A distance of 0 gives no
        // direction and would divide by zero.
        if (mover->getRadius() > distance && distance > 0)
            setPos(centre + offset * (BounceRadiusFactor * mover->getRadius() / distance));
    }

    if (isGhost() && mGame)
        mGame->playSoundEffect(SfxShieldBounce, collisionPoint, normal * normal.dot(mVelocity) * 2, 1);
}

// ---- The hit ----

void Projectile::handleCollision(VtObject *hitObject, const Point &collisionPoint)
{
    // On a ghost this is a forecast. It hides the bullet and stops readUpdate from showing a
    // second blast when the server confirms the hit; an update without the collided flag lets the
    // bullet fly on.
    mCollided = true;
    if (isShipType(hitObject->getObjectTypeNumber())) mHitShip = true;

    if (!isGhost())
    {
        const WeaponInfo info = getWeaponInfo(mWeaponType);
        DamageInfo damage;
        damage.collisionPoint = collisionPoint;
        damage.damageAmount = info.damage;
        damage.impulseVector = mVelocity;
        damage.damageType = DamageTypePoint;
        damage.damagingObject = this;
        damage.damageSelfMultiplier = info.damageSelf;
        hitObject->damageObject(&damage);

        // Only ships' hits on ships count; turrets have no player.
        VtObject *shooter = mShooter;
        if (mHitShip && shooter && isShipType(shooter->getObjectTypeNumber()))
            if (Ship *ship = dynamic_cast<Ship *>(shooter))
                if (ClientInfo *player = ship->getClientInfo())
                    player->getStatistics().countHit(U32(mWeaponType));
    }

    mTimeRemaining = 0;
    showExplosion(hitObject, collisionPoint);
}

void Projectile::showExplosion(VtObject *hitObject, const Point &collisionPoint)
{
    if (!isGhost() || !mGame) return;
    const ProjectileInfo &kind = getProjectileInfo(mType);
    if (ClientGameHooks *client = getClientHooksOf(this))
        client->emitExplosion(collisionPoint, HitSparkSize, kind.sparkColors,
                              ProjectileInfo::SparkColorCount);

    // A hit reported through readUpdate comes without an object, so mHitShip alone then selects
    // the ship sound.
    U32 sound = kind.impactSound;
    if (isShieldedShip(hitObject))
        sound = SfxShieldBounce;
    else if (mHitShip || (hitObject && isShipType(hitObject->getObjectTypeNumber())))
        sound = SfxShipHit;
    mGame->playSoundEffect(sound, collisionPoint, mVelocity, 1);
}

// ---- Network ----

U32 Projectile::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // readUpdate must take the fields in this same order. Position goes first because the initial
    // block there uses it for the extent and the firing sound.
    if (stream->writeFlag(updateMask & PositionMask))
    {
        writeConnectionPoint(connection, getPos(), stream);
        writeCompressedVelocity(mVelocity, MaxCompressedSpeed, stream);
    }
    if (stream->writeFlag(updateMask & InitialMask))
    {
        stream->writeInt(U32(mType), KindBitCount);
        VtObject *shooter = mShooter;
        const S32 index = shooter && connection ? connection->getGhostIndex(shooter) : -1;
        if (stream->writeFlag(index != -1)) stream->writeInt(U32(index), ShooterIndexBitCount);
    }
    if (stream->writeFlag(mCollided)) stream->writeFlag(mHitShip);
    stream->writeFlag(mAlive);
    return 0;
}

void Projectile::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag())
    {
        Point pos;
        readConnectionPoint(connection, pos, stream);
        setPos(pos);
        readCompressedVelocity(mVelocity, MaxCompressedSpeed, stream);
    }

    const bool initial = stream->readFlag();
    if (initial)
    {
        mType = S32(stream->readInt(KindBitCount));
        mShooter = nullptr;
        if (stream->readFlag())
        {
            const S32 index = S32(stream->readInt(ShooterIndexBitCount));
            // An index of no ghost leaves the bullet without a shooter.
            mShooter = connection ? dynamic_cast<VtObject *>(connection->ghostAt(index)) : nullptr;
        }
        setExtent(Rect(getPos(), getPos()));
        if (mGame) mGame->playSoundEffect(getProjectileInfo(mType).fireSound, getPos(), mVelocity, 1);
    }

    const bool wasCollided = mCollided;
    mCollided = stream->readFlag();
    if (mCollided) mHitShip = stream->readFlag();
    mAlive = stream->readFlag();

    if (!wasCollided && mCollided) showExplosion(nullptr, getPos());
    // A 120 ms round trip gives 60 ms. A bullet whose first update already reports a hit has
    // nothing to catch up.
    if (!mCollided && initial && connection) mCatchUpMs = U32(connection->getRoundTripTime() * HalfRoundTrip);
}

void Projectile::renderItem(const Point &pos)
{
    if (mCollided || !mAlive) return;
    const ProjectileInfo &kind = getProjectileInfo(mType);
    const ProjectileLook look = {kind.projectileColors[0], kind.projectileColors[1], kind.scale};
    renderProjectile(pos, look, getAgeMs(this));
}

} // namespace Vyn
