// Soccer's rules on a server game without clients: the ball's level line,
// the last touch by contact and by shots, goals, own goals and hostile
// goals, the goal delay and the return home, the goal streak, and the lines
// a client shows for each goal.
#include "game/items/SoccerBallItem.h"
#include "game/items/SoccerGameType.h"
#include "game/items/Spawn.h"
#include "game/objects/ObjType.h"
#include "game/ship/Projectile.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// The tests call collide, damageObject and idle themselves instead of letting ships fly, so
// contacts happen in exactly the order written.
class SoccerRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        // Teams 0 and 1 must exist first: the zones and ships below are given to them by index.
        addTwoTeams();
        soccer = dynamic_cast<SoccerGameType *>(game.addGameType("SoccerGameType"));
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use soccer
        // and ball without a null check of their own.
        ASSERT_NE(soccer, nullptr);
        ball = addBall("0 0");
        ASSERT_NE(ball, nullptr);
        blueZone = addZone(0, -1000, 0);
        redZone = addZone(1, 1000, 0);
        alice = addShip("Alice", 0, Point(0, -500));
        bob = addShip("Bob", 1, Point(0, 500));
    }

    SoccerBallItem *addBall(const std::string &args)
    {
        // A refused line gives null, which is passed on to the caller. An accepted ball is
        // released from its smart pointer before it enters the game, and nothing here deletes it
        // afterwards.
        SoccerBallItem *added = readLevelLine<SoccerBallItem>("SoccerBallItem " + args, &game).release();
        if (added) added->addToGame(&game, game.getGameObjDatabase());
        return added;
    }

    // The ball's idle steps of stepMs for ms.
    void run(U32 ms, U32 stepMs = 10)
    {
        // Time advances in whole steps, so an ms that is no multiple of stepMs overshoots: 25 ms
        // in steps of 10 makes 3 steps, 30 ms.
        for (U32 t = 0; t < ms; t += stepMs)
            age(ball, stepMs);
    }

    static void age(SoccerBallItem *item, U32 ms)
    {
        // The step's length travels in the current move, so it has to be set before idle is
        // called.
        Move move;
        move.time = ms;
        item->setCurrentMove(move);
        item->idle(IdlePathServer);
    }

    S32 score(Ship *ship) const { return ship->getClientInfo()->getScore(); }

    SoccerGameType *soccer = nullptr;
    SoccerBallItem *ball = nullptr;
    GoalZone *blueZone = nullptr;
    GoalZone *redZone = nullptr;
    Ship *alice = nullptr;
    Ship *bob = nullptr;
};

TEST_F(SoccerRules, TheBallLineSkipsWordsAndMakesItsStartSpawn)
{
    EXPECT_EQ(soccer->getBall(), ball);
    EXPECT_EQ(ball->getInitialPos(), Point(0, 0));
    // Asked for before a second ball is read: SetUp adds no spawn itself, so the one found here
    // came from the first ball's line.
    const TNL::Vector<VtObject *> spawns = soccer->getSpawnPoints(TypeNumber::FlagSpawn, NoTeamIndex);
    ASSERT_EQ(spawns.size(), 1);
    EXPECT_EQ(spawns[0]->getPos(), Point(0, 0));

    // Words that are no numbers are passed over: a, b and c drop out, which leaves 300 and 400 as
    // the two coordinates.
    SoccerBallItem *mixed = addBall("a 300 b 400 c");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->getActualPos(), Point(300, 400));
    EXPECT_EQ(soccer->getBall(), mixed); // the last one added
    // Fewer than two numbers make no position, so one number or none at all gets the line refused.
    EXPECT_EQ(readLevelLine<SoccerBallItem>("SoccerBallItem 5", &game), nullptr);
    EXPECT_EQ(readLevelLine<SoccerBallItem>("SoccerBallItem x y", &game), nullptr);
}

// One goal and the scores it must leave when every score starts at zero.
struct GoalCase
{
    const char *name;
    S32 toucherTeam; // of the ship that touches the ball last
    S32 zoneTeam;
    // playerScore is the score of the ship that touched the ball, not of its team.
    S32 blueScore, redScore, playerScore;
};

TEST_F(SoccerRules, GoalsScoreForTheLastToucherByTheZoneTheBallEnters)
{
    GoalZone *neutral = addZone(NeutralTeamIndex, 0, 2000);
    GoalZone *hostile = addZone(HostileTeamIndex, 0, -2000);
    // An example: Alice of team 0 sends the ball into her own blue zone, so Blue stays at 0, Red
    // gains 1 and Alice loses 5.
    const GoalCase cases[] = {
        {"goal", 0, 1, 1, 0, 5},
        {"own goal: every other team gains", 0, 0, 0, 1, -5},
        {"neutral goal", 1, NeutralTeamIndex, 0, 1, 5},
        {"hostile goal", 1, HostileTeamIndex, 0, -1, -5},
    };
    for (const GoalCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one game, so scores are brought back to zero by adding their own
        // negative. Without this each case would start from the sums of those before it.
        for (S32 team = 0; team < 2; team++)
            static_cast<Team *>(game.getTeam(team))->addScore(-teamScore(team));
        Ship *toucher = c.toucherTeam == 0 ? alice : bob;
        toucher->getClientInfo()->addScore(-score(toucher));
        // Only 0, 1 and -1 are picked out by number; what remains is taken as the hostile zone.
        GoalZone *zone = c.zoneTeam == 0 ? blueZone : c.zoneTeam == 1 ? redZone : c.zoneTeam == -1 ? neutral : hostile;

        // The touch has to come before the zone, since the goal is credited to whoever is recorded
        // as last toucher when the ball enters.
        EXPECT_TRUE(ball->collide(toucher));
        EXPECT_EQ(ball->getLastTouchName(), toucher->getClientInfo()->getName());
        EXPECT_FALSE(ball->collide(zone)); // the ball enters the goal
        EXPECT_EQ(teamScore(0), c.blueScore);
        EXPECT_EQ(teamScore(1), c.redScore);
        EXPECT_EQ(score(toucher), c.playerScore);

        // The goal delay: contacts neither score nor touch.
        EXPECT_TRUE(ball->isGoalDelayRunning());
        EXPECT_TRUE(ball->collide(zone));
        // A ship of the other team runs into the ball during the delay, yet the toucher checked
        // below stays the scorer.
        EXPECT_TRUE(ball->collide(c.toucherTeam == 0 ? bob : alice));
        EXPECT_EQ(teamScore(0), c.blueScore);
        EXPECT_EQ(ball->getLastTouchShip(), toucher);
        // Waiting out the whole delay also prepares the next case, whose touch and goal would
        // otherwise be ignored.
        run(SoccerBallItem::GoalDelayMs);
        EXPECT_FALSE(ball->isGoalDelayRunning());
    }
}

TEST_F(SoccerRules, AnUntouchedBallOrALeftToucherScoresOnlyWhatIsKnown)
{
    // Nobody has touched the ball yet, so entering the red zone credits neither team.
    ball->collide(redZone);
    EXPECT_EQ(teamScore(0), 0);
    EXPECT_EQ(teamScore(1), 0);
    run(SoccerBallItem::GoalDelayMs);

    // The toucher's ship is gone: the recorded team scores, nobody else.
    ball->collide(alice);
    alice->deleteObject();
    // deleteObject only puts the ship on the delete list; working that list off destroys it. The
    // ball's ship reference then reads null, while the team is recorded apart from the ship and
    // survives.
    game.processDeleteList(1000);
    EXPECT_EQ(ball->getLastTouchShip(), nullptr);
    EXPECT_EQ(ball->getLastTouchTeam(), 0);
    ball->collide(redZone);
    EXPECT_EQ(teamScore(0), 1);
    // A goal without a known player gives a point to the team but starts no streak.
    EXPECT_EQ(soccer->getGoalStreakScorer(), nullptr);
}

TEST_F(SoccerRules, ShotsOfAShipTouchTheBallOtherShotsDoNotOtherDamageClears)
{
    // One hit is reused with only its damagingObject changed, so any difference in the last touch
    // comes from who caused the damage.
    DamageInfo damage;
    damage.collisionPoint = Point(-10, 0);
    damage.impulseVector = Point(100, 0);

    // The last argument is the shooter, Bob here and null for the turret shot. Neither projectile
    // is added to the game; the ball only meets them through the damage record.
    Projectile shipShot(WeaponPhaser, Point(-40, 0), Point(100, 0), bob);
    damage.damagingObject = &shipShot;
    ball->damageObject(&damage);
    EXPECT_EQ(ball->getLastTouchShip(), bob);
    EXPECT_EQ(ball->getLastTouchTeam(), shipShot.getTeam());
    EXPECT_GT(ball->getActualVel().x, 0); // knocked away from the hit

    Projectile turretShot(WeaponPhaser, Point(-40, 0), Point(100, 0), nullptr);
    damage.damagingObject = &turretShot;
    ball->damageObject(&damage);
    EXPECT_EQ(ball->getLastTouchShip(), bob);

    // A ship that damages the ball directly counts as a toucher, just like one whose shot hits it.
    damage.damagingObject = alice;
    ball->damageObject(&damage);
    EXPECT_EQ(ball->getLastTouchShip(), alice);

    // A zone is neither a ship nor a projectile, so its damage wipes both the ship and the team of
    // the last touch.
    damage.damagingObject = blueZone;
    ball->damageObject(&damage);
    EXPECT_EQ(ball->getLastTouchShip(), nullptr);
    EXPECT_EQ(ball->getLastTouchTeam(), NoTeamIndex);
    // With the touch cleared, the ball scores no more than one nobody ever touched.
    ball->collide(redZone);
    EXPECT_EQ(teamScore(0) + teamScore(1), 0);
}

TEST_F(SoccerRules, AfterTheGoalDelayTheBallSlowsAndComesHomeAtRest)
{
    ball->setActualPos(Point(900, 0));
    ball->setActualVel(Point(200, 0));
    ball->collide(alice);
    ball->collide(redZone);
    // The ball slows during the delay itself. Losing 95% in one second would leave about 10 of a
    // speed of 200, well between the two bounds below.
    run(1000);
    EXPECT_LT(ball->getActualVel().len(), 200 * 0.5f); // about 95% per second
    EXPECT_GT(ball->getActualVel().len(), 0);
    // Together with the first second this makes exactly GoalDelayMs, so the ball must be home on
    // the step that ends the delay.
    run(SoccerBallItem::GoalDelayMs - 1000);
    EXPECT_EQ(ball->getActualPos(), Point(0, 0));
    EXPECT_EQ(ball->getActualVel(), Point(0, 0));
    EXPECT_EQ(ball->getLastTouchShip(), nullptr);
    EXPECT_EQ(ball->getLastTouchTeam(), NoTeamIndex);

    // With another flag spawn of a team, either may be home.
    (new FlagSpawn(Point(500, 500), 0, 1))->addToGame(&game, game.getGameObjDatabase());
    bool sawEach[2] = {false, false};
    // The draw may repeat itself, so it goes on until both homes have come up. If both are equally
    // likely, 64 draws miss one with a chance of 2 to the power of -63.
    for (S32 i = 0; i < 64 && !(sawEach[0] && sawEach[1]); i++)
    {
        ball->sendHome();
        sawEach[ball->getInitialPos() == Point(500, 500) ? 1 : 0] = true;
    }
    EXPECT_TRUE(sawEach[0] && sawEach[1]);
}

TEST_F(SoccerRules, ThreeGoalsInARowDecideTheHatTrickAndOwnGoalsRestartTheStreak)
{
    // C and D bring the game to four players. When Bob leaves at the end, three remain, which is
    // below what the badge asks for.
    for (const char *name : {"C", "D"})
        game.addPlayer(name);
    // The badge needs an authenticated player. The second argument holds the badges already earned
    // as bits, none so far.
    alice->getClientInfo()->setAuthenticated(true, 0, 0);
    bob->getClientInfo()->setAuthenticated(true, 0, 0);
    // The wait belongs to every goal: without it the next touch would fall into the goal delay and
    // be lost.
    const auto goal = [&](Ship *ship, GoalZone *zone)
    {
        ball->collide(ship);
        ball->collide(zone);
        run(SoccerBallItem::GoalDelayMs);
    };

    // The streak runs 1, 2, then 0 at the own goal, then 1 again for Alice. Bob's first goal takes
    // it over at 1, and two more bring it to 3.
    goal(alice, redZone);
    goal(alice, redZone);
    goal(alice, blueZone); // own goal
    EXPECT_EQ(soccer->getGoalStreak(), 0);
    goal(alice, redZone);
    goal(bob, blueZone); // someone else
    EXPECT_EQ(soccer->getGoalStreakScorer(), bob->getClientInfo());
    EXPECT_EQ(soccer->getGoalStreak(), 1);
    goal(bob, blueZone);
    goal(bob, blueZone);
    EXPECT_EQ(soccer->getGoalStreak(), 3);
    EXPECT_TRUE(soccer->earnsHatTrickBadge(bob->getClientInfo()));
    // The badge's number is a bit position, so the shifted 1 marks it as already held, and it
    // isn't earned twice.
    bob->getClientInfo()->setAuthenticated(true, U32(1) << SoccerGameType::HatTrickBadge, 0);
    EXPECT_FALSE(soccer->earnsHatTrickBadge(bob->getClientInfo())) << "earned before";

    // Weak: a player who left is never read.
    game.removeFromClientList(bob->getClientInfo()->getName());
    EXPECT_EQ(soccer->getGoalStreakScorer(), nullptr);
    EXPECT_FALSE(soccer->earnsHatTrickBadge(alice->getClientInfo())) << "three players are too few";
}

struct TextCase
{
    U32 kind;
    const char *name;
    // 1 is the index of team Red, -1 stands for a neutral goal and -2 for a hostile one.
    S32 goalTeam;
    const char *message;
    const char *effect;
};

TEST_F(SoccerRules, EachGoalHasItsLineAndEffect)
{
    const TextCase cases[] = {
        {0, "", 1, "A goal was scored on team Red", "Goal!"},
        {1, "", -1, "A goal was scored on a neutral goal!", "Goal!"},
        {0, "", -2, "A goal was scored on a hostile goal!", "Goal!"},
        {0, "A", 1, "A scored a goal on team Red", "Goal!"},
        {0, "A", -1, "A scored a goal on a neutral goal!", "Goal!"},
        {0, "A", -2, "A scored a goal on a hostile goal (for negative points!)", "Negative Points!"},
        {1, "A", 0, "A scored an own-goal, giving the other team a point!", "Own Goal!"},
    };
    for (const TextCase &c : cases)
    {
        const SoccerGameType::GoalText text = soccer->getGoalText(c.kind, StringTableEntry(c.name), c.goalTeam);
        EXPECT_EQ(text.message, c.message);
        EXPECT_EQ(text.effect, c.effect);
    }
    // Added only after the loop, whose own-goal line expects two teams. With a third, more than
    // one other team gains, and the line turns to the plural.
    game.addTeamLine("Green", "0", "1", "0");
    EXPECT_EQ(soccer->getGoalText(1, StringTableEntry("A"), 0).message,
              "A scored an own-goal, giving the other teams a point!");
}

} // namespace
