/*
 * Ranks a finished game's record and gives out the result letters. rankGameStats picks what
 * competes, the teams by score or the players within each team by points; rankEntries sorts them
 * and takes each letter from getResultLetter. statsHexColor stands apart and only formats a
 * colour.
 */
#include "stats/GameStats.h"

#include <algorithm>
#include <cstdio>

namespace Vyn
{

namespace
{
constexpr U32 ByteMask = 0xFF;
constexpr size_t HexColorBufferSize = 8;

// Sorted highest first; then each entry's letter from the first two values.
template <class Entry, class Value, class Apply>
void rankEntries(std::vector<Entry> &entries, Value value, Apply apply)
{
    if (entries.empty()) return;
    // Stable, so entries with equal values keep their earlier order.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry &a, const Entry &b) { return value(a) > value(b); });
    const S32 first = value(entries[0]);
    // The 0 for a lone entry decides nothing, as getResultLetter returns on a count of 1 first.
    const S32 second = entries.size() > 1 ? value(entries[1]) : 0;
    for (size_t i = 0; i < entries.size(); i++)
        apply(entries[i], getResultLetter(entries.size(), first, second, value(entries[i]), i == 0));
}
} // namespace

std::string statsHexColor(U32 color)
{
    char text[HexColorBufferSize];
    // Red is the lowest byte: 0x000080FF becomes FF8000.
    std::snprintf(text, sizeof(text), "%.2X%.2X%.2X", color & ByteMask, (color >> 8) & ByteMask,
                  (color >> 16) & ByteMask);
    return text;
}

char getResultLetter(size_t count, S32 firstValue, S32 secondValue, S32 ownValue, bool isFirst)
{
    if (count == 1) return ResultOnly;
    // Values 5, 5, 3 give T, T, L, while 5, 3, 3 give W, L, L: only a tie at the top counts.
    if (firstValue == secondValue && ownValue == firstValue) return ResultTie;
    return isFirst ? ResultWin : ResultLoss;
}

void rankGameStats(GameStats &stats)
{
    const auto points = [](const PlayerStats &player) { return player.points; };
    if (!stats.isTeamGame)
    {
        for (TeamStats &team : stats.teamStats)
            rankEntries(team.playerStats, points, [](PlayerStats &player, char letter) { player.result = letter; });
        return;
    }

    rankEntries(
        stats.teamStats, [](const TeamStats &team) { return team.score; },
        [](TeamStats &team, char letter)
        {
            team.result = letter;
            for (PlayerStats &player : team.playerStats)
                player.result = letter;
        });
}

} // namespace Vyn
