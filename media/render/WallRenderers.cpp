/*
 * Draws wall fills and edge lines from ready-made point lists, in place or moved by an offset. The
 * editor's view builds on these: one call draws the walls where they stand, and during a drag a
 * second call with selectedOnly draws the selected ones at the offset. That call has to come later
 * for the moved walls to lie on top.
 */
#include "media/render/WallRenderers.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/render/EditorRenderers.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{
// The print a dragged wall leaves behind.
constexpr F32 DragShadowGrey = 0.1f;

void fillSegment(const EditorWallFill &segment, const Color &color, const Point &offset)
{
    // A segment without triangles is skipped.
    if (segment.triangles) renderWallFill(*segment.triangles, color, true, offset);
}
} // namespace

void renderWallFill(const Vector<Point> &points, const Color &color, bool triangles)
{
    glColor(color);
    drawPointVector(points, triangles ? GL_TRIANGLES : GL_TRIANGLE_FAN);
}

void renderWallFill(const Vector<Point> &points, const Color &color, bool triangles, const Point &offset)
{
    glColor(color);
    drawPointVector(points, triangles ? GL_TRIANGLES : GL_TRIANGLE_FAN, offset);
}

void drawLineSegments(const Vector<Point> &points, const Color &color, F32 alpha)
{
    glColor(color, alpha);
    drawPointVector(points, GL_LINES);
}

void drawLineSegments(const Vector<Point> &points, const Color &color, F32 alpha, const Point &offset)
{
    glColor(color, alpha);
    drawPointVector(points, GL_LINES, offset);
}

void renderEditorWalls(const Vector<EditorWallFill> &segments, const Vector<Point> &edgePoints,
                       const Vector<Point> &selectedEdgePoints, const Color &outlineColor,
                       const Color &fillColor, F32 scale, bool highlight, bool selectedOnly,
                       const Point &dragOffset, bool showVertices, F32 alpha)
{
    const Point unmoved(0, 0);
    if (selectedOnly)
    {
        // Multiplying by alpha darkens the fill instead of making it transparent, as
        // renderWallFill sets a colour without alpha.
        for (const EditorWallFill &segment : segments)
            if (segment.selected) fillSegment(segment, fillColor * alpha, dragOffset);
        drawLineSegments(selectedEdgePoints, outlineColor, 1, dragOffset);
    }
    else
    {
        const bool dragging = dragOffset != unmoved;
        if (dragging)
            for (const EditorWallFill &segment : segments)
                if (segment.selected) fillSegment(segment, Color(DragShadowGrey), unmoved);
        // Any alpha below 1 switches to one fixed grey; neither fillColor nor the exact alpha
        // matters then.
        const Color color = alpha < 1 ? Colors::gray67 : fillColor * alpha;
        // While dragging, selected segments are left out, since filling them here would cover
        // their print.
        for (const EditorWallFill &segment : segments)
            if (!(dragging && segment.selected)) fillSegment(segment, color, unmoved);
        drawLineSegments(edgePoints, outlineColor, 1);
    }

    if (showVertices)
    {
        glLineWidth(ThinLineWidth);
        for (const Point &point : edgePoints)
            renderSmallVertex(scale, point, highlight);
        restoreDefaultLineWidth();
    }
}

} // namespace Vyn
