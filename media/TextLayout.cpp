/*
 * Draws, measures and wraps text in canvas units on top of FontManager, which keeps the current
 * font. Text is drawn through doDrawAngleString, which takes the start of the baseline; the other
 * forms turn a top edge, a centre or a right edge into that point, using getStringWidth where the
 * width matters. Measuring and drawing both follow the font current at the call, so a font context
 * has to stay pushed across both. The forms that take a format share one buffer, so their text
 * lasts only until the next formatting.
 */
#include "media/TextLayout.h"

#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace Vyn
{

namespace
{

constexpr F32 FontUnitSize = 120; // the size at which font units are canvas units
constexpr S32 MsPerMinute = 60000;
constexpr S32 MsPerSecond = 1000;

// A pointer into this buffer shows other text after the next formatting call, and an argument to
// be formatted must not itself point into it.
char gFormatBuffer[TextFormatBufferBytes];
TextDrawListener *gTextDrawListener = nullptr;

S32 getCanvasWidth()
{
    return VideoSystem::getScreenInfo().getGameCanvasWidth();
}

void tellListener(F32 x, F32 y, F32 size, F32 angle, const char *text)
{
    DrawnText drawn;
    drawn.text = text;
    drawn.x = x;
    drawn.y = y;
    drawn.size = size;
    drawn.angle = angle;
    F32 color[4] = {0, 0, 0, 1};
    // Callers set the colour with glColor and do not pass it on, so it is read back from OpenGL.
    // The query runs only while a listener is set.
    glGetFloatv(GL_CURRENT_COLOR, color);
    drawn.color = Color(color[0], color[1], color[2]);
    drawn.alpha = color[3];
    drawn.fontSlot = FontManager::getCurrentFontSlot();
    // The listener runs before the text is rendered, and the text may lie in the shared buffer. A
    // listener that formats into that buffer would change what is drawn after it returns.
    gTextDrawListener->onTextDrawn(drawn);
}

// Measured in a context, the current font restored afterwards.
template <class Size> Size widthInContext(FontContext context, Size size, const char *text)
{
    FontManager::pushFontContext(context);
    // Size selects the overload: S32 measures in whole units, F32 keeps the fraction.
    const Size width = getStringWidth(size, text);
    FontManager::popFontContext();
    return width;
}

} // namespace

void setTextDrawListener(TextDrawListener *listener)
{
    gTextDrawListener = listener;
}

// A formatting error gives an empty string instead of leftovers of the last text, so the result is
// never null. The call uses up args; the caller still has to end it with va_end.
const char *vformatToSharedBuffer(const char *format, va_list args)
{
    // vsnprintf cuts at the buffer's size and always terminates.
    if (std::vsnprintf(gFormatBuffer, sizeof(gFormatBuffer), format, args) < 0) gFormatBuffer[0] = '\0';
    return gFormatBuffer;
}

const char *formatToSharedBuffer(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const char *text = vformatToSharedBuffer(format, args);
    va_end(args);
    return text;
}

// The forms ending in f: format the arguments after `last` into the buffer.
#define VYN_FORMAT(last)                                                                                     \
    va_list args;                                                                                            \
    va_start(args, last);                                                                                    \
    const char *text = vformatToSharedBuffer(last, args);                                                    \
    va_end(args)

// ---- Drawing at a point ----

void doDrawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text)
{
    // For null text the listener is not told either.
    if (!text) return;
    if (gTextDrawListener) tellListener(x, y, size, angle, text);
    glPushMatrix();
    // Moving before rotating turns the text about the start of its own baseline instead of the
    // origin of the canvas. The angle comes in radians and glRotatef takes degrees, so half of pi
    // becomes 90.
    glTranslatef(x, y, 0);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    FontManager::renderString(size, text);
    glPopMatrix();
}

void drawAngleString(F32 x, F32 y, F32 size, F32 angle, const char *text)
{
    doDrawAngleString(x, y, size, angle, text);
}

void drawAngleStringf(F32 x, F32 y, F32 size, F32 angle, const char *format, ...)
{
    // The macro declares args and text in the function's own scope, so a function using it cannot
    // have other variables of those names.
    VYN_FORMAT(format);
    doDrawAngleString(x, y, size, angle, text);
}

void drawString(S32 x, S32 y, S32 size, const char *text)
{
    drawString(F32(x), F32(y), F32(size), text);
}

void drawString(F32 x, F32 y, F32 size, const char *text)
{
    // y is the top of the text here and the baseline lies size below it: y 100 at size 20 gives a
    // baseline at 120.
    drawStringBaseline(x, y + size, size, text);
}

void drawStringf(S32 x, S32 y, S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    drawString(x, y, size, text);
}

void drawStringf(F32 x, F32 y, F32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    drawString(x, y, size, text);
}

void drawStringBaseline(F32 x, F32 y, F32 size, const char *text)
{
    doDrawAngleString(x, y, size, 0, text);
}

S32 drawStringAndGetWidth(S32 x, S32 y, S32 size, const char *text)
{
    drawString(x, y, size, text);
    return getStringWidth(size, text);
}

S32 drawStringAndGetWidth(F32 x, F32 y, F32 size, const char *text)
{
    drawString(x, y, size, text);
    // The width is cut to whole units only after the multiplication, so 16.7 is returned as 16.
    return S32(getStringWidth(size, text));
}

S32 drawStringAndGetWidthf(S32 x, S32 y, S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawStringAndGetWidth(x, y, size, text);
}

S32 drawStringAndGetWidthf(F32 x, F32 y, F32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawStringAndGetWidth(x, y, size, text);
}

S32 drawStringr(S32 x, S32 y, S32 size, const char *text)
{
    // x is the right edge; the text ends there, and its width is returned so that the caller can
    // go on to the left of it.
    const S32 width = getStringWidth(size, text);
    drawString(x - width, y, size, text);
    return width;
}

S32 drawStringfr(S32 x, S32 y, S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawStringr(x, y, size, text);
}

F32 drawStringfr(F32 x, F32 y, F32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    const F32 width = getStringWidth(size, text);
    // Here y is the baseline, while the S32 form above takes the top of the text.
    drawStringBaseline(x - width, y, size, text);
    return width;
}

// ---- Centred ----

S32 drawCenteredString(S32 x, S32 y, S32 size, const char *text)
{
    // Both divisions cut to whole units: x 400 and a width of 101 give a left edge of 350. The
    // left edge is returned, not the width.
    const S32 left = x - getStringWidth(size, text) / 2;
    drawString(left, y, size, text);
    return left;
}

F32 drawCenteredString(F32 x, F32 y, F32 size, const char *text)
{
    const F32 left = x - getStringWidth(size, text) / 2;
    drawString(left, y, size, text);
    return left;
}

F32 drawCenteredString(F32 x, F32 y, S32 size, const char *text)
{
    // The cast leads to the F32 form, so x and y keep their fractions although the size is whole.
    return drawCenteredString(x, y, F32(size), text);
}

S32 drawCenteredString(S32 y, S32 size, const char *text)
{
    return drawCenteredString(getCanvasWidth() / 2, y, size, text);
}

S32 drawCenteredStringf(S32 x, S32 y, S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawCenteredString(x, y, size, text);
}

S32 drawCenteredStringf(S32 y, S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawCenteredString(y, size, text);
}

F32 drawCenteredText(F32 x, F32 y, F32 size, const char *text)
{
    // The drawCenteredText forms differ from drawCenteredString in two ways: y is the baseline,
    // and the width is returned instead of the left edge.
    const F32 width = getStringWidth(size, text);
    drawStringBaseline(x - width / 2, y, size, text);
    return width;
}

S32 drawCenteredText(S32 x, S32 y, S32 size, const char *text)
{
    const S32 width = getStringWidth(size, text);
    drawStringBaseline(F32(x - width / 2), F32(y), F32(size), text);
    return width;
}

F32 drawCenteredText(const Point &pos, F32 size, const char *text)
{
    return drawCenteredText(pos.x, pos.y, size, text);
}

F32 drawCenteredTextf(F32 x, F32 y, F32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawCenteredText(x, y, size, text);
}

F32 drawCenteredStringBaseline(F32 x, F32 y, F32 size, const char *text)
{
    // Takes a baseline like drawCenteredText, but returns the left edge like drawCenteredString.
    const F32 left = x - getStringWidth(size, text) / 2;
    drawStringBaseline(left, y, size, text);
    return left;
}

F32 drawCenteredStringBaseline(F32 y, F32 size, const char *text)
{
    return drawCenteredStringBaseline(F32(getCanvasWidth()) / 2, y, size, text);
}

F32 drawCenteredStringBaseline(FontContext context, F32 x, F32 y, F32 size, const char *text)
{
    // The context covers the measuring as well as the drawing; a width from another font would put
    // the text off centre.
    FontManager::pushFontContext(context);
    const F32 left = drawCenteredStringBaseline(x, y, size, text);
    FontManager::popFontContext();
    return left;
}

void drawCenteredUnderlinedString(S32 y, S32 size, const char *text)
{
    const S32 left = drawCenteredString(y, size, text);
    // The text is centred on the canvas, so its right end mirrors its left: with a canvas of 800
    // and a left edge of 350 the line runs from 350 to 450.
    drawHorizLine(left, getCanvasWidth() - left, y + size + UnderlineOffset);
}

void drawCenteredStringWithBracketsHighlighted(S32 y, S32 size, const char *text, const Color &textColor,
                                               const Color &bracketColor)
{
    if (!text) return;
    const std::string all(text);
    // The start is found for the whole text, brackets included, and each piece then moves x on by
    // its own width. "Press [F1] now" is drawn as "Press ", "[F1]" and " now".
    S32 x = getCenteredStringStartingPos(size, text);
    size_t start = 0;
    while (start < all.size())
    {
        const size_t open = all.find('[', start);
        const size_t plainEnd = open == std::string::npos ? all.size() : open;
        // No plain piece is drawn when a bracket opens the text or directly follows another
        // bracketed part.
        if (plainEnd > start)
        {
            glColor(textColor);
            x += drawStringAndGetWidth(x, y, size, all.substr(start, plainEnd - start).c_str());
        }
        if (open == std::string::npos) break;
        const size_t close = all.find(']', open);
        // The closing bracket belongs to the highlighted part. Without one, the rest of the text
        // is highlighted and the loop ends.
        const size_t bracketEnd = close == std::string::npos ? all.size() : close + 1;
        const std::string bracketed = all.substr(open, bracketEnd - open);
        glColor(bracketColor);
        x += drawStringAndGetWidth(x, y, size, bracketed.c_str());
        start = bracketEnd;
    }
}

// ---- Columns ----

S32 getTwoColumnCenterX(bool leftColumn)
{
    const S32 width = getCanvasWidth();
    // The right centre mirrors the left one even when the width does not divide by 4: a canvas of
    // 801 gives 200 and 601.
    return leftColumn ? width / 4 : width - width / 4;
}

S32 drawCenteredString2Col(S32 y, S32 size, bool leftColumn, const char *text)
{
    return drawCenteredString(getTwoColumnCenterX(leftColumn), y, size, text);
}

S32 drawCenteredString2Colf(S32 y, S32 size, bool leftColumn, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawCenteredString2Col(y, size, leftColumn, text);
}

void drawString4Col(S32 y, S32 size, U32 column, const char *text)
{
    // Columns count from 1, and column 1 starts at the margin. The column width is cut to whole
    // units before it is multiplied, so the columns are evenly spaced. The text is aligned to the
    // left of its column.
    const S32 x = (getCanvasWidth() - 2 * FourColumnMargin) / 4 * (S32(column) - 1) + FourColumnMargin;
    drawString(x, y, size, text);
}

void drawString4Colf(S32 y, S32 size, U32 column, const char *format, ...)
{
    VYN_FORMAT(format);
    drawString4Col(y, size, column, text);
}

// ---- Pairs ----

S32 drawStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor, const char *left,
                   const char *right)
{
    glColor(leftColor);
    // The result is where the right text starts, so that a caller can line up something else with
    // it.
    const S32 rightX = x + drawStringAndGetWidth(x, y, size, left) + StringPairGap;
    glColor(rightColor);
    drawString(rightX, y, size, right);
    return rightX;
}

S32 drawStringPair(S32 x, S32 y, S32 size, FontContext leftContext, FontContext rightContext,
                   const Color &leftColor, const Color &rightColor, const char *left, const char *right)
{
    glColor(leftColor);
    FontManager::pushFontContext(leftContext);
    // Measured while leftContext is still pushed, since the right text's place depends on the left
    // font.
    const S32 rightX = x + drawStringAndGetWidth(x, y, size, left) + StringPairGap;
    FontManager::popFontContext();
    glColor(rightColor);
    FontManager::pushFontContext(rightContext);
    drawString(rightX, y, size, right);
    FontManager::popFontContext();
    return rightX;
}

S32 drawCenteredStringPair(S32 x, S32 y, S32 size, const Color &leftColor, const Color &rightColor,
                           const char *left, const char *right)
{
    const S32 width = getStringPairWidth(size, left, right);
    return drawStringPair(x - width / 2, y, size, leftColor, rightColor, left, right);
}

S32 drawCenteredStringPair(S32 y, S32 size, const Color &leftColor, const Color &rightColor, const char *left,
                           const char *right)
{
    return drawCenteredStringPair(getCanvasWidth() / 2, y, size, leftColor, rightColor, left, right);
}

S32 drawCenteredStringPair(S32 x, S32 y, S32 size, FontContext leftContext, FontContext rightContext,
                           const Color &leftColor, const Color &rightColor, const char *left,
                           const char *right)
{
    // Each side is measured in its own context, matching the fonts drawStringPair draws with.
    const S32 width = getStringPairWidth(size, leftContext, rightContext, left, right);
    return drawStringPair(x - width / 2, y, size, leftContext, rightContext, leftColor, rightColor, left,
                          right);
}

S32 drawCenteredStringPair2Col(S32 y, S32 size, bool leftColumn, const Color &leftColor,
                               const Color &rightColor, const char *left, const char *right)
{
    // The pieces are measured one by one because getStringPairWidth formats into the shared
    // buffer, and the forms ending in f pass a right text that lies there. The gap is the width of
    // a blank in the current font.
    const S32 leftWidth = getStringWidth(size, left), blankWidth = getStringWidth(size, " ");
    const S32 x =
        getTwoColumnCenterX(leftColumn) - (leftWidth + blankWidth + getStringWidth(size, right)) / 2;
    glColor(leftColor);
    drawString(x, y, size, left);
    glColor(rightColor);
    drawString(x + leftWidth + blankWidth, y, size, right);
    // This is the left edge of the pair, whereas drawStringPair returns the start of the right
    // text.
    return x;
}

S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftColumn, const char *left, const char *format, ...)
{
    VYN_FORMAT(format);
    // White on the left and cyan on the right when the caller gives no colours.
    return drawCenteredStringPair2Col(y, size, leftColumn, Color(1, 1, 1), Color(0, 1, 1), left, text);
}

S32 drawCenteredStringPair2Colf(S32 y, S32 size, bool leftColumn, const Color &leftColor,
                                const Color &rightColor, const char *left, const char *format, ...)
{
    VYN_FORMAT(format);
    return drawCenteredStringPair2Col(y, size, leftColumn, leftColor, rightColor, left, text);
}

// ---- Time, lines and points ----

std::string timeText(S32 ms, const char *prefix)
{
    // Parts of a second are dropped: 125999 ms is 2 minutes and 5999 ms, shown as 02:05. Minutes
    // are not wrapped into hours, so 6000000 ms shows as 100:00.
    const S32 minutes = ms / MsPerMinute;
    const S32 seconds = (ms - minutes * MsPerMinute) / MsPerSecond;
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, seconds);
    return std::string(prefix ? prefix : "") + text;
}

void drawTime(S32 x, S32 y, S32 size, S32 ms, const char *prefix)
{
    drawString(x, y, size, timeText(ms, prefix).c_str());
}

void drawAngleStringAlongLine(const Point &p1, const Point &p2, F32 size, F32 gap, const char *format, ...)
{
    Point from = p1, to = p2;
    F32 angle = from.angleTo(to);
    // Beyond a quarter turn either way the text would stand on its head, so the line is taken from
    // its other end. A line running straight left is thus read from left to right, at angle 0.
    if (angle < -FloatHalfPi || angle > FloatHalfPi)
    {
        std::swap(from, to);
        angle = from.angleTo(to);
    }
    VYN_FORMAT(format);
    // The space left over is halved between the two ends. Text longer than the line makes this
    // negative and sticks out equally at both.
    const F32 along = (from.distanceTo(to) - getStringWidth(size, text)) / 2;
    // The baseline is shifted at right angles to the line, which is upwards for a level one. From
    // (0, 0) to (200, 0) with a width of 80, size 10 and gap 5, it starts at (60, -15).
    const F32 beside = size + gap;
    const F32 c = std::cos(angle), s = std::sin(angle);
    doDrawAngleString(from.x + along * c + beside * s, from.y + along * s - beside * c, size, angle, text);
}

S32 drawTextAtPoint(const Point &center, S32 size, const char *text)
{
    const S32 width = getStringWidth(size, text);
    // floor rounds towards the same side on both sides of zero, where a bare cast would round
    // towards zero: a left edge of 7.5 becomes 7 and one of -2.5 becomes -3.
    drawString(S32(std::floor(center.x - F32(width) / 2)), S32(std::floor(center.y - F32(size) / 2)), size,
               text);
    return width;
}

S32 drawTextAtPoint(const Point &center, F32 size, const char *text)
{
    // Rounded to the nearest whole size, so 12.4 is drawn at 12 and 12.5 at 13.
    return drawTextAtPoint(center, S32(std::floor(size + 0.5f)), text);
}

S32 drawTextAtPoint(const Point &center, F32 size, F32 angle, F32 scale, const char *text)
{
    glPushMatrix();
    // The scale comes first and so applies to the centre too: at scale 2 the centre (10, 20) lands
    // on (20, 40) of the caller's units. The returned width is the one before scaling.
    glScale(scale);
    glTranslate(center);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    const S32 width = drawTextAtPoint(Point(0, 0), size, text);
    glPopMatrix();
    return width;
}

// ---- Measuring ----

S32 getStringWidth(S32 size, const char *text)
{
    if (!text) return 0;
    // Multiplying before dividing keeps the precision in whole numbers: size 20 and a measure of
    // 100 give 2000 / 120 = 16, while dividing first would give 0.
    return size * FontManager::measureString(text) / S32(FontUnitSize);
}

F32 getStringWidth(F32 size, const char *text)
{
    if (!text) return 0;
    // The same text measured here gives about 16.67, so the two forms can differ by a fraction of
    // a unit.
    return size * F32(FontManager::measureString(text)) / FontUnitSize;
}

S32 getStringWidth(FontContext context, S32 size, const char *text)
{
    return widthInContext(context, size, text);
}

F32 getStringWidth(FontContext context, F32 size, const char *text)
{
    return widthInContext(context, size, text);
}

S32 getStringWidthf(S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return getStringWidth(size, text);
}

F32 getStringWidthf(F32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return getStringWidth(size, text);
}

S32 getStringPairWidth(S32 size, const char *left, const char *right)
{
    // Formats into the shared buffer, so neither left nor right may point into it. A null side
    // counts as empty, but the blank between them is still measured.
    return getStringWidthf(size, "%s %s", left ? left : "", right ? right : "");
}

S32 getStringPairWidth(S32 size, FontContext leftContext, FontContext rightContext, const char *left,
                       const char *right)
{
    // The blank is measured in the left font. Nothing is formatted here, so the shared buffer
    // keeps its text.
    return getStringWidth(leftContext, size, left) + getStringWidth(leftContext, size, " ") +
           getStringWidth(rightContext, size, right);
}

S32 getCenteredStringStartingPos(S32 size, const char *text)
{
    // The same sum as drawCenteredString on the canvas centre, so text drawn at this x lands where
    // that function would put it.
    return getCanvasWidth() / 2 - getStringWidth(size, text) / 2;
}

S32 getCenteredStringStartingPosf(S32 size, const char *format, ...)
{
    VYN_FORMAT(format);
    return getCenteredStringStartingPos(size, text);
}

S32 getCenteredString2ColStartingPos(S32 size, bool leftColumn, const char *text)
{
    return getTwoColumnCenterX(leftColumn) - getStringWidth(size, text) / 2;
}

S32 getCenteredString2ColStartingPosf(S32 size, bool leftColumn, const char *format, ...)
{
    VYN_FORMAT(format);
    return getCenteredString2ColStartingPos(size, leftColumn, text);
}

#undef VYN_FORMAT

// ---- Wrapping ----

std::vector<std::string> wrapString(const std::string &text, S32 width, S32 size, const std::string &indent)
{
    // Greedy wrapping: lineStart is the first character of the current line and lastBlank the
    // latest place to break it. lastBlank equal to lineStart means that no such place has been
    // found.
    std::vector<std::string> lines;
    size_t lineStart = 0, lastBlank = 0;
    // The indent goes before each line but the first and is not part of the width measured below.
    auto emit = [&](size_t end)
    { lines.push_back((lines.empty() ? "" : indent) + text.substr(lineStart, end - lineStart)); };
    for (size_t i = 0; i < text.size(); i++)
    {
        if (text[i] == '\n')
        {
            // Two line breaks in a row give an empty line between them. The break character itself
            // is dropped.
            emit(i);
            lineStart = lastBlank = i + 1;
        }
        else if (text[i] == ' ')
            lastBlank = i;
        else if (getStringWidth(size, text.substr(lineStart, i - lineStart + 1).c_str()) > width)
        {
            if (lastBlank == lineStart)
            {
                emit(i); // a hard break before this character
                lineStart = i;
            }
            else
            {
                // The blank at the break is dropped. With room for 5 equally wide characters, "aaa
                // bbb" overflows at the second b, breaks at index 3 and gives "aaa" and "bbb".
                // Blanks themselves are never measured, so they may hang over the edge.
                emit(lastBlank);
                lineStart = lastBlank + 1;
            }
            lastBlank = lineStart;
        }
    }
    // Text ending in a line break gets no empty last line, and empty text gives no lines.
    if (lineStart < text.size()) emit(text.size());
    return lines;
}

void wrapString(FontContext context, const std::string &text, S32 width, S32 size,
                std::vector<std::string> &lines)
{
    // wrapString measures with the current font, so the context is needed only around that call.
    FontManager::pushFontContext(context);
    const std::vector<std::string> wrapped = wrapString(text, width, size, "");
    FontManager::popFontContext();
    // The lines are added after those already in the vector, so one vector can collect several
    // paragraphs.
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
}

S32 drawWrappedString(const std::string &text, S32 x, S32 y, S32 wrapWidth, S32 topLimit, S32 lineHeight,
                      S32 size, bool render)
{
    const std::vector<std::string> lines = wrapString(text, wrapWidth, size, "");
    // y is the bottom of the block, which grows upwards: with y 100 and a line height of 20, three
    // lines start at 40, 60 and 80.
    S32 lineY = y - lineHeight * S32(lines.size());
    S32 count = 0;
    for (const std::string &line : lines)
    {
        // Lines starting above topLimit are left out, so the end of a long text stays visible.
        // With a limit of 50 in that example the first line is skipped and 2 is returned.
        if (lineY >= topLimit)
        {
            count++;
            // With render false the lines are only counted, which lets a caller find the height
            // before drawing.
            if (render) drawString(x, lineY, size, line.c_str());
        }
        lineY += lineHeight;
    }
    return count;
}

} // namespace Vyn
