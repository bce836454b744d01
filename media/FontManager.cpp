/*
 * Keeps one process-wide state of font slots, a current slot, a slot stack and a glyph atlas, and
 * draws or measures strings through it. Callers select a context, which the table below turns into
 * a slot; renderString and measureString then resolve that slot with getFont and branch to the
 * stroke or the atlas route. Both drawing routes scale the model-view matrix themselves and flip
 * y. initialize has to run before text shows, and it creates the atlas before the TrueType slots,
 * whose constructor loads into it.
 */
#include "media/FontManager.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "media/GlyphAtlas.h"
#include "media/RenderUtils.h"
#include "media/StrokeGlyphRenderer.h"
#include "media/text/StrokeFont.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Vyn
{

namespace
{

// The TrueType file of each atlas slot (3 to 7), read from the fonts folder.
const char *const TrueTypeFontFiles[FontSlotCount] = {
    nullptr,
    nullptr,
    nullptr,
    "DroidSansMono.ttf",
    "webhostinghub-glyphs.ttf",
    "Play-Regular-hinting.ttf",
    "Play-Bold.ttf",
    "Modern-Vision.ttf",
};

constexpr S32 AtlasPageSize = 512; // pixels, both ways
constexpr F32 FontUnitSize = 120;  // the text size at which font units are canvas units
constexpr F32 StrokeWidthPerSize = 0.05f;
constexpr F32 MinStrokeWidthFactor = 0.5f;
constexpr F32 MaxStrokeWidthFactor = 1;
constexpr S32 ModelViewXScale = 0; // element of the model-view matrix

// Indexed by FontContext value, so the entries must stay in the order of that enum.
constexpr S32 ContextSlots[FontContextCount] = {
    FontOrbitronMedium, // SpareStrokeContext
    FontPlayRegular,    // HelpItemContext
    FontPlayRegular,    // LevelInfoContext
    FontModernVision,   // LevelInfoHeadlineContext
    FontRoman,          // MenuContext
    FontModernVision,   // FpsContext
    FontPlayRegular,    // HelpContext
    FontPlayRegular,    // MessageBoxContext
    FontPlayRegular,    // KeyContext
    FontModernVision,   // LoadoutIndicatorContext
    FontPlayRegular,    // HelperMenuContext
    FontModernVision,   // HelperMenuHeadlineContext
    FontOrbitronLight,  // TextEffectContext
    FontPlayRegular,    // ScoreboardContext
    FontModernVision,   // ScoreboardHeadlineContext
    FontModernVision,   // MotdContext
    FontDroidSansMono,  // InputContext
    FontPlayRegular,    // ReleaseVersionContext
    FontWebHostingHub,  // IconContext
    FontDroidSansMono,  // ChatMessageContext
    FontRoman,          // SymbolLabelContext
    FontPlayBold,       // TimeLeftHudContext
    FontPlayBold,       // SpareBoldContext
};

struct FontManagerState
{
    // Null until initialize fills them; with TrueType off, slots 3 to 7 stay null and getFont
    // redirects them.
    std::array<std::unique_ptr<VtFont>, FontSlotCount> slots;
    S32 currentSlot = FontRoman;
    std::vector<S32> fontStack;
    // Owned here through a raw pointer; cleanup destroys it.
    GlyphAtlas *atlas = nullptr;
    bool useTrueType = true;
    const ScreenInfo *screen = nullptr;
};

FontManagerState &state()
{
    static FontManagerState s;
    return s;
}

// Until a screen is set, a default-built ScreenInfo supplies the ratio, so drawing needs no null
// check.
F32 getScalingRatio()
{
    static const ScreenInfo defaultScreen;
    const ScreenInfo *screen = state().screen ? state().screen : &defaultScreen;
    return screen->getWindowScale();
}

bool isSlot(S32 slot)
{
    return slot >= 0 && slot < FontSlotCount;
}

void renderStrokeString(const StrokeFont &font, F32 size, const char *text)
{
    // The matrix is read before the glScalef below, so the line width follows the caller's scale
    // and not the size / 120 factor added here.
    F32 modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glLineWidth(getStrokeLineWidthFactor(size, getScalingRatio(), modelView[ModelViewXScale]) *
                gDefaultLineWidth);
    glScalef(size / FontUnitSize, -size / FontUnitSize, 1); // glyphs have y up, the canvas y down
    renderStrokeText(font, text);
    restoreDefaultLineWidth();
}

void renderAtlasString(const VtFont &font, F32 size, const char *text)
{
    // Glyphs are rasterised at twice the window's pixel density and drawn at half scale.
    const F32 density = 2 * getScalingRatio();
    // A zero, negative, NaN or infinite ratio has no usable inverse; nothing is drawn and the
    // matrix stays untouched.
    if (!(density > 0) || !std::isfinite(density)) return;
    // At ratio 1 the density is 2, so size 20 is rasterised at about 50.8 pixels and drawn about
    // 25.4 canvas units high. The y scale is negative because atlas quads have y up.
    glScalef(1 / density, -1 / density, 1);
    renderTtfString(&font, text, density * size * TrueTypeSizeFactor);
}

} // namespace

// ---- VtFont ----

VtFont::VtFont(const StrokeFont *strokeFont) : mIsStrokeFont(true), mOk(true), mStrokeFont(strokeFont) {}

// A font that fails to load still counts as an atlas font with id 0. No atlas font has that id, so
// its text draws nothing and measures 0.
VtFont::VtFont(const std::string &fileName, GameSettings *)
{
    GlyphAtlas *atlas = FontManager::getAtlas();
    if (!atlas) return;
    const std::string path = joinPathWithSlash(GameSettings::getFolderManager()->getFontsDir(), fileName);
    mAtlasFontId = GlyphAtlas::addFont(atlas, path);
    mOk = mAtlasFontId != 0;
}

// ---- FontManager ----

namespace FontManager
{

void initialize(GameSettings *settings, bool useTrueType)
{
    cleanup();
    FontManagerState &s = state();
    s.useTrueType = useTrueType;
    s.atlas = GlyphAtlas::create(AtlasPageSize, AtlasPageSize);
    s.slots[FontRoman] = std::make_unique<VtFont>(&getRomanStrokeFont());
    s.slots[FontOrbitronLight] = std::make_unique<VtFont>(&getOrbitronLightStrokeFont());
    s.slots[FontOrbitronMedium] = std::make_unique<VtFont>(&getOrbitronMediumStrokeFont());
    if (useTrueType)
        for (S32 slot = FontDroidSansMono; slot < FontSlotCount; slot++)
            s.slots[size_t(slot)] = std::make_unique<VtFont>(TrueTypeFontFiles[slot], settings);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The flag is passed by value, so the rebuild keeps the earlier choice.
void reinitialize(GameSettings *settings)
{
    initialize(settings, state().useTrueType);
}

void cleanup()
{
    FontManagerState &s = state();
    for (std::unique_ptr<VtFont> &slot : s.slots)
        slot.reset();
    GlyphAtlas::destroy(s.atlas);
    // initialize calls cleanup each time, so a pointer left behind would be destroyed twice.
    s.atlas = nullptr;
}

GlyphAtlas *getAtlas()
{
    return state().atlas;
}

void setScreenInfo(const ScreenInfo *screen)
{
    state().screen = screen;
}

// The number is stored unchecked; getFont tests the range at each use.
void setFont(S32 slot)
{
    state().currentSlot = slot;
}

S32 getCurrentFontSlot()
{
    return state().currentSlot;
}

VtFont *getFont(S32 slot)
{
    FontManagerState &s = state();
    if (!isSlot(slot)) return nullptr;
    // Redirecting at lookup leaves currentSlot as chosen, so the same slot gives its own font once
    // TrueType is on again.
    if (!s.useTrueType && slot >= FontDroidSansMono) slot = FontRoman;
    return s.slots[size_t(slot)].get();
}

void selectFontContext(U32 context)
{
    if (context < FontContextCount) setFont(ContextSlots[context]);
}

void pushFontContext(U32 context)
{
    // The old slot must be saved before the selection overwrites it. With slot 5 current, pushing
    // MenuContext stores 5 and selects 0; the pop brings 5 back.
    state().fontStack.push_back(state().currentSlot);
    selectFontContext(context);
}

void popFontContext()
{
    FontManagerState &s = state();
    if (s.fontStack.empty())
    {
        setFont(FontRoman);
        return;
    }
    setFont(s.fontStack.back());
    s.fontStack.pop_back();
}

void renderString(F32 size, const char *text)
{
    const VtFont *font = getFont(state().currentSlot);
    if (!font || !text) return;
    if (font->isStrokeFont())
        renderStrokeString(*font->getStrokeFont(), size, text);
    else
        renderAtlasString(*font, size, text);
}

S32 measureString(const char *text)
{
    const VtFont *font = getFont(state().currentSlot);
    if (!font) return 0;
    if (font->isStrokeFont()) return getStrokeStringWidth(font->getStrokeFont(), text);
    return getTtfStringWidth(font, text);
}

} // namespace FontManager

// The batch is closed here because quads take the matrix in force when they are flushed, and
// callers restore theirs afterwards.
void renderTtfString(const VtFont *font, const char *text, F32 pixelSize)
{
    if (!font) return;
    GlyphAtlas *atlas = FontManager::getAtlas();
    GlyphAtlas::beginDraw(atlas);
    GlyphAtlas::drawText(atlas, font->getAtlasFontId(), pixelSize, 0, 0, text);
    GlyphAtlas::endDraw(atlas);
}

// The bounds start at 0, so a first glyph reaching left of the origin makes minX negative and adds
// to the width.
S32 getTtfStringWidth(const VtFont *font, const char *text)
{
    if (!font) return 0;
    F32 minX = 0, maxX = 0;
    GlyphAtlas::textBounds(FontManager::getAtlas(), font->getAtlasFontId(), TrueTypeMeasureSize, text, &minX,
                           nullptr, &maxX, nullptr);
    return S32(maxX - minX);
}

// With ratio and xScale at 1, size 15 gives 0.75, size 8 gives 0.4 and is raised to 0.5, and size
// 40 gives 2 and is cut to 1.
F32 getStrokeLineWidthFactor(F32 size, F32 scalingRatio, F32 xScale)
{
    const F32 w = StrokeWidthPerSize * size * scalingRatio * xScale;
    if (w > MaxStrokeWidthFactor) return MaxStrokeWidthFactor;
    if (!(w >= MinStrokeWidthFactor)) return MinStrokeWidthFactor; // NaN too
    return w;
}

void clearScreen()
{
    // glClear honours the scissor box, which would leave the rest of the window uncleared; the
    // test is switched back on only if it was on before.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

} // namespace Vyn
