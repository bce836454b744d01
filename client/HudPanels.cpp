/*
 * Draws four parts of the in-game display: the energy gauge, the frame-rate panel, the time-left
 * box with its scores, and the level-information panel. The two sliding panels keep their state
 * between frames: idle advances slide and timers, and render only reads them, drawing on while a
 * closed panel is still moving out. The time-left box keeps no state; it works out its layout from
 * the game on each call and returns the size, with or without drawing. Helpers that measure text
 * without naming a font depend on the font context that their caller has pushed.
 */
#include "client/HudPanels.h"

#include "client/ClientGame.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Barrier.h"
#include "game/ship/Ship.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Vyn
{

namespace
{
const Color Cyan(0, 1, 1);
const Color Red(1, 0, 0);
const Color Yellow(1, 1, 0);
const Color Magenta(1, 0, 1);

ScreenInfo &screen()
{
    return VideoSystem::getScreenInfo();
}

S32 canvasWidth()
{
    return screen().getGameCanvasWidth();
}

S32 canvasHeight()
{
    return screen().getGameCanvasHeight();
}

// Pops the font context when the block ends.
struct FontContextScope
{
    // The destructor pops, so an early return cannot leave the font stack out of step. Copying is
    // barred because each copy would pop once more.
    explicit FontContextScope(FontContext context) { FontManager::pushFontContext(context); }
    ~FontContextScope() { FontManager::popFontContext(); }
    FontContextScope(const FontContextScope &) = delete;
    FontContextScope &operator=(const FontContextScope &) = delete;
};
} // namespace

// ---- energy gauge ----

void renderEnergyGauge(S32 energy)
{
    // Clamped so that an energy outside the range cannot draw past the frame; the cast comes
    // before the division, which would otherwise be a whole-number one.
    const F32 full = F32(std::clamp(energy, 0, MaxShipEnergy)) / MaxShipEnergy;
    const F32 y0 = F32(canvasHeight() - EnergyGaugeBottomGap), y1 = y0 + EnergyGaugeHeight;
    const F32 left = EnergyGaugeLeft, right = left + full * EnergyGaugeWidth;
    const F32 vertices[] = {left, y0, right, y0, right, y1, left, y1};
    // One colour for each corner in the order of the vertices: blue for the two on the left, cyan
    // for the two on the right. The shading spans the filled part only, so its right end is cyan
    // at any energy.
    const F32 colors[] = {0, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1}; // blue to cyan
    drawColorVertexArray(vertices, colors, 4, GL_TRIANGLE_FAN);

    glColor(Colors::white);
    drawVertLine(left, y0, y1);
    // The frame line stands at the full width and does not move with the energy.
    drawVertLine(left + EnergyGaugeWidth, y0, y1);
    glColor(Colors::yellow);
    const F32 markX = left + F32(EnergyGaugeMarkEnergy) / MaxShipEnergy * EnergyGaugeWidth;
    drawVertLine(markX, y0 - 5, y1 + 4);
}

// ---- frame-rate panel ----

FpsRenderer::FpsRenderer(ClientGame *game) : mGame(game)
{
    // Both rings start full, so the averages can divide by the whole ring size from the first
    // frame; until real values have replaced them, the starting ones weigh in.
    mFrameMs.fill(InitialFrameMs);
    mPingMs.fill(InitialPingMs);
}

void FpsRenderer::idle(U32 timeDelta)
{
    SlideOutWidget::idle(timeDelta);
    // The rings fill only while the panel shows, so its first figures come
    // from what it held when it was last shown.
    if (!mVisible) return;
    if (mCountdown < timeDelta)
    {
        // Frames divided by their total time: if every frame took 20 ms, this gives 1000 / 20 =
        // 50, whatever the ring size. The current frame is stored further down and counts from the
        // next computation on.
        mFps = FpsRingSize * 1000 / std::accumulate(mFrameMs.begin(), mFrameMs.end(), 0.0f);
        mPing = std::accumulate(mPingMs.begin(), mPingMs.end(), 0.0f) / FpsRingSize;
        mCountdown += FpsRecomputeMs;
    }
    else
        mCountdown -= timeDelta;
    // mIndex only counts up; the remainder turns it into the oldest slot, which is overwritten
    // next.
    const size_t slot = mIndex % FpsRingSize;
    mFrameMs[slot] = F32(timeDelta);
    // Without a server connection the ping slot keeps its old value, while the frame time is still
    // recorded.
    if (GameConnection *connection = mGame ? mGame->getConnectionToServerGame() : nullptr)
        mPingMs[slot] = F32(U32(connection->getRoundTripTime()));
    mIndex++;
}

void FpsRenderer::toggleVisibility()
{
    mVisible = !mVisible;
    if (mVisible)
        onActivated();
    else
        onDeactivated();
}

namespace
{
// Wall-edge points inside the draw area around the ship.
S32 countVisibleEdgePoints(ClientGame *game)
{
    // Without a game or a local ship there is no centre to measure from, and the count is 0.
    Ship *ship = game ? game->getLocalPlayerShip() : nullptr;
    if (!ship) return 0;
    const Point centre = ship->getRenderPos();
    const F32 halfW = F32(screen().getDrawAreaWidth()) / 2, halfH = F32(screen().getDrawAreaHeight()) / 2;
    S32 count = 0;
    for (const Point &p : Barrier::getBarrierEdges())
        if (std::abs(p.x - centre.x) <= halfW && std::abs(p.y - centre.y) <= halfH) count++;
    return count;
}
} // namespace

void FpsRenderer::render(S32 width) const
{
    // A panel that was switched off is drawn until its slide has ended.
    if (!mVisible && !isAnimating()) return;
    const FontContextScope font(FpsContext);
    // A negative slide offset puts the right edge of the text beyond the canvas; at offset 0 it
    // stands 10 inside.
    const S32 x = width - S32(getSlideOffset() + 10);
    constexpr S32 Size = 20;
    glColor(Colors::white);
    drawStringfr(x, 10, Size, "%1.0f fps", mFps);
    glColor(Yellow);
    drawStringfr(x, 35, Size, "%1.0f ms", mPing);
    const S32 vertices = countVisibleEdgePoints(mGame);
    // Goes from green to red as the count rises: 250 points give (0.25, 0.75, 0), and 1000 give
    // pure red.
    glColor(Color(F32(vertices) / 1000, 1 - F32(vertices) / 1000, 0));
    drawStringfr(x, 60, Size, "%d vts", vertices);
}

// ---- time-left box ----

namespace
{
constexpr S32 TimeSize = 28;
constexpr S32 TimeRightGap = 7; // the box's right edge from the canvas's
constexpr S32 ShortNameSize = 12;
constexpr S32 WinScoreSize = 13;
constexpr S32 TeamScoreSize = 28;
constexpr S32 TeamScoreLineHeight = 33;
constexpr S32 LeaderSize = 12;
const char *const UnlimitedText = "Unlim.";

// The canvas width is read at the first call only; all parts of the box line up on this one value.
S32 timeBoxRight()
{
    // Fixed when the program starts, as the box's place on screen.
    static const S32 right = canvasWidth() - TimeRightGap;
    return right;
}

// Unrounded, so that the widths of the digits add up as the font has them.
F32 timeWidth(const char *text)
{
    return getStringWidth(TimeLeftHudContext, F32(TimeSize), text);
}

// The remainder keeps the sign of the value, so scores below zero need the second test: 21 % 10 is
// 1, but -11 % 10 is -1.
bool endsInOne(S32 value)
{
    return value % 10 == 1 || value % 10 == -1;
}
} // namespace

// Part seconds are cut off, so 125999 ms still shows as "02:05". Minutes have at least two digits
// and grow beyond that when needed.
std::string timeLeftText(bool unlimited, U32 remainingMs)
{
    if (unlimited) return UnlimitedText;
    const U32 seconds = remainingMs / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
    return text;
}

// The last digit of the seconds is counted as a zero, so the box does not change its width with
// every second. For 125000 ms the text measured is "2:0", and two zero widths are added, one for
// the leading zero of "02" and one for the last digit. With two or more digits of minutes only the
// last digit is missing, and one width is added.
S32 timeLeftLayoutWidth(bool unlimited, U32 remainingMs)
{
    static const F32 zeroWidth = timeWidth("0");
    static const S32 unlimitedWidth = S32(std::lround(timeWidth(UnlimitedText)));
    if (unlimited) return unlimitedWidth;
    const U32 seconds = remainingMs / 1000;
    const std::string minutes = std::to_string(seconds / 60);
    const std::string text = minutes + ":" + std::to_string(seconds % 60 / 10);
    return S32(std::lround(timeWidth(text.c_str()) + zeroWidth * (minutes.size() >= 2 ? 1 : 2)));
}

std::vector<LeaderLine> leaderLines(const std::string &leaderName, S32 leaderScore, const std::string *secondName,
                                    S32 secondScore, const std::string &localName, S32 localScore,
                                    bool localLeads)
{
    // The leader always comes first. The second line is the runner-up when the local player leads,
    // and the local player otherwise, so the local player is on the list in either case.
    std::vector<LeaderLine> lines{{leaderName, leaderScore, LeaderColor}};
    // A local player who leads without a runner-up gets a single line; this test also guards the
    // use of secondName below.
    if (localLeads && !secondName) return lines;
    const std::string &name = localLeads ? *secondName : localName;
    const S32 score = localLeads ? secondScore : localScore;
    // A tie shows in the leader's colour on both lines.
    lines.push_back({name, score, score == leaderScore ? LeaderColor : TrailerColor});
    return lines;
}

// Measuring and drawing share one path, so with draw false the caller gets the same size that a
// drawn box would have. Without a game type the size is empty.
HudSize TimeLeftRenderer::render(ClientGame &game, bool scoreboardShowing, bool draw) const
{
    auto *gameType = game.getGameType<GameType>();
    if (!gameType) return {};
    const FontContextScope font(TimeLeftHudContext);
    const S32 right = timeBoxRight(), height = canvasHeight();
    const bool unlimited = gameType->isTimeUnlimited();
    const U32 remaining = gameType->getRemainingGameTimeInMs();
    // The left edge of the time text; the short name and the winning score end 8 to the left of
    // it.
    const S32 d = right - timeLeftLayoutWidth(unlimited, remaining);

    const std::string winScore = std::to_string(gameType->getWinningScore());
    if (draw)
    {
        glColor(Cyan);
        drawStringr(d - 8, height - 33, ShortNameSize, gameType->getShortName());
        glColor(Red);
        drawStringr(d - 8, height - 20, WinScoreSize, winScore.c_str());
        glColor(Colors::white);
        if (unlimited)
            drawString(d, height - 35, TimeSize, UnlimitedText);
        else
            drawTime(d, height - 35, TimeSize, S32(remaining), "");
    }
    // The wider of the two small texts decides how far the box reaches to the left, so it is
    // measured even when nothing is drawn.
    const S32 smallWidth = std::max(getStringWidth(ShortNameSize, gameType->getShortName()),
                                    getStringWidth(WinScoreSize, winScore.c_str()));
    const S32 left = d - smallWidth - 12;
    const S32 top = height - S32(gDefaultLineWidth) - 44;
    if (draw)
    {
        glColor(0.4f);
        drawHorizLine(left, right, height - 38);
        drawVertLine(d - 4, height - 32, height - 7);
    }

    // The game type's own lines sit on the box; the scores above them.
    const S32 special = gameType->renderTimeLeftSpecial(right, top, draw);
    S32 used = height - top + special;
    if (!scoreboardShowing)
    {
        // A team game shows scores only with at least two teams; in other games one team is enough
        // for the leader lines.
        if (gameType->isTeamGame() && game.getTeamCount() > 1)
            used += renderTeamScores(game, top - special, draw);
        else if (!gameType->isTeamGame() && game.getTeamCount() >= 1)
            used += renderLeaders(game, top - special, draw);
    }
    return {right - left, used};
}

S32 TimeLeftRenderer::renderTeamScores(ClientGame &game, S32 bottom, bool draw) const
{
    auto *gameType = game.getGameType<GameType>();
    const S32 right = timeBoxRight();
    const S32 teams = game.getTeamCount();
    // The markers of all teams stand in one column to the left of the widest score, so every score
    // has to be measured before the first row is drawn.
    S32 widest = 0;
    for (S32 i = 0; i < teams; i++)
        if (auto *team = dynamic_cast<Team *>(game.getTeam(i)))
            widest = std::max(widest, getStringWidthf(TeamScoreSize, "%d", team->getScore()));

    S32 y = bottom - TeamScoreSize;
    // Runs from the last team to the first while y goes up, which leaves team 0 in the top row.
    for (S32 i = teams - 1; i >= 0; i--, y -= TeamScoreLineHeight)
    {
        auto *team = dynamic_cast<Team *>(game.getTeam(i));
        // A team that is skipped still takes its row, in step with the height returned below:
        // three teams take 3 * 33 = 99.
        if (!team || !draw) continue;
        glColor(Colors::white);
        drawStringfr(right - (endsInOne(team->getScore()) ? 5 : 0), y, TeamScoreSize, "%d", team->getScore());
        gameType->renderTeamScoreMarker(i, F32(right - widest - 18), F32(y));
    }
    return teams * TeamScoreLineHeight;
}

namespace
{
// Right to left one character at a time, so every digit keeps its width.
void drawScoreRightToLeft(S32 right, S32 y, S32 score)
{
    const std::string text = std::to_string(score);
    S32 x = right + (endsInOne(score) ? 2 : 0);
    // Each character is placed by its own measured width, starting from the right edge; a minus
    // sign is reached last and lands on the far left.
    for (auto c = text.rbegin(); c != text.rend(); ++c)
    {
        const char one[] = {*c, '\0'};
        x -= getStringWidth(LeaderSize, one);
        drawString(x, y, LeaderSize, one);
    }
}
} // namespace

S32 TimeLeftRenderer::renderLeaders(ClientGame &game, S32 bottom, bool draw) const
{
    auto *gameType = game.getGameType<GameType>();
    ClientInfo *local = game.getLocalRemoteClientInfo();
    // Must run before the getters below, which read the standing that it works out.
    gameType->updateLeadingPlayers();
    const S32 leader = gameType->getLeadingPlayer(), second = gameType->getSecondLeadingPlayer();
    // With no local player, or a leader index outside the client list, nothing is drawn and no
    // height is used.
    if (!local || leader < 0 || leader >= game.getClientCount()) return 0;

    const std::string leaderName = game.getClientInfo(leader)->getName().getString();
    // Declared out here because leaderLines gets a pointer to it; without a runner-up that pointer
    // is null and the name stays unused.
    std::string secondName;
    const bool hasSecond = second >= 0 && second < game.getClientCount();
    if (hasSecond) secondName = game.getClientInfo(second)->getName().getString();
    const std::vector<LeaderLine> lines =
        leaderLines(leaderName, gameType->getLeadingPlayerScore(), hasSecond ? &secondName : nullptr,
                    gameType->getSecondLeadingPlayerScore(), local->getName().getString(), local->getScore(),
                    game.getClientInfo(leader) == local);

    constexpr S32 LineStep = 16, ScoreGap = 8;
    // The last line rests on bottom: two lines start at bottom - 28 and bottom - 12, and the
    // height returned is 12 + 16 = 28.
    S32 y = bottom - LeaderSize - LineStep * S32(lines.size() - 1);
    for (const LeaderLine &line : lines)
    {
        if (draw)
        {
            glColor(line.color);
            const S32 scoreWidth = getStringWidthf(LeaderSize, "%d", line.score);
            drawScoreRightToLeft(timeBoxRight(), y, line.score);
            drawStringr(timeBoxRight() - scoreWidth - ScoreGap, y, LeaderSize, line.name.c_str());
        }
        y += LineStep;
    }
    return LeaderSize + LineStep * S32(lines.size() - 1);
}

// ---- level-information panel ----

std::string levelRatingText(S32 rating)
{
    if (rating == UnknownLevelRating) return "?";
    if (rating == UnratedLevel) return "Unrated";
    return (rating > 0 ? "+" : "") + std::to_string(rating);
}

// The prefix goes only to types that can also be played singly, where the name alone would not
// tell which form is running. The type with id 7 never gets it, however many teams there are.
std::string levelInfoGameTypeName(const GameType &gameType, S32 teamCount)
{
    constexpr S32 SoccerTypeId = 7;
    const bool team = gameType.canBeIndividualGame() && gameType.getGameTypeId() != SoccerTypeId && teamCount > 1;
    return (team ? "Team " : "") + gameType.getGameTypeName();
}

LevelInfoDisplayer::LevelInfoDisplayer()
{
    mDisplayTimer.clear();
}

void LevelInfoDisplayer::idle(U32 timeDelta)
{
    SlideOutWidget::idle(timeDelta);
    if (mDisplayTimer.update(timeDelta)) close();
}

// Opening a panel that is already open starts the time again without repeating the slide. A
// displayMs of 0 leaves the timer cleared, so the panel stays until close is called.
void LevelInfoDisplayer::open(U32 displayMs)
{
    if (!isActivated()) onActivated();
    mDisplayTimer.reset(displayMs, displayMs);
    if (displayMs == 0) mDisplayTimer.clear();
}

void LevelInfoDisplayer::close()
{
    // The test keeps a second close from starting the slide out again.
    if (isActivated()) onDeactivated();
    mDisplayTimer.clear();
}

namespace
{
constexpr S32 TitleY = 45; // the title row's baseline
constexpr S32 TitleSize = 30;
constexpr S32 IconSize = 15;
constexpr S32 RatingSize = 12;
constexpr S32 LineSize = 20;
const char *const RatingIcon = "\xEF\x80\x8B"; // U+F00B in the icon font
} // namespace

// Name, icon and rating are measured first, each in its own font, and centred as one row: widths
// of 200, 15 and 60 make 200 + 10 + 15 + 8 + 60 = 293, so on a canvas 800 wide the row starts at
// 253. Subtracting its own size from TitleY gives each text the same lower edge.
void LevelInfoDisplayer::renderTitle(ClientGame &game, const GameType &gameType) const
{
    const S32 width = canvasWidth();
    const char *levelName = gameType.getLevelName().getString();
    // The pointer is tested before its first character, so a null name and an empty one both get
    // the substitute.
    const std::string name = levelName && *levelName ? levelName : "Unnamed Level";
    const S32 nameWidth = getStringWidth(LevelInfoHeadlineContext, TitleSize, name.c_str());
    // A level without a database id has no ratings; the name is then centred alone.
    const bool rated = game.getLevelDatabaseId() != 0;
    const std::string rating = levelRatingText(game.getPlayerLevelRating()) + " / " +
                               levelRatingText(game.getTotalLevelRating());
    const S32 iconWidth = getStringWidth(IconContext, IconSize, RatingIcon);
    const S32 ratingWidth = getStringWidth(LevelInfoContext, RatingSize, rating.c_str());
    const S32 rowWidth = nameWidth + (rated ? 10 + iconWidth + 8 + ratingWidth : 0);
    S32 x = (width - rowWidth) / 2;

    glColor(Colors::white);
    {
        const FontContextScope font(LevelInfoHeadlineContext);
        drawString(x, TitleY - TitleSize, TitleSize, name.c_str());
    }
    if (!rated) return;
    x += nameWidth + 10;
    {
        const FontContextScope font(IconContext);
        drawString(x, TitleY - IconSize, IconSize, RatingIcon);
    }
    x += iconWidth + 8;
    glColor(Red);
    // Relies on the font context that render has pushed, the same one in which ratingWidth was
    // measured; the inner scopes have ended by now.
    drawString(x, TitleY - RatingSize, RatingSize, rating.c_str());

    // Leader lines from the two small labels to the two numbers.
    const std::string player = levelRatingText(game.getPlayerLevelRating());
    // The middle of the first number, counted from the left end of the rating text; totalX is the
    // middle of the last number, counted back from the right end.
    const S32 playerX = x + getStringWidth(RatingSize, player.c_str()) / 2;
    const S32 totalX = x + ratingWidth - getStringWidth(RatingSize, levelRatingText(game.getTotalLevelRating()).c_str()) / 2;
    constexpr S32 LabelSize = 10;
    const S32 labelsX = x + ratingWidth + 20;
    glColor(0.7f);
    drawString(labelsX, 15, LabelSize, "Your rating");
    drawString(labelsX, 27, LabelSize, "Total rating");
    drawHorizLine(playerX, labelsX - 3, 15 + LabelSize / 2);
    drawVertLine(playerX, 15 + LabelSize / 2, TitleY - RatingSize - 2);
    drawHorizLine(totalX, labelsX - 3, 27 + LabelSize / 2);
    drawVertLine(totalX, 27 + LabelSize / 2, TitleY - RatingSize - 2);
}

void LevelInfoDisplayer::renderGameTypePart(ClientGame &game, const GameType &gameType) const
{
    const S32 width = canvasWidth();
    const std::string name = levelInfoGameTypeName(gameType, game.getTeamCount());
    const std::string shortName = std::string("[") + gameType.getShortName() + "]";
    const TNL::Vector<std::string> instructions = gameType.getInstructionLines();
    // One row is kept even when there are no instructions, and lines after the second are neither
    // measured nor drawn.
    const S32 lines = std::clamp(S32(instructions.size()), 1, 2);
    const std::string winScore = std::to_string(gameType.getWinningScore());

    constexpr S32 InstructionSize = 13;
    // The frame fits the widest of its rows, with 15 to spare on each side.
    S32 widest = getStringPairWidth(LineSize, name.c_str(), shortName.c_str());
    for (S32 i = 0; i < std::min(S32(instructions.size()), 2); i++)
        widest = std::max(widest, getStringWidth(InstructionSize, instructions[i].c_str()));
    widest = std::max(widest, getStringPairWidth(LineSize, "Score to Win:", winScore.c_str()));

    const S32 frameWidth = widest + 30;
    const S32 left = width - frameWidth;
    // Drawn at its place on the right edge and moved there, so that the frame
    // keeps its right-edge form while it slides in.
    glPushMatrix();
    // The offset is negated because this part slides sideways from the right edge, while the top
    // frame uses the same offset to move up and down.
    glTranslatef(-getSlideOffset(), 0, 0);
    // The second instruction line adds 18 to the frame's height, the same step that moves the
    // winning score from 339 to 357.
    UI::SlideOutWidget::renderSlideoutWidgetFrame(left, 275, frameWidth, lines == 1 ? 105 : 123, Colors::blue);
    const S32 centre = left + frameWidth / 2;
    drawCenteredStringPair(centre, 290, LineSize, Colors::white, Cyan, name.c_str(), shortName.c_str());
    glColor(Yellow);
    for (S32 i = 0; i < std::min(S32(instructions.size()), 2); i++)
        drawCenteredString(centre, 318 + 18 * i, InstructionSize, instructions[i].c_str());
    drawCenteredStringPair(centre, lines == 1 ? 339 : 357, LineSize, Cyan, Red, "Score to Win:", winScore.c_str());
    glPopMatrix();
}

namespace
{
bool hasText(const StringTableEntry &text)
{
    const char *chars = text.getString();
    return chars && *chars;
}

// Has to agree with the rows in render: 70 holds the title, and description and credits add 28
// each, so a level with both needs 126.
S32 topFrameHeight(const GameType &gameType)
{
    return 70 + (hasText(gameType.getLevelDescription()) ? 28 : 0) +
           (hasText(gameType.getLevelCredits()) ? 28 : 0);
}
} // namespace

// Follows the panel as it slides: a height of 126 at an offset of -100 gives 26. It never falls
// below 0, and is 0 for a panel that is closed and at rest.
S32 LevelInfoDisplayer::getBottom(ClientGame &game) const
{
    auto *gameType = game.getGameType<GameType>();
    if (!gameType || (!isActivated() && !isAnimating())) return 0;
    return std::max(0, topFrameHeight(*gameType) + S32(getSlideOffset()));
}

// Returns whether anything was drawn. The font context pushed here covers both parts of the panel.
bool LevelInfoDisplayer::render(ClientGame &game) const
{
    auto *gameType = game.getGameType<GameType>();
    if (!gameType || (!isActivated() && !isAnimating())) return false;
    const S32 width = canvasWidth();
    const FontContextScope font(LevelInfoContext);

    const char *description = gameType->getLevelDescription().getString();
    const char *credits = gameType->getLevelCredits().getString();
    const bool hasDescription = hasText(gameType->getLevelDescription());
    const bool hasCredits = hasText(gameType->getLevelCredits());

    glPushMatrix();
    glTranslatef(0, getSlideOffset(), 0);
    UI::SlideOutWidget::renderSlideoutWidgetFrame(30, 0, width - 60, topFrameHeight(*gameType), Colors::blue);
    renderTitle(game, *gameType);
    if (hasDescription)
    {
        glColor(Magenta);
        drawCenteredString(55, LineSize, description);
    }
    if (hasCredits)
        drawCenteredStringPair(hasDescription ? 83 : 55, LineSize, Cyan, Red, "Designed By:", credits);
    // The downward shift must end here, because the game-type part applies its own sideways shift.
    glPopMatrix();

    renderGameTypePart(game, *gameType);
    return true;
}

} // namespace Vyn
