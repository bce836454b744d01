// The client's drawing toolkit: thin wrappers over single OpenGL calls and
// the geometric primitives every renderer is built from. Drawing is
// immediate, in the current model-view transform (canvas or world units, y
// down). Each function that takes a colour sets it and leaves it set; a
// function that pushes a matrix pops it; one that changes the line width sets
// the program's default width (gDefaultLineWidth, 2 unless the line-width
// command changed it) back before it returns.
//
// Arcs, filled arcs, sectors and polygons build their points in fixed
// process-wide buffers: an arc spans at most one full turn of circle steps
// and a polygon has at most 32 sides; anything beyond is cut there.
//
// Main thread only, with a current OpenGL context; the shared buffers make
// every function non-reentrant.
#pragma once

#include "config/IniSettings.h"
#include "core/Color.h"
#include "core/MathUtils.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <vector>

namespace Vyn
{

using namespace TNL;

// ---- Constants ----

constexpr S32 CirclePointCount = 32;
constexpr F32 CircleStep = FloatTau / CirclePointCount;
constexpr F32 RadiansToDegrees = 57.29578f;
constexpr F32 DegreesToRadians = 0.017453293f;

constexpr F32 DefaultLineWidth = 2; // the width the program starts with
// The renderer's other widths start at 3, 4 and 1 and follow the line-width
// setting and command (1.5, 2 and 0.5 times the default width), as the
// default width itself does.
inline const F32 &WideLineWidth = gLineWidth3;
inline const F32 &ExtraWideLineWidth = gLineWidth4;
inline const F32 &ThinLineWidth = gLineWidth1;

// Point capacity of the primitive buffers.
constexpr S32 ArcPointCapacity = CirclePointCount + 1;       // steps plus the exact end
constexpr S32 FilledArcPointCapacity = CirclePointCount + 2; // and the centre
constexpr S32 PolygonPointCapacity = CirclePointCount;
constexpr S32 SectorPointCapacity = CirclePointCount;

constexpr S32 HealthBarTickCount = 14;
constexpr F32 ArrowHeadFraction = 0.39f; // of the arrow's size, in both axes

// Sets the line width back to the program's default width.
void restoreDefaultLineWidth();

// ---- OpenGL wrappers ----

void glColor(const Color &color, F32 alpha = 1);
void glColor(const Color *color, F32 alpha = 1); // null sets nothing
void glColor(F32 grey, F32 alpha = 1);
void glColor(S32 r, F32 g, S32 b); // alpha 1

void glScale(F32 scale); // (scale, scale, 1)
void glTranslate(const Point &offset);
void glTranslate(S32 x, S32 y, S32 z);
void glTranslate(F32 x, F32 y, S32 z);

// Source alpha, one minus source alpha.
void setAlphaBlending();

// count vertices of two components (x, y) each, drawn with the OpenGL
// primitive mode (GL_LINE_STRIP and so on).
void drawVertexArray(const S8 *vertices, S32 count, U32 mode);
void drawVertexArray(const S16 *vertices, S32 count, U32 mode);
void drawVertexArray(const F32 *vertices, S32 count, U32 mode);
// The same with four colour components (r, g, b, a) per vertex.
void drawColorVertexArray(const F32 *vertices, const F32 *colors, S32 count, U32 mode);

// Lines of several colours gathered to go out in one draw, with the pixels
// of drawing each strip, loop and segment list as it was added, in order:
// a strip or loop goes in as its segments. draw() leaves the last colour
// set current, as drawing them one by one would. Reused, it allocates
// nothing once it has held its largest batch.
class LineBatch
{
  public:
    void setColor(const Color &color, F32 alpha = 1);
    void addStrip(const Point *points, S32 count);
    void addLoop(const Point *points, S32 count);
    // count vertices of (x, y), taken in pairs as GL_LINES takes them.
    void addSegments(const F32 *vertices, S32 count);
    void addSegment(F32 x1, F32 y1, F32 x2, F32 y2);
    // Draws what was added and empties the batch.
    void draw();

  private:
    void addVertex(F32 x, F32 y);

    std::vector<F32> mVertices;
    std::vector<F32> mColors;
    F32 mColor[4] = {1, 1, 1, 1};
    bool mColorSet = false;
};

// Every point of the vector; an empty vector draws nothing.
void drawPointVector(const Vector<Point> &points, U32 mode);
void drawPointVector(const Vector<Point> &points, U32 mode, const Point &offset);
void drawLineStrip(const Vector<Point> &points);

// ---- Lines, rectangles and boxes ----

void drawHorizLine(S32 x1, S32 x2, S32 y);
void drawHorizLine(F32 x1, F32 x2, F32 y);
void drawVertLine(S32 x, S32 y1, S32 y2);
void drawVertLine(F32 x, F32 y1, F32 y2);

// The corners (x1, y1) (x2, y1) (x2, y2) (x1, y2) with the mode.
void drawRect(F32 x1, F32 y1, F32 x2, F32 y2, U32 mode);
void drawRect(S32 x1, S32 y1, S32 x2, S32 y2, U32 mode);
void drawFilledRect(F32 x1, F32 y1, F32 x2, F32 y2); // triangle fan
void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2);
// In the fill colour at the fill alpha; with an outline colour the outline
// follows at alpha 1.
void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha = 1);
void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, const Color &outlineColor);
void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha,
                    const Color &outlineColor);
void drawHollowRect(F32 x1, F32 y1, F32 x2, F32 y2); // line loop
void drawHollowRect(S32 x1, S32 y1, S32 x2, S32 y2);
void drawHollowRect(const Point &center, S32 width, S32 height);
void drawHollowRect(const Point &p1, const Point &p2);

// The six vertices of a box whose top-right and bottom-left corners are cut
// by inset: (x1,y1) (x2-inset,y1) (x2,y1+inset) (x2,y2) (x1+inset,y2) (x1,y2-inset).
constexpr S32 CutCornerBoxVertexCount = 6;
void getCutCornerBoxVertices(F32 x1, F32 y1, F32 x2, F32 y2, F32 inset,
                             F32 vertices[2 * CutCornerBoxVertexCount]);
void drawCutCornerBox(F32 x1, F32 y1, F32 x2, F32 y2, F32 inset, U32 mode);
void drawCutCornerBox(S32 x1, S32 y1, S32 x2, S32 y2, S32 inset); // outline
// The fan in the fill colour at the fill alpha, then the outline in the border colour at alpha 1.
void drawFilledCutCornerBox(S32 x1, S32 y1, S32 x2, S32 y2, S32 inset, const Color &fillColor, F32 fillAlpha,
                            const Color &borderColor);

// Centre plus and minus the half size; the colour, when given, at alpha 1.
void drawSquare(const Point &center, F32 halfSize, bool filled);
void drawSquare(const Point &center, S32 halfSize, bool filled);
void drawHollowSquare(const Point &center, F32 halfSize, const Color *color = nullptr);
void drawFilledSquare(const Point &center, F32 halfSize, const Color *color = nullptr);
void drawFilledSquare(const Point &center, S32 halfSize, const Color *color = nullptr);

// ---- Circles, arcs and rings ----

// 32-point line loop; the colour, when given, at alpha.
void drawCircle(const Point &center, F32 radius, const Color *color = nullptr, F32 alpha = 1);
void drawCircle(const Point &center, S32 radius, const Color *color = nullptr, F32 alpha = 1);
void drawFilledCircle(const Point &center, F32 radius, const Color *color = nullptr);
void drawFilledCircle(const Point &center, S32 radius, const Color *color = nullptr);

// Points every circle step from start while the angle is below end, then
// the exact end point, as a line strip.
void drawArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle);
// The same points and the centre, as a triangle fan.
void drawFilledArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle);
// Points every circle step from start while below end, as a triangle fan.
void drawFilledSector(const Point &center, F32 radius, F32 startAngle, F32 endAngle);
// count arcs over span; arc i runs from start + i*span/count to start + (i+1)*span/count - gap.
void drawDashedArc(const Point &center, F32 radius, F32 span, S32 count, F32 gap, F32 startAngle);
void drawDashedCircle(const Point &center, F32 radius, S32 count, F32 gap, F32 startAngle);
// A segment from the inner to the outer radius along the angle.
void drawRadialSegment(const Point &center, F32 innerRadius, F32 outerRadius, F32 angle);
// count segments at start + i*span/count.
void drawRadialSegments(const Point &center, F32 innerRadius, F32 outerRadius, F32 span, S32 count,
                        F32 startAngle);
// Dashed circles at both radii, closed by radial segments at each dash's ends.
void drawSegmentedRing(const Point &center, F32 innerRadius, F32 outerRadius, S32 count, F32 gap,
                       F32 startAngle);

// 32 points (rx cos t, ry sin t), rotated by angle and moved to the centre.
void drawEllipse(const Point &center, F32 xRadius, F32 yRadius, F32 angle, U32 mode);
void drawEllipse(const Point &center, S32 xRadius, S32 yRadius, F32 angle, U32 mode);
void drawEllipseOutline(const Point &center, F32 xRadius, F32 yRadius, F32 angle);
void drawFilledEllipse(const Point &center, F32 xRadius, F32 yRadius, F32 angle);

// Regular polygon outline, vertex i at angle + i*2pi/sides; 1 to 32 sides.
void drawPolygon(const Point &center, S32 sides, F32 radius, F32 angle);

// Four straight edges and four quarter arcs of the corner radius.
void drawRoundedRect(const Point &center, F32 width, F32 height, F32 radius);
void drawRoundedRect(const Point &center, S32 width, S32 height, S32 radius);
// Quarter arcs and three rectangles in the fill colour at alpha, then the
// outline in the outline colour.
void drawFilledRoundedRect(const Point &center, F32 width, F32 height, const Color &fillColor,
                           const Color &outlineColor, F32 radius, F32 alpha = 1);
void drawFilledRoundedRect(const Point &center, S32 width, S32 height, const Color &fillColor,
                           const Color &outlineColor, S32 radius, F32 alpha = 1);

// ---- Arrows, marks and bars ----

// A shaft of length size centred on the point and a two-stroke head at the
// end it points to.
void drawUpArrow(const Point &center, S32 size);
void drawDownArrow(const Point &center, S32 size);
void drawLeftArrow(const Point &center, S32 size);
void drawRightArrow(const Point &center, S32 size);
// A four-way arrow 30 units across, centred on the point.
void drawMoveCross(const Point &pos);
// floor(fraction * 14) ticks of width across direction, spread over length.
void renderHealthBar(F32 fraction, const Point &center, const Point &direction, F32 length, F32 width);
// The same ticks, added to a batch.
void addHealthBar(LineBatch &batch, F32 fraction, const Point &center, const Point &direction, F32 length,
                  F32 width);
// 2 * points vertices alternating the radii, from half a step before angle 0.
void drawStar(const Point &center, S32 points, F32 outerRadius, F32 innerRadius);
void drawFilledStar(const Point &center, S32 points, F32 outerRadius, F32 innerRadius);

} // namespace Vyn
