/*
 * Holds a proposed team assignment that stays local until it is accepted. shuffle() deals the
 * players into mTeams and then calls layOut(), which measures the names and fixes the box geometry
 * that render() reads. The geometry depends on the team cap and the widest name, so a new deal
 * needs a new layout. acceptShuffle() compares the proposal with each player's present team and
 * requests just the moves that differ.
 */
#include "client/TeamShuffleHelper.h"

#include "client/ClientGame.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "tnl/tnlRandom.h"

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr F32 LineSpacing = 1.2f;
constexpr S32 RowPadding = 20;
constexpr S32 BoxCornerRadius = 8;
constexpr F32 BoxFillFactor = 0.2f;
constexpr S32 BoxTextInset = 14;
constexpr S32 TeamNameY = 10;
constexpr S32 TeamLineY = 35;
constexpr S32 FirstNameY = 13;
constexpr S32 InstructionsFromBottom = 80;
constexpr S32 InstructionsTextSize = 20;
const Color InstructionsColor(0, 1, 0);
const Color NameColor(1, 1, 1);

// Must not return 0, since layOut() divides by the result even without teams. Counts outside 2 to
// 9 get one column.
S32 columnsFor(S32 teams)
{
    if (teams == 2 || teams == 4) return 2;
    if (teams == 3 || (teams >= 5 && teams <= 9)) return 3;
    return 1;
}

// Rounds up, for a of 0 or more and b above 0: 7 over 3 gives 9 / 3 = 3, and 0 gives 0.
S32 ceilDiv(S32 a, S32 b)
{
    return (a + b - 1) / b;
}

S32 nameWidth(const ClientInfo &player)
{
    return getStringWidth(HelperMenuContext, ShuffleNameTextSize, player.getName().getString());
}
} // namespace

TeamShuffleHelper::TeamShuffleHelper()
{
    setAnimationTime(0);
}

TeamShuffleHelper::~TeamShuffleHelper() = default;

void TeamShuffleHelper::onActivated()
{
    HelperMenu::onActivated();
    shuffle();
}

std::string TeamShuffleHelper::getCancelMessage() const
{
    return "Shuffle canceled -- teams unchanged";
}

void TeamShuffleHelper::shuffle()
{
    ClientGame *game = getClientGame();
    mTeamCount = game ? std::max(game->getTeamCount(), 0) : 0;
    mTeams.assign(size_t(mTeamCount), Team());
    const S32 players = game ? game->getClientCount() : 0;
    // With 7 players and 3 teams the cap is 3, which makes 9 places. It limits only the fullest
    // team, so a deal of 3, 3, 1 is possible.
    mMaxPerTeam = mTeamCount > 0 ? ceilDiv(players, mTeamCount) : 0;
    // Without a team no player has a place to go.
    for (S32 i = 0; i < players && mTeamCount > 0; i++)
    {
        // The teams together hold at least every player, so a draw with room always comes.
        U32 team = 0;
        do
            team = Random::readI(0, U32(mTeamCount - 1));
        while (S32(mTeams[team].size()) >= mMaxPerTeam);
        mTeams[team].push_back(game->getClientInfo(i));
    }
    layOut();
}

void TeamShuffleHelper::layOut()
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    mColumns = columnsFor(mTeamCount);
    mRows = ceilDiv(mTeamCount, mColumns);
    mMaxNameWidth = (screen.getGameCanvasWidth() - ShuffleScreenMargin) / mColumns;
    // One extra line is counted for the team name: a cap of 3 gives 4 * 22 * 1.2 = 105 after
    // truncation, and the padding makes it 125.
    mRowHeight = S32(F32(mMaxPerTeam * ShuffleNameTextSize + ShuffleNameTextSize) * LineSpacing) + RowPadding;

    S32 widest = 0;
    for (const Team &team : mTeams)
        for (const RefPtr<ClientInfo> &player : team)
            widest = std::max(widest, nameWidth(*player));
    // Keeps one very long name from widening every box: a canvas 800 wide with 3 columns allows
    // (800 - 100) / 3 = 233.
    widest = std::min(widest, mMaxNameWidth);

    // One gap is added back because none follows the last row: 2 rows of 125 on a height of 600
    // start at (600 - 270 + 10) / 2 = 170.
    mTop = (screen.getGameCanvasHeight() - (mRowHeight + ShuffleBoxGap) * mRows + ShuffleBoxGap) / 2;
    mLeft = (screen.getGameCanvasWidth() - (widest + ShuffleBoxGap) * mColumns + ShuffleBoxGap) / 2;
    mBoxWidth = widest + ShuffleBoxPadding;
}

bool TeamShuffleHelper::processInputCode(InputCode code)
{
    if (HelperMenu::processInputCode(code)) return true;
    if (code == KEY_SPACE)
        shuffle();
    else if (code == KEY_ENTER)
        acceptShuffle();
    return true;
}

void TeamShuffleHelper::acceptShuffle()
{
    exitHelper();
    ClientGame *game = getClientGame();
    if (!game) return;
    for (size_t team = 0; team < mTeams.size(); team++)
        for (const RefPtr<ClientInfo> &player : mTeams[team])
            if (player->getTeamIndex() != S32(team)) game->changePlayerTeam(player->getName(), S32(team));
}

void TeamShuffleHelper::render()
{
    ClientGame *game = getClientGame();
    if (!game) return;
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    FontManager::pushFontContext(HelperMenuContext);
    for (S32 t = 0; t < mTeamCount; t++)
    {
        // Boxes fill row by row: with 3 columns, team 4 lands in column 1 of row 1, both counted
        // from 0.
        const S32 x = mLeft + (t % mColumns) * (mBoxWidth + ShuffleBoxGap);
        const S32 y = mTop + (t / mColumns) * (mRowHeight + ShuffleBoxGap);
        const Color color = game->getTeamColor(t);
        drawFilledRoundedRect(Point(F32(x) + F32(mBoxWidth) / 2, F32(y) + F32(mRowHeight) / 2), mBoxWidth, mRowHeight,
                              color * BoxFillFactor, color, BoxCornerRadius);

        glColor(color);
        drawString(x + BoxTextInset, y + TeamNameY, ShuffleNameTextSize, game->getTeamName(t).getString());
        drawHorizLine(x + BoxTextInset, x + mBoxWidth - BoxTextInset, y + TeamLineY);

        glColor(NameColor);
        const Team &team = mTeams[size_t(t)];
        // Counting from 1 leaves room for the heading: the first name lands at 39, below the line
        // at 35, and the second at 65.
        for (size_t k = 1; k <= team.size(); k++)
            drawString(x + BoxTextInset, y + S32(F32(k) * LineSpacing * ShuffleNameTextSize + FirstNameY),
                       ShuffleNameTextSize, team[k - 1]->getName().getString());
    }
    glColor(InstructionsColor);
    drawCenteredString(screen.getGameCanvasHeight() - InstructionsFromBottom, InstructionsTextSize,
                       "[Enter to accept] | [Space to reshuffle] | [Esc to cancel]");
    FontManager::popFontContext();
}

} // namespace Vyn
