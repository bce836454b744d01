// What the renderers work out before they draw: thrusts and flames, the
// burst's blink, objective-arrow placement, the loadout gear, star tiles,
// zone colours, the logo table and the shared teleporter particles.
#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/render/HudRenderers.h"
#include "media/render/ItemRenderers.h"
#include "media/render/Logo.h"
#include "media/render/ShipRenderer.h"
#include "media/render/TeleporterRenderer.h"
#include "media/render/ZoneRenderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace Vyn;

namespace
{

// Each ordered comparison with NaN is false, so a range check written as x < low || x > high would
// let it through.
constexpr F32 Nan = std::numeric_limits<F32>::quiet_NaN();

// ---- Thrusts and flames ----

struct ThrustCase
{
    const char *title;
    Point velocity;
    F32 angle, turn;
    bool boost;
    F32 expected[ThrustCount];
    bool lit[ShipFlameSetCount];
};

// googletest finds this overload by argument-dependent lookup and prints the title of a failed
// case; without it the report would show the raw bytes of the struct.
void PrintTo(const ThrustCase &c, std::ostream *out)
{
    *out << c.title;
}

class Thrusts : public ::testing::TestWithParam<ThrustCase>
{
};

TEST_P(Thrusts, ComeFromTheVelocityTheTurnAndTheBoost)
{
    const ThrustCase &c = GetParam();
    F32 thrusts[ThrustCount];
    computeThrusts(c.velocity, c.angle, c.turn, c.boost, thrusts);
    bool lit[ShipFlameSetCount];
    getLitFlameSets(thrusts, lit);
    // One index serves both arrays, so this relies on each thrust having the flame set of the same
    // number.
    for (S32 i = 0; i < ThrustCount; i++)
    {
        EXPECT_NEAR(thrusts[i], c.expected[i], 1e-6f) << i;
        EXPECT_EQ(lit[i], c.lit[i]) << i;
    }
}

// The angle is 0 in all cases, so +x is ahead. A turn adds half its size to one side: in "side and
// turn" the velocity gives set 3 a thrust of 0.1 and the turn of 0.5 adds 0.25, which makes 0.35.
// In "both sides" set 3 ends at -0.1 + 0.25 = 0.15, more than the 0.1 of set 2, and still stays
// dark.
INSTANTIATE_TEST_SUITE_P(
    Ships, Thrusts,
    ::testing::Values(
        ThrustCase{"at rest", {0, 0}, 0, 0, false, {0, 0, 0, 0}, {false, false, false, false}},
        ThrustCase{"ahead", {1, 0}, 0, 0, false, {1, -1, 0, 0}, {true, false, false, false}},
        ThrustCase{"fast ahead counts as 1", {5, 0}, 0, 0, false, {1, -1, 0, 0}, {true, false, false, false}},
        ThrustCase{"ahead with boost", {0.5f, 0}, 0, 0, true, {0.65f, -0.65f, 0, 0}, {true, false, false, false}},
        ThrustCase{"behind", {-1, 0}, 0, 0, false, {-1, 1, 0, 0}, {false, true, false, false}},
        ThrustCase{"sideways", {0, -1}, 0, 0, false, {0, 0, 1, -1}, {false, false, true, false}},
        ThrustCase{"turning one way", {0, 0}, 0, 0.5f, false, {0, 0, 0, 0.25f}, {false, false, false, true}},
        ThrustCase{"turning the other", {0, 0}, 0, -0.5f, false, {0, 0, 0.25f, 0}, {false, false, true, false}},
        ThrustCase{"a turn too small", {0, 0}, 0, 0.0005f, false, {0, 0, 0, 0}, {false, false, false, false}},
        // Both sides positive: only set 2 burns.
        ThrustCase{"both sides", {0, -0.1f}, 0, 0.5f, false, {0, 0, 0.1f, 0.15f}, {false, false, true, false}},
        ThrustCase{"side and turn", {0, 0.1f}, 0, 0.5f, false, {0, 0, -0.1f, 0.35f}, {false, false, false, true}}));

TEST(ThrustsOfBadInput, NanLightsNoFlame)
{
    F32 thrusts[ThrustCount];
    computeThrusts(Point(Nan, 0), Nan, Nan, true, thrusts);
    // The flags start uninitialised, so getLitFlameSets has to write each of them, lit or not.
    bool lit[ShipFlameSetCount];
    getLitFlameSets(thrusts, lit);
    for (bool set : lit)
        EXPECT_FALSE(set);
}

TEST(ShipShapeTable, ThreeShapesAndNothingBeyond)
{
    EXPECT_EQ(getShipShape(-1), nullptr);
    EXPECT_EQ(getShipShape(ShipShapeCount), nullptr);
    // One entry for each shape: a fourth shape needs its count here, or the loop reads past the
    // array.
    const S32 trailPoints[] = {3, 7, 4};
    for (S32 i = 0; i < ShipShapeCount; i++)
    {
        // A fatal check, since the next line dereferences the pointer.
        ASSERT_NE(getShipShape(i), nullptr);
        EXPECT_EQ(getShipShape(i)->trailCount, trailPoints[i]);
    }
    // The radius is a sawtooth of the time, 4 + 0.048 x (time mod 512). It climbs to 28.528 at
    // 511, drops back to 4 at 512, and at 1124 equals the 8.8 it has at 100.
    EXPECT_FLOAT_EQ(getShipPulseRingRadius(0), 4);
    EXPECT_FLOAT_EQ(getShipPulseRingRadius(511), 511 * 0.048f + 4);
    EXPECT_FLOAT_EQ(getShipPulseRingRadius(512), 4);
    EXPECT_FLOAT_EQ(getShipPulseRingRadius(1024 + 100), getShipPulseRingRadius(100));
}

// ---- The grenade's core ----

TEST(BurstCore, FillsInStepsThatShortenTowardTheEnd)
{
    // Samples from both sides of the switches: 0.85 and 0.8 are filled, 0.7 and 0.6 are not, 0.55
    // is again. A fraction below 0 counts as filled, as 0 does, while NaN does not.
    const struct
    {
        F32 fraction;
        bool filled;
    } cases[] = {{1, false},    {0.9f, false}, {0.85f, true}, {0.8f, true},  {0.7f, false}, {0.6f, false},
                 {0.55f, true}, {0.4f, false}, {0.3f, true},  {0.25f, true}, {0.2f, false}, {0.15f, true},
                 {0.1f, false}, {0.05f, true}, {0, true},     {-1, true},    {Nan, false}};
    for (const auto &c : cases)
        EXPECT_EQ(isBurstCoreFilled(c.fraction), c.filled) << c.fraction;
}

// ---- Objective arrows ----

TEST(ObjectiveArrowPlacement, OnTheEllipseFadingAsTheTargetNearsIt)
{
    // The tips lie on an ellipse 50 pixels inside the canvas edges, with half-axes of 350 and 250.
    const S32 width = 800, height = 600; // centre (400, 300)
    const ObjectiveArrow inside = computeObjectiveArrow(Point(700, 300), 0, 1, width, height);
    EXPECT_FALSE(inside.drawn);

    const ObjectiveArrow edge = computeObjectiveArrow(Point(750, 300), 0, 1, width, height);
    EXPECT_TRUE(edge.drawn);
    EXPECT_FLOAT_EQ(edge.tip.x, 750);
    EXPECT_EQ(edge.opacity, 0); // zero distance: fully faded

    const ObjectiveArrow far = computeObjectiveArrow(Point(1500, 300), 0, 1, width, height);
    EXPECT_TRUE(far.drawn);
    EXPECT_FLOAT_EQ(far.tip.x, 750);
    EXPECT_FLOAT_EQ(far.tip.y, 300);
    EXPECT_FLOAT_EQ(far.opacity, 0.6f);
    EXPECT_FLOAT_EQ(far.direction.x, 1);

    // The target is 20 pixels above the ellipse's top at y = 50. The 0.5 halves the far target's
    // opacity of 0.6 to 0.3, and the short distance leaves 0.4 of that, 0.12.
    const ObjectiveArrow near = computeObjectiveArrow(Point(400, 50 - 20), 0.5f, 1, width, height);
    EXPECT_FLOAT_EQ(near.tip.y, 50);
    EXPECT_NEAR(near.opacity, 0.3f * 0.4f, 1e-6f);

    const Point diagonal(400 + 1000, 300 + 1000);
    const ObjectiveArrow corner = computeObjectiveArrow(diagonal, 0, 0.5f, width, height);
    // The tip is where the line to the target crosses the ellipse, not a clamp of each axis. Equal
    // offsets therefore stay equal, here about 203.4 each.
    const Point d = corner.tip - Point(400, 300);
    EXPECT_NEAR(d.x * d.x / 122500 + d.y * d.y / 62500, 1, 1e-5f);
    EXPECT_NEAR(d.x, d.y, 1e-3f);
    EXPECT_FLOAT_EQ(corner.opacity, 0.3f);

    EXPECT_FALSE(computeObjectiveArrow(Point(1500, 300), 1, 1, width, height).drawn); // faded out
    EXPECT_FALSE(computeObjectiveArrow(Point(Nan, 300), 0, 1, width, height).drawn);
}

// ---- Loadout gear ----

TEST(LoadoutGear, SevenTeethOfFourPointsBetweenTheTwoRadii)
{
    Point points[GearPointCount];
    buildLoadoutGearPoints(20, points);
    const F32 tooth = 20 * DegreesToRadians, gap = 18 * DegreesToRadians;
    // Each of the 7 teeth has 51.43 degrees: 20 for its outer edge, 18 for the gap, and the
    // remaining 13.43 shared by two flanks of about 6.71.
    const F32 side = (FloatTau / 7 - tooth - gap) / 2;
    // Point 0 is half a tooth, 10 degrees, to the +x side of the y axis, at about (3.47, 19.70).
    EXPECT_NEAR(points[0].x, 20 * std::sin(tooth / 2), 1e-4f);
    EXPECT_NEAR(points[0].y, 20 * std::cos(tooth / 2), 1e-4f);
    for (S32 i = 0; i < GearPointCount; i++)
    {
        const bool outer = i % 4 < 2;
        EXPECT_NEAR(points[i].len(), outer ? 20 : 15, 1e-4f) << i;
        // Angles measured from +y toward -x, as the gear is laid out.
        const F32 angle = std::atan2(-points[i].x, points[i].y);
        const S32 t = i / 4;
        const F32 start = -tooth / 2 + F32(t) * FloatTau / 7;
        const F32 offsets[] = {0, tooth, tooth + side, tooth + side + gap};
        // atan2 stays within half a turn either way while the layout angle keeps growing, so whole
        // turns are taken off the difference. Tooth 6 starts at 298.57 degrees, which atan2
        // reports as -61.43.
        EXPECT_NEAR(std::remainder(angle - (start + offsets[i % 4]), FloatTau), 0, 1e-4f) << i;
    }
}

// ---- Star tiles ----

TEST(StarTiles, CoverTheViewWithParallaxAndNoneForHugeViews)
{
    // Tiles are 1024 wide. The view spans -400 to 400, tiles -1 to 0, and one spare tile on each
    // side makes it -2 to 1.
    const StarTileRange home = getStarTileRange(Point(0, 0), 800, 600);
    EXPECT_EQ(home.firstX, -2);
    EXPECT_EQ(home.lastX, 1);
    EXPECT_EQ(home.firstY, -2);
    EXPECT_EQ(home.lastY, 1);
    EXPECT_EQ(home.shiftX, 0);

    // At 7000 the shift is 2 tiles, taken off the tile numbers. The view spans 6600 to 7400, tiles
    // 6 to 7, so x runs from 6 - 2 - 1 = 3 to 7 - 2 + 1 = 6.
    const StarTileRange away = getStarTileRange(Point(7000, -7000), 800, 600);
    EXPECT_FLOAT_EQ(away.shiftX, 2);
    EXPECT_FLOAT_EQ(away.shiftY, -2);
    EXPECT_EQ(away.firstX, 6 - 2 - 1);
    EXPECT_EQ(away.lastX, 7 - 2 + 1);
    EXPECT_EQ(away.firstY, -8 + 2 - 1); // floor(-7300 / 1024) is -8
    EXPECT_EQ(away.lastY, -7 + 2 + 1);

    // A last tile below the first stands for an empty range: a loop from first to last has no
    // steps.
    const StarTileRange wide = getStarTileRange(Point(0, 0), 20000, 600);
    EXPECT_LT(wide.lastX, wide.firstX);
    EXPECT_LT(getStarTileRange(Point(0, 0), 600, 10001).lastY, 0);
    EXPECT_LT(getStarTileRange(Point(Nan, 0), 800, 600).lastX, getStarTileRange(Point(Nan, 0), 800, 600).firstX);
    EXPECT_LT(getStarTileRange(Point(3e30f, 0), 800, 600).lastX, 0);
}

// ---- Zone colours ----

TEST(ZoneColors, GoalZonesGlowTowardYellowAndClosedNexusesAreBurntOrange)
{
    const Color blue(0, 0, 1);
    Color fill, outline;
    getGoalZoneColors(blue, false, 0, 0.3f, true, fill, outline);
    EXPECT_EQ(fill, Color(0, 0, 0.5f));
    EXPECT_EQ(outline, blue);
    getGoalZoneColors(blue, true, 1, 0, true, fill, outline);
    EXPECT_EQ(fill, Colors::yellow);
    EXPECT_EQ(outline, Colors::yellow);
    // Only the second argument differs between this call and the next. With true the outline gains
    // 0.25 in each channel, past 1 and unclamped; with false it drops to half the blue.
    getGoalZoneColors(blue, true, 0, 0.5f, false, fill, outline); // flashing at the peak
    EXPECT_EQ(outline, Color(0.25f, 0.25f, 1.25f));
    getGoalZoneColors(blue, false, 0, 0.5f, false, fill, outline);
    EXPECT_EQ(outline, Color(0, 0, 0.5f));

    // The glow counts only for an open nexus, which goes from green70 at 0 to yellow at 1.
    for (F32 glow : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(getNexusColor(false, glow), Colors::burntOrange);
    EXPECT_EQ(getNexusColor(true, 1), Colors::yellow);
    EXPECT_EQ(getNexusColor(true, 0), Colors::green70);
}

// ---- The logo ----

TEST(LogoTable, ThirteenLoopsInTenPartsSpanning3609By594)
{
    ASSERT_EQ(getLogoLoopCount(), 13);
    const LogoLoop *loops = getLogoLoops();
    const S16 *points = getLogoPoints();
    U32 parts = 0;
    S32 minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
    S32 emblemMaxX = 0, emblemMaxY = 0, next = 0;
    for (S32 i = 0; i < getLogoLoopCount(); i++)
    {
        const LogoLoop &loop = loops[i];
        // This has to be fatal, because part - 1 is a shift count below and a negative shift is
        // undefined.
        ASSERT_TRUE(loop.part >= 1 && loop.part <= LogoPartCount);
        // The loops lie end to end in the point array, without gap or overlap: each starts where
        // the one before it ended.
        ASSERT_EQ(loop.firstPoint, next);
        ASSERT_GE(loop.pointCount, 3);
        next += loop.pointCount;
        parts |= 1u << (loop.part - 1);
        for (S32 p = loop.firstPoint; p < loop.firstPoint + loop.pointCount; p++)
        {
            const S32 x = points[2 * p], y = points[2 * p + 1];
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            // loop.part is a number counted from 1 and LogoEmblemPart a bit mask, so the number is
            // turned into its bit first.
            if ((1u << (loop.part - 1)) == LogoEmblemPart)
                emblemMaxX = std::max(emblemMaxX, x), emblemMaxY = std::max(emblemMaxY, y);
        }
    }
    EXPECT_EQ(parts, LogoAllParts);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, 3609);
    EXPECT_EQ(maxY, 594);
    // Drawn at 2c x 0.0013 from (x - c/2, y - 0.666c), the emblem stays
    // within its badge of radius c.
    EXPECT_LE(F32(emblemMaxX) * 0.0026f, 1.55f);
    // In the table's own units the two limits are about 596 across (1.55 / 0.0026) and 642 down
    // (1.67 / 0.0026).
    EXPECT_LE(F32(emblemMaxY) * 0.0026f, 1.67f);
}

// ---- Teleporter particles ----

TEST(TeleporterParticles, MadeOnceWithinTheirRanges)
{
    const TeleporterParticle *particles = getTeleporterParticles();
    EXPECT_EQ(getTeleporterParticles(), particles);
    // A copy, so the next check compares with values saved earlier and not with the same memory.
    const TeleporterParticle first = particles[0];
    EXPECT_EQ(getTeleporterParticles()[0].startAngle, first.startAngle);
    for (S32 i = 0; i < TeleporterParticleCount; i++)
    {
        const TeleporterParticle &p = particles[i];
        EXPECT_TRUE(p.startAngle >= 0 && p.startAngle <= FloatTau);
        EXPECT_TRUE(p.angularSpeed >= 0.5f && p.angularSpeed <= 2.5f);
        EXPECT_TRUE(p.cycle >= 2.5f && p.cycle <= 7.5f);
        EXPECT_TRUE(p.phase >= 0 && p.phase <= p.cycle);
        EXPECT_TRUE(p.paletteIndex >= 0 && p.paletteIndex < TeleporterPaletteSize);
    }
}

} // namespace
