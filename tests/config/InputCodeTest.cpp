/*
 * Exercises the static half of InputCodeManager: code names, conversions from and to SDL keys and
 * joystick input, code ranges, and the table of keys held down. Names are checked first as raw
 * numbers against text, then read back, because bindings are stored by name. The key states are
 * shared by the whole process, so the fixture clears them around each test. The modifier and input
 * string tests build up held keys step by step, and their checks depend on that order.
 */
#include "config/InputCodeManager.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <string>

using namespace Vyn;
using TNL::S32;

namespace
{

// Gives each test filled key names and no key held down.
class InputCodeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InputCodeManager::fillKeyNames();
        // The states are static, so a key left down by an earlier test would change the modifier
        // checks of this one.
        InputCodeManager::resetStates();
    }
    // Clearing again afterwards keeps held keys from reaching other suites in the same process.
    void TearDown() override { InputCodeManager::resetStates(); }

    // Adds to the keys already held and releases none, so successive calls in a test build up a
    // larger combination until resetStates runs.
    static void press(std::initializer_list<S32> codes)
    {
        for (S32 code : codes)
            InputCodeManager::setState(code, true);
    }
};

// One row of the name table. The codes are raw numbers, so an enum value that shifts shows up as a
// wrong name.
struct NamedCodeCase
{
    S32 code;
    const char *name;
};

// Every named code of the table, one of each run checked by its neighbours.
const NamedCodeCase NamedCodes[] = {
    {0, "Unknown Key"},
    {1, "0"},
    {10, "9"},
    {11, "A"},
    {36, "Z"},
    {37, "~"},
    {38, "-"},
    {39, "="},
    {40, "["},
    {41, "]"},
    {42, "\\"},
    {43, ";"},
    {44, "'"},
    {45, ","},
    {46, "."},
    {47, "/"},
    {48, "Page Up"},
    {49, "Page Down"},
    {50, "Home"},
    {51, "End"},
    {52, "Left Arrow"},
    {53, "Right Arrow"},
    {54, "Up Arrow"},
    {55, "Down Arrow"},
    {56, "Insert"},
    {57, "Del"},
    {58, "F1"},
    {69, "F12"},
    {73, "Backspace"},
    {74, "Tab"},
    {75, "Enter"},
    {76, "Esc"},
    {77, "Space"},
    {80, "ScrollLock"},
    {81, "Shift"},
    {82, "Ctrl"},
    {83, "Alt"},
    {84, "Meta"},
    {85, "Super"},
    {87, "Pause"},
    {96, "+"},
    {98, "Less"},
    {104, "`"},
    {108, "PrntScrn"},
    {111, "Menu"},
    {211, "Keypad 0"},
    {220, "Keypad 9"},
    {221, "Keypad ."},
    {222, "Keypad /"},
    {223, "Keypad *"},
    {224, "Keypad -"},
    {225, "Keypad +"},
    {226, "Keypad Enter"},
    {228, "Left-mouse"},
    {229, "Middle-mouse"},
    {230, "Right-mouse"},
    {231, "Mouse wheel up"},
    {232, "Mouse wheel down"},
    {233, "Button 1"},
    {244, "Button 12"},
    {245, "Back"},
    {246, "Start"},
    {247, "DPad Up"},
    {248, "DPad Down"},
    {249, "DPad Left"},
    {250, "DPad Right"},
    {251, "Stick 1 Left"},
    {252, "Stick 1 Right"},
    {253, "Stick 1 Up"},
    {254, "Stick 1 Down"},
    {255, "Stick 2 Left"},
    {256, "Stick 2 Right"},
    {257, "Stick 2 Up"},
    {258, "Stick 2 Down"},
    {260, "Mouse"},
    {261, "Left joystick"},
    {262, "Right joystick"},
    {263, "Ctrl+M"},
    {264, "Ctrl+Q"},
    {265, "Ctrl+S"},
    {266, "Ctrl+1"},
    {267, "Ctrl+2"},
    {268, "Ctrl+3"},
    {269, "Alt+1"},
    {270, "Alt+2"},
    {271, "Alt+3"},
    {272, "Alt+9"},
};

TEST_F(InputCodeTest, NamedCodesHaveTheirNames)
{
    for (const NamedCodeCase &entry : NamedCodes)
        EXPECT_EQ(InputCodeManager::inputCodeToString(entry.code), entry.name) << entry.code;
    // These two lie inside runs that the table checks only at their ends: F1 to F12 at 58 to 69,
    // and A to Z at 11 to 36.
    EXPECT_EQ(InputCodeManager::inputCodeToString(KEY_F3), "F3");
    EXPECT_EQ(InputCodeManager::inputCodeToString(KEY_M), "M");
}

TEST_F(InputCodeTest, CodesWithoutNamesShowUnknownKeyAndHighCodesNothing)
{
    // These codes lie inside the table but have no name of their own, so they share the text of
    // code 0.
    for (S32 code : {70, 72, 78, 79, 86, 88, 95, 97, 99, 103, 105, 110, 114, 115, 210, 227, 259})
        EXPECT_EQ(InputCodeManager::inputCodeToString(code), "Unknown Key") << code;
    // The last named code is 272. Past it, and below zero, the result is empty text, not "Unknown
    // Key".
    for (S32 code : {-1, 273, 274, 275, 276, 1000})
        EXPECT_EQ(InputCodeManager::inputCodeToString(code), "") << code;
}

// Every name reads back as the first code that carries it, so every named
// code but those sharing "Unknown Key" survives the INI text.
TEST_F(InputCodeTest, EveryNameRoundTripsToItsCode)
{
    for (S32 code = 0; code < KEY_NAMED_COUNT; code++)
    {
        std::string name = InputCodeManager::inputCodeToString(code);
        // Code 70, for example, gives "Unknown Key", which reads back as KEY_UNKNOWN and not as
        // 70. A second code given an already used name would fail here, because the lookup returns
        // the first match.
        S32 expected = (name == "Unknown Key") ? KEY_UNKNOWN : code;
        EXPECT_EQ(InputCodeManager::stringToInputCode(name), expected) << code << " " << name;
    }
}

TEST_F(InputCodeTest, NameLookupIgnoresCaseAndRejectsUnknownNames)
{
    EXPECT_EQ(InputCodeManager::stringToInputCode("page up"), KEY_PAGEUP);
    EXPECT_EQ(InputCodeManager::stringToInputCode("RIGHT-MOUSE"), MOUSE_RIGHT);
    // "Unknown Key" is itself a name in the table, so it gives KEY_UNKNOWN. Text that matches no
    // name gives KEY_UNMATCHED, and callers can tell the two apart.
    EXPECT_EQ(InputCodeManager::stringToInputCode("Unknown Key"), KEY_UNKNOWN);
    EXPECT_EQ(InputCodeManager::stringToInputCode("F13"), KEY_UNMATCHED);
    EXPECT_EQ(InputCodeManager::stringToInputCode(""), KEY_UNMATCHED);
    // The lookup ignores case but does not trim, so one leading space is enough to miss.
    EXPECT_EQ(InputCodeManager::stringToInputCode(" A"), KEY_UNMATCHED);
}

TEST_F(InputCodeTest, PrintableNamesAreTheMainKeysAndSpace)
{
    EXPECT_EQ(InputCodeManager::printableKeyName(KEY_A), "A");
    EXPECT_EQ(InputCodeManager::printableKeyName(KEY_SLASH), "/");
    EXPECT_EQ(InputCodeManager::printableKeyName(KEY_SPACE), "Space");
    // Empty means the key is not in the printable group, even if it has a display name: KEY_PAGEUP
    // is "Page Up" elsewhere but empty here.
    EXPECT_EQ(InputCodeManager::printableKeyName(KEY_UNKNOWN), "");
    EXPECT_EQ(InputCodeManager::printableKeyName(KEY_PAGEUP), "");
    // This order differs from the one in combined key text, where Ctrl comes before Shift.
    EXPECT_EQ(InputCodeManager::modifierNames(),
              (std::vector<std::string>{"Shift", "Alt", "Ctrl", "Meta", "Super"}));
}

// One SDL key and the code it maps to. Each row is tested in both directions, so only one-to-one
// pairs belong here; left and right modifiers have their own test.
struct SdlCase
{
    S32 sdlKey;
    S32 code;
};

// Some of these codes, such as 78 and 79, display as "Unknown Key" and still must convert both
// ways.
const SdlCase SdlKeys[] = {
    {SDLK_0, KEY_0},
    {SDLK_9, KEY_9},
    {SDLK_a, KEY_A},
    {SDLK_z, KEY_Z},
    {SDLK_BACKSLASH, KEY_BACKSLASH},
    {SDLK_QUOTE, KEY_QUOTE},
    {SDLK_PAGEUP, KEY_PAGEUP},
    {SDLK_DELETE, KEY_DELETE},
    {SDLK_F1, KEY_F1},
    {SDLK_F15, KEY_F15},
    {SDLK_RETURN, KEY_ENTER},
    {SDLK_SPACE, KEY_SPACE},
    {SDLK_NUMLOCKCLEAR, 78},
    {SDLK_CAPSLOCK, 79},
    {SDLK_SCROLLLOCK, 80},
    {SDLK_CLEAR, 86},
    {SDLK_PAUSE, 87},
    {SDLK_EXCLAIM, 88},
    {SDLK_ASTERISK, 95},
    {SDLK_PLUS, 96},
    {SDLK_COLON, 97},
    {SDLK_LESS, 98},
    {SDLK_GREATER, 99},
    {SDLK_UNDERSCORE, 103},
    {SDLK_BACKQUOTE, 104},
    {SDLK_MODE, 105},
    {SDLK_HELP, 107},
    {SDLK_PRINTSCREEN, 108},
    {SDLK_SYSREQ, 109},
    {SDLK_MENU, 111},
    {SDLK_POWER, 112},
    {SDLK_UNDO, 114},
    {SDLK_KP_0, 211},
    {SDLK_KP_9, 220},
    {SDLK_KP_PERIOD, 221},
    {SDLK_KP_ENTER, 226},
    {SDLK_KP_EQUALS, 227},
};

TEST_F(InputCodeTest, SdlKeysConvertBothWays)
{
    for (const SdlCase &entry : SdlKeys)
    {
        EXPECT_EQ(InputCodeManager::fromSdlKey(entry.sdlKey), entry.code) << entry.sdlKey;
        EXPECT_EQ(InputCodeManager::toSdlKey(entry.code), entry.sdlKey) << entry.code;
    }
}

TEST_F(InputCodeTest, ModifierKeysGiveTheirModifierAndHaveNoSingleKey)
{
    // Left and right keys fold into one code, which is why the way back has no single SDL key to
    // give and returns 0.
    EXPECT_EQ(InputCodeManager::fromSdlKey(SDLK_LSHIFT), KEY_SHIFT);
    EXPECT_EQ(InputCodeManager::fromSdlKey(SDLK_RSHIFT), KEY_SHIFT);
    EXPECT_EQ(InputCodeManager::fromSdlKey(SDLK_RCTRL), KEY_CTRL);
    EXPECT_EQ(InputCodeManager::fromSdlKey(SDLK_LALT), KEY_ALT);
    EXPECT_EQ(InputCodeManager::fromSdlKey(SDLK_RGUI), KEY_META);

    // The capture has to exist before the conversions, since the last checks look for the warnings
    // they log.
    LogCapture log(TNL::LogWarning);
    EXPECT_EQ(InputCodeManager::toSdlKey(KEY_SHIFT), 0);
    EXPECT_EQ(InputCodeManager::toSdlKey(KEY_TILDE), 0);
    EXPECT_EQ(InputCodeManager::toSdlKey(MOUSE_LEFT), 0);
    // The warning carries the input code, not an SDL key: 81 is Shift and 228 is the left mouse
    // button.
    EXPECT_TRUE(log.contains("Unknown inputCode detected: 81"));
    EXPECT_TRUE(log.contains("Unknown inputCode detected: 228"));
}

TEST_F(InputCodeTest, UnknownSdlKeysWarnAndChangeNoState)
{
    LogCapture log(TNL::LogWarning);
    InputCode code = InputCodeManager::fromSdlKey(SDLK_F16);
    EXPECT_EQ(code, KEY_UNMATCHED);
    // Comparing the whole list also proves that exactly one warning was logged.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Unknown key detected: " + std::to_string(SDLK_F16)}));

    // An unmatched code may be passed straight on to setState, which has to drop it. The loop
    // below shows that no other key's state was hit instead.
    InputCodeManager::setState(code, true);
    EXPECT_FALSE(InputCodeManager::getState(code));
    for (S32 state = 0; state < KEY_STATE_COUNT; state++)
        EXPECT_FALSE(InputCodeManager::getState(state));

    // Drops the F16 warning, so the final check sees only what the media keys log. They are just
    // as unmatched, but must stay silent.
    log.lines.clear();
    for (S32 silent : {SDLK_MUTE, SDLK_VOLUMEUP, SDLK_VOLUMEDOWN, SDLK_AUDIONEXT, SDLK_AUDIOPREV,
                       SDLK_AUDIOSTOP, SDLK_AUDIOPLAY})
        EXPECT_EQ(InputCodeManager::fromSdlKey(silent), KEY_UNMATCHED);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(InputCodeTest, JoystickButtonsAndHats)
{
    struct Case
    {
        S32 button;
        S32 code;
    };
    // Buttons 0 to 11 follow the codes in order, but 12 is Start and 13 is Back, while the codes
    // have Back (245) before Start (246). The conversion is therefore not a plain offset.
    const Case cases[] = {{0, BUTTON_1},          {11, BUTTON_12},        {12, BUTTON_START},
                          {13, BUTTON_BACK},      {14, BUTTON_DPAD_UP},   {15, BUTTON_DPAD_DOWN},
                          {16, BUTTON_DPAD_LEFT}, {17, BUTTON_DPAD_RIGHT}};
    for (const Case &entry : cases)
    {
        EXPECT_EQ(InputCodeManager::fromJoystickButton(entry.button), entry.code);
        EXPECT_EQ(InputCodeManager::inputCodeToJoystickButton(entry.code), entry.button);
    }
    // The table covers buttons 0 to 17, so 18 and -1 are the nearest values outside it.
    EXPECT_EQ(InputCodeManager::fromJoystickButton(18), BUTTON_UNMATCHED);
    EXPECT_EQ(InputCodeManager::fromJoystickButton(-1), BUTTON_UNMATCHED);
    EXPECT_EQ(InputCodeManager::inputCodeToJoystickButton(KEY_A), NoJoystickButton);

    // SDL reports a hat as a bit mask: up 1, right 2, down 4, left 8.
    EXPECT_EQ(InputCodeManager::fromJoystickHat(1), BUTTON_DPAD_UP);
    EXPECT_EQ(InputCodeManager::fromJoystickHat(2), BUTTON_DPAD_RIGHT);
    EXPECT_EQ(InputCodeManager::fromJoystickHat(4), BUTTON_DPAD_DOWN);
    EXPECT_EQ(InputCodeManager::fromJoystickHat(8), BUTTON_DPAD_LEFT);
    // 3 is up and right together. A diagonal matches no single direction and gives no button.
    EXPECT_EQ(InputCodeManager::fromJoystickHat(3), BUTTON_UNMATCHED);
}

TEST_F(InputCodeTest, NavigationAndKeypadMappings)
{
    // The D-pad and both sticks lead to the same four arrow keys, so menus need to handle only
    // those. The last two rows show that input without a navigation meaning passes through
    // unchanged.
    const std::pair<S32, S32> navigation[] = {{BUTTON_1, KEY_ENTER},
                                              {BUTTON_START, KEY_ENTER},
                                              {BUTTON_BACK, KEY_ESCAPE},
                                              {BUTTON_DPAD_UP, KEY_UP},
                                              {STICK_1_UP, KEY_UP},
                                              {STICK_2_UP, KEY_UP},
                                              {BUTTON_DPAD_DOWN, KEY_DOWN},
                                              {STICK_1_DOWN, KEY_DOWN},
                                              {STICK_2_DOWN, KEY_DOWN},
                                              {BUTTON_DPAD_LEFT, KEY_LEFT},
                                              {STICK_1_LEFT, KEY_LEFT},
                                              {STICK_2_LEFT, KEY_LEFT},
                                              {BUTTON_DPAD_RIGHT, KEY_RIGHT},
                                              {STICK_1_RIGHT, KEY_RIGHT},
                                              {STICK_2_RIGHT, KEY_RIGHT},
                                              {BUTTON_2, BUTTON_2},
                                              {KEY_A, KEY_A}};
    for (auto [from, to] : navigation)
        EXPECT_EQ(InputCodeManager::joystickToNavigationKey(from), to) << from;

    // Keypad digits lie 210 above the main digits: 218, "Keypad 7", becomes 8, the code of "7".
    // Both 219 and 223 become 9, so the mapping cannot be reversed. Codes off the keypad come back
    // as they are.
    const std::pair<S32, S32> keypad[] = {{211, 1},
                                          {218, 8},
                                          {219, 9},
                                          {223, 9},
                                          {220, 10},
                                          {221, 46},
                                          {222, 47},
                                          {224, 38},
                                          {225, 96},
                                          {226, 75},
                                          {227, 39},
                                          {KEY_A, KEY_A},
                                          {MOUSE_LEFT, MOUSE_LEFT}};
    for (auto [from, to] : keypad)
        EXPECT_EQ(InputCodeManager::keypadToMainKey(from), to) << from;
}

TEST_F(InputCodeTest, CombinationsSplitIntoModifierAndBaseKey)
{
    // A combination is one code of its own for modifier and key together. Each row holds that
    // code, its base key and the display names of both halves.
    const std::tuple<S32, S32, const char *, const char *> combos[] = {
        {KEY_CTRL_M, KEY_M, "Ctrl", "M"}, {KEY_CTRL_Q, KEY_Q, "Ctrl", "Q"}, {KEY_CTRL_S, KEY_S, "Ctrl", "S"},
        {KEY_CTRL_1, KEY_1, "Ctrl", "1"}, {KEY_CTRL_3, KEY_3, "Ctrl", "3"}, {KEY_ALT_1, KEY_1, "Alt", "1"},
        {KEY_ALT_2, KEY_2, "Alt", "2"},   {KEY_ALT_9, KEY_9, "Alt", "9"}};
    for (auto [combo, base, modifierName, baseName] : combos)
    {
        EXPECT_EQ(InputCodeManager::comboBaseKey(combo), base);
        EXPECT_EQ(InputCodeManager::comboModifier(combo),
                  InputCodeManager::isCtrlComboCode(combo) ? KEY_CTRL : KEY_ALT);
        EXPECT_EQ(InputCodeManager::comboModifierName(combo), modifierName);
        EXPECT_EQ(InputCodeManager::comboBaseKeyName(combo), baseName);
    }
    // What "not a combination" looks like depends on the call: KEY_UNMATCHED for the base key,
    // KEY_NONE for the modifier, and empty text for both names.
    EXPECT_EQ(InputCodeManager::comboBaseKey(KEY_A), KEY_UNMATCHED);
    EXPECT_EQ(InputCodeManager::comboModifier(KEY_A), KEY_NONE);
    EXPECT_EQ(InputCodeManager::comboModifierName(KEY_A), "");
    EXPECT_EQ(InputCodeManager::comboBaseKeyName(KEY_A), "");
}

TEST_F(InputCodeTest, ClassesFollowTheRanges)
{
    // Probes both ends of a range and the first code beyond each, so a bound that is off by one
    // fails. For the keypad these are 210, 211, 227 and 228.
    auto check = [](bool (*test)(S32), S32 first, S32 last)
    {
        EXPECT_FALSE(test(first - 1)) << first;
        EXPECT_TRUE(test(first)) << first;
        EXPECT_TRUE(test(last)) << last;
        EXPECT_FALSE(test(last + 1)) << last;
    };
    // The classes overlap: this range contains the keypad codes and the modifiers as well.
    check(InputCodeManager::isKeyboardCode, 1, 227);
    check(InputCodeManager::isKeypadCode, 211, 227);
    check(InputCodeManager::isModifierCode, 81, 85);
    check(InputCodeManager::isMouseCode, 228, 232);
    // The D-pad starts at 247 and does not count as a button here, although fromJoystickButton can
    // return its codes.
    check(InputCodeManager::isJoystickButton, 233, 246);
    check(InputCodeManager::isCtrlComboCode, 263, 268);
    check(InputCodeManager::isAltComboCode, 269, 272);
    check(InputCodeManager::isComboCode, 263, 272);
}

TEST_F(InputCodeTest, PrintableAsciiKeepsOnlyPlainPrintableCharacters)
{
    EXPECT_EQ(InputCodeManager::toPrintableAscii('a'), 'a');
    EXPECT_EQ(InputCodeManager::toPrintableAscii(' '), ' ');
    EXPECT_EQ(InputCodeManager::toPrintableAscii('~'), '~');
    // 127 is the delete control character, one past '~', the last printable one.
    EXPECT_EQ(InputCodeManager::toPrintableAscii(127), 0);
    EXPECT_EQ(InputCodeManager::toPrintableAscii('\n'), 0);
    // The low byte is 'a', so narrowing to char before the range check would wrongly accept this
    // value.
    EXPECT_EQ(InputCodeManager::toPrintableAscii(0x100 | 'a'), 0);
    EXPECT_EQ(InputCodeManager::toPrintableAscii(0xE9), 0);
}

TEST_F(InputCodeTest, StatesCoverCodesBelow259Only)
{
    // 258 is the last code with a stored state. Combinations lie above that, so they are never
    // held down as keys themselves.
    InputCodeManager::setState(STICK_2_DOWN, true);
    InputCodeManager::setState(259, true);
    InputCodeManager::setState(KEY_CTRL_M, true);
    // Setting a code outside the table must do nothing and reading it must give false, negative
    // codes included.
    InputCodeManager::setState(-1, true);
    EXPECT_TRUE(InputCodeManager::getState(STICK_2_DOWN));
    EXPECT_FALSE(InputCodeManager::getState(259));
    EXPECT_FALSE(InputCodeManager::getState(KEY_CTRL_M));
    EXPECT_FALSE(InputCodeManager::getState(-1));
    InputCodeManager::resetStates();
    EXPECT_FALSE(InputCodeManager::getState(STICK_2_DOWN));
}

TEST_F(InputCodeTest, CheckModifierWantsThatModifierAlone)
{
    // KEY_NONE asks for no modifier at all, not for any state whatever.
    EXPECT_TRUE(InputCodeManager::checkModifier(KEY_NONE));
    EXPECT_FALSE(InputCodeManager::checkModifier(KEY_CTRL));

    // The held A does not disturb the check, because only modifier keys are compared.
    press({KEY_CTRL, KEY_A});
    EXPECT_TRUE(InputCodeManager::checkModifier(KEY_CTRL));
    EXPECT_FALSE(InputCodeManager::checkModifier(KEY_ALT));
    EXPECT_FALSE(InputCodeManager::checkModifier(KEY_NONE));

    // Ctrl is still down from the earlier press, so Ctrl alone no longer matches. The pair does,
    // in either argument order.
    press({KEY_SHIFT});
    EXPECT_FALSE(InputCodeManager::checkModifier(KEY_CTRL));
    EXPECT_TRUE(InputCodeManager::checkModifiers(KEY_CTRL, KEY_SHIFT));
    EXPECT_TRUE(InputCodeManager::checkModifiers(KEY_SHIFT, KEY_CTRL));
    EXPECT_FALSE(InputCodeManager::checkModifiers(KEY_CTRL, KEY_ALT));
    EXPECT_FALSE(InputCodeManager::checkModifiers(KEY_CTRL, KEY_SHIFT, KEY_ALT));

    press({KEY_SUPER});
    EXPECT_TRUE(InputCodeManager::checkModifiers(KEY_CTRL, KEY_SHIFT, KEY_SUPER));
    // With Super added three modifiers are held, and naming just two of them is no match.
    EXPECT_FALSE(InputCodeManager::checkModifiers(KEY_CTRL, KEY_SHIFT));

    InputCodeManager::resetStates();
    press({KEY_SHIFT});
    EXPECT_FALSE(InputCodeManager::checkModifier(KEY_NONE));
}

TEST_F(InputCodeTest, CurrentInputStringPutsModifiersFirstInTheirOrder)
{
    press({KEY_SHIFT, KEY_CTRL});
    // Modifiers alone make no input string; some other key has to be down as well.
    EXPECT_EQ(InputCodeManager::getCurrentInputString(KEY_A), "");

    press({KEY_A});
    // Shift was pressed first, yet Ctrl leads: the text follows a fixed order, not the order of
    // pressing.
    EXPECT_EQ(InputCodeManager::getCurrentInputString(KEY_A), "Ctrl+Shift+A");

    press({KEY_KEYPAD_ENTER});
    // The key passed in wins if it is down. B and the left mouse button below are not, so another
    // held key is named instead: here Keypad Enter, although A is down too.
    EXPECT_EQ(InputCodeManager::getCurrentInputString(KEY_A), "Ctrl+Shift+A");
    EXPECT_EQ(InputCodeManager::getCurrentInputString(KEY_B), "Ctrl+Shift+Keypad Enter");
    EXPECT_EQ(InputCodeManager::getCurrentInputString(MOUSE_LEFT), "Ctrl+Shift+Keypad Enter");

    InputCodeManager::resetStates();
    press({KEY_SPACE});
    EXPECT_EQ(InputCodeManager::getCurrentInputString(KEY_SPACE), "Space");
}

TEST_F(InputCodeTest, DownKeysAreLogged)
{
    press({KEY_A, MOUSE_LEFT});
    // The capture starts after the presses, so the list holds just the lines of logDownKeys, one
    // for each key down and in code order.
    LogCapture log(TNL::LogAllTypes);
    InputCodeManager::logDownKeys();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Key A down", "Key Left-mouse down"}));
}

} // namespace
