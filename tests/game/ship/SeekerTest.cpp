// Seekers on a walled level with real ships, ticked as the server does: the
// target search (cone, team rule, line of sight, range), homing, shield
// bounces, meetings of two missiles, the harmless fuse end and the angle on
// the wire.
#include "ProjectileArena.h"

#include "core/MathUtils.h"
#include "game/ClientInfo.h"
#include "game/Statistics.h"
#include "game/ship/Seeker.h"
#include "tests/config/CaseTitles.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace Vyn;

namespace
{

// Searches start here, far from the arena's own ship.
const Point Launch(-500, 500);
constexpr F32 LaunchSpeed = 300; // below the homing speed, so homing shows

// Angles are counted from the +x axis, so along(0, 300) is (-200, 500). They are in degrees here,
// while launch and the Seeker constructor take radians.
Point along(F32 degrees, F32 distance)
{
    const F32 radians = degrees * FloatPi / 180;
    return Launch + Point(std::cos(radians), std::sin(radians)) * distance;
}

class SeekerTest : public ProjectileArena
{
  protected:
    // The velocity points along the angle, so nose and flight agree at the start. A shooter is
    // passed where a test needs a team to spare or a player to credit with the hit.
    Seeker *launch(F32 angle = 0, VtObject *shooter = nullptr)
    {
        return add(new Seeker(Launch, Point(std::cos(angle), std::sin(angle)) * LaunchSpeed, angle, shooter));
    }
    const F32 homingSpeed = F32(getWeaponInfo(WeaponSeeker).projectileVelocity);
};

struct ConeCase
{
    const char *title;
    F32 degrees;
    bool chosen;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ConeCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ConeCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class SeekerConeTest : public SeekerTest, public ::testing::WithParamInterface<ConeCase>
{
};

TEST_P(SeekerConeTest, HomesOnlyWithinItsConeAndTurnsAtPiPerSecond)
{
    const ConeCase &c = GetParam();
    Ship *target = addTarget("Target", along(c.degrees, 300));
    Seeker *seeker = launch();
    EXPECT_EQ(seeker->acquireTarget(), c.chosen ? target : nullptr);
    step();

    const F32 maxTurn = F32(StepMs) * Seeker::TurnRatePerMs; // about 5.8 degrees
    if (!c.chosen)
    {
        EXPECT_EQ(seeker->getActualVel(), Point(LaunchSpeed, 0)) << "flies straight on";
        EXPECT_EQ(seeker->getActualAngle(), 0);
        return;
    }
    EXPECT_NEAR(seeker->getActualVel().len(), homingSpeed, 1e-2f);
    // One step cannot turn the missile by 100 degrees, so it stops at the turn limit, about 0.1
    // rad. A target dead ahead needs no turn; there the jump from 300 to the homing speed is what
    // shows the homing.
    const F32 expected = c.degrees == 0 ? 0 : maxTurn;
    EXPECT_NEAR(seeker->getActualAngle(), expected, 1e-5f);
    EXPECT_NEAR(std::atan2(seeker->getActualVel().y, seeker->getActualVel().x), expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Seeker, SeekerConeTest,
                         ::testing::Values(ConeCase{"straight ahead", 0, true},
                                           ConeCase{"at 100 degrees", 100, true},
                                           ConeCase{"at 110 degrees", 110, false},
                                           ConeCase{"straight behind", 180, false}),
                         CaseTitleName());

struct TeamCase
{
    const char *title;
    bool teamGame;
    bool targetIsShooter;
    S32 targetTeam;
    bool chosen;
};

void PrintTo(const TeamCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class SeekerTeamTest : public SeekerTest, public ::testing::WithParamInterface<TeamCase>
{
};

TEST_P(SeekerTeamTest, SparesTheShootersTeammatesInATeamGameOnly)
{
    const TeamCase &c = GetParam();
    if (c.teamGame)
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red");
    }
    // The arena's ship is the shooter in each row. It is warped in front of the launch point when
    // it is to be the target as well; otherwise it stays put and a second ship of targetTeam takes
    // that place.
    Ship *target = ship;
    if (c.targetIsShooter)
        ship->setPositionWithWarp(along(0, 300), false);
    else
        target = addTarget("Target", along(0, 300), c.targetTeam);
    Seeker *seeker = launch(0, ship);
    EXPECT_EQ(seeker->acquireTarget(), c.chosen ? target : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeker, SeekerTeamTest,
                         ::testing::Values(TeamCase{"a team game spares a teammate", true, false, 0, false},
                                           TeamCase{"a team game homes on an enemy", true, false, 1, true},
                                           TeamCase{"a team game homes on the shooter", true, true, 0, true},
                                           TeamCase{"without teams anyone is a target", false, false, 0,
                                                    true}),
                         CaseTitleName());

TEST_F(SeekerTest, AShipAtFourHundredTwentyIsFoundAndDropped)
{
    Ship *target = addTarget("Target", along(0, 420));
    Seeker *seeker = launch();
    EXPECT_EQ(seeker->acquireTarget(), target) << "the square reaches past 400";
    step();
    // The target is dead ahead, so homing would change the speed and not the direction. A velocity
    // still at 300 shows that the flight drops a ship which the search had returned.
    EXPECT_EQ(seeker->getActualVel(), Point(LaunchSpeed, 0));
}

TEST_F(SeekerTest, AShipBehindAWallIsSkippedForOneInSight)
{
    // The wall stands at x = -400 from y 450 to 550, between Launch and Hidden at (-300, 500). The
    // line to Visible, at 60 degrees, crosses x = -400 near y = 673 and passes clear of it. Hidden
    // is the nearer one and straight ahead, so it loses its place to the wall alone.
    addWall("BarrierMaker 20 -400 450 -400 550");
    addTarget("Hidden", along(0, 200));
    Ship *visible = addTarget("Visible", along(60, 300));
    EXPECT_EQ(launch()->acquireTarget(), visible);
}

TEST_F(SeekerTest, AMissileHomesInOnItsTargetAndCountsItsHit)
{
    Ship *target = addTarget("Target", along(30, 300));
    // The missile may be deleted during a step after it explodes. The SafePtr then becomes null,
    // which the condition below counts as an explosion, where a plain pointer would dangle.
    TNL::SafePtr<Seeker> seeker = launch(0, ship);
    ASSERT_TRUE(stepUntil([&] { return !seeker || seeker->isExploded(); }, 2000));
    EXPECT_FLOAT_EQ(target->getHealth(), 1 - getWeaponInfo(WeaponSeeker).damage);
    EXPECT_EQ(player->getStatistics().getHits(WeaponSeeker), 1u);
}

TEST_F(SeekerTest, AShieldTurnsAMissileAwayUnharmed)
{
    Ship *target = addTarget("Target", along(0, 150));
    raiseShield(target);
    Seeker *seeker = launch();
    ASSERT_TRUE(stepUntil([&] { return seeker->hasBounced(); }, 1000));
    EXPECT_FALSE(seeker->isExploded());
    EXPECT_LT(seeker->getActualVel().x, 0);
    EXPECT_NEAR(seeker->getActualAngle(), std::atan2(seeker->getActualVel().y, seeker->getActualVel().x),
                1e-5f);
    EXPECT_EQ(target->getHealth(), 1.0f);
}

TEST_F(SeekerTest, TwoMissilesMeetingFasterThanFiveHundredExplode)
{
    // The missiles start 100 apart and fly head on, so they close at twice the speed: 600 is above
    // the limit of 500, 400 is below it.
    for (F32 speed : {300.0f, 200.0f})
    {
        TNL::SafePtr<Seeker> east = add(new Seeker(Point(-650, -600), Point(speed, 0), 0, nullptr));
        TNL::SafePtr<Seeker> west = add(new Seeker(Point(-550, -600), Point(-speed, 0), FloatPi, nullptr));
        bool eastExploded = false;
        bool westExploded = false;
        for (int i = 0; i < 10; i++)
        {
            step();
            // The flags remember an explosion seen in an earlier step, because the missile can be
            // gone by the end of the loop.
            eastExploded = eastExploded || !east || east->isExploded();
            westExploded = westExploded || !west || west->isExploded();
        }
        const bool fast = 2 * speed > 500;
        EXPECT_EQ(eastExploded, fast) << speed;
        EXPECT_EQ(westExploded, fast) << speed;
        // Past this point both missiles must still exist, since the SafePtrs are dereferenced.
        if (fast) continue;
        EXPECT_LT(east->getActualVel().x, 0) << "they bounced apart";
        east->deleteObject();
        west->deleteObject();
        step();
    }
}

TEST_F(SeekerTest, AMissileThatRunsOutOfTimeDamagesNothing)
{
    // The missile faces +x, so this ship is outside its cone and is not homed on, yet stands only
    // 50 away when the fuse ends.
    Ship *behind = addTarget("Behind", Launch - Point(50, 0));
    Seeker *seeker = add(new Seeker(Launch, Point(0, 0), 0, nullptr));
    for (int i = 0; i < 79; i++)
        step(100);
    EXPECT_FALSE(seeker->isExploded());
    step(100); // 8000 ms
    EXPECT_TRUE(seeker->isExploded());
    EXPECT_EQ(behind->getHealth(), 1.0f);
}

TEST_F(SeekerTest, ATurnAcrossAHalfTurnKeepsTheAngleSendable)
{
    // Heading 3.1 rad, its target at -3.0 rad: the turn passes +pi.
    addTarget("Target", Launch + Point(std::cos(-3.0f), std::sin(-3.0f)) * 300);
    Seeker *seeker = launch(3.1f);
    step();
    const F32 angle = seeker->getActualAngle();
    EXPECT_GT(angle, -FloatPi);
    EXPECT_LE(angle, FloatPi);
    // The turn limit is about 0.1 rad, so 3.1 becomes about 3.2, past pi, and wraps to about
    // -3.08. It stops short of the target's -3.0.
    EXPECT_NEAR(angle, 3.1f + F32(StepMs) * Seeker::TurnRatePerMs - FloatTau, 1e-4f);

    TNL::PacketStream stream;
    seeker->writeUpdate(nullptr, 0xFFFFFFFF, &stream);
    stream.setBitPosition(0);
    Seeker ghost;
    ghost.markAsGhost();
    ghost.readUpdate(nullptr, &stream);
    EXPECT_TRUE(stream.isValid());
    // The angle loses precision on the wire, so the ghost's copy may differ by up to pi / 127,
    // about 0.025 rad.
    EXPECT_NEAR(ghost.getActualAngle(), angle, FloatPi / 127);
    EXPECT_FALSE(ghost.isExploded());
}

} // namespace
