/*
 * Draws controller buttons, keyboard keys and a D-pad as small outlines with a label or symbol, in
 * a space where y grows downward. drawButtonSymbol sends an input code that is no controller
 * button to the key cap renderer; for the others it finds the preset's record, draws the outline
 * and then puts the symbol or label on it. getButtonSymbolWidth takes the same two paths, so a
 * caller can lay out a row before drawing it. Colour travels through OpenGL's current colour,
 * which makes the order of the drawing steps matter.
 */
#include "media/JoystickRender.h"

#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "media/Joystick.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{

constexpr F32 SymbolCenterOffset = 9; // below the symbol's top
constexpr F32 LabelTopOffset = 2;
constexpr F32 RightTriangleLabelShift = 7;
constexpr S32 ButtonWidthPadding = 6;

constexpr F32 RoundRadius = 9;
constexpr F32 RectWidth = 24, RectHeight = 18;
constexpr F32 SmallRectWidth = 19, SmallRectHeight = 15;
constexpr F32 SharpCornerRadius = 3, RoundCornerRadius = 5;
constexpr F32 EllipseXRadius = 14, EllipseYRadius = 8;
constexpr Color LabelOnFillColor(0.0f); // black

// Widths of the outlines by JoystickButtonShape.
constexpr S32 ShapeWidths[ButtonShapeCount] = {18, 24, 19, 24, 19, 28, 24};

constexpr F32 PsCircleRadius = 6;
constexpr F32 PsSquareHalfSize = 5;

constexpr F32 DPadLabelTop = 27;
constexpr F32 DPadSmallLabelTop = 42;
constexpr S32 DPadArrowPoints = 7;
// The up arrow in units of the D-pad's arrow unit; the others are its
// mirror (down) and its transposes (left, and right mirrored).
constexpr F32 UpArrow[DPadArrowPoints][2] = {{-1, -2}, {-1, -4}, {-3, -4}, {0, -7},
                                             {3, -4},  {1, -4},  {1, -2}};

constexpr F32 PlainKeyCapPadding = 4;
constexpr F32 PlainKeyCapAbove = 14; // of the baseline
constexpr F32 PlainKeyCapBelow = 4;
constexpr F32 PlainKeyCapTextSize = 12;

// Stands in for the screen framework's key symbol.
class PlainKeyCap : public KeyCapRenderer
{
  public:
    void drawKeyCap(F32 x, F32 y, const std::string &keyName) override
    {
        // x is the middle of the cap and y the baseline of its text: at y 100 the box runs from 86
        // to 104. Taking the width from getKeyCapWidth keeps the drawn box equal to the width used
        // for layout.
        const F32 half = F32(getKeyCapWidth(keyName)) / 2;
        drawHollowRect(x - half, y - PlainKeyCapAbove, x + half, y + PlainKeyCapBelow);
        drawCenteredStringBaseline(x, y, PlainKeyCapTextSize, keyName.c_str());
    }

    S32 getKeyCapWidth(const std::string &keyName) override
    {
        return S32(getStringWidth(PlainKeyCapTextSize, keyName.c_str()) + 2 * PlainKeyCapPadding);
    }
};

PlainKeyCap gPlainKeyCap;
// Never null: setKeyCapRenderer puts the plain one back when given null, so it is used unchecked.
// The pointer is not owned, so a renderer set here must outlive its use.
KeyCapRenderer *gKeyCapRenderer = &gPlainKeyCap;

// The preset's record of a controller-button code, or null.
const JoystickButtonInfo *findButton(S32 presetIndex, S32 inputCode)
{
    const std::vector<JoystickPreset> &presets = Joystick::getPresets();
    if (presetIndex < 0 || size_t(presetIndex) >= presets.size()) return nullptr;
    const S32 button = InputCodeManager::inputCodeToJoystickButton(inputCode);
    if (button < 0 || button >= JoystickButtonCount) return nullptr;
    // Points into the preset list, so the result must not be kept across readJoystickPresets,
    // which rebuilds it. The record may still be that of an absent button.
    return &presets[size_t(presetIndex)].buttons[button];
}

void drawOutline(const Point *points, S32 count)
{
    // Room for the seven points of a D-pad arrow, so count must not exceed DPadArrowPoints. The
    // line loop joins the last point to the first, so callers do not repeat it.
    F32 vertices[2 * DPadArrowPoints];
    for (S32 i = 0; i < count; i++)
    {
        vertices[2 * i] = points[i].x;
        vertices[2 * i + 1] = points[i].y;
    }
    drawVertexArray(vertices, count, GL_LINE_LOOP);
}

void drawTriangle(const Point &a, const Point &b, const Point &c)
{
    const Point points[] = {a, b, c};
    drawOutline(points, 3);
}

void drawHorizEllipse(const Point &center, const JoystickButtonInfo &info, const Color *color)
{
    // Without an override the ellipse is filled in the button's colour, and white is set again for
    // the outline below. With one it stays unfilled and the outline keeps the override that
    // drawButtonSymbol set.
    if (!color)
    {
        glColor(info.color);
        drawFilledEllipse(center, EllipseXRadius, EllipseYRadius, 0);
        glColor(Colors::white);
    }
    drawEllipseOutline(center, EllipseXRadius, EllipseYRadius, 0);
}

void drawButtonOutline(const JoystickButtonInfo &info, const Point &c, const Color *color)
{
    switch (info.shape)
    {
    case ButtonShapeRect:
        drawRoundedRect(c, RectWidth, RectHeight, SharpCornerRadius);
        break;
    case ButtonShapeSmallRect:
        drawRoundedRect(c, SmallRectWidth, SmallRectHeight, SharpCornerRadius);
        break;
    case ButtonShapeRoundedRect:
        drawRoundedRect(c, RectWidth, RectHeight, RoundCornerRadius);
        break;
    case ButtonShapeSmallRoundedRect:
        drawRoundedRect(c, SmallRectWidth, SmallRectHeight, RoundCornerRadius);
        break;
    case ButtonShapeHorizEllipse:
        drawHorizEllipse(c, info, color);
        break;
    case ButtonShapeRightTriangle:
        drawTriangle(Point(c.x - 15, c.y - 9), Point(c.x - 15, c.y + 10), Point(c.x + 12, c.y));
        break;
    default:
        drawCircle(c, RoundRadius);
        break;
    }
}

void drawSymbolOrLabel(const JoystickButtonInfo &info, const Point &center, F32 labelX, F32 top)
{
    switch (info.symbol)
    {
    case ButtonSymbolPsCircle:
        JoystickRender::drawPsCircle(center);
        break;
    case ButtonSymbolPsCross:
        JoystickRender::drawPsCross(center);
        break;
    case ButtonSymbolPsSquare:
        JoystickRender::drawPsSquare(center);
        break;
    case ButtonSymbolPsTriangle:
        JoystickRender::drawPsTriangle(center);
        break;
    case ButtonSymbolSmallRightTriangle:
        JoystickRender::drawSmallRightTriangle(center);
        break;
    case ButtonSymbolSmallLeftTriangle:
        JoystickRender::drawSmallLeftTriangle(center);
        break;
    default:
        drawCenteredString(labelX, top + LabelTopOffset, F32(ButtonLabelTextSize), info.label.c_str());
        break;
    }
}

// A filled ellipse is in the button's colour, so what is drawn on it takes
// black: in the button's colour it would not show.
Color getLabelColor(const JoystickButtonInfo &info, const Color *color)
{
    if (color) return *color;
    return info.shape == ButtonShapeHorizEllipse ? LabelOnFillColor : info.color;
}

// One arrow of the D-pad: the up arrow's offsets, transposed and mirrored.
void drawDPadArrow(F32 x, F32 y, F32 unit, bool transpose, F32 mirror, bool lit)
{
    glColor(lit ? Colors::red : Colors::white);
    Point points[DPadArrowPoints];
    for (S32 i = 0; i < DPadArrowPoints; i++)
    {
        // With unit 1 the tip (0, -7) lands at (x, y - 7) for up; mirror -1 gives (x, y + 7) for
        // down, transpose gives (x - 7, y) for left, and both together (x + 7, y) for right.
        // Mirroring one coordinate is enough because the arrow is symmetric about its axis.
        const F32 across = UpArrow[i][0] * unit, along = UpArrow[i][1] * unit * mirror;
        points[i] = transpose ? Point(x + along, y + across) : Point(x + across, y + along);
    }
    drawOutline(points, DPadArrowPoints);
}

} // namespace

void JoystickRender::setKeyCapRenderer(KeyCapRenderer *renderer)
{
    gKeyCapRenderer = renderer ? renderer : &gPlainKeyCap;
}

bool JoystickRender::drawButtonSymbol(F32 x, F32 y, S32 presetIndex, S32 inputCode, const Color *color)
{
    glColor(color ? *color : Colors::white);
    if (!InputCodeManager::isJoystickButton(inputCode))
    {
        gKeyCapRenderer->drawKeyCap(x, y + KeyCapBaselineOffset,
                                    InputCodeManager::inputCodeToString(inputCode));
        return true;
    }
    const JoystickButtonInfo *info = findButton(presetIndex, inputCode);
    if (!info || !info->isPresent()) return false;

    const Point center(x, y + SymbolCenterOffset);
    drawButtonOutline(*info, center, color);
    // Comes after the outline, so that the outline stays white, or in the override, and the
    // button's own colour goes to the label.
    glColor(getLabelColor(*info, color));
    // The triangle has its wide side at the left and its tip at the right, so text moves 7 to the
    // left where there is more room; symbols stay at the centre.
    const F32 labelX = info->shape == ButtonShapeRightTriangle ? x - RightTriangleLabelShift : x;
    drawSymbolOrLabel(*info, center, labelX, y);
    return true;
}

S32 JoystickRender::getButtonSymbolWidth(S32 presetIndex, S32 inputCode)
{
    if (!InputCodeManager::isJoystickButton(inputCode))
        return gKeyCapRenderer->getKeyCapWidth(InputCodeManager::inputCodeToString(inputCode));
    const JoystickButtonInfo *info = findButton(presetIndex, inputCode);
    // A button without a record is measured as round, 6 + 18 = 24, so a layout still gets a width
    // although drawButtonSymbol would draw nothing.
    const JoystickButtonShape shape = info ? info->shape : ButtonShapeRound;
    return ButtonWidthPadding + ShapeWidths[shape];
}

void JoystickRender::drawDPad(F32 x, F32 y, F32 size, bool up, bool down, bool left, bool right,
                              const std::string &label, const std::string &smallLabel)
{
    const F32 unit = DPadArrowUnit * size;
    drawDPadArrow(x, y, unit, false, 1, up);
    drawDPadArrow(x, y, unit, false, -1, down);
    drawDPadArrow(x, y, unit, true, 1, left);
    drawDPadArrow(x, y, unit, true, -1, right);

    // A lit right arrow leaves red as the current colour, so white is set again for the labels.
    // Their offsets and text sizes do not follow size, unlike the arrows.
    glColor(Colors::white);
    if (!label.empty()) drawCenteredString(x, y + DPadLabelTop, F32(DPadLabelTextSize), label.c_str());
    if (!smallLabel.empty())
        drawCenteredString(x, y + DPadSmallLabelTop, F32(DPadSmallLabelTextSize), smallLabel.c_str());
}

void JoystickRender::drawPsCircle(const Point &center)
{
    drawCircle(center, PsCircleRadius, &Colors::paleRed);
}

void JoystickRender::drawPsCross(const Point &center)
{
    glColor(Colors::paleBlue);
    const F32 h = PsSquareHalfSize;
    // Four points make two separate lines, the diagonals of a square: (-5, -5) to (5, 5) and (-5,
    // 5) to (5, -5) about the centre.
    const F32 vertices[] = {center.x - h, center.y - h, center.x + h, center.y + h,
                            center.x - h, center.y + h, center.x + h, center.y - h};
    drawVertexArray(vertices, 4, GL_LINES);
}

void JoystickRender::drawPsSquare(const Point &center)
{
    drawHollowSquare(center, PsSquareHalfSize, &Colors::palePurple);
}

void JoystickRender::drawPsTriangle(const Point &center)
{
    // Sets no colour, unlike the circle, cross and square, so from drawButtonSymbol it appears in
    // the label colour.
    drawTriangle(Point(center.x, center.y - 7), Point(center.x + 6, center.y + 5),
                 Point(center.x - 6, center.y + 5));
}

void JoystickRender::drawSmallRightTriangle(const Point &center)
{
    drawTriangle(Point(center.x - 4, center.y), Point(center.x + 3, center.y + 5),
                 Point(center.x + 3, center.y - 5));
}

void JoystickRender::drawSmallLeftTriangle(const Point &center)
{
    drawTriangle(Point(center.x + 4, center.y), Point(center.x - 3, center.y + 5),
                 Point(center.x - 3, center.y - 5));
}

} // namespace Vyn
