/*
 * Follows walls from their level lines to the barriers a game builds from them. A line is split
 * into words and read by a wall item, which on joining a game hands over a wall record, and the
 * record builds the barriers. The tests enter this chain at different points: some read lines,
 * some fill a record directly, and others construct a barrier by itself. Expected warnings are
 * compared as whole lists, so an extra message fails a test too.
 */
#include "ObjectTargets.h"
#include "TestHost.h"
#include "core/GeomUtils.h"
#include "core/StringUtils.h"
#include "game/objects/Barrier.h"
#include "game/objects/PolyWall.h"
#include "game/objects/WallItem.h"
#include "tests/config/CaseTitles.h"
#include "tests/core/PointLists.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlLog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// The words of a level line, as the level reader hands them on.
struct LevelLine
{
    // The pointers are taken in a second loop, once every word is stored. Taken during the first,
    // they could dangle when the vector grows and moves its strings.
    explicit LevelLine(const std::string &text)
    {
        for (const std::string &word : parseString(text))
            words.push_back(word);
        for (const std::string &word : words)
            argv.push_back(word.c_str());
    }
    S32 argc() const { return S32(argv.size()); }

    std::vector<std::string> words;
    // Points into the strings of words, so it is good only while words stays unchanged, and a
    // copied LevelLine would still point into the one it was copied from.
    std::vector<const char *> argv;
};

// Returns whether the wall accepted the line. The host matters because its grid size scales the
// coordinates.
bool readLine(VtObject &wall, const std::string &text, TestHost &host)
{
    LevelLine line(text);
    return wall.processArguments(line.argc(), line.argv.data(), &host);
}

// The width and point count are what the wall must hold after reading, even when the line is
// refused.
struct WallLineCase
{
    const char *title;
    const char *line;
    bool accepted;
    S32 width;
    S32 points;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// WallLineCase.
void PrintTo(const WallLineCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// A line needs the class word, a width and two points, six words in all. Widths are held between 1
// and 2500, so 5000 becomes 2500, and both -3 and a word become 1. Five coordinates make two
// points, and the fifth is dropped.
const WallLineCase WallLineCases[] = {
    {"too few words", "BarrierMaker 10 0 0 100", false, DefaultWallWidth, 0},
    {"plain", "BarrierMaker 10 0 0 100 0", true, 10, 2},
    {"width above the limit", "BarrierMaker 5000 0 0 100 0", true, 2500, 2},
    {"negative width", "BarrierMaker -3 0 0 100 0", true, 1, 2},
    {"width not a number", "BarrierMaker wide 0 0 100 0", true, 1, 2},
    {"odd coordinate dropped", "BarrierMaker 20 0 0 100 0 50", true, 20, 2},
};

class WallLineTest : public ::testing::TestWithParam<WallLineCase>
{
};

// Each case starts with a fresh wall, so a refused line shows the default width and no points.
TEST_P(WallLineTest, ReadsWidthAndSpine)
{
    TestHost host;
    WallItem wall;
    EXPECT_EQ(readLine(wall, GetParam().line, host), GetParam().accepted);
    EXPECT_EQ(wall.getWidth(), GetParam().width);
    EXPECT_EQ(wall.getVertCount(), GetParam().points);
}

INSTANTIATE_TEST_SUITE_P(WallItem, WallLineTest, ::testing::ValuesIn(WallLineCases), CaseTitleName());

TEST(WallItem, WidthStepsToMultiples)
{
    struct Step
    {
        S32 width, step, result;
    };
    // A step goes to the next multiple of its size in its direction: 52 goes up to 55, not 57, and
    // down to 50, not 47. The result is then held to the limits, so 3 less 3 gives 1 and 2498 goes
    // no further than 2500. A step of 0 leaves the width alone.
    const Step steps[] = {{50, 5, 55}, {52, 5, 55},     {50, -5, 45}, {52, -5, 50},
                          {3, -3, 1},  {2498, 5, 2500}, {7, 0, 7}};
    for (const Step &s : steps)
    {
        WallItem wall;
        wall.setWidth(s.width);
        wall.changeWidth(s.step);
        EXPECT_EQ(wall.getWidth(), s.result) << s.width << " by " << s.step;
    }
}

// Only the coordinates are multiplied by the grid size: 1 becomes 255 while the width stays 40.
// The written line holds the scaled coordinates, so reading it back gives the same wall only with
// a grid size of 1.
TEST(WallItem, GridSizeScalesAndTheLineWritesBack)
{
    TestHost host;
    host.gridSize = 255;
    WallItem wall;
    ASSERT_TRUE(readLine(wall, "BarrierMaker 40 0 0 1 0 1 1", host));
    EXPECT_EQ(wall.getVert(2), Point(255, 255));

    wall.setUserAssignedId(12, false);
    EXPECT_EQ(wall.toLevelCode(), "BarrierMaker!12 40 0 0 255 0 255 255");

    std::unique_ptr<WallItem> copy(wall.clone());
    EXPECT_EQ(copy->getWidth(), 40);
    // The line carries the id 12, so this also shows that a clone keeps the id its original was
    // given.
    EXPECT_EQ(copy->toLevelCode(), wall.toLevelCode());

    Vector<std::string> keys, values;
    wall.fillAttributesVectors(keys, values);
    EXPECT_EQ(keys[0], "Width");
    EXPECT_EQ(values[0], "40");
    EXPECT_EQ(wall.getInstructionMsg(0), "[+] and [-] to change width");
    EXPECT_FLOAT_EQ(wall.getEditorRadius(3), 5);
}

// The host has no wall model here, so the extent must come from the wall itself: the spine at y =
// 100 with half of width 20 on either side, and no extra length at the ends.
TEST(WallItem, ExtentCoversItsSegmentsWithoutAWallModel)
{
    TestHost host;
    WallItem wall;
    ASSERT_TRUE(readLine(wall, "BarrierMaker 20 100 100 300 100", host));
    EXPECT_EQ(wall.getExtent(), Rect(100, 90, 300, 110));
}

// Five numbers are refused because a polygon needs three full points. In the old form the number
// after the class word is a width and not a coordinate: with 50 skipped, the first point is (0,
// 0). Reading it logs one error, while the current form logs none.
TEST(PolyWall, ReadsCurrentAndOldLines)
{
    TestHost host;
    LogCapture levelErrors(LogLevelError);

    PolyWall wall;
    EXPECT_FALSE(readLine(wall, "PolyWall 0 0 100 0 100", host));
    ASSERT_TRUE(readLine(wall, "PolyWall 0 0 100 0 100 100 0 0", host));
    EXPECT_EQ(wall.getVertCount(), 3); // the repeated first point goes
    EXPECT_EQ(wall.toLevelCode(), "PolyWall 0 0 100 0 100 100");
    EXPECT_TRUE(levelErrors.lines.empty());

    PolyWall old;
    ASSERT_TRUE(readLine(old, "barriermakers 50 0 0 10 0 10 10", host));
    EXPECT_EQ(old.getVert(0), Point(0, 0));
    EXPECT_EQ(old.getVertCount(), 3);
    EXPECT_EQ(levelErrors.lines,
              std::vector<std::string>{"BarrierMakerS has been deprecated.  Please use PolyWall instead."});
    EXPECT_EQ(wall.getRenderSortValue(), -1);
    EXPECT_STREQ(wall.getEditorHelpString(),
                 "Polygonal wall item lets you be creative with your wall design.");
}

// The line has three spine points and so two barriers, the polygon has one. With two counts per
// wall that makes 4 + 3. The record holds coordinates as a flat list, so three points are six
// numbers, and the polygon differs by its solid mark and a width of 1.
TEST(Walls, AddingAWallHandsTheGameItsRecordAndCountsTwice)
{
    TestHost host;
    WallItem *line = new WallItem;
    ASSERT_TRUE(readLine(*line, "BarrierMaker 30 0 0 100 0 100 100", host));
    line->addToGame(&host, host.database.get());
    PolyWall *poly = new PolyWall;
    ASSERT_TRUE(readLine(*poly, "PolyWall 500 500 600 500 600 600", host));
    poly->addToGame(&host, host.database.get());

    EXPECT_EQ(host.objectsAdded, 4u + 3u); // two per wall, one per barrier
    EXPECT_TRUE(line->isAlreadyAdded());
    ASSERT_EQ(host.walls.size(), 2u);
    EXPECT_FLOAT_EQ(host.walls[0].mWidth, 30);
    EXPECT_FALSE(host.walls[0].mSolid);
    EXPECT_EQ(host.walls[0].mVerts.size(), 6);
    EXPECT_FLOAT_EQ(host.walls[1].mWidth, 1);
    EXPECT_TRUE(host.walls[1].mSolid);
    EXPECT_EQ(host.countOfType(TypeNumber::Barrier), 3);
}

// A polygon wall that counts the times it joined a game.
class CountingPolyWall : public PolyWall
{
  public:
    // The base call has to stay, because it does the wall's own work on joining; the counter only
    // watches.
    void onAddedToGame(ObjectHost *game) override
    {
        PolyWall::onAddedToGame(game);
        joins++;
    }
    S32 joins = 0;
};

// Shows that the second count does not come from joining twice: onAddedToGame runs once, yet the
// wall adds 2 to the host's counter and its barrier adds 1.
TEST(Walls, AWallJoinsItsGameOnceAndIsCountedTwice)
{
    TestHost host;
    CountingPolyWall *poly = new CountingPolyWall;
    ASSERT_TRUE(readLine(*poly, "PolyWall 0 0 100 0 100 100", host));
    poly->addToGame(&host, host.database.get());

    EXPECT_EQ(poly->joins, 1);
    EXPECT_TRUE(poly->isAlreadyAdded());
    EXPECT_EQ(host.objectsAdded, 2u + 1u); // the wall twice, its barrier once
}

// Barriers a record builds, in the order they were added.
Vector<Barrier *> buildWalls(TestHost &host, std::initializer_list<F32> coordinates, F32 width, bool solid)
{
    // Coordinates go into the record as x, y, x, y. The result lists everything in the host's
    // database, so a second call on the same host also returns the earlier barriers, and the cast
    // holds only while the host contains nothing but barriers.
    WallRec record;
    for (F32 c : coordinates)
        record.mVerts.push_back(c);
    record.mWidth = width;
    record.mSolid = solid;
    record.constructWalls(&host);

    Vector<Barrier *> barriers;
    for (DatabaseObject *object : *host.database->getObjectList())
        barriers.push_back(static_cast<Barrier *>(object));
    return barriers;
}

// The repeated first point would make a segment of no length, so it is skipped. The extent is the
// spine's box grown by 6 on every side, half the width plus 1, while the collision polygon ends
// flush with the spine.
TEST(WallRec, RepeatedSpinePointsMakeOneSegment)
{
    TestHost host;
    Vector<Barrier *> barriers = buildWalls(host, {0, 0, 0, 0, 100, 0}, 10, false);
    ASSERT_EQ(barriers.size(), 1);
    expectPoints(barriers[0]->getPoints(), {Point(0, 0), Point(100, 0)});
    EXPECT_EQ(barriers[0]->getExtent(), Rect(-6, -6, 106, 6));
    expectPoints(*barriers[0]->getCollisionPoly(),
                 {Point(0, -5), Point(100, -5), Point(100, 5), Point(0, 5)});
}

TEST(WallRec, CoincidentEndsAreNudgedApart)
{
    TestHost host;
    Vector<Barrier *> barriers = buildWalls(host, {20, 30, 20, 30}, 10, false);
    ASSERT_EQ(barriers.size(), 1);
    expectPoints(barriers[0]->getPoints(), {Point(20, 30), Point(20, 30.5f)});
}

// The closing point is dropped, leaving a triangle that needs three fill points. Four points on
// the line y = 0 enclose no area, so no barrier is built and a warning is logged.
TEST(WallRec, PolygonsDropTheRepeatedCloseAndRefuseFlatShapes)
{
    TestHost host;
    LogCapture warnings(TNL::LogWarning);
    Vector<Barrier *> barriers = buildWalls(host, {0, 0, 0, 100, 100, 100, 0, 0}, 1, true);
    ASSERT_EQ(barriers.size(), 1);
    EXPECT_EQ(barriers[0]->getPoints().size(), 3);
    EXPECT_FALSE(isWoundClockwise(barriers[0]->getPoints())) << "stored counter-clockwise";
    EXPECT_EQ(barriers[0]->getRenderFillGeometry().size(), 3);
    EXPECT_TRUE(warnings.lines.empty());

    TestHost flatHost;
    EXPECT_EQ(buildWalls(flatHost, {0, 0, 50, 0, 100, 0, 200, 0}, 1, true).size(), 0);
    EXPECT_EQ(warnings.lines,
              std::vector<std::string>{
                  "Invalid barrier detected (polywall with invalid geometry).  Disregarding..."});

    // A single point is too few for a wall segment, so nothing is built.
    EXPECT_EQ(buildWalls(flatHost, {5, 5}, 10, false).size(), 0);
}

// The outline lies 20 beyond the wall: half of width 10 plus 20 puts the long sides at y = -25 and
// 25, and the ends at x = -20 and 120. Each corner is cut back by 11.858 along both sides, which
// turns the rectangle into an octagon. A solid polygon has no width to add, so it grows by the 5
// alone.
TEST(Barrier, BotZoneOutlines)
{
    Barrier segment(points({Point(0, 0), Point(100, 0)}), 10, false);
    Vector<Point> octagon;
    segment.getBufferForBotZone(20, octagon);
    expectPoints(octagon,
                 {Point(-20, -13.142f), Point(-8.142f, -25), Point(108.142f, -25), Point(120, -13.142f),
                  Point(120, 13.142f), Point(108.142f, 25), Point(-8.142f, 25), Point(-20, 13.142f)},
                 0.001f);

    Barrier square(points({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}), 1, true);
    Vector<Point> grown;
    square.getBufferForBotZone(5, grown);
    expectRectNear(Rect(grown), Rect(-5, -5, 15, 15));
    EXPECT_TRUE(square.collide(nullptr));
    EXPECT_EQ(square.getRenderSortValue(), 0);
}

TEST(Barrier, OnlyOnePointIsNoBarrier)
{
    // The capture must exist before the barrier, because the warning is logged while the barrier
    // is constructed.
    LogCapture warnings(TNL::LogWarning);
    Barrier lone(points({Point(1, 1)}), 10, false);
    EXPECT_FALSE(lone.isValid());
    EXPECT_EQ(warnings.lines,
              std::vector<std::string>{"Invalid barrier detected (has only one point).  Disregarding..."});
}

// Both walls go into one host, since the edges are merged over the barriers of the game that is
// passed in. The 12 edges are stored as pairs, hence 24 points.
TEST(Barrier, RenderingEdgesAreTheUnionOfAllBarriers)
{
    TestHost host;
    buildWalls(host, {0, 0, 100, 0}, 20, false);
    buildWalls(host, {50, -50, 50, 50}, 20, false);
    Barrier::prepareRenderingGeometry(&host);
    // A plus sign: 12 corners, 12 edges.
    EXPECT_EQ(Barrier::getBarrierEdges().size(), 24);
    // The edges belong to the class and not to a host, so they would outlive this test if they
    // were not cleared.
    Barrier::clearRenderItems();
    EXPECT_TRUE(Barrier::getBarrierEdges().empty());
}

} // namespace
