// The Nexus on a server game without clients: the level lines of the game
// type and the zone, the schedule on a fixed clock with its script events,
// what deliveries score, pickups, and the loose flags a death or a drop
// leaves behind.
#include "game/ScriptEvents.h"
#include "game/items/FlagRules.h"
#include "game/items/NexusFlagItem.h"
#include "game/items/NexusGameType.h"
#include "game/items/NexusZone.h"
#include "tests/game/LoadedLevel.h"
#include "tests/game/items/FlagGameFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace Vyn;

namespace
{

// The open and close events scripts would hear, at the game clock.
class NexusEventRecorder : public ScriptEventSink
{
  public:
    // Takes the pointer itself by reference, because the fixture builds the recorder while that
    // pointer is still null and fills it in only in SetUp.
    explicit NexusEventRecorder(const NexusGameType *&nexus) : mNexus(nexus) {}
    // Other events are dropped before mNexus is touched. For the two that are kept the pointer
    // must be set, since it is followed without a check.
    void fireEvent(ScriptEvent event, VtObject *subject, VtObject *other) override
    {
        if (event == NexusOpenedEvent || event == NexusClosedEvent)
            events.emplace_back(event, mNexus->getElapsedGameTimeInMs());
    }
    std::vector<std::pair<ScriptEvent, U32>> events;

  private:
    const NexusGameType *&mNexus;
};

// Gives each test a game with two teams, a Nexus closed for one minute and open for 15 seconds,
// and a square zone from (0, 0) to (400, 400). Tests move the clock with run, add ships with
// addCarrier and read the outcome from scores, flag counts and the recorded events.
class NexusRules : public FlagGameFixture
{
  protected:
    void SetUp() override
    {
        addTwoTeams();
        nexus = dynamic_cast<NexusGameType *>(game.addGameType("NexusGameType"));
        ASSERT_NE(nexus, nullptr);
        // The second word is the closed time in minutes and the third the open time in seconds, so
        // the first opening is due at 60000 ms and the first closing at 75000.
        const char *argv[] = {"10", "1", "15", "100"};
        ASSERT_TRUE(nexus->processArguments(4, argv, &game));
        // Has to follow processArguments, whose last word sets the winning score to 100; a single
        // delivery can pay far more than that.
        nexus->setWinningScore(1000000); // no delivery here ends the game
        // Set before the recorder is hooked up, so that it can read the clock from the first event
        // on.
        watched = nexus;
        game.setScriptEventSink(&recorder);
        // The unique_ptr gives up the zone here because the game takes it over in addToGame;
        // keeping both would leave two owners.
        zone = readLevelLine<NexusZone>("NexusZone 0 0 400 0 400 400 0 400", &game).release();
        ASSERT_NE(zone, nullptr);
        zone->addToGame(&game, game.getGameObjDatabase());
    }

    // The recorder belongs to this class and is destroyed before the inherited game, so it is
    // unhooked first; otherwise an event fired while the game is torn down would reach a dead
    // object.
    void TearDown() override { game.setScriptEventSink(nullptr); }

    // The game type's server step, in ticks of stepMs.
    void run(U32 ms, U32 stepMs = 10)
    {
        // Goes in whole ticks and rounds up: run(20, 7) moves the clock by 21 ms. Tests that check
        // exact times depend on this.
        for (U32 t = 0; t < ms; t += stepMs)
            nexus->idle(IdlePathServer, stepMs);
    }

    // A ship with its counter, as a spawn makes them, holding flags.
    Ship *addCarrier(const char *name, S32 team, const Point &pos, U32 flags)
    {
        Ship *ship = addShip(name, team, pos);
        NexusFlagItem *counter = new NexusFlagItem(pos, Point(0, 0), 0, false);
        // A carrier's flags are a single mounted item with a number on it, not one item for each
        // flag. It joins the game first, is then mounted, and gets its count last.
        counter->addToGame(&game, game.getGameObjDatabase());
        counter->mountToShip(ship);
        counter->setFlagCount(S32(flags));
        return ship;
    }

    // Loose flags in the game: count -> items.
    std::map<S32, S32> looseFlags() const
    {
        // Mounted counters and items already deleted but still listed are left out. A result of
        // {1: 4} means four items worth one flag each.
        std::map<S32, S32> counts;
        for (DatabaseObject *object : flagsOf(&game))
            if (FlagItem *flag = asFlag(object); flag && !flag->isDeleted() && !flag->isMounted())
                counts[flag->getFlagCount()]++;
        return counts;
    }

    static S32 score(Ship *ship) { return ship->getClientInfo()->getScore(); }

    NexusGameType *nexus = nullptr;
    // A second pointer to the same object: a reference to a const pointer, which the recorder
    // takes, cannot bind to the non-const one above.
    const NexusGameType *watched = nullptr;
    // Must stay below watched, since members are built in the order they are declared and the
    // recorder binds to it.
    NexusEventRecorder recorder{watched};
    NexusZone *zone = nullptr;
};

// ---- Tables ----

TEST(NexusPoints, DeliveriesPayFiveTimesNTimesNPlusOne)
{
    NexusGameType nexus;
    // Worked through for 3 flags: 5 * 3 * 4 = 60, and for 25: 5 * 25 * 26 = 3250. For 30000 the
    // product is 4500150000, more than the 2147483647 an S32 can hold.
    const std::pair<S32, S32> cases[] = {
        {0, 0}, {1, 10}, {2, 30}, {3, 60}, {4, 100}, {25, 3250},
        // Past what a score holds, the most it holds (no signed wrap).
        {30000, std::numeric_limits<S32>::max()},
    };
    for (const auto &[flags, points] : cases)
    {
        SCOPED_TRACE(flags);
        EXPECT_EQ(nexus.getEventPoints(IndividualScore, ReturnFlagsToNexus, flags), points);
        EXPECT_EQ(nexus.getEventPoints(TeamScore, ReturnFlagsToNexus, flags), points);
    }
    // Kills are worth nothing in this game type, whoever makes them; only deliveries pay.
    for (ScoringEvent kill : {KillEnemy, KillSelf, KillTeammate, KilledByTurret})
        EXPECT_EQ(nexus.getEventPoints(IndividualScore, kill, 0), 0);
    // An event the game type does not score answers with its own marker, which is not the same as
    // paying 0 points.
    EXPECT_EQ(nexus.getEventPoints(TeamScore, CaptureFlag, 1), NotApplicablePoints);
}

struct GameTypeLineCase
{
    const char *words;
    S32 closedMs;
    S32 openMs;
    S32 winningScore;
};

TEST(NexusLines, TheGameTypeLineTakesItsWordsFromTheFrontAndClampsTimes)
{
    constexpr S32 Max = NexusGameType::MaxNexusTimeMs;
    // Missing words leave the defaults of 60000 ms, 15000 ms and 100. Otherwise 2.5 minutes become
    // 150000 ms and 7.25 seconds become 7250, and a word that is no number counts as 0. The row
    // with 35792 and 2147484 lies just past the S32 limit: 35792 * 60000 is 2147520000.
    const GameTypeLineCase cases[] = {
        {"", 60000, 15000, 100},
        {"10", 60000, 15000, 100},
        {"10 2.5", 150000, 15000, 100},
        {"10 0.5 7.25 300", 30000, 7250, 300},
        {"10 0 0", 0, 0, 100},
        {"10 fast slow", 0, 0, 100},
        // Negative, huge, infinite and not-a-number times clamp; nothing
        // is cast out of range.
        {"10 -3 -20", 0, 0, 100},
        {"10 1e30 1e30", Max, Max, 100},
        {"10 inf -inf", Max, 0, 100},
        {"10 nan nan", 0, 0, 100},
        {"10 35792 2147484", Max, Max, 100},
        // A winning score below 1 keeps the one before; the line stands.
        {"10 1 15 0", 60000, 15000, 100},
    };
    TestGame game;
    for (const GameTypeLineCase &c : cases)
    {
        SCOPED_TRACE(c.words);
        // A new game type for each row, so that a default seen in the result is a real default and
        // not a value left by the row before.
        NexusGameType nexus;
        EXPECT_TRUE(processWords(nexus, c.words, &game));
        EXPECT_EQ(nexus.getNexusClosedTime(), c.closedMs);
        EXPECT_EQ(nexus.getNexusOpenTime(), c.openMs);
        EXPECT_EQ(nexus.getWinningScore(), c.winningScore);
        EXPECT_EQ(nexus.getNexusChangeTime(), c.closedMs); // closed, opening after the closed time
        EXPECT_FALSE(nexus.isNexusOpen());
    }

    NexusGameType nexus;
    ASSERT_TRUE(processWords(nexus, "10 1 15 100", &game));
    EXPECT_EQ(nexus.toLevelCode(), "NexusGameType 10 1 15 100");
    // Reads a second line into the same object: none of the first line's values may survive in
    // what is written.
    ASSERT_TRUE(processWords(nexus, "8 0.5 7.25 300", &game));
    EXPECT_EQ(nexus.toLevelCode(), "NexusGameType 8 0.5 7.25 300");
}

TEST(NexusLines, ScheduledChangesNeverPassTheLargestTime)
{
    // A period of 0 gives 0, which stands for no change planned, whatever the time now.
    EXPECT_EQ(NexusGameType::scheduleNexusChange(0, 5000), 0);
    EXPECT_EQ(NexusGameType::scheduleNexusChange(15000, 60000), 75000);
    // The sum would go past the limit, so it is held there and does not wrap to a time in the
    // past.
    EXPECT_EQ(NexusGameType::scheduleNexusChange(NexusGameType::MaxNexusTimeMs, 60000),
              NexusGameType::MaxNexusTimeMs);
}

struct ZoneLineCase
{
    const char *line;
    F32 gridSize;
    std::vector<Point> corners; // empty: refused
};

TEST(NexusLines, ZoneLinesAreRectanglesFromTwoToFourNumbersAndPolygonsAbove)
{
    // Two numbers are a centre with half sizes of 50: 10 - 50 = -40 and 10 + 50 = 60. A third and
    // fourth number are the half width and half height: 10 - 20 = -10 and 10 - 30 = -20. With a
    // grid of 2 the centre becomes 20, giving -30 and 70, while the half sizes stay. Six numbers
    // or more are corners, and all of them are scaled.
    const ZoneLineCase cases[] = {
        {"NexusZone 10 10", 1, {{-40, -40}, {60, -40}, {60, 60}, {-40, 60}}},
        {"NexusZone 10 10 20 30", 1, {{-10, -20}, {30, -20}, {30, 40}, {-10, 40}}},
        // The centre is on the grid, the half sizes are not.
        {"NexusZone 10 10", 2, {{-30, -30}, {70, -30}, {70, 70}, {-30, 70}}},
        {"NexusZone 10 10 20 30", 2, {{0, -10}, {40, -10}, {40, 50}, {0, 50}}},
        // Three numbers: the default half sizes.
        {"NexusZone 10 10 99", 1, {{-40, -40}, {60, -40}, {60, 60}, {-40, 60}}},
        // Words among the numbers are skipped.
        {"NexusObject 10 x 10 y", 1, {{-40, -40}, {60, -40}, {60, 60}, {-40, 60}}},
        {"NexusZone 0 0 5 0 5 5", 2, {{0, 0}, {10, 0}, {10, 10}}},
        {"NexusZone 10", 1, {}},
        {"NexusZone a b c", 1, {}},
        {"NexusZone", 1, {}},
        // Five numbers are no rectangle and no polygon.
        {"NexusZone 0 0 5 0 5", 1, {}},
    };
    for (const ZoneLineCase &c : cases)
    {
        SCOPED_TRACE(c.line);
        TestGame game;
        // Has to be set before the words are read, since the numbers are scaled during reading.
        game.setLegacyGridSize(c.gridSize);
        NexusZone zone;
        const std::vector<std::string> words = splitWords(c.line);
        // Holds pointers into the strings of words, so words must not change while this is in use.
        std::vector<const char *> argv;
        // Starts at 1 to leave out the keyword; the zone is made directly here, so the keyword in
        // the row plays no part.
        for (size_t i = 1; i < words.size(); i++)
            argv.push_back(words[i].c_str());
        const bool accepted = zone.processArguments(S32(argv.size()), argv.data(), &game);
        // An empty corner list marks a line that must be refused.
        ASSERT_EQ(accepted, !c.corners.empty());
        if (!accepted) continue;
        ASSERT_EQ(zone.getVertCount(), S32(c.corners.size()));
        for (S32 i = 0; i < zone.getVertCount(); i++)
            EXPECT_EQ(zone.getVert(i), c.corners[size_t(i)]) << i;
    }

    TestGame game;
    auto zone = readLevelLine<NexusZone>("NexusZone 10 10 20 30", &game);
    ASSERT_NE(zone, nullptr);
    // A rectangle is written as its four corners, so its short form is not kept; eight numbers
    // read back as a polygon of the same shape.
    EXPECT_EQ(zone->toLevelCode(), "NexusZone -10 -20 30 -20 30 40 -10 40");
}

TEST(NexusLines, TheOldKeywordsMakeNexusZonesAndPlainFlags)
{
    LoadedLevel level("HuntersGameType 10 1 15 100\nTeam Blue 0 0 1\nHuntersNexusObject 0 0\n"
                      "NexusObject 5 5 10 10\nHuntersFlagItem 0 100 100\n");
    EXPECT_TRUE(level.errors.lines.empty());
    NexusGameType *nexus = level.game.getGameType<NexusGameType>();
    // Asks for the game type by its base class and checks the real type, before the pointer from
    // the line above is used for the first time.
    ASSERT_NE(dynamic_cast<NexusGameType *>(level.game.getGameType<GameTypeFace>()), nullptr);
    EXPECT_EQ(nexus->getNexusZones().size(), 2);
    const TNL::Vector<DatabaseObject *> &flags = flagsOf(&level.game);
    ASSERT_EQ(flags.size(), 1);
    // The old flag keyword must give a plain flag. A NexusFlagItem is a ship's counter, or flags
    // let loose from one, and a level line makes neither.
    EXPECT_EQ(dynamic_cast<NexusFlagItem *>(asFlag(flags[0])), nullptr);
}

TEST(NexusLevels, TheSampleLevelHasItsNexusAndSchedule)
{
    const std::string text = sampleLevelText("flag_market.level");
    ASSERT_FALSE(text.empty());
    LoadedLevel level(text, "flag_market.level");
    for (const std::string &line : level.errors.lines)
        EXPECT_NE(line.find("\"BarrierMaker\""), std::string::npos) << line; // walls are the server's
    NexusGameType *nexus = level.game.getGameType<NexusGameType>();
    ASSERT_NE(dynamic_cast<NexusGameType *>(level.game.getGameType<GameTypeFace>()), nullptr);
    EXPECT_EQ(nexus->getNexusZones().size(), 1);
    EXPECT_EQ(nexus->toLevelCode(), "NexusGameType 10 1 15 100");
}

// ---- The schedule ----

TEST_F(NexusRules, TheNexusOpensAndClosesOnItsScheduleWithoutDrift)
{
    // Steps of 7 ms land past each change; the next one still counts from
    // the time it was due.
    run(59997, 7);
    EXPECT_FALSE(nexus->isNexusOpen());
    EXPECT_EQ(nexus->getNexusTimeLeft(), 3);
    run(7, 7);
    EXPECT_TRUE(nexus->isNexusOpen());
    // Counted from the due time: 60000 + 15000. Counted from the tick that noticed it, at 60004,
    // it would be 75004, and the error would grow with each change.
    EXPECT_EQ(nexus->getNexusChangeTime(), 75000);
    // Runs on to 135100, past the closing due at 75000 and the next opening due at 135000.
    run(135100 - 60004, 7);
    EXPECT_TRUE(nexus->isNexusOpen());
    EXPECT_EQ(nexus->getNexusChangeTime(), 150000);

    // Each event comes at the first tick at or after its due time. Multiples of 7 give 60004,
    // 75005 and 135002.
    const std::vector<std::pair<ScriptEvent, U32>> expected = {
        {NexusOpenedEvent, 60004}, {NexusClosedEvent, 75005}, {NexusOpenedEvent, 135002}};
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(NexusRules, PeriodsOfZeroStopTheCycle)
{
    // A closed time of 0 means the Nexus never opens, and not that it opens at once.
    const char *neverOpens[] = {"10", "0", "15"};
    ASSERT_TRUE(nexus->processArguments(3, neverOpens, &game));
    run(200000, 100);
    EXPECT_FALSE(nexus->isNexusOpen());

    // Opens after half a minute and then stays open, because an open time of 0 plans no closing.
    const char *neverCloses[] = {"10", "0.5", "0"};
    ASSERT_TRUE(nexus->processArguments(3, neverCloses, &game));
    run(100000, 100); // the clock is past the opening time
    EXPECT_TRUE(nexus->isNexusOpen());
    EXPECT_EQ(nexus->getNexusChangeTime(), 0);
    run(100000, 100);
    EXPECT_TRUE(nexus->isNexusOpen());
    // The single event is the opening in the second half; the first setup fired none, and the open
    // Nexus did not fire again.
    EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(NexusRules, TheTimerLineSaysWhenTheNexusChangesNext)
{
    struct Case
    {
        std::vector<const char *> words;
        U32 runMs;
        const char *line;
    };
    // Times are shown in whole seconds, rounded down: after 1500 ms 58500 are left, shown as
    // 00:58. In the last row the game lasts 90 seconds, and after the closing at 75 seconds the
    // next opening would come only at 135.
    const Case cases[] = {
        {{"10", "1", "15"}, 0, "Nexus opens: 01:00"},
        {{"10", "1", "15"}, 1500, "Nexus opens: 00:58"},
        {{"10", "1", "15"}, 61000, "Nexus closes: 00:14"},
        {{"10", "0", "15"}, 5000, "Nexus never opens"},
        {{"10", "0.5", "0"}, 40000, "Nexus never closes"},
        // The game ends before the Nexus would open.
        {{"0.5", "1", "15"}, 0, "Nexus closed until end of game"},
        {{"1.5", "1", "15"}, 76000, "Nexus closed until end of game"},
    };
    for (const Case &c : cases)
    {
        NexusGameType fresh;
        fresh.addToGame(&game, game.getGameObjDatabase());
        std::vector<const char *> words = c.words;
        ASSERT_TRUE(fresh.processArguments(S32(words.size()), words.data(), &game));
        for (U32 t = 0; t < c.runMs; t += 100)
            fresh.idle(IdlePathServer, 100);
        EXPECT_EQ(fresh.getTimerLine(), c.line) << c.words[0] << " " << c.words[1] << " after " << c.runMs;
        // The height taken up is the same whatever the line says.
        EXPECT_EQ(fresh.renderTimeLeftSpecial(700, 500, false), NexusGameType::TimerLineHeight);
    }
    // A client's game type of a new level has no schedule until the
    // server's arrives: it shows no line, rather than a change due now.
    NexusGameType arriving;
    arriving.addToGame(&game, game.getGameObjDatabase());
    EXPECT_EQ(arriving.getTimerLine(), "");
    // Calls the message handler directly, as if the server had sent it. This game type's clock is
    // still at 0, so a change due at 60000 is a full minute away.
    arriving.s2cSetNexusTimer_handler(60000, false);
    EXPECT_EQ(arriving.getTimerLine(), "Nexus opens: 01:00");

    nexus->addToGame(&game, game.getGameObjDatabase());
    nexus->s2cSetGameOver_handler(true);
    EXPECT_EQ(nexus->getTimerLine(), ""); // a change still to come is not shown
}

TEST_F(NexusRules, ScriptsForceChangesAndNewPeriodsFromNow)
{
    run(290000, 100); // open since 285 s (a cycle of 75 s)
    ASSERT_TRUE(nexus->isNexusOpen());
    nexus->setNexusState(false);
    EXPECT_FALSE(nexus->isNexusOpen());
    // A forced closing starts a full closed period from now: 290000 + 60000. The closing planned
    // for 300000 is forgotten.
    EXPECT_EQ(nexus->getNexusChangeTime(), 350000);
    nexus->setNexusState(true);
    // The same for a forced opening: 290000 + 15000.
    EXPECT_EQ(nexus->getNexusChangeTime(), 305000);
    nexus->setNexusOpenTime(5000); // open: it stays open 5 s from now
    EXPECT_EQ(nexus->getNexusChangeTime(), 295000);
    // The closed time applies only from the next closing on. That comes at 295000, so the Nexus is
    // then due to open again at 296000.
    nexus->setNexusClosedTime(1000); // open: nothing changes yet
    EXPECT_TRUE(nexus->isNexusOpen());
    run(5000, 100);
    EXPECT_FALSE(nexus->isNexusOpen());
    EXPECT_EQ(nexus->getNexusChangeTime(), 296000);
}

// ---- Deliveries and pickups ----

TEST_F(NexusRules, AShipWaitingInTheClosedNexusDeliversAsItOpens)
{
    Ship *alice = addCarrier("Alice", 0, Point(200, 200), 5);
    Ship *bob = addCarrier("Bob", 1, Point(1000, 1000), 2); // outside
    // Stops one tick of 10 ms before the opening, to show that standing in the closed Nexus pays
    // nothing.
    run(59990);
    EXPECT_EQ(score(alice), 0);
    run(10);
    // Nobody calls collide here: the opening itself has to find the ships already in the zone.
    // Five flags pay 5 * 5 * 6 = 150.
    EXPECT_EQ(score(alice), 150);
    EXPECT_EQ(teamScore(0), 150);
    EXPECT_EQ(alice->getFlagCount(), 0);
    EXPECT_EQ(bob->getFlagCount(), 2);
    EXPECT_EQ(score(bob), 0);

    // An empty counter in the open Nexus scores nothing.
    zone->collide(alice);
    EXPECT_EQ(score(alice), 150);
}

TEST_F(NexusRules, ATouchedFlagAddsItsCountAndIsHandedInAtOnceInTheOpenNexus)
{
    // In the closed Nexus a touched flag only adds its count.
    Ship *alice = addCarrier("Alice", 0, Point(200, 200), 0);
    // A single item worth three flags, so the touch must add 3 to the counter and not 1.
    NexusFlagItem *loose = new NexusFlagItem(Point(200, 200), Point(0, 0), 3, false);
    loose->addToGame(&game, game.getGameObjDatabase());
    loose->collide(alice);
    EXPECT_EQ(alice->getFlagCount(), 3);
    EXPECT_FALSE(loose->isCollideable());
    EXPECT_TRUE(looseFlags().empty()); // deleted
    EXPECT_EQ(score(alice), 0);

    // At the opening the three go in; in the open Nexus a touched flag (a
    // plain one counts one) is handed in at once.
    run(60000);
    ASSERT_TRUE(nexus->isNexusOpen());
    // Three flags handed in together pay 5 * 3 * 4 = 60. The plain flag after them goes in alone
    // and adds 10.
    EXPECT_EQ(score(alice), 60);
    FlagItem *plain = addFlag(NeutralTeamIndex, Point(200, 200));
    plain->collide(alice);
    EXPECT_EQ(alice->getFlagCount(), 0);
    EXPECT_EQ(score(alice), 70);

    // A ship without a counter leaves loose flags alone.
    Ship *bare = addShip("Bare", 1, Point(-500, 0));
    NexusFlagItem *other = new NexusFlagItem(Point(-500, 0), Point(0, 0), 1, false);
    other->addToGame(&game, game.getGameObjDatabase());
    other->collide(bare);
    EXPECT_TRUE(other->isCollideable());
}

TEST_F(NexusRules, TheCounterIsNoItemToDropAndHidesNoCloakedShip)
{
    Ship *alice = addCarrier("Alice", 0, Point(1000, 0), 0);
    // The counter is always mounted, so being mounted cannot count as carrying something; only a
    // count above 0 does.
    EXPECT_FALSE(nexus->isCarryingItems(alice));
    carriedFlag(alice)->setFlagCount(1);
    EXPECT_TRUE(nexus->isCarryingItems(alice));
    EXPECT_FALSE(carriedFlag(alice)->makesCarrierVisible());
}

TEST_F(NexusRules, TwentyFiveFlagsAtOnceEarnTheBadge)
{
    // With Alice and Bob this makes four players, which is enough for the badge; the last check
    // takes one away.
    for (const char *name : {"C", "D"})
        game.addPlayer(name);
    Ship *alice = addCarrier("Alice", 0, Point(200, 200), 0);
    Ship *bob = addCarrier("Bob", 1, Point(300, 300), 0);
    alice->getClientInfo()->setAuthenticated(true, 0, 0);
    // Badges are bits in a mask, so shifting by the badge's number marks Bob as holding it
    // already.
    bob->getClientInfo()->setAuthenticated(true, U32(1) << NexusGameType::TwentyFiveFlagsBadge, 0);
    // Hands flags in directly, without waiting for the Nexus to open; each call sets the count
    // anew, so deliveries do not add up.
    const auto deliver = [&](Ship *ship, S32 flags) {
        carriedFlag(ship)->setFlagCount(flags);
        nexus->returnFlagsToNexus(ship, zone);
    };

    EXPECT_FALSE(nexus->earnsTwentyFiveFlagsBadge(alice->getClientInfo(), 24));
    EXPECT_FALSE(nexus->earnsTwentyFiveFlagsBadge(bob->getClientInfo(), 30)); // holds the badge already
    EXPECT_TRUE(nexus->earnsTwentyFiveFlagsBadge(alice->getClientInfo(), 25));
    deliver(alice, 24);
    deliver(alice, 25);
    // Two separate deliveries pay 5 * 24 * 25 and 5 * 25 * 26. Handed in together, 49 flags would
    // have paid 12250.
    EXPECT_EQ(score(alice), 3000 + 3250);
    game.removeFromClientList(bob->getClientInfo()->getName());
    EXPECT_FALSE(nexus->earnsTwentyFiveFlagsBadge(alice->getClientInfo(), 25)) << "three players are too few";
}

TEST_F(NexusRules, NoBadgeOnALevelThatStartedWithAFlag)
{
    for (const char *name : {"C", "D"})
        game.addPlayer(name);
    Ship *alice = addCarrier("Alice", 0, Point(200, 200), 25);
    Ship *bob = addCarrier("Bob", 1, Point(300, 300), 0);
    alice->getClientInfo()->setAuthenticated(true, 0, 0);
    bob->getClientInfo()->setAuthenticated(true, 0, 0);
    // Placed before onLevelLoaded, which is when the game type sees whether the level has flags of
    // its own. The players and the 25 flags would otherwise be enough for the badge.
    addFlag(NeutralTeamIndex, Point(-900, 0));
    nexus->onLevelLoaded();
    EXPECT_FALSE(nexus->earnsTwentyFiveFlagsBadge(alice->getClientInfo(), 25));
    nexus->returnFlagsToNexus(alice, zone);
    // Only the badge is withheld; the delivery pays as usual.
    EXPECT_EQ(score(alice), 3250);
}

// ---- Deaths and drops ----

struct DeathCase
{
    U32 carried;
    std::map<S32, S32> loose; // count -> items
};

TEST_F(NexusRules, ADeadShipSpillsItsFlagsPlusOneOverAtMostTwoHundredItems)
{
    // The flags carried plus one are spread as evenly as whole numbers allow. With 249 carried,
    // 250 flags go over 200 items: 150 worth 1 and 50 worth 2. With 300 it is 99 + 2 * 101 = 301,
    // and with 100000 it is 199 * 500 + 501 = 100001.
    const DeathCase cases[] = {
        {0, {{1, 1}}},
        {3, {{1, 4}}},
        {7, {{1, 8}}},
        {199, {{1, 200}}},
        {249, {{1, 150}, {2, 50}}},
        {300, {{1, 99}, {2, 101}}},
        {100000, {{500, 199}, {501, 1}}},
    };
    S32 index = 0;
    for (const DeathCase &c : cases)
    {
        SCOPED_TRACE(c.carried);
        // Every row needs a new player, so the number gives each a name of its own and the drop
        // statistics start from nothing.
        const std::string name = "Victim" + std::to_string(index++);
        Ship *ship = addCarrier(name.c_str(), 1, Point(3000, 3000), c.carried);
        DamageInfo fatal;
        ship->onKilled(&fatal);
        // The counter goes too; unlike after a drop on request, the dead ship keeps no item.
        EXPECT_EQ(ship->getMountedItemCount(), 0);
        EXPECT_EQ(looseFlags(), c.loose);
        EXPECT_EQ(ship->getClientInfo()->getStatistics().getFlagDrops(), c.carried + 1);
        // Collects the flags first and removes them in a second loop, because removing one may
        // change the list being walked.
        std::vector<FlagItem *> released;
        for (DatabaseObject *object : flagsOf(&game))
            if (FlagItem *flag = asFlag(object); flag && !flag->isDeleted()) released.push_back(flag);
        for (FlagItem *flag : released)
        {
            EXPECT_TRUE(flag->isDropDelayRunning());
            EXPECT_LE(flag->getActualVel().len(), NexusGameType::ReleaseSpeed + 0.01f);
            // Clears the field, so that looseFlags counts only the next victim's flags.
            flag->removeFromGame(true);
        }
    }
}

TEST_F(NexusRules, ADropOnRequestKeepsTheEmptyCounterMounted)
{
    Ship *alice = addCarrier("Alice", 0, Point(1000, 0), 3);
    NexusFlagItem *counter = static_cast<NexusFlagItem *>(carriedFlag(alice));
    counter->dismount(DismountNormal);
    // The same item stays mounted and is only emptied, so the ship can go on collecting flags.
    EXPECT_EQ(carriedFlag(alice), counter);
    EXPECT_EQ(counter->getFlagCount(), 0);
    // Three flags come loose, without the extra one a death adds. The added parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((looseFlags()), (std::map<S32, S32>{{1, 3}}));
    EXPECT_EQ(alice->getClientInfo()->getStatistics().getFlagDrops(), 0u);

    // Not mounted: nothing is released and the count stays.
    NexusFlagItem *loose = new NexusFlagItem(Point(0, 0), Point(0, 0), 6, false);
    loose->addToGame(&game, game.getGameObjDatabase());
    loose->scatterFlags(6);
    EXPECT_EQ(loose->getFlagCount(), 6);
}

} // namespace
