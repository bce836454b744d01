// The rules of a game played by headless test clients on a real server game
// over 127.0.0.1, many with the server's clock running fast: the game ending
// by time and at the winning score with its winner or a tie, idle players
// held back from spawning, kills between team mates, team changes with
// their timer and votes, asteroid spawns, and the players' score requests.
//
// Bounds: every wait has its own limit (at most 20 s of real time).
#include "core/GridDatabase.h"
#include "game/gametypes/GameType.h"
#include "game/items/Spawn.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/Ship.h"
#include "tests/config/CaseTitles.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
constexpr U32 WaitMs = 20000;

// Keeps every vote request and, as voting is off, answers false.
class RecordingVotesServer : public ServerGame
{
  public:
    using ServerGame::ServerGame;
    bool voteStart(ClientInfo *player, S32 kind, S32 value) override
    {
        votes.push_back(std::string(player->getName().getString()) + " " + std::to_string(kind) + " " +
                        std::to_string(value));
        return false;
    }
    std::vector<std::string> votes;
};

class GameRulesLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override { return level; }

    std::unique_ptr<ServerGame> makeServer(const std::shared_ptr<LevelSource> &source) override
    {
        return std::make_unique<RecordingVotesServer>(TNL::Address("IP:127.0.0.1:0"), settings, source, false,
                                                      true);
    }

    void hostLevel(const std::string &text)
    {
        level = text;
        writeText("arena.level", level);
        host();
    }

    // Joins and, unless idle, keeps thrusting so that it counts as playing.
    TestClient &join(const std::string &name, bool idle = false)
    {
        TestClient &client = addClient(name);
        if (!idle)
            client.moveScript = [](U32 index)
            {
                Move move;
                move.set(index % 200 < 100 ? 1.0f : -1.0f, 0, 0);
                return move;
            };
        EXPECT_TRUE(connect(client, "pw"));
        EXPECT_TRUE(pump(WaitMs, [&] { return client.hasLine("sync complete"); }));
        // A player who has moved stays at game over.
        if (!idle)
        {
            EXPECT_TRUE(pump(WaitMs, [&] { return serverConnectionOf(name)->getObjectMovedThisGame(); }));
        }
        return client;
    }

    GameType *gameType() const { return server->getGameType<GameType>(); }
    ClientInfo *record(const std::string &name) const
    {
        return server->findClientInfo(StringTableEntry(name.c_str()));
    }
    std::vector<std::string> &votes() { return static_cast<RecordingVotesServer *>(server.get())->votes; }

    // A phaser shot of the player's ship, in no game.
    std::unique_ptr<Projectile> shotOf(const std::string &name)
    {
        return std::make_unique<Projectile>(WeaponPhaser, Point(0, 0), Point(0, 0),
                                            record(name)->getShip<Ship>());
    }

    // The kill as the ship's death reports it.
    void kill(const std::string &victim, VtObject *damager)
    {
        Ship *ship = record(victim)->getShip<Ship>();
        ASSERT_NE(ship, nullptr) << victim;
        gameType()->onShipKilled(record(victim), ship, damager);
        ship->explode();
    }

    bool allHave(const std::string &line)
    {
        for (const std::unique_ptr<TestClient> &client : clients)
            if (!client->hasLine(line)) return false;
        return true;
    }

    static size_t countEvents(const TestClient &client, const std::string &prefix)
    {
        size_t count = 0;
        for (const std::string &event : client.gameTypeEvents)
            if (event.rfind(prefix, 0) == 0) count++;
        return count;
    }

    std::string level;
};

TEST_F(GameRulesLoopback, TheClockEndsTheGameAndPlayersWhoNeverMovedAreDropped)
{
    hostLevel("LevelFormat 2\nGameType 0.05 8\nLevelName Short\nTeam Blue 0 0 1\nSpawn -1 0 0\n");
    TestClient &a = join("A");
    TestClient &idle = join("Idle", true);
    record("A")->setScore(2);

    ASSERT_TRUE(pumpFast(WaitMs, 50, [&] { return a.hasLine("game over"); }));
    EXPECT_TRUE(gameType()->isGameOver());
    EXPECT_TRUE(a.hasLine("message (0.6 1 0.8) A wins the game!"));
    EXPECT_TRUE(a.hasLine("s2cSetGameOver 1"));
    ASSERT_TRUE(pump(WaitMs, [&] { return idle.connectionEnd.has_value(); }));
    EXPECT_EQ(idle.connectionEnd->reason, U32(ReasonIdle));
    EXPECT_TRUE(a.isConnected());
}

// Red's shots kill the only player, who never moved, inside the objects'
// step: Red wins, the idle player is dropped and the empty server switches
// level only once the shots and the kill are done with.
TEST_F(GameRulesLoopback, TheWinningKillOfTheLastIdlePlayerSwitchesLevelAfterTheStep)
{
    hostLevel("LevelFormat 2\nGameType 10 1\nLevelName Duel\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Spawn 0 0 0\nSpawn 1 500 0\n");
    TestClient &idle = join("Idle", true);
    ASSERT_EQ(record("Idle")->getTeamIndex(), 0);
    ASSERT_TRUE(pumpFast(WaitMs, 200, [&] { return server->getCurrentTime() > Ship::SpawnShieldMs + 500; }));

    const Point at = record("Idle")->getShip<Ship>()->getActualPos();
    for (S32 i = 0; i < 8; i++) // enough phaser hits for a full-health ship
    {
        Projectile *shot = new Projectile(WeaponPhaser, at - Point(40 + 5 * i, 0), Point(600, 0), nullptr);
        shot->setTeam(1);
        shot->addToGame(server.get(), server->getGameObjDatabase());
    }
    ASSERT_TRUE(pump(WaitMs, [&] { return idle.connectionEnd.has_value(); }));
    EXPECT_EQ(idle.connectionEnd->reason, U32(ReasonIdle));
    EXPECT_EQ(server->getPlayerCount(), 0);
    ASSERT_NE(gameType(), nullptr);
    EXPECT_FALSE(gameType()->isGameOver()) << "the next level has started";
}

TEST_F(GameRulesLoopback, AnIdlePlayerIsSpawnDelayedAtItsNextSpawnAndEveryClientHearsOfIt)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nLevelName Hall\nTeam Blue 0 0 1\nSpawn -1 0 0\n");
    TestClient &a = join("A");
    TestClient &idle = join("Idle", true);
    ASSERT_TRUE(pumpFast(WaitMs, 200, [&] { return server->getCurrentTime() > InactivePlayerMs + 1000; }));
    EXPECT_FALSE(record("Idle")->isSpawnDelayed()); // nothing happens until the next spawn

    kill("Idle", nullptr);
    ASSERT_TRUE(pump(WaitMs, [&] { return a.hasLine("s2cSetIsSpawnDelayed \"Idle\" 1"); }));
    EXPECT_TRUE(record("Idle")->isSpawnDelayed());
    EXPECT_EQ(record("Idle")->getShip<Ship>(), nullptr);
    ASSERT_TRUE(pump(WaitMs, [&] { return idle.hasLine("s2cSetIsSpawnDelayed \"Idle\" 1"); }));
    EXPECT_TRUE(a.findClientInfo(StringTableEntry("Idle"))->isSpawnDelayed());
    EXPECT_TRUE(idle.findClientInfo(StringTableEntry("Idle"))->isSpawnDelayed());
    // The moving player is not held back.
    EXPECT_FALSE(record("A")->isSpawnDelayed());
}

TEST_F(GameRulesLoopback, KillingATeamMateCostsTheTeamAndTheWinnerIsATeam)
{
    hostLevel("LevelFormat 2\nGameType 10 1\nLevelName Teams\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
    TestClient &a = join("A");
    join("B");
    join("C");
    ASSERT_EQ(record("C")->getTeamIndex(), record("A")->getTeamIndex());

    std::unique_ptr<Projectile> shot = shotOf("A");
    kill("C", shot.get());
    EXPECT_EQ(record("A")->getScore(), -1);
    EXPECT_EQ(record("A")->getKillStreak(), 0);
    EXPECT_EQ(record("A")->getStatistics().getTeamKills(), 1u);
    EXPECT_EQ(static_cast<Team *>(server->getTeam(0))->getScore(), -1);
    ASSERT_TRUE(pump(WaitMs, [&] { return allHave("message (1 1 0.8) A zapped C"); }));
    EXPECT_EQ(static_cast<Team *>(a.getTeam(0))->getScore(), -1);
    // In a team game the players' own scores stay on the server.
    EXPECT_EQ(countEvents(a, "s2cSetPlayerScore"), 0u);

    std::unique_ptr<Projectile> other = shotOf("B");
    kill("A", other.get());
    ASSERT_TRUE(pump(WaitMs, [&] { return allHave("message (0.6 1 0.8) Team Red wins the game!"); }));
    EXPECT_TRUE(allHave("game over"));
    EXPECT_EQ(record("B")->getKillStreak(), 1);
}

TEST_F(GameRulesLoopback, TeamChangesOfALoneAndOfTwoPlayersAndTheirTimer)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nLevelName Three\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Team Green 0 1 0\n");
    TestClient &a = join("A");
    Ship *firstShip = record("A")->getShip<Ship>();
    Mine *mine = new Mine(Point(50, 50), firstShip);
    mine->addToGame(server.get(), server->getGameObjDatabase());

    // Alone: at once, without a vote and without the wait.
    a.getGameType<GameType>()->c2sChangeTeams(2);
    ASSERT_TRUE(pump(WaitMs, [&] { return a.hasLine("message (0.6 0.6 0.8) You have joined team Green."); }));
    EXPECT_EQ(record("A")->getTeamIndex(), 2);
    EXPECT_TRUE(votes().empty());
    EXPECT_EQ(countEvents(a, "s2cCanSwitchTeams"), 0u);
    EXPECT_NE(record("A")->getShip<Ship>(), firstShip);
    EXPECT_EQ(record("A")->getShip<Ship>()->getTeam(), 2);
    EXPECT_EQ(mine->getOwner<TNL::Object>(), nullptr); // the mine stays, owned by nobody
    EXPECT_TRUE(server->getGameObjDatabase()->hasObjectOfType(TypeNumber::Mine));

    // Two humans: the request is put to a vote (off here), then carried out;
    // -1 from the last team is the first.
    TestClient &b = join("B");
    a.getGameType<GameType>()->c2sChangeTeams(-1);
    ASSERT_TRUE(pump(WaitMs, [&] { return countEvents(a, "s2cCanSwitchTeams 0") == 1; }));
    EXPECT_EQ(votes(), (std::vector<std::string>{"A 4 -1"}));
    EXPECT_EQ(record("A")->getTeamIndex(), 0);
    EXPECT_TRUE(pump(WaitMs, [&] { return b.hasLine("message (0.6 0.6 0.8) A joined team Blue."); }));

    // Within 60 s: refused.
    a.getGameType<GameType>()->c2sChangeTeams(1);
    ASSERT_TRUE(pump(WaitMs, [&] { return countEvents(a, "s2cCanSwitchTeams 0") == 2; }));
    EXPECT_EQ(record("A")->getTeamIndex(), 0);
    EXPECT_EQ(votes().size(), 1u);

    // An order from a player who is no admin changes nothing.
    const S32 teamOfB = record("B")->getTeamIndex();
    a.getGameType<GameType>()->c2sTriggerTeamChange(StringTableEntry("B"), 2);
    settle();
    EXPECT_EQ(record("B")->getTeamIndex(), teamOfB);

    // Then allowed again.
    ASSERT_TRUE(pumpFast(WaitMs, 500, [&] { return a.hasLine("s2cCanSwitchTeams 1"); }));
    EXPECT_TRUE(a.getGameType<GameType>()->canSwitchTeams());
    EXPECT_EQ(record("A")->getStatistics().getShots(0), 0u);
    EXPECT_EQ(serverConnectionOf("A")->getSwitchedTeamCount(), 2);
    // Teams past the list change nothing either.
    a.getGameType<GameType>()->c2sChangeTeams(3);
    a.getGameType<GameType>()->c2sChangeTeams(99);
    settle();
    EXPECT_EQ(record("A")->getTeamIndex(), 0);
}

TEST_F(GameRulesLoopback, AnAsteroidSpawnReleasesAtItsTimeAndAClientJoiningMidwayLearnsTheTimeLeft)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nLevelName Rocks\nTeam Blue 0 0 1\nAsteroidSpawn 0 0 2\n");
    TestClient &a = join("A");
    const U32 start = server->getCurrentTime();
    ASSERT_TRUE(pumpFast(WaitMs, 20, [&] { return server->getCurrentTime() - start >= 1000; }));
    TestClient &b = join("B");

    auto ghostOf = [](TestClient &client) -> AsteroidSpawn *
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
            if (auto *spawn = dynamic_cast<AsteroidSpawn *>(static_cast<VtObject *>(object))) return spawn;
        return nullptr;
    };
    ASSERT_TRUE(pump(WaitMs, [&] { return ghostOf(b) && ghostOf(b)->getTimer().getPeriod() < 2000; }));
    EXPECT_GT(ghostOf(b)->getTimer().getPeriod(), 0u);

    ASSERT_TRUE(pumpFast(WaitMs, 20, [&]
                         { return server->getGameObjDatabase()->hasObjectOfType(TypeNumber::Asteroid); }));
    TNL::Vector<DatabaseObject *> asteroids;
    server->getGameObjDatabase()->findObjects(TypeNumber::Asteroid, asteroids);
    ASSERT_EQ(asteroids.size(), 1);
    auto *asteroid = static_cast<Asteroid *>(static_cast<VtObject *>(asteroids[0]));
    EXPECT_NEAR(asteroid->getActualVel().len(), Asteroid::Speed, 1.0f);
    EXPECT_LT(asteroid->getActualPos().len(), 50.0f);
    // Every client learns the full period anew.
    ASSERT_TRUE(pump(WaitMs, [&] { return ghostOf(a) && ghostOf(a)->getTimer().getPeriod() == 2000; }));
}

TEST_F(GameRulesLoopback, AWinningScorePastTheSignedRangeIsRefused)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nLevelName Scores\nTeam Blue 0 0 1\n");
    TestClient &a = join("A"); // a level changer: the server has no level-change password
    a.getGameType<GameType>()->c2sSetWinningScore(3000000000u);
    a.getGameType<GameType>()->c2sSetWinningScore(0);
    a.getGameType<GameType>()->c2sSetWinningScore(5);
    ASSERT_TRUE(pump(WaitMs, [&] { return a.hasLine("message (0.6 1 0.8) A changed the winning score to 5."); }));
    EXPECT_EQ(countEvents(a, "s2cChangeScoreToWin"), 1u);
    EXPECT_EQ(gameType()->getWinningScore(), 5);

    // Below level changer: ignored without a reply.
    record("A")->setRole(RoleNone);
    a.getGameType<GameType>()->c2sSetWinningScore(6);
    a.getGameType<GameType>()->c2sResetScore();
    settle();
    EXPECT_EQ(gameType()->getWinningScore(), 5);
    EXPECT_TRUE(votes().empty());

    record("A")->setRole(RoleLevelChanger);
    record("A")->setScore(3);
    a.getGameType<GameType>()->c2sResetScore();
    ASSERT_TRUE(pump(WaitMs, [&] { return a.hasLine("message (0.6 1 0.8) A has reset the score of the game"); }));
    EXPECT_EQ(record("A")->getScore(), 0);
    EXPECT_EQ(votes(), (std::vector<std::string>{"A 5 0"}));
}

struct WinnerCase
{
    const char *title;
    S32 scores[3];
    const char *line;
};

void PrintTo(const WinnerCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class WinnerLoopback : public GameRulesLoopback, public ::testing::WithParamInterface<WinnerCase>
{
};

TEST_P(WinnerLoopback, TheHighestScoreWinsAndASharedOneTies)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nLevelName Solo\nTeam Blue 0 0 1\n");
    const char *names[] = {"A", "B", "C"};
    for (S32 i = 0; i < 3; i++)
    {
        join(names[i]);
        record(names[i])->setScore(GetParam().scores[i]);
    }
    gameType()->endGame();
    ASSERT_TRUE(pump(WaitMs, [&] { return allHave(GetParam().line) && allHave("game over"); }));
}

INSTANTIATE_TEST_SUITE_P(
    GameType, WinnerLoopback,
    ::testing::Values(WinnerCase{"two share the best", {5, 5, 3}, "message (0.6 1 0.8) The game ended in a tie."},
                      WinnerCase{"first and last share", {5, 3, 5}, "message (0.6 1 0.8) The game ended in a tie."},
                      WinnerCase{"one best", {3, 5, 4}, "message (0.6 1 0.8) B wins the game!"}),
    CaseTitleName());

} // namespace
