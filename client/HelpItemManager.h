// The in-game help items: short texts in the middle of the play screen (a
// welcome, how to fly, what the HUD shows, what a nearby object is, what the
// game type is about), one table row each. The manager decides which item
// shows and when, keeps each for 7 s before it slides away, remembers in the
// "HelpItemsAlreadySeenList" setting which items were seen (never shown
// again until reset), and lists the object kinds the shown items talk about
// so the play screen can mark them.
//
// Requests of priority 0 to 2 wait in a queue and come out one at a time
// between pauses; 3 and 4 show at once when the manager is quiet and are
// otherwise dropped; 5 shows at once. Time comes only from idle's deltas.
// The play screen owns one manager. Main thread only.
#pragma once

#include "client/ui/AToBScroller.h"
#include "core/Timer.h"

#include <array>
#include <vector>

namespace Vyn
{
class ClientGame;
class Game;
class GameSettings;
} // namespace Vyn

namespace Vyn::UI
{

constexpr U32 HelpItemCount = 54;
constexpr U32 HelpItemMaxLines = 9;
constexpr U8 HelpItemNoObject = 37;
constexpr U8 HelpItemAllConditions = 0xFF;

constexpr U32 HelpStartDelayMs = 4000;
constexpr U32 HelpQueuePauseMs = 15000;
constexpr U32 HelpQuietPeriodMs = 10000;
constexpr U32 HelpItemShownMs = 7000;
constexpr U32 HelpFadeMsPerLine = 120;
constexpr U32 HelpFadeExtraMs = 75;
// Queued items wait while the game has no more than this many seconds left.
constexpr S32 HelpMinSecondsLeft = 20;

// Item numbers other parts of the client ask for by name.
constexpr U32 WelcomeHelpItem = 0;
constexpr U32 KeyboardMoveHelpItem = 1;
constexpr U32 JoystickMoveHelpItem = 2;
constexpr U32 LoadoutIndicatorHelpItem = 3;
constexpr U32 GameInfoHelpItem = 9;
constexpr U32 EnergyHelpItem = 10;
constexpr U32 AddBotsHelpItem = 12;
constexpr U32 ScoreboardHelpItem = 14;
constexpr U32 HelpKeyHelpItem = 16;
constexpr U32 LoadoutUpdatedHelpItem = 37;

// What a help item's team filter asks of the object's team against the
// local ship's (-1 neutral, -2 hostile).
enum HelpTeamFilter : S32
{
    HelpAnyTeam = 0,
    HelpFriendly = 1,
    HelpFriendlyOrNeutral = 2,
    HelpEnemy = 3,
    HelpHostile = 4,
    HelpEnemyOrHostile = 5,
    HelpEnemyHostileOrNeutral = 6,
    HelpNeutral = 7,
};

enum HelpItemPriority : S32
{
    HelpPacedHigh = 0,    // tutorial steps, high queue
    HelpGameTypeIntro = 1, // high queue; dropped while tutorials wait
    HelpPacedLow = 2,     // low queue
    HelpObjectInfo = 3,   // at once when quiet, else dropped
    HelpAlert = 4,        // same
    HelpAlways = 5,       // at once
};

struct HelpItemRow
{
    U8 objectType;     // the ObjType number the item explains
    bool tiedToObject; // when clear the item counts as tied to no object
    bool highlight;    // whether it brightens the objective arrows
    S32 teamFilter;
    S32 priority;
    const char *lines[HelpItemMaxLines]; // ends at the first null
};

extern const HelpItemRow HelpItemTable[HelpItemCount];

bool helpTeamFilterAccepts(S32 filter, S32 objectTeam, S32 shipTeam);
U32 helpItemLineCount(U32 item);

// An object kind the play screen marks while an item about it is shown.
struct HelpItemHighlight
{
    U8 objectType;
    S32 teamFilter;
};

class HelpItemManager : public AToBScroller
{
  public:
    explicit HelpItemManager(GameSettings *settings);

    // The start delay begins again; queues, shown items and marks are emptied.
    void reset();

    void addInlineHelpItem(U32 item, bool fromQueue = false);
    // The first item about that object kind whose filter takes the teams.
    void addInlineHelpItemForObject(U8 objectType, S32 objectTeam, S32 shipTeam);
    // Marks conditions of a queued item met; with all of them met it leaves
    // its queue. markSeen records it as seen (saved with the next shown item).
    void removeInlineHelpItem(U32 item, bool markSeen, U8 conditions = HelpItemAllConditions);

    using AToBScroller::idle;
    // The game gives the robot count and the time left.
    void idle(U32 timeDelta, const Game &game);
    // Items from y downward, at that opacity.
    void render(ClientGame &game, S32 y, F32 alpha) const;

    void setShowingInGameHelp(bool on);
    bool isShowingInGameHelp() const { return mEnabled; }
    // Every item counts as unseen again, and the setting says so.
    void resetInGameHelpMessages();

    const std::vector<HelpItemHighlight> &getHighlightList() const { return mHighlights; }
    F32 getObjectiveArrowHighlightAlpha() const;
    // HelpItemNoObject for an item tied to no object.
    static U8 getAssociatedObjectType(U32 item);

    // ---- state, for the play screen's tests ----
    std::vector<U32> getDisplayedItems() const;
    bool isSeen(U32 item) const { return item < HelpItemCount && mSeen[item]; }
    bool isQueued(U32 item) const;

  private:
    struct QueueEntry
    {
        U32 item;
        U8 conditions;
    };
    struct DisplayedItem
    {
        U32 item;
        Timer timer;
        bool fading;
    };

    void queueItem(U32 item);
    void showItem(U32 item);
    void takeNextQueuedItem(const Game &game);
    bool takeFrom(std::vector<QueueEntry> &queue, bool robotsPlaying);
    void saveSeenList();
    void rebuildHighlights();
    S32 renderItem(const DisplayedItem &shown, S32 y, S32 canvasWidth) const;
    void renderCallouts(ClientGame &game, U32 item, S32 y, S32 textWidth) const;

    GameSettings *mSettings;
    std::vector<DisplayedItem> mDisplayed;
    std::vector<QueueEntry> mHighQueue;
    std::vector<QueueEntry> mLowQueue;
    std::vector<HelpItemHighlight> mHighlights;
    std::array<bool, HelpItemCount> mSeen{};
    bool mEnabled = false;
    Timer mStartDelay = Timer(HelpStartDelayMs);
    Timer mQueuePause = Timer(HelpQueuePauseMs);
    Timer mQuietPeriod = Timer(HelpQuietPeriodMs);
};

} // namespace Vyn::UI
