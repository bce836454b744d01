/*
 * Takes requests for help items, decides when each may appear, ages the ones on screen and draws
 * them. A request either waits in one of two queues, shows at once or is dropped; idle later feeds
 * waiting items back through the same entry point, so the checks for seen and quiet apply to both
 * routes. Showing an item marks it seen, stores the seen list, starts the quiet period and
 * rebuilds the highlights. idle must be called regularly, since it alone runs the timers down,
 * while render only reads the state.
 */
#include "client/HelpItemManager.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/LoadoutHelper.h"
#include "client/ui/SymbolParse.h"
#include "client/ui/SymbolString.h"
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "core/ScreenInfo.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/ScissorsManager.h"
#include "media/VideoSystem.h"

#include <algorithm>

namespace Vyn::UI
{

namespace
{
// The key under which the seen flags are stored. With another name the stored flags would not be
// found, and items already seen would appear again.
const char *const SeenListSetting = "HelpItemsAlreadySeenList";
const Color HelpTextColor(0.0f, 1.0f, 0.0f);
constexpr S32 LineGap = 24;
constexpr S32 TextSize = 18;
constexpr S32 ItemPadding = 15;
// The fading band starts this far above an item's first baseline.
constexpr S32 ClipAboveBaseline = 18;
constexpr S32 CalloutMargin = 10;
constexpr S32 BracketArm = 15;
// The loadout strip's bracket.
constexpr S32 LoadoutBracketY = 42;
constexpr S32 LoadoutBracketLeft = 5;
constexpr S32 LoadoutLineGap = 25;
// The game information box's bracket.
constexpr S32 GameInfoBracketGap = 17;
constexpr S32 GameInfoRightInset = 2;
constexpr S32 GameInfoLeftGap = 12;
// The energy gauge's bracket.
constexpr S32 EnergyBracketFromBottom = 49;
constexpr S32 EnergyBracketLeft = 10;
constexpr S32 EnergyBracketRight = 220;
// The middle of the energy bracket, (10 + 220) / 2, so it has to change together with the two
// ends.
constexpr S32 EnergyLineX = 115;

// Neutral and hostile have negative numbers and so are not enemies here. Filters that want them
// test for them separately.
bool isEnemy(S32 objectTeam, S32 shipTeam)
{
    return objectTeam >= 0 && objectTeam != shipTeam;
}

S32 itemHeight(U32 item)
{
    // Both the clipping band and the distance to the next item use this height. Three lines give
    // 24 * 3 + 15 = 87.
    return LineGap * S32(helpItemLineCount(item)) + ItemPadding;
}

// A bracket along x from t to b whose arms point dir (1 right, -1 left).
void drawSideBracket(F32 x, F32 t, F32 b, F32 dir)
{
    drawVertLine(x, t, b);
    drawHorizLine(x, x + dir * BracketArm, t);
    drawHorizLine(x, x + dir * BracketArm, b);
}

// A bracket along y from x1 to x2 whose arms point dir (1 down, -1 up).
void drawFlatBracket(F32 y, F32 x1, F32 x2, F32 dir)
{
    drawHorizLine(x1, x2, y);
    drawVertLine(x1, y, y + dir * BracketArm);
    drawVertLine(x2, y, y + dir * BracketArm);
}
} // namespace

// Decides whether an item's filter takes an object's team, seen from the ship's team. Enemy,
// hostile and neutral are kept apart and the wider filters join them: for a ship on team 0, team 1
// passes HelpEnemy, while a hostile object needs HelpHostile or one of the combined filters. An
// unknown filter takes nothing.
bool helpTeamFilterAccepts(S32 filter, S32 objectTeam, S32 shipTeam)
{
    const bool neutral = objectTeam == NeutralTeamIndex, hostile = objectTeam == HostileTeamIndex;
    switch (filter)
    {
    case HelpAnyTeam:
        return true;
    case HelpFriendly:
        return objectTeam == shipTeam;
    case HelpFriendlyOrNeutral:
        return objectTeam == shipTeam || neutral;
    case HelpEnemy:
        return isEnemy(objectTeam, shipTeam);
    case HelpHostile:
        return hostile;
    case HelpEnemyOrHostile:
        return isEnemy(objectTeam, shipTeam) || hostile;
    case HelpEnemyHostileOrNeutral:
        return isEnemy(objectTeam, shipTeam) || hostile || neutral;
    case HelpNeutral:
        return neutral;
    default:
        return false;
    }
}

U32 helpItemLineCount(U32 item)
{
    if (item >= HelpItemCount) return 0;
    // The limit is tested before the entry is read, so a row that uses all nine lines, with no
    // null at its end, is not read past.
    U32 count = 0;
    while (count < HelpItemMaxLines && HelpItemTable[item].lines[count]) count++;
    return count;
}

HelpItemManager::HelpItemManager(GameSettings *settings) : mSettings(settings)
{
    mEnabled = settings->isShowingInGameHelp();
    // The member timers start out with their full periods. reset clears the pause and the quiet
    // period, so that at first only the start delay holds items back.
    reset();
    bool seen[HelpItemCount];
    // The flags pass through a plain array, which is what the reading function fills.
    readYesNoFlags(settings->getIniSettings().settings.getStrVal(SeenListSetting), seen, S32(HelpItemCount));
    std::copy(std::begin(seen), std::end(seen), mSeen.begin());
    // The praise for a changed loadout counts as seen exactly when the hint
    // that leads to it has been.
    mSeen[LoadoutUpdatedHelpItem] = mSeen[LoadoutChangedZoneHelpItem];
}

// Forgets what is waiting and showing but leaves the seen flags and the on/off switch alone. With
// the pause and the quiet period cleared, the first queued item can come out as soon as the 4 s
// start delay is over.
void HelpItemManager::reset()
{
    mStartDelay.reset(HelpStartDelayMs);
    mQueuePause.clear();
    mQuietPeriod.clear();
    mHighQueue.clear();
    mLowQueue.clear();
    mDisplayed.clear();
    mHighlights.clear();
}

void HelpItemManager::addInlineHelpItem(U32 item, bool fromQueue)
{
    // The seen check also covers items coming out of a queue, so one that was queued twice, or
    // marked seen while it waited, is discarded here.
    if (!mEnabled || item >= HelpItemCount || mSeen[item]) return;
    const S32 priority = HelpItemTable[item].priority;
    if (!fromQueue && priority <= HelpPacedLow)
    {
        if (priority == HelpGameTypeIntro)
        {
            // A newer game's introduction replaces an older one still waiting.
            while (!mHighQueue.empty() && HelpItemTable[mHighQueue.front().item].priority == HelpGameTypeIntro)
                mHighQueue.erase(mHighQueue.begin());
            // The high queue holds only tutorial steps and introductions, so whatever is at its
            // front now is a tutorial step, and the new introduction gives way to it.
            if (!mHighQueue.empty()) return;
        }
        queueItem(item);
        return;
    }
    // A dropped item is not marked seen, so a later request can still show it. For example, an
    // object hint asked for 5 s after another item appeared falls into the 10 s quiet period and
    // is lost this time. Queued items skip the test of the high queue, since otherwise the items
    // behind them would block them.
    if (priority != HelpAlways &&
        (mQuietPeriod.getCurrent() > 0 || mStartDelay.getCurrent() > 0 || (!fromQueue && !mHighQueue.empty())))
        return;
    showItem(item);
}

void HelpItemManager::queueItem(U32 item)
{
    // Priorities 0 and 1 share the high queue. The entry starts with no conditions met, and
    // removeInlineHelpItem adds them bit by bit.
    const S32 priority = HelpItemTable[item].priority;
    (priority <= HelpGameTypeIntro ? mHighQueue : mLowQueue).push_back({item, 0});
}

void HelpItemManager::showItem(U32 item)
{
    mDisplayed.push_back({item, Timer(HelpItemShownMs), false});
    // Marked as soon as it appears and not when it leaves, so a repeated request cannot put it on
    // screen twice.
    mSeen[item] = true;
    saveSeenList();
    // Longer than an item's whole stay: 7000 ms plus at most 120 * 9 + 75 = 1155 ms of fading. At
    // ordinary frame times an item that respects the quiet period therefore finds the screen
    // empty.
    mQuietPeriod.reset(HelpQuietPeriodMs);
    rebuildHighlights();
}

void HelpItemManager::addInlineHelpItemForObject(U8 objectType, S32 objectTeam, S32 shipTeam)
{
    if (!mEnabled) return;
    for (U32 item = 0; item < HelpItemCount; item++)
        if (getAssociatedObjectType(item) == objectType &&
            helpTeamFilterAccepts(HelpItemTable[item].teamFilter, objectTeam, shipTeam))
        {
            // Only the first matching row in table order is asked for. The search ends there even
            // if that item was already seen or is dropped, so the order of the rows matters.
            addInlineHelpItem(item, false);
            return;
        }
}

void HelpItemManager::removeInlineHelpItem(U32 item, bool markSeen, U8 conditions)
{
    if (item >= HelpItemCount) return;
    const S32 priority = HelpItemTable[item].priority;
    if (priority == HelpPacedHigh || priority == HelpPacedLow)
    {
        std::vector<QueueEntry> &queue = priority == HelpPacedHigh ? mHighQueue : mLowQueue;
        auto entry = std::find_if(queue.begin(), queue.end(), [&](const QueueEntry &e) { return e.item == item; });
        if (entry != queue.end())
        {
            // Conditions add up over several calls: 0x0F and later 0xF0 make 0xFF, and the item
            // leaves the queue. The default argument holds all bits and removes it in one call.
            entry->conditions |= conditions;
            if (entry->conditions == HelpItemAllConditions) queue.erase(entry);
        }
    }
    // Done even if the item is not queued, and for every priority. An entry still waiting for
    // conditions stays in its queue but will be discarded when its turn comes.
    if (markSeen) mSeen[item] = true;
}

void HelpItemManager::idle(U32 timeDelta, const Game &game)
{
    if (!mEnabled) return;
    // During the start delay nothing else ages, including an item already on screen, and the delta
    // that ends the delay is not passed on to the other timers.
    if (mStartDelay.getCurrent() > 0)
    {
        mStartDelay.update(timeDelta);
        return;
    }
    mQuietPeriod.update(timeDelta);
    mQueuePause.update(timeDelta);
    if (mQuietPeriod.getCurrent() == 0 && mQueuePause.getCurrent() == 0)
    {
        // A game without a time limit never runs short of time.
        const auto *gameType = dynamic_cast<const GameType *>(game.getGameType());
        // Only the queues are held back near the end of a game. Items already showing go on ageing
        // below.
        if ((gameType && gameType->isTimeUnlimited()) || game.getRemainingGameTime() > HelpMinSecondsLeft)
            takeNextQueuedItem(game);
    }
    for (size_t i = 0; i < mDisplayed.size();)
    {
        DisplayedItem &shown = mDisplayed[i];
        // Each item's timer runs out twice, first at the end of its full display and then at the
        // end of its fade.
        if (!shown.timer.update(timeDelta))
        {
            i++;
            continue;
        }
        if (shown.fading)
        {
            // The index stays put, because the next item moves into this place. The reference is
            // no longer valid after the erase, so the loop must go on at once.
            mDisplayed.erase(mDisplayed.begin() + std::ptrdiff_t(i));
            rebuildHighlights();
            continue;
        }
        shown.fading = true;
        // More lines take longer to slide away: three lines need 120 * 3 + 75 = 435 ms.
        shown.timer.reset(HelpFadeMsPerLine * helpItemLineCount(shown.item) + HelpFadeExtraMs);
        i++;
    }
}

void HelpItemManager::takeNextQueuedItem(const Game &game)
{
    const bool robotsPlaying = game.getBotCount() > 0;
    // The low queue gets a turn only if the high queue had nothing to give.
    if (!takeFrom(mHighQueue, robotsPlaying)) takeFrom(mLowQueue, robotsPlaying);
    // The pause starts even if both queues were empty, so the next look comes 15 s later.
    mQueuePause.reset(HelpQueuePauseMs);
}

bool HelpItemManager::takeFrom(std::vector<QueueEntry> &queue, bool robotsPlaying)
{
    for (auto entry = queue.begin(); entry != queue.end(); ++entry)
    {
        // Suggesting robots while robots play makes no sense; it waits.
        if (robotsPlaying && entry->item == AddBotsHelpItem) continue;
        // Copied first, because erasing makes the entry invalid.
        const U32 item = entry->item;
        queue.erase(entry);
        addInlineHelpItem(item, true);
        return true;
    }
    return false;
}

void HelpItemManager::saveSeenList()
{
    bool seen[HelpItemCount];
    std::copy(mSeen.begin(), mSeen.end(), std::begin(seen));
    mSettings->getIniSettings().settings.setVal<std::string>(SeenListSetting,
                                                             writeYesNoFlags(seen, S32(HelpItemCount)));
}

void HelpItemManager::rebuildHighlights()
{
    // Built anew from the shown items, so an object kind that two items talk about keeps its mark
    // until both are gone. Fading items still count.
    mHighlights.clear();
    for (const DisplayedItem &shown : mDisplayed)
        if (HelpItemTable[shown.item].tiedToObject)
            mHighlights.push_back({HelpItemTable[shown.item].objectType, HelpItemTable[shown.item].teamFilter});
}

void HelpItemManager::setShowingInGameHelp(bool on)
{
    mEnabled = on;
    // Queues and shown items are kept but stand still, since idle and render return at once while
    // help is off.
    if (!on) mHighlights.clear();
}

void HelpItemManager::resetInGameHelpMessages()
{
    mSeen.fill(false);
    saveSeenList();
}

F32 HelpItemManager::getObjectiveArrowHighlightAlpha() const
{
    if (!mEnabled) return 0;
    F32 alpha = 0;
    // The strongest item decides: 1 while one is fully shown, then falling with its fade. Taking
    // the maximum keeps a fading item from dimming the arrows while another is still up.
    for (const DisplayedItem &shown : mDisplayed)
        if (HelpItemTable[shown.item].highlight)
            alpha = std::max(alpha, shown.fading ? shown.timer.getFraction() : 1.0f);
    return alpha;
}

U8 HelpItemManager::getAssociatedObjectType(U32 item)
{
    if (item >= HelpItemCount || !HelpItemTable[item].tiedToObject) return HelpItemNoObject;
    return HelpItemTable[item].objectType;
}

std::vector<U32> HelpItemManager::getDisplayedItems() const
{
    std::vector<U32> items;
    for (const DisplayedItem &shown : mDisplayed)
        items.push_back(shown.item);
    return items;
}

bool HelpItemManager::isQueued(U32 item) const
{
    auto has = [item](const std::vector<QueueEntry> &queue) {
        return std::any_of(queue.begin(), queue.end(), [item](const QueueEntry &e) { return e.item == item; });
    };
    return has(mHighQueue) || has(mLowQueue);
}

// ---- drawing ----

void HelpItemManager::render(ClientGame &game, S32 y, F32 alpha) const
{
    if (!mEnabled || mDisplayed.empty() || alpha <= 0) return;
    const S32 canvasWidth = VideoSystem::getScreenInfo().getGameCanvasWidth();
    // Must be matched by the pop at the end, which is why the early return comes before it.
    FontManager::pushFontContext(HelpItemContext);
    glColor(HelpTextColor, alpha);
    for (const DisplayedItem &shown : mDisplayed)
    {
        const S32 height = itemHeight(shown.item);
        const F32 slide = shown.fading ? 1 - shown.timer.getFraction() : 0;
        ScissorsManager scissors;
        // Clipping is on only while fading. The band stays in place as the text moves up, so the
        // lines disappear at its upper edge.
        scissors.enable(shown.fading, game.getSettings()->getIniSettings().displayMode, 0,
                        F32(y - ClipAboveBaseline), F32(canvasWidth), F32(height));
        const S32 drawY = y - S32(slide * F32(height));
        const S32 textWidth = renderItem(shown, drawY, canvasWidth);
        // Drawn inside the same clipping and at the shifted height, so the pointers move away
        // together with their text.
        renderCallouts(game, shown.item, drawY, textWidth);
        scissors.disable();
        // The next item moves up as this one leaves. With a height of 87, halfway through the
        // fade, the text is 43 higher and the next item starts at y + 44, directly below it. Both
        // places must round the same way, or a gap would flicker.
        y += height - S32(slide * F32(height));
    }
    FontManager::popFontContext();
}

// Draws the lines centred; the widest line's width.
S32 HelpItemManager::renderItem(const DisplayedItem &shown, S32 y, S32 canvasWidth) const
{
    const InputCodeManager *codes = &mSettings->getInputCodeManager();
    S32 widest = 0;
    const U32 lines = helpItemLineCount(shown.item);
    for (U32 i = 0; i < lines; i++)
    {
        SymbolList symbols;
        // No colour of their own: the text takes the screen's opacity.
        symbolParse(codes, HelpItemTable[shown.item].lines[i], symbols, HelpItemContext, TextSize, nullptr);
        const SymbolString line(symbols, AlignmentCenter);
        // The widest line is returned so that the callout brackets can stand just outside the
        // text.
        widest = std::max(widest, line.getWidth());
        line.render(F32(canvasWidth) / 2, F32(y + LineGap * S32(i)), AlignmentCenter, -1);
    }
    return widest;
}

void HelpItemManager::renderCallouts(ClientGame &game, U32 item, S32 y, S32 textWidth) const
{
    if (item != LoadoutIndicatorHelpItem && item != GameInfoHelpItem && item != EnergyHelpItem) return;
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    // On a canvas 800 wide with text 400 wide, the text starts at 200 and the bracket stands at
    // 190.
    const F32 left = (width - F32(textWidth)) / 2 - CalloutMargin;
    const F32 top = F32(y - LineGap);
    const F32 bottom = F32(y + LineGap * S32(helpItemLineCount(item)) - 14);
    const F32 middle = (top + bottom) / 2;
    GameUserInterface *play = game.getGameUserInterface();
    if (item == LoadoutIndicatorHelpItem)
    {
        const F32 stripWidth = F32(play->getLoadoutIndicator().getWidth());
        drawSideBracket(left, top, bottom, 1);
        drawFlatBracket(LoadoutBracketY, LoadoutBracketLeft, stripWidth + BracketArm, -1);
        // The second value is the middle of the strip's bracket, (5 + stripWidth + 15) / 2. The
        // line moves further right if the text's bracket allows it, to 15 left of that bracket.
        const F32 x = std::max(left + CalloutMargin - LoadoutLineGap, stripWidth / 2 + CalloutMargin);
        drawHorizLine(x, left, middle);
        drawVertLine(x, middle, F32(LoadoutBracketY));
    }
    else if (item == GameInfoHelpItem)
    {
        const HudSize box = play->getTimeLeftSize();
        // The text is centred, so its right bracket is the mirror image of the left one.
        const F32 right = width - left;
        const F32 bracketY = height - F32(box.height + GameInfoBracketGap);
        const F32 x2 = width - F32(box.width) - GameInfoLeftGap;
        drawSideBracket(right, top, bottom, -1);
        drawFlatBracket(bracketY, width - GameInfoRightInset, x2, 1);
        // The middle of the bracket over the box. At a width of 800 and a box of 100 the bracket
        // runs from 688 to 798 and the line meets it at 743.
        const F32 foot = (width + x2 - GameInfoRightInset) / 2;
        drawHorizLine(right, foot, middle);
        drawVertLine(foot, middle, bracketY);
    }
    else
    {
        const F32 bracketY = height - EnergyBracketFromBottom;
        drawSideBracket(left, top, bottom, 1);
        drawFlatBracket(bracketY, EnergyBracketLeft, EnergyBracketRight, 1);
        drawHorizLine(F32(EnergyLineX), left, middle);
        drawVertLine(F32(EnergyLineX), middle, bracketY);
    }
}

} // namespace Vyn::UI
