/*
 * Keeps a number of flags in one item, and turns that number back into loose items when the
 * carrier drops them or is gone. Both cases of dismount go through scatterFlags, which asks the
 * game for the items and then empties the counter. setFlagCount marks each new count so that the
 * next update carries it.
 */
#include "game/items/NexusFlagItem.h"

#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/ship/Ship.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(NexusFlagItem);

NexusFlagItem::NexusFlagItem(const Point &pos, const Point &vel, U32 count, bool useDropDelay)
    : FlagItem(pos, vel, useDropDelay), mFlagCount(count)
{
    // The extent still reaches back to the origin the item was built at:
    // a death's hundreds of flags would be filed as wide objects that every
    // search of their first tick has to test.
    updateExtentInDatabase();
}

void NexusFlagItem::setFlagCount(S32 count)
{
    mFlagCount = U32(count);
    markDirty(CountMask);
}

// ---- Drops (server) ----

void NexusFlagItem::dismount(DismountReason reason)
{
    if (isGhost() || !getDatabase()) return;
    MoveObject *carrier = getLiveCarrier();
    if (reason != DismountCarrierGone)
    {
        // Announced before the scatter, which sets the count to zero; the message needs the count.
        if (carrier && mGame) mGame->itemDropped(carrier, this, reason);
        scatterFlags(mFlagCount);
        return;
    }

    const U32 released = mFlagCount + 1; // the carried flags and the ship's own
    if (Ship *ship = dynamic_cast<Ship *>(carrier))
        if (ClientInfo *player = ship->getClientInfo()) player->getStatistics().addFlagDrop(released);
    // The carrier must still be set here: scatterFlags takes position and speed from it and does
    // nothing without one.
    scatterFlags(released);
    // It leaves its ship, without the drop the base would announce.
    if (ShipFace *face = getShipFace(carrier)) face->removeMountedItem(this);
    mMounted = false;
    mCarrier = nullptr;
    removeFromDatabase(false);
    deleteObject();
}

void NexusFlagItem::scatterFlags(U32 n)
{
    MoveObject *carrier = getLiveCarrier();
    Game *game = getGame();
    if (isGhost() || !carrier || !game) return;
    const Point pos = carrier->getActualPos();
    const Point vel = carrier->getActualVel();
    if (n <= MaxScatteredItems)
        for (U32 i = 0; i < n; i++)
            game->releaseFlag(pos, vel, 1);
    else
        for (U32 items = MaxScatteredItems; items >= 1; items--)
        {
            // Dividing what is left by the items left loses no remainder: 450 flags make 150 items
            // of 2, then 50 of 3.
            const U32 count = n / items;
            game->releaseFlag(pos, vel, S32(count));
            n -= count;
        }
    setFlagCount(0);
}

// ---- Network ----

U32 NexusFlagItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The count goes ahead of the base form, and readUpdate must take it in the same order.
    if (stream->writeFlag(updateMask & CountMask)) stream->writeInt(mFlagCount, CountBitCount);
    return FlagItem::writeUpdate(connection, updateMask, stream);
}

void NexusFlagItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag()) mFlagCount = stream->readInt(CountBitCount);
    FlagItem::readUpdate(connection, stream);
}

// ---- Drawing ----

Color NexusFlagItem::getCountColor(U32 count)
{
    // For example 9 is white, 10 green, 20 yellow and 40 light red.
    if (count < 10) return Color(1, 1, 1);
    if (count < 20) return Color(0, 1, 0);
    if (count < 40) return Color(1, 1, 0);
    return Color(1, 0.5f, 0.5f);
}

void NexusFlagItem::renderItemAlpha(const Point &pos, F32 alpha)
{
    renderFlag(isMounted() ? pos + MountedDrawOffset : pos, getColor(), nullptr, alpha);
    // A loose item shows no number, however many flags it stands for.
    if (!isMounted() || mFlagCount == 0) return;
    glColor(getCountColor(mFlagCount), alpha);
    const Point at = pos + CountTextOffset;
    drawStringf(at.x, at.y, CountTextSize, "%u", mFlagCount);
}

} // namespace Vyn
