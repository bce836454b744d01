#include "core/ConstrainedTriangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <utility>

namespace Vyn
{

namespace
{
struct FaceInfo
{
    S32 nesting = -1; // rings crossed from outside; -1 until reached
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using InfoFaceBase = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, InfoFaceBase>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Exact predicates let crossing rings be split instead of refused; the plus
// layer counts how many ring edges lie on each triangulation edge.
using Delaunay =
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;
using Triangulation = CGAL::Constrained_triangulation_plus_2<Delaunay>;
using FaceHandle = Triangulation::Face_handle;
using VertexHandle = Triangulation::Vertex_handle;

bool allFinite(const TriangulatorRing &ring)
{
    for (const TriangulatorPoint &p : ring)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Every edge is its own constraint, so an edge that two rings (or one ring
// twice) run along counts twice when crossing it.
void insertRing(Triangulation &triangulation, const TriangulatorRing &ring)
{
    std::vector<VertexHandle> vertices;
    vertices.reserve(ring.size());
    for (const TriangulatorPoint &p : ring)
        vertices.push_back(triangulation.insert(Kernel::Point_2(p.x, p.y)));

    for (size_t i = 0; i < vertices.size(); i++)
    {
        VertexHandle a = vertices[i];
        VertexHandle b = vertices[(i + 1) % vertices.size()];
        if (a != b) triangulation.insert_constraint(a, b);
    }
}

S32 ringsOnEdge(const Triangulation &triangulation, FaceHandle face, int edge)
{
    return S32(triangulation.number_of_enclosing_constraints(face->vertex(Triangulation::cw(edge)),
                                                             face->vertex(Triangulation::ccw(edge))));
}

// Flood fill from the infinite face: crossing a constrained edge adds the
// number of ring edges on it. Only the parity is used, and the parity of
// crossings between two faces does not depend on the path, so the fill order
// does not matter.
void markNesting(Triangulation &triangulation)
{
    for (FaceHandle face : triangulation.all_face_handles())
        face->info().nesting = -1;

    std::deque<std::pair<FaceHandle, S32>> seeds{{triangulation.infinite_face(), 0}};
    std::deque<FaceHandle> region;
    while (!seeds.empty())
    {
        auto [seed, nesting] = seeds.front();
        seeds.pop_front();
        if (seed->info().nesting != -1) continue;
        seed->info().nesting = nesting;
        region.push_back(seed);

        while (!region.empty())
        {
            FaceHandle face = region.front();
            region.pop_front();
            for (int i = 0; i < 3; i++)
            {
                FaceHandle neighbour = face->neighbor(i);
                if (neighbour->info().nesting != -1) continue;
                if (triangulation.is_constrained(Triangulation::Edge(face, i)))
                    seeds.emplace_back(neighbour, nesting + ringsOnEdge(triangulation, face, i));
                else
                {
                    neighbour->info().nesting = nesting;
                    region.push_back(neighbour);
                }
            }
        }
    }
}

void appendCoveredTriangles(const Triangulation &triangulation, std::vector<TriangulatorPoint> &triangles)
{
    for (FaceHandle face : triangulation.finite_face_handles())
    {
        if (face->info().nesting % 2 == 0) continue;
        for (int k = 0; k < 3; k++)
        {
            const Kernel::Point_2 &p = face->vertex(k)->point();
            triangles.push_back({p.x(), p.y()});
        }
    }
}
} // namespace

bool triangulateOutlineWithHoles(const TriangulatorRing &outline, const std::vector<TriangulatorRing> &holes,
                                 std::vector<TriangulatorPoint> &triangles)
{
    if (!allFinite(outline)) return false;
    for (const TriangulatorRing &hole : holes)
        if (!allFinite(hole)) return false;

    size_t startSize = triangles.size();
    try
    {
        Triangulation triangulation;
        insertRing(triangulation, outline);
        for (const TriangulatorRing &hole : holes)
            insertRing(triangulation, hole);
        if (triangulation.dimension() < 2) return true; // all points on one line: nothing to cover

        markNesting(triangulation);
        appendCoveredTriangles(triangulation, triangles);
        return true;
    }
    catch (...)
    {
        // The triangulator's own failures (and running out of memory) end
        // here: the caller sees a refused triangulation, never the exception.
        triangles.resize(startSize);
        return false;
    }
}

} // namespace Vyn
