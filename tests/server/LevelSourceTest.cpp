/*
 * Checks how the head of a level's text becomes a LevelInfo, and how folder and string level
 * sources list, add, read and drop levels. The table tests hand text straight to readLevelHeader,
 * while the folder tests write real files into the fixture's folder and let a FolderLevelSource
 * read them by path and index. Tests that scan a header first call TNL::NetClassRep::initialize,
 * either themselves or once for their suite. Results are then read back from the source by index,
 * so the order of the levels matters.
 */
#include "server/LevelSource.h"
#include "core/Md5Wrapper.h"
#include "game/gametypes/GameType.h"
#include "tests/config/CaseTitles.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

// One header text and the fields expected after scanning it. A field the text leaves unset is
// expected to keep what LevelInfo started with: the file name as level name, 0 for both player
// counts and an empty script.
struct HeaderCase
{
    const char *title;
    std::string text;
    const char *levelName;
    S32 minPlayers;
    S32 maxPlayers;
    const char *script;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the title for a failing
// case instead of the struct's raw bytes.
void PrintTo(const HeaderCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Rows expecting "arena.level", 0, 0 and "" show input that must change nothing. A last line
// without a line feed is not taken, so its LevelName is ignored. In the last row 4100 spaces push
// LevelName beyond the 4096 bytes that are scanned.
const HeaderCase HeaderCases[] = {
    {"every key", "GameType 10 8\nLevelName Big Arena\nMinPlayers 2\nMaxPlayers 8\nScript gen.levelgen x\n",
     "Big Arena", 2, 8, "gen.levelgen"},
    {"name on the last line without a line feed", "GameType\nLevelName Arena", "arena.level", 0, 0, ""},
    {"spaces between words become one", "LevelName  Two    Words\n", "Two Words", 0, 0, ""},
    {"quoted name keeps its spaces", "LevelName \"Two   Words\"\n", "Two   Words", 0, 0, ""},
    {"player count without value", "MaxPlayers\nMinPlayers\n", "arena.level", 0, 0, ""},
    {"player count that is no number", "MinPlayers many\n", "arena.level", 0, 0, ""},
    {"tab ends the line", "MinPlayers\t4\n", "arena.level", 0, 0, ""},
    {"a later line overwrites", "MaxPlayers 4\nMaxPlayers 6\n", "arena.level", 0, 6, ""},
    {"only the first 4096 bytes", std::string(4100, ' ') + "\nLevelName Late\n", "arena.level", 0, 0, ""},
};

class LevelHeaderTest : public ::testing::TestWithParam<HeaderCase>
{
  protected:
    // As a network interface does before the server reads headers.
    static void SetUpTestSuite() { TNL::NetClassRep::initialize(); }
};

TEST_P(LevelHeaderTest, ScansTheHeader)
{
    const HeaderCase &entry = GetParam();
    LevelInfo info("arena.level", "levels");
    readLevelHeader(entry.text.data(), U32(entry.text.size()), info);
    EXPECT_STREQ(info.levelName.getString(), entry.levelName);
    EXPECT_EQ(info.minPlayers, entry.minPlayers);
    EXPECT_EQ(info.maxPlayers, entry.maxPlayers);
    EXPECT_EQ(info.scriptFileName, entry.script);
}

INSTANTIATE_TEST_SUITE_P(LevelSource, LevelHeaderTest, ::testing::ValuesIn(HeaderCases), CaseTitleName());

TEST(LevelSource, GameTypeWordGivesItsId)
{
    TNL::NetClassRep::initialize();
    for (const char *line : {"GameType 10 8\n", "BogusGameType\n"})
    {
        LevelInfo info("a.level", "");
        // Starts at a value neither line yields, so the 0 below proves that the scan wrote the
        // field, for the unknown type name too.
        info.gameType = 5;
        readLevelHeader(line, U32(std::strlen(line)), info);
        EXPECT_EQ(info.gameType, 0) << line;
    }
}

// The type name follows from the game type id, whether a scan or the constructor set it. An id
// without a game type, here 99, gives an empty string.
TEST(LevelSource, TheTypeNameIsTheGameTypesDisplayName)
{
    TNL::NetClassRep::initialize();
    const char *line = "CTFGameType 10 8\n";
    LevelInfo info("a.level", "");
    readLevelHeader(line, U32(std::strlen(line)), info);
    EXPECT_STREQ(info.getLevelTypeName(), "Capture the Flag");
    EXPECT_STREQ(LevelInfo(StringTableEntry("Duel"), 7).getLevelTypeName(), "Soccer");
    EXPECT_STREQ(LevelInfo(StringTableEntry("Odd"), 99).getLevelTypeName(), "");
}

// A level counts as known only when file name and folder both match: "d.level" in "levels" gives
// its index 3 and false, while the same name in "other" is appended at 4 and gives true. Five
// levels then make -1 and 5 the nearest indexes out of range, and both give an empty name.
TEST(LevelSource, AddingAKnownLevelReturnsItsIndex)
{
    FolderLevelSource source({"a.level", "b.level", "c.level", "d.level"}, "levels");
    EXPECT_EQ(source.addLevel(LevelInfo("d.level", "levels")), std::make_pair(3, false));
    EXPECT_EQ(source.addLevel(LevelInfo("d.level", "other")), std::make_pair(4, true));
    EXPECT_EQ(source.getLevelCount(), 5);
    EXPECT_EQ(source.getLevelFileName(-1), "");
    EXPECT_EQ(source.getLevelFileName(5), "");
    EXPECT_EQ(source.getSourceDescription(0), "levelfile \"a.level\"");
}

class FolderLevelSourceTest : public IniTestFolder
{
  protected:
    static void SetUpTestSuite() { TNL::NetClassRep::initialize(); }
};

TEST_F(FolderLevelSourceTest, ListsLevelFilesSortedIgnoringCase)
{
    // Plain byte order would put Z.level before b.level. The extension is matched ignoring case as
    // well, so c.LEVEL is listed and d.txt is not.
    for (const char *name : {"b.level", "Z.level", "A.level", "c.LEVEL", "d.txt"})
        writeText(name, "GameType\n");
    EXPECT_EQ(LevelSource::findAllLevelFilesInFolder(path("")),
              (std::vector<std::string>{"A.level", "b.level", "c.LEVEL", "Z.level"}));
}

TEST_F(FolderLevelSourceTest, UnreadableLevelIsSkippedWithAWarning)
{
    // Must exist before the read, since it collects the warnings logged during its lifetime.
    LogCapture warnings(TNL::LogWarning);
    FolderLevelSource source({"gone.level"}, path(""));
    EXPECT_FALSE(source.readLevelInfo(path("gone.level"), 0));
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(warnings.lines[0],
              "Could not load level gone.level [" + path("gone.level") + "].  Skipping...");
}

TEST_F(FolderLevelSourceTest, ReadsTheHeaderOfAFile)
{
    writeText("arena.level", "LevelFormat 2\nGameType 10 8\nLevelName Arena Two\nMaxPlayers 4\n");
    FolderLevelSource source({"arena.level"}, path(""));
    ASSERT_TRUE(source.readLevelInfo(path("arena.level"), 0));
    EXPECT_EQ(source.getLevelName(0), "Arena Two");
    EXPECT_EQ(source.getLevelInfo(0).maxPlayers, 4);
    EXPECT_EQ(source.getLevelType(0), 0);
}

} // namespace

namespace
{

// Dropping b.level moves c.level from index 2 to 1, so a loop that stepped on after the removal
// would leave it unread. With no readable level left, the call returns false and the list is
// empty.
TEST_F(FolderLevelSourceTest, ReadingEveryHeaderDropsTheUnreadableOnes)
{
    writeText("a.level", "LevelName Alpha\n");
    writeText("c.level", "LevelName Gamma\n");
    FolderLevelSource source({"a.level", "b.level", "c.level"}, path(""));
    EXPECT_TRUE(source.readAllLevelInfos());
    ASSERT_EQ(source.getLevelCount(), 2);
    EXPECT_EQ(source.getLevelName(0), "Alpha");
    EXPECT_EQ(source.getLevelName(1), "Gamma"); // read after taking b's place

    FolderLevelSource none({"x.level", "y.level"}, path(""));
    EXPECT_FALSE(none.readAllLevelInfos());
    EXPECT_EQ(none.getLevelCount(), 0);
}

TEST(StringLevelSource, HoldsOneLevelScannedFromItsTextAndHashedWhole)
{
    TNL::NetClassRep::initialize();
    // The 5000 spaces put MaxPlayers outside the scanned part, yet the description below counts
    // the whole text.
    const std::string text = "CTFGameType 10 3\nLevelName Text Arena\nMinPlayers 2\n" +
                             std::string(5000, ' ') + "\nMaxPlayers 9\n";
    StringLevelSource source(text);
    ASSERT_EQ(source.getLevelCount(), 1);
    EXPECT_TRUE(source.allowsEmptyLevelFolder());
    EXPECT_TRUE(source.readLevelInfo("ignored", 0));
    EXPECT_EQ(source.getLevelName(0), "Text Arena");
    EXPECT_EQ(source.getLevelType(0), 3);
    EXPECT_EQ(source.getLevelInfo(0).minPlayers, 2);
    EXPECT_EQ(source.getLevelInfo(0).maxPlayers, 0); // past the first 4096 characters
    EXPECT_EQ(source.getLevelFileName(0), "");
    EXPECT_EQ(source.getSourceDescription(0), "string input (" + std::to_string(text.size()) + " chars)");
}

// The name falls back to the file name as in a folder source, but a string source has an empty
// one. Of the database ids, 0 is refused, while 1 and the largest U32 are valid.
TEST(StringLevelSource, ANamelessTextIsNamedByItsEmptyFileName)
{
    StringLevelSource source("LevelFormat 2\n");
    EXPECT_TRUE(source.readLevelInfo("", 0));
    EXPECT_EQ(source.getLevelName(0), "");
    EXPECT_FALSE(isValidLevelDatabaseId(0));
    EXPECT_TRUE(isValidLevelDatabaseId(1));
    EXPECT_TRUE(isValidLevelDatabaseId(0xFFFFFFFF));
}

} // namespace
