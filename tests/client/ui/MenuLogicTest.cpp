// The menu base's keys and selection without a window: rows on the default
// canvas, wrapping, shortcut keys, text items keeping their letters, the
// keyboard's row of context, the wheel on short and long menus, keys while a
// local server reads levels, the empty menu, and the introduction shown once.
#include "support/RecordingScreen.h"
#include "support/TestClientGame.h"

#include "client/ui/MenuUserInterface.h"
#include "client/ui/TextEntryMenuItem.h"
#include "config/InputCodeManager.h"
#include "core/ScreenInfo.h"
#include "game/MainLoop.h"
#include "media/VideoSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class TestMenu : public MenuUserInterface
{
  public:
    explicit TestMenu(UIClientGame *game) : MenuUserInterface(game, "TEST MENU") {}

    void fill(S32 count)
    {
        clearMenuItems();
        for (S32 i = 0; i < count; i++)
            addMenuItem(new MenuItem(i, "ITEM " + std::to_string(i),
                                     [this](UIClientGame *, S32 index) { activated.push_back(index); }, ""));
    }
    void onEscape() override { escapes++; }
    // Drawing settles the top row; the tests ask for it without drawing.
    using MenuUserInterface::updateFirstVisibleItem;

    std::vector<S32> activated;
    int escapes = 0;
};

// A local server in one of its hosting phases; nothing else of it is used.
class LoadingServer : public HostingGame
{
  public:
    explicit LoadingServer(S32 phase, bool &deleted) : mPhase(phase), mDeleted(deleted) {}
    ~LoadingServer() override { mDeleted = true; }
    Game &getGame() override { std::abort(); }
    S32 getHostingPhase() const override { return mPhase; }
    void setHostingPhase(S32 phase) override { mPhase = phase; }
    std::string loadNextLevelInfo() override { return ""; }
    bool startHosting() override { return false; }
    void abortHosting() override {}
    bool isReadyToShutdown(U32) override { return false; }

  private:
    S32 mPhase;
    bool &mDeleted;
};

class MenuLogicTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InputCodeManager::resetStates();
        menu().activate();
    }
    void TearDown() override { InputCodeManager::resetStates(); }

    TestMenu &menu() { return *game.manager().getScreen<TestMenu>(); }

    // A press and its release, as a player makes them.
    void press(InputCode code)
    {
        menu().onKeyDown(code);
        menu().onKeyUp(code);
    }

    void pointAt(S32 y)
    {
        VideoSystem::getScreenInfo().setMousePos(400, y, DISPLAY_MODE_WINDOWED);
        menu().onMouseMoved();
    }

    CIniFile ini{""};
    GameSettings settings{ini};
    TestClientGame game{settings};
};

TEST_F(MenuLogicTest, TenRowsFitTheDefaultCanvasAndEleventhItemScrolls)
{
    EXPECT_EQ(menu().getMaxMenuItemsShown(), 10);
    menu().fill(10);
    EXPECT_FALSE(menu().isScrolling());
    EXPECT_EQ(menu().getRowCount(), 10);
    EXPECT_EQ(menu().getYStart(), (600 - 10 * 41) / 2);
    menu().fill(11);
    EXPECT_TRUE(menu().isScrolling());
    EXPECT_EQ(menu().getRowCount(), 10);
    EXPECT_EQ(menu().getYStart(), (600 - 10 * 41) / 2);
    EXPECT_EQ(menu().getTotalMenuItemHeight(), 11 * 41);
}

TEST_F(MenuLogicTest, SinglePressesWrapAtBothEnds)
{
    menu().fill(4);
    press(KEY_UP);
    EXPECT_EQ(menu().getSelectedIndex(), 3);
    press(KEY_DOWN);
    EXPECT_EQ(menu().getSelectedIndex(), 0);
    press(KEY_TAB);
    EXPECT_EQ(menu().getSelectedIndex(), 1);
    InputCodeManager::setState(KEY_SHIFT, true);
    press(KEY_TAB);
    EXPECT_EQ(menu().getSelectedIndex(), 0);
    InputCodeManager::resetStates();

    // A held key on a short list wraps too; only long lists stop.
    menu().onKeyDown(KEY_UP);
    menu().onKeyDown(KEY_UP);
    EXPECT_EQ(menu().getSelectedIndex(), 2);
}

TEST_F(MenuLogicTest, TheKeyboardKeepsARowOfContextAndTheMouseMayReachTheEdges)
{
    menu().fill(20);
    for (int i = 0; i < 9; i++)
        press(KEY_DOWN);
    menu().updateFirstVisibleItem();
    EXPECT_EQ(menu().getSelectedIndex(), 9);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP);
    press(KEY_UP); // selection 1
    menu().updateFirstVisibleItem();
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);

    // The pointer on the last shown row selects it without scrolling.
    const S32 lastRowY = menu().getYStart() + 9 * 41 + 10;
    pointAt(lastRowY);
    EXPECT_TRUE(menu().isItemSelectedWithMouse());
    EXPECT_EQ(menu().getSelectedIndex(), 9);
    menu().updateFirstVisibleItem();
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);
}

TEST_F(MenuLogicTest, ThePointerBelowTheListScrollsOneRowAtMostEveryHundredMs)
{
    menu().fill(20);
    pointAt(590);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    EXPECT_EQ(menu().getSelectedIndex(), 10);
    pointAt(591);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    EXPECT_EQ(menu().getSelectedIndex(), 10);
    // Time alone does not scroll down; the next movement after 100 ms does.
    menu().idle(100);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    pointAt(592);
    EXPECT_EQ(menu().getFirstVisibleItem(), 2);
    EXPECT_EQ(menu().getSelectedIndex(), 11);

    // Resting on the top row scrolls up.
    pointAt(menu().getYStart() + 5);
    menu().idle(100);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    menu().idle(100);
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);
    menu().idle(100);
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);
    EXPECT_EQ(menu().getSelectedIndex(), 0);
}

TEST_F(MenuLogicTest, TheWheelScrollsLongMenusAndStepsShortOnes)
{
    menu().fill(12);
    // The wheel moves the selection under a pointer in the middle of the list.
    VideoSystem::getScreenInfo().setMousePos(400, 300, DISPLAY_MODE_WINDOWED);
    menu().onKeyDown(MOUSE_WHEEL_DOWN);
    menu().onKeyDown(MOUSE_WHEEL_DOWN);
    menu().onKeyDown(MOUSE_WHEEL_DOWN);
    EXPECT_EQ(menu().getFirstVisibleItem(), 2);
    menu().onKeyDown(MOUSE_WHEEL_UP);
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    EXPECT_TRUE(menu().isItemSelectedWithMouse());
    EXPECT_EQ(menu().getSelectedIndex(), 1 + 5);
    EXPECT_TRUE(menu().activated.empty());

    // On a short menu the wheel is the selected item's: a plain item takes no wheel.
    menu().fill(3);
    menu().activate();
    EXPECT_FALSE(menu().onKeyDown(MOUSE_WHEEL_DOWN));
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);
}

TEST_F(MenuLogicTest, AnItemMayRebuildItsMenuFromItsCallback)
{
    std::vector<std::string> notes;
    // Menus rebuild their lists from their items' callbacks; the item being
    // handled outlives the list it came from.
    for (InputCode code : {KEY_ENTER, KEY_R, MOUSE_LEFT})
    {
        SCOPED_TRACE(code);
        menu().fill(4);
        // The callback reads what it holds after the list it lives in is gone.
        const std::string note = "refilled by " + std::to_string(code);
        menu().addMenuItem(new MenuItem(
            9, "REFILL",
            [this, &notes, note](UIClientGame *, S32) {
                menu().fill(2);
                notes.push_back(note);
            },
            "", KEY_R));
        menu().activate();
        press(KEY_UP); // the last item
        EXPECT_EQ(menu().getSelectedIndex(), 4);
        EXPECT_TRUE(menu().onKeyDown(code));
        menu().onKeyUp(code);
        EXPECT_EQ(menu().getMenuItemCount(), 2);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back(), note);
    }
}

TEST_F(MenuLogicTest, ShortcutsActivateTheUpperItemUnlessTextIsBeingTyped)
{
    menu().clearMenuItems();
    auto noteIndex = [this](UIClientGame *, S32 index) { menu().activated.push_back(index); };
    menu().addMenuItem(new TextEntryMenuItem("NAME", "", "", "", 10, KEY_N));
    menu().addMenuItem(new MenuItem(1, "HOST", noteIndex, "", KEY_H));
    menu().addMenuItem(new MenuItem(2, "HELP", noteIndex, "", KEY_H, KEY_F1));

    // The text item is selected: letters are typed, shortcuts do nothing.
    EXPECT_FALSE(menu().processMenuSpecificKeys(KEY_H));
    menu().onTextInput('h');
    EXPECT_EQ(menu().getMenuItem(0)->getValue(), "h");

    menu().setSelectedIndex(1);
    EXPECT_TRUE(menu().onKeyDown(KEY_F1));
    EXPECT_EQ(menu().getSelectedIndex(), 2);
    EXPECT_TRUE(menu().onKeyDown(KEY_H));
    EXPECT_EQ(menu().getSelectedIndex(), 1);
    EXPECT_EQ(menu().activated, (std::vector<S32>{2, 1}));

    // The unknown-key code every item has as "no shortcut" is swallowed.
    EXPECT_TRUE(menu().onKeyDown(KEY_UNMATCHED));
    EXPECT_EQ(menu().activated.size(), 2u);
}

TEST_F(MenuLogicTest, JoystickButtonsNavigateAndEscLeaves)
{
    menu().fill(3);
    press(BUTTON_DPAD_DOWN);
    press(STICK_1_DOWN);
    EXPECT_EQ(menu().getSelectedIndex(), 2);
    press(BUTTON_START);
    EXPECT_EQ(menu().activated, std::vector<S32>{2});
    press(BUTTON_BACK);
    EXPECT_EQ(menu().escapes, 1);
    press(KEY_ESCAPE);
    EXPECT_EQ(menu().escapes, 2);

    // Any key leaves an empty menu.
    menu().clearMenuItems();
    press(KEY_A);
    EXPECT_EQ(menu().escapes, 3);
}

TEST_F(MenuLogicTest, WhileALocalServerReadsLevelsOnlyEscActsAndAbandonsHosting)
{
    menu().fill(3);
    bool deleted = false;
    gServerGame = new LoadingServer(DoneLoadingLevels, deleted);
    game.connectedToServer = true;
    press(KEY_DOWN);
    press(KEY_ENTER);
    EXPECT_EQ(menu().getSelectedIndex(), 0);
    EXPECT_TRUE(menu().activated.empty());

    press(KEY_ESCAPE);
    EXPECT_EQ(gServerGame, nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(game.connectionsClosed, 1);
    EXPECT_EQ(menu().escapes, 0);

    // In the first phase the pointer selects nothing either.
    gServerGame = new LoadingServer(LoadingLevels, deleted);
    pointAt(590);
    EXPECT_FALSE(menu().isItemSelectedWithMouse());
    delete gServerGame;
    gServerGame = nullptr;
}

class IntroMenu : public MenuUserInterfaceWithIntroductoryAnimation
{
  public:
    explicit IntroMenu(UIClientGame *game) : MenuUserInterfaceWithIntroductoryAnimation(game) {}
};

class OtherIntroMenu : public MenuUserInterfaceWithIntroductoryAnimation
{
  public:
    explicit OtherIntroMenu(UIClientGame *game) : MenuUserInterfaceWithIntroductoryAnimation(game) {}
};

TEST_F(MenuLogicTest, TheIntroductionShowsTheSplashOncePerProcess)
{
    CallLog log;
    UIManager &manager = game.manager();
    manager.setScreenFactory(screenKeyOf<SplashUserInterface>(), recordingScreens("Splash", log));
    MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(true);

    manager.activate<IntroMenu>();
    EXPECT_EQ(log, CallLog{"Splash.activate"});
    EXPECT_EQ(manager.getPrevScreen(), manager.getScreen<IntroMenu>());
    EXPECT_FALSE(MenuUserInterfaceWithIntroductoryAnimation::isIntroductionPending());

    // The key that ends the splash is swallowed by the menu, once.
    manager.returnToPreviousScreen();
    IntroMenu &menu = *manager.getScreen<IntroMenu>();
    menu.addMenuItem(new MenuItem("ONE"));
    menu.addMenuItem(new MenuItem("TWO"));
    EXPECT_TRUE(menu.onKeyDown(KEY_DOWN));
    EXPECT_EQ(menu.getSelectedIndex(), 0);
    menu.onKeyUp(KEY_DOWN);
    EXPECT_TRUE(menu.onKeyDown(KEY_DOWN));
    EXPECT_EQ(menu.getSelectedIndex(), 1);

    // Later activations of either menu show no splash and keep the selection.
    log.clear();
    manager.activate<OtherIntroMenu>();
    manager.activate<IntroMenu>();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(menu.getSelectedIndex(), 1);
}

} // namespace
