// The scoreboard the play screen draws while the scoreboard key is held or
// the game is over: one section per team (two a row), or one section of all
// players in a game without teams, each player with a role marker, name,
// badges, rating, ping and (without teams) score, and a legend below.
// Names are drawn as plain text. Main thread only, with the window's context.
#pragma once

#include "client/ui/SymbolString.h"
#include "core/Color.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

using TNL::F32;
using TNL::S32;
using TNL::U32;

class ClientGame;
class ClientInfo;

constexpr F32 MaxScoreboardLineHeight = 30;
constexpr S32 RampageKillStreak = 5;
// Badges 3 to 6 are one group: only the first set one is shown.
constexpr S32 FirstGroupedBadge = 3;
constexpr S32 LastGroupedBadge = 6;

inline const Color IdlePlayerColor = Color(0.5f);
inline const Color RampageColor = Color(0.8f, 0, 0);

struct ScoreboardLayout
{
    S32 columns = 0;
    S32 rows = 0;
    S32 largestColumn = 0;
    S32 columnWidth = 0;
    S32 headerHeight = 0;
    F32 lineHeight = 0;
    F32 sectionHeight = 0;
    F32 totalHeight = 0;
    F32 top = 0;
    S32 textSize = 0;
    S32 symbolSize = 0;
    F32 badgeScale = 0;
};

// The layout for a canvas of width by height, with one entry per section
// holding its player count.
ScoreboardLayout computeScoreboardLayout(S32 width, S32 height, bool teams, const std::vector<S32> &sectionSizes);

// "B" for a robot, else "@" for an admin, else "+" for a level changer, else "".
const char *scoreboardRoleSymbol(const ClientInfo &player);
// Idle grey while spawn-delayed, white below a streak of 5, dark red from 5 on.
Color scoreboardRoleColor(const ClientInfo &player);
// The badges shown for a mask, in order.
std::vector<S32> visibleBadges(U32 badgeMask);
// "1 Human", "4 Humans".
std::string humanCountText(S32 humans);

class Scoreboard
{
  public:
    // Nothing without a game type, a team or a player.
    void render(ClientGame &game);

  private:
    void renderSection(ClientGame &game, const ScoreboardLayout &layout, S32 section, bool teams,
                       const std::vector<ClientInfo *> &players) const;
    void renderLegend(S32 humans, F32 y);

    UI::SymbolString mLegend;
    S32 mLegendHumans = -1;
};

} // namespace Vyn
