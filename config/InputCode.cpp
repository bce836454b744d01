// The process-wide tables of input codes: names, key states and the SDL2 key
// table, with the static operations of InputCodeManager that read them.
#include "config/InputCodeManager.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <SDL_keycode.h>

#include <array>

namespace Vyn
{
using TNL::S32;

namespace
{

// Also the text that fills each slot without a name. stringToInputCode takes the first match, so
// looking this text up gives code 0, KEY_UNKNOWN.
constexpr const char *UnknownKeyName = "Unknown Key";

// One row of the name list. Rows may stand in any order, because keyNames() places each by its
// code.
struct NamedCode
{
    // Used as an unchecked index into the name table, so it must lie in 0 to KEY_NAMED_COUNT - 1.
    S32 code;
    // Must differ from the other names even when case is ignored, or stringToInputCode finds only
    // the lower code.
    const char *name;
};

// Every code with a display name; the rest show "Unknown Key".
constexpr NamedCode CodeNames[] = {
    {KEY_0, "0"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_A, "A"},
    {KEY_B, "B"},
    {KEY_C, "C"},
    {KEY_D, "D"},
    {KEY_E, "E"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_H, "H"},
    {KEY_I, "I"},
    {KEY_J, "J"},
    {KEY_K, "K"},
    {KEY_L, "L"},
    {KEY_M, "M"},
    {KEY_N, "N"},
    {KEY_O, "O"},
    {KEY_P, "P"},
    {KEY_Q, "Q"},
    {KEY_R, "R"},
    {KEY_S, "S"},
    {KEY_T, "T"},
    {KEY_U, "U"},
    {KEY_V, "V"},
    {KEY_W, "W"},
    {KEY_X, "X"},
    {KEY_Y, "Y"},
    {KEY_Z, "Z"},
    {KEY_TILDE, "~"},
    {KEY_MINUS, "-"},
    {KEY_EQUALS, "="},
    {KEY_OPENBRACKET, "["},
    {KEY_CLOSEBRACKET, "]"},
    {KEY_BACKSLASH, "\\"},
    {KEY_SEMICOLON, ";"},
    {KEY_QUOTE, "'"},
    {KEY_COMMA, ","},
    {KEY_PERIOD, "."},
    {KEY_SLASH, "/"},
    {KEY_PAGEUP, "Page Up"},
    {KEY_PAGEDOWN, "Page Down"},
    {KEY_HOME, "Home"},
    {KEY_END, "End"},
    {KEY_LEFT, "Left Arrow"},
    {KEY_RIGHT, "Right Arrow"},
    {KEY_UP, "Up Arrow"},
    {KEY_DOWN, "Down Arrow"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Del"},
    {KEY_F1, "F1"},
    {KEY_F2, "F2"},
    {KEY_F3, "F3"},
    {KEY_F4, "F4"},
    {KEY_F5, "F5"},
    {KEY_F6, "F6"},
    {KEY_F7, "F7"},
    {KEY_F8, "F8"},
    {KEY_F9, "F9"},
    {KEY_F10, "F10"},
    {KEY_F11, "F11"},
    {KEY_F12, "F12"},
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_ENTER, "Enter"},
    {KEY_ESCAPE, "Esc"},
    {KEY_SPACE, "Space"},
    {KEY_SCROLLOCK, "ScrollLock"},
    {KEY_SHIFT, "Shift"},
    {KEY_CTRL, "Ctrl"},
    {KEY_ALT, "Alt"},
    {KEY_META, "Meta"},
    {KEY_SUPER, "Super"},
    {KEY_PAUSE, "Pause"},
    {KEY_PLUS, "+"},
    {KEY_LESS, "Less"},
    {KEY_BACKQUOTE, "`"},
    {KEY_PRINT, "PrntScrn"},
    {KEY_MENU, "Menu"},
    {KEY_KEYPAD0, "Keypad 0"},
    {KEY_KEYPAD1, "Keypad 1"},
    {KEY_KEYPAD2, "Keypad 2"},
    {KEY_KEYPAD3, "Keypad 3"},
    {KEY_KEYPAD4, "Keypad 4"},
    {KEY_KEYPAD5, "Keypad 5"},
    {KEY_KEYPAD6, "Keypad 6"},
    {KEY_KEYPAD7, "Keypad 7"},
    {KEY_KEYPAD8, "Keypad 8"},
    {KEY_KEYPAD9, "Keypad 9"},
    {KEY_KEYPAD_PERIOD, "Keypad ."},
    {KEY_KEYPAD_DIVIDE, "Keypad /"},
    {KEY_KEYPAD_MULTIPLY, "Keypad *"},
    {KEY_KEYPAD_MINUS, "Keypad -"},
    {KEY_KEYPAD_PLUS, "Keypad +"},
    {KEY_KEYPAD_ENTER, "Keypad Enter"},
    {MOUSE_LEFT, "Left-mouse"},
    {MOUSE_MIDDLE, "Middle-mouse"},
    {MOUSE_RIGHT, "Right-mouse"},
    {MOUSE_WHEEL_UP, "Mouse wheel up"},
    {MOUSE_WHEEL_DOWN, "Mouse wheel down"},
    {BUTTON_1, "Button 1"},
    {BUTTON_2, "Button 2"},
    {BUTTON_3, "Button 3"},
    {BUTTON_4, "Button 4"},
    {BUTTON_5, "Button 5"},
    {BUTTON_6, "Button 6"},
    {BUTTON_7, "Button 7"},
    {BUTTON_8, "Button 8"},
    {BUTTON_9, "Button 9"},
    {BUTTON_10, "Button 10"},
    {BUTTON_11, "Button 11"},
    {BUTTON_12, "Button 12"},
    {BUTTON_BACK, "Back"},
    {BUTTON_START, "Start"},
    {BUTTON_DPAD_UP, "DPad Up"},
    {BUTTON_DPAD_DOWN, "DPad Down"},
    {BUTTON_DPAD_LEFT, "DPad Left"},
    {BUTTON_DPAD_RIGHT, "DPad Right"},
    {STICK_1_LEFT, "Stick 1 Left"},
    {STICK_1_RIGHT, "Stick 1 Right"},
    {STICK_1_UP, "Stick 1 Up"},
    {STICK_1_DOWN, "Stick 1 Down"},
    {STICK_2_LEFT, "Stick 2 Left"},
    {STICK_2_RIGHT, "Stick 2 Right"},
    {STICK_2_UP, "Stick 2 Up"},
    {STICK_2_DOWN, "Stick 2 Down"},
    {MOUSE, "Mouse"},
    {LEFT_JOYSTICK, "Left joystick"},
    {RIGHT_JOYSTICK, "Right joystick"},
    {KEY_CTRL_M, "Ctrl+M"},
    {KEY_CTRL_Q, "Ctrl+Q"},
    {KEY_CTRL_S, "Ctrl+S"},
    {KEY_CTRL_1, "Ctrl+1"},
    {KEY_CTRL_2, "Ctrl+2"},
    {KEY_CTRL_3, "Ctrl+3"},
    {KEY_ALT_1, "Alt+1"},
    {KEY_ALT_2, "Alt+2"},
    {KEY_ALT_3, "Alt+3"},
    {KEY_ALT_9, "Alt+9"},
};

// One row of the key tables. They are searched from the top, not indexed, because SDL sets bit 30
// in the keycodes of keys without a character, which makes those values huge.
struct SdlKey
{
    S32 sdlKey;
    S32 code;
};

// Every SDL key with exactly one code and that code with exactly one key;
// toSdlKey reads it backwards. Printable keys are their unshifted characters.
constexpr SdlKey SdlKeys[] = {
    {SDLK_0, KEY_0},
    {SDLK_1, KEY_1},
    {SDLK_2, KEY_2},
    {SDLK_3, KEY_3},
    {SDLK_4, KEY_4},
    {SDLK_5, KEY_5},
    {SDLK_6, KEY_6},
    {SDLK_7, KEY_7},
    {SDLK_8, KEY_8},
    {SDLK_9, KEY_9},
    {SDLK_a, KEY_A},
    {SDLK_b, KEY_B},
    {SDLK_c, KEY_C},
    {SDLK_d, KEY_D},
    {SDLK_e, KEY_E},
    {SDLK_f, KEY_F},
    {SDLK_g, KEY_G},
    {SDLK_h, KEY_H},
    {SDLK_i, KEY_I},
    {SDLK_j, KEY_J},
    {SDLK_k, KEY_K},
    {SDLK_l, KEY_L},
    {SDLK_m, KEY_M},
    {SDLK_n, KEY_N},
    {SDLK_o, KEY_O},
    {SDLK_p, KEY_P},
    {SDLK_q, KEY_Q},
    {SDLK_r, KEY_R},
    {SDLK_s, KEY_S},
    {SDLK_t, KEY_T},
    {SDLK_u, KEY_U},
    {SDLK_v, KEY_V},
    {SDLK_w, KEY_W},
    {SDLK_x, KEY_X},
    {SDLK_y, KEY_Y},
    {SDLK_z, KEY_Z},
    {SDLK_MINUS, KEY_MINUS},
    {SDLK_EQUALS, KEY_EQUALS},
    {SDLK_LEFTBRACKET, KEY_OPENBRACKET},
    {SDLK_RIGHTBRACKET, KEY_CLOSEBRACKET},
    {SDLK_BACKSLASH, KEY_BACKSLASH},
    {SDLK_SEMICOLON, KEY_SEMICOLON},
    {SDLK_QUOTE, KEY_QUOTE},
    {SDLK_COMMA, KEY_COMMA},
    {SDLK_PERIOD, KEY_PERIOD},
    {SDLK_SLASH, KEY_SLASH},
    {SDLK_PAGEUP, KEY_PAGEUP},
    {SDLK_PAGEDOWN, KEY_PAGEDOWN},
    {SDLK_HOME, KEY_HOME},
    {SDLK_END, KEY_END},
    {SDLK_LEFT, KEY_LEFT},
    {SDLK_RIGHT, KEY_RIGHT},
    {SDLK_UP, KEY_UP},
    {SDLK_DOWN, KEY_DOWN},
    {SDLK_INSERT, KEY_INSERT},
    {SDLK_DELETE, KEY_DELETE},
    {SDLK_F1, KEY_F1},
    {SDLK_F2, KEY_F2},
    {SDLK_F3, KEY_F3},
    {SDLK_F4, KEY_F4},
    {SDLK_F5, KEY_F5},
    {SDLK_F6, KEY_F6},
    {SDLK_F7, KEY_F7},
    {SDLK_F8, KEY_F8},
    {SDLK_F9, KEY_F9},
    {SDLK_F10, KEY_F10},
    {SDLK_F11, KEY_F11},
    {SDLK_F12, KEY_F12},
    {SDLK_F13, KEY_F13},
    {SDLK_F14, KEY_F14},
    {SDLK_F15, KEY_F15},
    {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},
    {SDLK_RETURN, KEY_ENTER},
    {SDLK_ESCAPE, KEY_ESCAPE},
    {SDLK_SPACE, KEY_SPACE},
    {SDLK_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDLK_CAPSLOCK, KEY_CAPSLOCK},
    {SDLK_SCROLLLOCK, KEY_SCROLLOCK},
    {SDLK_CLEAR, KEY_CLEAR},
    {SDLK_PAUSE, KEY_PAUSE},
    {SDLK_EXCLAIM, KEY_EXCLAIM},
    {SDLK_QUOTEDBL, KEY_DOUBLEQUOTE},
    {SDLK_HASH, KEY_HASH},
    {SDLK_DOLLAR, KEY_DOLLAR},
    {SDLK_AMPERSAND, KEY_AMPERSAND},
    {SDLK_LEFTPAREN, KEY_LEFTPAREN},
    {SDLK_RIGHTPAREN, KEY_RIGHTPAREN},
    {SDLK_ASTERISK, KEY_ASTERISK},
    {SDLK_PLUS, KEY_PLUS},
    {SDLK_COLON, KEY_COLON},
    {SDLK_LESS, KEY_LESS},
    {SDLK_GREATER, KEY_GREATER},
    {SDLK_QUESTION, KEY_QUESTION},
    {SDLK_AT, KEY_AT},
    {SDLK_CARET, KEY_CARET},
    {SDLK_UNDERSCORE, KEY_UNDERSCORE},
    {SDLK_BACKQUOTE, KEY_BACKQUOTE},
    {SDLK_MODE, KEY_MODE},
    {SDLK_APPLICATION, KEY_APPLICATION},
    {SDLK_HELP, KEY_HELP},
    {SDLK_PRINTSCREEN, KEY_PRINT},
    {SDLK_SYSREQ, KEY_SYSREQ},
    {SDLK_MENU, KEY_MENU},
    {SDLK_POWER, KEY_POWER},
    {SDLK_UNDO, KEY_UNDO},
    {SDLK_KP_0, KEY_KEYPAD0},
    {SDLK_KP_1, KEY_KEYPAD1},
    {SDLK_KP_2, KEY_KEYPAD2},
    {SDLK_KP_3, KEY_KEYPAD3},
    {SDLK_KP_4, KEY_KEYPAD4},
    {SDLK_KP_5, KEY_KEYPAD5},
    {SDLK_KP_6, KEY_KEYPAD6},
    {SDLK_KP_7, KEY_KEYPAD7},
    {SDLK_KP_8, KEY_KEYPAD8},
    {SDLK_KP_9, KEY_KEYPAD9},
    {SDLK_KP_PERIOD, KEY_KEYPAD_PERIOD},
    {SDLK_KP_DIVIDE, KEY_KEYPAD_DIVIDE},
    {SDLK_KP_MULTIPLY, KEY_KEYPAD_MULTIPLY},
    {SDLK_KP_MINUS, KEY_KEYPAD_MINUS},
    {SDLK_KP_PLUS, KEY_KEYPAD_PLUS},
    {SDLK_KP_ENTER, KEY_KEYPAD_ENTER},
    {SDLK_KP_EQUALS, KEY_KEYPAD_EQUALS},
};

// Both keys of each modifier; the reverse is not defined.
constexpr SdlKey SdlModifierKeys[] = {
    {SDLK_LSHIFT, KEY_SHIFT}, {SDLK_RSHIFT, KEY_SHIFT}, {SDLK_LCTRL, KEY_CTRL}, {SDLK_RCTRL, KEY_CTRL},
    {SDLK_LALT, KEY_ALT},     {SDLK_RALT, KEY_ALT},     {SDLK_LGUI, KEY_META},  {SDLK_RGUI, KEY_META},
};

// Volume and media keys: no code, and not worth a warning.
constexpr S32 SilentSdlKeys[] = {
    SDLK_MUTE, SDLK_VOLUMEUP, SDLK_VOLUMEDOWN, SDLK_AUDIONEXT, SDLK_AUDIOPREV, SDLK_AUDIOSTOP, SDLK_AUDIOPLAY,
};

// Modifier order of the modifier tests and the input string.
constexpr S32 ModifierOrder[] = {KEY_CTRL, KEY_ALT, KEY_SHIFT, KEY_META, KEY_SUPER};

// The array below has exactly this many slots. If the count grows without a new entry, the spare
// slot holds 0, which is KEY_UNKNOWN.
constexpr S32 JoystickButtonCodeCount = 18; // buttons 0 to 17 have codes

// Joystick button index to input code.
constexpr S32 JoystickButtonCodes[JoystickButtonCodeCount] = {
    BUTTON_1,     BUTTON_2,    BUTTON_3,       BUTTON_4,         BUTTON_5,         BUTTON_6,
    BUTTON_7,     BUTTON_8,    BUTTON_9,       BUTTON_10,        BUTTON_11,        BUTTON_12,
    BUTTON_START, BUTTON_BACK, BUTTON_DPAD_UP, BUTTON_DPAD_DOWN, BUTTON_DPAD_LEFT, BUTTON_DPAD_RIGHT,
};

using KeyNameTable = std::array<const char *, KEY_NAMED_COUNT>;

// Builds the table on the first call and returns the same one afterwards, so no caller depends on
// the order in which global objects are initialized.
const KeyNameTable &keyNames()
{
    static const KeyNameTable table = []
    {
        KeyNameTable names;
        // Fill before the named entries go in: the array starts with indeterminate pointers, and
        // inputCodeToString makes a std::string from whatever pointer it finds.
        names.fill(UnknownKeyName);
        for (const NamedCode &entry : CodeNames)
            names[entry.code] = entry.name;
        return names;
    }();
    return table;
}

// One flag for each keyboard, mouse, joystick button and stick code, indexed by the code itself.
// Combination codes start at 263, past the end, so access goes through a range check.
std::array<bool, KEY_STATE_COUNT> gKeyIsDown = {};

S32 gSelectedJoystickIndex = 0;

// Both ends count as inside, which is why callers with a table size pass the size minus one.
bool inRange(S32 code, S32 first, S32 last)
{
    return code >= first && code <= last;
}

// How many modifiers are down; -1 as soon as one is down that allowed rejects.
template <typename Allowed> S32 countDownModifiers(Allowed allowed)
{
    // Each modifier is visited once, so the count is the number of different modifiers down,
    // whatever the caller repeats in its arguments.
    S32 count = 0;
    for (S32 modifier : ModifierOrder)
    {
        if (!InputCodeManager::getState(modifier)) continue;
        // A modifier that was not asked for spoils the whole test. With Ctrl and Shift down and
        // only Ctrl allowed, Ctrl counts 1, then Shift returns -1, which equals none of the counts
        // the callers compare with.
        if (!allowed(modifier)) return -1;
        count++;
    }
    return count;
}

} // namespace

// ---- Key names ----

void InputCodeManager::fillKeyNames()
{
    // The results are dropped on purpose: the calls only make both function-local tables exist
    // early. Further calls change nothing.
    keyNames();
    modifierNames();
}

std::string InputCodeManager::inputCodeToString(S32 code)
{
    // The check protects the array index. KEY_UNMATCHED (274), KEY_NONE (275) and BUTTON_UNMATCHED
    // (276) all lie above the table and so yield empty text, while the combinations 263 to 272 are
    // inside it.
    if (!inRange(code, 0, KEY_NAMED_COUNT - 1)) return "";
    return keyNames()[code];
}

InputCode InputCodeManager::stringToInputCode(const std::string &text)
{
    const KeyNameTable &names = keyNames();
    // Codes are tried upwards, so when several share a text the lowest wins. The search covers
    // combinations too: "ctrl+s" gives KEY_CTRL_S.
    for (S32 code = 0; code < KEY_NAMED_COUNT; code++)
        if (caseInsensitiveStringCompare(text, names[code])) return InputCode(code);
    return KEY_UNMATCHED;
}

std::string InputCodeManager::printableKeyName(S32 code)
{
    // Relies on digits, letters and punctuation being numbered without a gap from 1 to 47; Space
    // is 77 and needs its own test. The result is the display name, so Space gives the word, not a
    // blank. KEY_PLUS (96) has a one-character name but lies outside the range.
    if (inRange(code, KEY_0, KEY_SLASH) || code == KEY_SPACE) return keyNames()[code];
    return "";
}

const std::vector<std::string> &InputCodeManager::modifierNames()
{
    // This order is neither that of the codes nor that of ModifierOrder: index 1 is Alt, while
    // KEY_SHIFT + 1 is KEY_CTRL. Don't compute a code from an index here.
    static const std::vector<std::string> names = {"Shift", "Alt", "Ctrl", "Meta", "Super"};
    return names;
}

// ---- Key state ----

void InputCodeManager::resetStates()
{
    // Clears mouse, joystick and modifier flags along with the ordinary keys.
    gKeyIsDown.fill(false);
}

void InputCodeManager::setState(S32 code, bool down)
{
    // Lets a caller pass on the result of a conversion untested: KEY_UNMATCHED is 274 and would
    // otherwise write beyond the 259 flags.
    if (inRange(code, 0, KEY_STATE_COUNT - 1)) gKeyIsDown[code] = down;
}

bool InputCodeManager::getState(S32 code)
{
    // The range test must stay on the left, since && then skips the array access for a code
    // without a flag.
    return inRange(code, 0, KEY_STATE_COUNT - 1) && gKeyIsDown[code];
}

bool InputCodeManager::checkModifier(S32 modifier)
{
    // KEY_NONE equals no entry of ModifierOrder, so with it any down modifier is rejected and the
    // count is either 0 or -1.
    S32 count = countDownModifiers([modifier](S32 down) { return down == modifier; });
    // A count of 0 is a success only for KEY_NONE; asking for Ctrl with nothing held gives 0 and
    // must fail.
    return count == 1 || (count == 0 && modifier == KEY_NONE);
}

bool InputCodeManager::checkModifiers(S32 mod1, S32 mod2)
{
    // Giving the same modifier twice can count to 1 at most, so such a call is false.
    return countDownModifiers([=](S32 down) { return down == mod1 || down == mod2; }) == 2;
}

bool InputCodeManager::checkModifiers(S32 mod1, S32 mod2, S32 mod3)
{
    // KEY_NONE cannot fill an unused place here: it matches no modifier, the count stops at 2 and
    // the result is false. Use the two-argument form for two modifiers.
    return countDownModifiers([=](S32 down) { return down == mod1 || down == mod2 || down == mod3; }) == 3;
}

std::string InputCodeManager::getCurrentInputString(S32 code)
{
    // Modifiers lie inside the keyboard range, so they are excluded separately; otherwise a held
    // Ctrl could be taken for the main key. Mouse and joystick codes fail the range test.
    auto isDownKey = [](S32 key) { return isKeyboardCode(key) && !isModifierCode(key) && getState(key); };

    // KEY_NONE (275) marks "nothing found yet" and ends the scan below once replaced; it is
    // outside the scanned codes 227 to 1, so it cannot be confused with a hit.
    S32 key = KEY_NONE;
    // The caller's key has priority over other held keys. With A (11) and F1 (58) both down,
    // passing KEY_A gives "A", while passing a code that is not down gives "F1", the higher of the
    // two.
    if (isDownKey(code))
        key = code;
    else
        for (S32 candidate = KEY_KEYPAD_EQUALS; candidate >= KEY_0 && key == KEY_NONE; candidate--)
            if (isDownKey(candidate)) key = candidate;

    // Leave before the modifiers are added, so that holding only Ctrl does not produce a text
    // ending in "+".
    if (key == KEY_NONE) return "";

    std::string text;
    // Prefixes follow ModifierOrder, not the order of pressing. Ctrl with S gives "Ctrl+S",
    // exactly the name of KEY_CTRL_S, so stringToInputCode can turn the text into that code.
    // Changing the order or the "+" would break such matches for the named combinations.
    for (S32 modifier : ModifierOrder)
        if (getState(modifier)) text += inputCodeToString(modifier) + "+";
    return text + inputCodeToString(key);
}

void InputCodeManager::logDownKeys()
{
    // Runs over the flags, not the names, so a down code without a name is logged with the
    // "Unknown Key" text. The temporary string behind c_str() lives until the logging call has
    // returned.
    for (S32 code = 0; code < KEY_STATE_COUNT; code++)
        if (gKeyIsDown[code]) TNL::logAnyType("Key %s down", inputCodeToString(code).c_str());
}

// ---- Conversions ----

InputCode InputCodeManager::fromSdlKey(S32 sdlKey)
{
    // The one-to-one table is tried first, then the modifiers, then the silent keys. A key newly
    // given a code belongs in one of the first two tables; listing it as silent as well has no
    // effect.
    for (const SdlKey &entry : SdlKeys)
        if (entry.sdlKey == sdlKey) return InputCode(entry.code);
    // Left and right keys give the same code, which is why these rows are kept out of the table
    // that toSdlKey reads.
    for (const SdlKey &entry : SdlModifierKeys)
        if (entry.sdlKey == sdlKey) return InputCode(entry.code);
    // Must come before the warning, because returning here is all that keeps these keys out of the
    // log.
    for (S32 silent : SilentSdlKeys)
        if (silent == sdlKey) return KEY_UNMATCHED;

    TNL::logTyped(TNL::LogWarning, "Unknown key detected: %d", sdlKey);
    return KEY_UNMATCHED;
}

S32 InputCodeManager::toSdlKey(S32 code)
{
    // Only the one-to-one table is read. KEY_SHIFT stands for two SDL keys, so it ends in the
    // warning like a mouse or joystick code.
    for (const SdlKey &entry : SdlKeys)
        if (entry.code == code) return entry.sdlKey;

    TNL::logTyped(TNL::LogWarning, "Unknown inputCode detected: %d", code);
    // Zero is SDLK_UNKNOWN in SDL, so it cannot be mistaken for a real key.
    return 0;
}

InputCode InputCodeManager::fromJoystickButton(S32 button)
{
    if (!inRange(button, 0, JoystickButtonCodeCount - 1)) return BUTTON_UNMATCHED;
    // A table is needed because the numbering differs: button 12 is BUTTON_START (246), whereas
    // BUTTON_1 + 12 would be 245, BUTTON_BACK.
    return InputCode(JoystickButtonCodes[button]);
}

S32 InputCodeManager::inputCodeToJoystickButton(S32 code)
{
    // Searches the same table backwards, so both directions agree: button 14 gives BUTTON_DPAD_UP,
    // and that code gives 14 again. This holds as long as no code appears twice.
    for (S32 button = 0; button < JoystickButtonCodeCount; button++)
        if (JoystickButtonCodes[button] == code) return button;
    // The value 19 is outside the valid indexes 0 to 17, so callers can tell it from a button.
    return NoJoystickButton;
}

InputCode InputCodeManager::fromJoystickHat(S32 hatBit)
{
    // Expects a single direction bit. A diagonal such as 3, up and right together, matches no
    // case, and neither does 0 for a centred hat; a caller with a combined value has to split it
    // first.
    switch (hatBit)
    {
    case 1:
        return BUTTON_DPAD_UP;
    case 2:
        return BUTTON_DPAD_RIGHT;
    case 4:
        return BUTTON_DPAD_DOWN;
    case 8:
        return BUTTON_DPAD_LEFT;
    default:
        return BUTTON_UNMATCHED;
    }
}

InputCode InputCodeManager::joystickToNavigationKey(S32 code)
{
    // Folds the D-pad and both sticks into the four arrow keys, so menu code needs to handle only
    // keyboard codes for navigation.
    switch (code)
    {
    case BUTTON_1:
    case BUTTON_START:
        return KEY_ENTER;
    case BUTTON_BACK:
        return KEY_ESCAPE;
    case BUTTON_DPAD_UP:
    case STICK_1_UP:
    case STICK_2_UP:
        return KEY_UP;
    case BUTTON_DPAD_DOWN:
    case STICK_1_DOWN:
    case STICK_2_DOWN:
        return KEY_DOWN;
    case BUTTON_DPAD_LEFT:
    case STICK_1_LEFT:
    case STICK_2_LEFT:
        return KEY_LEFT;
    case BUTTON_DPAD_RIGHT:
    case STICK_1_RIGHT:
    case STICK_2_RIGHT:
        return KEY_RIGHT;
    default:
        // Everything else passes unchanged, including keyboard codes and the remaining buttons, so
        // the result is not necessarily a key.
        return InputCode(code);
    }
}

InputCode InputCodeManager::keypadToMainKey(S32 code)
{
    // Keypad * stands for 8, the key that carries * on the main keyboard.
    if (inRange(code, KEY_KEYPAD0, KEY_KEYPAD7)) return InputCode(KEY_0 + (code - KEY_KEYPAD0));
    // Reached by keypad 8 and up and by codes that are not on the keypad. The digits 0 to 7 were
    // shifted by their distance: KEY_KEYPAD7 (218) is 7 past 211, and KEY_0 (1) + 7 is 8, KEY_7.
    switch (code)
    {
    case KEY_KEYPAD8:
    case KEY_KEYPAD_MULTIPLY:
        return KEY_8;
    case KEY_KEYPAD9:
        return KEY_9;
    case KEY_KEYPAD_PERIOD:
        return KEY_PERIOD;
    case KEY_KEYPAD_DIVIDE:
        return KEY_SLASH;
    case KEY_KEYPAD_MINUS:
        return KEY_MINUS;
    case KEY_KEYPAD_PLUS:
        // Unlike keypad *, this gives the code of the character itself (96), not that of a digit
        // or KEY_EQUALS.
        return KEY_PLUS;
    case KEY_KEYPAD_ENTER:
        return KEY_ENTER;
    case KEY_KEYPAD_EQUALS:
        return KEY_EQUALS;
    default:
        // Codes off the keypad come back as they are. No case returns a keypad code, so converting
        // twice gives the same result as converting once.
        return InputCode(code);
    }
}

char InputCodeManager::toPrintableAscii(TNL::U16 ch)
{
    constexpr TNL::U16 AsciiMask = 0x7F;
    // The high bits are tested first, so isPrintable sees only 0 to 127. For example 0xE9 keeps
    // bit 0x80 under the inverted mask and gives 0, while 0x41 leaves nothing and goes on to the
    // second test.
    if ((ch & ~AsciiMask) != 0 || !isPrintable(ch)) return 0;
    return char(ch);
}

// ---- Key combinations ----

InputCode InputCodeManager::comboBaseKey(S32 combo)
{
    // Listed case by case because the codes don't run parallel to the digits: KEY_ALT_9 directly
    // follows KEY_ALT_3. Ctrl and Alt forms share a base key, so comboModifier is needed to tell
    // them apart.
    switch (combo)
    {
    case KEY_CTRL_M:
        return KEY_M;
    case KEY_CTRL_Q:
        return KEY_Q;
    case KEY_CTRL_S:
        return KEY_S;
    case KEY_CTRL_1:
    case KEY_ALT_1:
        return KEY_1;
    case KEY_CTRL_2:
    case KEY_ALT_2:
        return KEY_2;
    case KEY_CTRL_3:
    case KEY_ALT_3:
        return KEY_3;
    case KEY_ALT_9:
        return KEY_9;
    default:
        return KEY_UNMATCHED;
    }
}

InputCode InputCodeManager::comboModifier(S32 combo)
{
    // Depends on the Ctrl combinations (263 to 268) and Alt combinations (269 to 272) being two
    // unbroken runs in the enum.
    if (isCtrlComboCode(combo)) return KEY_CTRL;
    if (isAltComboCode(combo)) return KEY_ALT;
    return KEY_NONE;
}

std::string InputCodeManager::comboModifierName(S32 combo)
{
    // For a code that is no combination, KEY_NONE lies above the name table and the text is empty.
    // KEY_CTRL_S gives "Ctrl".
    return inputCodeToString(comboModifier(combo));
}

std::string InputCodeManager::comboBaseKeyName(S32 combo)
{
    // KEY_UNMATCHED likewise has no name, so other codes give empty text; KEY_CTRL_S gives "S".
    return inputCodeToString(comboBaseKey(combo));
}

// ---- Classes of codes ----

bool InputCodeManager::isKeyboardCode(S32 code)
{
    // Codes 1 to 227: includes the modifiers, the keypad and the unused numbers between them, but
    // not KEY_UNKNOWN (0).
    return inRange(code, KEY_0, KEY_KEYPAD_EQUALS);
}
bool InputCodeManager::isKeypadCode(S32 code)
{
    return inRange(code, KEY_KEYPAD0, KEY_KEYPAD_EQUALS);
}
bool InputCodeManager::isModifierCode(S32 code)
{
    return inRange(code, KEY_SHIFT, KEY_SUPER);
}
bool InputCodeManager::isMouseCode(S32 code)
{
    // The two wheel steps count as mouse codes as well as the three buttons.
    return inRange(code, MOUSE_LEFT, MOUSE_WHEEL_DOWN);
}
bool InputCodeManager::isJoystickButton(S32 code)
{
    // Covers 233 to 246, up to Back and Start. The D-pad codes 247 to 250 are outside, although
    // fromJoystickButton can return them.
    return inRange(code, BUTTON_1, BUTTON_START);
}
bool InputCodeManager::isCtrlComboCode(S32 code)
{
    return inRange(code, KEY_CTRL_M, KEY_CTRL_3);
}
bool InputCodeManager::isAltComboCode(S32 code)
{
    return inRange(code, KEY_ALT_1, KEY_ALT_9);
}
bool InputCodeManager::isComboCode(S32 code)
{
    // Spans both runs of combinations, which works because they are adjacent; a new combination
    // must be numbered within its own run.
    return inRange(code, KEY_CTRL_M, KEY_ALT_9);
}

// ---- The selected joystick ----

S32 InputCodeManager::getSelectedJoystickIndex()
{
    return gSelectedJoystickIndex;
}
void InputCodeManager::setSelectedJoystickIndex(S32 index)
{
    // Stored without a range check; the caller is responsible for an index that exists.
    gSelectedJoystickIndex = index;
}

} // namespace Vyn
