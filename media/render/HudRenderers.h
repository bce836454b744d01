// The symbols the heads-up display, menus and instruction pages share:
// achievement badges, objective arrows at the edge of the view and the
// parallax star field.
//
// Immediate drawing; badges and arrows in canvas units, the star field in
// world units. Matrices pushed are popped, the line width is left at the
// default and blending is left on. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

constexpr S32 BadgeTypeCount = 12; // types 0 to 11; 1 draws nothing
// Objective arrows sit on the ellipse of these semi-axes round the canvas centre.
constexpr F32 ObjectiveEllipseX = 350;
constexpr F32 ObjectiveEllipseY = 250;
constexpr F32 StarTileSize = 1024;
constexpr F32 StarParallax = 3500;
// No stars are drawn for a view wider or taller than this.
constexpr F32 MaxStarFieldView = 10000;

// A badge of radius c centred on (x, y); an unknown type draws nothing.
void renderBadge(F32 x, F32 y, F32 radius, S32 badgeType);

// Where an objective arrow goes: nothing for a target inside the ellipse or
// a zero opacity.
struct ObjectiveArrow
{
    bool drawn = false;
    Point tip;
    Point direction; // unit, from the centre towards the target
    F32 opacity = 0;
};

ObjectiveArrow computeObjectiveArrow(const Point &target, F32 fade, F32 alpha, S32 canvasWidth,
                                     S32 canvasHeight);
// The arrow in the colour (a 0.7 fill under its outline) and, with a
// highlight above 0, a green outline around it.
void renderObjectiveArrow(const Point &target, F32 fade, const Color &color, S32 canvasWidth, S32 canvasHeight,
                          F32 alpha, F32 highlight);

// The marker beside a team's score: the flag in the colour, its top-left
// near (x, y), and a star left of it while the team holds a flag.
void drawTeamScoreMarker(F32 x, F32 y, const Color &color, bool teamHasFlag);

// The tiles of 1024 units that cover a view, in tile units, after the
// parallax shift; the star points repeat once per tile.
struct StarTileRange
{
    S32 firstX = 0, lastX = -1, firstY = 0, lastY = -1; // inclusive; empty when last < first
    F32 shiftX = 0, shiftY = 0;                         // tile units added to every tile index
};

StarTileRange getStarTileRange(const Point &viewCentre, F32 viewWidth, F32 viewHeight);
// starPoints holds 2 floats a star (in tile units, 0 .. 1), starColors 3.
// At full opacity the stars replace what lies under them; below it they
// blend over it with that alpha (the commander map fades them out), and
// at 0 nothing is drawn.
void renderStarField(const F32 *starPoints, const F32 *starColors, S32 starCount, const Point &viewCentre,
                     F32 viewWidth, F32 viewHeight, F32 opacity = 1);

} // namespace Vyn
