/*
 * Draws a ship in layers, and the rings, tags and beams that go with it. renderShip moves to the
 * ship, draws the upright text, then rotates and scales for the hull; from velocity and turning it
 * computes four thrusts, which decide the flames that are lit and how far they reach. Flames, hull
 * and health bar are gathered in one shared line batch and drawn together, and the module rings
 * follow in the same transform. The timer ring and repair beams are separate calls that take their
 * own positions.
 */
#include "media/render/ShipRenderer.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <GL/gl.h>

#include <cmath>

namespace Vyn
{

namespace
{

constexpr F32 PlacementRingRadius = 75;
constexpr F32 PlacementRingDistance = 99;
constexpr S32 PlacementRingSides = 12;
constexpr F32 NameBaseline = 44;
constexpr F32 NameUnderlineY = 47;
constexpr F32 NameSize = 14;
constexpr F32 CoordinatesShortY = 48;
constexpr F32 CoordinatesLongY = 69;
constexpr F32 CoordinatesSize = 18;
constexpr F32 HealthBarY = 1.5f;
constexpr F32 HealthBarLength = 28;
constexpr F32 HealthBarWidth = 4;
constexpr F32 PentagonRadius = 30;
constexpr F32 RingMargin = 3;
constexpr U32 PulsePeriodMask = 511; // the pulse repeats every 512 ms
// Growth per millisecond: the radius runs from 4 at the start of a pulse to about 28.5 at its end.
constexpr F32 PulseGrowth = 0.002f * 24;
constexpr F32 PulseMinRadius = 4;
constexpr F32 ArmorRingRadius = 18;
constexpr F32 TimerRingInner = 29;
constexpr F32 TimerRingOuter = 34;
constexpr S32 TimerRingSegments = 8;
constexpr U32 TimerRingPeriodMs = 21988;
constexpr U32 TimerBlinkStartMs = 1500;
constexpr U32 TimerBlinkPeriodMs = 300;
constexpr U32 TimerBlinkOnMs = 150;
constexpr F32 CoordinateLimit = 2e9f;

// The triangle that hides whatever lies beneath a ship.
const F32 ShadowTriangle[] = {-20, -15, 0, 25, 20, -15};

// Toward zero; NaN gives 0 and values beyond the integers their limit.
S32 truncateToInt(F32 value)
{
    // Written as a negated comparison so that NaN lands here too. Converting a float that does not
    // fit the integer is undefined, so the limit stays a little below the 32-bit maximum: 3e9
    // gives 2000000000.
    if (!(std::fabs(value) < CoordinateLimit)) return std::isnan(value) ? 0 : value < 0 ? -S32(CoordinateLimit) : S32(CoordinateLimit);
    return S32(value);
}

// Where a teleporter being engineered will go: 99 units ahead of the ship.
void renderPlacementRing(F32 angle, F32 alpha)
{
    glColor(Colors::green35, alpha);
    glLineWidth(WideLineWidth);
    const Point centre(std::cos(angle) * PlacementRingDistance, std::sin(angle) * PlacementRingDistance);
    drawPolygon(centre, PlacementRingSides, PlacementRingRadius, 0);
    restoreDefaultLineWidth();
}

// One batch shared by renderShipFlames and renderShipShape; each draws what it has added before
// returning, so their lines do not mix.
LineBatch &shipBatch()
{
    static LineBatch batch;
    return batch;
}

} // namespace

void renderShip(S32 layer, const ShipRenderInfo &info)
{
    glPushMatrix();
    glTranslate(info.renderPos);

    if (layer == 1)
    {
        // The placement ring shows with the name tag only: the local
        // player's own ship, whose name is hidden, has the engineer's marker.
        if (!info.hideName && !info.name.empty())
        {
            renderShipNameTag(info.name, info.underline, info.brackets, info.nameColorSelector, info.alpha);
            if (info.placementRing) renderPlacementRing(info.angle, info.alpha);
        }
        if (info.showCoordinates)
            renderShipCoordinates(info.actualPos, info.hideName || info.name.empty(), info.alpha);
    }

    // The name and coordinates above were drawn with the translation alone, so they stay upright.
    // The hull's nose points along +y in its own units, hence the -90: an angle of a quarter turn
    // needs no rotation.
    F32 degrees = info.angle * RadiansToDegrees - 90;
    if (info.warpScale < WarpSpinLimit) degrees += (WarpSpinLimit - info.warpScale) * WarpSpinDegrees;
    glRotatef(degrees, 0, 0, 1);
    glScale(info.warpScale);

    if (layer == -1)
    {
        // With blending off the black triangle fully replaces what is under it; blending must be
        // on again for the later translucent draws.
        glDisable(GL_BLEND);
        glColor(0.0f);
        drawVertexArray(ShadowTriangle, 3, GL_TRIANGLES);
        glEnable(GL_BLEND);
    }
    else
    {
        F32 thrusts[ThrustCount];
        computeThrusts(info.velocity, info.angle, info.turnAmount, info.boost, thrusts);
        renderShipShape(info.shapeIndex, info.color, info.alpha, thrusts, info.health, info.radius, info.time,
                        info.rings[0], info.rings[1], info.rings[2], info.rings[3]);
    }
    glPopMatrix();
}

void computeThrusts(const Point &velocity, F32 angle, F32 turnAmount, bool boost, F32 thrusts[ThrustCount])
{
    for (S32 i = 0; i < ThrustCount; i++)
        thrusts[i] = 0;
    if (velocity.x != 0 || velocity.y != 0)
    {
        Point v = velocity;
        // Shortens only vectors longer than 1, so slow movement keeps proportionally short flames.
        if (v.lenSquared() > 1) v.normalize();
        const F32 c = std::cos(angle), s = std::sin(angle);
        // Components along forward, backward and the two sides. At angle 0 a velocity of (0.5, 0)
        // gives 0.5, -0.5, 0 and 0; negative values light nothing.
        thrusts[0] = v.dot(Point(c, s));
        thrusts[1] = v.dot(Point(-c, -s));
        thrusts[2] = v.dot(Point(s, -c));
        thrusts[3] = v.dot(Point(-s, c));
    }
    if (turnAmount > TurnThreshold)
        thrusts[3] += TurnThrust;
    else if (turnAmount < -TurnThreshold)
        thrusts[2] += TurnThrust;
    if (boost)
        for (S32 i = 0; i < ThrustCount; i++)
            thrusts[i] *= ThrustBoostFactor;
}

void getLitFlameSets(const F32 thrusts[ThrustCount], bool lit[ShipFlameSetCount])
{
    lit[0] = thrusts[0] > 0;
    lit[1] = thrusts[1] > 0;
    lit[2] = thrusts[2] > 0;
    // A turn can add thrust to the side opposite the sideways drift, leaving both side sets above
    // 0; set 2 then wins and set 3 stays dark.
    lit[3] = !lit[2] && thrusts[3] > 0;
}

void addShipFlames(LineBatch &batch, const FlameSet &flameSet, F32 alpha, F32 thrust, bool alongY)
{
    for (S32 r = 0; r < flameSet.count && r < FlameRecordCapacity; r++)
    {
        const FlameRecord &record = flameSet.records[r];
        for (S32 i = 0; i < record.count && i < FlameLineCapacity; i++)
        {
            const FlameLine &line = record.lines[i];
            const F32 reach = thrust * line.extension;
            // Moves just the middle point of the flame, so its base stays on the hull: an
            // extension of -20 at thrust 0.5 shifts the tip by -10. The first two sets stretch
            // along the nose axis, the side sets across it.
            const Point tip = alongY ? Point(line.b.x, line.b.y + reach) : Point(line.b.x + reach, line.b.y);
            const Point strip[] = {line.a, tip, line.c};
            batch.setColor(line.color, alpha);
            batch.addStrip(strip, 3);
        }
    }
}

void renderShipFlames(const FlameSet &flameSet, F32 alpha, F32 thrust, bool alongY)
{
    LineBatch &batch = shipBatch();
    addShipFlames(batch, flameSet, alpha, thrust, alongY);
    batch.draw();
}

void renderShipShape(S32 shapeIndex, const Color &color, F32 alpha, const F32 thrusts[ThrustCount], F32 health,
                     F32 radius, U32 time, bool ring1, bool ring2, bool ring3, bool ring4)
{
    const ShipShapeInfo *shape = getShipShape(shapeIndex);
    if (!shape) return;

    // Flames, hull and health bar are all lines of the default width: one draw.
    LineBatch &batch = shipBatch();
    bool lit[ShipFlameSetCount];
    getLitFlameSets(thrusts, lit);
    for (S32 set = 0; set < ShipFlameSetCount; set++)
        if (lit[set]) addShipFlames(batch, shape->flameSets[set], alpha, thrusts[set], set < 2);

    batch.setColor(Colors::gray50, alpha);
    batch.addSegments(&shape->lines[0].x, shape->lineCount);

    batch.setColor(color, alpha);
    for (S32 i = 0; i < shape->stripCount; i++)
        batch.addStrip(shape->strips[i].points, shape->strips[i].count);

    // Takes no colour of its own, so it has to follow the strips while the ship's colour is still
    // set.
    addHealthBar(batch, health, Point(0, HealthBarY), Point(0, 1), HealthBarLength, HealthBarWidth);

    batch.setColor(Colors::gray70, alpha);
    batch.addLoop(shape->outline, shape->outlineCount);
    batch.draw();

    renderShipModuleRings(time, alpha, radius, ring1, ring2, ring3, ring4);
}

F32 getShipPulseRingRadius(U32 time)
{
    // At 600 ms the mask leaves 88, giving a radius of about 8.2.
    return F32(time & PulsePeriodMask) * PulseGrowth + PulseMinRadius;
}

void renderShipModuleRings(U32 time, F32 alpha, F32 radius, bool ring1, bool ring2, bool ring3, bool ring4)
{
    const Point centre(0, 0);
    if (ring4)
    {
        glLineWidth(WideLineWidth);
        glColor(Colors::yellow, alpha);
        drawPolygon(centre, 5, PentagonRadius, FloatHalfPi);
        restoreDefaultLineWidth();
    }
    if (ring1) drawCircle(centre, radius + RingMargin, &Colors::yellow, alpha);
    if (ring2) drawCircle(centre, getShipPulseRingRadius(time), &Colors::white, alpha);
    if (ring3)
    {
        glLineWidth(WideLineWidth);
        drawCircle(centre, ArmorRingRadius, &Colors::red, alpha);
        restoreDefaultLineWidth();
    }
}

void renderShipNameTag(const std::string &name, bool underline, bool brackets, S32 nameColorSelector, F32 alpha)
{
    // The brackets become part of the text here, so the width measured for the underline includes
    // them.
    const std::string text = brackets ? "<<" + name + ">>" : name;
    glLineWidth(ThinLineWidth);
    glColor(nameColorSelector < RedNameSelector ? Colors::gray50 : Colors::red80, alpha);
    drawCenteredStringBaseline(0, NameBaseline, NameSize, text.c_str());
    if (underline)
    {
        const F32 halfWidth = getStringWidth(NameSize, text.c_str()) / 2;
        glLineWidth(ThinLineWidth);
        drawHorizLine(-halfWidth, halfWidth, NameUnderlineY);
    }
    restoreDefaultLineWidth();
}

void renderShipCoordinates(const Point &pos, bool shortForm, F32 alpha)
{
    glLineWidth(ThinLineWidth);
    glColor(Colors::white, alpha / 2);
    const std::string text = "@" + std::to_string(truncateToInt(pos.x)) + "," + std::to_string(truncateToInt(pos.y));
    // Without a name tag above it the text moves up from 69 to 48, into the space the tag would
    // take.
    drawCenteredString(0.0f, shortForm ? CoordinatesShortY : CoordinatesLongY, CoordinatesSize, text.c_str());
    restoreDefaultLineWidth();
}

void renderShipTimerRing(const Point &pos, U32 remainingMs, U32 time)
{
    // Steady above 1500 ms. Below that, each 300 ms of remaining time is green while the remainder
    // is 151 to 299 and yellow from 150 down to 0: 1400 leaves 200 and is green, 1300 leaves 100
    // and is yellow.
    const bool steady = remainingMs > TimerBlinkStartMs || remainingMs % TimerBlinkPeriodMs > TimerBlinkOnMs;
    glColor(steady ? Colors::green65 : Colors::yellow40);
    const F32 rotation = F32(time % TimerRingPeriodMs) * FloatTau / F32(TimerRingPeriodMs);
    drawSegmentedRing(pos, TimerRingInner, TimerRingOuter, TimerRingSegments, FloatTau / 24, rotation);
}

void renderRepairBeams(const Point &pos, const Vector<Point> &repairPoints, F32 alpha)
{
    glLineWidth(WideLineWidth);
    glColor(Colors::red, alpha);
    for (const Point &target : repairPoints)
    {
        // Both ends are used as given, so pos and the targets must be in the same coordinates,
        // outside the ship's own transform. An empty list draws nothing.
        const F32 vertices[] = {pos.x, pos.y, target.x, target.y};
        drawVertexArray(vertices, 2, GL_LINES);
    }
    restoreDefaultLineWidth();
}

} // namespace Vyn
