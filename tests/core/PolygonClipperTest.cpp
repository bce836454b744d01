/*
 * Checks the conversion between float points and the clipper's integers, and the union, clip and
 * offset operations built on it. Outlines are mostly judged by count and absolute area, so their
 * winding and first vertex do not matter. Output variables are often filled beforehand, which
 * shows whether a call replaces, empties or keeps what they held. The last test shows that the
 * operations report refused input in different ways.
 */
#include "core/PolygonClipper.h"

#include "PolygonFixtures.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vyn;
using namespace Vyn::PolygonFixtures;

namespace
{
// The pointers refer to the elements of the given list, so it must outlive the result and must not
// be resized meanwhile. Passing a temporary list is only good within the same full expression.
Vector<const Vector<Point> *> pointersTo(const Vector<Vector<Point>> &polygons)
{
    Vector<const Vector<Point> *> pointers;
    for (const Vector<Point> &polygon : polygons)
        pointers.push_back(&polygon);
    return pointers;
}

// Still finite as a float after scaling by 1000, yet far beyond the clipper's limit of about
// 4.6e18.
constexpr F32 Huge = 1e30f;
} // namespace

TEST(PolygonClipperTest, ConversionScalesAndTruncatesTowardZero)
{
    // 1.0019 * 1000 = 1001.9 loses its fraction. Rounding down instead would turn the negative
    // value into -1002.
    EXPECT_EQ(toClipperCoordinate(1.0019f), 1001);
    EXPECT_EQ(toClipperCoordinate(-1.0019f), -1001);
    EXPECT_EQ(toClipperCoordinate(0), 0);
    // Beyond the clipper's range and NaN are pushed past its limit, never wrapped.
    EXPECT_GT(toClipperCoordinate(Huge), ClipperLib::cInt(0x3FFFFFFFFFFFFFFFLL));
    EXPECT_LT(toClipperCoordinate(-Huge), -ClipperLib::cInt(0x3FFFFFFFFFFFFFFFLL));
    // NaN has no sign to follow and lands on the positive side, where the clipper refuses it.
    EXPECT_GT(toClipperCoordinate(std::numeric_limits<F32>::quiet_NaN()),
              ClipperLib::cInt(0x3FFFFFFFFFFFFFFFLL));

    Point back = fromClipperPoint(ClipperLib::IntPoint(1500, -250));
    EXPECT_FLOAT_EQ(back.x, 1.5f);
    EXPECT_FLOAT_EQ(back.y, -0.25f);

    // The lone point shows that conversion keeps polygons too small to have an area.
    Vector<Vector<Point>> polygons = listOf({box(0, 0, 1, 2), points({{3, 3}})});
    Vector<Vector<Point>> roundTrip = fromClipperPolygons(toClipperPolygons(polygons));
    ASSERT_EQ(roundTrip.size(), 2);
    EXPECT_EQ(roundTrip[0][2], Point(1, 2));
    EXPECT_FLOAT_EQ(roundTrip[1][0].x, 3); // 3000 * 0.001f is a hair above 3
}

TEST(PolygonClipperTest, UnionMergesOverlappingOutlines)
{
    Vector<Vector<Point>> walls = listOf({box(0, 0, 10, 10), box(5, 5, 15, 15)});
    Vector<Vector<Point>> merged;
    ASSERT_TRUE(unionPolygons(pointersTo(walls), merged));
    ASSERT_EQ(merged.size(), 1);
    EXPECT_NEAR(std::fabs(polygonArea(merged[0])), 100 + 100 - 25, 1e-3);

    walls = listOf({box(0, 0, 10, 10), box(20, 0, 30, 10)});
    // merged still holds the outline from the first union, so a count of 2 also proves that it is
    // replaced.
    ASSERT_TRUE(unionPolygons(pointersTo(walls), merged));
    EXPECT_EQ(merged.size(), 2);

    ClipperLib::PolyTree tree;
    ASSERT_TRUE(
        unionPolygonsToTree(listOf({box(0, 0, 10, 10), box(5, 5, 15, 15), box(40, 40, 50, 50)}), tree));
    // Only top-level outlines are counted: the two overlapping boxes become one, and the distant
    // box is the second.
    EXPECT_EQ(tree.ChildCount(), 2);
}

TEST(PolygonClipperTest, NothingToUniteGivesAnEmptyResult)
{
    // The clipper itself refuses to run without a polygon of any area.
    ClipperLib::PolyTree tree;
    // Fills the tree first, so the zero totals below prove that a call with nothing to do empties
    // it.
    ASSERT_TRUE(unionPolygonsToTree(listOf({box(0, 0, 10, 10)}), tree));
    EXPECT_TRUE(unionPolygonsToTree(Vector<Vector<Point>>(), tree));
    EXPECT_EQ(tree.Total(), 0);
    // Three points on one line enclose no area, which counts as nothing to unite.
    EXPECT_TRUE(unionPolygonsToTree(listOf({points({{0, 0}, {5, 0}, {10, 0}})}), tree));
    EXPECT_EQ(tree.Total(), 0);
    EXPECT_TRUE(clipPolygonsToTree(ClipDifference, Vector<Vector<Point>>(), Vector<Vector<Point>>(), tree));
    EXPECT_EQ(tree.Total(), 0);

    Vector<Vector<Point>> merged = listOf({box(0, 0, 1, 1)});
    EXPECT_TRUE(unionPolygons(Vector<const Vector<Point> *>(), merged));
    EXPECT_EQ(merged.size(), 0);

    // A clip list alone still counts.
    ASSERT_TRUE(clipPolygonsToTree(ClipUnion, Vector<Vector<Point>>(), listOf({box(0, 0, 10, 10)}), tree));
    EXPECT_EQ(tree.ChildCount(), 1);
}

TEST(PolygonClipperTest, ClipIntoTreeNestsHoles)
{
    ClipperLib::PolyTree tree;
    ASSERT_TRUE(
        clipPolygonsToTree(ClipDifference, listOf({box(0, 0, 10, 10)}), listOf({box(3, 3, 6, 6)}), tree));
    ASSERT_EQ(tree.ChildCount(), 1);
    const ClipperLib::PolyNode *outer = tree.Childs[0];
    EXPECT_FALSE(outer->IsHole());
    // A hole is a child of the outline around it, so code that walks the tree finds it one level
    // down.
    ASSERT_EQ(outer->ChildCount(), 1);
    EXPECT_TRUE(outer->Childs[0]->IsHole());

    ASSERT_TRUE(
        clipPolygonsToTree(ClipIntersection, listOf({box(0, 0, 10, 10)}), listOf({box(5, 5, 15, 15)}), tree));
    ASSERT_EQ(tree.ChildCount(), 1);
    // The boxes share the square from (5, 5) to (10, 10), an area of 25.
    EXPECT_NEAR(std::fabs(polygonArea(fromClipperPolygon(tree.Childs[0]->Contour))), 25, 1e-3);

    // An empty clip list is not added: the union of the subjects alone.
    ASSERT_TRUE(clipPolygonsToTree(ClipUnion, listOf({box(0, 0, 10, 10)}), Vector<Vector<Point>>(), tree));
    EXPECT_EQ(tree.ChildCount(), 1);

    // An operation number outside the known ones is reported as false, on either side of the
    // range.
    EXPECT_FALSE(clipPolygonsToTree(7, listOf({box(0, 0, 10, 10)}), Vector<Vector<Point>>(), tree));
    EXPECT_FALSE(clipPolygonsToTree(-1, listOf({box(0, 0, 10, 10)}), Vector<Vector<Point>>(), tree));
}

TEST(PolygonClipperTest, OffsetGrowsAndShrinksWithSquareCorners)
{
    // Square corners cut each mitred corner square at the offset distance:
    // every corner adds 2 (sqrt 2 - 1) d^2 instead of d^2.
    const F64 side = 10, d = 2;
    // The square gives 100, its four sides 4 * 10 * 2 = 80, and its corners 8 * 0.4142 * 4 =
    // 13.25, so about 193.25 in all.
    F64 grown = side * side + 4 * side * d + 8 * (std::sqrt(2.0) - 1) * d * d;
    for (const Vector<Point> &square : {box(0, 0, 10, 10), points({{0, 0}, {0, 10}, {10, 10}, {10, 0}})})
    {
        Vector<Point> out;
        offsetPolygon(square, out, F32(d));
        EXPECT_NEAR(std::fabs(polygonArea(out)), grown, 0.01) << "either winding grows outward";
        offsetPolygon(square, out, -F32(d));
        // Shrinking takes 2 from every side: (10 - 4) squared is 36.
        EXPECT_NEAR(std::fabs(polygonArea(out)), 36, 0.01);
    }

    Vector<Vector<Point>> walls = listOf({box(0, 0, 10, 10), box(100, 0, 110, 10)});
    Vector<Vector<Point>> out = listOf({box(1, 1, 2, 2)});
    offsetPolygons(pointersTo(walls), out, 1);
    EXPECT_EQ(out.size(), 2); // replaced, not appended
}

TEST(PolygonClipperTest, OffsetOfNothingLeavesTheOutput)
{
    // The box has four points, so a size of 4 after each call means that the output was not
    // touched.
    Vector<Point> out = box(1, 1, 2, 2);
    for (const Vector<Point> &degenerate :
         {points({{0, 0}, {10, 0}}), points({{0, 0}, {5, 0}, {10, 0}}), Vector<Point>()})
    {
        offsetPolygon(degenerate, out, -1);
        EXPECT_EQ(out.size(), 4);
    }
    // Moving each side in by 6 passes the middle of a square 10 wide, so no outline remains and
    // the old box stays.
    offsetPolygon(box(0, 0, 10, 10), out, -6); // shrinks to nothing
    EXPECT_EQ(out[2], Point(2, 2));
}

TEST(PolygonClipperTest, CoordinatesBeyondTheClipperRangeFailCleanly)
{
    LogCapture log(LogError);
    Vector<Vector<Point>> input = listOf({box(0, 0, Huge, 10), box(0, 0, 10, 10)});

    Vector<Vector<Point>> merged;
    // The refused polygon ends the adding; the union goes on with what it has.
    EXPECT_TRUE(unionPolygons(pointersTo(input), merged));
    EXPECT_TRUE(log.contains("clipper.AddPolygons, something went wrong"));
    EXPECT_EQ(merged.size(), 0);

    ClipperLib::PolyTree tree;
    // Unlike the union above, clipping into a tree gives up on the same input and returns false.
    EXPECT_FALSE(clipPolygonsToTree(ClipUnion, input, Vector<Vector<Point>>(), tree));
    EXPECT_TRUE(log.contains("Exception thrown by Clipper::AddPolygons"));

    Vector<Point> nan = box(0, 0, std::numeric_limits<F32>::quiet_NaN(), 10);
    EXPECT_FALSE(clipPolygonsToTree(ClipUnion, listOf({nan}), Vector<Vector<Point>>(), tree));

    Vector<Vector<Point>> out = listOf({box(1, 1, 2, 2)});
    offsetPolygons(pointersTo(input), out, 1);
    // The list version empties its output when it gets nothing, while the single version below
    // keeps the old polygon.
    EXPECT_EQ(out.size(), 0);
    Vector<Point> single = box(1, 1, 2, 2);
    // Here the coordinates are fine and the distance alone is out of range.
    offsetPolygon(box(0, 0, 10, 10), single, Huge);
    EXPECT_EQ(single[0], Point(1, 1));
}
