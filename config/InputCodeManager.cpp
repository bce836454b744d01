// The binding half of InputCodeManager: two binding sets, the input mode and
// the INI sections that store them.
#include "config/InputCodeManager.h"

#include "config/IniFile.h"
#include "core/StringUtils.h"

namespace Vyn
{
using TNL::S32;

// Must exceed the highest mode isValidMode accepts, since the mode is used directly as an index
// into mBindingSets.
constexpr S32 InputModeCount = 2;

InputCodeManager::InputCodeManager() : mBindingSets(InputModeCount) {}

InputCodeManager::~InputCodeManager() = default;

bool InputCodeManager::isValidMode(S32 mode)
{
    // Guards that index: modes arrive as plain integers in several methods.
    return mode == INPUT_MODE_KEYBOARD || mode == INPUT_MODE_JOYSTICK;
}

InputCode InputCodeManager::getBinding(S32 binding) const
{
    return getBinding(binding, mInputMode);
}

InputCode InputCodeManager::getBinding(S32 binding, S32 mode) const
{
    return isValidMode(mode) ? mBindingSets[mode].getBinding(binding) : KEY_NONE;
}

void InputCodeManager::setBinding(S32 binding, InputCode code)
{
    setBinding(binding, mInputMode, code);
}

void InputCodeManager::setBinding(S32 binding, S32 mode, InputCode code)
{
    if (!isValidMode(mode)) return;
    // Store first: the search for keypad keys below has to see the new code, not the one it
    // replaces.
    mBindingSets[mode].setBinding(binding, code);

    // Once any binding uses a keypad key, keypad keys stay distinct from the
    // main keyboard; only a change away from the keypad needs a full look.
    bool isKeypad = isKeypadCode(code);
    // Nothing to do if the flag already agrees, such as KEY_A set while no keypad key is bound. If
    // the flag is true and KEY_A arrives, another binding may still use the keypad, hence the
    // search.
    if (isKeypad == mKeypadBindings) return;
    mKeypadBindings = isKeypad ? true : referenceSet().hasKeypad();
}

InputCode InputCodeManager::getKeyBoundToBindingCodeName(const std::string &text) const
{
    for (S32 binding = 0; binding < BINDING_COUNT; binding++)
        if (caseInsensitiveStringCompare(text, getBindingInfo(binding)->name)) return getBinding(binding);
    return KEY_UNMATCHED;
}

std::string InputCodeManager::getBindingName(S32 binding)
{
    const BindingInfo *info = getBindingInfo(binding);
    return info ? info->name : "";
}

void InputCodeManager::setInputMode(InputMode mode)
{
    if (!isValidMode(mode)) return;
    mInputMode = mode;
    // Looks at the keyboard set whichever mode was chosen.
    mKeypadBindings = referenceSet().hasKeypad();
}

std::string InputCodeManager::getInputModeString() const
{
    // The index is process-wide and starts at 0, so the first joystick reads "Joystick 1".
    if (mInputMode == INPUT_MODE_JOYSTICK) return "Joystick " + itos(getSelectedJoystickIndex() + 1);
    return "Keyboard";
}

InputCode InputCodeManager::filterInputCode(S32 code) const
{
    // With no keypad binding, Keypad 5 (216) becomes KEY_5 (6) and triggers whatever 5 is bound
    // to.
    return mKeypadBindings ? InputCode(code) : keypadToMainKey(code);
}

void InputCodeManager::readKeyBindings(const CIniFile &ini)
{
    readSection(ini, KeyboardBindingsSection, INPUT_MODE_KEYBOARD, false);
    readSection(ini, JoystickBindingsSection, INPUT_MODE_JOYSTICK, true);
}

void InputCodeManager::writeKeyBindings(CIniFile &ini) const
{
    writeSection(ini, KeyboardBindingsSection, INPUT_MODE_KEYBOARD);
    writeSection(ini, JoystickBindingsSection, INPUT_MODE_JOYSTICK);
}

void InputCodeManager::readSection(const CIniFile &ini, const char *section, InputMode mode,
                                   bool joystickDefaults)
{
    for (S32 binding = 0; binding < BINDING_INI_COUNT; binding++)
    {
        const BindingInfo *info = getBindingInfo(binding);
        InputCode defaultCode = joystickDefaults ? info->joystickDefault : info->defaultCode;
        // The default travels as text and is parsed like a stored value, so it needs a name of its
        // own: KEY_F13 would come back as KEY_UNKNOWN.
        std::string text = ini.getValue(section, info->name, inputCodeToString(defaultCode));
        setBinding(binding, mode, stringToInputCode(text));
    }
}

void InputCodeManager::writeSection(CIniFile &ini, const char *section, InputMode mode) const
{
    // The mode is passed explicitly, so both sections are written correctly whatever the current
    // input mode.
    for (S32 binding = 0; binding < BINDING_INI_COUNT; binding++)
        ini.setValue(section, getBindingInfo(binding)->name, inputCodeToString(getBinding(binding, mode)),
                     true);
}

} // namespace Vyn
