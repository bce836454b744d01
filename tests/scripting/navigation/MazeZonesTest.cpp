// Paths over a maze's zones, and a drawing of them for a person to look at.
#include "ZoneLevels.h"
#include "scripting/navigation/ZonePathSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace Vyn;
using namespace Vyn::ZoneLevels;

namespace
{

// The corner cells have the indices 0 and 7, so their centres lie at 100 and 1500 on each axis.
constexpr S32 MazeCells = 8;
constexpr F32 MazeCellSize = 200; // level units
constexpr F32 MazeWallWidth = 20;
constexpr U32 MazeSeed = 11;
inline constexpr const char *SvgFileName = "maze_zones.svg";

// Adding half a cell moves the point from the cell's corner to its middle, clear of the walls:
// cell (0, 0) gives (100, 100) and cell (7, 0) gives (1500, 100).
Point cellCentre(S32 x, S32 y)
{
    return Point((F32(x) + 0.5f) * MazeCellSize, (F32(y) + 0.5f) * MazeCellSize);
}

class MazeZones : public testing::Test
{
  protected:
    void SetUp() override
    {
        mMaze = makeMaze(MazeCells, MazeCellSize, MazeWallWidth, MazeSeed);
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on
        // built zones.
        ASSERT_TRUE(mMaze->buildZones());
    }

    // ASSERT cannot be used in a function that returns a value, so a point without a zone is
    // reported by EXPECT and answered with an empty path. NoZone thus never reaches findPath, and
    // callers must check for an empty result.
    Vector<Point> pathBetween(const Point &from, const Point &to) const
    {
        const U16 start = findZoneContaining(getBotZoneDatabase(), from);
        const U16 goal = findZoneContaining(getBotZoneDatabase(), to);
        EXPECT_NE(start, NoZone) << from.toString();
        EXPECT_NE(goal, NoZone) << to.toString();
        if (start == NoZone || goal == NoZone) return Vector<Point>();
        return findPath(getBotZoneList(), start, goal, to);
    }

    // Members are destroyed in reverse order, so the maze goes before the zone database scope
    // ends.
    ZoneDatabaseScope mZoneDatabase;
    std::unique_ptr<ZoneLevel> mMaze;
};

TEST_F(MazeZones, ConsecutivePathPointsSeeEachOther)
{
    const Point corners[] = {cellCentre(0, 0), cellCentre(MazeCells - 1, 0), cellCentre(0, MazeCells - 1),
                             cellCentre(MazeCells - 1, MazeCells - 1)};
    // All 16 ordered pairs are tried, which covers both directions and the four cases where start
    // and goal are the same point. Even those must give at least two points.
    for (const Point &from : corners)
        for (const Point &to : corners)
        {
            const Vector<Point> path = pathBetween(from, to);
            ASSERT_GE(path.size(), 2) << from.toString() << " to " << to.toString();
            // Paths are stored from the goal backwards, so the target comes first.
            EXPECT_EQ(path[0], to);
            for (S32 i = 1; i < path.size(); i++)
                EXPECT_TRUE(mMaze->objects.pointCanSeePoint(path[i - 1], path[i]))
                    << path[i - 1].toString() << " to " << path[i].toString();
        }
}

// Every pair ends in a space, which SVG accepts after the last one too: the point (1, 2) gives
// "1.000000,2.000000 ".
std::string svgPoints(const Vector<Point> &points)
{
    std::string text;
    for (const Point &p : points)
        text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return text;
}

// Walls grey, zones pale with their ids, links as lines from each zone's
// centre to the border it crosses, the path in red.
void writeSvg(const std::string &fileName, const ZoneLevel &level, const Vector<Point> &path)
{
    Rect view = level.getExtents();
    // Zones reach beyond the level's extents by the margin, so the view grows by the same amount
    // or the outer zones would be cut off.
    view.expand(Point(ZoneBoundsMargin, ZoneBoundsMargin));
    std::ofstream svg(fileName);
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << view.min.x << " " << view.min.y << " "
        << view.getWidth() << " " << view.getHeight() << "\">\n";
    // SVG paints in document order, so the walls lie at the bottom and the path, written last,
    // stays visible on top. The class attributes are what the test counts.
    for (DatabaseObject *wall : *level.objects.getObjectList())
        svg << "<polygon class=\"wall\" fill=\"#888\" points=\"" << svgPoints(*wall->getCollisionPoly())
            << "\"/>\n";
    for (const BotNavMeshZone *zone : getBotZoneList())
    {
        svg << "<polygon class=\"zone\" fill=\"#cde\" stroke=\"#36a\" stroke-width=\"1\" points=\""
            << svgPoints(*zone->getOutline()) << "\"/>\n";
        const Point centre = zone->getCenter();
        svg << "<text x=\"" << centre.x << "\" y=\"" << centre.y << "\" font-size=\"12\">" << zone->getZoneId()
            << "</text>\n";
        // Links are directed, so a border that two zones cross both ways gets two lines, one from
        // each centre.
        for (const ZoneNeighbour &link : zone->getNeighbours())
            svg << "<line class=\"link\" stroke=\"#3a3\" stroke-width=\"1\" x1=\"" << centre.x << "\" y1=\""
                << centre.y << "\" x2=\"" << link.borderMidpoint.x << "\" y2=\"" << link.borderMidpoint.y
                << "\"/>\n";
    }
    // Without fill="none" the polyline would be painted as a filled shape over the maze.
    svg << "<polyline class=\"path\" fill=\"none\" stroke=\"#d22\" stroke-width=\"4\" points=\""
        << svgPoints(path) << "\"/>\n</svg>\n";
}

TEST_F(MazeZones, DrawingShowsZonesLinksAndAPath)
{
    const Vector<Point> path = pathBetween(cellCentre(0, 0), cellCentre(MazeCells - 1, MazeCells - 1));
    ASSERT_FALSE(path.empty());
    writeSvg(SvgFileName, *mMaze, path);
    // The file name is relative to the working directory, so the absolute path is printed for
    // whoever wants to open the drawing.
    std::cout << "Maze zones drawn in " << std::filesystem::absolute(SvgFileName).string() << "\n";

    // writeSvg's stream is closed when that function returns, so the whole drawing is on disk by
    // now.
    std::ifstream in(SvgFileName);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Counts occurrences by searching again from one character past each hit until nothing is
    // found. The words include the quotes, so a class name matches only as a whole.
    auto count = [&](const std::string &word) {
        S32 n = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            n++;
        return n;
    };
    S32 links = 0;
    for (const BotNavMeshZone *zone : getBotZoneList())
        links += zone->getNeighbours().size();
    EXPECT_EQ(count("class=\"zone\""), getBotZoneList().size());
    EXPECT_EQ(count("class=\"wall\""), mMaze->objects.getObjectCount());
    EXPECT_EQ(count("class=\"link\""), links);
    EXPECT_EQ(count("class=\"path\""), 1);
}

} // namespace
