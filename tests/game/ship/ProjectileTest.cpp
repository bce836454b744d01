// Bullets on a walled level with real ships, ticked as the server does:
// flight, hits and damage, the shooter's grace, bounces off walls and
// shields with their lifetime extensions, retirement, and the network form.
#include "ProjectileArena.h"

#include "game/ClientInfo.h"
#include "game/Statistics.h"
#include "game/objects/Asteroid.h"
#include "game/ship/Projectile.h"
#include "tests/config/CaseTitles.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace Vyn;

namespace
{

using ProjectileTest = ProjectileArena;

// Compares each axis on its own, so the tolerance bounds a coordinate's error and not the distance
// between the points. A mismatch doesn't end the calling test.
void expectNear(const Point &actual, const Point &expected, F32 tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(ProjectileTest, APhaserBulletCrossesThreeHundredUnitsAndTakesItsDamage)
{
    Ship *target = addTarget("Target", Point(300, 0));
    fireOnce(ship);
    // Guards the index below, which would read past the end if no shot had been fired.
    ASSERT_EQ(all<Projectile>().size(), 1u);
    // The delete list may remove the bullet during a tick, so it is held by a safe pointer and
    // tested before each use.
    TNL::SafePtr<Projectile> bullet = all<Projectile>()[0];
    EXPECT_EQ(bullet->getShooter(), ship);
    EXPECT_EQ(bullet->getOwner<ClientInfo>(), player);

    ASSERT_TRUE(stepUntil([&] { return !bullet || !bullet->isAlive(); }, 1000));
    EXPECT_FLOAT_EQ(target->getHealth(), 1 - getWeaponInfo(WeaponPhaser).damage);
    // A bullet that has already left the game can't be asked; the health and the statistics still
    // prove the hit.
    if (bullet)
    {
        EXPECT_TRUE(bullet->hasCollided());
        EXPECT_TRUE(bullet->hasHitShip());
    }
    EXPECT_EQ(player->getStatistics().getShots(WeaponPhaser), 1u);
    EXPECT_EQ(player->getStatistics().getHits(WeaponPhaser), 1u);
    EXPECT_EQ(playerOf(target)->getStatistics().getHitBy(WeaponPhaser), 1u);
}

TEST_F(ProjectileTest, AShotThatStrikesAnAsteroidCountsForItsPlayer)
{
    Asteroid *asteroid = add(new Asteroid());
    // The asteroid is held still on the x axis, so that the shot meets it within the time limit.
    asteroid->setPosVelAng(Point(300, 0), Point(0, 0), 0);
    asteroid->setActualVel(Point(0, 0));
    fireOnce(ship);
    TNL::SafePtr<Projectile> bullet = all<Projectile>()[0];
    ASSERT_TRUE(stepUntil([&] { return !bullet || bullet->hasCollided(); }, 1000));
    // One hit takes off one size step, and it counts as an asteroid kill although the asteroid
    // lives on, smaller.
    EXPECT_EQ(asteroid->getSizeStep(), Asteroid::InitialSizeStep - 1);
    EXPECT_EQ(player->getStatistics().getAsteroidKills(), 1u);
    EXPECT_EQ(player->getStatistics().getHits(WeaponPhaser), 0u) << "only hits on ships count as hits";
}

TEST_F(ProjectileTest, ABulletFliesItsVelocityAndRetiresWhenItsLifeNoLongerCoversAStep)
{
    TNL::SafePtr<Projectile> bullet =
        add(new Projectile(WeaponPhaser, Point(-500, 500), Point(600, 0), nullptr));
    step();
    // 600 units a second over a 32 ms tick make 19.2 units.
    expectNear(bullet->getPos(), Point(-500 + 19.2f, 500));

    // 1000 ms in 32 ms steps: 8 ms are left after 31 steps, too few for the 32nd.
    for (int i = 1; i < 31; i++)
        step();
    EXPECT_TRUE(bullet->isAlive());
    EXPECT_EQ(bullet->getTimeRemaining(), 8);
    step();
    EXPECT_FALSE(bullet->isAlive());
    // The dirty bit is what gets the retirement into the next update to the ghosts.
    EXPECT_TRUE(bullet->getDirtyMask() & Projectile::RetiredMask);
    // The limit has one tick to spare because the delay isn't a whole number of ticks: 500 ms
    // needs 16 ticks of 32 ms, which is 512 ms.
    stepUntil([&] { return !bullet; }, Projectile::RetiredDeleteDelayMs + StepMs);
    EXPECT_FALSE(bullet) << "retired bullets leave 500 ms later";
}

struct GraceCase
{
    const char *title;
    F32 startX;     // a Bouncer bullet of the ship, flying east
    bool wallAhead; // a wall at x = 100 sends it back
    bool hitsOwnShip;
};

// GoogleTest finds this overload by the argument's type and prints the title in place of the
// struct's raw bytes.
void PrintTo(const GraceCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class ProjectileGraceTest : public ProjectileArena, public ::testing::WithParamInterface<GraceCase>
{
};

// At 540 units a second a bullet from x = -100 reaches x = 0 after about 185 ms, inside the grace,
// and one from x = -400 after about 741 ms, past it. In the third case the wall's near face is x =
// 90, so the bullet is back at x = 22 after about 252 ms: the bounce, not the age, ends the grace.
TEST_P(ProjectileGraceTest, TheShooterIsFlownThroughOnlyWhileTheBulletIsFreshAndUnbounced)
{
    const GraceCase &c = GetParam();
    if (c.wallAhead) addWall("BarrierMaker 20 100 -200 100 200");
    TNL::SafePtr<Projectile> bullet =
        add(new Projectile(WeaponBouncer, Point(c.startX, 0), Point(540, 0), ship));
    stepUntil([&] { return !bullet || !bullet->isAlive(); }, 2000);

    const WeaponInfo bouncer = getWeaponInfo(WeaponBouncer);
    // A weapon's damage to its own shooter is scaled by damageSelf, so the full damage would be
    // the wrong value to expect.
    const F32 ownDamage = bouncer.damage * bouncer.damageSelf;
    EXPECT_FLOAT_EQ(ship->getHealth(), c.hitsOwnShip ? 1 - ownDamage : 1.0f);
    // A bullet's hit on its own ship counts as a hit of the player.
    EXPECT_EQ(player->getStatistics().getHits(WeaponBouncer), c.hitsOwnShip ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Projectile, ProjectileGraceTest,
                         ::testing::Values(GraceCase{"through its ship within 500 ms", -100, false, false},
                                           GraceCase{"into its ship after 500 ms", -400, false, true},
                                           GraceCase{"back into its ship after a bounce", 22, true, true}),
                         CaseTitleName());

TEST_F(ProjectileTest, ABouncerLeavesAWallMirroredAndFliesOnWhileAPhaserStops)
{
    // The wall's west face is x = 175; each bullet meets it within the step.
    addWall("BarrierMaker 50 200 -500 200 500");
    const F32 speed = F32(getWeaponInfo(WeaponBouncer).projectileVelocity);
    // Dividing by the square root of two keeps the diagonal velocity at the weapon's own speed.
    const Point vel = Point(1, 1) * (speed / std::sqrt(2.0f));
    const Point start(170, 0);
    Projectile *bouncer = add(new Projectile(WeaponBouncer, start, vel, nullptr));
    TNL::SafePtr<Projectile> phaser = add(new Projectile(WeaponPhaser, start + Point(0, 100), vel, nullptr));
    step();

    const F32 stepSeconds = StepMs * 0.001f;
    // The share of the step flown before contact: 5 units to the face over the x distance of a
    // whole step. At a speed of 540, for example, vel.x is about 382, a step covers 12.2 units and
    // the share is about 0.41. The remaining 7.2 units are flown back from x = 174, ending near x
    // = 166.8.
    const F32 hitFraction = 5 / (vel.x * stepSeconds);
    const Point contact = start + vel * (stepSeconds * hitFraction);
    const Point mirrored(-vel.x, vel.y);
    EXPECT_TRUE(bouncer->hasBounced());
    expectNear(bouncer->getVel(), mirrored);
    // One unit off the face, then the rest of the step's time.
    expectNear(bouncer->getPos(), Point(174, contact.y) + mirrored * (stepSeconds * (1 - hitFraction)),
               2e-3f);
    EXPECT_TRUE(bouncer->isAlive());

    // The stopped bullet is retired but not yet deleted, since retired bullets stay in the game
    // for a while; its flags can still be read.
    ASSERT_TRUE(phaser);
    EXPECT_TRUE(phaser->hasCollided());
    EXPECT_FALSE(phaser->hasHitShip());
    EXPECT_FALSE(phaser->isAlive());
}

TEST_F(ProjectileTest, ARaisedShieldSendsBulletsBackUnharmed)
{
    Ship *target = addTarget("Target", Point(200, 0));
    raiseShield(target);
    // Without an active shield the bullet would simply hit, and the checks below would test
    // nothing about bouncing.
    ASSERT_TRUE(target->isShieldActive());
    Projectile *bullet = add(new Projectile(WeaponTriple, Point(100, 0), Point(550, 0), nullptr));
    stepUntil([&] { return bullet->hasBounced(); }, 500);

    EXPECT_TRUE(bullet->isAlive());
    EXPECT_FALSE(bullet->hasCollided());
    EXPECT_LT(bullet->getVel().x, 0);
    // The bounce must leave the bullet clear of the ship's circle, or the next step would start
    // inside it.
    EXPECT_GE(bullet->getPos().distanceTo(target->getActualPos()), Ship::Radius * 1.01f);
    EXPECT_TRUE(bullet->getDirtyMask() & Projectile::PositionMask) << "clients learn of the new course";
    EXPECT_EQ(target->getHealth(), 1.0f);
}

TEST_F(ProjectileTest, BouncesExtendALifeThatIsRunningOutSixTimesAtMost)
{
    // A corridor 100 units wide: a Bouncer crosses it every 185 ms.
    addWall("BarrierMaker 20 -310 -300 -310 300");
    addWall("BarrierMaker 20 -200 -300 -200 300");
    TNL::SafePtr<Projectile> bullet =
        add(new Projectile(WeaponBouncer, Point(-255, 0), Point(540, 0), nullptr));
    const S32 lifetime = getWeaponInfo(WeaponBouncer).projectileLifeTime;

    std::vector<S32> remainingAtExtension;
    U32 livedMs = 0;
    // The time cap ends the loop even if the bullet were never to retire.
    while (bullet && bullet->isAlive() && livedMs < 10000)
    {
        const S32 before = bullet->getTimeRemaining();
        // A rise of this count marks a bounce that extended the life. A step without a rise must
        // cost plain step time, whether or not the bullet met a wall.
        const U32 extensions = bullet->getBounceCount();
        step();
        livedMs += StepMs;
        if (bullet->getBounceCount() > extensions)
        {
            remainingAtExtension.push_back(before);
            // The step's own time is still charged, so the net gain is the extension less one
            // tick.
            EXPECT_EQ(bullet->getTimeRemaining(), before + Projectile::BounceLifeExtensionMs - S32(StepMs));
        }
        else if (bullet->isAlive())
        {
            EXPECT_EQ(bullet->getTimeRemaining(), before - S32(StepMs));
        }
    }
    ASSERT_EQ(remainingAtExtension.size(), Projectile::MaxLifeExtensions);
    for (S32 remaining : remainingAtExtension)
        EXPECT_LT(remaining, lifetime);
    // The longest life allowed is the weapon's lifetime plus all the extensions, with one tick for
    // rounding.
    EXPECT_LE(livedMs,
              U32(lifetime) + Projectile::MaxLifeExtensions * Projectile::BounceLifeExtensionMs + StepMs);
    // Between the walls all along.
    if (bullet)
    {
        EXPECT_GT(bullet->getPos().x, -300);
    }
}

TEST_F(ProjectileTest, ABulletInANarrowGapEndsItsStepAfterItsPasses)
{
    // The faces are 4 units apart: every pass bounces.
    addWall("BarrierMaker 20 -312 -300 -312 300");
    addWall("BarrierMaker 20 -288 -300 -288 300");
    Projectile *bullet = add(new Projectile(WeaponBouncer, Point(-300, 0), Point(540, 5), nullptr));
    // One long tick forces many bounces into a single step: 200 ms at 540 units a second is 108
    // units, or 27 crossings of the gap. The step must still end, with the bullet between the
    // faces at x = -302 and x = -298.
    step(200);
    EXPECT_TRUE(bullet->hasBounced());
    EXPECT_GT(bullet->getPos().x, -302);
    EXPECT_LT(bullet->getPos().x, -298);
}

TEST_F(ProjectileTest, DamageShootsABulletDownOnTheNextStep)
{
    Projectile *bullet = add(new Projectile(WeaponPhaser, Point(-500, 500), Point(600, 0), nullptr));
    DamageInfo blast;
    blast.damageType = DamageTypeArea;
    bullet->damageObject(&blast);
    // Damage alone doesn't retire the bullet; that waits for its next idle, after the move.
    EXPECT_TRUE(bullet->isAlive());
    step();
    expectNear(bullet->getPos(), Point(-500 + 19.2f, 500)); // it still flies that step
    EXPECT_FALSE(bullet->isAlive());
}

// ---- Network form ----

TEST_F(ProjectileTest, TheFirstUpdateCarriesTheFlightAndALaterOneOnlyTheFlags)
{
    Projectile *bullet = add(new Projectile(WeaponTriple, Point(30, 40), Point(0, 550), ship));
    TNL::PacketStream first;
    bullet->writeUpdate(nullptr, 0xFFFFFFFF, &first);
    // The same stream is rewound, so the ghost reads exactly the bits just written.
    first.setBitPosition(0);
    Projectile ghost;
    ghost.markAsGhost();
    ghost.readUpdate(nullptr, &first);
    EXPECT_TRUE(first.isValid());
    // Without a connection the position travels raw and can be compared exactly, unlike the
    // velocity, whose direction is rounded.
    EXPECT_EQ(ghost.getPos(), Point(30, 40));
    expectNear(ghost.getVel(), Point(0, 550), 6); // 10-bit direction
    EXPECT_EQ(ghost.getProjectileType(), ProjectileTriple);
    EXPECT_EQ(ghost.getShooter(), nullptr) << "no connection: the shooter has no ghost";
    EXPECT_TRUE(ghost.isAlive());

    // The bullet has to run out of life without meeting anything, since the ghost must later
    // report no collision. The raw pointer stays good after the loop because deletion comes well
    // after retirement.
    while (bullet->isAlive())
        step();
    TNL::PacketStream retired;
    bullet->writeUpdate(nullptr, Projectile::RetiredMask, &retired);
    // Position flag, initial flag, collided, alive.
    EXPECT_EQ(retired.getBitPosition(), 4u);
    retired.setBitPosition(0);
    // The same ghost is used again: this update holds no flight data, only flags that change the
    // state it already has.
    ghost.readUpdate(nullptr, &retired);
    EXPECT_FALSE(ghost.isAlive());
    EXPECT_FALSE(ghost.hasCollided());
}

} // namespace
