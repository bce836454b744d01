// Drawing stroke-font glyphs (media/text) as OpenGL line strips.
// Main thread only: the strips go through one shared scratch array.
#pragma once

#include "media/text/StrokeFont.h"

namespace Vyn
{

// Draws the glyph of code at the origin of the current model-view transform,
// one line strip a strip, then translates the model-view by its advance
// along x. A code the font has no glyph for (negative, not below its count,
// or empty in its table) draws nothing and moves nothing.
void renderStrokeGlyph(const StrokeFont &font, S32 code);

} // namespace Vyn
