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
}

void NetObject::onGhostRemoved() {}

void NetObject::postRpc(NetEvent *event)
{
    RefPtr<NetEvent> hold = event;

    if (isGhost())
    {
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
