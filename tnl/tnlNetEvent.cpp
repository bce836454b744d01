/*
 * Stores an event's direction and guarantee, and supplies empty notification hooks so that
 * subclasses override only those they need.
 */
#include "tnl/tnlNetEvent.h"

#include "tnl/tnlNetBase.h"

namespace TNL
{

NetEvent::NetEvent(GuaranteeType guaranteeType, EventDirection direction)
    : mEventDirection(direction), mGuaranteeType(guaranteeType)
{
}

void NetEvent::onPosted(EventConnection *) {}

void NetEvent::onSent(EventConnection *) {}

void NetEvent::onDelivered(EventConnection *, bool) {}

const char *NetEvent::getDebugName()
{
    // Without a class record the fixed text is returned instead of dereferencing null.
    NetClassRep *rep = getNetClassRep();
    return rep ? rep->getClassName() : "unregistered event";
}

} // namespace TNL
