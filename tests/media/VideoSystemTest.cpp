// The client's own window on a 1920 by 1200 Xvfb screen: the three display
// modes as the window shows them, the editor's canvas, window positions,
// clipped drawing between the bars and screenshots of a screen that fills
// the canvas white.
#include "GoldenImage.h"
#include "VideoWindowFixture.h"

#include "config/FolderManager.h"
#include "core/Colors.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/ScissorsManager.h"
#include "media/ScreenShooter.h"
#include "media/VideoSystem.h"
#include "tests/tnl/LogCapture.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U8 Dark = 8; // channels at or below this count as black

// A screen that fills the canvas white; it marks its top canvas row red when
// asked, so that a file shows which way up it is.
class WhiteScreen : public ScreenshotScreens, public DisplayModeListener
{
  public:
    // Decides which way saveScreenshotPng works: false makes it render the canvas again for the
    // file, true makes it take the frame already in the window.
    bool isLevelEditorCurrent() const override { return editor; }
    void renderCurrentScreen() override
    {
        // The canvas size is read at every draw, since the editor's canvas differs from the game's
        // 800 by 600.
        const ScreenInfo &screen = VideoSystem::getScreenInfo();
        glColor(Colors::white);
        drawFilledRect(0.0f, 0.0f, F32(screen.getGameCanvasWidth()), F32(screen.getGameCanvasHeight()));
        if (markTopRow)
        {
            glColor(Colors::red);
            drawFilledRect(0.0f, 0.0f, F32(screen.getGameCanvasWidth()), 1.0f);
        }
        // Lets a test tell whether taking a screenshot drew the screen again.
        renders++;
    }
    void onDisplayRecreated() override { events.push_back("recreated"); }
    void onDisplayModeChange() override
    {
        events.push_back("changed");
        // Sampled during the call, so a test can prove that the new geometry was in place before
        // the listener was told.
        windowWidthWhenTold = VideoSystem::getScreenInfo().getWindowWidth();
    }

    bool editor = false;
    bool markTopRow = false;
    S32 renders = 0;
    std::vector<std::string> events;
    S32 windowWidthWhenTold = 0;
};

bool isBlack(const U8 *p)
{
    return p[0] <= Dark && p[1] <= Dark && p[2] <= Dark;
}

// Values between the two thresholds are neither black nor white, so a blended pixel at an edge
// fails whiteOnlyInside on either side of it.
bool isWhite(const U8 *p)
{
    return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
}

// Every pixel white inside [x0, x1) by [y0, y1) and black outside.
::testing::AssertionResult whiteOnlyInside(const Image &image, S32 x0, S32 y0, S32 x1, S32 y1)
{
    // Scans from row 0 and stops at the first wrong pixel, so a failure names one position instead
    // of thousands.
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const U8 *p = image.pixel(x, y);
            if (inside ? !isWhite(p) : !isBlack(p))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << S32(p[0]) << "," << S32(p[1]) << ","
                       << S32(p[2]) << (inside ? ", not white" : ", not black");
        }
    return ::testing::AssertionSuccess();
}

// glClear obeys the scissor test, so with the canvas clip active the bars would keep old pixels.
// The test is switched off for the clear and put back only if it was on, which leaves the clip in
// force for the drawing that follows.
void clearWindow()
{
    glClearColor(0, 0, 0, 1);
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

class VideoSystemTest : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        VideoWindowFixture::SetUp();
        // Registered before any test applies a display mode, so that the first application is
        // recorded too.
        VideoSystem::setDisplayModeListener(&screen);
    }

    // Draws a frame of the white screen, everything outside the canvas too.
    void drawFrame()
    {
        clearWindow();
        screen.renderCurrentScreen();
    }

    // Asks SDL for the real size and compares the stored geometry with it as well, so the two
    // cannot drift apart unnoticed. mScreen is that geometry; screen is the white test screen.
    void expectSdlWindowSize(S32 width, S32 height)
    {
        S32 w = 0, h = 0;
        SDL_GetWindowSize(VideoSystem::getWindow(), &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(mScreen.getWindowWidth(), width);
        EXPECT_EQ(mScreen.getWindowHeight(), height);
    }

    Image readScreenshot(const std::string &name)
    {
        Image image;
        EXPECT_TRUE(readPng(screenshotDir() + "/" + name, image)) << name;
        return image;
    }

    WhiteScreen screen;
};

TEST_F(VideoSystemTest, FullscreenShowsTheCanvasBetweenBlackBarsAndClipsToIt)
{
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    EXPECT_EQ(mScreen.getPhysicalScreenWidth(), 1920);
    expectSdlWindowSize(1920, 1200);
    GLint box[4];
    // The box is x, y, width and height in window pixels. The 4:3 canvas at full height is 1200 *
    // 4 / 3 = 1600 wide, which leaves (1920 - 1600) / 2 = 160 for each bar.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 160);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 1600);
    EXPECT_EQ(box[3], 1200);

    // Drawing past the canvas into the bars leaves them black.
    clearWindow();
    glColor(Colors::white);
    // The scale is 1200 / 600 = 2, so starting 200 units left of the canvas means 400 pixels, well
    // past the bar of 160. Only the scissor box can keep the bar black.
    drawFilledRect(-200.0f, -200.0f, 1000.0f, 800.0f);
    const Image image = readWindow();
    const S32 drawn = image.height * 4 / 3; // the canvas's aspect over the real height
    const S32 bar = (image.width - drawn) / 2;
    EXPECT_EQ(bar, 160);
    EXPECT_TRUE(whiteOnlyInside(image, bar, 0, bar + drawn, image.height));
}

TEST_F(VideoSystemTest, EachApplicationTellsTheConsoleAndThenTheScreensOnceTheGeometryIsSet)
{
    // Gives the first mode a width of 1200, so that the 1920 seen later can only come from the
    // second application.
    settings().getIniSettings().windowScalingFactor = 1.5f;
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    const std::vector<std::string> expected = {"recreated", "changed", "recreated", "changed"};
    EXPECT_EQ(screen.events, expected);
    EXPECT_EQ(screen.windowWidthWhenTold, 1920);
    EXPECT_TRUE(mScreen.isActualized());
    ASSERT_NE(FontManager::getFont(FontPlayRegular), nullptr); // the fonts were built
    EXPECT_TRUE(FontManager::getFont(FontPlayRegular)->isOk());
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    // GL itself starts with a line width of 1, so 2 shows that applying the mode set it.
    EXPECT_EQ(lineWidth, 2);
}

TEST_F(VideoSystemTest, FullscreenScreenshotIsTheCanvasAllWhiteWithoutBars)
{
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    drawFrame();
    // An empty name asks for the next free numbered file, here number 0.
    ASSERT_TRUE(saveScreenshotPng(&screen, &settings(), ""));
    const Image file = readScreenshot("screenshot_0.png");
    ASSERT_EQ(file.width, 800);
    ASSERT_EQ(file.height, 600);
    // Every pixel has to be white: a bar, or a picture shifted by one pixel, would lower the
    // count.
    EXPECT_EQ(countWhitePixels(file), 800 * 600);

    // The window shows the display mode's view again afterwards.
    GLint box[4];
    // Rendering for the file needs a view of 800 by 600. If that view stayed set, the next frame
    // would be clipped to the wrong box.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 160);
    EXPECT_EQ(box[2], 1600);
    drawFrame();
    const Image window = readWindow();
    EXPECT_TRUE(whiteOnlyInside(window, 160, 0, 1760, 1200));
}

TEST_F(VideoSystemTest, ScaledWindowGivesACanvasSizedFileTopRowFirstAndTheEditorAWindowSizedOne)
{
    settings().getIniSettings().windowScalingFactor = 1.5f;
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    expectSdlWindowSize(1200, 900);
    screen.markTopRow = true;
    drawFrame();
    ASSERT_TRUE(saveScreenshotPng(&screen, &settings(), ""));
    const Image file = readScreenshot("screenshot_0.png");
    ASSERT_EQ(file.width, 800);
    ASSERT_EQ(file.height, 600);
    // GL reads rows from the bottom up while a PNG starts at the top, so red in row 0 shows that
    // the rows were turned over.
    EXPECT_EQ(file.pixel(400, 0)[0], 255);
    EXPECT_EQ(file.pixel(400, 0)[1], 0); // red: the canvas's top row
    // One of the 600 rows is red, and red does not count as white.
    EXPECT_EQ(countWhitePixels(file), 800 * 599);

    // The editor's picture is the frame as drawn, at window size.
    screen.editor = true;
    // An unchanged count proves that the editor's file was read from the window without another
    // render.
    const S32 rendersBefore = screen.renders;
    ASSERT_TRUE(saveScreenshotPng(&screen, &settings(), "upload_screenshot"));
    EXPECT_EQ(screen.renders, rendersBefore);
    const Image upload = readScreenshot("upload_screenshot.png");
    EXPECT_EQ(upload.width, 1200);
    EXPECT_EQ(upload.height, 900);
}

// The number is searched from 0 upwards each time. With 0 and 2 deleted and 1 still there, the
// next file becomes 0, and 2 stays absent.
TEST_F(VideoSystemTest, UnnamedScreenshotsCountUpAndRefillTheFirstGap)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    drawFrame();
    for (S32 i = 0; i < 3; i++)
        ASSERT_TRUE(saveScreenshotPng(&screen, &settings(), ""));
    for (const char *name : {"screenshot_0.png", "screenshot_1.png", "screenshot_2.png"})
        EXPECT_TRUE(std::filesystem::exists(screenshotDir() + "/" + name)) << name;
    std::filesystem::remove(screenshotDir() + "/screenshot_0.png");
    std::filesystem::remove(screenshotDir() + "/screenshot_2.png");
    ASSERT_TRUE(saveScreenshotPng(&screen, &settings(), ""));
    EXPECT_TRUE(std::filesystem::exists(screenshotDir() + "/screenshot_0.png"));
    EXPECT_FALSE(std::filesystem::exists(screenshotDir() + "/screenshot_2.png"));
}

TEST_F(VideoSystemTest, AScreenshotFolderThatCannotBeMadeLogsTheFailureAndTheGameGoesOn)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    const std::string blocker = scratchDir() + "/a-file";
    // A regular file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user has. The temporary stream closes at the end of the statement, so
    // the file exists before the screenshot is tried.
    std::ofstream(blocker) << "x";
    *GameSettings::getFolderManager() =
        FolderManager("", "", "", "", "", "", blocker + "/screenshots", "", "", "", VANTREL_FONTS_DIR);
    // Has to exist before the call, since it gathers the lines logged while it lives.
    LogCapture log(TNL::LogError);
    EXPECT_FALSE(saveScreenshotPng(&screen, &settings(), ""));
    ASSERT_GE(log.lines.size(), 2u);
    // Counted from the end, because other errors may be logged before these two.
    EXPECT_EQ(log.lines[log.lines.size() - 2],
              "Unable to open '" + blocker + "/screenshots/screenshot_0.png' for writing.");
    EXPECT_EQ(log.lines.back(), "Creating screenshot failed!!");
    drawFrame(); // the window still draws
    EXPECT_GT(countWhitePixels(readWindow()), 0);
}

TEST_F(VideoSystemTest, ClippedDrawInFullscreenTouchesOnlyItsBoxAndDisableRestoresTheBarsBox)
{
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    clearWindow();
    ScissorsManager scissors;
    scissors.enable(true, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, 100, 50, 200, 100);
    glColor(Colors::white);
    drawFilledRect(-200.0f, -200.0f, 1000.0f, 800.0f);
    // Switching the clip off is not enough in this mode: the box that protects the bars has to
    // come back, with the test still enabled, or later frames could draw into them.
    scissors.disable();
    // Canvas (100, 50) is window (360, 100); 200 by 100 units are 400 by 200 pixels.
    EXPECT_TRUE(whiteOnlyInside(readWindow(), 360, 100, 760, 300));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 160);
    EXPECT_EQ(box[2], 1600);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

    // Without a test before, disable switches it off; with enable false it touches nothing.
    glDisable(GL_SCISSOR_TEST);
    scissors.enable(true, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, 0, 0, 10, 10);
    scissors.disable();
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // An odd box that no canvas clip here would produce, so finding it unchanged shows that
    // neither call touched GL.
    glScissor(1, 2, 3, 4);
    scissors.enable(false, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, 0, 0, 10, 10);
    scissors.disable();
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 4);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(VideoSystemTest, EditorInFullscreenGetsACanvasOfTheScreensAspectDrawnStretched)
{
    // The mode is written straight to the settings, because the call below has to pass true as its
    // last argument, which selects the editor's canvas.
    settings().getIniSettings().settings.setVal<DisplayMode>("WindowMode",
                                                             DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    VideoSystem::applyDisplayMode(&settings(), true, true);
    presentFrame();
    // Both sides are scaled by 0.85, and 1632 / 1020 equals 1920 / 1200, so this canvas fills the
    // screen without bars.
    EXPECT_EQ(mScreen.getGameCanvasWidth(), 1632); // 1920 x 0.85
    EXPECT_EQ(mScreen.getGameCanvasHeight(), 1020);
    expectSdlWindowSize(1920, 1200);
    clearWindow();
    screen.renderCurrentScreen(); // the whole canvas, no bars
    EXPECT_EQ(countWhitePixels(readWindow()), 1920 * 1200);

    // Back in a game screen the canvas is 800 by 600 again.
    VideoSystem::applyDisplayMode(&settings(), true, false);
    EXPECT_EQ(mScreen.getGameCanvasWidth(), 800);
    // The width of the canvas just left stays available after the switch.
    EXPECT_EQ(mScreen.getPrevCanvasWidth(), 1632);
}

TEST_F(VideoSystemTest, WindowPositionIsUsedAndSavedOnlyWhenLeavingWindowMode)
{
    IniSettings &ini = settings().getIniSettings();
    ini.windowXPos = 100;
    ini.windowYPos = 50;
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    // Lets SDL take in the window system's report of the move before the position is read.
    SDL_PumpEvents();
    EXPECT_EQ(VideoSystem::getWindowPositionX(), 100);
    EXPECT_EQ(VideoSystem::getWindowPositionY(), 50);

    VideoSystem::setWindowPosition(140, 70);
    SDL_PumpEvents();
    // Tells the next application which mode it is leaving. Only leaving window mode stores the
    // position, both in the settings and, as text, in the INI data.
    ini.oldDisplayMode = DISPLAY_MODE_WINDOWED;
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    EXPECT_EQ(ini.windowXPos, 140);
    EXPECT_EQ(ini.windowYPos, 70);
    EXPECT_EQ(mIni.getValue("Settings", "WindowXPos", ""), "140");
    EXPECT_EQ(mIni.getValue("Settings", "WindowYPos", ""), "70");

    // Now a fullscreen mode is being left, so the stored 140 has to survive.
    ini.oldDisplayMode = DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    EXPECT_EQ(ini.windowXPos, 140); // from fullscreen nothing is saved
    EXPECT_EQ(mIni.getValue("Settings", "WindowXPos", ""), "140");
}

TEST_F(VideoSystemTest, HandEditedSettingsStillGiveAWindowOfAtLeastTheMinimumScale)
{
    IniSettings &ini = settings().getIniSettings();
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    // Zero, a negative factor, one that fails every comparison, and one that would ask for a
    // window 800000 pixels wide.
    for (F32 factor : {0.0f, -2.0f, nan, 1000.0f})
    {
        ini.windowScalingFactor = factor;
        ini.windowXPos = 100000;
        ini.windowYPos = -100000;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        S32 w = 0, h = 0;
        SDL_GetWindowSize(VideoSystem::getWindow(), &w, &h);
        // 120 pixels is a scale of 0.15 on the canvas width of 800, and 1600 is the widest 4:3
        // window that 1200 rows allow.
        EXPECT_GE(w, 120) << factor;
        EXPECT_LE(w, 1600) << factor;
        EXPECT_EQ(w, mScreen.getWindowWidth()) << factor;
    }
    // A mode outside the three is a window.
    ini.windowScalingFactor = 1;
    ini.windowXPos = ini.windowYPos = 0;
    applyDisplayMode(DisplayMode(7));
    expectSdlWindowSize(800, 600);
    // SDL's desktop fullscreen flag contains this bit too, so both kinds of fullscreen are ruled
    // out.
    EXPECT_FALSE(SDL_GetWindowFlags(VideoSystem::getWindow()) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(VideoSystemTest, ShutdownKeepsTheWindowPositionOfWindowMode)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    VideoSystem::setWindowPosition(120, 80);
    SDL_PumpEvents();
    // The position has to be read before the window is destroyed. Afterwards there is no window to
    // ask, and the position query answers 0.
    VideoSystem::shutdown(&settings());
    EXPECT_EQ(settings().getIniSettings().windowXPos, 120);
    EXPECT_EQ(settings().getIniSettings().windowYPos, 80);
    EXPECT_EQ(VideoSystem::getWindow(), nullptr);
    EXPECT_EQ(VideoSystem::getWindowPositionX(), 0);
}

} // namespace
