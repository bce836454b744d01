// What moving objects and carried items ask of a ship (or robot). The ship
// class, which lies above this layer, implements it beside its MoveObject
// base; objects of the ship type numbers that do not implement it are left
// alone by the rules that need it. Main thread only.
#pragma once

#include "game/objects/VtObject.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::S32;
using TNL::U8;

class MountableItem;

// Module numbers these rules name.
constexpr S32 ModuleShield = 0;
constexpr S32 ModuleEngineer = 4;

class ShipFace
{
  public:
    virtual ~ShipFace() = default;

    // The ship's list of carried items; the item calls these as it mounts
    // and dismounts.
    virtual void addMountedItem(MountableItem *item) = 0;
    virtual void removeMountedItem(MountableItem *item) = 0;
    virtual S32 getMountedItemCount() const = 0;
    // Whether one of the carried items has this type number.
    virtual bool isCarryingItem(U8 objectType) const = 0;

    virtual bool hasModule(S32 moduleType) const = 0;
    // The primary flag of the Shield module is set.
    virtual bool isShieldActive() const = 0;
    // The spawn protection timer runs.
    virtual bool isSpawnShieldActive() const = 0;
    virtual bool hasExploded() const = 0;
};

// The ship face of an object, or null when it has none (or is null).
inline ShipFace *getShipFace(VtObject *object)
{
    return dynamic_cast<ShipFace *>(object);
}

} // namespace Vyn
