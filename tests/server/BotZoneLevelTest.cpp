// Navigation zones of levels loaded by a real server game: the sample
// levels, and levels just inside and just beyond the widest the zones cover.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/gametypes/GameType.h"
#include "scripting/navigation/BotNavMeshZone.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Runs real server games in this process over level files on disk and checks the navigation zones
// that a level switch leaves behind. A test calls host() first, which builds the settings, the
// level source and the server, and then switchTo(), which loads one level and keeps the errors
// logged meanwhile. The zones are read through free functions instead of the server object, so
// what they return belongs to the level switched to last. The order of these names matters, since
// the sample test uses a server level index to pick the name as well.
const std::vector<std::string> SampleLevels = {"arena.level",     "carrot_chase.level", "crossroads.level",
                                               "flag_run.level",  "core_clash.level",   "hold_fort.level",
                                               "salvage.level",   "three_posts.level",  "twin_halls.level",
                                               "pitch.level",     "gofast_yard.level",  "flag_market.level"};
// What the zone builder's messages say; other level errors (items this build
// does not know yet) are not the zones' concern.
const char *const ZoneMessages[] = {"for zone generation", "bot nav zone creation"};

// Two blocks at the ends of a level whose zone bounds are width units wide.
std::string wideLevel(S32 width)
{
    // The walls themselves span width - 100 units, as the zone bounds reach beyond them by 100 in
    // total. For 65535 the second block runs from x = 65335 to 65435.
    const std::string right = std::to_string(width - 100), left = std::to_string(width - 200);
    return "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nPolyWall 0 0 100 0 100 100 0 100\nPolyWall " + left +
           " 0 " + right + " 0 " + right + " 100 " + left + " 100\n";
}

// GoogleTest builds a new fixture for each test, so server, settings and captured errors start out
// empty; only SetUpTestSuite() is shared.
class BotZoneLevelTest : public IniTestFolder
{
  protected:
    // Runs once, before the first test, because TNL has to number its network classes before a
    // game uses them.
    static void SetUpTestSuite() { TNL::NetClassRep::initialize(); }

    // A server over the levels of the folder; the level-error lines of its
    // switches are kept.
    ServerGame &host(const std::string &folder, const std::vector<std::string> &files)
    {
        // The returned reference is to the server that mServer owns, so it dangles after
        // mServer.reset() or a second host().
        mSettings = std::make_shared<GameSettings>();
        mSettings->readCmdLineParams({"-leveldir", folder});
        GameSettings::getFolderManager()->resolveLevelDir(*mSettings);
        auto source = std::make_shared<FolderLevelSource>(files, folder);
        // Index i must mean the same level in files and in the source. A level that cannot be read
        // is reported here, but the server is still built.
        for (S32 i = 0; i < source->getLevelCount(); i++)
            EXPECT_TRUE(source->readLevelInfo(folder + "/" + files[size_t(i)], i)) << files[size_t(i)];
        // Port 0 lets the system pick a free port, so the tests don't collide with a running
        // server.
        mServer = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), mSettings, source, false, true);
        return *mServer;
    }

    void switchTo(S32 index)
    {
        // The capture covers this one switch, and its lines are copied out before it goes out of
        // scope. Each call replaces the errors of the call before.
        LogCapture levelErrors(TNL::LogLevelError);
        mServer->switchLevel(index);
        mLevelErrors = levelErrors.lines;
    }

    std::shared_ptr<GameSettings> mSettings;
    // Declared after mSettings and so destroyed before it.
    std::unique_ptr<ServerGame> mServer;
    std::vector<std::string> mLevelErrors;
};

TEST_F(BotZoneLevelTest, SampleLevelsGetZonesWithoutErrors)
{
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    // Must end the test here, as building a std::string from a null pointer is undefined.
    ASSERT_NE(resources, nullptr);
    ServerGame &game = host(std::string(resources) + "/levels", SampleLevels);
    ASSERT_EQ(game.getLevelCount(), S32(SampleLevels.size()));
    for (S32 i = 0; i < game.getLevelCount(); i++)
    {
        SCOPED_TRACE(SampleLevels[size_t(i)]);
        switchTo(i);
        EXPECT_EQ(game.getCurrentLevelIndex(), i);
        for (const std::string &line : mLevelErrors)
            for (const char *zoneMessage : ZoneMessages)
                EXPECT_EQ(line.find(zoneMessage), std::string::npos) << line;
        EXPECT_FALSE(game.getGameType<GameType>()->isBotZoneCreationFailed());
        EXPECT_EQ(game.getGameType<GameType>()->getAddRobotRefusal(), "");

        const BotZoneList &zones = getBotZoneList();
        ASSERT_GT(zones.size(), 4);
        // Each zone holds its own vertex mean, and every zone has a neighbour.
        for (S32 id = 0; id < zones.size(); id++)
        {
            // In a convex outline the vertex mean lies strictly inside, off the borders shared
            // with neighbours, so the lookup has one answer. A square from (0, 0) to (100, 100)
            // sums to (200, 200), and divided by 4 gives (50, 50).
            Point mean(0, 0);
            for (const Point &p : *zones[id]->getOutline())
                mean += p;
            mean /= F32(zones[id]->getVertCount());
            EXPECT_EQ(findZoneContaining(getBotZoneDatabase(), mean), id);
            EXPECT_FALSE(zones[id]->getNeighbours().empty()) << id;
        }
    }
}

TEST_F(BotZoneLevelTest, LevelTooWideForZonesKeepsRobotsOut)
{
    // The two widths differ by one unit and pin the limit: 65534 gets zones and 65535 does not.
    writeText("wide.level", wideLevel(65534));
    writeText("too_wide.level", wideLevel(65535));
    ServerGame &game = host(path(""), {"wide.level", "too_wide.level"});

    // The failing level goes first, so that the later switch shows that neither the failure flag
    // nor the empty zone list sticks.
    switchTo(1);
    // Comparing the whole list also demands that nothing else was logged as an error.
    EXPECT_EQ(mLevelErrors,
              std::vector<std::string>{"Level too big for zone generation! (max allowed dimension is 65535)"});
    EXPECT_TRUE(getBotZoneList().empty());
    EXPECT_TRUE(game.getGameType<GameType>()->isBotZoneCreationFailed());
    EXPECT_EQ(game.getGameType<GameType>()->getAddRobotRefusal(),
              "!!! Zone creation failed for this level -- bots disabled");

    // The next level's game type starts with robots allowed.
    switchTo(0);
    EXPECT_TRUE(mLevelErrors.empty());
    EXPECT_FALSE(getBotZoneList().empty());
    EXPECT_EQ(game.getGameType<GameType>()->getAddRobotRefusal(), "");
}

TEST_F(BotZoneLevelTest, ZoneDatabaseLivesWithTheServerGame)
{
    writeText("wide.level", wideLevel(1000));
    host(path(""), {"wide.level"});
    // The database is there as soon as the server is built, before a level is loaded.
    EXPECT_NE(getBotZoneDatabase(), nullptr);
    switchTo(0);
    EXPECT_FALSE(getBotZoneList().empty());
    mServer.reset();
    EXPECT_EQ(getBotZoneDatabase(), nullptr);
    EXPECT_TRUE(getBotZoneList().empty());
}

// The builder's teleporter pair as a level: two halves walled apart, joined
// only by the level's teleporters, one each way.
TEST_F(BotZoneLevelTest, ALevelsTeleportersLinkItsZonesOneWay)
{
    // The outer walls enclose 0 to 2000 by 0 to 1000, and the middle wall fills x = 800 to 1200
    // over the full height, leaving no way round it.
    writeText("pair.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\n"
                            "PolyWall -20 -20 2020 -20 2020 0 -20 0\n"
                            "PolyWall -20 1000 2020 1000 2020 1020 -20 1020\n"
                            "PolyWall -20 0 0 0 0 1000 -20 1000\n"
                            "PolyWall 2000 0 2020 0 2020 1000 2000 1000\n"
                            "PolyWall 800 0 1200 0 1200 1000 800 1000\n"
                            "Teleporter 300 500 1700 500\nTeleporter 1700 800 300 800\n");
    host(path(""), {"pair.level"});
    switchTo(0);
    GridDatabase *database = getBotZoneDatabase();
    const U16 left = findZoneContaining(database, Point(300, 500));
    const U16 right = findZoneContaining(database, Point(1700, 500));
    // These checks come before the zone ids are used as indexes into the zone list.
    ASSERT_NE(left, NoZone);
    ASSERT_NE(right, NoZone);

    // Counts links by their exact start point as well as their target, since a teleporter's link
    // starts at the teleporter's own position.
    const auto linksFrom = [&](U16 from, const Point &origin, U16 to)
    {
        S32 count = 0;
        for (const ZoneNeighbour &link : getBotZoneList()[from]->getNeighbours())
            if (link.borderStart == origin && link.zoneId == to) count++;
        return count;
    };
    EXPECT_EQ(linksFrom(left, Point(300, 500), right), 1);
    // The start point matters here: the second teleporter may leave from this same zone, but its
    // link starts at (1700, 800) and is not counted.
    EXPECT_EQ(linksFrom(right, Point(300, 500), left), 0) << "one way only";
    // The zones at the second teleporter's ends are looked up afresh, since they need not be the
    // ones found at y = 500.
    EXPECT_EQ(linksFrom(findZoneContaining(database, Point(1700, 800)), Point(1700, 800),
                        findZoneContaining(database, Point(300, 800))),
              1);
}

} // namespace
