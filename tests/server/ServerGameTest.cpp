/*
 * Drives a server game by direct calls, with no network clients, over small level files in a
 * temporary folder. Settings and files have to be in place before host(), which reads the level
 * headers; startHosting() then loads the first level that can be loaded. After that the tests
 * resolve level codes, switch levels or advance the clock with idle(). Players are records without
 * a connection, which is enough to end the suspension and to count against a level's player
 * limits.
 */
#include "server/ServerGame.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/Md5Wrapper.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "server/LevelSource.h"
#include "tests/config/CaseTitles.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

// Builds the text of a level without a Team line, so the loader adds its default team. A
// maxPlayers of 0 means no upper limit.
std::string levelText(const char *name, S32 minPlayers = 0, S32 maxPlayers = 0)
{
    return std::string("LevelFormat 2\nGameType 10 8\nLevelName ") + name + "\nMinPlayers " +
           std::to_string(minPlayers) + "\nMaxPlayers " + std::to_string(maxPlayers) + "\n";
}

// A server over level files written into a temporary level folder.
class ServerGameTest : public IniTestFolder
{
  protected:
    // The base class comes first, as path() needs its temporary folder. The folder is then given
    // as a command line option, the same way a real server learns it.
    void SetUp() override
    {
        IniTestFolder::SetUp();
        mSettings = std::make_shared<GameSettings>();
        mSettings->readCmdLineParams({"-leveldir", path("")});
        GameSettings::getFolderManager()->resolveLevelDir(*mSettings);
    }

    // Hosts the files of the list (written or not), reading every header.
    ServerGame &host(const std::vector<std::string> &fileNames)
    {
        auto source = std::make_shared<FolderLevelSource>(fileNames, path(""));
        mServer =
            std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), mSettings, source, false, true);
        // loadNextLevelInfo() handles one level per call and leaves this phase after the last,
        // which ends the loop. That also holds when no level can be read.
        mServer->setHostingPhase(LoadingLevels);
        while (mServer->getHostingPhase() == LoadingLevels)
            mServer->loadNextLevelInfo();
        return *mServer;
    }

    std::shared_ptr<GameSettings> mSettings;
    // Replaced by each call of host(), so a reference from an earlier call does not outlive the
    // next one. Declared after the settings, it is destroyed before them.
    std::unique_ptr<ServerGame> mServer;
};

TEST_F(ServerGameTest, UnreadableLevelIsDroppedWhileHeadersAreRead)
{
    writeText("a.level", levelText("Alpha"));
    writeText("c.level", levelText("Gamma"));
    // Capturing starts before host(), so the first two lines come from reading the headers and the
    // next two from startHosting().
    LogCapture serverLines(TNL::ServerFilter);

    ServerGame &server = host({"a.level", "b.level", "c.level"});
    EXPECT_EQ(server.getHostingPhase(), DoneLoadingLevels);
    // b.level was never written. Dropping it closes the gap, so Gamma moves to index 1.
    ASSERT_EQ(server.getLevelCount(), 2);

    ASSERT_TRUE(server.startHosting());
    EXPECT_EQ(server.getHostingPhase(), Hosting);
    // The loading line stays open until the level is in: two writes, one line.
    ASSERT_GE(serverLines.lines.size(), 4u);
    EXPECT_EQ(serverLines.lines[0], "\tAlpha [a.level]");
    EXPECT_EQ(serverLines.lines[1], "\tGamma [c.level]");
    EXPECT_EQ(serverLines.lines[2], "Loading Alpha [levelfile \"a.level\"]... ");
    // rfind() with position 0 tests for a beginning; the rest of the line is left open.
    EXPECT_EQ(serverLines.lines[3].rfind("Done. [", 0), 0u);

    EXPECT_EQ(server.getCurrentLevelIndex(), 0);
    EXPECT_STREQ(server.getGameType()->getLevelName().getString(), "Alpha");
    // The hash covers the whole text of the file, so any edit to a level gives it a new one.
    EXPECT_EQ(server.getLevelHash(), md5wrapper().hashString(levelText("Alpha")));
    EXPECT_EQ(server.getTeamCount(), 1); // the default team
    EXPECT_TRUE(server.isSuspended());
}

TEST_F(ServerGameTest, NoReadableLevelMeansNoHosting)
{
    ServerGame &server = host({"missing.level"});
    EXPECT_EQ(server.getLevelCount(), 0);
    // An empty list makes startHosting() fail outright, unlike levels whose headers were read but
    // which cannot be loaded.
    EXPECT_FALSE(server.startHosting());
}

TEST_F(ServerGameTest, LevelsThatCannotLoadLeaveTheRotation)
{
    writeText("a.level", levelText("Alpha"));
    writeText("b.level", levelText("Beta"));
    ServerGame &server = host({"a.level", "b.level"});
    // Removed between reading the header and loading, so the level is still in the list when
    // startHosting() tries it. It is dropped there and Beta takes its place.
    std::filesystem::remove(path("a.level"));

    LogCapture errors(TNL::LogError);
    ASSERT_TRUE(server.startHosting());
    EXPECT_EQ(server.getLevelCount(), 1);
    EXPECT_STREQ(server.getGameType()->getLevelName().getString(), "Beta");
    EXPECT_TRUE(errors.contains("Error: Cannot load levelfile \"a.level\""));
    EXPECT_FALSE(server.isReadyToShutdown(10));
}

TEST_F(ServerGameTest, AllLevelsCorruptShutsTheServerDown)
{
    writeText("a.level", levelText("Alpha"));
    ServerGame &server = host({"a.level"});
    std::filesystem::remove(path("a.level"));

    LogCapture errors(TNL::LogError);
    // Still true with no level left to load: the failure shows through isReadyToShutdown()
    // instead. A game type exists all the same, so code that asks for one until then does not get
    // null.
    ASSERT_TRUE(server.startHosting());
    EXPECT_TRUE(errors.contains("All the levels I was asked to load are corrupt.  Exiting!"));
    ASSERT_NE(server.getGameType(), nullptr);
    EXPECT_TRUE(server.isReadyToShutdown(1));
}

TEST_F(ServerGameTest, LevelWithoutGameTypeOrTeamGetsDefaults)
{
    // A format line and a comment, so the game type and the team both have to come from defaults,
    // each with a warning of its own.
    writeText("bare.level", "LevelFormat 2\n# nothing else\n");
    LogCapture warnings(TNL::LogWarning);
    ServerGame &server = host({"bare.level"});
    ASSERT_TRUE(server.startHosting());
    EXPECT_TRUE(
        warnings.contains("Warning: Missing GameType parameter in levelfile \"bare.level\" (defaulting to "
                          "Vanmatch)"));
    EXPECT_TRUE(warnings.contains("Warning: Missing Team in levelfile \"bare.level\""));
    EXPECT_STREQ(server.getTeamName(0).getString(), "Missing Team");
    EXPECT_EQ(server.getGameType<GameType>()->getWinningScore(), DefaultWinningScore);
}

// One call of resolveLevelCode(): the list of levels, the one running, the code and the index
// expected. The code is either a position in the list or one of the named codes.
struct LevelCodeCase
{
    const char *title;
    std::vector<S32> minPlayers; // one level per entry, maxPlayers 0
    S32 current;
    S32 code;
    S32 expected;
};

// GoogleTest finds this through the type's namespace and prints the title in failures; without it
// the struct would appear as raw bytes.
void PrintTo(const LevelCodeCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// With no player on a suspended server one player counts.
const LevelCodeCase LevelCodeCases[] = {
    {"one level takes every code", {0}, 0, RandomLevel, 0},
    {"position", {0, 0, 0}, 0, 2, 2},
    {"next", {0, 0, 0}, 1, NextLevel, 2},
    {"next wraps", {0, 0, 0}, 2, NextLevel, 0},
    {"next skips levels for more players", {0, 4, 0}, 0, NextLevel, 2},
    {"next without a fitting level", {0, 4, 4}, 0, NextLevel, 1},
    {"previous wraps", {0, 0, 0}, 0, PreviousLevel, 2},
    {"replay", {0, 0, 0}, 1, ReplayLevel, 1},
    {"unknown code", {0, 0, 0}, 1, -9, 1},
    {"position past the end", {0, 0, 0}, 1, 3, 1},
};

// Uses WithParamInterface because ServerGameTest already brings the test base class; TestWithParam
// would add a second one.
class LevelCodeTest : public ServerGameTest, public ::testing::WithParamInterface<LevelCodeCase>
{
};

// With one player counted, {0, 4, 0} skips the level for four and gives 2. In {0, 4, 4} no other
// level fits, so the plain next position, 1, is taken. Position 3 of three levels does not exist
// and leaves the current level.
TEST_P(LevelCodeTest, ResolvesTheCode)
{
    const LevelCodeCase &entry = GetParam();
    std::vector<std::string> names;
    for (size_t i = 0; i < entry.minPlayers.size(); i++)
    {
        names.push_back("level" + std::to_string(i) + ".level");
        writeText(names.back(), levelText(("L" + std::to_string(i)).c_str(), entry.minPlayers[i]));
    }
    ServerGame &server = host(names);
    ASSERT_TRUE(server.startHosting());
    // startHosting() begins with level 0, so only the other starting positions need a switch.
    if (entry.current != 0) server.switchLevel(entry.current);
    EXPECT_EQ(server.resolveLevelCode(entry.code), entry.expected);
}

INSTANTIATE_TEST_SUITE_P(ServerGame, LevelCodeTest, ::testing::ValuesIn(LevelCodeCases), CaseTitleName());

TEST_F(ServerGameTest, RandomLevelPrefersAnotherFittingLevel)
{
    for (const char *name : {"a.level", "b.level", "c.level"})
        writeText(name, levelText(name, std::string(name) == "b.level" ? 5 : 0));
    ServerGame &server = host({"a.level", "b.level", "c.level"});
    ASSERT_TRUE(server.startHosting());
    // Level a is running and b needs five players, which leaves c. Each draw must therefore give
    // 2, and repeating it catches a choice that is right by luck.
    for (S32 i = 0; i < 50; i++)
        EXPECT_EQ(server.resolveLevelCode(RandomLevel), 2);
}

TEST_F(ServerGameTest, SkippedUploadsAreNotNext)
{
    for (const char *name : {"a.level", "upload_b.level", "c.level"})
        writeText(name, levelText(name));
    // Told apart by the upload_ at the start of the file name. Without the setting the next level
    // would be 1.
    mSettings->getIniSettings().skipUploads = true;
    ServerGame &server = host({"a.level", "upload_b.level", "c.level"});
    ASSERT_TRUE(server.startHosting());
    EXPECT_EQ(server.resolveLevelCode(NextLevel), 2);
}

TEST_F(ServerGameTest, PlayerLimitsDecideTheNextLevel)
{
    // One player counts while the server waits for its first.
    writeText("a.level", levelText("A"));
    writeText("b.level", levelText("B", 2, 0)); // too few players
    writeText("c.level", levelText("C", 0, 0)); // no upper limit
    writeText("d.level", levelText("D", 0, 1));
    ServerGame &server = host({"a.level", "b.level", "c.level", "d.level"});
    ASSERT_TRUE(server.startHosting());
    // From a, level b needs two players while one counts, so c is next. From c, level d allows
    // exactly that one.
    EXPECT_EQ(server.resolveLevelCode(NextLevel), 2);
    server.switchLevel(2);
    EXPECT_EQ(server.resolveLevelCode(NextLevel), 3);

    for (const char *name : {"Two", "Three"})
        server.addClient(new FullClientInfo(&server, nullptr, StringTableEntry(name), false));
    // Two players: d allows one at most, a fits again.
    EXPECT_EQ(server.resolveLevelCode(NextLevel), 0);
    server.switchLevel(0);
    // Back on a with two players, b has reached its minimum and is no longer skipped.
    EXPECT_EQ(server.resolveLevelCode(NextLevel), 1);
}

TEST_F(ServerGameTest, RandomLevelsMakeTheAutomaticSwitchAvoidTheCurrentLevel)
{
    for (const char *name : {"a.level", "b.level", "c.level"})
        writeText(name, levelText(name));
    mSettings->getIniSettings().randomLevels = true;
    ServerGame &server = host({"a.level", "b.level", "c.level"});
    ASSERT_TRUE(server.startHosting());
    // The setting replaces the usual NextLevel as the code for the switch after a game.
    EXPECT_EQ(server.getNextLevelCode(), RandomLevel);
    // Only if a hundred draws in a row named the current level.
    for (S32 i = 0; i < 200; i++)
        EXPECT_NE(server.resolveLevelCode(RandomLevel), server.getCurrentLevelIndex());
}

TEST_F(ServerGameTest, ATextLevelIsHashedAndPlayed)
{
    const std::string text = levelText("Text") + "Team Red 1 0 0\nTeam Blue 0 0 1\n";
    auto source = std::make_shared<StringLevelSource>(text);
    ServerGame server(TNL::Address("IP:127.0.0.1:0"), mSettings, source, false, true);
    server.setHostingPhase(LoadingLevels);
    // A text source holds a single level, so one call reads all the headers. The name comes from
    // the LevelName line, as there is no file.
    EXPECT_EQ(server.loadNextLevelInfo(), "Text");
    ASSERT_TRUE(server.startHosting());
    EXPECT_EQ(server.getLevelHash(), md5wrapper().hashString(text));
    // The two Team lines of the text; no default team is added to them.
    EXPECT_EQ(server.getTeamCount(), 2);
    EXPECT_TRUE(server.isSuspended());
}

TEST_F(ServerGameTest, ASimulatedStutterIsTimedAndSummedButSlowsNothing)
{
    writeText("a.level", levelText("Alpha"));
    // Read before host() creates the server.
    mSettings->readCmdLineParams({"-stutter", "200"});
    ServerGame &server = host({"a.level"});
    ASSERT_TRUE(server.startHosting());
    // Without a player the server would be suspended and its clock would stand still.
    server.addClient(new FullClientInfo(&server, nullptr, StringTableEntry("Pilot"), false));
    // 801 ms running, then 200 ms of stutter, and again.
    for (S32 i = 0; i < 20; i++)
        server.idle(100);
    // In steps of 100 ms, 801 ms take nine steps and 200 ms take two. The first stutter is over by
    // 1100 ms, the second not yet at 2000, but it is by 2200.
    EXPECT_EQ(server.getStutterSumMs(), 200u);
    server.idle(100);
    server.idle(100);
    EXPECT_EQ(server.getStutterSumMs(), 400u);
    // 22 steps of 100 ms, so the stutter takes nothing away from the game's clock.
    EXPECT_EQ(server.getCurrentTime(), 2200u);
}

TEST_F(ServerGameTest, SuspendedServerDoesNotAdvanceItsClock)
{
    writeText("a.level", levelText("Alpha"));
    ServerGame &server = host({"a.level"});
    ASSERT_TRUE(server.startHosting());
    // No player was added, so the server is suspended. Neither its own clock nor the game type's
    // may take these 50 ms.
    server.idle(50);
    EXPECT_EQ(server.getCurrentTime(), 0u);
    EXPECT_EQ(server.getGameType<GameType>()->getElapsedGameTimeInMs(), 0u);
}

TEST_F(ServerGameTest, EachTickIdlesEveryObjectWithTheTickAsItsMove)
{
    writeText("a.level", levelText("Alpha") + "Asteroid 0 0\nAsteroid 500 500\n");
    ServerGame &server = host({"a.level"});
    ASSERT_TRUE(server.startHosting());
    server.addClient(new FullClientInfo(&server, nullptr, StringTableEntry("Pilot"), false));
    Vector<DatabaseObject *> found;
    server.getGameObjDatabase()->findObjects(TypeNumber::Asteroid, found);
    ASSERT_EQ(found.size(), 2);
    // The cast holds because the search asked for asteroids alone. Which of the two comes first
    // does not matter to the test.
    Asteroid *asteroid = static_cast<Asteroid *>(found[0]);
    const Point start = asteroid->getActualPos();
    // One waits on the delete list: it takes no more steps.
    Asteroid *leaving = static_cast<Asteroid *>(found[1]);
    const Point leavingAt = leaving->getActualPos();
    // The delay of 1000 ms is longer than the tick below, so the object is marked for deletion but
    // still in the database.
    leaving->deleteObject(1000);

    server.idle(100);
    EXPECT_EQ(asteroid->getCurrentMove().time, 100u);
    // 100 ms are 0.1 s, so the asteroid must have moved a tenth of its speed per second.
    EXPECT_NEAR(asteroid->getActualPos().distanceTo(start), Asteroid::Speed * 0.1f, 0.01f);
    ASSERT_TRUE(leaving->isInDatabase()) << "still waiting";
    EXPECT_EQ(leaving->getActualPos(), leavingAt);
    // The position alone could stay the same by chance of movement; the move's time shows that the
    // tick was not handed to this object.
    EXPECT_NE(leaving->getCurrentMove().time, 100u);
}

} // namespace
