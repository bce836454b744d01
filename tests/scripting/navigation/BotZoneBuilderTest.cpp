/*
 * Checks the bot navigation zones that buildZones leaves in the program-wide zone list and
 * database: their coverage, links, refusals and the fallback to triangles. The tests make a level
 * from walls, items, teleporters or explicit extents, build it, then read the result through
 * getBotZoneList and getBotZoneDatabase or run findPath over it. Because that result is shared
 * state, ZoneBuild holds a ZoneDatabaseScope for the length of each test, and zone ids found
 * before a rebuild must be looked up again after it. Two tables of named levels drive the
 * parameterised suites, one of sound levels and one of malformed ones.
 */
#include "ZoneChecks.h"
#include "ZoneLevels.h"
#include "core/PolyMesh.h"
#include "scripting/navigation/ZonePathSearch.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Vyn;
using namespace Vyn::ZoneLevels;

namespace
{

// Ordered comparisons with NaN are false, so a check of the form "below min or above max" does not
// catch it.
constexpr F32 NaN = std::numeric_limits<F32>::quiet_NaN();
// Both messages are compared with whole log lines, so they must match the builder's text to the
// letter.
const std::string TooBigMessage = "Level too big for zone generation! (max allowed dimension is 65535)";
const std::string FallbackMessage =
    "There were problems with bot nav zone creation -- please report this level to the devs!";

// Two boxes at the ends of a level whose bounds are width units wide after the growth.
std::unique_ptr<ZoneLevel> makeWideLevel(F32 boundsWidth)
{
    auto level = std::make_unique<ZoneLevel>();
    // The extents are not set here, so they come from the walls, and the growth adds the margin
    // back on both sides. For a width of 65534 and a margin of 50, right is 65434 and the bounds
    // run from -50 to 65484.
    const F32 right = boundsWidth - 2 * ZoneBoundsMargin;
    level->addPolyWall(boxOutline(0, 0, 100, 100));
    level->addPolyWall(boxOutline(right - 100, 0, right, 100));
    return level;
}

// Two halves walled apart, joined only by a teleporter each way; a third
// teleporter aims into the thick middle wall, outside the level and at NaN.
std::unique_ptr<ZoneLevel> makeTeleporterPair()
{
    auto level = std::make_unique<ZoneLevel>();
    level->addPolyWall(boxOutline(-20, -20, 2020, 0));
    level->addPolyWall(boxOutline(-20, 1000, 2020, 1020));
    level->addPolyWall(boxOutline(-20, 0, 0, 1000));
    level->addPolyWall(boxOutline(2000, 0, 2020, 1000));
    // The wall spans the full height between the outer walls, so no walkable gap is left between
    // the halves.
    level->addPolyWall(boxOutline(800, 0, 1200, 1000));
    level->addTeleporter(Point(300, 500), {Point(1700, 500)});
    level->addTeleporter(Point(1700, 800), {Point(300, 800)});
    // The first destination is 200 units from either face of the middle wall, far beyond the reach
    // within which a teleporter end finds a zone.
    level->addTeleporter(Point(300, 200), {Point(1000, 500), Point(-5000, -5000), Point(NaN, 0)});
    return level;
}

// A case holds a function instead of a finished level, so each test gets a level of its own and
// may change it, as the teleporter test does.
struct LevelCase
{
    const char *name;
    std::function<std::unique_ptr<ZoneLevel>()> make;
};

const LevelCase LevelCases[] = {
    {"NoWalls",
     [] {
         // With no walls there is nothing to derive the extents from, so they are given.
         auto level = std::make_unique<ZoneLevel>();
         level->extentsSet = true;
         level->extents = Rect(0, 0, 1000, 600);
         return level;
     }},
    {"OneWall",
     [] {
         auto level = std::make_unique<ZoneLevel>();
         level->addPolyWall(boxOutline(400, 200, 600, 400));
         level->extentsSet = true;
         level->extents = Rect(0, 0, 1000, 600);
         return level;
     }},
    {"Maze", [] { return makeMaze(6, 200, 20, 7); }},
    // Enough overlapping obstacles that the union goes by neighbourhoods.
    {"ObstacleField", [] { return makeObstacleField(300, 5); }},
    {"EngineeredItems",
     [] {
         auto level = std::make_unique<ZoneLevel>();
         level->addEngineeredItem(TypeNumber::Turret, boxOutline(100, 100, 140, 130));
         level->addEngineeredItem(TypeNumber::ForceFieldProjector, boxOutline(500, 300, 530, 320));
         level->extentsSet = true;
         level->extents = Rect(0, 0, 800, 600);
         return level;
     }},
    {"TeleporterPair", makeTeleporterPair},
    {"Widest", [] { return makeWideLevel(65534); }},
};

std::unique_ptr<ZoneLevel> makeLevelCase(const std::string &name)
{
    // A linear search by name lets single tests reuse a table entry. An unknown name records a
    // failure and still yields an empty level, so callers can dereference the result without a
    // null check.
    for (const LevelCase &level : LevelCases)
        if (name == level.name) return level.make();
    ADD_FAILURE() << "no level case " << name;
    return std::make_unique<ZoneLevel>();
}

// The test framework constructs a new fixture for each test, so the scope is entered before the
// body and left after it, even when an ASSERT ends the body early.
class ZoneBuild : public testing::Test
{
  protected:
    ZoneDatabaseScope mZoneDatabase;
};

class ZoneFixtureLevels : public ZoneBuild, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(ZoneFixtureLevels, ZonesCoverTheFreeSpaceConvexlyAndLinkBothWays)
{
    std::unique_ptr<ZoneLevel> level = GetParam().make();
    LogCapture levelErrors(TNL::LogLevelError);
    ASSERT_TRUE(level->buildZones());
    // A successful build may still have logged the fallback message, so the empty log is what
    // shows that the mesh itself was made.
    EXPECT_TRUE(levelErrors.lines.empty());
    expectZoneInvariants(*level);
}

// The case name becomes the suffix of the test name, so names in the table must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Levels, ZoneFixtureLevels, testing::ValuesIn(LevelCases),
                         [](const testing::TestParamInfo<LevelCase> &info) { return info.param.name; });

TEST_F(ZoneBuild, BoundsGrowByFiftyAndRoundOutward)
{
    ZoneLevel level;
    level.extentsSet = true;
    level.extents = Rect(0.4f, -0.4f, 999.6f, 600.2f);
    ASSERT_TRUE(level.buildZones());
    // The union starts from a real zone's extent, so no default rectangle can add its own area to
    // the result.
    Rect covered = getBotZoneList()[0]->getExtent();
    for (BotNavMeshZone *zone : getBotZoneList())
        covered.unionRect(zone->getExtent());
    // Growing by 50 gives -49.6, -50.4, 1049.6 and 650.2. The minimums then round down to -50 and
    // -51, the maximums up to 1050 and 651.
    EXPECT_EQ(covered, Rect(-50, -51, 1050, 651));
    // Merged into one quadrilateral, linked to nothing.
    ASSERT_EQ(getBotZoneList().size(), 1);
    EXPECT_EQ(getBotZoneList()[0]->getVertCount(), 4);
    EXPECT_TRUE(getBotZoneList()[0]->getNeighbours().empty());
}

TEST_F(ZoneBuild, ObstaclesKeepTheirBufferFree)
{
    std::unique_ptr<ZoneLevel> level = makeLevelCase("EngineeredItems");
    ASSERT_TRUE(level->buildZones());
    GridDatabase *zones = getBotZoneDatabase();
    // The points are one inside the turret, one 23 units to its left and one 23 units to the right
    // of the projector. The check below at 26 units does find a zone, so the two together pin the
    // buffer's width between 23 and 26.
    for (const Point &inside : {Point(120, 115), Point(100 - 23, 115), Point(530 + 23, 310)})
        EXPECT_EQ(findZoneContaining(zones, inside), NoZone) << inside.toString();
    EXPECT_NE(findZoneContaining(zones, Point(100 - 26, 115)), NoZone);
}

TEST_F(ZoneBuild, MeshNeighboursShareTheirBorderAtNoCost)
{
    std::unique_ptr<ZoneLevel> level = makeLevelCase("OneWall");
    ASSERT_TRUE(level->buildZones());
    S32 links = 0;
    for (BotNavMeshZone *zone : getBotZoneList())
        for (const ZoneNeighbour &link : zone->getNeighbours())
        {
            links++;
            EXPECT_EQ(link.cost, 0);
            EXPECT_EQ(link.borderMidpoint, (link.borderStart + link.borderEnd) * 0.5f);
            // Links made from the mesh carry no far point and no cost; the triangle fallback fills
            // in both, as its own test checks.
            EXPECT_EQ(link.farPoint, Point(0, 0));
            EXPECT_EQ(zone->getNeighbourIndex(link.zoneId) >= 0, true);
            // The lookup goes by zone ids, so it is compared with the link that getNeighbourIndex
            // selects for the same pair.
            EXPECT_EQ(getBorderMidpoint(getBotZoneList(), zone->getZoneId(), link.zoneId),
                      zone->getNeighbours()[zone->getNeighbourIndex(link.zoneId)].borderMidpoint);
        }
    EXPECT_GE(links, 8); // a ring of zones around the wall
}

TEST_F(ZoneBuild, TeleportersLinkOneWayToZonesNearTheirEnds)
{
    std::unique_ptr<ZoneLevel> level = makeTeleporterPair();
    ASSERT_TRUE(level->buildZones());
    GridDatabase *database = getBotZoneDatabase();
    const BotZoneList &zones = getBotZoneList();
    const U16 left = findZoneContaining(database, Point(300, 500));
    const U16 right = findZoneContaining(database, Point(1700, 500));
    ASSERT_NE(left, NoZone);
    ASSERT_NE(right, NoZone);

    S32 teleporterLinks = 0;
    // Teleporter links sit in the same neighbour lists as border links, so each link is tested
    // against the level's teleporters. For these links borderStart is the entrance and borderEnd
    // the destination.
    for (BotNavMeshZone *zone : zones)
        for (const ZoneNeighbour &link : zone->getNeighbours())
            if (isTeleporterLink(*level, link))
            {
                teleporterLinks++;
                EXPECT_EQ(link.cost, 0);
                EXPECT_EQ(link.borderMidpoint, link.borderStart);
                EXPECT_EQ(link.farPoint, link.borderStart);
                EXPECT_EQ(link.zoneId, findZoneNear(database, link.borderEnd, TeleporterZoneRadius)->getZoneId());
            }
    // Into the wall, outside the level and at NaN: no zone within 51, no link.
    EXPECT_EQ(teleporterLinks, 2);

    // The halves reach each other only through the teleporters.
    const Point target(1750, 450);
    // The path has to contain the entrance of the teleporter it takes: (300, 500) on the way right
    // and (1700, 800) on the way back, since each teleporter works in one direction.
    Vector<Point> across = findPath(zones, left, right, target);
    ASSERT_FALSE(across.empty());
    EXPECT_NE(std::find(across.begin(), across.end(), Point(300, 500)), across.end());
    Vector<Point> back = findPath(zones, right, left, Point(250, 450));
    ASSERT_FALSE(back.empty());
    EXPECT_NE(std::find(back.begin(), back.end(), Point(1700, 800)), back.end());

    // Without teleporters the same search must fail, which shows that the paths above did not slip
    // past the middle wall. The ids are looked up again because left and right belong to the
    // earlier build.
    level->teleporters.clear();
    ASSERT_TRUE(level->buildZones());
    EXPECT_TRUE(findPath(getBotZoneList(), findZoneContaining(database, Point(300, 500)),
                         findZoneContaining(database, Point(1700, 500)), target)
                    .empty());
}

TEST_F(ZoneBuild, LevelsAsWideAsTheMeshRangeAreRefused)
{
    // A width of exactly 65535 is already refused, while the "Widest" case above builds at 65534,
    // so the two tests fix the limit from both sides.
    for (F32 width : {65535.0f, 70000.0f})
    {
        std::unique_ptr<ZoneLevel> level = makeWideLevel(width);
        LogCapture levelErrors(TNL::LogLevelError);
        EXPECT_FALSE(level->buildZones()) << width;
        EXPECT_EQ(levelErrors.lines, std::vector<std::string>{TooBigMessage});
        // A refusal must leave neither the list nor the database with any zones.
        EXPECT_TRUE(getBotZoneList().empty());
        EXPECT_EQ(getBotZoneDatabase()->getObjectCount(), 0);
    }
    // Height counts the same.
    ZoneLevel tall;
    tall.extentsSet = true;
    // The margin of 50 on both sides turns 65435 into a height of 65535, the smallest refused
    // size.
    tall.extents = Rect(0, 0, 100, 65435);
    EXPECT_FALSE(tall.buildZones());
}

// A mesh the builder cannot make (its buffers cannot be allocated) leaves
// one zone per triangle, linked by shared edges at the distance to the border.
TEST_F(ZoneBuild, FailedMeshFallsBackToOneZonePerTriangle)
{
    std::unique_ptr<ZoneLevel> level = makeLevelCase("OneWall");
    // The allocator is global to the mesh code. It is reset straight after the build and before
    // the first ASSERT, because an ASSERT that returned early would leave later tests with an
    // allocator that always fails.
    setMeshAllocFunctions([](size_t, MeshAllocHint) -> void * { return nullptr; }, nullptr);
    LogCapture levelErrors(TNL::LogLevelError);
    const bool built = level->buildZones();
    setMeshAllocFunctions(nullptr, nullptr);
    ASSERT_TRUE(built);
    EXPECT_EQ(levelErrors.lines, std::vector<std::string>{FallbackMessage});
    expectZoneInvariants(*level);

    S32 links = 0;
    for (BotNavMeshZone *zone : getBotZoneList())
    {
        EXPECT_EQ(zone->getVertCount(), 3);
        for (const ZoneNeighbour &link : zone->getNeighbours())
        {
            links++;
            // A zone's id is also its index in the list, so a link leads directly to its
            // neighbour.
            const BotNavMeshZone &other = *getBotZoneList()[link.zoneId];
            // The box spanned by two points has its centre at their midpoint, whichever way the
            // border slopes.
            EXPECT_EQ(link.borderMidpoint, Rect(link.borderStart, link.borderEnd).getCenter());
            EXPECT_EQ(link.farPoint, other.getCenter());
            EXPECT_FLOAT_EQ(link.cost, zone->getCenter().distanceTo(link.borderMidpoint));
        }
    }
    EXPECT_GT(links, 0);
}

// Bad levels give zones or a clean refusal, never a crash.
struct BadLevelCase
{
    const char *name;
    std::function<void(ZoneLevel &)> make;
    bool built;
    // When false, the test skips expectZoneInvariants and checks only that zones exist and that
    // their ids are in order.
    bool finite = true; // every outline finite: the invariants apply
};

const BadLevelCase BadLevelCases[] = {
    {"NaNExtents",
     [](ZoneLevel &level) {
         level.extentsSet = true;
         level.extents = Rect(NaN, 0, 100, 100);
     },
     false},
    {"InfiniteExtents",
     [](ZoneLevel &level) {
         level.extentsSet = true;
         level.extents = Rect(0, 0, std::numeric_limits<F32>::infinity(), 100);
     },
     false},
    {"FarFromTheOrigin",
     [](ZoneLevel &level) {
         level.extentsSet = true;
         // Floats near 1e10 are 1024 apart, so adding 1000 gives a box 1024 wide. Its size is well
         // within the limit, and only its position is out of range.
         level.extents = Rect(1e10f, 1e10f, 1e10f + 1000, 1e10f + 1000);
     },
     false},
    {"WallsEverywhere",
     [](ZoneLevel &level) {
         // The wall covers the grown bounds of -50 to 1050 completely, so no free space is left to
         // build zones from.
         level.addPolyWall(boxOutline(-200, -200, 1200, 1200));
         level.extentsSet = true;
         level.extents = Rect(0, 0, 1000, 1000);
     },
     false},
    {"WallBeyondTheBounds",
     [](ZoneLevel &level) {
         // The wall sticks out on both sides of the bounds and cuts the free space into a part
         // above and a part below.
         level.addPolyWall(boxOutline(-500, 200, 1500, 300));
         level.extentsSet = true;
         level.extents = Rect(0, 0, 1000, 1000);
     },
     true},
    {"ThousandsOfOverlappingWalls",
     [](ZoneLevel &level) {
         // The offsets repeat after 280 walls, the least common multiple of 40 and 7, so exact
         // duplicates are covered as well as overlaps.
         for (S32 i = 0; i < 2000; i++)
             level.addPolyWall(boxOutline(F32(i % 40) * 5, F32(i % 7) * 3, F32(i % 40) * 5 + 300, 400));
     },
     true},
    {"DegenerateOutlines",
     [](ZoneLevel &level) {
         level.addPolyWall(boxOutline(0, 0, 500, 0));                             // flat
         level.addPolyWall(points({Point(0, 0), Point(100, 100), Point(200, 200)})); // collinear
         level.addSegmentWall(Point(300, 300), Point(300, 300), 20);                // zero length
         level.addSegmentWall(Point(100, 300), Point(200, 300), 0);                 // zero width
     },
     true},
    {"SelfCrossingOutline",
     [](ZoneLevel &level) {
         // The two diagonals cross at (200, 200), giving a bow tie.
         level.addPolyWall(points({Point(0, 0), Point(400, 400), Point(400, 0), Point(0, 400)}));
     },
     true},
    {"NaNAndHugeWalls",
     [](ZoneLevel &level) {
         level.addSegmentWall(Point(NaN, 0), Point(100, 100), 20);
         level.addEngineeredItem(TypeNumber::Turret, boxOutline(0, 0, 1e30f, 10));
         level.addPolyWall(boxOutline(200, 200, 300, 300));
         // Explicit extents keep the NaN and 1e30 coordinates from deciding the bounds.
         level.extentsSet = true;
         level.extents = Rect(0, 0, 1000, 1000);
     },
     true, false},
};

class BadLevels : public ZoneBuild, public testing::WithParamInterface<BadLevelCase>
{
};

TEST_P(BadLevels, GiveZonesOrACleanRefusal)
{
    ZoneLevel level;
    GetParam().make(level);
    LogCapture levelErrors(TNL::LogLevelError);
    EXPECT_EQ(level.buildZones(), GetParam().built);
    if (!GetParam().built)
    {
        EXPECT_TRUE(getBotZoneList().empty());
        EXPECT_EQ(getBotZoneDatabase()->getObjectCount(), 0);
        return;
    }
    if (GetParam().finite) expectZoneInvariants(level);
    ASSERT_GT(getBotZoneList().size(), 0);
    for (S32 id = 0; id < getBotZoneList().size(); id++)
        EXPECT_EQ(getBotZoneList()[id]->getZoneId(), id);
}

INSTANTIATE_TEST_SUITE_P(Levels, BadLevels, testing::ValuesIn(BadLevelCases),
                         [](const testing::TestParamInfo<BadLevelCase> &info) { return info.param.name; });

TEST_F(ZoneBuild, RefusedCoordinatesAreLoggedAsLevelErrors)
{
    ZoneLevel level;
    level.extentsSet = true;
    // Adding 10 to 1e10 is lost in float rounding, so the box has no width at all, and the refusal
    // has to name the coordinates, not the size.
    level.extents = Rect(1e10f, 0, 1e10f + 10, 10);
    LogCapture levelErrors(TNL::LogLevelError);
    EXPECT_FALSE(level.buildZones());
    EXPECT_EQ(levelErrors.lines, std::vector<std::string>{"Level coordinates out of range for zone generation!"});
}

// A plain TEST has no ZoneBuild fixture and so no ZoneDatabaseScope. The level itself is sound,
// which leaves the absent database as the reason for the refusal.
TEST(ZoneBuildWithoutDatabase, IsRefused)
{
    ZoneLevel level;
    level.extentsSet = true;
    level.extents = Rect(0, 0, 100, 100);
    EXPECT_FALSE(level.buildZones());
}

} // namespace
