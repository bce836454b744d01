// Menu items without drawing: their types, keys and clicks, values for
// menus and level files, the team and player lines, the toggles' wrapping
// and letters, the counters' bounds, big steps and snapping, the time
// counters' texts and minutes, and the text-entry items' editing. Clicks are
// counted as effects the sound system lists, on OpenAL Soft's wave back end.
#include "SoundTestFixture.h"

#include "client/ui/CounterMenuItem.h"
#include "client/ui/MenuItem.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"
#include "config/InputCodeManager.h"
#include "game/Team.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Vyn;

namespace
{

// Calls menu items directly, with no menu around them, and compares their values, texts and side
// effects. Two effects are recorded: recorder() makes a callback that appends the index it
// receives to calls, and clicks() answers how many sounds started since it was last asked, so each
// reading begins a new count. Modifier keys are shared state in InputCodeManager, cleared before
// and after each test, because a Shift left down would turn a counter's next step into a big one.
class MenuItemTest : public SoundSystemTest
{
  protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        start();
        InputCodeManager::resetStates();
    }
    void TearDown() override
    {
        InputCodeManager::resetStates();
        SoundSystemTest::TearDown();
    }

    // Clicks since the last call.
    S32 clicks() { return effectsStartedSinceLastCall(); }

    // Records the callback's indices.
    MenuItemCallback recorder() { return [this](UIClientGame *, S32 index) { calls.push_back(index); }; }

    // Nothing empties this during a test, so an expectation lists the calls made since the test
    // began.
    std::vector<S32> calls;
};

TEST_F(MenuItemTest, PlainItemsActivateOnTheirKeysWithAClick)
{
    MenuItem item(4, "PLAY", recorder(), "help", KEY_P);
    EXPECT_EQ(item.getItemType(), MenuItemTypePlain);
    EXPECT_EQ(item.getPrompt(), " >");
    EXPECT_EQ(item.getValue(), "PLAY");
    // A plain item has no value of its own: the level file gets "0" while getValue() answers the
    // label.
    EXPECT_EQ(item.getValueForWritingToLevelFile(), "0");
    EXPECT_FALSE(item.hasTextInput());

    EXPECT_FALSE(item.handleKey(KEY_LEFT));
    EXPECT_EQ(clicks(), 0);
    for (InputCode key : {KEY_RIGHT, KEY_ENTER, KEY_SPACE, MOUSE_LEFT})
        EXPECT_TRUE(item.handleKey(key));
    item.activatedWithShortcutKey();
    // Four accepted keys and the shortcut make five calls, each with the item's own index 4; the
    // refused left arrow adds neither a call nor a click.
    EXPECT_EQ(calls, (std::vector<S32>{4, 4, 4, 4, 4}));
    EXPECT_EQ(clicks(), 5);

    // Without a callback the item still clicks.
    MenuItem bare("BARE");
    EXPECT_TRUE(bare.handleKey(KEY_SPACE));
    EXPECT_EQ(clicks(), 1);

    MessageMenuItem message("just words", Color(0.5f));
    EXPECT_EQ(message.getPrompt(), "");
    EXPECT_EQ(message.getColor(false).r, 0.5f);
    EXPECT_EQ(message.getColor(true).g, 1.0f); // yellow when selected

    // The item's destructor writes 1 into the byte it was given. The byte is declared outside the
    // inner block because it has to outlive the item.
    U8 defunct = 0;
    {
        MenuItem scripted("SCRIPTED");
        scripted.setLuaProxy(&defunct);
    }
    EXPECT_EQ(defunct, 1);
}

TEST_F(MenuItemTest, PlayerAndTeamLinesShowTheirTextsPlainly)
{
    const struct
    {
        PlayerType type;
        // A type outside the known ones, such as 7, shows the bare name without a tag.
        const char *text;
    } players[] = {{PlayerTypePlayer, "[Player] Zap"}, {PlayerTypeAdmin, "[Admin] Zap"},
                   {PlayerTypeRobot, "[Robot] Zap"}, {PlayerType(7), "Zap"}};
    for (const auto &p : players)
    {
        PlayerMenuItem item(0, "Zap", nullptr, KEY_UNMATCHED, p.type);
        EXPECT_EQ(item.getText(), p.text);
        EXPECT_EQ(item.getItemType(), MenuItemTypePlayer);
    }

    Team blue;
    blue.setName("Blue");
    blue.setColor(0, 0, 1);
    for (int i = 0; i < 3; i++)
        blue.incrementPlayerCount();
    blue.incrementBotCount();
    blue.setScore(12);
    TeamMenuItem current(1, &blue, recorder(), KEY_1, true);
    // The numbers are players, bots and score; the leading star comes from the constructor's last
    // argument. The line keeps the team's blue even when selected, where a message item turns
    // yellow.
    EXPECT_EQ(current.getText(), "* Blue  [ 3 | 1 | 12 ]");
    EXPECT_EQ(current.getColor(true).b, 1.0f);
    EXPECT_EQ(current.getColor(true).r, 0.0f);
    EXPECT_EQ(current.getItemType(), MenuItemTypeTeam);
    // The shortcut key does not activate a team line.
    current.activatedWithShortcutKey();
    EXPECT_TRUE(calls.empty());

    Team percent;
    // A team name is free text, so its percent signs must come through as they are and never act
    // as a format.
    percent.setName("100%s %d");
    EXPECT_EQ(TeamMenuItem(0, &percent, nullptr, KEY_UNMATCHED, false).getText(), "100%s %d  [ 0 | 0 | 0 ]");

    Team huge;
    // A long name together with an eleven-character score must still give a line within the limit.
    huge.setName(std::string(250, 'n').c_str());
    huge.setScore(-2147483647);
    EXPECT_LE(TeamMenuItem(0, &huge, nullptr, KEY_UNMATCHED, false).getText().size(), MenuItemTextLimit);
}

TEST_F(MenuItemTest, TogglesStepWrapOrStopAndAlwaysCallBackAndClick)
{
    const std::vector<std::string> abc = {"A", "B", "C"};
    // At the last option a toggle that does not wrap stays put, yet still clicks and calls back.
    // The callback gets the chosen option's index, here 2.
    ToggleMenuItem stopping("LETTER", abc, 2, false, recorder(), "");
    EXPECT_TRUE(stopping.handleKey(KEY_RIGHT));
    EXPECT_EQ(stopping.getIndex(), 2);
    EXPECT_EQ(calls, std::vector<S32>{2});
    EXPECT_EQ(clicks(), 1);

    // Starting from 2, the forward keys go 0, 1, 2, 0, 1 and the backward ones 0, 2, 1. The wheel
    // turned down moves forward here, whereas on a counter it decreases the value.
    ToggleMenuItem wrapping("LETTER", abc, 2, true, recorder(), "");
    const struct
    {
        InputCode key;
        S32 index;
    } steps[] = {{KEY_RIGHT, 0}, {MOUSE_WHEEL_DOWN, 1}, {KEY_ENTER, 2}, {KEY_SPACE, 0}, {MOUSE_LEFT, 1},
                 {KEY_LEFT, 0},  {MOUSE_RIGHT, 2},      {MOUSE_WHEEL_UP, 1}};
    for (const auto &step : steps)
    {
        EXPECT_TRUE(wrapping.handleKey(step.key));
        EXPECT_EQ(wrapping.getIndex(), step.index);
    }
    EXPECT_FALSE(wrapping.handleKey(KEY_UP));
    EXPECT_EQ(clicks(), 8);
    EXPECT_EQ(wrapping.getValue(), "B");
    // The integer value and the level file text stay 0 although option 1 is chosen; the choice is
    // read through getIndex() or getValue().
    EXPECT_EQ(wrapping.getIntValue(), 0);
    EXPECT_EQ(wrapping.getValueForWritingToLevelFile(), "0");
    EXPECT_TRUE(wrapping.enterAdvancesItem());

    // The search starts after the current option, ignores case and wraps: from "apple" an 'a'
    // passes "banana" and finds "avocado", and the next one comes round to "apple". A letter
    // without a match changes nothing.
    ToggleMenuItem fruit("FRUIT", {"apple", "banana", "avocado"}, 0, true, nullptr, "");
    fruit.handleTextInput('a');
    EXPECT_EQ(fruit.getValue(), "avocado");
    fruit.handleTextInput('A');
    EXPECT_EQ(fruit.getValue(), "apple");
    fruit.handleTextInput('z');
    fruit.handleTextInput('\0');
    EXPECT_EQ(fruit.getValue(), "apple");

    // The index is held within the options; without options nothing is chosen.
    EXPECT_EQ(ToggleMenuItem("X", abc, 9, false, nullptr, "").getIndex(), 2);
    EXPECT_EQ(ToggleMenuItem("X", abc, -4, false, nullptr, "").getIndex(), 0);
    // With no options the index is -1, so stepping and letter search must not look into the list;
    // the key still counts as used.
    ToggleMenuItem empty("EMPTY", {}, 0, true, nullptr, "");
    EXPECT_EQ(empty.getIndex(), -1);
    EXPECT_EQ(empty.getValue(), "");
    EXPECT_TRUE(empty.handleKey(KEY_RIGHT));
    empty.handleTextInput('a');
    EXPECT_EQ(empty.getIndex(), -1);
}

TEST_F(MenuItemTest, YesNoItemsReadOnlyTheExactLowerCaseYes)
{
    YesNoMenuItem item("SOUND", 1, "");
    EXPECT_EQ(item.getValue(), "Yes");
    EXPECT_EQ(item.getValueForWritingToLevelFile(), "yes");
    // The shown text "Yes" does not read back as yes; only the level file's form "yes" does.
    item.setValue("Yes");
    EXPECT_EQ(item.getIntValue(), 0);
    EXPECT_EQ(item.getValueForWritingToLevelFile(), "no");
    item.setValue("yes");
    EXPECT_EQ(item.getIntValue(), 1);
    item.setIntValue(0);
    EXPECT_EQ(item.getValue(), "No");
    // Integers other than 0 count as yes and are stored as 1, as the 5 below shows.
    item.setIntValue(-3);
    EXPECT_EQ(item.getValue(), "Yes");
    EXPECT_TRUE(item.handleKey(KEY_RIGHT)); // wraps
    EXPECT_EQ(item.getValue(), "No");
    EXPECT_EQ(YesNoMenuItem("X", 5, "").getIntValue(), 1);
    EXPECT_EQ(item.getItemType(), MenuItemTypeToggle);
}

// One key press on a fresh counter: it starts at value, and after is what it must hold once the
// key, with or without Shift, was handled.
struct CounterCase
{
    const char *what;
    S32 value, step, minValue, maxValue;
    InputCode key;
    bool shift;
    S32 after;
};

TEST_F(MenuItemTest, CountersStayInBoundsAndShiftTakesBigSteps)
{
    // A big step is ten steps: 100 - 10 * 5 = 50. In the huge row the sum would be 22000000000,
    // far beyond 32 bits, and must end at the maximum instead of wrapping. When the minimum is
    // above the maximum, the minimum wins, so 7 becomes 10.
    const CounterCase cases[] = {
        {"clamped at the top", 97, 5, 0, 100, KEY_RIGHT, false, 100},
        {"big step down", 100, 5, 0, 100, KEY_LEFT, true, 50},
        {"wheel up increases", 10, 5, 0, 100, MOUSE_WHEEL_UP, false, 15},
        {"wheel down decreases", 10, 5, 0, 100, MOUSE_WHEEL_DOWN, false, 5},
        {"right button decreases", 10, 5, 0, 100, MOUSE_RIGHT, false, 5},
        {"left button increases", 10, 5, 0, 100, MOUSE_LEFT, false, 15},
        {"clamped at the bottom", 3, 5, 0, 100, KEY_LEFT, false, 0},
        {"huge steps do not wrap", 2000000000, 2000000000, -2147483647, 2147483647, KEY_RIGHT, true, 2147483647},
        {"minimum above maximum", 7, 1, 10, 5, KEY_RIGHT, false, 10},
    };
    for (const CounterCase &c : cases)
    {
        SCOPED_TRACE(c.what);
        CounterMenuItem counter("N", c.value, c.step, c.minValue, c.maxValue, "units", "", "");
        // Shift from the row before would otherwise stay down and make this step a big one.
        InputCodeManager::resetStates();
        if (c.shift) InputCodeManager::setState(KEY_SHIFT, true);
        EXPECT_TRUE(counter.handleKey(c.key));
        EXPECT_EQ(counter.getIntValue(), c.after);
    }
    InputCodeManager::resetStates();

    CounterMenuItem counter("N", 250, 5, 0, 100, "pts", "None", "");
    EXPECT_EQ(counter.getIntValue(), 100); // built above the maximum
    // Enter is left unused so that the menu can act on it; enterAdvancesItem() below answers true.
    EXPECT_FALSE(counter.handleKey(KEY_ENTER));
    EXPECT_EQ(counter.getDisplayText(), "100 pts");
    // At the minimum the special text replaces both number and units. Text that is no number reads
    // as 0.
    counter.setValue("0");
    EXPECT_EQ(counter.getDisplayText(), "None");
    counter.setValue("many");
    EXPECT_EQ(counter.getIntValue(), 0);
    EXPECT_EQ(counter.getItemType(), MenuItemTypeCounter);
    EXPECT_TRUE(counter.enterAdvancesItem());
    // Counters neither click nor call back.
    EXPECT_EQ(clicks(), 0);

    // Shift with another modifier is no big step.
    InputCodeManager::setState(KEY_SHIFT, true);
    InputCodeManager::setState(KEY_CTRL, true);
    counter.setIntValue(50);
    counter.handleKey(KEY_RIGHT);
    // A plain step gives 50 + 5 = 55; a big one would have reached 100.
    EXPECT_EQ(counter.getIntValue(), 55);
}

TEST_F(MenuItemTest, SecondsCountersSnapAfterABigStep)
{
    TimeCounterMenuItemSeconds seconds("T", 13, 600, "", "");
    InputCodeManager::setState(KEY_SHIFT, true);
    EXPECT_TRUE(seconds.handleKey(KEY_RIGHT));
    // Shift takes 13 to the round 15, while the plain press after it adds just one.
    EXPECT_EQ(seconds.getIntValue(), 15);
    InputCodeManager::resetStates();
    seconds.handleKey(KEY_RIGHT);
    EXPECT_EQ(seconds.getIntValue(), 16); // no snap without Shift
    // This class writes seconds to the level file, unlike its base time counter, which writes
    // minutes.
    EXPECT_EQ(seconds.getValueForWritingToLevelFile(), "16");
    seconds.setValue("900");
    EXPECT_EQ(seconds.getIntValue(), 900); // not held within the bounds

    TimeCounterMenuItem minutes("T", 0, 6000, "", "", 5);
    InputCodeManager::setState(KEY_SHIFT, true);
    minutes.handleKey(KEY_RIGHT);
    EXPECT_EQ(minutes.getIntValue(), 60); // 12 steps of 5, no snap
}

TEST_F(MenuItemTest, TimeCountersShowMinutesAndSecondsAndWriteMinutes)
{
    // The level file gets the seconds divided by 60, with at most three decimals and no trailing
    // zeros: 125 / 60 is written as 2.083 and 45 / 60 as 0.75. Below a minute the display counts
    // plain seconds.
    const struct
    {
        S32 value;
        const char *display;
        const char *levelFile;
    } cases[] = {{125, "2:05 mins", "2.083"}, {45, "45 secs", "0.75"}, {59, "59 secs", "0.983"},
                 {60, "1:00 mins", "1"},      {90, "1:30 mins", "1.5"}, {600, "10:00 mins", "10"}};
    for (const auto &c : cases)
    {
        TimeCounterMenuItem time("TIME", c.value, 1000, "", "", 5);
        EXPECT_EQ(time.getDisplayText(), c.display);
        EXPECT_EQ(time.getValueForWritingToLevelFile(), c.levelFile);
        EXPECT_EQ(time.getItemType(), MenuItemTypeTimeCounter);
    }
    EXPECT_EQ(TimeCounterMenuItem("TIME", 0, 100, "Unlimited", "", 5).getDisplayText(), "Unlimited");

    TimeCounterMenuItem time("TIME", 0, 100, "", "", 5);
    // Minutes are read back into seconds in steps of five: 2.51 minutes are 150.6 seconds and
    // become 150, and 0.04 minutes are 2.4 seconds and become 0.
    time.setValue("2.51");
    EXPECT_EQ(time.getIntValue(), 150); // not held within the bounds
    EXPECT_EQ(time.getValueForWritingToLevelFile(), "2.5");
    time.setValue("0.04");
    EXPECT_EQ(time.getIntValue(), 0);
    // Numbers beyond the range are held to it; what is no number reads as 0.
    time.setValue("1e30");
    EXPECT_EQ(time.getIntValue(), 2147483647);
    time.setValue("-1e30");
    EXPECT_EQ(time.getIntValue(), -2147483647 - 1);
    // This text can parse as a floating-point NaN, which fails every ordering comparison, so
    // holding to the range alone would not catch it.
    time.setValue("nan");
    EXPECT_EQ(time.getIntValue(), 0);
    time.setValue("x");
    EXPECT_EQ(time.getIntValue(), 0);
}

TEST_F(MenuItemTest, TextEntriesEditThroughTheirLineEditor)
{
    TextEntryMenuItem empty("LEVEL", "", "none", "", 20);
    EXPECT_EQ(empty.getValueForWritingToLevelFile(), "none");
    EXPECT_EQ(empty.getValue(), "");
    EXPECT_TRUE(empty.hasTextInput());
    EXPECT_EQ(empty.getItemType(), MenuItemTypeTextEntry);

    // Only the display is masked; the value stays readable to the program.
    MaskedTextEntryMenuItem password("PASSWORD", "abc", "", "", 20);
    EXPECT_EQ(password.getLineEditor().getDisplayString(), "***");
    EXPECT_EQ(password.getValue(), "abc");

    TextEntryMenuItem digits("PORT", "", "", "", 5);
    digits.setFilter(FilterDigits);
    std::vector<std::string> edits;
    // The callback gets the text as it stands after the input: still empty for the refused 'x',
    // then "7". The null character does not reach it.
    digits.setTextEditedCallback([&](const std::string &text, void *) { edits.push_back(text); });
    digits.handleTextInput('x'); // refused, but the callback still runs
    digits.handleTextInput('7');
    digits.handleTextInput('\0');
    EXPECT_EQ(edits, (std::vector<std::string>{"", "7"}));
    EXPECT_TRUE(digits.handleKey(KEY_BACKSPACE));
    EXPECT_TRUE(digits.handleKey(KEY_BACKSPACE)); // nothing left to delete: still used
    EXPECT_FALSE(digits.handleKey(KEY_ENTER));    // Enter is the menu's
    // Two entries came from typing, and the three key presses add three more, the unused Enter
    // included.
    EXPECT_EQ(edits.size(), 5u);
    // setValue() cuts the text to the editor's limit of five, but the constructor, as the next
    // item shows, takes a longer text whole.
    digits.setValue("1234567");
    EXPECT_EQ(digits.getValue(), "12345");

    TextEntryMenuItem longer("NAME", "a name longer than five", "", "", 5);
    EXPECT_EQ(longer.getValue(), "a name longer than five");

    SimpleTextEntryMenuItem prompt("Save as:", 10, recorder());
    prompt.handleTextInput('a');
    // While an error is set, Enter is used up without calling back, so the prompt cannot be
    // accepted; once it is cleared the callback runs with index 0.
    prompt.setHasError(true);
    EXPECT_TRUE(prompt.handleKey(KEY_ENTER));
    EXPECT_TRUE(calls.empty());
    prompt.setHasError(false);
    EXPECT_TRUE(prompt.handleKey(KEY_ENTER));
    EXPECT_EQ(calls, std::vector<S32>{0});
    EXPECT_FALSE(prompt.handleKey(KEY_F3));
}

} // namespace
