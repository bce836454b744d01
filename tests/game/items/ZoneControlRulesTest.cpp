// Zone control's rules on a server game without clients: captures with
// their points and penalty, the touchdown that resets zones and flags, a
// pickup inside a zone, and the zone-controller decision with a controller
// who left.
#include "game/items/ZoneControlGameType.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class ZoneControlRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        addTwoTeams();
        zc = dynamic_cast<ZoneControlGameType *>(game.addGameType("ZoneControlGameType"));
        ASSERT_NE(zc, nullptr);
        flag = addFlag(NeutralTeamIndex, Point(0, 0));
        for (S32 i = 0; i < 3; i++)
            zones.push_back(addZone(NeutralTeamIndex, -1000 + 1000 * i, 2000));
    }

    ZoneControlGameType *zc = nullptr;
    FlagItem *flag = nullptr;
    std::vector<GoalZone *> zones;
};

TEST_F(ZoneControlRules, CapturesScoreTheLossIsPenalisedAndOwningAllIsATouchdown)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 1);
    FlagItem *redFlag = addFlag(1, Point(0, -500));
    ClientInfo *player = alice->getClientInfo();

    zc->shipTouchZone(alice, zones[0]); // no flag, no capture
    EXPECT_EQ(zones[0]->getTeam(), NeutralTeamIndex);

    flag->collide(alice);
    ASSERT_EQ(flag->getMount(), alice);
    zc->shipTouchZone(alice, zones[0]);
    zc->shipTouchZone(alice, zones[1]);
    EXPECT_EQ(zones[0]->getTeam(), 0);
    EXPECT_EQ(zones[0]->getCapturer(), player);
    EXPECT_EQ(teamScore(0), 2);
    EXPECT_EQ(player->getScore(), 2);

    redFlag->collide(bob);
    zc->shipTouchZone(bob, zones[1]);
    EXPECT_EQ(zones[1]->getTeam(), 1);
    EXPECT_EQ(teamScore(0), 1); // the penalty
    EXPECT_EQ(teamScore(1), 1);

    zc->shipTouchZone(alice, zones[1]);
    zc->shipTouchZone(alice, zones[2]);
    EXPECT_EQ(teamScore(0), 3);
    EXPECT_EQ(teamScore(1), 0);
    // The touchdown: every zone neutral without a capturer, the flag home.
    for (GoalZone *zone : zones)
    {
        EXPECT_EQ(zone->getTeam(), NeutralTeamIndex);
        EXPECT_EQ(zone->getCapturer(), nullptr);
    }
    EXPECT_FALSE(flag->isMounted());
    EXPECT_TRUE(flag->isInInitLoc());
    EXPECT_EQ(flag->getActualPos(), Point(0, 0));
    EXPECT_EQ(player->getStatistics().getFlagScores(), 4u);
    // Alice took back the zone Bob had: she alone captured every zone.
    EXPECT_TRUE(zc->isOneCapturerOnly());
    EXPECT_EQ(zc->getOnlyCapturer(), player);
}

TEST_F(ZoneControlRules, AFlagPickedUpInsideAZoneCapturesItAtOnce)
{
    Ship *alice = addShip("Alice", 0, Point(0, 2000));
    flag->setActualPos(Point(0, 2000));
    flag->collide(alice);
    EXPECT_EQ(flag->getMount(), alice);
    EXPECT_EQ(zones[1]->getTeam(), 0);
    EXPECT_EQ(teamScore(0), 1);
}

TEST_F(ZoneControlRules, MoreThanFiftyZonesStillScore)
{
    for (S32 i = 0; i < 50; i++)
        addZone(NeutralTeamIndex, 5000 + 200 * i, 5000);
    Ship *alice = addShip("Alice", 0);
    flag->collide(alice);
    zc->shipTouchZone(alice, zones[0]);
    EXPECT_EQ(zones[0]->getTeam(), 0);
    EXPECT_EQ(teamScore(0), 1);
}

TEST_F(ZoneControlRules, TheSoleCapturerIsDecidedAndOneWhoLeftIsNone)
{
    Ship *alice = addShip("Alice", 0);
    flag->collide(alice);
    for (GoalZone *zone : zones)
        zc->shipTouchZone(alice, zone);
    EXPECT_TRUE(zc->isOneCapturerOnly());
    EXPECT_EQ(zc->getOnlyCapturer(), alice->getClientInfo());
    // Not authenticated, and too few players: no badge.
    EXPECT_EQ(zc->getZoneControllerWinner(), nullptr);

    game.removeFromClientList(alice->getClientInfo());
    EXPECT_EQ(zc->getOnlyCapturer(), nullptr);
    EXPECT_EQ(zc->getZoneControllerWinner(), nullptr);
    // The next touchdown's capturer does not take the place of one who left.
    Ship *carol = addShip("Carol", 0);
    age(flag, 500); // past the drop delay of the touchdown
    flag->collide(carol);
    ASSERT_EQ(flag->getMount(), carol);
    for (GoalZone *zone : zones)
        zc->shipTouchZone(carol, zone);
    EXPECT_FALSE(zc->isOneCapturerOnly());
}

TEST_F(ZoneControlRules, PointsTable)
{
    EXPECT_EQ(zc->getEventPoints(IndividualScore, CaptureZone, 0), 1);
    EXPECT_EQ(zc->getEventPoints(TeamScore, CaptureZone, 0), 1);
    EXPECT_EQ(zc->getEventPoints(IndividualScore, UncaptureZone, 0), 0);
    EXPECT_EQ(zc->getEventPoints(TeamScore, UncaptureZone, 0), -1);
    EXPECT_EQ(zc->getEventPoints(IndividualScore, HoldFlagInZone, 0), NotApplicablePoints);
}

} // namespace
