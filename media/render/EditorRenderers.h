// The level editor's marks: polygon outlines with their vertex markers,
// numbered and plain vertex squares, the arrow of line items, the range
// squares of spawns and spy bugs, and the grid.
//
// Immediate drawing; sizes given in pixels are divided by the editor scale
// so that they stay the same on screen. The grid is drawn in canvas units.
// Matrices pushed are popped and the line width is left at the default.
// Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

using namespace TNL;

// Vertex marker styles: 0 to 3 hollow, 4 and above filled.
constexpr S32 VertexStylePlain = 0;     // magenta
constexpr S32 VertexStyleLit = 1;       // white
constexpr S32 VertexStyleSelected = 2;  // yellow
constexpr S32 VertexStyleInactive = 3;  // red
constexpr S32 VertexStyleFirstFilled = 4;
constexpr S32 UnnumberedVertex = -1;
constexpr F32 EditorRangeHalfSize = 800;
constexpr F32 SpyBugRangeHalfSize = 300;

// What the vertex markers read of an editor object; the object classes
// answer it.
class EditorVertexSource
{
  public:
    virtual ~EditorVertexSource() = default;
    virtual S32 getVertexCount() const = 0;
    virtual Point getVertex(S32 index) const = 0;
    virtual bool isVertexSelected(S32 index) const = 0;
    virtual bool anyVertexSelected() const = 0;
    virtual bool isSelected() const = 0;
    virtual bool isLitUp() const = 0;
    virtual bool isVertexLitUp(S32 index) const = 0;
};

// The outline as a loop (in the colour, when given), then the markers.
void renderPolygonEditor(const EditorVertexSource &object, const Vector<Point> &outline, const Color *color,
                         F32 scale, bool highlight);
// number UnnumberedVertex draws no number.
void renderVertex(S32 style, const Point &pos, S32 number, F32 scale, F32 alpha = 1);
void renderSmallVertex(F32 scale, const Point &pos, bool highlight);
void renderVertexMarkers(const EditorVertexSource &object, bool highlight, F32 scale);
void renderEditorArrow(const Point &from, const Point &to, const Color &color, bool selected, bool lit);
void renderEditorRange(const Point &pos, const Color &color, F32 scale);
void renderSpyBugRangeSquare(const Point &pos, const Color &teamColor, F32 scale);
// viewOffset places the grid lines, origin the axes (both in canvas
// units); fine adds a grid a tenth of the step. A step below one canvas
// unit is not drawn.
void renderGrid(F32 scale, const Point &viewOffset, const Point &origin, F32 gridSize, bool bright, bool fine);

} // namespace Vyn
