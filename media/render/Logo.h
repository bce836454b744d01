// The logo: outline loops spelling the product name, in ten parts that a
// 10-bit mask selects (part p is bit p - 1). Part 9 alone, the first letter,
// is the emblem that badges show. Logo units: 3609 by 594, y down, the top
// left corner at the origin.
//
// Immediate drawing in the current transform; the matrices pushed are
// popped. Main thread only.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

constexpr S32 LogoPartCount = 10;
constexpr U32 LogoAllParts = (1u << LogoPartCount) - 1;
constexpr U32 LogoEmblemPart = 1u << 8; // part 9
constexpr F32 LogoWidth = 3609;
constexpr F32 LogoHeight = 594;
// Logo units per unit of the scale argument of the placed and centred forms.
constexpr F32 LogoPlacedScale = 0.0013f;
constexpr F32 LogoCenteredScale = 0.15f;

struct LogoLoop
{
    S32 part; // 1 .. LogoPartCount
    S32 firstPoint;
    S32 pointCount;
};

// The table: loop count and loops; point pairs (x, y) they index.
S32 getLogoLoopCount();
const LogoLoop *getLogoLoops();
const S16 *getLogoPoints();

// The loops of the parts in mask, at the origin in logo units.
void renderLogo(U32 mask);
// Its top left corner at pos, scaled by 0.0013 * scale.
void renderLogo(const Point &pos, F32 scale, U32 mask);
// Centred across the canvas and vertically on y, scaled by 0.15 * scale.
void renderLogo(F32 y, F32 scale, U32 mask);

// The menus' logo in green with the release text beneath.
void renderMenuLogo();

} // namespace Vyn
