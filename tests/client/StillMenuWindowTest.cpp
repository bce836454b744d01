// The main menu left alone in the program's own loop: once drawn, it is not
// drawn again while nothing on it changes, and every change draws it at
// once: a key through the real dispatcher, a notice, the key dump, another
// screen. What it would draw after seconds of idle steps is, pixel for
// pixel, what was left on the window.
#include "ClientWindowFixture.h"
#include "TextDrawRecorder.h"

#include "client/ClientRoad.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "game/MainLoop.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 FrameMs = 10;
constexpr U32 PassLimitMs = 5000;
const char *const FirstItem = "JOIN LAN/INTERNET GAME";

class StillMenuWindow : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
        manager().activate<MainMenuUserInterface>();
        gClientGames.push_back(game.get());
    }

    void TearDown() override
    {
        gClientGames.clear();
        ClientWindowFixture::TearDown();
    }

    UIManager &manager() { return *game->getUIManager(); }
    MainMenuUserInterface &menu() { return *manager().getScreen<MainMenuUserInterface>(); }

    // Times the menu's first item was drawn over the passes.
    S32 menuDraws(const TextDrawRecorder &recorder) const
    {
        S32 count = 0;
        for (const DrawnText &text : recorder.drawn)
            count += text.text.rfind(FirstItem, 0) == 0;
        return count;
    }

    // Passes of the loop until the menu has been drawn once more.
    bool passUntilDrawn()
    {
        TextDrawRecorder recorder;
        const U32 start = TNL::getRealMilliseconds();
        while (menuDraws(recorder) == 0)
        {
            if (TNL::getRealMilliseconds() - start > PassLimitMs) return false;
            loop.runFrame();
        }
        return true;
    }

    // Draws over the passes until frames enough for the count have been
    // due, less one for each event the window system queued meanwhile: a
    // late window event (the window shown, the pointer entering it) is a
    // change the next frame must draw, however loaded the machine is.
    S32 drawsOverFrames(S32 frames)
    {
        S32 queued = 0;
        SDL_AddEventWatch(countEvent, &queued);
        TextDrawRecorder recorder;
        const U32 start = TNL::getRealMilliseconds();
        while (TNL::getRealMilliseconds() - start < U32(frames) * FrameMs)
            loop.runFrame();
        SDL_DelEventWatch(countEvent, &queued);
        return std::max(menuDraws(recorder) - queued, 0);
    }

    static int countEvent(void *count, SDL_Event *)
    {
        ++*static_cast<S32 *>(count);
        return 0;
    }

    LoopClock clock;
    ClientWindow window;
    MainLoop loop{clock, &window};
};

TEST_F(StillMenuWindow, DrawnOnceThenAgainOnlyAfterAKey)
{
    ASSERT_TRUE(passUntilDrawn());
    EXPECT_EQ(drawsOverFrames(10), 0);
    EXPECT_TRUE(game->isFrameUnchanged());

    push(makeKey(SDL_KEYDOWN, SDLK_DOWN));
    push(makeKey(SDL_KEYUP, SDLK_DOWN));
    ASSERT_TRUE(passUntilDrawn());
    EXPECT_EQ(menu().getSelectedIndex(), 1);
    EXPECT_EQ(drawsOverFrames(10), 0);
}

TEST_F(StillMenuWindow, ANoticeTheKeyDumpAndAnotherScreenAreDrawnEveryFrame)
{
    const struct
    {
        const char *title;
        std::function<void()> change;
        std::function<void()> undo;
    } cases[] = {
        {"a fading notice", [&] { menu().showFadingNotice(200, 100, "NOTICE"); },
         [&] { manager().idle(200); }},
        {"the key dump", [&] { settings().getIniSettings().dumpKeys = true; },
         [&] { settings().getIniSettings().dumpKeys = false; }},
        {"another screen", [&] { manager().activate<OptionsMenuUserInterface>(); },
         [&] { manager().returnToPreviousScreen(); }},
    };
    for (const auto &entry : cases)
    {
        SCOPED_TRACE(entry.title);
        drawFrame();
        ASSERT_TRUE(game->isFrameUnchanged());
        entry.change();
        EXPECT_FALSE(game->isFrameUnchanged());
        drawFrame();
        EXPECT_FALSE(game->isFrameUnchanged());
        entry.undo();
        drawFrame(); // the frame after the change is drawn, then left alone
        EXPECT_TRUE(game->isFrameUnchanged());
    }
}

TEST_F(StillMenuWindow, AfterSecondsOfIdleStepsTheMenuDrawsThePictureLeftOnTheWindow)
{
    // As the loop draws a frame, read before the swap.
    const auto draw = [&]
    {
        window.beginFrame();
        game->renderCurrentScreen();
        Image picture = readWindow();
        window.endFrame();
        return picture;
    };
    const Image before = draw();
    for (U32 ran = 0; ran < 3000; ran += FrameMs)
    {
        game->idle(FrameMs);
        ASSERT_TRUE(game->isFrameUnchanged());
    }
    const Image after = draw();
    ASSERT_EQ(before.width, after.width);
    EXPECT_TRUE(before.rgba == after.rgba);
}

} // namespace
