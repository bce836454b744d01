// Players' robot requests through a real server game in this process and
// test clients over loopback: adding one or several robots, the robot
// limit, kicking one or all, and changing the limit, each with the answer
// the sender (or everyone) sees.
//
// Bounds: every wait has its own limit of at most 20 s.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "scripting/LuaState.h"
#include "tests/server/ProbeRobots.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;

class RobotLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Bots\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
               "Spawn 0 -300 0\nSpawn 1 300 0\n";
    }

    void SetUp() override
    {
        ServerLoopback::SetUp();
        ASSERT_TRUE(startProbeRobots(path(""), VANTREL_TEST_SCRIPTS_DIR));
    }

    void TearDown() override
    {
        ServerLoopback::TearDown();
        stopProbeRobots();
    }

    static GameType &gameTypeOf(TestClient &client) { return *client.getGameType<GameType>(); }
    ClientInfo *record(const char *name) const { return server->findClientInfo(StringTableEntry(name)); }

    TNL::Vector<StringTableEntry> words(const char *team, const char *file) const
    {
        TNL::Vector<StringTableEntry> list;
        list.push_back(team);
        list.push_back(file);
        return list;
    }

    bool waitFor(TestClient &client, const std::string &line)
    {
        return pump(WaitMs, [&] { return client.hasLineWith(line); });
    }
};

TEST_F(RobotLoopback, AddKickAndLimitRequests)
{
    host();
    TestClient &changer = join("Changer");
    TestClient &admin = join("Admin");
    TestClient &plain = join("Plain");
    record("Changer")->setRole(RoleLevelChanger);
    record("Admin")->setRole(RoleAdmin);
    // Without a level-change password everyone joins as a level changer.
    record("Plain")->setRole(RoleNone);
    settings->getIniSettings().maxBots = 3;

    // A player below level changer is ignored; a file name with a folder
    // part is refused.
    gameTypeOf(plain).c2sAddBot(words("0", "probe"));
    gameTypeOf(changer).c2sAddBot(words("0", "../robots/probe"));
    ASSERT_TRUE(waitFor(changer, "!!! Invalid filename"));
    gameTypeOf(changer).c2sAddBot(words("7", "probe"));
    ASSERT_TRUE(waitFor(changer, "!!! Invalid team specified"));
    EXPECT_EQ(server->getBotCount(), 0);

    gameTypeOf(changer).c2sAddBot(words("0", "probe"));
    ASSERT_TRUE(waitFor(plain, "Robot added by Changer"));
    EXPECT_EQ(server->getBotCount(), 1);

    // Five asked for, two fit: one refusal ends the series.
    gameTypeOf(changer).c2sAddBots(5, words("1", "probe"));
    ASSERT_TRUE(waitFor(changer, "!!! Can't add more bots -- this server is full"));
    settle();
    EXPECT_EQ(server->getBotCount(), 3);
    EXPECT_EQ(changer.countLines("error !!! Can't add more bots"), 1u);
    // An administrator is not held to the limit.
    gameTypeOf(admin).c2sAddBot(words("1", "probe"));
    ASSERT_TRUE(pump(WaitMs, [&] { return server->getBotCount() == 4; }));

    // Team 1 has three robots, team 0 one: a kick takes one of team 1.
    gameTypeOf(changer).c2sKickBot();
    ASSERT_TRUE(waitFor(plain, "Robot kicked by Changer"));
    server->countTeamPlayers();
    EXPECT_EQ(server->getBotCount(), 3);
    EXPECT_EQ(static_cast<Team *>(server->getTeam(1))->getBotCount(), 2);

    gameTypeOf(changer).c2sKickBots();
    ASSERT_TRUE(waitFor(plain, "All robots kicked by Changer"));
    EXPECT_EQ(server->getBotCount(), 0);
    gameTypeOf(changer).c2sKickBot();
    ASSERT_TRUE(waitFor(changer, "!!! There are no robots to kick"));

    // The kick command removes a robot by its name.
    gameTypeOf(admin).c2sAddBot(words("0", "probe"));
    ASSERT_TRUE(pump(WaitMs, [&] { return server->getBotCount() == 1; }));
    gameTypeOf(admin).c2sKickPlayer("Probe");
    ASSERT_TRUE(waitFor(plain, "Probe was kicked from the game by Admin."));
    EXPECT_EQ(server->getBotCount(), 0);

    // Only an administrator changes the limit, and only to a positive one.
    gameTypeOf(admin).c2sSetMaxBots(0);
    gameTypeOf(changer).c2sSetMaxBots(8);
    gameTypeOf(admin).c2sSetMaxBots(7);
    ASSERT_TRUE(waitFor(admin, "Maximum bots was changed to 7"));
    EXPECT_EQ(settings->getIniSettings().maxBots, 7);
    EXPECT_FALSE(changer.hasLineWith("Maximum bots"));
}

} // namespace
