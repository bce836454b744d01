// Shared by the stroke-font generators: collects glyphs as strips of points
// and writes them as the C++ tables that media/text compiles in.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace FontGen
{

struct Pt
{
    double x, y;
};

using Strip = std::vector<Pt>;

struct Glyph
{
    int code = 0;
    double advance = 0; // font units, or design units for integer output
    std::vector<Strip> strips;
};

// Writes "constexpr StrokeGlyphDef <prefix>Glyphs[]", "<prefix>Strips[]" and
// "<prefix>Points[]" (x, y pairs). With integerPoints the points are rounded
// to whole design units and typed S16, the advances to whole units.
bool writeGlyphTables(const std::string &path, const std::string &prefix, const std::string &header,
                      const std::vector<Glyph> &glyphs, bool integerPoints);

// Stops the generator with a message when a glyph breaks the limits every
// stroke font keeps (strips per glyph, points per strip).
void checkLimits(const std::vector<Glyph> &glyphs, int maxStrips, int maxPoints);

} // namespace FontGen
