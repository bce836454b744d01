/*
 * Steers a homing missile, decides when it explodes or bounces, and keeps its ghosts in step. On
 * the server idle lets MoveItem act first, then counts down the time, picks a target and has
 * homeOn set the velocity and angle. Contacts, damage and running out of time end in
 * handleCollision, which acts only once. A ghost does not explode by itself: on contact it
 * switches off its collision, which also hides it, and readUpdate later either shows the explosion
 * or switches collision on again.
 */
#include "game/ship/Seeker.h"

#include "game/Game.h"
#include "game/GameTypeFace.h"
#include "game/objects/ObjType.h"
#include "game/objects/ShipFace.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

#include <cmath>
#include <limits>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Seeker);

namespace
{
// The target search's results and its line-of-sight candidates, shared by
// every missile: a search allocates nothing once they have grown. Nothing
// the search calls starts another search.
Vector<DatabaseObject *> gTargetCandidates;
Vector<DatabaseObject *> gSightBlockers;

// Into (-pi, pi], by whole turns.
F32 wrapAngle(F32 angle)
{
    // Goes one turn at a time: 3.5 becomes about -2.78, and -pi becomes pi. Quick for the callers
    // here, whose angles are at most a few turns out.
    while (angle > FloatPi)
        angle -= FloatTau;
    while (angle <= -FloatPi)
        angle += FloatTau;
    return angle;
}

F32 angleOf(const Point &vector)
{
    return std::atan2(vector.y, vector.x);
}

bool isShieldedShip(const VtObject *object)
{
    if (!isShipType(object->getObjectTypeNumber())) return false;
    const ShipFace *face = getShipFace(const_cast<VtObject *>(object));
    return face && face->isShieldActive();
}
} // namespace

Seeker::Seeker() : MoveItem(Point(0, 0), false, DefaultRadius, Mass)
{
    initialize(Point(0, 0), Point(0, 0), 0, nullptr);
}

Seeker::Seeker(const Point &pos, const Point &vel, F32 angle, VtObject *shooter)
    : MoveItem(pos, true, Radius, Mass)
{
    initialize(pos, vel, angle, shooter);
}

void Seeker::initialize(const Point &pos, const Point &vel, F32 angle, VtObject *shooter)
{
    setObjectTypeNumber(TypeNumber::Seeker);
    mNetFlags |= Ghostable;
    setPosVelAng(pos, vel, angle);
    mWeaponType = WeaponSeeker;
    // Comes after setPosVelAng, so the extent is taken from the new position.
    updateExtentInDatabase();
    mTimeRemaining = getWeaponInfo(WeaponSeeker).projectileLifeTime;
    mExploded = mBounced = false;
    mShooter = shooter;
    adoptShooter(this, shooter);
    mAcquiredTarget = nullptr;
}

// ---- The step ----

void Seeker::idle(IdlePath path)
{
    MoveItem::idle(path);
    if (path == IdlePathClientRemote)
    {
        emitSmoke(getCurrentMove().time);
        return;
    }
    // Clients only fly it: targets and explosions are the server's.
    if (path != IdlePathServer || isGhost()) return;

    const U32 dt = getCurrentMove().time;
    if (!mExploded)
    {
        if (mTimeRemaining > S32(dt))
            mTimeRemaining -= S32(dt);
        else
            handleCollision(nullptr, getActualPos()); // runs out harmlessly
    }
    if (!mAcquiredTarget) mAcquiredTarget = acquireTarget();
    if (VtObject *target = mAcquiredTarget) homeOn(target, dt);
    // Chosen afresh every step: the best target of the moment.
    mAcquiredTarget = nullptr;
}

void Seeker::homeOn(VtObject *target, U32 dtMs)
{
    const Point toTarget = target->getPos() - getActualPos();
    // The square reaches 400 units to each side but about 566 to a corner. The search returns the
    // nearest candidate that passes its tests, so giving up here loses no closer one.
    if (toTarget.lenSquared() > MaxRangeSquared) return; // found in a corner of the square

    const F32 desired = angleOf(toTarget);
    const F32 current = getActualAngle();
    // Wrapping picks the shorter way round: from 3.0 to -3.0 the raw difference is -6.0, the
    // wrapped one about 0.28.
    const F32 diff = wrapAngle(desired - current);
    // A 50 ms step allows about 0.157 radians, or 9 degrees, so a half turn takes a second.
    const F32 maxTurn = F32(dtMs) * TurnRatePerMs;

    F32 angle = desired;
    Point direction = toTarget;
    if (std::fabs(diff) > maxTurn)
    {
        // Kept within a half turn either way: the angle travels as a fraction of pi.
        angle = wrapAngle(diff > 0 ? current + maxTurn : current - maxTurn);
        direction.set(std::cos(angle), std::sin(angle));
    }
    // Homing always restores the weapon's speed, whatever a knock has added or taken away.
    direction.normalize(F32(getWeaponInfo(mWeaponType).projectileVelocity));
    setActualVel(direction);
    setActualAngle(angle);
}

// ---- The target search ----

VtObject *Seeker::acquireTarget()
{
    const Point pos = getActualPos();
    const F32 heading = getActualAngle();
    Rect square;
    square.set(pos, SearchHalfSize);
    gTargetCandidates.clear();
    findObjects(isSeekerTargetType, gTargetCandidates, square);

    VtObject *target = nullptr;
    F32 best = std::numeric_limits<F32>::max();
    // best changes only after a candidate has passed every test, so a near but hidden ship does
    // not shut out a farther one in view. The sight test comes last because it searches the
    // database again.
    for (DatabaseObject *candidate : gTargetCandidates)
    {
        VtObject *object = static_cast<VtObject *>(candidate); // a game holds only game objects
        if (isShootersTeammate(object)) continue;
        const Point targetPos = object->getPos();
        const F32 distanceSquared = targetPos.distSquared(pos);
        // A later candidate at the same distance replaces an earlier one.
        if (distanceSquared > best) continue;
        // The cone spans 108 degrees to either side. Heading 3.0 and target angle -2.5 differ by
        // about 0.78 once wrapped, well inside; unwrapped, -5.5 would be refused.
        const F32 diff = wrapAngle(angleOf(targetPos - pos) - heading);
        if (diff < -SearchHalfCone || diff > SearchHalfCone) continue;
        if (isBlockedFrom(pos, targetPos)) continue;
        target = object;
        best = distanceSquared;
    }
    return target;
}

bool Seeker::isShootersTeammate(const VtObject *object) const
{
    const VtObject *shooter = mShooter;
    const Game *game = getGame<Game>();
    // The shooter is not its own teammate, so this rule does not keep a missile from homing on it.
    // Without a shooter or a team game nobody is ruled out.
    if (!shooter || object == shooter || !game || !game->getGameType() || !game->isTeamGame()) return false;
    return object->getTeam() == shooter->getTeam();
}

bool Seeker::isBlockedFrom(const Point &pos, const Point &targetPos)
{
    gSightBlockers.clear();
    // The rectangle between the two points also catches obstacles beside the line, hence the
    // segment test below. One whose collide declines the missile does not block its view.
    findObjects(isObstacleType, gSightBlockers, Rect(pos, targetPos));
    for (DatabaseObject *blocker : gSightBlockers)
    {
        F32 time;
        if (static_cast<VtObject *>(blocker)->collide(this) &&
            objectIntersectsSegment(blocker, pos, targetPos, time))
            return true;
    }
    return false;
}

// ---- Contacts ----

bool Seeker::collide(VtObject *other)
{
    // Asked before the grace test, so a raised shield stops even its own ship's fresh missile.
    if (isShieldedShip(other)) return true;
    if (other == mShooter && getAgeMs(this) < ShooterGraceMs && !mBounced) return false;
    return isSeekerCollideType(other->getObjectTypeNumber());
}

void Seeker::setVelocityIn(U32 stateIndex, const Point &vel)
{
    if (stateIndex == StateActual)
        setActualVel(vel);
    else
        setStateVel(S32(stateIndex), vel);
}

bool Seeker::collided(VtObject *other, U32 stateIndex)
{
    if (other->getObjectTypeNumber() == TypeNumber::Seeker)
    {
        Seeker *seeker = static_cast<Seeker *>(other);
        // The limit is 500 squared, on relative speed: two missiles meeting head-on at 260 each
        // make 520 and explode, while two flying side by side do not.
        if (isGhost() || stateIndex != StateActual ||
            (getActualVel() - seeker->getActualVel()).lenSquared() <= ExplodingMeetingSpeedSquared)
            return false; // the physics resolves the touch
        handleCollision(seeker, getActualPos());
        seeker->handleCollision(this, seeker->getActualPos());
        return true;
    }

    if (isShieldedShip(other))
    {
        const MoveObject *ship = static_cast<MoveObject *>(other);
        // Unlike a bullet, the missile is not mirrored but sent straight away from the ship at its
        // present speed: an offset of (30, 40) at speed 500 gives (300, 400).
        Point away = getStatePos(S32(stateIndex)) - ship->getStatePos(S32(stateIndex));
        away.normalize(getStateVel(S32(stateIndex)).len());
        setVelocityIn(stateIndex, away);
        setStateAngle(S32(stateIndex), angleOf(away));
        mBounced = true;
        return true;
    }

    if (stateIndex == StateActual)
    {
        if (!isGhost())
            handleCollision(other, getActualPos());
        else if (isCollisionEnabled())
            disableCollision(); // until the server's update says it still flies
    }
    // readUpdate relies on this on a ghost: a velocity other than zero there tells it that the
    // missile flies again.
    setVelocityIn(stateIndex, Point(0, 0));
    return true;
}

void Seeker::damageObject(DamageInfo *info)
{
    const VtObject *damager = info->damagingObject;
    if (info->damageType == DamageTypeArea ||
        (damager && damager->getObjectTypeNumber() == TypeNumber::Bullet))
    {
        // Area damage without a damaging object passes null on, and the missile then ends without
        // doing damage.
        handleCollision(info->damagingObject, getActualPos());
        return;
    }
    applyImpulse(info);
    markDirty(PositionMask);
}

// ---- The explosion ----

void Seeker::handleCollision(VtObject *hitObject, const Point &position)
{
    if (mExploded) return;
    // Set before the blast, so damage that finds its way back here through damageObject stops at
    // the check above.
    mExploded = true;
    if (hitObject)
        explodeShot(this, mWeaponType, position, InnerDamageRadius, OuterDamageRadius, ExplosionForce);
    mTimeRemaining = 0;
    markDirty(ExplodedMask);
    retireExplodedShot(this);
}

void Seeker::showExplosion(const Point &position)
{
    showShotBlast(this, position, BlastSize, getActualPos());
}

// ---- Network ----

U32 Seeker::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = MoveItem::writeUpdate(connection, updateMask, stream);
    writeShotFlags(this, mExploded, updateMask & ItemIdMask, stream);
    // The angle must lie within pi either way to fit the fraction sent. Eight bits make steps of
    // about 1.4 degrees.
    if (stream->writeFlag(updateMask & PositionMask))
        stream->writeSignedFloat(getActualAngle() / FloatPi, AngleBitCount);
    return pending;
}

void Seeker::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    // Has to run first: the base's fields lead the stream, and the checks below use the velocity
    // and position it leaves.
    MoveItem::readUpdate(connection, stream);
    const bool exploded = stream->readFlag();
    if (!exploded && !isCollisionEnabled() && getActualVel() != Point(0, 0))
        enableCollision(); // the server says it still flies
    if (exploded && !mExploded)
    {
        mExploded = true;
        disableCollision();
        showExplosion(getActualPos());
    }
    if (stream->readFlag() && mGame) mGame->playSoundEffect(SfxFire, getActualPos(), getActualVel(), 1);
    if (stream->readFlag()) setActualAngle(stream->readSignedFloat(AngleBitCount) * FloatPi);
}

// ---- Client ----

void Seeker::emitSmoke(U32 dtMs)
{
    const Point vel = getActualVel();
    const F32 speed = F32(getWeaponInfo(mWeaponType).projectileVelocity);
    // Negative is behind: -10 units at rest, -30 at the weapon's full speed.
    const F32 behind = SmokeOffset - SmokeSpeedOffset * vel.len() / speed;
    const F32 heading = angleOf(vel);
    mTrail.update(getRenderPos() + Point(std::cos(heading), std::sin(heading)) * behind, TrailSmoke);
    mTrail.tick(dtMs);
}

void Seeker::renderItem(const Point &pos)
{
    if (!isCollisionEnabled()) return;
    const WeaponInfo weapon = getWeaponInfo(mWeaponType);
    // Worked out from the age, because idle counts mTimeRemaining down on the server only.
    const S32 remaining = weapon.projectileLifeTime - S32(getAgeMs(this));
    renderSeeker(pos, getActualAngle(), getActualVel().len(), remaining, F32(weapon.projectileVelocity));
}

} // namespace Vyn
