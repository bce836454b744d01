// Union, clipping and offsetting of polygons through the Clipper library.
// Clipper works on integers: each coordinate is scaled by ClipperScale and
// truncated toward zero on the way in, and scaled back by ClipperInverseScale
// on the way out; polygon and point order are kept. Coordinates beyond the
// clipper's range (and NaN) make the clipper refuse the input, which the
// operations below report as their failure. The clipper allocates freely:
// these run when walls or items change, not per frame.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

#include <clipper.hpp>

namespace Vyn
{

inline constexpr F64 ClipperScale = 1000;               // clipper units per level unit
inline constexpr F64 ClipperInverseScale = F64(0.001f); // single-precision 0.001, widened

// Clip operations, as the clipper numbers them (scripts pass them unchanged).
inline constexpr S32 ClipIntersection = ClipperLib::ctIntersection;
inline constexpr S32 ClipUnion = ClipperLib::ctUnion;
inline constexpr S32 ClipDifference = ClipperLib::ctDifference;
inline constexpr S32 ClipXor = ClipperLib::ctXor;

ClipperLib::cInt toClipperCoordinate(F32 value);
ClipperLib::Paths toClipperPolygons(const Vector<Vector<Point>> &polygons);
ClipperLib::Paths toClipperPolygons(const Vector<const Vector<Point> *> &polygons);
Point fromClipperPoint(const ClipperLib::IntPoint &point);
Vector<Point> fromClipperPolygon(const ClipperLib::Path &path);
Vector<Vector<Point>> fromClipperPolygons(const ClipperLib::Paths &paths);

// Union with the non-zero fill rule. On success the output is replaced by
// the merged outlines. A refused polygon is logged and ends the adding; the
// union goes on with the polygons before it. Nothing of any area to unite
// gives an empty result (the clipper alone would report a failure).
bool unionPolygons(const Vector<const Vector<Point> *> &polygons, Vector<Vector<Point>> &output);

// The same into a polygon tree: outer contours with their holes as children.
bool unionPolygonsToTree(const Vector<Vector<Point>> &polygons, ClipperLib::PolyTree &tree);

// Subject <operation> clip with the non-zero fill rule into the tree; an
// empty clip list is not added, and nothing of any area gives an empty tree.
// False when the clipper refuses the input (logged) or the operation is not
// one of the four clip operations.
bool clipPolygonsToTree(S32 operation, const Vector<Vector<Point>> &subject,
                        const Vector<Vector<Point>> &clip, ClipperLib::PolyTree &tree);

// Grows (or for a negative distance shrinks) the polygons by distance level
// units with square corners, whatever their winding; the output is replaced
// by the result, which is empty when the clipper refuses the input.
void offsetPolygons(const Vector<const Vector<Point> *> &polygons, Vector<Vector<Point>> &output,
                    F32 distance);

// The first polygon of offsetPolygons of the one polygon; the output is left
// unchanged when the offset is empty.
void offsetPolygon(const Vector<Point> &polygon, Vector<Point> &output, F32 distance);

} // namespace Vyn
