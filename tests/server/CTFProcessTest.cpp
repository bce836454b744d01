// Capture the flag against the real dedicated server: A (Blue) flies to the
// Red flag, takes it, brings it home and captures it, three times, while B
// (Red) looks on; both clients run at 20% loss and 100 ms of latency.
//
// Bounds: the server start and each join as the fixture bounds them; each
// take and capture waits at most 20 s.
#include "game/Team.h"
#include "game/items/FlagItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 LegLimitMs = 20000;

const Point BlueHome(-300, 0);
const Point RedHome(300, 0);

const char *const FlagDuel = "LevelFormat 2\n"
                             "CTFGameType 10 3\n"
                             "LevelName \"Flag Duel\"\n"
                             "Team Blue 0 0 1\n"
                             "Team Red 1 0 0\n"
                             "BarrierMaker 40 -800 -600 800 -600 800 600 -800 600 -800 -600\n"
                             "Spawn 0 -400 150\n"
                             "Spawn 0 -400 -150\n"
                             "Spawn 1 400 450\n"
                             "Spawn 1 400 -450\n"
                             "FlagItem 0 -300 0\n"
                             "FlagItem 1 300 0\n";

const std::string MessagePrefix = "message (0.6 1 0.8) ";

class CTFProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(FlagDuel, {"-serverpassword", "pw"});
    }

    // The client's copy of the team's flag.
    static FlagItem *flagOf(TestClient &client, S32 team)
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        {
            FlagItem *flag = dynamic_cast<FlagItem *>(static_cast<VtObject *>(object));
            if (flag && flag->getTeam() == team) return flag;
        }
        return nullptr;
    }

    // Towards the Red flag, or home while carrying it, slowing on arrival.
    static Move steer(TestClient &client)
    {
        Ship *ship = shipOf(client);
        if (!ship) return Move();
        return steerTowards(client, ship->isCarryingItem(TypeNumber::Flag) ? BlueHome : RedHome);
    }

    static bool heard(TestClient &client, const std::string &text, size_t times = 1)
    {
        return client.countLines(MessagePrefix + text) >= times;
    }
};

TEST_F(CTFProcessTest, ThreeCapturesWinTheGameForBlue)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");
    ASSERT_TRUE(a.hasLine("s2cClientJoinedTeam \"A\" 0 0"));
    ASSERT_TRUE(pump(JoinLimitMs, [&] { return shipOf(a) && flagOf(a, 1) && flagOf(b, 1); }));
    a.moveScript = [&](U32) { return steer(a); };
    // B only turns on the spot: a player who never moved is sent away at
    // game over.
    b.moveScript = [](U32 index) {
        Move move;
        move.set(0, 0, F32(index % 100) * 0.01f);
        return move;
    };

    for (size_t capture = 1; capture <= 3; capture++)
    {
        SCOPED_TRACE("capture " + std::to_string(capture));
        ASSERT_TRUE(pump(LegLimitMs, [&] {
            return heard(a, "A took the Red flag!", capture) && heard(b, "A took the Red flag!", capture);
        }));
        if (capture == 1)
        {
            EXPECT_TRUE(pump(LegLimitMs, [&] {
                return a.hasLine("s2cSendFlagPossessionStatus 1") && b.hasLine("s2cSendFlagPossessionStatus 1");
            }));
            EXPECT_TRUE(a.getTeamHasFlag(0));
        }
        if (capture == 3) break;

        ASSERT_TRUE(pump(LegLimitMs, [&] {
            return heard(a, "A captured the Red flag!", capture) && heard(b, "A captured the Red flag!", capture);
        }));
        const std::string score = "s2cSetTeamScore 0 " + std::to_string(capture);
        EXPECT_TRUE(pump(LegLimitMs, [&] { return a.hasLine(score) && b.hasLine(score); }));
        EXPECT_EQ(static_cast<Team *>(b.getTeam(0))->getScore(), S32(capture));
        // The Red flag is home again, at its team's one flag spawn.
        EXPECT_TRUE(pump(LegLimitMs, [&] {
            FlagItem *seenByA = flagOf(a, 1), *seenByB = flagOf(b, 1);
            return seenByA && seenByB && !seenByA->isMounted() && !seenByB->isMounted() &&
                   seenByB->getActualPos() == RedHome;
        }));
    }

    ASSERT_TRUE(pump(LegLimitMs, [&] {
        return heard(a, "Team Blue wins the game!") && heard(b, "Team Blue wins the game!");
    }));
    EXPECT_TRUE(pump(LegLimitMs, [&] { return a.hasLine("s2cSetGameOver 1") && b.hasLine("s2cSetGameOver 1"); }));
    EXPECT_EQ(a.countLines(MessagePrefix + "A captured the Red flag!"), 3u);
}

} // namespace
