/*
 * Measures and draws the single symbols of a row. Constructors fix the size that a row is laid out
 * with; render later turns the baseline point into the spot its shape needs, usually by moving up
 * from it. The base class keeps size, colour and label adjustments: button faces fill in the
 * adjustments for a label laid over them, while SymbolText applies the offset to itself. The
 * colour is shared GL state that a symbol sets and does not put back, so the drawing order decides
 * how uncoloured symbols look.
 */
#include "client/ui/SymbolShape.h"

#include "core/Colors.h"
#include "media/JoystickRender.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlPlatform.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn::UI
{

namespace
{
constexpr F32 KeyTextDrop = 1;      // a cap's text sits this far above the baseline
// The Drop values are subtracted from y, which raises a shape above the baseline. The division
// here is in whole numbers: 1 + 13 / 2 = 7.
constexpr F32 KeyBoxDrop = 1 + KEY_FONT_SIZE / 2;
constexpr F32 UpArrowDrop = 6.5f;
constexpr F32 ArrowDrop = 7;
constexpr F32 GlyphDrop = 6;
constexpr F32 SmallTriangleDrop = 7;
constexpr F32 BulletDrop = 7;
constexpr S32 BulletHalfSize = 2;
constexpr S32 WideLabelWidth = 16; // labels this wide shrink inside a circle
constexpr S32 WideLabelSizeStep = 2;
constexpr U32 SpinnerStepMs = 200;
constexpr F32 SpinnerTextFactor = 0.5f;
const char *const SpinnerFrames[] = {"|", "/", "--", "\\"};
// Bounds the index into SpinnerFrames, so it must match the number of entries there.
constexpr S32 SpinnerFrameCount = 4;
} // namespace

// ---- SymbolShape ----

SymbolShape::SymbolShape(S32 width, S32 height, const Color *color)
    : mWidth(width), mHeight(height), mHasColor(color != nullptr), mColor(color ? *color : Color())
{
}

SymbolShape::~SymbolShape() = default;

S32 SymbolShape::getWidth() const
{
    return mWidth;
}

// Layout code has to ask this and not rely on the stored height, because raised text reports a
// different one.
S32 SymbolShape::getHeight() const
{
    return mHeight;
}

bool SymbolShape::getHasGap() const
{
    return false;
}

Point SymbolShape::getLabelOffset(const std::string &, S32) const
{
    return mLabelOffset;
}

S32 SymbolShape::getLabelSizeAdjustor(const std::string &, S32) const
{
    return mLabelSizeAdjustor;
}

void SymbolShape::render(F32 x, F32 y) const
{
    render(Point(x, y));
}

// Every alignment but the left one draws around x. The half width is in whole pixels: a symbol 25
// wide moves 12 to the right.
void SymbolShape::render(F32 x, F32 y, Alignment alignment) const
{
    if (alignment == AlignmentLeft)
        render(Point(x + F32(getWidth() / 2), y));
    else
        render(Point(x, y));
}

void SymbolShape::render(S32 x, S32 y, Alignment alignment) const
{
    render(F32(x), F32(y), alignment);
}

// Without a colour the GL state stays as the previous drawing left it, which may be the colour of
// the symbol before.
void SymbolShape::applyColor() const
{
    if (mHasColor) glColor(mColor);
}

// ---- Blanks and lines ----

SymbolBlank::SymbolBlank(S32 width, S32 height) : SymbolShape(width, height, nullptr) {}

// A blank only takes up room in the layout.
void SymbolBlank::render(const Point &) const {}

SymbolHorizLine::SymbolHorizLine(S32 width, S32 height, const Color *color)
    : SymbolHorizLine(width, 0, height, color)
{
}

SymbolHorizLine::SymbolHorizLine(S32 width, S32 verticalOffset, S32 height, const Color *color)
    : SymbolShape(width, height, color), mVerticalOffset(verticalOffset)
{
}

// The height reserves room and places the line but does not thicken it: with height 18, offset 4
// and a baseline at 100 the line lies at 100 - 9 + 4 = 95.
void SymbolHorizLine::render(const Point &center) const
{
    applyColor();
    const F32 halfWidth = F32(mWidth / 2);
    drawHorizLine(center.x - halfWidth, center.x + halfWidth, center.y - F32(mHeight / 2) + F32(mVerticalOffset));
}

// ---- Button faces ----

SymbolRoundedRect::SymbolRoundedRect(S32 width, S32 height, S32 radius, const Color *color)
    : SymbolRoundedRect(width, height, radius, color, 2)
{
}

// The padding is part of the size reported to the layout; render takes 2 of it off again to leave
// a margin around the outline.
SymbolRoundedRect::SymbolRoundedRect(S32 width, S32 height, S32 radius, const Color *color, S32 padding)
    : SymbolShape(width + padding, height + padding, color), mRadius(radius)
{
}

// For a nominal 24 by 18 the stored size is 26 by 20, so the box is drawn 24 by 18 at a point 18 /
// 2 - 3 = 6 above the baseline.
void SymbolRoundedRect::render(const Point &center) const
{
    applyColor();
    drawRoundedRect(Point(center.x, center.y - F32((mHeight - 2) / 2 - 3)), mWidth - 2, mHeight - 2, mRadius);
}

SymbolSmallRoundedRect::SymbolSmallRoundedRect(S32 width, S32 height, S32 radius, const Color *color)
    : SymbolRoundedRect(width, height, radius, color, 4)
{
    mLabelOffset = Point(0, -1);
}

// Padding is 4 here but only 2 comes off, so a nominal 19 by 15 is stored as 23 by 19 and drawn 21
// by 17, at 19 / 2 - 2 = 7 above the baseline.
void SymbolSmallRoundedRect::render(const Point &center) const
{
    applyColor();
    drawRoundedRect(Point(center.x, center.y - F32(mHeight / 2 - 2)), mWidth - 2, mHeight - 2, mRadius);
}

SymbolHorizEllipse::SymbolHorizEllipse(S32 width, S32 height, const Color *color)
    : SymbolShape(width + 2, height, color)
{
    mLabelOffset = Point(0, -1);
}

void SymbolHorizEllipse::render(const Point &center) const
{
    applyColor();
    const Point at(center.x, center.y - F32(mHeight / 2 - 1));
    // The fill goes first, or it would cover the inner edge of the outline.
    drawFilledEllipse(at, F32(mWidth / 2), F32(mHeight / 2), 0);
    // White stays current afterwards, so a label without a colour that is drawn next comes out
    // white.
    glColor(Colors::white);
    drawEllipseOutline(at, F32(mWidth / 2), F32(mHeight / 2), 0);
}

SymbolRightTriangle::SymbolRightTriangle(S32 width, const Color *color) : SymbolShape(width, KEY_HEIGHT, color)
{
    // The triangle points right and is widest at its left edge, so the label moves left and
    // shrinks by three sizes to fit.
    mLabelOffset = Point(-5, -1);
    mLabelSizeAdjustor = -3;
}

// The corners are fixed distances, fitted to one size; the width only shifts them. For a width of
// 28 they run from 13 left of the centre to 14 right of it.
void SymbolRightTriangle::render(const Point &center) const
{
    applyColor();
    const Point p(center.x - F32(mWidth / 4), center.y);
    const F32 vertices[] = {p.x - 6, p.y - 15, p.x - 6, p.y + 4, p.x + 21, p.y - 6};
    drawVertexArray(vertices, 3, GL_LINE_LOOP);
}

SymbolCircle::SymbolCircle(S32 radius, const Color *color) : SymbolShape(2 * radius + 2, 2 * radius + 2, color) {}

SymbolCircle::SymbolCircle(S32 width, S32 height, const Color *color) : SymbolShape(width, height, color) {}

// A radius of 9 is stored as a size of 20, which gives back (20 - 2) / 2 = 9 here, with the centre
// 20 / 2 - 4 = 6 above the baseline.
void SymbolCircle::render(const Point &center) const
{
    applyColor();
    drawCircle(Point(center.x, center.y - F32(mHeight / 2 - 4)), F32(mWidth - 2) / 2);
}

// Uses the same width test as getLabelSizeAdjustor. The two must agree, or a label would be shrunk
// without being raised.
Point SymbolCircle::getLabelOffset(const std::string &label, S32 labelSize) const
{
    if (getStringWidth(labelSize, label.c_str()) >= WideLabelWidth) return mLabelOffset + Point(0, -1);
    return mLabelOffset;
}

S32 SymbolCircle::getLabelSizeAdjustor(const std::string &label, S32 labelSize) const
{
    if (getStringWidth(labelSize, label.c_str()) >= WideLabelWidth) return mLabelSizeAdjustor - WideLabelSizeStep;
    return mLabelSizeAdjustor;
}

SymbolButtonSymbol::SymbolButtonSymbol(JoystickButtonSymbol symbol) : SymbolShape(0, 0, nullptr), mSymbol(symbol)
{
}

// The glyph has no size or colour of its own; it is placed over a face that supplies the room. A
// value without a case draws nothing.
void SymbolButtonSymbol::render(const Point &center) const
{
    const Point glyph(center.x, center.y - GlyphDrop);
    const Point triangle(center.x, center.y - SmallTriangleDrop);
    switch (mSymbol)
    {
    case ButtonSymbolPsCircle:
        JoystickRender::drawPsCircle(glyph);
        break;
    case ButtonSymbolPsCross:
        JoystickRender::drawPsCross(glyph);
        break;
    case ButtonSymbolPsSquare:
        JoystickRender::drawPsSquare(glyph);
        break;
    case ButtonSymbolPsTriangle:
        JoystickRender::drawPsTriangle(glyph);
        break;
    case ButtonSymbolSmallRightTriangle:
        JoystickRender::drawSmallRightTriangle(triangle);
        break;
    case ButtonSymbolSmallLeftTriangle:
        JoystickRender::drawSmallLeftTriangle(triangle);
        break;
    default:
        break;
    }
}

// ---- Game icons ----

SymbolGear::SymbolGear(S32 size)
    : SymbolCircle(S32(F32(size) * IconSizeFactor), S32(F32(size) * IconSizeFactor), nullptr)
{
}

// Shared by the three icons so that they line up in a row. A nominal size of 14 becomes 14 *
// 1.333, cut to 18, which puts the centre 9 - 2 = 7 above the baseline and makes the radius 9.
Point SymbolGear::getIconCenter(const Point &center) const
{
    return Point(center.x, center.y - F32(mHeight / 2) + 2);
}

F32 SymbolGear::getIconRadius() const
{
    return F32(mWidth / 2);
}

void SymbolGear::render(const Point &center) const
{
    renderLoadoutSymbol(getIconCenter(center), getIconRadius(), 0);
}

// Keeps the gear's size and placement; only the drawing call differs.
SymbolGoal::SymbolGoal(S32 size) : SymbolGear(size) {}

void SymbolGoal::render(const Point &center) const
{
    renderGoalSymbol(getIconCenter(center), getIconRadius(), 0);
}

SymbolNexus::SymbolNexus(S32 size) : SymbolGear(size) {}

void SymbolNexus::render(const Point &center) const
{
    renderNexusSymbol(getIconCenter(center), getIconRadius(), 0);
}

// The size is halved in whole numbers and the circle adds 2, so 20 reports 22 and 15 reports 16.
SymbolSpinner::SymbolSpinner(S32 size, const Color *color) : SymbolCircle(size / 2, color) {}

// The frame comes from the clock and not from stored state, so spinners drawn together show the
// same one. At 1000 ms, 1000 / 200 = 5 and 5 % 4 = 1 picks "/".
void SymbolSpinner::render(const Point &center) const
{
    const U32 frame = (TNL::getRealMilliseconds() / SpinnerStepMs) % SpinnerFrameCount;
    drawCenteredStringBaseline(center.x, center.y - 1, F32(mHeight) * SpinnerTextFactor, SpinnerFrames[frame]);
}

SymbolBullet::SymbolBullet() : SymbolShape(2 * BulletHalfSize, 2 * BulletHalfSize, nullptr) {}

void SymbolBullet::render(const Point &center) const
{
    drawFilledSquare(Point(center.x, center.y - BulletDrop), BulletHalfSize);
}

// ---- Text and key caps ----

SymbolText::SymbolText(const std::string &text, S32 fontSize, FontContext context, const Color *color)
    : SymbolText(text, fontSize, context, Point(0, 0), color)
{
}

// The width is measured here, once, in the same context and size that render uses. Fonts changed
// later do not alter it.
SymbolText::SymbolText(const std::string &text, S32 fontSize, FontContext context, const Point &labelOffset,
                       const Color *color)
    : SymbolShape(getStringWidth(context, fontSize, text.c_str()), fontSize, color), mText(text),
      mFontSize(fontSize), mFontContext(context)
{
    // In a text symbol the offset moves the text itself, not a label inside it.
    mLabelOffset = labelOffset;
}

void SymbolText::render(const Point &center) const
{
    applyColor();
    // The context has to be the one the width was measured in, and the pop below must match this
    // push, or later text would be drawn in the wrong font.
    FontManager::pushFontContext(mFontContext);
    drawCenteredStringBaseline(center.x + mLabelOffset.x, center.y + mLabelOffset.y, F32(mFontSize), mText.c_str());
    FontManager::popFontContext();
}

// An upward offset is negative and lowers the result: the "+" of a combination reports 13 - 3 =
// 10.
S32 SymbolText::getHeight() const
{
    return S32(F32(mHeight) + mLabelOffset.y);
}

bool SymbolText::getHasGap() const
{
    return true;
}

namespace
{
// These names must match the ones tested in SymbolKey::render, or a cap would be sized for an
// arrow and filled with text.
bool isArrowKey(const std::string &keyName)
{
    return keyName == "Up Arrow" || keyName == "Down Arrow" || keyName == "Left Arrow" || keyName == "Right Arrow";
}
} // namespace

SymbolKey::SymbolKey(const std::string &keyName, const Color *color)
    : SymbolText(keyName, KEY_FONT_SIZE, KeyContext, color)
{
    // Replaces the text size that the base constructor measured with the size of the whole cap.
    mHeight = KEY_HEIGHT;
    mWidth = getCapWidth(keyName);
}

// An arrow counts as no text and gets the smallest cap, 19 + 6 = 25 wide. A name 20 pixels wide
// needs 20 + 6 = 26 for its box and reports 32 with the gap.
S32 SymbolKey::getCapWidth(const std::string &keyName)
{
    const S32 textWidth =
        isArrowKey(keyName) ? 0 : getStringWidth(KeyContext, KEY_FONT_SIZE, keyName.c_str()) + 2 * KEY_TEXT_INSET;
    return std::max(textWidth, KEY_HEIGHT) + KEY_GAP;
}

void SymbolKey::render(const Point &center) const
{
    applyColor();
    if (mText == "Up Arrow")
        drawUpArrow(Point(center.x, center.y - UpArrowDrop), KEY_FONT_SIZE);
    else if (mText == "Down Arrow")
        drawDownArrow(Point(center.x, center.y - ArrowDrop), KEY_FONT_SIZE);
    else if (mText == "Left Arrow")
        drawLeftArrow(Point(center.x, center.y - ArrowDrop), KEY_FONT_SIZE);
    else if (mText == "Right Arrow")
        drawRightArrow(Point(center.x, center.y - ArrowDrop), KEY_FONT_SIZE);
    else
        SymbolText::render(Point(center.x, center.y - KeyTextDrop));

    // Taking a margin of 3 off each side removes the gap that getCapWidth added, so neighbouring
    // boxes stay 6 pixels apart. A cap of 25 gets a square box of 19.
    drawHollowRect(Point(center.x, center.y - KeyBoxDrop), std::max(mWidth - 2 * KEY_BOX_MARGIN, mHeight), mHeight);
}

// The colour argument is dropped: the cap is red whatever the caller asks for.
SymbolUnknown::SymbolUnknown(const Color *) : SymbolKey("~?~", &Colors::red) {}

} // namespace Vyn::UI
