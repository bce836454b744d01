// The client's own window on a 1920 by 1200 Xvfb screen, driven by xdotool
// as a user would drive it: Ctrl+Q, Alt+Enter and resizing by hand; the
// resize rule on synthetic events; the four cursors.
#include "RecordingInputClient.h"
#include "SyntheticEvents.h"
#include "VideoWindowFixture.h"

#include "config/SettingsSection.h"
#include "media/Cursor.h"
#include "media/Event.h"
#include "media/VideoSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// 2000 rounds with a pause of 10 ms make up the 20 seconds. The 200 ms for settling are therefore
// far inside that limit.
constexpr S32 PumpAttempts = 2000;
constexpr U32 PumpDelayMs = 10;
constexpr U32 SettleMs = 200;
// The window as xdotool finds it: by its title.
const std::string FindWindow = "search --sync --name '^Vantrel 019$' ";
using Calls = std::vector<std::string>;

// Here xdotool's input comes through the X server and SDL's queue, so it arrives some time after
// the command returns. Tests wait with pumpUntil() for a sign that it was handled, and call
// settle() before checking that something did not happen.
class InputWindowTest : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        // The base goes first, since the game is built over its settings. TearDown() runs the
        // other way round.
        VideoWindowFixture::SetUp();
        InputCodeManager::resetStates();
        Event::resetState();
        mGame = std::make_unique<RecordingClientGame>(settings());
    }

    void TearDown() override
    {
        mGame.reset();
        VideoWindowFixture::TearDown();
    }

    RecordingClientGame &game() { return *mGame; }
    Calls &calls() { return mGame->screen.calls; }

    // Events go to the game until done() holds (at most 20 seconds).
    bool pumpUntil(const std::function<bool()> &done)
    {
        const std::vector<InputClientGame *> games = {mGame.get()};
        for (S32 i = 0; i < PumpAttempts; i++)
        {
            pollSdlEvents(games);
            // Tested after polling, so events already in the queue are handled even when the
            // condition holds from the start. A timeout is returned, not reported; the caller has
            // to assert on it.
            if (done()) return true;
            SDL_Delay(PumpDelayMs);
        }
        return false;
    }

    // Lets events that are still on their way arrive.
    void settle()
    {
        const U32 end = SDL_GetTicks() + SettleMs;
        // Polling goes on during the wait, because a plain delay would leave the events in the
        // queue and the calls unrecorded.
        pumpUntil([end] { return SDL_GetTicks() >= end; });
    }

    // Matches a whole line anywhere in the list. Calls pile up during a test, so this stays true
    // once it has been true.
    bool called(const std::string &line) { return std::count(calls().begin(), calls().end(), line) > 0; }

    static void xdotool(const std::string &arguments)
    {
        const std::string command = "xdotool " + arguments;
        // ASSERT leaves only this helper. The failure is recorded, but the calling test goes on to
        // its next line.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The NAME=number lines that xdotool prints with --shell.
    static std::map<std::string, S32> xdotoolValues(const std::string &arguments)
    {
        std::map<std::string, S32> values;
        FILE *output = popen(("xdotool " + arguments).c_str(), "r");
        // An empty map makes the caller's at() throw, which fails the test there instead of
        // comparing with a made-up 0.
        if (!output) return values;
        char line[256];
        while (std::fgets(line, sizeof(line), output))
        {
            const std::string text(line);
            const size_t equals = text.find('=');
            // A line "X=480" is stored as 480 under "X"; a line without an equals sign is skipped.
            if (equals != std::string::npos)
                values[text.substr(0, equals)] = std::atoi(text.c_str() + equals + 1);
        }
        pclose(output);
        return values;
    }

    // The window takes the keyboard.
    void focusWindow()
    {
        // %1 is xdotool's name for the first window its search found. The key commands in the
        // tests name no window and go to the one with the focus, so this has to come before them.
        xdotool(FindWindow + "windowfocus --sync %1");
        settle();
    }

    DisplayMode windowMode()
    {
        return settings().getIniSettings().settings.getVal<DisplayMode>("WindowMode");
    }

    std::unique_ptr<RecordingClientGame> mGame;
};

TEST_F(InputWindowTest, CtrlQWritesAScreenshotAndNoScreenSeesTheKey)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    // SDL sends text events only while text input is on. With it off, the missing "text q" would
    // prove nothing and the later one would not arrive.
    SDL_StartTextInput();
    focusWindow();

    xdotool("key ctrl+q");
    const std::string file = screenshotDir() + "/screenshot_0.png";
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(file); }));
    // Ctrl's release follows the press of Q, so by then a Q that was let through would be in the
    // list.
    EXPECT_TRUE(pumpUntil([&] { return called("up Ctrl"); }));
    settle();
    EXPECT_TRUE(called("down Ctrl"));
    // These absences have to be checked before the plain q below, which adds the same two lines.
    EXPECT_FALSE(called("down Q"));
    EXPECT_FALSE(called("text q"));
    EXPECT_FALSE(std::filesystem::exists(screenshotDir() + "/screenshot_1.png"));

    // Without Ctrl the key is typed as usual.
    xdotool("key q");
    EXPECT_TRUE(pumpUntil([&] { return called("text q"); }));
    EXPECT_TRUE(called("down Q"));
}

TEST_F(InputWindowTest, AltEnterGoesFromWindowToFullscreenStretchWithThePointerOverTheSamePoint)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    game().onToggle = [&] { applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_STRETCHED); };
    focusWindow();
    xdotool(FindWindow + "mousemove --window %1 200 150");
    // At 800 by 600 window and canvas positions are the same. The pointer has to be there before
    // the toggle, as its canvas point is what must be kept.
    ASSERT_TRUE(pumpUntil([&] { return mScreen.getMousePos() == Point(200, 150); }));

    xdotool("key alt+Return");
    ASSERT_TRUE(pumpUntil([&] { return game().toggles == 1; }));
    settle();
    EXPECT_EQ(windowMode(), DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    EXPECT_NE(SDL_GetWindowFlags(VideoSystem::getWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(mScreen.getWindowWidth(), 1920);
    EXPECT_EQ(mScreen.getMousePos(), Point(200, 150));
    // The canvas point (200, 150) on 1920 by 1200 is 200 * 1920 / 800 = 480 and 150 * 1200 / 600 =
    // 300.
    EXPECT_EQ(mScreen.getWindowMousePos(), Point(480, 300));
    // Where the X server has the pointer, from the window's own corner
    // (without a window manager the window keeps its place on the screen).
    const std::map<std::string, S32> pointer = xdotoolValues("getmouselocation --shell");
    const std::map<std::string, S32> window = xdotoolValues(FindWindow + "getwindowgeometry --shell %1");
    // Both positions count from the screen's corner, so their difference is the pointer's place
    // inside the window. This shows that the real pointer was moved and not just the stored
    // position.
    EXPECT_EQ(pointer.at("X") - window.at("X"), 480);
    EXPECT_EQ(pointer.at("Y") - window.at("Y"), 300);
    EXPECT_FALSE(called("down Enter"));
}

TEST_F(InputWindowTest, ResizingByHandKeepsTheCanvasAspectAndStoresTheFactor)
{
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
    xdotool(FindWindow + "windowsize %1 1000 700");
    // The width asked for was 1000, but 700 / 600 is less than 1000 / 800, so the height decides
    // and the width becomes 800 * 7 / 6, cut to 933.
    ASSERT_TRUE(pumpUntil([&] { return mScreen.getWindowWidth() == 933; }));
    settle();
    presentFrame();
    S32 width = 0, height = 0;
    SDL_GetWindowSize(VideoSystem::getWindow(), &width, &height);
    EXPECT_EQ(width, 933);
    EXPECT_EQ(height, 700);
    EXPECT_EQ(mScreen.getWindowHeight(), 700);
    // The factor comes from the height before the width is rounded. Taken from the corrected
    // window it would be 933 / 800 = 1.16625, which is outside the tolerance.
    EXPECT_NEAR(settings().getIniSettings().windowScalingFactor, 7.0f / 6, 1e-5);
    EXPECT_NEAR(settings().getMainIni().getValueF(SettingsSectionName, "WindowScalingFactor"), 7.0f / 6,
                1e-5);
}

// The size an event reports, the size the window should then have, and the factor that should be
// stored.
struct ResizeCase
{
    S32 width, height;
    S32 expectedWidth, expectedHeight;
    F32 factor;
};

TEST_F(InputWindowTest, AResizeScalesByTheSideThatGrewLessAndNeverBelowTheMinimum)
{
    // The smaller of width / 800 and height / 600 wins: 900 by 900 gives 1.125 and 1.5, hence 900
    // by 675. For 50 by 40 both are below 0.15, which gives the minimum of 120 by 90, and 0 by 0
    // ends there too.
    const ResizeCase cases[] = {
        {1000, 700, 933, 700, 7.0f / 6},
        {900, 900, 900, 675, 1.125f},
        {50, 40, 120, 90, 0.15f},
        {0, 0, 120, 90, 0.15f},
        {65535, 600, 800, 600, 1},
        // As large as the factor says, or the screen's size at the canvas's aspect.
        {65535, 65535, 1600, 1200, 65535 / 800.0f},
    };
    for (const ResizeCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Has to come before the mode is applied, so that each case starts from an unscaled window
        // and not from the factor the last case stored.
        settings().getIniSettings().windowScalingFactor = 1;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        dispatchSdlEvent(&game(), makeWindowEvent(SDL_WINDOWEVENT_RESIZED, c.width, c.height));
        EXPECT_EQ(mScreen.getWindowWidth(), c.expectedWidth);
        EXPECT_EQ(mScreen.getWindowHeight(), c.expectedHeight);
        S32 width = 0, height = 0;
        // Asks SDL as well, since the stored geometry could be right while the window itself kept
        // another size.
        SDL_GetWindowSize(VideoSystem::getWindow(), &width, &height);
        EXPECT_EQ(width, c.expectedWidth);
        EXPECT_EQ(height, c.expectedHeight);
        EXPECT_FLOAT_EQ(settings().getIniSettings().windowScalingFactor, c.factor);
        EXPECT_NEAR(settings().getMainIni().getValueF(SettingsSectionName, "WindowScalingFactor"), c.factor,
                    1e-4);
    }
}

TEST_F(InputWindowTest, AResizeWhileFullscreenIsIgnored)
{
    applyDisplayMode(DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    // In a window the same event gives a width of 933 and a factor of 7/6. Here size, factor and
    // INI all have to stay untouched.
    dispatchSdlEvent(&game(), makeWindowEvent(SDL_WINDOWEVENT_RESIZED, 1000, 700));
    EXPECT_EQ(mScreen.getWindowWidth(), 1920);
    EXPECT_EQ(settings().getIniSettings().windowScalingFactor, 1);
    EXPECT_EQ(settings().getMainIni().findKey(settings().getMainIni().findSection(SettingsSectionName),
                                              "WindowScalingFactor"),
              -1);
}

// ---- Cursors ----

// X black, o white, . transparent; the picture starts at (column, row).
struct CursorPicture
{
    CursorKind kind;
    // Counted from the cursor's corner, not the picture's: the move cursor's (16, 16) is column
    // 12, row 12 of its rows.
    S32 hotX, hotY;
    S32 column, row;
    // Holds just the part that is drawn; pixels around it count as transparent. No rows at all
    // means a wholly transparent cursor.
    std::vector<std::string> rows;
};

const CursorPicture CursorPictures[] = {
    {CursorDefault,
     0,
     0,
     0,
     0,
     {"XX..........", "XoX.........", "XooX........", "XoooX.......", "XooooX......", "XoooooX.....",
      "XooooooX....", "XoooooooX...", "XooooooooX..", "XoooooooooX.", "XooooooooooX", "XooooooXXXXX",
      "XoooXooX....", "XooX.XooX...", "XoX..XooX...", "XX....XooX..", "......XooX..", ".......XX..."}},
    {CursorMove,
     16,
     16,
     4,
     4,
     {"...........X...........", "..........XoX..........", ".........XoooX.........",
      "........XoooooX........", ".......XoooooooX.......", ".......XXXXoXXXX.......",
      "..........XoX..........", "....XX....XoX....XX....", "...XoX....XoX....XoX...",
      "..XooX....XoX....XooX..", ".XoooXXXXXXoXXXXXXoooX.", "XoooooooooooooooooooooX",
      ".XoooXXXXXXoXXXXXXoooX.", "..XooX....XoX....XooX..", "...XoX....XoX....XoX...",
      "....XX....XoX....XX....", "..........XoX..........", ".......XXXXoXXXX.......",
      ".......XoooooooX.......", "........XoooooX........", ".........XoooX.........",
      "..........XoX..........", "...........X..........."}},
    {CursorVerticalResize, 16, 16, 11, 4, {"....X....", "...XoX...", "..XoooX..", ".XoooooX.", "XoooooooX",
                                           "XXXXoXXXX", "...XoX...", "...XoX...", "...XoX...", "...XoX...",
                                           "...XoX...", "...XoX...", "...XoX...", "...XoX...", "...XoX...",
                                           "...XoX...", "...XoX...", "XXXXoXXXX", "XoooooooX", ".XoooooX.",
                                           "..XoooX..", "...XoX...", "....X...."}},
    {CursorTransparent, 0, 0, 0, 0, {}},
};

char expectedPixel(const CursorPicture &picture, S32 x, S32 y)
{
    const S32 r = y - picture.row, c = x - picture.column;
    // The row is checked before it is used as an index, and negative values are caught before the
    // cast to size_t would make them huge. For the move cursor, (15, 4) is row 0, column 11, an X.
    if (r < 0 || r >= S32(picture.rows.size()) || c < 0 || c >= S32(picture.rows[size_t(r)].size()))
        return '.';
    return picture.rows[size_t(r)][size_t(c)];
}

// SDL's reading: the leftmost pixel in the most significant bit.
char drawnPixel(const CursorRecord &record, S32 x, S32 y)
{
    // For x 10 this is the second byte of the row and a shift of 5, the third bit from the left.
    const S32 byte = y * CursorRowBytes + x / 8, shift = 7 - x % 8;
    const bool image = (record.image[byte] >> shift) & 1, mask = (record.mask[byte] >> shift) & 1;
    // The mask bit makes a pixel opaque and the image bit then chooses black. Image without mask
    // is neither colour nor transparent; its '?' occurs in no picture, so such a pixel fails the
    // comparison.
    return mask ? (image ? 'X' : 'o') : (image ? '?' : '.');
}

TEST_F(InputWindowTest, TheCursorsAreBuiltWithTheirPlanesTurnedForSdl)
{
    Cursor::init();
    EXPECT_NE(Cursor::getDefault(), nullptr);
    EXPECT_NE(Cursor::getMove(), nullptr);
    EXPECT_NE(Cursor::getVerticalResize(), nullptr);
    EXPECT_NE(Cursor::getTransparent(), nullptr);
    EXPECT_EQ(SDL_GetCursor(), Cursor::getDefault());
    Cursor::init(); // a second build turns nothing back
    for (const CursorPicture &picture : CursorPictures)
    {
        SCOPED_TRACE(picture.kind);
        const CursorRecord &record = Cursor::getRecord(picture.kind);
        EXPECT_EQ(record.width, 32);
        EXPECT_EQ(record.height, 32);
        EXPECT_EQ(record.hotX, picture.hotX);
        EXPECT_EQ(record.hotY, picture.hotY);
        for (S32 y = 0; y < CursorSize; y++)
        {
            std::string expected, drawn;
            for (S32 x = 0; x < CursorSize; x++)
            {
                expected += expectedPixel(picture, x, y);
                drawn += drawnPixel(record, x, y);
            }
            // Comparing whole rows lets a failure print both as pictures, where a mirrored byte is
            // easy to see.
            EXPECT_EQ(drawn, expected) << "row " << y;
        }
    }
    Cursor::hideCursor();
    // SDL_QUERY reads the state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Cursor::showCursor();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

} // namespace
