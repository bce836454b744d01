/*
 * Draws overlay graphics with immediate OpenGL calls: player badges, arrows towards objectives, a
 * team score marker and the tiled star background. Badges go through one switch to small helpers
 * that share a convention: x, y is the centre and c the half-size everything scales with. For
 * arrows and stars the geometry is worked out first by a function that makes no OpenGL calls, and
 * the drawing function returns early if that result says there is nothing to show. Helpers that
 * change the matrix or the line width put it back before they return.
 */
#include "media/render/HudRenderers.h"

#include "core/Colors.h"
#include "core/PolygonClipper.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/CentredText.h"
#include "media/render/ItemRenderers.h"
#include "media/render/Logo.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace Vyn
{

namespace
{

// ---- Badge shapes, in units of a tenth of the radius ----

const F32 BadgeShapeA[] = {-3.7f,  -6.46f, -3.71f, -7.78f, -3.13f, -8.28f, -2.18f, -8.37f, 0.1f,   -5.04f,
                           1.44f,  -1.37f, 3.77f,  -1.08f, 8.37f,  3.77f,  8.15f,  4.91f,  5.58f,  7.23f,
                           4.48f,  7.72f,  5,      9,      -4,     8,      -3.68f, 3.93f,  -4.14f, 0.36f,
                           -7.13f, -3.14f, -7.9f,  -7.62f, -7.63f, -7.95f, -6.76f, -8.32f, -4.5f,  -7.19f};
const F32 BadgeShapeB[] = {1.18f, 0.68f, 3.18f, 1.68f, 3.18f, 2.68f, 2, 2.88f, 0.78f, 1.2f};
const F32 BadgeShapeC[] = {-8.27f, 6.44f, -7.12f, 7.38f, -3.07f, 8.06f, 2.98f, 8.17f, 8.03f, 7.1f, 8.87f, 5.87f,
                           8.53f,  3.57f, 5.84f,  4.35f, 1.86f,  4.86f, -4.59f, 4.58f, -8.41f, 3.35f};
// The points from 5.84, 4.35 to -4.59, 4.58 repeat those of BadgeShapeC, so the two fills share
// that edge; move them in both arrays together.
const F32 BadgeShapeD[] = {7.13f,  3.96f,  5.84f, 4.35f, 1.86f,  4.86f, -4.59f, 4.58f, -6.81f, 3.85f, -6.64f,
                           -0.04f, -6.05f, -2.69f, -4.2f, -4.7f,  -1.14f, -4.69f, 2.77f, -2.61f, 5.66f, 0.5f};
const F32 BadgeShapeE[] = {-6.62f, 0.54f, -3.45f, 1.96f, 2.11f, 1.84f, 5.66f, 0.5f};
// Six points read as three separate segments by GL_LINES, so the number of points must stay even.
const F32 BadgeShapeF[] = {-4.6f, -9.16f, -5.89f, -4.33f, -7.66f, -6.1f, -2.83f, -7.39f, -7.01f, -8.51f, -3.48f, -4.98f};


constexpr F32 OneThird = 0.333f, TwoThirds = 0.666f;
// The team score marker: the flag's offset and scale, and its star.
constexpr F32 MarkerFlagDrop = 15;
constexpr F32 MarkerFlagScale = 0.75f;
constexpr F32 MarkerStarLeft = 23;
constexpr F32 MarkerStarDrop = 7;
constexpr S32 MarkerStarSize = 18;
constexpr F32 ArrowLength = 23;
constexpr F32 ArrowHalfWidth = 8;
constexpr F32 ArrowHighlightOffset = 14;
constexpr F32 ArrowNearDistance = 50;
// The inverse of ArrowNearDistance (1 / 50), so the near fade reaches exactly full strength at
// that distance; change the two together.
constexpr F32 ArrowNearFactor = 0.02f;
constexpr F32 ArrowOpacity = 0.6f;
constexpr F32 ArrowFillShade = 0.7f;
// A view centred farther out than this shows no stars (tile indices would overflow).
constexpr F32 MaxStarFieldCentre = 1e9f;

// N counts floats, not points: the array holds x, y pairs, so ten floats make five points.
template <size_t N> void drawShape(const F32 (&points)[N], U32 mode)
{
    drawVertexArray(points, S32(N / 2), mode);
}

// Five filled cells on a three by three grid. With c = 9 the cell centres lie about 6 either side
// of the middle and the lines at -9, -3, 3 and 9; the lines come last so that they stay visible
// over the cells.
void drawGridBadge(F32 x, F32 y, F32 c)
{
    const Point squares[] = {{x, y - TwoThirds * c},
                             {x + TwoThirds * c, y},
                             {x - TwoThirds * c, y + TwoThirds * c},
                             {x, y + TwoThirds * c},
                             {x + TwoThirds * c, y + TwoThirds * c}};
    for (const Point &square : squares)
        drawFilledSquare(square, OneThird * c, &Colors::green80);
    glLineWidth(ThinLineWidth);
    glColor(Colors::gray20);
    for (F32 f : {-1.0f, -OneThird, OneThird, 1.0f})
    {
        drawHorizLine(x - c, x + c, y + f * c);
        drawVertLine(x + f * c, y - c, y + c);
    }
    restoreDefaultLineWidth();
}

void drawScoreBadge(F32 x, F32 y, F32 c)
{
    glPushMatrix();
    glTranslate(x, y, 0);
    // The same scale as the flag below, so the ellipse keeps its place at the flag's foot for any
    // c. The matrix is popped before renderFlag because that call gets x and y itself.
    glScale(0.05f * c);
    glColor(Colors::gray40);
    drawEllipseOutline(Point(-16, 15), 6, 2, 0);
    glPopMatrix();
    renderFlag(x - 0.1f * c, y - 0.1f * c, 0.05f * c, Colors::red50);

    const char *text = "25";
    // c has to be above 3 for a positive text size. At c = 20 the text is 17 high and the box
    // behind it reaches 17 / 2 + 2 = 10.5 up and down from its centre.
    const F32 size = c - 3;
    const Point centre(x + 0.3f * c, y + 0.6f * c);
    const F32 halfWidth = getStringWidth(size, text) / 2 + 2, halfHeight = size / 2 + 2;
    glColor(Colors::yellow);
    drawFilledRect(centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight);
    glColor(Colors::gray20);
    drawTextCentredOn(centre, size, text);
}

void drawBadgeText(F32 x, F32 y, const char *text, F32 textSize)
{
    glColor(Colors::white);
    drawTextCentredOn(Point(x, y), textSize, text);
}

void drawFirstBadge(F32 x, F32 y, F32 c)
{
    const F32 h = c - 2;
    drawFilledRect(S32(x - h), S32(y - h), S32(x + h), S32(y + h), Colors::paleBlue, Colors::blue);
    drawBadgeText(x, y, "1", c);
}

// Two triangles that share the diagonal from x + h, y - h to x - h, y + h. The second outline is
// drawn last, so the shared edge shows its colour.
void drawSplitBadge(F32 x, F32 y, F32 c)
{
    const F32 h = c - 2;
    const F32 upper[] = {x - h, y - h, x + h, y - h, x - h, y + h};
    const F32 lower[] = {x + h, y - h, x + h, y + h, x - h, y + h};
    glColor(Colors::gray40);
    drawVertexArray(upper, 3, GL_TRIANGLES);
    glColor(Colors::gray80);
    drawVertexArray(upper, 3, GL_LINE_LOOP);
    glColor(Colors::blue40);
    drawVertexArray(lower, 3, GL_TRIANGLES);
    glColor(Colors::blue80);
    drawVertexArray(lower, 3, GL_LINE_LOOP);
    drawBadgeText(x, y, "ZC", 0.9f * c);
}

void drawDrawnBadge(F32 x, F32 y, F32 c, bool second)
{
    glPushMatrix();
    glTranslate(x, y, 0);
    // The shape tables count in tenths of the radius, so a coordinate of 10 lands at distance c
    // from the centre.
    glScale(0.1f * c);
    if (!second)
    {
        glColor(Colors::gray50);
        drawShape(BadgeShapeA, GL_LINE_LOOP);
        glColor(Colors::red);
        drawShape(BadgeShapeB, GL_LINE_LOOP);
    }
    else
    {
        glColor(Colors::red);
        // A fan fills an outline properly only if every corner can be seen from the first point,
        // so keep that in mind when reordering the table.
        drawShape(BadgeShapeC, GL_TRIANGLE_FAN);
        drawShape(BadgeShapeC, GL_LINE_LOOP);
        glColor(Colors::white);
        drawShape(BadgeShapeD, GL_TRIANGLE_FAN);
        glLineWidth(ThinLineWidth);
        glColor(Colors::red);
        drawShape(BadgeShapeD, GL_LINE_LOOP);
        restoreDefaultLineWidth();
        // These last strokes still use the red set above, but at the default line width, hence the
        // restore before them.
        drawShape(BadgeShapeE, GL_LINE_STRIP);
        drawShape(BadgeShapeF, GL_LINES);
    }
    glPopMatrix();
}

void drawTimeBadge(F32 x, F32 y, F32 c)
{
    renderFlag(x - 0.1f * c, y - 0.1f * c, 0.05f * c, Colors::blue);
    glColor(Colors::white);
    drawTextCentredOn(Point(x + 0.4f * c, y + 0.4f * c), c, ":01");
}

// Reads the corners as six consecutive floats, so Point must hold nothing but x and y, in that
// order.
void drawTriangle(const Point corners[3], U32 mode)
{
    drawVertexArray(&corners[0].x, 3, mode);
}

} // namespace

void renderBadge(F32 x, F32 y, F32 c, S32 badgeType)
{
    static const Color *const emblemColors[] = {&Colors::gold, &Colors::pearl, &Colors::bronze, &Colors::green};
    switch (badgeType)
    {
    case 0: drawGridBadge(x, y, c); break;
    case 2: drawScoreBadge(x, y, c); break;
    case 3:
    case 4:
    case 5:
    case 6:
        // Types 3 to 6 map to indices 0 to 3, so type 5 takes bronze. Another type in this group
        // needs its own colour, or the index runs past the array.
        glColor(*emblemColors[badgeType - 3]);
        renderLogo(Point(x - c / 2, y - TwoThirds * c), 2 * c, LogoEmblemPart);
        break;
    case 7: drawFirstBadge(x, y, c); break;
    case 8: drawSplitBadge(x, y, c); break;
    case 9: drawDrawnBadge(x, y, c, false); break;
    case 10: drawDrawnBadge(x, y, c, true); break;
    case 11: drawTimeBadge(x, y, c); break;
    default: break; // 1 and the unknown types
    }
}

// Places an arrow on an ellipse around the canvas centre, pointing at the target. reach is the
// squared ratio of the target's distance to the ellipse's distance in the same direction, so below
// 1 the target is inside and the default arrow is returned.
ObjectiveArrow computeObjectiveArrow(const Point &target, F32 fade, F32 alpha, S32 canvasWidth,
                                     S32 canvasHeight)
{
    ObjectiveArrow arrow;
    const Point centre(F32(canvasWidth / 2), F32(canvasHeight / 2));
    const Point d = target - centre;
    const F32 reach = d.x * d.x / (ObjectiveEllipseX * ObjectiveEllipseX) +
                      d.y * d.y / (ObjectiveEllipseY * ObjectiveEllipseY);
    if (!(reach >= 1)) return arrow; // inside the ellipse (or NaN)

    // Dividing by the root of reach puts the tip on the ellipse: a target twice as far out as the
    // edge has reach 4, so the tip sits halfway along d.
    arrow.tip = centre + d / std::sqrt(reach);
    arrow.direction = d;
    arrow.direction.normalize();
    arrow.opacity = (1 - fade) * ArrowOpacity * alpha;
    // Decided before the near fade below, so an arrow whose tip touches its target counts as drawn
    // even with opacity 0. An infinite target makes the tip NaN and is refused here.
    arrow.drawn = arrow.opacity != 0 && std::isfinite(arrow.tip.x) && std::isfinite(arrow.tip.y);
    // Fades out as the tip reaches the target: at the ellipse's edge it is drawn fully transparent.
    const F32 distance = arrow.tip.distanceTo(target);
    // At 25 units from the target the factor is 25 * 0.02 = 0.5.
    if (distance < ArrowNearDistance) arrow.opacity *= distance * ArrowNearFactor;
    return arrow;
}

void renderObjectiveArrow(const Point &target, F32 fade, const Color &color, S32 canvasWidth, S32 canvasHeight,
                          F32 alpha, F32 highlight)
{
    const ObjectiveArrow arrow = computeObjectiveArrow(target, fade, alpha, canvasWidth, canvasHeight);
    if (!arrow.drawn) return;
    // w is u turned by a right angle and also of length 1, so the base corners lie 23 behind the
    // tip and 8 to each side.
    const Point &u = arrow.direction, w(u.y, -u.x);
    const Point back = arrow.tip - u * ArrowLength;
    const Point corners[] = {arrow.tip, back + w * ArrowHalfWidth, back - w * ArrowHalfWidth};

    glColor(color, arrow.opacity);
    drawTriangle(corners, GL_LINE_LOOP);
    glColor(color * ArrowFillShade, arrow.opacity);
    drawTriangle(corners, GL_TRIANGLE_FAN);

    if (highlight > 0)
    {
        Vector<Point> triangle, outline;
        for (const Point &corner : corners)
            triangle.push_back(corner);
        // Grows the triangle outwards into a separate outline, whose opacity is the arrow's own
        // times highlight, so it fades together with the arrow.
        offsetPolygon(triangle, outline, ArrowHighlightOffset);
        glColor(Colors::green, arrow.opacity * highlight);
        drawPointVector(outline, GL_LINE_LOOP);
    }
}

void drawTeamScoreMarker(F32 x, F32 y, const Color &color, bool teamHasFlag)
{
    renderFlag(x, y + MarkerFlagDrop, MarkerFlagScale, color);
    if (!teamHasFlag) return;
    glColor(Colors::magenta);
    drawString(S32(x - MarkerStarLeft), S32(y + MarkerStarDrop), MarkerStarSize, "*");
}

// Finds which tiles cover the view, given that tile i is drawn at shift + i, counted in tiles.
// Views that are too large or too far out, and NaN values, fail the negated tests and get the
// untouched default range.
StarTileRange getStarTileRange(const Point &viewCentre, F32 viewWidth, F32 viewHeight)
{
    StarTileRange range;
    if (!(viewWidth <= MaxStarFieldView && viewHeight <= MaxStarFieldView)) return range;
    if (!(std::fabs(viewCentre.x) < MaxStarFieldCentre && std::fabs(viewCentre.y) < MaxStarFieldCentre))
        return range;
    range.shiftX = viewCentre.x / StarParallax;
    range.shiftY = viewCentre.y / StarParallax;
    const S32 kx = S32(range.shiftX), ky = S32(range.shiftY); // toward zero
    // Floor rather than a plain cast, since edges may be negative: -0.5 tiles belongs to tile -1,
    // not 0.
    const auto tile = [](F32 edge) { return S32(std::floor(edge / StarTileSize)); };
    // Truncating the shift leaves a remainder between -1 and 1, which the extra tile on each side
    // makes up for. With a shift of 2.6 and the left edge in tile 5, firstX is 5 - 2 - 1 = 2,
    // drawn from 4.6; without the - 1 it would start at 5.6 and leave a gap.
    range.firstX = tile(viewCentre.x - viewWidth / 2) - kx - 1;
    range.lastX = tile(viewCentre.x + viewWidth / 2) - kx + 1;
    range.firstY = tile(viewCentre.y - viewHeight / 2) - ky - 1;
    range.lastY = tile(viewCentre.y + viewHeight / 2) - ky + 1;
    return range;
}

// Repeats one set of stars over every tile in range. starPoints holds two floats a star and
// starColors three, and both must stay valid until the last tile is drawn, as OpenGL reads them at
// each glDrawArrays.
void renderStarField(const F32 *starPoints, const F32 *starColors, S32 starCount, const Point &viewCentre,
                     F32 viewWidth, F32 viewHeight, F32 opacity)
{
    const StarTileRange range = getStarTileRange(viewCentre, viewWidth, viewHeight);
    if (range.lastX < range.firstX || range.lastY < range.firstY || starCount <= 0) return;
    // Written as a negation so that a NaN opacity draws nothing either.
    if (!(opacity > 0)) return;

    const bool opaque = opacity >= 1;
    // The faded colours, four floats a star; drawing is on the main thread only.
    static std::vector<F32> fadedColors;
    // The source colours carry no alpha, so a faded field needs a four-channel copy. The buffer is
    // static to reuse its storage from frame to frame.
    if (!opaque)
    {
        fadedColors.resize(size_t(starCount) * 4);
        for (S32 i = 0; i < starCount; i++)
        {
            for (S32 c = 0; c < 3; c++)
                fadedColors[size_t(i) * 4 + size_t(c)] = starColors[i * 3 + c];
            fadedColors[size_t(i) * 4 + 3] = opacity;
        }
    }

    if (opaque) glDisable(GL_BLEND);
    glPointSize(1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, starPoints);
    if (opaque)
        glColorPointer(3, GL_FLOAT, 0, starColors);
    else
        glColorPointer(4, GL_FLOAT, 0, fadedColors.data());
    for (S32 i = range.firstX; i <= range.lastX; i++)
        for (S32 j = range.firstY; j <= range.lastY; j++)
        {
            glPushMatrix();
            // Scaling comes before the translation so that the shift and the tile index count in
            // whole tiles, not world units.
            glScale(StarTileSize);
            glTranslate(range.shiftX + F32(i), range.shiftY + F32(j), 0);
            glDrawArrays(GL_POINTS, 0, starCount);
            glPopMatrix();
        }
    glDisableClientState(GL_COLOR_ARRAY);
    // Runs for faded fields too, so blending is on after drawing whatever its state was before.
    glEnable(GL_BLEND);
}

} // namespace Vyn
