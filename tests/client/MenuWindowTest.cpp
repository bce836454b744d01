// The menus of a client game in a real window under Xvfb, driven by SDL
// events pushed into the real dispatcher and by idle steps of a fake clock:
// the logo animation over the name entry (a key typed in it acts on the
// menu), the login reaching the main menu, the credits closing after their
// pause with the music off, Alt+Enter cycling the window mode (the editor's
// rule on a screen of that mode), the high scores without a master, and
// every menu drawing with awkward texts.
#include "ClientWindowFixture.h"
#include "TextDrawRecorder.h"

#include "client/ClientGame.h"
#include "client/GameMenuUserInterface.h"
#include "client/HighScoresUserInterface.h"
#include "client/HostMenuUserInterface.h"
#include "client/LevelMenuUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/PlayerMenuUserInterface.h"
#include "client/ui/CreditsUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SplashUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"
#include "game/MainLoop.h"
#include "media/Event.h"
#include "media/VideoSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// A screen in the editor's display mode.
class EditorModeScreen : public UserInterface
{
  public:
    using UserInterface::UserInterface;
    bool usesEditorScreenMode() const override { return true; }
};

class MenuWindow : public ClientWindowFixture
{
  protected:
    UIManager &manager() { return *game->getUIManager(); }
    template <class Screen> bool isCurrent() { return manager().getCurrentScreen() == manager().getScreen<Screen>(); }
};

TEST_F(MenuWindow, TheSplashLeadsToTheLoginThenTheMainMenuAndTheCreditsEndAfterTheirPause)
{
    ASSERT_TRUE(mSettings->isNicknameUnset());
    mSettings->getIniSettings().settings.setVal<std::string>("LastName", "");
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(true);
    manager().activate<NameEntryUserInterface>();
    ASSERT_TRUE(isCurrent<SplashUserInterface>());
    auto *splash = manager().getScreen<SplashUserInterface>();

    // Each phase draws; Down during the hold ends it and moves the selection.
    EXPECT_EQ(splash->getPhase(), SplashZoom);
    drawFrame();
    manager().idle(SplashZoomMs);
    EXPECT_EQ(splash->getPhase(), SplashHold);
    drawFrame();
    tapKey(SDLK_DOWN);
    ASSERT_TRUE(isCurrent<NameEntryUserInterface>());
    auto *entry = manager().getScreen<NameEntryUserInterface>();
    EXPECT_EQ(entry->getSelectedIndex(), 1);

    type("Tester");
    tapKey(SDLK_UP);
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(isCurrent<MainMenuUserInterface>());
    EXPECT_EQ(mSettings->getPlayerName(), "Tester");
    auto *mainMenu = manager().getScreen<MainMenuUserInterface>();
    EXPECT_EQ(mainMenu->getMenuItemCount(), 8);
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Release 019"), nullptr);
        EXPECT_NE(recorder.find("JOIN LAN/INTERNET GAME >"), nullptr);
        EXPECT_NE(recorder.find("QUIT >"), nullptr);
        EXPECT_EQ(recorder.find(KeyboardMenuFooter), nullptr);
    }

    // The credits: their own splash, then the blocks rise and stop; with no
    // music the screen closes 4000 ms after the stop.
    tapKey(SDLK_c);
    ASSERT_TRUE(isCurrent<SplashUserInterface>());
    for (U32 ms : {SplashZoomMs, SplashHoldMs, SplashRiseMs})
        manager().idle(ms);
    ASSERT_TRUE(isCurrent<CreditsUserInterface>());
    auto *credits = manager().getScreen<CreditsUserInterface>();
    const auto &blocks = credits->getScroller().getBlocks();
    ASSERT_EQ(blocks.size(), 11u);
    EXPECT_EQ(blocks[0].y, F32(VideoSystem::getScreenInfo().getGameCanvasHeight()));

    constexpr U32 StepMs = 50;
    U32 elapsed = 0, stoppedAt = 0;
    F32 lastY = blocks[0].y;
    while (isCurrent<CreditsUserInterface>() && elapsed < 200000)
    {
        manager().idle(StepMs);
        if (isQuitCreditsSet() || elapsed % (20 * StepMs) == 0) drawFrame();
        elapsed += StepMs;
        if (stoppedAt == 0 && blocks[0].y == lastY) stoppedAt = elapsed;
        lastY = blocks[0].y;
    }
    EXPECT_TRUE(isCurrent<MainMenuUserInterface>());
    ASSERT_GT(stoppedAt, 0u);
    EXPECT_GE(elapsed - stoppedAt, U32(CreditsEndDelayMs) - StepMs);
    EXPECT_LE(elapsed - stoppedAt, U32(CreditsEndDelayMs) + 2 * StepMs);
    EXPECT_FALSE(isCreditsMusicStarted());
    EXPECT_EQ(getCreditsEndDelay(), CreditsEndDelayMs);

    // Esc on the main menu ends the program at the end of the loop's pass.
    EXPECT_FALSE(isShutdownRequested());
    tapKey(SDLK_ESCAPE);
    EXPECT_TRUE(isShutdownRequested());
}

TEST_F(MenuWindow, AltEnterCyclesTheWindowModeAndTheEditorModeSwapsWithTheLastFullScreen)
{
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    manager().activate<MainMenuUserInterface>();
    const auto mode = [this] { return mSettings->getIniSettings().settings.getVal<DisplayMode>("WindowMode"); };
    const DisplayMode cycle[] = {DISPLAY_MODE_FULL_SCREEN_STRETCHED, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED,
                                 DISPLAY_MODE_WINDOWED};
    for (DisplayMode expected : cycle)
    {
        tapKey(SDLK_RETURN, KMOD_LALT);
        EXPECT_EQ(mode(), expected);
    }

    // From full screen in the editor's mode: windowed, then that full screen again.
    tapKey(SDLK_RETURN, KMOD_LALT);
    tapKey(SDLK_RETURN, KMOD_LALT);
    ASSERT_EQ(mode(), DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    EditorModeScreen editor(game.get());
    manager().activateScreen(&editor);
    tapKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(mode(), DISPLAY_MODE_WINDOWED);
    tapKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(mode(), DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    manager().returnToPreviousScreen();
    applyDisplayMode(DISPLAY_MODE_WINDOWED);
}

TEST_F(MenuWindow, HighScoresWithoutAMasterExplainAndEveryMenuDraws)
{
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    manager().activate<MainMenuUserInterface>();
    tapKey(SDLK_s);
    ASSERT_TRUE(isCurrent<HighScoresUserInterface>());
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find(HighScoresNoMasterTitle), nullptr);
    }
    tapKey(SDLK_x);
    ASSERT_TRUE(isCurrent<MainMenuUserInterface>());

    // Scores of odd lengths and texts draw plainly.
    auto *scores = manager().getScreen<HighScoresUserInterface>();
    scores->setHighScores({"Week %s", "", "Third"}, {"a%n", std::string(300, 'w'), "c", "d", "e", "f"}, {"1"});
    ASSERT_TRUE(scores->hasScores());
    manager().activateScreen(scores);
    scores->setHighScores({"Week %s", "", "Third"}, {"a%n", std::string(300, 'w'), "c", "d", "e", "f"}, {"1"});
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Week %s"), nullptr);
        EXPECT_NE(recorder.find("a%n"), nullptr);
    }
    manager().returnToPreviousScreen();

    auto *mainMenu = manager().getScreen<MainMenuUserInterface>();
    mainMenu->setMOTD(std::string(400, 'm'));
    EXPECT_EQ(mainMenu->getMOTD().size(), MotdLimit);
    mainMenu->setNeedToUpgrade(true);
    EXPECT_TRUE(manager().getCurrentScreen() != mainMenu);
    drawFrame();
    manager().returnToPreviousScreen();
    mainMenu->setNeedToUpgrade(true); // once only
    EXPECT_EQ(manager().getCurrentScreen(), mainMenu);

    // Every menu draws, connected or not.
    const auto drawn = [this](UserInterface *screen) {
        manager().activateScreen(screen);
        drawFrame();
        manager().returnToPreviousScreen();
    };
    drawn(manager().getScreen<OptionsMenuUserInterface>());
    drawn(manager().getScreen<InputOptionsMenuUserInterface>());
    drawn(manager().getScreen<SoundOptionsMenuUserInterface>());
    drawn(manager().getScreen<InGameHelpOptionsUserInterface>());
    drawn(manager().getScreen<RobotOptionsMenuUserInterface>());
    drawn(manager().getScreen<HostMenuUserInterface>());
    drawn(manager().getScreen<GameMenuUserInterface>());
    drawn(manager().getScreen<LevelMenuUserInterface>());
    drawn(manager().getScreen<LevelMenuSelectUserInterface>());
    drawn(manager().getScreen<PlayerMenuUserInterface>());
    drawn(manager().getScreen<TeamMenuUserInterface>());
    drawn(manager().getScreen<RobotsMenuUserInterface>());

    auto *entry = manager().getScreen<NameEntryUserInterface>();
    entry->setReactivationReason(TNL::NetConnection::CodeBadLogin);
    {
        TextDrawRecorder recorder;
        drawn(entry);
        EXPECT_NE(recorder.find(InvalidNameTitle), nullptr);
    }
}

// The main menu drawn beneath a message box keeps its rows where they were:
// its highlight does not climb over the version line.
TEST_F(MenuWindow, TheMainMenuKeepsItsPlaceBeneathAMessageBox)
{
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    manager().activate<MainMenuUserInterface>();
    // The highlight spans the canvas: its top row in a column left of the box.
    const auto highlightTop = [this]
    {
        fillCanvas(Color(0.0f, 0.0f, 0.0f));
        drawFrame();
        const Image image = readWindow();
        for (S32 y = 0; y < image.height; y++)
            if (image.pixel(3, y)[2] > 20) return y;
        return -1;
    };
    const S32 alone = highlightTop();
    ASSERT_GT(alone, 0);

    ErrorMessageUserInterface *box = manager().getErrorMessageUserInterface();
    box->clearMessage();
    box->setMessage("Something went wrong.");
    manager().activateErrorMessageScreen();
    ASSERT_TRUE(isCurrent<ErrorMessageUserInterface>());
    EXPECT_EQ(highlightTop(), alone);
}

} // namespace
