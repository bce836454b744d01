// Text placement on top of the font manager: drawing at a point, centred,
// right-aligned, in columns and pairs, rotated and wrapped, and measuring.
// The font is the font manager's current one; size is the nominal text
// height and widths scale from the fonts' 120-unit space by size / 120. The
// plain functions take the top of the text as y, those ending in Baseline
// (and drawCenteredText) the baseline. Forms that centre without an x use
// the canvas of the video system's screen.
//
// The forms ending in f format through one process-wide 2048-byte buffer:
// text beyond 2047 characters is cut, and the buffer is overwritten by the
// next formatted call.
//
// Main thread only, with a current OpenGL context for drawing (measuring
// needs one only for TrueType fonts); nothing here is reentrant.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "media/FontManager.h"
#include "tnl/tnlTypes.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace Vyn
{

using namespace TNL;

constexpr size_t TextFormatBufferBytes = 2048;
constexpr S32 StringPairGap = 5;     // between the two texts of a pair
constexpr S32 UnderlineOffset = 5;   // below the text's bottom
constexpr S32 FourColumnMargin = 15; // left of the first of four columns

// One string as it reached the font: its baseline origin in the transform
// the caller drew in, the rotation, the current colour and the font slot.
struct DrawnText
{
    std::string text;
    F32 x = 0;
    F32 y = 0; // baseline
    F32 size = 0;
    F32 angle = 0; // radians
    Color color;
    F32 alpha = 1;
    S32 fontSlot = 0;
};

// Told of every string drawn, for layout tests; at most one, not owned.
class TextDrawListener
{
  public:
    virtual ~TextDrawListener() = default;
    virtual void onTextDrawn(const DrawnText &text) = 0;
};

// null removes it.
void setTextDrawListener(TextDrawListener *listener);

// Formats into the shared buffer and returns it.
const char *formatToSharedBuffer(const char *format, ...) TNL_PRINTF(1, 2);
const char *vformatToSharedBuffer(const char *format, va_list args) TNL_PRINTF(1, 0);

// ---- Drawing at a point ----

// Pushes the matrix, translates to (x, y), rotates by angle and draws the
// text with its baseline on the rotated x axis; pops.
void doDrawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text);
void drawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text);
void drawAngleStringf(F32 x, F32 y, F32 size, F32 angle, const char *format, ...) TNL_PRINTF(5, 6);

void drawString(S32 x, S32 y, S32 size, const char *text);
void drawString(F32 x, F32 y, F32 size, const char *text);
void drawStringf(S32 x, S32 y, S32 size, const char *format, ...) TNL_PRINTF(4, 5);
void drawStringf(F32 x, F32 y, F32 size, const char *format, ...) TNL_PRINTF(4, 5);
void drawStringBaseline(F32 x, F32 y, F32 size, const char *text);

// drawString, returning the integer width.
S32 drawStringAndGetWidth(S32 x, S32 y, S32 size, const char *text);
S32 drawStringAndGetWidth(F32 x, F32 y, F32 size, const char *text);
S32 drawStringAndGetWidthf(S32 x, S32 y, S32 size, const char *format, ...) TNL_PRINTF(4, 5);
S32 drawStringAndGetWidthf(F32 x, F32 y, F32 size, const char *format, ...) TNL_PRINTF(4, 5);

// Right-aligned at x with the top at y; returns the width.
S32 drawStringr(S32 x, S32 y, S32 size, const char *text);
S32 drawStringfr(S32 x, S32 y, S32 size, const char *format, ...) TNL_PRINTF(4, 5);
// Right-aligned at x with the baseline at y.
F32 drawStringfr(F32 x, F32 y, F32 size, const char *format, ...) TNL_PRINTF(4, 5);

// ---- Centred ----

// Centred on x (or the canvas) with the top at y; return the left x. The
// integer forms halve the width in integers.
S32 drawCenteredString(S32 x, S32 y, S32 size, const char *text);
F32 drawCenteredString(F32 x, F32 y, F32 size, const char *text);
F32 drawCenteredString(F32 x, F32 y, S32 size, const char *text);
S32 drawCenteredString(S32 y, S32 size, const char *text);
S32 drawCenteredStringf(S32 x, S32 y, S32 size, const char *format, ...) TNL_PRINTF(4, 5);
S32 drawCenteredStringf(S32 y, S32 size, const char *format, ...) TNL_PRINTF(3, 4);

// Centred on x with the baseline at y; return the width.
F32 drawCenteredText(F32 x, F32 y, F32 size, const char *text);
S32 drawCenteredText(S32 x, S32 y, S32 size, const char *text);
F32 drawCenteredText(const Point &pos, F32 size, const char *text);
F32 drawCenteredTextf(F32 x, F32 y, F32 size, const char *format, ...) TNL_PRINTF(4, 5);

// Centred on x (or the canvas) with the baseline at y; return the left x.
F32 drawCenteredStringBaseline(F32 x, F32 y, F32 size, const char *text);
F32 drawCenteredStringBaseline(F32 y, F32 size, const char *text);
F32 drawCenteredStringBaseline(FontContext context, F32 x, F32 y, F32 size, const char *text);

// Centred on the canvas, then underlined from its left x to the mirrored
// right x at y + size + 5.
void drawCenteredUnderlinedString(S32 y, S32 size, const char *text);
// Centred on the canvas; each run from "[" to the next "]" in the bracket
// colour, the rest in the text colour; an unclosed "[" takes the rest.
void drawCenteredStringWithBracketsHighlighted(S32 y, S32 size, const char *text, const Color &textColor,
                                               const Color &bracketColor);

// ---- Columns ----

// Canvas width / 4 for the left column, width - width / 4 for the right.
S32 getTwoColumnCenterX(bool leftColumn);
// Centred in the column; return the left x.
S32 drawCenteredString2Col(S32 y, S32 size, bool leftColumn, const char *text);
S32 drawCenteredString2Colf(S32 y, S32 size, bool leftColumn, const char *format, ...) TNL_PRINTF(4, 5);
// Column 1 to 4 at x = (canvas width - 30) / 4 * (column - 1) + 15.
void drawString4Col(S32 y, S32 size, U32 column, const char *text);
void drawString4Colf(S32 y, S32 size, U32 column, const char *format, ...) TNL_PRINTF(4, 5);

// ---- Pairs ----

// The left text at (x, y), the right one 5 units after it; return the right text's x.
S32 drawStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor, const char *left,
                   const char *right);
S32 drawStringPair(S32 x, S32 y, S32 size, FontContext leftContext, FontContext rightContext,
                   const Color &leftColor, const Color &rightColor, const char *left, const char *right);
// The pair placed so that "left right" is centred on x (or the canvas).
S32 drawCenteredStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor,
                           const char *left, const char *right);
S32 drawCenteredStringPair(S32 y, S32 size, const Color &leftColor, const Color &rightColor, const char *left,
                           const char *right);
S32 drawCenteredStringPair(S32 x, S32 y, S32 size, FontContext leftContext, FontContext rightContext,
                           const Color &leftColor, const Color &rightColor, const char *left,
                           const char *right);
// Left, one blank and right centred together in the column; return the left x.
S32 drawCenteredStringPair2Col(S32 y, S32 size, bool leftColumn, const Color &leftColor,
                               const Color &rightColor, const char *left, const char *right);
// The right text formatted; white and cyan unless given.
S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftColumn, const char *left, const char *format, ...)
    TNL_PRINTF(5, 6);
S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftColumn, const Color &leftColor,
                                const Color &rightColor, const char *left, const char *format, ...)
    TNL_PRINTF(7, 8);

// ---- Time, lines and points ----

// prefix + "MM:SS": whole minutes and the remaining whole seconds.
std::string timeText(S32 ms, const char *prefix);
// timeText, top at y.
void drawTime(S32 x, S32 y, S32 size, S32 ms, const char *prefix);
// Along p1 to p2, centred on the segment and size + gap beside it, never
// upside down.
void drawAngleStringAlongLine(const Point &p1, const Point &p2, F32 size, F32 gap, const char *format, ...)
    TNL_PRINTF(5, 6);
// Centred on the point both ways (left floor(x - width / 2), top
// floor(y - size / 2)); return the width.
S32 drawTextAtPoint(const Point &center, S32 size, const char *text);
S32 drawTextAtPoint(const Point &center, F32 size, const char *text); // size rounded
// Scaled, moved to the centre and rotated, then centred at the origin.
S32 drawTextAtPoint(const Point &center, F32 size, F32 angle, F32 scale, const char *text);

// ---- Measuring ----

// size * (width at 120) / 120: integer division in the int forms.
S32 getStringWidth(S32 size, const char *text);
F32 getStringWidth(F32 size, const char *text);
S32 getStringWidth(FontContext context, S32 size, const char *text);
F32 getStringWidth(FontContext context, F32 size, const char *text);
S32 getStringWidthf(S32 size, const char *format, ...) TNL_PRINTF(2, 3);
F32 getStringWidthf(F32 size, const char *format, ...) TNL_PRINTF(2, 3);
// Width of "left right".
S32 getStringPairWidth(S32 size, const char *left, const char *right);
S32 getStringPairWidth(S32 size, FontContext leftContext, FontContext rightContext, const char *left,
                       const char *right);
// canvas width / 2 - width / 2, in integers; the column form from the column centre.
S32 getCenteredStringStartingPos(S32 size, const char *text);
S32 getCenteredStringStartingPosf(S32 size, const char *format, ...) TNL_PRINTF(2, 3);
S32 getCenteredString2ColStartingPos(S32 size, bool leftColumn, const char *text);
S32 getCenteredString2ColStartingPosf(S32 size, bool leftColumn, const char *format, ...) TNL_PRINTF(3, 4);

// ---- Wrapping ----

// Lines no wider than width: broken at newlines, at the last blank before
// the limit (the blank dropped) and, in a word wider than the limit, before
// the first character that does not fit. Lines after the first start with
// indent. An empty text gives no lines.
std::vector<std::string> wrapString(const std::string &text, S32 width, S32 size, const std::string &indent);
// In the context's font, without indent, appended to lines.
void wrapString(FontContext context, const std::string &text, S32 width, S32 size,
                std::vector<std::string> &lines);
// Wraps without indent and stacks the lines upward so that the last one sits
// a line height above y; lines from the top limit downward are counted and,
// with render, drawn top-aligned at x. Returns the count.
S32 drawWrappedString(const std::string &text, S32 x, S32 y, S32 wrapWidth, S32 topLimit, S32 lineHeight,
                      S32 size, bool render);

} // namespace Vyn
