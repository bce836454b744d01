// Drawing of the framework's smaller parts in the client's window: the
// scroller's scissor boxes half-way through a transition, the slide-out
// frame only on a screen edge, the menu's fading notice, the value items'
// label and value colours, the text items' empty-value text and mask, and
// the footer of joystick mode, and the introductory menu's logo over its
// fade from black, and the console drawn over a clipped screen.
#include "TextDrawRecorder.h"
#include "support/UiWindowFixture.h"

#include "client/ui/AToBScroller.h"
#include "client/ui/CounterMenuItem.h"
#include "client/ui/MenuUserInterface.h"
#include "client/ui/SlideOutWidget.h"
#include "client/ui/TextEntryMenuItem.h"
#include "core/Colors.h"
#include "scripting/Console.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Pixels of the rows [top, bottom) whose colour is plainly green or plainly white.
struct Tally
{
    S32 green = 0;
    S32 white = 0;
};

Tally tally(const Image &image, S32 top, S32 bottom)
{
    Tally result;
    for (S32 y = top; y < bottom; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[1] > 200 && p[0] < 60 && p[2] < 60) result.green++;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) result.white++;
        }
    return result;
}

// Notes whether the scissor test was on while it was drawn.
class ScissorProbeWindow : public ConsoleWindow
{
  public:
    explicit ScissorProbeWindow(std::vector<bool> &seen) : mSeen(seen) {}
    void appendText(const char *) override {}
    bool onChar(char) override { return false; }
    bool onKeyDown(S32, bool) override { return false; }
    void render(bool) override { mSeen.push_back(glIsEnabled(GL_SCISSOR_TEST)); }
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setEnteredLineHandler(std::function<void(const std::string &)>) override {}
    void recreateFontTexture() override {}
    void onResize() override {}

  private:
    std::vector<bool> &mSeen;
};

class IntroMenu : public MenuUserInterfaceWithIntroductoryAnimation
{
  public:
    explicit IntroMenu(UIClientGame *game) : MenuUserInterfaceWithIntroductoryAnimation(game) {}
};

std::array<GLint, 4> scissorBox()
{
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    return box;
}

class DrawingWindowTest : public UiWindowFixture
{
  protected:
    const DrawnText *find(const std::string &text) const { return recorder.find(text); }

    TextDrawRecorder recorder;
};

TEST_F(DrawingWindowTest, HalfWayTheScrollerClipsTheOldContentAboveTheNew)
{
    UI::AToBScroller scroller;
    const std::array<GLint, 4> before = scissorBox();
    scroller.resetScrollTimer();
    scroller.idle(75);

    // Heights 40 to 60: the old block shows its lower 25 rows, moved up by 20.
    EXPECT_EQ(scroller.prepareToRenderFromDisplay(DISPLAY_MODE_WINDOWED, 100, 40, 60), 80);
    EXPECT_EQ(scissorBox(), (std::array<GLint, 4>{0, 600 - 100 - 25, 800, 25}));
    scroller.doneRendering();
    EXPECT_EQ(scissorBox(), before);

    EXPECT_EQ(scroller.prepareToRenderToDisplay(DISPLAY_MODE_WINDOWED, 100, 40, 60), 120);
    EXPECT_EQ(scissorBox(), (std::array<GLint, 4>{0, 600 - 123 - 29, 800, 29}));
    scroller.doneRendering();
    EXPECT_EQ(scissorBox(), before);
}

TEST_F(DrawingWindowTest, SlideOutFramesAreDrawnOnlyOnAScreenEdge)
{
    const struct
    {
        S32 x, y;
        bool drawn;
    } cases[] = {{20, 40, false}, {20, 0, true}, {0, 40, true}, {600, 40, true}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        clearScreen();
        UI::SlideOutWidget::renderSlideoutWidgetFrame(c.x, c.y, 200, 100, Colors::yellow);
        EXPECT_EQ(countLitPixels(readWindow(), 100) > 0, c.drawn);
    }
}

TEST_F(DrawingWindowTest, ANoticeIsOpaqueUntilItsLastSecondAndThenFades)
{
    MenuUserInterface &menu = *manager().getScreen<MenuUserInterface>();
    manager().activateScreen(&menu);
    menu.showFadingNotice(4000, 200, "Settings saved");
    const struct
    {
        U32 step;
        F32 alpha;
    } steps[] = {{0, 1}, {2999, 1}, {501, 0.5f}, {499, 0.001f}};
    for (const auto &step : steps)
    {
        menu.idle(step.step);
        recorder.drawn.clear();
        drawFrame();
        const DrawnText *notice = find("Settings saved");
        ASSERT_NE(notice, nullptr);
        EXPECT_NEAR(notice->alpha, step.alpha, 1e-4);
        EXPECT_EQ(notice->size, 25);
    }
    menu.idle(1);
    recorder.drawn.clear();
    drawFrame();
    EXPECT_EQ(find("Settings saved"), nullptr);
}

TEST_F(DrawingWindowTest, ValueItemsDrawTheirLabelAndValueInTheirColours)
{
    CounterMenuItem counter("VOLUME", 7, 1, 0, 10, "steps", "", "");
    counter.render(400, 100, 23, true);
    ASSERT_NE(find("VOLUME"), nullptr);
    ASSERT_NE(find("7 steps"), nullptr);
    EXPECT_FLOAT_EQ(find("VOLUME")->color.b, 0); // yellow, selected
    EXPECT_FLOAT_EQ(find("7 steps")->color.g, 1); // cyan
    EXPECT_FLOAT_EQ(find("7 steps")->color.r, 0);
    EXPECT_GT(find("7 steps")->x, find("VOLUME")->x);

    recorder.drawn.clear();
    TextEntryMenuItem empty("LEVEL NAME", "", "none", "", 20);
    empty.render(400, 100, 23, false);
    ASSERT_NE(find("none"), nullptr);
    EXPECT_FLOAT_EQ(find("none")->color.r, 0.4f);
    EXPECT_FLOAT_EQ(find("none")->color.g, 0.4f);

    recorder.drawn.clear();
    MaskedTextEntryMenuItem password("PASSWORD", "abc", "", "", 20);
    password.render(400, 100, 23, true);
    ASSERT_NE(find("***"), nullptr);
    EXPECT_FLOAT_EQ(find("***")->color.r, 1); // red while selected
    EXPECT_EQ(find("abc"), nullptr);
}

TEST_F(DrawingWindowTest, TheJoystickFooterNamesTheButtonsInItsHint)
{
    settings().getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    MenuUserInterface &menu = *manager().getScreen<MenuUserInterface>();
    manager().activateScreen(&menu);
    drawFrame();
    const DrawnText *choose = find("to choose | ");
    const DrawnText *select = find("to select | ");
    const DrawnText *exits = find("exits menu");
    ASSERT_NE(choose, nullptr);
    ASSERT_NE(select, nullptr);
    ASSERT_NE(exits, nullptr);
    EXPECT_LT(choose->x, select->x);
    EXPECT_LT(select->x, exits->x);
    EXPECT_EQ(find("UP, DOWN to choose | ENTER to select | ESC exits menu"), nullptr);
    // The generic preset's Start button, labelled 10, between the two.
    const DrawnText *start = find("10");
    ASSERT_NE(start, nullptr);
    EXPECT_GT(start->x, choose->x);
    EXPECT_LT(start->x, select->x);
}

TEST_F(DrawingWindowTest, TheIntroductoryMenuShowsTheLogoOverItsFadeFromBlack)
{
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(true);
    manager().activate<IntroMenu>();
    manager().returnToPreviousScreen(); // the splash skipped
    IntroMenu &menu = *manager().getScreen<IntroMenu>();
    menu.addMenuItem(new MenuItem("PLAY"));

    // At the start the black covers the menu but not the logo drawn over it.
    drawFrame();
    const Tally dark = tally(readWindow(), 0, 130);
    EXPECT_GT(dark.green, 500);
    EXPECT_EQ(dark.white, 0);
    const DrawnText *release = find("Release 019");
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->size, 10);
    EXPECT_FLOAT_EQ(release->color.g, 1);
    EXPECT_FLOAT_EQ(release->color.r, 0);

    // Once the fade is over the title shows beside the same logo.
    menu.idle(IntroFadeInMs);
    recorder.drawn.clear();
    drawFrame();
    const Tally clear = tally(readWindow(), 0, 130);
    EXPECT_NEAR(clear.green, dark.green, dark.green / 20);
    EXPECT_GT(clear.white, 50);
    ASSERT_NE(find("Menu:"), nullptr);
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
}

TEST_F(DrawingWindowTest, TheConsoleIsDrawnUnclippedAndTheClipComesBack)
{
    std::vector<bool> scissorWhileDrawn;
    gConsole.setWindowFactory([&] { return std::make_unique<ScissorProbeWindow>(scissorWhileDrawn); });
    gConsole.initialize();
    for (bool clipped : {true, false})
    {
        if (clipped) glEnable(GL_SCISSOR_TEST);
        renderConsole();
        EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), clipped);
        glDisable(GL_SCISSOR_TEST);
    }
    gConsole.quit();
    gConsole.setWindowFactory(nullptr);
    EXPECT_EQ(scissorWhileDrawn, (std::vector<bool>{false, false}));
}

} // namespace
