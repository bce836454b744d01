// Message boxes without drawing: the layout of both box forms on the
// default canvas, and the error-message screen's lines, keys and screen
// mode. Fonts are not loaded here, so text measures 0 wide and nothing wraps
// but at line ends.
#include "support/RecordingScreen.h"
#include "support/TestClientGame.h"

#include "client/ui/ErrorMessageUserInterface.h"
#include "config/InputCodeManager.h"

#include <gtest/gtest.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Checks box sizes as plain arithmetic and then drives the error-message screen through its
// manager. The geometry tests call free functions with literal inputs and need no fixture. The
// screen tests share a fixture that owns a game whose editor and main menu are replaced by
// recording screens, so a change of screen can be read back from one call log. Steps inside a
// screen test build on each other: text, callbacks and the current screen carry over from one
// check to the next.
struct BoxCase
{
    const char *what;
    S32 style;
    S32 lines;
    bool title;
    bool instructions;
    // The width is this plus 20, but at least 500: 480 still gives 500, 481 gives 501 and 620
    // gives 640.
    S32 widestLine;
    S32 height;
    S32 width;
};

TEST(MessageBoxGeometryTest, TextBoxesGrowWithTheirLinesAndTheirWidestLine)
{
    // An error box is 24 for each line and one more, plus 45, plus 40 for a title; without
    // instructions it loses 33. Nine bare lines give 240 + 45 - 33 = 252. The notice style steps
    // by 40 and loses 45 instead: 120 + 45 - 45 = 120.
    const BoxCase cases[] = {
        {"nine lines, nothing else", MessageBoxStyleError, 9, false, false, 0, 24 * 10 + 45 - 33, 500},
        {"with title and instructions", MessageBoxStyleError, 9, true, true, 0, 24 * 10 + 40 + 45, 500},
        {"a wide line", MessageBoxStyleError, 1, false, true, 620, 24 * 2 + 45, 640},
        {"lines up to 480 wide", MessageBoxStyleError, 1, false, true, 480, 24 * 2 + 45, 500},
        {"481 wide", MessageBoxStyleError, 1, false, true, 481, 24 * 2 + 45, 501},
        {"notice style", MessageBoxStyleNotice, 2, false, false, 0, 40 * 3 + 45 - 45, 500},
    };
    for (const BoxCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        const MessageBoxGeometry box = getMessageBoxGeometry(c.style, c.lines, c.title, c.instructions, c.widestLine, 0);
        EXPECT_EQ(box.height, c.height);
        EXPECT_EQ(box.width, c.width);
        // Centred on the 800 by 600 canvas with integer division, so an odd remainder rounds down:
        // height 325 gives top 137, and width 501 gives inset 149.
        EXPECT_EQ(box.top, (600 - c.height) / 2);
        EXPECT_EQ(box.xInset, (800 - c.width) / 2);
    }
    // The last argument moves the box down after centring: 174 + 30 = 204.
    EXPECT_EQ(getMessageBoxGeometry(MessageBoxStyleError, 9, false, false, 0, 30).top, (600 - 252) / 2 + 30);
}

TEST(MessageBoxGeometryTest, RichBoxesCountTitleAndInstructionsOnlyWhenTheyHaveHeight)
{
    // 24 per line plus one, the title's 30 + 10, the instruction's 19 + 20, and 30.
    EXPECT_EQ(getRichMessageBoxGeometry(MessageBoxStyleError, 3, 30, 19, 0, 0).height, 39 + 24 * 4 + 40 + 30);
    // A height of 0 or less drops that part together with its padding, leaving 96 + 30 = 126.
    EXPECT_EQ(getRichMessageBoxGeometry(MessageBoxStyleError, 3, 0, 0, 0, 0).height, 24 * 4 + 30);
    EXPECT_EQ(getRichMessageBoxGeometry(MessageBoxStyleError, 3, -1, -1, 700, 0).width, 720);
}

class ErrorMessageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Key states are static and outlive a test, so they are reset before each one.
        InputCodeManager::resetStates();
        manager().setScreenFactory(screenKeyOf<EditorUserInterface>(), recordingScreens("Editor", log, true));
        manager().setScreenFactory(screenKeyOf<MainMenuUserInterface>(), recordingScreens("Main", log));
    }

    UIManager &manager() { return game.manager(); }
    ErrorMessageUserInterface &box() { return *manager().getErrorMessageUserInterface(); }

    // The order matters: settings is built from ini and game from settings, and members are
    // constructed in the order they are declared.
    CIniFile ini{""};
    GameSettings settings{ini};
    TestClientGame game{settings};
    CallLog log;
};

TEST_F(ErrorMessageTest, ACleanBoxHasNineBlankLinesAndAMessageItsOwnCount)
{
    EXPECT_EQ(box().getLineCount(), 9);
    for (S32 i = 0; i < MessageBoxBodyLines; i++)
    {
        EXPECT_EQ(box().getLine(i)->getWidth(), -1);
        EXPECT_EQ(box().getLine(i)->getHeight(), -1);
    }

    box().setMessage("one\ntwo\nthree");
    EXPECT_EQ(box().getLineCount(), 3);
    // Three lines need 126 and nine need 270, so a count stuck at nine would show up here.
    EXPECT_LT(getRichMessageBoxGeometry(MessageBoxStyleError, 3, 0, 0, 0, 0).height,
              getRichMessageBoxGeometry(MessageBoxStyleError, 9, 0, 0, 0, 0).height);

    // Twelve lines keep their first nine.
    box().setMessage("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    EXPECT_EQ(box().getLineCount(), 9);
    const auto &last = box().getLine(8)->getSymbols();
    // Stops the test before last[0] could read past an empty list.
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(static_cast<const UI::SymbolText &>(*last[0]).getText(), "9");

    box().clearMessage();
    EXPECT_EQ(box().getLineCount(), 9);
}

TEST_F(ErrorMessageTest, TextsArePlainApartFromTheirTokens)
{
    // The percent signs must come through unformatted, and the token's name loses its surrounding
    // spaces before lookup.
    box().setMessage("50% of %s [[ and ]] x");
    const auto &symbols = box().getLine(0)->getSymbols();
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(static_cast<const UI::SymbolText &>(*symbols[0]).getText(), "50% of %s ");
    EXPECT_EQ(static_cast<const UI::SymbolText &>(*symbols[1]).getText(), "Unknown Symbol: and");
    EXPECT_EQ(static_cast<const UI::SymbolText &>(*symbols[2]).getText(), " x");

    box().setTitle("[[Help]]");
    const auto &title = box().getTitle()->getSymbols();
    // The token sits between two text pieces even with nothing around it, hence index 1 for the
    // cap.
    ASSERT_EQ(title.size(), 3u);
    // The key bound to Help, as a cap.
    const auto *cap = dynamic_cast<const UI::SymbolKey *>(title[1].get());
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->getText(), "F1");
}

TEST_F(ErrorMessageTest, EscReturnsAndKeyCallbacksRunWhileTheBoxStays)
{
    UserInterface *editor = manager().getScreen(screenKeyOf<EditorUserInterface>());
    manager().activateScreen(editor);
    // Drops the entries from opening the editor, so the whole log can be compared below.
    log.clear();
    manager().activateErrorMessageScreen();
    // The box answers the editor's screen mode, so the editor hears no change.
    EXPECT_TRUE(box().usesEditorScreenMode());
    EXPECT_EQ(log, CallLog{"Editor.deactivate editor"});

    int yes = 0;
    box().addKeyCallback(KEY_Y, [&](UIClientGame *owner) {
        EXPECT_EQ(owner, &game);
        yes++;
    });
    EXPECT_TRUE(box().onKeyDown(KEY_Y));
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(manager().getCurrentScreen(), &box());
    // A key without a callback is reported as not handled.
    EXPECT_FALSE(box().onKeyDown(KEY_N));

    EXPECT_TRUE(box().onKeyDown(KEY_ESCAPE));
    EXPECT_EQ(manager().getCurrentScreen(), editor);
    EXPECT_EQ(log.back(), "Editor.reactivate");
    // Not current, it answers the current screen's mode.
    EXPECT_TRUE(box().usesEditorScreenMode());

    // A callback may clear the box it runs in, callbacks and all.
    manager().activateErrorMessageScreen();
    std::vector<std::string> cleared;
    const std::string note = "cleared";
    // note is captured by copy and so lives inside the callback itself: reading it after
    // clearMessage works only if the running callback outlives its map entry. cleared is a
    // reference, so the result survives.
    box().addKeyCallback(KEY_C, [this, &cleared, note](UIClientGame *) {
        box().clearMessage();
        cleared.push_back(note); // read after the map that held it was emptied
    });
    EXPECT_TRUE(box().onKeyDown(KEY_C));
    // The first press removed its own callback, so the second finds none.
    EXPECT_FALSE(box().onKeyDown(KEY_C));
    EXPECT_EQ(cleared, std::vector<std::string>{"cleared"});
    box().quit();

    // clearMessage forgets the callbacks.
    box().clearMessage();
    manager().activateErrorMessageScreen();
    EXPECT_FALSE(box().onKeyDown(KEY_Y));
    // Still 1 from the first press: the refused key ran nothing.
    EXPECT_EQ(yes, 1);
}

} // namespace
