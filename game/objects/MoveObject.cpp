/*
 * Sweeps a circle through the database, one contact at a time, and turns contacts into a bounce, a
 * push or a step over the object met. move drives this: findFirstCollision names the earliest
 * contact, move advances to it, picks the response and subtracts the time used, until nothing
 * remains or the tries run out. A push calls move on the other object, so a search must be
 * finished with the shared candidate list before its response starts. Responses change the
 * velocities of the chosen state only, and updateInterpolation separately draws a client's render
 * state toward the actual one.
 */
#include "game/objects/MoveObject.h"

#include "core/GeomUtils.h"
#include "core/MathUtils.h"
#include "game/objects/ObjType.h"
#include "game/objects/ShipFace.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
// The collision search's candidates: one list for the whole process, refilled
// by every search (which ends before any nested move starts).
Vector<DatabaseObject *> gCollisionCandidates;

// Client effects: sound rows and spark parameters of a wall rebound.
constexpr U32 SfxBounceWall = 25;
constexpr U32 SfxBounceObject = 26;
constexpr F32 SparkCountPerRootSpeed = 4;
constexpr F32 SparkSideSpeedFactor = 5;
constexpr F32 SparkVelocityShare = 0.05f;
constexpr F32 SparkSideChance = 0.5f;
constexpr F32 SparkBlueShare = 3; // red and green are a third of blue
// The mass of a script's plain "MoveObject".
constexpr F32 LuaMadeMass = 1;

bool isBarrierCandidate(const DatabaseObject *object)
{
    return object->getObjectTypeNumber() == TypeNumber::Barrier;
}
} // namespace

MoveObject::MoveObject(const Point &pos, F32 radius, F32 mass) : Item(radius), mMass(mass)
{
    setPosVelAng(pos, Point(0, 0), 0);
}

MoveObject::MoveObject(lua_State *L) : Item(L), mMass(LuaMadeMass)
{
    setPosVelAng(Point(0, 0), Point(0, 0), 0);
}

// ---- Lua face ----

const char *const MoveObject::luaClassName = "MoveObject";
const LuaMethod<MoveObject> MoveObject::luaMethods[] = {
    {"getVel", &MoveObject::getVelFromLua},
    {"setVel", &MoveObject::setVelFromLua},
    {nullptr, nullptr},
};
const LuaFunctionProfile MoveObject::luaArgs[] = {
    {"setVel", {{{Arg::Pt, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(MoveObject, Item);

void MoveObject::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 MoveObject::getVelFromLua(lua_State *L)
{
    return pushPointResult(L, getActualVel());
}

S32 MoveObject::setVelFromLua(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setVel");
    setActualVel(argToPoint(L, 1));
    return 0;
}

// ---- States ----

Point MoveObject::getStatePos(S32 index) const
{
    // The container's position slot for the actual state is neither read nor written here, so
    // reading it directly would give a stale place.
    return index == StateActual ? getVert(0) : mMoveStates.getPos(index);
}

void MoveObject::setStatePos(S32 index, const Point &pos)
{
    // The actual position is the geometry's (and moves the database extent).
    if (index == StateActual)
        VtObject::setPos(pos);
    else
        mMoveStates.setPos(index, pos);
    rebuildOutline();
}

void MoveObject::copyMoveState(S32 from, S32 to)
{
    // Goes through setStatePos so that a copy into the actual state also moves the geometry; it
    // bypasses setActualPos, so MoveItem does not mark the position for sending.
    setStatePos(to, getStatePos(from));
    setStateVel(to, getStateVel(from));
    setStateAngle(to, getStateAngle(from));
}

void MoveObject::setPosVelAng(const Point &pos, const Point &vel, F32 angle)
{
    for (S32 i = 0; i < MoveStateCount; i++)
    {
        setStatePos(i, pos);
        setStateVel(i, vel);
        setStateAngle(i, angle);
    }
}

// ---- VtObject ----

Rect MoveObject::calcExtents()
{
    // Spans both positions, so a client's item can be found by where it is drawn as well as by
    // where it is simulated.
    Rect extent(getActualPos(), getRenderPos());
    const F32 reach = mItemRadius + ExtentMargin;
    extent.expand(Point(reach, reach));
    return extent;
}

void MoveObject::onGeomChanged()
{
    const Point pos = getVert(0);
    setStatePos(StateActual, pos);
    setStatePos(StateRender, pos);
    Item::onGeomChanged();
}

void MoveObject::setPos(const Point &pos)
{
    setActualPos(pos);
    setRenderPos(pos);
    setVert(pos, 0);
    // Comes last because the extent is computed from both positions set above.
    updateExtentInDatabase();
}

bool MoveObject::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
    centre = getStatePos(S32(stateIndex));
    radius = mItemRadius;
    return true;
}

void MoveObject::onAddedToGame(ObjectHost *game)
{
    Item::onAddedToGame(game);
    if (isGhost() && game)
        if (TNL::Object *connection = game->getConnectionToServer()) setControllingClient(connection);
}

bool MoveObject::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < 2 || !Item::processArguments(argc, argv, game)) return false;
    setPosVelAng(getVert(0), Point(0, 0), 0);
    updateExtentInDatabase();
    return true;
}

GridDatabase::TestFunc MoveObject::getCollisionFilter() const
{
    return isAnyType;
}

// ---- The move step ----

F32 MoveObject::move(F32 moveTime, S32 stateIndex, bool displacing,
                     Vector<TNL::SafePtr<MoveObject>> displacers)
{
    const Point startPos = getStatePos(stateIndex);
    // Safe pointers turn null when their object is deleted, so one that vanishes during the step
    // is skipped when collisions are switched on again.
    Vector<TNL::SafePtr<VtObject>> switchedOff;
    F32 remaining = moveTime;
    S32 tries = 0;

    while (remaining > MinRemainingTime && tries < MaxCollisionTries)
    {
        tries++;
        const Point vel = getStateVel(stateIndex);
        if (!displacing && vel.len() < MinMovingSpeed) break;

        F32 contactTime = remaining;
        Point contactPoint;
        VtObject *hit = findFirstCollision(stateIndex, contactTime, contactPoint);
        const Point pos = getStatePos(stateIndex);
        if (!hit)
        {
            setStatePos(stateIndex, pos + vel * remaining);
            remaining = 0;
            break;
        }
        setStatePos(stateIndex, pos + vel * contactTime);

        // The other object is asked only when this one declines. A consumed object stops colliding
        // for the rest of the step, so the next sweep passes it; otherwise the same contact could
        // return without end, since it costs no try.
        if (collided(hit, U32(stateIndex)) || hit->collided(this, U32(stateIndex)))
        {
            switchedOff.push_back(hit);
            hit->disableCollision();
            tries--;
        }
        else if (hit->isMoveObject())
        {
            MoveObject *other = static_cast<MoveObject *>(hit);
            const Point relVel = other->getStateVel(stateIndex) - getStateVel(stateIndex);
            const Point relPos = other->getStatePos(stateIndex) - getStatePos(stateIndex);

            // Reaching one of its own pushers ends the displacement; pushing back would work
            // against the push and nest further calls.
            if (displacing && std::find(displacers.begin(), displacers.end(), other) != displacers.end())
                break;

            // relPos points to the other object, so a negative product means the gap is closing:
            // an object at rest 40 ahead, met at speed 10, gives 40 x -10 = -400 and a bounce.
            if (relPos.dot(relVel) < 0)
            {
                bounceOffObject(stateIndex, other);
                if (displacing) break;
            }
            else
            {
                // The sweep ignores the other's motion: it met an object that
                // moves away at least as fast. Push it clear and follow.
                const Point target = getStatePos(stateIndex) + getStateVel(stateIndex) * remaining;
                const F32 separation = getSeparationTime(stateIndex, other, target);
                if (separation <= 0) break;
                // displacers is this call's own copy, so the chain grows for the nested pushes and
                // stays as it was in the caller.
                displacers.push_back(this);
                if (mPushLimit > 0)
                {
                    other->move(separation + PushTimeMargin, stateIndex, true, displacers);
                    mPushLimit--;
                }
            }
        }
        else if (isObstacleType(hit->getObjectTypeNumber()))
            bounceOffWall(stateIndex, contactPoint);

        // A contact at time zero leaves the remaining time unchanged, so the count of tries is
        // what ends the loop for a wedged object.
        remaining -= contactTime;
    }

    for (S32 i = 0; i < switchedOff.size(); i++)
        if (switchedOff[i]) switchedOff[i]->enableCollision();

    // For a step of 0.032 s this needs more than 0.03136 s left after eight tries; an object that
    // got further keeps its velocity for the next tick.
    if (tries == MaxCollisionTries && remaining > StuckTimeFraction * moveTime)
        setStateVel(stateIndex, Point(0, 0));

    return getStatePos(stateIndex).distanceTo(startPos);
}

bool MoveObject::collidesBothWays(VtObject *other)
{
    // Both are asked every time: collide may act (a pickup mounts itself).
    const bool mine = collide(other);
    const bool theirs = other->collide(this);
    return mine && theirs;
}

VtObject *MoveObject::findFirstCollision(S32 stateIndex, F32 &collisionTime, Point &contactPoint)
{
    GridDatabase *database = getDatabase();
    if (!database) return nullptr;

    const Point pos = getStatePos(stateIndex);
    const Point vel = getStateVel(stateIndex);
    // collisionTime and delta shrink together with each accepted hit, so a later candidate must be
    // met sooner to replace it; an overlap counts as time zero.
    Point delta = vel * collisionTime;

    Rect searchBox(pos, pos + delta);
    searchBox.expand(Point(mItemRadius, mItemRadius));
    gCollisionCandidates.clear();
    database->findObjects(getCollisionFilter(), gCollisionCandidates, searchBox);
    // Walls first; the order among the rest does not matter.
    std::partition(gCollisionCandidates.begin(), gCollisionCandidates.end(), isBarrierCandidate);

    VtObject *hit = nullptr;
    for (S32 i = 0; i < gCollisionCandidates.size(); i++)
    {
        // A game's database holds only game objects.
        VtObject *candidate = static_cast<VtObject *>(gCollisionCandidates[i]);
        if (candidate == this || !candidate->isCollisionEnabled()) continue;

        if (const Vector<Point> *poly = candidate->getCollisionPoly())
        {
            Point contact;
            F32 fraction;
            if (!polygonCircleCollision(poly->address(), poly->size(), pos, delta, mItemRadius, contact,
                                        fraction))
                continue;
            // An object whose centre is inside an obstacle may move out of it.
            if (contact == pos && isObstacleType(candidate->getObjectTypeNumber())) continue;
            if (!collidesBothWays(candidate)) continue;
            hit = candidate;
            contactPoint = contact;
            // The fraction is of the sweep as shortened so far: with 0.032 s left and a fraction
            // of 0.25, the search goes on over 0.008 s.
            delta *= fraction;
            collisionTime *= fraction;
            if (collisionTime == 0) return hit;
            continue;
        }

        Point otherCentre;
        F32 otherRadius;
        if (!candidate->getCollisionCircle(U32(stateIndex), otherCentre, otherRadius)) continue;
        const Point gap = pos - otherCentre;
        // gap points from the other object to this one. Overlapping objects that are separating
        // are skipped here, so they can come apart, and a state at rest meets no circle.
        if (vel.dot(gap) >= 0) // not moving toward it
            continue;

        const F32 reach = mItemRadius + otherRadius;
        if (gap.lenSquared() <= reach * reach)
        {
            if (collidesBothWays(candidate))
            {
                collisionTime = 0;
                delta = Point(0, 0);
                hit = candidate;
                Point toContact = gap;
                toContact.normalize(mItemRadius);
                contactPoint = pos - toContact;
            }
            continue;
        }

        F32 t;
        // Solves |gap + vel t| = reach for t. With a gap of 100, a head-on speed of 50 and a reach
        // of 40, the roots are 1.2 and 2.8 s, and the lower is the first touch, (100 - 40) / 50.
        // collide may act, so it is asked only after a contact in time is found.
        if (lowestQuadraticRootInRange(vel.dot(vel), 2 * gap.dot(vel), gap.dot(gap) - reach * reach,
                                       collisionTime, t) &&
            collidesBothWays(candidate))
        {
            collisionTime = t;
            delta = vel * t;
            hit = candidate;
            Point toContact = gap;
            toContact.normalize(otherRadius);
            contactPoint = otherCentre + toContact;
        }
    }
    return hit;
}

F32 MoveObject::getSeparationTime(S32 stateIndex, MoveObject *other, const Point &targetPos) const
{
    Point otherCentre;
    F32 otherRadius;
    if (!other->getCollisionCircle(U32(stateIndex), otherCentre, otherRadius)) return -1;
    const Point otherVel = other->getStateVel(stateIndex);
    const F32 vv = otherVel.dot(otherVel);
    if (vv == 0) return -1;
    const Point d = otherCentre - targetPos;
    const F32 reach = mItemRadius + otherRadius;
    F32 t;
    // Solves for the moment the centres are exactly reach apart. With the other 30 ahead of the
    // target, moving directly away at 40, and a reach of 50, the result is (50 - 30) / 40 = 0.5 s.
    // move takes -1 as a reason to stop.
    if (!lowestQuadraticRootInRange(vv, 2 * otherVel.dot(d), d.dot(d) - reach * reach, MaxSeparationTime, t))
        return -1;
    return t;
}

// ---- Responses ----

void MoveObject::bounceOffWall(S32 stateIndex, const Point &contactPoint)
{
    Point normal = getStatePos(stateIndex) - contactPoint;
    normal.normalize();
    Point vel = getStateVel(stateIndex);
    // With normal (0, 1), velocity (30, -100) has a product of -100 and becomes (30, 70): the part
    // along the wall is untouched.
    vel -= normal * ((1 + WallRestitution) * vel.dot(normal));
    setStateVel(stateIndex, vel);

    if (isGhost()) emitWallBounceEffects(contactPoint, normal, vel);
}

void MoveObject::emitWallBounceEffects(const Point &contactPoint, const Point &normal, const Point &vel)
{
    // vel is the velocity after the rebound, so the product is positive when leaving the wall. A
    // rebound at 100 gives strength 1, gain 0.75 and four rounds of sparks; one at 50 or below
    // gives nothing.
    const F32 strength = vel.dot(normal) * WallBounceEffectScale;
    if (strength <= MinWallBounceEffect || !mGame) return;

    mGame->playSoundEffect(SfxBounceWall, contactPoint, Point(0, 0),
                           std::min(strength - WallBounceGainOffset, 1.0f));

    const Color sparkColor(strength / SparkBlueShare, strength / SparkBlueShare, strength);
    const F32 count = SparkCountPerRootSpeed * std::sqrt(strength);
    const F32 spread = strength + 1;
    const Point side = Point(normal.y, -normal.x) * strength;
    for (S32 i = 0; F32(i) < count; i++)
    {
        // Drawn in a statement of its own because C++ leaves the evaluation order of constructor
        // arguments in parentheses open; this fixes which random number becomes x.
        const F32 cx = TNL::Random::readF() * spread;
        const Point chaos(cx, TNL::Random::readF() * spread);
        const Point base = normal * chaos.len() + chaos + vel * SparkVelocityShare;
        if (TNL::Random::readF() > SparkSideChance)
            mGame->emitSpark(contactPoint, base + side * SparkSideSpeedFactor, sparkColor, 0, 0);
        if (TNL::Random::readF() > SparkSideChance)
            mGame->emitSpark(contactPoint, base - side * SparkSideSpeedFactor, sparkColor, 0, 0);
    }
}

void MoveObject::bounceOffObject(S32 stateIndex, MoveObject *other)
{
    Point normal = other->getStatePos(stateIndex) - getStatePos(stateIndex);
    normal.normalize();

    const F32 a = getStateVel(stateIndex).dot(normal);
    const F32 b = other->getStateVel(stateIndex).dot(normal);
    const F32 m1 = mMass;
    const F32 m2 = other->mMass;
    const F32 momentum = m1 * a + m2 * b;
    // Momentum is kept and nine tenths of the closing speed comes back as separating speed. With
    // equal masses, a = 100 and b = 0 become 5 and 95. The masses must not add up to zero.
    const F32 newA = (momentum + ObjectRestitution * m2 * (b - a)) / (m1 + m2);
    const F32 newB = (momentum + ObjectRestitution * m1 * (a - b)) / (m1 + m2);

    other->setStateVel(stateIndex, other->getStateVel(stateIndex) + normal * (newB - b));
    setStateVel(stateIndex, getStateVel(stateIndex) + normal * (newA - a));

    if (isGhost())
    {
        other->mGhostBounced = true;
        playCollisionSound(stateIndex, other, a);
    }
    else
        exchangeAsteroidDamage(other);
}

void MoveObject::exchangeAsteroidDamage(MoveObject *other)
{
    MoveObject *asteroid = nullptr;
    MoveObject *ship = nullptr;
    if (getObjectTypeNumber() == TypeNumber::Asteroid && isShipType(other->getObjectTypeNumber()))
    {
        asteroid = this;
        ship = other;
    }
    else if (other->getObjectTypeNumber() == TypeNumber::Asteroid && isShipType(getObjectTypeNumber()))
    {
        asteroid = other;
        ship = this;
    }
    else
        return;

    DamageInfo info;
    // Position and velocity are those of the object whose move made the contact, whichever of the
    // two is the asteroid.
    info.collisionPoint = getActualPos();
    info.impulseVector = getActualVel();
    info.damageAmount = AsteroidCollisionDamage;
    info.damageType = DamageTypePoint;
    info.damagingObject = asteroid;
    ship->damageObject(&info);

    const ShipFace *face = getShipFace(ship);
    // Checked after the ship's own damage call: an active shield spares the asteroid, but the ship
    // has been told of the hit either way.
    if (face && (face->isShieldActive() || face->isSpawnShieldActive())) return;
    info.damagingObject = ship;
    asteroid->damageObject(&info);
}

void MoveObject::playCollisionSound(S32 stateIndex, MoveObject *other, F32 speed)
{
    if (speed > MinObjectBounceSoundSpeed && mGame)
        mGame->playSoundEffect(SfxBounceObject, getStatePos(stateIndex));
}

// ---- Client smoothing ----

void MoveObject::updateInterpolation()
{
    const F32 dt = getCurrentMove().time * 0.001f;
    setRenderAngle(getActualAngle());

    const Point actualPos = getActualPos();
    const Point renderPos = getRenderPos();
    Point dir = actualPos - renderPos;
    const F32 dist = dir.len();
    bool snap = !mSmoothing || dist == 0;
    // The steps below divide by dt, so a move of zero duration must leave here.
    if (!snap && dt <= 0) return; // no time passes

    F32 speed = 0;
    if (!snap)
    {
        dir /= dist;
        speed = std::max({dir.dot(getRenderVel()), dir.dot(getActualVel()), 0.0f});
        // At this speed the drawn state would pass the actual one within the tick, so it lands on
        // it instead.
        snap = dist < speed * dt;
    }
    if (!snap)
    {
        F32 wanted = dist / dt;
        const F32 limit = std::max(MaxSmoothingSpeed, getActualVel().len());
        const bool reachable = wanted <= limit;
        if (!reachable) wanted = limit;
        // With dt 0.032 and a distance of 16, the wanted speed is 500. From 480 that takes 625
        // units/s^2, within the limit, so the state snaps; from 100 it would take 12500, so the
        // limit of 1800 applies and the speed rises only to 157.6.
        F32 accel = (wanted - speed) / dt;
        if (accel > MaxSmoothingAcceleration)
            accel = MaxSmoothingAcceleration;
        else if (reachable)
            snap = true;
        speed += accel * dt;
    }

    if (snap)
    {
        // Smoothing stays off until a server update turns it on again, so the following ticks copy
        // the actual state outright.
        mSmoothing = false;
        copyMoveState(StateActual, StateRender);
        return;
    }
    setRenderVel(dir * speed);
    setRenderPos(renderPos + getRenderVel() * dt);
}

} // namespace Vyn
