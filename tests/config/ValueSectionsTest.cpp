// Limits and clamps of the single-value sections: Settings, Host, Sounds,
// Updater, Testing and Diagnostics.
#include "config/HostSection.h"
#include "config/SettingsSection.h"
#include "config/SoundsDiagnosticsSections.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{
// A key's text in the file and what one read and write of its section leave there.
struct KeyCase
{
    const char *key;
    const char *text;
    const char *written;
};

// Runs a single key through one read and one write, with new settings and a new file each time so
// that no case affects the next. It fits section functions that read with (settings, file) and
// write with (file, settings); other signatures need their own loop, as the Sounds and Updater
// tests have.
template <class Read, class Write>
std::string writtenBack(const char *section, const KeyCase &c, Read read, Write write)
{
    IniSettings fresh;
    CIniFile file("unused");
    file.setValue(section, c.key, c.text);
    read(fresh, file);
    write(file, fresh);
    return file.getValue(section, c.key);
}

class ValueSectionsTest : public ::testing::Test
{
  protected:
    // Reading the Settings section sets the global line width. googletest calls this even after a
    // failed check, so a changed width does not leak into the next test.
    void TearDown() override
    {
        gDefaultLineWidth = DefaultLineWidthPixels; // process-wide
    }

    // New for each test, because googletest builds a separate fixture object every time.
    IniSettings settings;
    CIniFile ini{"unused"};
};

TEST_F(ValueSectionsTest, SettingsWindowPositionAndFrameRateLimits)
{
    // A negative position becomes 0, and a frame rate of 0 or one that is no number becomes 100.
    // QueryServerSortAscending is a number here, so "Yes" reads as 0. The writer puts in its own
    // version number, whatever the file said before.
    const KeyCase cases[] = {
        {"WindowXPos", "-20", "0"},
        {"WindowXPos", "0", "0"},
        {"WindowYPos", "640", "640"},
        {"MaxFPS", "0", "100"},
        {"MaxFPS", "fast", "100"},
        {"MaxFPS", "60", "60"},
        {"QueryServerSortAscending", "Yes", "0"},
        {"QueryServerSortAscending", "1", "1"},
        {"Version", "5000", "6819"},
        {"WindowScalingFactor", "0.75", "0.75"},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(writtenBack(SettingsSectionName, c, readSettingsSection, writeSettingsSection), c.written)
            << c.key << "=" << c.text;
    ini.setValue(SettingsSectionName, "Version", "5000");
    readSettingsSection(settings, ini);
    EXPECT_EQ(settings.version, 5000); // kept for the migration step
}

TEST_F(ValueSectionsTest, LoadoutIndicatorsIsOnlyAHelpLine)
{
    // Never written; a hand-set value stays in the file as it was.
    writeSettingsSection(ini, settings);
    EXPECT_EQ(ini.findKey(ini.findSection(SettingsSectionName), "LoadoutIndicators"), -1);
    // "YES" must come back as "YES". An ordinary Yes/No key would be rewritten as "Yes", so this
    // shows that the writer leaves the key alone.
    for (const KeyCase &c :
         {KeyCase{"LoadoutIndicators", "no", "no"}, KeyCase{"LoadoutIndicators", "YES", "YES"}})
        EXPECT_EQ(writtenBack(SettingsSectionName, c, readSettingsSection, writeSettingsSection), c.written);
}

// The other widths follow from the default one: with 10, they are half (5), one and a half times
// (15) and twice (20).
TEST_F(ValueSectionsTest, SettingsLineWidthDrivesTheDerivedWidths)
{
    ini.setValue(SettingsSectionName, "LineWidth", "10");
    readSettingsSection(settings, ini);
    EXPECT_EQ(gDefaultLineWidth, 10.0f);
    EXPECT_EQ(gLineWidth1, 5.0f);
    EXPECT_EQ(gLineWidth3, 15.0f);
    EXPECT_EQ(gLineWidth4, 20.0f);
    writeSettingsSection(ini, settings);
    EXPECT_EQ(ini.getValue(SettingsSectionName, "LineWidth"), "10"); // too wide to store: text kept

    CIniFile missing("unused");
    // A missing key does not keep the current width: reading puts the default of 2 back over the
    // 4, and that is what gets written.
    gDefaultLineWidth = 4; // changed in game
    readSettingsSection(settings, missing);
    EXPECT_EQ(gDefaultLineWidth, 2.0f);
    writeSettingsSection(missing, settings);
    EXPECT_EQ(missing.getValue(SettingsSectionName, "LineWidth"), "2");
}

TEST_F(ValueSectionsTest, SettingsTypedEntriesFallBackToTheirDefaults)
{
    // The ini has no VoiceEcho key, so reading returns the entry to its registered default and the
    // change made in memory is lost. Such a change must be written before the next read if it is
    // to last.
    settings.settings.setVal<YesNo>("VoiceEcho", YesNo::Yes); // changed in game
    ini.setValue(SettingsSectionName, "WindowMode", "fullscreen");
    readSettingsSection(settings, ini);
    EXPECT_EQ(settings.settings.getVal<YesNo>("VoiceEcho"), YesNo::No);
    EXPECT_EQ(settings.displayMode, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    writeSettingsSection(ini, settings);
    // The lower-case word from the file is replaced by the canonical spelling.
    EXPECT_EQ(ini.getValue(SettingsSectionName, "WindowMode"), "Fullscreen");
    EXPECT_EQ(ini.getSectionCommentCount(SettingsSectionName), 30);
    EXPECT_EQ(ini.getKeyName(SettingsSectionName, 0), "WindowMode"); // an existing key keeps its place
}

TEST_F(ValueSectionsTest, WritersAddHelpOnlyToSectionsWithoutComments)
{
    ini.addSectionComment(HostSectionName, "my own note");
    // Even an empty comment line counts as a comment, so it holds back the help as a real note
    // does.
    ini.addSectionComment(SettingsSectionName, "");
    writeHostSection(ini, settings);
    writeSettingsSection(ini, settings);
    EXPECT_EQ(ini.getSectionCommentCount(HostSectionName), 1);
    EXPECT_EQ(ini.getSectionCommentCount(SettingsSectionName), 1);

    CIniFile fresh("unused");
    writeHostSection(fresh, settings);
    EXPECT_EQ(fresh.getSectionCommentCount(HostSectionName), 32);
    EXPECT_EQ(fresh.getKeyCount(HostSectionName), 34);
    // The help from the first write now counts as existing comments, so repeated saves do not pile
    // it up.
    writeHostSection(fresh, settings);
    EXPECT_EQ(fresh.getSectionCommentCount(HostSectionName), 32);
}

TEST_F(ValueSectionsTest, HostLimits)
{
    // Volumes are limited to 0 through 10, and a frame rate of 0 becomes 100. MaxPlayers and a
    // negative VoteNoStrength pass unchanged, "+4" loses its sign, "true" is not a yes, and a long
    // server name is not cut.
    const KeyCase cases[] = {
        {"AlertsVolume", "7", "7"},
        {"AlertsVolume", "15", "10"},
        {"AlertsVolume", "-3", "0"},
        {"MaxFPS", "0", "100"},
        {"MaxPlayers", "500", "500"},
        {"VoteNoStrength", "-3", "-3"},
        {"VoteNoStrength", "+4", "4"},
        {"BotsBalanceTeams", "true", "No"},
        {"AllowGetMap", "YES", "Yes"},
        {"ServerName", "A name much longer than twenty characters",
         "A name much longer than twenty characters"},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(writtenBack(HostSectionName, c, readHostSection, writeHostSection), c.written)
            << c.key << "=" << c.text;
    // MaxFPS exists in both Host and Settings. Reading Host turns its 0 into 100 in
    // maxDedicatedFps, while the 30 under Settings is not looked at and maxFps keeps its default.
    ini.setValue(HostSectionName, "AlertsVolume", "7");
    ini.setValue(HostSectionName, "MaxFPS", "0");
    ini.setValue(SettingsSectionName, "MaxFPS", "30");
    readHostSection(settings, ini);
    EXPECT_FLOAT_EQ(settings.alertsVolume, 0.7f);
    EXPECT_EQ(settings.maxDedicatedFps, 100);
    EXPECT_EQ(settings.maxFps, 100); // the other section's key is another field
}

TEST_F(ValueSectionsTest, SoundVolumesAreTenthsLimitedToFullBore)
{
    // The file holds whole tenths, memory a fraction: 7 becomes 0.7 and is written as 7 again.
    // Neither 0.7 nor 0.9 has an exact float form, so simply cutting off the decimals when writing
    // could yield 6 or 8. Text that is no number means silence, not the default.
    const struct
    {
        const char *text;
        F32 volume;
        const char *written;
    } cases[] = {
        {"7", 0.7f, "7"}, {"9", 0.9f, "9"}, {"12", 1.0f, "10"}, {"-1", 0.0f, "0"}, {"loud", 0.0f, "0"}};
    for (const auto &c : cases)
    {
        IniSettings fresh;
        CIniFile file("unused");
        file.setValue("Sounds", "EffectsVolume", c.text);
        file.setValue("Sounds", "VoiceChatVolume", c.text);
        readSoundsSection(false, fresh, file);
        writeSoundsSection(file, fresh);
        EXPECT_FLOAT_EQ(fresh.effectsVolume, c.volume) << c.text;
        EXPECT_FLOAT_EQ(fresh.voiceChatVolume, c.volume) << c.text;
        EXPECT_EQ(file.getValue("Sounds", "EffectsVolume"), c.written) << c.text;
    }
}

// The first argument switches music off for this run. getMusicVolume() then gives 0, but the raw
// volume still holds the 0.6 from the file, and the writer stores that one. Writing the effective
// volume instead would lose the user's 6 after a single run without music.
TEST_F(ValueSectionsTest, NoMusicOptionKeepsTheStoredVolume)
{
    readSoundsSection(true, settings, ini);
    EXPECT_EQ(settings.getMusicVolume(), 0.0f);
    writeSoundsSection(ini, settings);
    EXPECT_EQ(ini.getValue("Sounds", "MusicVolume"), "0");

    IniSettings other;
    CIniFile file("unused");
    file.setValue("Sounds", "MusicVolume", "6");
    readSoundsSection(true, other, file);
    EXPECT_FLOAT_EQ(other.getRawMusicVolume(), 0.6f);
    EXPECT_EQ(other.getMusicVolume(), 0.0f);
    writeSoundsSection(file, other);
    EXPECT_EQ(file.getValue("Sounds", "MusicVolume"), "6");
}

TEST_F(ValueSectionsTest, SfxSetAndUpdaterWords)
{
    // The updater word works the other way round from the other Yes/No keys: only "no", in any
    // case, turns it off, so "false" leaves it on and is written back as Yes. For the sound set,
    // only "classic" selects Classic, and other or empty text gives Modern.
    const struct
    {
        const char *sfx;
        const char *sfxWritten;
        const char *updater;
        bool useUpdater;
    } cases[] = {
        {"CLASSIC", "Classic", "false", true}, {"Retro", "Modern", "NO", false}, {"", "Modern", "no", false}};
    for (const auto &c : cases)
    {
        IniSettings fresh;
        CIniFile file("unused");
        file.setValue("Sounds", "SFXSet", c.sfx);
        file.setValue("Updater", "UseUpdater", c.updater);
        readSoundsSection(false, fresh, file);
        readUpdaterSection(file, fresh);
        writeSoundsSection(file, fresh);
        writeUpdaterSection(file, fresh);
        EXPECT_EQ(file.getValue("Sounds", "SFXSet"), c.sfxWritten);
        EXPECT_EQ(fresh.useUpdater, c.useUpdater) << c.updater;
        EXPECT_EQ(file.getValue("Updater", "UseUpdater"), c.useUpdater ? "Yes" : "No");
    }
}

TEST_F(ValueSectionsTest, TestingColoursAndPort)
{
    // Commas are accepted between the colour parts, though blanks are written. A colour with only
    // two numbers is dropped as a whole, which leaves 0 0 1.
    ini.setValue("Testing", "WallFillColor", "1,0.5,0");
    ini.setValue("Testing", "WallOutlineColor", "1 0");
    ini.setValue("Testing", "ClientPortNumber", "70000");
    readTestingSection(settings, ini);
    EXPECT_EQ(settings.wallFillColor, Color(1, 0.5f, 0));
    EXPECT_EQ(settings.wallOutlineColor, Color(0, 0, 1));
    // 70000 does not fit into 16 bits; what remains is 70000 - 65536 = 4464, and that is also
    // written back.
    EXPECT_EQ(settings.clientPortNumber, 4464);
    writeTestingSection(ini, settings);
    EXPECT_EQ(ini.getValue("Testing", "WallFillColor"), "1 0.5 0");
    EXPECT_EQ(ini.getValue("Testing", "WallOutlineColor"), "0 0 1");
    EXPECT_EQ(ini.getValue("Testing", "ClientPortNumber"), "4464");
}

TEST_F(ValueSectionsTest, DiagnosticsFillAnEmptySection)
{
    ini.addSection("Diagnostics");
    ini.setValue("Diagnostics", "LogUDP", "yes");
    // "off" is not a yes and so reads as false, whereas logLevelError has no key in the file and
    // keeps its default of true.
    ini.setValue("Diagnostics", "LogError", "off");
    readDiagnosticsSection(settings, ini);
    EXPECT_TRUE(settings.logUDP);
    EXPECT_FALSE(settings.logError);
    EXPECT_TRUE(settings.logLevelError);

    CIniFile empty("unused");
    // A section that exists but is empty is filled like a missing one, with 20 keys and 25 help
    // lines. The defaults differ from flag to flag, as the last two checks show.
    empty.addSection("Diagnostics");
    writeDiagnosticsSection(empty, IniSettings());
    EXPECT_EQ(empty.getKeyCount("Diagnostics"), 20);
    EXPECT_EQ(empty.getSectionCommentCount("Diagnostics"), 25);
    EXPECT_EQ(empty.getValue("Diagnostics", "LogFatalError"), "Yes");
    EXPECT_EQ(empty.getValue("Diagnostics", "ServerFilter"), "No");
}
} // namespace
