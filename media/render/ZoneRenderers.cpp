/*
 * Draws the zones of a level with their symbols and labels, and also text items, lines and the
 * robots' navigation. A zone function typically works out its colours, has the fill drawn first
 * and the outline over it, and then adds a symbol. The symbol functions set no colour of their own
 * but use the current one, so the order of the calls decides how a symbol looks. Symbols are drawn
 * about the origin inside a pushed matrix, which is popped again afterwards.
 */
#include "media/render/ZoneRenderers.h"

#include "core/Colors.h"
#include "core/SharedConstants.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/CentredText.h"
#include "media/render/Logo.h"

#include <GL/gl.h>

#include <cmath>

namespace Vyn
{

// renderTextItem compares with this text: an item that reads exactly the same shows the logo
// instead of letters.
const char *const LogoTextItemText = ProductName;

namespace
{

const F32 GoalSymbol[] = {-6, 10, -6, -10, 12, -3.333f, -6, 3.333f};
constexpr S32 GoalSymbolPoints = 4;
constexpr F32 NexusArcRadius = 14;
constexpr F32 GearInnerFactor = 0.75f;
constexpr F32 GearCircleFactor = 0.4f;
constexpr F32 GearToothDegrees = 20;
constexpr F32 GearGapDegrees = 18;
constexpr F32 SlipTextSize = 25;
constexpr F32 NavZoneAlpha = 0.4f;
constexpr F32 NavZoneTextSize = 25;
// The text item's logo: size units per logo height, and the offset that
// puts the logo's corner on the item's start.
constexpr F32 TextItemLogoDivisor = 129;
constexpr F32 TextItemLogoOffsetX = -119;
constexpr F32 TextItemLogoOffsetY = -45;

void drawPoints(const Point *points, S32 count, U32 mode)
{
    // Passing the address of the first x relies on Points lying in memory as plain x, y pairs.
    if (count > 0) drawVertexArray(&points[0].x, count, mode);
}

} // namespace

// ---- Polygons ----

void renderPolygonFill(const Vector<Point> &fill, const Color *color, F32 alpha)
{
    glColor(color, alpha);
    drawPointVector(fill, GL_TRIANGLES);
}

void renderPolygonOutline(const Vector<Point> &outline, const Color &color, F32 alpha, F32 lineWidth)
{
    glLineWidth(lineWidth);
    glColor(color, alpha);
    drawPointVector(outline, GL_LINE_LOOP);
    restoreDefaultLineWidth();
}

void renderPolygon(const Vector<Point> &fill, const Vector<Point> &outline, const Color &fillColor,
                   const Color &outlineColor, F32 alpha)
{
    renderPolygonFill(fill, &fillColor, alpha);
    renderPolygonOutline(outline, outlineColor, alpha, gDefaultLineWidth);
}

// ---- Zones ----

void renderZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill)
{
    renderPolygon(fill, outline, color * 0.5f, color, 1);
}

void getGoalZoneColors(const Color &color, bool flashing, F32 glow, F32 flashPhase, bool classicFlash,
                       Color &fillColor, Color &outlineColor)
{
    // Squaring makes the yellow come in late: glow 0.5 gives k 0.25.
    const F32 k = glow * glow;
    if (classicFlash)
    {
        const Color base = color * (flashing ? 0.75f : 0.5f);
        fillColor = Colors::yellow * k + base * (1 - k);
        outlineColor = Colors::yellow * k + color * (1 - k);
        return;
    }
    // p climbs from 0 at phase 0 to 0.5 at phase 0.5 and returns to 0 at phase 1. At phase 0.25 it
    // is 0.25, so a zone that isn't flashing is dimmed to 0.75 of its colour and a flashing one is
    // raised by 0.1875. In this mode the glow reaches only the fill.
    const F32 p = 0.5f - std::fabs(flashPhase - 0.5f);
    const Color zone = flashing ? color + p * (1 - p) : color * (1 - p);
    fillColor = Colors::yellow * k + zone * 0.5f * (1 - k);
    outlineColor = zone;
}

void renderGoalZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill,
                    const Point &centre, F32 labelAngle, bool flashing, F32 glow, F32 flashPhase,
                    bool classicFlash)
{
    Color fillColor, outlineColor;
    getGoalZoneColors(color, flashing, glow, flashPhase, classicFlash, fillColor, outlineColor);
    renderPolygon(fill, outline, fillColor, outlineColor, 1);
    // The symbol takes the outline's colour, the last one renderPolygon set.
    renderGoalSymbol(centre, GoalSymbolSize, 0);
}

void renderGoalZoneSimple(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill)
{
    renderPolygon(fill, outline, color * 0.5f, color, 1);
}

void renderGoalSymbol(const Point &centre, F32 size, F32 angle)
{
    // The four-sided frame is drawn before the matrix is rotated, so angle turns only the flag
    // inside it.
    drawPolygon(centre, 4, size, 0);
    glPushMatrix();
    glTranslate(centre);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    glScale(size / GoalSymbolSize);
    drawVertexArray(GoalSymbol, GoalSymbolPoints, GL_LINE_STRIP);
    glPopMatrix();
}

Color getNexusColor(bool open, F32 glow)
{
    if (!open) return Colors::burntOrange;
    return Colors::yellow * glow + Colors::green70 * (1 - glow);
}

void renderNexus(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre, F32 angle,
                 bool open, F32 glow)
{
    renderNexusZoneShape(outline, fill, open, glow);
    // The zone shape leaves its darkened outline colour behind; without this line the symbol would
    // be drawn in it.
    glColor(getNexusColor(open, glow));
    renderNexusSymbol(centre, NexusSymbolSize, angle);
}

void renderNexusZoneShape(const Vector<Point> &outline, const Vector<Point> &fill, bool open, F32 glow)
{
    // Brightness goes from half at glow 0 to full at glow 1, with 0.625 at glow 0.5. This applies
    // to the closed colour too.
    const F32 g2 = glow * glow;
    const Color fillColor = getNexusColor(open, glow) * (g2 + (1 - g2) * 0.5f);
    renderPolygon(fill, outline, fillColor, fillColor * 0.7f, 1);
}

void renderNexusSymbol(const Point &centre, F32 size, F32 angle)
{
    // Three spokes of length 6, a third of a turn apart. Their outer ends are the centres of the
    // arcs below, so a moved spoke needs its arc moved as well. Each arc covers two thirds of a
    // turn. At size 20 the figure is drawn in exactly these units.
    static const F32 spokes[] = {0, 0, 0, -6, 0, 0, 5.196f, 3, 0, 0, -5.196f, 3};
    glPushMatrix();
    glTranslate(centre);
    glScale(size * 0.05f);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    drawVertexArray(spokes, 6, GL_LINES);
    drawArc(Point(0, -6), NexusArcRadius, 0.583f * FloatTau, 1.25f * FloatTau);
    drawArc(Point(5.196f, 3), NexusArcRadius, 0.917f * FloatTau, 1.583f * FloatTau);
    drawArc(Point(-5.196f, 3), NexusArcRadius, 0.25f * FloatTau, 0.917f * FloatTau);
    glPopMatrix();
}

void renderLoadoutZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill,
                       const Point &centre, F32 angle)
{
    renderZone(color, outline, fill);
    renderLoadoutSymbol(centre, LoadoutSymbolSize, angle);
}

void buildLoadoutGearPoints(F32 size, Point points[GearPointCount])
{
    const F32 outer = size, inner = GearInnerFactor * size;
    const F32 g = FloatTau / GearTeeth, t = GearToothDegrees * DegreesToRadians;
    // Each tooth takes up g: outer edge t, flank s, inner edge d and another flank s. For s to
    // stay positive g must exceed t + d, 38 degrees, which allows at most nine teeth.
    const F32 d = GearGapDegrees * DegreesToRadians, s = (g - t - d) / 2;
    // Starting half an edge back centres the first tooth on +y.
    F32 u = -t / 2;
    for (S32 tooth = 0; tooth < GearTeeth; tooth++)
    {
        const F32 v = u + t + s;
        // The array must hold four points for each tooth, in order round the gear, because they
        // are drawn as one loop.
        points[4 * tooth] = Point(-outer * std::sin(u), outer * std::cos(u));
        points[4 * tooth + 1] = Point(-outer * std::sin(u + t), outer * std::cos(u + t));
        points[4 * tooth + 2] = Point(-inner * std::sin(v), inner * std::cos(v));
        points[4 * tooth + 3] = Point(-inner * std::sin(v + d), inner * std::cos(v + d));
        u = v + d + s;
    }
}

void renderLoadoutSymbol(const Point &centre, F32 size, F32 angle)
{
    Point points[GearPointCount];
    buildLoadoutGearPoints(size, points);
    glPushMatrix();
    glTranslate(centre);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    drawPoints(points, GearPointCount, GL_LINE_LOOP);
    drawCircle(Point(0, 0), GearCircleFactor * size);
    glPopMatrix();
}

void renderSlipZone(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre)
{
    const Color fillColor(0, 0.25f, 0), outlineColor(0, 0.35f, 0);
    renderPolygonFill(fill, &fillColor);
    glColor(outlineColor);
    drawPointVector(outline, GL_LINE_LOOP);
    glColor(Colors::cyan);
    drawTextCentredOn(centre, SlipTextSize, "CAUTION - SLIPPERY!");
}

void renderSpeedZone(const Vector<Point> &points)
{
    glColor(Colors::red);
    // The list holds two loops one after the other. An odd point goes to the second, so 7 points
    // give 3 and 4. Fewer than two points draw no loop, which also keeps points[0] from being read
    // in an empty list.
    const S32 half = points.size() / 2;
    if (half <= 0) return;
    drawVertexArray(&points[0].x, half, GL_LINE_LOOP);
    drawVertexArray(&points[half].x, points.size() - half, GL_LINE_LOOP);
}

// ---- Lines and text ----

void renderTextItem(const Point &start, const Point &end, F32 size, const std::string &text,
                    const Color &color)
{
    const F32 angle = start.angleTo(end);
    if (text == LogoTextItemText)
    {
        glColor(Colors::green);
        glPushMatrix();
        // OpenGL applies the last transform to the vertices first: the logo is shifted in its own
        // units, then turned, scaled and finally moved to the start. The shift therefore grows
        // with the size.
        glTranslate(start);
        glScale(size / TextItemLogoDivisor);
        glRotatef(angle * RadiansToDegrees, 0, 0, 1);
        glTranslate(TextItemLogoOffsetX, TextItemLogoOffsetY, 0);
        renderLogo(0.0f, 1.0f, LogoAllParts);
        glPopMatrix();
        return;
    }
    glColor(color);
    drawAngleString(start.x, start.y, size, angle, text.c_str());
}

void renderLine(const Vector<Point> &points, const Color *color)
{
    glColor(color);
    drawLineStrip(points);
}

// ---- Robots' navigation ----

void renderNavZone(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre, S32 zoneId)
{
    renderPolygon(fill, outline, Colors::green50, Colors::green, NavZoneAlpha);
    // No colour is set for the label, so it takes the outline's green at alpha 0.4.
    drawTextCentredOn(centre, NavZoneTextSize, std::to_string(zoneId).c_str());
}

void renderNavZoneBorders(const Vector<Point> &borderSegments)
{
    glLineWidth(ExtraWideLineWidth);
    glColor(Colors::cyan);
    drawPointVector(borderSegments, GL_LINES);
    restoreDefaultLineWidth();
}

void renderRobotPath(const Point &from, const Point &to, const Vector<Point> &path)
{
    glColor(Colors::red);
    // The direct line is drawn besides the path, so both the goal and the way round to it can be
    // seen.
    const F32 segment[] = {from.x, from.y, to.x, to.y};
    drawVertexArray(segment, 2, GL_LINES);
    drawLineStrip(path);
}

} // namespace Vyn
