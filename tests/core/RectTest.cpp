/*
 * Checks float and integer rectangles: corner order, containment, growth, and intersection with
 * rectangles, segments and circles. The last test covers splitting overlapping rectangles into
 * disjoint pieces, comparing random inputs with a brute-force count over sample points. Many
 * checks sit right on a border, because containment includes it while plain rectangle intersection
 * does not.
 */
#include "core/Rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

using namespace Vyn;

TEST(RectTest, ConstructorsNormaliseCorners)
{
    Rect r(Point(5, -1), Point(1, 3));
    EXPECT_EQ(r.min, Point(1, -1));
    EXPECT_EQ(r.max, Point(5, 3));
    EXPECT_EQ(Rect(5, 3, 1, -1), r);

    Vector<Point> none;
    // Without points there is nothing to bound, so the result equals a default rectangle.
    EXPECT_EQ(Rect(none), Rect());

    Vector<Point> points;
    points.push_back(Point(2, 7));
    points.push_back(Point(-1, 4));
    points.push_back(Point(3, 5));
    EXPECT_EQ(Rect(points), Rect(-1, 4, 3, 7));

    Rect square;
    // The second argument is half the side: 2 each way from the centre makes a side of 4.
    square.set(Point(10, 10), 2);
    EXPECT_EQ(square, Rect(8, 8, 12, 12));
    EXPECT_EQ(square.getCenter(), Point(10, 10));
    EXPECT_EQ(square.getExtents(), Point(4, 4));
    EXPECT_EQ(square.toString(), "8, 8 12, 12");
}

TEST(RectTest, ContainmentAndUnion)
{
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point(10, 5))); // border included
    EXPECT_TRUE(r.contains(Point(0, 0)));
    EXPECT_FALSE(r.contains(Point(10.01f, 5)));

    r.unionPoint(Point(-5, 20));
    EXPECT_EQ(r, Rect(-5, 0, 10, 20));
    r.unionRect(Rect(1, -3, 30, 2));
    EXPECT_EQ(r, Rect(-5, -3, 30, 20));
}

TEST(RectTest, TouchingRectanglesOnlyIntersectWithBorders)
{
    Rect a(0, 0, 10, 10);
    Rect sharingEdge(10, 0, 20, 10);
    // The bordering test has a small tolerance: a gap of 0.0005 still counts as touching, while
    // the gap of 0.01 below does not.
    Rect nearlyTouching(10.0005f, 0, 20, 10);
    Rect apart(10.01f, 0, 20, 10);
    Rect overlapping(9, 9, 20, 20);

    EXPECT_FALSE(a.intersects(sharingEdge));
    EXPECT_TRUE(a.intersectsOrBorders(sharingEdge));
    EXPECT_FALSE(a.intersects(nearlyTouching));
    EXPECT_TRUE(a.intersectsOrBorders(nearlyTouching));
    EXPECT_FALSE(a.intersectsOrBorders(apart));
    EXPECT_TRUE(a.intersects(overlapping));
}

TEST(RectTest, SegmentTest)
{
    Rect r(0, 0, 10, 10);
    F32 t = -1;
    // t is the fraction of the way from the first point to the crossing: x = 0 lies 10 along a
    // path of 20, so 0.5.
    EXPECT_TRUE(r.intersects(Point(-10, 5), Point(10, 5), t)); // crosses the left edge half-way
    EXPECT_FLOAT_EQ(t, 0.5f);

    // Resetting t shows that the 0 below is written by the call and not left over.
    t = -1;
    EXPECT_TRUE(r.intersects(Point(2, 2), Point(3, 3), t)); // inside, crosses no edge
    EXPECT_EQ(t, 0);

    EXPECT_FALSE(r.intersects(Point(-5, -5), Point(-5, 20)));
    EXPECT_TRUE(r.intersects(Point(5, 20), Point(5, 5))); // through the top edge
}

TEST(RectTest, CircleTest)
{
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsCircle(Point(5, 5), 1));
    EXPECT_TRUE(r.intersectsCircle(Point(12, 5), 2)); // touches the right edge
    EXPECT_FALSE(r.intersectsCircle(Point(13, 5), 2));
    EXPECT_TRUE(r.intersectsCircle(Point(12, 12), 3));     // corner within reach
    // Merely widening the rectangle by the radius would accept this circle, since 12 - 2.8 = 9.2
    // is below 10 on both axes. The distance to the corner decides.
    EXPECT_FALSE(r.intersectsCircle(Point(12, 12), 2.8f)); // sqrt(8) = 2.83
}

TEST(RectTest, ExpandOffsetAndExpandToInt)
{
    Rect r(Point(0.2f, -0.2f), Point(1.5f, 2));
    // Each coordinate goes to the next whole number away from the given origin: 0.2 becomes 1,
    // -0.2 becomes -1, 1.5 becomes 2, and 2 stays. The left edge therefore moves inward here.
    r.expandToInt(Point(0, 0));
    EXPECT_EQ(r, Rect(1, -1, 2, 2));

    Rect e(0, 0, 1, 1);
    // The amount is added on both sides, so the width grows from 1 to 3 and the height from 1 to
    // 5.
    e.expand(Point(1, 2));
    EXPECT_EQ(e, Rect(-1, -2, 2, 3));
    e.offset(Point(1, 1));
    EXPECT_EQ(e, Rect(0, -1, 3, 4));

    Vector<Point> corners;
    corners.push_back(Point(99, 99)); // appended to, never cleared
    // The corners run clockwise with y up, starting at the upper right.
    Rect(0, 0, 2, 1).getCorners(corners);
    ASSERT_EQ(corners.size(), 5);
    EXPECT_EQ(corners[1], Point(2, 1));
    EXPECT_EQ(corners[2], Point(2, 0));
    EXPECT_EQ(corners[3], Point(0, 0));
    EXPECT_EQ(corners[4], Point(0, 1));
}

TEST(RectTest, IntRectNormalises)
{
    IntRect r(5, -2, 1, 3);
    EXPECT_EQ(r.minX, 1);
    EXPECT_EQ(r.minY, -2);
    EXPECT_EQ(r.maxX, 5);
    EXPECT_EQ(r.maxY, 3);
    IntRect zero;
    // The bitwise or of the four values is 0 only if each of them is 0.
    EXPECT_EQ(zero.minX | zero.minY | zero.maxX | zero.maxY, 0);
}

// Every sample point (between lattice lines, so never on an edge) lies in one
// piece exactly when it lies in a given rectangle, and in no two pieces; the
// pieces use only the given coordinates.
TEST(RectTest, DisjointUnionCoversTheUnionOnce)
{
    // The fixed seed repeats the same rectangles on every run of one build, so the round number in
    // a failure is enough to find the case again.
    std::mt19937 rng(3);
    std::uniform_int_distribution<S32> coordinate(0, 20);
    for (S32 round = 0; round < 200; round++)
    {
        Vector<Rect> rects;
        // Counts run from 0 to 11, so the empty list is covered too.
        const S32 count = round % 12;
        std::vector<F32> xs, ys;
        for (S32 i = 0; i < count; i++)
        {
            // Two equal coordinates give a rectangle without area. No sample point lies in it, so
            // it must not produce a piece.
            rects.push_back(Rect(F32(coordinate(rng)), F32(coordinate(rng)), F32(coordinate(rng)),
                                 F32(coordinate(rng))));
            xs.insert(xs.end(), {rects.last().min.x, rects.last().max.x});
            ys.insert(ys.end(), {rects.last().min.y, rects.last().max.y});
        }
        Vector<Rect> pieces;
        ASSERT_TRUE(appendDisjointUnion(rects, pieces));
        for (const Rect &piece : pieces)
        {
            EXPECT_LT(piece.min.x, piece.max.x);
            EXPECT_LT(piece.min.y, piece.max.y);
            // Exact comparison works because the inputs are small whole numbers and the pieces
            // should only reuse them.
            for (F32 x : {piece.min.x, piece.max.x})
                EXPECT_NE(std::find(xs.begin(), xs.end(), x), xs.end());
            for (F32 y : {piece.min.y, piece.max.y})
                EXPECT_NE(std::find(ys.begin(), ys.end(), y), ys.end());
        }
        for (F32 x = -0.5f; x < 21; x += 1)
            for (F32 y = -0.5f; y < 21; y += 1)
            {
                const Point p(x, y);
                const bool inGiven =
                    std::any_of(rects.begin(), rects.end(), [&](const Rect &r) { return r.contains(p); });
                // contains includes the border, so a sample on an edge shared by two pieces would
                // be counted twice; the half-unit offsets prevent that.
                const auto inPieces =
                    std::count_if(pieces.begin(), pieces.end(), [&](const Rect &r) { return r.contains(p); });
                ASSERT_EQ(inPieces, inGiven ? 1 : 0) << "round " << round << " at " << x << ", " << y;
            }
    }

    // Two overlapping squares become pieces of their combined area.
    Vector<Rect> squares;
    squares.push_back(Rect(0, 0, 10, 10));
    squares.push_back(Rect(5, 5, 15, 15));
    Vector<Rect> pieces;
    ASSERT_TRUE(appendDisjointUnion(squares, pieces));
    F32 area = 0;
    for (const Rect &piece : pieces)
        area += piece.getWidth() * piece.getHeight();
    // 100 + 100 minus the shared 25; counting the overlap twice would give 200.
    EXPECT_EQ(area, 175);

    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    // The function appends, so the list has to be empty first for the last check to mean anything.
    pieces.clear();
    squares.push_back(Rect(nan, 0, 1, 1));
    // The two good squares are still in the input, so one NaN rejects the whole list and no piece
    // is added for them either.
    EXPECT_FALSE(appendDisjointUnion(squares, pieces));
    EXPECT_TRUE(pieces.empty());
}
