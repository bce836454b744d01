/*
 * Ties an item to its carrier through a weak pointer and a mounted flag. mountToShip and dismount
 * change these together with the carrier's own list and mark the mount for sending. writeUpdate
 * sends the flag and the carrier's ghost index, and readUpdate calls the same two methods on the
 * client before it takes the flag from the packet. Position and velocity ask the carrier on each
 * call, so nothing has to be copied while the item is carried.
 */
#include "game/objects/MountableItem.h"

#include "game/objects/ShipFace.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"

namespace Vyn
{

namespace
{
constexpr U8 GhostIndexBitCount = TNL::GhostConnection::GhostIdBitSize;
} // namespace

MountableItem::MountableItem(const Point &pos, bool collideable, F32 radius, F32 mass)
    : MoveItem(pos, collideable, radius, mass), mDropTimer(DropDelayMs)
{
    // A new item can be picked up at once; the delay starts only with the reset in dismount.
    mDropTimer.clear();
}

MountableItem::MountableItem(lua_State *L) : MoveItem(Point(0, 0), false, 1, 1) {}

// ---- Lua face ----

const char *const MountableItem::luaClassName = "MountableItem";
const LuaMethod<MountableItem> MountableItem::luaMethods[] = {
    {"isOnShip", &MountableItem::isOnShipFromLua},
    {nullptr, nullptr},
};
const LuaFunctionProfile MountableItem::luaArgs[] = {
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(MountableItem, MoveObject);

void MountableItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 MountableItem::getShipFromLua(lua_State *L)
{
    return pushObjectResult(L, getLiveCarrier());
}

S32 MountableItem::isOnShipFromLua(lua_State *L)
{
    // This can be true while getShip gives nil: a client may know that the item is mounted before
    // it has a ghost of the carrier.
    return pushBoolResult(L, mMounted);
}

// A copy is free, whatever the original carries.
MountableItem::MountableItem(const MountableItem &other) : MoveItem(other), mDropTimer(other.mDropTimer) {}

MountableItem::~MountableItem()
{
    // The carrier's list refers to this item, so the entry must go before the item does.
    if (ShipFace *face = getShipFace(mCarrier)) face->removeMountedItem(this);
}

// ---- Carrier's state while mounted ----

Point MountableItem::getRenderPos() const
{
    const MoveObject *carrier = getLiveCarrier();
    return carrier ? carrier->getRenderPos() : MoveItem::getRenderPos();
}

Point MountableItem::getActualPos() const
{
    const MoveObject *carrier = getLiveCarrier();
    return carrier ? carrier->getActualPos() : MoveItem::getActualPos();
}

Point MountableItem::getRenderVel() const
{
    const MoveObject *carrier = getLiveCarrier();
    return carrier ? carrier->getRenderVel() : MoveItem::getRenderVel();
}

Point MountableItem::getActualVel() const
{
    const MoveObject *carrier = getLiveCarrier();
    return carrier ? carrier->getActualVel() : MoveItem::getActualVel();
}

void MountableItem::render()
{
    // The carrier draws what it carries.
    if (!mMounted) MoveItem::render();
}

void MountableItem::idle(IdlePath path)
{
    if (!isInDatabase()) return;
    if (mMounted)
    {
        // Mounted with no known carrier there is nothing to follow; the return also skips the drop
        // timer.
        if (!mCarrier) return;
        // Searches near the ship find what it carries.
        setExtent(mCarrier->getExtent());
    }
    else
        MoveItem::idle(path);
    mDropTimer.update(getCurrentMove().time);
}

// ---- Mounting ----

void MountableItem::mountToShip(MoveObject *ship)
{
    ShipFace *face = getShipFace(ship);
    // Stopping at the current carrier keeps the item from being added to its list twice.
    if (!face || ship == mCarrier) return;
    // The item must leave the old carrier's list before mCarrier is overwritten, as dismount finds
    // that list through mCarrier.
    if (mMounted) dismount(DismountNormal);

    mCarrier = ship;
    face->addMountedItem(this);
    mMounted = true;
    markDirty(MountMask);

    if (!mGame) return;
    // The help speaks to the player carrying it, not to those who watch.
    if (isGhost())
    {
        if (face->isLocalPlayerShip()) mGame->addInlineHelpItem(CarryingItemHelpItem);
    }
    else
        mGame->itemMounted(ship->getTeam());
}

void MountableItem::dismount(DismountReason reason)
{
    // Kept in a local because mCarrier is cleared before the game type is told who dropped the
    // item.
    MoveObject *carrier = mCarrier;
    ShipFace *face = getShipFace(carrier);
    // Done before the help check at the end, so the count there no longer includes this item.
    if (face) face->removeMountedItem(this);

    if (!isGhost())
    {
        // The mounted flag changes on a client only through the network.
        if (carrier) setPos(carrier->getActualPos());
        mMounted = false;
    }
    mCarrier = nullptr;
    // A drop changes where the item is as well as its mount, so the position goes out in the same
    // update.
    markDirty(PositionMask | WarpMask | MountMask);

    if (!mGame) return;
    if (!isGhost())
    {
        // Called once the flag and the pointer are cleared, so the game type sees a free item and
        // gets the old carrier as an argument.
        mGame->itemDropped(carrier, this, reason);
        if (reason != DismountCarrierGone) mDropTimer.reset();
    }
    else if (face && face->isLocalPlayerShip() && face->getMountedItemCount() == 0)
        mGame->removeInlineHelpItem(CarryingItemHelpItem, false);
}

// ---- Network ----

U32 MountableItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    U32 pending = MoveItem::writeUpdate(connection, updateMask, stream);
    // readUpdate reads in this exact order: mount changed, mounted, index present, index.
    if (!stream->writeFlag(updateMask & MountMask)) return pending;
    if (!stream->writeFlag(mMounted)) return pending;

    const S32 index = mCarrier && connection ? connection->getGhostIndex(mCarrier) : -1;
    if (stream->writeFlag(index != -1))
        stream->writeInt(U32(index), GhostIndexBitCount);
    else
        pending |= MountMask; // again once the carrier has a ghost there
    return pending;
}

void MountableItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    MoveItem::readUpdate(connection, stream);
    if (!stream->readFlag()) return;

    const bool mounted = stream->readFlag();
    if (!mounted)
        dismount(DismountNormal);
    else
    {
        MoveObject *ship = nullptr;
        if (stream->readFlag())
        {
            const S32 index = S32(stream->readInt(GhostIndexBitCount));
            // A ghost that is not a MoveObject gives null, as does a missing index, and
            // mountToShip then changes nothing.
            if (connection) ship = dynamic_cast<MoveObject *>(connection->ghostAt(index));
        }
        mountToShip(ship);
    }
    // Set last and from the packet: on a client dismount leaves the flag alone, and mounting to an
    // unknown ship does not set it.
    mMounted = mounted;
    updateExtentInDatabase();
}

} // namespace Vyn
