// The scrolling line lists of the play screen: the message area at the top
// and the chat areas at the bottom, and the list of levels a hosting client
// shows while its server reads them. A list is a fixed ring; every added
// text is finished text, shown as plain text after the "%token%" markers of
// key bindings and the player's name are filled in. Main thread only;
// drawing needs the video system's context and the fonts.
#pragma once

#include "core/Color.h"
#include "core/Timer.h"
#include "tnl/tnlTypes.h"

#include <deque>
#include <string>
#include <vector>

namespace Vyn
{

using TNL::F32;
using TNL::S32;
using TNL::U32;

class GameSettings;
class InputCodeManager;

constexpr U32 ChatScrollMs = 100;    // one line scrolls in over this time
constexpr U32 ChatExpiryMs = 5000;   // an expiring list loses one message per period
constexpr S32 ChatLineX = 15;        // left edge of every line
constexpr char ChatWrapIndent[] = "      ";

// "%name%" of a binding becomes "[key]" (the key bound to it in the current
// input mode), "%playerName%" the player's name; other pairs stay as they
// are. The output of a replacement is never read again.
std::string substituteChatTokens(const std::string &text, const InputCodeManager &inputCodes,
                                 const std::string &playerName);

class ChatMessageDisplayer
{
  public:
    struct Line
    {
        Color color = Color(1, 1, 1);
        std::string text;
        U32 messageId = 0;
    };

    // The settings' bindings and player name fill the markers; they must
    // outlive the list.
    ChatMessageDisplayer(const GameSettings *settings, S32 capacity, bool expire, bool topDown, S32 wrapWidth,
                         S32 textSize, S32 lineGap);

    void clear();
    // Substitutes, wraps to the width (continuations indented) and stores
    // each line; the oldest lines make room.
    void addMessage(const Color &color, const std::string &text);
    void idle(U32 timeDelta);
    void render(S32 anchorY, bool helperIsShifted, F32 alpha) const;

    // Lines held, oldest first.
    std::vector<Line> getLines() const;
    S32 getCapacity() const { return mCapacity; }
    bool isScrolling() const { return mScrollTimer.getCurrent() > 0; }
    bool hasOverflowed() const { return mDisplayChatMessageOverflow; }
    U32 getNewest() const { return mFirst; }

  private:
    const Line &slot(U32 index) const { return mMessages[index % mMessages.size()]; }
    S32 getLineHeight() const { return mTextSize + mLineGap; }

    const GameSettings *mSettings;
    U32 mFirst = 0; // newest
    U32 mLast = 0;  // lines mLast + 1 .. mFirst are held
    bool mExpire;
    bool mTopDown;
    S32 mWrapWidth;
    S32 mTextSize;
    S32 mLineGap;
    S32 mCapacity;
    bool mDisplayChatMessageOverflow = false;
    U32 mNextMsgId = 0;
    Timer mScrollTimer;
    Timer mChatExpiryTimer;
    std::vector<Line> mMessages;
};

constexpr U32 MaxLoadedLevelLines = 15;
constexpr U32 LoadedLevelFadeMs = 1000;

// "Loaded level NAME..." lines of a hosting client, fading after hosting starts.
class LoadedLevelList
{
  public:
    void setVisible(bool visible, bool fade);
    void addLevel(const std::string &name);
    void idle(U32 timeDelta);
    void render() const;
    bool isVisible() const { return mVisible; }
    const std::deque<std::string> &getLines() const { return mLines; }

  private:
    std::deque<std::string> mLines;
    bool mVisible = false;
    Timer mFadeTimer = Timer(LoadedLevelFadeMs);
};

} // namespace Vyn
