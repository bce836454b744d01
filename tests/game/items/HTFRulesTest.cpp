// Hold the flag's rules on a server game without clients: the level line and
// its rate, placing flags in zones, the zones' clocks, stealing, and who may
// not take a flag.
#include "game/items/HTFGameType.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>


using namespace Vyn;

namespace
{

// Plays hold-the-flag rounds by calling the rules directly: a test hands a ship to the flag's
// collide() to take it, then to the game type's shipTouchZone() to place it, and reads back
// mounts, zones and scores. No movement or collision detection is involved, so a ship's position
// need not match what it touches. Time passes only when a test asks for it, through run() for the
// zones' clocks and age() for the flag's own timers. Each test starts from a fresh game with one
// neutral flag midway between the two teams' zones.
class HTFRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        // The teams come first because the zones below name them by index: 0 is Blue, 1 is Red.
        addTwoTeams();
        htf = dynamic_cast<HTFGameType *>(game.addGameType("HTFGameType"));
        // A fatal failure here ends SetUp and keeps the test body from running, so the tests can
        // use htf without a null check.
        ASSERT_NE(htf, nullptr);
        flag = addFlag(NeutralTeamIndex, Point(0, 0));
        blueZone = addZone(0, -1000, 0);
        redZone = addZone(1, 1000, 0);
    }

    // The game type's server step, in ticks of stepMs.
    void run(U32 ms, U32 stepMs = 10)
    {
        // Whole ticks only: a ms that is no multiple of stepMs rounds up, so run(15) would pass 20
        // ms. The tests keep to multiples of 10.
        for (U32 t = 0; t < ms; t += stepMs)
            htf->idle(IdlePathServer, stepMs);
    }

    // Borrowed pointers: the fixture has put these objects into its game, and no test deletes
    // them.
    HTFGameType *htf = nullptr;
    FlagItem *flag = nullptr;
    GoalZone *blueZone = nullptr;
    GoalZone *redZone = nullptr;
};

struct RateCase
{
    const char *line; // the game type's arguments
    bool accepted;
    S32 intervalMs;
    // The rate in points per minute, so the interval is 60000 / rate in whole ms: 7 gives 8571,
    // 1000 gives 60.
    S32 rateReadBack;
};

TEST_F(HTFRules, TheLevelLineSetsTheRateAndRefusesBadOnes)
{
    // Two words are enough and leave the rate at 12; a single word is refused.
    const RateCase cases[] = {
        {"10 5", true, 5000, 12},    {"10 5 12", true, 5000, 12}, {"10 5 7", true, 8571, 7},
        {"10 5 1", true, 60000, 1},  {"10 5 1000", true, 60, 1000},
        // A rate below 1 has no interval: refused, and the rate stays 12.
        {"10 5 0", false, 5000, 12}, {"10 5 -4", false, 5000, 12}, {"10 5 fast", false, 5000, 12},
        {"10", false, 5000, 12},     {"", false, 5000, 12},
    };
    for (const RateCase &c : cases)
    {
        SCOPED_TRACE(c.line);
        // A new game type for every case, so the 12 read after a refusal is its default and not
        // left over from the line before.
        HTFGameType fresh;
        EXPECT_EQ(processWords(fresh, c.line, &game), c.accepted);
        EXPECT_EQ(fresh.getPointEarnInterval(), c.intervalMs);
        EXPECT_EQ(fresh.getPointEarnRate(), c.rateReadBack);
    }
    HTFGameType written;
    const char *argv[] = {"10", "5", "7"};
    ASSERT_TRUE(written.processArguments(3, argv, &game));
    EXPECT_EQ(written.toLevelCode(), "HTFGameType 10 5 7");
}

// Alice's score goes 1 for the take, then 2 more for the placing, which makes the 3 that must
// still stand after the clock has run.
TEST_F(HTFRules, AFlagPlacedInAnOwnZoneSitsAtItsCentreAndScoresEveryInterval)
{
    Ship *alice = addShip("Alice", 0);
    ClientInfo *player = alice->getClientInfo();
    flag->collide(alice);
    ASSERT_EQ(flag->getMount(), alice);
    EXPECT_EQ(player->getScore(), 1); // a take scores as a removal
    EXPECT_EQ(player->getStatistics().getFlagPickups(), 1u);

    // An enemy zone takes nothing.
    htf->shipTouchZone(alice, redZone);
    EXPECT_EQ(flag->getMount(), alice);

    htf->shipTouchZone(alice, blueZone);
    EXPECT_FALSE(flag->isMounted());
    EXPECT_EQ(flag->getZone(), blueZone);
    EXPECT_TRUE(blueZone->hasFlag());
    EXPECT_EQ(flag->getActualPos(), Point(-1000, 0));
    EXPECT_EQ(player->getScore(), 3);
    EXPECT_EQ(player->getStatistics().getFlagScores(), 1u);
    EXPECT_EQ(player->getStatistics().getFlagDrops(), 1u); // the silent drop counts

    // 499 ticks stop one short of the 5000 ms interval; the single tick after them brings the
    // first point, and 10000 ms more bring two.
    run(4990);
    EXPECT_EQ(teamScore(0), 0);
    run(10);
    EXPECT_EQ(teamScore(0), 1);
    run(10000);
    EXPECT_EQ(teamScore(0), 3);
    EXPECT_EQ(teamScore(1), 0);
    EXPECT_EQ(player->getScore(), 3); // the clock scores for the team alone
}

// The second flag belongs to Alice's own team, which she may pick up. The refused touch must
// change nothing: she keeps carrying it and the first flag stays in the zone.
TEST_F(HTFRules, AZoneHoldingAFlagRefusesASecond)
{
    FlagItem *second = addFlag(0, Point(0, 500));
    Ship *alice = addShip("Alice", 0);
    flag->collide(alice);
    htf->shipTouchZone(alice, blueZone);
    second->collide(alice);
    ASSERT_EQ(second->getMount(), alice);
    htf->shipTouchZone(alice, blueZone);
    EXPECT_EQ(second->getMount(), alice);
    EXPECT_EQ(flag->getZone(), blueZone);
}

TEST_F(HTFRules, AnEnemyStealsAFlagOutOfAZoneAndTheClockStops)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 1, Point(-1000, 0));
    flag->collide(alice);
    htf->shipTouchZone(alice, blueZone);

    // Team mates leave it where it is.
    Ship *carol = addShip("Carol", 0, Point(-1000, 0));
    flag->collide(carol);
    EXPECT_EQ(flag->getZone(), blueZone);

    // Half an interval passes before the steal. That unfinished time must never turn into a point,
    // however long the clock runs afterwards.
    run(2500);
    // run() idles the game type alone, so the flag's own timers need this separate step before Bob
    // can take it.
    age(flag, 500); // past the drop delay of its placing
    flag->collide(bob);
    EXPECT_EQ(flag->getMount(), bob);
    EXPECT_EQ(flag->getZone(), nullptr);
    EXPECT_FALSE(blueZone->hasFlag());
    EXPECT_EQ(bob->getClientInfo()->getStatistics().getFlagReturns(), 1u);
    EXPECT_EQ(bob->getClientInfo()->getScore(), 1);
    run(10000);
    EXPECT_EQ(teamScore(0), 0);

    // The same flag now earns for the thief's team, after one full interval in the red zone.
    htf->shipTouchZone(bob, redZone);
    run(5000);
    EXPECT_EQ(teamScore(1), 1);
}

// Both ships touch the same loose flag, so only the ship's team decides. The refused touch must
// also leave the flag free for Bob.
TEST_F(HTFRules, AnEnemyTeamsLooseFlagCannotBeTaken)
{
    FlagItem *redFlag = addFlag(1, Point(300, 0));
    Ship *alice = addShip("Alice", 0, Point(300, 0));
    redFlag->collide(alice);
    EXPECT_FALSE(redFlag->isMounted());
    Ship *bob = addShip("Bob", 1, Point(300, 0));
    redFlag->collide(bob);
    EXPECT_EQ(redFlag->getMount(), bob);
}

TEST_F(HTFRules, FlagTimesAtTheFastestRate)
{
    // Arguments read by a game type already in play take effect: 60000 / 1000 is a 60 ms interval,
    // so 600 ms hold exactly 10 of them.
    const char *argv[] = {"10", "1000", "1000"};
    ASSERT_TRUE(htf->processArguments(3, argv, &game));
    Ship *alice = addShip("Alice", 0);
    flag->collide(alice);
    htf->shipTouchZone(alice, blueZone);
    run(600);
    EXPECT_EQ(teamScore(0), 10);
}

TEST_F(HTFRules, PointsTable)
{
    // NotApplicablePoints and 0 are different answers: a kill is worth 0 to the team, while
    // holding a flag has no individual score at all. The 1 and 2 here are the amounts the clock
    // and the placing add in the tests above.
    EXPECT_EQ(htf->getEventPoints(TeamScore, HoldFlagInZone, 0), 1);
    EXPECT_EQ(htf->getEventPoints(IndividualScore, HoldFlagInZone, 0), NotApplicablePoints);
    EXPECT_EQ(htf->getEventPoints(IndividualScore, ReturnFlagToZone, 0), 2);
    EXPECT_EQ(htf->getEventPoints(IndividualScore, KillEnemy, 0), 1);
    EXPECT_EQ(htf->getEventPoints(TeamScore, KillEnemy, 0), 0);
    EXPECT_EQ(htf->getEventPoints(IndividualScore, CaptureFlag, 0), NotApplicablePoints);
}

} // namespace
