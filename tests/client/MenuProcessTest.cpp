// The in-game menus of a client game joined to a real dedicated server with
// an admin password: a plain player's rows, the admin rows that the right
// password brings without reopening the menu, the level types of the
// server's list, a level chosen in the level menu switching the server, the
// player's-file indices never sent as levels, and the team-switch row a
// refused switch turns into the two waiting lines.
//
// Bounds: the server start waits at most 20 s, each awaited event 20 s.
#include "tests/server/ServerProcess.h"

#include "client/ClientGame.h"
#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/LevelMenuUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "game/gametypes/GameType.h"
#include "tests/game/support/VantrelProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 EventLimitMs = 20000;
const char *const AdminPassword = "adm";

std::string level(const char *gameType, const char *name)
{
    return std::string("LevelFormat 2\n") + gameType + " 10 8\nLevelName " + name + "\nTeam Blue 0 0 1\n";
}

std::vector<std::string> labels(const MenuUserInterface &menu)
{
    std::vector<std::string> list;
    for (S32 i = 0; i < menu.getMenuItemCount(); i++)
        list.push_back(menu.getMenuItem(i)->getLabel());
    return list;
}

class MenuProcess : public ServerProcess
{
  protected:
    void TearDown() override
    {
        game.reset();
        ServerProcess::TearDown();
    }

    bool pumpGame(const std::function<bool()> &done) { return pumpGames({game.get()}, EventLimitMs, done); }

    std::unique_ptr<ClientGame> game;
};

TEST_F(MenuProcess, RowsFollowTheRoleAndTheLevelMenuSwitchesTheServer)
{
    startServer({{"a.level", level("CTFGameType", "Alpha")},
                 {"b.level", level("SoccerGameType", "Bravo")},
                 {"c.level", level("CTFGameType", "Charlie")}},
                {"-adminpassword", AdminPassword, "-levelchangepassword", "lvl"}, "[Host]\nAllowMapUpload=Yes\n");
    auto settings = std::make_shared<GameSettings>();
    settings->setLoginCredentials("Plain", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinRemoteGame(mAddress, false);
    ASSERT_TRUE(pumpGame([&] { return game->getLocalRemoteClientInfo() != nullptr; }));

    UIManager *manager = game->getUIManager();
    manager->activate<GameMenuUserInterface>();
    auto *menu = manager->getScreen<GameMenuUserInterface>();
    EXPECT_EQ(labels(*menu), (std::vector<std::string>{"OPTIONS", "INSTRUCTIONS", "ENTER PASSWORD", "QUIT GAME"}));

    // The password screen through the row's key, typed and sent.
    menu->onKeyDown(KEY_A);
    auto *prompt = manager->getScreen<LevelChangeOrAdminPasswordEntryUserInterface>();
    ASSERT_EQ(manager->getCurrentScreen(), prompt);
    for (char c : std::string(AdminPassword))
        prompt->onTextInput(c);
    prompt->onKeyDown(KEY_ENTER);
    ASSERT_EQ(manager->getCurrentScreen(), menu);
    // Level changers get the server's level list.
    ASSERT_TRUE(pumpGame([&] {
        return labels(*menu).size() > 4 && game->getConnectionToServerGame()->getLevelList().size() == 3;
    }));
    EXPECT_EQ(labels(*menu), (std::vector<std::string>{"OPTIONS", "INSTRUCTIONS", "ROBOTS", "PLAY DIFFERENT LEVEL",
                                                       "ADD TIME (2 MINS)", "RESTART LEVEL", "KICK A PLAYER",
                                                       "ENTER PASSWORD", "QUIT GAME"}));

    // Types sorted under "All Levels", uploads last on a server that takes them.
    menu->onKeyDown(KEY_L);
    auto *types = manager->getScreen<LevelMenuUserInterface>();
    ASSERT_EQ(manager->getCurrentScreen(), types);
    EXPECT_EQ(labels(*types),
              (std::vector<std::string>{"All Levels", "Capture the Flag", "Soccer", UploadLevelsCategory}));

    types->onKeyDown(KEY_C);
    auto *levels = manager->getScreen<LevelMenuSelectUserInterface>();
    ASSERT_EQ(manager->getCurrentScreen(), levels);
    EXPECT_EQ(levels->getMenuTitle(), "CHOOSE LEVEL: [Capture the Flag]");
    EXPECT_EQ(labels(*levels), (std::vector<std::string>{"Alpha", "Charlie"}));

    // "ch" picks Charlie; Enter asks the server for it.
    levels->onKeyDown(KEY_C);
    levels->onKeyDown(KEY_H);
    EXPECT_EQ(levels->getSelectedIndex(), 1);
    levels->onKeyDown(KEY_ENTER);
    EXPECT_EQ(manager->getCurrentScreen(), game->getGameUserInterface());
    const std::string log = path("app/Vantrel/vantrel_server.log");
    EXPECT_TRUE(pumpGame([&] { return VantrelProcess::readAll(log).find("Loading Charlie") != std::string::npos; }));

    // An index with the top bit set names only a file of the player's own
    // list (none here): it is never sent as a level, so the server stays.
    const auto loads = [&] {
        const std::string text = VantrelProcess::readAll(log);
        size_t count = 0;
        for (size_t at = text.find("Loading "); at != std::string::npos; at = text.find("Loading ", at + 1))
            count++;
        return count;
    };
    pumpGames({game.get()}, 300, [] { return false; });
    const size_t before = loads();
    for (U32 index : {LocalLevelBit, LocalLevelBit + 5, 0xFFFFFFFEu})
        levels->chooseLevel(index);
    pumpGames({game.get()}, 500, [] { return false; });
    EXPECT_EQ(loads(), before);
}

TEST_F(MenuProcess, ARefusedTeamSwitchLeavesTheTwoWaitingLines)
{
    // With team changing off the server holds every player's first request back.
    startServer(
        std::string("LevelFormat 2\nCTFGameType 10 8\nLevelName Duel\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"), {},
        "[Host]\nAllowTeamChanging=No\n");
    auto settings = std::make_shared<GameSettings>();
    settings->setLoginCredentials("Plain", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinRemoteGame(mAddress, false);
    const auto gameType = [&] { return game->getGameType<GameType>(); };
    ASSERT_TRUE(
        pumpGame([&] { return gameType() && !gameType()->isBetweenLevels() && game->getControlObject(); }));

    UIManager *manager = game->getUIManager();
    manager->activate<GameMenuUserInterface>();
    auto *menu = manager->getScreen<GameMenuUserInterface>();
    // Alone on a server without a level-change password: a level changer.
    const std::vector<std::string> changerRows = {"ROBOTS", "PLAY DIFFERENT LEVEL", "ADD TIME (2 MINS)",
                                                  "RESTART LEVEL", "ENTER PASSWORD", "QUIT GAME"};
    std::vector<std::string> expected = {"OPTIONS", "INSTRUCTIONS", "SWITCH TEAMS"};
    expected.insert(expected.end(), changerRows.begin(), changerRows.end());
    EXPECT_EQ(labels(*menu), expected);

    const S32 team = game->getControlObject()->getTeam();
    menu->onKeyDown(KEY_S);
    EXPECT_EQ(manager->getCurrentScreen(), game->getGameUserInterface());
    ASSERT_TRUE(pumpGame([&] { return !gameType()->canSwitchTeams(); }));
    EXPECT_EQ(game->getControlObject()->getTeam(), team);

    manager->activate<GameMenuUserInterface>();
    expected = {"OPTIONS", "INSTRUCTIONS", "WAITING FOR SERVER TO ALLOW", "YOU TO SWITCH TEAMS AGAIN"};
    expected.insert(expected.end(), changerRows.begin(), changerRows.end());
    EXPECT_EQ(labels(*menu), expected);
    for (S32 row : {2, 3})
        EXPECT_EQ(menu->getMenuItem(row)->getColor(false), Colors::red) << row;
}

} // namespace
