// From polygon sets with holes to triangles and on to convex polygons: the
// free space of a level for the robots' navigation zones, and the polygon
// functions that scripts call. Triangles come from the constrained Delaunay
// triangulator, convex polygons from merging them in a PolyMesh. Main thread
// only; allocates freely.
#pragma once

#include "core/Point.h"
#include "core/PolyMesh.h"
#include "core/Rect.h"
#include "tnl/tnlVector.h"

#include <clipper.hpp>

namespace Vyn
{

inline constexpr S32 ScriptPolygonMaxVertices = 255; // nvp when merging for scripts
inline constexpr S32 MeshMaxTrianglePoints = 65535;  // 16-bit vertex indices

// Appends triangles (three counter-clockwise points each) for the nodes of
// the tree: the root, whose contour is the bounds rectangle and which counts
// as a hole, and every node below it, each minus its child contours. Holes
// are triangulated unless skipHoles, outer contours unless skipOuter. True
// when at least one point was appended; a refused triangulation gives false
// and leaves the output as it was.
bool triangulatePolyTree(Vector<Point> &triangles, const Rect &bounds, const ClipperLib::PolyTree &tree,
                         bool skipOuter, bool skipHoles);

// Puts the triangle list into the mesh (offsets set by the caller) and merges
// it into polygons of at most nvp vertices. False for more than
// MeshMaxTrianglePoints points, for a point that is not finite or that lands
// outside 0..MeshMaxCoordinate once rounded and offset, and when the mesh
// builder fails.
bool buildPolyMeshFromTriangles(const Vector<Point> &triangles, PolyMesh &mesh, S32 nvp);

// Sets the mesh offsets so that every rounded point of the list lands in the
// mesh's coordinate range. False when the list spans more than that range.
bool setMeshOffsetsFor(const Vector<Point> &points, PolyMesh &mesh);

// The output is replaced by one polygon per non-empty mesh row, in level
// units (the offsets taken off again).
void polyMeshToPolygons(const PolyMesh &mesh, Vector<Vector<Point>> &output);

// One 3-point polygon per triangle; the output is left untouched when the
// point count is not a multiple of 3.
void trianglesToPolygons(const Vector<Point> &triangles, Vector<Vector<Point>> &output);

// Merges the 3-point polygons of the list (others are ignored) into convex
// polygons of at most ScriptPolygonMaxVertices vertices.
bool mergeTrianglesToConvexPolygons(const Vector<Vector<Point>> &triangles, Vector<Vector<Point>> &output);

// Clips subject by clip (a ClipperLib operation). A result without holes is
// returned as its outlines; a result with holes as triangles, merged into
// convex polygons when merge is set.
bool clipPolygonsToPolygons(S32 operation, const Vector<Vector<Point>> &subject,
                            const Vector<Vector<Point>> &clip, Vector<Vector<Point>> &output, bool merge);

// Triangles (3-point polygons) covering the union of the polygons, which may
// cross themselves. False when nothing could be triangulated.
bool triangulatePolygons(const Vector<Vector<Point>> &polygons, Vector<Vector<Point>> &output);

// Appends the simple pieces of the polygon, split at its first self-crossing
// and then recursively; nothing for fewer than 3 points. Quadratic per
// split: meant for the few polygons a script passes.
void splitSelfIntersectingPolygon(const Vector<Point> &polygon, Vector<Vector<Point>> &output);
void splitSelfIntersectingPolygons(const Vector<Vector<Point>> &polygons, Vector<Vector<Point>> &output);

// The points from start to end, both included, walking forward and wrapping;
// the whole polygon when both indices are equal modulo its size.
Vector<Point> extractRingSection(const Vector<Point> &polygon, S32 start, S32 end);

// Any node below the root is a hole.
bool polyTreeHasHoles(const ClipperLib::PolyTree &tree);

} // namespace Vyn
