/*
 * Checks IniSettings as it stands after construction, then the free helpers that turn INI text
 * into flags, sound sets and plugin bindings and back. Each test builds its own values and loads
 * no file, so no order between tests matters. Expected defaults are literals, so a changed default
 * has to be changed here too.
 */
#include "config/IniSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Vyn;

namespace
{
TEST(IniSettings, MusicVolumeRespectsTheDisabledFlag)
{
    IniSettings ini;
    EXPECT_EQ(ini.getMusicVolume(), 1.0f);
    ini.musicDisabled = true;
    // The flag only masks the getter: the raw volume stays 1.0, so switching music off does not
    // lose the chosen level.
    EXPECT_EQ(ini.getMusicVolume(), 0.0f);
    EXPECT_EQ(ini.getRawMusicVolume(), 1.0f);
    ini.setMusicVolume(1.7f); // no clamp here
    EXPECT_EQ(ini.getRawMusicVolume(), 1.7f);
}

TEST(IniSettings, RegistersTheTenSettingsInOrder)
{
    IniSettings ini;
    const char *names[] = {"LastName",       "WindowMode",   "UseFakeFullscreen",
                           "ControlMode",    "VoiceEcho",    "VerboseHelpMessages",
                           "ShowInGameHelp", "JoystickType", "HelpItemsAlreadySeenList",
                           "EditorGridSize"};
    auto settings = ini.settings.getSettingsInSection("Settings");
    ASSERT_EQ(settings.size(), std::size(names));
    for (size_t i = 0; i < settings.size(); i++)
    {
        EXPECT_EQ(settings[i]->getName(), names[i]);
        EXPECT_EQ(settings[i]->getIniKey(), names[i]);
    }
    // The member and the registered setting are separate values: a fresh object has one unknown
    // and the other windowed.
    EXPECT_EQ(ini.displayMode, DISPLAY_MODE_UNKNOWN);
    EXPECT_EQ(ini.settings.getVal<DisplayMode>("WindowMode"), DISPLAY_MODE_WINDOWED);
    EXPECT_EQ(ini.settings.getValueString("ControlMode"), "Absolute");
    EXPECT_EQ(ini.settings.getValueString("EditorGridSize"), "255");
    EXPECT_EQ(ini.settings.getStrVal("LastName"), "ChumpChange");
}

TEST(IniSettings, DefaultMasterListHasThreeEntries)
{
    IniSettings ini;
    EXPECT_EQ(std::count(ini.masterServerAddressList.begin(), ini.masterServerAddressList.end(), ','), 2);
}

TEST(IniSettings, ClampToUnitRange)
{
    EXPECT_EQ(clampToUnitRange(-0.3f), 0.0f);
    EXPECT_EQ(clampToUnitRange(1.5f), 1.0f);
    EXPECT_EQ(clampToUnitRange(0.4f), 0.4f);
}

TEST(IniSettings, YesNoFlagLists)
{
    bool flags[9];
    readYesNoFlags("YNy", flags, 9);
    // Only a capital Y counts, so the 'y' at index 2 reads as false. Entries 3 to 8, past the end
    // of the text, must be written as false too, since the array starts uninitialised.
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(flags[i], i == 0) << i;

    readYesNoFlags("NNYNNNNNNY", flags, 9); // the tenth character lies beyond the list
    EXPECT_EQ(writeYesNoFlags(flags, 9), "NNYNNNNNN");
    EXPECT_EQ(writeYesNoFlags(flags, 0), "");
}

TEST(IniSettings, SfxSetText)
{
    EXPECT_EQ(stringToSfxSet("CLASSIC"), SfxClassic);
    // Unmatched text falls back to the modern set, as does an out-of-range enum value below.
    EXPECT_EQ(stringToSfxSet("Retro"), SfxModern);
    EXPECT_EQ(sfxSetToString(SfxClassic), "Classic");
    EXPECT_EQ(sfxSetToString(SfxSet(5)), "Modern");
}

TEST(IniSettings, PluginBindingsSplitAtBars)
{
    auto defaults = IniSettings::getDefaultPluginBindings();
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0], (PluginBinding{"Ctrl+;", "draw_arcs.lua", "Make curves!"}));
    EXPECT_EQ(defaults[1], (PluginBinding{"Ctrl+'", "draw_stars.lua", "Create polygon/star"}));

    PluginBinding binding;
    EXPECT_TRUE(parsePluginBinding("  K | s.lua | two | words  ", binding));
    // Fields are trimmed, and what follows the second bar is joined with single spaces.
    EXPECT_EQ(binding, (PluginBinding{"K", "s.lua", "two words"}));
    EXPECT_FALSE(parsePluginBinding("K|s.lua", binding));
    // The rejected two-field line must leave the earlier binding untouched.
    EXPECT_EQ(pluginBindingToString(binding), "K|s.lua|two words");
}
} // namespace
