// Stroke fonts: glyphs as polylines ("strips") in font units, x to the right
// of the pen, y upward from the baseline; at text size 120 one font unit is
// one canvas unit. Three fonts are built into the program: "Roman" (open
// centre-line strokes) and "Orbitron-Light" and "Orbitron-Medium" (closed
// outlines, drawn as hollow letters). They are finished during static
// initialisation and immutable afterwards, so any thread may read them.
//
// This library has no OpenGL: the server measures text with it too. Drawing
// text is renderStrokeText in media.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

struct StrokePoint
{
    F32 x;
    F32 y;
};

struct StrokeStrip
{
    S32 pointCount;
    const StrokePoint *points;
};

struct StrokeGlyph
{
    F32 advance; // how far the pen moves right after the glyph, font units
    S32 stripCount;
    const StrokeStrip *strips;
};

struct StrokeFont
{
    const char *name;
    S32 count;                        // entries in glyphs
    F32 height;                       // nominal; nothing reads it
    const StrokeGlyph *const *glyphs; // indexed by character code; null where the font has none
};

constexpr S32 StrokeFontGlyphCount = 128;
constexpr S32 StrokeScratchPointCount = 64; // no strip of any stroke font has more points

const StrokeFont &getRomanStrokeFont();
const StrokeFont &getOrbitronLightStrokeFont();
const StrokeFont &getOrbitronMediumStrokeFont();

// The glyph of code, or null when code is negative, not below the font's
// count or has no glyph in the font.
const StrokeGlyph *getStrokeGlyph(const StrokeFont &font, S32 code);

// Width of text in font units: the widest of its lines (split at "\n"),
// rounded to the nearest whole unit. Bytes without a glyph, and bytes 128
// to 255, add nothing; a null font or text gives 0.
S32 getStrokeStringWidth(const StrokeFont *font, const char *text);
inline S32 getStrokeStringWidth(const StrokeFont *font, const std::string &text)
{
    return getStrokeStringWidth(font, text.c_str());
}

} // namespace Vyn
