#include "client/GameUserInterface.h"

#include "client/ClientGame.h"
#include "client/media/RenderUtils.h"
#include "client/media/TextLayout.h"
#include "client/ui/UIClientGame.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{
const Color ErrorLineColor(1, 0, 0);
const Color SuccessLineColor(0.6f, 1, 0.8f);

// Capacity, expiring, top-down, wrap width, text size and line gap of each list.
ChatMessageDisplayer makeMessageArea(GameSettings *settings)
{
    return ChatMessageDisplayer(settings, 6, true, true, 750, 14, 4);
}

ChatMessageDisplayer makeChatArea(GameSettings *settings, S32 capacity, bool expire)
{
    return ChatMessageDisplayer(settings, capacity, expire, false, 700, 12, 3);
}

std::string limited(const std::string &text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}
} // namespace

GameUserInterface::GameUserInterface(UIClientGame *game)
    : UserInterface(game), mMessages(makeMessageArea(game->getSettings())),
      mChats{makeChatArea(game->getSettings(), 5, true), makeChatArea(game->getSettings(), 5, false),
             makeChatArea(game->getSettings(), 24, false)}
{
    mAnnouncementTimer.clear();
    mLevelInfoTimer.clear();
}

void GameUserInterface::onActivate()
{
    UserInterface::onActivate();
    if (auto *clientGame = dynamic_cast<ClientGame *>(getGame())) clientGame->onGameScreenActivated();
    mMessages.clear();
    for (ChatMessageDisplayer &chat : mChats)
        chat.clear();
}

void GameUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    mMessages.idle(timeDelta);
    for (ChatMessageDisplayer &chat : mChats)
        chat.idle(timeDelta);
    if (mAnnouncementTimer.update(timeDelta)) mAnnouncement.clear();
    mLevelInfoTimer.update(timeDelta);
    mShutdownTimer.update(timeDelta);
    mLoadedLevels.idle(timeDelta);
    mFx.idle(timeDelta);
}

void GameUserInterface::render()
{
    const bool announcing = mAnnouncementTimer.getCurrent() > 0;
    mChats[mChatMode].render(ChatAreaAnchorY, announcing, 1);
    mMessages.render(MessageAreaAnchorY, false, 1);
    if (announcing)
    {
        glColor(ErrorLineColor);
        glLineWidth(AnnouncementLineWidth);
        drawString(ChatLineX, ChatAreaAnchorY, AnnouncementTextSize, ("*** " + mAnnouncement + " ***").c_str());
        glLineWidth(DefaultLineWidth);
    }
    mLoadedLevels.render();
}

void GameUserInterface::displayMessage(const Color &color, const std::string &text)
{
    if (!text.empty()) mMessages.addMessage(color, text);
}

void GameUserInterface::displayErrorMessage(const std::string &text)
{
    displayMessage(ErrorLineColor, limited(text, MaxErrorLineLength));
}

void GameUserInterface::displaySuccessMessage(const std::string &text)
{
    displayMessage(SuccessLineColor, limited(text, MaxErrorLineLength));
}

void GameUserInterface::displayChatMessage(const Color &color, const std::string &text)
{
    if (text.empty()) return;
    for (ChatMessageDisplayer &chat : mChats)
        chat.addMessage(color, text);
}

void GameUserInterface::setAnnouncement(const std::string &text)
{
    mAnnouncement = text;
    mAnnouncementTimer.reset();
}

void GameUserInterface::onLevelStarting(bool engineerEnabled)
{
    mFx.clearSparks();
    mLevelLoading = true;
    mEngineerEnabled = engineerEnabled;
    mLevelInfoTimer.reset();
}

void GameUserInterface::onSyncMessagesComplete(const Rect &worldExtents)
{
    mLevelLoading = false;
    mViewExtents = worldExtents;
}

void GameUserInterface::onShutdownInitiated(TNL::U16 seconds, const std::string &name, const std::string &reason,
                                            bool originator)
{
    mShutdownName = name;
    mShutdownReason = reason;
    mShutdownOriginator = originator;
    mShutdownCancelled = false;
    mShutdownTimer.reset(U32(seconds) * 1000);
}

} // namespace Vyn
