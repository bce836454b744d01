/*
 * Checks the steps a program start takes around its files and settings: whether it runs
 * standalone, where user data lives, which files are copied there, which folder options are added
 * and how older settings are migrated. Tests that need files share a fixture that moves the
 * process into a temporary folder, because the standalone check finds its markers there. Working
 * folder and environment belong to the whole process, so both are put back after use. The option
 * and migration rules are checked from tables.
 */
#include "game/Startup.h"
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "tests/config/CaseTitles.h"
#include "tests/config/IniTestFiles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace Vyn;
using Args = std::vector<std::string>;

namespace
{

// Runs each test in its own temporary working folder.
class StartupTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        // The base class has to make the folder first, since path("") is used just below.
        IniTestFolder::SetUp();
        mOldFolder = std::filesystem::current_path();
        std::filesystem::current_path(path(""));
    }
    void TearDown() override
    {
        // The process leaves the temporary folder before the base class cleans up.
        std::filesystem::current_path(mOldFolder);
        IniTestFolder::TearDown();
    }

  private:
    std::filesystem::path mOldFolder;
};

TEST_F(StartupTest, NothingBesideTheProgramIsNotStandalone)
{
    EXPECT_FALSE(isStandalone());
}

TEST_F(StartupTest, MarkersMakeItStandalone)
{
    for (const char *marker : {".standalone", "standalone.txt"})
    {
        // An empty file is enough: only its presence counts.
        writeText(marker, "");
        EXPECT_TRUE(isStandalone()) << marker;
        // Removed so that the next marker is tested alone and not helped by this one.
        std::filesystem::remove(path(marker));
    }
}

TEST_F(StartupTest, WritableIniMakesItStandaloneAndStaysUnchanged)
{
    writeText("vantrel.ini", "[Settings]\n");
    EXPECT_TRUE(isStandalone());
    // The check for a writable file must not leave anything behind in it.
    EXPECT_EQ(fileText("vantrel.ini"), "[Settings]\n");
}

TEST_F(StartupTest, ReadOnlyIniIsNotStandalone)
{
    if (geteuid() == 0) GTEST_SKIP() << "root may append to any file";
    writeText("vantrel.ini", "[Settings]\n");
    // Replaces all permissions, so even the owner can no longer write.
    std::filesystem::permissions(path("vantrel.ini"), std::filesystem::perms::owner_read);
    EXPECT_FALSE(isStandalone());
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv
{
  public:
    // The name is kept as a pointer, so it has to outlive the object, as a string literal does.
    ScopedEnv(const char *name, const char *value) : mName(name)
    {
        // The old value is copied, because the pointer from getenv may not survive the setenv that
        // follows. The flag tells a variable that was unset from one that was empty, which the
        // text alone could not.
        if (const char *old = std::getenv(name)) mOld = old, mHadValue = true;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { mHadValue ? setenv(mName, mOld.c_str(), 1) : unsetenv(mName); }

  private:
    const char *mName;
    std::string mOld;
    bool mHadValue = false;
};

// APPDATA comes before XDG_DATA_HOME, and that before HOME. Each block clears the variables that
// would win over the one it tests, and restores them at its end.
TEST(UserDataFolder, FollowsTheEnvironment)
{
    {
        ScopedEnv appData("APPDATA", "/a/b");
        EXPECT_EQ(getUserDataFolder(), "/a/b/Vantrel");
    }
    {
        ScopedEnv appData("APPDATA", nullptr);
        ScopedEnv dataHome("XDG_DATA_HOME", "/x/share");
        EXPECT_EQ(getUserDataFolder(), "/x/share/Vantrel");
    }
    {
        ScopedEnv appData("APPDATA", nullptr);
        ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/pilot");
        EXPECT_EQ(getUserDataFolder(), "/home/pilot/.local/share/Vantrel");
    }
}

TEST_F(StartupTest, UserDataFolderIsMadeWithItsParents)
{
    // The temporary path lives until the constructor returns, which is long enough because setenv
    // copies the value.
    ScopedEnv appData("APPDATA", path("deep/er").c_str());
    createUserDataFolder();
    EXPECT_TRUE(std::filesystem::is_directory(path("deep/er/Vantrel/levels")));
}

// Differing texts under the same name show which copy won: the shipped file replaces the user's,
// while a file that only the user has stays.
TEST_F(StartupTest, CopyingResourcesReplacesOldCopiesAndTakesSubFolders)
{
    makeFolder("install");
    makeFolder("install/levels");
    writeText("install/levels/new.level", "new");
    writeText("install/levels/edited.level", "shipped");
    makeFolder("install/scripts");
    makeFolder("install/scripts/lib");
    makeFolder("install/scripts/lib/deep");
    writeText("install/scripts/lib/deep/helper.lua", "helper");
    writeText("install/joystick_presets.ini", "presets");
    makeFolder("user");
    makeFolder("user/levels");
    writeText("user/levels/edited.level", "old copy");
    writeText("user/levels/own.level", "mine");
    writeText("user/joystick_presets.ini", "old presets");

    copyResources(path("install"), path("user"));

    EXPECT_EQ(fileText("user/levels/new.level"), "new");
    EXPECT_EQ(fileText("user/levels/edited.level"), "shipped");
    EXPECT_EQ(fileText("user/levels/own.level"), "mine") << "files the program does not ship stay";
    EXPECT_EQ(fileText("user/scripts/lib/deep/helper.lua"), "helper");
    EXPECT_EQ(fileText("user/joystick_presets.ini"), "presets");
    // The install folder has no such folder, so it must be made and cannot come from copying.
    EXPECT_TRUE(std::filesystem::is_directory(path("user/editor_plugins")));
}

struct SetupFoldersCase
{
    const char *title;
    Args given;
    // Option names only. Each is added with a value after it, so it takes up two arguments.
    std::vector<const char *> added;
    std::vector<std::string> levels; // the -levels option's values after parsing
};

void PrintTo(const SetupFoldersCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The -levels option takes all values after it. An option added behind "one.level" could end up
// among the levels, so these cases put it last and check the parsed list.
const SetupFoldersCase SetupFoldersCases[] = {
    {"none given", {"-dedicated"}, {"-rootdatadir", "-sfxdir", "-fontsdir"}, {}},
    {"root given", {"-rootdatadir", "/r"}, {"-sfxdir", "-fontsdir"}, {}},
    {"sounds and fonts given", {"-sfxdir", "/s", "-fontsdir", "/f"}, {"-rootdatadir"}, {}},
    {"levels last",
     {"-dedicated", "-levels", "one.level"},
     {"-rootdatadir", "-sfxdir", "-fontsdir"},
     {"one.level"}},
    {"levels last after a root",
     {"-rootdatadir", "/r", "-levels", "a.level", "b.level"},
     {"-sfxdir", "-fontsdir"},
     {"a.level", "b.level"}},
};

class SetupFoldersTest : public ::testing::TestWithParam<SetupFoldersCase>
{
};

TEST_P(SetupFoldersTest, AddsOnlyMissingOptionsAndNeverAsLevels)
{
    const SetupFoldersCase &entry = GetParam();
    Args args = entry.given;
    setupFolders(args);
    // For "-dedicated" alone this is 1 + 2 * 3 = 7 arguments.
    ASSERT_EQ(args.size(), entry.given.size() + 2 * entry.added.size());
    for (size_t i = 0; i < entry.added.size(); i++)
        EXPECT_EQ(args[2 * i], entry.added[i]);
    // The user's own arguments keep their order, last.
    EXPECT_TRUE(std::equal(entry.given.begin(), entry.given.end(), args.end() - entry.given.size()));
    for (const char *option : {"-rootdatadir", "-sfxdir", "-fontsdir"})
        EXPECT_EQ(std::count(args.begin(), args.end(), option), 1) << option;

    GameSettings settings;
    settings.readCmdLineParams(args);
    // Parsing the result proves that the added options did not end up as level names.
    EXPECT_EQ(settings.getCmdLineParamValues()[LEVEL_LIST], entry.levels);
}

INSTANTIATE_TEST_SUITE_P(Startup, SetupFoldersTest, ::testing::ValuesIn(SetupFoldersCases), CaseTitleName());

struct MigrationCase
{
    const char *title;
    S32 version;
    S32 maxBots;
    S32 expectedMaxBots;
    bool migrates;
    bool resetsConnectionSpeed;
};

void PrintTo(const MigrationCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Versions sit on both sides of a border where possible: 1839 lowers a limit of 127 to 10, while
// 1840 keeps it. The user's 20 stays even at version 1000, since it is not the value being
// corrected.
const MigrationCase MigrationCases[] = {
    {"current build", 6819, 127, 127, false, false},
    {"one build older", 6818, 127, 127, true, false},
    {"before the connection speed reset", 6799, 127, 127, true, true},
    {"before the robot limit fix", 1839, 127, 10, true, true},
    {"at the robot limit fix", 1840, 127, 127, true, true},
    {"robot limit chosen by the user", 1000, 20, 20, true, true},
};

class MigrationTest : public ::testing::TestWithParam<MigrationCase>
{
};

TEST_P(MigrationTest, MigratesOlderFilesOnly)
{
    GameSettings settings;
    IniSettings &ini = settings.getIniSettings();
    ini.version = GetParam().version;
    ini.maxBots = GetParam().maxBots;
    // Any value but 0 would do, as a reset is recognised by the change to 0.
    ini.connectionSpeed = 2;

    migrateAfterUpdate(settings, true);

    EXPECT_EQ(ini.maxBots, GetParam().expectedMaxBots);
    EXPECT_EQ(settings.isShowingInGameHelp(), !GetParam().migrates);
    EXPECT_EQ(ini.connectionSpeed, GetParam().resetsConnectionSpeed ? 0 : 2);
    if (GetParam().migrates)
    {
        // Stops the test before entry 1 is read from a list that is too short.
        ASSERT_GE(ini.pluginBindings.size(), 2u);
        EXPECT_EQ(ini.pluginBindings[1].script, "draw_stars.lua");
    }
}

INSTANTIATE_TEST_SUITE_P(Startup, MigrationTest, ::testing::ValuesIn(MigrationCases), CaseTitleName());

TEST_F(StartupTest, MigrationOfOldFilesResetsMasterListAndDropsOldMusic)
{
    makeFolder("music");
    writeText("music/game.ogg", "old");
    GameSettings settings;
    // The music folder has to be set and resolved before the migration, which looks there for the
    // old file.
    settings.readCmdLineParams({"-musicdir", path("music")});
    settings.resolveFolders();
    IniSettings &ini = settings.getIniSettings();
    ini.version = 3000;
    // Differs from the default, so the comparison with fresh settings below shows a real reset.
    ini.masterServerAddressList = "IP:127.0.0.1:1";

    migrateAfterUpdate(settings, true);

    EXPECT_EQ(ini.masterServerAddressList, IniSettings().masterServerAddressList);
    EXPECT_EQ(ini.pluginBindings[0].script, "draw_arcs.lua");
    EXPECT_FALSE(std::filesystem::exists(path("music/game.ogg")));
}

} // namespace
