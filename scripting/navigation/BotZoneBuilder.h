// Building a level's navigation zones: the free space of the level around
// its obstacles, cut into convex zones and linked. Runs at each level switch
// on the server; main thread only; allocates freely while it runs.
#pragma once

#include "core/PolyMesh.h"
#include "scripting/navigation/BotNavMeshZone.h"

#include <clipper.hpp>

#include <vector>

namespace Vyn
{

inline constexpr F32 ZoneBoundsMargin = 50;     // level units around the world extents
inline constexpr F32 ZoneObstacleBuffer = 24;   // level units around every obstacle
inline constexpr S32 ZoneMaxVertices = 6;
inline constexpr S32 ZoneMaxLevelSize = 65535;  // level units; bounds this wide or high get no zones
inline constexpr F32 TeleporterZoneRadius = 51; // level units around a teleporter's ends
// Bounds farther from the origin than this (level units) get no zones: the
// mesh offsets are 32-bit integers.
inline constexpr F32 ZoneMaxLevelCoordinate = 1e9f;

// A teleporter as navigation sees it: one origin and where it sends ships.
struct TeleporterPath
{
    Point origin;
    Vector<Point> destinations;
};

// Rebuilds the zone database's zones for a level: the world extents grown by
// ZoneBoundsMargin and rounded outward, minus the obstacles grown by
// ZoneObstacleBuffer (the barriers among the walls, the turrets and the
// force-field projectors, through their buffered outlines), triangulated and
// merged into convex zones of at most ZoneMaxVertices vertices, with ids
// dense from 0, linked across shared edges and one way through the
// teleporters. triangulate keeps the zones' fill triangles for drawing (off
// on a dedicated server). False, with no zones, when the level is too big or
// its coordinates out of range (both logged under LogLevelError), when no
// zone database exists, and when the obstacles cannot be united or the free
// space not triangulated (a level without free space). A triangle list the
// mesh cannot take falls back, logged, to one zone per triangle with links
// by shared edges that cost the distance to the border; still true.
bool buildBotNavMeshZones(const Rect &worldExtents, const Vector<DatabaseObject *> &barriers,
                          const Vector<DatabaseObject *> &turrets,
                          const Vector<DatabaseObject *> &forceFieldProjectors,
                          const Vector<TeleporterPath> &teleporters, bool triangulate);

// The steps of buildBotNavMeshZones, called once each in declaration order;
// the benchmark times them one by one. A step that returns false ends the
// build, which then has no zones.
class BotZoneBuilder
{
  public:
    BotZoneBuilder(const Rect &worldExtents, bool triangulate);

    // Deletes the old zones; false when the bounds are refused (logged) or
    // there is no zone database.
    bool start();
    // The obstacles' buffered outlines (game objects, each a VtObject),
    // united and cut to the bounds. Walls other than barriers are skipped.
    bool uniteObstacles(const Vector<DatabaseObject *> &barriers, const Vector<DatabaseObject *> &turrets,
                        const Vector<DatabaseObject *> &forceFieldProjectors);
    // The bounds minus the united obstacles, as triangles.
    bool triangulate();
    // Merges the triangles into the mesh; on failure logs the fallback.
    void mergeTriangles();
    // Zones from the mesh rows, or one per triangle when the mesh failed.
    void makeZones();
    // Mesh neighbours (or shared edges on the fallback), then teleporters.
    void linkZones(const Vector<TeleporterPath> &teleporters);

    const Rect &getBounds() const { return mBounds; }
    S32 getTriangleCount() const { return mTriangles.size() / 3; }
    bool isMeshBuilt() const { return mMeshBuilt; }

  private:
    Rect mBounds;
    bool mTriangulateZones;
    ClipperLib::PolyTree mObstacles;
    Vector<Point> mTriangles;
    PolyMesh mMesh;
    bool mMeshBuilt = false;
    std::vector<S32> mRowZones; // zone id of each mesh row, -1 for rows without one
};

} // namespace Vyn
