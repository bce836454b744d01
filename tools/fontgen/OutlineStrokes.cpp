// Writes the glyphs of one of the two outline stroke fonts ("Orbitron-Light"
// or "Orbitron-Medium") as C++ tables, from the outlines of a TrueType font:
// every contour flattened into a closed strip of at most 55 points, at most
// 5 strips a glyph (the largest contours), in design units (ten to a font
// unit). Heights are mapped onto capitals 720, x-height 580 and the variant's
// descender; each glyph is stretched across to the font's fixed advance.
//
//   outline_strokes <font.ttf> light|medium <output .inc file>
#include "StrokeGlyphWriter.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace FontGen;

namespace
{

constexpr double CapHeight = 720; // design units
constexpr double XHeight = 580;
constexpr int MaxStrips = 5;
constexpr int MaxPoints = 55; // the closing point included
constexpr int CurveSegments = 6;
constexpr double MinStretch = 0.7; // across, relative to the vertical scale of capitals
constexpr double MaxStretch = 1.6;
constexpr int NoGlyph = 94; // "^"

// Advances of characters 32 to 126 in design units; 119 ("w") differs by variant.
constexpr int Advances[] = {
    290, 220, 372, 797, 788, 966, 938,  224,  277, 278, 491, 433, 193, 517, 214, 521, // 32
    834, 391, 830, 826, 730, 830, 820,  660,  834, 828, 214, 193, 473, 638, 475, 678, // 48
    831, 836, 832, 822, 834, 766, 723,  830,  851, 220, 780, 797, 779, 928, 832, 828, // 64
    791, 884, 825, 822, 759, 828, 1003, 1179, 812, 806, 821, 275, 520, 276, 0,   828, // 80
    213, 694, 667, 695, 667, 692, 407,  683,  668, 208, 239, 646, 302, 978, 696, 692, // 96
    664, 664, 512, 686, 410, 695, 790,  0,    692, 685, 698, 289, 214, 289, 404,      // 112
};

struct Variant
{
    const char *name;
    int advanceW;
    double descender; // design units
};

constexpr Variant Light = {"Light", 1071, -243};
constexpr Variant Medium = {"Medium", 1060, -230};

// Source heights mapped onto the design heights: a quadratic through the
// baseline, x-height and capitals, straight above the capitals and below the
// baseline.
class HeightMap
{
  public:
    HeightMap(double cap, double xHeight, double descender, double targetDescender) : mCap(cap)
    {
        const double u = xHeight / cap;
        mB = (XHeight - CapHeight * u) / (u * u - u);
        mA = CapHeight - mB;
        mBelow = targetDescender / descender;
    }

    double operator()(double y) const
    {
        if (y < 0) return y * mBelow;
        if (y > mCap) return CapHeight + (y - mCap) / mCap * (mA + 2 * mB);
        const double t = y / mCap;
        return mA * t + mB * t * t;
    }

  private:
    double mCap, mA, mB, mBelow;
};

double distanceToSegment(const Pt &p, const Pt &a, const Pt &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

void simplifyRange(const Strip &in, size_t first, size_t last, double tolerance, std::vector<bool> &keep)
{
    if (last <= first + 1) return;
    double worst = -1;
    size_t worstIndex = first;
    for (size_t i = first + 1; i < last; i++)
    {
        const double d = distanceToSegment(in[i], in[first], in[last]);
        if (d > worst) worst = d, worstIndex = i;
    }
    if (worst <= tolerance) return;
    keep[worstIndex] = true;
    simplifyRange(in, first, worstIndex, tolerance, keep);
    simplifyRange(in, worstIndex, last, tolerance, keep);
}

// A closed strip (last point equals the first) reduced to at most maxPoints.
Strip simplifyClosed(const Strip &in, int maxPoints)
{
    double tolerance = 1;
    for (;;)
    {
        // Split at the point farthest from the start so both halves are open runs.
        size_t far = 0;
        for (size_t i = 1; i < in.size(); i++)
            if (std::hypot(in[i].x - in[0].x, in[i].y - in[0].y) >
                std::hypot(in[far].x - in[0].x, in[far].y - in[0].y))
                far = i;
        std::vector<bool> keep(in.size(), false);
        keep[0] = keep[far] = keep[in.size() - 1] = true;
        simplifyRange(in, 0, far, tolerance, keep);
        simplifyRange(in, far, in.size() - 1, tolerance, keep);
        Strip out;
        for (size_t i = 0; i < in.size(); i++)
            if (keep[i]) out.push_back(in[i]);
        if (int(out.size()) <= maxPoints) return out;
        tolerance *= 1.5;
    }
}

Strip rounded(const Strip &in)
{
    Strip out;
    for (const Pt &p : in)
    {
        const Pt r = {std::round(p.x), std::round(p.y)};
        if (out.empty() || out.back().x != r.x || out.back().y != r.y) out.push_back(r);
    }
    return out;
}

double area(const Strip &s)
{
    double a = 0;
    for (size_t i = 0; i + 1 < s.size(); i++)
        a += s[i].x * s[i + 1].y - s[i + 1].x * s[i].y;
    return std::fabs(a) / 2;
}

std::vector<Strip> flattenedContours(const stbtt_fontinfo &font, int code)
{
    stbtt_vertex *vertices = nullptr;
    const int count = stbtt_GetCodepointShape(&font, code, &vertices);
    std::vector<Strip> contours;
    Pt pen = {0, 0};
    for (int i = 0; i < count; i++)
    {
        const stbtt_vertex &v = vertices[i];
        const Pt to = {double(v.x), double(v.y)};
        if (v.type == STBTT_vmove)
            contours.push_back({to});
        else if (v.type == STBTT_vline)
            contours.back().push_back(to);
        else
            for (int s = 1; s <= CurveSegments; s++)
            {
                const double t = double(s) / CurveSegments, u = 1 - t;
                const Pt c = {double(v.cx), double(v.cy)};
                if (v.type == STBTT_vcurve)
                    contours.back().push_back({u * u * pen.x + 2 * u * t * c.x + t * t * to.x,
                                               u * u * pen.y + 2 * u * t * c.y + t * t * to.y});
                else
                {
                    const Pt c1 = {double(v.cx1), double(v.cy1)};
                    contours.back().push_back(
                        {u * u * u * pen.x + 3 * u * u * t * c.x + 3 * u * t * t * c1.x + t * t * t * to.x,
                         u * u * u * pen.y + 3 * u * u * t * c.y + 3 * u * t * t * c1.y + t * t * t * to.y});
                }
            }
        pen = to;
    }
    stbtt_FreeShape(&font, vertices);
    return contours;
}

double boxTop(const stbtt_fontinfo &font, int code)
{
    int x0, y0, x1, y1;
    stbtt_GetCodepointBox(&font, code, &x0, &y0, &x1, &y1);
    return y1;
}

double lowestDescender(const stbtt_fontinfo &font)
{
    double lowest = 0;
    for (const char *c = "gjpqy"; *c; c++)
    {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBox(&font, *c, &x0, &y0, &x1, &y1);
        lowest = std::min(lowest, double(y0));
    }
    return lowest;
}

Glyph outlineGlyph(const stbtt_fontinfo &font, int code, int advance, const HeightMap &height,
                   double capScale)
{
    int sourceAdvance, bearing;
    stbtt_GetCodepointHMetrics(&font, code, &sourceAdvance, &bearing);
    double sx = sourceAdvance > 0 ? advance / double(sourceAdvance) : capScale;
    const double clamped = std::clamp(sx, MinStretch * capScale, MaxStretch * capScale);
    const double shift =
        (advance - sourceAdvance * clamped) / 2; // centres a glyph that could not fill its cell
    sx = clamped;

    std::vector<Strip> strips;
    for (const Strip &contour : flattenedContours(font, code))
    {
        Strip mapped;
        for (const Pt &p : contour)
            mapped.push_back({p.x * sx + shift, height(p.y)});
        if (mapped.size() < 3) continue;
        mapped.push_back(mapped.front());
        Strip s = rounded(simplifyClosed(mapped, MaxPoints));
        if (s.size() >= 4) strips.push_back(s);
    }
    if (int(strips.size()) > MaxStrips)
    {
        std::vector<Strip> byArea = strips;
        std::sort(byArea.begin(), byArea.end(),
                  [](const Strip &a, const Strip &b) { return area(a) > area(b); });
        const double smallestKept = area(byArea[MaxStrips - 1]);
        std::vector<Strip> kept;
        for (const Strip &s : strips)
            if (area(s) >= smallestKept && int(kept.size()) < MaxStrips) kept.push_back(s);
        strips = kept;
    }
    return {code, double(advance), strips};
}

// "!" and "H" are set by hand as square letters: the light walls 8.2 wide,
// the medium ones 10.8.
void setSquareGlyphs(std::vector<Glyph> &glyphs, const Variant &variant)
{
    const bool light = &variant == &Light;
    const double bar = light ? 140 : 166; // right edge of the "!"
    const double dotTop = light ? 82 : 108, barBottom = light ? 203 : 229;
    const double stem = light ? 138 : 165, rightStem = light ? 713 : 687;
    const double crossTop = light ? 401 : 414, crossBottom = light ? 319 : 306;
    for (Glyph &g : glyphs)
    {
        if (g.code == '!')
            g.strips = {
                {{bar, 0}, {bar, dotTop}, {58, dotTop}, {58, 0}, {bar, 0}},
                {{58, barBottom}, {bar, barBottom}, {bar, CapHeight}, {58, CapHeight}, {58, barBottom}}};
        else if (g.code == 'H')
            g.strips = {{{rightStem, CapHeight},
                         {rightStem, crossTop},
                         {stem, crossTop},
                         {stem, CapHeight},
                         {57, CapHeight},
                         {57, 0},
                         {stem, 0},
                         {stem, crossBottom},
                         {rightStem, crossBottom},
                         {rightStem, 0},
                         {795, 0},
                         {795, CapHeight},
                         {rightStem, CapHeight}}};
    }
}

bool readFile(const char *path, std::vector<unsigned char> &data)
{
    FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    data.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const bool ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 || (std::strcmp(argv[2], "light") && std::strcmp(argv[2], "medium")))
    {
        std::fprintf(stderr, "usage: outline_strokes <font.ttf> light|medium <output .inc file>\n");
        return 2;
    }
    const Variant &variant = std::strcmp(argv[2], "light") == 0 ? Light : Medium;
    std::vector<unsigned char> data;
    stbtt_fontinfo font;
    if (!readFile(argv[1], data) || !stbtt_InitFont(&font, data.data(), 0))
    {
        std::fprintf(stderr, "cannot read the font %s\n", argv[1]);
        return 1;
    }
    const double cap = boxTop(font, 'H');
    const HeightMap height(cap, boxTop(font, 'x'), lowestDescender(font), variant.descender);
    std::vector<Glyph> glyphs;
    for (int code = 32; code <= 126; code++)
    {
        if (code == NoGlyph) continue;
        const int advance = code == 'w' ? variant.advanceW : Advances[code - 32];
        glyphs.push_back(outlineGlyph(font, code, advance, height, CapHeight / cap));
    }
    setSquareGlyphs(glyphs, variant);
    checkLimits(glyphs, MaxStrips, MaxPoints);
    const std::string source = argv[1];
    const std::string header =
        std::string("// The \"Orbitron-") + variant.name +
        "\" outline stroke font, characters 32 to 126 but 94, in design units\n"
        "// (ten to a font unit). Written by tools/fontgen/OutlineStrokes.cpp "
        "(outline_strokes); do not edit.\n"
        "// Derived from the outlines of " +
        source.substr(source.find_last_of('/') + 1) +
        ", Copyright 2011 Jonas Hecksher, Playtypes, e-types AS,\n"
        "// under the SIL Open Font License 1.1 (Play-OFL-1.1.txt beside this file).\n";
    return writeGlyphTables(argv[3], std::string("Orbitron") + variant.name, header, glyphs, true) ? 0 : 1;
}
