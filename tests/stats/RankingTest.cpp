/*
 * Checks how rankGameStats orders teams and players and which letter each gets: W for the winner,
 * L for a loser, T for a tie at the top and X for one alone. Each case builds a game from scores
 * and points, ranks it in place and compares the letters as text in the new order.
 */
#include "stats/GameStats.h"

#include "tests/config/CaseTitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{
struct RankingCase
{
    const char *title;
    bool teamGame;
    // One entry per team: its score and its players' points.
    std::vector<std::pair<S32, std::vector<S32>>> teams;
    // Letters after ranking: each team's letter then its players', teams in
    // their new order.
    std::vector<std::string> letters;
};

void PrintTo(const RankingCase &entry, std::ostream *out)
{
    *out << entry.title;
}

std::string letters(const TeamStats &team)
{
    // A letter not set is a zero character, shown as '0' to keep it visible. A free-for-all with a
    // winner and a loser gives "0:WL", as its team gets no letter.
    std::string text(1, team.result ? team.result : '0');
    text += ":";
    for (const PlayerStats &player : team.playerStats)
        text += player.result ? player.result : '0';
    return text;
}

// Without teams the points decide: 7 and 10 turn into 10 and 7 with the letters WL. With teams the
// score decides for all players of a team, so the one with 9 points loses with the team that
// scored 3.
const RankingCase RankingCases[] = {
    {"two players level on points tie", false, {{0, {10, 10}}}, {"0:TT"}},
    {"the higher points win", false, {{0, {7, 10}}}, {"0:WL"}},
    {"a single player is alone", false, {{0, {4}}}, {"0:X"}},
    {"three players, two level at the top", false, {{0, {3, 9, 9}}}, {"0:TTL"}},
    {"an empty team gets nothing", false, {{0, {}}}, {"0:"}},
    {"team scores 5, 5 and 3", true, {{5, {1, 2}}, {3, {9}}, {5, {0}}}, {"T:TT", "T:T", "L:L"}},
    {"the best team wins, its players with it", true, {{2, {8}}, {6, {1, 0}}}, {"W:WW", "L:L"}},
    {"one team alone", true, {{4, {1, 2}}}, {"X:XX"}},
};

class RankingTest : public ::testing::TestWithParam<RankingCase>
{
};
} // namespace

TEST_P(RankingTest, LettersFollowTheOrder)
{
    GameStats game;
    game.isTeamGame = GetParam().teamGame;
    for (const auto &[score, points] : GetParam().teams)
    {
        TeamStats team;
        team.score = score;
        for (S32 value : points)
        {
            PlayerStats player;
            player.points = value;
            team.playerStats.push_back(player);
        }
        game.teamStats.push_back(team);
    }
    rankGameStats(game);

    std::vector<std::string> result;
    for (const TeamStats &team : game.teamStats)
        result.push_back(letters(team));
    EXPECT_EQ(result, GetParam().letters);
    // Teams by score, players by points, highest first.
    for (size_t i = 1; i < game.teamStats.size(); i++)
        EXPECT_GE(game.teamStats[i - 1].score, game.teamStats[i].score);
    // In a team game the players take their team's letter, so their order within the team is not
    // checked.
    if (game.isTeamGame) return;
    for (const TeamStats &team : game.teamStats)
        for (size_t i = 1; i < team.playerStats.size(); i++)
            EXPECT_GE(team.playerStats[i - 1].points, team.playerStats[i].points);
}

INSTANTIATE_TEST_SUITE_P(GameStats, RankingTest, ::testing::ValuesIn(RankingCases), CaseTitleName());
