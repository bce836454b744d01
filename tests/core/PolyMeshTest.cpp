#include "core/PolyMesh.h"

#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

using namespace Vyn;

namespace
{
struct MeshInput
{
    std::vector<S32> verts;
    std::vector<S32> tris;

    S32 vertexCount() const { return S32(verts.size() / 2); }
    S32 triangleCount() const { return S32(tris.size() / 3); }
};

bool build(const MeshInput &input, S32 nvp, PolyMesh &mesh)
{
    return rcBuildPolyMesh(nvp, input.verts.data(), input.vertexCount(), input.tris.data(),
                           input.triangleCount(), mesh);
}

// Rows that hold a polygon, each as its vertex indices.
std::vector<std::vector<U16>> polygonsOf(const PolyMesh &mesh)
{
    std::vector<std::vector<U16>> polygons;
    for (S32 row = 0; row < mesh.npolys; row++)
    {
        std::vector<U16> polygon;
        for (S32 k = 0; k < mesh.nvp && mesh.getPoly(row)[k] != MeshNullIndex; k++)
            polygon.push_back(mesh.getPoly(row)[k]);
        if (!polygon.empty()) polygons.push_back(polygon);
    }
    return polygons;
}

// Unit square from (0,0) to (s,s) as two counter-clockwise triangles, every
// corner its own input vertex.
MeshInput squareOfTwoTriangles(S32 s)
{
    return {{0, 0, s, 0, s, s, 0, 0, s, s, 0, s}, {0, 1, 2, 3, 4, 5}};
}

S32 gAllocationsLeft = 0;
void *failingAlloc(size_t size, MeshAllocHint)
{
    return gAllocationsLeft-- > 0 ? std::malloc(size > 0 ? size : 1) : nullptr;
}
} // namespace

TEST(PolyMeshTest, NeighbouringTrianglesMergeIntoAConvexQuad)
{
    PolyMesh mesh;
    ASSERT_TRUE(build(squareOfTwoTriangles(10), 6, mesh));
    EXPECT_EQ(mesh.nverts, 4); // the shared corners became one vertex each
    EXPECT_EQ(mesh.npolys, 2);
    EXPECT_EQ(mesh.maxpolys, 2);
    ASSERT_EQ(polygonsOf(mesh).size(), 1u);
    EXPECT_EQ(polygonsOf(mesh)[0].size(), 4u);
    EXPECT_EQ(mesh.getPoly(1)[0], MeshNullIndex); // merged away

    PolyMesh triangles;
    ASSERT_TRUE(build(squareOfTwoTriangles(10), 3, triangles)); // nvp 3: no merging
    EXPECT_EQ(polygonsOf(triangles).size(), 2u);
}

TEST(PolyMeshTest, ConcaveUnionIsNotMerged)
{
    // (0,0) (10,0) (5,2) and (0,0) (5,2) (0,10)... share the edge (0,0)-(5,2);
    // their union has a reflex corner at (5,2).
    MeshInput input{{0, 0, 10, 0, 5, 2, 0, 10}, {0, 1, 2, 0, 2, 3}};
    PolyMesh mesh;
    ASSERT_TRUE(build(input, 6, mesh));
    EXPECT_EQ(polygonsOf(mesh).size(), 2u);
}

TEST(PolyMeshTest, MergesNeverExceedTheVertexLimit)
{
    // A fan of 6 triangles around (0,0) over a convex arc: everything could
    // merge into one 8-gon, but nvp caps it.
    MeshInput input{{0, 0, 100, 0, 140, 40, 160, 100, 140, 160, 100, 200, 40, 220, 0, 230}, {}};
    for (S32 k = 1; k < 7; k++)
        input.tris.insert(input.tris.end(), {0, k, k + 1});
    for (S32 nvp : {4, 5, 6, 8})
    {
        PolyMesh mesh;
        ASSERT_TRUE(build(input, nvp, mesh));
        size_t corners = 0;
        for (const std::vector<U16> &polygon : polygonsOf(mesh))
        {
            EXPECT_LE(S32(polygon.size()), nvp);
            corners += polygon.size() - 2; // triangles it covers
        }
        EXPECT_EQ(corners, 6u) << "nvp " << nvp;
    }
}

TEST(PolyMeshTest, TrianglesThatRepeatAVertexMakeNoRow)
{
    // The middle triangle repeats a corner once equal points are merged.
    MeshInput input{{0, 0, 10, 0, 10, 10, 0, 0, 5, 5, 0, 0, 0, 0, 10, 10, 0, 10},
                    {0, 1, 2, 3, 4, 5, 6, 7, 8}};
    PolyMesh mesh;
    ASSERT_TRUE(build(input, 3, mesh));
    EXPECT_EQ(mesh.nverts, 5);
    EXPECT_NE(mesh.getPoly(1)[0], MeshNullIndex); // the third triangle moved up
    EXPECT_EQ(mesh.getPoly(2)[0], MeshNullIndex); // and the trailing row stays empty
    EXPECT_EQ(polygonsOf(mesh).size(), 2u);
}

TEST(PolyMeshTest, FullCoordinateRangeMergesCorrectly)
{
    // Corner areas and squared edge lengths of this square are beyond 32 bits.
    PolyMesh mesh;
    ASSERT_TRUE(build(squareOfTwoTriangles(MeshMaxCoordinate), 6, mesh));
    std::vector<std::vector<U16>> polygons = polygonsOf(mesh);
    ASSERT_EQ(polygons.size(), 1u);
    for (U16 v : polygons[0])
    {
        EXPECT_TRUE(mesh.verts[v * 2] == 0 || mesh.verts[v * 2] == MeshMaxCoordinate);
        EXPECT_TRUE(mesh.verts[v * 2 + 1] == 0 || mesh.verts[v * 2 + 1] == MeshMaxCoordinate);
    }
}

TEST(PolyMeshTest, EmptyInputAndBadInput)
{
    PolyMesh mesh;
    EXPECT_TRUE(rcBuildPolyMesh(6, nullptr, 0, nullptr, 0, mesh));
    EXPECT_EQ(mesh.nverts, 0);
    EXPECT_EQ(mesh.npolys, 0);

    LogCapture log(LogError);
    MeshInput input = squareOfTwoTriangles(10);
    EXPECT_FALSE(build(input, 2, mesh));
    input.tris[4] = 6; // one past the last vertex
    EXPECT_FALSE(build(input, 6, mesh));
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(PolyMeshTest, OutOfMemoryIsLoggedAndReported)
{
    struct Case
    {
        S32 allocationsThatWork;
        const char *message;
    };
    const Case cases[] = {
        {0, "rcBuildPolyMesh: Out of memory 'mesh.verts' (6)."},
        {1, "rcBuildPolyMesh: Out of memory 'mesh.polys' (48)."},
        {2, "rcBuildPolyMesh: Out of memory 'mesh.adjacency' (48)."},
        {3, "rcBuildPolyMesh: Out of memory 'nextVert' (6)."},
        {4, "rcBuildPolyMesh: Out of memory 'firstVert' (4096)."},
        {5, "rcBuildPolyMesh: Out of memory 'indices' (6)."},
    };
    for (const Case &c : cases)
    {
        LogCapture log(LogError);
        setMeshAllocFunctions(failingAlloc, nullptr);
        gAllocationsLeft = c.allocationsThatWork;
        {
            PolyMesh mesh; // frees what was allocated, with the default free
            EXPECT_FALSE(build(squareOfTwoTriangles(10), 6, mesh));
        }
        setMeshAllocFunctions(nullptr, nullptr);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}
