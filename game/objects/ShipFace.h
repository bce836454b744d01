// What moving objects, carried items, player records and the game
// connection ask of a ship (or robot). The ship class, which lies above these
// layers, implements it beside its MoveObject base; objects of the ship type
// numbers that do not implement it are left alone by the rules that need it.
// Main thread only.
#pragma once

#include "game/objects/LoadoutTracker.h"
#include "game/objects/VtObject.h"
#include "game/objects/WeaponInfo.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::S32;
using TNL::U8;

class MountableItem;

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
    // 0 right after the Sensor module came into or left the loadout, 1 once
    // the view has finished changing size.
    virtual F32 getSensorZoomFraction() const = 0;
    // The primary flag of the Shield module is set.
    virtual bool isShieldActive() const = 0;
    // The spawn protection timer runs.
    virtual bool isSpawnShieldActive() const = 0;
    virtual bool hasExploded() const = 0;
    // Client: the local player flies this ship.
    virtual bool isLocalPlayerShip() const = 0;

    // ---- Player records and the connection's calls ----

    // Applies a loadout (its slots, active weapon and flags); false when the
    // ship already has it. Silent: the player is not told.
    virtual bool setLoadout(const LoadoutTracker &loadout, bool silent) = 0;
    // The teleporter whose entrance the ship placed and whose exit is pending.
    virtual VtObject *getEngineeringTeleporter() const = 0;
    virtual void setEngineeringTeleporter(VtObject *teleporter) = 0;
    // Forgets the pending teleporter and lets it destroy itself.
    virtual void destroyPartiallyDeployedTeleporter() = 0;
    // Adds the signed amount within 0 .. EnergyMax; returns the new energy.
    virtual S32 creditEnergy(S32 amount) = 0;
    // Restarts the idle time before fast recharge, then gives it ms to run.
    virtual void setFastRechargeTime(U32 ms) = 0;
    // Server: the player asked for a spy bug.
    virtual void deploySpybug() = 0;
    // Server: the ship blows up (the game type hears of the kill).
    virtual void explode() = 0;
};

// The ship face of an object, or null when it has none (or is null).
inline ShipFace *getShipFace(VtObject *object)
{
    return dynamic_cast<ShipFace *>(object);
}

} // namespace Vyn
