/*
 * Checks the free geometry functions against small shapes whose answers can be worked out by hand:
 * crossings, winding, triangulation, containment, closest points and moving circles. Results come
 * back two ways, as a return value and through reference arguments, so many tests preset an output
 * such as t to -1 to see whether a refused call left it alone. A fraction t runs from 0 at the
 * start of the tested segment or step to 1 at its end. The counter-clockwise and clockwise squares
 * with side 10 serve as the common shapes, and positive area means counter-clockwise.
 */
#include "PointLists.h"

#include "core/GeomUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace Vyn;

namespace
{
// Order matters here: the lists must match index by index, so a rotated but otherwise equal
// triangle fails.
void expectPoints(const Vector<Point> &actual, std::initializer_list<Point> expected)
{
    // The size is checked first because the loop indexes actual by the expected count. A failed
    // ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(actual.size(), S32(expected.size()));
    S32 i = 0;
    for (const Point &p : expected)
    {
        EXPECT_EQ(actual[i], p) << "point " << i;
        i++;
    }
}
} // namespace

TEST(GeomUtilsTest, SegmentsIntersect)
{
    F32 t = -1;
    // t is measured along the first segment: the crossing at x = 5 of 10 gives 0.5.
    EXPECT_TRUE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, -5), Point(5, 5), t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(
        segmentsIntersect(Point(0, 0), Point(10, 0), Point(10, 0), Point(10, 5), t)); // meeting at an end
    EXPECT_FLOAT_EQ(t, 1);
    t = -1;
    EXPECT_FALSE(
        segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, 0), Point(15, 0), t)); // collinear overlap
    EXPECT_EQ(t, -1);
    // The lines would cross at x = 5, but the second segment starts at y = 1, above the first.
    EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, 1), Point(5, 5), t));
}

TEST(GeomUtilsTest, WindingCentroidAndLabelAngle)
{
    Vector<Point> ccwSquare = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Vector<Point> cwSquare = points({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // The sign of the area tells the winding: the same corners give 100 one way round and -100 the
    // other.
    EXPECT_FALSE(isWoundClockwise(ccwSquare));
    EXPECT_TRUE(isWoundClockwise(cwSquare));
    // An empty list has no winding, yet it answers true, so callers cannot read true as proof of a
    // real clockwise ring.
    EXPECT_TRUE(isWoundClockwise(Vector<Point>()));
    EXPECT_FLOAT_EQ(polygonArea(ccwSquare), 100);
    EXPECT_FLOAT_EQ(polygonArea(cwSquare), -100);

    EXPECT_EQ(findCentroid(ccwSquare), Point(5, 5));
    EXPECT_EQ(findCentroid(Vector<Point>()), Point(0, 0));
    EXPECT_EQ(findCentroid(points({{0, 0}, {2, 0}, {4, 0}})), Point(2, 0)); // no area: mean

    // All four sides are 10 long, and the answer is the angle of the first, (0,0) to (10,0). A tie
    // therefore goes to the earlier edge.
    EXPECT_EQ(computeLabelAngle(ccwSquare), 0);
    EXPECT_EQ(computeLabelAngle(points({{0, 0}})), 0);
    // The long edge runs right to left (angle pi): turned by a half turn so the text is upright.
    EXPECT_NEAR(computeLabelAngle(points({{20, 0}, {0, 0}, {10, 1}})), 2 * 3.1415927f, 1e-5);
    // The longest edge runs from (1,20) to (0,0) at about -1.62, just below -pi/2, so pi is added
    // and the result is about 1.52.
    EXPECT_NEAR(computeLabelAngle(points({{1, 20}, {0, 0}, {2, 10}})), std::atan2(-20.0f, -1.0f) + 3.1415927f,
                1e-5);
    // Exactly straight down is not below -pi/2, so it stays.
    EXPECT_FLOAT_EQ(computeLabelAngle(points({{0, 20}, {0, 0}, {1, 10}})), -1.5707964f);
}

TEST(GeomUtilsTest, SightLineAgainstOutlines)
{
    Vector<Point> square = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    F32 t = -1;
    Point normal;
    // The segment meets the left side at t = 0.5 and the right side at t = 1; the nearer hit is
    // reported.
    ASSERT_TRUE(polygonSegmentIntersect(square.address(), square.size(), true, Point(-10, 5), Point(10, 5), t,
                                        normal));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // The normal points out of this counter-clockwise ring and keeps the edge's length of 10, so
    // it is not a unit vector.
    EXPECT_EQ(normal, Point(-10, 0)); // closing edge (0,10)->(0,0): (e.y, -e.x)

    // An open list of 5 points tests the pairs (0,1) and (2,3) only.
    Vector<Point> pairs = points({{0, 0}, {0, 10}, {20, 0}, {20, 10}, {5, -100}});
    // Only x = 20 is hit, halfway from 10 to 30. Were points 1 and 2 joined as well, that edge
    // would pass through (10,5) and give t = 0.
    ASSERT_TRUE(
        polygonSegmentIntersect(pairs.address(), pairs.size(), false, Point(10, 5), Point(30, 5), t, normal));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // One point makes no pair, so there is nothing to hit.
    EXPECT_FALSE(polygonSegmentIntersect(pairs.address(), 1, false, Point(-10, 5), Point(30, 5), t, normal));
    EXPECT_FALSE(polygonSegmentIntersect(square.address(), 0, true, Point(-10, 5), Point(30, 5), t, normal));

    EXPECT_TRUE(circleSegmentIntersect(Point(0, 0), 5, Point(5, 0), Point(20, 0), t)); // start on the circle
    EXPECT_EQ(t, 0);
    // The circle spans x = 5 to 15. The entry point counts, not the exit: 5 / 20 = 0.25.
    EXPECT_TRUE(circleSegmentIntersect(Point(10, 0), 5, Point(0, 0), Point(20, 0), t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FALSE(circleSegmentIntersect(Point(10, 10), 5, Point(0, 0), Point(20, 0), t));
}

TEST(GeomUtilsTest, EarClipping)
{
    Point a(0, 0), b(10, 0), c(0, 10);
    Vector<Point> out;
    // A triangle is written as previous, current, next vertex. Starting at a, that gives c, a, b.
    EXPECT_TRUE(triangulatePolygon(points({a, b, c}), out));
    expectPoints(out, {c, a, b});
    // Clockwise input still yields counter-clockwise triangles: read backwards it is b, c, a, and
    // the same pattern at b gives a, b, c. The earlier three points are gone, so out is replaced
    // and not appended to.
    EXPECT_TRUE(triangulatePolygon(points({a, c, b}), out)); // clockwise a, c, b
    expectPoints(out, {a, b, c});

    EXPECT_TRUE(triangulatePolygon(points({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), out));
    ASSERT_EQ(out.size(), 6);
    // A positive cross product means the triangle is counter-clockwise, although the square was
    // given clockwise.
    for (S32 i = 0; i < out.size(); i += 3)
        EXPECT_GT((out[i + 1] - out[i]).cross(out[i + 2] - out[i]), 0) << "triangle " << i / 3;

    // Points on one line enclose no area. The call fails and leaves out empty, not holding the
    // triangles of the previous call.
    EXPECT_FALSE(triangulatePolygon(points({{0, 0}, {5, 0}, {10, 0}}), out));
    EXPECT_EQ(out.size(), 0);
    EXPECT_FALSE(triangulatePolygon(points({{0, 0}, {5, 0}}), out));
}

namespace
{
const Vector<Point> CcwSquare = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
const Vector<Point> CwSquare = points({{0, 0}, {0, 10}, {10, 10}, {10, 0}});

// One probe of the square with side 10 and the expected answer.
struct ContainsCase
{
    Point point;
    bool inside;
};
} // namespace

// The border is half open: a point on an edge shared by two side-by-side squares belongs to the
// right or upper one only. Side values are cut to whole numbers, and for an edge of length 10 the
// value is 10 times the distance, so points less than 0.1 inside the right edge count as outside.
TEST(GeomUtilsTest, WindingTestOnEdgesAndNearThem)
{
    const ContainsCase cases[] = {
        {{5, 5}, true},      {{5, 0}, true},   {{0, 5}, true},   // bottom and left edges count
        {{5, 10}, false},    {{10, 5}, false}, {{15, 5}, false}, // top and right edges do not
        {{9.95f, 5}, false},                                     // side value 0.5 truncates to 0
        {{9.8f, 5}, true},                                       // side value 2
    };
    // Both windings must give the same answers, including on the border.
    for (const Vector<Point> *square : {&CcwSquare, &CwSquare})
        for (const ContainsCase &c : cases)
            EXPECT_EQ(polygonContainsPoint(square->address(), square->size(), c.point), c.inside)
                << c.point.toString() << (square == &CwSquare ? " clockwise" : " counter-clockwise");

    EXPECT_FALSE(polygonContainsPoint(CcwSquare.address(), 0, Point(5, 5)));

    // This overload takes an array of pointers to x, y pairs in doubles and must keep the same
    // border rule: bottom edge in, top edge out.
    F64 corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const F64 *pointers[4] = {corners[0], corners[1], corners[2], corners[3]};
    EXPECT_TRUE(polygonContainsPoint(pointers, 4, 5.0, 0.0));
    EXPECT_FALSE(polygonContainsPoint(pointers, 4, 5.0, 10.0));
}

TEST(GeomUtilsTest, WindingTestOnLargeLevelsDoesNotOverflow)
{
    // The right edge's side value, 65000 * 34000, is beyond the 32-bit range.
    Vector<Point> large = points({{0, 0}, {70000, 0}, {70000, 65000}, {0, 65000}});
    // 65000 * 34000 is 2210000000, above the signed 32-bit limit of 2147483647. A wrapped value
    // would change sign and put this inner point outside.
    EXPECT_TRUE(polygonContainsPoint(large.address(), large.size(), Point(36000, 30000)));
    EXPECT_TRUE(polygonContainsPoint(large.address(), large.size(), Point(69999, 64999)));
    // The same danger on the other side: the left edge's value has the size 65000 * 36000 =
    // 2340000000.
    EXPECT_FALSE(polygonContainsPoint(large.address(), large.size(), Point(-36000, 30000)));
}

TEST(GeomUtilsTest, TriangleContainment)
{
    Point a(0, 0), b(10, 0), c(0, 10);
    EXPECT_TRUE(pointInTriangle(Point(2, 2), a, b, c));
    EXPECT_FALSE(pointInTriangle(Point(5, 0), a, b, c)); // on an edge: strict
    EXPECT_FALSE(pointInTriangle(Point(0, 0), a, b, c));
    // The slanted side is x + y = 10, and 6 + 6 lies beyond it.
    EXPECT_FALSE(pointInTriangle(Point(6, 6), a, b, c));

    // The arguments are the three corners and then the point, as plain coordinates. Unlike
    // pointInTriangle, this check needs counter-clockwise corners.
    EXPECT_TRUE(isInsideTriangle(0, 0, 10, 0, 0, 10, 5, 0));  // edges included
    EXPECT_FALSE(isInsideTriangle(0, 0, 0, 10, 10, 0, 2, 2)); // clockwise triangle: nothing is inside

    // Each three points in the list form one triangle; (22,2) lies in the second and (15,2) in the
    // gap between them.
    Vector<Point> list = points({a, b, c, {20, 0}, {30, 0}, {20, 10}});
    EXPECT_TRUE(triangleListContainsPoint(list, Point(22, 2)));
    EXPECT_FALSE(triangleListContainsPoint(list, Point(15, 2)));
    EXPECT_FALSE(triangleListContainsPoint(Vector<Point>(), Point(2, 2)));
}

TEST(GeomUtilsTest, CrossingPointsAndProjections)
{
    Point crossing;
    ASSERT_TRUE(segmentIntersectionPoint(Point(0, 0), Point(10, 10), Point(10, 0), Point(0, 10), crossing));
    EXPECT_EQ(crossing, Point(5, 5));
    crossing = Point(-1, -1);
    // Parallel segments have no single crossing, so the call fails and the output keeps its preset
    // value.
    EXPECT_FALSE(segmentIntersectionPoint(Point(0, 0), Point(10, 0), Point(0, 1), Point(10, 1), crossing));
    EXPECT_EQ(crossing, Point(-1, -1));

    Point projection;
    ASSERT_TRUE(projectPointOnSegment(Point(4, 7), Point(0, 0), Point(10, 0), projection));
    EXPECT_EQ(projection, Point(4, 0));
    // The foot of the perpendicular must lie strictly between the ends; here it falls exactly on
    // (0,0).
    EXPECT_FALSE(projectPointOnSegment(Point(0, 7), Point(0, 0), Point(10, 0), projection)); // at an end
    EXPECT_FALSE(projectPointOnSegment(Point(12, 7), Point(0, 0), Point(10, 0), projection));
    EXPECT_FALSE(projectPointOnSegment(Point(1, 1), Point(3, 3), Point(3, 3), projection)); // no length

    EXPECT_TRUE(polygonIntersectsSegment(CcwSquare, Point(-5, 5), Point(5, 5)));
    EXPECT_TRUE(polygonIntersectsSegment(CcwSquare, Point(2, 2), Point(3, 3))); // start inside
    // The segment stops at x = -1, one unit short of the left side.
    EXPECT_FALSE(polygonIntersectsSegment(CcwSquare, Point(-5, 5), Point(-1, 5)));

    Vector<Point> inner = points({{2, 2}, {4, 2}, {4, 4}});
    Vector<Point> apart = points({{20, 20}, {30, 20}, {30, 30}});
    Vector<Point> overlapping = points({{5, 5}, {15, 5}, {15, 15}});
    EXPECT_TRUE(polygonsIntersect(CcwSquare, overlapping));
    EXPECT_TRUE(polygonsIntersect(CcwSquare, inner)); // no crossing edges, but contained
    // Containment has to be found in both argument orders, since no edges cross to reveal it.
    EXPECT_TRUE(polygonsIntersect(inner, CcwSquare));
    EXPECT_FALSE(polygonsIntersect(CcwSquare, apart));
}

TEST(GeomUtilsTest, ClosestPointOnPolygon)
{
    Point closest;
    ASSERT_TRUE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(3, 4), 0, closest));
    EXPECT_EQ(closest, Point(3, 4)); // inside: the point itself, whatever the limit

    // The limit is a squared distance: the point is 3 away and 9 is within 25. At (16,4) below, 36
    // is not.
    ASSERT_TRUE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(13, 4), 25, closest));
    EXPECT_EQ(closest, Point(10, 4));
    // The point is past both sides, so the corner is nearest, at squared distance 4 + 9 = 13.
    ASSERT_TRUE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(12, 13), 25, closest));
    EXPECT_EQ(closest, Point(10, 10));
    EXPECT_FALSE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(16, 4), 25, closest));

    // The optional direction filters the result: the way from (13,4) to (10,4) is (-3,0), which
    // agrees with towards and opposes away.
    Point away(1, 0), towards(-1, 0);
    EXPECT_FALSE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(13, 4), 25, closest, &away));
    EXPECT_TRUE(findClosestPointOnPolygon(CcwSquare.address(), 4, Point(13, 4), 25, closest, &towards));
}

TEST(GeomUtilsTest, MovingCircleAgainstPolygon)
{
    Point contact;
    F32 t = -1;
    // Radius 2 from x = -10 at 20 units per step reaches the left edge at t = 0.4.
    ASSERT_TRUE(
        polygonSweptCircleIntersect(CcwSquare.address(), 4, Point(-10, 5), Point(20, 0), 4, contact, t));
    // This function takes the squared radius, here 4. The centre has to travel from -10 to -2, and
    // 8 / 20 = 0.4.
    EXPECT_NEAR(t, 0.4f, 1e-5);
    EXPECT_NEAR(contact.x, 0, 1e-4);
    EXPECT_NEAR(contact.y, 5, 1e-4);

    // Towards a corner: the vertex is hit first.
    ASSERT_TRUE(
        polygonSweptCircleIntersect(CcwSquare.address(), 4, Point(-10, -10), Point(20, 20), 2, contact, t));
    // With radius sqrt(2) the circle touches the corner when its centre is at (-1,-1).
    EXPECT_EQ(contact, Point(0, 0));

    EXPECT_FALSE(
        polygonSweptCircleIntersect(CcwSquare.address(), 4, Point(-10, 5), Point(-20, 0), 4, contact, t));
    // A step of 5 ends at x = -5, still 3 units short of contact.
    EXPECT_FALSE(
        polygonSweptCircleIntersect(CcwSquare.address(), 4, Point(-10, 5), Point(5, 0), 4, contact, t));

    t = -1;
    ASSERT_TRUE(polygonCircleCollision(CcwSquare.address(), 4, Point(-1, 5), Point(1, 0), 2, contact, t));
    EXPECT_EQ(t, 0); // already touching
    EXPECT_EQ(contact, Point(0, 5));
    // Here the radius is passed plain, not squared: 2 gives the same 0.4 as the swept test above.
    ASSERT_TRUE(polygonCircleCollision(CcwSquare.address(), 4, Point(-10, 5), Point(20, 0), 2, contact, t));
    EXPECT_NEAR(t, 0.4f, 1e-5);

    EXPECT_TRUE(circlesOverlap(Point(0, 0), 2, Point(3, 0), 2));
    EXPECT_FALSE(circlesOverlap(Point(0, 0), 2, Point(4, 0), 2)); // touching is not overlapping
}

TEST(GeomUtilsTest, SharedBordersOfNeighbouringPolygons)
{
    EXPECT_TRUE(pointNearSegment(Point(5, 0.5f), Point(0, 0), Point(10, 0), 1));
    EXPECT_TRUE(pointNearSegment(Point(10.5f, 0), Point(0, 0), Point(10, 0), 1)); // near an end
    EXPECT_FALSE(pointNearSegment(Point(5, 2), Point(0, 0), Point(10, 0), 1));

    Point start, end;
    ASSERT_TRUE(segmentsShareStretch(Point(0, 0), Point(10, 0), Point(5, 0), Point(20, 0), start, end, 1));
    EXPECT_EQ(start, Point(10, 0)); // a2 first, then b1
    EXPECT_EQ(end, Point(5, 0));
    // Segments that meet in a single point share no stretch.
    EXPECT_FALSE(segmentsShareStretch(Point(0, 0), Point(10, 0), Point(10, 0), Point(20, 0), start, end, 1));

    Vector<Point> right = points({{10, 0}, {20, 0}, {20, 10}, {10, 10}});
    ASSERT_TRUE(polygonsShareEdge(CcwSquare, right, 1, start, end));
    EXPECT_EQ(start, Point(10, 0));
    EXPECT_EQ(end, Point(10, 10));
    EXPECT_FALSE(polygonsShareEdge(CcwSquare, points({{20, 0}, {30, 0}, {30, 10}}), 1, start, end));
    // These two points match the square's right side exactly, but two points are not a polygon.
    EXPECT_FALSE(polygonsShareEdge(CcwSquare, points({{10, 0}, {10, 10}}), 1, start, end));
}

TEST(GeomUtilsTest, CentroidOfDegenerateAndDistantPolygons)
{
    // Collinear vertices whose cross products do not cancel exactly in floats.
    Vector<Point> line = points({{0.1f, 0.1f}, {0.2f, 0.2f}, {0.35f, 0.35f}});
    // Dividing by the tiny leftover area would throw the centroid far off, so the mean of the
    // vertices is expected.
    Point centroid = findCentroid(line);
    EXPECT_NEAR(centroid.x, 0.65f / 3, 1e-6);
    EXPECT_NEAR(centroid.y, 0.65f / 3, 1e-6);
    EXPECT_EQ(findCentroid(points({{3, 4}, {3, 4}, {3, 4}})), Point(3, 4));

    // Far from the origin, an L shape keeps its area-weighted centroid.
    Vector<Point> ell = points(
        {{60000, 60000}, {60002, 60000}, {60002, 60001}, {60001, 60001}, {60001, 60002}, {60000, 60002}});
    centroid = findCentroid(ell);
    // Three unit squares with centres at 0.5, 1.5 and 0.5 average 5/6, while the vertex mean would
    // be 1. Products near 60000 * 60000 are spaced 256 apart in floats, enough to swamp an area of
    // 3.
    EXPECT_NEAR(centroid.x, 60000 + 5.0f / 6, 1e-3);
    EXPECT_NEAR(centroid.y, 60000 + 5.0f / 6, 1e-3);
}

TEST(GeomUtilsTest, SmallMeasures)
{
    // The value is twice the signed area: the triangle covers 50.
    EXPECT_FLOAT_EQ(triangleOrientation(Point(0, 0), Point(10, 0), Point(0, 10)), 100);
    EXPECT_DOUBLE_EQ(triangleOrientation(0, 0, 0, 10, 10, 0), -100);

    EXPECT_TRUE(segmentsCollinear(Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 0)));
    EXPECT_FALSE(segmentsCollinear(Point(0, 0), Point(10, 0), Point(20, 1), Point(30, 1)));
    // Both ends of the second segment must lie on the line; here only the first does. Overlap is
    // not required.
    EXPECT_FALSE(segmentsCollinear(Point(0, 0), Point(10, 0), Point(20, 0), Point(30, 1)));

    EXPECT_EQ(pointBeforeEnd(Point(0, 0), Point(10, 0), 3), Point(7, 0));

    Vector<Point> list = points({{5, 5}, {1, 1}, {1, 1}, {9, 9}});
    EXPECT_EQ(findClosestPointIndex(list, Point(0, 0)), 1); // first of equals
    EXPECT_EQ(findClosestPointIndex(Vector<Point>(), Point(0, 0)), -1);
}

TEST(GeomUtilsTest, EarClippingCoversConcaveAndRefusesCrossedPolygons)
{
    Vector<Point> ell = points({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    Vector<Point> out;
    ASSERT_TRUE(triangulatePolygon(ell, out));
    // Six vertices give 6 - 2 = 4 triangles of three points.
    ASSERT_EQ(out.size(), 3 * 4);
    F32 area = 0;
    for (S32 i = 0; i < out.size(); i += 3)
        area += polygonArea(points({out[i], out[i + 1], out[i + 2]}));
    // The L covers 200 + 100. Areas are signed, so a flipped triangle would lower the sum.
    EXPECT_FLOAT_EQ(area, 300);

    EXPECT_FALSE(triangulatePolygon(points({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), out)); // figure eight
}
