/*
 * Takes polygon sets apart into triangles and joins triangles into convex polygons. A clipper tree
 * is triangulated node by node in clipper units, and the corners return to level units only once
 * every node has succeeded. Merging runs through a PolyMesh in a fixed order: offsets first, then
 * the build, then the conversion back, which subtracts the same offsets. The script functions
 * chain these steps and stop at the first one that fails.
 */
#include "core/ConvexDecomposition.h"

#include "core/ConstrainedTriangulator.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Vyn
{

using namespace ClipperLib;

namespace
{
constexpr S32 PointsPerTriangle = 3;
constexpr F32 ScriptTriangulationExtent =
    65535; // level units; the root is skipped, so only its size is fixed

TriangulatorRing toRing(const Path &contour)
{
    TriangulatorRing ring;
    ring.reserve(contour.size());
    for (const IntPoint &p : contour)
        ring.push_back({F64(p.X), F64(p.Y)});
    return ring;
}

// The corners are in clipper units, like the contours that are cut out of this rectangle.
TriangulatorRing boundsRing(const Rect &bounds)
{
    F64 minX = F64(toClipperCoordinate(bounds.min.x)), minY = F64(toClipperCoordinate(bounds.min.y));
    F64 maxX = F64(toClipperCoordinate(bounds.max.x)), maxY = F64(toClipperCoordinate(bounds.max.y));
    return {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}};
}

// Only direct children are cut out. An island inside a hole is a child of that hole, so it gets
// its triangles when the tree walk reaches its own node.
bool triangulateNode(const TriangulatorRing &outline, const PolyNodes &children,
                     std::vector<TriangulatorPoint> &corners)
{
    std::vector<TriangulatorRing> holes;
    holes.reserve(children.size());
    for (const PolyNode *child : children)
        holes.push_back(toRing(child->Contour));
    return triangulateOutlineWithHoles(outline, holes, corners);
}

// Rounded to whole units the way the mesh stores them, in double precision so
// that out-of-range values can be refused before any integer conversion.
F64 roundForMesh(F32 value)
{
    // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
    return std::floor(F64(value) + 0.5);
}

bool toMeshCoordinate(F32 value, S32 offset, S32 &coordinate)
{
    F64 stored = roundForMesh(value) + offset;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(stored >= 0 && stored <= MeshMaxCoordinate)) return false;
    coordinate = S32(stored);
    return true;
}

// Merging for scripts: offsets chosen from the points themselves.
bool mergeIntoConvexPolygons(const Vector<Point> &triangles, Vector<Vector<Point>> &output)
{
    PolyMesh mesh;
    // The build reads the offsets, so they must be set first. A failure in either step returns
    // before the output is touched.
    if (!setMeshOffsetsFor(triangles, mesh) ||
        !buildPolyMeshFromTriangles(triangles, mesh, ScriptPolygonMaxVertices))
        return false;
    polyMeshToPolygons(mesh, output);
    return true;
}

// Bounding boxes of a polygon's edges: edges whose boxes do not touch cannot
// cross, which spares most of the exact tests of the quadratic pair scan.
std::vector<Rect> edgeBoxes(const Vector<Point> &polygon)
{
    S32 n = polygon.size();
    std::vector<Rect> boxes;
    boxes.reserve(size_t(n));
    // Box k belongs to the edge from point k to point k + 1, the last one closing the ring; the
    // crossing scan relies on this numbering.
    for (S32 k = 0; k < n; k++)
        boxes.emplace_back(polygon[k], polygon[(k + 1) % n]);
    return boxes;
}

bool boxesTouch(const Rect &a, const Rect &b)
{
    // Equality counts as touching, so the flat box of a horizontal or vertical edge still meets
    // the edges that cross it.
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

// Splits at the first crossing of two edges that do not meet at a vertex.
bool splitAtFirstCrossing(const Vector<Point> &polygon, Vector<Point> &first, Vector<Point> &second)
{
    S32 n = polygon.size();
    std::vector<Rect> boxes = edgeBoxes(polygon);
    for (S32 k = 0; k < n; k++)
    {
        // Starts at k + 2 because edge k + 1 shares a vertex with edge k. Earlier pairs were
        // already tested with the roles swapped.
        for (S32 i = k + 2; i < n; i++)
        {
            if (k == 0 && i == n - 1) continue; // these two edges meet at point 0
            Point crossing;
            if (!boxesTouch(boxes[size_t(k)], boxes[size_t(i)]) ||
                !segmentIntersectionPoint(polygon[k], polygon[(k + 1) % n], polygon[i], polygon[(i + 1) % n],
                                          crossing))
                continue;
            // For the bow tie (0,0), (2,2), (2,0), (0,2), edges 0 and 2 cross at (1,1): first
            // becomes points 1, 2 and the crossing, second becomes points 3, 0 and the crossing.
            first = extractRingSection(polygon, k + 1, i);
            first.push_back(crossing);
            second = extractRingSection(polygon, (i + 1) % n, k);
            second.push_back(crossing);
            return true;
        }
    }
    return false;
}
} // namespace

bool triangulatePolyTree(Vector<Point> &triangles, const Rect &bounds, const PolyTree &tree, bool skipOuter,
                         bool skipHoles)
{
    std::vector<TriangulatorPoint> corners;
    // The root is not part of the walk below, so it is handled here. With skipHoles set the bounds
    // are never read, and callers may pass any rectangle.
    if (!skipHoles && !triangulateNode(boundsRing(bounds), tree.Childs, corners)) // the root is a hole
        return false;

    for (const PolyNode *node = tree.GetFirst(); node; node = node->GetNext())
    {
        // With skipOuter false and skipHoles true, only the solid regions remain, each minus its
        // own holes.
        if (node->IsHole() ? skipHoles : skipOuter) continue;
        if (!triangulateNode(toRing(node->Contour), node->Childs, corners)) return false;
    }

    // Nothing is appended until all nodes are done, so a refusal halfway leaves the caller's list
    // unchanged.
    for (const TriangulatorPoint &p : corners)
        triangles.push_back(Point(F32(p.x * ClipperInverseScale), F32(p.y * ClipperInverseScale)));
    return !corners.empty();
}

bool buildPolyMeshFromTriangles(const Vector<Point> &triangles, PolyMesh &mesh, S32 nvp)
{
    S32 n = triangles.size();
    // Checked before anything is allocated; 65535 points are exactly 21845 triangles.
    if (n > MeshMaxTrianglePoints) return false;

    std::vector<S32> verts(size_t(n) * 2);
    std::vector<S32> indices(static_cast<size_t>(n));
    for (S32 i = 0; i < n; i++)
    {
        if (!toMeshCoordinate(triangles[i].x, mesh.offsetX, verts[size_t(i) * 2]) ||
            !toMeshCoordinate(triangles[i].y, mesh.offsetY, verts[size_t(i) * 2 + 1]))
            return false;
        indices[size_t(i)] = i; // the mesh builder merges equal vertices
    }
    return rcBuildPolyMesh(nvp, verts.data(), n, indices.data(), n / PointsPerTriangle, mesh);
}

bool setMeshOffsetsFor(const Vector<Point> &points, PolyMesh &mesh)
{
    if (points.empty())
    {
        mesh.offsetX = mesh.offsetY = 0;
        return true;
    }

    // Measured on rounded values because the build stores those: -0.6 counts as -1, and an offset
    // taken from the raw value could leave it below 0.
    F64 minX = roundForMesh(points[0].x), maxX = minX;
    F64 minY = roundForMesh(points[0].y), maxY = minY;
    for (const Point &p : points)
    {
        F64 x = roundForMesh(p.x), y = roundForMesh(p.y);
        // The first point passes through here as well, so a non-finite starting value is caught
        // before it is used.
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    if (maxX - minX > MeshMaxCoordinate || maxY - minY > MeshMaxCoordinate) return false;

    // The smallest value lands on 0: x from -120 to 300 gives offset 120 and stored values 0 to
    // 420.
    mesh.offsetX = S32(-minX);
    mesh.offsetY = S32(-minY);
    return true;
}

void polyMeshToPolygons(const PolyMesh &mesh, Vector<Vector<Point>> &output)
{
    output.clear();
    for (S32 row = 0; row < mesh.npolys; row++)
    {
        const U16 *poly = mesh.getPoly(row);
        Vector<Point> polygon;
        // A row with fewer than nvp vertices ends at its first MeshNullIndex.
        for (S32 k = 0; k < mesh.nvp && poly[k] != MeshNullIndex; k++)
        {
            // Full 32-bit differences: levels up to the mesh's whole range
            // stay where they are instead of wrapping to negative values.
            const U16 *v = &mesh.verts[poly[k] * 2];
            polygon.push_back(Point(F32(S32(v[0]) - mesh.offsetX), F32(S32(v[1]) - mesh.offsetY)));
        }
        if (!polygon.empty()) output.push_back(std::move(polygon));
    }
}

void trianglesToPolygons(const Vector<Point> &triangles, Vector<Vector<Point>> &output)
{
    // Tested before the clear, which is what keeps the output intact on a bad count.
    if (triangles.size() % PointsPerTriangle != 0) return;

    output.clear();
    for (S32 i = 0; i < triangles.size(); i += PointsPerTriangle)
    {
        Vector<Point> triangle(PointsPerTriangle);
        for (S32 k = 0; k < PointsPerTriangle; k++)
            triangle.push_back(triangles[i + k]);
        output.push_back(std::move(triangle));
    }
}

bool mergeTrianglesToConvexPolygons(const Vector<Vector<Point>> &triangles, Vector<Vector<Point>> &output)
{
    Vector<Point> points;
    for (const Vector<Point> &polygon : triangles)
        if (polygon.size() == PointsPerTriangle)
            for (const Point &p : polygon)
                points.push_back(p);
    // The result is in whole units because the mesh stores rounded coordinates: a corner at 10.4
    // comes back as 10.
    return mergeIntoConvexPolygons(points, output);
}

bool clipPolygonsToPolygons(S32 operation, const Vector<Vector<Point>> &subject,
                            const Vector<Vector<Point>> &clip, Vector<Vector<Point>> &output, bool merge)
{
    PolyTree tree;
    if (!clipPolygonsToTree(operation, subject, clip, tree)) return false;

    // Without holes the outlines are returned as they are and merge has no effect. An empty result
    // also goes this way and counts as success.
    if (!polyTreeHasHoles(tree))
    {
        Paths contours;
        PolyTreeToPaths(tree, contours);
        output = fromClipperPolygons(contours);
        return true;
    }

    // A flat polygon list cannot carry holes: hand back pieces without them.
    Vector<Point> triangles;
    if (!triangulatePolyTree(triangles, Rect(), tree, false, true)) return false;
    // Merging rounds the corners to whole units, while the unmerged triangles keep their
    // fractions.
    if (merge) return mergeIntoConvexPolygons(triangles, output);
    trianglesToPolygons(triangles, output);
    return true;
}

bool triangulatePolygons(const Vector<Vector<Point>> &polygons, Vector<Vector<Point>> &output)
{
    Vector<Vector<Point>> pieces;
    // Each crossing polygon is cut into simple pieces first, so the union receives the loops of a
    // figure of eight as separate polygons.
    splitSelfIntersectingPolygons(polygons, pieces);

    PolyTree tree;
    if (!clipPolygonsToTree(ClipUnion, pieces, Vector<Vector<Point>>(), tree)) return false;

    Vector<Point> triangles;
    Rect bounds(0, 0, ScriptTriangulationExtent, ScriptTriangulationExtent);
    // An empty union yields no triangles, so it returns false here and the output keeps its old
    // content.
    if (!triangulatePolyTree(triangles, bounds, tree, false, true)) return false;
    trianglesToPolygons(triangles, output);
    return true;
}

void splitSelfIntersectingPolygon(const Vector<Point> &polygon, Vector<Vector<Point>> &output)
{
    // A work stack instead of recursion: a polygon with many crossings would
    // otherwise recurse once per crossing. The first piece is finished first.
    std::vector<Vector<Point>> pending{polygon};
    // The loop ends because both pieces of a split have fewer points than the polygon they came
    // from: edges that share a vertex are never paired, so each piece loses at least two points
    // and gains one crossing.
    while (!pending.empty())
    {
        Vector<Point> piece = std::move(pending.back());
        pending.pop_back();
        if (piece.size() < PointsPerTriangle) continue;

        Vector<Point> first, second;
        if (!splitAtFirstCrossing(piece, first, second))
        {
            output.push_back(std::move(piece));
            continue;
        }
        // Pushed in reverse, since the stack hands back the last entry first.
        pending.push_back(std::move(second));
        pending.push_back(std::move(first));
    }
}

void splitSelfIntersectingPolygons(const Vector<Vector<Point>> &polygons, Vector<Vector<Point>> &output)
{
    for (const Vector<Point> &polygon : polygons)
        splitSelfIntersectingPolygon(polygon, output);
}

Vector<Point> extractRingSection(const Vector<Point> &polygon, S32 start, S32 end)
{
    S32 n = polygon.size();
    if (n == 0) return Vector<Point>();

    // The second modulo brings negative indices into range: with 5 points, -1 becomes 4.
    S32 from = ((start % n) + n) % n, to = ((end % n) + n) % n;
    if (from == to) return polygon;

    Vector<Point> section;
    // Wraps past the last point and leaves only at the end index: with 5 points, 3 to 1 gives 3,
    // 4, 0, 1.
    for (S32 i = from;; i = (i + 1) % n)
    {
        section.push_back(polygon[i]);
        if (i == to) break;
    }
    return section;
}

bool polyTreeHasHoles(const PolyTree &tree)
{
    // The walk begins below the root, which itself counts as a hole and would otherwise make the
    // answer true for every tree.
    for (const PolyNode *node = tree.GetFirst(); node; node = node->GetNext())
        if (node->IsHole()) return true;
    return false;
}

} // namespace Vyn
