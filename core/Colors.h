// The shared colour palette: named colours, grey levels and the role colours
// whose uses the drawing code gives.
#pragma once

#include "core/Color.h"

namespace Vyn::Colors
{

// Inline constexpr gives the whole program one object per colour, fixed at compile time, so other
// static initialisers can read it in any order.
inline constexpr Color red(1, 0, 0);
inline constexpr Color green(0, 1, 0);
inline constexpr Color blue(0, 0, 1);
inline constexpr Color yellow(1, 1, 0);
inline constexpr Color cyan(0, 1, 1);
inline constexpr Color magenta(1, 0, 1);
inline constexpr Color white(1, 1, 1);
// Digits in a name are hundredths of the component that varies: yellow70 has red and green at 0.7,
// while orange67 keeps red full and sets green to 0.67.
inline constexpr Color yellow40(0.4f, 0.4f, 0);
inline constexpr Color yellow70(0.7f, 0.7f, 0);
inline constexpr Color orange50(1, 0.5f, 0);
inline constexpr Color orange67(1, 0.67f, 0);
inline constexpr Color paleRed(1, 0.5f, 0.5f);
inline constexpr Color paleGreen(0.5f, 1, 0.5f);
inline constexpr Color paleBlue(0.5f, 0.5f, 1);
inline constexpr Color palePurple(1, 0.5f, 1);
inline constexpr Color red30(0.3f, 0, 0);
inline constexpr Color red35(0.35f, 0, 0);
inline constexpr Color red40(0.4f, 0, 0);
inline constexpr Color red50(0.5f, 0, 0);
inline constexpr Color red60(0.6f, 0, 0);
inline constexpr Color red80(0.8f, 0, 0);
inline constexpr Color green35(0, 0.35f, 0);
inline constexpr Color green50(0, 0.5f, 0);
inline constexpr Color green65(0, 0.65f, 0);
inline constexpr Color green80(0, 0.8f, 0);
inline constexpr Color blue40(0, 0, 0.4f);
inline constexpr Color blue80(0, 0, 0.8f);
inline constexpr Color brightRed(1, 0.1f, 0.1f);
inline constexpr Color brightGreen(0.1f, 1, 0.1f);
inline constexpr Color teal(0.2f, 0.8f, 0.8f);
inline constexpr Color silver(0.9f, 0.9f, 0.9f);
inline constexpr Color gold(0.85f, 0.85f, 0.1f);
inline constexpr Color pearl(0.9f, 0.91f, 0.98f);
inline constexpr Color bronze(0.55f, 0.47f, 0.33f);
// Equal to paleBlue in value but a separate constant, so changing one leaves the other as it is.
inline constexpr Color softBlue(0.5f, 0.5f, 1);
inline constexpr Color green70(0, 0.7f, 0);
inline constexpr Color burntOrange(0.85f, 0.3f, 0);
inline constexpr Color iceBlue(0.8f, 0.8f, 1);

// The f suffix picks the F32 grey constructor; a plain integer such as 1 would not compile, being
// equally convertible to F32, F64 and U32.
inline constexpr Color gray20(0.2f);
inline constexpr Color gray40(0.4f);
inline constexpr Color gray50(0.5f);
inline constexpr Color gray60(0.6f);
inline constexpr Color gray67(0.67f);
inline constexpr Color gray70(0.7f);
inline constexpr Color gray75(0.75f);
inline constexpr Color gray80(0.8f);

// Role colours, in palette order; the drawing code names their uses.
inline constexpr S32 RoleColorCount = 15;
// The order matters, and a colour may fill several places: green stands at 0, 4 and 14. More than
// RoleColorCount entries would not compile; fewer would leave black ones at the end.
inline constexpr Color roleColors[RoleColorCount] = {
    green, gray50, white,  red80,   green,  red,    blue,  paleBlue,
    white, yellow, gray75, paleRed, gray80, gray50, green,
};

} // namespace Vyn::Colors
