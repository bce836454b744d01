// Writes the centre-line glyphs of the "Roman" stroke font (characters 32 to
// 127) as C++ tables, copied from the font record of the GLUT library. The
// build runs it; the digit zero is narrowed later, when the program starts.
// It stops when the record is not a font the program can draw: 128 entries,
// a glyph for each of the codes 32 to 127 and none other, at most 5 strips a
// glyph and at most the scratch array's 64 points a strip.
//
//   roman_strokes <output .inc file>
#include "LibraryRomanFont.h"
#include "StrokeGlyphWriter.h"

#include <cstdio>

using namespace FontGen;

namespace
{
constexpr int ExpectedCount = 128;
constexpr int FirstCode = 32, LastCode = 127;
constexpr int MaxStripsPerGlyph = 5;

std::vector<Glyph> libraryGlyphs(const Vyn::StrokeFont &font)
{
    std::vector<Glyph> glyphs;
    for (int code = 0; code < font.count; code++)
    {
        const Vyn::StrokeGlyph *source = font.glyphs[code];
        if (!source) continue;
        Glyph glyph;
        glyph.code = code;
        glyph.advance = source->advance;
        for (int s = 0; s < source->stripCount; s++)
        {
            const Vyn::StrokeStrip &strip = source->strips[s];
            Strip points;
            for (int p = 0; p < strip.pointCount; p++)
                points.push_back({strip.points[p].x, strip.points[p].y});
            glyph.strips.push_back(points);
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

bool hasExpectedCodes(const std::vector<Glyph> &glyphs)
{
    if (glyphs.size() != size_t(LastCode - FirstCode + 1)) return false;
    for (size_t i = 0; i < glyphs.size(); i++)
        if (glyphs[i].code != FirstCode + int(i)) return false;
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: roman_strokes <output .inc file>\n");
        return 2;
    }
    if (fgStrokeRoman.count != ExpectedCount)
    {
        std::fprintf(stderr, "roman_strokes: the library's font has %d entries\n", fgStrokeRoman.count);
        return 1;
    }
    const std::vector<Glyph> glyphs = libraryGlyphs(fgStrokeRoman);
    if (!hasExpectedCodes(glyphs))
    {
        std::fprintf(stderr, "roman_strokes: the library's font is not the expected Roman font\n");
        return 1;
    }
    checkLimits(glyphs, MaxStripsPerGlyph, Vyn::StrokeScratchPointCount);
    const std::string header = "// The \"Roman\" stroke font, characters 32 to 127, in font units, as the\n"
                               "// GLUT library's font record holds it. Written by roman_strokes at build\n"
                               "// time (tools/fontgen/RomanStrokes.cpp).\n";
    return writeGlyphTables(argv[1], "Roman", header, glyphs, false) ? 0 : 1;
}
