// An object whose position is the centroid of its shape: line items, wall
// lines, zones and every polygon object. The subclass chooses the geometry.
// Only the script face treats the position differently (it reads and moves
// the centroid); in the game the shape's vertices are the object.
#pragma once

#include "game/objects/VtObject.h"

namespace Vyn
{

class CentroidObject : public VtObject
{
  public:
    CentroidObject() = default;

    // Lua: the stored centroid; moving it moves every vertex by the same
    // amount (a wrong call is reported as one of "setLoc").
    S32 lua_getPos(lua_State *L) override;
    S32 lua_setPos(lua_State *L) override;

  protected:
    CentroidObject(const CentroidObject &other) = default;
};

} // namespace Vyn
