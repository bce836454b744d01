// Constrained Delaunay triangulation of an outline with holes. Kept behind
// this one function so that the triangulation library's heavy headers are
// compiled in a single source.
#pragma once

#include "tnl/tnlTypes.h"

#include <vector>

namespace Vyn
{

using namespace TNL;

struct TriangulatorPoint
{
    F64 x = 0;
    F64 y = 0;
};

// An implicitly closed ring of points in either winding.
using TriangulatorRing = std::vector<TriangulatorPoint>;

// Appends to triangles, three corners each and counter-clockwise (y up), the
// triangles that cover the outline minus its holes. Holes are expected inside
// the outline and apart from each other; where rings overlap anyway, a region
// counts as covered when an odd number of rings encloses it. Repeated points
// and rings of no area are accepted (they add no triangles). False, with
// triangles unchanged, when a coordinate is not finite or the triangulator
// refuses the input.
bool triangulateOutlineWithHoles(const TriangulatorRing &outline, const std::vector<TriangulatorRing> &holes,
                                 std::vector<TriangulatorPoint> &triangles);

} // namespace Vyn
