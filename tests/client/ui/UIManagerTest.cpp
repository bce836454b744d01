// The screen manager: one screen per class, the stack rules of activation,
// return and return-to, what is drawn beneath a screen, the idle step that
// keeps a game going under a menu, the music location, the base keys of
// every screen and the binding test behind them.
#include "support/RecordingScreen.h"
#include "support/TestClientGame.h"

#include "client/ui/ErrorMessageUserInterface.h"
#include "config/InputCodeManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Screen classes of the tests alone, known by their keys.
struct ScreenA;
struct ScreenB;
struct ScreenC;
struct ScreenX;

struct CountedScreen : public UserInterface
{
    explicit CountedScreen(UIClientGame *game) : UserInterface(game) { made++; }
    static inline int made = 0;
};

std::string join(const CallLog &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : " ") + line;
    return text;
}

std::string nameOf(const UserInterface *screen)
{
    const auto *recording = dynamic_cast<const RecordingScreen *>(screen);
    return recording ? recording->getName() : screen ? "?" : "-";
}

class UIManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InputCodeManager::resetStates();
        mGame = std::make_unique<TestClientGame>(settings);
        addScreen<ScreenA>("A");
        addScreen<ScreenB>("B");
        addScreen<ScreenC>("C");
        addScreen<ScreenX>("X");
        addScreen<MainMenuUserInterface>("Main");
        addScreen<GameUserInterface>("Game");
        addScreen<EditorUserInterface>("Editor", true);
        addScreen<CreditsUserInterface>("Credits");
        addScreen<DiagnosticUserInterface>("Diagnostics");
        addScreen<ChatUserInterface>("Chat");
        addScreen<NameEntryUserInterface>("NameEntry");
    }

    // A fresh game and manager with the same screens.
    void restart()
    {
        mGame = std::make_unique<TestClientGame>(settings);
        for (const auto &[name, entry] : mScreens)
            manager().setScreenFactory(*entry.first, recordingScreens(name, log, entry.second));
        log.clear();
    }

    template <class ScreenClass> void addScreen(const std::string &name, bool editor = false)
    {
        mScreens[name] = {&screenKeyOf<ScreenClass>(), editor};
        manager().setScreenFactory(screenKeyOf<ScreenClass>(), recordingScreens(name, log, editor));
    }

    UserInterface *screen(const std::string &name) { return manager().getScreen(*mScreens.at(name).first); }

    // "A" activates A remembering the current screen, "A-" without, "ret"
    // returns, "to:A" returns to A.
    void run(const std::string &steps)
    {
        std::istringstream words(steps);
        for (std::string step; words >> step;)
        {
            if (step == "ret")
                manager().returnToPreviousScreen();
            else if (step.rfind("to:", 0) == 0)
                manager().returnToScreen(screen(step.substr(3)));
            else if (step.back() == '-')
                manager().activateScreen(screen(step.substr(0, step.size() - 1)), false);
            else
                manager().activateScreen(screen(step));
        }
    }

    UIManager &manager() { return mGame->manager(); }
    TestClientGame &game() { return *mGame; }

    CIniFile ini{""};
    GameSettings settings{ini};
    CallLog log;

  private:
    std::unique_ptr<TestClientGame> mGame;
    std::map<std::string, std::pair<const ScreenKey *, bool>> mScreens;
};

TEST_F(UIManagerTest, AScreenIsMadeOnceOnItsFirstRequest)
{
    CountedScreen::made = 0;
    CountedScreen *first = manager().getScreen<CountedScreen>();
    EXPECT_EQ(manager().getScreen<CountedScreen>(), first);
    EXPECT_EQ(CountedScreen::made, 1);
    EXPECT_EQ(first->getGame(), &game());
    EXPECT_EQ(manager().getErrorMessageUserInterface(), manager().getErrorMessageUserInterface());

    // A class known only by its key and without a factory cannot be made.
    EXPECT_EQ(manager().getScreen(screenKeyOf<SplashUserInterface>()), nullptr);
    EXPECT_EQ(manager().getCurrentScreen(), nullptr);
}

struct StackCase
{
    const char *steps;
    const char *current;
    S32 stackDepth;
    const char *top; // "-" for an empty stack
    const char *calls;
};

TEST_F(UIManagerTest, ActivationReturnAndReturnToFollowTheStackRules)
{
    const StackCase cases[] = {
        // A return reactivates without activating and tells the screen left nothing.
        {"A B ret", "A", 0, "-", "A.activate A.deactivate B.activate A.reactivate"},
        // Not remembered: the return finds an empty stack; only the main menu hears it.
        {"A B- ret", "B", 0, "-", "A.activate A.deactivate B.activate Main.reactivate"},
        {"A B C to:A", "A", 0, "-", "A.activate A.deactivate B.activate B.deactivate C.activate A.reactivate"},
        {"A B C to:B", "B", 1, "A", "A.activate A.deactivate B.activate B.deactivate C.activate B.reactivate"},
        // A target not on the stack empties it and ends in the main-menu case.
        {"A B C to:X", "C", 0, "-",
         "A.activate A.deactivate B.activate B.deactivate C.activate Main.reactivate"},
        // The current screen activated again goes on its own stack.
        {"A A", "A", 1, "A", "A.activate A.deactivate A.activate"},
        {"ret", "-", 0, "-", "Main.reactivate"},
        // The screen left hears the screen mode of the next one.
        {"A Editor ret", "A", 0, "-", "A.activate A.deactivate editor Editor.activate A.reactivate"},
    };
    for (const StackCase &c : cases)
    {
        SCOPED_TRACE(c.steps);
        restart();
        run(c.steps);
        EXPECT_EQ(nameOf(manager().getCurrentScreen()), c.current);
        EXPECT_EQ(manager().getPrevScreenCount(), c.stackDepth);
        EXPECT_EQ(nameOf(manager().getPrevScreen()), c.top);
        EXPECT_EQ(join(log), c.calls);
    }
}

TEST_F(UIManagerTest, TheScreenBeneathIsTheOneBelowOnTheStack)
{
    run("A B C");
    const struct
    {
        const char *screen;
        const char *drawn;
    } cases[] = {{"C", "B.render"}, {"B", "A.render"}, {"A", ""}, {"X", ""}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.screen);
        log.clear();
        manager().renderPrevScreen(screen(c.screen));
        EXPECT_EQ(join(log), c.drawn);
    }

    // The current screen over an empty stack has nothing beneath.
    restart();
    run("A");
    log.clear();
    manager().renderPrevScreen(screen("A"));
    EXPECT_EQ(join(log), "");
}

TEST_F(UIManagerTest, TheGameIdlesUnderAMenuWhileItIsOnTheStack)
{
    run("Game A");
    log.clear();
    manager().idle(10);
    EXPECT_EQ(join(log), "A.idle 10 Game.idle 10");

    run("ret");
    log.clear();
    manager().idle(7);
    EXPECT_EQ(join(log), "Game.idle 7");

    // Left without being remembered, the game stops.
    run("A-");
    log.clear();
    manager().idle(5);
    EXPECT_EQ(join(log), "A.idle 5");
}

TEST_F(UIManagerTest, TheMusicPlaysWhereTheScreensSay)
{
    const struct
    {
        const char *steps;
        MusicLocation location;
    } cases[] = {
        {"", MusicLocationMenus},
        {"A", MusicLocationMenus},
        {"Game", MusicLocationGame},
        {"Game A", MusicLocationGame},
        {"Editor A", MusicLocationEditor},
        // The game wins over the editor it was tested from.
        {"Editor Game A", MusicLocationGame},
        {"Credits", MusicLocationCredits},
        {"A Credits B", MusicLocationCredits},
        {"Editor Credits", MusicLocationEditor},
        {"Game A-", MusicLocationMenus},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.steps);
        restart();
        run(c.steps);
        EXPECT_EQ(manager().getMusicLocation(), c.location);
    }
}

TEST_F(UIManagerTest, TheDiagnosticsAndChatKeysOpenTheirScreensOnceFromAnyScreen)
{
    run("A");
    EXPECT_TRUE(screen("A")->onKeyDown(KEY_F7));
    EXPECT_EQ(nameOf(manager().getCurrentScreen()), "Diagnostics");
    EXPECT_EQ(manager().getPrevScreenCount(), 1);
    // On the diagnostics screen the key is not the base's, and nothing is pushed.
    EXPECT_FALSE(screen("Diagnostics")->onKeyDown(KEY_F7));
    EXPECT_EQ(manager().getPrevScreenCount(), 1);

    EXPECT_TRUE(screen("Diagnostics")->onKeyDown(KEY_F5));
    EXPECT_EQ(nameOf(manager().getCurrentScreen()), "Chat");
    EXPECT_FALSE(screen("Chat")->onKeyDown(KEY_F5));

    // The name-entry screen keeps the chat key for itself.
    run("NameEntry");
    EXPECT_FALSE(screen("NameEntry")->onKeyDown(KEY_F5));
    EXPECT_EQ(nameOf(manager().getCurrentScreen()), "NameEntry");

    // Other keys are not the base's; the time since the last input restarts.
    screen("NameEntry")->idle(40);
    EXPECT_FALSE(screen("NameEntry")->onKeyDown(KEY_A));
    EXPECT_EQ(screen("NameEntry")->getTimeSinceLastInput(), 0u);

    // Without a diagnostics screen in the program the key stays with the screen.
    TestClientGame bare(settings);
    UserInterface *lone = bare.manager().getScreen<CountedScreen>();
    bare.manager().activateScreen(lone);
    EXPECT_FALSE(lone->onKeyDown(KEY_F7));
}

struct BindingCase
{
    const char *what;
    InputCode bound;
    InputCode pressed;
    std::vector<InputCode> held;
    bool keypadBound; // another binding sits on a keypad key
    bool matches;
};

TEST_F(UIManagerTest, BindingsMatchCombinationsByModifierAndKeypadKeysAsMainKeys)
{
    const BindingCase cases[] = {
        {"plain key", KEY_F7, KEY_F7, {}, false, true},
        {"other key", KEY_F7, KEY_F8, {}, false, false},
        {"combination", KEY_CTRL_M, KEY_M, {KEY_CTRL}, false, true},
        {"combination without its modifier", KEY_CTRL_M, KEY_M, {}, false, false},
        {"combination with an extra modifier", KEY_CTRL_M, KEY_M, {KEY_CTRL, KEY_SHIFT}, false, false},
        {"combination with the other modifier", KEY_ALT_1, KEY_1, {KEY_CTRL}, false, false},
        {"alt combination", KEY_ALT_9, KEY_9, {KEY_ALT}, false, true},
        {"keypad key for its main key", KEY_8, KEY_KEYPAD8, {}, false, true},
        {"keypad star for 8", KEY_8, KEY_KEYPAD_MULTIPLY, {}, false, true},
        {"keypad enter", KEY_ENTER, KEY_KEYPAD_ENTER, {}, false, true},
        {"keypad kept apart once bound", KEY_8, KEY_KEYPAD8, {}, true, false},
    };
    for (const BindingCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        CIniFile freshIni("");
        GameSettings fresh(freshIni);
        TestClientGame freshGame(fresh);
        fresh.getInputCodeManager().setBinding(BINDING_DIAG, c.bound);
        if (c.keypadBound) fresh.getInputCodeManager().setBinding(BINDING_FPS, KEY_KEYPAD5);
        InputCodeManager::resetStates();
        for (InputCode modifier : c.held)
            InputCodeManager::setState(modifier, true);
        UserInterface *screen = freshGame.manager().getScreen<CountedScreen>();
        EXPECT_EQ(screen->checkInputCode(BINDING_DIAG, c.pressed), c.matches);
    }
    InputCodeManager::resetStates();
}

} // namespace
