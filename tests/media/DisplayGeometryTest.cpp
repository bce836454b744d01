// The video system's window sizes and projections, the editor's fullscreen
// canvas, the scissor box of a canvas rectangle and the cut-corner box: the
// arithmetic behind the window, without one.
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/ScissorsManager.h"
#include "media/VideoSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vyn;

namespace
{

// Compares computed window sizes, projections, scissor boxes and outline vertices exactly with
// worked numbers, for a canvas of 800 by 600. The fixture lends its own ScreenInfo to the video
// system, whose pointer is static, for the length of one test; windowed() then writes a scaling
// factor into the settings and asks for the window mode's parameters. The editor, scissor and
// cut-corner tests stand outside the fixture because they hand everything to the function as
// arguments.
class WindowParametersTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        screen.setPhysicalScreenSize(1920, 1200);
        VideoSystem::setScreenInfo(&screen);
    }
    // The screen dies with the fixture, so the static pointer to it must be reset first or it
    // would dangle.
    void TearDown() override { VideoSystem::setScreenInfo(nullptr); }

    WindowParameters windowed(F32 factor)
    {
        settings.getIniSettings().windowScalingFactor = factor;
        return VideoSystem::getWindowParameters(&settings, DISPLAY_MODE_WINDOWED);
    }

    // Must stay declared before settings, which is built from it: members are constructed in the
    // order of declaration.
    CIniFile ini{""};
    GameSettings settings{ini};
    ScreenInfo screen;
};

// Top is 0 and bottom 600 in the cases below, so canvas y grows downward.
void expectBounds(const WindowParameters &p, F64 left, F64 right, F64 top, F64 bottom)
{
    EXPECT_EQ(p.left, left);
    EXPECT_EQ(p.right, right);
    EXPECT_EQ(p.top, top);
    EXPECT_EQ(p.bottom, bottom);
}

TEST_F(WindowParametersTest, WindowModeScalesTheCanvasRounded)
{
    const struct
    {
        F32 factor;
        S32 width, height;
    } cases[] = {
        {1.0f, 800, 600},
        {1.5f, 1200, 900},
        {0.333f, 266, 200}, // 266.4 and 199.8, each + 0.5 and floored
        {2.0f, 1600, 1200}, // just fits the screen
    };
    for (const auto &c : cases)
    {
        const WindowParameters p = windowed(c.factor);
        EXPECT_EQ(p.width, c.width) << c.factor;
        EXPECT_EQ(p.height, c.height) << c.factor;
        // The factor changes the window alone; the projection stays the whole canvas.
        expectBounds(p, 0, 800, 0, 600);
    }
}

TEST_F(WindowParametersTest, HandEditedFactorsGiveAWindowBetweenTheMinimumAndTheScreen)
{
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const F32 inf = std::numeric_limits<F32>::infinity();
    // 0.15 of 800 by 600 is 120 by 90. The upper end is the smaller of 1920 / 800 = 2.4 and 1200 /
    // 600 = 2, hence 1600 by 1200. NaN compares false with everything, so a clamp has to send it
    // to the minimum on purpose.
    const struct
    {
        F32 factor;
        S32 width, height;
    } cases[] = {
        {0, 120, 90}, // the minimum scale 0.15
        {-3, 120, 90},     {nan, 120, 90},
        {-inf, 120, 90},   {1000, 1600, 1200}, // the largest that fits 1920 by 1200
        {inf, 1600, 1200},
    };
    for (const auto &c : cases)
    {
        const WindowParameters p = windowed(c.factor);
        EXPECT_EQ(p.width, c.width) << c.factor;
        EXPECT_EQ(p.height, c.height) << c.factor;
    }
}

TEST_F(WindowParametersTest, FullscreenModesCoverTheScreenAndOnlyFullscreenWidensTheProjection)
{
    WindowParameters p = VideoSystem::getWindowParameters(&settings, DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1200);
    expectBounds(p, 0, 800, 0, 600);

    // 1600 by 1200 drawn, bars of 160 pixels: 80 canvas units a side.
    p = VideoSystem::getWindowParameters(&settings, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1200);
    // At 2 pixels a unit the 1920 pixels are 960 units wide, 160 more than the canvas.
    expectBounds(p, -80, 880, 0, 600);
}

TEST_F(WindowParametersTest, ModesOutsideTheThreeAreWindowMode)
{
    // At 1.5 the window is 1200 by 900, a size neither fullscreen mode gives on this screen.
    settings.getIniSettings().windowScalingFactor = 1.5f;
    for (U32 mode : {3u, 7u, 0xFFFFFFFFu})
    {
        const WindowParameters p = VideoSystem::getWindowParameters(&settings, DisplayMode(mode));
        EXPECT_EQ(p.width, 1200) << mode;
        EXPECT_EQ(p.height, 900) << mode;
        expectBounds(p, 0, 800, 0, 600);
    }
}

TEST(EditorCanvasTest, ScreenScaledToTheCanvasHeightButByNoLessThanAFactorOf085)
{
    const struct
    {
        S32 screenWidth, screenHeight, width, height;
    } cases[] = {
        {1920, 1080, 1632, 918}, // 600 / 1080 raised to 0.85
        {1024, 600, 1024, 600},  // factor 1
        {1280, 720, 1088, 612},  // 0.833 raised to 0.85
        {800, 480, 1000, 600},   // a small screen is scaled up
    };
    for (const auto &c : cases)
    {
        // Zeroed so that a size the function left unwritten fails the comparison.
        S32 width = 0, height = 0;
        getEditorCanvasSize(c.screenWidth, c.screenHeight, width, height);
        EXPECT_EQ(width, c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(height, c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(ScissorBoxTest, TheCornerTakesTheBarsAndTheSizeOnlyTheScale)
{
    ScreenInfo screen;
    screen.setPhysicalScreenSize(1920, 1200);
    screen.setWindowSize(1920, 1200);
    // Unstretched, both axes scale by 2. Stretched, x scales by 1920 / 800 = 2.4, so 100 becomes
    // 240 and 200 becomes 480. The box's y counts from the bottom of the window: (600 - 50 - 100)
    // * 2 = 900.
    const struct
    {
        DisplayMode mode;
        ScissorBox box;
    } cases[] = {
        // 100, 50, 200 by 100 on the canvas: its bottom is 450 units above the canvas bottom.
        {DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, {160 + 200, 900, 400, 200}},
        {DISPLAY_MODE_FULL_SCREEN_STRETCHED, {240, 900, 480, 200}},
    };
    for (const auto &c : cases)
    {
        const ScissorBox box = canvasToScissorBox(screen, c.mode, 100, 50, 200, 100);
        EXPECT_EQ(box.x, c.box.x) << c.mode;
        EXPECT_EQ(box.y, c.box.y) << c.mode;
        EXPECT_EQ(box.width, c.box.width) << c.mode;
        EXPECT_EQ(box.height, c.box.height) << c.mode;
    }

    screen.setWindowSize(800, 600);
    const ScissorBox box = canvasToScissorBox(screen, DISPLAY_MODE_WINDOWED, 0, 0, 800, 600);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.width, 800);
    EXPECT_EQ(box.height, 600);
}

TEST(CutCornerBoxTest, TopRightAndBottomLeftCornersAreCut)
{
    F32 v[2 * CutCornerBoxVertexCount];
    getCutCornerBoxVertices(0, 0, 100, 50, 10, v);
    // Six x, y pairs starting at the top left; the loop reads 2 * CutCornerBoxVertexCount of them,
    // so the two must agree.
    const F32 expected[] = {0, 0, 90, 0, 100, 10, 100, 50, 10, 50, 0, 40};
    for (S32 i = 0; i < 2 * CutCornerBoxVertexCount; i++)
        EXPECT_EQ(v[i], expected[i]) << i;
}

} // namespace
