/*
 * Owns the zones' spatial database and the id-indexed list beside it, gives scripts read access to
 * a zone, and answers which zone lies at or near a point. Zones enter the database one by one
 * through addToZoneDatabase, and the list sees them only after refreshBotZoneList. The list holds
 * plain pointers, so it is emptied whenever the zones are deleted. The point queries share one
 * result list.
 */
#include "scripting/navigation/BotNavMeshZone.h"

#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "game/objects/ObjType.h"

#include <memory>

namespace Vyn
{

namespace
{
// A small box around a point, for the containment query.
constexpr F32 ContainmentQueryHalfSize = 0.1f; // level units

std::unique_ptr<GridDatabase> gZoneDatabase;
BotZoneList gZoneList;
// Reused by every zone query: they run often and one at a time.
Vector<DatabaseObject *> gQueryResults;

// Leaves its results in gQueryResults, where they last until the next call, so a loop over them
// must not start another zone query.
void findZonesIn(GridDatabase *zoneDatabase, const Rect &area)
{
    gQueryResults.clear();
    zoneDatabase->findObjects(TypeNumber::BotNavMeshZone, gQueryResults, area);
}
} // namespace

BotNavMeshZone::BotNavMeshZone(U16 zoneId) : mZoneId(zoneId)
{
    setObjectTypeNumber(TypeNumber::BotNavMeshZone);
    setNewGeometry(geomPolygon);
}

BotNavMeshZone::~BotNavMeshZone()
{
    // A script may still hold the proxy after the zone is gone; the flag marks it as dead. It is
    // null when no proxy has registered one.
    if (mLuaProxyDefunctFlag) *mLuaProxyDefunctFlag = 1;
    removeFromDatabase(false);
}

// ---- Lua face ----

const char *const BotNavMeshZone::luaClassName = "BotNavMeshZone";

const LuaMethod<BotNavMeshZone> BotNavMeshZone::luaMethods[] = {
    {"getObjType", &BotNavMeshZone::lua_getObjType},
    {"getId", &BotNavMeshZone::lua_getId},
    {"getPos", &BotNavMeshZone::lua_getPos},
    {"getGeom", &BotNavMeshZone::lua_getGeom},
    {nullptr, nullptr},
};

const LuaFunctionProfile BotNavMeshZone::luaArgs[] = {
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(BotNavMeshZone);

void BotNavMeshZone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 BotNavMeshZone::lua_getObjType(lua_State *L)
{
    return pushIntResult(L, getObjectTypeNumber());
}

S32 BotNavMeshZone::lua_getId(lua_State *L)
{
    return pushIntResult(L, mZoneId);
}

S32 BotNavMeshZone::lua_getPos(lua_State *L)
{
    return pushPointResult(L, getCenter());
}

S32 BotNavMeshZone::lua_getGeom(lua_State *L)
{
    return pushPointListResult(L, *getOutline());
}

// Several links may lead to the same zone, for example a shared border and a teleporter. The one
// added first wins.
S32 BotNavMeshZone::getNeighbourIndex(U16 zoneId) const
{
    for (S32 i = 0; i < mNeighbours.size(); i++)
        if (mNeighbours[i].zoneId == zoneId) return i;
    return -1;
}

void BotNavMeshZone::addToZoneDatabase()
{
    // Must come before joining the database: queries, getCenter and the containment test all work
    // from the extent, not from the polygon's vertices.
    setExtent(calcExtents());
    addToDatabase(gZoneDatabase.get());
}

// ---- The process-wide zone database and zone list ----

GridDatabase *getBotZoneDatabase()
{
    return gZoneDatabase.get();
}

const BotZoneList &getBotZoneList()
{
    return gZoneList;
}

void createBotZoneDatabase()
{
    if (!gZoneDatabase) gZoneDatabase = std::make_unique<GridDatabase>();
}

void deleteBotZoneDatabase()
{
    // Emptied first, so that the list never points at deleted zones.
    gZoneList.clear();
    gZoneDatabase.reset();
}

void deleteAllZones()
{
    gZoneList.clear();
    if (gZoneDatabase) gZoneDatabase->removeEverythingFromDatabase();
}

void refreshBotZoneList()
{
    // Cleared before the database check, so that without a database the list ends up empty rather
    // than stale.
    gZoneList.clear();
    if (!gZoneDatabase) return;
    for (DatabaseObject *object : *gZoneDatabase->getObjectList())
        gZoneList.push_back(static_cast<BotNavMeshZone *>(object)); // it holds nothing else
}

// ---- Queries ----

Point getBorderMidpoint(const BotZoneList &zones, U16 from, U16 to)
{
    const BotNavMeshZone *zone = zones[from];
    const S32 index = zone->getNeighbourIndex(to);
    return index < 0 ? zone->getCenter() : zone->getNeighbours()[index].borderMidpoint;
}

F32 zoneCentreDistance(const BotZoneList &zones, U16 a, U16 b)
{
    return zones[a]->getCenter().distanceTo(zones[b]->getCenter());
}

U16 findZoneContaining(GridDatabase *zoneDatabase, const Point &point)
{
    Rect area;
    area.set(point, ContainmentQueryHalfSize);
    findZonesIn(zoneDatabase, area);
    for (DatabaseObject *object : gQueryResults)
    {
        const BotNavMeshZone *zone = static_cast<BotNavMeshZone *>(object);
        const Vector<Point> &outline = *zone->getOutline();
        // The query box can also catch zones the point is merely close to, such as one whose edge
        // is 0.05 units away. The cheap extent test rejects most of these before the polygon test
        // decides.
        if (zone->getExtent().contains(point) && polygonContainsPoint(outline.address(), outline.size(), point))
            return zone->getZoneId();
    }
    return NoZone;
}

BotNavMeshZone *findZoneNear(GridDatabase *zoneDatabase, const Point &point, F32 radius)
{
    Rect area;
    area.set(point, radius);
    findZonesIn(zoneDatabase, area);
    for (DatabaseObject *object : gQueryResults)
    {
        BotNavMeshZone *zone = static_cast<BotNavMeshZone *>(object);
        const Vector<Point> &outline = *zone->getOutline();
        Point closest;
        // The limit is a squared distance, so a radius of 5 is passed as 25. The first zone within
        // reach is returned, which need not be the closest.
        if (findClosestPointOnPolygon(outline.address(), outline.size(), point, radius * radius, closest))
            return zone;
    }
    return nullptr;
}

} // namespace Vyn
