// Input codes and bindings. The static operations work on process-wide tables
// (the key names, the modifier names and the down flag of every key); they
// are filled and read on the main thread only and are unguarded. An instance
// holds the two binding sets (keyboard-and-mouse, joystick) and the current
// input mode; GameSettings owns the one the game uses.
#pragma once

#include "config/BindingSet.h"
#include "config/InputCode.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

class CIniFile;

enum InputMode : TNL::S32
{
    INPUT_MODE_KEYBOARD = 0,
    INPUT_MODE_JOYSTICK = 1,
};

inline constexpr const char *KeyboardBindingsSection = "KeyboardKeyBindings";
inline constexpr const char *JoystickBindingsSection = "JoystickKeyBindings";

// What the joystick conversions give for a code that is no joystick button.
constexpr TNL::S32 NoJoystickButton = 19;

class InputCodeManager
{
  public:
    // ---- Key names (process-wide; built on first use, fillKeyNames at start-up) ----

    static void fillKeyNames();
    // The display name; "Unknown Key" for a code without one, "" for 273 and above (and below 0).
    static std::string inputCodeToString(TNL::S32 code);
    // The first code 0 to 272 whose name equals text, ASCII case ignored; KEY_UNMATCHED when none.
    static InputCode stringToInputCode(const std::string &text);
    // The name of codes 1 to 47 and of Space, else "".
    static std::string printableKeyName(TNL::S32 code);
    // "Shift", "Alt", "Ctrl", "Meta", "Super".
    static const std::vector<std::string> &modifierNames();

    // ---- Key state (process-wide; codes 0 to KEY_STATE_COUNT - 1) ----

    static void resetStates();
    static void setState(TNL::S32 code, bool down); // other codes are ignored
    static bool getState(TNL::S32 code);            // false for other codes

    // True when exactly one modifier is down and it is modifier, or when
    // modifier is KEY_NONE and no modifier is down.
    static bool checkModifier(TNL::S32 modifier);
    // True when exactly two (three) modifiers are down, each one of those given.
    static bool checkModifiers(TNL::S32 mod1, TNL::S32 mod2);
    static bool checkModifiers(TNL::S32 mod1, TNL::S32 mod2, TNL::S32 mod3);
    // The down modifiers (Ctrl, Alt, Shift, Meta, Super order), each with "+",
    // then the down key: code when it is a down keyboard key, else the highest
    // down keyboard key. "" when no keyboard key but modifiers is down.
    static std::string getCurrentInputString(TNL::S32 code);
    // Logs "Key <name> down" for every down code.
    static void logDownKeys();

    // ---- Conversions ----

    // SDL2 keycode to input code. A key the table lacks logs a warning and
    // gives KEY_UNMATCHED (the volume and media keys give it silently).
    static InputCode fromSdlKey(TNL::S32 sdlKey);
    // The SDL2 keycode of every code with exactly one key (not the
    // modifiers); other codes log a warning and give 0.
    static TNL::S32 toSdlKey(TNL::S32 code);
    static InputCode fromJoystickButton(TNL::S32 button);     // BUTTON_UNMATCHED for unknown buttons
    static TNL::S32 inputCodeToJoystickButton(TNL::S32 code); // NoJoystickButton for other codes
    static InputCode fromJoystickHat(TNL::S32 hatBit);        // BUTTON_UNMATCHED for other values
    static InputCode joystickToNavigationKey(TNL::S32 code);
    static InputCode keypadToMainKey(TNL::S32 code);
    // The low 7 bits when nothing above them is set and they are printable, else 0.
    static char toPrintableAscii(TNL::U16 ch);

    // ---- Key combinations ----

    static InputCode comboBaseKey(TNL::S32 combo);  // KEY_UNMATCHED for other codes
    static InputCode comboModifier(TNL::S32 combo); // KEY_NONE for other codes
    static std::string comboModifierName(TNL::S32 combo);
    static std::string comboBaseKeyName(TNL::S32 combo);

    // ---- Classes of codes ----

    static bool isKeyboardCode(TNL::S32 code);
    static bool isKeypadCode(TNL::S32 code);
    static bool isModifierCode(TNL::S32 code);
    static bool isMouseCode(TNL::S32 code);
    static bool isJoystickButton(TNL::S32 code);
    static bool isCtrlComboCode(TNL::S32 code);
    static bool isAltComboCode(TNL::S32 code);
    static bool isComboCode(TNL::S32 code);

    // ---- The selected joystick ----
    // 0-based index of the joystick the joystick layer opens; messages show it plus 1.
    // Kept here, below the media layer, because the settings set it and the
    // input-mode text shows it.
    static TNL::S32 getSelectedJoystickIndex();
    static void setSelectedJoystickIndex(TNL::S32 index);

    // ---- Bindings ----

    InputCodeManager(); // both sets at their defaults, keyboard mode
    virtual ~InputCodeManager();
    InputCodeManager(const InputCodeManager &) = default;
    InputCodeManager &operator=(const InputCodeManager &) = default;

    // KEY_NONE for an unknown binding or mode.
    InputCode getBinding(TNL::S32 binding) const;
    InputCode getBinding(TNL::S32 binding, TNL::S32 mode) const;
    // Sets the code in the set of that mode (an unknown mode changes nothing)
    // and keeps the keypad flag up to date.
    void setBinding(TNL::S32 binding, InputCode code);
    void setBinding(TNL::S32 binding, TNL::S32 mode, InputCode code);

    // The current mode's code of the action named text (ASCII case ignored);
    // KEY_UNMATCHED when no action has that name.
    InputCode getKeyBoundToBindingCodeName(const std::string &text) const;
    // "" for an index outside 0 to BINDING_COUNT - 1.
    static std::string getBindingName(TNL::S32 binding);

    InputMode getInputMode() const { return mInputMode; }
    void setInputMode(InputMode mode);
    // "Keyboard", or "Joystick " and the selected joystick's number.
    std::string getInputModeString() const;

    // With a keypad binding in the keyboard set the code stays as it is;
    // otherwise keypad keys act as their main-keyboard keys.
    InputCode filterInputCode(TNL::S32 code) const;
    bool hasKeypadBindings() const { return mKeypadBindings; }

    // Reads (writes) actions 0 to BINDING_INI_COUNT - 1 from (to) the
    // KeyboardKeyBindings section into set 0 and JoystickKeyBindings into set
    // 1. A missing key reads as its default; a text that names no code binds
    // KEY_UNMATCHED, which is written back as "".
    void readKeyBindings(const CIniFile &ini);
    void writeKeyBindings(CIniFile &ini) const;

  private:
    const BindingSet &referenceSet() const { return mBindingSets[INPUT_MODE_KEYBOARD]; }
    static bool isValidMode(TNL::S32 mode);
    void readSection(const CIniFile &ini, const char *section, InputMode mode, bool joystickDefaults);
    void writeSection(CIniFile &ini, const char *section, InputMode mode) const;

    bool mKeypadBindings = false;
    InputMode mInputMode = INPUT_MODE_KEYBOARD;
    std::vector<BindingSet> mBindingSets; // index = input mode
};

} // namespace Vyn
