// Polygon tests, measures and the ear-clipping triangulation that the shapes
// and the spatial database need. A polygon is an implicitly closed list of
// points; a triangle list holds three points per triangle. Allocation-free
// except for the triangulation's index list; main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

// Crossing of segment p1-p2 with segment p3-p4, ends included. False for
// parallel segments (t untouched); otherwise t is the parameter along p1-p2
// and the result tells whether both parameters lie in [0, 1]. Collinear
// overlapping segments never cross.
bool segmentsIntersect(const Point &p1, const Point &p2, const Point &p3, const Point &p4, F32 &t);

// True when P lies in triangle A, B, C with edges and corners included (the
// three cross products are all at least 0, so ABC must run counter-clockwise).
bool isInsideTriangle(F32 ax, F32 ay, F32 bx, F32 by, F32 cx, F32 cy, F32 px, F32 py);

// Signed area; positive when the polygon runs counter-clockwise (y up).
F32 polygonArea(const Vector<Point> &polygon);

// True for clockwise winding (y up) and for an empty list.
bool isWoundClockwise(const Vector<Point> &polygon);

// Area-weighted centroid; (0, 0) for an empty list. A polygon without area
// (collinear or repeated vertices) gets the mean of its vertices, so no NaN
// reaches positions, extents or the network.
Point findCentroid(const Vector<Point> &polygon);

// Direction (radians) of the longest edge, preferring the flattest of edges of
// about equal length, turned so text along it is never upside down. 0 for
// fewer than 2 vertices.
F32 computeLabelAngle(const Vector<Point> &polygon);

// First crossing of start-end with the outline (closed) or with the segment
// list taken in pairs (open). On a hit, t is the parameter along start-end
// and normal the hit edge's normal, not normalised; an earlier edge wins a tie.
bool polygonSegmentIntersect(const Point *points, S32 count, bool closed, const Point &start,
                             const Point &end, F32 &t, Point &normal);

// First contact of start-end with the circle; t = 0 when start is inside or on it.
bool circleSegmentIntersect(const Point &centre, F32 radius, const Point &start, const Point &end, F32 &t);

// Ear clipping. The output is cleared and receives counter-clockwise
// triangles. False for fewer than 3 points and for polygons that are not
// simple or are degenerate (the output then holds the triangles found so far).
bool triangulatePolygon(const Vector<Point> &polygon, Vector<Point> &triangles);

} // namespace Vyn
