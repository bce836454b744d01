/*
 * Gives the carried star its shape, its pickup test and its throw. The value collide returns
 * decides whether a touch bounces, and on the server the same call mounts the item to a ship that
 * qualifies. dismount reads the carrier, lets the base class release the item, then sets the throw
 * velocity. Normal drawing uses the stored mOutline, while the dock builds a smaller star on each
 * call.
 */
#include "game/objects/ResourceItem.h"

#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/objects/ShipFace.h"
#include "media/render/ItemRenderers.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(ResourceItem);
VYN_LEVEL_OBJECT_CLASS(ResourceItem);

namespace
{
// The tips lie 20 from the centre, equal to Radius; the corners between them lie about 11.3 out.
const Point StarPoints[ResourceItem::OutlinePointCount] = {
    Point(-20, 0), Point(-8, -8), Point(0, -20), Point(8, -8),
    Point(20, 0),  Point(8, 8),   Point(0, 20),  Point(-8, 8),
};
} // namespace

ResourceItem::ResourceItem(lua_State *L) : MountableItem(Point(0, 0), true, Radius, Mass)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::ResourceItem);
    setPosFromLuaConstructor(L, luaArgs, luaClassName);
}

const char *const ResourceItem::luaClassName = "ResourceItem";
const LuaMethod<ResourceItem> ResourceItem::luaMethods[] = {
    {nullptr, nullptr},
};
const LuaFunctionProfile ResourceItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(ResourceItem, MountableItem);

void ResourceItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void ResourceItem::buildOutline(const Point &centre, F32 scale, Vector<Point> &outline)
{
    outline.resize(OutlinePointCount);
    for (S32 i = 0; i < OutlinePointCount; i++)
        outline[i] = centre + StarPoints[i] * scale;
}

bool ResourceItem::collide(VtObject *other)
{
    if (mMounted) return false;
    if (!isShipType(other->getObjectTypeNumber())) return true;

    ShipFace *ship = getShipFace(other);
    if (!ship) return true;
    // Checked before the module test, so these ships pass through the item instead of bouncing off
    // it.
    if (isDropDelayRunning() || ship->hasExploded()) return false;
    if (!ship->hasModule(ModuleEngineer) || ship->isCarryingItem(TypeNumber::ResourceItem)) return true;

    // A ghost skips the mount but still returns false, so the client does not bounce either.
    if (!isGhost()) mountToShip(dynamic_cast<MoveObject *>(other));
    return false;
}

void ResourceItem::dismount(DismountReason reason)
{
    // Read before the base call, so the throw does not depend on what that leaves in mCarrier. A
    // carrier at (100, 0) throws at (150, 0).
    MoveObject *carrier = mCarrier;
    MountableItem::dismount(reason);
    if (!isGhost() && carrier) setActualVel(carrier->getActualVel() * DropSpeedFactor);
}

void ResourceItem::renderItem(const Point &pos)
{
    renderResourceItem(mOutline);
}

void ResourceItem::renderItemAlpha(const Point &pos, F32 alpha)
{
    renderResourceItem(mOutline, alpha);
}

void ResourceItem::renderDock()
{
    Vector<Point> star;
    buildOutline(getActualPos(), DockScale, star);
    renderResourceItem(star);
}

} // namespace Vyn
