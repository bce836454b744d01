// Point-list operations on polygons and wall centre lines: edge lists, wall
// segment outlines and end points, centre-line clean-up and circle points.
// Polygons, segment lists and triangle lists as in core/GeomUtils.h.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

// Resized to two points per vertex and filled polygon by polygon with the
// pairs (vertex i, vertex i + 1), each closing pair last; a one-vertex
// polygon gives (vertex 0, vertex 0).
void polygonsToEdgePairs(const Vector<Vector<Point>> &polygons, Vector<Point> &edges);

// Cleared and filled with (previous vertex, vertex i), so the closing pair
// (last vertex, vertex 0) comes first.
void polygonToEdgePairs(const Vector<Point> &polygon, Vector<Point> &edges);

// The four corners of a wall segment of the given width: start + n, end + n,
// end - n, start - n with n the normal of half the width ((width / 2, 0) for
// a zero-length segment). The output is cleared first.
void buildWallSegmentOutline(const Point &start, const Point &end, F32 width, Vector<Point> &outline);

// Two points per segment of the centre line, each segment lengthened at its
// joints so that neighbouring segments of the given width meet without a gap
// (sharp turns get short extensions); the open ends of a line whose last point
// differs from its first are not lengthened. Cleared first; nothing for fewer
// than 2 points.
void computeWallSegmentEndPoints(const Vector<Point> &centreLine, F32 width, Vector<Point> &endPoints);

// Removes repeated points (the last point is never compared with its
// predecessor) and then interior points where the line goes straight on
// (equal direction angles; a joint that turns back stays).
void removeCollinearPoints(Vector<Point> &points);

// (x0, y0), (x1, y1), ... from a flat list, an odd last value ignored, then
// cleaned with removeCollinearPoints.
Vector<Point> pointsFromCoordinates(const Vector<F32> &coordinates);

// Appends count points centre + radius * (cos a, sin a), a running from
// startAngle in steps of 2 pi / count (radians).
void generatePointsOnCircle(const Point &centre, S32 count, F32 radius, F32 startAngle,
                            Vector<Point> &points);
Vector<Point> generatePointsOnCircle(const Point &centre, F32 radius, S32 count, F32 startAngle);

} // namespace Vyn
