// The one-line text editor behind every place the player types: text-entry
// menu items and screens, the chat entries and the server browser's chat.
// It holds the text, the cursor, a maximum length, a character filter, a
// masked mode, a display window that scrolls in steps of ten characters, a
// blinking cursor and completion against a list of candidates. The owner
// feeds it typed characters and key codes and draws it.
//
// The text is shown and measured as plain text. Copyable as a whole. Main
// thread only; drawing needs the video system's context.
#pragma once

#include "config/InputCode.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

using namespace TNL;

// Which characters addChar accepts.
enum LineEditorFilter : S32
{
    FilterAllCharacters = 0, // everything but the zero character
    FilterDigits = 1,        // 0 to 9
    FilterNumeric = 2,       // digits, "-" and "."
    FilterFileName = 3,      // digits, letters and "_"
    FilterNoQuotes = 4,      // no double quote, and no leading space
};

constexpr U32 CursorBlinkHalfPeriodMs = 500;
constexpr S32 DisplayWindowStep = 10; // characters the window jumps by
constexpr F32 CursorWidth = 2;
constexpr F32 CursorExtraHeight = 3; // below the text's size
constexpr F32 CursorAlpha = 0.3f;
constexpr char SecretCharacter = '*';
constexpr U32 TextEntryDisplayWidth = 65535; // characters: a window this wide never scrolls

class LineEditor
{
  public:
    // The initial text is kept whole, also when it is longer than maxLength;
    // the cursor goes to its end.
    LineEditor(S32 maxLength = 256, const std::string &initialText = "", U32 displayWidth = 256);
    virtual ~LineEditor();
    LineEditor(const LineEditor &) = default;
    LineEditor &operator=(const LineEditor &) = default;

    void setSecret(bool secret) { mSecret = secret; }
    bool isSecret() const { return mSecret; }
    void setFilter(S32 filter) { mFilter = filter; }

    std::string getString() const { return mText; }
    const char *c_str() const { return mText.c_str(); }
    std::string &getText() { return mText; }
    S32 length() const { return S32(mText.size()); }
    bool isEmpty() const { return mText.empty(); }
    // The zero character at or past the end.
    char at(S32 index) const;
    S32 getCursor() const { return mCursor; }
    S32 getMaxLength() const { return mMaxLength; }
    S32 getMatchIndex() const { return mMatchIndex; }

    // The first maxLength characters of text; the cursor at their end.
    void setString(const std::string &text);
    void clear();

    // False for the zero character and for characters the filter refuses.
    // A character beyond maxLength is dropped but counts as used.
    bool addChar(char c);
    // Ctrl+U, Ctrl+W, Home, End, the left and right arrows, Del and
    // Backspace; false for every other code, which the owner may use.
    bool handleKey(InputCode code);
    void backspacePressed();
    void deletePressed();

    // The part of the text the window shows (masked in secret mode).
    std::string getDisplayString() const;
    // The first character the window shows.
    S32 getDisplayStart() const;

    // The cursor after the shown text up to the cursor, blinking with a
    // one-second cycle of the real-time clock, at the text size in the
    // current font.
    void drawCursor(S32 x, S32 y, S32 fontSize) const;
    void drawCursorAt(S32 x, S32 y, S32 fontSize, S32 offset) const;
    // The blink phase at a moment of the real-time clock.
    static bool isCursorShown(U32 realMs);

    // Rebuilds the matches of partial (every candidate when it is empty,
    // else those it begins, case ignored) unless a cycle is going on.
    void buildMatchList(const std::vector<std::string> &candidates, const std::string &partial);
    // The next match (quoted when it has a space) replaces the text from
    // replacePosition on, after prefix; again and again it cycles through
    // the matches until a character is typed or deleted.
    void completePartial(const std::vector<std::string> &candidates, const std::string &partial,
                         S32 replacePosition, const std::string &prefix);
    const std::vector<std::string> &getMatches() const { return mMatches; }

  private:
    bool accepts(char c) const;
    void deleteWordBeforeCursor();

    std::string mText;
    bool mSecret = false;
    std::vector<std::string> mMatches;
    S32 mMatchIndex = -1;
    S32 mMaxLength;
    U32 mDisplayWidth;
    S32 mCursor = 0;
    S32 mFilter = FilterAllCharacters;
};

} // namespace Vyn
