// The real dedicated server on a two-team level with three walls, and two
// headless test clients joining one after the other at 20% loss and 100 ms
// of latency: the game type is each client's first ghost, and its initial
// sync brings exactly the level, teams, players, walls and clock, in order.
//
// Bounds: the server start waits at most 20 s, each join at most 10 s.
#include "VantrelProcess.h"
#include "config/GameSettings.h"
#include "tests/config/IniTestFiles.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr int ServerStartLimitMs = 20000;
constexpr U32 JoinLimitMs = 10000;

const char *const TwinHalls = "LevelFormat 2\n"
                              "GameType 10 8\n"
                              "LevelName \"Twin Halls\"\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "BarrierMaker 40 -500 -500 500 -500\n"
                              "BarrierMaker 40 -500 500 500 500\n"
                              "PolyWall -100 -100 100 -100 100 100 -100 100\n";

class GameTypeProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("levels");
        writeText("levels/twin.level", TwinHalls);
        const std::string address = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        mAddress = TNL::Address(address);
        mServer = std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-dedicated", "-leveldir", path("levels"), "-hostaddr", address,
                                     "-serverpassword", "pw"},
            path("app"), path("output.txt"));
        ASSERT_TRUE(
            VantrelProcess::waitForText(path("app/Vantrel/vantrel_server.log"), "Done. [", ServerStartLimitMs));
        mClientSettings = std::make_shared<GameSettings>();
        mClientSettings->readCmdLineParams({"-loss", "0.2", "-lag", "100"});
    }

    void TearDown() override
    {
        clients.clear();
        mServer->signal(SIGTERM);
        EXPECT_EQ(mServer->wait(), 0);
        IniTestFolder::TearDown();
    }

    // Joins and waits for the end of its initial sync.
    TestClient &join(const std::string &name)
    {
        clients.push_back(std::make_unique<TestClient>(name, mClientSettings));
        TestClient &client = *clients.back();
        client.connect(mAddress, "pw");
        EXPECT_TRUE(pump(JoinLimitMs, [&] { return client.countLines("s2cSyncMessagesComplete") == 1; }))
            << name << " was not brought up to date";
        return client;
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games;
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    TNL::Address mAddress;
    std::unique_ptr<VantrelProcess> mServer;
    std::shared_ptr<GameSettings> mClientSettings;
    std::vector<std::unique_ptr<TestClient>> clients;
    QuietStdoutLog mQuietLog;
};

TEST_F(GameTypeProcessTest, TheSecondPlayerIsBroughtUpToDateAndTheFirstHearsOfIt)
{
    TestClient &a = join("A");
    TestClient &b = join("B");

    // Nothing but the game type reached B before its sync was confirmed.
    ASSERT_NE(b.getGameType(), nullptr);
    EXPECT_EQ(b.getConnection()->ghostAt(0), b.getGameType());

    const std::vector<std::string> &events = b.gameTypeEvents;
    ASSERT_FALSE(events.empty());
    // The level's object count: its three walls, each counted twice, and
    // their three barriers.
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
