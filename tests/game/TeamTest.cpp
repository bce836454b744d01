/*
 * Exercises Team by itself and then TeamManager, which keeps teams by place. The Team tests read a
 * level line into a name and colour and write it back, edit colours, clear the counts and watch
 * the destructor. The TeamManager tests hand over teams from makeTeam and check what belongs to a
 * place in the list, such as the flag mark, and what stays with the team, such as its index.
 * Colour lookups must also answer for negative indexes, indexes past the end and empty places.
 */
#include "game/Team.h"
#include "game/TeamManager.h"
#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;
using TNL::RefPtr;

namespace
{

void expectColor(const Color &actual, F32 r, F32 g, F32 b)
{
    EXPECT_FLOAT_EQ(actual.r, r);
    EXPECT_FLOAT_EQ(actual.g, g);
    EXPECT_FLOAT_EQ(actual.b, b);
}

struct TeamLineCase
{
    const char *title;
    std::vector<const char *> words;
    bool accepted;
    const char *name;
    Color color;
    const char *levelCode;
};

// gtest finds this by argument type, so it has to stay in the namespace of TeamLineCase. Without
// it a failure would show the raw bytes of the struct instead of the title.
void PrintTo(const TeamLineCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// A refused line must leave a new team as it was, so the last case expects the empty name and
// white. Its null levelCode skips the check of the written line.
const TeamLineCase TeamLineCases[] = {
    {"plain", {"Team", "Blue", "0", "0", "1"}, true, "Blue", Color(0.0f, 0.0f, 1.0f), "Team Blue 0 0 1"},
    {"two word name is quoted back",
     {"Team", "Deep Blue", "0", "0.25", "1"},
     true,
     "Deep Blue",
     Color(0.0f, 0.25f, 1.0f),
     "Team \"Deep Blue\" 0 0.25 1"},
    {"colours are not clamped",
     {"Team", "Red", "2", "0", "-1"},
     true,
     "Red",
     Color(2.0f, 0.0f, -1.0f),
     "Team Red 2 0 -1"},
    {"too few words", {"Team", "Blue", "0", "0"}, false, "", Color(1.0f, 1.0f, 1.0f), nullptr},
};

class TeamLineTest : public ::testing::TestWithParam<TeamLineCase>
{
};

TEST_P(TeamLineTest, ReadsAndWritesTheLine)
{
    const TeamLineCase &entry = GetParam();
    RefPtr<Team> team = new Team();
    // The copy is needed because the entry is const: data() of this vector is a const char **,
    // which the entry's own vector would not give.
    std::vector<const char *> words = entry.words;
    EXPECT_EQ(team->processArguments(S32(words.size()), words.data()), entry.accepted);
    EXPECT_STREQ(team->getName().getString(), entry.name);
    expectColor(team->getColor(), entry.color.r, entry.color.g, entry.color.b);
    if (entry.levelCode)
    {
        EXPECT_EQ(team->toLevelCode(), entry.levelCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Team, TeamLineTest, ::testing::ValuesIn(TeamLineCases), CaseTitleName());

TEST(Team, ColourEditsClampToUnitRange)
{
    RefPtr<Team> team = new Team();
    team->setColor(0.9f, 0.1f, 0.5f);
    // Red 0.9 + 0.5 = 1.4 stops at 1, green 0.1 - 0.5 = -0.4 stops at 0, and blue 0.5 + 0.25 =
    // 0.75 is within the range.
    team->alterRed(0.5f);
    team->alterGreen(-0.5f);
    team->alterBlue(0.25f);
    expectColor(team->getColor(), 1.0f, 0.0f, 0.75f);
}

TEST(Team, ClearStatsKeepsTheScore)
{
    RefPtr<Team> team = new Team();
    team->incrementPlayerCount();
    team->incrementBotCount();
    team->addToRatingSum(0.5f);
    team->setScore(7);
    EXPECT_EQ(team->getPlayerBotCount(), 2);
    team->clearStats();
    EXPECT_EQ(team->getPlayerBotCount(), 0);
    EXPECT_EQ(team->getRatingSum(), 0);
    EXPECT_EQ(team->getScore(), 7);
}

TEST(Team, DestructionMarksTheScriptProxyDeleted)
{
    // Declared outside the inner block because the team writes 1 through this pointer when its
    // last reference goes, so the flag must outlive the team.
    U8 deleted = 0;
    {
        RefPtr<Team> team = new Team();
        team->setProxyFlag(&deleted);
    }
    EXPECT_EQ(deleted, 1);
}

// Returns a bare pointer that no RefPtr holds yet. The callers pass it to a TeamManager and do not
// delete it.
Team *makeTeam(const char *name, S32 bots = 0)
{
    Team *team = new Team();
    team->setName(name);
    for (S32 i = 0; i < bots; i++)
        team->incrementBotCount();
    return team;
}

TEST(TeamManager, InsertingShiftsTeamsWithoutRenumberingThem)
{
    TeamManager manager;
    manager.addTeam(makeTeam("A"));
    manager.addTeam(makeTeam("B"));
    manager.setTeamHasFlag(1, true);

    // The places become C, A, B. A and B keep the indexes 0 and 1 they had, so C and A both report
    // 0 and getTeamIndex no longer equals the place.
    manager.addTeam(makeTeam("C"), 0);

    ASSERT_EQ(manager.getTeamCount(), 3);
    EXPECT_STREQ(manager.getTeam(0)->getName().getString(), "C");
    EXPECT_EQ(manager.getTeam(0)->getTeamIndex(), 0);
    EXPECT_EQ(manager.getTeam(1)->getTeamIndex(), 0);
    EXPECT_EQ(manager.getTeam(2)->getTeamIndex(), 1);
    EXPECT_FALSE(manager.getTeamHasFlag(0));
}

TEST(TeamManager, ReplaceKeepsFlagsAndSetsTheIndex)
{
    TeamManager manager;
    manager.addTeam(makeTeam("A"));
    manager.addTeam(makeTeam("B"));
    manager.setTeamHasFlag(1, true);

    // The flag mark belongs to place 1 and not to team B, so D finds it set.
    manager.replaceTeam(makeTeam("D"), 1);

    EXPECT_STREQ(manager.getTeam(1)->getName().getString(), "D");
    EXPECT_EQ(manager.getTeam(1)->getTeamIndex(), 1);
    EXPECT_TRUE(manager.getTeamHasFlag(1));
    manager.clearTeamHasFlagList();
    EXPECT_FALSE(manager.getTeamHasFlag(1));
}

struct TeamColorCase
{
    const char *title;
    S32 index;
    Color expected;
};

void PrintTo(const TeamColorCase &entry, std::ostream *out)
{
    *out << entry.title;
}

const TeamColorCase TeamColorCases[] = {
    {"neutral", -1, Color(0.8f)},
    {"hostile", -2, Color(0.5f)},
    {"first team", 0, Color(0.0f, 0.0f, 1.0f)},
    {"past the teams", 7, Color(1.0f, 0.0f, 1.0f)},
    {"no team yet", -3, Color(1.0f, 0.0f, 1.0f)},
};

class TeamColorTest : public ::testing::TestWithParam<TeamColorCase>
{
};

TEST_P(TeamColorTest, ColourOfIndex)
{
    TeamManager manager;
    Team *blue = makeTeam("Blue");
    blue->setColor(0, 0, 1);
    manager.addTeam(blue);
    Team *red = makeTeam("Red");
    red->setColor(1, 0, 0);
    manager.addTeam(red);

    const Color &expected = GetParam().expected;
    expectColor(manager.getTeamColor(GetParam().index), expected.r, expected.g, expected.b);
}

INSTANTIATE_TEST_SUITE_P(TeamManager, TeamColorTest, ::testing::ValuesIn(TeamColorCases), CaseTitleName());

TEST(TeamManager, CountsRobotsOfAllTeamsAndSurvivesEmptyPlaces)
{
    TeamManager manager;
    manager.addTeam(makeTeam("A", 2));
    manager.addTeam(makeTeam("B", 3));
    EXPECT_EQ(manager.getBotCount(), 5);

    // Places 2 and 3 now exist without a team. Counting robots has to skip them (2 + 3 = 5), and
    // their colour is the one used past the end. Shrinking to 1 drops B and its 3 robots.
    manager.setTeamCount(4);
    EXPECT_EQ(manager.getTeamCount(), 4);
    EXPECT_EQ(manager.getBotCount(), 5);
    expectColor(manager.getTeamColor(3), 1.0f, 0.0f, 1.0f);

    manager.setTeamCount(1);
    EXPECT_EQ(manager.getBotCount(), 2);
}

} // namespace
