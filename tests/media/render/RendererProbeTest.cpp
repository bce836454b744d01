// Pixels and texts that particular renderers must show: hull and outline
// colours, the grenade's core, stars, a navigation zone's number, a blast
// over time, the shared teleporter pattern, the ship's shadow layer and
// the look of hidden mines, healing turrets, dead core panels, badges and
// the logo's text item.
#include "RendererWindow.h"
#include "TextDrawRecorder.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/render/FxManager.h"
#include "media/render/FxTrail.h"
#include "media/render/HudRenderers.h"
#include "media/render/ItemRenderers.h"
#include "media/render/ShipRenderer.h"
#include "media/render/TeleporterRenderer.h"
#include "media/render/ZoneRenderers.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

struct Rgb
{
    S32 r, g, b;
};

Rgb at(const Image &image, S32 x, S32 y)
{
    const U8 *p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

bool near(const Rgb &pixel, const Rgb &expected, S32 tolerance)
{
    return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
           std::abs(pixel.b - expected.b) <= tolerance;
}

// Some pixel within `radius` of (x, y) has the colour.
bool anyNear(const Image &image, F32 x, F32 y, const Rgb &expected, S32 tolerance, S32 radius = 2)
{
    for (S32 dy = -radius; dy <= radius; dy++)
        for (S32 dx = -radius; dx <= radius; dx++)
            if (near(at(image, S32(x) + dx, S32(y) + dy), expected, tolerance)) return true;
    return false;
}

// Lit pixels at least this far from the centre.
S32 litBeyond(const Image &image, const Point &centre, F32 radius)
{
    S32 count = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if ((p[0] | p[1] | p[2]) && Point(F32(x), F32(y)).distanceTo(centre) >= radius) count++;
        }
    return count;
}

using RendererProbe = RendererWindow;

TEST_F(RendererProbe, ShipShapeZeroInBlueHasABlueHullAndAGrey70Outline)
{
    const F32 none[ThrustCount] = {};
    glPushMatrix();
    glTranslatef(200, 200, 0);
    glScalef(4, 4, 1);
    renderShipShape(0, Colors::blue, 1, none, 1, 24, 0, false, false, false, false);
    glPopMatrix();
    const Image image = pixels();
    // Midpoints of a hull strip and of an outline edge, in canvas units.
    EXPECT_TRUE(anyNear(image, 200 - 24, 200 + 18, {0, 0, 255}, 8));
    EXPECT_TRUE(anyNear(image, 200 - 40, 200 + 20, {179, 179, 179}, 8));
    EXPECT_FALSE(anyNear(image, 200 - 40, 200 + 20, {0, 0, 255}, 8, 1));
}

TEST_F(RendererProbe, ABurstsCoreIsFilledAt08AndOutlinedAt09)
{
    renderBurst(Point(200, 300), 0.8f);
    renderBurst(Point(600, 300), 0.9f);
    const Image image = pixels();
    EXPECT_TRUE(near(at(image, 200, 300), {255, 115, 0}, 6));
    EXPECT_TRUE(near(at(image, 600, 300), {0, 0, 0}, 0));
    EXPECT_TRUE(anyNear(image, 606, 300, {255, 89, 0}, 8));
}

TEST_F(RendererProbe, NoStarsWhenTheViewIs20000Wide)
{
    const F32 stars[] = {0.1f, 0.1f, 0.5f, 0.5f, 0.9f, 0.3f};
    const F32 colors[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    glPushMatrix();
    glTranslatef(400, 300, 0);
    glScalef(0.02f, 0.02f, 1);
    renderStarField(stars, colors, 3, Point(0, 0), 20000, 600);
    EXPECT_EQ(countLitPixels(pixels()), 0);
    renderStarField(stars, colors, 3, Point(0, 0), 10000, 600);
    glPopMatrix();
    EXPECT_GT(countLitPixels(pixels()), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// One orange star a tile, seen one canvas unit to a world unit: the star of
// tile 0 lands at (102, 102). Below full opacity it blends over what lies
// beneath; at full opacity it replaces it; at 0 (or a bad value) nothing.
TEST_F(RendererProbe, StarsFadeWithTheirOpacity)
{
    struct Case
    {
        F32 opacity;
        F32 background; // grey
        std::optional<Rgb> star;
    };
    const Case cases[] = {
        {1, 0, Rgb{255, 128, 0}},      {0.5f, 0, Rgb{128, 64, 0}}, {0.25f, 0.4f, Rgb{140, 108, 77}},
        {1, 0.4f, Rgb{255, 128, 0}},   {0, 0.4f, std::nullopt},    {-1, 0, std::nullopt},
        {std::nanf(""), 0, std::nullopt},
    };
    const F32 star[] = {0.1f, 0.1f};
    const F32 orange[] = {1, 0.5f, 0};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " over grey " << c.background);
        window().clear();
        glColor(Color(c.background));
        drawFilledRect(0.0f, 0.0f, 800.0f, 600.0f);
        renderStarField(star, orange, 1, Point(0, 0), 800, 600, c.opacity);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        const Image image = pixels();
        const U8 grey = U8(std::lround(c.background * 255));
        S32 changed = 0;
        for (S32 y = 0; y < image.height; y++)
            for (S32 x = 0; x < image.width; x++)
                changed += !near(at(image, x, y), {grey, grey, grey}, 1);
        if (c.star)
        {
            EXPECT_TRUE(anyNear(image, 102, 102, *c.star, 3, 1));
            EXPECT_EQ(changed, 1); // the other tiles lie off the canvas
        }
        else
            EXPECT_EQ(changed, 0);
    }
}

TEST_F(RendererProbe, ANavigationZoneShowsItsIdText)
{
    TextDrawRecorder recorder;
    Vector<Point> outline, fill;
    for (const Point &p : {Point(300, 200), Point(500, 200), Point(500, 400), Point(300, 400)})
        outline.push_back(p);
    for (S32 i : {0, 1, 2, 0, 2, 3})
        fill.push_back(outline[i]);
    renderNavZone(outline, fill, Point(400, 300), 42);
    ASSERT_EQ(recorder.drawn.size(), 1u);
    EXPECT_EQ(recorder.drawn[0].text, "42");
    EXPECT_NEAR(recorder.drawn[0].x + getStringWidth(25.0f, "42") / 2, 400, 1);
    EXPECT_NEAR(recorder.drawn[0].alpha, 0.4f, 1e-6f);
    EXPECT_TRUE(near(at(pixels(), 320, 220), {0, 51, 0}, 4)); // green50 at 0.4
}

// Point sparks start on the ring of radius 50 and line sparks fly out at
// 800 units/s, living 250 ms at size 250.
TEST_F(RendererProbe, ABlastsFramesAt0200And400Ms)
{
    auto fx = std::make_unique<FxManager>();
    const Point centre(400, 300);
    fx->emitBlast(centre, 250);

    fx->render(1, 0);
    const Image first = pixels();
    EXPECT_GT(countLitPixels(first), 300);
    EXPECT_EQ(litBeyond(first, centre, 54), 0);
    EXPECT_GT(litBeyond(first, centre, 46), 300);

    window().clear();
    fx->idle(200);
    fx->render(1, 0);
    const Image second = pixels();
    EXPECT_GT(litBeyond(second, centre, 195), 200); // the line sparks' ring
    EXPECT_EQ(litBeyond(second, centre, 214), 0);

    window().clear();
    fx->idle(200);
    EXPECT_EQ(fx->getSparkCount(SparkPoolLines), 0u);
    fx->render(1, 0);
    const Image third = pixels();
    EXPECT_GT(countLitPixels(third), 0);
    EXPECT_EQ(litBeyond(third, centre, 254), 0); // points reach 50 + 500 * 0.4 at most
}

TEST_F(RendererProbe, TwoTeleportersShareOnePatternInTheirOwnColours)
{
    const Vector<Point> none;
    renderTeleporter(Point(200, 300), 0, true, 1234, 0, 1, 150, 1, none, 100);
    renderTeleporter(Point(600, 300), 2, true, 1234, 0, 1, 150, 1, none, 100);
    const Image image = pixels();
    S32 same = 0, different = 0, blueLeft = 0, greenRight = 0;
    for (S32 y = 140; y < 460; y++)
        for (S32 x = 40; x < 360; x++)
        {
            const Rgb left = at(image, x, y), right = at(image, x + 400, y);
            const bool litLeft = left.r | left.g | left.b, litRight = right.r | right.g | right.b;
            (litLeft == litRight ? same : different)++;
            blueLeft += left.b > left.g && left.b > left.r;
            greenRight += right.g > right.b && right.g > right.r;
        }
    EXPECT_GT(same, 99 * different);
    EXPECT_GT(blueLeft, 500);
    EXPECT_GT(greenRight, 500);

    window().clear();
    renderTeleporter(Point(400, 300), 5, true, 1234, 0, 1, 150, 1, none, 100); // no such kind
    renderTeleporter(Point(400, 300), -1, true, 1234, 0, 1, 150, 1, none, 100);
    EXPECT_EQ(countLitPixels(pixels()), 0);
}

TEST_F(RendererProbe, LayerMinusOneDrawsOnlyTheBlackShadow)
{
    glColor(Colors::white);
    drawFilledRect(0.0f, 0.0f, 800.0f, 600.0f);
    TextDrawRecorder recorder;
    ShipRenderInfo info;
    info.renderPos = Point(400, 300);
    info.name = "Shadow";
    info.showCoordinates = true;
    info.color = Colors::red;
    for (bool &ring : info.rings)
        ring = true;
    renderShip(-1, info);
    EXPECT_TRUE(recorder.drawn.empty());
    const Image image = pixels();
    EXPECT_TRUE(near(at(image, 400, 300), {0, 0, 0}, 0));
    // The triangle only: about its area of 800 square units is dark.
    const S32 dark = RendererCanvasWidth * RendererCanvasHeight - countWhitePixels(image);
    EXPECT_NEAR(dark, 800, 60);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(RendererProbe, AWarpScaleOf08OrMoreAddsNoSpin)
{
    ShipRenderInfo info;
    info.renderPos = Point(400, 300);
    info.angle = 0.7f;
    info.color = Colors::green;
    info.warpScale = 0.8f;
    renderShip(1, info);
    const Image warped = pixels();

    window().clear();
    const F32 none[ThrustCount] = {};
    glPushMatrix();
    glTranslatef(400, 300, 0);
    glRotatef(0.7f * RadiansToDegrees - 90, 0, 0, 1);
    glScalef(0.8f, 0.8f, 1);
    renderShipShape(0, Colors::green, 1, none, 1, 0, 0, false, false, false, false);
    glPopMatrix();
    EXPECT_EQ(countDifferingPixels(warped, pixels()), 0);
}

TEST_F(RendererProbe, AMineNeitherVisibleNorArmedIsOneFaintThinCircle)
{
    renderMine(Point(400, 300), false, false);
    const Image image = pixels();
    const LitBox box = findLitBox(image);
    ASSERT_FALSE(box.empty);
    EXPECT_NEAR(box.maxX - box.minX, 20, 2);
    S32 brightest = 0;
    for (S32 y = box.minY; y <= box.maxY; y++)
        for (S32 x = box.minX; x <= box.maxX; x++)
            brightest = std::max(brightest, S32(image.pixel(x, y)[0]));
    EXPECT_NEAR(brightest, S32(0.8f * 0.18f * 255), 4);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, DefaultLineWidth);
}

TEST_F(RendererProbe, ATurretWithoutHealingHasNoInnerArc)
{
    const auto innerPixels = [this](F32 healRate)
    {
        window().clear();
        renderTurret(Colors::blue, Point(400, 300), Point(0, -1), true, 1, 3, healRate);
        const Image image = pixels();
        S32 count = 0;
        // Above the mount, inside radius 12 of c = (400, 285): only the inner arc.
        for (S32 y = 270; y <= 283; y++)
            for (S32 x = 388; x <= 412; x++)
                if (Point(F32(x), F32(y)).distanceTo(Point(400, 285)) < 12 && image.pixel(x, y)[2] > 100) count++;
        return count;
    };
    EXPECT_EQ(innerPixels(0), 0);
    EXPECT_GT(innerPixels(1), 20);
}

TEST_F(RendererProbe, ADeadCorePanelHasADimEdgeAndNoShadedSegment)
{
    CorePanelGeometry panels;
    const Point centre(400, 300);
    for (S32 i = 0; i < CorePanelCount; i++)
    {
        const F32 a = F32(i) * FloatTau / CorePanelCount, b = F32(i + 1) * FloatTau / CorePanelCount;
        panels.corners[i] = centre + Point(std::cos(a), std::sin(a)) * 140;
        panels.midpoints[i] = (panels.corners[i] + centre + Point(std::cos(b), std::sin(b)) * 140) * 0.5f;
    }
    F32 healths[CorePanelCount] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    renderCore(centre, Colors::blue, 0, panels, healths, 1);
    const Image image = pixels();
    const Point deadMid = panels.midpoints[0], liveMid = panels.midpoints[1];
    EXPECT_TRUE(anyNear(image, deadMid.x, deadMid.y, {0, 0, 51}, 6)); // a fifth of the team colour
    EXPECT_TRUE(anyNear(image, liveMid.x, liveMid.y, {204, 204, 204}, 6));
    // Between the rim and the panels only the shaded segments of live panels show.
    const Point deadInner = centre + (deadMid - centre) * 0.6f, liveInner = centre + (liveMid - centre) * 0.6f;
    S32 liveGrey = 0, deadGrey = 0;
    for (S32 d = -2; d <= 2; d++)
        for (S32 e = -2; e <= 2; e++)
        {
            liveGrey = std::max(liveGrey, at(image, S32(liveInner.x) + d, S32(liveInner.y) + e).r);
            deadGrey = std::max(deadGrey, at(image, S32(deadInner.x) + d, S32(deadInner.y) + e).r);
        }
    EXPECT_GT(liveGrey, 10);
    EXPECT_EQ(deadGrey, 0);
}

// Newest first: bright at the head, fading along the trail; a cloaked
// trail shows nothing.
TEST_F(RendererProbe, TrailsFadeFromTheirNewestPointAndCloakedOnesAreUnseen)
{
    FxTrail normal, cloaked;
    for (S32 i = 0; i < TrailMaxNodes; i++)
    {
        normal.update(Point(100 + 20 * F32(i), 200), TrailNormal);
        cloaked.update(Point(100 + 20 * F32(i), 400), TrailCloaked);
    }
    FxTrail::renderTrails();
    const Image image = pixels();
    // Node 0 (the newest, at x = 380) is white at 0.7; node 7 (x = 240)
    // is blue, red and green gone, at 0.7 - 0.7 * 7 / 15.
    EXPECT_TRUE(anyNear(image, 378, 200, {178, 178, 178}, 10));
    EXPECT_TRUE(anyNear(image, 240, 200, {0, 0, S32(255 * (0.7f - 0.7f * 7 / 15))}, 12));
    EXPECT_LE(findLitBox(image).maxY, 201); // nothing of the cloaked trail at y = 400
    EXPECT_LE(findLitBox(image).minX, 110);
}

// The ring 99 units ahead of a ship placing a teleporter is drawn with its
// name tag, so never on a ship whose name is hidden or empty.
TEST_F(RendererProbe, ThePlacementRingShowsWithTheNameTagOnly)
{
    struct RingCase
    {
        const char *name;
        bool hideName;
        bool ringShown;
    };
    const RingCase cases[] = {{"Builder", false, true}, {"Builder", true, false}, {"", false, false}};
    for (const RingCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        window().clear();
        ShipRenderInfo info;
        info.renderPos = Point(300, 300);
        info.angle = 0; // the ring's centre at (399, 300)
        info.color = Colors::blue;
        info.name = c.name;
        info.hideName = c.hideName;
        info.placementRing = true;
        renderShip(1, info);
        // The ring's far corner, well away from the hull and the name.
        EXPECT_EQ(anyNear(pixels(), 399 + 75, 300, {0, 89, 0}, 30, 3), c.ringShown);
    }
}

// "/linewidth" sets every width of the renderer: a wide line follows it.
TEST_F(RendererProbe, WideLinesFollowTheLineWidthSetting)
{
    const auto ringPixels = [this]
    {
        window().clear();
        renderTeleporterRing(Point(400, 300), 100, Colors::white);
        return countLitPixels(pixels());
    };
    const S32 atStart = ringPixels();
    gLineWidth3 = 6; // as the line-width command leaves it for a width of 4
    const S32 wider = ringPixels();
    gLineWidth3 = DefaultLineWidthPixels * 1.5f;
    EXPECT_GT(wider, atStart * 3 / 2);
    EXPECT_EQ(ringPixels(), atStart);
}

TEST_F(RendererProbe, BadgeTypeOneAndUnknownTypesDrawNothing)
{
    for (S32 type : {1, 12, 99, -1})
        renderBadge(400, 300, 30, type);
    EXPECT_EQ(countLitPixels(pixels()), 0);
    renderBadge(400, 300, 30, 3);
    EXPECT_GT(countLitPixels(pixels()), 0);
}

TEST_F(RendererProbe, OnlyTheExactProductNameShowsTheLogo)
{
    TextDrawRecorder recorder;
    renderTextItem(Point(100, 300), Point(700, 300), 40, "Vantrel", Colors::white);
    EXPECT_TRUE(recorder.drawn.empty());
    EXPECT_GT(countLitPixels(pixels()), 0);
    renderTextItem(Point(100, 300), Point(700, 300), 40, "VANTREL", Colors::white);
    renderTextItem(Point(100, 300), Point(700, 300), 40, "vantrel", Colors::white);
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_EQ(recorder.drawn[0].text, "VANTREL");
}

} // namespace
