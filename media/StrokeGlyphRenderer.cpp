/*
 * Turns a text into one flat list of line segments and keeps that list per font, so a repeated
 * text costs a lookup and one draw. renderStrokeText asks layoutOf for the list, and layoutOf
 * calls layOut only for a text it does not hold. The store and its count are shared by all fonts.
 */
#include "media/StrokeGlyphRenderer.h"

#include "media/RenderUtils.h"

#include <GL/gl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vyn
{

namespace
{
// Texts that change every frame (a clock, coordinates) would grow the store
// without end; past this many layouts it starts again.
constexpr size_t MaxLayouts = 1024;

// Together with std::equal_to<> this lets find take a string_view, so looking up a kept text
// builds no std::string.
struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Per font: the segments of each text, as pairs of points.
struct FontLayouts
{
    // The address is the key, so a font must stay alive and in place while its layouts are kept.
    const StrokeFont *font;
    std::unordered_map<std::string, std::vector<F32>, TextHash, std::equal_to<>> texts;
};

std::vector<FontLayouts> gLayouts;
size_t gLayoutCount = 0;

std::vector<F32> layOut(const StrokeFont &font, std::string_view text)
{
    std::vector<F32> segments;
    F32 pen = 0;
    for (char c : text)
    {
        const StrokeGlyph *glyph = getStrokeGlyph(font, S32(S8(c))); // bytes 128 to 255 are negative: no glyph
        if (!glyph) continue;
        for (S32 s = 0; s < glyph->stripCount; s++)
        {
            const StrokeStrip &strip = glyph->strips[s];
            const S32 count = std::min(strip.pointCount, StrokeScratchPointCount);
            // A strip of 4 points gives 3 segments, or 12 floats; a single point gives none.
            for (S32 i = 1; i < count; i++)
                segments.insert(segments.end(), {strip.points[i - 1].x + pen, strip.points[i - 1].y,
                                                 strip.points[i].x + pen, strip.points[i].y});
        }
        pen += glyph->advance;
    }
    return segments;
}

const std::vector<F32> &layoutOf(const StrokeFont &font, std::string_view text)
{
    auto fontLayouts = std::find_if(gLayouts.begin(), gLayouts.end(),
                                    [&font](const FontLayouts &layouts) { return layouts.font == &font; });
    if (fontLayouts == gLayouts.end())
    {
        gLayouts.push_back({&font, {}});
        fontLayouts = gLayouts.end() - 1;
    }
    auto found = fontLayouts->texts.find(text);
    if (found != fontLayouts->texts.end()) return found->second;
    // Clears the texts of each font but keeps the font entries, so fontLayouts stays valid for the
    // insertion below. References returned earlier do not survive this.
    if (gLayoutCount >= MaxLayouts)
    {
        for (FontLayouts &layouts : gLayouts)
            layouts.texts.clear();
        gLayoutCount = 0;
    }
    gLayoutCount++;
    return fontLayouts->texts.emplace(std::string(text), layOut(font, text)).first->second;
}
} // namespace

void renderStrokeText(const StrokeFont &font, const char *text)
{
    const std::vector<F32> &segments = layoutOf(font, text);
    // Two floats make a vertex.
    drawVertexArray(segments.data(), S32(segments.size() / 2), GL_LINES);
}

S32 getStrokeTextLayoutCount()
{
    return S32(gLayoutCount);
}

} // namespace Vyn
