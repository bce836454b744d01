#include "game/objects/CentroidObject.h"

namespace Vyn
{

S32 CentroidObject::lua_getPos(lua_State *L)
{
    return pushPointResult(L, getCentroid());
}

S32 CentroidObject::lua_setPos(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setLoc");
    offset(argToPoint(L, 1) - getCentroid());
    // The centroid, extent and network state follow at once, so that the
    // object is found where it now is and getPos answers the new place.
    onPointsChanged();
    onGeomChanged();
    return 0;
}

} // namespace Vyn
