/*
 * Checks the geometry that turns polygons into edge lists and wall centre lines into segments and
 * outlines, and that places points on a circle. Results are compared point by point in order, so
 * the tests also fix where each list starts and which way it runs. Most outputs are reused between
 * calls, which shows that they are replaced; the circle generator that takes an output list
 * appends instead.
 */
#include "core/PolygonOps.h"

#include "PointLists.h"
#include "core/MathUtils.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Vyn;

namespace
{
// The size assertion returns from this helper only, which keeps the loop from indexing past the
// end; the calling test carries on.
void expectNear(const Vector<Point> &actual, std::initializer_list<Point> expected, F32 tolerance = 1e-4f)
{
    ASSERT_EQ(actual.size(), S32(expected.size()));
    S32 i = 0;
    for (const Point &p : expected)
    {
        EXPECT_NEAR(actual[i].x, p.x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, p.y, tolerance) << "point " << i;
        i++;
    }
}
} // namespace

TEST(PolygonOpsTest, EdgePairs)
{
    Point a(0, 0), b(10, 0), c(0, 10);
    Vector<Point> edges;
    // This version starts with the closing edge, from the last point to the first. The version for
    // several polygons puts that edge last.
    polygonToEdgePairs(points({a, b, c}), edges);
    expectNear(edges, {c, a, a, b, b, c});

    Vector<Vector<Point>> polygons;
    polygons.push_back(points({a, b, c}));
    // A polygon of one point still yields an edge, from the point to itself.
    polygons.push_back(points({Point(5, 5)}));
    polygonsToEdgePairs(polygons, edges);
    expectNear(edges, {a, b, b, c, c, a, Point(5, 5), Point(5, 5)});
}

TEST(PolygonOpsTest, WallSegmentOutline)
{
    Vector<Point> outline;
    // The width of 4 is split into 2 on each side. The outline runs along one side and comes back
    // along the other.
    buildWallSegmentOutline(Point(0, 0), Point(10, 0), 4, outline);
    expectNear(outline, {{0, -2}, {10, -2}, {10, 2}, {0, 2}});

    buildWallSegmentOutline(Point(3, 3), Point(3, 3), 4, outline); // no direction: the normal is (2, 0)
    expectNear(outline, {{5, 3}, {5, 3}, {1, 3}, {1, 3}});
}

TEST(PolygonOpsTest, WallSegmentEndPoints)
{
    Vector<Point> ends;
    // The line turns 90 degrees at the joint, so both segments run 9.99 past it, just short of
    // half the width, and cover the outer corner. The free ends stay where they are.
    computeWallSegmentEndPoints(points({{0, 0}, {100, 0}, {100, 100}}), 20, ends);
    expectNear(ends, {{0, 0}, {109.99f, 0}, {100, -9.99f}, {100, 100}});

    computeWallSegmentEndPoints(points({{0, 0}, {50, 0}, {100, 0}}), 20, ends); // straight joint: tan 0
    expectNear(ends, {{0, 0}, {50, 0}, {50, 0}, {100, 0}});

    // A closed square line is lengthened at every joint, the first included.
    computeWallSegmentEndPoints(points({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}), 20, ends);
    expectNear(ends, {{-9.99f, 0},
                      {109.99f, 0},
                      {100, -9.99f},
                      {100, 109.99f},
                      {109.99f, 100},
                      {-9.99f, 100},
                      {0, 109.99f},
                      {0, -9.99f}});

    // ends still holds eight points from the closed line, so a size of 0 shows that it is cleared
    // even without a segment.
    computeWallSegmentEndPoints(points({{0, 0}}), 20, ends);
    EXPECT_EQ(ends.size(), 0);
}

TEST(PolygonOpsTest, CentreLineCleanUp)
{
    struct Case
    {
        std::initializer_list<Point> input;
        std::initializer_list<Point> expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}, {2, 5}}, {{0, 0}, {2, 0}, {2, 5}}},
        {{{0, 0}, {1, 0}, {1, 0}}, {{0, 0}, {1, 0}}},         // zero vector's angle 0 = angle of (1, 0)
        {{{0, 0}, {0, 0}, {0, 0}, {3, 4}}, {{0, 0}, {3, 4}}}, // repeats removed in place
        {{{0, 0}, {5, 0}, {2, 0}}, {{0, 0}, {5, 0}, {2, 0}}}, // turning back stays
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}}, {{0, 0}, {3, 3}, {4, 0}}},
        {{{7, 7}}, {{7, 7}}},
    };
    for (const Case &c : cases)
    {
        Vector<Point> line = points(c.input);
        removeCollinearPoints(line);
        expectNear(line, c.expected);
    }

    Vector<F32> coordinates;
    for (F32 v : {0.0f, 0.0f, 1.0f, 0.0f, 2.0f, 0.0f, 2.0f, 5.0f, 9.0f})
        coordinates.push_back(v);
    // The nine values make four points with 9 left over; (1, 0) then goes because it lies on the
    // straight run from (0, 0) to (2, 0).
    expectNear(pointsFromCoordinates(coordinates), {{0, 0}, {2, 0}, {2, 5}}); // odd last value ignored
}

TEST(PolygonOpsTest, PointsOnCircle)
{
    Vector<Point> circle = points({{99, 99}});
    generatePointsOnCircle(Point(10, 20), 4, 2, 0, circle); // appends
    expectNear(circle, {{99, 99}, {12, 20}, {10, 22}, {8, 20}, {10, 18}});

    // This overload takes the radius before the count, the reverse of the appending one: here
    // radius 1 and two points, above four points and radius 2.
    expectNear(generatePointsOnCircle(Point(0, 0), 1, 2, FloatPi / 2), {{0, 1}, {0, -1}});
    EXPECT_EQ(generatePointsOnCircle(Point(0, 0), 1, 0, 0).size(), 0);
}
