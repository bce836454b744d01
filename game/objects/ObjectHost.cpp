/*
 * Holds the default colour rule, which needs VtObject's full definition.
 */
#include "game/objects/ObjectHost.h"

#include "game/objects/VtObject.h"

namespace Vyn
{

Color ObjectHost::getObjectColor(const VtObject *object) const
{
    return getTeamColor(object->getTeam());
}

} // namespace Vyn
