// The settings' loadout presets, read from a hand-edited INI file through
// the loadout reader the game installs at start-up.
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "config/MainIniFile.h"
#include "game/objects/LoadoutTracker.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

class LoadoutPresetsTest : public IniTestFolder
{
};

TEST_F(LoadoutPresetsTest, ValidPresetsAreKeptInTheirOwnTextAndBadOnesLeaveTheOldPreset)
{
    // The first preset is valid once blanks and letter case are evened out, the second names an
    // unknown module, and the third has three entries where five are needed.
    writeText("vantrel.ini", "[LoadoutPresets]\n"
                             "Preset1= turbo , SHIELD ,phaser, mine,burst\n"
                             "Preset2=Turbo, Warp, Phaser, Mine, Burst\n"
                             "Preset3=Turbo, Shield, Phaser\n");
    CIniFile ini(path("vantrel.ini"));
    GameSettings settings(ini);
    // Presets are indexed from 0 but numbered from 1 in the file, so this is the one Preset2 would
    // replace.
    settings.setLoadoutPreset("Sensor,Armor,Triple,Seeker,Bouncer", 1);
    // The reader has to be in place before the file is loaded, since loading passes the presets
    // through it.
    settings.setLoadoutPresetReader(loadoutPresetText);

    LogCapture log(TNL::LogConfigurationError);
    loadSettingsFromIni(ini, settings);

    EXPECT_EQ(settings.getLoadoutPreset(0), "Turbo,Shield,Phaser,Mine,Burst");
    EXPECT_EQ(settings.getLoadoutPreset(1), "Sensor,Armor,Triple,Seeker,Bouncer");
    EXPECT_EQ(settings.getLoadoutPreset(2), "");
    // One line for each bad preset, in file order: Warp from Preset2, then the short Preset3.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Unknown module found in loadout preset in INI file: Warp",
                                                   "Misconfigured loadout preset found in INI"}));

    // Written back: the read preset in its own form, the others as they were.
    CIniFile written(path("vantrel.ini"));
    written.readFile();
    EXPECT_EQ(written.getValue("LoadoutPresets", "Preset1"), "Turbo,Shield,Phaser,Mine,Burst");
    // The kept preset replaces the bad text in the file. Preset3 has no earlier preset to write,
    // so the typed text stays.
    EXPECT_EQ(written.getValue("LoadoutPresets", "Preset2"), "Sensor,Armor,Triple,Seeker,Bouncer");
    EXPECT_EQ(written.getValue("LoadoutPresets", "Preset3"), "Turbo, Shield, Phaser");
}

} // namespace
