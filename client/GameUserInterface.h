// The play screen: keys, mouse and sticks become the move of every frame;
// the normal view (stars, walls, objects, sparks), the message area, the
// three chat areas (one shown by the chat display mode), the announcement
// line, the loaded-level list of a hosting client, and the state the
// server's events set (level loading, shutdown notice). Every text handed in
// is finished text and is shown as plain text. Main thread only.
#pragma once

#include "client/ChatMessageDisplayer.h"
#include "client/HelpItemManager.h"
#include "client/HelperManager.h"
#include "client/HudPanels.h"
#include "client/LoadoutIndicator.h"
#include "client/Scoreboard.h"
#include "client/VoiceRecorder.h"
#include "client/ui/UserInterface.h"
#include "core/GridDatabase.h"
#include "core/Rect.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/Move.h"
#include "media/InputTargets.h"
#include "media/render/FxManager.h"

#include <array>

namespace Vyn
{

class DatabaseObject;
class Ship;

constexpr U32 AnnouncementMs = 15000;
constexpr U32 LevelInfoDisplayMs = 6000;
constexpr size_t ChatModeCount = 3;
constexpr S32 MessageAreaAnchorY = 41;
// The message area's gap below the level-information panel while it is out.
constexpr S32 MessagesBelowLevelInfo = 10;
constexpr S32 ChatAreaAnchorY = 500;
constexpr S32 AnnouncementTextSize = 16;
constexpr F32 AnnouncementLineWidth = 4;
constexpr size_t MaxErrorLineLength = 255;
constexpr U32 DoubleTapMs = 200;
constexpr U32 CommanderMapZoomMs = 350;
constexpr size_t StarCount = 256;
// The aiming stick fires beyond the outer threshold and only aims between
// the two.
constexpr F32 StickAimThreshold = 0.25f;
constexpr F32 StickFireThreshold = 0.66f;
constexpr U32 LevelLoadFadeMs = 1000;
constexpr U32 JoystickNoticeMs = 3000;
// Help highlights stand this far outside the outline of what they mark.
constexpr F32 HelpHighlightOffset = 14;
// Robot event stepping: Alt+] one round, Ctrl+] ten.
constexpr S32 RobotSingleSteps = 1;
constexpr S32 RobotManySteps = 10;
// In-game help items the play keys mark as seen.
constexpr U32 ModuleHelpItem = 4;
constexpr U32 CommanderMapHelpItem = 5;
constexpr U32 WeaponHelpItem = 6;
constexpr U32 LevelInfoHelpItem = 8;
constexpr U32 CloakHelpItem = 13;
constexpr U32 TurboHelpItem = 15;
constexpr U32 ChatHelpItem = 38;
constexpr U32 RatingHelpItem = 40;

// The move turned from screen directions into directions relative to its aim.
Move relativeMove(const Move &move);
constexpr U32 ViewShrinkDelayMs = 500;
constexpr F32 ViewShrinkUnitsPerMs = 2;

// One step of the commander map's view rectangle towards the world's
// extents: a side moving outwards jumps at once and restarts the delay; a
// side moving inwards waits out the delay, then closes at 2 units per ms.
void approachViewExtents(Rect &view, const Rect &target, Timer &shrinkDelay, U32 timeDelta, bool levelLoading);

// The lines of the respawn box for the wait left (0: none runs).
std::array<std::string, 5> respawnLines(U32 waitLeftMs);

// Movement and aim from the eight stick deflections.
void applyStickValues(Move &move, const StickValues &sticks);

// Which teams a help highlight marks, by the team of the local ship
// (NoShipTeam without one).
enum HighlightTeamRule : S32
{
    HighlightAnyTeam = 0,
    HighlightOwnTeam = 1,
    HighlightOwnOrNeutral = 2,
    HighlightEnemy = 3,
    HighlightHostile = 4,
    HighlightNeutral = 7,
};
constexpr S32 NoShipTeam = -3;
bool highlightTeamMatches(S32 rule, S32 objectTeam, S32 shipTeam);

// Which object types the commander map draws: projectiles only for a ship
// with the Sensor module.
GridDatabase::TestFunc commanderMapTypes(bool hasSensor);

// The error line of a load key whose preset is undefined.
std::string undefinedPresetMessage(S32 index);

enum ShutdownState
{
    ShutdownNone = 0,
    ShutdownInitiated = 1,
    ShutdownCanceled = 2,
};

class GameUserInterface : public UserInterface
{
  public:
    explicit GameUserInterface(UIClientGame *game);

    void onActivate() override;
    void onReactivate() override;
    void idle(U32 timeDelta) override;
    void render() override;

    // ---- input ----
    bool onKeyDown(InputCode code) override;
    void onKeyUp(InputCode code) override;
    void onTextInput(char ch) override;
    void onMouseMoved() override;
    void onMouseDragged() override { onMouseMoved(); }

    void activateModule(S32 slot);
    // The module key came up: the slot's module is no longer in use.
    void releaseModule(S32 slot);
    void toggleCommanderMap();
    bool isShowingCommanderMap() const { return mCommanderMap || mCommanderMapTimer.getCurrent() > 0; }
    // 0 normal view, 1 the whole map.
    F32 getCommanderZoomFraction() const;
    void selectWeapon(U32 index);
    void dropItem();
    void toggleLevelRating();
    void loadLoadoutPreset(S32 index);
    void saveLoadoutPreset(S32 index, const LoadoutTracker &loadout);
    void showLevelInfo();
    void hideLevelInfo();
    bool isLevelInfoShownByKey() const { return mLevelInfoShownByKey; }
    // Starts the "Input mode changed to" alert for that long (0: none).
    void setInputModeChangeAlert(U32 ms) { mInputModeAlertTimer.reset(ms); }
    void cycleChatDisplayMode() { mChatMode = (mChatMode + 1) % ChatModeCount; }
    size_t getChatDisplayMode() const { return mChatMode; }
    ShutdownState getShutdownState() const { return mShutdownState; }

    // ---- messages ----
    void displayMessage(const Color &color, const std::string &text);
    void displayErrorMessage(const std::string &text);
    void displaySuccessMessage(const std::string &text);
    // Into every chat list.
    void displayChatMessage(const Color &color, const std::string &text);
    void setAnnouncement(const std::string &text);
    const std::string &getAnnouncement() const { return mAnnouncement; }
    void setChatDisplayMode(S32 mode) { mChatMode = size_t(mode) % ChatModeCount; }

    // ---- state set by events ----
    // The sparks go, the level-information panel opens and the loadout
    // menu learns whether the level allows the Engineer.
    void onLevelStarting(bool engineerEnabled);
    void onSyncMessagesComplete(const Rect &worldExtents);
    void resetViewExtents() { mViewExtents = Rect(); }
    bool isLevelLoading() const { return mLevelLoading; }
    const Rect &getViewExtents() const { return mViewExtents; }
    void onShutdownInitiated(TNL::U16 seconds, const std::string &name, const std::string &reason,
                             bool originator);
    void onShutdownCancelled() { mShutdownState = ShutdownCanceled; }
    bool isShutdownPending() const
    {
        return mShutdownTimer.getCurrent() > 0 && mShutdownState == ShutdownInitiated;
    }
    const std::string &getShutdownReason() const { return mShutdownReason; }
    void resetCommanderZoom()
    {
        mCommanderMap = false;
        mCommanderMapTimer.clear();
    }
    // The scoreboard key is held.
    bool isShowingScoreboard() const { return mScoreboardKeyHeld; }
    // Ships show their coordinates (the chat command flips it).
    bool isShowingCoordinates() const { return mShowCoordinates; }
    void toggleShowingCoordinates() { mShowCoordinates = !mShowCoordinates; }
    // The debugging views a test server allows (the chat commands flip them).
    bool isShowingZones() const { return mShowZones; }
    void toggleShowingZones() { mShowZones = !mShowZones; }
    bool isShowingIds() const { return mShowIds; }
    void toggleShowingIds() { mShowIds = !mShowIds; }
    bool isShowingPaths() const { return mShowPaths; }
    void toggleShowingPaths() { mShowPaths = !mShowPaths; }
    HelperManager &getHelperManager() { return mHelperManager; }
    LoadoutIndicator &getLoadoutIndicator() { return mLoadoutIndicator; }
    UI::HelpItemManager &getHelpItemManager() { return mHelpItemManager; }

    // The game type's overlay calls it: transfer bar, input-mode alert,
    // scoreboard, time box, robot stepping status.
    void renderBasicInterfaceOverlay();

    // The move built from input this frame; its duration is the caller's.
    Move getCurrentMove();
    void setCurrentMove(const Move &move) { mCurrentMove = move; }
    // Where a level point is drawn on a canvas of that size; (0, 0) without a ship.
    Point worldToCanvas(const Point &p, S32 width, S32 height) const;
    // The aim angle, as the last mouse movement set it.
    F32 getAimAngle() const { return mCurrentMove.angle; }

    // The sparks, debris, rising text and teleport effects of the level.
    FxManager &getFxManager() { return mFx; }
    void clearSparks() { mFx.clearSparks(); }

    // ---- heads-up display ----
    VoiceRecorder &getVoiceRecorder() { return mVoiceRecorder; }
    FpsRenderer &getFpsRenderer() { return mFpsRenderer; }
    LevelInfoDisplayer &getLevelInfoDisplayer() { return mLevelInfo; }
    // The size of the time-left box, for items that must avoid it.
    HudSize getTimeLeftSize() const;

    ChatMessageDisplayer &getMessageArea() { return mMessages; }
    ChatMessageDisplayer &getChatArea(size_t mode) { return mChats[mode]; }
    LoadedLevelList &getLoadedLevelList() { return mLoadedLevels; }

  private:
    void clearModuleFlags();
    bool processPlayModeKey(InputCode code);
    // TeamChat, GlobalChat and Command open the chat entry.
    bool processChatKey(InputCode code);
    bool processRobotSteppingKey(InputCode code);
    bool processLoadoutPresetKey(InputCode code);
    // The last rows of the key table, after the named keys.
    bool processOtherPlayKey(InputCode code);
    // In joystick mode a movement key starts the joystick notice.
    void noteJoystickModeKey(InputCode code);
    // The Engineer module's key opens the engineer menu or says what is missing.
    bool checkEngineerKey(S32 slot);
    // The loadout strip shows the module's uses on or off.
    void showModuleInUse(S32 module, bool primary, bool secondary);
    void onEscape();
    void renderNormal();
    void renderCommander();
    // Half the size and the centre of what the commander map shows now.
    void getCommanderView(Point &halfSize, Point &centre) const;
    void renderConnecting() const;
    void renderWorldIds(const Vector<DatabaseObject *> &list) const;
    // The debugging views of a server hosted in this process: with the
    // zones shown, its navigation zones (all, or those meeting the
    // rectangle) below the objects of each layer; with the robot paths
    // shown, its robots' flight plans above them.
    void findNavZones(Vector<DatabaseObject *> &zones, const Rect *visible) const;
    void renderNavZones(const Vector<DatabaseObject *> &zones, S32 layer) const;
    void renderRobotPaths(S32 layer) const;
    void renderHelpHighlights(const Vector<DatabaseObject *> &list, const Ship *ship) const;
    // The starting queue of help items, after a reset.
    void queueStartingHelpItems();
    // Help items advance only while nothing covers them.
    bool mayShowHelpItems() const;
    F32 getHelpItemAlpha() const;
    void renderScopedAreas(const Vector<DatabaseObject *> &list, const Ship *ship, F32 zoom) const;
    void renderSpyBugRanges(const Ship *ship) const;
    void renderReticle() const;
    void renderJoystickModeNotice() const;
    void renderLevelLoadProgress() const;
    void renderInputModeChangeAlert() const;
    void renderDebugStatus() const;
    // The names of the players whose voice is playing, in their team colours.
    void renderTalkingClients() const;
    void renderRespawnOverlay() const;
    void renderLostConnectionMessage() const;
    void renderShutdownMessage() const;
    // The scoreboard (key held or game over) and the time-left box.
    void renderHudOverlay();
    bool processHudKeyDown(InputCode code);
    void processHudKeyUp(InputCode code);

    ChatMessageDisplayer mMessages;
    std::array<ChatMessageDisplayer, ChatModeCount> mChats;
    size_t mChatMode = 0;
    std::string mAnnouncement;
    Timer mAnnouncementTimer = Timer(AnnouncementMs);
    LoadedLevelList mLoadedLevels;
    FxManager mFx;
    Move mCurrentMove;
    Move mTransformedMove;
    Point mMousePoint;
    Point mCameraPos;
    bool mFireHeld = false;
    bool mModulePrimary[ModuleSlotCount] = {false, false};
    bool mModuleSecondary[ModuleSlotCount] = {false, false};
    Timer mDoubleTapTimers[ModuleSlotCount] = {Timer(DoubleTapMs), Timer(DoubleTapMs)};
    Timer mCommanderMapTimer = Timer(CommanderMapZoomMs);
    Timer mViewExtentsTimer = Timer(ViewShrinkDelayMs);
    std::array<F32, StarCount * 2> mStars;
    std::array<F32, StarCount * 3> mStarColors;
    ShutdownState mShutdownState = ShutdownNone;

    bool mLevelLoading = false;
    LevelInfoDisplayer mLevelInfo;
    VoiceRecorder mVoiceRecorder;
    FpsRenderer mFpsRenderer;
    TimeLeftRenderer mTimeLeft;
    Scoreboard mScoreboard;
    bool mScoreboardKeyHeld = false;
    Rect mViewExtents;
    Timer mShutdownTimer;
    std::string mShutdownName;
    std::string mShutdownReason;
    bool mShutdownOriginator = false;
    bool mCommanderMap = false;
    bool mShowCoordinates = false;
    bool mShowZones = false;
    bool mShowIds = false;
    bool mShowPaths = false;
    HelperManager mHelperManager;
    LoadoutIndicator mLoadoutIndicator;
    bool mLevelInfoShownByKey = false;
    Timer mLevelLoadTimer = Timer(LevelLoadFadeMs);
    Timer mJoystickNoticeTimer;
    Timer mInputModeAlertTimer;
    UI::HelpItemManager mHelpItemManager;
};

} // namespace Vyn
