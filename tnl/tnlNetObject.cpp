/*
 * Keeps the list of changed objects, routes object calls, and supplies the minimal defaults that
 * replicated classes override. markDirty links an object into an intrusive, process-wide list;
 * collectDirtyObjects drains that list, moving each mask into the object's ghost records;
 * clearDirty withdraws bits from both places. The mask doubles as the test for list membership, so
 * linking and unlinking have to change it in the same step.
 */
#include "tnl/tnlNetObject.h"

#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetEvent.h"

namespace TNL
{

NetObject::NetObject() = default;

NetObject::~NetObject()
{
    // Detaching unlinks the record from this object, so the head moves on.
    while (mFirstObjectRef)
        mFirstObjectRef->connection->detachGhost(mFirstObjectRef);
    GhostConnection::releaseScopeId(mScopeId);
    // The list holds raw pointers, so an object destroyed while dirty has to unlink itself.
    leaveDirtyList();
}

bool NetObject::onGhostAdded(GhostConnection *)
{
    return true;
}

void NetObject::onGhostAddedBeforeUpdate(GhostConnection *) {}

void NetObject::onGhostRemoved() {}

void NetObject::onGhostDelivered(GhostConnection *) {}

F32 NetObject::updatePriority(NetObject *, U32, U32 updateSkips)
{
    return F32(updateSkips) * PriorityPerSkippedPacket;
}

U32 NetObject::writeUpdate(GhostConnection *, U32, BitStream *)
{
    return 0;
}

void NetObject::readUpdate(GhostConnection *, BitStream *) {}

void NetObject::scopeQuery(GhostConnection *connection)
{
    connection->markInScope(this);
}

// ---- dirty state -------------------------------------------------------------

void NetObject::markDirty(U32 updateBits)
{
    if (updateBits == 0) return;
    // Marking 0x1 and then 0x4 links the object once and leaves the mask at 0x5.
    if (mDirtyMask == 0)
    {
        mPrevDirtyList = nullptr;
        mNextDirtyList = sDirtyList;
        if (sDirtyList) sDirtyList->mPrevDirtyList = this;
        sDirtyList = this;
    }
    mDirtyMask |= updateBits;
}

void NetObject::leaveDirtyList()
{
    if (mDirtyMask == 0) return;
    if (mPrevDirtyList)
        mPrevDirtyList->mNextDirtyList = mNextDirtyList;
    else
        sDirtyList = mNextDirtyList;
    if (mNextDirtyList) mNextDirtyList->mPrevDirtyList = mPrevDirtyList;
    mPrevDirtyList = nullptr;
    mNextDirtyList = nullptr;
    mDirtyMask = 0;
}

void NetObject::clearDirty(U32 updateBits)
{
    // With mask 0x6, clearing 0x2 leaves 0x4 and the object stays listed; clearing 0x7 leaves
    // nothing, so it unlinks.
    if ((mDirtyMask & ~updateBits) == 0)
        leaveDirtyList();
    else
        mDirtyMask &= ~updateBits;
    // Bits handed over by an earlier collectDirtyObjects sit in the records even when the object
    // itself is clean, so this runs in either case.
    for (GhostRecord *record = mFirstObjectRef; record; record = record->nextObjectRef)
        record->connection->clearUpdateBits(record, updateBits);
}

void NetObject::collectDirtyObjects()
{
    while (sDirtyList)
    {
        NetObject *object = sDirtyList;
        // Copied first because leaveDirtyList zeroes the mask; unlinking also advances the head,
        // which ends the loop.
        U32 bits = object->mDirtyMask;
        object->leaveDirtyList();
        for (GhostRecord *record = object->mFirstObjectRef; record; record = record->nextObjectRef)
            record->connection->addUpdateBits(record, bits);
    }
}

// ---- object calls --------------------------------------------------------------

void NetObject::postRpc(NetEvent *event)
{
    RefPtr<NetEvent> hold = event;

    if (isGhost())
    {
        // A ghost whose connection has let it go drops the call.
        if (mOwningConnection) mOwningConnection->postEvent(event);
        return;
    }
    if (sRpcTargetConnection)
    {
        sRpcTargetConnection->postEvent(event);
        return;
    }
    for (GhostRecord *record = mFirstObjectRef; record; record = record->nextObjectRef)
        if (!(record->flags & GhostRecord::NotAvailable)) record->connection->postEvent(event);
}

} // namespace TNL
