// A game played to its end on the real dedicated server: two test clients
// at 20% loss and 100 ms of latency on a level of two spawn points; A aims
// at B's ghost and fires the Phaser. Each kill is told to both, B spawns
// again 1500 ms after each death at a spawn point, the third kill wins the
// game, and after the countdown the next level comes.
//
// Bounds: the server start waits at most 20 s, every later wait at most
// 20 s; the whole game takes about 15 s.
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;
constexpr F32 SpawnX = 150;

const char *const Duel = "LevelFormat 2\n"
                         "GameType 10 3\n"
                         "LevelName Duel\n"
                         "Team Blue 0 0 1\n"
                         "Spawn -1 -150 0\n"
                         "Spawn -1 150 0\n";
const char *const Afterwards = "LevelFormat 2\nGameType 10 8\nLevelName Afterwards\nTeam Blue 0 0 1\n";

Ship *controlledShip(TestClient &client)
{
    return client.getConnection() ? dynamic_cast<Ship *>(client.getConnection()->getControlObject()) : nullptr;
}

// The ghost of the ship the client does not control.
Ship *otherShip(TestClient &client)
{
    for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
    {
        Ship *ship = dynamic_cast<Ship *>(static_cast<VtObject *>(object));
        if (ship && ship != controlledShip(client) && !ship->hasExploded()) return ship;
    }
    return nullptr;
}

class GameOverProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer({{"a_duel.level", Duel}, {"b_afterwards.level", Afterwards}}, {"-serverpassword", "pw"});
    }

    bool bothHave(const std::string &line)
    {
        return clients[0]->countLines(line) > 0 && clients[1]->countLines(line) > 0;
    }

};

TEST_F(GameOverProcessTest, ThreePhaserKillsWinTheGameAndTheNextLevelFollows)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");

    // A rocks a little (so that it counts as playing) and fires at B's ghost.
    a.moveScript = [&a](U32 index)
    {
        Move move;
        Ship *own = controlledShip(a);
        Ship *target = otherShip(a);
        F32 angle = 0;
        if (own && target)
        {
            const Point toTarget = target->getRenderPos() - own->getRenderPos();
            angle = std::atan2(toTarget.y, toTarget.x);
        }
        move.set(index % 40 < 2 ? 0.3f : 0.0f, 0, angle);
        move.fire = own && target;
        return move;
    };
    // B nudges now and then, which ends the protection of each new ship. A
    // new ship stays still for its first moves, so that where the test first
    // sees it is where it spawned, however many moves a loaded machine let
    // pass before the test looks.
    b.moveScript = [&b, current = static_cast<Ship *>(nullptr), moves = 0u](U32) mutable
    {
        Move move;
        Ship *own = controlledShip(b);
        if (!own || own->hasExploded()) return move;
        if (own != current)
        {
            current = own;
            moves = 0;
        }
        moves++;
        move.set(0, moves > 50 && moves % 40 < 2 ? 0.3f : 0.0f, 0);
        return move;
    };

    const std::string firstKill = "message (1 1 0.8) A zapped B";
    // The respawn wait counts from the first client to hear of the kill: a
    // lost packet can hold the line back from the other one.
    ASSERT_TRUE(pump(WaitMs, [&] { return a.countLines(firstKill) > 0 || b.countLines(firstKill) > 0; }));
    const auto killedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump(WaitMs, [&] { return bothHave(firstKill); }));
    Ship *deadShip = controlledShip(b);

    // B's next ship arrives after the respawn delay, at a spawn point.
    ASSERT_TRUE(pump(WaitMs, [&] { return controlledShip(b) && controlledShip(b) != deadShip; }));
    const auto respawnMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killedAt).count();
    EXPECT_GE(respawnMs, 1200);
    const Point spawned = controlledShip(b)->getActualPos();
    EXPECT_NEAR(std::fabs(spawned.x), SpawnX, 30.0f);
    EXPECT_NEAR(spawned.y, 0.0f, 30.0f);

    ASSERT_TRUE(pump(WaitMs, [&] { return bothHave("game over"); }));
    for (TestClient *client : {&a, &b})
    {
        EXPECT_EQ(client->countLines(firstKill), 3u);
        EXPECT_TRUE(client->hasLine("message (0.6 1 0.8) A wins the game!"));
        // Scores went out before game over, and none after it.
        const std::vector<std::string> &events = client->gameTypeEvents;
        size_t over = 0;
        while (over < events.size() && events[over] != "s2cSetGameOver 1")
            over++;
        ASSERT_LT(over, events.size());
        EXPECT_TRUE(std::find(events.begin(), events.begin() + over, "s2cSetPlayerScore 0 3") !=
                    events.begin() + over);
        for (size_t i = over; i < events.size(); i++)
            EXPECT_NE(events[i].rfind("s2cSetPlayerScore", 0), 0u) << events[i];
    }

    ASSERT_TRUE(pump(WaitMs, [&]
                     { return a.countLines("s2cSetLevelInfo \"Afterwards\"") && b.countLines("game type removed"); }));
}

} // namespace

namespace
{

class RulesProcessTest : public IniTestFolder
{
};

TEST_F(RulesProcessTest, PrintsTheWeaponsAndTheGameTypesPointsAndExitsWithZero)
{
    VantrelProcess rules({"-rules"}, path("app"), path("output.txt"));
    ASSERT_EQ(rules.wait(), 0);
    const std::string golden = VantrelProcess::readAll(std::string(VANTREL_GAME_TEST_DATA) + "/rules.txt");
    const std::string output = rules.output();
    ASSERT_FALSE(golden.empty());
    // After the start-up lines, the rules and nothing else.
    ASSERT_GE(output.size(), golden.size());
    EXPECT_EQ(output.substr(output.size() - golden.size()), golden);
}

} // namespace
