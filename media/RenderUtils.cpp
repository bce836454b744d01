/*
 * Draws flat shapes by working out their vertices on the CPU and handing them at once to OpenGL as
 * client-side arrays. Integer overloads convert and pass on to the float ones, and shapes end in
 * drawArray, which submits the vertices. Curves, rectangles and stars are built in the shared
 * buffer gPoints, dashes and rings in gSegments, so one shape must be submitted before the next is
 * built, and on one thread. LineBatch instead gathers coloured segments until its draw. Colour is
 * OpenGL's current colour, which many calls change and leave changed.
 */
#include "media/RenderUtils.h"

#include "config/IniSettings.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vyn
{

static_assert(sizeof(Point) == 2 * sizeof(F32), "points are drawn as pairs of floats");

namespace
{

// The filled star sets this size: 32 points need 64 outline vertices, the centre and a repeat of
// the first vertex, 66 in all. A full-turn filled arc needs 34. A new shape built in gPoints must
// stay within this count.
constexpr S32 StarPointCapacity = 2 * CirclePointCount + 2; // centre, vertices, first again
constexpr S32 ByteVertexStackCount = 256; // byte vertices widened on the stack up to this many
constexpr S32 MoveCrossSegmentCount = 10;

// Shared by every primitive that builds its points: the largest of them.
F32 gPoints[2 * StarPointCapacity];

void setPoint(S32 index, F32 x, F32 y)
{
    gPoints[2 * index] = x;
    gPoints[2 * index + 1] = y;
}

// Angles are in radians from the x axis. With y growing downward, a rising angle turns clockwise
// on the screen.
void setPoint(S32 index, const Point &center, F32 radius, F32 angle)
{
    setPoint(index, center.x + radius * std::cos(angle), center.y + radius * std::sin(angle));
}

// Points every circle step from start while the angle is below end, at most
// one full turn of them; returns how many.
S32 setArcSteps(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    S32 count = 0;
    for (; count < CirclePointCount; count++)
    {
        const F32 angle = startAngle + F32(count) * CircleStep;
        // Written as a negated comparison so that a NaN angle also ends the loop. An end at or
        // before the start gives no points at all.
        if (!(angle < endAngle)) break;
        setPoint(count, center, radius, angle);
    }
    return count;
}

// The exact end angle is added after the whole steps, so an arc ends where it was asked to even
// between steps. A span of two and a half steps gives points at 0, 1, 2 and 2.5 steps, four in
// all. An empty span still yields one point, which draws no line.
S32 setArcPoints(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    const S32 count = setArcSteps(center, radius, startAngle, endAngle);
    setPoint(count, center, radius, endAngle);
    return count + 1;
}

// 32 points round the centre by incremental rotation: one cosine and one
// sine for the whole circle.
void setCirclePoints(const Point &center, F32 radius)
{
    const F32 c = std::cos(CircleStep), s = std::sin(CircleStep);
    F32 x = radius, y = 0;
    for (S32 i = 0; i < CirclePointCount; i++)
    {
        setPoint(i, center.x + x, center.y + y);
        // The new x is held back in nextX because the new y still needs the old x; assigning x
        // first would distort the circle.
        const F32 nextX = c * x - s * y;
        y = s * x + c * y;
        x = nextX;
    }
}

// The corners run round the edge, so the same four points serve as a line loop and as a triangle
// fan.
void setRectPoints(F32 x1, F32 y1, F32 x2, F32 y2)
{
    setPoint(0, x1, y1);
    setPoint(1, x2, y1);
    setPoint(2, x2, y2);
    setPoint(3, x1, y2);
}

// The shaft and head directions are unit vectors at right angles to each other. The tail lies a
// full size behind the tip, and the head strokes start h behind the tip and h to either side. An
// up arrow of size 20 centred on (0, 0) has its tip at (0, -10) and its tail at (0, 10).
void drawArrow(const Point &tip, F32 shaftX, F32 shaftY, F32 headX, F32 headY, F32 size)
{
    // Shaft from the tail to the tip, then the two head strokes from the tip.
    const F32 h = ArrowHeadFraction * size;
    const F32 vertices[] = {
        tip.x - shaftX * size,          tip.y - shaftY * size,          tip.x, tip.y, // shaft
        tip.x + headX * h - shaftX * h, tip.y + headY * h - shaftY * h, tip.x, tip.y, // head
        tip.x - headX * h - shaftX * h, tip.y - headY * h - shaftY * h, tip.x, tip.y, //
    };
    drawVertexArray(vertices, 6, GL_LINES);
}

// Outer and inner vertices alternate from index first on, 2 * points of them. The half step back
// decides how the star is turned: with five points the step is 36 degrees, the outer tips fall at
// -18, 54, 126, 198 and 270 degrees, and the last one points straight up on the screen.
void setStarPoints(const Point &center, S32 points, F32 outerRadius, F32 innerRadius, S32 first)
{
    const F32 step = FloatPi / F32(points);
    for (S32 i = 0; i < 2 * points; i++)
        setPoint(first + i, center, i % 2 == 0 ? outerRadius : innerRadius, F32(i) * step - step / 2);
}

} // namespace

void restoreDefaultLineWidth()
{
    glLineWidth(gDefaultLineWidth);
}

// ---- OpenGL wrappers ----

void glColor(const Color &color, F32 alpha)
{
    glColor4f(color.r, color.g, color.b, alpha);
}

// A null colour leaves the current colour as it is, and then the alpha has no effect either. The
// shapes with an optional colour rely on this.
void glColor(const Color *color, F32 alpha)
{
    if (color) glColor(*color, alpha);
}

void glColor(F32 grey, F32 alpha)
{
    glColor4f(grey, grey, grey, alpha);
}

// The integers are taken over unscaled, so 1 is full strength; this is not a 0 to 255 range.
void glColor(S32 r, F32 g, S32 b)
{
    glColor4f(F32(r), g, F32(b), 1);
}

void glScale(F32 scale)
{
    glScalef(scale, scale, 1);
}

void glTranslate(const Point &offset)
{
    glTranslatef(offset.x, offset.y, 0);
}

void glTranslate(S32 x, S32 y, S32 z)
{
    glTranslatef(F32(x), F32(y), F32(z));
}

void glTranslate(F32 x, F32 y, S32 z)
{
    glTranslatef(x, y, F32(z));
}

// Sets the blend function alone; GL_BLEND itself must be enabled for it to show.
void setAlphaBlending()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

namespace
{
// The vertices are read during the draw call, so stack arrays and the shared buffers may be reused
// once it returns. No array buffer may be bound, or the pointer would be taken as an offset into
// it. The vertex array state stays enabled afterwards.
void drawArray(GLenum type, const void *vertices, S32 count, U32 mode)
{
    if (count <= 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, type, 0, vertices);
    glDrawArrays(GLenum(mode), 0, count);
}
} // namespace

// Desktop OpenGL takes no byte vertices, so they are widened to 16 bits.
void drawVertexArray(const S8 *vertices, S32 count, U32 mode)
{
    if (count <= 0) return;
    S16 onStack[2 * ByteVertexStackCount];
    std::vector<S16> onHeap;
    S16 *wide = onStack;
    // Up to 256 vertices, 512 values, fit on the stack; from 257 on the heap vector is used. It is
    // declared outside this block so that it outlives the draw.
    if (count > ByteVertexStackCount)
    {
        onHeap.resize(2 * size_t(count));
        wide = onHeap.data();
    }
    std::copy_n(vertices, 2 * size_t(count), wide);
    drawArray(GL_SHORT, wide, count, mode);
}

void drawVertexArray(const S16 *vertices, S32 count, U32 mode)
{
    drawArray(GL_SHORT, vertices, count, mode);
}

void drawVertexArray(const F32 *vertices, S32 count, U32 mode)
{
    drawArray(GL_FLOAT, vertices, count, mode);
}

// Colours are four floats per vertex, in step with the vertices. The colour array is switched off
// again afterwards, since later draws would otherwise go on reading it in place of the current
// colour.
void drawColorVertexArray(const F32 *vertices, const F32 *colors, S32 count, U32 mode)
{
    if (count <= 0) return;
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colors);
    drawVertexArray(vertices, count, mode);
    glDisableClientState(GL_COLOR_ARRAY);
}

// ---- Batches ----

void LineBatch::setColor(const Color &color, F32 alpha)
{
    mColor[0] = color.r;
    mColor[1] = color.g;
    mColor[2] = color.b;
    mColor[3] = alpha;
    mColorSet = true;
}

// The batch colour is copied to each vertex, so a later setColor does not touch segments already
// added, and both arrays stay in step.
void LineBatch::addVertex(F32 x, F32 y)
{
    mVertices.push_back(x);
    mVertices.push_back(y);
    mColors.insert(mColors.end(), mColor, mColor + 4);
}

void LineBatch::addSegment(F32 x1, F32 y1, F32 x2, F32 y2)
{
    addVertex(x1, y1);
    addVertex(x2, y2);
}

void LineBatch::addStrip(const Point *points, S32 count)
{
    for (S32 i = 1; i < count; i++)
        addSegment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

// Fewer than two points have no closing segment, and with none points[count - 1] would lie before
// the array. Two points give the same line there and back.
void LineBatch::addLoop(const Point *points, S32 count)
{
    if (count < 2) return;
    addStrip(points, count);
    addSegment(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y);
}

// Count is in vertices, taken in pairs as GL_LINES does; with five, the first four make two
// segments and the fifth is dropped.
void LineBatch::addSegments(const F32 *vertices, S32 count)
{
    for (S32 i = 0; i + 1 < count; i += 2)
        addSegment(vertices[2 * i], vertices[2 * i + 1], vertices[2 * i + 2], vertices[2 * i + 3]);
}

void LineBatch::draw()
{
    drawColorVertexArray(mVertices.data(), mColors.data(), S32(mVertices.size() / 2), GL_LINES);
    // Drawing with a colour array leaves OpenGL's current colour undefined, so the last colour set
    // is put back, as if the lines had been drawn one by one. This also happens when no segment
    // was added. A batch that set no colour leaves this out.
    if (mColorSet) glColor4f(mColor[0], mColor[1], mColor[2], mColor[3]);
    mVertices.clear();
    mColors.clear();
    // mColor itself is kept, so segments added next without setColor take the previous batch's
    // last colour.
    mColorSet = false;
}

void drawPointVector(const Vector<Point> &points, U32 mode)
{
    // The size is checked first because an empty vector has no first element whose x could be
    // addressed. Reading on from that x as plain floats depends on the size assertion on Point.
    if (points.size() > 0) drawVertexArray(&points.address()->x, points.size(), mode);
}

void drawPointVector(const Vector<Point> &points, U32 mode, const Point &offset)
{
    glPushMatrix();
    glTranslate(offset);
    drawPointVector(points, mode);
    glPopMatrix();
}

void drawLineStrip(const Vector<Point> &points)
{
    drawPointVector(points, GL_LINE_STRIP);
}

// ---- Lines, rectangles and boxes ----

void drawHorizLine(S32 x1, S32 x2, S32 y)
{
    drawHorizLine(F32(x1), F32(x2), F32(y));
}

void drawHorizLine(F32 x1, F32 x2, F32 y)
{
    const F32 vertices[] = {x1, y, x2, y};
    drawVertexArray(vertices, 2, GL_LINES);
}

void drawVertLine(S32 x, S32 y1, S32 y2)
{
    drawVertLine(F32(x), F32(y1), F32(y2));
}

void drawVertLine(F32 x, F32 y1, F32 y2)
{
    const F32 vertices[] = {x, y1, x, y2};
    drawVertexArray(vertices, 2, GL_LINES);
}

void drawRect(F32 x1, F32 y1, F32 x2, F32 y2, U32 mode)
{
    setRectPoints(x1, y1, x2, y2);
    drawVertexArray(gPoints, 4, mode);
}

void drawRect(S32 x1, S32 y1, S32 x2, S32 y2, U32 mode)
{
    drawRect(F32(x1), F32(y1), F32(x2), F32(y2), mode);
}

void drawFilledRect(F32 x1, F32 y1, F32 x2, F32 y2)
{
    drawRect(x1, y1, x2, y2, GL_TRIANGLE_FAN);
}

void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2)
{
    drawRect(x1, y1, x2, y2, GL_TRIANGLE_FAN);
}

void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha)
{
    glColor(fillColor, fillAlpha);
    drawFilledRect(x1, y1, x2, y2);
}

// Fills first and outlines second, so that the border stays visible on top; the outline colour
// remains current afterwards.
void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, const Color &outlineColor)
{
    drawFilledRect(x1, y1, x2, y2, fillColor, 1, outlineColor);
}

void drawFilledRect(S32 x1, S32 y1, S32 x2, S32 y2, const Color &fillColor, F32 fillAlpha,
                    const Color &outlineColor)
{
    drawFilledRect(x1, y1, x2, y2, fillColor, fillAlpha);
    glColor(outlineColor);
    drawHollowRect(x1, y1, x2, y2);
}

void drawHollowRect(F32 x1, F32 y1, F32 x2, F32 y2)
{
    drawRect(x1, y1, x2, y2, GL_LINE_LOOP);
}

void drawHollowRect(S32 x1, S32 y1, S32 x2, S32 y2)
{
    drawRect(x1, y1, x2, y2, GL_LINE_LOOP);
}

void drawHollowRect(const Point &center, S32 width, S32 height)
{
    const F32 halfWidth = F32(width) / 2, halfHeight = F32(height) / 2;
    drawHollowRect(center.x - halfWidth, center.y - halfHeight, center.x + halfWidth, center.y + halfHeight);
}

void drawHollowRect(const Point &p1, const Point &p2)
{
    drawHollowRect(p1.x, p1.y, p2.x, p2.y);
}

// Cuts the top right and bottom left corners and keeps the other two square. For a box from (0, 0)
// to (100, 50) with inset 10 the cuts run from (90, 0) to (100, 10) and from (10, 50) to (0, 40).
// The shape is convex while the inset fits the sides, so a fan from the first corner fills it.
void getCutCornerBoxVertices(F32 x1, F32 y1, F32 x2, F32 y2, F32 inset,
                             F32 vertices[2 * CutCornerBoxVertexCount])
{
    const F32 corners[2 * CutCornerBoxVertexCount] = {
        x1, y1, x2 - inset, y1, x2, y1 + inset, x2, y2, x1 + inset, y2, x1, y2 - inset,
    };
    std::copy_n(corners, 2 * CutCornerBoxVertexCount, vertices);
}

void drawCutCornerBox(F32 x1, F32 y1, F32 x2, F32 y2, F32 inset, U32 mode)
{
    F32 vertices[2 * CutCornerBoxVertexCount];
    getCutCornerBoxVertices(x1, y1, x2, y2, inset, vertices);
    drawVertexArray(vertices, CutCornerBoxVertexCount, mode);
}

void drawCutCornerBox(S32 x1, S32 y1, S32 x2, S32 y2, S32 inset)
{
    drawCutCornerBox(F32(x1), F32(y1), F32(x2), F32(y2), F32(inset), GL_LINE_LOOP);
}

void drawFilledCutCornerBox(S32 x1, S32 y1, S32 x2, S32 y2, S32 inset, const Color &fillColor, F32 fillAlpha,
                            const Color &borderColor)
{
    glColor(fillColor, fillAlpha);
    drawCutCornerBox(F32(x1), F32(y1), F32(x2), F32(y2), F32(inset), GL_TRIANGLE_FAN);
    glColor(borderColor);
    drawCutCornerBox(x1, y1, x2, y2, inset);
}

// The size is half a side: 5 gives a square 10 units wide.
void drawSquare(const Point &center, F32 halfSize, bool filled)
{
    drawRect(center.x - halfSize, center.y - halfSize, center.x + halfSize, center.y + halfSize,
             filled ? GL_TRIANGLE_FAN : GL_LINE_LOOP);
}

void drawSquare(const Point &center, S32 halfSize, bool filled)
{
    drawSquare(center, F32(halfSize), filled);
}

void drawHollowSquare(const Point &center, F32 halfSize, const Color *color)
{
    glColor(color);
    drawSquare(center, halfSize, false);
}

void drawFilledSquare(const Point &center, F32 halfSize, const Color *color)
{
    glColor(color);
    drawSquare(center, halfSize, true);
}

void drawFilledSquare(const Point &center, S32 halfSize, const Color *color)
{
    drawFilledSquare(center, F32(halfSize), color);
}

// ---- Circles, arcs and rings ----

void drawCircle(const Point &center, F32 radius, const Color *color, F32 alpha)
{
    glColor(color, alpha);
    setCirclePoints(center, radius);
    drawVertexArray(gPoints, CirclePointCount, GL_LINE_LOOP);
}

void drawCircle(const Point &center, S32 radius, const Color *color, F32 alpha)
{
    drawCircle(center, F32(radius), color, alpha);
}

void drawFilledCircle(const Point &center, F32 radius, const Color *color)
{
    glColor(color);
    drawFilledSector(center, radius, 0, FloatTau);
}

void drawFilledCircle(const Point &center, S32 radius, const Color *color)
{
    drawFilledCircle(center, F32(radius), color);
}

// The vertex count comes from the call that fills gPoints, so the points are in place before
// drawing starts.
void drawArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    drawVertexArray(gPoints, setArcPoints(center, radius, startAngle, endAngle), GL_LINE_STRIP);
}

// The centre is the last vertex, so the fan turns on the first arc point. That fills the wedge
// exactly while it is convex, for spans up to half a turn; the rounded rectangles use quarter
// turns.
void drawFilledArc(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    const S32 count = setArcPoints(center, radius, startAngle, endAngle);
    setPoint(count, center.x, center.y);
    drawVertexArray(gPoints, count + 1, GL_TRIANGLE_FAN);
}

// Neither the centre nor the exact end angle is a vertex, so a partial span fills the area between
// the arc and its chord. For the full turn of drawFilledCircle the end would merely repeat the
// first point.
void drawFilledSector(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    drawVertexArray(gPoints, setArcSteps(center, radius, startAngle, endAngle), GL_TRIANGLE_FAN);
}

namespace
{
// Dashes and rings go out as one list of segments, in the order their strips
// were drawn one by one: with smoothed lines each draw costs the renderer a
// fixed setup far above that of its few vertices.
std::vector<F32> gSegments;

// Each inner arc point goes in twice, as the end of one segment and the start of the next, because
// GL_LINES shares no vertices. A single-point arc adds nothing.
void addArcSegments(const Point &center, F32 radius, F32 startAngle, F32 endAngle)
{
    const S32 count = setArcPoints(center, radius, startAngle, endAngle);
    for (S32 i = 1; i < count; i++)
        gSegments.insert(gSegments.end(), {gPoints[2 * i - 2], gPoints[2 * i - 1], gPoints[2 * i], gPoints[2 * i + 1]});
}

// The span is cut into count equal slots, and each dash stops gap radians before its slot ends.
// Four dashes over a full turn with gap 0.2 start a quarter turn apart and are about 1.37 radians
// long. A gap as wide as a slot leaves no dash, and a count of 0 skips the division.
void addDashedArcSegments(const Point &center, F32 radius, F32 span, S32 count, F32 gap, F32 startAngle)
{
    for (S32 i = 0; i < count; i++)
        addArcSegments(center, radius, startAngle + F32(i) * span / F32(count),
                       startAngle + F32(i + 1) * span / F32(count) - gap);
}

void addRadialSegment(const Point &center, F32 innerRadius, F32 outerRadius, F32 angle)
{
    const F32 c = std::cos(angle), s = std::sin(angle);
    gSegments.insert(gSegments.end(), {center.x + innerRadius * c, center.y + innerRadius * s,
                                       center.x + outerRadius * c, center.y + outerRadius * s});
}

// Whoever adds segments must finish with this call, or they would appear in the next dashed shape.
// Clearing keeps the vector's memory for reuse.
void drawSegments()
{
    drawVertexArray(gSegments.data(), S32(gSegments.size() / 2), GL_LINES);
    gSegments.clear();
}
} // namespace

void drawDashedArc(const Point &center, F32 radius, F32 span, S32 count, F32 gap, F32 startAngle)
{
    addDashedArcSegments(center, radius, span, count, gap, startAngle);
    drawSegments();
}

void drawDashedCircle(const Point &center, F32 radius, S32 count, F32 gap, F32 startAngle)
{
    drawDashedArc(center, radius, FloatTau, count, gap, startAngle);
}

void drawRadialSegment(const Point &center, F32 innerRadius, F32 outerRadius, F32 angle)
{
    addRadialSegment(center, innerRadius, outerRadius, angle);
    drawSegments();
}

// Spokes stand at the start of each slot, so none is drawn at the far end of the span. Over a full
// turn four spokes lie at 0, 90, 180 and 270 degrees and none is doubled.
void drawRadialSegments(const Point &center, F32 innerRadius, F32 outerRadius, F32 span, S32 count,
                        F32 startAngle)
{
    for (S32 i = 0; i < count; i++)
        addRadialSegment(center, innerRadius, outerRadius, startAngle + F32(i) * span / F32(count));
    drawSegments();
}

void drawSegmentedRing(const Point &center, F32 innerRadius, F32 outerRadius, S32 count, F32 gap,
                       F32 startAngle)
{
    addDashedArcSegments(center, innerRadius, FloatTau, count, gap, startAngle);
    addDashedArcSegments(center, outerRadius, FloatTau, count, gap, startAngle);
    for (S32 i = 0; i < count; i++)
    {
        const F32 dashStart = startAngle + F32(i) * FloatTau / F32(count);
        addRadialSegment(center, innerRadius, outerRadius, dashStart);
        // Closes the end of the dash before this one. For the first dash that is the end of the
        // last, one full turn earlier, so each piece of the ring gets both its sides.
        addRadialSegment(center, innerRadius, outerRadius, dashStart - gap);
    }
    drawSegments();
}

// Each point is placed on an ellipse along the axes, then turned by angle round the centre. At a
// quarter turn the point (xRadius, 0) lands at (0, xRadius).
void drawEllipse(const Point &center, F32 xRadius, F32 yRadius, F32 angle, U32 mode)
{
    const F32 c = std::cos(angle), s = std::sin(angle);
    for (S32 i = 0; i < CirclePointCount; i++)
    {
        const F32 t = F32(i) * CircleStep;
        const F32 x = xRadius * std::cos(t), y = yRadius * std::sin(t);
        setPoint(i, center.x + x * c - y * s, center.y + x * s + y * c);
    }
    drawVertexArray(gPoints, CirclePointCount, mode);
}

void drawEllipse(const Point &center, S32 xRadius, S32 yRadius, F32 angle, U32 mode)
{
    drawEllipse(center, F32(xRadius), F32(yRadius), angle, mode);
}

void drawEllipseOutline(const Point &center, F32 xRadius, F32 yRadius, F32 angle)
{
    drawEllipse(center, xRadius, yRadius, angle, GL_LINE_LOOP);
}

void drawFilledEllipse(const Point &center, F32 xRadius, F32 yRadius, F32 angle)
{
    drawEllipse(center, xRadius, yRadius, angle, GL_TRIANGLE_FAN);
}

// More sides than the buffer holds draw as its 32.
void drawPolygon(const Point &center, S32 sides, F32 radius, F32 angle)
{
    if (sides < 1) return;
    sides = std::min(sides, PolygonPointCapacity);
    for (S32 i = 0; i < sides; i++)
        setPoint(i, center, radius, angle + F32(i) * FloatTau / F32(sides));
    drawVertexArray(gPoints, sides, GL_LINE_LOOP);
}

namespace
{
// Centres of the four corner arcs, bottom right first, and their start angles
// (y grows downward, so angle 0 to a quarter turn is the bottom right).
struct Corner
{
    F32 dx, dy, startAngle;
};
constexpr Corner RoundedCorners[] = {
    {1, 1, 0},
    {-1, 1, FloatHalfPi},
    {-1, -1, FloatPi},
    {1, -1, FloatPi + FloatHalfPi},
};

// The insets are measured from the middle of the rectangle; the corner's signs pick the quadrant.
Point cornerCenter(const Point &center, const Corner &corner, F32 insetX, F32 insetY)
{
    return Point(center.x + corner.dx * insetX, center.y + corner.dy * insetY);
}
} // namespace

// The radius should be at most half the shorter side, or the straight edges run backwards. For 40
// by 20 with radius 5 round (0, 0), the insets are 15 and 5; the bottom right arc goes from (20,
// 5) to (15, 10), just where the right and bottom edges end.
void drawRoundedRect(const Point &center, F32 width, F32 height, F32 radius)
{
    const F32 left = center.x - width / 2, right = center.x + width / 2;
    const F32 top = center.y - height / 2, bottom = center.y + height / 2;
    const F32 edges[] = {
        left + radius,  top,    right - radius, top,    right, top + radius,    right, bottom - radius,
        right - radius, bottom, left + radius,  bottom, left,  bottom - radius, left,  top + radius,
    };
    drawVertexArray(edges, 8, GL_LINES);
    const F32 insetX = width / 2 - radius, insetY = height / 2 - radius;
    for (const Corner &corner : RoundedCorners)
        drawArc(cornerCenter(center, corner, insetX, insetY), radius, corner.startAngle,
                corner.startAngle + FloatHalfPi);
}

void drawRoundedRect(const Point &center, S32 width, S32 height, S32 radius)
{
    drawRoundedRect(center, F32(width), F32(height), F32(radius));
}

void drawFilledRoundedRect(const Point &center, F32 width, F32 height, const Color &fillColor,
                           const Color &outlineColor, F32 radius, F32 alpha)
{
    glColor(fillColor, alpha);
    const F32 insetX = width / 2 - radius, insetY = height / 2 - radius;
    for (const Corner &corner : RoundedCorners)
        drawFilledArc(cornerCenter(center, corner, insetX, insetY), radius, corner.startAngle,
                      corner.startAngle + FloatHalfPi);
    const F32 left = center.x - width / 2, right = center.x + width / 2;
    const F32 top = center.y - height / 2, bottom = center.y + height / 2;
    // A middle block of full height and two side strips fill what the corner wedges leave. The
    // pieces meet without overlapping, so a translucent fill is not blended twice.
    drawFilledRect(left + radius, top, right - radius, bottom);
    drawFilledRect(left, top + radius, left + radius, bottom - radius);
    drawFilledRect(right - radius, top + radius, right, bottom - radius);
    glColor(outlineColor, alpha);
    drawRoundedRect(center, width, height, radius);
}

void drawFilledRoundedRect(const Point &center, S32 width, S32 height, const Color &fillColor,
                           const Color &outlineColor, S32 radius, F32 alpha)
{
    drawFilledRoundedRect(center, F32(width), F32(height), fillColor, outlineColor, F32(radius), alpha);
}

// ---- Arrows, marks and bars ----

void drawUpArrow(const Point &center, S32 size)
{
    const F32 s = F32(size);
    drawArrow(Point(center.x, center.y - s / 2), 0, -1, 1, 0, s);
}

void drawDownArrow(const Point &center, S32 size)
{
    const F32 s = F32(size);
    drawArrow(Point(center.x, center.y + s / 2), 0, 1, 1, 0, s);
}

void drawLeftArrow(const Point &center, S32 size)
{
    const F32 s = F32(size);
    drawArrow(Point(center.x - s / 2, center.y), -1, 0, 0, 1, s);
}

void drawRightArrow(const Point &center, S32 size)
{
    const F32 s = F32(size);
    drawArrow(Point(center.x + s / 2, center.y), 1, 0, 0, 1, s);
}

void drawMoveCross(const Point &pos)
{
    // Ten segments: each axis, then two head strokes at each of its ends.
    static const S8 segments[4 * MoveCrossSegmentCount] = {
        0,   15,  0,   -15, // vertical axis
        0,   15,  5,   10,  //
        0,   15,  -5,  10,  //
        0,   -15, 5,   -10, //
        0,   -15, -5,  -10, //
        15,  0,   -15, 0,   // horizontal axis
        15,  0,   10,  5,   //
        15,  0,   10,  -5,  //
        -15, 0,   -10, 5,   //
        -15, 0,   -10, -5,  //
    };
    glPushMatrix();
    glTranslate(pos);
    // The bytes are offsets from the origin, up to 15 units each way, so the matrix moves them to
    // pos.
    drawVertexArray(segments, 2 * MoveCrossSegmentCount, GL_LINES);
    glPopMatrix();
}

namespace
{
// The tick vertices into gPoints; returns how many.
S32 setHealthBarPoints(F32 fraction, const Point &center, const Point &direction, F32 length, F32 width)
{
    // A fraction above 1 draws a full bar; NaN draws none.
    const F32 ticks = std::floor(fraction * HealthBarTickCount);
    // Limited while still a float, because converting a huge value to an integer would be
    // undefined. Zero and negative fractions end up with no ticks.
    const S32 tickCount = ticks > 0 ? S32(std::min(ticks, F32(HealthBarTickCount))) : 0;
    const Point across(-direction.y * width / 2, direction.x * width / 2);
    for (S32 i = 0; i < tickCount; i++)
    {
        // Places the tick in the middle of its slot, relative to the bar's centre. Slots are
        // counted over the full bar, so a falling fraction removes ticks at the far end and the
        // rest stay put.
        const F32 along = length * ((F32(i) + 0.5f) / HealthBarTickCount - 0.5f);
        const Point tick(center.x + direction.x * along, center.y + direction.y * along);
        setPoint(2 * i, tick.x - across.x, tick.y - across.y);
        setPoint(2 * i + 1, tick.x + across.x, tick.y + across.y);
    }
    return 2 * tickCount;
}
} // namespace

void renderHealthBar(F32 fraction, const Point &center, const Point &direction, F32 length, F32 width)
{
    drawVertexArray(gPoints, setHealthBarPoints(fraction, center, direction, length, width), GL_LINES);
}

void addHealthBar(LineBatch &batch, F32 fraction, const Point &center, const Point &direction, F32 length,
                  F32 width)
{
    // The batch copies the vertices, so gPoints is free for the next shape before the batch is
    // drawn. The ticks take the batch's colour.
    batch.addSegments(gPoints, setHealthBarPoints(fraction, center, direction, length, width));
}

void drawStar(const Point &center, S32 points, F32 outerRadius, F32 innerRadius)
{
    if (points < 1) return;
    points = std::min(points, CirclePointCount);
    setStarPoints(center, points, outerRadius, innerRadius, 0);
    drawVertexArray(gPoints, 2 * points, GL_LINE_LOOP);
}

// A fan round the centre, so that the inner corners fill too.
void drawFilledStar(const Point &center, S32 points, F32 outerRadius, F32 innerRadius)
{
    if (points < 1) return;
    points = std::min(points, CirclePointCount);
    setPoint(0, center.x, center.y);
    setStarPoints(center, points, outerRadius, innerRadius, 1);
    // Repeats the first outline vertex, which sits at index 1 behind the centre; without it the
    // fan would miss its last triangle. Five points make 12 vertices: the centre, ten on the
    // outline and this one.
    setPoint(2 * points + 1, gPoints[2], gPoints[3]);
    drawVertexArray(gPoints, 2 * points + 2, GL_TRIANGLE_FAN);
}

} // namespace Vyn
