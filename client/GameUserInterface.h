// The play screen, as far as the client game's messages fill it: the
// message area, the three chat areas (one shown by the chat display mode),
// the announcement line, the loaded-level list of a hosting client, and the
// state the server's events set (level loading, shutdown notice). Input,
// moves and the drawing of the world come with the rest of the play screen.
// Every text handed in is finished text and is shown as plain text. Main
// thread only.
#pragma once

#include "client/ChatMessageDisplayer.h"
#include "client/media/render/FxManager.h"
#include "client/ui/UserInterface.h"
#include "core/Rect.h"
#include "game/objects/Move.h"

#include <array>

namespace Vyn
{

constexpr U32 AnnouncementMs = 15000;
constexpr U32 LevelInfoDisplayMs = 6000;
constexpr size_t ChatModeCount = 3;
constexpr S32 MessageAreaAnchorY = 41;
constexpr S32 ChatAreaAnchorY = 500;
constexpr S32 AnnouncementTextSize = 16;
constexpr F32 AnnouncementLineWidth = 4;
constexpr size_t MaxErrorLineLength = 255;

class GameUserInterface : public UserInterface
{
  public:
    explicit GameUserInterface(UIClientGame *game);

    void onActivate() override;
    void idle(U32 timeDelta) override;
    void render() override;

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
    // The sparks go and the level-information panel opens.
    void onLevelStarting(bool engineerEnabled);
    void onSyncMessagesComplete(const Rect &worldExtents);
    void resetViewExtents() { mViewExtents = Rect(); }
    bool isLevelLoading() const { return mLevelLoading; }
    bool isEngineerEnabled() const { return mEngineerEnabled; }
    const Rect &getViewExtents() const { return mViewExtents; }
    void onShutdownInitiated(TNL::U16 seconds, const std::string &name, const std::string &reason,
                             bool originator);
    void onShutdownCancelled() { mShutdownCancelled = true; }
    bool isShutdownPending() const { return mShutdownTimer.getCurrent() > 0 && !mShutdownCancelled; }
    const std::string &getShutdownReason() const { return mShutdownReason; }
    void resetCommanderZoom() { mCommanderMap = false; }
    bool isShowingScoreboard() const { return false; }
    // Ships show their coordinates (the chat command flips it).
    bool isShowingCoordinates() const { return mShowCoordinates; }
    void toggleShowingCoordinates() { mShowCoordinates = !mShowCoordinates; }

    // The move built from input; input comes with the rest of the play screen.
    Move getCurrentMove() const { return mCurrentMove; }
    void setCurrentMove(const Move &move) { mCurrentMove = move; }

    // The sparks, debris, rising text and teleport effects of the level.
    FxManager &getFxManager() { return mFx; }
    void clearSparks() { mFx.clearSparks(); }

    ChatMessageDisplayer &getMessageArea() { return mMessages; }
    ChatMessageDisplayer &getChatArea(size_t mode) { return mChats[mode]; }
    LoadedLevelList &getLoadedLevelList() { return mLoadedLevels; }

  private:
    ChatMessageDisplayer mMessages;
    std::array<ChatMessageDisplayer, ChatModeCount> mChats;
    size_t mChatMode = 0;
    std::string mAnnouncement;
    Timer mAnnouncementTimer = Timer(AnnouncementMs);
    LoadedLevelList mLoadedLevels;
    FxManager mFx;
    Move mCurrentMove;

    bool mLevelLoading = false;
    bool mEngineerEnabled = false;
    Timer mLevelInfoTimer = Timer(LevelInfoDisplayMs);
    Rect mViewExtents;
    Timer mShutdownTimer;
    std::string mShutdownName;
    std::string mShutdownReason;
    bool mShutdownOriginator = false;
    bool mShutdownCancelled = false;
    bool mCommanderMap = false;
    bool mShowCoordinates = false;
};

} // namespace Vyn
