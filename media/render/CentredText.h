// Text centred both ways on a point, in floats throughout: positions drawn
// from ghosts may be NaN or huge, which the integer placements cannot take.
#pragma once

#include "media/TextLayout.h"

namespace Vyn
{

inline void drawTextCentredOn(const Point &centre, F32 size, const char *text)
{
    drawCenteredString(centre.x, centre.y - size / 2, size, text);
}

} // namespace Vyn
