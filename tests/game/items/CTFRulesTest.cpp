// Capture the flag's rules on a server game without clients: taking,
// capturing and returning flags through the flags' own collision, drops with
// and without the re-pickup delay, sending flags home, the points table and
// the last-second badge's decision.
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/items/CTFGameType.h"
#include "game/items/FlagItem.h"
#include "game/items/Spawn.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tests/game/items/FlagGameFixture.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Team 0 has its flag at (-1000, 0) and team 1 at (1000, 0), one home for each. The tests call
// collide on a flag directly, so a ship's position does not decide whether it touches.
class CTFRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        addTwoTeams();
        // The cast gives null for a game type of another kind, and the assertion then ends the
        // setup before the pointer is used.
        ctf = dynamic_cast<CTFGameType *>(game.addGameType("CTFGameType"));
        ASSERT_NE(ctf, nullptr);
        ctf->setGameTime(0); // no limit: every capture is in the final second
        blueFlag = addFlag(0, Point(-1000, 0));
        redFlag = addFlag(1, Point(1000, 0));
    }

    CTFGameType *ctf = nullptr;
    FlagItem *blueFlag = nullptr;
    FlagItem *redFlag = nullptr;
};

// Follows one flag through its whole round. The enemy flag is taken by touch, and touching the own
// flag at home while carrying it scores and sends it back.
TEST_F(CTFRules, TakeCarryAndCaptureScoresAndSendsTheFlagHome)
{
    Ship *alice = addShip("Alice", 0);
    ClientInfo *player = alice->getClientInfo();

    redFlag->collide(alice);
    EXPECT_TRUE(redFlag->isMounted());
    EXPECT_EQ(redFlag->getMount(), alice);
    EXPECT_FALSE(redFlag->isInInitLoc());
    EXPECT_TRUE(ctf->teamHasFlag(0));
    // The bit belongs to the carrier's team, 0, and not to team 1, whose flag it is.
    EXPECT_EQ(ctf->getFlagPossessionBits(), 1);
    EXPECT_EQ(player->getStatistics().getFlagPickups(), 1u);

    // The own flag is at home, so this touch is a capture. The carried flag is released and moved
    // in the same call.
    blueFlag->collide(alice);
    EXPECT_FALSE(redFlag->isMounted());
    EXPECT_TRUE(redFlag->isInInitLoc());
    EXPECT_EQ(redFlag->getActualPos(), Point(1000, 0)); // its team's one spawn
    EXPECT_EQ(teamScore(0), 1);
    // The capture gives 5 points to the player and 1 to the team, as in the table of points below.
    EXPECT_EQ(player->getScore(), 5);
    EXPECT_EQ(player->getStatistics().getFlagScores(), 1u);
    // A capture is a silent drop, counted as one.
    EXPECT_EQ(player->getStatistics().getFlagDrops(), 1u);
    EXPECT_FALSE(ctf->teamHasFlag(0));
    EXPECT_TRUE(ctf->wasCapturedInFinalSecond());
    EXPECT_EQ(ctf->getFinalSecondCapturer(), player);
}

TEST_F(CTFRules, TouchingOwnFlagAwayFromHomeReturnsItAndKeepsTheCarriedFlag)
{
    Ship *alice = addShip("Alice", 0);
    Ship *bob = addShip("Bob", 1);
    // Bob takes the blue flag so that it can lie away from its home, and Alice already carries the
    // red one. That makes her next touch a choice between a return and a capture.
    blueFlag->collide(bob);
    redFlag->collide(alice);
    bob->dismountAll(); // carrier gone: no drop delay
    ASSERT_FALSE(blueFlag->isInInitLoc());

    blueFlag->collide(alice);
    EXPECT_TRUE(blueFlag->isInInitLoc());
    EXPECT_EQ(blueFlag->getActualPos(), Point(-1000, 0));
    EXPECT_EQ(redFlag->getMount(), alice);
    // The return comes first: with the own flag away, the touch brings it home, scores no capture
    // and leaves the red flag on Alice. Her one point is for the return.
    EXPECT_EQ(teamScore(0), 0);
    EXPECT_EQ(alice->getClientInfo()->getScore(), 1);
    EXPECT_EQ(alice->getClientInfo()->getStatistics().getFlagReturns(), 1u);
    EXPECT_EQ(bob->getClientInfo()->getStatistics().getFlagDrops(), 1u);

    // Home again, the next touch scores.
    blueFlag->collide(alice);
    EXPECT_EQ(teamScore(0), 1);
}

// Both ships are on the same team, and no time passes between the death and Carol's touch. Her
// taking the flag shows that a carrier's death starts no waiting time, unlike a normal dismount.
TEST_F(CTFRules, AKilledCarrierDropsAFlagThatCanBeTakenAtOnce)
{
    Ship *alice = addShip("Alice", 0, Point(1000, 0));
    Ship *carol = addShip("Carol", 0, Point(1000, 0));
    redFlag->collide(alice);
    DamageInfo fatal;
    alice->onKilled(&fatal);
    EXPECT_TRUE(alice->hasExploded());
    EXPECT_FALSE(redFlag->isMounted());
    EXPECT_EQ(alice->getClientInfo()->getStatistics().getFlagDrops(), 1u);

    redFlag->collide(carol);
    EXPECT_EQ(redFlag->getMount(), carol);
}

TEST_F(CTFRules, ADroppedFlagWaitsHalfASecond)
{
    Ship *alice = addShip("Alice", 0);
    Ship *carol = addShip("Carol", 0);
    redFlag->collide(alice);
    redFlag->dismount(DismountNormal);
    // Possession ends with the drop itself and not when the waiting time is over.
    EXPECT_FALSE(ctf->teamHasFlag(0));

    redFlag->collide(carol);
    EXPECT_FALSE(redFlag->isMounted());
    // 499 ms are one short of the half second, and the next single millisecond completes it. The
    // two checks pin the limit to exactly 500 ms.
    age(redFlag, 499);
    redFlag->collide(carol);
    EXPECT_FALSE(redFlag->isMounted());
    age(redFlag, 1);
    redFlag->collide(carol);
    EXPECT_EQ(redFlag->getMount(), carol);
}

TEST_F(CTFRules, ACarrierOfOneFlagIgnoresASecond)
{
    FlagItem *secondRed = addFlag(1, Point(1200, 0));
    Ship *alice = addShip("Alice", 0);
    redFlag->collide(alice);
    secondRed->collide(alice);
    EXPECT_FALSE(secondRed->isMounted());
    // The second touch changes neither the mounted items nor the count of pickups, so it is
    // ignored as a whole.
    EXPECT_EQ(alice->getMountedItemCount(), 1);
    EXPECT_EQ(alice->getClientInfo()->getStatistics().getFlagPickups(), 1u);
}

TEST_F(CTFRules, ShipsWithoutPlayersAndExplodedShipsTouchNothing)
{
    // The ship has a team but no client. Pickups are counted for a client, so there would be
    // nobody to credit.
    Ship *robotless = new Ship(nullptr, 0, Point(0, 0), false);
    robotless->addToGame(&game, game.getGameObjDatabase());
    redFlag->collide(robotless);
    EXPECT_FALSE(redFlag->isMounted());

    Ship *alice = addShip("Alice", 0);
    // An exploded ship can still exist as an object, so the collision has to check its state and
    // not just whether it has a player.
    alice->explode();
    redFlag->collide(alice);
    EXPECT_FALSE(redFlag->isMounted());
}

TEST_F(CTFRules, SendingHomeSkipsSpawnsHeldByFlagsAtHomeAndLogsWhenNoneIsLeft)
{
    // A second red flag made by a script: the one red spawn is held by the
    // red flag at home.
    FlagItem *extra = new FlagItem();
    extra->setTeam(1);
    // Sets where the flag is now but not its home, which is why sendHome below ends at (0, 0) and
    // not at (50, 50).
    extra->setPosVelAng(Point(50, 50), Point(0, 0), 0);
    extra->addToGame(&game, game.getGameObjDatabase());
    // Collects the error lines from here on, so that the message of the next call is the one that
    // is counted.
    LogCapture errors(TNL::LogError);
    extra->sendHome();
    EXPECT_EQ(extra->getActualPos(), Point(0, 0)); // its last (initial) home
    // Even without a free spawn the flag counts as at home, so it is not left in a state between
    // dropped and returned.
    EXPECT_TRUE(extra->isInInitLoc());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("LEVEL ERROR!! Level  has no flag spawn points for team 1"), std::string::npos);

    // A second red spawn is free: it becomes the flag's home.
    FlagSpawn *spawn = new FlagSpawn(Point(700, 700), 0, 1);
    spawn->addToGame(&game, game.getGameObjDatabase());
    extra->sendHome();
    // The red flag still holds the first spawn, so the new one is the free choice. It also
    // replaces the flag's stored home, as the next check shows.
    EXPECT_EQ(extra->getActualPos(), Point(700, 700));
    EXPECT_EQ(extra->getInitialLocation(), Point(700, 700));
}

// The test asks for both scores of each event. A 0 means that the event applies but gives nothing,
// while NotApplicablePoints marks an event that this game type does not use, such as capturing a
// zone.
TEST_F(CTFRules, PointsOfEveryEvent)
{
    struct Points
    {
        ScoringEvent event;
        S32 individual;
        S32 team;
    };
    const Points table[] = {
        {KillEnemy, 1, 0},      {KillSelf, -1, 0},        {KillTeammate, 0, 0},    {KillEnemyTurret, 1, 0},
        {KillOwnTurret, -1, 0}, {KilledByAsteroid, -1, 0}, {KilledByTurret, -1, 0}, {CaptureFlag, 5, 1},
        {ReturnTeamFlag, 1, 0}, {CaptureZone, NotApplicablePoints, NotApplicablePoints},
    };
    for (const Points &row : table)
    {
        EXPECT_EQ(ctf->getEventPoints(IndividualScore, row.event, 0), row.individual) << row.event;
        EXPECT_EQ(ctf->getEventPoints(TeamScore, row.event, 0), row.team) << row.event;
    }
}

// Plays two captures by the same player. The first leaves a tie and so gives no winner, the second
// makes it 2 to 1.
TEST_F(CTFRules, TheLastSecondBadgeNeedsAOnePointWinByTheFinalCapturer)
{
    // Four players, two of them authenticated; Alice captures last.
    Ship *alice = addShip("Alice", 0);
    ClientInfo *bob = addShip("Bob", 1)->getClientInfo();
    addShip("Carol", 0);
    addShip("Dave", 1);
    alice->getClientInfo()->setAuthenticated(true, 0, 0);
    bob->setAuthenticated(true, 0, 0);
    // The players were added one by one, so the teams' member counts are brought up to date before
    // the decision is asked for.
    game.countTeamPlayers();

    // Gives Red a head start of one point, so that Alice's first capture ties the game and does
    // not win it.
    static_cast<Team *>(game.getTeam(1))->setScore(1);
    redFlag->collide(alice);
    blueFlag->collide(alice);
    // The leading team is worked out on request here, so it has to be refreshed after each capture
    // before the winner is asked for.
    ctf->updateLeadingTeam();
    EXPECT_EQ(ctf->getLastSecondWinner(), nullptr); // a tie at 1
    // The capture released the flag as a drop, so the waiting time has to pass before it can be
    // taken again. Without this line the second round would not start.
    age(redFlag, MountableItem::DropDelayMs);
    redFlag->collide(alice);
    blueFlag->collide(alice);
    ctf->updateLeadingTeam();
    EXPECT_EQ(ctf->getLastSecondWinner(), alice->getClientInfo());

    // A capturer who left is no candidate.
    game.removeFromClientList(alice->getClientInfo());
    // The capturer is forgotten when the client leaves the list, so no pointer to a departed
    // player is handed out. The score is still 2 to 1, and yet there is no winner.
    EXPECT_EQ(ctf->getFinalSecondCapturer(), nullptr);
    EXPECT_EQ(ctf->getLastSecondWinner(), nullptr);
}

} // namespace
