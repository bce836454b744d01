// The admin's team-shuffle preview on a client game hosting its own server,
// with more players joined through their sockets: /shuffle opens it, the
// deal is as even as the counts allow, Enter moves on the server exactly
// the players whose team changes, joins and leaves deal again, and the
// grid for many teams and for one.
#include "LocalChatGame.h"

#include "client/ChatHelper.h"
#include "client/HelperManager.h"
#include "client/TeamShuffleHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr S32 MaxDeals = 500; // draws until a wanted deal comes up; each has a chance of 1 in 20 or better

class TeamShuffle : public LocalChatGame
{
  protected:
    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
        for (const char *name : extraPlayers())
            join(name);
        ASSERT_TRUE(pumpAll(ConnectLimitMs, [&] { return game->getClientCount() == S32(2 + extraPlayers().size()); }));
        // The server moves players only for an admin.
        game->getLocalClientInfo()->setRole(RoleAdmin);
        server->findClientInfo(StringTableEntry("Host"))->setRole(RoleAdmin);
        settleAll(QuietMs);
        RecordingConnection::requests().clear();
    }

    virtual std::vector<const char *> extraPlayers() const { return {"Kim", "Lee", "Max"}; }

    HelperManager &helpers() { return game->getGameUserInterface()->getHelperManager(); }
    TeamShuffleHelper &shuffle()
    {
        return *static_cast<TeamShuffleHelper *>(helpers().getHelper(TeamShuffleHelperType));
    }

    // Every proposed player's name by proposed team.
    std::map<std::string, S32> proposal()
    {
        std::map<std::string, S32> teams;
        for (size_t t = 0; t < shuffle().getTeams().size(); t++)
            for (const RefPtr<ClientInfo> &player : shuffle().getTeams()[t])
                EXPECT_TRUE(teams.emplace(player->getName().getString(), S32(t)).second) << "placed twice";
        return teams;
    }
    std::vector<size_t> teamSizes()
    {
        std::vector<size_t> sizes;
        for (const TeamShuffleHelper::Team &team : shuffle().getTeams())
            sizes.push_back(team.size());
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }
    // The moves Enter must ask for, in the order the teams list them.
    std::vector<std::string> movesOf()
    {
        std::vector<std::string> moves;
        for (size_t t = 0; t < shuffle().getTeams().size(); t++)
            for (const RefPtr<ClientInfo> &player : shuffle().getTeams()[t])
                if (player->getTeamIndex() != S32(t))
                    moves.push_back("c2sTriggerTeamChange \"" + std::string(player->getName().getString()) + "\" " +
                                    std::to_string(t));
        return moves;
    }
    std::map<std::string, S32> serverTeams()
    {
        std::map<std::string, S32> teams;
        for (const RefPtr<ClientInfo> &player : server->getClientInfos())
            teams[player->getName().getString()] = player->getTeamIndex();
        return teams;
    }
    // Deals until the wanted kind of deal comes up.
    bool dealUntil(bool moving)
    {
        for (S32 i = 0; i < MaxDeals; i++)
        {
            if (movesOf().empty() != moving) return true;
            helpers().processInputCode(KEY_SPACE);
        }
        return false;
    }
};

TEST_F(TeamShuffle, ShuffleCommandDealsThreeAndTwoAndEnterMovesOnlyThePlayersWhoseTeamChanges)
{
    helpers().activateChatHelper(CommandChatMode);
    for (char c : std::string("shuffle"))
        helpers().onTextInput(c);
    helpers().processInputCode(KEY_ENTER);
    // Beneath the chat entry, which has closed: the preview is on top.
    ASSERT_TRUE(helpers().isHelperActive(TeamShuffleHelperType));
    EXPECT_EQ(helpers().getStack().size(), 1u);

    for (int deal = 0; deal < 20; deal++)
    {
        EXPECT_EQ(shuffle().getMaxPerTeam(), 3);
        EXPECT_EQ(teamSizes(), (std::vector<size_t>{2, 3}));
        EXPECT_EQ(proposal().size(), 5u);
        EXPECT_TRUE(helpers().processInputCode(KEY_SPACE));
    }
    sent(2); // the chat entry's busy flags

    ASSERT_TRUE(dealUntil(true));
    const std::vector<std::string> moves = movesOf();
    const std::map<std::string, S32> wanted = proposal();
    EXPECT_TRUE(helpers().processInputCode(KEY_ENTER));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(sent(moves.size()), moves);
    EXPECT_TRUE(pumpAll(RequestLimitMs, [&] { return serverTeams() == wanted; }));
}

TEST_F(TeamShuffle, AcceptingADealInWhichNobodyMovesSendsNothing)
{
    helpers().activateHelper(TeamShuffleHelperType);
    ASSERT_TRUE(dealUntil(false));
    const std::map<std::string, S32> before = serverTeams();
    EXPECT_TRUE(helpers().processInputCode(KEY_ENTER));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_TRUE(sent(0).empty());
    EXPECT_EQ(serverTeams(), before);
}

TEST_F(TeamShuffle, JoinsAndLeavesDealAgainOtherKeysDoNothingAndTheGameEndClosesIt)
{
    settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", YesNo::Yes);
    helpers().activateHelper(TeamShuffleHelperType);
    join("Ned");
    ASSERT_TRUE(pumpAll(ConnectLimitMs, [&] { return game->getClientCount() == 6; }));
    EXPECT_EQ(teamSizes(), (std::vector<size_t>{3, 3}));
    EXPECT_EQ(proposal().count("Ned"), 1u);

    clients.front()->disconnect(); // Jo Ann
    ASSERT_TRUE(pumpAll(ConnectLimitMs, [&] { return game->getClientCount() == 5; }));
    EXPECT_EQ(teamSizes(), (std::vector<size_t>{2, 3}));
    EXPECT_EQ(proposal().count("Jo Ann"), 0u);
    RecordingConnection::requests().clear();

    // Taken, and nothing else happens: the ship does not move either.
    for (InputCode code : {KEY_W, KEY_A, KEY_1, MOUSE_LEFT})
        EXPECT_TRUE(helpers().processInputCode(code)) << code;
    EXPECT_TRUE(helpers().isHelperActive(TeamShuffleHelperType));
    EXPECT_TRUE(helpers().isMovementDisabled());
    EXPECT_TRUE(sent(0).empty());

    EXPECT_TRUE(helpers().processInputCode(KEY_ESCAPE));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(lastMessage(), "Shuffle canceled -- teams unchanged");
    EXPECT_EQ(helpers().getClosingHelper(), nullptr); // no slide out

    helpers().activateHelper(TeamShuffleHelperType);
    game->onGameOver();
    EXPECT_FALSE(helpers().isHelperActive());
}

// Five teams and six players.
class TeamShuffleGrid : public TeamShuffle
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
               "Team Green 0 1 0\nTeam Gold 1 1 0\nTeam Grey 0.5 0.5 0.5\n";
    }
    std::vector<const char *> extraPlayers() const override
    {
        return {"Kim", "Lee", "Max", "Ned"};
    }
};

TEST_F(TeamShuffleGrid, FiveTeamsTakeThreeColumnsAndTwoRowsAndEveryPlayerAPlace)
{
    ASSERT_EQ(game->getTeamCount(), 5);
    helpers().activateHelper(TeamShuffleHelperType);
    EXPECT_EQ(shuffle().getColumnCount(), 3);
    EXPECT_EQ(shuffle().getRowCount(), 2);
    // More players than boxes: two at most in each, and every one placed.
    EXPECT_EQ(shuffle().getMaxPerTeam(), 2);
    EXPECT_EQ(proposal().size(), 6u);
    EXPECT_LE(teamSizes().back(), 2u);
}

// One team: the command refuses; opened all the same, the one box holds everyone.
class TeamShuffleOneTeam : public TeamShuffle
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n";
    }
    std::vector<const char *> extraPlayers() const override { return {}; }
};

TEST_F(TeamShuffleOneTeam, TheCommandRefusesAndOneBoxHoldsEveryone)
{
    std::string shown;
    EXPECT_TRUE(run("/shuffle", 0, shown).empty());
    EXPECT_EQ(shown, "!!! Two or more teams required to shuffle");
    EXPECT_FALSE(helpers().isHelperActive());

    helpers().activateHelper(TeamShuffleHelperType);
    EXPECT_EQ(shuffle().getColumnCount(), 1);
    EXPECT_EQ(teamSizes(), std::vector<size_t>{2});
    EXPECT_TRUE(helpers().processInputCode(KEY_ENTER));
    EXPECT_TRUE(sent(0).empty());
}

} // namespace
