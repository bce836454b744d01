/*
 * Typed characters pass the filter and go in at the cursor, while key codes move the cursor or
 * delete text around it. The display window is worked out from the cursor on each call, so no
 * scroll position is stored. Completion keeps its state in mMatchIndex: -1 means no cycle is
 * running, and further completePartial calls step through the stored matches. Typing, Del,
 * Backspace and clear set it back to -1, so the next completion builds a fresh list.
 */
#include "client/ui/LineEditor.h"

#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/StringUtils.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "tnl/tnlPlatform.h"

#include <algorithm>

namespace Vyn
{

namespace
{
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The key with Ctrl held and no other modifier.
bool isCtrlKey(InputCode code, InputCode key)
{
    return code == key && InputCodeManager::checkModifier(KEY_CTRL);
}
} // namespace

// A negative maximum becomes 0, as setString turns it into an unsigned count, where -1 would mean
// no limit.
LineEditor::LineEditor(S32 maxLength, const std::string &initialText, U32 displayWidth)
    : mText(initialText), mMaxLength(std::max(maxLength, 0)), mDisplayWidth(displayWidth),
      mCursor(S32(initialText.size()))
{
}

LineEditor::~LineEditor() = default;

char LineEditor::at(S32 index) const
{
    return index >= 0 && index < length() ? mText[size_t(index)] : '\0';
}

void LineEditor::setString(const std::string &text)
{
    // mMatchIndex stays as it is, because completePartial writes through here in the middle of a
    // cycle.
    mText = text.substr(0, size_t(mMaxLength));
    mCursor = length();
}

void LineEditor::clear()
{
    mText.clear();
    mCursor = 0;
    mMatchIndex = -1;
}

bool LineEditor::accepts(char c) const
{
    switch (mFilter)
    {
    case FilterDigits:
        return isDigit(c);
    case FilterNumeric:
        return isDigit(c) || c == '-' || c == '.';
    case FilterFileName:
        return isDigit(c) || isLetter(c) || c == '_';
    case FilterNoQuotes:
        return c != '"' && (c != ' ' || !mText.empty());
    default:
        return true;
    }
}

bool LineEditor::addChar(char c)
{
    if (c == '\0' || !accepts(c)) return false;
    if (length() < mMaxLength)
    {
        mText.insert(size_t(mCursor), 1, c);
        mCursor++;
    }
    // Reached for a full text too, so a dropped character also ends the completion cycle.
    mMatchIndex = -1;
    return true;
}

void LineEditor::deleteWordBeforeCursor()
{
    // A space just before the cursor belongs to the word being deleted.
    const size_t space = mCursor >= 2 ? mText.rfind(' ', size_t(mCursor - 2)) : std::string::npos;
    // With "foo bar " and the cursor at 8, the space at 3 is found, 4 characters are kept and "foo
    // " is left; with no space found, everything before the cursor goes.
    const size_t kept = space == std::string::npos ? 0 : space + 1;
    mText.erase(kept, size_t(mCursor) - kept);
    mCursor = S32(kept);
}

bool LineEditor::handleKey(InputCode code)
{
    if (isCtrlKey(code, KEY_U))
    {
        mText.erase(0, size_t(mCursor));
        mCursor = 0;
        return true;
    }
    if (isCtrlKey(code, KEY_W))
    {
        deleteWordBeforeCursor();
        return true;
    }
    switch (code)
    {
    case KEY_HOME:
        mCursor = 0;
        return true;
    case KEY_END:
        mCursor = length();
        return true;
    case KEY_LEFT:
        mCursor = std::max(mCursor - 1, 0);
        return true;
    case KEY_RIGHT:
        mCursor = std::min(mCursor + 1, length());
        return true;
    case KEY_DELETE:
        deletePressed();
        mMatchIndex = -1;
        return true;
    case KEY_BACKSPACE:
        backspacePressed();
        mMatchIndex = -1;
        return true;
    default:
        return false;
    }
}

void LineEditor::backspacePressed()
{
    // At 0 the index would wrap to a huge value and erase would throw.
    if (mCursor <= 0) return;
    mText.erase(size_t(mCursor - 1), 1);
    mCursor--;
}

void LineEditor::deletePressed()
{
    if (mCursor < length()) mText.erase(size_t(mCursor), 1);
}

S32 LineEditor::getDisplayStart() const
{
    if (U32(mCursor) < mDisplayWidth) return 0;
    // With width 256, cursor 256 to 265 gives 10 and 266 gives 20, so the window jumps instead of
    // moving with each character.
    const S64 start = (S64(mCursor) - S64(mDisplayWidth)) / DisplayWindowStep * DisplayWindowStep + DisplayWindowStep;
    // A window narrower than one step would start past the cursor.
    return S32(std::min<S64>(start, mCursor));
}

std::string LineEditor::getDisplayString() const
{
    const size_t start = size_t(getDisplayStart());
    if (mSecret) return std::string(mText.size() - start, SecretCharacter);
    return mText.substr(start, mDisplayWidth);
}

void LineEditor::drawCursor(S32 x, S32 y, S32 fontSize) const
{
    const S32 start = getDisplayStart();
    // The start is never past the cursor, so the count cannot go negative.
    const std::string before = mSecret ? std::string(size_t(mCursor - start), SecretCharacter)
                                       : mText.substr(size_t(start), size_t(mCursor - start));
    drawCursorAt(x, y, fontSize, getStringWidth(fontSize, before.c_str()));
}

bool LineEditor::isCursorShown(U32 realMs)
{
    // 0 to 499 ms shows the cursor, 500 to 999 hides it, 1000 shows it again.
    return (realMs / CursorBlinkHalfPeriodMs) % 2 == 0;
}

void LineEditor::drawCursorAt(S32 x, S32 y, S32 fontSize, S32 offset) const
{
    if (!isCursorShown(TNL::getRealMilliseconds())) return;
    glColor(Colors::white, CursorAlpha);
    const F32 left = F32(x + offset);
    drawFilledRect(left, F32(y), left + CursorWidth, F32(y + fontSize) + CursorExtraHeight);
}

void LineEditor::buildMatchList(const std::vector<std::string> &candidates, const std::string &partial)
{
    // During a cycle the text already holds a match, and a partial taken from it would narrow the
    // list.
    if (mMatchIndex != -1) return;
    mMatches.clear();
    for (const std::string &candidate : candidates)
        if (partial.empty() || caseInsensitiveStringCompare(candidate.substr(0, partial.size()), partial))
            mMatches.push_back(candidate);
}

void LineEditor::completePartial(const std::vector<std::string> &candidates, const std::string &partial,
                                 S32 replacePosition, const std::string &prefix)
{
    if (candidates.empty()) return;
    buildMatchList(candidates, partial);
    if (mMatches.empty()) return;

    // Three matches give 0, 1, 2 and then 0 again.
    mMatchIndex = mMatchIndex + 1 >= S32(mMatches.size()) ? 0 : mMatchIndex + 1;
    std::string match = mMatches[size_t(mMatchIndex)];
    if (match.find(' ') != std::string::npos) match = "\"" + match + "\"";
    // Text after replacePosition is lost, and setString cuts the result to the maximum length.
    setString(mText.substr(0, size_t(std::max(replacePosition, 0))) + prefix + match);
}

} // namespace Vyn
