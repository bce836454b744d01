// The drop-down text console drawn with OpenGL over whatever the client
// shows: a ring of scroll-back lines, an input line with a cursor, a ring of
// entered lines to browse, and a nine-frame slide in and out. It knows
// nothing of what the lines mean; every entered line goes to the enter-key
// callback. All text is one batch of textured quads from a 6 by 13 font.
//
// Two process-wide references name the console in use: the program console
// (callback, visibility) and the user console (keys, drawing); the first
// console made fills both. Every copy into the fixed buffers is bounded by
// the buffer. Main thread only; drawing needs a current GL context.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

struct OglConsole
{
    static constexpr S32 LineCount = 256;
    static constexpr S32 HistoryCount = 255;
    static constexpr S32 InputBytes = 256; // 255 characters and the NUL
    static constexpr S32 OutputBytes = 4096;
    static constexpr S32 GlyphWidth = 6, GlyphHeight = 13;
    static constexpr S32 TabWidth = 8;
    static constexpr S32 ShiftModifier = 1; // bit of keyDown's modifiers

    using EnterKeyCallback = void (*)(OglConsole *console, char *line);

    double modelViewMatrix[16] = {};
    S32 projectionSet = 0;
    double projectionMatrix[16] = {};
    char *lines = nullptr; // LineCount lines of (columns + 1) bytes
    S32 lineCount = LineCount;
    S32 currentLine = 0;
    S32 topLine = 0;
    char history[HistoryCount][InputBytes] = {};
    S32 historyWriteIndex = 0;
    S32 historyBrowseIndex = -1;
    S32 historyCount = 0;
    char inputLine[InputBytes] = {};
    S32 cursor = 0;
    S32 inputLength = 0;
    S32 cursorOn = 1;
    S32 columns = 0;
    S32 rows = 0;
    char *writePosition = nullptr;
    S32 newlinePending = 0;
    double characterWidth = 0;
    double characterHeight = 0;
    S32 visibility = 0; // 0 hidden, 1 shown, 2..10 sliding in, -10..-1 sliding out
    EnterKeyCallback enterKeyCallback = nullptr;

    // Null when memory runs out; nothing is registered then.
    static OglConsole *create();
    static void createFontTexture();
    // From the current viewport, keeping the old lines.
    static void layout(OglConsole *console);
    static void destroy(OglConsole *console);
    static void quit();

    // Outside text goes only as the argument of "%s".
    static void output(OglConsole *console, const char *format, ...) TNL_PRINTF(2, 3);

    static bool keyDown(S32 inputCode, S32 modifiers);
    static bool charInput(char character);
    static void render(OglConsole *console);
    static void setCursorOn(bool on);

    static void show();
    static void hide();
    static bool isVisible();
    static void setVisibility(bool visible);
    static void setEnterKeyCallback(EnterKeyCallback callback);

    // Quads in the console's coordinates, between a begin and end of quads.
    static void drawCharacter(S32 glyph, double x, double y, double width, double height, double z);
    static void drawString(const char *text, double x, double y, double width, double height, double z);
    static void drawWrappedString(const char *text, double x, double y, double width, double height, double z,
                                  S32 charactersPerLine);

    static OglConsole *getProgramConsole();
    static OglConsole *getUserConsole();
    static U32 getFontTexture();
};

} // namespace Vyn
