// The text console in the client's window: its greeting at 800 by 600, the
// scroll-back's tabs, wrapping and ring, the input line and the history,
// keys left alone while hidden, the slide out after Esc and the text drawn.
#include "GoldenImage.h"
#include "support/UiWindowFixture.h"

#include "client/ui/OglConsole.h"
#include "config/InputCode.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

std::vector<std::string> gEntered;

void recordLine(OglConsole *, char *line)
{
    gEntered.push_back(line);
}

class OglConsoleWindow : public UiWindowFixture
{
  protected:
    void SetUp() override
    {
        UiWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        glViewport(0, 0, 800, 600);
        console = OglConsole::create();
        ASSERT_NE(console, nullptr);
        OglConsole::setEnterKeyCallback(recordLine);
        gEntered.clear();
    }
    void TearDown() override
    {
        OglConsole::quit();
        UiWindowFixture::TearDown();
    }

    std::string line(S32 index) const { return console->lines + size_t(index) * size_t(console->columns + 1); }
    std::string current() const { return line(console->currentLine); }
    void type(const std::string &text)
    {
        for (char c : text)
            OglConsole::charInput(c);
    }
    void showSettled()
    {
        OglConsole::show();
        while (console->visibility != 1)
            OglConsole::render(console);
    }

    OglConsole *console = nullptr;
};

TEST_F(OglConsoleWindow, CreationAt800By600PrintsItsFourLines)
{
    EXPECT_EQ(console->rows, 46);
    EXPECT_EQ(console->columns, 133);
    EXPECT_EQ(OglConsole::getProgramConsole(), console);
    EXPECT_EQ(OglConsole::getUserConsole(), console);
    EXPECT_EQ(line(0), "Console initialized");
    EXPECT_EQ(line(1), "Console display lines: 46");
    EXPECT_EQ(line(2), "Console display columns: 133");
    EXPECT_EQ(line(3), "Console input length: 256");
}

TEST_F(OglConsoleWindow, OutputHandlesTabsReturnsWrappingAndTheRing)
{
    struct Case
    {
        const char *text;
        const char *lastLine;
    };
    const Case cases[] = {
        {"\tx\n", "        x"},
        {"ab\tc\n", "ab      c"},
        {"a\r\rb\n", "ab"},
        {"long old text\nshort\n", "short"},
    };
    for (const Case &c : cases)
    {
        OglConsole::output(console, "%s", c.text);
        EXPECT_EQ(current(), c.lastLine) << c.text;
    }

    // A tab with 8 or fewer columns left starts a new line instead.
    OglConsole::output(console, "\n%s\tz", std::string(size_t(console->columns - 1 - 8), 'y').c_str());
    EXPECT_EQ(current(), "z");

    // Thousands of characters are cut at the 4096-byte buffer and wrap at
    // columns - 1, each line inside its bytes.
    const S32 before = console->currentLine;
    OglConsole::output(console, "\n%s", std::string(5000, 'w').c_str());
    const S32 kept = OglConsole::OutputBytes - 2, perLine = console->columns - 1;
    EXPECT_EQ(current().size(), size_t(kept % perLine));
    EXPECT_EQ((console->currentLine - before + 256) % 256, 1 + kept / perLine);

    // Past 256 lines the oldest is overwritten; the view follows the output.
    OglConsole::quit();
    console = OglConsole::create();
    const S32 top = console->topLine;
    for (S32 i = 5; i <= 257; i++)
        OglConsole::output(console, "line %d\n", i);
    EXPECT_EQ(line(0), "line 257");
    EXPECT_EQ(line(1), "Console display lines: 46");
    EXPECT_EQ(console->topLine, (top + 253) % 256);
    // A reused line keeps nothing of its old text, even mid-call.
    OglConsole::output(console, "x\ny");
    EXPECT_EQ(line(1), "x");
    EXPECT_EQ(line(2), "y");
}

TEST_F(OglConsoleWindow, HiddenConsoleLeavesKeysAndCharactersToTheProgram)
{
    EXPECT_FALSE(OglConsole::keyDown(KEY_ENTER, 0));
    EXPECT_FALSE(OglConsole::charInput('a'));
    EXPECT_FALSE(OglConsole::isVisible());
    // Hiding a hidden console starts no slide.
    OglConsole::hide();
    EXPECT_FALSE(OglConsole::isVisible());
    OglConsole::show();
    EXPECT_TRUE(OglConsole::charInput('a'));
    EXPECT_FALSE(OglConsole::keyDown(KEY_A, 0)) << "keys outside the console's table go on";
    EXPECT_FALSE(OglConsole::charInput(0));
}

TEST_F(OglConsoleWindow, EnteredLinesReachTheCallbackAndBlankOnesStayOutOfTheHistory)
{
    showSettled();
    // Browsing an empty history changes nothing but Up's cursor, at the end.
    type("ab");
    OglConsole::keyDown(KEY_HOME, 0);
    EXPECT_TRUE(OglConsole::keyDown(KEY_UP, 0));
    EXPECT_EQ(console->cursor, 2);
    EXPECT_TRUE(OglConsole::keyDown(KEY_DOWN, 0));
    EXPECT_STREQ(console->inputLine, "ab");
    EXPECT_EQ(console->historyBrowseIndex, -1);
    OglConsole::keyDown(KEY_BACKSPACE, 0);
    OglConsole::keyDown(KEY_BACKSPACE, 0);

    type("  \t ");
    OglConsole::keyDown(KEY_ENTER, 0);
    EXPECT_EQ(gEntered, std::vector<std::string>{"  \t "});
    EXPECT_EQ(console->historyCount, 0);

    type("x = 1");
    OglConsole::keyDown(KEY_ENTER, 0);
    type("y");
    OglConsole::keyDown(KEY_ENTER, 0);
    EXPECT_EQ(console->historyCount, 2);
    EXPECT_STREQ(console->inputLine, "");

    // Back to the first entry, edit it in place and enter it again.
    OglConsole::keyDown(KEY_UP, 0);
    OglConsole::keyDown(KEY_UP, 0);
    OglConsole::keyDown(KEY_UP, 0);
    EXPECT_EQ(console->historyBrowseIndex, 0);
    OglConsole::keyDown(KEY_HOME, 0);
    OglConsole::keyDown(KEY_DELETE, 0);
    type("z");
    OglConsole::keyDown(KEY_ENTER, 0);
    EXPECT_EQ(gEntered.back(), "z = 1");
    // Down past the newest entry ends browsing.
    OglConsole::keyDown(KEY_UP, 0);
    OglConsole::keyDown(KEY_DOWN, 0);
    EXPECT_EQ(console->historyBrowseIndex, -1);

    // The input line holds 255 characters; more are taken and dropped.
    type(std::string(300, 'q'));
    EXPECT_EQ(console->inputLength, 255);
    EXPECT_EQ(std::string(console->inputLine), std::string(255, 'q'));
}

TEST_F(OglConsoleWindow, EscapeSlidesTheConsoleOutInNineFrames)
{
    OglConsole::show();
    S32 framesIn = 0;
    for (; console->visibility != 1 && framesIn < 20; framesIn++)
        OglConsole::render(console);
    EXPECT_EQ(framesIn, 9);

    EXPECT_TRUE(OglConsole::keyDown(KEY_ESCAPE, 0));
    EXPECT_EQ(console->visibility, -9);
    S32 framesOut = 0;
    for (; OglConsole::isVisible() && framesOut < 20; framesOut++)
        OglConsole::render(console);
    EXPECT_EQ(framesOut, 9);
    EXPECT_FALSE(OglConsole::keyDown(KEY_ENTER, 0));
}

TEST_F(OglConsoleWindow, ShownConsoleDrawsGreenLinesAndACyanInputLine)
{
    showSettled();
    type("print");
    clearScreen();
    OglConsole::render(console);
    const Image image = readWindow();
    S32 green = 0, cyan = 0, lit = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[1] > 200 && p[2] < 60) green++;
            if (p[1] > 200 && p[2] > 200 && p[0] < 100) cyan++;
            lit += p[0] > 0;
        }
    EXPECT_GT(green, 100) << "the four greeting lines";
    EXPECT_GT(cyan, 20) << "the input line";
    EXPECT_GT(lit, image.width * image.height / 2) << "the dark red backdrop";
    EXPECT_TRUE(matchesGolden(image, VANTREL_GOLDEN_DIR, "text_console"));
}

} // namespace
