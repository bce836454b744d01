/*
 * Checks the path from polygons with holes to convex zones: the clipper builds a tree, the tree is
 * cut into a flat list of triangles, the triangles go into an integer mesh that merges them, and
 * the mesh is turned back into polygons. Most checks compare areas and winding instead of exact
 * vertices, so they hold for different ways of cutting the same shape. The remaining tests cover
 * the mesh's coordinate limits, the wrappers that do several of these steps in one call, and the
 * helpers for self-crossings, ring sections and holes.
 */
#include "core/ConvexDecomposition.h"

#include "PolygonFixtures.h"
#include "core/PolygonClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vyn;
using namespace Vyn::PolygonFixtures;

namespace
{
// Takes a flat list with three points per triangle. The cross product of two edges from the first
// corner is positive only for a counter-clockwise triangle with some area, so slivers of zero area
// fail too. The size check comes first because the loop reads two points past i.
void expectCounterClockwiseTriangles(const Vector<Point> &triangles)
{
    ASSERT_EQ(triangles.size() % 3, 0);
    for (S32 i = 0; i < triangles.size(); i += 3)
        EXPECT_GT((triangles[i + 1] - triangles[i]).cross(triangles[i + 2] - triangles[i]), 0)
            << "triangle " << i / 3;
}

// Area of the overlap of two polygon lists, through the clipper.
F64 overlapArea(const Vector<Vector<Point>> &a, const Vector<Vector<Point>> &b)
{
    F64 area = 0;
    for (const Vector<Point> &polygon : a)
    {
        // Each polygon of a is clipped against the whole of b on its own, so a region covered by
        // two polygons of a counts twice in the sum.
        ClipperLib::PolyTree tree;
        EXPECT_TRUE(clipPolygonsToTree(ClipIntersection, listOf({polygon}), b, tree));
        ClipperLib::Paths paths;
        ClipperLib::PolyTreeToPaths(tree, paths);
        // Flattening the tree puts outer rings and holes in one list. Holes wind the other way, so
        // the signed sum subtracts them, and fabs makes the result independent of which way the
        // outer rings wind.
        area += std::fabs(signedArea(fromClipperPolygons(paths)));
    }
    return area;
}

// The navigation zones' pipeline: the free space of the bounds around the
// holes, merged into polygons of at most 6 vertices.
bool decompose(const Rect &bounds, const Vector<Vector<Point>> &holes, Vector<Vector<Point>> &zones)
{
    ClipperLib::PolyTree tree;
    Vector<Point> triangles;
    // The holes are united first. With the flags true and false the tree is then what gets cut out
    // of the bounds; the other tests pass false and true to have the tree's own polygons filled.
    if (!unionPolygonsToTree(holes, tree) || !triangulatePolyTree(triangles, bounds, tree, true, false))
        return false;
    PolyMesh mesh;
    // The offsets move the lower corner of the bounds to 0, since the mesh refuses negative
    // coordinates. A minimum x of -500 gives an offset of 500, and the left edge lands on -500 +
    // 500 = 0.
    mesh.offsetX = -S32(std::floor(bounds.min.x + 0.5f));
    mesh.offsetY = -S32(std::floor(bounds.min.y + 0.5f));
    if (!buildPolyMeshFromTriangles(triangles, mesh, 6)) return false;
    polyMeshToPolygons(mesh, zones);
    return true;
}
} // namespace

TEST(ConvexDecompositionTest, EmptyTreeGivesTheBoundsOrNothing)
{
    ClipperLib::PolyTree empty;
    Vector<Point> triangles;
    ASSERT_TRUE(triangulatePolyTree(triangles, Rect(-10, -20, 30, 40), empty, true, false));
    // Nothing is cut out, so the 40 by 60 bounds become two triangles, six points in all.
    EXPECT_EQ(triangles.size(), 6);
    EXPECT_NEAR(triangleListArea(triangles), 40 * 60, 1e-3);
    expectCounterClockwiseTriangles(triangles);

    triangles.clear();
    EXPECT_FALSE(triangulatePolyTree(triangles, Rect(-10, -20, 30, 40), empty, false, true));
    EXPECT_EQ(triangles.size(), 0);
}

TEST(ConvexDecompositionTest, SolidPolygonsMinusTheirHoles)
{
    ClipperLib::PolyTree tree;
    ASSERT_TRUE(
        clipPolygonsToTree(ClipDifference, listOf({box(0, 0, 10, 10)}), listOf({box(3, 3, 7, 7)}), tree));
    // The preset points let the test see whether earlier contents survive. They are removed again
    // before measuring, so that the area and winding checks see just the new triangles.
    Vector<Point> triangles = points({{99, 99}, {99, 99}, {98, 99}});
    ASSERT_TRUE(triangulatePolyTree(triangles, Rect(), tree, false, true));
    EXPECT_EQ(triangles[2], Point(98, 99)); // the output is appended to, not cleared
    for (S32 k = 0; k < 3; k++)
        triangles.erase(0);
    EXPECT_NEAR(triangleListArea(triangles), 100 - 16, 1e-3);
    expectCounterClockwiseTriangles(triangles);
    Vector<Point> inner = box(3, 3, 7, 7);
    for (S32 i = 0; i < triangles.size(); i += 3)
    {
        // The centroid lies strictly inside its triangle, while a corner may well sit on the
        // hole's border. That makes it a clear witness for a triangle placed in the hole.
        Point centre = (triangles[i] + triangles[i + 1] + triangles[i + 2]) / 3;
        EXPECT_FALSE(polygonContainsPoint(inner.address(), inner.size(), centre));
    }
}

TEST(ConvexDecompositionTest, ArenaWithHolesBecomesConvexZonesCoveringTheFreeSpace)
{
    Vector<Vector<Point>> holes = arenaHoles(2000, 3);
    holes.push_back(box(1800, 100, 1900, 1900)); // a long wall beside the grid
    Vector<Vector<Point>> zones;
    ASSERT_TRUE(decompose(Rect(0, 0, 2000, 2000), holes, zones));

    // The expected area comes from the united holes, because holes that overlap each other must be
    // subtracted only once.
    ClipperLib::PolyTree united;
    ASSERT_TRUE(unionPolygonsToTree(holes, united));
    ClipperLib::Paths unitedPaths;
    ClipperLib::PolyTreeToPaths(united, unitedPaths);
    F64 freeArea = 2000.0 * 2000.0 - std::fabs(signedArea(fromClipperPolygons(unitedPaths)));

    F64 covered = 0;
    for (const Vector<Point> &zone : zones)
    {
        EXPECT_LE(zone.size(), 6);
        EXPECT_TRUE(isConvexCounterClockwise(zone));
        covered += polygonArea(zone);
    }
    // The mesh rounds vertices to whole units, which shifts borders slightly; hence a tolerance of
    // one percent.
    EXPECT_NEAR(covered, freeArea, freeArea * 0.01);
    EXPECT_LT(overlapArea(zones, holes), 1.0); // touching a hole's border is fine, entering it is not
    EXPECT_LT(zones.size(), 200);              // merged, not one zone per triangle
}

TEST(ConvexDecompositionTest, LevelsWiderThanSignedSixteenBitsKeepTheirZones)
{
    // Up to the largest level the zone builder accepts: nothing wraps negative.
    Rect bounds(-500, 100, 64500, 30100);
    Vector<Vector<Point>> zones;
    // The offset of 500 puts the right edge at 64500 + 500 = 65000, beyond the signed limit of
    // 32767. Read as a signed number it would be -536, which maps back to -1036 and falls outside
    // the bounds checked below.
    ASSERT_TRUE(decompose(bounds, listOf({box(40000, 10000, 41000, 20000)}), zones));
    for (const Vector<Point> &zone : zones)
        for (const Point &p : zone)
            EXPECT_TRUE(bounds.contains(p)) << p.toString();
    F64 freeArea = 65000.0 * 30000.0 - 1000.0 * 10000.0;
    EXPECT_NEAR(signedArea(zones), freeArea, freeArea * 1e-6); // single-precision areas
}

TEST(ConvexDecompositionTest, MeshConversionLimits)
{
    Vector<Point> tooMany;
    tooMany.resize(MeshMaxTrianglePoints + 1);
    PolyMesh mesh;
    EXPECT_FALSE(buildPolyMeshFromTriangles(tooMany, mesh, 6));

    // Rounded and offset, every point must land in the mesh's range.
    Vector<Point> triangle = points({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_TRUE(buildPolyMeshFromTriangles(triangle, mesh, 6));
    // With this offset the corner at x = 0 would land on -1, below the mesh's range.
    mesh.offsetX = -1;
    EXPECT_FALSE(buildPolyMeshFromTriangles(triangle, mesh, 6));
    mesh.offsetX = 0;
    EXPECT_FALSE(buildPolyMeshFromTriangles(points({{0, 0}, {70000, 0}, {0, 10}}), mesh, 6));
    EXPECT_FALSE(buildPolyMeshFromTriangles(
        points({{0, 0}, {std::numeric_limits<F32>::quiet_NaN(), 0}, {0, 10}}), mesh, 6));

    // A vertex 40000 units right of the offset stays at 40000.
    mesh.offsetX = -1000;
    mesh.offsetY = 0;
    ASSERT_TRUE(buildPolyMeshFromTriangles(points({{1000, 0}, {41000, 0}, {1000, 10}}), mesh, 6));
    Vector<Vector<Point>> polygons;
    polyMeshToPolygons(mesh, polygons);
    // The mesh was already filled by the first successful build, yet it yields one polygon: a
    // build does not add to what earlier calls left there.
    ASSERT_EQ(polygons.size(), 1);
    EXPECT_EQ(polygons[0][1], Point(41000, 0));
}

TEST(ConvexDecompositionTest, TrianglesToPolygonsNeedsWholeTriangles)
{
    Vector<Vector<Point>> out = listOf({box(0, 0, 1, 1)});
    Vector<Point> seven;
    seven.resize(7);
    // Seven points are two triangles and a stray point, so the call does nothing at all instead of
    // converting the part that fits.
    trianglesToPolygons(seven, out);
    EXPECT_EQ(out.size(), 1); // untouched
    EXPECT_EQ(out[0].size(), 4);

    seven.resize(6);
    trianglesToPolygons(seven, out);
    // Two and not three: on success the output is replaced, and the box from before is gone.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].size(), 3);
}

TEST(ConvexDecompositionTest, MergingTrianglesForScripts)
{
    // Two triangles of a square far from the origin, plus a polygon that is ignored.
    Vector<Vector<Point>> input =
        listOf({points({{70000, 70000}, {70010, 70000}, {70010, 70010}}),
                points({{70000, 70000}, {70010, 70010}, {70000, 70010}}), box(0, 0, 5, 5)});
    Vector<Vector<Point>> out;
    // The call shifts the coordinates by itself, so only the span matters, here 10 units. The
    // four-point box must be left out of that span: counted in, it would stretch it to 70010, more
    // than the mesh can hold.
    ASSERT_TRUE(mergeTrianglesToConvexPolygons(input, out));
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].size(), 4);
    EXPECT_EQ(Rect(out[0]), Rect(70000, 70000, 70010, 70010));

    // More than the mesh can span is refused instead of wrapping.
    input = listOf({points({{0, 0}, {70000, 0}, {0, 10}})});
    EXPECT_FALSE(mergeTrianglesToConvexPolygons(input, out));
}

TEST(ConvexDecompositionTest, ClippingToPolygons)
{
    Vector<Vector<Point>> out;
    ASSERT_TRUE(clipPolygonsToPolygons(ClipUnion, listOf({box(0, 0, 10, 10)}), listOf({box(20, 0, 30, 10)}),
                                       out, true));
    EXPECT_EQ(out.size(), 2);

    // A hole cannot travel in a flat list: triangles, or convex polygons when merged.
    Vector<Vector<Point>> outer = listOf({box(0, 0, 10, 10)}), inner = listOf({box(3, 3, 7, 7)});
    ASSERT_TRUE(clipPolygonsToPolygons(ClipDifference, outer, inner, out, false));
    S32 triangleCount = out.size();
    for (const Vector<Point> &polygon : out)
        EXPECT_EQ(polygon.size(), 3);
    // The outer square has area 100 and the hole 16, which leaves 84. A leftover from the union
    // above would raise the sum.
    EXPECT_NEAR(signedArea(out), 84, 1e-3);

    ASSERT_TRUE(clipPolygonsToPolygons(ClipDifference, outer, inner, out, true));
    EXPECT_LT(out.size(), triangleCount);
    for (const Vector<Point> &polygon : out)
        EXPECT_TRUE(isConvexCounterClockwise(polygon));
    EXPECT_NEAR(signedArea(out), 84, 1e-3);

    // 9 is no clip operation, and an unknown one is reported as a failure.
    EXPECT_FALSE(clipPolygonsToPolygons(9, outer, inner, out, true));
}

TEST(ConvexDecompositionTest, TriangulatingPolygonsForScripts)
{
    Vector<Vector<Point>> out;
    // A figure eight, a square overlapping another and an L: all covered once.
    Vector<Vector<Point>> input = listOf({points({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), box(20, 0, 30, 10),
                                          box(25, 5, 35, 15), ell(50, 0, 20)});
    ASSERT_TRUE(triangulatePolygons(input, out));
    F64 area = 0;
    for (const Vector<Point> &triangle : out)
    {
        ASSERT_EQ(triangle.size(), 3);
        EXPECT_GT(polygonArea(triangle), 0);
        area += polygonArea(triangle);
    }
    // The figure eight has two triangles of 25 each around its crossing at (5, 5). The two squares
    // of 100 share a 5 by 5 corner, so 200 - 25 = 175. The L adds 300.
    EXPECT_NEAR(area, 50 + 175 + 300, 1e-2);

    EXPECT_FALSE(triangulatePolygons(Vector<Vector<Point>>(), out));
    EXPECT_FALSE(triangulatePolygons(listOf({points({{0, 0}, {5, 0}, {10, 0}})}), out)); // no area
    EXPECT_FALSE(triangulatePolygons(listOf({box(0, 0, 1e30f, 10)}), out));
    EXPECT_FALSE(triangulatePolygons(listOf({box(0, 0, std::numeric_limits<F32>::quiet_NaN(), 10)}), out));
}

TEST(ConvexDecompositionTest, SplittingAtSelfCrossings)
{
    Vector<Vector<Point>> pieces;
    splitSelfIntersectingPolygon(points({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), pieces);
    ASSERT_EQ(pieces.size(), 2);
    for (const Vector<Point> &piece : pieces)
    {
        EXPECT_EQ(piece.size(), 3);
        // The crossing point is a new vertex that both pieces share, and it is added at the end of
        // each.
        EXPECT_EQ(piece.last(), Point(5, 5));
    }

    pieces.clear();
    splitSelfIntersectingPolygons(listOf({box(0, 0, 1, 1), points({{0, 0}, {1, 1}})}), pieces);
    ASSERT_EQ(pieces.size(), 1); // simple polygons pass, fewer than 3 points are dropped
    EXPECT_EQ(pieces[0].size(), 4);

    // A zig-zag crossing itself many times ends in simple pieces.
    Vector<Point> zigzag;
    for (S32 i = 0; i < 40; i++)
        zigzag.push_back(Point(F32(i), i % 2 == 0 ? 0.0f : 10.0f));
    zigzag.push_back(Point(40, 5));
    zigzag.push_back(Point(-1, 5));
    pieces.clear();
    // The last two points close the shape with a line along y = 5, which cuts all 39 strokes
    // between the 40 zig-zag points.
    splitSelfIntersectingPolygon(zigzag, pieces);
    EXPECT_GT(pieces.size(), 10);
}

TEST(ConvexDecompositionTest, RingSectionsAndHoleTests)
{
    Vector<Point> ring = points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    struct Case
    {
        S32 start, end;
        // The lists stay valid as long as the array does because Case is an aggregate filled with
        // braces. With a constructor taking the list, the numbers behind it would be gone after
        // initialisation.
        std::initializer_list<F32> xs;
    };
    // Both ends are included and indices wrap around the ring of five: 3 to 1 gives 3, 4, 0, 1,
    // and -1 means the last point. An end of 7 from start 2 reaches round the whole ring, which
    // then comes back from index 0 and not from 2.
    const Case cases[] = {{1, 3, {1, 2, 3}}, {3, 1, {3, 4, 0, 1}}, {2, 7, {0, 1, 2, 3, 4}}, {-1, 0, {4, 0}}};
    for (const Case &c : cases)
    {
        Vector<Point> section = extractRingSection(ring, c.start, c.end);
        ASSERT_EQ(section.size(), S32(c.xs.size())) << c.start << ".." << c.end;
        S32 i = 0;
        for (F32 x : c.xs)
            EXPECT_EQ(section[i++].x, x);
    }
    EXPECT_EQ(extractRingSection(Vector<Point>(), 0, 1).size(), 0);

    ClipperLib::PolyTree tree;
    ASSERT_TRUE(unionPolygonsToTree(listOf({box(0, 0, 10, 10)}), tree));
    EXPECT_FALSE(polyTreeHasHoles(tree));
    ASSERT_TRUE(
        clipPolygonsToTree(ClipDifference, listOf({box(0, 0, 10, 10)}), listOf({box(3, 3, 7, 7)}), tree));
    EXPECT_TRUE(polyTreeHasHoles(tree));
}
