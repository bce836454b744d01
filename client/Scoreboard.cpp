/*
 * Draws the player table from the game's current state on each call. render() gathers one sorted
 * player list per section, computeScoreboardLayout() turns the list sizes into a single set of
 * measures, and renderSection() places every section by those same measures, so they line up. The
 * legend is kept between frames and rebuilt when the number of humans changes.
 */
#include "client/Scoreboard.h"

#include "client/ClientGame.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/HudRenderers.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>

namespace Vyn
{

namespace
{
constexpr S32 Margin = 30;
constexpr S32 TeamHeader = 40, SoloHeader = 2;
constexpr S32 SectionGap = 16;
constexpr S32 NameIndent = 40;
constexpr S32 RatingRight = 85, PingLeft = 60, ScoreRight = 160;
constexpr S32 BadgeRadius = 10;
constexpr S32 TitleSize = 10, HeaderSize = 24, LegendSize = 12;
const Color TitleGrey(0.5f);
} // namespace

ScoreboardLayout computeScoreboardLayout(S32 width, S32 height, bool teams, const std::vector<S32> &sectionSizes)
{
    ScoreboardLayout layout;
    layout.columns = teams ? S32(sectionSizes.size()) : 1;
    // Leaving here keeps the divisions by columns and rows below from dividing by zero.
    if (layout.columns == 0) return layout;
    // Teams have a list each, so the longest one sets the height; without teams everyone shares
    // one list and the sizes add up. Sizes 4, 3 and 5 give 5 or 12.
    for (S32 size : sectionSizes)
        layout.largestColumn = teams ? std::max(layout.largestColumn, size) : layout.largestColumn + size;
    layout.columnWidth = (width - Margin) / std::min(layout.columns, 2);
    layout.rows = (layout.columns + 1) / 2;
    layout.headerHeight = teams ? TeamHeader : SoloHeader;
    // All sections may be empty, and the line height is divided by this; the section height below
    // still uses the real count of 0.
    const S32 largest = std::max(layout.largestColumn, 1);
    // On a canvas 600 high, 3 teams with at most 5 players need 2 rows: 570 / 2 - 40 = 245, and
    // 245 / 5 = 49 is cut to 30. A single list of 20 players gets (570 - 2) / 20 = 28.4.
    layout.lineHeight = std::min(F32((height - Margin) / layout.rows - layout.headerHeight) / F32(largest),
                                 MaxScoreboardLineHeight);
    layout.lineHeight = std::max(layout.lineHeight, 0.0f); // more teams than the canvas holds
    // For those 3 teams this is 40 + 150 + 16 = 206, which leads to a total of 402 and a top of
    // 99.
    layout.sectionHeight = F32(layout.headerHeight) + F32(layout.largestColumn) * layout.lineHeight + SectionGap;
    layout.totalHeight = layout.sectionHeight * F32(layout.rows) + (teams ? 0 : 4) - 10;
    layout.top = (F32(height) - layout.totalHeight) / 2;
    // Both sizes are truncated: a line height of 30 gives text of 22 and symbols of 16.
    layout.textSize = S32(layout.lineHeight * 0.75f);
    layout.symbolSize = S32(F32(layout.textSize) * 0.75f);
    layout.badgeScale = layout.lineHeight / MaxScoreboardLineHeight;
    return layout;
}

const char *scoreboardRoleSymbol(const ClientInfo &player)
{
    if (player.isRobot()) return "B";
    if (player.isAdmin()) return "@";
    if (player.isLevelChanger()) return "+";
    return "";
}

Color scoreboardRoleColor(const ClientInfo &player)
{
    // The delay is tested first, so a delayed player on a streak of 7 is still grey.
    if (player.isSpawnDelayed()) return IdlePlayerColor;
    return player.getKillStreak() < RampageKillStreak ? Colors::white : RampageColor;
}

std::vector<S32> visibleBadges(U32 badgeMask)
{
    std::vector<S32> badges;
    bool groupShown = false;
    for (S32 bit = 0; bit < 32; bit++)
    {
        if ((badgeMask & (U32(1) << bit)) == 0) continue;
        const bool grouped = bit >= FirstGroupedBadge && bit <= LastGroupedBadge;
        // Mask 0xD2 has bits 1, 4, 6 and 7 set and yields 1, 4, 7: badge 4 is the first of the
        // group and hides 6.
        if (grouped && groupShown) continue;
        groupShown = groupShown || grouped;
        badges.push_back(bit);
    }
    return badges;
}

std::string humanCountText(S32 humans)
{
    return std::to_string(humans) + " Human" + (humans == 1 ? "" : "s");
}

namespace
{
// The game type's order: highest score first.
std::vector<ClientInfo *> sortedPlayers(const GameType &gameType, S32 team)
{
    TNL::Vector<ClientInfo *> sorted;
    gameType.getSortedPlayers(team, sorted);
    return std::vector<ClientInfo *>(sorted.begin(), sorted.end());
}

void renderBadges(const ClientInfo &player, F32 x, F32 y, F32 scale)
{
    const F32 radius = BadgeRadius * scale;
    for (S32 badge : visibleBadges(player.getBadges()))
    {
        const F32 half = radius + 1;
        glColor(0.2f);
        drawFilledRect(x - half, y - half, x + half, y + half);
        renderBadge(x, y, radius, badge);
        // At scale 1 the step is 25 and the backing square 22 wide, which leaves 3 between badges.
        x += 5 + 2 * radius;
    }
}
} // namespace

void Scoreboard::renderSection(ClientGame &game, const ScoreboardLayout &layout, S32 section, bool teams,
                               const std::vector<ClientInfo *> &players) const
{
    // Even sections go left and odd ones right. With a column width of 385, section 0 spans 18 to
    // 397, section 1 spans 403 to 782, and section 2 starts the next row.
    const S32 x1 = (section % 2) * layout.columnWidth + 18, x2 = x1 + layout.columnWidth - 6;
    F32 y = layout.top + layout.sectionHeight * F32(section / 2);
    const S32 xn = x1 + NameIndent;
    if (teams)
    {
        AbstractTeam *team = game.getTeam(section);
        drawFilledCutCornerBox(x1, S32(y), x2, S32(y) + 30, 10, team->getColor(), 0.6f, team->getColor());
        glColor(Colors::white);
        drawString(xn, S32(y) + 2, HeaderSize, team->getName().getString());
        const auto *scored = dynamic_cast<Team *>(team);
        drawStringf(x2 - 140, S32(y) + 2, HeaderSize, "%d", scored ? scored->getScore() : 0);
    }
    y += F32(layout.headerHeight + 1);
    const F32 titleY = y + (teams ? 3 : 8);
    if (!players.empty()) y += teams ? 7 : 12;

    const S32 t = layout.textSize;
    // The widths are collected while the rows are drawn, which is why the titles come last: the
    // numeric ones are centred over the widest value of their column.
    S32 widestRating = 0, widestPing = 0, widestScore = 0;
    for (ClientInfo *player : players)
    {
        const S32 lineY = S32(y);
        glColor(scoreboardRoleColor(*player));
        drawStringr(xn - 3, lineY + (t - layout.symbolSize) / 2 + 1, layout.symbolSize, scoreboardRoleSymbol(*player));
        glColor(Colors::white);
        const S32 nameWidth = drawStringAndGetWidth(xn, lineY, t, player->getName().getString());
        widestRating = std::max(widestRating, drawStringfr(x2 - RatingRight, lineY, t, "%2.2f", player->getRating()));
        widestPing = std::max(widestPing, drawStringAndGetWidthf(x2 - PingLeft, lineY, t, "%d", player->getPing()));
        if (!teams)
            widestScore = std::max(widestScore, drawStringfr(x2 - ScoreRight, lineY, t, "%d", player->getScore()));
        renderBadges(*player, F32(xn + nameWidth + 13), y + layout.lineHeight / 2, layout.badgeScale);
        y += layout.lineHeight;
    }
    if (players.empty()) return;

    glColor(TitleGrey);
    const S32 top = S32(titleY) - TitleSize; // the titles sit on their baseline
    drawString(xn, top, TitleSize, "Name");
    // Ratings and scores end at a fixed edge, so their middle lies half the widest value to its
    // left; pings start at one, so theirs lies to the right.
    drawCenteredString(x2 - RatingRight - widestRating / 2, top, TitleSize, "Threat Level");
    drawCenteredString(x2 - PingLeft + widestPing / 2, top, TitleSize, "Ping");
    if (!teams) drawCenteredString(x2 - ScoreRight - widestScore / 2, top, TitleSize, "Score");
}

void Scoreboard::renderLegend(S32 humans, F32 y)
{
    using namespace UI;
    // The lambda passes on the address of its colour, so each colour given to it has static
    // storage and stays valid while the legend is cached.
    static const Color white = Colors::white;
    if (mLegend.getSymbols().empty() || humans != mLegendHumans)
    {
        auto text = [](const std::string &s, const Color &color) {
            return std::make_shared<SymbolText>(s, LegendSize, ScoreboardContext, &color);
        };
        mLegend = SymbolString({text(humanCountText(humans), white),
                                text(" | @ = Admin | + = Can Change Levels | B = Bot |", white),
                                text(" Idle Player", IdlePlayerColor), text(" | ", white),
                                text("Player on Rampage", RampageColor)},
                               AlignmentCenter);
        mLegendHumans = humans;
    }
    mLegend.render(F32(VideoSystem::getScreenInfo().getGameCanvasWidth()) / 2, y, AlignmentCenter, -1);
}

void Scoreboard::render(ClientGame &game)
{
    auto *gameType = game.getGameType<GameType>();
    if (!gameType || game.getTeamCount() == 0 || game.getClientCount() == 0) return;
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();

    const bool teams = gameType->isTeamGame();
    game.countTeamPlayers();
    std::vector<std::vector<ClientInfo *>> sections;
    for (S32 i = 0; i < (teams ? game.getTeamCount() : 1); i++)
        sections.push_back(sortedPlayers(*gameType, i));
    std::vector<S32> sizes;
    for (const auto &section : sections)
        sizes.push_back(S32(section.size()));
    const ScoreboardLayout layout = computeScoreboardLayout(width, height, teams, sizes);

    // The extra 23 below the sections makes room for the legend, which is drawn 15 below them.
    drawFilledCutCornerBox(12, S32(layout.top) - 6, width - 12, S32(layout.top + layout.totalHeight) + 23, 13,
                           Color(0.0f), 0.85f, Colors::blue);
    FontManager::pushFontContext(ScoreboardContext);
    for (S32 u = 0; u < S32(sections.size()); u++)
        renderSection(game, layout, u, teams, sections[u]);
    FontManager::popFontContext();

    S32 humans = 0;
    for (const RefPtr<ClientInfo> &player : game.getClientInfos())
        if (player && !player->isRobot()) humans++;
    renderLegend(humans, layout.top + layout.totalHeight + 15);
}

} // namespace Vyn
