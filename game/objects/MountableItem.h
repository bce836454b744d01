// A moving item that a ship can carry (flags, resource items). While mounted
// it follows its carrier: it answers the carrier's position and velocity, is
// found near the carrier in the database, is drawn by the carrier and never
// collides. A drop leaves it at the carrier's last position and keeps it from
// being picked up again for a while, unless the carrier was destroyed.
//
// The carrier is a MoveObject with a ShipFace (the ship); it is held weakly.
// Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/MoveItem.h"

namespace Vyn
{

enum DismountReason : S32
{
    DismountNormal = 0,      // the player drops it, a new mount replaces it, network or script
    DismountCarrierGone = 1, // the carrier is destroyed or removed; no drop delay
    DismountSilent = 2,      // a game type takes it away; no drop message
};

class MountableItem : public MoveItem
{
    VYN_LUA_DECLARE_CLASS(MountableItem);

  public:
    static constexpr U32 MountMask = MoveItem::SecondClassMask; // 0x80
    // No ship can pick up an item for this long after a drop (ms).
    static constexpr U32 DropDelayMs = 500;
    // The help line shown while carrying something.
    static constexpr U32 CarryingItemHelpItem = 39;

    MountableItem(const Point &pos, bool collideable, F32 radius, F32 mass);
    // A script's "MountableItem": free at (0, 0), not collideable, radius and
    // mass 1, with a drop timer of no period.
    explicit MountableItem(lua_State *L);
    // Leaves its carrier's list.
    ~MountableItem() override;

    MoveObject *getMount() const { return mCarrier; }
    bool isMounted() const { return mMounted; }
    // True while a drop keeps ships from picking the item up.
    bool isDropDelayRunning() const { return mDropTimer.getCurrent() > 0; }

    // Leaves the carrier: on the server at the carrier's position, with the
    // game type told; the drop delay restarts unless the carrier is gone.
    virtual void dismount(DismountReason reason);
    // Nothing for null, a ship without a ShipFace, or the current carrier;
    // a carried item changes carrier.
    virtual void mountToShip(MoveObject *ship);
    // Whether carrying it reveals a cloaked ship.
    virtual bool makesCarrierVisible() const { return true; }
    // How many flags the item stands for when it is a flag (type Flag).
    virtual S32 getFlagCount() const { return 1; }

    Point getRenderPos() const override;
    Point getActualPos() const override;
    Point getRenderVel() const override;
    Point getActualVel() const override;
    using MoveItem::render;
    void render() override;
    void idle(IdlePath path) override;
    bool collide(VtObject *other) override { return !mMounted && MoveItem::collide(other); }

    // The moving item's form, then the mount: the carrier's ghost index, or
    // the mount bit kept back until the carrier has a ghost there.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getShip" (the carrier or nil) and "isOnShip".
    void push(lua_State *L) override;
    S32 getShipFromLua(lua_State *L) override;
    virtual S32 isOnShipFromLua(lua_State *L);

  protected:
    MountableItem(const MountableItem &other);

    // The carrier while it lives and the item is mounted.
    MoveObject *getLiveCarrier() const { return mMounted ? mCarrier.getPointer() : nullptr; }

    bool mMounted = false;
    TNL::SafePtr<MoveObject> mCarrier;
    Timer mDropTimer;
};

} // namespace Vyn
