/*
 * Turns glyphs held in memory into three constexpr C++ tables that refer to each other by index:
 * glyphs name a run of strips, strips name a run of points. The tables are written in separate
 * passes over the same glyph list, so the running offsets match only because each pass keeps the
 * same order. Both generators run the limit check first, so a glyph that fails it ends the program
 * before the output file is opened and emptied.
 */
#include "StrokeGlyphWriter.h"

#include <cmath>
#include <cstdlib>

namespace FontGen
{

namespace
{
std::string number(double value, bool integer)
{
    char text[32];
    if (integer)
    {
        std::snprintf(text, sizeof(text), "%ld", std::lround(value));
        return text;
    }
    // The shortest text that reads back as the same float.
    const float exact = float(value);
    // Nine significant digits identify any finite float, so the loop ends on an exact text: 12
    // fails as "1e+01" and passes as "12".
    for (int digits = 1; digits <= 9; digits++)
    {
        std::snprintf(text, sizeof(text), "%.*g", digits, double(exact));
        if (std::strtof(text, nullptr) == exact) break;
    }
    const std::string s = text;
    if (s == "-0") return "0";
    // An "f" is valid only after a point or exponent: "0.5" becomes "0.5f", while "12" stays an
    // integer literal.
    return s.find_first_of(".e") == std::string::npos ? s : s + "f";
}
} // namespace

bool writeGlyphTables(const std::string &path, const std::string &prefix, const std::string &header,
                      const std::vector<Glyph> &glyphs, bool integerPoints)
{
    FILE *out = std::fopen(path.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "%s", header.c_str());
    std::fprintf(out, "\n// code, advance, first strip, strip count\n");
    std::fprintf(out, "constexpr StrokeGlyphDef %sGlyphs[] = {\n", prefix.c_str());
    int firstStrip = 0;
    for (const Glyph &g : glyphs)
    {
        std::fprintf(out, "    {%d, %s, %d, %d},\n", g.code, number(g.advance, integerPoints).c_str(),
                     firstStrip, int(g.strips.size()));
        // Strip counts 2, 0, 3 give first strips 0, 2, 2; an empty glyph shares its successor's
        // index.
        firstStrip += int(g.strips.size());
    }
    std::fprintf(out, "};\n\n// first point, point count\nconstexpr StrokeStripDef %sStrips[] = {\n",
                 prefix.c_str());
    int firstPoint = 0;
    for (const Glyph &g : glyphs)
        for (const Strip &s : g.strips)
        {
            std::fprintf(out, "    {%d, %d},\n", firstPoint, int(s.size()));
            // Counts points, not numbers: point i has its x at 2 * i in the points table.
            firstPoint += int(s.size());
        }
    std::fprintf(out, "};\n\nconstexpr %s %sPoints[] = {\n", integerPoints ? "S16" : "F32", prefix.c_str());
    for (const Glyph &g : glyphs)
    {
        std::fprintf(out, "    // %d\n", g.code);
        for (const Strip &s : g.strips)
        {
            std::string line = "   ";
            for (const Pt &p : s)
            {
                std::string item = " " + number(p.x, integerPoints) + ", " + number(p.y, integerPoints) + ",";
                // Breaks only between pairs, so an x and its y stay on one line.
                if (line.size() + item.size() > 108)
                {
                    std::fprintf(out, "%s\n", line.c_str());
                    line = "   ";
                }
                line += item;
            }
            std::fprintf(out, "%s\n", line.c_str());
        }
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0;
}

void checkLimits(const std::vector<Glyph> &glyphs, int maxStrips, int maxPoints)
{
    for (const Glyph &g : glyphs)
    {
        if (int(g.strips.size()) > maxStrips)
        {
            std::fprintf(stderr, "glyph %d has %zu strips\n", g.code, g.strips.size());
            std::exit(1);
        }
        // A glyph without strips passes, as a blank needs.
        for (const Strip &s : g.strips)
            if (int(s.size()) > maxPoints || s.size() < 2)
            {
                std::fprintf(stderr, "glyph %d has a strip of %zu points\n", g.code, s.size());
                std::exit(1);
            }
    }
}

} // namespace FontGen
