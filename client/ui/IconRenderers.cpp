#include "client/ui/IconRenderers.h"

namespace Vyn::UI
{

// The zone symbols come with the object renderers; until they are in the
// tree the icons take their room and draw nothing.
void renderLoadoutIcon(const Point &, TNL::F32) {}
void renderGoalIcon(const Point &, TNL::F32) {}
void renderNexusIcon(const Point &, TNL::F32) {}

} // namespace Vyn::UI

namespace Vyn
{

void renderMenuLogo() {}

} // namespace Vyn
