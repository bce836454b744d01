// Input codes: one integer for every key, mouse button, wheel step, joystick
// button, joystick direction and the few fixed key combinations the game reacts
// to. The numbers are stable: the display name of each code is its text in the
// INI file, and the ranges below are what the class tests of InputCodeManager
// check. The operations on codes live in InputCodeManager.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

enum InputCode : TNL::S32
{
    KEY_UNKNOWN = 0, // also the text every code without a name of its own shows

    KEY_0 = 1,
    KEY_1,
    KEY_2,
    KEY_3,
    KEY_4,
    KEY_5,
    KEY_6,
    KEY_7,
    KEY_8,
    KEY_9,

    KEY_A = 11,
    KEY_B,
    KEY_C,
    KEY_D,
    KEY_E,
    KEY_F,
    KEY_G,
    KEY_H,
    KEY_I,
    KEY_J,
    KEY_K,
    KEY_L,
    KEY_M,
    KEY_N,
    KEY_O,
    KEY_P,
    KEY_Q,
    KEY_R,
    KEY_S,
    KEY_T,
    KEY_U,
    KEY_V,
    KEY_W,
    KEY_X,
    KEY_Y,
    KEY_Z,

    KEY_TILDE = 37, // named, but no SDL key produces it
    KEY_MINUS,
    KEY_EQUALS,
    KEY_OPENBRACKET,
    KEY_CLOSEBRACKET,
    KEY_BACKSLASH,
    KEY_SEMICOLON,
    KEY_QUOTE,
    KEY_COMMA,
    KEY_PERIOD,
    KEY_SLASH,

    KEY_PAGEUP = 48,
    KEY_PAGEDOWN,
    KEY_HOME,
    KEY_END,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_INSERT,
    KEY_DELETE,

    KEY_F1 = 58,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_F13,
    KEY_F14,
    KEY_F15,

    KEY_BACKSPACE = 73,
    KEY_TAB,
    KEY_ENTER,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NUMLOCK,
    KEY_CAPSLOCK,
    KEY_SCROLLOCK,

    // The modifiers; nothing produces KEY_SUPER (the GUI keys give KEY_META).
    KEY_SHIFT = 81,
    KEY_CTRL,
    KEY_ALT,
    KEY_META,
    KEY_SUPER,

    KEY_CLEAR = 86,
    KEY_PAUSE,
    KEY_EXCLAIM,
    KEY_DOUBLEQUOTE,
    KEY_HASH,
    KEY_DOLLAR,
    KEY_AMPERSAND,
    KEY_LEFTPAREN,
    KEY_RIGHTPAREN,
    KEY_ASTERISK,
    KEY_PLUS,
    KEY_COLON,
    KEY_LESS,
    KEY_GREATER,
    KEY_QUESTION,
    KEY_AT,
    KEY_CARET,
    KEY_UNDERSCORE,
    KEY_BACKQUOTE,
    KEY_MODE,
    KEY_APPLICATION,
    KEY_HELP,
    KEY_PRINT,
    KEY_SYSREQ,
    KEY_MENU = 111,
    KEY_POWER = 112,
    KEY_UNDO = 114,
    // 110, 113 and 115 to 210: the unused rest of the keyboard range.

    KEY_KEYPAD0 = 211,
    KEY_KEYPAD1,
    KEY_KEYPAD2,
    KEY_KEYPAD3,
    KEY_KEYPAD4,
    KEY_KEYPAD5,
    KEY_KEYPAD6,
    KEY_KEYPAD7,
    KEY_KEYPAD8,
    KEY_KEYPAD9,
    KEY_KEYPAD_PERIOD,
    KEY_KEYPAD_DIVIDE,
    KEY_KEYPAD_MULTIPLY,
    KEY_KEYPAD_MINUS,
    KEY_KEYPAD_PLUS,
    KEY_KEYPAD_ENTER,
    KEY_KEYPAD_EQUALS,

    MOUSE_LEFT = 228,
    MOUSE_MIDDLE,
    MOUSE_RIGHT,
    MOUSE_WHEEL_UP,
    MOUSE_WHEEL_DOWN,

    BUTTON_1 = 233,
    BUTTON_2,
    BUTTON_3,
    BUTTON_4,
    BUTTON_5,
    BUTTON_6,
    BUTTON_7,
    BUTTON_8,
    BUTTON_9,
    BUTTON_10,
    BUTTON_11,
    BUTTON_12,
    BUTTON_BACK,
    BUTTON_START,
    BUTTON_DPAD_UP,
    BUTTON_DPAD_DOWN,
    BUTTON_DPAD_LEFT,
    BUTTON_DPAD_RIGHT,

    STICK_1_LEFT = 251,
    STICK_1_RIGHT,
    STICK_1_UP,
    STICK_1_DOWN,
    STICK_2_LEFT,
    STICK_2_RIGHT,
    STICK_2_UP,
    STICK_2_DOWN,

    // 259 has neither name nor state. The next three are names for help texts.
    MOUSE = 260,
    LEFT_JOYSTICK,
    RIGHT_JOYSTICK,

    // Key combinations (bindings only; never a key state of their own).
    KEY_CTRL_M = 263,
    KEY_CTRL_Q,
    KEY_CTRL_S,
    KEY_CTRL_1,
    KEY_CTRL_2,
    KEY_CTRL_3,
    KEY_ALT_1,
    KEY_ALT_2,
    KEY_ALT_3,
    KEY_ALT_9,

    KEY_NAMED_COUNT = 273, // size of the key-name table (codes 0 to 272)

    KEY_UNMATCHED = 274,    // an SDL key without a code, a name that matches no code
    KEY_NONE = 275,         // no binding; no modifier in the modifier tests
    BUTTON_UNMATCHED = 276, // a joystick button or hat value without a code
};

// Codes 0 to KEY_STATE_COUNT - 1 have a down flag; the rest never read as down.
constexpr TNL::S32 KEY_STATE_COUNT = 259;

} // namespace Vyn
