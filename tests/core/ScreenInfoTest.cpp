/*
 * Checks how the game canvas is fitted to a window or a physical screen, and how points are
 * carried between window and canvas units. Each test builds its own ScreenInfo, sets the sizes it
 * needs and then compares draw areas, margins or converted points. Conversions take the display
 * mode as an argument, so one object can answer for windowed, stretched and unstretched display.
 */
#include "core/ScreenInfo.h"

#include <gtest/gtest.h>

using namespace Vyn;

TEST(ScreenInfoTest, Defaults)
{
    ScreenInfo s;
    EXPECT_EQ(s.getGameCanvasWidth(), 800);
    EXPECT_EQ(s.getGameCanvasHeight(), 600);
    EXPECT_EQ(s.getWindowWidth(), 800);
    EXPECT_EQ(s.getWindowHeight(), 600);
    EXPECT_EQ(s.getWindowScale(), 1);
    EXPECT_EQ(s.getWindowMousePos(), Point(-1, -1));
    EXPECT_EQ(s.getMousePos(), Point(0, 0));
    EXPECT_FLOAT_EQ(s.getMinScalingFactor(), 0.15f);
    EXPECT_EQ(s.getHorizontalCanvasMargin(), 0); // no screen known yet
}

struct ScreenCase
{
    S32 width, height;
    bool sideBars;
    // Margins are in screen pixels, canvas margins the same bars in canvas units. At 1280 by 720
    // the 4:3 draw area is 960 wide, leaving (1280 - 960) / 2 = 160 pixels, which is 160 * 800 /
    // 960 = 133 units, rounded down.
    S32 drawWidth, drawHeight, hMargin, vMargin, hCanvasMargin, vCanvasMargin;
};

class ScreenInfoScreenTest : public testing::TestWithParam<ScreenCase>
{
};

TEST_P(ScreenInfoScreenTest, DrawAreaAndMargins)
{
    const ScreenCase &c = GetParam();
    ScreenInfo s;
    s.setPhysicalScreenSize(c.width, c.height);
    EXPECT_EQ(s.hasSideBars(), c.sideBars);
    EXPECT_EQ(s.getDrawAreaWidth(), c.drawWidth);
    EXPECT_EQ(s.getDrawAreaHeight(), c.drawHeight);
    EXPECT_EQ(s.getHorizontalMargin(), c.hMargin);
    EXPECT_EQ(s.getVerticalMargin(), c.vMargin);
    EXPECT_EQ(s.getHorizontalCanvasMargin(), c.hCanvasMargin);
    EXPECT_EQ(s.getVerticalCanvasMargin(), c.vCanvasMargin);
    // Bars exist only in unstretched full screen; the other two modes fill their whole area.
    EXPECT_EQ(s.getHorizontalMargin(DISPLAY_MODE_WINDOWED), 0);
    EXPECT_EQ(s.getHorizontalMargin(DISPLAY_MODE_FULL_SCREEN_STRETCHED), 0);
    EXPECT_EQ(s.getHorizontalMargin(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED), c.hMargin);
    EXPECT_EQ(s.getVerticalMargin(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED), c.vMargin);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenInfoScreenTest,
                         testing::Values(ScreenCase{1280, 720, true, 960, 720, 160, 0, 133, 0},
                                         ScreenCase{1600, 1200, true, 1600, 1200, 0, 0, 0, 0},
                                         // Narrower than the canvas: bars above and below.
                                         ScreenCase{1280, 1024, false, 1280, 960, 0, 32, 0, 20}));

TEST(ScreenInfoTest, WindowCanvasConversion)
{
    ScreenInfo s;
    EXPECT_EQ(s.windowToCanvas(400, 300, DISPLAY_MODE_WINDOWED), Point(400, 300));

    s.setWindowSize(1600, 1200);
    EXPECT_FLOAT_EQ(s.getWindowScale(), 2);
    EXPECT_EQ(s.windowToCanvas(401, 301, DISPLAY_MODE_WINDOWED), Point(200, 150)); // integer division
    // 200.5 * 2 = 401: canvas coordinates may be fractions, and the half unit is not lost on the
    // way back.
    EXPECT_EQ(s.canvasToWindow(200.5f, 150.0f, DISPLAY_MODE_WINDOWED), Point(401, 300));

    s.setMousePos(401, 301, DISPLAY_MODE_WINDOWED);
    EXPECT_EQ(s.getWindowMousePos(), Point(401, 301));
    EXPECT_EQ(s.getMousePos(), Point(200, 150));
    // Setting the canvas position must move the window position too: 100 * 2 = 200.
    s.setCanvasMousePos(100, 100, DISPLAY_MODE_WINDOWED);
    EXPECT_EQ(s.getWindowMousePos(), Point(200, 200));
}

TEST(ScreenInfoTest, FullscreenConversionSkipsTheBars)
{
    ScreenInfo s;
    s.setPhysicalScreenSize(1280, 720);
    s.setWindowSize(1280, 720);
    // 160-pixel bars each side; the 960-pixel draw area maps to 800 canvas units.
    EXPECT_EQ(s.windowToCanvas(160, 0, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED), Point(0, 0));
    EXPECT_EQ(s.windowToCanvas(1120, 720, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED), Point(800, 600));
    EXPECT_EQ(s.canvasToWindow(400, 300, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED), Point(640, 360));
    // Stretched mode has no bars to take off, so each axis scales alone: 640 * 800 / 1280 = 400
    // and 360 * 600 / 720 = 300.
    EXPECT_EQ(s.windowToCanvas(640, 360, DISPLAY_MODE_FULL_SCREEN_STRETCHED), Point(400, 300));
}

TEST(ScreenInfoTest, CanvasSizeHistoryAndDegenerateWindow)
{
    ScreenInfo s;
    s.setGameCanvasSize(1000, 600);
    // The reset counts as a change of size, so the 1000 by 600 it replaces becomes the previous
    // size.
    s.resetGameCanvasSize();
    EXPECT_EQ(s.getPrevCanvasWidth(), 1000);
    EXPECT_EQ(s.getPrevCanvasHeight(), 600);
    EXPECT_EQ(s.getGameCanvasWidth(), 800);

    s.setWindowSize(0, 0); // never set by the video system, but must not divide by zero
    EXPECT_EQ(s.windowToCanvas(10, 10, DISPLAY_MODE_WINDOWED), Point(0, 0));
}
