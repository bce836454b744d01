// Levels for the navigation-zone tests and benchmarks: obstacles (barriers
// and stand-ins for engineered items) in a database of their own, the
// level's teleporters, and the zone build over them as the server runs it.
// The zone database must exist (ZoneDatabaseScope) before zones are built.
#pragma once

#include "core/GridDatabase.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "scripting/navigation/BotZoneBuilder.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace Vyn::ZoneLevels
{

// Creates the process-wide zone database for its lifetime.
struct ZoneDatabaseScope
{
    ZoneDatabaseScope() { createBotZoneDatabase(); }
    ~ZoneDatabaseScope() { deleteBotZoneDatabase(); }
    ZoneDatabaseScope(const ZoneDatabaseScope &) = delete;
    ZoneDatabaseScope &operator=(const ZoneDatabaseScope &) = delete;
};

// A turret or force-field projector as navigation sees one: a type number
// and a collision outline, grown by the objects' default buffered outline.
class StandInEngineeredItem : public VtObject
{
  public:
    StandInEngineeredItem(U8 typeNumber, const Vector<Point> &outline) : mOutline(outline)
    {
        setObjectTypeNumber(typeNumber);
        setExtent(Rect(outline));
    }
    const Vector<Point> *getCollisionPoly() const override { return &mOutline; }

  private:
    Vector<Point> mOutline;
};

inline Vector<Point> boxOutline(F32 x0, F32 y0, F32 x1, F32 y1)
{
    Vector<Point> outline;
    for (const Point &p : {Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)})
        outline.push_back(p);
    return outline;
}

class ZoneLevel
{
  public:
    GridDatabase objects; // owns the obstacles; walls answer pointCanSeePoint
    Vector<TeleporterPath> teleporters;
    // The level's extents are those of its objects unless set.
    bool extentsSet = false;
    Rect extents;

    void addPolyWall(const Vector<Point> &outline) { add(new Barrier(outline, 0, true)); }
    void addSegmentWall(const Point &start, const Point &end, F32 width)
    {
        Vector<Point> ends;
        ends.push_back(start);
        ends.push_back(end);
        add(new Barrier(ends, width, false));
    }
    void addEngineeredItem(U8 typeNumber, const Vector<Point> &outline)
    {
        add(new StandInEngineeredItem(typeNumber, outline));
    }
    void addTeleporter(const Point &origin, std::initializer_list<Point> destinations)
    {
        TeleporterPath path;
        path.origin = origin;
        for (const Point &p : destinations)
            path.destinations.push_back(p);
        teleporters.push_back(path);
    }

    Rect getExtents() const { return extentsSet ? extents : objects.computeExtents(); }
    Vector<DatabaseObject *> ofType(bool (*test)(U8)) const
    {
        Vector<DatabaseObject *> found;
        objects.findObjects(test, found);
        return found;
    }
    Vector<DatabaseObject *> ofType(U8 typeNumber) const
    {
        Vector<DatabaseObject *> found;
        objects.findObjects(typeNumber, found);
        return found;
    }

    // The zones as the server builds them at a level switch.
    bool buildZones(bool triangulate = false) const
    {
        return buildBotNavMeshZones(getExtents(), ofType(isWallType), ofType(TypeNumber::Turret),
                                    ofType(TypeNumber::ForceFieldProjector), teleporters, triangulate);
    }

    // Every obstacle's buffered outline, as the zones keep clear of them.
    Vector<Vector<Point>> grownObstacles() const
    {
        Vector<Vector<Point>> outlines;
        for (DatabaseObject *object : *objects.getObjectList())
        {
            const U8 type = object->getObjectTypeNumber();
            if (type != TypeNumber::Barrier && type != TypeNumber::Turret && type != TypeNumber::ForceFieldProjector)
                continue;
            Vector<Point> outline;
            static_cast<VtObject *>(object)->getBufferForBotZone(ZoneObstacleBuffer, outline);
            outlines.push_back(outline);
        }
        return outlines;
    }

  private:
    void add(VtObject *object) { object->addToDatabase(&objects); }
};

// The passages of a maze of columns by rows cells, carved depth first from
// the first cell so that every cell is reachable: right[x][y] opens the wall
// between (x, y) and (x + 1, y), down[x][y] the one between (x, y) and (x, y + 1).
struct MazeCarving
{
    std::vector<std::vector<bool>> right, down;
};

inline MazeCarving carveMaze(S32 columns, S32 rows, U32 seed)
{
    const std::vector<std::vector<bool>> closed(size_t(columns), std::vector<bool>(size_t(rows), false));
    MazeCarving maze{closed, closed};
    std::vector<std::vector<bool>> seen = closed;
    std::mt19937 random(seed);

    std::vector<std::pair<S32, S32>> stack = {{0, 0}};
    seen[0][0] = true;
    while (!stack.empty())
    {
        auto [x, y] = stack.back();
        std::vector<std::pair<S32, S32>> next;
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        {
            const S32 nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < columns && ny < rows && !seen[size_t(nx)][size_t(ny)])
                next.push_back({nx, ny});
        }
        if (next.empty())
        {
            stack.pop_back();
            continue;
        }
        auto [nx, ny] = next[random() % next.size()];
        if (nx != x)
            maze.right[size_t(std::min(x, nx))][size_t(y)] = true;
        else
            maze.down[size_t(x)][size_t(std::min(y, ny))] = true;
        seen[size_t(nx)][size_t(ny)] = true;
        stack.push_back({nx, ny});
    }
    return maze;
}

// A square maze of cells x cells, each cellSize wide, walled by segments of
// the given width.
inline std::unique_ptr<ZoneLevel> makeMaze(S32 cells, F32 cellSize, F32 wallWidth, U32 seed)
{
    auto level = std::make_unique<ZoneLevel>();
    const MazeCarving maze = carveMaze(cells, cells, seed);
    const F32 size = cellSize * F32(cells);
    for (const auto &[a, b] : {std::pair{Point(0, 0), Point(size, 0)}, std::pair{Point(size, 0), Point(size, size)},
                               std::pair{Point(size, size), Point(0, size)}, std::pair{Point(0, size), Point(0, 0)}})
        level->addSegmentWall(a, b, wallWidth);
    for (S32 x = 0; x < cells; x++)
        for (S32 y = 0; y < cells; y++)
        {
            const F32 x0 = cellSize * F32(x), y0 = cellSize * F32(y);
            if (x + 1 < cells && !maze.right[size_t(x)][size_t(y)])
                level->addSegmentWall(Point(x0 + cellSize, y0), Point(x0 + cellSize, y0 + cellSize), wallWidth);
            if (y + 1 < cells && !maze.down[size_t(x)][size_t(y)])
                level->addSegmentWall(Point(x0, y0 + cellSize), Point(x0 + cellSize, y0 + cellSize), wallWidth);
        }
    return level;
}

// Count obstacles scattered over a square whose side grows with the square
// root of the count (the same density at every size): boxes, wall segments
// and, every tenth one, a turret stand-in. Obstacles may overlap.
inline std::unique_ptr<ZoneLevel> makeObstacleField(S32 count, U32 seed)
{
    constexpr F32 AreaPerObstacle = 400 * 400; // level units squared
    auto level = std::make_unique<ZoneLevel>();
    const F32 side = std::sqrt(F32(count) * AreaPerObstacle);
    std::mt19937 random(seed);
    std::uniform_real_distribution<F32> coordinate(0, side), extent(20, 160), direction(0, 6.2831853f);
    for (S32 i = 0; i < count; i++)
    {
        const Point at(coordinate(random), coordinate(random));
        if (i % 10 == 9)
            level->addEngineeredItem(TypeNumber::Turret, boxOutline(at.x, at.y, at.x + 20, at.y + 20));
        else if (i % 2 == 0)
            level->addPolyWall(boxOutline(at.x, at.y, at.x + extent(random), at.y + extent(random)));
        else
        {
            const F32 angle = direction(random);
            level->addSegmentWall(at, at + Point(std::cos(angle), std::sin(angle)) * 2 * extent(random), 20);
        }
    }
    return level;
}

} // namespace Vyn::ZoneLevels
