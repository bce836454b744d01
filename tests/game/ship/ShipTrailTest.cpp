// The engine trails of ships and the smoke of seekers on a client: which
// hull points they follow, how they look under the cloak and with Turbo,
// and when they restart.
#include "ShipArena.h"

#include "game/ship/Seeker.h"
#include "media/render/FxTrail.h"
#include "media/render/ShipShape.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class ShipTrailTest : public ShipArena
{
  protected:
    // A client frame of 16 ms; only the oldest trail point ages, so a trail
    // grows by one point every second frame until it is full.
    static constexpr U32 FrameMs = 16;

    void clientStep(Move move, IdlePath path = IdlePathClientControlled) { fly(ship, move, FrameMs, path); }

    const TrailNode &newest(S32 trail) const { return ship->getTrail(trail).getNodes()[0]; }
};

TEST_F(ShipTrailTest, TrailsFollowTheHullPointsFarthestOutAcrossTheFlight)
{
    // Flying along +x with the nose ahead (angle 0): the hull corners, turned
    // as the ship is drawn, lie at (-15, +-20) across the flight.
    ship->setActualVel(Point(300, 0));
    clientStep(Move(0, 0, 0), IdlePathClientRemote);
    ASSERT_EQ(ship->getTrail(0).getNodes().size(), 1);
    const Point pos = ship->getRenderPos();
    EXPECT_NEAR(newest(0).pos.x, pos.x - 15, 1e-3f);
    EXPECT_NEAR(newest(0).pos.y, pos.y - 20, 1e-3f);
    EXPECT_NEAR(newest(1).pos.y, pos.y + 20, 1e-3f);
    EXPECT_EQ(newest(0).type, TrailNormal);

    // Turning the flight round makes the choices cross: each trail stays on
    // the corner it followed.
    ship->setActualVel(Point(-300, 0));
    clientStep(Move(0, 0, 0), IdlePathClientRemote);
    EXPECT_NEAR(newest(0).pos.y, ship->getRenderPos().y - 20, 1e-3f);
    EXPECT_NEAR(newest(1).pos.y, ship->getRenderPos().y + 20, 1e-3f);
}

TEST_F(ShipTrailTest, CloakedTrailsAreInvisibleAndTurboTrailsYellow)
{
    equip("Turbo, Cloak, Phaser, Mine, Burst");
    clientStep(holding(0, false, 1));
    EXPECT_TRUE(ship->isModulePrimaryActive(ModuleTurbo));
    EXPECT_EQ(newest(0).type, TrailTurbo);
    clientStep(holding(1, false, 1));
    EXPECT_TRUE(ship->isModulePrimaryActive(ModuleCloak));
    EXPECT_EQ(newest(0).type, TrailCloaked);
}

TEST_F(ShipTrailTest, AtRestNoPointIsAddedAndTheOldestAgeOut)
{
    ship->setActualVel(Point(300, 0));
    for (S32 i = 0; i < 5; i++)
        clientStep(Move(0, 0, 0), IdlePathClientRemote);
    ASSERT_EQ(ship->getTrail(0).getNodes().size(), 3);
    ship->setActualVel(Point(0, 0));
    clientStep(Move(0, 0, 0), IdlePathClientRemote); // the oldest had 16 ms left
    EXPECT_EQ(ship->getTrail(0).getNodes().size(), 2);
}

TEST_F(ShipTrailTest, ARespawnRestartsTheTrails)
{
    ship->setActualVel(Point(300, 0));
    clientStep(Move(0, 0, 0), IdlePathClientRemote);
    ASSERT_FALSE(ship->getTrail(1).getNodes().empty());
    ship->resetShip(Point(500, 500));
    EXPECT_TRUE(ship->getTrail(0).getNodes().empty());
    EXPECT_TRUE(ship->getTrail(1).getNodes().empty());
}

TEST_F(ShipTrailTest, ASeekerGhostLeavesSmokeBehindItself)
{
    Seeker *seeker = new Seeker(Point(100, 0), Point(0, 0), 0, ship);
    seeker->markAsGhost();
    seeker->addToGame(&game, game.getGameObjDatabase());
    const F32 speed = F32(getWeaponInfo(WeaponSeeker).projectileVelocity);
    seeker->setActualVel(Point(0, speed));
    Move move;
    move.time = 16;
    seeker->setCurrentMove(move);
    seeker->idle(IdlePathClientRemote);
    ASSERT_EQ(seeker->getTrail().getNodes().size(), 1);
    const TrailNode &smoke = seeker->getTrail().getNodes()[0];
    EXPECT_EQ(smoke.type, TrailSmoke);
    // 10 behind, and 20 more at the weapon's full speed.
    EXPECT_NEAR(smoke.pos.x, seeker->getRenderPos().x, 1e-3f);
    EXPECT_NEAR(smoke.pos.y, seeker->getRenderPos().y - 30, 1e-3f);
}

} // namespace
