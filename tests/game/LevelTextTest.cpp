/*
 * Feeds level texts to a game and checks what the loader logs, what it stores and what it writes
 * back. Most tests build a LoadedLevel from a string, then look at its captured error lines and at
 * its game. A bad line costs only itself: the error is logged and the lines after it are still
 * read. The format decided at the top of the text governs later lines, such as whether GridSize is
 * accepted.
 */
#include "LoadedLevel.h"
#include "game/Team.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// The errors are the full expected log in order, so an empty list means that the text must load
// without any complaint.
struct LevelErrorCase
{
    const char *title;
    const char *text;
    std::vector<std::string> errors;
};

void PrintTo(const LevelErrorCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// A word that is no known keyword is taken for an object class, which is why "script" in lower
// case, "#nocomment" and a LevelName ahead of the GameType all end as unknown object types. That
// last row logs two errors, one for the missing GameType and one for the line itself. GridSize is
// an error after LevelFormat 2 but allowed without it, where only its missing value is reported.
// The id after "!" is cut off before the class is looked up, so the message says "Thing".
const LevelErrorCase LevelErrorCases[] = {
    {"clean header", "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n", {}},
    {"grid size in a current level",
     "LevelFormat 2\nGridSize 255\nGameType\n",
     {"GridSize can no longer be used in level files"}},
    {"level format without value", "LevelFormat\nGameType\n", {"Invalid LevelFormat provided"}},
    {"grid size without value in the old format",
     "GameType\nGridSize\n",
     {"Improperly formed GridSize parameter"}},
    {"second game type", "GameType\nCTFGameType\n", {"Duplicate GameType is not allowed"}},
    {"bad database id",
     "GameType\nLevelDatabaseId 0\nLevelDatabaseId\n",
     {"Invalid LevelDatabaseId specified", "Invalid LevelDatabaseId specified"}},
    {"level parameter before the game type",
     "LevelName Arena\n",
     {"First line of level is missing GameType in level \"test.level\"",
      "Unknown object type \"LevelName\" in level \"test.level\""}},
    {"script keyword is case-sensitive",
     "GameType\nscript gen.levelgen\n",
     {"Unknown object type \"script\" in level \"test.level\""}},
    {"comment only as a whole word",
     "GameType\n# a comment\n#nocomment\n",
     {"Unknown object type \"#nocomment\" in level \"test.level\""}},
    {"blank lines and bots per team", "GameType\n\n   \r\nBotsPerTeam 3\n", {}},
    {"unknown special", "GameType\nSpecials Bogus Engineer\n", {"Invalid specials parameter: Bogus"}},
    {"control bytes of the file are escaped in the log",
     "GameType\nBad\x1b[2J\x7f 1\n",
     {"Unknown object type \"Bad\\x1B[2J\\x7F\" in level \"test.level\""}},
    {"object id is cut from the class word",
     "GameType\nThing!17 1 2\n",
     {"Unknown object type \"Thing\" in level \"test.level\""}},
};

class LevelErrorTest : public ::testing::TestWithParam<LevelErrorCase>
{
};

TEST_P(LevelErrorTest, LogsExactlyTheseLines)
{
    LoadedLevel level(GetParam().text);
    EXPECT_EQ(level.errors.lines, GetParam().errors);
    // Holds even for the row without a GameType line: a loaded level is never left without a game
    // type.
    EXPECT_NE(level.game.getGameType(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LevelText, LevelErrorTest, ::testing::ValuesIn(LevelErrorCases), CaseTitleName());

// A text that reaches GameType without a LevelFormat line is format 1, with a grid size of 255
// unless a GridSize line changes it. In format 2 the grid size is 1, so coordinates are taken as
// written.
TEST(LevelText, GameTypeBeforeLevelFormatIsTheOldFormat)
{
    LoadedLevel old("GameType\n");
    EXPECT_EQ(old.game.getLevelFormat(), 1);
    EXPECT_EQ(old.game.getLegacyGridSize(), 255);

    LoadedLevel resized("GameType\nGridSize 500\n");
    EXPECT_EQ(resized.game.getLegacyGridSize(), 500);

    LoadedLevel current("LevelFormat 2\nGameType\n");
    EXPECT_EQ(current.game.getLevelFormat(), 2);
    EXPECT_EQ(current.game.getLegacyGridSize(), 1);
}

// Runs of spaces between words shrink to one and those at the end vanish. Descriptions are cut to
// 60 characters, here from 70, and names to 32, here from 40.
TEST(LevelText, LevelTextsAreJoinedAndCut)
{
    LoadedLevel level("GameType\n"
                      "LevelName   Big    Open   Arena  \n"
                      "LevelDescription \"" +
                      std::string(70, 'd') +
                      "\"\n"
                      "LevelCredits Ann  and  Bo\n");
    const GameTypeFace *gameType = level.game.getGameType();
    EXPECT_STREQ(gameType->getLevelName().getString(), "Big Open Arena");
    EXPECT_EQ(std::string(gameType->getLevelDescription().getString()), std::string(60, 'd'));
    EXPECT_STREQ(gameType->getLevelCredits().getString(), "Ann and Bo");

    LoadedLevel longName("GameType\nLevelName " + std::string(40, 'n') + "\n");
    EXPECT_EQ(std::string(longName.game.getGameType()->getLevelName().getString()), std::string(32, 'n'));
}

// The last line has no number and must leave the 6 from the line before it in place.
TEST(LevelText, PlayerCountsNeedANumber)
{
    LoadedLevel level("GameType\nMinPlayers 2\nMaxPlayers 6\nMaxPlayers\n");
    EXPECT_EQ(level.game.getGameType()->getMinRecPlayers(), 2);
    EXPECT_EQ(level.game.getGameType()->getMaxRecPlayers(), 6);
}

TEST(LevelText, HeaderWritesBackToTheSameHeader)
{
    // The header has to be spelled just as the writer spells it: this order of lines, quotes only
    // around texts with a space, and a bare MaxPlayers when no maximum is set. Any other spelling
    // would load but fail the comparison.
    const std::string header = "LevelFormat 2\n"
                               "GameType 2.5 3\n"
                               "LevelName \"Twin Halls\"\n"
                               "LevelDescription \"Two teams\"\n"
                               "LevelCredits Me\n"
                               "LevelDatabaseId 42\n"
                               "Team Blue 0 0 1\n"
                               "Team \"Deep Red\" 0.5 0 0\n"
                               "Specials EngineerUnrestricted NoBots\n"
                               "Script gen.levelgen 1 two\n"
                               "MinPlayers 2\n"
                               "MaxPlayers\n";
    LoadedLevel level(header);
    EXPECT_TRUE(level.errors.lines.empty());
    EXPECT_EQ(level.game.toLevelCode(), header);

    // Loads the written text itself, which shows whether the output is stable even when the
    // comparison above has failed.
    LoadedLevel again(level.game.toLevelCode());
    EXPECT_EQ(again.game.toLevelCode(), header);
}

TEST(LevelText, LinesPastTheLimitAreRefused)
{
    // "LevelName " takes 10 bytes, so this line is exactly at the limit and must still be read.
    // The one with the b's is 10 bytes over it; it is skipped, and loading goes on with the next
    // line.
    const std::string longest = "LevelName " + std::string(MaxLevelLineBytes - 10, 'a');
    LoadedLevel level("GameType\nLevelName " + std::string(MaxLevelLineBytes, 'b') + "\n" + longest + "\n");
    EXPECT_EQ(level.errors.lines,
              std::vector<std::string>{"Line 2 of level \"test.level\" is longer than 65536 bytes; skipped"});
    // The line at the limit is read: its name is cut as every name is.
    EXPECT_EQ(std::string(level.game.getGameType()->getLevelName().getString()), std::string(32, 'a'));
}

// A name of 17000 characters is shortened to 255 and the team is still created. For the junk
// lines, the first MaxLevelErrorLines errors are logged one by one and the other 10 are summed up
// in one closing line, so a broken file cannot flood the log.
TEST(LevelText, AnOverlongTeamNameIsCutAndABadLevelLogsABoundedNumberOfLines)
{
    LoadedLevel named("GameType\nTeam " + std::string(17000, 't') + " 0 0 1\n");
    EXPECT_EQ(named.errors.lines,
              std::vector<std::string>{"Team name of 17000 characters is longer than 255; cut"});
    ASSERT_EQ(named.game.getTeamCount(), 1);
    EXPECT_EQ(std::string(named.game.getTeamName(0).getString()), std::string(MaxTeamNameLength, 't'));

    std::string text = "GameType\n";
    for (U32 i = 0; i < MaxLevelErrorLines + 10; i++)
        text += "Junk 1\n";
    LoadedLevel bad(text);
    // Has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(bad.errors.lines.size(), MaxLevelErrorLines + 1);
    EXPECT_EQ(bad.errors.lines.back(), "10 more errors in level \"test.level\" not shown");
}

// A file that cannot be opened gives false and, unlike a text with errors, leaves the game without
// a game type.
TEST(LevelText, MissingFileLoadsNothing)
{
    TestGame game;
    EXPECT_FALSE(game.loadLevelFromFile("/nonexistent/level.level", game.getGameObjDatabase()));
    EXPECT_EQ(game.getGameType(), nullptr);
}

} // namespace
