// The turret's target rules, turning and firing on a server game's fixed
// clock.
#include "EngineeredArena.h"

#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "game/ship/Burst.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/SpyBug.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;

namespace
{

class TurretTest : public EngineeredArena
{
  protected:
    // The base must run first, since it sets up the game that the turret is added to. The aim
    // origin is read once, and the tests place their targets relative to it.
    void SetUp() override
    {
        EngineeredArena::SetUp();
        // Away from the walls, facing up; the pilot (team 0) is the target.
        turret = add(new Turret(1, Point(0, -500), Point(0, 1)));
        origin = turret->getAimOrigin();
    }

    // The ship at rest at the point.
    static void place(Ship *target, const Point &pos) { target->setPosVelAng(pos, Point(0, 0), 0); }

    // The ship at distance 200 from the aim origin in the direction whose
    // dot product with the turret's normal is dot.
    void placeAtDot(F32 dot) { place(ship, origin + Point(std::sqrt(1 - dot * dot), dot) * 200); }

    // Asks the turret directly, without a step, so it neither turns nor fires. The lead point is
    // dropped.
    bool seesTarget()
    {
        Point lead;
        return turret->findTarget(lead);
    }

    Turret *turret = nullptr;
    Point origin;
};

// The limit lies at a dot product of -0.1, slightly behind the wall plane: that value itself is
// refused and -0.09 is accepted. At a distance of 200 this is 20 against 18 units behind the
// plane.
TEST_F(TurretTest, ATargetAlongTheWallPlaneIsNotShot)
{
    placeAtDot(-0.1f);
    EXPECT_FALSE(seesTarget());
    placeAtDot(-0.09f);
    EXPECT_TRUE(seesTarget());
}

// The target is at rest, so the lead point is the target itself, 300 units away. A team mate at
// 150 stands in the line of fire, one at 450 is behind the target.
TEST_F(TurretTest, AFriendBeforeTheLeadPointStopsTheShotOneBeyondDoesNot)
{
    place(ship, origin + Point(0, 300));
    Ship *friendly = addTarget("Friend", origin + Point(0, 150), 1);
    EXPECT_FALSE(seesTarget());
    place(friendly, origin + Point(0, 450));
    EXPECT_TRUE(seesTarget());
}

TEST_F(TurretTest, OwnTeamAndWalledOffShipsAreNoTargets)
{
    place(ship, origin + Point(0, 300));
    ship->setTeam(1);
    EXPECT_FALSE(seesTarget());
    // Back to the enemy team, so that the wall is the sole reason for the second refusal.
    ship->setTeam(0);
    addWall("PolyWall -50 -200 50 -200 50 -180 -50 -180");
    EXPECT_FALSE(seesTarget()) << "a wall between";
}

// The same ball is a target for a team turret and none for a neutral one. A hostile turret shoots
// team ships, but not a ship of the hostile team.
TEST_F(TurretTest, TeamsDecideTheTargetsOfTeamNeutralAndHostileTurrets)
{
    place(ship, Point(600, 600)); // out of the way
    TestItem *ball = add(new TestItem());
    ball->setPosVelAng(origin + Point(0, 300), Point(0, 0), 0);
    EXPECT_TRUE(seesTarget()) << "a team turret shoots neutral items";
    turret->setTeam(NeutralTeamIndex);
    EXPECT_FALSE(seesTarget()) << "a neutral one does not";

    turret->setTeam(HostileTeamIndex);
    // Moved away, so that the ship is the one candidate left.
    ball->setPosVelAng(Point(-600, 600), Point(0, 0), 0);
    Ship *red = addTarget("Red", origin + Point(0, 300), 1);
    EXPECT_TRUE(seesTarget()) << "a hostile turret shoots every team";
    red->setTeam(HostileTeamIndex);
    EXPECT_FALSE(seesTarget());
}

// A loose item would be a target for this team turret, but a mounted one is not. The second half
// shows that the cloak hides a ship that was a target a moment before.
TEST_F(TurretTest, ACarriedItemIsNoTargetAndACloakedShipIsIgnored)
{
    // Out of the way, so that the mate and the item are the candidates.
    place(ship, Point(600, 600));
    Ship *mate = addTarget("Mate", origin + Point(0, 300), 1);
    ResourceItem *resource = add(new ResourceItem());
    mate->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Bouncer, Triple"), true);
    resource->mountToShip(mate);
    ASSERT_TRUE(mate->isCarryingItem(TypeNumber::ResourceItem));
    EXPECT_FALSE(seesTarget()) << "only the carrier counts, and it is a team mate";

    // Off to the side, so that the mate does not stand in the line of fire.
    place(ship, origin + Point(200, 300));
    EXPECT_TRUE(seesTarget());
    equip("Cloak, Shield, Phaser, Bouncer, Triple");
    // One move with the button held starts the cloak.
    fly(holding(0));
    ASSERT_TRUE(ship->isModulePrimaryActive(ModuleCloak));
    EXPECT_FALSE(seesTarget());
}

// The target asks for nearly a quarter turn, about 1.55 radians. At 0.4 per step of 100 ms, three
// steps leave about 0.35, and the fourth lands exactly on the angle instead of passing it. The gun
// does not fire while it is still turning.
TEST_F(TurretTest, TheGunTurnsAtFourRadiansPerSecondThenSnapsAndFires)
{
    place(ship, origin + Point(-300, 5));
    const F32 start = turret->getAimAngle();
    ASSERT_NEAR(start, F32(M_PI / 2), 1e-6);
    step(100);
    EXPECT_NEAR(turret->getAimAngle(), start + 0.4f, 1e-5);
    EXPECT_TRUE(all<Projectile>().empty());

    // The target is at rest, so the direct angle is also the angle to the lead point.
    const F32 desired = (ship->getActualPos() - origin).angle();
    stepUntil([&] { return !all<Projectile>().empty(); }, 1000, 100);
    EXPECT_NEAR(turret->getAimAngle(), desired, 1e-5);
    ASSERT_EQ(all<Projectile>().size(), 1u);
    EXPECT_EQ(all<Projectile>()[0]->getWeaponType(), WeaponTurret);
    // The text names the turret's team, here team 1.
    EXPECT_STREQ(turret->getKillString().getString(), "got blasted by Red turret");
}

// The target stands where the turning test has it. A working turret would need about 400 ms to
// face it, so a full second without movement or shots shows that it is disabled.
TEST_F(TurretTest, ADisabledTurretNeitherTurnsNorFires)
{
    place(ship, origin + Point(-300, 5));
    DamageInfo info;
    info.damageAmount = 4;
    turret->damageObject(&info);
    const F32 angle = turret->getAimAngle();
    stepFor(1000);
    EXPECT_EQ(turret->getAimAngle(), angle);
    EXPECT_TRUE(all<Projectile>().empty());
}

// A grenade's start distance is normally shortened by GrenadeOffsetFactor. The lower bound shows
// that the turret does not use that shortened distance for bursts.
TEST_F(TurretTest, BurstShotsStartFartherOut)
{
    turret->setWeaponType(WeaponBurst);
    place(ship, origin + Point(0, 300));
    stepUntil([&] { return !all<Burst>().empty(); }, 1000);
    ASSERT_FALSE(all<Burst>().empty());
    const F32 fromOrigin = all<Burst>()[0]->getActualPos().distanceTo(origin);
    EXPECT_GT(fromOrigin, Turret::FireOffset * GrenadeOffsetFactor + 1);
    // The 10 units of slack cover what the burst flies before it is found.
    EXPECT_LT(fromOrigin, Turret::BurstFireOffset + 10);
}

// Mines and spy bugs have no lifetime to lead a target within, so a turret
// of those rows never fires and never piles them up.
TEST_F(TurretTest, MineAndSpyBugTurretsLayNothing)
{
    // Close and straight ahead, so distance, angle and walls are no reason to refuse it.
    place(ship, origin + Point(0, 100));
    for (S32 weapon : {WeaponMine, WeaponSpyBug})
    {
        turret->setWeaponType(weapon);
        EXPECT_FALSE(seesTarget());
        // Three seconds for each weapon, time enough for a shot if the turret could find a target.
        stepFor(3000);
    }
    EXPECT_TRUE(all<Mine>().empty());
    EXPECT_TRUE(all<SpyBug>().empty());
}

} // namespace
