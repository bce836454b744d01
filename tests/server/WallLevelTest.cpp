/*
 * Loads level files into a server game and checks the walls built, the errors logged and the level
 * text written back. A test puts its file into the temporary folder, passes the name to load(),
 * and hands the returned game to wallsOf(), which copies out the barrier count, their joint box
 * and the level lines. These copies let a test compare two loads, although the fixture keeps one
 * server at a time.
 */
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/gametypes/GameType.h"
#include "game/LogConsumers.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/WallItem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

const std::string WallLevel = std::string(VANTREL_GAME_TEST_DATA) + "/walls.level";

struct LoadedWalls
{
    S32 barriers = 0;
    Rect barrierExtents;
    std::vector<std::string> objectLines;
};

LoadedWalls wallsOf(const Game &game)
{
    LoadedWalls walls;
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
    {
        if (object->getObjectTypeNumber() == TypeNumber::Barrier)
        {
            // The first barrier sets the box instead of joining it, so the Rect's initial value
            // never takes part in the union.
            if (walls.barriers++ == 0)
                walls.barrierExtents = object->getExtent();
            else
                walls.barrierExtents.unionRect(object->getExtent());
        }
        // Objects with empty level code leave no line; the first test expects lines for the walls
        // but none for the barriers built from them. The lines keep the database's order, which
        // the comparisons rely on.
        const std::string line = static_cast<VtObject *>(object)->toLevelCode();
        if (!line.empty()) walls.objectLines.push_back(line);
    }
    return walls;
}

// A hosting server over level files in a temporary level folder.
class WallLevelTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        mSettings = std::make_shared<GameSettings>();
        mSettings->readCmdLineParams({"-leveldir", path("")});
        GameSettings::getFolderManager()->resolveLevelDir(*mSettings);
    }

    // Loads the level file into a new server, keeping the level-error lines.
    ServerGame &load(const std::string &fileName, std::vector<std::string> *levelErrors = nullptr)
    {
        // The old server goes before the new one is made, so a reference from an earlier load()
        // dangles from here on. The capture starts after this, which keeps anything logged by the
        // teardown out of the new level's errors.
        mServer.reset();
        LogCapture errors(LogLevelError);
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{fileName}, path(""));
        mServer =
            std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), mSettings, source, false, true);
        // A file with bad lines still counts as loaded: the first test expects true here along
        // with eight error lines.
        EXPECT_TRUE(mServer->loadCurrentLevel());
        if (levelErrors) *levelErrors = errors.lines;
        return *mServer;
    }

    std::shared_ptr<GameSettings> mSettings;
    std::unique_ptr<ServerGame> mServer;
};

TEST_F(WallLevelTest, HandWrittenLevelLoadsItsWallsAndReportsEveryBadLine)
{
    std::filesystem::copy_file(WallLevel, path("walls.level"));
    std::vector<std::string> errors;
    ServerGame &game = load("walls.level", &errors);

    const std::string file = "in level \"" + path("walls.level") + "\"";
    const std::vector<std::string> expected = {
        "BarrierMakerS has been deprecated.  Please use PolyWall instead.",
        "Invalid arguments in object \"BarrierMaker\" " + file,
        "Invalid arguments in object \"PolyWall\" " + file,
        "Duplicate GameType is not allowed",
        "Unknown object type \"NetConnection\" " + file,
        "Unknown object type \"RPC_EventConnection_s2rTNLSendDataParts\" " + file,
        "Unknown object type \"Barrier\" " + file,
        "Unknown object type \"NoSuchThing\" " + file,
    };
    EXPECT_EQ(errors, expected);

    EXPECT_EQ(game.getTeamCount(), 2);
    EXPECT_STREQ(game.getGameType()->getLevelName().getString(), "Wall Test");
    // Records count walls, not barriers: the corner wall makes two barriers and the flat polygon
    // none, so both counts come to six.
    ASSERT_EQ(game.getGameType<GameType>()->getWallRecords().size(), 6);

    // Two segments of the corner wall, one of the short wall, three polygons;
    // the flat polygon wall builds nothing.
    const LoadedWalls walls = wallsOf(game);
    EXPECT_EQ(walls.barriers, 6);
    // At the corner both segments of the corner wall reach past it by the
    // joint extension (half the width, less 0.01); every segment's box is
    // grown by half the width and 1.
    EXPECT_NEAR(walls.barrierExtents.min.x, -1026, 0.001);
    // The right-hand segment starts at y = -1000, reaches back 24.99 at the corner, and its box
    // adds 25 + 1, giving -1050.99. The free ends have no joint, so min.x and max.y lie just 26
    // beyond 1000.
    EXPECT_NEAR(walls.barrierExtents.min.y, -1000 - 24.99 - 26, 0.001);
    EXPECT_NEAR(walls.barrierExtents.max.x, 1000 + 24.99 + 26, 0.001);
    EXPECT_NEAR(walls.barrierExtents.max.y, 1026, 0.001);
    EXPECT_EQ(game.computeBarrierExtents(), walls.barrierExtents);

    // The flat polygon is still written back, though it builds no barrier.
    const std::vector<std::string> lines = {
        "BarrierMaker 50 -1000 -1000 1000 -1000 1000 1000", "BarrierMaker!12 20 0 0 300 0",
        "PolyWall -200 -200 200 -200 200 200 -200 200",     "PolyWall!3 500 500 600 500 600 600",
        "PolyWall -600 -600 -500 -600 -500 -500",           "PolyWall 0 0 100 0 200 0 300 0",
    };
    EXPECT_EQ(walls.objectLines, lines);
}

TEST_F(WallLevelTest, WrittenBackLevelLoadsToTheSameGame)
{
    std::filesystem::copy_file(WallLevel, path("walls.level"));
    ServerGame &original = load("walls.level");
    // Header and walls are copied out before the second load, which destroys the game that
    // original refers to.
    const std::string header = original.toLevelCode();
    const LoadedWalls walls = wallsOf(original);

    // The object lines are appended straight to the header, so it has to end with its own line
    // break.
    std::string text = header;
    for (const std::string &line : walls.objectLines)
        text += line + "\n";
    writeText("again.level", text);

    std::vector<std::string> errors;
    ServerGame &again = load("again.level", &errors);
    // The bad lines of walls.level are not written back, so the second load logs no error.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(again.toLevelCode(), header);
    const LoadedWalls reloaded = wallsOf(again);
    EXPECT_EQ(reloaded.barriers, walls.barriers);
    EXPECT_EQ(reloaded.barrierExtents, walls.barrierExtents);
    EXPECT_EQ(reloaded.objectLines, walls.objectLines);
}

TEST_F(WallLevelTest, WallLinesBeforeTheGameTypeAreStillWalls)
{
    writeText("early.level", "PolyWall 0 0 100 0 100 100 0 100\nBarrierMaker 10 0 0 50 0\n");
    std::vector<std::string> errors;
    ServerGame &game = load("early.level", &errors);
    EXPECT_EQ(errors, std::vector<std::string>{"First line of level is missing GameType in level \"" +
                                               path("early.level") + "\""});
    const LoadedWalls walls = wallsOf(game);
    EXPECT_EQ(walls.barriers, 2);
    EXPECT_EQ(walls.objectLines[0], "PolyWall 0 0 100 0 100 100 0 100");
}

} // namespace

namespace
{

TEST_F(WallLevelTest, TheSampleLevelsHoldOnlyObjectsTheProgramKnows)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    // Ends the test here, since building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(resources, nullptr);
    S32 spawns = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(resources) + "/levels"))
    {
        const std::string name = entry.path().filename().string();
        std::filesystem::copy_file(entry.path(), path(name));
        std::vector<std::string> errors;
        ServerGame &game = load(name, &errors);
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors[0]);
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            spawns += object->getObjectTypeNumber() == TypeNumber::ShipSpawn;
    }
    // Without this an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(spawns, 0);
}

} // namespace
