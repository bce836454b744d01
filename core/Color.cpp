/*
 * Converts colours between float components, packed integers, words of text and hex digits. Text
 * goes through atof, so a word that is not a number gives 0 instead of an error. toU32 and
 * toHexString share scaledComponent, which keeps the float-to-integer step defined; each then
 * treats components outside 0..1 in its own way.
 */
#include "core/Color.h"

#include "core/StringUtils.h"
#include "tnl/tnlPlatform.h"

#include <cmath>
#include <cstdlib>

namespace Vyn
{

namespace
{
constexpr F32 ComponentScale = 255;
constexpr S32 RgbStringDecimals = 3;
constexpr U32 ByteMask = 0xFF;

// Component times 255 truncated toward zero. Colours come from level and INI
// text, so values outside the integer range (and NaN) are pinned instead of
// converted with undefined behaviour; in-range values are unaffected.
S64 scaledComponent(F32 component)
{
    F64 scaled = F64(component) * ComponentScale;
    // Tested first because a NaN fails both comparisons below and would reach the cast.
    if (std::isnan(scaled)) return 0;
    constexpr F64 Limit = 2147483647.0;
    if (scaled > Limit) scaled = Limit;
    if (scaled < -Limit) scaled = -Limit;
    return S64(scaled);
}
} // namespace

Color::Color(const Color *color)
{
    if (color) *this = *color;
}

Color::Color(U32 packed)
    : r(F32(packed & ByteMask) / ComponentScale), g(F32((packed >> 8) & ByteMask) / ComponentScale),
      b(F32((packed >> 16) & ByteMask) / ComponentScale)
{
}

Color::Color(const char *redWord, const char *greenWord, const char *blueWord)
    : r(F32(std::atof(redWord))), g(F32(std::atof(greenWord))), b(F32(std::atof(blueWord)))
{
}

void Color::set(const std::string &text)
{
    Words words;
    parseString(text, words, ' ');
    // "1,0.5,0" is a single word when split at spaces and needs this second split; "1, 0.5, 0"
    // already gave three words, and atof stops at each comma.
    if (words.size() < 3) parseString(text, words, ',');
    if (words.size() < 3) return;
    r = F32(std::atof(words[0].c_str()));
    g = F32(std::atof(words[1].c_str()));
    b = F32(std::atof(words[2].c_str()));
}

void Color::interp(F32 t, const Color &a, const Color &c)
{
    r = a.r * t + c.r * (1 - t);
    g = a.g * t + c.g * (1 - t);
    b = a.b * t + c.b * (1 - t);
}

U32 Color::toU32() const
{
    // Red 2.0 scales to 510, which leaves 254 in the red byte and adds 1 to green.
    U32 red = U32(scaledComponent(r));
    U32 green = U32(scaledComponent(g));
    U32 blue = U32(scaledComponent(b));
    return red + (green << 8) + (blue << 16);
}

std::string Color::toRGBString() const
{
    return ftos(r, RgbStringDecimals) + " " + ftos(g, RgbStringDecimals) + " " + ftos(b, RgbStringDecimals);
}

std::string Color::toHexString() const
{
    // The mask keeps each component to two digits: 2.0 scales to 510 and prints as FE.
    U32 red = U32(scaledComponent(r)) & ByteMask;
    U32 green = U32(scaledComponent(g)) & ByteMask;
    U32 blue = U32(scaledComponent(b)) & ByteMask;
    return formatTemp("%.6X", (red << 16) | (green << 8) | blue);
}

} // namespace Vyn
