// Triangulation and convex decomposition at 100, 1,000 and 10,000 vertices,
// so that the growth with size shows: ear clipping and the constrained
// Delaunay triangulation on the same star polygon, and the navigation-zone
// pipeline (union, triangulation of the free space, merge into convex zones
// of at most 6 vertices) on an arena with square and L-shaped holes.
#include "core/ConvexDecomposition.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "tests/core/PolygonFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Vyn;
using namespace Vyn::PolygonFixtures;

namespace
{
constexpr F32 StarOuterRadius = 1000; // level units
constexpr F32 StarInnerRadius = 600;
constexpr F32 ArenaExtent = 8000; // level units, well inside the mesh's 16-bit range
constexpr S32 NavZoneMaxVertices = 6;
constexpr F64 MeanHoleVertices = 5; // squares and L shapes alternate

// Turns a wanted vertex count into the side of a square grid of holes. For 1,000 vertices, 1000 /
// 5 = 200 holes, whose root 14.14 rounds to 14, so 196 holes with about 980 vertices. The size is
// therefore approximate, and the benchmarks report the real count.
S32 arenaHolesPerSide(S32 vertices)
{
    return S32(std::lround(std::sqrt(vertices / MeanHoleVertices)));
}

S32 vertexCount(const Vector<Vector<Point>> &polygons)
{
    S32 count = 0;
    for (const Vector<Point> &polygon : polygons)
        count += polygon.size();
    return count;
}

void BM_EarClippingStar(benchmark::State &state)
{
    // Half the requested size goes to star, 50 for 100. The counter and the complexity fit use the
    // size of the polygon that comes back, not the request.
    Vector<Point> polygon = star(S32(state.range(0)) / 2, StarOuterRadius, StarInnerRadius);
    Vector<Point> triangles;
    for (auto _ : state)
    {
        triangulatePolygon(polygon, triangles);
        // Makes the result count as used, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(triangles.address());
    }
    state.counters["vertices"] = polygon.size();
    state.SetComplexityN(polygon.size());
}

void BM_DelaunayStar(benchmark::State &state)
{
    Vector<Vector<Point>> polygons;
    polygons.push_back(star(S32(state.range(0)) / 2, StarOuterRadius, StarInnerRadius));
    Vector<Vector<Point>> triangles;
    for (auto _ : state)
    {
        triangulatePolygons(polygons, triangles);
        benchmark::DoNotOptimize(triangles.address());
    }
    state.counters["vertices"] = vertexCount(polygons);
    state.SetComplexityN(vertexCount(polygons));
}

void BM_TriangulateArena(benchmark::State &state)
{
    Vector<Vector<Point>> holes = arenaHoles(ArenaExtent, arenaHolesPerSide(S32(state.range(0))));
    Rect bounds(0, 0, ArenaExtent, ArenaExtent);
    Vector<Point> triangles;
    for (auto _ : state)
    {
        ClipperLib::PolyTree tree;
        unionPolygonsToTree(holes, tree);
        // The vector outlives the loop, so it is emptied each pass; the triangle counter then
        // covers a single pass.
        triangles.clear();
        triangulatePolyTree(triangles, bounds, tree, true, false);
        benchmark::DoNotOptimize(triangles.address());
    }
    // The 4 are the corners of bounds, which is triangulated along with the holes but is not in
    // their list.
    state.counters["vertices"] = vertexCount(holes) + 4;
    // The list is flat, three points to a triangle.
    state.counters["triangles"] = triangles.size() / 3;
    state.SetComplexityN(vertexCount(holes) + 4);
}

// Runs the same union and triangulation as BM_TriangulateArena on the same holes, then the merge
// and the conversion to polygons. The difference between the two times is roughly the cost of
// those last steps.
void BM_DecomposeArena(benchmark::State &state)
{
    Vector<Vector<Point>> holes = arenaHoles(ArenaExtent, arenaHolesPerSide(S32(state.range(0))));
    Rect bounds(0, 0, ArenaExtent, ArenaExtent);
    Vector<Vector<Point>> zones;
    for (auto _ : state)
    {
        ClipperLib::PolyTree tree;
        unionPolygonsToTree(holes, tree);
        Vector<Point> triangles;
        triangulatePolyTree(triangles, bounds, tree, true, false);
        PolyMesh mesh;
        buildPolyMeshFromTriangles(triangles, mesh, NavZoneMaxVertices);
        polyMeshToPolygons(mesh, zones);
        benchmark::DoNotOptimize(zones.address());
    }
    state.counters["vertices"] = vertexCount(holes) + 4;
    state.counters["zones"] = zones.size();
    state.SetComplexityN(vertexCount(holes) + 4);
}

// The merge alone, on the triangles of the arena.
void BM_MergeArenaTriangles(benchmark::State &state)
{
    Vector<Vector<Point>> holes = arenaHoles(ArenaExtent, arenaHolesPerSide(S32(state.range(0))));
    ClipperLib::PolyTree tree;
    unionPolygonsToTree(holes, tree);
    Vector<Point> triangles;
    // Done once before the loop, so only building the mesh is timed.
    triangulatePolyTree(triangles, Rect(0, 0, ArenaExtent, ArenaExtent), tree, true, false);
    for (auto _ : state)
    {
        PolyMesh mesh;
        buildPolyMeshFromTriangles(triangles, mesh, NavZoneMaxVertices);
        benchmark::DoNotOptimize(mesh.polys);
    }
    state.counters["triangles"] = triangles.size() / 3;
    // The merge takes triangles as its input, so its growth is fitted against their number rather
    // than the vertices.
    state.SetComplexityN(triangles.size() / 3);
}
} // namespace

// Expands to the calls after the arrow in each registration below, giving sizes 100, 1,000 and
// 10,000. RangeMultiplier has to precede Range, which reads it when called. Complexity without an
// argument picks the best-fitting growth curve from the values given to SetComplexityN.
#define POLYGON_SIZES RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMicrosecond)->Complexity()

BENCHMARK(BM_EarClippingStar)->POLYGON_SIZES;
BENCHMARK(BM_DelaunayStar)->POLYGON_SIZES;
BENCHMARK(BM_TriangulateArena)->POLYGON_SIZES;
BENCHMARK(BM_DecomposeArena)->POLYGON_SIZES;
BENCHMARK(BM_MergeArenaTriangles)->POLYGON_SIZES;

BENCHMARK_MAIN();
