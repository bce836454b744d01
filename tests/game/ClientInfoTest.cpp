/*
 * Builds client records without a game or a connection, changes them through their setters and
 * counters, and checks what they report. Tables of titled cases drive the two ratings and the
 * loadout rules, while single tests follow a sequence of calls, where the order matters: kills
 * before a death, a request before a reset. A server record computes its rating from scores and
 * counters, and a remote record returns what it was constructed with or given later. The last
 * tests use the statistics object by itself, to separate what a new game clears from what it
 * keeps.
 */
#include "game/ClientInfo.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;
using TNL::RefPtr;

namespace
{

// Both pointers are null, so the tests using this record cover what works without them. The new
// object goes straight into a RefPtr, which frees it with the last reference.
RefPtr<FullClientInfo> makeRecord(bool isRobot = false)
{
    return new FullClientInfo(nullptr, nullptr, StringTableEntry("Pilot"), isRobot);
}

struct ServerRatingCase
{
    const char *title;
    S32 score;
    S32 scoreTotal;
    F32 rating;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const ServerRatingCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// With a total of 0 the rating is 0.5 whatever the score, which avoids the division. Otherwise the
// sign of the score is kept: -2 / 8 is -0.25.
const ServerRatingCase ServerRatingCases[] = {
    {"nothing scored yet", 5, 0, 0.5f},
    {"a share of the total", 3, 12, 0.25f},
    {"negative score", -2, 8, -0.25f},
};

class ServerRatingTest : public ::testing::TestWithParam<ServerRatingCase>
{
};

TEST_P(ServerRatingTest, IsScoreOverScoreTotal)
{
    RefPtr<FullClientInfo> record = makeRecord();
    record->setScore(GetParam().score);
    record->setScoreTotal(GetParam().scoreTotal);
    EXPECT_FLOAT_EQ(record->getRating(), GetParam().rating);
}

INSTANTIATE_TEST_SUITE_P(ClientInfo, ServerRatingTest, ::testing::ValuesIn(ServerRatingCases),
                         CaseTitleName());

// Deaths include suicides, so a row must not have more suicides than deaths.
struct CalculatedRatingCase
{
    const char *title;
    U32 kills;
    U32 deaths; // suicides included
    U32 suicides;
    F32 rating;
};

void PrintTo(const CalculatedRatingCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Suicides are first taken off the deaths, then the rating is (kills - deaths) / (kills + deaths).
// The first row has 5 - 1 = 4 such deaths, so (10 - 4) / (10 + 4) = 6 / 14. Where both counts end
// at 0, as with only suicides, the result is 0 and nothing is divided.
const CalculatedRatingCase CalculatedRatingCases[] = {
    {"ten kills five deaths one suicide", 10, 5, 1, 6.0f / 14.0f},
    {"no kills no deaths", 0, 0, 0, 0.0f},
    {"only suicides", 0, 3, 3, 0.0f},
    {"only killed", 0, 4, 0, -1.0f},
    {"only kills", 7, 0, 0, 1.0f},
};

class CalculatedRatingTest : public ::testing::TestWithParam<CalculatedRatingCase>
{
};

TEST_P(CalculatedRatingTest, ComesFromLifetimeCounters)
{
    const CalculatedRatingCase &entry = GetParam();
    RefPtr<FullClientInfo> record = makeRecord();
    for (U32 i = 0; i < entry.kills; i++)
        record->addKill();
    for (U32 i = 0; i < entry.deaths; i++)
        record->addDeath();
    // Adding a suicide does not add a death, so the loop above has already counted these among the
    // deaths.
    for (U32 i = 0; i < entry.suicides; i++)
        record->getStatistics().addSuicide();
    // A new game clears the per-game counters, not the lifetime ones.
    record->resetStatistics();
    EXPECT_FLOAT_EQ(record->getCalculatedRating(), entry.rating);
}

INSTANTIATE_TEST_SUITE_P(ClientInfo, CalculatedRatingTest, ::testing::ValuesIn(CalculatedRatingCases),
                         CaseTitleName());

// Three kills make a streak of 3, the death ends it, and the next kill starts again at 1. The
// longest streak stays 3.
TEST(ClientInfo, KillsAndDeathsKeepTheStreak)
{
    RefPtr<FullClientInfo> record = makeRecord();
    record->addKill();
    record->addKill();
    record->addKill();
    record->addDeath();
    record->addKill();

    // A reference, not a copy, so the checks after the reset below see the cleared counters.
    const Statistics &stats = record->getStatistics();
    EXPECT_EQ(record->getKillStreak(), 1);
    EXPECT_EQ(stats.getKills(), 4u);
    EXPECT_EQ(stats.getDeaths(), 1u);
    EXPECT_EQ(stats.getLongestKillStreak(), 3u);

    // The reset also counts a game as played. The kills of the game go to 0, while the lifetime
    // total and the longest streak stay.
    record->resetStatistics();
    EXPECT_EQ(stats.getKills(), 0u);
    EXPECT_EQ(stats.getTotalKills(), 4u);
    EXPECT_EQ(stats.getGamesPlayed(), 1u);
    EXPECT_EQ(stats.getLongestKillStreak(), 3u);
}

TEST(ClientInfo, RolesIncludeTheLowerOnes)
{
    RefPtr<FullClientInfo> record = makeRecord();
    // The row is the role's number and the columns are level changer, admin and owner. This relies
    // on the roles being numbered from 0 to 3 in rising order; a role added in between needs its
    // own row.
    const bool expected[][3] = {
        {false, false, false}, {true, false, false}, {true, true, false}, {true, true, true}};
    for (S32 role = RoleNone; role <= RoleOwner; role++)
    {
        record->setRole(role);
        EXPECT_EQ(record->isLevelChanger(), expected[role][0]) << role;
        EXPECT_EQ(record->isAdmin(), expected[role][1]) << role;
        EXPECT_EQ(record->isOwner(), expected[role][2]) << role;
    }
}

TEST(ClientInfo, StartsUnplacedAndUnauthenticated)
{
    RefPtr<FullClientInfo> record = makeRecord();
    EXPECT_EQ(record->getTeamIndex(), NoTeamIndex);
    EXPECT_FALSE(record->getId()->isValid());
    EXPECT_EQ(record->getSpawnDelayValue(), -1);
    EXPECT_EQ(record->getReturnToGameTime(), 0u);

    // Set first, so that the last check shows the authentication clearing it.
    record->setNeedToCheckAuthenticationWithMaster(true);
    // Badges are bits: 0x5 is binary 101, so badges 0 and 2 are held and badge 1 is not.
    record->setAuthenticated(true, 0x5, 12);
    EXPECT_TRUE(record->isAuthenticated());
    EXPECT_TRUE(record->hasBadge(0));
    EXPECT_FALSE(record->hasBadge(1));
    EXPECT_TRUE(record->hasBadge(2));
    EXPECT_EQ(record->getGamesPlayed(), 12);
    EXPECT_FALSE(record->getNeedToCheckAuthenticationWithMaster());
}

TEST(ClientInfo, ReturnToGameTimerKeepsItsPeriod)
{
    RefPtr<FullClientInfo> record = makeRecord();
    record->resetReturnToGameTimer(1000);
    EXPECT_EQ(record->getReturnToGameTime(), 1000u);
    EXPECT_FALSE(record->updateReturnToGameTimer(400));
    EXPECT_EQ(record->getReturnToGameTime(), 600u);
    // The update reports true only when the time runs out: 1000 - 400 leaves 600, and another 600
    // ends it. Further updates of the expired timer report false, so the return is signalled once.
    EXPECT_TRUE(record->updateReturnToGameTimer(600));
    EXPECT_FALSE(record->updateReturnToGameTimer(10));
}

TEST(RemoteClientInfo, KeepsWhatTheServerSent)
{
    // The arguments are positional and several are plain bools, so their order needs care. The
    // badge value 2 is binary 10, which is badge 1; 30 is the games played and 4 the kill streak.
    RefPtr<RemoteClientInfo> record = new RemoteClientInfo(nullptr, StringTableEntry("Other"), true, 2, 30, 4,
                                                           true, RoleAdmin, true, false);
    EXPECT_TRUE(record->isAuthenticated());
    EXPECT_TRUE(record->hasBadge(1));
    EXPECT_EQ(record->getGamesPlayed(), 30);
    EXPECT_EQ(record->getKillStreak(), 4);
    EXPECT_TRUE(record->isRobot());
    EXPECT_TRUE(record->isAdmin());
    EXPECT_TRUE(record->isSpawnDelayed());
    EXPECT_EQ(record->getTeamIndex(), NoTeamIndex);
    EXPECT_EQ(record->getConnection(), nullptr);

    // The rating here is stored as given, with no score or total behind it.
    record->setRating(0.75f);
    EXPECT_FLOAT_EQ(record->getRating(), 0.75f);
    record->setEngineeringTeleporter(true);
    EXPECT_TRUE(record->isEngineeringTeleporter());

    // The player's voice has its own effect and decoder from the start; a
    // server's record plays none.
    ASSERT_NE(record->getVoiceSFX(), nullptr);
    EXPECT_EQ(record->getVoiceSFX()->getId(), 0u);
    EXPECT_FLOAT_EQ(record->getVoiceSFX()->getGain(), 1.0f);
    EXPECT_NE(record->getVoiceDecoder(), nullptr);
    RefPtr<FullClientInfo> serverRecord = new FullClientInfo(nullptr, nullptr, StringTableEntry("Other"), false);
    EXPECT_EQ(serverRecord->getVoiceSFX(), nullptr);
    EXPECT_EQ(serverRecord->getVoiceDecoder(), nullptr);
}

} // namespace

// ---- Loadouts of the record ----

namespace
{

// Plain S32 slots rather than enum types, so that a row can hold numbers outside the tables, such
// as -1.
struct LoadoutValidityCase
{
    const char *title;
    S32 modules[2];
    S32 weapons[3];
    bool engineerAllowed;
    bool valid;
};

void PrintTo(const LoadoutValidityCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Each refused row spoils one slot or rule of an otherwise valid loadout, and all but the engineer
// row allow the engineer, so a refusal has one cause. ModuleCount and WeaponCount are the first
// numbers past their tables, which catches a bound test that is off by one.
const LoadoutValidityCase LoadoutValidityCases[] = {
    {"the default loadout",
     {ModuleTurbo, ModuleShield},
     {WeaponPhaser, WeaponMine, WeaponBurst},
     false,
     true},
    {"the turret weapon",
     {ModuleTurbo, ModuleShield},
     {WeaponPhaser, WeaponTurret, WeaponBurst},
     true,
     false},
    {"engineer where allowed",
     {ModuleEngineer, ModuleShield},
     {WeaponPhaser, WeaponMine, WeaponBurst},
     true,
     true},
    {"engineer where not allowed",
     {ModuleShield, ModuleEngineer},
     {WeaponPhaser, WeaponMine, WeaponBurst},
     false,
     false},
    {"no second module", {ModuleTurbo, ModuleNone}, {WeaponPhaser, WeaponMine, WeaponBurst}, true, false},
    {"module one past the table",
     {ModuleCount, ModuleShield},
     {WeaponPhaser, WeaponMine, WeaponBurst},
     true,
     false},
    {"negative module", {-1, ModuleShield}, {WeaponPhaser, WeaponMine, WeaponBurst}, true, false},
    {"no third weapon", {ModuleTurbo, ModuleShield}, {WeaponPhaser, WeaponMine, WeaponNone}, true, false},
    {"weapon one past the table",
     {ModuleTurbo, ModuleShield},
     {WeaponCount, WeaponMine, WeaponBurst},
     true,
     false},
    {"script weapon number",
     {ModuleTurbo, ModuleShield},
     {WeaponBurst + 7, WeaponMine, WeaponBurst},
     true,
     false},
};

class LoadoutValidityTest : public ::testing::TestWithParam<LoadoutValidityCase>
{
};

TEST_P(LoadoutValidityTest, ChecksEverySlotBeforeAnyTable)
{
    const LoadoutValidityCase &entry = GetParam();
    LoadoutTracker loadout;
    // The setters have to keep out-of-range numbers as they are, since the validity check is what
    // must refuse them.
    for (S32 i = 0; i < 2; i++)
        loadout.setModule(i, entry.modules[i]);
    for (S32 i = 0; i < 3; i++)
        loadout.setWeapon(i, entry.weapons[i]);
    EXPECT_EQ(ClientInfo::isLoadoutValid(loadout, entry.engineerAllowed), entry.valid);
}

INSTANTIATE_TEST_SUITE_P(ClientInfo, LoadoutValidityTest, ::testing::ValuesIn(LoadoutValidityCases),
                         CaseTitleName());

} // namespace

TEST(ClientInfo, OnlyAValidRequestGoesOnDeckAndAResetMayKeepIt)
{
    RefPtr<FullClientInfo> record = makeRecord();
    const LoadoutTracker wanted("Sensor, Armor, Triple, Seeker, Bouncer");
    record->requestLoadout(wanted);
    EXPECT_EQ(record->getOnDeckLoadout(), wanted);
    // A default-built loadout is invalid, so the request is ignored and the earlier one stays on
    // deck.
    record->requestLoadout(LoadoutTracker()); // reset: invalid
    EXPECT_EQ(record->getOnDeckLoadout(), wanted);

    record->setPreviousLoadout(wanted);
    // With true the on-deck loadout survives and just the previous one is cleared. With false the
    // on-deck loadout goes back to the default, the same one as in the first row of the validity
    // table.
    record->resetLoadout(true);
    EXPECT_EQ(record->getOnDeckLoadout(), wanted);
    EXPECT_FALSE(record->getPreviousLoadout().isValid());
    record->resetLoadout(false);
    EXPECT_EQ(record->getOnDeckLoadout().toString(), "Turbo,Shield,Phaser,Mine,Burst");

    // Without a ship nothing is applied or counted.
    record->updateLoadout(true, true, true);
    EXPECT_TRUE(record->getStatistics().getLoadoutCodes().empty());
}

TEST(ClientInfo, LoadoutCodeHasModulesLowAndWeaponsHigh)
{
    LoadoutTracker loadout;
    loadout.setModule(0, ModuleShield);
    loadout.setModule(1, ModuleEngineer);
    loadout.setWeapon(0, WeaponPhaser);
    loadout.setWeapon(1, WeaponBouncer);
    loadout.setWeapon(2, WeaponMine);
    // The low half, 0x0011, has one bit for each of the two modules, and the high half, 0x0023,
    // one for each of the three weapons.
    EXPECT_EQ(loadoutStatisticsCode(loadout), 0x230011u);
}

TEST(Statistics, DistanceIsKeptInTenThousandthsAndReadInTens)
{
    Statistics statistics;
    EXPECT_EQ(statistics.getDistanceTraveled(), 0u);
    // 0.00004 times 10000 is 0.4, which truncates to 0, and a negative distance adds nothing. Then
    // 25 steps of 0.4 are 4000 units each, 100000 in all. That is a distance of 10, read as 1.
    statistics.accumulateDistance(0.00004f); // 0.4 truncated
    statistics.accumulateDistance(-5);
    EXPECT_EQ(statistics.getDistanceTraveled(), 0u);
    for (int i = 0; i < 25; i++)
        statistics.accumulateDistance(0.4f);
    EXPECT_EQ(statistics.getDistanceTraveled(), 1u);
}

TEST(Statistics, ShipCountersAreClearedWithTheGame)
{
    // All the counters are raised before the reset, so a zero afterwards comes from the reset and
    // not from a counter that never moved.
    Statistics statistics;
    statistics.countShot(WeaponSpyBug);
    statistics.countHit(WeaponPhaser);
    statistics.countHitBy(WeaponTriple);
    statistics.addModuleUsed(ModuleArmor, 32);
    statistics.addFlightTime(40);
    statistics.addAsteroidCrash();
    statistics.addLoadoutChange();
    statistics.addLoadout(1);
    EXPECT_EQ(statistics.getShots(WeaponSpyBug), 1u);
    EXPECT_EQ(statistics.getHits(WeaponPhaser), 1u);
    EXPECT_EQ(statistics.getHitBy(WeaponTriple), 1u);
    EXPECT_EQ(statistics.getModuleUsed(ModuleArmor), 32u);
    EXPECT_EQ(statistics.getFlightTime(), 40u);

    statistics.resetStatistics();
    EXPECT_EQ(statistics.getShots(WeaponSpyBug), 0u);
    EXPECT_EQ(statistics.getHits(WeaponPhaser), 0u);
    EXPECT_EQ(statistics.getHitBy(WeaponTriple), 0u);
    EXPECT_EQ(statistics.getModuleUsed(ModuleArmor), 0u);
    EXPECT_EQ(statistics.getFlightTime(), 0u);
    EXPECT_EQ(statistics.getAsteroidCrashes(), 0u);
    EXPECT_EQ(statistics.getLoadoutChanges(), 0u);
    EXPECT_TRUE(statistics.getLoadoutCodes().empty());
}
