// Grenades and mines on a walled level with real ships, ticked as the
// server does: the blast's falloff and cover, the triggers, drag and fuse,
// arming, chains, and what a client shows of a mine.
#include "ProjectileArena.h"

#include "game/ClientInfo.h"
#include "game/Statistics.h"
#include "game/ship/Burst.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;

namespace
{

using BurstTest = ProjectileArena;

// Damage is full up to 100 units and then falls in a straight line to nothing at 250, measured to
// the ship's centre. At 175 that leaves (250 - 175) / 150 = half of the 0.5 damage, so health ends
// at 0.75.
TEST_F(BurstTest, ABlastFallsOffFromFullAtAHundredToNothingAtTwoHundredFiftyAndStopsAtWalls)
{
    const Point centre(-500, -500);
    struct Case
    {
        Point offset;
        F32 health;
    };
    const Case cases[] = {
        {Point(100, 0), 0.5f},  // full damage
        {Point(0, 175), 0.75f}, // half
        {Point(-250, 0), 1.0f}, // none
        {Point(0, -150), 1.0f}, // behind the wall below
    };
    // The wall is 20 thick around y = -580, between the blast at y = -500 and the last target at y
    // = -650. Without it that ship, 150 units away, would lose two thirds of the full damage.
    addWall("BarrierMaker 20 -600 -580 -400 -580");
    std::vector<Ship *> targets;
    for (const Case &c : cases)
        targets.push_back(addTarget("Target", centre + c.offset));

    // At rest it goes off on the first step.
    add(new Burst(centre, Point(0, 0), nullptr, BurstRadius));
    step();
    for (size_t i = 0; i < targets.size(); i++)
        EXPECT_FLOAT_EQ(targets[i]->getHealth(), cases[i].health) << "target " << i;
}

TEST_F(BurstTest, AGrenadeBouncesOffItsShooterAndGoesOffOnAnyOtherShip)
{
    Ship *other = addTarget("Other", Point(0, 300), 0);
    // Held by safe pointers because a grenade that has gone off may be deleted during the steps
    // below. A raw pointer could then dangle, while these turn null.
    TNL::SafePtr<Burst> atShooter = add(new Burst(Point(40, 0), Point(-300, 0), ship, BurstRadius));
    TNL::SafePtr<Burst> atOther = add(new Burst(Point(40, 300), Point(-300, 0), ship, BurstRadius));
    // Three steps of 32 ms carry a grenade nearly 29 units, enough to cross the 16 units between
    // its start at 40 and the ship's edge at 24.
    for (int i = 0; i < 3; i++)
        step();
    ASSERT_TRUE(atShooter);
    EXPECT_FALSE(atShooter->isExploded());
    EXPECT_LT(ship->getActualVel().x, 0) << "the grenade bounced off its shooter";
    EXPECT_TRUE(!atOther || atOther->isExploded());
    // Contact lies well inside the full-damage distance, so nothing is taken off by falloff. The
    // two ships are 300 units apart, so this blast does not reach the shooter.
    EXPECT_FLOAT_EQ(other->getHealth(), 1 - getWeaponInfo(WeaponBurst).damage);
    EXPECT_EQ(player->getStatistics().getHits(WeaponBurst), 1u);
}

TEST_F(BurstTest, AFlyingGrenadeSlowsAndGoesOffWhenItsFuseEnds)
{
    Burst *grenade = add(new Burst(Point(-500, 300), Point(500, 0), nullptr, BurstRadius));
    step(16);
    // Drag takes off the fraction of speed that equals the step's seconds: 16 ms turn 500 into
    // 492.
    EXPECT_NEAR(grenade->getActualVel().x, 500 * (1 - 0.016f), 1e-3f);
    // 984 ms left: 30 steps of 32 leave 24, which the 31st does not cover.
    for (int i = 0; i < 30; i++)
        step();
    EXPECT_FALSE(grenade->isExploded());
    // The steps so far add up to 16 + 960 = 976 ms. This one brings them to 1008, past the fuse's
    // 1000 ms.
    step();
    EXPECT_TRUE(grenade->isExploded());
}

// Arming and triggering use the same range but in opposite order: the mine has to see one step
// without a ship in range before a ship in range can set it off. Its owner gets no exemption from
// either.
TEST_F(BurstTest, AMineArmsOnceItsLayerIsOutOfRangeAndThenGoesOffUnderIt)
{
    Mine *mine = add(new Mine(Point(0, 0), ship));
    EXPECT_EQ(mine->getOwner<ClientInfo>(), player);
    // Ship radius 24 plus 50: in range below 74 units.
    for (F32 x : {0.0f, 60.0f, 73.5f})
    {
        ship->setPositionWithWarp(Point(x, 0), false);
        step();
        EXPECT_FALSE(mine->isArmed()) << x;
    }
    // Half a unit beyond the range is enough, and a single step arms the mine without any further
    // delay.
    ship->setPositionWithWarp(Point(74.5f, 0), false);
    step();
    EXPECT_TRUE(mine->isArmed());
    // The dirty bit is what gets the new armed state sent to clients, so arming has to set it as
    // well as the flag.
    EXPECT_TRUE(mine->getDirtyMask() & Mine::ArmedMask);

    ship->setPositionWithWarp(Point(40, 0), false);
    step();
    EXPECT_TRUE(mine->isExploded());
    EXPECT_FLOAT_EQ(ship->getHealth(), 1 - getWeaponInfo(WeaponMine).damage);
}

// The mines lie 150 units apart, so each can be reached by its neighbour's blast but not by the
// ship that starts the chain. A caught mine waits for its own fuse instead of going off in the
// same step.
TEST_F(BurstTest, MinesCaughtInABlastFollowOneAfterAnother)
{
    std::vector<Mine *> mines;
    for (F32 x : {-600.0f, -450.0f, -300.0f})
        mines.push_back(add(new Mine(Point(x, 600), nullptr)));
    constexpr U32 TickMs = 10;
    // No ship is near the row, so one tick arms the three mines. This must come before the walker
    // is added, which would keep the first one unarmed.
    step(TickMs);
    for (Mine *mine : mines)
        EXPECT_TRUE(mine->isArmed());

    // The walker is 40 units from the first mine and about 155 from the second, so it triggers
    // just the first and the others depend on the blasts.
    addTarget("Walker", Point(-600, 640));
    // Zero stands for "not yet exploded". That is unambiguous because the recorded times start at
    // TickMs.
    std::vector<U32> explodedAt(mines.size(), 0);
    for (U32 t = TickMs; t <= 400; t += TickMs)
    {
        step(TickMs);
        for (size_t i = 0; i < mines.size(); i++)
            if (!explodedAt[i] && mines[i]->isExploded()) explodedAt[i] = t;
    }
    ASSERT_GT(explodedAt[0], 0u);
    for (size_t i = 1; i < mines.size(); i++)
    {
        // Asserted before the subtraction below: the times are unsigned, and a mine that had not
        // gone off or went off early would wrap the gap to a huge number.
        ASSERT_GT(explodedAt[i], explodedAt[i - 1]) << "mine " << i;
        const U32 gap = explodedAt[i] - explodedAt[i - 1];
        // Times are known to one tick, so the measured gap may differ from the fuse by a tick
        // either way.
        EXPECT_GE(gap, Mine::FuseMs - TickMs) << "mine " << i;
        EXPECT_LE(gap, Mine::FuseMs + TickMs) << "mine " << i;
    }
}

TEST_F(BurstTest, ABulletSetsOffAnUnarmedMineAndFliesOn)
{
    Mine *mine = add(new Mine(Point(0, 60), ship)); // the ship keeps it unarmed
    Projectile *bullet = add(new Projectile(WeaponPhaser, Point(-200, 60), Point(600, 0), nullptr));
    // The bullet needs about a third of a second for its 200 units. Stepping stops in the very
    // step the mine goes off, which is when the bullet's state below can still be read.
    ASSERT_TRUE(stepUntil([&] { return mine->isExploded(); }, 1000));
    EXPECT_FALSE(mine->isArmed());
    EXPECT_FALSE(bullet->hasCollided());
    EXPECT_GT(bullet->getPos().x, Mine::Radius) << "on through the mine for the rest of its step";
    // The blast caught it in its own step: it is retired at the end of it.
    EXPECT_FALSE(bullet->isAlive());
}

// At 120 units a ship would still take most of a grenade's damage, yet a mine is left alone.
// Contrast the mine chain above, where a blast 150 units away is enough.
TEST_F(BurstTest, OnlyAGrenadeBlastFromCloseBySetsOffAMine)
{
    for (F32 distance : {40.0f, 120.0f})
    {
        Mine *mine = add(new Mine(Point(-600, -300), nullptr));
        add(new Burst(Point(-600 + distance, -300), Point(0, 0), nullptr, BurstRadius));
        step();
        EXPECT_EQ(mine->isExploded(), distance < Mine::TriggerRange) << distance;
        // The mine from the first round must be gone before the next is laid on the same spot, or
        // the second grenade could act on both.
        mine->deleteObject();
        step(200); // the blast and the mine leave
    }
}

// ---- The mine as a client draws it ----

struct LookCase
{
    const char *title;
    bool hasLocalShip;
    bool sensor;
    F32 distance;
    bool teamMine; // a team game's mine of the local team
    bool visible;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookCase. Failures then show the title instead of the raw bytes.
void PrintTo(const LookCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class MineLookTest : public ProjectileArena, public ::testing::WithParamInterface<LookCase>
{
};

TEST_P(MineLookTest, EnemyMinesShowOnlyToANearbySensor)
{
    const LookCase &c = GetParam();
    game.addTeamLine("Blue");
    game.addTeamLine("Red");
    // The viewer joins team 0, and its distance is measured along x from the mine at -500.
    Ship *viewer = addTarget("Viewer", Point(-500 + c.distance, 0), 0);
    if (c.sensor) viewer->setLoadout(LoadoutTracker("Sensor, Shield, Phaser, Mine, Burst"), true);
    // The mine takes its side from its owner: laid by the viewer it belongs to the local team, and
    // without an owner it counts as an enemy's.
    const Mine *mine = add(new Mine(Point(-500, 0), c.teamMine ? viewer : nullptr));
    game.localPlayerShip = c.hasLocalShip ? viewer : nullptr;

    // Read before any step has run, so the mine itself is still unarmed and an armed look can come
    // just from the missing local ship.
    const Mine::Look look = mine->getLook();
    EXPECT_EQ(look.visible, c.visible);
    EXPECT_EQ(look.armed, !c.hasLocalShip) << "unarmed until a step arms it, drawn armed without a ship";
    game.localPlayerShip = nullptr;
}

// The Sensor's range excludes its limit: 299 shows the mine and 300 does not. The last case lies
// far beyond that range without a Sensor, so team membership alone makes the mine visible.
INSTANTIATE_TEST_SUITE_P(
    Mine, MineLookTest,
    ::testing::Values(LookCase{"no ship sees all", false, false, 100, false, true},
                      LookCase{"no Sensor sees no enemy mine", true, false, 100, false, false},
                      LookCase{"a Sensor at 299 sees it", true, true, 299, false, true},
                      LookCase{"a Sensor at 300 does not", true, true, 300, false, false},
                      LookCase{"its team sees its own", true, false, 500, true, true}),
    CaseTitleName());

} // namespace
