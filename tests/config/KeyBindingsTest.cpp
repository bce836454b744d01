/*
 * Checks how actions are bound to input codes and how the bindings survive the INI. A BindingSet
 * holds one code per action; InputCodeManager keeps one set for the keyboard and one for the
 * joystick, and the input mode picks which one is asked. Reading and writing move the first
 * BINDING_INI_COUNT actions between these sets and two INI sections, by display name. The INI
 * objects are used in memory only, with no load or save.
 */
#include "config/IniFile.h"
#include "config/InputCodeManager.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;
using TNL::S32;

namespace
{

// Expected defaults of one action. The row's index is the binding number, so the rows must keep
// the order of the binding enum.
struct DefaultRow
{
    const char *name;
    const char *keyboardText; // display name of the default code
    const char *joystickText; // display name of the joystick-section default; "" past the INI actions
};

// The action table: names, keyboard defaults and joystick-section defaults.
const DefaultRow Defaults[BINDING_COUNT] = {
    {"SelWeapon1", "1", "1"},
    {"SelWeapon2", "2", "2"},
    {"SelWeapon3", "3", "3"},
    {"SelNextWeapon", "E", "Button 1"},
    {"SelNextWeapon2", "Mouse wheel up", "Mouse wheel up"},
    {"SelPrevWeapon", "Mouse wheel down", "Mouse wheel down"},
    {"ShowCmdrMap", "C", "Button 2"},
    {"TeamChat", "T", "T"},
    {"GlobalChat", "G", "G"},
    {"QuickChat", "V", "Button 3"},
    {"Command", "/", "/"},
    {"ShowLoadoutMenu", "Z", "Button 4"},
    {"ActivateModule1", "Space", "Button 7"},
    {"ActivateModule2", "Right-mouse", "Button 6"},
    {"Fire", "Left-mouse", "Left-mouse"},
    {"DropItem", "B", "B"},
    {"VoiceChat", "R", "R"},
    {"ShipUp", "W", "Up Arrow"},
    {"ShipDown", "S", "Down Arrow"},
    {"ShipLeft", "A", "Left Arrow"},
    {"ShipRight", "D", "Right Arrow"},
    {"ShowScoreboard", "Tab", "Button 5"},
    {"Mission", "F2", "F2"},
    {"ToggleRating", "=", "="},
    {"Help", "F1", ""},
    {"OutOfGameChat", "F5", ""},
    {"FPS", "F6", ""},
    {"Diagnostics", "F7", ""},
    {"LoadLoadoutPreset1", "Alt+1", ""},
    {"LoadLoadoutPreset2", "Alt+2", ""},
    {"LoadLoadoutPreset3", "Alt+3", ""},
    {"SaveLoadoutPreset1", "Ctrl+1", ""},
    {"SaveLoadoutPreset2", "Ctrl+2", ""},
    {"SaveLoadoutPreset3", "Ctrl+3", ""},
    {"TeamEditor", "F2", ""},
    {"GameParameterEditor", "F3", ""},
};

// Turns a code into its display name, so defaults are compared as text and a failure shows
// readable keys.
std::string codeName(S32 code)
{
    return InputCodeManager::inputCodeToString(code);
}

TEST(BindingSetTest, StartsWithTheDefaultCodesAndGuardsItsIndex)
{
    BindingSet set;
    for (S32 i = 0; i < BINDING_COUNT; i++)
    {
        EXPECT_EQ(InputCodeManager::getBindingName(i), Defaults[i].name);
        EXPECT_EQ(codeName(set.getBinding(i)), Defaults[i].keyboardText) << Defaults[i].name;
    }
    // One past the end and -1 are the nearest bad indexes. Both read as unbound and do not reach
    // outside the array.
    EXPECT_EQ(set.getBinding(BINDING_COUNT), KEY_NONE);
    EXPECT_EQ(set.getBinding(-1), KEY_NONE);
    EXPECT_EQ(InputCodeManager::getBindingName(BINDING_COUNT), "");

    BindingSet copy = set;
    // The write past the end has to be dropped. The next one goes to the copy alone, and the
    // original must still fire with the left mouse button.
    copy.setBinding(BINDING_COUNT, KEY_A);
    copy.setBinding(BINDING_FIRE, KEY_X);
    EXPECT_EQ(copy.getBinding(BINDING_FIRE), KEY_X);
    EXPECT_EQ(set.getBinding(BINDING_FIRE), MOUSE_LEFT);
    EXPECT_FALSE(set.hasKeypad());
    // A keypad code counts on any action, even on Help, which is not stored in the INI.
    copy.setBinding(BINDING_HELP, KEY_KEYPAD_EQUALS);
    EXPECT_TRUE(copy.hasKeypad());
}

TEST(KeyBindingsTest, EmptyFileGivesTheDefaultsOfBothSections)
{
    CIniFile ini("unused.ini");
    InputCodeManager manager;
    manager.setBinding(BINDING_FIRE, INPUT_MODE_JOYSTICK, KEY_X); // read must replace it
    manager.readKeyBindings(ini);

    for (S32 i = 0; i < BINDING_COUNT; i++)
    {
        // Actions past BINDING_INI_COUNT have no joystick default of their own, so there the
        // joystick set is expected to hold the keyboard default.
        const char *joystick = (i < BINDING_INI_COUNT) ? Defaults[i].joystickText : Defaults[i].keyboardText;
        EXPECT_EQ(codeName(manager.getBinding(i, INPUT_MODE_KEYBOARD)), Defaults[i].keyboardText) << i;
        EXPECT_EQ(codeName(manager.getBinding(i, INPUT_MODE_JOYSTICK)), joystick) << i;
    }
}

TEST(KeyBindingsTest, WritingGivesEveryIniActionByName)
{
    CIniFile ini("unused.ini");
    InputCodeManager manager;
    manager.writeKeyBindings(ini);

    // The exact count proves that Help and the actions after it are not written.
    ASSERT_EQ(ini.getKeyCount(KeyboardBindingsSection), BINDING_INI_COUNT);
    ASSERT_EQ(ini.getKeyCount(JoystickBindingsSection), BINDING_INI_COUNT);
    for (S32 i = 0; i < BINDING_INI_COUNT; i++)
    {
        EXPECT_EQ(ini.getKeyName(KeyboardBindingsSection, i), Defaults[i].name);
        EXPECT_EQ(ini.getValue(KeyboardBindingsSection, Defaults[i].name), Defaults[i].keyboardText);
        // A fresh manager's joystick set holds the keyboard defaults until it is read.
        EXPECT_EQ(ini.getValue(JoystickBindingsSection, Defaults[i].name), Defaults[i].keyboardText);
    }
    // The keyboard section has to come first, since the order of creation is the order in the
    // file.
    EXPECT_EQ(ini.findSection(KeyboardBindingsSection), 0);
    EXPECT_EQ(ini.findSection(JoystickBindingsSection), 1);
}

TEST(KeyBindingsTest, ReadsNamesWithoutRegardToCaseAndKeepsUnknownNamesUnbound)
{
    CIniFile ini("unused.ini");
    ini.setValue(KeyboardBindingsSection, "fire", "right-mouse");
    ini.setValue(KeyboardBindingsSection, "ShipUp", "NoSuchKey");
    ini.setValue(KeyboardBindingsSection, "ShipDown", "Unknown Key");
    ini.setValue(KeyboardBindingsSection, "Help", "F9"); // not stored in the INI: ignored
    ini.setValue(JoystickBindingsSection, "QuickChat", "button 12");

    InputCodeManager manager;
    manager.readKeyBindings(ini);
    EXPECT_EQ(manager.getBinding(BINDING_FIRE), MOUSE_RIGHT);
    // Unreadable text must not fall back to the default W. It gives KEY_UNMATCHED, whereas
    // "Unknown Key" is a valid name with its own code.
    EXPECT_EQ(manager.getBinding(BINDING_SHIPUP), KEY_UNMATCHED);
    EXPECT_EQ(manager.getBinding(BINDING_SHIPDOWN), KEY_UNKNOWN);
    EXPECT_EQ(manager.getBinding(BINDING_HELP), KEY_F1);
    EXPECT_EQ(manager.getBinding(BINDING_QUICKCHAT, INPUT_MODE_JOYSTICK), BUTTON_12);

    // The unknown name is written back as the empty text, which reads as unbound again.
    CIniFile out("unused.ini");
    manager.writeKeyBindings(out);
    // The fallback "missing" would come back if the key were absent, so an empty result proves
    // that it was written with an empty value.
    EXPECT_EQ(out.getValue(KeyboardBindingsSection, "ShipUp", "missing"), "");
    EXPECT_EQ(out.getValue(KeyboardBindingsSection, "ShipDown"), "Unknown Key");
    // Typed as "right-mouse", it is written back in the table's own spelling.
    EXPECT_EQ(out.getValue(KeyboardBindingsSection, "Fire"), "Right-mouse");
    InputCodeManager again;
    again.readKeyBindings(out);
    EXPECT_EQ(again.getBinding(BINDING_SHIPUP), KEY_UNMATCHED);
}

TEST(KeyBindingsTest, KeypadBindingKeepsKeypadKeysDistinct)
{
    InputCodeManager manager;
    EXPECT_FALSE(manager.hasKeypadBindings());
    // While no action uses the keypad, its keys act as the matching main keys, so Keypad 8 works
    // wherever 8 is bound.
    EXPECT_EQ(manager.filterInputCode(KEY_KEYPAD8), KEY_8);
    EXPECT_EQ(manager.filterInputCode(KEY_KEYPAD_ENTER), KEY_ENTER);

    manager.setBinding(BINDING_SHIPUP, KEY_KEYPAD8);
    EXPECT_TRUE(manager.hasKeypadBindings());
    // Folding Keypad 8 into 8 now would make the new binding impossible to trigger.
    EXPECT_EQ(manager.filterInputCode(KEY_KEYPAD8), KEY_KEYPAD8);

    // Another keypad binding gone keeps the flag while one remains.
    manager.setBinding(BINDING_SHIPDOWN, KEY_KEYPAD2);
    // ShipUp still uses Keypad 8, so the flag has to come from the whole set and not just from the
    // binding that changed.
    manager.setBinding(BINDING_SHIPDOWN, KEY_S);
    EXPECT_TRUE(manager.hasKeypadBindings());
    manager.setBinding(BINDING_SHIPUP, KEY_W);
    EXPECT_FALSE(manager.hasKeypadBindings());

    // The flag follows the keyboard set whatever the mode.
    manager.setBinding(BINDING_SHIPUP, INPUT_MODE_JOYSTICK, KEY_KEYPAD8);
    // Storing a keypad code in the joystick set raises the flag, although no keyboard binding uses
    // the keypad at this point. After the switch to joystick mode it reads false.
    EXPECT_TRUE(manager.hasKeypadBindings());
    manager.setInputMode(INPUT_MODE_JOYSTICK);
    EXPECT_FALSE(manager.hasKeypadBindings());
}

TEST(KeyBindingsTest, ModeSelectsTheSetAndItsText)
{
    InputCodeManager manager;
    EXPECT_EQ(manager.getInputModeString(), "Keyboard");
    manager.setBinding(BINDING_FIRE, INPUT_MODE_JOYSTICK, BUTTON_8);

    // The selected joystick is static and shared by all managers, so it is put back below. The
    // checks in between are EXPECT, which do not leave the test early, so the restore is reached.
    S32 savedIndex = InputCodeManager::getSelectedJoystickIndex();
    InputCodeManager::setSelectedJoystickIndex(1);
    manager.setInputMode(INPUT_MODE_JOYSTICK);
    // The index counts from 0 but the text from 1, so index 1 shows as "Joystick 2".
    EXPECT_EQ(manager.getInputModeString(), "Joystick 2");
    EXPECT_EQ(manager.getBinding(BINDING_FIRE), BUTTON_8);
    // The lookup by action name ignores case and uses the set of the current mode.
    EXPECT_EQ(manager.getKeyBoundToBindingCodeName("fire"), BUTTON_8);
    EXPECT_EQ(manager.getKeyBoundToBindingCodeName("NoSuchAction"), KEY_UNMATCHED);
    // An unknown mode reads as unbound instead of falling back to one of the two sets.
    EXPECT_EQ(manager.getBinding(BINDING_FIRE, 5), KEY_NONE);
    InputCodeManager::setSelectedJoystickIndex(savedIndex);

    manager.setBinding(BINDING_FIRE, 7, KEY_A); // unknown mode: nothing changes
    EXPECT_EQ(manager.getBinding(BINDING_FIRE, INPUT_MODE_KEYBOARD), MOUSE_LEFT);
}

} // namespace
