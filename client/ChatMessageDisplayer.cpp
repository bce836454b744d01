/*
 * Keeps and draws the text lists of the play screen. addMessage fills the key and name markers,
 * wraps the result and writes the lines into a ring, where mFirst and mLast count upwards and are
 * reduced to a slot only on access. idle runs the scroll and expiry timers and drops old messages,
 * and render reads the same indices and timers to place the lines. LoadedLevelList is independent
 * of the ring: a short queue of level names that fades out on a timer.
 */
#include "client/ChatMessageDisplayer.h"

#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/ScissorsManager.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr char TokenMark = '%';
constexpr char PlayerNameToken[] = "playerName";
constexpr S32 LoadedLevelX = 100;
constexpr S32 LoadedLevelLineHeight = 20;
constexpr S32 LoadedLevelTextSize = 15;
constexpr F32 LoadedLevelTopAlpha = 1.4f;
constexpr F32 LoadedLevelAlphaStep = 0.1f;
} // namespace

// Copies plain text up to each pair of marks, then writes the replacement or, for an unknown
// token, the pair itself. Scanning resumes after the closing mark, so that mark cannot open
// another pair. A last mark without a partner is copied with the rest.
std::string substituteChatTokens(const std::string &text, const InputCodeManager &inputCodes,
                                 const std::string &playerName)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t open = text.find(TokenMark, pos);
        // With no opening mark, npos is passed on: npos + 1 would wrap to 0 and search from the
        // start again. One test on close then covers both missing marks.
        const size_t close = open == std::string::npos ? open : text.find(TokenMark, open + 1);
        if (close == std::string::npos)
        {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        const std::string token = text.substr(open + 1, close - open - 1);
        const InputCode code = inputCodes.getKeyBoundToBindingCodeName(token);
        if (code != KEY_UNMATCHED)
            out += "[" + InputCodeManager::inputCodeToString(code) + "]";
        else if (token == PlayerNameToken)
            out += playerName;
        else
            out.append(text, open, close - open + 1);
        pos = close + 1;
    }
    return out;
}

// The ring has one slot more than its capacity, so mFirst == mLast can mean empty and a full list
// still differs from it. The spare slot also keeps the line that just left, which render draws
// while it scrolls out. Both timers are cleared so that a new list starts at rest.
ChatMessageDisplayer::ChatMessageDisplayer(const GameSettings *settings, S32 capacity, bool expire, bool topDown,
                                           S32 wrapWidth, S32 textSize, S32 lineGap)
    : mSettings(settings), mExpire(expire), mTopDown(topDown),
      mWrapWidth(wrapWidth), mTextSize(textSize), mLineGap(lineGap), mCapacity(capacity),
      mScrollTimer(ChatScrollMs), mChatExpiryTimer(ChatExpiryMs), mMessages(size_t(capacity) + 1)
{
    mScrollTimer.clear();
    mChatExpiryTimer.clear();
}

void ChatMessageDisplayer::clear()
{
    mFirst = mLast = 0;
    mDisplayChatMessageOverflow = false;
}

void ChatMessageDisplayer::addMessage(const Color &color, const std::string &text)
{
    const std::string substituted = substituteChatTokens(text, mSettings->getInputCodeManager(), mSettings->getPlayerName());
    for (const std::string &line : wrapString(substituted, mWrapWidth, mTextSize, ChatWrapIndent))
    {
        mFirst++;
        if (mFirst % mMessages.size() == mLast % mMessages.size())
        {
            mLast++;
            mDisplayChatMessageOverflow = true;
        }
        mMessages[mFirst % mMessages.size()] = Line{color, line, mNextMsgId};
    }
    // Raised once per message, not per line, so wrapped lines share an id and idle can remove them
    // together.
    mNextMsgId++;
    // Each new message restarts the full period for the whole list, so nothing expires while
    // messages keep coming. Only bottom lists scroll on arrival; top-down lists scroll when a
    // message leaves.
    mChatExpiryTimer.reset();
    if (!mTopDown) mScrollTimer.reset();
}

void ChatMessageDisplayer::idle(U32 timeDelta)
{
    mScrollTimer.update(timeDelta);
    if (!mExpire || !mChatExpiryTimer.update(timeDelta)) return;
    // Restarted even when the list is empty, so the period keeps repeating.
    mChatExpiryTimer.reset();
    if (mFirst == mLast) return;
    if (mTopDown) mScrollTimer.reset();
    // The lines of one wrapped message leave together.
    mLast++;
    while (mLast != mFirst && slot(mLast + 1).messageId == slot(mLast).messageId)
        mLast++;
    // Without the flag a bottom list does not draw the line before the oldest, so its expired
    // lines vanish without scrolling.
    mDisplayChatMessageOverflow = false;
}

std::vector<ChatMessageDisplayer::Line> ChatMessageDisplayer::getLines() const
{
    std::vector<Line> lines;
    for (U32 i = mLast + 1; i != mFirst + 1; i++)
        lines.push_back(slot(i));
    return lines;
}

void ChatMessageDisplayer::render(S32 anchorY, bool helperIsShifted, F32 alpha) const
{
    const bool scrolling = isScrolling();
    // An emptied top-down list is still drawn while its last line scrolls out.
    if (mFirst == mLast && !(mTopDown && scrolling)) return;

    const S32 lineHeight = getLineHeight();
    const S32 held = S32(mFirst - mLast);
    const F32 fraction = mScrollTimer.getFraction();
    // This is the newest line's position; the loop goes up from it. For a top-down list at anchor
    // 100 with line height 20 and 3 lines held, it is 140 at rest and 160 when a scroll starts,
    // which puts the leaving line at 100.
    F32 y = anchorY + fraction * lineHeight + (mTopDown ? F32(held - 1) * lineHeight : 0);
    if (helperIsShifted) y -= lineHeight;

    U32 oldest = mLast + 1;
    if (scrolling && (mTopDown || mDisplayChatMessageOverflow)) oldest--; // the line leaving
    if (helperIsShifted && mFirst >= U32(mCapacity)) oldest++;

    // While scrolling, the line coming in and the one leaving are cut at
    // the list's band: from the anchor down, or up to one line below it.
    const F32 bandHeight = F32(mCapacity * lineHeight);
    const F32 bandTop = mTopDown ? F32(anchorY) : F32(anchorY + lineHeight) - bandHeight;
    ScissorsManager scissors;
    scissors.enable(scrolling, mSettings->getIniSettings().displayMode, 0, bandTop,
                    F32(VideoSystem::getScreenInfo().getGameCanvasWidth()), bandHeight);

    FontManager::pushFontContext(ChatMessageContext);
    // If oldest has moved one past mFirst, the signed difference is -1, the count is 0 and nothing
    // is drawn.
    const S32 count = S32(mFirst - oldest) + 1;
    for (S32 k = 0; k < count; k++)
    {
        const Line &line = slot(mFirst - U32(k));
        glColor(line.color, alpha);
        drawString(ChatLineX, S32(y), mTextSize, line.text.c_str());
        y -= F32(lineHeight);
    }
    FontManager::popFontContext();
    scissors.disable();
}

// ---- LoadedLevelList ----

void LoadedLevelList::setVisible(bool visible, bool fade)
{
    mVisible = visible;
    if (visible) return;
    if (fade)
        mFadeTimer.reset();
    else
        mFadeTimer.clear();
}

void LoadedLevelList::addLevel(const std::string &name)
{
    mLines.push_back("Loaded level " + name + "...");
    while (mLines.size() > MaxLoadedLevelLines)
        mLines.pop_front();
}

void LoadedLevelList::idle(U32 timeDelta)
{
    if (mFadeTimer.update(timeDelta)) mLines.clear();
}

void LoadedLevelList::render() const
{
    if (!mVisible && mFadeTimer.getCurrent() == 0) return;
    const F32 fade = mVisible ? 1 : mFadeTimer.getFraction();
    const S32 canvasHeight = VideoSystem::getScreenInfo().getGameCanvasHeight();
    const S32 n = S32(mLines.size());
    for (S32 i = 0; i < n; i++)
    {
        // The newest line gets 1.3 and each one above it 0.1 less, so the lowest four are at 1 or
        // more and opaque, and the fourteenth from the bottom reaches 0. The fade scales this
        // value before OpenGL clamps it, so upper lines fade visibly first.
        glColor(Color(1, 1, 1), fade * (LoadedLevelTopAlpha - F32(n - i) * LoadedLevelAlphaStep));
        drawString(LoadedLevelX, canvasHeight - (n - i) * LoadedLevelLineHeight, LoadedLevelTextSize,
                   mLines[size_t(i)].c_str());
    }
}

} // namespace Vyn
