// The game icons rich text shows among its words: the loadout-zone gear,
// the goal-zone symbol and the Nexus symbol, each around a centre with a
// radius, unrotated, in the current colour. Main thread only, with a current
// OpenGL context.
#pragma once

#include "core/Point.h"
#include "tnl/tnlTypes.h"

namespace Vyn::UI
{

void renderLoadoutIcon(const Point &center, TNL::F32 radius);
void renderGoalIcon(const Point &center, TNL::F32 radius);
void renderNexusIcon(const Point &center, TNL::F32 radius);

} // namespace Vyn::UI

namespace Vyn
{

// The logo in green with the release line beneath, over the menus.
void renderMenuLogo();

} // namespace Vyn
