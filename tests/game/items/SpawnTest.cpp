// Spawn points read from and written to level lines, their spawn times,
// and the level reader making them by name.
#include "game/items/Spawn.h"
#include "core/GridDatabase.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/LevelLine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

struct LineCase
{
    std::string line;    // keyword and words, as a level holds them
    // When false, the loop stops at the null result, and the two fields below are not compared.
    bool accepted;
    std::string written; // toLevelCode after reading
    S32 spawnTime;
};

TEST(SpawnLines, ReadAndWrittenBack)
{
    TestGame game;
    // The lines differ by class. Spawn reads a team, a position and a time but writes no time
    // back, and gives -1 when none was named. AsteroidSpawn has no team; it and FlagSpawn fall
    // back to 30 and always write the time. In Spawn's number places, words such as junk read as
    // 0.
    const LineCase cases[] = {
        {"Spawn 1 10 20 15", true, "Spawn 1 10 20", 15},
        {"Spawn 0 10 20", true, "Spawn 0 10 20", -1},
        {"Spawn 10 20", false, "", 0},
        {"Spawn junk 10 20 nonsense", true, "Spawn 0 10 20", 0},
        {"AsteroidSpawn 10 20", true, "AsteroidSpawn 10 20 30", 30},
        {"AsteroidSpawn 10 20 5 extra words", true, "AsteroidSpawn 10 20 5", 5},
        {"AsteroidSpawn 10", false, "", 0},
        {"FlagSpawn -1 10 20", true, "FlagSpawn -1 10 20 30", 30},
        {"FlagSpawn 2 10 20 0", true, "FlagSpawn 2 10 20 0", 0},
        {"FlagSpawn 2 10", false, "", 0},
        {"FlagSpawn 1 5 5 -7", true, "FlagSpawn 1 5 5 -7", -7},
    };
    for (const LineCase &entry : cases)
    {
        std::unique_ptr<AbstractSpawn> spawn = readLevelLine<AbstractSpawn>(entry.line, &game);
        // Fatal on purpose: a line wrongly refused ends the test here instead of going on with a
        // null spawn.
        ASSERT_EQ(spawn != nullptr, entry.accepted) << entry.line;
        if (!spawn) continue;
        EXPECT_EQ(spawn->toLevelCode(), entry.written) << entry.line;
        EXPECT_EQ(spawn->getSpawnTime(), entry.spawnTime) << entry.line;
    }
}

TEST(SpawnLines, CoordinatesScaleByTheGridSize)
{
    TestGame game;
    // Set before the line is read, as the reader does the scaling: 1 x 255 = 255 and 2 x 255 =
    // 510.
    game.setLegacyGridSize(255);
    std::unique_ptr<AbstractSpawn> spawn = readLevelLine<AbstractSpawn>("Spawn 0 1 2", &game);
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->getPos(), Point(255, 510));
}

TEST(SpawnTimes, BecomeMillisecondsWithoutWrapping)
{
    // 4294967 s still fits as 4294967000 ms. One second more exceeds the largest U32 by 705 and
    // would wrap to a mere 704 ms. Negative times become the longest wait as well.
    const std::pair<S32, U32> cases[] = {
        {0, 0},
        {1, 1000},
        {30, 30000},
        // 4294968 s is just past the ms a timer holds: it saturates.
        {4294968, std::numeric_limits<U32>::max()},
        {std::numeric_limits<S32>::max(), std::numeric_limits<U32>::max()},
        {-1, std::numeric_limits<U32>::max()},
        {std::numeric_limits<S32>::min(), std::numeric_limits<U32>::max()},
    };
    for (const auto &[seconds, ms] : cases)
    {
        EXPECT_EQ(AbstractSpawn::spawnPeriodMs(seconds), ms) << seconds;
        // The constructor must start the timer with the same converted value, not with the raw
        // seconds.
        FlagSpawn spawn(Point(0, 0), seconds, 0);
        EXPECT_EQ(spawn.getTimer().getCurrent(), ms) << seconds;
    }
}

// A timer at zero looks like one that has just run out, so idling must tell the two apart. Five
// steps of a second each release nothing, and the single object counted is the spawn itself.
TEST(SpawnTimes, AFlagSpawnOfTimeZeroNeverReleases)
{
    TestGame game;
    FlagSpawn *spawn = new FlagSpawn(Point(0, 0), 0, 0);
    spawn->addToGame(&game, game.getGameObjDatabase());
    Move move;
    move.time = 1000;
    spawn->setCurrentMove(move);
    for (S32 i = 0; i < 5; i++)
        spawn->idle(IdlePathServer);
    EXPECT_EQ(spawn->getTimer().getCurrent(), 0u);
    EXPECT_EQ(game.getGameObjDatabase()->getObjectCount(), 1);
}

TEST(SpawnClasses, NameOnlyClassesAreTakenOnlyAsLevelObjects)
{
    EXPECT_NE(LevelObjectClasses::find("Spawn"), nullptr);
    EXPECT_NE(LevelObjectClasses::find("FlagSpawn"), nullptr);
    EXPECT_NE(LevelObjectClasses::find("AsteroidSpawn"), nullptr);
    // An unknown name gives null rather than some default class.
    EXPECT_EQ(LevelObjectClasses::find("ItemSpawn"), nullptr);
    // A ghosted class is no name-only record, and a name-only record is
    // refused where a ghosted one is expected.
    EXPECT_FALSE(LevelObjectClasses::addNameOnly(&AsteroidSpawn::sNetClassRep));
    EXPECT_FALSE(LevelObjectClasses::add(&Spawn::sNetClassRep));
    // A spawn made without a level line already knows its type and belongs to no team.
    Spawn spawn;
    EXPECT_EQ(spawn.getObjectTypeNumber(), TypeNumber::ShipSpawn);
    EXPECT_EQ(spawn.getTeam(), -1);
    EXPECT_EQ(FlagSpawn().getTeam(), -1);
}

} // namespace
