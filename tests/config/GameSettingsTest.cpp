/*
 * Checks what GameSettings reports once the command line, the INI file and the built-in defaults
 * have been merged. The table tests write an INI file, read the arguments, resolve the folders,
 * load the file and then query the settings, always in that order. The remaining tests call
 * setters directly and tell apart three places a value can live: the running session, the INI
 * settings in memory and the file on disk. To see the third, they open the same path with a second
 * CIniFile. The joystick index and the folder manager are shared by the whole process, so tests
 * that depend on them set them up anew.
 */
#include "config/GameSettings.h"
#include "CaseTitles.h"
#include "IniTestFiles.h"
#include "config/FolderManager.h"
#include "config/MainIniFile.h"
#include "core/FileUtils.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::S32;
using Names = std::vector<std::string>;

namespace
{

// Command line, INI text, and what the merged settings must show.
struct MergeCase
{
    const char *title;
    Names args;
    // Not owned by the row, so the text has to live as long as the table. Literals do; built text
    // needs an object of its own.
    const char *ini;
    // Gets the settings after everything is loaded. It may change them, since each row has its
    // own.
    std::function<void(GameSettings &)> check;
};

void PrintTo(const MergeCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// MergeCases keeps a pointer into this string. It must stay above that table, because objects in
// one file are built in order, and must not be modified.
const std::string LongServerNameIni = "[Host]\nServerName=" + std::string(20000, 'n') + "\n";

// A value that cannot be used counts as not given, and the next source is asked. "-maxplayers 0"
// and "-maxplayers many" both fall through to the INI count, while 0 or -3 in the INI ends at 127,
// which is also the upper limit for 200. When an option is repeated, the first value counts.
const MergeCase MergeCases[] = {
    {"max players from the INI, capped",
     {},
     "[Host]\nMaxPlayers=200\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 127u); }},
    {"max players from the INI",
     {"-maxplayers", "0"},
     "[Host]\nMaxPlayers=50\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 50u); }},
    {"max players from the command line",
     {"-maxplayers", "64"},
     "[Host]\nMaxPlayers=50\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 64u); }},
    {"max players negative",
     {},
     "[Host]\nMaxPlayers=-3\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 127u); }},
    {"max players zero in the INI: no server for nobody",
     {},
     "[Host]\nMaxPlayers=0\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 127u); }},
    {"max players no number",
     {"-maxplayers", "many"},
     "[Host]\nMaxPlayers=40\n",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 40u); }},
    {"max players first of two",
     {"-maxplayers", "10", "-maxplayers", "20"},
     "",
     [](GameSettings &s) { EXPECT_EQ(s.getMaxPlayers(), 10u); }},
    {"host address default",
     {},
     "[Host]\nServerAddress=\n",
     [](GameSettings &s) { EXPECT_EQ(s.getHostAddress(), "IP:Any:28000"); }},
    {"host address from the INI",
     {},
     "[Host]\nServerAddress=IP:Any:28100\n",
     [](GameSettings &s) { EXPECT_EQ(s.getHostAddress(), "IP:Any:28100"); }},
    {"host address from the command line",
     {"-hostaddr", "IP:127.0.0.1:5500"},
     "[Host]\nServerAddress=IP:Any:1\n",
     [](GameSettings &s) { EXPECT_EQ(s.getHostAddress(), "IP:127.0.0.1:5500"); }},
    {"lag and stutter capped",
     {"-lag", "5000", "-stutter", "5000", "-loss", "0.25"},
     "",
     [](GameSettings &s)
     {
         // Both 5000s are cut to 1000 milliseconds; the loss is a fraction and passes through
         // unchanged.
         EXPECT_EQ(s.getSimulatedLag(), 1000u);
         EXPECT_EQ(s.getSimulatedStutter(), 1000u);
         EXPECT_FLOAT_EQ(s.getSimulatedLoss(), 0.25f);
     }},
    {"no lag option",
     {},
     "",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getSimulatedLag(), 0u);
         EXPECT_EQ(s.getSimulatedStutter(), 0u);
         EXPECT_EQ(s.getSimulatedLoss(), 0.0f);
     }},
    {"lag no number",
     {"-lag", "slow", "-loss", "x"},
     "",
     [](GameSettings &s)
     {
         // Text that is no number reads as 0, so a mistyped option simulates nothing.
         EXPECT_EQ(s.getSimulatedLag(), 0u);
         EXPECT_EQ(s.getSimulatedLoss(), 0.0f);
     }},
    {"passwords from the command line",
     {"-serverpassword", "s", "-ownerpassword", "o", "-adminpassword", "a", "-levelchangepassword", "l"},
     "[Host]\nServerPassword=S\nOwnerPassword=O\nAdminPassword=A\nLevelChangePassword=L\n",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getServerPassword(), "s");
         EXPECT_EQ(s.getOwnerPassword(), "o");
         EXPECT_EQ(s.getAdminPassword(), "a");
         EXPECT_EQ(s.getLevelChangePassword(), "l");
     }},
    {"passwords from the INI",
     {"-serverpassword", ""},
     "[Host]\nServerPassword=S\nOwnerPassword=O\nAdminPassword=A\nLevelChangePassword=L\n",
     [](GameSettings &s)
     {
         // An empty password on the command line counts as none, so the INI value S applies just
         // as it does for the three options not given.
         EXPECT_EQ(s.getServerPassword(), "S");
         EXPECT_EQ(s.getOwnerPassword(), "O");
         EXPECT_EQ(s.getAdminPassword(), "A");
         EXPECT_EQ(s.getLevelChangePassword(), "L");
     }},
    {"no-password flags win",
     {"-adminpassword", "a", "-noadminpassword", "-nolevelchangepassword"},
     "[Host]\nAdminPassword=A\nLevelChangePassword=L\n",
     [](GameSettings &s)
     {
         // The flags beat both sources: neither "a" from the command line nor A from the INI gets
         // through. An empty password from the other options could not do this, as it would fall
         // back to the INI.
         EXPECT_EQ(s.getAdminPassword(), "");
         EXPECT_EQ(s.getLevelChangePassword(), "");
     }},
    {"host name and description",
     {"-hostname", "Cmd host"},
     "[Host]\nServerName=Ini host\nServerDescription=Fun\n",
     [](GameSettings &s)
     {
         // Name and description are settled separately, so one can come from the command line and
         // the other from the INI.
         EXPECT_EQ(s.getHostName(), "Cmd host");
         EXPECT_EQ(s.getHostDescr(), "Fun");
     }},
    {"host name and description longer than a query carries",
     {"-hostdescr", std::string(20000, 'd')},
     LongServerNameIni.c_str(),
     [](GameSettings &s)
     {
         // Both are cut to 255 characters, whichever source they come from: the name here is from
         // the INI, the description from the command line.
         EXPECT_EQ(s.getHostName(), std::string(255, 'n'));
         EXPECT_EQ(s.getHostDescr(), std::string(255, 'd'));
         // The file keeps what its owner wrote.
         EXPECT_EQ(s.getIniSettings().serverName, std::string(20000, 'n'));
     }},
    {"host name default",
     {},
     "",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getHostName(), "Vantrel host");
         EXPECT_EQ(s.getHostDescr(), "");
     }},
    {"player name from the command line",
     {"-name", "Cmd", "-password", "pw"},
     "[Settings]\nNickname=Nick\nLastName=Last\nPassword=P\n",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getPlayerName(), "Cmd");
         EXPECT_EQ(s.getPlayerPassword(), "pw");
         EXPECT_TRUE(s.isPlayerNameSpecifiedOnCmdLine());
         // This looks at the nickname in the INI, not at the name in use, so it is false because
         // of Nick and not because of "-name".
         EXPECT_FALSE(s.isNicknameUnset());
     }},
    {"player name from the nickname",
     {},
     "[Settings]\nNickname=Nick\nLastName=Last\nLastPassword=LP\n",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getPlayerName(), "Nick");
         // No Password is set in this row, so the one saved as LastPassword takes its place.
         EXPECT_EQ(s.getPlayerPassword(), "LP");
         EXPECT_FALSE(s.isPlayerNameSpecifiedOnCmdLine());
     }},
    {"player name from the last name",
     {"-name", ""},
     "[Settings]\nLastName=Last\n",
     [](GameSettings &s)
     {
         // An empty "-name" counts as not given, and with no nickname either the search ends at
         // the last name used. The two checks below confirm both steps.
         EXPECT_EQ(s.getPlayerName(), "Last");
         EXPECT_TRUE(s.isNicknameUnset());
         EXPECT_FALSE(s.isPlayerNameSpecifiedOnCmdLine());
     }},
    {"player name default", {}, "", [](GameSettings &s) { EXPECT_EQ(s.getPlayerName(), "ChumpChange"); }},
    {"master list from the command line",
     {"-master", "IP:1.1.1.1:25955, IP:2.2.2.2:25955"},
     "[Settings]\nMasterServerAddressList=IP:9.9.9.9:1\n",
     [](GameSettings &s)
     {
         // The option holds one string, which is split at the commas and freed of spaces around
         // each address.
         EXPECT_EQ(s.getMasterServerList(), (Names{"IP:1.1.1.1:25955", "IP:2.2.2.2:25955"}));
         s.saveMasterAddressListInIni();
         // Saving leaves the INI list alone when the addresses came from the command line, so an
         // address tried for one run does not replace the stored ones.
         EXPECT_EQ(s.getIniSettings().masterServerAddressList, "IP:9.9.9.9:1");
     }},
    {"master list from the INI",
     {},
     "[Settings]\nMasterServerAddressList= a:1 ,b:2\n",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getMasterServerList(), (Names{"a:1", "b:2"}));
         s.saveMasterAddressListInIni();
         // From the INI, the list is written back in tidy form: " a:1 ,b:2" becomes "a:1,b:2".
         EXPECT_EQ(s.getIniSettings().masterServerAddressList, "a:1,b:2");
     }},
    {"master list without addresses",
     {},
     "[Settings]\nMasterServerAddressList=,\n",
     [](GameSettings &s) { EXPECT_TRUE(s.getMasterServerList().empty()); }},
    {"window wins over fullscreen",
     {"-fullscreen", "-window"},
     "[Settings]\nWindowMode=Fullscreen\n",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getCmdLineDisplayMode(), DISPLAY_MODE_WINDOWED);
         // The mode from the command line ends up in the INI settings themselves, so code that
         // reads WindowMode there sees the override without asking for the option.
         EXPECT_EQ(s.getIniSettings().settings.getVal<DisplayMode>("WindowMode"), DISPLAY_MODE_WINDOWED);
     }},
    {"fullscreen stretch",
     {"-fullscreen-stretch"},
     "",
     [](GameSettings &s)
     {
         EXPECT_EQ(s.getIniSettings().settings.getVal<DisplayMode>("WindowMode"),
                   DISPLAY_MODE_FULL_SCREEN_STRETCHED);
     }},
    {"no display option keeps the INI mode",
     {},
     "[Settings]\nWindowMode=Fullscreen\n",
     [](GameSettings &s)
     {
         // The unknown mode stands for no display option given, and it must not overwrite what the
         // INI says. "Fullscreen" there means the unstretched kind.
         EXPECT_EQ(s.getCmdLineDisplayMode(), DISPLAY_MODE_UNKNOWN);
         EXPECT_EQ(s.getIniSettings().settings.getVal<DisplayMode>("WindowMode"),
                   DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
     }},
    {"window position and width",
     {"-winpos", "30", "40", "-winwidth", "400"},
     "[Settings]\nWindowXPos=5\n",
     [](GameSettings &s)
     {
         // The option replaces the 5 from the INI and sets both coordinates.
         EXPECT_EQ(s.getIniSettings().windowXPos, 30);
         EXPECT_EQ(s.getIniSettings().windowYPos, 40);
         // A width of 400 gives 0.5, which puts a scale of 1 at 800. By that rule the 80 of the
         // next row would give 0.1, so the 0.15 expected there is a lower limit.
         EXPECT_FLOAT_EQ(s.getIniSettings().windowScalingFactor, 0.5f);
     }},
    {"narrow window",
     {"-winwidth", "80"},
     "",
     [](GameSettings &s) { EXPECT_FLOAT_EQ(s.getIniSettings().windowScalingFactor, 0.15f); }},
    {"window width no number",
     {"-winwidth", "wide"},
     "[Settings]\nWindowScalingFactor=2\n",
     [](GameSettings &s) { EXPECT_FLOAT_EQ(s.getIniSettings().windowScalingFactor, 2.0f); }},
    {"usestick",
     {"-usestick", "2"},
     "",
     [](GameSettings &) { EXPECT_EQ(InputCodeManager::getSelectedJoystickIndex(), 1); }},
    {"usestick zero",
     {"-usestick", "0"},
     "",
     [](GameSettings &) { EXPECT_EQ(InputCodeManager::getSelectedJoystickIndex(), 0); }},
    {"flags",
     {"-dedicated", "-forceupdate"},
     "",
     [](GameSettings &s)
     {
         EXPECT_TRUE(s.isDedicatedServer());
         EXPECT_TRUE(s.isForceUpdate());
     }},
    {"no flags",
     {},
     "",
     [](GameSettings &s)
     {
         EXPECT_FALSE(s.isDedicatedServer());
         EXPECT_FALSE(s.isForceUpdate());
     }},
    {"nomusic",
     {"-nomusic"},
     "[Sounds]\nMusicVolume=8\n",
     [](GameSettings &s) { EXPECT_EQ(s.getIniSettings().getMusicVolume(), 0.0f); }},
    {"level dir sources",
     {"-leveldir", "cmdlevels"},
     "[Host]\nLevelDir=inilevels\n",
     [](GameSettings &s)
     {
         // Naming a source reads that source alone, without any fallback, so both values remain
         // available side by side.
         EXPECT_EQ(s.getLevelDir(SETTING_SOURCE_CMD_LINE), "cmdlevels");
         EXPECT_EQ(s.getLevelDir(SETTING_SOURCE_INI), "inilevels");
     }},
};

// WithParamInterface adds the parameter to a fixture that is already a test class; TestWithParam
// would bring in a second test base.
class GameSettingsMergeTest : public IniTestFolder, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(GameSettingsMergeTest, CommandLineThenIniThenDefault)
{
    const MergeCase &entry = GetParam();
    // The index belongs to the process, not to the settings. Without this reset, the 1 left by the
    // "usestick" row, where stick 2 becomes index 1, would still be there for "usestick zero",
    // which expects 0.
    InputCodeManager::setSelectedJoystickIndex(0);
    writeText("vantrel.ini", entry.ini);
    CIniFile ini(path("vantrel.ini"));
    GameSettings settings(ini);

    // The arguments come first because the loaded INI settings already have to show them: a window
    // position of 30 instead of the 5 in the file, for example.
    settings.readCmdLineParams(entry.args);
    settings.resolveFolders();
    loadSettingsFromIni(ini, settings);
    entry.check(settings);
}

INSTANTIATE_TEST_SUITE_P(Table, GameSettingsMergeTest, ::testing::ValuesIn(MergeCases), CaseTitleName());

// A player count that is not one is said, with the count used instead.
struct MaxPlayersTextCase
{
    Names args;
    // A single line for the [Host] section; an empty one leaves the section without a player
    // count.
    const char *ini;
    unsigned used;
    const char *logged; // nullptr: nothing said
};

// The number is read up to the first character that does not belong to a whole number, so 1e10 and
// 1.5 give 1 and 12abc gives 12. Since that is less than was written, the message quotes the
// original text along with the count used. "+7" is a proper count and a missing entry is simply
// the default, so neither is reported. In the last row the command line decides, and the 1.5 in
// the INI goes unmentioned.
const MaxPlayersTextCase MaxPlayersTextCases[] = {
    {{}, "MaxPlayers=50", 50, nullptr},
    {{}, "MaxPlayers=+7", 7, nullptr},
    {{}, "", 127, nullptr},
    {{}, "MaxPlayers=0", 127, "MaxPlayers 0 is not a player count from 1 to 127; 127 used"},
    {{}, "MaxPlayers=-3", 127, "MaxPlayers -3 is not a player count from 1 to 127; 127 used"},
    {{}, "MaxPlayers=200", 127, "MaxPlayers 200 is not a player count from 1 to 127; 127 used"},
    {{}, "MaxPlayers=1e10", 1, "MaxPlayers 1e10 is not a player count from 1 to 127; 1 used"},
    {{}, "MaxPlayers=1.5", 1, "MaxPlayers 1.5 is not a player count from 1 to 127; 1 used"},
    {{}, "MaxPlayers=12abc", 12, "MaxPlayers 12abc is not a player count from 1 to 127; 12 used"},
    {{"-maxplayers", "2.5"}, "MaxPlayers=4", 2, "MaxPlayers 2.5 is not a player count from 1 to 127; 2 used"},
    {{"-maxplayers", "30"}, "MaxPlayers=1.5", 30, nullptr},
};

class MaxPlayersTextTest : public IniTestFolder, public ::testing::WithParamInterface<MaxPlayersTextCase>
{
};

TEST_P(MaxPlayersTextTest, ACountThatIsNoPlayerCountIsSaidWithTheOneUsed)
{
    const MaxPlayersTextCase &entry = GetParam();
    writeText("vantrel.ini", std::string("[Host]\n") + entry.ini + "\n");
    CIniFile ini(path("vantrel.ini"));
    GameSettings settings(ini);
    settings.readCmdLineParams(entry.args);
    settings.resolveFolders();
    // Set up before loading, so a message is caught whether it comes from the load or from
    // getMaxPlayers below.
    LogCapture log(TNL::LogConfigurationError);
    loadSettingsFromIni(ini, settings);
    EXPECT_EQ(settings.getMaxPlayers(), entry.used);
    std::vector<std::string> said;
    // Other configuration messages are left out, so the test does not depend on them.
    for (const std::string &line : log.lines)
        if (line.starts_with("MaxPlayers")) said.push_back(line);
    // Compares whole lists, so a message logged twice fails just like a missing one, and rows
    // without a message demand silence.
    EXPECT_EQ(said, entry.logged ? Names{entry.logged} : Names{});
}

// These rows have no title for CaseTitleName to use, so the tests are numbered by position, 0 to
// 10.
INSTANTIATE_TEST_SUITE_P(Table, MaxPlayersTextTest, ::testing::ValuesIn(MaxPlayersTextCases));

// Gives each test an INI file object of its own, on a path where no file exists until something is
// saved. The tests use that to tell whether a setter wrote to disk.
class GameSettingsTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        mIni = std::make_unique<CIniFile>(path("vantrel.ini"));
    }

    // Made in SetUp because the path is needed for it. The settings objects are locals of the test
    // bodies, so they are gone before the fixture releases this.
    std::unique_ptr<CIniFile> mIni;
};

TEST_F(GameSettingsTest, CommandLineGettersUseTheFirstValue)
{
    GameSettings settings(*mIni);
    settings.readCmdLineParams({"-maxplayers", "12", "-maxplayers", "20", "-loss", "0.5", "-window"});
    EXPECT_EQ(settings.getCmdLineParamString(MAX_PLAYERS_PARAM), "12");
    EXPECT_EQ(settings.getCmdLineParamInt(MAX_PLAYERS_PARAM), 12);
    EXPECT_FLOAT_EQ(settings.getCmdLineParamFloat(SIMULATED_LOSS), 0.5f);
    EXPECT_TRUE(settings.isCmdLineParamSpecified(WINDOW_MODE));
    EXPECT_EQ(settings.getCmdLineParamString(WINDOW_MODE), "true");
    EXPECT_FALSE(settings.isCmdLineParamSpecified(LOGIN_NAME));
    // An option that was not given reads as an empty string or 0, so isCmdLineParamSpecified is
    // the way to tell it from a real "" or 0.
    EXPECT_EQ(settings.getCmdLineParamString(LOGIN_NAME), "");
    EXPECT_EQ(settings.getCmdLineParamInt(LOGIN_NAME), 0);
}

TEST_F(GameSettingsTest, PlayerNameUpdatesReachLastNameUnlessGivenOnTheCommandLine)
{
    GameSettings settings(*mIni);
    loadSettingsFromIni(*mIni, settings);
    settings.updatePlayerName("Zed");
    EXPECT_EQ(settings.getPlayerName(), "Zed");
    EXPECT_EQ(settings.getIniSettings().settings.getStrVal("LastName"), "Zed");
    // A second object reads the file afresh, which proves that the name was written to disk and
    // not just kept in memory.
    CIniFile reread(path("vantrel.ini"));
    reread.readFile();
    EXPECT_EQ(reread.getValue("Settings", "LastName"), "Zed");

    // Built on the same INI object, so the "Zed" saved above is what LastName holds here.
    GameSettings fromCmdLine(*mIni);
    fromCmdLine.readCmdLineParams({"-name", "Cmd"});
    loadSettingsFromIni(*mIni, fromCmdLine);
    // With "-name" given, a new name applies to the session, but LastName keeps "Zed": a name
    // meant for one run does not replace the remembered one.
    fromCmdLine.updatePlayerName("Other");
    EXPECT_EQ(fromCmdLine.getPlayerName(), "Other");
    EXPECT_EQ(fromCmdLine.getIniSettings().settings.getStrVal("LastName"), "Zed");
}

TEST_F(GameSettingsTest, LoginCredentialsAndAutoLogin)
{
    GameSettings settings(*mIni);
    // With false the name is used for this session, and neither the remembered password nor the
    // file is touched.
    settings.setLoginCredentials("Ann", "secret", false);
    EXPECT_EQ(settings.getPlayerName(), "Ann");
    EXPECT_EQ(settings.getIniSettings().lastPassword, "");
    EXPECT_FALSE(fileExists(path("vantrel.ini")));

    settings.setLoginCredentials("Ann", "secret", true);
    EXPECT_EQ(settings.getIniSettings().settings.getStrVal("LastName"), "Ann");
    EXPECT_EQ(settings.getIniSettings().lastPassword, "secret");
    EXPECT_TRUE(fileExists(path("vantrel.ini")));

    // Takes no credentials of its own: it copies the current name and password into the INI
    // entries used for logging in, so setLoginCredentials has to come first. Switching it off
    // empties both entries.
    settings.setAutoLogin(true);
    EXPECT_EQ(settings.getIniSettings().nickname, "Ann");
    EXPECT_EQ(settings.getIniSettings().password, "secret");
    settings.setAutoLogin(false);
    EXPECT_EQ(settings.getIniSettings().nickname, "");
    EXPECT_EQ(settings.getIniSettings().password, "");
}

TEST_F(GameSettingsTest, SettersStoreIntoTheIniOnRequest)
{
    GameSettings settings(*mIni);
    // The last argument decides whether the value is also stored in the INI settings. With false
    // the getter returns "H" while serverName keeps its default.
    settings.setHostName("H", false);
    settings.setAdminPassword("A", true);
    settings.setHostDescr("D", true);
    EXPECT_EQ(settings.getHostName(), "H");
    EXPECT_EQ(settings.getIniSettings().serverName, "Vantrel host");
    EXPECT_EQ(settings.getAdminPassword(), "A");
    EXPECT_EQ(settings.getIniSettings().adminPassword, "A");
    EXPECT_EQ(settings.getIniSettings().serverDescription, "D");
    settings.setHostName(std::string(300, 'h'), true);
    EXPECT_EQ(settings.getHostName(), std::string(255, 'h'));
    // The cut to 255 happens before storing, unlike a long name read from the file, which stays
    // whole in the INI settings.
    EXPECT_EQ(settings.getIniSettings().serverName, std::string(255, 'h'));

    settings.setQueryServerSortColumn(3, false);
    EXPECT_EQ(settings.getQueryServerSortColumn(), 3);
    EXPECT_FALSE(settings.getQueryServerSortAscending());
    settings.setShowingInGameHelp(false);
    EXPECT_FALSE(settings.isShowingInGameHelp());
    // Covers the setters above as well: storing into the INI settings changes memory, and the file
    // is written by a separate step.
    EXPECT_FALSE(fileExists(path("vantrel.ini")));
}

TEST_F(GameSettingsTest, SavedPasswordsWriteTheFileExceptTheServerKind)
{
    GameSettings settings(*mIni);
    settings.setSavedServerPassword("IP:1.2.3.4:28000", "Srv", "join");
    EXPECT_EQ(settings.getSavedServerPassword("IP:1.2.3.4:28000", "Srv"), "join");
    // Address and server name together form the key, so the same address under another name finds
    // nothing.
    EXPECT_EQ(settings.getSavedServerPassword("IP:1.2.3.4:28000", "Other"), "");
    // A saved server password is kept in memory, while the admin password below is written to the
    // file at once.
    EXPECT_FALSE(fileExists(path("vantrel.ini")));

    settings.setSavedAdminPassword("IP:1.2.3.4:28000", "Srv", "boss");
    CIniFile reread(path("vantrel.ini"));
    reread.readFile();
    EXPECT_EQ(reread.getKeyCount("SavedAdminPasswords"), 1);

    settings.forgetAdminPassword("IP:1.2.3.4:28000", "Srv");
    // Reading again replaces what the object held before, so the count drops from 1 to 0.
    reread.readFile();
    EXPECT_EQ(reread.getKeyCount("SavedAdminPasswords"), 0);
    settings.forgetServerPassword("IP:1.2.3.4:28000", "Srv");
    EXPECT_EQ(settings.getSavedServerPassword("IP:1.2.3.4:28000", "Srv"), "");
}

// The file name is put into lower case before it is compared, but the list entry is not.
// "Cup.level" on the list therefore matches nothing, while "cup.level" skips the file Cup.level.
TEST_F(GameSettingsTest, LevelListSkipsOnlyLowerCaseEntries)
{
    makeFolder("levels");
    for (const char *name : {"b.level", "a.level", "Cup.level", "notes.txt"})
        writeText(std::string("levels/") + name, "");

    GameSettings settings(*mIni);
    // The getter returns a reference, so this assignment replaces the list inside the settings.
    settings.getLevelSkipList() = {"b.level", "Cup.level"};
    LogCapture log(TNL::ServerFilter);
    EXPECT_EQ(settings.getLevelList(path("levels")), (Names{"a.level", "Cup.level"}));
    EXPECT_TRUE(log.contains("Loader skipping level b.level listed in LevelSkipList (see INI file)"));

    // Replaces the earlier entries, so b.level is loaded again.
    settings.getLevelSkipList() = {"cup.level"};
    EXPECT_EQ(settings.getLevelList(path("levels")), (Names{"a.level", "b.level"}));
}

TEST_F(GameSettingsTest, LevelOptionNamesReachTheListUnchanged)
{
    GameSettings settings(*mIni);
    settings.readCmdLineParams({"-levels", "Arena", "b", "Cup.LEVEL"});
    settings.getLevelSkipList() = {"b.level"};
    // "b" is skipped by the entry "b.level", so a missing extension is added for the comparison.
    // The names returned stay as typed, without an extension or a change of case, and no such
    // files exist in the test folder.
    EXPECT_EQ(settings.getLevelList(), (Names{"Arena", "Cup.LEVEL"}));
}

TEST_F(GameSettingsTest, SkipListChangesAreSaved)
{
    GameSettings settings(*mIni);
    settings.addLevelToSkipList("x.level");
    EXPECT_TRUE(settings.isLevelOnSkipList("x.level"));
    // The question is answered with exact case: the name asked about is not put into lower case
    // first.
    EXPECT_FALSE(settings.isLevelOnSkipList("X.level"));
    CIniFile reread(path("vantrel.ini"));
    reread.readFile();
    EXPECT_EQ(reread.getKeyCount("LevelSkipList"), 1);

    settings.removeLevelFromSkipList("y.level"); // not there: nothing changes
    settings.removeLevelFromSkipList("x.level");
    EXPECT_FALSE(settings.isLevelOnSkipList("x.level"));
    reread.readFile();
    EXPECT_EQ(reread.getKeyCount("LevelSkipList"), 0);
}

TEST_F(GameSettingsTest, RecordsAndErrors)
{
    GameSettings settings(*mIni);
    UserSettings record;
    record.name = "Ann";
    record.levelupItemsAlreadySeen[2] = true;
    settings.addUserSettings(record);
    record.levelupItemsAlreadySeen[2] = false;
    // Adding a name that is already there does not overwrite it: the stored record comes back,
    // still with item 2 marked as seen.
    EXPECT_TRUE(settings.addUserSettings(record).levelupItemsAlreadySeen[2]); // the first stays
    // An unknown name gives a usable record with that name and nothing marked, so callers need no
    // check for a missing one.
    EXPECT_FALSE(settings.getUserSettings("Bob").levelupItemsAlreadySeen[2]);
    EXPECT_EQ(settings.getUserSettings("Bob").name, "Bob");

    settings.setLoadoutPreset("Turbo,Shield,Phaser,Mine,Burst", 2);
    EXPECT_EQ(settings.getLoadoutPreset(2), "Turbo,Shield,Phaser,Mine,Burst");
    // Setting the preset at index 2 leaves the earlier ones empty rather than shifting it to the
    // front.
    EXPECT_EQ(settings.getLoadoutPreset(0), "");

    settings.addConfigurationError("one");
    settings.addConfigurationError("two");
    EXPECT_EQ(settings.getConfigurationErrors(), (Names{"one", "two"}));
}

TEST(GameSettingsLifetimeTest, OwnsTheProcessWideFolderManager)
{
    {
        // The inner scope destroys the settings before the manager is asked for again. A pointer
        // from getFolderManager must not be kept past that point.
        GameSettings settings;
        EXPECT_NE(GameSettings::getFolderManager(), nullptr);
        EXPECT_EQ(GameSettings::getFolderManager()->getSfxDir(), "sfx");
    }
    // Deleted with the settings; the next use makes a fresh one.
    FolderManager *fresh = GameSettings::getFolderManager();
    EXPECT_NE(fresh, nullptr);
    GameSettings again; // takes it over and deletes it at the end
}

} // namespace
