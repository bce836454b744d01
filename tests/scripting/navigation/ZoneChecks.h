// Checks of the zone database's zones after a build, shared by the zone
// tests: what every level's zones must satisfy, whatever the triangulation.
#pragma once

#include "ZoneLevels.h"
#include "tests/core/PolygonFixtures.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace Vyn::ZoneLevels
{

// The level's bounds as the builder grows them.
inline Rect zoneBounds(const ZoneLevel &level)
{
    Rect bounds = level.getExtents();
    bounds.expandToInt(Point(ZoneBoundsMargin, ZoneBoundsMargin));
    return bounds;
}

// The bounds' area less the grown obstacles inside them, worked out with the
// clipper alone.
inline F64 expectedFreeArea(const ZoneLevel &level)
{
    using namespace ClipperLib;
    constexpr F64 Scale = 1000;
    const auto toPath = [](const Vector<Point> &outline) {
        Path path;
        for (const Point &p : outline)
            path.push_back(IntPoint(cInt(std::llround(p.x * Scale)), cInt(std::llround(p.y * Scale))));
        return path;
    };
    const Rect bounds = zoneBounds(level);
    Clipper clipper;
    for (const Vector<Point> &outline : level.grownObstacles())
        clipper.AddPath(toPath(outline), ptSubject, true);
    clipper.AddPath(toPath(boxOutline(bounds.min.x, bounds.min.y, bounds.max.x, bounds.max.y)), ptClip, true);
    Paths covered;
    clipper.Execute(ctIntersection, covered, pftNonZero, pftNonZero);
    F64 coveredArea = 0;
    for (const Path &path : covered)
        coveredArea += Area(path);
    return F64(bounds.getWidth()) * F64(bounds.getHeight()) - coveredArea / (Scale * Scale);
}

inline bool isTeleporterLink(const ZoneLevel &level, const ZoneNeighbour &link)
{
    for (const TeleporterPath &teleporter : level.teleporters)
        for (const Point &destination : teleporter.destinations)
            if (link.borderStart == teleporter.origin && link.borderEnd == destination) return true;
    return false;
}

inline S32 countLinks(const BotNavMeshZone &zone, U16 to, const Point &start, const Point &end)
{
    S32 count = 0;
    for (const ZoneNeighbour &link : zone.getNeighbours())
        if (link.zoneId == to && link.borderStart == start && link.borderEnd == end) count++;
    return count;
}

inline Point vertexMean(const Vector<Point> &outline)
{
    Point sum(0, 0);
    for (const Point &p : outline)
        sum += p;
    return sum / F32(outline.size());
}

// Convex zones of at most 6 vertices inside the bounds, ids dense in list
// order, covering the free area within 1 %, each holding its vertex mean;
// links between valid zones, each border link matched by one back, each
// teleporter link one way.
inline void expectZoneInvariants(const ZoneLevel &level)
{
    constexpr F32 CornerTolerance = 0.01f; // level units
    const BotZoneList &zones = getBotZoneList();
    GridDatabase *database = getBotZoneDatabase();
    ASSERT_EQ(zones.size(), database->getObjectCount());
    ASSERT_GT(zones.size(), 0);
    // The fallback's zones keep the triangulator's unrounded corners.
    Rect bounds = zoneBounds(level);
    bounds.expand(Point(CornerTolerance, CornerTolerance));

    F64 area = 0;
    for (S32 id = 0; id < zones.size(); id++)
    {
        const BotNavMeshZone &zone = *zones[id];
        const Vector<Point> &outline = *zone.getOutline();
        SCOPED_TRACE("zone " + std::to_string(id));
        ASSERT_EQ(zone.getZoneId(), id);
        EXPECT_LE(outline.size(), ZoneMaxVertices);
        EXPECT_TRUE(PolygonFixtures::isConvexCounterClockwise(outline));
        for (const Point &p : outline)
            EXPECT_TRUE(bounds.contains(p)) << p.toString();
        EXPECT_EQ(findZoneContaining(database, vertexMean(outline)), id);
        area += polygonArea(outline);

        for (const ZoneNeighbour &link : zone.getNeighbours())
        {
            ASSERT_LT(link.zoneId, zones.size());
            EXPECT_NE(link.zoneId, id);
            const BotNavMeshZone &other = *zones[link.zoneId];
            if (isTeleporterLink(level, link))
                EXPECT_EQ(countLinks(other, U16(id), link.borderEnd, link.borderStart), 0);
            else
                EXPECT_EQ(countLinks(other, U16(id), link.borderStart, link.borderEnd), 1);
        }
    }
    const F64 expected = expectedFreeArea(level);
    EXPECT_NEAR(area, expected, expected * 0.01);
}

} // namespace Vyn::ZoneLevels
