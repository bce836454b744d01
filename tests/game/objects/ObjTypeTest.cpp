/*
 * Compares the object type predicates and the type table with expectations written out by hand.
 * PredicateCases pairs a predicate with a text list of the numbers it accepts; parseSet expands
 * that list and PredicateTest tries all 256 byte values, so a wrongly accepted number fails just
 * as a missing one does. A separate test walks the table entry by entry, checking number, name and
 * Lua visibility. A change to a predicate or to the numbering has to be matched here.
 */
#include "game/objects/ObjType.h"
#include "core/GridDatabase.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

using namespace Vyn;

namespace
{

// The numbers a predicate must accept, written as in the type table: single
// numbers and ranges ("0-7, 11, 13-24"), or "all but" a list, where "all"
// means 0 to 35 (the live types).
std::set<S32> parseSet(const std::string &text)
{
    // A set makes order and repeats in the text irrelevant. For "all but 2, 25-27" it first
    // collects 2, 25, 26 and 27, and the end of the function turns that into the other live
    // numbers.
    std::set<S32> numbers;
    std::string list = text;
    const bool complement = list.rfind("all but", 0) == 0;
    // Drops the seven characters of "all but"; the space left in front of the first number does no
    // harm, as std::stoi skips leading blanks.
    if (complement) list = list.substr(7);

    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
    {
        // A blank item, as from a doubled comma, would make std::stoi throw.
        if (item.find_first_not_of(' ') == std::string::npos) continue;
        const size_t dash = item.find('-');
        const S32 low = std::stoi(item.substr(0, dash));
        // Without a dash the item is a range of one number. With "13-24" low is 13 and high is 24,
        // both included. Since a dash means a range, negative numbers cannot be written.
        const S32 high = dash == std::string::npos ? low : std::stoi(item.substr(dash + 1));
        for (S32 n = low; n <= high; n++)
            numbers.insert(n);
    }
    if (!complement) return numbers;

    std::set<S32> rest;
    // The complement stops before Deleted (36), so a predicate listed with "all but" is still
    // expected to reject 36 to 255. This is why isAnyType is listed as "0-255" instead.
    for (S32 n = 0; n < TypeNumber::Deleted; n++)
        if (!numbers.count(n)) rest.insert(n);
    return rest;
}

struct PredicateCase
{
    const char *title;
    GridDatabase::TestFunc predicate;
    // Text in the form parseSet reads, expanded anew for each test case.
    const char *accepted;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output, so it must stay in the same namespace as PredicateCase. Without it the struct would be
// printed as raw bytes.
void PrintTo(const PredicateCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// A new predicate is tested only once it has a row here.
const PredicateCase PredicateCases[] = {
    {"isShipType", isShipType, "1, 13"},
    {"isEngineeredType", isEngineeredType, "20, 22"},
    {"isProjectileType", isProjectileType, "8, 9, 10, 32, 35"},
    {"isGrenadeType", isGrenadeType, "9, 10, 32"},
    {"isBurstTriggerType", isBurstTriggerType, "1, 13, 14, 20, 22, 33"},
    {"isForceFieldBlockerType", isForceFieldBlockerType, "1, 3, 6, 7, 10, 13, 16, 17, 18, 19, 32"},
    {"isExplosionDamageType", isExplosionDamageType,
     "1, 3, 6, 7, 8, 9, 10, 13, 14, 16, 19, 20, 22, 32, 33, 35"},
    {"isMineTriggerType", isMineTriggerType, "1, 3, 6, 10, 13, 16, 19"},
    {"isTurretTargetType", isTurretTargetType, "1, 3, 6, 13, 19"},
    {"isMountableType", isMountableType, "3, 7"},
    {"isObstacleType", isObstacleType, "0, 20, 21, 22, 24, 33"},
    {"isDeployObstacleType", isDeployObstacleType, "0, 20, 22, 24"},
    {"isWallType", isWallType, "0, 24, 28, 29, 30"},
    {"isWallItemType", isWallItemType, "28"},
    {"isLineLikeType", isLineLikeType, "0, 2, 28"},
    {"isSeekerCollideType", isSeekerCollideType, "all but 2, 4, 5, 11, 12, 15, 17, 18, 23, 25-31, 34"},
    {"isSeekerTargetType", isSeekerTargetType, "1, 13"},
    {"isAsteroidCollideType", isAsteroidCollideType, "0, 1, 3, 6, 13, 20, 21, 22, 24, 33"},
    {"isFlagObstacleType", isFlagObstacleType, "0, 21, 22, 24"},
    {"isFlagCollideType", isFlagCollideType, "0, 1, 13, 21, 24"},
    {"isTeammateScopeType", isTeammateScopeType, "0-7, 11, 13-24, 31, 33"},
    {"isTeammateSensorScopeType", isTeammateSensorScopeType, "all but 12, 25-30, 32, 34"},
    {"isZoneType", isZoneType, "5, 11, 15, 31, 34"},
    {"isAnyType", isAnyType, "0-255"},
};

class PredicateTest : public ::testing::TestWithParam<PredicateCase>
{
};

// Every byte value against the predicate; arguments above a byte keep only
// their low byte.
TEST_P(PredicateTest, AcceptsExactlyItsTypes)
{
    const std::set<S32> accepted = parseSet(GetParam().accepted);
    for (S32 n = 0; n < 256; n++)
    {
        // Comparing with the membership result checks both directions: listed numbers must be
        // accepted and the others refused.
        EXPECT_EQ(GetParam().predicate(U8(n)), accepted.count(n) == 1) << "type " << n;
        // Adding 256 leaves the low byte as it was, so 257 must be answered like type 1.
        const S32 wide = n + 256;
        EXPECT_EQ(GetParam().predicate(wide), accepted.count(n) == 1) << "type " << wide;
    }
}

INSTANTIATE_TEST_SUITE_P(ObjType, PredicateTest, ::testing::ValuesIn(PredicateCases), CaseTitleName());

TEST(ObjType, TableNamesEveryNumberOnce)
{
    // Position is the type number: "Barrier" is 0 and "Unknown" is 37. Inserting or moving a name
    // shifts the expected number of those after it.
    const char *names[] = {"Barrier",
                           "Ship",
                           "Line",
                           "ResourceItem",
                           "TextItem",
                           "LoadoutZone",
                           "TestItem",
                           "Flag",
                           "Bullet",
                           "Burst",
                           "Mine",
                           "Nexus",
                           "BotNavMeshZone",
                           "Robot",
                           "Teleporter",
                           "GoalZone",
                           "Asteroid",
                           "RepairItem",
                           "EnergyItem",
                           "SoccerBallItem",
                           "Turret",
                           "ForceField",
                           "ForceFieldProjector",
                           "SpeedZone",
                           "PolyWall",
                           "ShipSpawn",
                           "FlagSpawn",
                           "AsteroidSpawn",
                           "WallItem",
                           "WallEdge",
                           "WallSegment",
                           "SlipZone",
                           "SpyBug",
                           "Core",
                           "Zone",
                           "Seeker",
                           "Deleted",
                           "Unknown"};
    // Stops the build when a type is added without a name here, and keeps names[n] within bounds
    // in the loop below.
    static_assert(std::size(names) == TypeNumber::Count);
    // By position in names these are BotNavMeshZone, WallEdge, WallSegment, Deleted and Unknown;
    // the rest must be visible to Lua.
    const std::set<S32> hiddenFromLua = {12, 29, 30, 36, 37};

    for (U32 n = 0; n < TypeNumber::Count; n++)
    {
        const ObjTypeInfo *info = findObjTypeInfo(U8(n));
        // A fatal check, because the lines after it dereference info.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->number, n);
        EXPECT_STREQ(info->name, names[n]);
        EXPECT_EQ(info->inLua, hiddenFromLua.count(S32(n)) == 0) << names[n];
    }
    // 38 is the first number past the table, and the lookup must answer null for it.
    EXPECT_EQ(findObjTypeInfo(38), nullptr);
}

} // namespace
