/*
 * Draws the editor's outlines, vertex markers, arrows, range squares and grid straight through
 * OpenGL, keeping nothing between calls. Outlines pass through renderPolygonEditor to
 * renderVertexMarkers, which picks a full marker or a tiny square for each vertex. Marker sizes
 * are divided by the scale to cancel the editor's zoom, whereas the range squares are multiplied
 * by it. The grid takes its extent from the screen info's canvas and works in canvas units.
 */
#include "media/render/EditorRenderers.h"

#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{

constexpr F32 VertexPixels = 5;
constexpr F32 VertexNumberPixels = 6;
constexpr F32 NumberedBackgroundGrey = 0.25f;
constexpr F32 ArrowHeadLength = 15;
constexpr F32 ArrowHeadAngle = 0.5f; // radians off the shaft
constexpr F32 ArrowGlowAlpha = 0.35f;
constexpr F32 EditorRangeAlpha = 0.25f;
constexpr F32 SpyBugRangeShade = 0.45f;
constexpr F32 FineGridFraction = 0.1f;
constexpr F32 FineGridGrey = 0.2f;
constexpr F32 MainGridGrey = 0.4f;
constexpr F32 AxisGrey = 0.7f;
constexpr F32 DimGrid = 0.5f;
constexpr F32 MinGridStep = 1; // canvas units
constexpr S32 GridBatchLines = 64;

// The inactive style shares the default red with every filled style, from 4 up.
const Color &vertexColor(S32 style)
{
    switch (style)
    {
    case VertexStylePlain: return Colors::magenta;
    case VertexStyleLit: return Colors::white;
    case VertexStyleSelected: return Colors::yellow;
    default: return Colors::red;
    }
}

void drawArrowPass(const Point &from, const Point &to, const Color &headColor, const Color &shaftColor,
                   F32 alpha)
{
    // Points from the tip towards the tail, so both head strokes lean back along the shaft. For an
    // arrow from (0, 0) to (100, 0) they end at about (86.8, -7.2) and (86.8, 7.2).
    Point back = from - to;
    back.normalize();
    const F32 angle = back.angle();
    const Point left = to + Point(std::cos(angle + ArrowHeadAngle), std::sin(angle + ArrowHeadAngle)) * ArrowHeadLength;
    const Point right = to + Point(std::cos(angle - ArrowHeadAngle), std::sin(angle - ArrowHeadAngle)) * ArrowHeadLength;
    const F32 head[] = {to.x, to.y, left.x, left.y, to.x, to.y, right.x, right.y};
    glColor(headColor, alpha);
    drawVertexArray(head, 4, GL_LINES);
    const F32 shaft[] = {from.x, from.y, to.x, to.y};
    glColor(shaftColor, alpha);
    drawVertexArray(shaft, 2, GL_LINES);
}

// Vertical lines at x = start, start + step, ... below width (or horizontal
// ones in y), spanning 0 .. length, drawn in batches.
void drawGridLines(F32 start, F32 step, F32 width, F32 length, bool vertical)
{
    // Each line takes two points of two floats, so a batch fits a fixed array on the stack however
    // many lines the grid has.
    F32 vertices[4 * GridBatchLines];
    S32 lines = 0;
    for (F32 at = start; at < width; at += step)
    {
        const F32 line[] = {at, 0, at, length};
        const F32 across[] = {0, at, length, at};
        std::copy_n(vertical ? line : across, 4, &vertices[4 * lines]);
        if (++lines == GridBatchLines)
        {
            drawVertexArray(vertices, 2 * lines, GL_LINES);
            lines = 0;
        }
    }
    // Draws the remainder that did not fill a batch, which may be no lines at all.
    drawVertexArray(vertices, 2 * lines, GL_LINES);
}

void drawGrid(F32 step, const Point &viewOffset, F32 grey, F32 canvasWidth, F32 canvasHeight)
{
    // Besides hiding a grid too dense to see, this refuses 0, negative and NaN steps; with a step
    // of 0 the loop in drawGridLines would never end.
    if (!(step >= MinGridStep)) return;
    glColor(grey);
    // Finds the first line at or after 0. fmod keeps the sign of the offset, so -30 with a step of
    // 50 gives -30 and is moved to 20, while 130 gives 30. An infinite or NaN offset starts at 0.
    const auto first = [step](F32 offset)
    {
        const F32 start = std::fmod(offset, step);
        return std::isfinite(start) ? (start < 0 ? start + step : start) : 0.0f;
    };
    drawGridLines(first(viewOffset.x), step, canvasWidth, canvasHeight, true);
    drawGridLines(first(viewOffset.y), step, canvasHeight, canvasWidth, false);
}

} // namespace

void renderPolygonEditor(const EditorVertexSource &object, const Vector<Point> &outline, const Color *color,
                         F32 scale, bool highlight)
{
    glColor(color);
    drawPointVector(outline, GL_LINE_LOOP);
    renderVertexMarkers(object, highlight, scale);
}

void renderVertex(S32 style, const Point &pos, S32 number, F32 scale, F32 alpha)
{
    const F32 size = VertexPixels / scale;
    const bool hollow = style < VertexStyleFirstFilled;
    const bool numbered = number != UnnumberedVertex;
    // A hollow square gets a grey ground behind its number; a filled one already provides its own.
    if (numbered && hollow)
    {
        glColor(NumberedBackgroundGrey, alpha);
        drawSquare(pos, size, true);
    }
    glColor(vertexColor(style), alpha);
    drawSquare(pos, size, !hollow);
    if (numbered)
    {
        glColor(Colors::white, alpha);
        // The shift of 3 is half the text size of 6, which centres the digits on the vertex.
        drawCenteredString(pos.x, pos.y - 3 / scale, VertexNumberPixels / scale, std::to_string(number).c_str());
    }
}

void renderSmallVertex(F32 scale, const Point &pos, bool highlight)
{
    // Keeps 0 and NaN out of the division and the clamp below.
    if (!(scale > 0)) return;
    // On screen the size follows the zoom only between 1 and 2 pixels: scale 0.5 gives 2 units or
    // 1 pixel, scale 4 gives 0.5 units or 2 pixels.
    const F32 size = std::clamp(scale, 1.0f, 2.0f) / scale;
    drawFilledSquare(pos, size, highlight ? &Colors::magenta : &Colors::red);
}

// A selected vertex wins over a lit one, and a lit vertex counts only while its object is lit.
// Once the object or one of its vertices is marked, the remaining vertices get numbered red
// squares too.
void renderVertexMarkers(const EditorVertexSource &object, bool highlight, F32 scale)
{
    const bool marked = object.isSelected() || object.isLitUp() || object.anyVertexSelected();
    for (S32 i = 0; i < object.getVertexCount(); i++)
    {
        const Point pos = object.getVertex(i);
        if (object.isVertexSelected(i))
            renderVertex(VertexStyleSelected, pos, i, scale);
        else if (object.isLitUp() && object.isVertexLitUp(i))
            renderVertex(VertexStyleLit, pos, i, scale);
        else if (marked)
            renderVertex(VertexStyleInactive, pos, i, scale);
        else
            renderSmallVertex(scale, pos, highlight);
    }
}

// A wide translucent pass lies under a sharp opaque one as a glow. Selection and lighting recolour
// only the shaft of the second pass; the head keeps the item's colour.
void renderEditorArrow(const Point &from, const Point &to, const Color &color, bool selected, bool lit)
{
    glLineWidth(ExtraWideLineWidth);
    drawArrowPass(from, to, color, color, ArrowGlowAlpha);
    restoreDefaultLineWidth();
    const Color &shaft = selected ? Colors::yellow : lit ? Colors::white : color;
    drawArrowPass(from, to, color, shaft, 1);
}

void renderEditorRange(const Point &pos, const Color &color, F32 scale)
{
    glColor(color, EditorRangeAlpha);
    drawSquare(pos, EditorRangeHalfSize * scale, true);
}

void renderSpyBugRangeSquare(const Point &pos, const Color &teamColor, F32 scale)
{
    glColor(teamColor * SpyBugRangeShade);
    drawSquare(pos, SpyBugRangeHalfSize * scale, true);
}

void renderGrid(F32 scale, const Point &viewOffset, const Point &origin, F32 gridSize, bool bright, bool fine)
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    const F32 e = bright ? 1 : DimGrid;
    const F32 step = scale * gridSize;
    // The fine grid goes first so that the main lines cover it where they meet. With a main step
    // of 8 the fine step is 0.8, so only the main grid appears.
    if (fine) drawGrid(step * FineGridFraction, viewOffset, FineGridGrey * e, width, height);
    drawGrid(step, viewOffset, MainGridGrey * e, width, height);

    glLineWidth(WideLineWidth);
    glColor(AxisGrey * e);
    drawVertLine(origin.x, 0.0f, height);
    drawHorizLine(0.0f, width, origin.y);
    restoreDefaultLineWidth();
}

} // namespace Vyn
