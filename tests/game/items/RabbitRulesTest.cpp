// Rabbit's rules on a server game without clients: the level line, the
// carrier's point clock and the loose carrot's return clock, the one-team
// damage rule, and what kills score.
#include "game/items/RabbitGameType.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class RabbitRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        game.addTeamLine("Hunters");
        rabbit = dynamic_cast<RabbitGameType *>(game.addGameType("RabbitGameType"));
        ASSERT_NE(rabbit, nullptr);
        const char *argv[] = {"10", "100", "30", "12"};
        ASSERT_TRUE(rabbit->processArguments(4, argv, &game));
        flag = addFlag(NeutralTeamIndex, Point(0, 0));
    }

    // The game type's server step, in ticks of stepMs.
    void run(U32 ms, U32 stepMs = 10)
    {
        for (U32 t = 0; t < ms; t += stepMs)
            rabbit->idle(IdlePathServer, stepMs);
    }

    static S32 score(Ship *ship) { return ship->getClientInfo()->getScore(); }

    RabbitGameType *rabbit = nullptr;
    FlagItem *flag = nullptr;
};

struct LineCase
{
    const char *line; // the game type's arguments
    bool accepted;
    S32 returnTimeMs;
    S32 intervalMs;
};

TEST_F(RabbitRules, TheLevelLineTakesExactlyFourWords)
{
    const LineCase cases[] = {
        {"10 100 30 12", true, 30000, 5000},
        {"8 50 45 1000", true, 45000, 60},
        {"8 50 10 7", true, 10000, 8571},
        {"10 100 30", false, 30000, 5000},
        {"10 100 30 12 5", false, 30000, 5000},
        {"", false, 30000, 5000},
        // A rate below 1 has no interval: refused, and the defaults stay.
        {"10 100 30 0", false, 30000, 5000},
        {"10 100 30 -4", false, 30000, 5000},
        {"10 100 30 fast", false, 30000, 5000},
        // A return time that is no number takes the default: read as 0 the
        // carrot would never come home.
        {"10 100 soon 12", true, 30000, 5000},
        {"8 50 -10 7", true, 30000, 8571},
        // Past what the millisecond timer holds, the longest time it does.
        {"10 100 2147483 12", true, 2147483000, 5000},
        {"10 100 2147484 12", true, 2147483000, 5000},
        {"10 100 99999999999999 12", true, 2147483000, 5000},
    };
    for (const LineCase &c : cases)
    {
        SCOPED_TRACE(c.line);
        RabbitGameType fresh;
        EXPECT_EQ(fresh.getWinningScore(), 100);
        EXPECT_EQ(processWords(fresh, c.line, &game), c.accepted);
        EXPECT_EQ(fresh.getFlagReturnTime(), c.returnTimeMs);
        EXPECT_EQ(fresh.getPointEarnInterval(), c.intervalMs);
    }
    EXPECT_EQ(rabbit->toLevelCode(), "RabbitGameType 10 100 30 12");
    RabbitGameType longest;
    ASSERT_TRUE(processWords(longest, "10 100 99999999999999 12", &game));
    EXPECT_EQ(longest.toLevelCode(), "RabbitGameType 10 100 2147483 12");
}

TEST_F(RabbitRules, TheRabbitScoresEveryIntervalAndADroppedCarrotGoesHomeAfterTheReturnTime)
{
    Ship *alice = addShip("Alice", 0);
    flag->collide(alice);
    ASSERT_EQ(flag->getMount(), alice);
    EXPECT_EQ(alice->getClientInfo()->getStatistics().getFlagPickups(), 1u);

    // The first point a full interval after the grab.
    run(4990);
    EXPECT_EQ(score(alice), 0);
    run(10);
    EXPECT_EQ(score(alice), 1);
    run(10000);
    EXPECT_EQ(score(alice), 3);

    flag->setActualPos(Point(400, 0));
    alice->setActualVel(Point(120, 0));
    flag->dismount(DismountNormal);
    EXPECT_EQ(flag->getActualVel(), Point(120, 0)); // the carrot flies on
    flag->setActualVel(Point(0, 0));
    run(29990);
    EXPECT_FALSE(flag->isInInitLoc());
    EXPECT_EQ(score(alice), 3); // a loose carrot earns nothing
    run(10);
    EXPECT_TRUE(flag->isInInitLoc());
    EXPECT_EQ(flag->getActualPos(), Point(0, 0));
}

TEST_F(RabbitRules, ACarrotGrabbedBeforeItsReturnKeepsThePointClock)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 0, Point(500, 0));
    flag->collide(alice);
    flag->dismount(DismountNormal);
    run(20000);
    age(flag, 500); // past the flag's own pickup delay
    flag->collide(bob);
    ASSERT_EQ(flag->getMount(), bob);
    run(15000); // past when the return clock would have run out
    EXPECT_EQ(flag->getMount(), bob);
    EXPECT_EQ(score(bob), 3);
    // A second flag is no use to a ship that carries one.
    FlagItem *second = addFlag(NeutralTeamIndex, Point(500, 0));
    rabbit->shipTouchFlag(bob, second);
    EXPECT_FALSE(second->isMounted());
}

TEST_F(RabbitRules, WithOneTeamOnlyTheRabbitAndWeaponsThatHurtTeamMatesDoDamage)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 0, Point(500, 0));
    Ship *carol = addShip("Carol", 0, Point(-500, 0));
    TNL::RefPtr<Projectile> alicePhaser = new Projectile(WeaponPhaser, Point(0, 0), Point(600, 0), alice);
    TNL::RefPtr<Mine> aliceMine = new Mine(Point(0, 0), alice);
    TNL::RefPtr<Projectile> bobPhaser = new Projectile(WeaponPhaser, Point(500, 0), Point(600, 0), bob);

    EXPECT_FALSE(rabbit->objectCanDamageObject(alicePhaser, bob));
    EXPECT_TRUE(rabbit->objectCanDamageObject(aliceMine, bob));
    EXPECT_TRUE(rabbit->objectCanDamageObject(alicePhaser, alice)); // one's own shots: no one-team rule
    EXPECT_TRUE(rabbit->objectCanDamageObject(nullptr, bob));

    flag->collide(carol);
    ASSERT_EQ(flag->getMount(), carol);
    TNL::RefPtr<Projectile> carolPhaser = new Projectile(WeaponPhaser, Point(-500, 0), Point(600, 0), carol);
    EXPECT_TRUE(rabbit->objectCanDamageObject(alicePhaser, carol));
    EXPECT_TRUE(rabbit->objectCanDamageObject(carolPhaser, bob));
    EXPECT_FALSE(rabbit->objectCanDamageObject(bobPhaser, alice));
}

TEST_F(RabbitRules, KillsOfAndByTheRabbitScoreAndOthersDoNot)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 0, Point(500, 0));
    Ship *carol = addShip("Carol", 0, Point(-500, 0));
    TNL::RefPtr<Projectile> alicePhaser = new Projectile(WeaponPhaser, Point(0, 0), Point(600, 0), alice);
    TNL::RefPtr<Projectile> bobPhaser = new Projectile(WeaponPhaser, Point(500, 0), Point(600, 0), bob);

    // Neither is the rabbit: nothing.
    rabbit->onShipKilled(bob->getClientInfo(), bob, alicePhaser);
    EXPECT_EQ(score(alice), 0);

    // The rabbit kills: 5 (one team: players' scores only).
    flag->collide(carol);
    TNL::RefPtr<Projectile> carolPhaser = new Projectile(WeaponPhaser, Point(-500, 0), Point(600, 0), carol);
    rabbit->onShipKilled(alice->getClientInfo(), alice, carolPhaser);
    EXPECT_EQ(score(carol), 5);

    // Killing the rabbit: 5.
    rabbit->onShipKilled(carol->getClientInfo(), carol, bobPhaser);
    EXPECT_EQ(score(bob), 5);
    EXPECT_FALSE(rabbit->earnsRabidRabbitBadge(carol->getClientInfo())); // no streak, too few players

    // A suicide costs the player 5.
    rabbit->onShipKilled(bob->getClientInfo(), bob, bobPhaser);
    EXPECT_EQ(score(bob), 0);
}

TEST_F(RabbitRules, WithTwoTeamsTheBaseDamageRuleHolds)
{
    game.addTeamLine("Red", "1", "0", "0");
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 0, Point(500, 0));
    Ship *rex = addShip("Rex", 1, Point(-500, 0));
    TNL::RefPtr<Projectile> alicePhaser = new Projectile(WeaponPhaser, Point(0, 0), Point(600, 0), alice);
    EXPECT_FALSE(rabbit->objectCanDamageObject(alicePhaser, bob));
    EXPECT_TRUE(rabbit->objectCanDamageObject(alicePhaser, rex));
    EXPECT_EQ(rabbit->getGameStartHelpItem(), RabbitGameType::TeamGameStartHelpItem);
}

TEST_F(RabbitRules, MessagesAndPointsTable)
{
    EXPECT_STREQ(RabbitGameType::getRabbitMessageText(0), "%s GRABBED the Carrot!");
    EXPECT_STREQ(RabbitGameType::getRabbitMessageText(6), "No top rabbit - Carrot wins by default!");
    EXPECT_EQ(RabbitGameType::getRabbitMessageText(7), nullptr);
    EXPECT_EQ(rabbit->getGameStartHelpItem(), RabbitGameType::SoloGameStartHelpItem);
    EXPECT_EQ(rabbit->getEventPoints(IndividualScore, RabbitHoldsFlag, 0), 1);
    EXPECT_EQ(rabbit->getEventPoints(TeamScore, RabbitKills, 0), 5);
    EXPECT_EQ(rabbit->getEventPoints(IndividualScore, KillEnemy, 0), 0);
    EXPECT_EQ(rabbit->getEventPoints(IndividualScore, CaptureFlag, 0), NotApplicablePoints);
}

} // namespace
