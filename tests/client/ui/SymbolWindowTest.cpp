// Rich-text symbols with the client's fonts in its window: what a text turns
// into (the lookup order of tokens, combinations, named tokens, tab stops,
// unknown tokens and outside text), the sizes of key caps and controller
// faces, and where rows and stacks of rows put their text.
#include "TextDrawRecorder.h"
#include "support/UiWindowFixture.h"

#include "client/ui/SymbolParse.h"
#include "core/Colors.h"
#include "media/TextLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;
using namespace Vyn::UI;

namespace
{

class SymbolWindowTest : public UiWindowFixture
{
  protected:
    SymbolList parse(const std::string &text, bool withInputCodes = true)
    {
        SymbolList symbols;
        symbolParse(withInputCodes ? &settings().getInputCodeManager() : nullptr, text, symbols, MessageBoxContext,
                    18, nullptr);
        return symbols;
    }

    template <class Kind> static const Kind *as(const SymbolShapePtr &symbol)
    {
        return dynamic_cast<const Kind *>(symbol.get());
    }

    static std::string textOf(const SymbolShapePtr &symbol)
    {
        const auto *text = as<SymbolText>(symbol);
        return text ? text->getText() : "<not text>";
    }
};

TEST_F(SymbolWindowTest, TextsAreSplitAtTheirTokens)
{
    const SymbolList tab = parse("[[Tab]]");
    ASSERT_EQ(tab.size(), 3u);
    EXPECT_EQ(textOf(tab[0]), "");
    ASSERT_NE(as<SymbolKey>(tab[1]), nullptr);
    EXPECT_EQ(as<SymbolKey>(tab[1])->getText(), "Tab");
    EXPECT_EQ(textOf(tab[2]), "");
    // Empty pieces take no room but keep the row's height and gap.
    EXPECT_EQ(tab[0]->getWidth(), 0);
    EXPECT_EQ(tab[0]->getHeight(), 18);
    EXPECT_TRUE(tab[0]->getHasGap());

    const struct
    {
        const char *text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"no markers at all", {"no markers at all"}},
        {"open [[ but never closed", {"open [[ but never closed"}},
        {"a ]] before [[Tab]] c", {"a ]] before ", "Tab", " c"}},
        {"[[Tab]][[Esc]]", {"", "Tab", "", "Esc", ""}},
        {"50% %s %n", {"50% %s %n"}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.text);
        const SymbolList symbols = parse(c.text);
        ASSERT_EQ(symbols.size(), c.pieces.size());
        for (size_t i = 0; i < symbols.size(); i++)
            EXPECT_EQ(textOf(symbols[i]), c.pieces[i]);
    }
}

TEST_F(SymbolWindowTest, BindingsComeBeforeKeyNamesAndCombinationsBeforeNamedTokens)
{
    // "Help" is both a binding and a key name: the binding's key shows.
    EXPECT_EQ(textOf(parse("[[Help]]")[1]), "F1");
    EXPECT_EQ(textOf(parse("[[help]]")[1]), "F1"); // binding names ignore case
    EXPECT_EQ(textOf(parse("[[esc]]")[1]), "Esc"); // and so do key names

    const SymbolList combination = parse("[[Ctrl+Shift+Z]]");
    ASSERT_EQ(combination.size(), 3u);
    const auto *row = as<SymbolString>(combination[1]);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getSymbols().size(), 5u);
    EXPECT_EQ(textOf(row->getSymbols()[0]), "Ctrl");
    EXPECT_EQ(textOf(row->getSymbols()[1]), "+");
    EXPECT_EQ(textOf(row->getSymbols()[2]), "Shift");
    EXPECT_EQ(textOf(row->getSymbols()[3]), "+");
    EXPECT_EQ(textOf(row->getSymbols()[4]), "Z");
    EXPECT_NE(as<SymbolKey>(row->getSymbols()[4]), nullptr);
    EXPECT_EQ(as<SymbolKey>(row->getSymbols()[1]), nullptr); // the plus is plain text
    EXPECT_EQ(row->getSymbols()[1]->getHeight(), 13 - 3);

    // A lower-case modifier is no modifier: the token is unknown, in red.
    const SymbolList lower = parse("[[ctrl+Z]]");
    ASSERT_EQ(lower.size(), 3u);
    const auto *unknown = as<SymbolText>(lower[1]);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getText(), "Unknown Symbol: ctrl+Z");
    EXPECT_EQ(unknown->getFontContext(), HelpItemContext);
    EXPECT_EQ(unknown->getFontSize(), 18);
    // ...unless the whole text is a key name (the combination codes have names).
    const SymbolList ctrlSList = parse("[[ctrl+s]]");
    const auto *ctrlS = as<SymbolString>(ctrlSList[1]);
    ASSERT_NE(ctrlS, nullptr);
    EXPECT_EQ(ctrlS->getSymbols().size(), 3u);
}

TEST_F(SymbolWindowTest, NamedTokensAndWhatTheyNeed)
{
    const SymbolList movement = parse("[[MOVEMENT]]");
    ASSERT_EQ(movement.size(), 6u);
    EXPECT_EQ(textOf(movement[1]), "W");
    EXPECT_EQ(textOf(movement[4]), "D");
    EXPECT_EQ(parse("[[CHANGEWEP]]").size(), 5u);
    EXPECT_EQ(parse("[[MODULE_CTRL2]]").size(), 3u);
    EXPECT_NE(as<SymbolGear>(parse("[[LOADOUT_ICON]]")[1]), nullptr);
    EXPECT_EQ(parse("[[LOADOUT_ICON]]")[1]->getWidth(), 18);
    EXPECT_NE(as<SymbolGoal>(parse("[[GOAL_ICON]]")[1]), nullptr);
    EXPECT_NE(as<SymbolNexus>(parse("[[NEXUS_ICON]]")[1]), nullptr);
    EXPECT_NE(as<SymbolBullet>(parse("[[BULLET]]")[1]), nullptr);
    EXPECT_EQ(parse("[[SPINNER]]")[1]->getWidth(), 2 * 9 + 2);
    // Named tokens are case-sensitive.
    EXPECT_EQ(textOf(parse("[[bullet]]")[1]), "Unknown Symbol: bullet");

    // Without the player's bindings, keys and binding groups are unknown.
    EXPECT_EQ(textOf(parse("[[Tab]]", false)[1]), "Unknown Symbol: Tab");
    EXPECT_EQ(textOf(parse("[[CHANGEWEP]]", false)[1]), "Unknown Symbol: CHANGEWEP");
    EXPECT_NE(as<SymbolBullet>(parse("[[BULLET]]", false)[1]), nullptr);

    // A token of hundreds of characters is cut like any split item.
    const std::string longName(400, 'q');
    EXPECT_EQ(textOf(parse("[[" + longName + "]]")[1]), "Unknown Symbol: " + std::string(126, 'q'));
    EXPECT_EQ(textOf(parse("[[ Tab : x ]]")[1]), "Tab");
    for (const char *empty : {"[[]]", "[[ : ]]", "[[\x01\x7f]]"})
    {
        const SymbolList symbols = parse(empty);
        ASSERT_EQ(symbols.size(), 3u) << empty;
        EXPECT_EQ(textOf(symbols[1]).rfind("Unknown Symbol: ", 0), 0u) << textOf(symbols[1]);
    }
}

TEST_F(SymbolWindowTest, TabStopsFillUpToTheirPosition)
{
    const struct
    {
        S32 before;
        const char *token;
        S32 width;
    } cases[] = {{150, "[[TAB_STOP:200]]", 50},
                 {230, "[[TAB_STOP:200]]", -30},
                 {100, "[[TAB_STOP]]", 0},
                 {100, "[[TAB_STOP:x]]", -100},
                 {0, "[[TAB_STOP:99999999999]]", 2147483647}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.token);
        SymbolList symbols{getSymbolBlank(c.before, 10)};
        symbolParse(&settings().getInputCodeManager(), c.token, symbols, MessageBoxContext, 18, nullptr);
        ASSERT_EQ(symbols.size(), 4u);
        EXPECT_NE(as<SymbolBlank>(symbols[2]), nullptr);
        EXPECT_EQ(symbols[2]->getWidth(), c.width);
        EXPECT_EQ(symbols[2]->getHeight(), -1);
    }
}

TEST_F(SymbolWindowTest, KeyCapsAndControllerFacesHaveTheirSizes)
{
    const S32 tabText = getStringWidth(KeyContext, KEY_FONT_SIZE, "Tab");
    EXPECT_EQ(SymbolKey("Tab", nullptr).getWidth(), std::max(tabText + 2 * KEY_TEXT_INSET, KEY_HEIGHT) + KEY_GAP);
    EXPECT_EQ(SymbolKey("Tab", nullptr).getHeight(), 19);
    for (const char *arrow : {"Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"})
        EXPECT_EQ(SymbolKey(arrow, nullptr).getWidth(), 25) << arrow;
    EXPECT_EQ(SymbolKey("A", nullptr).getWidth(), 25);

    // Codes without a symbol of their own, and buttons the preset lacks, show the red cap.
    for (InputCode code : {KEY_UNMATCHED, KEY_NONE, KEY_UNKNOWN, BUTTON_12, InputCode(259)})
    {
        const SymbolShapePtr symbol = getSymbolForInputCode(code, &Colors::green);
        const auto *cap = as<SymbolUnknown>(symbol);
        ASSERT_NE(cap, nullptr) << code;
        EXPECT_EQ(cap->getText(), "~?~");
    }
    EXPECT_EQ(textOf(getSymbolForInputCode(MOUSE_WHEEL_DOWN, nullptr)), "Mouse Wheel Down");
    EXPECT_EQ(as<SymbolKey>(getSymbolForInputCode(LEFT_JOYSTICK, nullptr)), nullptr);
    EXPECT_EQ(textOf(getSymbolForInputCode(LEFT_JOYSTICK, nullptr)), "Left Joystick");

    // The generic preset's first button: a round face with its label over it.
    const SymbolShapePtr buttonSymbol = getSymbolForInputCode(BUTTON_1, &Colors::green);
    const auto *button = as<LayeredSymbolString>(buttonSymbol);
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->getSymbols().size(), 2u);
    EXPECT_NE(as<SymbolCircle>(button->getSymbols()[0]), nullptr);
    EXPECT_EQ(button->getWidth(), 20);
    EXPECT_EQ(textOf(button->getSymbols()[1]), "1");

    const struct
    {
        JoystickButtonShape shape;
        S32 width, height;
    } faces[] = {{ButtonShapeRound, 20, 20},       {ButtonShapeRect, 26, 20},
                 {ButtonShapeSmallRect, 23, 19},   {ButtonShapeRoundedRect, 26, 20},
                 {ButtonShapeSmallRoundedRect, 23, 19}, {ButtonShapeHorizEllipse, 30, 16},
                 {ButtonShapeRightTriangle, 28, 19}};
    for (const auto &face : faces)
    {
        const SymbolShapePtr symbol = getSymbolForButtonShape(nullptr, face.shape);
        EXPECT_EQ(symbol->getWidth(), face.width) << face.shape;
        EXPECT_EQ(symbol->getHeight(), face.height) << face.shape;
    }
    const SymbolShapePtr glyphSymbol = getSymbolForJoystickButton(ButtonShapeRound, "PSCROSS", nullptr);
    const auto *glyph = as<LayeredSymbolString>(glyphSymbol);
    ASSERT_NE(glyph, nullptr);
    EXPECT_NE(as<SymbolButtonSymbol>(glyph->getSymbols()[1]), nullptr);
}

TEST_F(SymbolWindowTest, RowsAndStacksPlaceTheirTextFromTheLeftEdge)
{
    SymbolList symbols;
    symbolParse(&settings().getInputCodeManager(), "Press [[Tab]] now", symbols, MessageBoxContext, 18,
                &Colors::yellow);
    const SymbolString row(symbols, AlignmentNone);
    const S32 pressWidth = symbols[0]->getWidth();
    const S32 capWidth = symbols[1]->getWidth();
    EXPECT_EQ(row.getWidth(), pressWidth + capWidth + symbols[2]->getWidth());

    TextDrawRecorder recorder;
    EXPECT_EQ(row.render(100.0f, 200.0f, AlignmentLeft, -1), 19);
    ASSERT_EQ(recorder.drawn.size(), 3u);
    EXPECT_EQ(recorder.drawn[0].text, "Press ");
    EXPECT_EQ(recorder.drawn[0].y, 200);
    EXPECT_EQ(recorder.drawn[1].text, "Tab");
    EXPECT_EQ(recorder.drawn[1].y, 199); // a cap's text sits a pixel up
    EXPECT_NEAR(recorder.drawn[1].x + getStringWidth(KeyContext, 13.0f, "Tab") / 2,
                100 + pressWidth + capWidth / 2, 1.0f);
    EXPECT_EQ(recorder.drawn[2].text, " now");
    EXPECT_NEAR(recorder.drawn[2].x, 100 + pressWidth + capWidth, 1.0f);
    EXPECT_FLOAT_EQ(recorder.drawn[0].color.g, 1);
    EXPECT_FLOAT_EQ(recorder.drawn[0].color.b, 0);

    // Centred: the row's middle on x; left-aligned rows of a centred block
    // share the block's left edge.
    recorder.drawn.clear();
    row.render(400.0f, 100.0f, AlignmentCenter, -1);
    EXPECT_NEAR(recorder.drawn[0].x, 400 - row.getWidth() / 2, 1.0f);
    SymbolString left(symbols, AlignmentLeft);
    recorder.drawn.clear();
    left.render(400.0f, 100.0f, AlignmentCenter, row.getWidth() + 100);
    EXPECT_NEAR(recorder.drawn[0].x, 400 - (row.getWidth() + 100) / 2, 1.0f);

    // A stack adds the gap after every line it draws, but counts it in its
    // height only after lines that keep one.
    SymbolStringSet set(5);
    set.add(row);
    set.add(SymbolString(getSymbolBlank(10, 7)));
    EXPECT_EQ(set.getHeight(), 19 + 5 + 7);
    recorder.drawn.clear();
    EXPECT_EQ(set.render(0, 0, AlignmentLeft), 19 + 5 + 7 + 5);
    EXPECT_EQ(set.renderLine(2, 0.0f, 0.0f, AlignmentLeft), 0);

    SymbolStringSetCollection columns;
    columns.addSymbolStringSet(set, AlignmentLeft, 0);
    SymbolStringSet single(5);
    single.add(SymbolString(getSymbolBlank(10, 30)));
    columns.addSymbolStringSet(single, AlignmentLeft, 400);
    EXPECT_EQ(columns.render(0), 30 + 7);
}

} // namespace
