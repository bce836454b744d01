// The line editor: the length limit, the five filters, the editing keys
// with Ctrl+U and Ctrl+W, the display window in steps of ten, masking, the
// cursor's blink and completion with its cycle and quoting.
#include "client/ui/LineEditor.h"
#include "config/InputCodeManager.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Characters go in one at a time through addChar, so the limit and filter act on each as they
// would on typing. The filter has to be set before the loop, and the constructor's text stays
// empty because it would not pass through addChar.
LineEditor typed(const std::string &text, S32 maxLength = 100, S32 filter = FilterAllCharacters)
{
    LineEditor editor(maxLength, "", 100);
    editor.setFilter(filter);
    for (char c : text)
        editor.addChar(c);
    return editor;
}

TEST(LineEditorTest, TheLengthLimitDropsCharactersButCountsThemAsUsed)
{
    LineEditor editor(3, "abc", 20);
    // The result says whether the key was taken, not whether the text grew: a printable character
    // over the limit is dropped yet returns true, while a null character returns false.
    EXPECT_TRUE(editor.addChar('d'));
    EXPECT_EQ(editor.getString(), "abc");
    EXPECT_FALSE(editor.addChar('\0'));

    // The constructor keeps a longer text; setString cuts it.
    LineEditor longer(3, "abcdef", 20);
    EXPECT_EQ(longer.getString(), "abcdef");
    // The cursor starts behind the last character, even when the text is longer than the limit.
    EXPECT_EQ(longer.getCursor(), 6);
    longer.setString("uvwxyz");
    EXPECT_EQ(longer.getString(), "uvw");
    EXPECT_EQ(longer.getCursor(), 3);

    // Nothing fits in a length of 0 or below.
    for (S32 limit : {0, -5})
    {
        LineEditor none(limit, "", 20);
        EXPECT_TRUE(none.addChar('x'));
        none.setString("abc");
        EXPECT_TRUE(none.isEmpty());
    }
}

struct FilterCase
{
    S32 filter;
    const char *typedText;
    const char *kept;
};

TEST(LineEditorTest, FiltersKeepTheirCharactersOnly)
{
    // Only the text left after typing is compared. In the quotes row the leading space goes
    // because nothing precedes it, both quotes go, and the inner spaces stay, giving "a b c". The
    // file name row loses its dash and dot but keeps the underscore.
    const FilterCase cases[] = {
        {FilterAllCharacters, "a \"b\x01", "a \"b\x01"},
        {FilterDigits, "-1.5x2", "152"},
        {FilterNumeric, "-1.5x", "-1.5"},
        {FilterFileName, "my_level-2.txt", "my_level2txt"},
        {FilterNoQuotes, " a \"b\" c", "a b c"},
        {9, "any\"thing", "any\"thing"}, // an unknown filter takes everything
    };
    for (const FilterCase &c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(typed(c.typedText, 100, c.filter).getString(), c.kept);
    }

    LineEditor noQuotes = typed("", 100, FilterNoQuotes);
    // A character the filter refuses returns false, unlike one dropped for length. The same space
    // is refused in an empty editor and accepted once 'a' is there.
    EXPECT_FALSE(noQuotes.addChar(' '));
    EXPECT_TRUE(noQuotes.addChar('a'));
    EXPECT_TRUE(noQuotes.addChar(' '));
    EXPECT_FALSE(noQuotes.addChar('"'));
    EXPECT_FALSE(typed("", 100, FilterDigits).addChar('-'));
}

// One key press: the starting text and cursor, whether Ctrl is held, then the expected text,
// cursor and return value.
struct KeyCase
{
    const char *text;
    S32 cursor;
    InputCode key;
    bool ctrl;
    const char *after;
    S32 cursorAfter;
    bool used;
};

TEST(LineEditorTest, EditingKeysMoveTheCursorAndDelete)
{
    // Ctrl+W skips spaces left of the cursor, then removes the word before them, leaving what lies
    // to the right: "ab cd ef" at 5 loses "cd" and becomes "ab  ef" with the cursor at 3. Editing
    // keys return true even when there is nothing to move over or delete, whereas Enter and plain
    // U or W return false.
    const KeyCase cases[] = {
        {"ab cd", 5, KEY_W, true, "ab ", 3, true},
        {"ab ", 3, KEY_W, true, "", 0, true},
        {"ab cd", 1, KEY_W, true, "b cd", 0, true},
        {"ab cd ef", 5, KEY_W, true, "ab  ef", 3, true},
        {"ab cd", 0, KEY_W, true, "ab cd", 0, true},
        {"ab cd", 3, KEY_U, true, "cd", 0, true},
        {"ab cd", 3, KEY_U, false, "ab cd", 3, false},
        {"ab cd", 3, KEY_W, false, "ab cd", 3, false},
        {"ab cd", 3, KEY_HOME, false, "ab cd", 0, true},
        {"ab cd", 3, KEY_END, false, "ab cd", 5, true},
        {"ab cd", 0, KEY_LEFT, false, "ab cd", 0, true},
        {"ab cd", 5, KEY_RIGHT, false, "ab cd", 5, true},
        {"ab cd", 3, KEY_LEFT, false, "ab cd", 2, true},
        {"ab cd", 3, KEY_DELETE, false, "ab d", 3, true},
        {"ab cd", 5, KEY_DELETE, false, "ab cd", 5, true},
        {"ab cd", 3, KEY_BACKSPACE, false, "abcd", 2, true},
        {"", 0, KEY_BACKSPACE, false, "", 0, true},
        {"ab cd", 3, KEY_ENTER, false, "ab cd", 3, false},
    };
    for (const KeyCase &c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + InputCodeManager::inputCodeToString(c.key));
        LineEditor editor(100, c.text, 100);
        // A new editor has its cursor at the end, so it is walked left to the case's position.
        for (S32 i = editor.length(); i > c.cursor; i--)
            editor.handleKey(KEY_LEFT);
        // Modifier state is static and shared by all editors, so a Ctrl left from the previous
        // case would turn a plain U or W into a deletion.
        InputCodeManager::resetStates();
        if (c.ctrl) InputCodeManager::setState(KEY_CTRL, true);
        EXPECT_EQ(editor.handleKey(c.key), c.used);
        EXPECT_EQ(editor.getString(), c.after);
        EXPECT_EQ(editor.getCursor(), c.cursorAfter);
    }
    InputCodeManager::resetStates();

    // Ctrl+U with another modifier is no Ctrl+U.
    LineEditor editor(100, "abc", 100);
    InputCodeManager::setState(KEY_CTRL, true);
    InputCodeManager::setState(KEY_SHIFT, true);
    EXPECT_FALSE(editor.handleKey(KEY_U));
    EXPECT_EQ(editor.getString(), "abc");
    InputCodeManager::resetStates();
}

TEST(LineEditorTest, TheWindowJumpsInStepsOfTenAndMasksInSecret)
{
    const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz"; // 36 characters
    // At width 20 the start stays 0 up to cursor 19, then is the cursor rounded down to ten, less
    // ten: 25 gives 10 and 30 gives 20. In the rows with width 5 or 0 the start equals the cursor.
    const struct
    {
        U32 width;
        S32 cursor;
        S32 start;
    } cases[] = {{20, 19, 0}, {20, 20, 10}, {20, 25, 10}, {20, 29, 10}, {20, 30, 20}, {20, 31, 20},
                 {20, 36, 20}, {5, 5, 5}, {5, 36, 36}, {0, 0, 0}, {0, 7, 7}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.cursor));
        LineEditor editor(100, text, c.width);
        for (S32 i = editor.length(); i > c.cursor; i--)
            editor.handleKey(KEY_LEFT);
        EXPECT_EQ(editor.getDisplayStart(), c.start);
        EXPECT_EQ(editor.getDisplayString(), text.substr(size_t(c.start), c.width));
        editor.setSecret(true);
        // The mask is not cut to the width: with start 10 it has 36 - 10 = 26 stars, where the
        // plain text shows at most 20 characters.
        EXPECT_EQ(editor.getDisplayString(), std::string(text.size() - size_t(c.start), '*'));
    }

    LineEditor secret(100, "abc", 20);
    secret.setSecret(true);
    EXPECT_EQ(secret.getDisplayString(), "***");
    EXPECT_EQ(secret.getString(), "abc");
}

TEST(LineEditorTest, TheCursorShowsForHalfOfEverySecond)
{
    // The argument is a time in milliseconds, and the pattern repeats every 1000: shown from 0 to
    // 499, hidden from 500 to 999.
    EXPECT_TRUE(LineEditor::isCursorShown(0));
    EXPECT_TRUE(LineEditor::isCursorShown(499));
    EXPECT_FALSE(LineEditor::isCursorShown(500));
    EXPECT_FALSE(LineEditor::isCursorShown(999));
    EXPECT_TRUE(LineEditor::isCursorShown(1000));
}

TEST(LineEditorTest, CompletionCyclesThroughTheMatchesUntilTheTextChanges)
{
    const std::vector<std::string> candidates = {"Alpha", "alps", "beta", "big bang"};
    LineEditor editor(100, "/cmd AL", 100);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; i++)
    {
        // The partial stays "AL" and its position 5, just after "/cmd ", although the text there
        // changes with each call. Matching ignores case and the candidate's own spelling is
        // inserted; with two matches the third call wraps round to "Alpha".
        editor.completePartial(candidates, "AL", 5, "");
        seen.push_back(editor.getString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"/cmd Alpha", "/cmd alps", "/cmd Alpha"}));
    EXPECT_EQ(editor.getCursor(), editor.length());

    // Typing ends the cycle: the next completion starts again from the new partial.
    editor.setString("/cmd b");
    editor.addChar('i');
    editor.completePartial(candidates, "bi", 5, "");
    // A match containing a space is put in quotes.
    EXPECT_EQ(editor.getString(), "/cmd \"big bang\"");

    // An empty partial matches everything; no candidates change nothing.
    LineEditor all(100, "", 100);
    all.completePartial(candidates, "", 0, "> ");
    // The last argument is put in front of the match.
    EXPECT_EQ(all.getString(), "> Alpha");
    all.completePartial({}, "", 0, "");
    EXPECT_EQ(all.getString(), "> Alpha");

    // The result is cut to the maximum length.
    LineEditor shortOne(4, "", 100);
    shortOne.completePartial(candidates, "b", 0, "");
    EXPECT_EQ(shortOne.getString(), "beta");
    shortOne.completePartial(candidates, "b", 0, "");
    // The second match is quoted before it is cut, so the ten characters of "big bang" with its
    // quotes shrink to four and the closing quote is lost.
    EXPECT_EQ(shortOne.getString(), "\"big");
}

} // namespace
