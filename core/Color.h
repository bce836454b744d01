// RGB colour, components nominally 0..1 and never clamped. Copied by value.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class Color
{
  public:
    F32 r = 0;
    F32 g = 0;
    F32 b = 0;

    constexpr Color() = default;
    constexpr Color(F32 red, F32 green, F32 blue) : r(red), g(green), b(blue) {}
    constexpr explicit Color(F32 grey) : r(grey), g(grey), b(grey) {}
    constexpr explicit Color(F64 grey) : r(F32(grey)), g(F32(grey)), b(F32(grey)) {}
    // Copies *color when given; with null the value is meaningless and the
    // caller keeps its own presence flag.
    explicit Color(const Color *color);
    // Packed 0x00BBGGRR.
    explicit Color(U32 packed);
    // The three colour words of a level line: atof of each.
    Color(const char *redWord, const char *greenWord, const char *blueWord);

    void set(const Color &c) { *this = c; }
    // Reads "r g b", "r, g, b" or "r,g,b"; further words are ignored. A text
    // with fewer than three words leaves the colour unchanged.
    void set(const std::string &text);

    // this = a * t + b * (1 - t), per component.
    void interp(F32 t, const Color &a, const Color &b);

    // Per component, unclamped.
    constexpr Color operator*(F32 f) const { return Color(r * f, g * f, b * f); }
    constexpr Color operator+(const Color &c) const { return Color(r + c.r, g + c.g, b + c.b); }
    constexpr Color operator+(F32 f) const { return Color(r + f, g + f, b + f); }

    // R + (G << 8) + (B << 16) with each component times 255 truncated;
    // neither masked nor clamped, so a component above 1 spills over.
    U32 toU32() const;
    std::string toRGBString() const; // "1 0.5 0", three decimals at most
    std::string toHexString() const; // "FF7F00", red first

    bool operator==(const Color &c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const Color &c) const { return !(*this == c); }
};

} // namespace Vyn
