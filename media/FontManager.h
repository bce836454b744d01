// The client's one text facility: eight font slots (three stroke fonts drawn
// as lines, five TrueType fonts drawn through the glyph atlas), the current
// slot, a stack of slots for nested drawing, and 23 text contexts that each
// select a slot. Code that draws text pushes a context, draws and measures,
// and pops it; it never picks a font itself.
//
// Sizes are nominal text heights in canvas units. Fonts are defined in a
// 120-unit space: measureString gives widths for size 120, which callers
// scale by size / 120.
//
// Process-wide state, main thread only. The fonts belong to the OpenGL
// context: they are built by reinitialize when the video system applies a
// display mode, and text may be drawn only after that.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class GameSettings;
class GlyphAtlas;
class ScreenInfo;
struct StrokeFont;

enum FontContext : U32
{
    SpareStrokeContext = 0,
    HelpItemContext = 1,
    LevelInfoContext = 2,
    LevelInfoHeadlineContext = 3,
    MenuContext = 4,
    FpsContext = 5,
    HelpContext = 6,
    MessageBoxContext = 7,
    KeyContext = 8,
    LoadoutIndicatorContext = 9,
    HelperMenuContext = 10,
    HelperMenuHeadlineContext = 11,
    TextEffectContext = 12,
    ScoreboardContext = 13,
    ScoreboardHeadlineContext = 14,
    MotdContext = 15,
    InputContext = 16,
    ReleaseVersionContext = 17,
    IconContext = 18,
    ChatMessageContext = 19,
    SymbolLabelContext = 20,
    TimeLeftHudContext = 21,
    SpareBoldContext = 22,
};

constexpr U32 FontContextCount = 23;

enum FontSlot : S32
{
    FontRoman = 0,
    FontOrbitronLight = 1,
    FontOrbitronMedium = 2,
    FontDroidSansMono = 3,
    FontWebHostingHub = 4,
    FontPlayRegular = 5,
    FontPlayBold = 6,
    FontModernVision = 7,
};

constexpr S32 FontSlotCount = 8;

// TrueType pixel size per unit of text size at scaling ratio 0.5: the full
// height of "Roman" (152.381) over its 120-unit size.
constexpr F32 TrueTypeSizeFactor = 1.2698417f;
// The pixel size measureString measures TrueType text at (text size 120).
constexpr F32 TrueTypeMeasureSize = 152.381f;

// One font slot: a stroke font, or a TrueType font held by the atlas.
// Destroying it releases nothing: stroke fonts are static and atlas glyphs
// belong to the atlas.
class VtFont
{
  public:
    explicit VtFont(const StrokeFont *strokeFont);
    // Loads fonts folder + "/" + fileName into the manager's atlas; ok stays
    // false (and the atlas id 0) when there is no atlas or the file is not
    // a usable font. settings plays no part.
    VtFont(const std::string &fileName, GameSettings *settings);
    virtual ~VtFont() = default;

    bool isStrokeFont() const { return mIsStrokeFont; }
    bool isOk() const { return mOk; }
    const StrokeFont *getStrokeFont() const { return mStrokeFont; }
    S32 getAtlasFontId() const { return mAtlasFontId; }

  private:
    bool mIsStrokeFont = false;
    bool mOk = false;
    S32 mAtlasFontId = 0;
    const StrokeFont *mStrokeFont = nullptr;
};

namespace FontManager
{

// Rebuilds every font: destroys the old ones and the atlas, makes a new
// atlas with 512 by 512 pages, sets the stroke slots and, with useTrueType,
// loads the five TrueType files. The current slot and the font stack stay.
void initialize(GameSettings *settings, bool useTrueType);
// initialize with the use-TrueType flag of the last initialize (true at start).
void reinitialize(GameSettings *settings);
// Destroys the eight slots and the atlas.
void cleanup();

GlyphAtlas *getAtlas();

// Where the scaling ratio (window height / canvas height) is read from when
// drawing; not owned, and null restores the default of 800 by 600.
void setScreenInfo(const ScreenInfo *screen);

// Makes a slot current; a slot outside 0 to 7 draws and measures nothing.
void setFont(S32 slot);
S32 getCurrentFontSlot();
// The slot's font; with TrueType off slots 3 to 7 give slot 0's. Null
// before the first initialize and for a slot outside 0 to 7.
VtFont *getFont(S32 slot);

// Makes the context's slot current; a context above 22 changes nothing.
void selectFontContext(U32 context);
// Pushes the current slot, then selects the context (also for a context
// above 22, so that the matching pop restores the slot).
void pushFontContext(U32 context);
// Pops the top of the font stack and makes it current; with an empty stack
// makes slot 0 current.
void popFontContext();

// Draws text in the current font with its baseline on the x axis of the
// current model-view transform, starting at the origin. Leaves the
// model-view scaled, so callers push and pop the matrix around it; leaves the program's default
// line width (2 unless changed) set.
void renderString(F32 size, const char *text);
// Width of text at size 120 in the current font.
S32 measureString(const char *text);

} // namespace FontManager

// One atlas batch: text at (0, 0) in the font at pixelSize.
void renderTtfString(const VtFont *font, const char *text, F32 pixelSize);
// The atlas bounds of text at pixel size 152.381: max x - min x, truncated.
S32 getTtfStringWidth(const VtFont *font, const char *text);

// The line width factor of stroke text: 0.05 * size * scalingRatio * xScale
// clamped to 0.5 .. 1 (the line width is the factor times the default width).
F32 getStrokeLineWidthFactor(F32 size, F32 scalingRatio, F32 xScale);

// Clears the colour buffer, switching a scissor test off for the clear.
void clearScreen();

} // namespace Vyn
