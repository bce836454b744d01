// Weapon selection, the fire timer and energy of firing, the objects a shot
// plans, and spy-bug deployment.
#include "ShipArena.h"

#include "game/ClientInfo.h"
#include "game/Statistics.h"
#include "game/objects/ObjType.h"
#include "game/ship/Weapons.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/objects/ObjectTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace Vyn;

namespace
{

using ShipWeaponsTest = ShipArena;

// Aims along angle 0 without thrust. Passing false gives a released trigger.
Move firing(bool fire = true)
{
    Move move;
    move.fire = fire;
    return move;
}

// Each shot adds its delay to the timer instead of resetting it, so time overshot is not lost. 100
// - 350 = -250, and three shots of 100 bring it to 50; with the first shot that makes four.
TEST_F(ShipWeaponsTest, ALongMoveFiresOneShotPerFireDelay)
{
    fly(firing());
    EXPECT_EQ(ship->getFireTimer(), 100);
    fly(firing(), 350); // the timer goes to -250: shots at -250, -150 and -50
    EXPECT_EQ(player->getStatistics().getShots(WeaponPhaser), 4u);
    EXPECT_EQ(ship->getFireTimer(), 50);
}

// A shot costs 500. Without that much energy the timer stops below zero, and the debt shortens the
// wait after the next shot.
TEST_F(ShipWeaponsTest, WithoutEnergyTheTriggerWaitsAndKeepsItsNegativeTime)
{
    equip("Turbo, Shield, Phaser, Mine, Burst", 600);
    fly(firing());
    EXPECT_EQ(ship->getEnergy(), 100 + 8 * S32(StepMs)); // the shot, then the recharge
    for (int i = 0; i < 6; i++)
    {
        // Emptied before each move, since the recharge of 256 per move would soon pay for a shot.
        // The timer runs 100, 68, 36, 4, -28 and then stays there for the last two moves.
        ship->creditEnergy(-ship->getEnergy());
        fly(firing());
    }
    EXPECT_EQ(ship->getFireTimer(), 100 - 4 * S32(StepMs)); // -28, kept
    EXPECT_EQ(player->getStatistics().getShots(WeaponPhaser), 1u);

    // Exactly the price of one shot, which shows that the full cost is enough.
    ship->creditEnergy(500 - ship->getEnergy());
    fly(firing());
    EXPECT_EQ(player->getStatistics().getShots(WeaponPhaser), 2u);
    // -28 + 100 = 72: the shot came at once and the kept time counts towards the next one.
    EXPECT_EQ(ship->getFireTimer(), 100 - 4 * S32(StepMs) + 100);

    // Releasing the trigger forgets a negative time.
    for (int i = 0; i < 4; i++)
        fly(firing(false));
    // Released, the timer runs down from 72 over 40 and 8 and rests at 0, so waiting with the
    // trigger up does not save up shots.
    EXPECT_EQ(ship->getFireTimer(), 0);
}

// The first move fires and ends the protection. The total at the end is still one, so neither the
// disabled systems nor the missing game type let another shot through.
TEST_F(ShipWeaponsTest, FiringEndsSpawnProtectionAndNeedsAGameTypeAndWorkingSystems)
{
    ship->getSpawnShieldTimer().reset();
    fly(firing());
    EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 0u);
    EXPECT_TRUE(ship->getDirtyMask() & Ship::SpawnShieldMask);

    player->setShipSystemsDisabled(true);
    // 200 ms is longer than the 100 left on the timer, so a working ship would fire here.
    fly(firing(), 200);
    fly(holding(1));
    EXPECT_FALSE(ship->isShieldActive());
    player->setShipSystemsDisabled(false);

    // Comes last, as the game has no game type from here on.
    delete game.getGameType();
    fly(firing(), 200);
    EXPECT_EQ(player->getStatistics().getShots(WeaponPhaser), 1u);
}

struct SelectionCase
{
    const char *title;
    S32 start;
    // The offset of 10 keeps direct selections apart from the two step codes: 9 selects -1 and 14
    // selects 4.
    S32 step; // -1 previous, +1 next, else selectWeapon(step - 10)
    S32 slot;
};

void PrintTo(const SelectionCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class ShipSelectionTest : public ShipArena, public ::testing::WithParamInterface<SelectionCase>
{
};

// Stepping back and selecting directly differ below zero: the previous weapon of 0 stays 0, but
// selecting -1 wraps to 2. Upwards both wrap over the three slots, so next of 2 is 0 and 4 becomes
// 1.
TEST_P(ShipSelectionTest, WrapsAsBothSidesDo)
{
    const SelectionCase &c = GetParam();
    ship->selectWeapon(c.start);
    if (c.step == -1)
        ship->selectPrevWeapon();
    else if (c.step == 1)
        ship->selectNextWeapon();
    else
        ship->selectWeapon(c.step - 10);
    EXPECT_EQ(ship->getLoadout().getActiveWeaponIndex(), c.slot);
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipSelectionTest,
                         ::testing::Values(SelectionCase{"previous of 0 stays 0", 0, -1, 0},
                                           SelectionCase{"previous of 2 is 1", 2, -1, 1},
                                           SelectionCase{"next of 2 is 0", 2, 1, 0},
                                           SelectionCase{"select minus 1 is 2", 0, 9, 2},
                                           SelectionCase{"select 4 is 1", 0, 14, 1}),
                         CaseTitleName());

// ---- Shots ----

void expectNear(const Point &actual, const Point &expected)
{
    // Each axis is checked on its own, so a failure tells which one is off.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// The shooter's velocity counts by its projection on the aim. A Phaser bullet flies at 600: moving
// along the aim at 300 gives 900, moving across it adds nothing, not even sideways.
TEST(WeaponShots, InheritTheShootersMotionAlongTheAimOnly)
{
    const Point east(1, 0);
    const Vector<WeaponShot> along = planWeaponShots(WeaponPhaser, east, Point(0, 0), Point(300, 0), 0, 22);
    ASSERT_EQ(along.size(), 1);
    EXPECT_EQ(along[0].kind, ShotKind::Bullet);
    expectNear(along[0].vel, Point(900, 0));
    // The last argument is the distance from the shooter at which the shot starts.
    expectNear(along[0].pos, Point(22, 0));

    const Vector<WeaponShot> across = planWeaponShots(WeaponPhaser, east, Point(0, 0), Point(0, 300), 0, 22);
    expectNear(across[0].vel, Point(600, 0));

    // A time offset moves bullets, mines and spy bugs on, not bursts.
    const Vector<WeaponShot> later = planWeaponShots(WeaponMine, east, Point(0, 0), Point(0, 0), 100, 10);
    // 100 ms of flight put the mine 50 units beyond its start at 10.
    expectNear(later[0].pos, Point(10 + 50, 0));
    const Vector<WeaponShot> burst = planWeaponShots(WeaponBurst, east, Point(0, 0), Point(0, 0), 100, 10);
    ASSERT_EQ(burst.size(), 1);
    EXPECT_EQ(burst[0].kind, ShotKind::Burst);
    // The burst ignores the 100 ms, and its start distance of 10 is shortened to 9.
    expectNear(burst[0].pos, Point(9, 0));
    EXPECT_EQ(burst[0].radius, BurstRadius);

    const Vector<WeaponShot> seeker =
        planWeaponShots(WeaponSeeker, Point(0, 1), Point(0, 0), Point(0, 0), 0, 10);
    // A seeker carries its heading as an angle; aiming along y gives a quarter turn.
    EXPECT_NEAR(seeker[0].angle, std::atan2(1.0f, 0.0f), 1e-6f);
}

// The aim is along y, so the side bullets differ by 40 in x and keep the full 550 forward. All
// three start at the same point, 5 + 22 = 27.
TEST(WeaponShots, ATripleSpreadsItsSideBulletsAcrossTheShot)
{
    const Vector<WeaponShot> shots =
        planWeaponShots(WeaponTriple, Point(0, 1), Point(5, 5), Point(0, 0), 0, 22);
    ASSERT_EQ(shots.size(), 3);
    expectNear(shots[0].vel, Point(0, 550));
    expectNear(shots[1].vel, Point(40, 550));
    expectNear(shots[2].vel, Point(-40, 550));
    for (const WeaponShot &shot : shots)
        expectNear(shot.pos, Point(5, 27));
}

// WeaponCount is one past the last row and -1 lies before the first. Both give an empty list, so
// callers must check the size before they take a shot from it.
TEST(WeaponShots, NumbersOutsideTheTableMakeNothing)
{
    EXPECT_TRUE(planWeaponShots(WeaponCount, Point(1, 0), Point(), Point(), 0, 22).empty());
    EXPECT_TRUE(planWeaponShots(-1, Point(1, 0), Point(), Point(), 0, 22).empty());
    EXPECT_EQ(planWeaponShots(WeaponSpyBug, Point(1, 0), Point(), Point(), 0, 22)[0].kind, ShotKind::SpyBug);
}

// A target that also implements ProjectileWeapon, the interface through which a projectile names
// its weapon.
class TestBullet : public Target, public ProjectileWeapon
{
  public:
    TestBullet() : Target(TypeNumber::Bullet) {}
    S32 getWeaponType() const override { return WeaponTriple; }
    VtObject *getShooter() const override { return nullptr; }
};

// What counts is the interface, not the type number: the bare target has the number of a bullet
// too, yet names no weapon. A null pointer is accepted and gives WeaponNone.
TEST(WeaponShots, OnlyProjectilesNameTheirWeapon)
{
    Ship ship;
    TestBullet bullet;
    Target bare(TypeNumber::Bullet);
    EXPECT_EQ(getWeaponOfProjectile(&ship), WeaponNone);
    EXPECT_EQ(getWeaponOfProjectile(nullptr), WeaponNone);
    EXPECT_EQ(getWeaponOfProjectile(&bare), WeaponNone);
    EXPECT_EQ(getWeaponOfProjectile(&bullet), WeaponTriple);
}

// Both hits damage the ship, but one of them cannot be put under a weapon, so the count stays at
// one.
TEST_F(ShipWeaponsTest, AHitByABulletIsCountedUnderItsWeapon)
{
    TestBullet bullet;
    Target nameless(TypeNumber::Bullet); // names no weapon: not counted
    DamageInfo info;
    info.damageAmount = 0.1f;
    info.damagingObject = &bullet;
    ship->damageObject(&info);
    info.damagingObject = &nameless;
    ship->damageObject(&info);
    EXPECT_EQ(player->getStatistics().getHitBy(WeaponTriple), 1u);
}

// One spy bug costs 35000: 40000 falls to 5000, and 55000 to 20000.
TEST_F(ShipWeaponsTest, ASpyBugCostsTheSensorsUseAndWaitsForItsTimer)
{
    equip("Sensor, Shield, Phaser, Mine, Burst", 40000);
    ship->deploySpybug();
    EXPECT_EQ(ship->getEnergy(), 5000);
    EXPECT_EQ(player->getStatistics().getShots(WeaponSpyBug), 1u);
    ship->creditEnergy(50000);
    ship->deploySpybug(); // its timer still runs
    // 5000 + 50000: the refused attempt cost nothing, although there was energy enough for it.
    EXPECT_EQ(ship->getEnergy(), 55000);
    // Ends the wait by hand instead of flying it out.
    ship->getSpybugTimer().clear();
    ship->deploySpybug();
    EXPECT_EQ(ship->getEnergy(), 20000);
    EXPECT_EQ(player->getStatistics().getShots(WeaponSpyBug), 2u);
}

} // namespace
