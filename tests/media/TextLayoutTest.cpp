// Text placement and measuring through the font manager, in a real window:
// widths scaled from the fonts' 120-unit space, line wrapping, the stacked
// wrapped string, where each placement puts its text (recorded as drawn),
// the shared format buffer and the line width text leaves set.
#include "TestWindow.h"
#include "TextDrawRecorder.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Roman advances: "iu" 100.025 units (28.8638 + 71.161), "-" 100.754, the
// blank 104.762; widths are rounded to whole units.
constexpr const char *Width600 = "iuiuiuiuiuiu";
// Five "iu" and a "-" come to 500.125 + 100.754 = 600.879, which rounds to 601; the six "iu" above
// come to 600.15 and round to 600.
constexpr const char *Width601 = "iuiuiuiuiu-";

// The window member is constructed before SetUp runs and destroyed after TearDown, so the fonts
// are built and released while the window is still open.
class TextLayoutTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test draws without a window; TearDown
        // still runs.
        ASSERT_TRUE(window.isOpen()) << window.error();
        VideoSystem::setScreenInfo(&screen);
        *GameSettings::getFolderManager() =
            FolderManager("", "", "", "", "", "", "", "", "", "", VANTREL_FONTS_DIR);
        FontManager::initialize(nullptr, true);
        FontManager::setFont(FontRoman);
    }

    void TearDown() override
    {
        FontManager::cleanup();
        // VideoSystem was given a pointer to a member of this fixture, so it has to be dropped
        // before the fixture goes.
        VideoSystem::setScreenInfo(nullptr);
    }

    // The one string the recorder saw.
    const DrawnText &only() const
    {
        // EXPECT is used because the ASSERT macros only compile in functions that return void.
        // With several strings recorded, the newest one is returned.
        EXPECT_EQ(recorder.drawn.size(), 1u);
        return recorder.drawn.back();
    }

    TestWindow window{800, 600};
    ScreenInfo screen;
    TextDrawRecorder recorder;
};

// A width is units * size / 120. For 601 units at size 15 that is 75.125, which the float overload
// keeps and the integer overload cuts to 75.
TEST_F(TextLayoutTest, WidthsScaleFrom120UnitsAndTheIntegerFormTruncates)
{
    ASSERT_EQ(FontManager::measureString(Width600), 600);
    ASSERT_EQ(FontManager::measureString(Width601), 601);
    EXPECT_EQ(getStringWidth(15, Width600), 75);
    EXPECT_EQ(getStringWidth(15.0f, Width600), 75.0f);
    EXPECT_EQ(getStringWidth(15, Width601), 75);
    EXPECT_EQ(getStringWidth(15.0f, Width601), 75.125f);
    EXPECT_EQ(getStringWidthf(15, "%s%s", "iuiuiu", "iuiuiu"), 75);

    // A context's font measures, and the current font stays.
    FontManager::setFont(FontPlayBold);
    EXPECT_EQ(getStringWidth(MenuContext, 120, Width600), 600);
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontPlayBold);
    FontManager::setFont(FontRoman);
    // The pair is measured as one string with a blank in between, not as the sum of two widths
    // that were each rounded.
    EXPECT_EQ(getStringPairWidth(120, "iuiu", "iuiu"), FontManager::measureString("iuiu iuiu"));
    // The canvas is 800 wide, so its centre is 400, and half of the 200 units is 100.
    EXPECT_EQ(getCenteredStringStartingPos(120, "iuiu"), 400 - 100);
}

TEST_F(TextLayoutTest, WrapStringBreaksAtNewlinesBlanksAndInsideLongWords)
{
    // Size 120 makes the wrap width count directly in font units. The "> " passed below is put
    // before every line except the first, which shows where each break fell.
    const struct
    {
        const char *text;
        S32 width;
        std::vector<std::string> lines;
    } cases[] = {
        // Only two words fit: the blank at the break goes, the third is indented.
        {"MM MM MM", 600, {"MM MM", "> MM"}},
        // A long word after a newline breaks where it stops fitting, not after its first letter.
        {"M\nMMMMM", 250, {"M", "> MM", "> MM", "> M"}},
        {"one\n\ntwo", 1000, {"one", "> ", "> two"}},
        {"one\n", 1000, {"one"}},
        {"", 100, {}},
        // Nothing fits: a line before the first character, then one character a line.
        {"MM", 0, {"", "> M", "> M"}},
        {"MM", -5, {"", "> M", "> M"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wrapString(c.text, c.width, 120, "> "), c.lines) << c.text << " at " << c.width;

    std::vector<std::string> lines = {"kept"};
    // This overload appends to the caller's vector without clearing it, and takes no indent, so
    // "kept" stays first and the second line has no prefix.
    wrapString(MenuContext, "MM MM MM", 600, 120, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "MM MM", "MM"}));
}

TEST_F(TextLayoutTest, WrappedStringStacksUpwardAndCountsTheLinesBelowTheTopLimit)
{
    // Three lines over y 300 at 20 apart: tops 240, 260 and 280.
    const std::string text = "MM MM MM MM MM";
    ASSERT_EQ(wrapString(text, 600, 120, "").size(), 3u);
    // With the last argument false the lines are only counted. The top line at 240 lies above the
    // limit of 250 and is left out, so the count is 2 whether or not anything is drawn.
    EXPECT_EQ(drawWrappedString(text, 10, 300, 600, 250, 20, 120, false), 2);
    EXPECT_TRUE(recorder.drawn.empty());
    EXPECT_EQ(drawWrappedString(text, 10, 300, 600, 250, 20, 120, true), 2);
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_EQ(recorder.drawn[0].y, 260 + 120); // drawn top-aligned: baseline = top + size
    EXPECT_EQ(recorder.drawn[1].y, 280 + 120);
    EXPECT_EQ(recorder.drawn[1].x, 10);
}

TEST_F(TextLayoutTest, EachPlacementPutsItsTextWhereItSays)
{
    // "iuiu" is 200 units at 120, 20 at size 12.
    const struct
    {
        const char *name;
        // Lambdas without captures convert to plain function pointers, which lets each row hold
        // its own call and check that call's return value as well.
        void (*draw)();
        // The recorder reports baselines. A top-aligned call at y 10 and size 12 is therefore
        // expected at 22, while the baseline calls keep the y they were given.
        F32 x, baseline;
    } cases[] = {
        {"drawString top", [] { drawString(50, 100, 20, "iuiu"); }, 50, 120},
        {"drawString float", [] { drawString(50.5f, 100.0f, 20.0f, "iuiu"); }, 50.5f, 120},
        {"drawStringBaseline", [] { drawStringBaseline(50, 100, 20, "iuiu"); }, 50, 100},
        {"drawStringr", [] { EXPECT_EQ(drawStringr(300, 10, 12, "iuiu"), 20); }, 280, 22},
        {"drawStringfr float", [] { drawStringfr(300.0f, 10.0f, 12.0f, "%s", "iuiu"); }, 280, 10},
        {"drawCenteredString", [] { EXPECT_EQ(drawCenteredString(101, 10, 12, "iuiuiu"), 101 - 15); }, 86, 22},
        {"drawCenteredString canvas", [] { drawCenteredString(10, 12, "iuiu"); }, 390, 22},
        {"drawCenteredText", [] { EXPECT_EQ(drawCenteredText(100.0f, 50.0f, 12.0f, "iuiu"), 20.0f); }, 90, 50},
        {"drawCenteredStringBaseline", [] { drawCenteredStringBaseline(50.0f, 12.0f, "iuiu"); }, 390, 50},
        {"drawCenteredString2Col right", [] { drawCenteredString2Col(10, 12, false, "iuiu"); }, 590, 22},
        {"drawString4Col", [] { drawString4Col(10, 12, 3, "iuiu"); }, 192 * 2 + 15, 22},
        {"drawTextAtPoint", [] { EXPECT_EQ(drawTextAtPoint(Point(100.5f, 50.5f), 12, "iuiu"), 20); }, 90,
         44 + 12},
        {"drawTextAtPoint float", [] { drawTextAtPoint(Point(100, 50), 11.5f, "iuiu"); }, 90, 44 + 12},
    };
    for (const auto &c : cases)
    {
        // Emptied for each row, so that the count of one and index 0 refer to this row's call
        // alone.
        recorder.drawn.clear();
        c.draw();
        ASSERT_EQ(recorder.drawn.size(), 1u) << c.name;
        EXPECT_EQ(recorder.drawn[0].x, c.x) << c.name;
        EXPECT_EQ(recorder.drawn[0].y, c.baseline) << c.name;
    }
}

TEST_F(TextLayoutTest, PairsTimesAndColoursAsRecorded)
{
    // drawTime takes no colour of its own, so the current GL colour and alpha must reach the text.
    glColor(Colors::yellow, 0.5f);
    // 125900 ms is 2 minutes and 5.9 seconds.
    drawTime(10, 20, 12, 2 * 60000 + 5900, "Time: "); // 5.9 seconds are 5
    EXPECT_EQ(only().text, "Time: 02:05");
    EXPECT_EQ(only().color, Colors::yellow);
    EXPECT_EQ(only().alpha, 0.5f);
    EXPECT_EQ(only().fontSlot, FontRoman);

    recorder.drawn.clear();
    // The return value is where the second string starts, not where it ends: x 10, plus 20 for
    // "iuiu" at size 12, plus a gap of 5, is 35.
    EXPECT_EQ(drawStringPair(10, 20, 12, Colors::red, Colors::cyan, "iuiu", "iu"), 10 + 20 + 5);
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_EQ(recorder.drawn[0].color, Colors::red);
    EXPECT_EQ(recorder.drawn[1].color, Colors::cyan);
    EXPECT_EQ(recorder.drawn[1].x, 35);

    // The pair "iuiu iu" (200.05 + 104.762 + 100.025 = 405 units, 40 at 12) centred on 400.
    recorder.drawn.clear();
    EXPECT_EQ(drawCenteredStringPair(20, 12, Colors::white, Colors::white, "iuiu", "iu"), 380 + 20 + 5);
    EXPECT_EQ(recorder.drawn[0].x, 380);

    recorder.drawn.clear();
    // Each half is drawn in the font of its own context, and the font that was current before the
    // call must be current again afterwards.
    drawStringPair(10, 20, 12, InputContext, MenuContext, Colors::white, Colors::white, "a", "b");
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_EQ(recorder.drawn[0].fontSlot, FontDroidSansMono);
    EXPECT_EQ(recorder.drawn[1].fontSlot, FontRoman);
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontRoman);

    recorder.drawn.clear();
    // The format and its arguments belong to the second string; the first is drawn as it stands.
    drawCenteredStringPair2Colf(20, 12, true, "iuiu", "%d", 7);
    ASSERT_EQ(recorder.drawn.size(), 2u);
    EXPECT_EQ(recorder.drawn[0].color, Colors::white);
    EXPECT_EQ(recorder.drawn[1].color, Colors::cyan);
    EXPECT_EQ(recorder.drawn[1].text, "7");

    recorder.drawn.clear();
    // The highlighted runs include their brackets, and a bracket that is never closed highlights
    // the rest of the text, as "[d" shows.
    drawCenteredStringWithBracketsHighlighted(20, 12, "a [b] c [d", Colors::white, Colors::red);
    std::vector<std::string> runs;
    // A "!" is appended to red runs, so one comparison checks the text, the order and the colour.
    for (const DrawnText &drawn : recorder.drawn)
        runs.push_back(drawn.text + (drawn.color == Colors::red ? "!" : ""));
    EXPECT_EQ(runs, (std::vector<std::string>{"a ", "[b]!", " c ", "[d!"}));
}

TEST_F(TextLayoutTest, FormattedTextIsCutTo2047CharactersAndTerminated)
{
    const std::string longText(5000, 'M');
    drawStringf(0, 0, 12, "%s", longText.c_str());
    // The buffer's size includes the terminator, so one character less than that survives of the
    // 5000.
    EXPECT_EQ(only().text, std::string(TextFormatBufferBytes - 1, 'M'));
    EXPECT_EQ(getStringWidthf(120, "%s", longText.c_str()),
              FontManager::measureString(std::string(TextFormatBufferBytes - 1, 'M').c_str()));
    EXPECT_STREQ(formatToSharedBuffer("%d:%s", 3, "x"), "3:x");
}

TEST_F(TextLayoutTest, TextLeavesTheProgramsDefaultLineWidthSet)
{
    // This is a global, so it is put back before the check below; otherwise later tests would
    // inherit the width of 3.
    gDefaultLineWidth = 3; // as the line-width command sets it
    drawString(10, 10, 30, "MM");
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    gDefaultLineWidth = DefaultLineWidthPixels;
    EXPECT_EQ(width, 3);
}

} // namespace
