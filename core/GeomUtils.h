// Polygon tests and measures, and the ear-clipping triangulation that fills
// every drawn polygon. A polygon is an implicitly closed list of points; a
// segment list takes its points in pairs (an odd last point is ignored); a
// triangle list holds three points per triangle. Functions that read a first
// vertex need a non-empty list. Everything is allocation-free except the
// triangulation's index list, linear in the vertex count unless stated, and
// meant for the main thread.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

// ---- Containment ----

// Winding-number test; either winding works, horizontal edges never count,
// and an edge whose side value lies strictly between -1 and 1 is not counted.
// False for a count of 0.
bool polygonContainsPoint(const Point *vertices, S32 count, const Point &point);
// The same over pointers to (x, y) pairs in double precision.
bool polygonContainsPoint(const F64 *const *vertices, S32 count, F64 x, F64 y);

// Strict barycentric test: points on an edge are outside.
bool pointInTriangle(const Point &p, const Point &a, const Point &b, const Point &c);
bool triangleListContainsPoint(const Vector<Point> &triangles, const Point &point);

// True when P lies in triangle A, B, C with edges and corners included (the
// three cross products are all at least 0, so ABC must run counter-clockwise).
bool isInsideTriangle(F32 ax, F32 ay, F32 bx, F32 by, F32 cx, F32 cy, F32 px, F32 py);

// ---- Segments and outlines ----

// Crossing of segment p1-p2 with segment p3-p4, ends included. False for
// parallel segments (t untouched); otherwise t is the parameter along p1-p2
// and the result tells whether both parameters lie in [0, 1]. Collinear
// overlapping segments never cross.
bool segmentsIntersect(const Point &p1, const Point &p2, const Point &p3, const Point &p4, F32 &t);
// The same test; on success the crossing point is written.
bool segmentIntersectionPoint(const Point &p1, const Point &p2, const Point &p3, const Point &p4,
                              Point &crossing);

// Projection of P on segment a-b, written only when it falls strictly inside.
bool projectPointOnSegment(const Point &p, const Point &a, const Point &b, Point &projection);

// An edge of the (non-empty) polygon crosses p1-p2, or the polygon contains p1.
bool polygonIntersectsSegment(const Vector<Point> &polygon, const Point &p1, const Point &p2);
// An edge pair crosses, or either (non-empty) polygon contains the other's first vertex.
bool polygonsIntersect(const Vector<Point> &a, const Vector<Point> &b);

// First crossing of start-end with the outline (closed) or with the segment
// list taken in pairs (open). On a hit, t is the parameter along start-end
// and normal the hit edge's normal, not normalised; an earlier edge wins a tie.
bool polygonSegmentIntersect(const Point *points, S32 count, bool closed, const Point &start,
                             const Point &end, F32 &t, Point &normal);

// First contact of start-end with the circle; t = 0 when start is inside or on it.
bool circleSegmentIntersect(const Point &centre, F32 radius, const Point &start, const Point &end, F32 &t);

// ---- Closest points and collision ----

// P itself when the polygon contains it; otherwise the nearest vertex or edge
// projection within maxDistSquared (a later candidate wins a tie). With a
// direction, only candidates ahead of P along it count.
bool findClosestPointOnPolygon(const Point *vertices, S32 count, const Point &p, F32 maxDistSquared,
                               Point &closest, const Point *direction = nullptr);

// Earliest contact (t in [0, 1]) of a circle moving from centre by t * velocity
// with the polygon's vertices and edges; only contacts it moves towards count.
bool polygonSweptCircleIntersect(const Point *vertices, S32 count, const Point &centre, const Point &velocity,
                                 F32 radiusSquared, Point &contact, F32 &t);

// Overlap now (t = 0) or the swept contact of the circle with the polygon.
bool polygonCircleCollision(const Point *vertices, S32 count, const Point &centre, const Point &velocity,
                            F32 radius, Point &contact, F32 &t);

bool circlesOverlap(const Point &centre1, F32 radius1, const Point &centre2, F32 radius2);

// ---- Shared borders of navigation zones ----

// P lies within sqrt(distSquared) of an end, or of its projection inside a-b.
bool pointNearSegment(const Point &p, const Point &a, const Point &b, F32 distSquared);

// The stretch two nearly collinear segments have in common, as two distinct
// points within sqrt(distSquared) of the other segment.
bool segmentsShareStretch(const Point &a1, const Point &a2, const Point &b1, const Point &b2, Point &start,
                          Point &end, F32 distSquared);

// First edge pair (edges of A outer, of B inner, closing edges last) sharing a
// stretch; false unless both polygons have at least 3 vertices. Quadratic.
bool polygonsShareEdge(const Vector<Point> &a, const Vector<Point> &b, F32 distSquared, Point &start,
                       Point &end);

// ---- Measures ----

// Signed area; positive when the polygon runs counter-clockwise (y up).
F32 polygonArea(const Vector<Point> &polygon);

// True for clockwise winding (y up) and for an empty list.
bool isWoundClockwise(const Vector<Point> &polygon);

// Area-weighted centroid; (0, 0) for an empty list. A polygon of (near) zero
// area (collinear or repeated vertices) gets the mean of its vertices, so no
// NaN reaches positions, extents or the network.
Point findCentroid(const Vector<Point> &polygon);

// Direction (radians) of the longest edge, preferring the flattest of edges of
// about equal length, turned so text along it is never upside down. 0 for
// fewer than 2 vertices.
F32 computeLabelAngle(const Vector<Point> &polygon);

// (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x).
F32 triangleOrientation(const Point &a, const Point &b, const Point &c);
F64 triangleOrientation(F64 ax, F64 ay, F64 bx, F64 by, F64 cx, F64 cy);

// Parallel and on one line, within CollinearTolerance.
bool segmentsCollinear(const Point &p1, const Point &p2, const Point &p3, const Point &p4);
inline constexpr F32 CollinearTolerance = 1e-7f; // absolute cross product

// The point on a-b at the given distance before b.
Point pointBeforeEnd(const Point &a, const Point &b, F32 distance);

// Index of the list point nearest to p (the first of equals); -1 when empty.
S32 findClosestPointIndex(const Vector<Point> &points, const Point &p);

// ---- Ear clipping ----

// The output is cleared and receives counter-clockwise triangles. False for
// fewer than 3 points and for polygons that are not simple or are degenerate
// (the output then holds the triangles found so far). Quadratic to cubic in
// the vertex count.
bool triangulatePolygon(const Vector<Point> &polygon, Vector<Point> &triangles);

} // namespace Vyn
