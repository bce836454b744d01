// The real dedicated server on a two-team level with three walls, and two
// headless test clients joining one after the other at 20% loss and 100 ms
// of latency: the game type is each client's first ghost, and its initial
// sync brings exactly the level, teams, players, walls and clock, in order.
//
// Bounds: the server start waits at most 20 s, each join at most 10 s.
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

const char *const TwinHalls = "LevelFormat 2\n"
                              "GameType 10 8\n"
                              "LevelName \"Twin Halls\"\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "BarrierMaker 40 -500 -500 500 -500\n"
                              "BarrierMaker 40 -500 500 500 500\n"
                              "PolyWall -100 -100 100 -100 100 100 -100 100\n";

class GameTypeProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(TwinHalls, {"-serverpassword", "pw"});
    }
};

TEST_F(GameTypeProcessTest, TheSecondPlayerIsBroughtUpToDateAndTheFirstHearsOfIt)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");

    // Nothing but the game type reached B before its sync was confirmed.
    ASSERT_NE(b.getGameType(), nullptr);
    EXPECT_EQ(b.getConnection()->ghostAt(0), b.getGameType());

    const std::vector<std::string> &events = b.gameTypeEvents;
    ASSERT_FALSE(events.empty());
    // The level's object count: its three walls, each counted twice, and
    // their three barriers; the ships of A and B came later.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "s2cSetLevelInfo \"Twin Halls\" \"\" 8 \"\" 9 0 0 0 0",
                  "s2cAddTeam \"Blue\" 0 0 1 0 1",
                  "s2cAddTeam \"Red\" 1 0 0 0 0",
                  "s2cSendFlagPossessionStatus 0",
                  // name, authenticated, badges, games, kill streak, local,
                  // role, robot, spawn delayed, busy, alert, message
                  "s2cAddClient \"A\" 0 0 0 0 0 1 0 0 0 0 0",
                  "s2cClientJoinedTeam \"A\" 0 0",
                  "s2cAddClient \"B\" 0 0 0 0 1 1 0 0 0 0 0",
                  "s2cClientJoinedTeam \"B\" 1 0",
                  "s2cAddWalls [] 0 0",
                  "s2cAddWalls [-500,-500,500,-500] 40 0",
                  "s2cAddWalls [-500,500,500,500] 40 0",
                  "s2cAddWalls [-100,-100,100,-100,100,100,-100,100] 1 1",
                  "s2cSetNewTimeRemaining 600000",
                  "s2cSetGameOver 0",
                  // B's connection ghosts for the first time.
                  "s2cSyncMessagesComplete 1",
              }));
    EXPECT_EQ(b.countLines("message"), 0u);
    EXPECT_EQ(b.getClientCount(), 2);
    EXPECT_EQ(b.getTeamCount(), 2);

    // A heard of B's arrival, with its line and sound; they fly for
    // different teams.
    EXPECT_TRUE(pump(JoinLimitMs, [&] { return a.hasLine("message (0.6 0.6 0.8) B joined the game."); }));
    EXPECT_TRUE(a.hasLine("s2cAddClient \"B\" 0 0 0 0 0 0 0 0 0 1 1"));
    EXPECT_TRUE(a.hasLine("s2cClientJoinedTeam \"B\" 1 1"));
    EXPECT_TRUE(a.hasLine("sound 2"));
    EXPECT_TRUE(a.hasLine("s2cClientJoinedTeam \"A\" 0 0"));
}

} // namespace
