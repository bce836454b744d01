// Retrieve's rules on a server game without clients: taking, stealing with
// its penalty, placing, the all-retrieved test that sends the team's and the
// neutral flags home, and the single-flag case.
#include "game/items/RetrieveGameType.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class RetrieveRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        addTwoTeams();
        ret = dynamic_cast<RetrieveGameType *>(game.addGameType("RetrieveGameType"));
        ASSERT_NE(ret, nullptr);
        blueZone = addZone(0, -1000, 0);
        blueZone2 = addZone(0, -1000, 500);
        redZone = addZone(1, 1000, 0);
    }

    // Takes the flag and places it in the zone.
    void bring(Ship *ship, FlagItem *flag, GoalZone *zone)
    {
        flag->collide(ship);
        ASSERT_EQ(flag->getMount(), ship);
        ret->shipTouchZone(ship, zone);
    }

    RetrieveGameType *ret = nullptr;
    GoalZone *blueZone = nullptr;
    GoalZone *blueZone2 = nullptr;
    GoalZone *redZone = nullptr;
};

TEST_F(RetrieveRules, PlacingTheLastOwnOrNeutralFlagSendsThemHomeAndEnemyFlagsDoNotCount)
{
    FlagItem *neutral = addFlag(NeutralTeamIndex, Point(0, 0));
    FlagItem *blue = addFlag(0, Point(0, 300));
    FlagItem *red = addFlag(1, Point(0, -300));
    Ship *alice = addShip("Alice", 0);
    ClientInfo *player = alice->getClientInfo();

    red->collide(alice); // an enemy team's flag is not Alice's to take
    EXPECT_FALSE(red->isMounted());

    bring(alice, neutral, blueZone);
    EXPECT_EQ(neutral->getZone(), blueZone);
    EXPECT_EQ(neutral->getActualPos(), Point(-1000, 0));
    EXPECT_EQ(player->getScore(), 3); // take 1, place 2
    EXPECT_EQ(teamScore(0), 1);

    // A zone holding a flag refuses a second.
    blue->collide(alice);
    ret->shipTouchZone(alice, blueZone);
    EXPECT_EQ(blue->getMount(), alice);

    ret->shipTouchZone(alice, blueZone2);
    // All retrieved: both go home and leave their zones.
    EXPECT_TRUE(neutral->isInInitLoc());
    EXPECT_TRUE(blue->isInInitLoc());
    EXPECT_EQ(neutral->getActualPos(), Point(0, 0));
    EXPECT_EQ(blue->getActualPos(), Point(0, 300));
    EXPECT_FALSE(blueZone->hasFlag());
    EXPECT_FALSE(blueZone2->hasFlag());
    EXPECT_EQ(teamScore(0), 2);
    EXPECT_EQ(player->getStatistics().getFlagScores(), 2u);
}

TEST_F(RetrieveRules, StealingFromAnEnemyZoneCostsThatTeamAPoint)
{
    FlagItem *neutral = addFlag(NeutralTeamIndex, Point(0, 0));
    addFlag(NeutralTeamIndex, Point(0, 600));
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 1);
    bring(alice, neutral, blueZone);
    ASSERT_EQ(teamScore(0), 1);

    Ship *carol = addShip("Carol", 0);
    neutral->collide(carol); // not out of one's own zone
    EXPECT_EQ(neutral->getZone(), blueZone);

    age(neutral, 500); // past the drop delay of its placing
    neutral->collide(bob);
    EXPECT_EQ(neutral->getMount(), bob);
    EXPECT_FALSE(blueZone->hasFlag());
    EXPECT_EQ(teamScore(0), 0);
    EXPECT_EQ(bob->getClientInfo()->getScore(), 1);
    EXPECT_EQ(bob->getClientInfo()->getStatistics().getFlagReturns(), 1u);
}

TEST_F(RetrieveRules, ASingleFlagGoesHomeTheMomentItIsPlaced)
{
    FlagItem *only = addFlag(NeutralTeamIndex, Point(0, 0));
    Ship *alice = addShip("Alice", 0);
    bring(alice, only, blueZone);
    EXPECT_TRUE(only->isInInitLoc());
    EXPECT_EQ(only->getZone(), nullptr);
    EXPECT_EQ(only->getActualPos(), Point(0, 0));
    EXPECT_EQ(teamScore(0), 1);
}

TEST_F(RetrieveRules, PointsTable)
{
    EXPECT_EQ(ret->getEventPoints(TeamScore, ReturnFlagToZone, 0), 1);
    EXPECT_EQ(ret->getEventPoints(IndividualScore, ReturnFlagToZone, 0), 2);
    EXPECT_EQ(ret->getEventPoints(TeamScore, LostFlag, 0), -1);
    EXPECT_EQ(ret->getEventPoints(IndividualScore, LostFlag, 0), NotApplicablePoints);
    EXPECT_EQ(ret->getEventPoints(IndividualScore, RemoveFlagFromEnemyZone, 0), 1);
    EXPECT_EQ(ret->getEventPoints(IndividualScore, KillSelf, 0), -1);
}

} // namespace
