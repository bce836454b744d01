// The console runner: lines run at once, statements may span lines, errors
// go to the window and the console goes on.

#include "ScriptTestFolder.h"
#include "scripting/Console.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Stands in for the console's window and appends what the console shows to a string it does not
// own, so that string has to outlive the window.
class RecordingWindow : public ConsoleWindow
{
  public:
    explicit RecordingWindow(std::string &text) : mText(text) {}
    void appendText(const char *text) override { mText += text; }
    bool onChar(char) override { return true; }
    bool onKeyDown(S32, bool shiftDown) override { return shiftDown; }
    void render(bool) override {}
    bool isVisible() const override { return mVisible; }
    void show() override { mVisible = true; }
    void hide() override { mVisible = false; }
    void setEnteredLineHandler(std::function<void(const std::string &)> handler) override
    {
        enterLine = std::move(handler);
    }
    void recreateFontTexture() override {}
    void onResize() override {}

    // The console makes the window itself through the factory, so a test never holds the object.
    // Being static, the handler can still be reached from there.
    static inline std::function<void(const std::string &)> enterLine;

  private:
    std::string &mText;
    bool mVisible = false;
};

// The console is a global, so each test sets it up and takes it down again. The factory has to be
// set before initialize so that the console gets the recording window.
class ConsoleTest : public ScriptTestFolder
{
  protected:
    void SetUp() override
    {
        ScriptTestFolder::SetUp();
        gConsole.setWindowFactory([this] { return std::make_unique<RecordingWindow>(shown); });
        gConsole.initialize();
        ASSERT_TRUE(gConsole.isReady());
    }
    // The console quits first, while the string its window refers to still exists. The last test
    // has already quit by then, so quitting twice must do no harm.
    void TearDown() override
    {
        gConsole.quit();
        gConsole.setWindowFactory(nullptr);
        ScriptTestFolder::TearDown();
    }

    // Enters the line as the window would and answers what it showed.
    std::string enter(const std::string &line)
    {
        shown.clear();
        RecordingWindow::enterLine(line);
        return shown;
    }

    std::string shown;
};

// The first line is an unfinished loop, so it is kept and shows nothing. The second completes it
// and the joined text runs once.
TEST_F(ConsoleTest, AStatementOverTwoLinesRunsOnceComplete)
{
    EXPECT_EQ(enter("for i = 1, 3 do"), "");
    EXPECT_TRUE(gConsole.hasPendingInput());
    EXPECT_EQ(enter("print(i) end"), "1\n2\n3\n");
    EXPECT_FALSE(gConsole.hasPendingInput());
}

TEST_F(ConsoleTest, VariablesLastBetweenLinesAndResultsArePrinted)
{
    EXPECT_EQ(enter("answer = 6 * 7"), "");
    EXPECT_EQ(enter("return answer, 'and more'"), "42\tand more\n");
    EXPECT_EQ(enter(""), "");
}

// Covers three kinds of failure: one when parsing, one raised by the script, and an endless loop
// stopped by the script budget. The last line shows that the same console still evaluates.
TEST_F(ConsoleTest, ErrorsAreShownAndTheConsoleGoesOn)
{
    EXPECT_NE(enter("x = = 1").find("unexpected symbol"), std::string::npos);
    EXPECT_FALSE(gConsole.hasPendingInput()) << "a syntax error in the middle discards the input";
    EXPECT_NE(enter("error('broken')").find("broken"), std::string::npos);
    EXPECT_NE(enter("while true do end").find(ScriptBudgetMessage), std::string::npos);
    EXPECT_EQ(enter("return 1 + 1"), "2\n");
}

// Percent signs must come out as typed, although the console's output function takes a format.
TEST_F(ConsoleTest, PrintedTextIsNeverAFormat)
{
    EXPECT_EQ(enter("print('%s %d 100%')"), "%s %d 100%\n");
}

TEST_F(ConsoleTest, TheConsoleRunsInItsOwnContextAndForwardsToTheWindow)
{
    EXPECT_EQ(enter("return vt:getPlayerCount()"), "1\n");
    EXPECT_FALSE(gConsole.isVisible());
    gConsole.toggleVisibility();
    EXPECT_TRUE(gConsole.isVisible());
    EXPECT_TRUE(gConsole.onChar('a'));
    gConsole.quit();
    EXPECT_FALSE(gConsole.isVisible());
    // The recording window answers true to each character, so false means that the call no longer
    // reaches a window.
    EXPECT_FALSE(gConsole.onChar('a'));
    shown.clear();
    gConsole.output("%s", "nowhere");
    EXPECT_EQ(shown, "") << "without a window output does nothing";
}

} // namespace
