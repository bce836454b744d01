/*
 * Keeps text consoles as heap objects and draws them with fixed-function OpenGL. Text enters
 * through output, which wraps it into a ring of fixed-width lines. Keys and characters edit the
 * input line of the user console, and Enter echoes that line, stores it in the history and hands
 * it to a callback. layout fits the line ring and two stored matrices to the viewport; render
 * loads those matrices, so a changed viewport needs layout again before drawing. The two console
 * references and the font texture are process-wide, and create must run first, with a GL context
 * current.
 */
#include "client/ui/OglConsole.h"

#include "config/InputCode.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace Vyn
{

namespace
{
constexpr S32 FontImageWidth = 256, FontImageHeight = 64;
constexpr S32 GlyphsPerRow = 42;
// 64 / 13 gives 4 whole rows, so the sheet holds 42 * 4 = 168 glyphs, for the codes 32 to 199.
constexpr S32 GlyphRows = FontImageHeight / OglConsole::GlyphHeight;
constexpr S32 FirstGlyphCode = 32;
constexpr S32 SlideSteps = 10;
constexpr double SlideStepFraction = 0.1;

// 0 or 254 per pixel, rows in the order OpenGL reads them.
const U8 FontImage[FontImageWidth * FontImageHeight] = {
#include <ConsoleFontImage.inc>
};

OglConsole *gProgramConsole = nullptr;
OglConsole *gUserConsole = nullptr;
GLuint gFontTexture = 0;

// The extra byte holds the NUL of a full line. The result follows columns, so layout takes it for
// the old lines before it changes columns.
S32 lineBytes(const OglConsole *console)
{
    return console->columns + 1;
}

char *lineStart(OglConsole *console, S32 line)
{
    return console->lines + size_t(line) * size_t(lineBytes(console));
}

S32 wrapLine(S32 line)
{
    return ((line % OglConsole::LineCount) + OglConsole::LineCount) % OglConsole::LineCount;
}

void defaultEnterKeyCallback(OglConsole *console, char *)
{
    OglConsole::output(console, "No enter key callback is registered for this console!\n");
}

// The history slot browsing moves to from index i.
S32 historySlot(const OglConsole *console, S32 i)
{
    if (i < 0) return console->historyCount - 1;
    if (i < console->historyCount) return i;
    return 0;
}

bool isBrowsing(const OglConsole *console)
{
    return console->historyBrowseIndex >= 0;
}

// Browsing shows history entries in place. This copies the shown one into the input line before an
// edit, so the stored entry stays as it was entered; what the input line held before is replaced.
void takeBrowsedEntry(OglConsole *console)
{
    if (!isBrowsing(console)) return;
    std::snprintf(console->inputLine, sizeof(console->inputLine), "%s", console->history[console->historyBrowseIndex]);
    console->inputLength = S32(std::strlen(console->inputLine));
    console->cursor = console->inputLength;
    console->historyBrowseIndex = -1;
}

const char *shownInput(const OglConsole *console)
{
    return isBrowsing(console) ? console->history[console->historyBrowseIndex] : console->inputLine;
}

void putCursorAtEnd(OglConsole *console)
{
    console->cursor = S32(std::strlen(shownInput(console)));
}

bool onlyBlanks(const char *text)
{
    return text[std::strspn(text, " \t")] == '\0';
}

void addToHistory(OglConsole *console, const char *line)
{
    // After 255 entries the write index is back at 0 and the oldest entry is overwritten; until
    // then it equals historyCount.
    std::snprintf(console->history[console->historyWriteIndex], OglConsole::InputBytes, "%s", line);
    console->historyCount = std::min(console->historyCount + 1, S32(OglConsole::HistoryCount));
    console->historyWriteIndex = (console->historyWriteIndex + 1) % OglConsole::HistoryCount;
}

void browseBack(OglConsole *console)
{
    // With an empty history browsing stays off; the cursor still goes to the end.
    if (!isBrowsing(console))
    {
        if (console->historyCount > 0)
            console->historyBrowseIndex = historySlot(console, console->historyWriteIndex - 1);
    }
    else if (console->historyBrowseIndex != console->historyWriteIndex)
        console->historyBrowseIndex = std::max(console->historyBrowseIndex - 1, 0);
    putCursorAtEnd(console);
}

void browseForward(OglConsole *console)
{
    if (!isBrowsing(console)) return;
    const S32 next = historySlot(console, console->historyBrowseIndex + 1);
    // Stepping past the newest entry ends browsing and shows the typed line again. In a ring not
    // yet full that step wraps to 0: with three entries, slot 2 leads to 0. In a full ring slot 0
    // can lie in the middle, so there the write index, which names the oldest entry, marks the
    // end.
    const bool full = console->historyCount == OglConsole::HistoryCount;
    console->historyBrowseIndex = (full ? next == console->historyWriteIndex : next == 0) ? -1 : next;
    putCursorAtEnd(console);
}

void deleteInputCharacter(OglConsole *console, S32 at)
{
    if (at < 0 || at >= console->inputLength) return;
    // The count takes in the NUL: removing index 1 of "abc" moves two bytes, "c" and the NUL.
    std::memmove(console->inputLine + at, console->inputLine + at + 1, size_t(console->inputLength - at));
    console->inputLength--;
}

// The line is copied to the stack because the input line is emptied before the callback runs; the
// pointer the callback gets is valid during the call alone. Blank lines skip the history but are
// still echoed and passed on.
void enterLine(OglConsole *console)
{
    takeBrowsedEntry(console);
    char line[OglConsole::InputBytes];
    std::snprintf(line, sizeof(line), "%s", console->inputLine);
    if (!onlyBlanks(line)) addToHistory(console, line);
    OglConsole::output(console, "%s\n", line);
    console->inputLine[0] = '\0';
    console->inputLength = 0;
    console->cursor = 0;
    // The callback is taken from the program console, where setEnterKeyCallback stores it, but its
    // argument is the console the line was entered in.
    OglConsole *program = gProgramConsole ? gProgramConsole : console;
    (program->enterKeyCallback ? program->enterKeyCallback : defaultEnterKeyCallback)(console, line);
}

// Prints a pending GL error as "<what>: <code>"; "GL ERROR" for one left over.
void printGlError(const char *what)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) std::printf("%s: %i\n", what, S32(error));
}

void freeConsole(OglConsole *console)
{
    delete[] console->lines;
    delete console;
}

// The matrix the projection or model-view stack holds after build, the
// stack itself left as it was.
template <class Build> void captureMatrix(GLenum mode, GLenum query, double *matrix, Build build)
{
    // The matrix mode is not put back; layout selects model-view after its two captures.
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
    build();
    glGetDoublev(query, matrix);
    glPopMatrix();
}
} // namespace

// A console is registered only where a reference is still empty. One made while both are set is
// known to its caller alone, and quit does not free it.
OglConsole *OglConsole::create()
{
    createFontTexture();
    auto *console = new (std::nothrow) OglConsole();
    if (!console) return nullptr;
    layout(console);
    // layout returns nothing, so lines still being null is the sign that its allocation failed.
    if (!console->lines)
    {
        delete console;
        return nullptr;
    }
    console->enterKeyCallback = defaultEnterKeyCallback;
    if (!gProgramConsole) gProgramConsole = console;
    if (!gUserConsole) gUserConsole = console;

    output(console, "Console initialized\n");
    output(console, "Console display lines: %i\n", console->rows);
    output(console, "Console display columns: %i\n", console->columns);
    output(console, "Console input length: %i\n", S32(InputBytes));
    return console;
}

void OglConsole::createFontTexture()
{
    printGlError("GL ERROR");
    if (gFontTexture != 0) glDeleteTextures(1, &gFontTexture);
    gFontTexture = 0;
    glGenTextures(1, &gFontTexture);
    printGlError("glGenTextures() error");
    glBindTexture(GL_TEXTURE_2D, gFontTexture);
    printGlError("glBindTexture() error");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    static U8 rgb[FontImageWidth * FontImageHeight * 3];
    for (size_t i = 0; i < sizeof(FontImage); i++)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = FontImage[i];
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, FontImageWidth, FontImageHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    printGlError("glTexImage2D() error");
}

// If the allocation fails, this returns before a field of the console changes, so the old text and
// width stay in use together.
void OglConsole::layout(OglConsole *console)
{
    if (!console) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const S32 width = std::max(S32(viewport[2]), S32(GlyphWidth));
    const S32 height = std::max(S32(viewport[3]), S32(GlyphHeight));

    const S32 columns = width / GlyphWidth, rows = height / GlyphHeight;
    char *fresh = new (std::nothrow) char[size_t(LineCount) * size_t(columns + 1)]();
    if (!fresh) return;

    // The old lines are output again, oldest first, into the new width.
    char *old = console->lines;
    const S32 oldBytes = lineBytes(console);
    const S32 oldCurrent = console->currentLine;

    console->columns = columns;
    console->rows = rows;
    console->characterWidth = 1.0 / columns;
    console->characterHeight = 1.0 / rows;
    // The projection counts in glyphs, 133.33 across for 800 pixels, and the model-view matrix
    // scales 1 unit to the 133 whole columns. A character 1/133 wide therefore covers exactly 6
    // pixels, and the 2 pixels left over stay at the right.
    captureMatrix(GL_PROJECTION, GL_PROJECTION_MATRIX, console->projectionMatrix,
                  [&] { glOrtho(0, width / double(GlyphWidth), 0, height / double(GlyphHeight), -1, 1); });
    console->projectionSet = 1;
    captureMatrix(GL_MODELVIEW, GL_MODELVIEW_MATRIX, console->modelViewMatrix, [&] { glScaled(columns, rows, 1); });
    glMatrixMode(GL_MODELVIEW);

    console->lineCount = LineCount;
    console->lines = fresh;
    console->writePosition = fresh;
    console->currentLine = 0;
    console->newlinePending = 0;
    console->topLine = wrapLine(LineCount - rows + 1);

    if (!old) return;
    // The oldest line follows the current one in the ring, so i runs from there round to the
    // current line at 256. Empty lines are dropped, and output wraps those too long for the new
    // width.
    for (S32 i = 1; i <= LineCount; i++)
    {
        const char *line = old + size_t(wrapLine(oldCurrent + i)) * size_t(oldBytes);
        if (line[0] != '\0') output(console, "%s\n", line);
    }
    delete[] old;
}

void OglConsole::destroy(OglConsole *console)
{
    if (!console) return;
    if (console == gProgramConsole)
    {
        std::fprintf(stderr, "Warning: OGLCONSOLE you just destroyed the programConsole!\n");
        gProgramConsole = nullptr;
    }
    if (console == gUserConsole)
    {
        std::fprintf(stderr, "Warning: OGLCONSOLE you just destroyed the userConsole!\n");
        gUserConsole = nullptr;
    }
    freeConsole(console);
}

// create may have put one console in both references; the comparison keeps it from being freed
// twice.
void OglConsole::quit()
{
    if (gProgramConsole) freeConsole(gProgramConsole);
    if (gUserConsole && gUserConsole != gProgramConsole) freeConsole(gUserConsole);
    gProgramConsole = gUserConsole = nullptr;
}

// Text beyond 4095 bytes is cut off. A newline just sets newlinePending, and the line advances
// when the next character arrives, so a message that ends in a newline leaves no empty line at the
// bottom. Two newlines in a row still give one empty line.
void OglConsole::output(OglConsole *console, const char *format, ...)
{
    if (!console || !console->lines) return;
    char text[OutputBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    for (const char *c = text; *c; c++)
    {
        char *start = lineStart(console, console->currentLine);
        if (console->newlinePending || console->writePosition - start >= console->columns - 1)
        {
            console->newlinePending = 0;
            console->currentLine = wrapLine(console->currentLine + 1);
            // The view moves along with the current line and so keeps its distance from it, also
            // while scrolled back.
            console->topLine = wrapLine(console->topLine + 1);
            start = lineStart(console, console->currentLine);
            // A reused line must not keep the tail of its old text.
            std::memset(start, 0, size_t(lineBytes(console)));
            console->writePosition = start;
        }
        const S32 column = S32(console->writePosition - start);
        if (*c == '\r') continue;
        if (*c == '\n')
            console->newlinePending = 1;
        else if (*c == '\t')
        {
            // Fills up to the next multiple of 8, so column 10 gets 8 - 2 = 6 spaces. With 8 or
            // fewer places left the tab ends the line instead.
            if (console->columns - 1 - column > TabWidth)
                for (S32 spaces = TabWidth - column % TabWidth; spaces > 0; spaces--)
                    *console->writePosition++ = ' ';
            else
                console->newlinePending = 1;
        }
        else
            *console->writePosition++ = *c;
    }
    if (console->writePosition != lineStart(console, console->currentLine) + console->columns)
        *console->writePosition = '\0';
}

// Returns false for keys it does not handle and while the console is hidden or sliding out, so the
// caller can use the key elsewhere. During the slide in, keys already work.
bool OglConsole::keyDown(S32 inputCode, S32 modifiers)
{
    OglConsole *console = gUserConsole;
    if (!console || console->visibility < 1) return false;
    const bool shift = (modifiers & ShiftModifier) != 0;
    const S32 halfPage = console->rows / 2;

    switch (inputCode)
    {
        case KEY_PAGEUP: console->topLine = wrapLine(console->topLine - halfPage); break;
        case KEY_PAGEDOWN: console->topLine = wrapLine(console->topLine + halfPage); break;
        case KEY_HOME:
            takeBrowsedEntry(console);
            console->cursor = 0;
            break;
        case KEY_END:
            takeBrowsedEntry(console);
            console->cursor = console->inputLength;
            break;
        case KEY_LEFT:
            takeBrowsedEntry(console);
            console->cursor = std::max(console->cursor - 1, 0);
            break;
        case KEY_RIGHT:
            takeBrowsedEntry(console);
            console->cursor = std::min(console->cursor + 1, console->inputLength);
            break;
        case KEY_UP:
            if (shift)
                console->topLine = wrapLine(console->topLine - 1);
            else
                browseBack(console);
            break;
        case KEY_DOWN:
            if (shift)
                console->topLine = wrapLine(console->topLine + 1);
            else
                browseForward(console);
            break;
        case KEY_BACKSPACE:
        case KEY_DELETE:
            if (shownInput(console)[0] == '\0') break;
            takeBrowsedEntry(console);
            // Delete removes the character at the cursor. Backspace moves the cursor first: from 3
            // it goes to 2, and index 2 is removed.
            if (inputCode == KEY_DELETE)
                deleteInputCharacter(console, console->cursor);
            else if (console->cursor > 0)
                deleteInputCharacter(console, --console->cursor);
            break;
        case KEY_ENTER: enterLine(console); break;
        case KEY_ESCAPE: hide(); break;
        default: return false;
    }
    return true;
}

bool OglConsole::charInput(char character)
{
    OglConsole *console = gUserConsole;
    if (!console || console->visibility < 1 || character == 0) return false;
    if (console->inputLength >= InputBytes - 1) return true;
    takeBrowsedEntry(console);
    const S32 at = std::clamp(console->cursor, 0, console->inputLength);
    std::memmove(console->inputLine + at + 1, console->inputLine + at, size_t(console->inputLength - at + 1));
    console->inputLine[at] = character;
    console->inputLength++;
    console->cursor = at + 1;
    return true;
}

void OglConsole::render(OglConsole *console)
{
    if (!console || console->visibility == 0 || !console->lines) return;

    // Saves the state changed below for glPopAttrib. Matrix contents are not part of it, hence the
    // separate pushes and pops.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixd(console->projectionMatrix);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(console->modelViewMatrix);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_SMOOTH);

    const S32 s = console->visibility;
    if (s != 1)
    {
        // Each call moves one step, so the speed follows the frame rate. Sliding in, 10 to 2 draw
        // the console from 1.0 down to 0.2 screen heights above its place and end at 1. Sliding
        // out, -9 to -1 draw it from 0.2 up to 1.0 and end at 0.
        const S32 c = s > 0 ? SlideSteps - s : -s - 1;
        glTranslated(0, 1 - SlideStepFraction * c, 0);
        console->visibility += s > 0 ? -1 : 1;
    }

    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.1, 0, 0, 0.75);
    glBegin(GL_QUADS);
    glVertex3d(-1, 0, 0);
    glVertex3d(2, 0, 0);
    glVertex3d(2, 2, 0);
    glVertex3d(-1, 2, 0);
    glEnd();

    // The font texture has no alpha. Adding colours hides its black pixels instead, since adding 0
    // leaves the panel behind unchanged.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gFontTexture);
    const double w = console->characterWidth, h = console->characterHeight;
    glBegin(GL_QUADS);
    glColor3d(0, 1, 0);
    for (S32 i = 0; i < console->rows; i++)
        drawString(lineStart(console, wrapLine(console->topLine + i)), 0, (console->rows - i) * h, w, h, 0);
    if (isBrowsing(console))
        glColor3d(1, 0, 0);
    else
        glColor3d(0, 1, 1);
    drawString(shownInput(console), 0, 0, w, h, 0);
    if (console->cursorOn) drawCharacter('_' - FirstGlyphCode, console->cursor * w, 0, w, h, 0);
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void OglConsole::setCursorOn(bool on)
{
    if (gUserConsole) gUserConsole->cursorOn = on ? 1 : 0;
}

// Turns a slide out round close to where it is: -3, drawn 0.8 up, becomes 7, drawn 0.7 up. A
// hidden console goes from 0 to 10, the first step.
void OglConsole::show()
{
    if (gUserConsole) gUserConsole->visibility = std::min(gUserConsole->visibility + SlideSteps, SlideSteps);
}

void OglConsole::hide()
{
    // A hidden console stays hidden rather than starting a slide out.
    if (gUserConsole && gUserConsole->visibility != 0)
        gUserConsole->visibility = std::max(gUserConsole->visibility - SlideSteps, -SlideSteps);
}

// Also true while sliding out, when keyDown already refuses keys.
bool OglConsole::isVisible()
{
    return gUserConsole && gUserConsole->visibility != 0;
}

void OglConsole::setVisibility(bool visible)
{
    if (gProgramConsole) gProgramConsole->visibility = visible ? 1 : 0;
}

void OglConsole::setEnterKeyCallback(EnterKeyCallback callback)
{
    if (gProgramConsole) gProgramConsole->enterKeyCallback = callback ? callback : defaultEnterKeyCallback;
}

// Glyphs count along rows of 42: '_' is 95 - 32 = 63, column 21 of row 1, so u starts at 126 / 256
// and v runs from 51 / 64 to 38 / 64. The lower edge of the quad takes the larger v.
void OglConsole::drawCharacter(S32 glyph, double x, double y, double width, double height, double z)
{
    // Codes below 32 and above 199 draw nothing, but drawString still advances x, so they leave a
    // gap.
    if (glyph < 0 || glyph >= GlyphsPerRow * GlyphRows) return;
    const double u0 = (glyph % GlyphsPerRow) * double(GlyphWidth) / FontImageWidth;
    const double u1 = u0 + double(GlyphWidth) / FontImageWidth;
    const double vLow = 1 - (glyph / GlyphsPerRow) * double(GlyphHeight) / FontImageHeight;
    const double vHigh = 1 - (glyph / GlyphsPerRow + 1) * double(GlyphHeight) / FontImageHeight;
    glTexCoord2d(u0, vLow);
    glVertex3d(x, y, z);
    glTexCoord2d(u1, vLow);
    glVertex3d(x + width, y, z);
    glTexCoord2d(u1, vHigh);
    glVertex3d(x + width, y + height, z);
    glTexCoord2d(u0, vHigh);
    glVertex3d(x, y + height, z);
}

void OglConsole::drawString(const char *text, double x, double y, double width, double height, double z)
{
    // Without the cast, bytes above 127 would turn negative where char is signed and be skipped as
    // out of range.
    for (const char *c = text; *c; c++, x += width)
        drawCharacter(S32(static_cast<unsigned char>(*c)) - FirstGlyphCode, x, y, width, height, z);
}

void OglConsole::drawWrappedString(const char *text, double x, double y, double width, double height, double z,
                                   S32 charactersPerLine)
{
    const double startX = x;
    S32 column = 0;
    for (const char *c = text; *c; c++)
    {
        drawCharacter(S32(static_cast<unsigned char>(*c)) - FirstGlyphCode, x, y, width, height, z);
        x += width;
        if (charactersPerLine > 0 && ++column >= charactersPerLine)
        {
            column = 0;
            x = startX;
            y += height;
        }
    }
}

OglConsole *OglConsole::getProgramConsole()
{
    return gProgramConsole;
}

OglConsole *OglConsole::getUserConsole()
{
    return gUserConsole;
}

U32 OglConsole::getFontTexture()
{
    return gFontTexture;
}

} // namespace Vyn
