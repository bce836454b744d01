// Merging of a triangle list into convex polygons, the mesh that the robots'
// navigation zones and the script polygon functions are built from. Pure
// 2-D integer geometry on 16-bit vertices; stateless apart from the
// allocation hooks; main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include <cstddef>

namespace Vyn
{

using namespace TNL;

inline constexpr U16 MeshNullIndex = 0xffff;    // unused polygon slot
inline constexpr S32 MeshMaxCoordinate = 65534; // vertex coordinates lie in 0..MeshMaxCoordinate
inline constexpr S32 MeshMaxVertices = 65535;   // above this, 16-bit indices no longer reach every vertex
inline constexpr S32 MeshAdjacencyBytesPerSlot = 8;

// What an allocation is for; the default allocator ignores it.
enum class MeshAllocHint
{
    Permanent, // a buffer of the mesh
    Temporary, // a work buffer freed before rcBuildPolyMesh returns
};

using MeshAllocFunction = void *(*)(size_t size, MeshAllocHint hint);
using MeshFreeFunction = void (*)(void *pointer);

// All mesh buffers come from this process-wide pair (by default the C heap).
// Passing null restores the default of that function.
void setMeshAllocFunctions(MeshAllocFunction allocFunction, MeshFreeFunction freeFunction);
void *meshAlloc(size_t size, MeshAllocHint hint);
void meshFree(void *pointer); // nothing for null

// The result of rcBuildPolyMesh. The owner frees the buffers (the destructor
// does; so does a later build into the same mesh).
struct PolyMesh
{
    U16 *verts = nullptr;    // x, y per vertex
    U16 *polys = nullptr;    // (maxpolys + 1) rows of nvp vertex indices; the last row is scratch
    U8 *adjacency = nullptr; // MeshAdjacencyBytesPerSlot per polygon slot; allocated, never filled
    S32 nverts = 0;          // distinct vertices
    S32 npolys = 0;          // rows to read: merged-away and unused rows start with MeshNullIndex
    S32 maxpolys = 0;        // input triangle count
    S32 nvp = 0;             // largest vertex count of a polygon
    S32 offsetX = 0;         // set by the caller, unused here: the caller subtracts
    S32 offsetY = 0;         // them from vertex coordinates to get back to world units

    PolyMesh() = default;
    ~PolyMesh();
    PolyMesh(const PolyMesh &) = delete;
    PolyMesh &operator=(const PolyMesh &) = delete;

    void freeBuffers();
    const U16 *getPoly(S32 row) const { return polys + row * nvp; }
};

// Merges equal vertices and then neighbouring triangles into convex polygons
// of at most nvp vertices (no merge for nvp 3), longest shared edges first.
// verts: 2 * nverts integers, expected in 0..MeshMaxCoordinate (stored as 16
// bits); tris: 3 * ntris indices into verts. Triangles are expected
// counter-clockwise (y up); triangles that repeat a vertex are dropped.
// False, logged under LogError, when a buffer cannot be allocated, nvp is
// below 3 or an index is out of range; buffers already made stay in the mesh.
// Meshes with more than MeshMaxVertices vertices or polygons are logged as
// possibly corrupt, and the result is still true.
bool rcBuildPolyMesh(S32 nvp, const S32 *verts, S32 nverts, const S32 *tris, S32 ntris, PolyMesh &mesh);

} // namespace Vyn
