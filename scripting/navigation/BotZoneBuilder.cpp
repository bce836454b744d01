#include "scripting/navigation/BotZoneBuilder.h"

#include "core/ConvexDecomposition.h"
#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "core/PolygonClipper.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vyn
{

namespace
{
constexpr F32 SharedEdgeToleranceSquared = 1; // level units, squared
// Grows a zone's extent for the neighbour query so that extents which only
// touch (within the rectangle tolerance) are found too.
constexpr F32 NeighbourQueryMargin = 10 * Rect::IntersectTolerance;
constexpr S32 PointsPerTriangle = 3;
constexpr S32 UnionLeafSize = 32; // obstacles the clipper unites in one go
constexpr F32 SpatialKeyCells = 65535; // cells per axis of the spatial order

bool isFinite(const Point &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Logs and answers true when the bounds cannot carry zones.
bool refuseBounds(const Rect &bounds)
{
    if (isFinite(bounds.min) && isFinite(bounds.max) &&
        (bounds.getWidth() >= ZoneMaxLevelSize || bounds.getHeight() >= ZoneMaxLevelSize))
    {
        TNL::logTyped(TNL::LogLevelError, "Level too big for zone generation! (max allowed dimension is %d)",
                      ZoneMaxLevelSize);
        return true;
    }
    for (F32 coordinate : {bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y})
        if (!(std::fabs(coordinate) <= ZoneMaxLevelCoordinate))
        {
            TNL::logTyped(TNL::LogLevelError, "Level coordinates out of range for zone generation!");
            return true;
        }
    return false;
}

// The obstacle's buffered outline, unless it has no area to speak of or a
// coordinate the clipper would refuse (which would drop every outline).
void addObstacleOutline(const DatabaseObject *object, Vector<Vector<Point>> &outlines)
{
    Vector<Point> outline;
    static_cast<const VtObject *>(object)->getBufferForBotZone(ZoneObstacleBuffer, outline);
    if (outline.size() < PointsPerTriangle) return;
    for (const Point &p : outline)
        if (!isFinite(p) || !(std::fabs(p.x) <= ZoneMaxLevelCoordinate && std::fabs(p.y) <= ZoneMaxLevelCoordinate))
            return;
    outlines.push_back(outline);
}

Vector<Vector<Point>> collectObstacles(const Vector<DatabaseObject *> &barriers,
                                       const Vector<DatabaseObject *> &turrets,
                                       const Vector<DatabaseObject *> &forceFieldProjectors)
{
    Vector<Vector<Point>> outlines;
    for (const DatabaseObject *wall : barriers)
        if (wall->getObjectTypeNumber() == TypeNumber::Barrier) addObstacleOutline(wall, outlines);
    for (const DatabaseObject *turret : turrets)
        addObstacleOutline(turret, outlines);
    for (const DatabaseObject *projector : forceFieldProjectors)
        addObstacleOutline(projector, outlines);
    return outlines;
}

// ---- Uniting the obstacles ----

// The 16 bits spread to the even bits of the result.
U32 spreadBits(U32 value)
{
    value &= 0xffff;
    value = (value | (value << 8)) & 0x00ff00ff;
    value = (value | (value << 4)) & 0x0f0f0f0f;
    value = (value | (value << 2)) & 0x33333333;
    return (value | (value << 1)) & 0x55555555;
}

// Outlines near each other in the plane get near keys (the interleaved bits
// of the cell of their box's centre).
U32 spatialKey(const Vector<Point> &outline, const Rect &bounds)
{
    const Point centre = Rect(outline).getCenter();
    const auto cell = [](F32 value, F32 min, F32 size) {
        return U32(std::clamp((value - min) / size, 0.0f, 1.0f) * SpatialKeyCells);
    };
    return spreadBits(cell(centre.x, bounds.min.x, bounds.getWidth())) |
           spreadBits(cell(centre.y, bounds.min.y, bounds.getHeight())) << 1;
}

// Unites outlines[begin, end) half by half, the halves being neighbourhoods
// in the plane: a pile of overlapping obstacles then never reaches the
// clipper at once, whose work grows with the square of the crossings it
// meets in one sweep, and halves that lie side by side meet only where they
// touch.
bool uniteByHalves(const Vector<const Vector<Point> *> &outlines, S32 begin, S32 end,
                   Vector<Vector<Point>> &united)
{
    Vector<const Vector<Point> *> group;
    if (end - begin <= UnionLeafSize)
    {
        for (S32 i = begin; i < end; i++)
            group.push_back(outlines[i]);
        return unionPolygons(group, united);
    }
    const S32 middle = begin + (end - begin) / 2;
    Vector<Vector<Point>> first, second;
    if (!uniteByHalves(outlines, begin, middle, first) || !uniteByHalves(outlines, middle, end, second))
        return false;
    for (const Vector<Point> &outline : first)
        group.push_back(&outline);
    for (const Vector<Point> &outline : second)
        group.push_back(&outline);
    return unionPolygons(group, united);
}

bool uniteObstacleOutlines(const Vector<Vector<Point>> &outlines, const Rect &bounds,
                           Vector<Vector<Point>> &united)
{
    std::vector<std::pair<U32, S32>> order;
    for (S32 i = 0; i < outlines.size(); i++)
        order.push_back({spatialKey(outlines[i], bounds), i});
    std::sort(order.begin(), order.end());
    Vector<const Vector<Point> *> sorted;
    for (const auto &[key, index] : order)
        sorted.push_back(&outlines[index]);
    return uniteByHalves(sorted, 0, sorted.size(), united);
}

// ---- Zones from the merged mesh ----

// Slots of the row before its first unused one; a vertex stored as unused
// also ends the row.
S32 rowVertexCount(const PolyMesh &mesh, const U16 *poly)
{
    S32 count = 0;
    while (count < mesh.nvp && poly[count] != MeshNullIndex && mesh.verts[poly[count] * 2] != MeshNullIndex)
        count++;
    return count;
}

// In level units: 32-bit differences, so the whole 16-bit range stays positive.
Point meshVertex(const PolyMesh &mesh, S32 index)
{
    const U16 *v = &mesh.verts[index * 2];
    return Point(F32(S32(v[0]) - mesh.offsetX), F32(S32(v[1]) - mesh.offsetY));
}

BotNavMeshZone *newZone(U16 zoneId, bool triangulate)
{
    BotNavMeshZone *zone = new BotNavMeshZone(zoneId);
    if (!triangulate) zone->disableTriangulation();
    return zone;
}

bool zoneLimitReached()
{
    return getBotZoneDatabase()->getObjectCount() >= MaxZoneCount;
}

// Each zone joins the database as soon as it is made, so the next one's id
// (the database's count) is one more: ids are dense in creation order.
// rowZones gets the zone id of every row that made one, else -1.
void makeZonesFromMesh(const PolyMesh &mesh, bool triangulate, std::vector<S32> &rowZones)
{
    rowZones.assign(size_t(mesh.npolys), -1);
    for (S32 row = 0; row < mesh.npolys; row++)
    {
        const U16 *poly = mesh.getPoly(row);
        const S32 count = rowVertexCount(mesh, poly);
        if (count == 0) continue;
        if (zoneLimitReached()) break;

        const U16 zoneId = U16(getBotZoneDatabase()->getObjectCount());
        BotNavMeshZone *zone = newZone(zoneId, triangulate);
        for (S32 k = 0; k < count; k++)
            zone->addVert(meshVertex(mesh, poly[k]));
        zone->addToZoneDatabase();
        rowZones[size_t(row)] = zoneId;
    }
}

struct MeshEdge
{
    S32 vert[2];
    S32 poly[2];
};

// Calls visit (row, p, q) for every edge p-q of every row, in row order;
// the last vertex pairs with the first.
template <class Visit> void forEachRowEdge(const PolyMesh &mesh, const Visit &visit)
{
    for (S32 row = 0; row < mesh.npolys; row++)
    {
        const U16 *poly = mesh.getPoly(row);
        const S32 n = rowVertexCount(mesh, poly);
        for (S32 j = 0; j < n; j++)
            visit(row, S32(poly[j]), S32(poly[(j + 1) % n]));
    }
}

// Every edge of the mesh once, with the rows on either side (the same row
// twice for an edge on the border of the free space).
std::vector<MeshEdge> findMeshEdges(const PolyMesh &mesh)
{
    std::vector<MeshEdge> edges;
    std::vector<S32> firstEdge(size_t(mesh.nverts), -1); // per vertex, edges chained through nextEdge
    std::vector<S32> nextEdge;
    forEachRowEdge(mesh, [&](S32 row, S32 p, S32 q) {
        if (p >= q) return;
        edges.push_back({{p, q}, {row, row}});
        nextEdge.push_back(firstEdge[size_t(p)]);
        firstEdge[size_t(p)] = S32(edges.size()) - 1;
    });
    forEachRowEdge(mesh, [&](S32 row, S32 p, S32 q) {
        if (q >= p) return;
        for (S32 e = firstEdge[size_t(q)]; e >= 0; e = nextEdge[size_t(e)])
        {
            MeshEdge &edge = edges[size_t(e)];
            if (edge.vert[1] == p && edge.poly[0] == edge.poly[1])
            {
                edge.poly[1] = row;
                return;
            }
        }
    });
    return edges;
}

void linkMeshNeighbours(const PolyMesh &mesh, const std::vector<S32> &rowZones)
{
    const BotZoneList &zones = getBotZoneList();
    for (const MeshEdge &edge : findMeshEdges(mesh))
    {
        if (edge.poly[0] == edge.poly[1]) continue;
        const S32 zone0 = rowZones[size_t(edge.poly[0])], zone1 = rowZones[size_t(edge.poly[1])];
        if (zone0 < 0 || zone1 < 0) continue; // rows past the zone limit

        ZoneNeighbour link;
        link.borderStart = meshVertex(mesh, edge.vert[0]);
        link.borderEnd = meshVertex(mesh, edge.vert[1]);
        link.borderMidpoint = (link.borderStart + link.borderEnd) * 0.5f;
        link.zoneId = U16(zone1);
        zones[zone0]->addNeighbour(link);
        link.zoneId = U16(zone0);
        zones[zone1]->addNeighbour(link);
    }
}

// ---- The fallback: one zone per triangle ----

void makeZonesFromTriangles(const Vector<Point> &triangles, bool triangulate)
{
    for (S32 i = 0; i + PointsPerTriangle <= triangles.size() && !zoneLimitReached(); i += PointsPerTriangle)
    {
        BotNavMeshZone *zone = newZone(U16(i / PointsPerTriangle), triangulate);
        for (S32 k = 0; k < PointsPerTriangle; k++)
            zone->addVert(triangles[i + k]);
        zone->addToZoneDatabase();
    }
}

ZoneNeighbour overlapLink(const Point &start, const Point &end, const Point &midpoint, const BotNavMeshZone &from,
                          const BotNavMeshZone &to)
{
    ZoneNeighbour link;
    link.borderStart = start;
    link.borderEnd = end;
    link.zoneId = to.getZoneId();
    link.borderMidpoint = midpoint;
    link.farPoint = to.getCenter();
    link.cost = from.getCenter().distanceTo(midpoint);
    return link;
}

// Zones i < j whose extents meet and whose outlines share an edge, in the
// order of a loop over i and then j; the database query only spares the
// pairs whose extents are apart.
void linkByOverlap()
{
    const BotZoneList &zones = getBotZoneList();
    Vector<DatabaseObject *> found;
    std::vector<S32> candidates;
    for (S32 i = 0; i < zones.size(); i++)
    {
        BotNavMeshZone &zoneI = *zones[i];
        Rect area = zoneI.getExtent();
        area.expand(Point(NeighbourQueryMargin, NeighbourQueryMargin));
        found.clear();
        getBotZoneDatabase()->findObjects(TypeNumber::BotNavMeshZone, found, area);

        candidates.clear();
        for (DatabaseObject *object : found)
        {
            const BotNavMeshZone *zone = static_cast<BotNavMeshZone *>(object);
            if (zone->getZoneId() > i && zoneI.getExtent().intersectsOrBorders(zone->getExtent()))
                candidates.push_back(zone->getZoneId());
        }
        std::sort(candidates.begin(), candidates.end());

        for (S32 j : candidates)
        {
            BotNavMeshZone &zoneJ = *zones[j];
            Point start, end;
            if (!polygonsShareEdge(*zoneI.getOutline(), *zoneJ.getOutline(), SharedEdgeToleranceSquared, start,
                                   end))
                continue;
            const Point midpoint = Rect(start, end).getCenter();
            zoneJ.addNeighbour(overlapLink(start, end, midpoint, zoneJ, zoneI));
            zoneI.addNeighbour(overlapLink(start, end, midpoint, zoneI, zoneJ));
        }
    }
}

// ---- Teleporters ----

void linkTeleporters(const Vector<TeleporterPath> &teleporters)
{
    GridDatabase *database = getBotZoneDatabase();
    for (const TeleporterPath &teleporter : teleporters)
    {
        BotNavMeshZone *origin = findZoneNear(database, teleporter.origin, TeleporterZoneRadius);
        if (!origin) continue;
        for (const Point &destination : teleporter.destinations)
        {
            const BotNavMeshZone *target = findZoneNear(database, destination, TeleporterZoneRadius);
            if (!target || target == origin) continue;
            ZoneNeighbour link;
            link.borderStart = teleporter.origin;
            link.borderEnd = destination;
            link.zoneId = target->getZoneId();
            link.borderMidpoint = teleporter.origin;
            link.farPoint = teleporter.origin;
            origin->addNeighbour(link);
        }
    }
}
} // namespace

BotZoneBuilder::BotZoneBuilder(const Rect &worldExtents, bool triangulate)
    : mBounds(worldExtents), mTriangulateZones(triangulate)
{
    mBounds.expandToInt(Point(ZoneBoundsMargin, ZoneBoundsMargin));
}

bool BotZoneBuilder::start()
{
    if (!getBotZoneDatabase()) return false;
    deleteAllZones();
    return !refuseBounds(mBounds);
}

bool BotZoneBuilder::uniteObstacles(const Vector<DatabaseObject *> &barriers, const Vector<DatabaseObject *> &turrets,
                                    const Vector<DatabaseObject *> &forceFieldProjectors)
{
    Vector<Vector<Point>> united;
    if (!uniteObstacleOutlines(collectObstacles(barriers, turrets, forceFieldProjectors), mBounds, united))
        return false;
    // Cut at the bounds too: an obstacle reaching past them would otherwise
    // leave free space outside the level.
    Vector<Point> corners;
    mBounds.getCorners(corners);
    Vector<Vector<Point>> boundsOutline;
    boundsOutline.push_back(corners);
    return clipPolygonsToTree(ClipIntersection, united, boundsOutline, mObstacles);
}

bool BotZoneBuilder::triangulate()
{
    return triangulatePolyTree(mTriangles, mBounds, mObstacles, true, false);
}

void BotZoneBuilder::mergeTriangles()
{
    mMesh.offsetX = -S32(std::floor(mBounds.min.x + 0.5f));
    mMesh.offsetY = -S32(std::floor(mBounds.min.y + 0.5f));
    mMeshBuilt = buildPolyMeshFromTriangles(mTriangles, mMesh, ZoneMaxVertices);
    if (!mMeshBuilt)
        TNL::logTyped(TNL::LogLevelError,
                      "There were problems with bot nav zone creation -- please report this level to the devs!");
    refreshBotZoneList();
}

void BotZoneBuilder::makeZones()
{
    if (mMeshBuilt)
        makeZonesFromMesh(mMesh, mTriangulateZones, mRowZones);
    else
        makeZonesFromTriangles(mTriangles, mTriangulateZones);
    refreshBotZoneList();
}

void BotZoneBuilder::linkZones(const Vector<TeleporterPath> &teleporters)
{
    if (mMeshBuilt)
        linkMeshNeighbours(mMesh, mRowZones);
    else
        linkByOverlap();
    linkTeleporters(teleporters);
}

bool buildBotNavMeshZones(const Rect &worldExtents, const Vector<DatabaseObject *> &barriers,
                          const Vector<DatabaseObject *> &turrets,
                          const Vector<DatabaseObject *> &forceFieldProjectors,
                          const Vector<TeleporterPath> &teleporters, bool triangulate)
{
    BotZoneBuilder builder(worldExtents, triangulate);
    if (!builder.start() || !builder.uniteObstacles(barriers, turrets, forceFieldProjectors) ||
        !builder.triangulate())
        return false;
    builder.mergeTriangles();
    builder.makeZones();
    builder.linkZones(teleporters);
    return true;
}

} // namespace Vyn
