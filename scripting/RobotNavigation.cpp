// What a robot sees and where it flies: its sight corridor, the navigation
// zone of a point, waypoints over the zone path search (shared through the
// game type's path cache), and the intercept behind its firing solutions.
#include "scripting/Robot.h"

#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "core/MathUtils.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "scripting/navigation/BotNavMeshZone.h"
#include "scripting/navigation/ZonePathSearch.h"

#include <cmath>

namespace Vyn
{

namespace
{
// The searches' work lists, shared by every robot.
Vector<DatabaseObject *> gFound;

const Vector<U8> &wallTypes()
{
    static const Vector<U8> types = [] {
        Vector<U8> list;
        for (U8 type : {TypeNumber::Barrier, TypeNumber::PolyWall, TypeNumber::WallItem, TypeNumber::WallEdge,
                        TypeNumber::WallSegment})
            list.push_back(type);
        return list;
    }();
    return types;
}

// Overlaps wallTypes() only in Barrier and PolyWall, so neither list contains the other: a full
// obstacle check also sees turrets, force fields and cores, but not WallItem, WallEdge or
// WallSegment.
const Vector<U8> &obstacleTypes()
{
    static const Vector<U8> types = [] {
        Vector<U8> list;
        for (U8 type : {TypeNumber::Barrier, TypeNumber::Turret, TypeNumber::ForceField,
                        TypeNumber::ForceFieldProjector, TypeNumber::PolyWall, TypeNumber::Core})
            list.push_back(type);
        return list;
    }();
    return types;
}

// What stops a shot between the muzzle and the target.
bool isShotBlocker(U8 type)
{
    return type == TypeNumber::Barrier || type == TypeNumber::ForceField ||
           type == TypeNumber::ForceFieldProjector || type == TypeNumber::PolyWall;
}

// The zone list is a copy taken at its last refresh, so an id read from the zone database must
// pass this before it indexes the list. With an empty list every id fails.
bool isValidZone(U16 zone)
{
    return zone != NoZone && zone < U16(getBotZoneList().size());
}
} // namespace

// ---- Sight ----

bool Robot::canSeePoint(const Point &point, bool wallsOnly)
{
    // A database set in mLuaGridDatabase takes precedence over the robot's own. With neither there
    // is nothing to block the view, so the point counts as seen.
    GridDatabase *database = mLuaGridDatabase ? mLuaGridDatabase : getDatabase();
    if (!database) return true;
    const Point pos = getActualPos();
    const Point d = point - pos;
    // n is perpendicular to the line of sight and one radius long, so the corridor is as wide as
    // the robot. From (0,0) to (100,0) with radius 20, n is (0,-20) and the corners are (0,-20),
    // (0,20), (100,20), (100,-20). When both points coincide there is no direction to turn, so a
    // fixed one is used.
    Point n(d.y, -d.x);
    if (n.lenSquared() == 0)
        n = Point(getRadius(), 0);
    else
        n.normalize(getRadius());

    Vector<Point> corridor;
    corridor.push_back(pos + n);
    corridor.push_back(pos - n);
    corridor.push_back(point - n);
    corridor.push_back(point + n);

    gFound.clear();
    // The bounding box only gathers candidates. For a diagonal corridor it covers much more than
    // the corridor, so each polygon is tested exactly below; objects without a collision polygon
    // never block.
    database->findObjects(wallsOnly ? wallTypes() : obstacleTypes(), gFound, Rect(corridor));
    for (DatabaseObject *object : gFound)
        if (const Vector<Point> *poly = object->getCollisionPoly(); poly && polygonsIntersect(*poly, corridor))
            return false;
    return true;
}

bool Robot::canSeeShip(VtObject *ship) const
{
    // The cast gives null for a null pointer or anything that is not a ship, and both count as
    // unseen. The robot's own sensor state decides how visible the other ship is.
    const Ship *other = dynamic_cast<Ship *>(ship);
    return other && !other->hasExploded() && other->isVisible(isModulePrimaryActive(ModuleSensor));
}

// ---- Zones and waypoints ----

U16 Robot::findZoneOfPoint(const Point &point) const
{
    GridDatabase *zones = getBotZoneDatabase();
    if (!zones) return NoZone;
    const U16 holding = findZoneContaining(zones, point);
    if (holding != NoZone) return holding;

    Vector<DatabaseObject *> near;
    Rect box;
    box.set(point, ZoneSearchHalfSize);
    zones->findObjects(TypeNumber::BotNavMeshZone, near, box);
    GridDatabase *objects = mLuaGridDatabase ? mLuaGridDatabase : getDatabase();
    for (DatabaseObject *object : near)
    {
        auto *zone = static_cast<BotNavMeshZone *>(object);
        if (!objects || objects->pointCanSeePoint(point, zone->getCenter())) return zone->getZoneId();
    }

    const Game *game = getGame<Game>();
    if (!game) return NoZone;
    F32 time;
    Point normal;
    DatabaseObject *hit = zones->findObjectLOS(TypeNumber::BotNavMeshZone, StateActual, point,
                                               game->getWorldExtents().getCenter(), time, normal);
    return hit ? static_cast<BotNavMeshZone *>(hit)->getZoneId() : NoZone;
}

// Looks for strict containment only, without the fallbacks of findZoneOfPoint, so a robot just
// outside the mesh gets NoZone here.
U16 Robot::getCurrentZoneId()
{
    GridDatabase *zones = getBotZoneDatabase();
    mCurrentZone = zones ? findZoneContaining(zones, getActualPos()) : NoZone;
    return mCurrentZone;
}

// Flies straight at a visible target, otherwise follows the kept plan while the target stays in
// the same zone, and otherwise makes a new one. A plan is stored backwards: the target is at index
// 0 and the next waypoint is last. On false, waypoint is not set.
bool Robot::getWaypoint(const Point &target, Point &waypoint)
{
    if (canSeePoint(target, true))
    {
        mFlightPlan.clear();
        waypoint = target;
        return true;
    }

    const U16 targetZone = findZoneOfPoint(target);
    if (!isValidZone(targetZone)) return false;

    if (!mFlightPlan.empty() && targetZone == mFlightPlanTo)
    {
        // The target may have moved within its zone, so the end of the plan is updated without a
        // new search.
        mFlightPlan[0] = target;
        bool removed = false;
        Point last;
        // Skips ahead to the furthest waypoint reachable in a straight line. With plan [T, C, B,
        // A], where A and B are visible and C is not, both are popped and B is put back, leaving
        // [T, C, B]. If even the last one is hidden, the robot has strayed and a new plan is made.
        while (!mFlightPlan.empty() && canSeePoint(mFlightPlan.last(), true))
        {
            last = mFlightPlan.last();
            mFlightPlan.pop_back();
            removed = true;
        }
        if (removed)
        {
            mFlightPlan.push_back(last);
            waypoint = last;
            return true;
        }
    }

    mFlightPlan.clear();
    mCurrentZone = findZoneOfPoint(getActualPos());
    if (!isValidZone(mCurrentZone)) return false;

    if (targetZone != mCurrentZone)
    {
        mFlightPlanTo = targetZone;
        GameType *gameType = getGame<Game>() ? getGame<Game>()->getGameType<GameType>() : nullptr;
        if (!gameType) return false;
        auto &cache = gameType->getBotPathCache();
        const GameType::BotPathKey key(mCurrentZone, targetZone);
        auto found = cache.find(key);
        // An empty result is cached as well, so a pair of zones without a path is not searched
        // again while the entry stays.
        if (found == cache.end())
            found = cache.emplace(key, findPath(getBotZoneList(), mCurrentZone, targetZone, target)).first;
        mFlightPlan = found->second;
        if (mFlightPlan.empty()) return false;
        waypoint = mFlightPlan.last();
        return true;
    }

    mFlightPlan.push_back(target);
    if (canSeePoint(target, true))
    {
        waypoint = target;
        return true;
    }
    // Target and robot share a zone but a wall lies between them, so the robot goes by way of the
    // zone's centre, with the target next in the plan.
    waypoint = getBotZoneList()[targetZone]->getCenter();
    mFlightPlan.push_back(waypoint);
    return true;
}

// ---- Aim ----

bool Robot::findIntercept(VtObject *target, F32 speed, F32 limitMs, F32 &angle)
{
    const Point pos = getActualPos();
    const Point targetPos = target->getPos();
    Point toTarget = targetPos - pos;
    // The shot starts at the muzzle, not at the centre. A target exactly on the robot gives no
    // direction, so the muzzle then stays at the centre.
    if (toTarget.lenSquared() > 0) toTarget.normalize(MuzzleRadii * getRadius());
    const Point muzzle = pos + toTarget;

    if (isShipType(target->getObjectTypeNumber()) && !canSeeShip(target)) return false;

    const Point v = target->getVel();
    const Point d = targetPos - muzzle;
    F32 t;
    if (!lowestQuadraticRootInRange(v.dot(v) - speed * speed, 2 * v.dot(d), d.dot(d), limitMs / 1000, t))
        return false;
    const Point hit = targetPos + v * t;

    if (GridDatabase *database = target->getDatabase())
    {
        F32 time;
        Point normal;
        // Tests the line to where the target is now, not to the predicted hit. The target itself
        // may be the object found, which does not count as blocking.
        DatabaseObject *blocker = database->findObjectLOS(isShotBlocker, StateActual, muzzle, targetPos, time, normal);
        if (blocker && blocker != target) return false;
    }

    angle = (hit - muzzle).angle();
    return true;
}

} // namespace Vyn
