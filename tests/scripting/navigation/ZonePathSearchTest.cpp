#include "scripting/navigation/ZonePathSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr F32 ZoneHalfSize = 0.25f; // level units: small, so centres are where the case puts them

struct Link
{
    U16 from, to;
    F32 cost;
};

// Square zones around the given centres, linked as listed; each link's border
// midpoint is halfway between the two centres.
class ZoneGraph
{
  public:
    ZoneGraph(const std::vector<Point> &centres, const std::vector<Link> &links)
    {
        for (size_t i = 0; i < centres.size(); i++)
        {
            auto zone = std::make_unique<BotNavMeshZone>(U16(i));
            const Point &c = centres[i];
            for (const Point &corner :
                 {Point(-1, -1), Point(1, -1), Point(1, 1), Point(-1, 1)})
                zone->addVert(c + corner * ZoneHalfSize);
            zone->setExtent(zone->calcExtents());
            mList.push_back(zone.get());
            mZones.push_back(std::move(zone));
        }
        for (const Link &link : links)
        {
            ZoneNeighbour neighbour;
            neighbour.zoneId = link.to;
            neighbour.cost = link.cost;
            const Point &to = link.to < centres.size() ? centres[link.to] : centres[link.from];
            neighbour.borderMidpoint = (centres[link.from] + to) * 0.5f;
            mZones[link.from]->addNeighbour(neighbour);
        }
    }

    const BotZoneList &list() const { return mList; }
    Point centre(U16 zone) const { return mList[zone]->getCenter(); }

    // The search's result for a route through these zones, start first.
    Vector<Point> expectedPath(const std::vector<U16> &route, const Point &target) const
    {
        Vector<Point> path;
        path.push_back(target);
        path.push_back(centre(route.back()));
        for (size_t i = route.size() - 1; i > 0; i--)
        {
            path.push_back(getBorderMidpoint(mList, route[i - 1], route[i]));
            path.push_back(centre(route[i - 1]));
        }
        return path;
    }

  private:
    std::vector<std::unique_ptr<BotNavMeshZone>> mZones;
    BotZoneList mList;
};

std::vector<Point> vec(const Vector<Point> &points)
{
    return std::vector<Point>(points.begin(), points.end());
}

struct PathCase
{
    const char *name;
    std::vector<Point> centres;
    std::vector<Link> links;
    U16 start, goal;
    std::vector<U16> route; // empty: no path
};

const PathCase PathCases[] = {
    {"SameZone", {Point(0, 0), Point(5, 0)}, {{0, 1, 0}}, 0, 0, {0}},
    {"Neighbours", {Point(0, 0), Point(5, 0)}, {{0, 1, 0}, {1, 0, 0}}, 0, 1, {0, 1}},
    // 2 is reached from 0 only the other way.
    {"UnreachableGoal",
     {Point(0, 0), Point(5, 0), Point(10, 0), Point(0, 5)},
     {{0, 1, 0}, {1, 3, 0}, {3, 0, 0}, {2, 1, 0}},
     0,
     2,
     {}},
    // B (2) is first reached straight from the start at 50, then through A
    // (1) at 20: its parent becomes A and it rises above C (3, at 40), whose
    // own way to the goal would win otherwise.
    {"LoweredCostRestoresHeapOrder",
     {Point(0, 0), Point(1, 0), Point(2, 0), Point(0, 2), Point(3, 0)},
     {{0, 1, 10}, {0, 2, 50}, {0, 3, 40}, {1, 2, 10}, {2, 4, 10}, {3, 4, 100}},
     0,
     4,
     {0, 1, 2, 4}},
    // A cost is truncated when compared with an open zone's: 10.7 + 10.7
    // counts as 21, below the 21.2 of the direct link.
    {"LoweredCostIsTruncated",
     {Point(0, 0), Point(1, 0), Point(2, 0), Point(3, 0)},
     {{0, 1, 10.7f}, {0, 2, 21.2f}, {1, 2, 10.7f}, {2, 3, 0}},
     0,
     3,
     {0, 1, 2, 3}},
    // Equal totals: the item added later rises past its equal parent, so B
    // (2) is expanded before A (1).
    {"EqualCostsTakeTheLaterZone",
     {Point(0, 0), Point(1, 1), Point(1, -1), Point(2, 0)},
     {{0, 1, 0}, {0, 2, 0}, {1, 3, 0}, {2, 3, 0}},
     0,
     3,
     {0, 2, 3}},
    // With no costs the search runs nearest-centre-first: the way through
    // the zone nearer the goal wins although it is longer.
    {"ZeroCostsGoNearestCentreFirst",
     {Point(0, 0), Point(0, -3), Point(15, 15), Point(19, 3), Point(20, 0)},
     {{0, 1, 0}, {0, 2, 0}, {1, 4, 0}, {2, 3, 0}, {3, 4, 0}},
     0,
     4,
     {0, 2, 3, 4}},
};

class PathSearch : public testing::TestWithParam<PathCase>
{
};

TEST_P(PathSearch, FindsTheRouteFromTheTargetBack)
{
    const PathCase &c = GetParam();
    ZoneGraph graph(c.centres, c.links);
    const Point target(0.5f, 0.5f);
    const Vector<Point> path = findPath(graph.list(), c.start, c.goal, target);
    if (c.route.empty())
    {
        EXPECT_TRUE(path.empty());
        return;
    }
    EXPECT_EQ(vec(path), vec(graph.expectedPath(c.route, target)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PathSearch, testing::ValuesIn(PathCases),
                         [](const testing::TestParamInfo<PathCase> &info) { return info.param.name; });

TEST(PathSearchEdges, UnreachableGoalClosesEveryReachableZone)
{
    const PathCase &c = PathCases[2];
    ZoneGraph graph(c.centres, c.links);
    ASSERT_TRUE(findPath(graph.list(), 0, 2, Point(0, 0)).empty());
    for (U16 zone : {0, 1, 3})
        EXPECT_EQ(getPathSearchZoneMarker(zone), getPathSearchClosedMarker()) << zone;
    EXPECT_NE(getPathSearchZoneMarker(2), getPathSearchClosedMarker());
}

TEST(PathSearchEdges, IdsOutsideTheListGiveNoPath)
{
    ZoneGraph graph({Point(0, 0), Point(5, 0)}, {{0, 1, 0}, {1, 7, 0}});
    EXPECT_TRUE(findPath(graph.list(), 0, 2, Point(0, 0)).empty());
    EXPECT_TRUE(findPath(graph.list(), 9, 0, Point(0, 0)).empty());
    EXPECT_TRUE(findPath(graph.list(), 1, NoZone, Point(0, 0)).empty());
    // A link to a zone beyond the list is passed over.
    EXPECT_EQ(findPath(graph.list(), 0, 1, Point(0, 0)).size(), 4);
}

// The markers wrap every 32767 searches; the marker table is cleared then,
// so marks left by the first search of a round mean nothing in the next.
TEST(PathSearchEdges, MarkersResetAfter32767Searches)
{
    // A chain 0-1-2-3 for the filler searches, and 4-5-6 searched once per round.
    std::vector<Point> centres;
    std::vector<Link> links;
    for (U16 i = 0; i < 7; i++)
    {
        centres.push_back(Point(F32(i) * 3, 0));
        if (i != 3 && i != 6)
        {
            links.push_back({i, U16(i + 1), 0});
            links.push_back({U16(i + 1), i, 0});
        }
    }
    ZoneGraph graph(centres, links);
    const std::vector<Point> chain = vec(graph.expectedPath({0, 1, 2, 3}, Point(9, 0)));
    const std::vector<Point> spur = vec(graph.expectedPath({4, 5, 6}, Point(18, 0)));
    constexpr U16 LastMarker = 0xfffe;
    constexpr S32 SearchesPerRound = 32767;

    S32 filler = 0;
    while (getPathSearchClosedMarker() != LastMarker)
    {
        ASSERT_EQ(vec(findPath(graph.list(), 0, 3, Point(9, 0))), chain);
        ASSERT_LE(++filler, SearchesPerRound);
    }
    // First search of a round: zone 5 is closed with marker 2.
    ASSERT_EQ(vec(findPath(graph.list(), 4, 6, Point(18, 0))), spur);
    ASSERT_EQ(getPathSearchClosedMarker(), 2);
    for (S32 i = 1; i < SearchesPerRound; i++)
        ASSERT_EQ(vec(findPath(graph.list(), 0, 3, Point(9, 0))), chain);
    ASSERT_EQ(getPathSearchClosedMarker(), LastMarker);

    // The next round starts from cleared markers: zone 5 is open to it.
    EXPECT_EQ(vec(findPath(graph.list(), 4, 6, Point(18, 0))), spur);
    EXPECT_EQ(getPathSearchClosedMarker(), 2);
}

} // namespace
