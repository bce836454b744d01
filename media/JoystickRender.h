// Controller buttons drawn as small symbols wherever the client shows a
// binding (help texts, instruction pages, key-binding menus, rich text): the
// button's outline by its preset shape, then its label or symbol, and the
// D-pad as four arrows. Keyboard codes are drawn as key caps by the screen
// framework's key symbol, reached through KeyCapRenderer; until one is
// installed a plain box with the key's name stands in.
//
// Immediate drawing in the current transform and font (canvas units, y
// down); it leaves the current colour set. A static facility. Main thread
// only, with a current OpenGL context.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

// The key symbol of keyboard codes.
class KeyCapRenderer
{
  public:
    virtual ~KeyCapRenderer() = default;
    // Centred on x, the key name's baseline at y, in the current colour.
    virtual void drawKeyCap(F32 x, F32 y, const std::string &keyName) = 0;
    virtual S32 getKeyCapWidth(const std::string &keyName) = 0;
};

constexpr S32 ButtonLabelTextSize = 12;
constexpr S32 DPadLabelTextSize = 12;
constexpr S32 DPadSmallLabelTextSize = 10;
constexpr F32 DPadArrowUnit = 0.143f;    // of the D-pad's size
constexpr S32 KeyCapBaselineOffset = 17; // below the symbol's top

class JoystickRender
{
  public:
    virtual ~JoystickRender() = default;

    // Not owned; null brings the plain box back.
    static void setKeyCapRenderer(KeyCapRenderer *renderer);

    // The symbol of the code with its top at y and centred on x, in color
    // or (without one) white outlines and the button's colours. A code that
    // is no controller button (outside 233 to 246) is drawn as a key cap.
    // False, with nothing drawn, for a button the preset lacks (or a preset
    // index outside the list).
    static bool drawButtonSymbol(F32 x, F32 y, S32 presetIndex, S32 inputCode, const Color *color = nullptr);
    // The key cap's width, or 6 plus the width of the button's shape,
    // whether the preset has the button or not.
    static S32 getButtonSymbolWidth(S32 presetIndex, S32 inputCode);

    // Four arrows around (x, y), each red when its flag is set and white
    // otherwise; then the label and the small label below, when not empty.
    static void drawDPad(F32 x, F32 y, F32 size, bool up, bool down, bool left, bool right,
                         const std::string &label, const std::string &smallLabel);

    // The six button symbols, each around its centre. The four symbols of
    // the first kind of pad set their colours (pale red, pale blue, pale
    // purple; the triangle keeps the current one); the small triangles draw
    // in the current colour.
    static void drawPsCircle(const Point &center);
    static void drawPsCross(const Point &center);
    static void drawPsSquare(const Point &center);
    static void drawPsTriangle(const Point &center);
    static void drawSmallRightTriangle(const Point &center); // its point on the left
    static void drawSmallLeftTriangle(const Point &center);  // its point on the right
};

} // namespace Vyn
