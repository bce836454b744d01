#include "PointLists.h"

#include "core/GeomUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace Vyn;

namespace
{
void expectPoints(const Vector<Point> &actual, std::initializer_list<Point> expected)
{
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
    EXPECT_TRUE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, -5), Point(5, 5), t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(
        segmentsIntersect(Point(0, 0), Point(10, 0), Point(10, 0), Point(10, 5), t)); // meeting at an end
    EXPECT_FLOAT_EQ(t, 1);
    t = -1;
    EXPECT_FALSE(
        segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, 0), Point(15, 0), t)); // collinear overlap
    EXPECT_EQ(t, -1);
    EXPECT_FALSE(segmentsIntersect(Point(0, 0), Point(10, 0), Point(5, 1), Point(5, 5), t));
}

TEST(GeomUtilsTest, WindingCentroidAndLabelAngle)
{
    Vector<Point> ccwSquare = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Vector<Point> cwSquare = points({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_FALSE(isWoundClockwise(ccwSquare));
    EXPECT_TRUE(isWoundClockwise(cwSquare));
    EXPECT_TRUE(isWoundClockwise(Vector<Point>()));
    EXPECT_FLOAT_EQ(polygonArea(ccwSquare), 100);
    EXPECT_FLOAT_EQ(polygonArea(cwSquare), -100);

    EXPECT_EQ(findCentroid(ccwSquare), Point(5, 5));
    EXPECT_EQ(findCentroid(Vector<Point>()), Point(0, 0));
    EXPECT_EQ(findCentroid(points({{0, 0}, {2, 0}, {4, 0}})), Point(2, 0)); // no area: mean

    EXPECT_EQ(computeLabelAngle(ccwSquare), 0);
    EXPECT_EQ(computeLabelAngle(points({{0, 0}})), 0);
    // The long edge runs right to left (angle pi): turned by a half turn so the text is upright.
    EXPECT_NEAR(computeLabelAngle(points({{20, 0}, {0, 0}, {10, 1}})), 2 * 3.1415927f, 1e-5);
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
    ASSERT_TRUE(polygonSegmentIntersect(square.address(), square.size(), true, Point(-10, 5), Point(10, 5), t,
                                        normal));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(normal, Point(-10, 0)); // closing edge (0,10)->(0,0): (e.y, -e.x)

    // An open list of 5 points tests the pairs (0,1) and (2,3) only.
    Vector<Point> pairs = points({{0, 0}, {0, 10}, {20, 0}, {20, 10}, {5, -100}});
    ASSERT_TRUE(
        polygonSegmentIntersect(pairs.address(), pairs.size(), false, Point(10, 5), Point(30, 5), t, normal));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FALSE(polygonSegmentIntersect(pairs.address(), 1, false, Point(-10, 5), Point(30, 5), t, normal));
    EXPECT_FALSE(polygonSegmentIntersect(square.address(), 0, true, Point(-10, 5), Point(30, 5), t, normal));

    EXPECT_TRUE(circleSegmentIntersect(Point(0, 0), 5, Point(5, 0), Point(20, 0), t)); // start on the circle
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(circleSegmentIntersect(Point(10, 0), 5, Point(0, 0), Point(20, 0), t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_FALSE(circleSegmentIntersect(Point(10, 10), 5, Point(0, 0), Point(20, 0), t));
}

TEST(GeomUtilsTest, EarClipping)
{
    Point a(0, 0), b(10, 0), c(0, 10);
    Vector<Point> out;
    EXPECT_TRUE(triangulatePolygon(points({a, b, c}), out));
    expectPoints(out, {c, a, b});
    EXPECT_TRUE(triangulatePolygon(points({a, c, b}), out)); // clockwise a, c, b
    expectPoints(out, {a, b, c});

    EXPECT_TRUE(triangulatePolygon(points({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), out));
    ASSERT_EQ(out.size(), 6);
    for (S32 i = 0; i < out.size(); i += 3)
        EXPECT_GT((out[i + 1] - out[i]).cross(out[i + 2] - out[i]), 0) << "triangle " << i / 3;

    EXPECT_FALSE(triangulatePolygon(points({{0, 0}, {5, 0}, {10, 0}}), out));
    EXPECT_EQ(out.size(), 0);
    EXPECT_FALSE(triangulatePolygon(points({{0, 0}, {5, 0}}), out));
}
