// Random levels of bad obstacles through the zone builder and the path
// search, under the sanitizers: self-crossing and degenerate outlines, values
// near the limits, NaN and huge numbers, teleporters anywhere. Every build
// gives well-formed zones or a clean refusal.
#include "ZoneLevels.h"
#include "scripting/navigation/ZonePathSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

using namespace Vyn;
using namespace Vyn::ZoneLevels;

namespace
{

// Drives the zone builder with seeded random levels, then runs path searches and point lookups on
// the zones it gets. One generator per seed supplies the obstacles, the triangulation choice and
// the search endpoints in a single stream, so adding, removing or reordering a draw changes
// everything later for that seed. Each build works through the process-wide zone list and
// database, which the checks read back before the next level is built.
constexpr U32 Seeds[] = {1, 2, 3, 17, 4242};
constexpr S32 LevelsPerSeed = 40;
constexpr S32 MaxObstacles = 30;
constexpr S32 MaxOutlineVertices = 24;
constexpr S32 SearchesPerLevel = 20;
constexpr F32 LevelSize = 3000; // level units of an ordinary level
constexpr S32 OddValueChance = 20;

// The integers here are exact in F32; 1e-45f rounds to the smallest subnormal, and -0.0f compares
// equal to 0 but keeps its sign bit.
const F32 OddValues[] = {std::numeric_limits<F32>::quiet_NaN(),
                         std::numeric_limits<F32>::infinity(),
                         -std::numeric_limits<F32>::infinity(),
                         std::numeric_limits<F32>::max(),
                         1e38f,
                         -1e9f,
                         1e9f,
                         65534,
                         65535,
                         -65535,
                         32767.5f,
                         0,
                         -0.0f,
                         1e-45f};

class LevelMaker
{
  public:
    explicit LevelMaker(U32 seed) : mRandom(seed) {}

    std::unique_ptr<ZoneLevel> make()
    {
        auto level = std::make_unique<ZoneLevel>();
        // A third of the levels hold odd values; one of those is mostly refused.
        mOddValueChance = pick(3) == 0 ? OddValueChance : 0;
        // Gives 0 to 29, so a level may have no obstacles at all.
        const S32 obstacles = pick(MaxObstacles);
        for (S32 i = 0; i < obstacles; i++)
            addObstacle(*level);
        for (S32 i = pick(4); i > 0; i--)
            level->addTeleporter(point(), {point(), point()});
        // The two corners are drawn independently of the obstacles, so the set extents need not
        // cover them.
        if (pick(6) == 0)
        {
            level->extentsSet = true;
            level->extents = Rect(point(), point());
        }
        return level;
    }

    // Returns 0 to count - 1; count must be above zero because it is the modulus.
    S32 pick(S32 count) { return S32(mRandom() % U32(count)); }

  private:
    // Mostly ordinary coordinates, sometimes a value that stresses the builder.
    F32 value()
    {
        // Testing the chance first keeps pick from a zero modulus and spends no draw in ordinary
        // levels. At 20, a point has an odd coordinate about one time in ten (1 - 0.95 * 0.95).
        if (mOddValueChance > 0 && pick(mOddValueChance) == 0) return OddValues[pick(S32(std::size(OddValues)))];
        return std::uniform_real_distribution<F32>(-100, LevelSize)(mRandom);
    }
    Point point() { return Point(value(), value()); }

    void addObstacle(ZoneLevel &level)
    {
        switch (pick(4))
        {
        case 0:
        {
            Vector<Point> outline; // random: often self-crossing, sometimes degenerate
            // Makes 2 to 25 vertices, about one in eight repeating the one before. The conditional
            // yields a copy, so no reference into the growing outline is pushed.
            for (S32 k = 2 + pick(MaxOutlineVertices); k > 0; k--)
                outline.push_back(pick(8) == 0 && !outline.empty() ? outline.last() : point());
            level.addPolyWall(outline);
            break;
        }
        case 1:
        {
            const Point at = point();
            // An ordinary side runs from -10 to 300; a single negative side reverses the box's
            // winding.
            level.addPolyWall(boxOutline(at.x, at.y, at.x + value() / 10, at.y + value() / 10));
            break;
        }
        case 2:
            // Width is usually a whole number from 0 to 59; one time in five it is any value,
            // negative and odd ones included.
            level.addSegmentWall(point(), point(), pick(5) == 0 ? value() : F32(pick(60)));
            break;
        default:
        {
            // At large odd coordinates the fixed size is lost to rounding: F32 steps are 64 apart
            // near 1e9, so 1e9 + 30 is still 1e9 and the box collapses.
            const Point at = point();
            level.addEngineeredItem(pick(2) ? TypeNumber::Turret : TypeNumber::ForceFieldProjector,
                                    boxOutline(at.x, at.y, at.x + 30, at.y + 20));
            break;
        }
        }
    }

    std::mt19937 mRandom;
    S32 mOddValueChance = 0; // one value in this many is odd; 0 for none
};

// A failed ASSERT returns from this function only, so the caller has to check for fatal failures
// itself. Area and convexity are not checked here.
void expectWellFormedZones()
{
    const BotZoneList &zones = getBotZoneList();
    ASSERT_EQ(zones.size(), getBotZoneDatabase()->getObjectCount());
    ASSERT_LE(zones.size(), MaxZoneCount);
    for (S32 id = 0; id < zones.size(); id++)
    {
        ASSERT_EQ(zones[id]->getZoneId(), id);
        ASSERT_GE(zones[id]->getVertCount(), 3);
        ASSERT_LE(zones[id]->getVertCount(), ZoneMaxVertices);
        for (const ZoneNeighbour &link : zones[id]->getNeighbours())
            ASSERT_LT(link.zoneId, zones.size());
    }
}

TEST(ZoneFuzz, RandomBadLevelsGiveZonesOrACleanRefusal)
{
    ZoneDatabaseScope zoneDatabase;
    // Counted so that a builder refusing everything cannot pass: more than 5 * 40 / 2 = 100 of the
    // 200 levels must build.
    S32 built = 0;
    for (U32 seed : Seeds)
    {
        LevelMaker maker(seed);
        for (S32 i = 0; i < LevelsPerSeed; i++)
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + " level " + std::to_string(i));
            std::unique_ptr<ZoneLevel> level = maker.make();
            if (!level->buildZones(maker.pick(2) == 0))
            {
                // A refusal must also leave nothing behind from an earlier level that did build.
                ASSERT_TRUE(getBotZoneList().empty());
                continue;
            }
            built++;
            ASSERT_NO_FATAL_FAILURE(expectWellFormedZones());

            const BotZoneList &zones = getBotZoneList();
            for (S32 k = 0; k < SearchesPerLevel; k++)
            {
                const U16 start = U16(maker.pick(zones.size())), goal = U16(maker.pick(zones.size()));
                const Vector<Point> path = findPath(zones, start, goal, zones[goal]->getCenter());
                // Zones may be unconnected, so an empty path is accepted. A found path runs from
                // the goal back, which puts the start's centre last.
                if (!path.empty())
                {
                    ASSERT_EQ(path.last(), zones[start]->getCenter());
                }
                // The result is ignored; the call is there to run the lookup under the sanitizers.
                findZoneContaining(getBotZoneDatabase(), zones[start]->getCenter());
            }
        }
    }
    // Most random levels are still levels.
    EXPECT_GT(built, S32(std::size(Seeds)) * LevelsPerSeed / 2);
}

} // namespace
