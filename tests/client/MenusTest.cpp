// The menus of a client game without a window: the robots each robot-menu
// choice asks for, the volume steps and display-mode cycle of the options,
// values written back into the INI file, the level list's type-to-select,
// the host menu's settings and START HOSTING on a fixture folder and on an
// empty one, the main menu's place, the name entry's credentials, and the
// high-score groups.
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/HelpItemManager.h"
#include "client/HighScoresUserInterface.h"
#include "client/HostMenuUserInterface.h"
#include "client/LevelMenuUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/PlayerMenuUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "core/ScreenInfo.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "media/Joystick.h"
#include "media/VideoSystem.h"
#include "server/Hosting.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Gives each test a windowless client game whose settings sit on an INI file in the test's own
// folder, so that a test can drive a menu with key codes and then look at the settings in memory,
// the file on disk or the current screen. The game and a hosted server are also reachable through
// globals, which the fixture fills and empties itself.
class Menus : public IniTestFolder
{
  protected:
    // The base class goes first, because path() is used right after it. Then each object is built
    // on the one before: the settings on the INI file, the game on the settings.
    void SetUp() override
    {
        IniTestFolder::SetUp();
        ini = std::make_unique<CIniFile>(path("vantrel.ini"));
        settings = std::make_shared<GameSettings>(*ini);
        // The loopback address with port 0 leaves the choice of a free port to the system, so that
        // a test that hosts does not collide with another process.
        settings->readCmdLineParams({"-hostaddr", "IP:127.0.0.1:0"});
        settings->onFinishedLoading();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        gClientGames.push_back(game.get());
        // With the introduction pending, activating a menu would land on the splash screen, and
        // the keys of a test would go there instead of to its menu.
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    }

    // Takes things down against the order of use: a hosted server first, then the game, then the
    // settings. In tests that hosted nothing the server pointer is null, and deleting null does
    // nothing. The list of client games holds plain pointers, so it is emptied before the game it
    // points to is destroyed.
    void TearDown() override
    {
        delete static_cast<ServerGame *>(gServerGame);
        gServerGame = nullptr;
        gClientGames.clear();
        game.reset();
        settings.reset();
        IniTestFolder::TearDown();
    }

    UIManager &manager() { return *game->getUIManager(); }

    // Makes the menu current and returns the manager's own object for it. Opening the same menu
    // again yields the same object, so a pointer from an earlier call stays usable, as the robot
    // options test relies on.
    template <class Menu> Menu *open()
    {
        manager().activate<Menu>();
        return manager().getScreen<Menu>();
    }

    // The INI file as written, read back.
    std::string savedValue(const std::string &section, const std::string &key) const
    {
        CIniFile saved(ini->getPath());
        saved.readFile();
        return saved.getValue(section, key, "<none>");
    }

    std::unique_ptr<CIniFile> ini;
    std::shared_ptr<GameSettings> settings;
    std::unique_ptr<ClientGame> game;
};

// ---- robots ----

struct TeamCase
{
    std::vector<std::pair<S32, S32>> teams; // humans, robots
    // Expected result of countRobotsToAdd() for these teams.
    U32 more;
    // Expected result of countRobotsToKick() for the same teams, which are not changed between the
    // two calls.
    U32 fewer;
};

class RobotCounts : public ::testing::TestWithParam<TeamCase>
{
};

TEST_P(RobotCounts, MoreEvensTheTeamsAndFewerTakesTheExcess)
{
    auto settings = std::make_shared<GameSettings>();
    ClientGame game(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    const TeamCase &c = GetParam();
    for (size_t t = 0; t < c.teams.size(); t++)
    {
        game.addTeam(new Team());
        // Humans are created first and robots after them: for {1, 2} player 0 is human and players
        // 1 and 2 are robots. The names stay distinct while a team has at most ten players, since
        // team t starts at number t * 10.
        for (S32 i = 0; i < c.teams[t].first + c.teams[t].second; i++)
        {
            const bool robot = i >= c.teams[t].first;
            auto *info = new RemoteClientInfo(&game, StringTableEntry(("p" + std::to_string(t * 10 + size_t(i))).c_str()),
                                              false, 0, 0, 0, robot, RoleNone, false, false);
            info->setTeamIndex(S32(t));
            game.addToClientList(info);
        }
    }
    EXPECT_EQ(countRobotsToAdd(game), c.more);
    EXPECT_EQ(countRobotsToKick(game), c.fewer);
}

// In the fifth case the teams have 4, 1 and 2 players. Filling the others up to 4 takes 3 + 2 = 5
// robots. The largest team is 3 above the smallest but has a single robot, so just 1 can go. In
// the third case the sizes are 3 and 1: two more even them out, and so does removing the larger
// team's two robots.
INSTANTIATE_TEST_SUITE_P(Menus, RobotCounts,
                         ::testing::Values(TeamCase{{{3, 0}, {1, 0}}, 2, 0},       // two to even out
                                           TeamCase{{{2, 0}, {2, 0}}, 2, 0},       // one per team
                                           TeamCase{{{1, 2}, {1, 0}}, 2, 2},       // the larger team's two
                                           TeamCase{{{1, 1}, {1, 1}}, 2, 2},       // even: one per team
                                           TeamCase{{{3, 1}, {1, 0}, {2, 0}}, 5, 1}, // only its robot
                                           TeamCase{{}, 0, 0}));

// ---- options ----

TEST(OptionValues, VolumesShowAsTheirStepAndTheModesCycle)
{
    // A volume from 0 to 1 is shown as a step from 0 to 10, rounded to the nearest: 0.25 is 2.5
    // steps and shows as 3. A volume of 5 is held at step 10. The optionToVolume(7) entry checks
    // that a step survives the way there and back.
    const std::pair<F32, S32> volumes[] = {{0, 0}, {0.7f, 7}, {optionToVolume(7), 7}, {0.25f, 3}, {1, 10}, {5, 10}};
    for (const auto &[volume, option] : volumes)
        EXPECT_EQ(volumeToOption(volume), option) << volume;

    struct ModeCase
    {
        DisplayMode cur, prev;
        bool editor;
        DisplayMode next;
    };
    // Without the editor flag the modes go round: windowed, stretched, unstretched, windowed. With
    // it, full screen goes to windowed and windowed goes back to the previous mode. In the last
    // row the previous mode is windowed as well, so stretched full screen is taken; otherwise the
    // key would change nothing.
    const ModeCase modes[] = {
        {DISPLAY_MODE_WINDOWED, DISPLAY_MODE_UNKNOWN, false, DISPLAY_MODE_FULL_SCREEN_STRETCHED},
        {DISPLAY_MODE_FULL_SCREEN_STRETCHED, DISPLAY_MODE_WINDOWED, false, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED},
        {DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, DISPLAY_MODE_WINDOWED, false, DISPLAY_MODE_WINDOWED},
        {DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, DISPLAY_MODE_WINDOWED, true, DISPLAY_MODE_WINDOWED},
        {DISPLAY_MODE_WINDOWED, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, true, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED},
        {DISPLAY_MODE_WINDOWED, DISPLAY_MODE_WINDOWED, true, DISPLAY_MODE_FULL_SCREEN_STRETCHED},
    };
    for (const ModeCase &m : modes)
        EXPECT_EQ(nextDisplayMode(m.cur, m.prev, m.editor), m.next) << m.cur << " " << m.prev << " " << m.editor;
}

TEST_F(Menus, SoundAndLoginOptionsReachTheIniFileOnEsc)
{
    // A volume between two steps: it shows as 3, and four presses to the right make it 7. Leaving
    // the menu then stores 0.7, counted from the step shown and not from 0.25.
    settings->getIniSettings().effectsVolume = 0.25f;
    auto *sound = open<SoundOptionsMenuUserInterface>();
    // The cast is unchecked, so the effects volume has to remain the first item of this menu and a
    // ToggleMenuItem.
    auto *sfx = static_cast<ToggleMenuItem *>(sound->getMenuItem(0));
    EXPECT_EQ(sfx->getValue(), "3");
    for (int i = 0; i < 4; i++)
        sound->onKeyDown(KEY_RIGHT);
    EXPECT_EQ(sfx->getValue(), "7");
    sound->onKeyDown(KEY_ESCAPE);
    EXPECT_FLOAT_EQ(settings->getIniSettings().effectsVolume, 0.7f);
    EXPECT_EQ(savedValue("Sounds", "EffectsVolume"), "7"); // the file keeps tenths

    // Saved credentials with automatic login on, so that there is something to erase when the
    // option is switched off.
    settings->setLoginCredentials("Tester", "secret", true);
    settings->setAutoLogin(true);
    auto *options = open<OptionsMenuUserInterface>();
    EXPECT_EQ(options->getMenuItem(3)->getValue(), "Yes");
    // Three steps down lead from the first item to item 3, the one whose value is checked before
    // and after.
    options->onKeyDown(KEY_DOWN);
    options->onKeyDown(KEY_DOWN);
    options->onKeyDown(KEY_DOWN);
    options->onKeyDown(KEY_RIGHT);
    EXPECT_EQ(options->getMenuItem(3)->getValue(), "No");
    options->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(savedValue("Settings", "Nickname"), "");
    EXPECT_EQ(savedValue("Settings", "Password"), "");
    EXPECT_TRUE(settings->isNicknameUnset());
}

// ---- in-game help ----

TEST_F(Menus, AFreshIniShowsTheWelcomeAndTheHelpOptionsSwitchItAndResetTheSeenList)
{
    // Activating the play screen is what brings up the welcome item, so this has to come before
    // the help options are opened.
    manager().activate<GameUserInterface>();
    UI::HelpItemManager &help = game->getGameUserInterface()->getHelpItemManager();
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{UI::WelcomeHelpItem});

    auto *options = open<InGameHelpOptionsUserInterface>();
    options->onKeyDown(KEY_RIGHT);
    options->onKeyDown(KEY_ESCAPE);
    EXPECT_FALSE(help.isShowingInGameHelp());
    EXPECT_EQ(savedValue("Settings", "ShowInGameHelp"), "No");
    // The list has one letter for each help item, in the items' order. The welcome is the first,
    // and having been shown it is the one Y, followed by an N for each of the others.
    EXPECT_EQ(savedValue("Settings", "HelpItemsAlreadySeenList"), "Y" + std::string(UI::HelpItemCount - 1, 'N'));

    // The reopened menu starts on its first item again, so one step down reaches the reset.
    options = open<InGameHelpOptionsUserInterface>();
    options->onKeyDown(KEY_DOWN);
    options->onKeyDown(KEY_ENTER);
    EXPECT_FALSE(help.isSeen(UI::WelcomeHelpItem));
    EXPECT_EQ(settings->getIniSettings().settings.getStrVal("HelpItemsAlreadySeenList"),
              std::string(UI::HelpItemCount, 'N'));
}

TEST_F(Menus, MoreRobotsTakesTheRobotSuggestionOffTheHelpQueue)
{
    manager().activate<GameUserInterface>();
    UI::HelpItemManager &help = game->getGameUserInterface()->getHelpItemManager();
    // Checked first, because the later check that the item is off the queue would also pass if it
    // had never been queued.
    ASSERT_TRUE(help.isQueued(UI::AddBotsHelpItem));
    open<RobotsMenuUserInterface>()->onKeyDown(KEY_ENTER);
    EXPECT_FALSE(help.isQueued(UI::AddBotsHelpItem));
    EXPECT_TRUE(help.isSeen(UI::AddBotsHelpItem));
}

TEST_F(Menus, AChosenJoystickThatIsGoneFallsBackToTheKeyboard)
{
    auto *input = open<InputOptionsMenuUserInterface>();
    auto *primary = static_cast<ToggleMenuItem *>(input->getMenuItem(0));
    // One entry for the keyboard and one for each joystick detected.
    ASSERT_EQ(primary->getOptions().size(), Joystick::getDetectedNames().size() + 1);
    // As if "JOYSTICK 2" had been chosen on a list made before it was unplugged.
    primary->setOptions({"KEYBOARD", "JOYSTICK 1", "JOYSTICK 2"});
    primary->setIndex(2);
    input->onPrimaryInputChanged(2);
    // The fallback can be checked just where fewer than two joysticks are attached. On a machine
    // with two, "JOYSTICK 2" is a valid choice and stays.
    if (Joystick::getDetectedNames().size() < 2)
    {
        EXPECT_EQ(primary->getValue(), "KEYBOARD");
        EXPECT_EQ(settings->getInputMode(), INPUT_MODE_KEYBOARD);
    }
    // Whichever way the choice went, the outdated list has been replaced by the present one.
    EXPECT_EQ(primary->getOptions(), getInputOptions());
    input->onKeyDown(KEY_ESCAPE);
}

TEST_F(Menus, RobotOptionsHoldTheMinimumWithinItsBounds)
{
    auto *robots = open<RobotOptionsMenuUserInterface>();
    robots->onKeyDown(KEY_DOWN);
    // The presses have to outnumber the steps between the two bounds, so that the surplus ones
    // show the value stopping at the bound. A range wider than 40 steps would need more presses
    // here and below.
    for (int i = 0; i < 40; i++)
        robots->onKeyDown(KEY_LEFT);
    robots->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(settings->getIniSettings().minBalancedPlayers, MinBalancedPlayersLow);
    // This reopens the object that robots already points to, so the presses below act on the open
    // menu.
    open<RobotOptionsMenuUserInterface>()->onKeyDown(KEY_DOWN);
    for (int i = 0; i < 40; i++)
        robots->onKeyDown(KEY_RIGHT);
    robots->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(settings->getIniSettings().minBalancedPlayers, MinBalancedPlayersHigh);
}

// ---- type-to-select ----

TEST_F(Menus, TypedLettersSelectByNameAndAreForgottenAfterASecond)
{
    // The level list is not activated: the test fills it by hand and sends the keys straight to
    // it. The last name, in lower case and with a percent sign, checks that matching ignores case
    // and that the text is taken literally.
    auto *levels = manager().getScreen<LevelMenuSelectUserInterface>();
    for (const char *name : {"Alpha", "Arena", "Atlas", "Bravo", "Canyon", "Castle", "cave%s"})
        levels->addMenuItem(new MenuItem(0, name, nullptr, ""));
    const auto press = [&](InputCode code) { return levels->onKeyDown(code); };
    const auto selected = [&] { return levels->getMenuItem(levels->getSelectedIndex())->getLabel(); };

    // The letters add up to one search text: "CA" fits Canyon first, and with S it becomes "CAS",
    // which leaves Castle.
    press(KEY_C);
    press(KEY_A);
    EXPECT_EQ(selected(), "Canyon");
    press(KEY_S);
    EXPECT_EQ(selected(), "Castle");
    // The pointer goes to the middle of the selected row, so that it stays on it.
    const S32 rowHeight = levels->getTextSize(MenuItemSizeNormal) + levels->getGap(MenuItemSizeNormal);
    // Castle is item 5, so the pointer belongs five and a half rows below the top of the list.
    EXPECT_EQ(VideoSystem::getScreenInfo().getMousePos().y,
              F32(levels->getYStart() + levels->getSelectedIndex() * rowHeight + rowHeight / 2));
    // Idle time equal to the whole limit is enough to drop the text, so the next letter starts
    // afresh instead of making "CASC".
    levels->idle(LevelSearchMs);
    EXPECT_EQ(levels->getSearchText(), "");
    press(KEY_C); // a new search, from the next item on
    EXPECT_EQ(selected(), "cave%s");

    levels->idle(LevelSearchMs);
    // No idle time passes between these presses, so the second A makes "AA". Nothing begins with
    // that, so the text falls back to "A" and the selection moves to the next match. The first
    // press wraps from the last item to Alpha, and the fourth wraps from Atlas.
    const char *steps[] = {"Alpha", "Arena", "Atlas", "Alpha"};
    for (const char *expected : steps)
    {
        press(KEY_A);
        EXPECT_EQ(selected(), expected);
    }
    EXPECT_EQ(levels->getSearchText(), "A"); // no item begins "aa"

    press(KEY_DOWN); // not a search key: the menu's navigation
    EXPECT_EQ(selected(), "Arena");
    press(KEY_Z); // nothing begins with it: the selection stays
    EXPECT_EQ(selected(), "Arena");

    levels->clearMenuItems();
    EXPECT_TRUE(press(KEY_B)); // an empty list takes the letter and changes nothing
}

// ---- host menu ----

TEST_F(Menus, TheHostMenuSavesItsFieldsAndHostsTheFolderOrShowsTheError)
{
    settings->setHostName("", true);
    // The main menu is activated first so that the host menu has a screen beneath it to return to
    // on Esc.
    manager().activate<MainMenuUserInterface>();
    manager().activate<HostMenuUserInterface>();
    auto *host = manager().getScreen<HostMenuUserInterface>();
    host->onKeyDown(KEY_N); // to SERVER NAME:
    // 45 characters are more than the limit allows; the surplus is dropped while typing, and the
    // saved name is exactly HostNameLengthLimit long.
    for (char c : std::string(45, 'x'))
        host->onTextInput(c);
    host->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(settings->getIniSettings().serverName, std::string(HostNameLengthLimit, 'x'));
    EXPECT_EQ(savedValue("Host", "ServerName"), std::string(HostNameLengthLimit, 'x'));
    EXPECT_EQ(settings->getHostDescr(), ""); // not the "<Empty>" shown for it

    // An empty folder: the hosting error, no server.
    makeFolder("empty");
    GameSettings::getFolderManager()->setLevelDir(path("empty"));
    // H is the shortcut of START HOSTING, which reads the level folder set just before.
    open<HostMenuUserInterface>()->onKeyDown(KEY_H);
    EXPECT_EQ(gServerGame, nullptr);
    auto *box = dynamic_cast<ErrorMessageUserInterface *>(manager().getCurrentScreen());
    ASSERT_NE(box, nullptr);
    manager().returnToPreviousScreen();

    makeFolder("levels");
    // The level names differ from the file names, so the progress lines checked at the end prove
    // that the names were read from inside the files.
    writeText("levels/one.level", "LevelFormat 2\nGameType 10 8\nLevelName First One\nTeam Blue 0 0 1\n");
    writeText("levels/two.level", "LevelFormat 2\nGameType 10 8\nLevelName Second\nTeam Blue 0 0 1\n");
    GameSettings::getFolderManager()->setLevelDir(path("levels"));
    host->onKeyDown(KEY_H);
    ASSERT_NE(gServerGame, nullptr);
    EXPECT_EQ(gServerGame->getGame().getSettings()->getHostName(), std::string(HostNameLengthLimit, 'x'));
    // What the main loop does while the levels load.
    while (gServerGame->getHostingPhase() == LoadingLevels)
    {
        const std::string name = gServerGame->loadNextLevelInfo();
        if (!name.empty()) game->serverLoadedLevel(name);
    }
    std::vector<std::string> lines;
    for (const auto &line : game->getGameUserInterface()->getLoadedLevelList().getLines())
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Loaded level First One...", "Loaded level Second..."}));
}

// ---- main menu ----

TEST_F(Menus, TheMainMenuSitsLowerAndKeepsItsRowsUnderAMessageBox)
{
    auto *mainMenu = open<MainMenuUserInterface>();
    const S32 rowHeight = mainMenu->getTextSize(MenuItemSizeNormal) + mainMenu->getGap(MenuItemSizeNormal);
    const S32 y = mainMenu->getYStart();
    // The rows are centred on the 600 units of the canvas height and then moved 40 down.
    EXPECT_EQ(y, (600 - mainMenu->getMenuItemCount() * rowHeight) / 2 + 40);
    // The box draws the menu beneath it where the menu was.
    mainMenu->setNeedToUpgrade(true);
    ASSERT_EQ(manager().getCurrentScreen(), manager().getErrorMessageUserInterface());
    EXPECT_EQ(mainMenu->getYStart(), y);
}

// ---- name entry ----

TEST_F(Menus, NameEntryHandsOnTheDefaultNameOrTheTypedOne)
{
    // Without a remembered name the field has nothing typed in it, and its value for writing is
    // then the default name.
    settings->getIniSettings().settings.setVal<std::string>("LastName", "");
    auto *entry = open<NameEntryUserInterface>();
    ASSERT_EQ(entry->getMenuItemCount(), 4);
    EXPECT_EQ(entry->getMenuItem(1)->getValueForWritingToLevelFile(), settings->getIniSettings().defaultName);
    // Entering a name is what makes the game ready for the master; the same check turns true after
    // PLAY below.
    EXPECT_EQ(game->isReadyToConnectToMaster(), false);

    // No double quote, no leading space.
    entry->onKeyDown(KEY_DOWN);
    for (char c : std::string(" Te\"ster"))
        entry->onTextInput(c);
    EXPECT_EQ(entry->getMenuItem(1)->getValue(), "Tester");
    // Typing took place in item 1, so the selection has to go back up to PLAY before Enter.
    entry->onKeyDown(KEY_UP);
    entry->onKeyDown(KEY_ENTER);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<MainMenuUserInterface>());
    EXPECT_EQ(settings->getPlayerName(), "Tester");
    EXPECT_EQ(game->getLocalClientInfo()->getName(), StringTableEntry("Tester"));
    EXPECT_TRUE(game->isReadyToConnectToMaster());

    // A bad login brings it back with its reason; PLAY goes back beneath.
    game->onMasterConnectionEnded(TNL::NetConnection::CodeBadLogin, "", false);
    EXPECT_EQ(entry->getReactivationReason(), TNL::NetConnection::CodeBadLogin);
}

// ---- high scores ----

TEST(ScoreGroups, EachGroupTakesItsSliceAndShortListsAreNotReadPast)
{
    // Twelve names for three groups make four each. Group 2 starts at 2 * 4 = 8, so it holds n8 to
    // n11 with the scores 100 - 8 = 92 down to 89.
    const std::vector<std::string> three = {"A", "B", "C"};
    std::vector<std::string> names, scores;
    for (int i = 0; i < 12; i++)
    {
        names.push_back("n" + std::to_string(i));
        scores.push_back(std::to_string(100 - i));
    }
    std::vector<ScoreGroup> groups = makeScoreGroups(three, names, scores);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2].groupName, "C");
    EXPECT_EQ(groups[2].names, (std::vector<std::string>{"n8", "n9", "n10", "n11"}));
    EXPECT_EQ(groups[2].scores, (std::vector<std::string>{"92", "91", "90", "89"}));

    // Five names for two groups: two each, the fifth dropped; scores short.
    groups = makeScoreGroups({"A", "B"}, {"a", "b", "c", "d", "e"}, {"1", "2", "3"});
    // The second group's slice is items 2 and 3. There are names for both, but the scores end at
    // item 2, so the group gets one score for its two names and callers cannot count on equal
    // lengths.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].names, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(groups[1].scores, (std::vector<std::string>{"3"}));
    // With no groups there is nothing to divide the names among, and the result is empty. A group
    // without names, in the next check, is still returned, with an empty list.
    EXPECT_TRUE(makeScoreGroups({}, {"a"}, {"1"}).empty());
    EXPECT_EQ(makeScoreGroups({"A"}, {}, {})[0].names.size(), 0u);
}

} // namespace
