// A TrueType image built in memory whose glyphs are filled rectangles of
// exact sizes, so that packing and placement can be checked to the pixel:
// at pixel size BoxFontPixelSize one font unit is one pixel.
#pragma once

#include "tnl/tnlTypes.h"

#include <vector>

namespace Vyn::TestSupport
{

using namespace TNL;

constexpr S32 BoxFontAscent = 80; // font units; ascent - descent = 100
constexpr S32 BoxFontDescent = -20;
constexpr F32 BoxFontPixelSize = 100;

struct BoxGlyph
{
    U32 codepoint; // below 0x10000
    S32 width;     // 0 or height 0: a blank glyph without outline
    S32 height;    // from the baseline up
    S32 advance;
};

// Glyphs are given in code-point order.
std::vector<U8> makeBoxFont(const std::vector<BoxGlyph> &glyphs);

} // namespace Vyn::TestSupport
