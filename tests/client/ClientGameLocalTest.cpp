// A client game joining the server game of its own process, as a hosting
// player does: no socket, the play screen at once, the host its owner; the
// drop key in a Nexus game with an empty counter, and the team-switch row
// of a player without a ship.
#include "tests/server/ServerLoopback.h"

#include "client/ClientGame.h"
#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/SavedPasswords.h"
#include "core/Md5Wrapper.h"
#include "game/gametypes/GameType.h"
#include "game/ship/Ship.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Vyn;

namespace
{

class ClientGameLocal : public ServerLoopback
{
  protected:
    void TearDown() override
    {
        // The game joins through the server's own net interface, so it goes before the base takes
        // its side down. A test may already have reset it, in which case this does nothing.
        game.reset();
        ServerLoopback::TearDown();
    }

    // Runs both games until the condition holds or the limit passes. They share this thread, so
    // neither end would answer the other if just one were run.
    bool pumpWithGame(const std::function<bool()> &done)
    {
        return pumpGames({server.get(), game.get()}, ConnectLimitMs, done);
    }

    std::unique_ptr<ClientGame> game;
};

TEST_F(ClientGameLocal, TheHostJoinsItsOwnServerAsOwner)
{
    // Capturing starts before hosting, so the log covers the whole life of the connection.
    LogCapture log(TNL::LogConnection);
    host();
    settings->setLoginCredentials("Host", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinLocalGame(server->getNetInterface());
    // Nothing has been pumped yet, so the screen and the owner role must both be in place when the
    // join call returns.
    EXPECT_NE(dynamic_cast<GameUserInterface *>(game->getUIManager()->getCurrentScreen()), nullptr);
    EXPECT_EQ(game->getLocalClientInfo()->getRole(), RoleOwner);

    // Unlike the local role, this record comes from the server and needs both games to run.
    ASSERT_TRUE(pumpWithGame([&] { return game->getLocalRemoteClientInfo() != nullptr; }));
    ASSERT_EQ(server->getClientCount(), 1);
    // Ownership is checked on the server as well, because the client's own role says nothing about
    // what the server granted.
    EXPECT_TRUE(server->getClientInfo(0)->isOwner());
    EXPECT_TRUE(game->isConnectedToServer());

    game->closeConnectionToGameServer();
    // The server learns of the leave while the games are pumped, so its count is awaited, whereas
    // the client's is read straight afterwards.
    EXPECT_TRUE(pumpWithGame([&] { return server->getClientCount() == 0; }));
    EXPECT_EQ(game->getClientCount(), 0);
    // Both ends live in this process: the leave is logged once.
    game.reset();
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.find("client \"Host\" disconnected.") != line.npos; }),
              1);
}

class ClientGameLevels : public ClientGameLocal
{
  protected:
    std::vector<std::pair<std::string, std::string>> levels() const override { return twoLevelsOfTheSameObjects(); }

    // The name check keeps the level being left from satisfying the wait after a switch. The game
    // type may be null, so it is tested before its name is read.
    bool levelLoaded(const char *name)
    {
        auto *gameType = game->getGameType<GameType>();
        return gameType && std::string(gameType->getLevelName().getString()) == name &&
               !game->getGameUserInterface()->isLevelLoading();
    }
};

// The loading bar of each level measures that level's arrivals alone.
TEST_F(ClientGameLevels, TheCountOfObjectsAddedStartsAgainWithEachLevel)
{
    host();
    settings->setLoginCredentials("Host", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinLocalGame(server->getNetInterface());
    ASSERT_TRUE(pumpWithGame([&] { return levelLoaded("First"); }));
    // Both levels hold the same objects, so equal counts are expected later. Requiring more than
    // zero keeps that comparison from passing as 0 == 0.
    const U32 first = game->getObjectsAdded();
    EXPECT_GT(first, 0u);

    server->switchLevel(1);
    ASSERT_TRUE(pumpWithGame([&] { return levelLoaded("Second"); }));
    // A count that ran on across levels would be about twice the first one here.
    EXPECT_EQ(game->getObjectsAdded(), first);
}

} // namespace

namespace
{

// Collects the values of the whole section whatever their keys, so a test can check both how many
// passwords are saved and in what form.
std::vector<std::string> savedValues(GameSettings &settings, const char *section)
{
    std::vector<std::string> values;
    settings.getMainIni().getAllValues(section, values);
    return values;
}

// Gives an empty string when nothing has been shown, so a missing message fails a comparison
// instead of reading the back of an empty list.
std::string lastMessage(ClientGame &game)
{
    const auto lines = game.getGameUserInterface()->getMessageArea().getLines();
    return lines.empty() ? "" : lines.back().text;
}

TEST_F(ClientGameLocal, PasswordCommandsSaveOnlyHashesAndEmptyOnesForgetOrRefuse)
{
    host();
    settings->setLoginCredentials("Host", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinLocalGame(server->getNetInterface());
    ASSERT_TRUE(pumpWithGame([&] { return game->isConnectedToServer(); }));

    // The first word is the command itself, so this list carries no password. With true as the
    // last argument that is refused with a message; with false, as further down, it forgets the
    // saved password.
    game->changeServerPassword(AdminPassword, {"setadminpass"}, true);
    EXPECT_EQ(lastMessage(*game), "!!! Need to supply a password");
    EXPECT_TRUE(savedValues(*settings, SavedAdminPasswordsSection).empty());

    game->changeServerPassword(AdminPassword, {"setadminpass", "new"}, true);
    // Comparing the whole list shows that one entry was saved and that it is the salted hash, not
    // the typed word.
    EXPECT_EQ(savedValues(*settings, SavedAdminPasswordsSection), std::vector<std::string>{md5.hashWithSalt("new")});

    game->changeServerPassword(LevelChangePassword, {"setlevpass", "lp"}, false);
    // One entry must exist first, or the empty section after the next call would prove nothing.
    EXPECT_EQ(savedValues(*settings, SavedLevelChangePasswordsSection).size(), 1u);
    game->changeServerPassword(LevelChangePassword, {"setlevpass"}, false);
    EXPECT_TRUE(savedValues(*settings, SavedLevelChangePasswordsSection).empty());

    const struct
    {
        ServerParamKind kind;
        const char *refusal;
    } params[] = {{ServerName, "!!! Need to supply a name"},
                  {ServerDescription, "!!! Need to supply a description"},
                  {LevelDir, "!!! Need to supply a folder name"}};
    for (const auto &param : params)
    {
        // The same placeholder word serves all three kinds, so the refusal text follows from the
        // kind and not from the command's name.
        game->changeServerParam(param.kind, {"command"});
        EXPECT_EQ(lastMessage(*game), param.refusal);
    }
}

class ClientGameLocalLevel : public ClientGameLocal
{
  protected:
    // Hosts the level and joins it, until the player's ship has arrived.
    void joinLevel(const std::string &level)
    {
        // The level replaces the first level file, and this has to happen before hosting so that
        // the server loads the new text.
        writeText(levels()[0].first, level);
        host();
        settings->setLoginCredentials("Host", "", false);
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->joinLocalGame(server->getNetInterface());
        // A failed assertion here returns from this method alone, not from the test, so callers
        // check HasFatalFailure before they touch the ship or the server's client.
        ASSERT_TRUE(pumpWithGame([&] {
            GameType *gameType = game->getGameType<GameType>();
            return gameType && !gameType->isBetweenLevels() && game->getLocalPlayerShip();
        }));
    }

    // Looks through all the lines for an exact match, since other messages may have come after the
    // expected one.
    bool shows(const std::string &text) const
    {
        for (const ChatMessageDisplayer::Line &line : game->getGameUserInterface()->getMessageArea().getLines())
            if (line.text == text) return true;
        return false;
    }
};

TEST_F(ClientGameLocalLevel, TheDropKeyWithAnEmptyNexusCounterSaysThereIsNothingToDrop)
{
    joinLevel("LevelFormat 2\nNexusGameType 10 1 15 100\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    if (HasFatalFailure()) return;
    // The ship's counter has arrived, holding no flag.
    ASSERT_TRUE(pumpWithGame([&] { return game->getLocalPlayerShip()->getMountedItemCount() == 1; }));
    // The counter itself is a mounted item, so the ship is not bare. The message must still
    // appear, because a counter without flags gives nothing to drop.
    game->getGameUserInterface()->dropItem();
    EXPECT_TRUE(shows("You don't have any items to drop!"));
}

TEST_F(ClientGameLocalLevel, SwitchTeamsWithTwoTeamsAndNoShipStaysInTheMenu)
{
    joinLevel("LevelFormat 2\nCTFGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -300 0\nSpawn 1 300 0\n");
    if (HasFatalFailure()) return;
    ClientInfo *player = server->getClientInfo(0);
    const S32 team = player->getTeamIndex();
    // The ship is removed on the server, so the client still has its control object until the pump
    // below brings the news.
    removeSpawnedShip(player);
    ASSERT_TRUE(pumpWithGame([&] { return game->getControlObject() == nullptr; }));

    UIManager *manager = game->getUIManager();
    manager->activate<GameMenuUserInterface>();
    auto *menu = manager->getScreen<GameMenuUserInterface>();
    // Makes sure the row is there before its key is pressed; otherwise an unchanged team would
    // prove nothing.
    ASSERT_EQ(menu->getMenuItem(2)->getLabel(), "SWITCH TEAMS");
    menu->onKeyDown(KEY_S);
    EXPECT_EQ(manager->getCurrentScreen(), menu);
    // The condition is never true, so this runs for the whole quiet time. A switch request sent by
    // mistake could then reach the server before the team is compared.
    pumpGames({server.get(), game.get()}, QuietMs, [] { return false; });
    EXPECT_EQ(player->getTeamIndex(), team);
}

} // namespace
