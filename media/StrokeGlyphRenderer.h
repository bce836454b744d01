// Drawing stroke-font text (media/text) as OpenGL lines. A text's lines are
// laid out once and kept, so text drawn every frame is not laid out again.
// Main thread only: the layouts are shared.
#pragma once

#include "media/text/StrokeFont.h"

namespace Vyn
{

// Draws text with its pen starting at the origin of the current model-view
// transform, in font units: each glyph's strips as line segments, the pen
// moving right by the glyph's advance, all in one draw. Codes the font has
// no glyph for (negative, not below its count, or empty in its table) draw
// nothing and move nothing. The model-view is left as it was.
void renderStrokeText(const StrokeFont &font, const char *text);

// Layouts kept, over every font; diagnostics.
S32 getStrokeTextLayoutCount();

} // namespace Vyn
