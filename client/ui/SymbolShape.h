// Rich-text symbols: the small drawings that help texts, message boxes and
// instruction pages show in a row of text: key caps, controller buttons,
// game icons, plain text pieces, blanks and lines. A symbol has a width and
// a height in canvas pixels and is drawn around a point whose x is its
// horizontal centre and whose y is the text baseline of its row (y down).
//
// Symbols are immutable once built and shared through shared pointers. A
// symbol with a colour sets it before drawing; one without draws in the
// current colour. Drawing needs the video system's context and the fonts;
// measuring text needs the fonts. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "media/FontManager.h"
#include "media/Joystick.h"
#include "tnl/tnlTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyn::UI
{

using namespace TNL;

enum Alignment : S32
{
    AlignmentLeft = 0,
    AlignmentCenter = 1,
    AlignmentNone = 3, // a row that follows its caller's alignment
};

// Key caps.
constexpr S32 KEY_FONT_SIZE = 13;
constexpr S32 KEY_TEXT_INSET = 3;
constexpr S32 KEY_BOX_MARGIN = 3;
constexpr S32 KEY_GAP = 6;
constexpr S32 KEY_HEIGHT = KEY_FONT_SIZE + 2 * KEY_TEXT_INSET;

// Game icons are this much larger than their nominal size.
constexpr F32 IconSizeFactor = 1.333f;

class SymbolShape
{
  public:
    // color may be null: the symbol draws in the current colour.
    SymbolShape(S32 width, S32 height, const Color *color);
    virtual ~SymbolShape();

    virtual void render(const Point &center) const = 0;
    virtual S32 getWidth() const;
    virtual S32 getHeight() const;
    // Rows of text keep a gap below them in a stack of rows.
    virtual bool getHasGap() const;
    // Where a label inside this symbol sits relative to its draw point, and
    // what is added to the label's font size.
    virtual Point getLabelOffset(const std::string &label, S32 labelSize) const;
    virtual S32 getLabelSizeAdjustor(const std::string &label, S32 labelSize) const;

    void render(F32 x, F32 y) const;
    // x is the left edge for AlignmentLeft, the centre otherwise.
    void render(F32 x, F32 y, Alignment alignment) const;
    void render(S32 x, S32 y, Alignment alignment) const;

  protected:
    void applyColor() const;

    S32 mWidth;
    S32 mHeight;
    Point mLabelOffset;
    S32 mLabelSizeAdjustor = 0;
    bool mHasColor;
    Color mColor;
};

using SymbolShapePtr = std::shared_ptr<SymbolShape>;
using SymbolList = std::vector<SymbolShapePtr>;

class SymbolBlank : public SymbolShape
{
  public:
    SymbolBlank(S32 width, S32 height);
    void render(const Point &center) const override;
};

class SymbolHorizLine : public SymbolShape
{
  public:
    SymbolHorizLine(S32 width, S32 height, const Color *color);
    SymbolHorizLine(S32 width, S32 verticalOffset, S32 height, const Color *color);
    void render(const Point &center) const override;

  private:
    S32 mVerticalOffset;
};

class SymbolRoundedRect : public SymbolShape
{
  public:
    SymbolRoundedRect(S32 width, S32 height, S32 radius, const Color *color);
    void render(const Point &center) const override;

  protected:
    // The stored size grows by padding both ways.
    SymbolRoundedRect(S32 width, S32 height, S32 radius, const Color *color, S32 padding);
    S32 mRadius;
};

class SymbolSmallRoundedRect : public SymbolRoundedRect
{
  public:
    SymbolSmallRoundedRect(S32 width, S32 height, S32 radius, const Color *color);
    void render(const Point &center) const override;
};

class SymbolHorizEllipse : public SymbolShape
{
  public:
    SymbolHorizEllipse(S32 width, S32 height, const Color *color);
    void render(const Point &center) const override;
};

class SymbolRightTriangle : public SymbolShape
{
  public:
    SymbolRightTriangle(S32 width, const Color *color);
    void render(const Point &center) const override;
};

class SymbolCircle : public SymbolShape
{
  public:
    SymbolCircle(S32 radius, const Color *color);
    void render(const Point &center) const override;
    // Labels 16 pixels wide or more sit a pixel higher and two sizes smaller.
    Point getLabelOffset(const std::string &label, S32 labelSize) const override;
    S32 getLabelSizeAdjustor(const std::string &label, S32 labelSize) const override;

  protected:
    SymbolCircle(S32 width, S32 height, const Color *color);
};

// A controller glyph (the four faces of the first kind of pad and the two
// small triangles); takes no room of its own.
class SymbolButtonSymbol : public SymbolShape
{
  public:
    explicit SymbolButtonSymbol(JoystickButtonSymbol symbol);
    void render(const Point &center) const override;

  private:
    JoystickButtonSymbol mSymbol;
};

class SymbolGear : public SymbolCircle
{
  public:
    explicit SymbolGear(S32 size);
    void render(const Point &center) const override;

  protected:
    Point getIconCenter(const Point &center) const;
    F32 getIconRadius() const;
};

class SymbolGoal : public SymbolGear
{
  public:
    explicit SymbolGoal(S32 size);
    void render(const Point &center) const override;
};

class SymbolNexus : public SymbolGear
{
  public:
    explicit SymbolNexus(S32 size);
    void render(const Point &center) const override;
};

// One of "|", "/", "--", "\" by the real-time clock, a new one every 200 ms.
class SymbolSpinner : public SymbolCircle
{
  public:
    SymbolSpinner(S32 size, const Color *color);
    void render(const Point &center) const override;
};

class SymbolBullet : public SymbolShape
{
  public:
    SymbolBullet();
    void render(const Point &center) const override;
};

// Text drawn centred on its point's x with its baseline at the point's y,
// plain (never read as a format).
class SymbolText : public SymbolShape
{
  public:
    SymbolText(const std::string &text, S32 fontSize, FontContext context, const Color *color);
    SymbolText(const std::string &text, S32 fontSize, FontContext context, const Point &labelOffset,
               const Color *color);
    void render(const Point &center) const override;
    S32 getHeight() const override;
    bool getHasGap() const override;

    const std::string &getText() const { return mText; }
    S32 getFontSize() const { return mFontSize; }
    FontContext getFontContext() const { return mFontContext; }

  protected:
    std::string mText;
    S32 mFontSize;
    FontContext mFontContext;
};

// A key cap: the key's name (or its arrow) in a box.
class SymbolKey : public SymbolText
{
  public:
    SymbolKey(const std::string &keyName, const Color *color);
    void render(const Point &center) const override;

    static S32 getCapWidth(const std::string &keyName);
};

// The red "~?~" cap of a key or button that cannot be shown.
class SymbolUnknown : public SymbolKey
{
  public:
    explicit SymbolUnknown(const Color *ignored = nullptr);
};

} // namespace Vyn::UI
