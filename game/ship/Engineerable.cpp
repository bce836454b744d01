#include "game/ship/Engineerable.h"

#include "core/GridDatabase.h"
#include "game/objects/MountableItem.h"
#include "game/objects/MoveObject.h"
#include "lua/binding/LuaValues.h"

namespace Vyn
{

Engineerable::~Engineerable()
{
    // A held item is in no database, so nothing else would ever free it.
    if (MoveObject *resource = mResource; resource && !resource->isInDatabase()) delete resource;
}

void Engineerable::setResource(MoveObject *resource)
{
    mResource = resource;
    if (resource) resource->removeFromDatabase(false);
}

void Engineerable::releaseResource(const Point &position, GridDatabase *database)
{
    MoveObject *resource = mResource;
    if (!resource || !database) return;
    mResource = nullptr;
    resource->addToDatabase(database);
    resource->setPosVelAng(position, Point(0, 0), 0);
    // An item at rest sends its place only when told to, and clients may
    // still hold it as carried: without these they keep it on the builder.
    if (auto *item = dynamic_cast<MountableItem *>(resource))
        item->markDirty(MountableItem::MountMask | MoveItem::PositionMask | MoveItem::WarpMask);
}

S32 Engineerable::pushEngineeredResult(lua_State *L) const
{
    return pushBoolResult(L, mEngineered);
}

S32 Engineerable::setEngineeredFromLua(lua_State *L, const LuaFunctionProfile *profiles, const char *className)
{
    checkMethodArgs(L, profiles, className, "setEngineered");
    setEngineered(argToBool(L, 1));
    return pushBoolResult(L, mEngineered);
}

} // namespace Vyn
