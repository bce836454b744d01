/*
 * Builds linked, scaled font records from generated glyph tables, finds glyphs by character code
 * and measures text. Each BuiltStrokeFont copies its tables into points, strips and glyphs that
 * refer to one another by pointer, then exposes them through a StrokeFont. The getters keep the
 * built fonts in function-local statics, and an array initialised at start-up calls all three.
 * Lookup and measuring only read the finished records.
 */
#include "media/text/StrokeFont.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace Vyn
{

namespace
{

// The generated tables: glyphs point into strips, strips into points (x, y pairs).
struct StrokeGlyphDef
{
    S32 code;
    F32 advance;
    S32 firstStrip;
    S32 stripCount;
};

struct StrokeStripDef
{
    S32 firstPoint;
    S32 pointCount;
};

#include "RomanGlyphs.inc"
#include "tools/fontgen/data/OrbitronLightGlyphs.inc"
#include "tools/fontgen/data/OrbitronMediumGlyphs.inc"

constexpr F32 RomanHeight = 152.381f;
constexpr F32 OutlineHeight = 10;
constexpr F32 OutlineDesignUnit = 0.1f; // font units per design unit of the outline tables

// The Roman zero is the standard zero narrowed and with half-height arcs,
// so that its sides run straight from 21.4286 to 78.5714.
constexpr S32 ZeroCode = '0';
constexpr F32 ZeroWidthFactor = 0.9f;
constexpr F32 ZeroArcFactor = 0.5f;
constexpr F32 ZeroArcTop = 50; // where the upper arc's design y is placed from

using PointFinisher = void (*)(F32 advance, StrokePoint &point);

// Expects the final scale and one call per point, as a second would narrow again. x moves a tenth
// of the way to the middle of the advance: with an advance of 100, 0 becomes 5, 100 becomes 95 and
// 50 stays.
void narrowZeroPoint(F32 advance, StrokePoint &p)
{
    p.x = ZeroWidthFactor * p.x + (1 - ZeroWidthFactor) * advance / 2;
    // A y of 42.8572 is halved to 21.4286 and one of 57.1428 becomes 50 + 28.5714 = 78.5714, while
    // 0 and 100 stay put.
    p.y = p.y >= ZeroArcTop ? ZeroArcTop + ZeroArcFactor * p.y : ZeroArcFactor * p.y;
}

// One font's records, built once from its tables and never changed after.
class BuiltStrokeFont
{
  public:
    template <typename Coord, size_t GlyphN, size_t StripN, size_t PointN>
    BuiltStrokeFont(const char *name, F32 height, const StrokeGlyphDef (&glyphs)[GlyphN],
                    const StrokeStripDef (&strips)[StripN], const Coord (&points)[PointN], F32 unit,
                    S32 finishedCode = -1, PointFinisher finisher = nullptr)
    {
        // Reserved in full before filling, because strips keep addresses into this vector and a
        // reallocation would leave them dangling. The same goes for mStrips and mGlyphs below.
        mPoints.reserve(PointN / 2);
        for (size_t i = 0; i + 1 < PointN; i += 2)
            mPoints.push_back({F32(points[i]) * unit, F32(points[i + 1]) * unit});
        mStrips.reserve(StripN);
        for (const StrokeStripDef &s : strips)
            mStrips.push_back({s.pointCount, &mPoints[size_t(s.firstPoint)]});
        mGlyphs.reserve(GlyphN);
        for (const StrokeGlyphDef &g : glyphs)
        {
            // A glyph without strips gets a null pointer, and its firstStrip is not used as an
            // index.
            mGlyphs.push_back(
                {g.advance * unit, g.stripCount, g.stripCount ? &mStrips[size_t(g.firstStrip)] : nullptr});
            // Has to follow the push directly, since finish takes the scaled advance from
            // mGlyphs.back().
            if (g.code == finishedCode) finish(g, finisher);
        }
        mTable.fill(nullptr);
        for (size_t i = 0; i < GlyphN; i++)
            mTable[size_t(glyphs[i].code)] = &mGlyphs[i];
        mFont = {name, StrokeFontGlyphCount, height, mTable.data()};
    }

    // A copy's pointers would still lead into the original's vectors and table.
    BuiltStrokeFont(const BuiltStrokeFont &) = delete;
    BuiltStrokeFont &operator=(const BuiltStrokeFont &) = delete;

    const StrokeFont &font() const { return mFont; }

  private:
    void finish(const StrokeGlyphDef &g, PointFinisher finisher)
    {
        for (S32 s = 0; s < g.stripCount; s++)
        {
            const StrokeStrip &strip = mStrips[size_t(g.firstStrip + s)];
            // A strip sees its points as const, so the index is recovered to reach them through
            // the writable mPoints.
            const size_t first = size_t(strip.points - mPoints.data());
            for (S32 p = 0; p < strip.pointCount; p++)
                finisher(mGlyphs.back().advance, mPoints[first + size_t(p)]);
        }
    }

    std::vector<StrokePoint> mPoints;
    std::vector<StrokeStrip> mStrips;
    std::vector<StrokeGlyph> mGlyphs;
    std::array<const StrokeGlyph *, StrokeFontGlyphCount> mTable;
    StrokeFont mFont;
};

} // namespace

const StrokeFont &getRomanStrokeFont()
{
    static const BuiltStrokeFont font("Roman", RomanHeight, RomanGlyphs, RomanStrips, RomanPoints, 1,
                                      ZeroCode, narrowZeroPoint);
    return font.font();
}

const StrokeFont &getOrbitronLightStrokeFont()
{
    static const BuiltStrokeFont font("Orbitron-Light", OutlineHeight, OrbitronLightGlyphs,
                                      OrbitronLightStrips, OrbitronLightPoints, OutlineDesignUnit);
    return font.font();
}

const StrokeFont &getOrbitronMediumStrokeFont()
{
    static const BuiltStrokeFont font("Orbitron-Medium", OutlineHeight, OrbitronMediumGlyphs,
                                      OrbitronMediumStrips, OrbitronMediumPoints, OutlineDesignUnit);
    return font.font();
}

namespace
{
// The fonts are complete before main runs, as static tables would be.
[[maybe_unused]] const StrokeFont *const StartupFonts[] = {
    &getRomanStrokeFont(), &getOrbitronLightStrokeFont(), &getOrbitronMediumStrokeFont()};
} // namespace

const StrokeGlyph *getStrokeGlyph(const StrokeFont &font, S32 code)
{
    if (code < 0 || code >= font.count) return nullptr;
    return font.glyphs[code];
}

S32 getStrokeStringWidth(const StrokeFont *font, const char *text)
{
    if (!font || !text) return 0;
    F32 widest = 0;
    F32 line = 0;
    // Read as unsigned, so that bytes above 127 fail the count test instead of becoming negative
    // indices.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
    {
        if (*c >= font->count) continue;
        if (*c == '\n')
        {
            widest = std::max(widest, line);
            line = 0;
        }
        else if (const StrokeGlyph *glyph = font->glyphs[*c])
            line += glyph->advance;
    }
    // The last line has no newline to close it, so it is compared here. Adding 0.5 before the cut
    // rounds: 12.4 gives 12, 12.5 gives 13.
    return S32(std::max(widest, line) + 0.5f);
}

} // namespace Vyn
