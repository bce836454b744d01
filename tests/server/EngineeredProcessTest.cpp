// The real dedicated server on a two-team level with a Red turret on the
// floor below Blue's spawn and a Red force field up the middle, and two
// headless test clients at 20% loss and 100 ms of latency. Blue's A waits in
// front of the turret: its health falls in its ship updates and it dies with
// the turret's kill line, a kill scored for Red. Red's B stops across the
// field, which both clients see open, then flies on west and both see it
// close again; then A, spawned again, flies east into the field and is
// stopped.
//
// Bounds: the server start waits at most 20 s, each join at most 20 s, the
// death at most 20 s, the opening, the crossing and the respawn at most
// 20 s each, the push 3 s; the whole test takes about 15 s.
#include "game/Team.h"
#include "game/ship/ForceField.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeathLimitMs = 20000;
constexpr U32 CrossingLimitMs = 20000;
constexpr U32 PushMs = 3000;
// Where B comes to rest in the end.
constexpr F32 WestStop = -300;
// The field's west face, less A's radius: A's centre never passes it.
constexpr F32 FieldStopX = -ForceFieldWidth / 2 - Ship::Radius + 1;

// A room 1550 by 750 inside; the field runs up the middle at x = 0, in
// sight of both spawns, and the turret's reach ends short of it.
const char *const Gauntlet = "LevelFormat 2\n"
                             "GameType 10 8\n"
                             "LevelName Gauntlet\n"
                             "Team Blue 0 0 1\n"
                             "Team Red 1 0 0\n"
                             "BarrierMaker 50 -800 -400 800 -400 800 400 -800 400 -800 -400\n"
                             "Spawn 0 -600 -100\n"
                             "Spawn 1 600 200\n"
                             "Turret 1 -700 -370\n"
                             "ForceFieldProjector 1 0 -370\n";

S32 teamScore(TestClient &client, S32 team)
{
    return client.getTeamCount() > team ? static_cast<Team *>(client.getTeam(team))->getScore() : 0;
}

ForceField *fieldOf(TestClient &client)
{
    for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        if (auto *field = dynamic_cast<ForceField *>(static_cast<VtObject *>(object))) return field;
    return nullptr;
}

// Thrust that brings the ship to rest at x (critically damped).
Move towards(const Ship *ship, F32 x)
{
    if (!ship) return Move();
    const F32 thrust =
        std::clamp((x - ship->getActualPos().x) / 60 - ship->getActualVel().x / 180, -1.0f, 1.0f);
    return Move(thrust, 0, F32(M_PI));
}

class EngineeredProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(Gauntlet, {"-serverpassword", "pw"});
    }

    // Notes each client's field going down and then up again.
    void watchFields()
    {
        for (size_t i = 0; i < clients.size() && i < 2; i++)
            if (ForceField *field = fieldOf(*clients[i]))
            {
                if (!field->isFieldUp()) sawDown[i] = true;
                if (field->isFieldUp() && sawDown[i]) sawUpAgain[i] = true;
            }
    }

    bool sawDown[2] = {false, false};
    bool sawUpAgain[2] = {false, false};
};

TEST_F(EngineeredProcessTest, TheTurretKillsBlueAndTheFieldLetsOnlyRedThrough)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");
    ASSERT_TRUE(pump(JoinLimitMs, [&] { return shipOf(a) && shipOf(b) && fieldOf(a) && fieldOf(b); }))
        << "ships " << bool(shipOf(a)) << bool(shipOf(b)) << ", fields " << bool(fieldOf(a))
        << bool(fieldOf(b));
    ASSERT_EQ(shipOf(a)->getTeam(), 0);
    ASSERT_EQ(shipOf(b)->getTeam(), 1);

    // A waits in front of the turret until it dies.
    const std::string killLine = "A got blasted by Red turret";
    TNL::SafePtr<Ship> firstShip = shipOf(a);
    F32 lowest = 1;
    const bool died = pump(DeathLimitMs,
                           [&]
                           {
                               if (firstShip && !firstShip->hasExploded())
                                   lowest = std::min(lowest, firstShip->getHealth());
                               return a.hasLineWith(killLine) && b.hasLineWith(killLine);
                           });
    EXPECT_TRUE(died);
    EXPECT_LT(lowest, 1) << "the health fell in A's ship updates";
    EXPECT_GT(lowest, 0);
    EXPECT_TRUE(pump(JoinLimitMs, [&] { return teamScore(b, 1) > 0; })) << "a kill for Red";
    EXPECT_EQ(teamScore(b, 0), 0);

    // B stops across the field, which stays open while it lies there, then
    // goes on west; both clients see the field open and close again.
    F32 targetX = 0;
    b.moveScript = [&](U32) { return towards(shipOf(b), targetX); };
    const bool opened = pump(CrossingLimitMs,
                             [&]
                             {
                                 watchFields();
                                 return sawDown[0] && sawDown[1];
                             });
    targetX = WestStop;
    const bool crossed =
        pump(CrossingLimitMs,
             [&]
             {
                 watchFields();
                 const Ship *red = shipOf(b);
                 return red && red->getActualPos().x < WestStop + 20 && sawUpAgain[0] && sawUpAgain[1];
             });
    EXPECT_TRUE(opened && crossed) << "B at " << (shipOf(b) ? shipOf(b)->getActualPos().x : 0.0f)
                                   << ", field seen down " << sawDown[0] << sawDown[1] << ", up again "
                                   << sawUpAgain[0] << sawUpAgain[1];

    // A, spawned again, presses east into the field.
    ASSERT_TRUE(pump(CrossingLimitMs,
                     [&] { return shipOf(a) && shipOf(a) != firstShip && !shipOf(a)->hasExploded(); }));
    a.moveScript = [](U32) { return Move(1, 0, 0); };
    ASSERT_TRUE(pump(CrossingLimitMs, [&] { return shipOf(a) && shipOf(a)->getActualPos().x > -100; }));
    F32 farthest = -1000;
    pump(PushMs,
         [&]
         {
             if (const Ship *blue = shipOf(a)) farthest = std::max(farthest, blue->getActualPos().x);
             return false;
         });
    EXPECT_LT(farthest, FieldStopX) << "the field stops A";
    EXPECT_GT(farthest, -100);
}

} // namespace
