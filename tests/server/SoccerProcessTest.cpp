// Soccer against the real dedicated server: A (Blue) flies through the ball
// and pushes it into Red's goal while B (Red) looks on; both clients run at
// 20% loss and 100 ms of latency.
//
// Bounds: the server start and each join as the fixture bounds them; the
// goal and the ball's return home each wait at most 20 s.
#include "game/Team.h"
#include "game/items/SoccerBallItem.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

constexpr U32 LegLimitMs = 20000;

const Point BallHome(0, 0);
const Point RedGoal(600, 0);

// A spawns on the line through the ball and the middle of Red's goal.
const char *const Pitch = "LevelFormat 2\n"
                          "SoccerGameType 10 8\n"
                          "LevelName \"Small Pitch\"\n"
                          "Team Blue 0 0 1\n"
                          "Team Red 1 0 0\n"
                          "BarrierMaker 40 -800 -600 800 -600 800 600 -800 600 -800 -600\n"
                          "Spawn 0 -400 0\n"
                          "Spawn 1 300 450\n"
                          "SoccerBallItem 0 0\n"
                          "GoalZone 1 500 -100 700 -100 700 100 500 100\n";

const std::string MessagePrefix = "message (0.6 1 0.8) ";

class SoccerProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(Pitch, {"-serverpassword", "pw"});
    }

    // The client's ghost of the ball.
    static SoccerBallItem *ballOf(TestClient &client)
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
            if (SoccerBallItem *ball = dynamic_cast<SoccerBallItem *>(static_cast<VtObject *>(object))) return ball;
        return nullptr;
    }

    static bool heard(TestClient &client, const std::string &text)
    {
        return client.hasLine(MessagePrefix + text);
    }
};

TEST_F(SoccerProcessTest, ABallPushedIntoRedsGoalScoresForBlueAndComesHomeAtRest)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");
    ASSERT_TRUE(a.hasLine("s2cClientJoinedTeam \"A\" 0 0"));
    ASSERT_TRUE(pump(JoinLimitMs, [&] { return shipOf(a) && ballOf(a) && ballOf(b); }));
    // Straight at the middle of the goal, through the ball.
    a.moveScript = [&](U32) { return steerTowards(a, RedGoal); };

    ASSERT_TRUE(pump(LegLimitMs, [&] {
        return heard(a, "A scored a goal on team Red") && heard(b, "A scored a goal on team Red");
    }));
    EXPECT_TRUE(pump(LegLimitMs, [&] { return a.hasLine("s2cSetTeamScore 0 1") && b.hasLine("s2cSetTeamScore 0 1"); }));
    EXPECT_EQ(static_cast<Team *>(b.getTeam(0))->getScore(), 1);
    // Team games send no player scores, so A's own score stays on the server.
    EXPECT_FALSE(heard(a, "A goal was scored on team Red"));

    // After the goal delay the ball is back on its spot, at rest, as both
    // clients see it.
    EXPECT_TRUE(pump(LegLimitMs, [&] {
        SoccerBallItem *seenByA = ballOf(a), *seenByB = ballOf(b);
        return seenByA && seenByB && seenByA->getActualPos().distanceTo(BallHome) < 1 &&
               seenByB->getActualPos().distanceTo(BallHome) < 1 && seenByB->getActualVel().len() < 1;
    }));
    EXPECT_EQ(b.countLines("s2cSetTeamScore 0"), 1u);
}

} // namespace
