// Drawing walls: their fill, their merged edges, and the editor's view of
// the wall segments with selection, dragging and vertex squares.
//
// Immediate drawing at world coordinates; the matrices pushed are popped
// and the line width is left at the default. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

using namespace TNL;

// One wall segment of the editor's wall model: its fill triangles and
// whether its wall is selected (selected segments follow a drag).
struct EditorWallFill
{
    const Vector<Point> *triangles = nullptr; // three points a triangle; not owned
    bool selected = false;
};

// At alpha 1: triangles, or one fan when triangles is false.
void renderWallFill(const Vector<Point> &points, const Color &color, bool triangles);
void renderWallFill(const Vector<Point> &points, const Color &color, bool triangles, const Point &offset);
// Point pairs as separate segments.
void drawLineSegments(const Vector<Point> &points, const Color &color, F32 alpha);
void drawLineSegments(const Vector<Point> &points, const Color &color, F32 alpha, const Point &offset);

// selectedOnly draws the selected segments and edges moved by the drag
// offset (the editor draws them over the rest). Otherwise, while a drag
// offset is set, the dragged segments leave a dark print where they were,
// the others are filled, and every edge is drawn. showVertices marks every
// edge point with a small square.
void renderEditorWalls(const Vector<EditorWallFill> &segments, const Vector<Point> &edgePoints,
                       const Vector<Point> &selectedEdgePoints, const Color &outlineColor,
                       const Color &fillColor, F32 scale, bool highlight, bool selectedOnly,
                       const Point &dragOffset, bool showVertices, F32 alpha);

} // namespace Vyn
