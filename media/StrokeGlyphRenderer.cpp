#include "media/StrokeGlyphRenderer.h"

#include "media/RenderUtils.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{
// Strips are copied here so that a draw allocates nothing.
F32 gStrokeScratch[StrokeScratchPointCount * 2];
} // namespace

void renderStrokeGlyph(const StrokeFont &font, S32 code)
{
    const StrokeGlyph *glyph = getStrokeGlyph(font, code);
    if (!glyph) return;
    for (S32 s = 0; s < glyph->stripCount; s++)
    {
        const StrokeStrip &strip = glyph->strips[s];
        const S32 count = std::min(strip.pointCount, StrokeScratchPointCount);
        for (S32 i = 0; i < count; i++)
        {
            gStrokeScratch[2 * i] = strip.points[i].x;
            gStrokeScratch[2 * i + 1] = strip.points[i].y;
        }
        drawVertexArray(gStrokeScratch, count, GL_LINE_STRIP);
    }
    glTranslatef(glyph->advance, 0, 0);
}

} // namespace Vyn
