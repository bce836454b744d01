/*
 * Builds a mesh of convex polygons from a triangle list. Input vertices are first de-duplicated
 * through a hash table, so that triangles touching at a place share vertex indices; the triangles
 * then become rows of nvp indices, padded with MeshNullIndex. When rows may hold more than three
 * vertices, neighbours are merged greedily across their longest shared edges, each merge folding
 * one row into another and emptying the first. All memory passes through a replaceable pair of
 * allocation functions: the mesh owns its result arrays, while the work arrays live only as long
 * as the build.
 */
#include "core/PolyMesh.h"

#include "core/Rect.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Vyn
{

namespace
{
constexpr S32 VertexBuckets = 4096; // hash buckets of the vertex de-duplication
constexpr U32 VertexBucketMask = VertexBuckets - 1;
constexpr U32 VertexHashX = 835;
constexpr U32 VertexHashY = 1983;
constexpr S32 TriangleVertices = 3;

void *defaultAlloc(size_t size, MeshAllocHint)
{
    // malloc(0) may return null, which callers would take for running out of memory. A replacement
    // allocator gets the size unchanged, and it can be 0 for a mesh without triangles.
    return std::malloc(size > 0 ? size : 1);
}
void defaultFree(void *pointer)
{
    std::free(pointer);
}

MeshAllocFunction gMeshAlloc = defaultAlloc;
MeshFreeFunction gMeshFree = defaultFree;

template <class T> T *allocArray(size_t count, MeshAllocHint hint)
{
    return static_cast<T *>(meshAlloc(count * sizeof(T), hint));
}

// Work buffers of one build, released however the build ends.
struct WorkBuffers
{
    S32 *nextVert = nullptr;
    S32 *firstVert = nullptr;
    S32 *indices = nullptr;

    ~WorkBuffers()
    {
        meshFree(nextVert);
        meshFree(firstVert);
        meshFree(indices);
    }
};

// A merge of polygon rows a < b worth value (the squared shared-edge length).
// 64 bits: squared lengths and corner areas of 16-bit coordinates overflow 32.
struct MergeCandidate
{
    S32 a;
    S32 b;
    S64 value;
};

// Sizes are worst cases: no duplicate vertices and no triangle dropped. After a failure the arrays
// already made stay with the mesh, which frees them in its destructor or at the next build.
bool allocMeshBuffers(S32 nvp, S32 nverts, S32 ntris, PolyMesh &mesh)
{
    mesh.verts = allocArray<U16>(size_t(nverts) * 2, MeshAllocHint::Permanent);
    if (!mesh.verts)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'mesh.verts' (%d).", nverts);
        return false;
    }
    // The row past the last triangle is the scratch space mergeRows works in.
    mesh.polys = allocArray<U16>(size_t(nvp) * (size_t(ntris) + 1), MeshAllocHint::Permanent);
    if (!mesh.polys)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'mesh.polys' (%d).", 4 * nvp * ntris);
        return false;
    }
    mesh.adjacency =
        allocArray<U8>(size_t(MeshAdjacencyBytesPerSlot) * nvp * ntris, MeshAllocHint::Permanent);
    if (!mesh.adjacency)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'mesh.adjacency' (%d).", 4 * nvp * ntris);
        return false;
    }
    return true;
}

bool allocWorkBuffers(S32 nverts, WorkBuffers &work)
{
    work.nextVert = allocArray<S32>(size_t(nverts), MeshAllocHint::Temporary);
    if (!work.nextVert)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'nextVert' (%d).", nverts);
        return false;
    }
    work.firstVert = allocArray<S32>(VertexBuckets, MeshAllocHint::Temporary);
    if (!work.firstVert)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'firstVert' (%d).", VertexBuckets);
        return false;
    }
    work.indices = allocArray<S32>(size_t(nverts), MeshAllocHint::Temporary);
    if (!work.indices)
    {
        logTyped(LogError, "rcBuildPolyMesh: Out of memory 'indices' (%d).", nverts);
        return false;
    }
    std::fill(work.nextVert, work.nextVert + nverts, 0);
    // -1 marks an empty bucket and also ends a chain, since 0 is a valid vertex index.
    std::fill(work.firstVert, work.firstVert + VertexBuckets, -1);
    return true;
}

// Returns the index of the vertex at (x, y), adding it if it is new. Vertices of a bucket form a
// linked list through nextVert, newest first, so a lookup compares only those with the same hash.
S32 addMeshVertex(U16 x, U16 y, PolyMesh &mesh, WorkBuffers &work)
{
    // Unsigned arithmetic wraps, so a negative difference still masks to a valid bucket: (1, 1)
    // gives 835 - 1983 = -1148, which is bucket 2948.
    U32 bucket = (VertexHashX * x - VertexHashY * y) & VertexBucketMask;
    for (S32 i = work.firstVert[bucket]; i != -1; i = work.nextVert[i])
    {
        const U16 *v = &mesh.verts[i * 2];
        if (v[0] == x && v[1] == y) return i;
    }

    S32 i = mesh.nverts++;
    mesh.verts[i * 2] = x;
    mesh.verts[i * 2 + 1] = y;
    work.nextVert[i] = work.firstVert[bucket];
    work.firstVert[bucket] = i;
    return i;
}

// The used indices must be packed at the front of the row; a full row has no null index to end it.
S32 countPolyVerts(const U16 *poly, S32 nvp)
{
    for (S32 i = 0; i < nvp; i++)
        if (poly[i] == MeshNullIndex) return i;
    return nvp;
}

// Twice the signed area of p, q, r: positive when they turn counter-clockwise.
S64 cornerArea(const U16 *verts, U16 p, U16 q, U16 r)
{
    const U16 *vp = &verts[p * 2], *vq = &verts[q * 2], *vr = &verts[r * 2];
    return S64(vq[0] - vp[0]) * (vr[1] - vp[1]) - S64(vr[0] - vp[0]) * (vq[1] - vp[1]);
}

// Squared length of the edge pa and pb share when their union stays convex,
// else -1. ea and eb get the shared edge's index in each polygon.
S64 getMergeValue(const U16 *pa, const U16 *pb, const U16 *verts, S32 nvp, S32 &ea, S32 &eb)
{
    S32 na = countPolyVerts(pa, nvp), nb = countPolyVerts(pb, nvp);
    // The two ends of the shared edge are counted in both polygons, so two triangles make 3 + 3 -
    // 2 = 4 vertices.
    if (na + nb - 2 > nvp) return -1;

    ea = eb = -1;
    for (S32 i = 0; i < na; i++)
    {
        // Ordering each edge's ends lets it match although neighbours with the same winding run
        // along it in opposite directions. Comparing indices is enough because equal positions
        // share one index.
        U16 a0 = std::min(pa[i], pa[(i + 1) % na]), a1 = std::max(pa[i], pa[(i + 1) % na]);
        for (S32 j = 0; j < nb; j++)
        {
            U16 b0 = std::min(pb[j], pb[(j + 1) % nb]), b1 = std::max(pb[j], pb[(j + 1) % nb]);
            if (a0 == b0 && a1 == b1)
            {
                ea = i;
                eb = j;
                break;
            }
        }
    }
    if (ea < 0) return -1;

    // Merging changes the corners only at the two ends of the shared edge, so just these are
    // tested. Each test takes the vertex before the edge in one polygon, the shared vertex, and
    // the one after the edge in the other. A negative area is a reflex corner; zero, a straight
    // line, is accepted. This relies on counter-clockwise winding.
    if (cornerArea(verts, pa[(ea + na - 1) % na], pa[ea], pb[(eb + 2) % nb]) < 0 ||
        cornerArea(verts, pb[(eb + nb - 1) % nb], pb[eb], pa[(ea + 2) % na]) < 0)
        return -1;

    const U16 *v0 = &verts[pa[ea] * 2], *v1 = &verts[pa[(ea + 1) % na] * 2];
    S64 dx = S64(v0[0]) - v1[0], dy = S64(v0[1]) - v1[1];
    return dx * dx + dy * dy;
}

// Joins pb into pa along the shared edge. Each loop starts just after that edge and leaves out its
// polygon's last vertex, which the other polygon supplies. With pa = 0 1 2, pb = 0 2 3, ea = 2 and
// eb = 0, the loops write 0 1 and then 2 3. The result must fit nvp, which getMergeValue checks
// beforehand.
void mergePolys(U16 *pa, const U16 *pb, S32 ea, S32 eb, U16 *scratch, S32 nvp)
{
    S32 na = countPolyVerts(pa, nvp), nb = countPolyVerts(pb, nvp);
    std::fill(scratch, scratch + nvp, MeshNullIndex);
    S32 n = 0;
    for (S32 i = 0; i < na - 1; i++)
        scratch[n++] = pa[(ea + 1 + i) % na];
    for (S32 i = 0; i < nb - 1; i++)
        scratch[n++] = pb[(eb + 1 + i) % nb];
    std::memcpy(pa, scratch, sizeof(U16) * size_t(nvp));
}

// Writes the triangles without repeated vertices into consecutive rows.
S32 fillTriangleRows(const S32 *tris, S32 ntris, const WorkBuffers &work, PolyMesh &mesh)
{
    // The fill covers the scratch row too, and leaves rows of skipped triangles empty at the end.
    std::fill(mesh.polys, mesh.polys + size_t(mesh.nvp) * (size_t(ntris) + 1), MeshNullIndex);
    S32 rows = 0;
    for (S32 i = 0; i < ntris; i++)
    {
        U16 a = U16(work.indices[tris[i * 3]]), b = U16(work.indices[tris[i * 3 + 1]]);
        U16 c = U16(work.indices[tris[i * 3 + 2]]);
        if (a == b || a == c || b == c) continue;
        U16 *row = &mesh.polys[size_t(rows) * mesh.nvp];
        row[0] = a;
        row[1] = b;
        row[2] = c;
        rows++;
    }
    return rows;
}

// Reads three slots unconditionally, so it suits only triangle rows that have not been merged or
// emptied.
Rect triangleBox(const PolyMesh &mesh, S32 row)
{
    const U16 *poly = mesh.getPoly(row);
    Rect box;
    for (S32 k = 0; k < TriangleVertices; k++)
    {
        const U16 *v = &mesh.verts[poly[k] * 2];
        Point p(v[0], v[1]);
        if (k == 0)
            box.set(p, p);
        else
            box.unionPoint(p);
    }
    return box;
}

// Every pair of triangle rows with touching boxes that could merge. Rows are
// swept in order of their left edge, which finds the same pairs as testing
// every pair but skips most of the boxes that lie apart.
std::vector<MergeCandidate> findMergeCandidates(const PolyMesh &mesh, S32 rows)
{
    std::vector<Rect> boxes;
    std::vector<S32> order;
    for (S32 i = 0; i < rows; i++)
    {
        boxes.push_back(triangleBox(mesh, i));
        order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](S32 l, S32 r) { return boxes[l].min.x < boxes[r].min.x; });

    std::vector<MergeCandidate> candidates;
    for (size_t i = 0; i < order.size(); i++)
    {
        const Rect &box = boxes[order[i]];
        for (size_t j = i + 1; j < order.size(); j++)
        {
            // Every later box starts at least as far right, so none of them can reach this one
            // either. The tolerance keeps boxes that only just touch.
            if (boxes[order[j]].min.x - Rect::IntersectTolerance > box.max.x) break;
            if (!box.intersectsOrBorders(boxes[order[j]])) continue;
            S32 a = std::min(order[i], order[j]), b = std::max(order[i], order[j]);
            S32 ea, eb;
            S64 value = getMergeValue(mesh.getPoly(a), mesh.getPoly(b), mesh.verts, mesh.nvp, ea, eb);
            if (value > 0) candidates.push_back({a, b, value});
        }
    }
    return candidates;
}

// Follows merges to the row that now holds the polygon: if mergedInto[5] is 3, row 5 went into row
// 2, and the walk ends there when mergedInto[2] is 0. Only rows that are still their own get
// linked, and never to themselves, so the chain cannot loop.
S32 resolveRow(const std::vector<S32> &mergedInto, S32 row)
{
    while (mergedInto[row] > 0)
        row = mergedInto[row] - 1;
    return row;
}

void mergeRows(PolyMesh &mesh, S32 rows, S32 ntris)
{
    std::vector<MergeCandidate> candidates = findMergeCandidates(mesh, rows);
    // Ascending order puts the longest edge at the back, where it can be popped cheaply.
    std::sort(candidates.begin(), candidates.end(),
              [](const MergeCandidate &l, const MergeCandidate &r) { return l.value < r.value; });

    std::vector<S32> mergedInto(size_t(rows), 0); // row it went into + 1; 0 while still its own
    U16 *scratch = &mesh.polys[size_t(ntris) * mesh.nvp];
    while (!candidates.empty())
    {
        MergeCandidate candidate = candidates.back();
        candidates.pop_back();
        S32 a = resolveRow(mergedInto, candidate.a), b = resolveRow(mergedInto, candidate.b);
        // Both rows may already be one polygon; merging it with itself would
        // empty it and make the row point at itself.
        if (a == b) continue;

        U16 *pa = &mesh.polys[size_t(a) * mesh.nvp];
        U16 *pb = &mesh.polys[size_t(b) * mesh.nvp];
        S32 ea, eb;
        // The rows may have grown since the candidate was found, so size, shared edge and
        // convexity are judged again, and ea and eb are found for the present rows. The order of
        // candidates still follows the original triangles.
        if (getMergeValue(pa, pb, mesh.verts, mesh.nvp, ea, eb) <= 0) continue;
        mergePolys(pa, pb, ea, eb, scratch, mesh.nvp);
        std::fill(pb, pb + mesh.nvp, MeshNullIndex);
        mergedInto[size_t(b)] = a + 1;
    }
}

bool indicesInRange(const S32 *tris, S32 ntris, S32 nverts)
{
    for (S32 i = 0; i < ntris * TriangleVertices; i++)
        if (tris[i] < 0 || tris[i] >= nverts) return false;
    return true;
}
} // namespace

// A null function restores the default for that half only, so the two should be set as a matching
// pair. Change them while no mesh holds buffers, because meshFree uses whichever function is
// current.
void setMeshAllocFunctions(MeshAllocFunction allocFunction, MeshFreeFunction freeFunction)
{
    gMeshAlloc = allocFunction ? allocFunction : defaultAlloc;
    gMeshFree = freeFunction ? freeFunction : defaultFree;
}

void *meshAlloc(size_t size, MeshAllocHint hint)
{
    return gMeshAlloc(size, hint);
}

void meshFree(void *pointer)
{
    if (pointer) gMeshFree(pointer);
}

PolyMesh::~PolyMesh()
{
    freeBuffers();
}

// Clearing the pointers allows repeated calls, such as a rebuild followed by the destructor. The
// counts are left as they were.
void PolyMesh::freeBuffers()
{
    meshFree(verts);
    meshFree(polys);
    meshFree(adjacency);
    verts = nullptr;
    polys = nullptr;
    adjacency = nullptr;
}

bool rcBuildPolyMesh(S32 nvp, const S32 *verts, S32 nverts, const S32 *tris, S32 ntris, PolyMesh &mesh)
{
    // The range check comes last because it needs a non-negative ntris. Rejected input leaves the
    // mesh's previous contents in place; a failed allocation further down does not.
    if (nvp < TriangleVertices || nverts < 0 || ntris < 0 || !indicesInRange(tris, ntris, nverts))
    {
        logTyped(LogError, "rcBuildPolyMesh: Invalid input (nvp %d, %d vertices, %d triangles).", nvp, nverts,
                 ntris);
        return false;
    }

    mesh.freeBuffers();
    if (!allocMeshBuffers(nvp, nverts, ntris, mesh)) return false;
    mesh.nverts = 0;
    mesh.npolys = 0;
    mesh.nvp = nvp;
    mesh.maxpolys = ntris;
    std::fill(mesh.verts, mesh.verts + size_t(nverts) * 2, U16(0));

    WorkBuffers work;
    if (!allocWorkBuffers(nverts, work)) return false;

    // Maps every input vertex to its de-duplicated index. Coordinates are cut to 16 bits, so they
    // must lie within 0 to 65535 to keep their value.
    for (S32 i = 0; i < nverts; i++)
        work.indices[i] = addMeshVertex(U16(verts[i * 2]), U16(verts[i * 2 + 1]), mesh, work);

    S32 rows = fillTriangleRows(tris, ntris, work, mesh);
    // With three slots per row no merge could fit, so the search is skipped.
    if (nvp > TriangleVertices) mergeRows(mesh, rows, ntris);

    // This counts input triangles, not surviving polygons: rows emptied by merging or left over
    // from degenerate triangles are included, and hold only MeshNullIndex.
    mesh.npolys = ntris;
    // Exceeding either limit is only logged; the build still returns true.
    if (mesh.nverts > MeshMaxVertices)
        logTyped(
            LogError,
            "rcMergePolyMeshes: The resulting mesh has too many vertices %d (max %d). Data can be corrupted.",
            mesh.nverts, MeshMaxVertices);
    if (mesh.npolys > MeshMaxVertices)
        logTyped(
            LogError,
            "rcMergePolyMeshes: The resulting mesh has too many polygons %d (max %d). Data can be corrupted.",
            mesh.npolys, MeshMaxVertices);
    return true;
}

} // namespace Vyn
