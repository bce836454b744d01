/*
 * Raises the counters of a Statistics object through its add and count calls and reads them back
 * through its getters. One table drives the counters that belong to a single game: each row is
 * raised twice and must read 2, then one resetStatistics must bring every row back to 0. The later
 * tests cover what that reset has to spare, the rates and lists derived from shots and hits, and
 * the distance total, which must stop at its largest value instead of wrapping. Each test builds
 * its own Statistics, so no totals pass between tests.
 */
#include "game/Statistics.h"

#include "game/objects/WeaponInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Vyn;

namespace
{
// One per-game counter: how to raise it and how to read it.
struct Counter
{
    const char *name;
    std::function<void(Statistics &)> raise;
    std::function<U32(const Statistics &)> read;
};

// Each raise must add exactly 1 to what its read returns, because the test expects 2 after two
// calls. Distance therefore adds 10 units, as getDistanceTraveled reads in tens, and loadouts
// reads the size of the list, so the same loadout 7 added twice has to be kept twice. A new
// per-game counter needs a row here to be covered by the reset check.
const Counter PerGameCounters[] = {
    {"shots", [](Statistics &s) { s.countShot(WeaponMine); }, [](const Statistics &s) { return s.getShots(WeaponMine); }},
    {"hits", [](Statistics &s) { s.countHit(WeaponSeeker); }, [](const Statistics &s) { return s.getHits(WeaponSeeker); }},
    {"hitBy", [](Statistics &s) { s.countHitBy(WeaponBurst); }, [](const Statistics &s) { return s.getHitBy(WeaponBurst); }},
    {"moduleUsed", [](Statistics &s) { s.addModuleUsed(ModuleCloak, 1); },
     [](const Statistics &s) { return s.getModuleUsed(ModuleCloak); }},
    {"kills", [](Statistics &s) { s.addKill(1); }, [](const Statistics &s) { return s.getKills(); }},
    {"deaths", [](Statistics &s) { s.addDeath(); }, [](const Statistics &s) { return s.getDeaths(); }},
    {"suicides", [](Statistics &s) { s.addSuicide(); }, [](const Statistics &s) { return s.getSuicides(); }},
    {"teamKills", [](Statistics &s) { s.addTeamKill(); }, [](const Statistics &s) { return s.getTeamKills(); }},
    {"distance", [](Statistics &s) { s.accumulateDistance(10); },
     [](const Statistics &s) { return s.getDistanceTraveled(); }},
    {"flightTime", [](Statistics &s) { s.addFlightTime(1); }, [](const Statistics &s) { return s.getFlightTime(); }},
    {"loadouts", [](Statistics &s) { s.addLoadout(7); },
     [](const Statistics &s) { return U32(s.getLoadouts().size()); }},
    {"loadoutChanges", [](Statistics &s) { s.addLoadoutChange(); },
     [](const Statistics &s) { return s.getLoadoutChanges(); }},
    {"flagPickups", [](Statistics &s) { s.addFlagPickup(); }, [](const Statistics &s) { return s.getFlagPickups(); }},
    {"flagDrops", [](Statistics &s) { s.addFlagDrop(1); }, [](const Statistics &s) { return s.getFlagDrops(); }},
    {"flagReturns", [](Statistics &s) { s.addFlagReturn(); }, [](const Statistics &s) { return s.getFlagReturns(); }},
    {"flagScores", [](Statistics &s) { s.addFlagScore(); }, [](const Statistics &s) { return s.getFlagScores(); }},
    {"turretKills", [](Statistics &s) { s.addTurretKill(); }, [](const Statistics &s) { return s.getTurretKills(); }},
    {"forceFieldKills", [](Statistics &s) { s.addForceFieldKill(); },
     [](const Statistics &s) { return s.getForceFieldKills(); }},
    {"asteroidKills", [](Statistics &s) { s.addAsteroidKill(); },
     [](const Statistics &s) { return s.getAsteroidKills(); }},
    {"asteroidCrashes", [](Statistics &s) { s.addAsteroidCrash(); },
     [](const Statistics &s) { return s.getAsteroidCrashes(); }},
    {"teleportUses", [](Statistics &s) { s.addTeleportUse(); }, [](const Statistics &s) { return s.getTeleportUses(); }},
    {"turretsEngineered", [](Statistics &s) { s.addTurretEngineered(); },
     [](const Statistics &s) { return s.getTurretsEngineered(); }},
    {"forceFieldsEngineered", [](Statistics &s) { s.addForceFieldEngineered(); },
     [](const Statistics &s) { return s.getForceFieldsEngineered(); }},
    {"teleportersEngineered", [](Statistics &s) { s.addTeleporterEngineered(); },
     [](const Statistics &s) { return s.getTeleportersEngineered(); }},
};
} // namespace

TEST(Statistics, EveryPerGameCounterCountsAndIsClearedWithTheGame)
{
    Statistics statistics;
    for (const Counter &counter : PerGameCounters)
    {
        SCOPED_TRACE(counter.name);
        // The rows share one Statistics, so a counter must still be 0 after the rows above it were
        // raised. A countShot that also raised hits would fail here at the second row.
        EXPECT_EQ(counter.read(statistics), 0u);
        counter.raise(statistics);
        counter.raise(statistics);
        EXPECT_EQ(counter.read(statistics), 2u);
    }
    statistics.resetStatistics();
    for (const Counter &counter : PerGameCounters)
        EXPECT_EQ(counter.read(statistics), 0u) << counter.name;
}

TEST(Statistics, LifetimeCountersOutliveTheGame)
{
    Statistics statistics;
    // The argument is the length of the streak, not a number of kills: calls with 5 and 3 make two
    // kills and a longest streak of 5.
    statistics.addKill(5);
    statistics.addKill(3); // a shorter streak leaves the longest
    statistics.addTeamKill();
    statistics.addSuicide();
    statistics.addDeath(); // the suicide's death
    // The reset does not count a game by itself; the 1 read below comes from this call.
    statistics.addGamePlayed();
    EXPECT_EQ(statistics.getKills(), 2u);
    // Had addSuicide counted a death too, this would be 2. The caller reports the death
    // separately.
    EXPECT_EQ(statistics.getDeaths(), 1u);
    EXPECT_EQ(statistics.getSuicides(), 1u);

    statistics.resetStatistics();
    EXPECT_EQ(statistics.getTotalKills(), 2u);
    EXPECT_EQ(statistics.getTotalTeamKills(), 1u);
    EXPECT_EQ(statistics.getTotalDeaths(), 1u);
    EXPECT_EQ(statistics.getTotalSuicides(), 1u);
    EXPECT_EQ(statistics.getGamesPlayed(), 1u);
    EXPECT_EQ(statistics.getLongestKillStreak(), 5u);
}

TEST(Statistics, HitRatesAndWeaponListsFollowTheCounters)
{
    Statistics statistics;
    EXPECT_EQ(statistics.getHitRate(), 0.0f); // no shots
    EXPECT_EQ(statistics.getHitRate(WeaponPhaser), 0.0f);
    for (int i = 0; i < 4; i++)
        statistics.countShot(WeaponPhaser);
    statistics.countShot(WeaponBouncer);
    statistics.countHit(WeaponPhaser);
    statistics.countHit(WeaponSpyBug); // a hit without a shot of its own
    EXPECT_EQ(statistics.getTotalShots(), 5u);
    EXPECT_EQ(statistics.getTotalHits(), 2u);
    // All weapons together: 2 hits / 5 shots = 0.4, the spy bug's hit included. The phaser alone
    // has 1 / 4 = 0.25, and the spy bug with 1 hit and 0 shots gives 0 instead of a division by
    // zero.
    EXPECT_FLOAT_EQ(statistics.getHitRate(), 0.4f);
    EXPECT_FLOAT_EQ(statistics.getHitRate(WeaponPhaser), 0.25f);
    EXPECT_EQ(statistics.getHitRate(WeaponSpyBug), 0.0f);
    const TNL::Vector<U32> shots = statistics.getShotsVector();
    const TNL::Vector<U32> hits = statistics.getHitsVector();
    // The lists keep a zero for weapons that were not used, so a position always means the same
    // weapon: phaser first, bouncer second, spy bug last of eight.
    EXPECT_EQ(std::vector<U32>(shots.begin(), shots.end()), (std::vector<U32>{4, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(std::vector<U32>(hits.begin(), hits.end()), (std::vector<U32>{1, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Statistics, DistanceBeyondThirtyTwoBitsOfWholeUnitsReadsAsTheLargest)
{
    Statistics statistics;
    // Each step adds 1e9 units: five steps pass 2^32 whole units.
    for (int i = 0; i < 4; i++)
        statistics.accumulateDistance(1e9f);
    // 4e9 units lie below 2^32 (4,294,967,296) and read as 400,000,000 tens. The fifth step makes
    // 5e9; its tens would still fit in a U32, but the limit applies to the whole units before they
    // are divided.
    EXPECT_EQ(statistics.getDistanceTraveled(), 400000000u);
    statistics.accumulateDistance(1e9f);
    EXPECT_EQ(statistics.getDistanceTraveled(), 0xFFFFFFFFu);
}

TEST(Statistics, DistancesPastSixtyFourBitsSaturateAndNoLengthCountsNothing)
{
    struct Case
    {
        const char *name;
        std::vector<F32> steps;
        U32 expected;
    };
    // A unit is 10,000 scaled units here. In the last case 1.8e15 + 44,674,425,290,752 units come
    // to about 1.8446744e19 scaled units, just above 2^64, though each step alone stays below it,
    // so the addition itself has to saturate.
    const Case cases[] = {
        {"one step past 2^64 scaled units", {1e30f}, 0xFFFFFFFFu},
        {"the largest float, twice", {std::numeric_limits<F32>::max(), std::numeric_limits<F32>::max()}, 0xFFFFFFFFu},
        {"infinity", {std::numeric_limits<F32>::infinity()}, 0xFFFFFFFFu},
        {"not a number, negative and zero", {std::nanf(""), -5.0f, 0.0f}, 0u},
        // Wrapping would leave 79,255,568,384 scaled units (792,555 tens).
        {"two steps whose sum passes 2^64 scaled units", {1.8e15f, 44674425290752.0f}, 0xFFFFFFFFu},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, since a saturated total would carry over and hide the 0
        // expected of steps without length.
        Statistics statistics;
        for (F32 step : c.steps)
            statistics.accumulateDistance(step);
        EXPECT_EQ(statistics.getDistanceTraveled(), c.expected);
    }
}
