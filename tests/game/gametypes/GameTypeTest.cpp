// The base game type: its level line, clock, registry names, teams and script
// line.
#include "game/gametypes/GameType.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/LoadedLevel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

struct GameTypeLineCase
{
    const char *title;
    const char *line;
    U32 endTime;
    S32 winningScore;
    const char *writtenBack;
};

void PrintTo(const GameTypeLineCase &entry, std::ostream *out)
{
    *out << entry.title;
}

const GameTypeLineCase GameTypeLineCases[] = {
    {"no arguments", "GameType", 600000, 8, "GameType 10 8"},
    {"no time limit", "GameType 0 5", 0, 5, "GameType 0 5"},
    {"fractional minutes", "GameType 2.5 3", 150000, 3, "GameType 2.5 3"},
    {"minutes only", "GameType 1.5", 90000, 8, "GameType 1.5 8"},
};

class GameTypeLineTest : public ::testing::TestWithParam<GameTypeLineCase>
{
};

TEST_P(GameTypeLineTest, ReadsAndWritesTheLine)
{
    LoadedLevel level(std::string("LevelFormat 2\n") + GetParam().line + "\n");
    const GameType *gameType = level.game.getGameType<GameType>();
    ASSERT_NE(gameType, nullptr);
    EXPECT_EQ(gameType->getEndTime(), GetParam().endTime);
    EXPECT_EQ(gameType->getWinningScore(), GetParam().winningScore);
    EXPECT_EQ(gameType->toLevelCode(), GetParam().writtenBack);
}

INSTANTIATE_TEST_SUITE_P(GameType, GameTypeLineTest, ::testing::ValuesIn(GameTypeLineCases), CaseTitleName());

TEST(GameType, ClockNeverGoesBelowZero)
{
    GameType gameType;
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), 600000u);
    EXPECT_EQ(gameType.getTotalGameTime(), 600);

    gameType.idle(IdlePathClientRemote, 100000);
    gameType.setTimeRemaining(60000, false);
    EXPECT_EQ(gameType.getEndTime(), 160000u);

    gameType.idle(IdlePathClientRemote, 70000);
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), 0u);

    gameType.setGameTime(0);
    EXPECT_TRUE(gameType.isTimeUnlimited());
    EXPECT_EQ(gameType.getRemainingGameTime(), 0);
}

TEST(GameType, CanonicalNames)
{
    EXPECT_STREQ(canonicalGameTypeName("huntersgametype"), "NexusGameType");
    EXPECT_STREQ(canonicalGameTypeName("ctfgametype"), "CTFGameType");
    EXPECT_STREQ(canonicalGameTypeName("BogusGameType"), "GameType");
    EXPECT_STREQ(getGameTypeNameFromId(0), "Vanmatch");
}

TEST(GameType, TeamGameNeedsTwoTeams)
{
    LoadedLevel oneTeam("GameType\nTeam Blue 0 0 1\n");
    EXPECT_FALSE(oneTeam.game.isTeamGame());
    LoadedLevel twoTeams("GameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\n");
    EXPECT_TRUE(twoTeams.game.isTeamGame());
}

TEST(GameType, ScriptLineOnlyWithAScript)
{
    LoadedLevel level("GameType\nScript gen.levelgen a b\nScript\n");
    EXPECT_EQ(level.game.getGameType()->getScriptLine(), "");
    EXPECT_EQ(level.game.getGameType()->getScriptArgs().size(), 0);
}

} // namespace
