// Navigation zones: the convex pieces of a level's free space that robots
// fly through, with their links to each other across shared borders and
// through teleporters. The zones of the current level live in one
// process-wide spatial database (created and deleted by the server game) and
// in a zone list indexed by zone id, which the path search reads. Main
// thread only: the database, the list and the query scratch lists are shared.
#pragma once

#include "core/DatabaseObject.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

class GridDatabase;

inline constexpr U16 NoZone = 0xffff;   // zone id of "no zone"
inline constexpr S32 MaxZoneCount = 10000; // zone ids run from 0 to MaxZoneCount - 1

// One link of a zone to a neighbour. Mesh neighbours share the border from
// start to end and cost 0; teleporter links run from the origin (border start)
// to the destination (border end), also at cost 0; the fallback's overlap
// links cost the distance from this zone's centre to the border midpoint.
struct ZoneNeighbour
{
    Point borderStart;
    Point borderEnd;
    U16 zoneId = 0;
    Point borderMidpoint; // where a path passes from this zone into the neighbour
    Point farPoint;
    F32 cost = 0; // added to the path cost when moving into the neighbour
};

// Scripts that search for type 12 get zones as read-only "BotNavMeshZone"
// objects: getObjType, getId (the zone id), getPos (the centre) and getGeom
// (the polygon). Scripts cannot make them.
class BotNavMeshZone : public DatabaseObject
{
    VYN_LUA_DECLARE_CLASS(BotNavMeshZone);

  public:
    // Object type 12, an empty polygon.
    explicit BotNavMeshZone(U16 zoneId);
    // Leaves the zone database.
    ~BotNavMeshZone() override;

    U16 getZoneId() const { return mZoneId; }
    const Vector<ZoneNeighbour> &getNeighbours() const { return mNeighbours; }
    void addNeighbour(const ZoneNeighbour &neighbour) { mNeighbours.push_back(neighbour); }
    // Index of the first link to the zone, or -1.
    S32 getNeighbourIndex(U16 zoneId) const;

    const Vector<Point> *getCollisionPoly() const override { return getOutline(); }
    // The centre of the extent, not the centroid: what navigation steers by.
    Point getCenter() const { return getExtent().getCenter(); }

    // Takes the extent from the polygon and joins the zone database.
    void addToZoneDatabase();

    void setProxyFlag(U8 *flag) { mLuaProxyDefunctFlag = flag; }
    void push(lua_State *L);
    S32 lua_getObjType(lua_State *L);
    S32 lua_getId(lua_State *L);
    S32 lua_getPos(lua_State *L);
    S32 lua_getGeom(lua_State *L);

  private:
    U16 mZoneId;
    Vector<ZoneNeighbour> mNeighbours;
    U8 *mLuaProxyDefunctFlag = nullptr; // not owned
};

using BotZoneList = Vector<BotNavMeshZone *>;

// ---- The process-wide zone database and zone list ----

// Null while no server game exists.
GridDatabase *getBotZoneDatabase();
// Index = zone id; a copy of the database's object list as of its last refresh.
const BotZoneList &getBotZoneList();
// Nothing when the database already exists.
void createBotZoneDatabase();
// Deletes the database with every zone and empties the zone list.
void deleteBotZoneDatabase();
// Deletes every zone and empties the zone list; the database stays.
void deleteAllZones();
// Copies the zone database's object list into the zone list (empty without
// a database). Zones are added in id order, so index and id agree.
void refreshBotZoneList();

// ---- Queries over a zone list or the zone database ----

// The border midpoint of the first link of zone "from" to zone "to"; the
// centre of "from" when it has no such link. Ids must be valid.
Point getBorderMidpoint(const BotZoneList &zones, U16 from, U16 to);
// Distance between the zones' centres. Ids must be valid.
F32 zoneCentreDistance(const BotZoneList &zones, U16 a, U16 b);
// The first zone, in query order, whose polygon holds the point; NoZone when none.
U16 findZoneContaining(GridDatabase *zoneDatabase, const Point &point);
// The first zone, in query order, that holds the point or has a vertex or an
// edge within radius of it; null when none.
BotNavMeshZone *findZoneNear(GridDatabase *zoneDatabase, const Point &point, F32 radius);

} // namespace Vyn
