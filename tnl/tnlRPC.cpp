/*
 * Carries one method call across a connection. The sender's pack writes the arguments held behind
 * mFunctor, the receiver's unpack fills its own event from the stream, and process then runs the
 * handler. The object variant puts a flag and a ghost index ahead of the arguments and turns the
 * index back into an object on arrival. The concrete event's constructor sets mFunctor, which has
 * to be in place before any of these steps.
 */
#include "tnl/tnlRPC.h"

#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetObject.h"

namespace TNL
{

RPCEvent::RPCEvent(GuaranteeType guaranteeType, EventDirection direction) : NetEvent(guaranteeType, direction)
{
}

void RPCEvent::pack(EventConnection *, BitStream *stream)
{
    mFunctor->write(stream);
}

void RPCEvent::unpack(EventConnection *, BitStream *stream)
{
    mFunctor->read(stream);
}

void RPCEvent::process(EventConnection *connection)
{
    if (matchesOwnerClass(connection)) mFunctor->dispatch(connection);
}

std::string RPCEvent::describeArguments() const
{
    std::string text;
    if (mFunctor) mFunctor->describe(text);
    return text;
}

// ---- calls on objects ------------------------------------------------------

NetObjectRPCEvent::NetObjectRPCEvent(NetObject *target, GuaranteeType guaranteeType,
                                     ObjectCallDirection direction)
    : RPCEvent(guaranteeType, DirAny), mDestObject(target), mObjectCallDirection(direction)
{
}

void NetObjectRPCEvent::pack(EventConnection *connection, BitStream *stream)
{
    GhostConnection *ghostConnection = dynamic_cast<GhostConnection *>(connection);
    S32 index = ghostConnection ? ghostConnection->getGhostIndex(mDestObject) : -1;
    // An object without a ghost index here costs a single false bit; returning keeps -1 from being
    // cast and sent as an index.
    if (!stream->writeFlag(index != -1)) return;
    stream->writeInt(U32(index), GhostConnection::GhostIdBitSize);
    RPCEvent::pack(connection, stream);
}

void NetObjectRPCEvent::unpack(EventConnection *connection, BitStream *stream)
{
    GhostConnection *ghostConnection = dynamic_cast<GhostConnection *>(connection);
    bool roleFits = ghostConnection &&
                    ((mObjectCallDirection == ObjectCallToGhosts && ghostConnection->receivesGhosts()) ||
                     (mObjectCallDirection == ObjectCallToServer && ghostConnection->sendsGhosts()));
    if (!roleFits)
    {
        NetConnection::setErrorText("Invalid Packet.");
        return;
    }
    if (!stream->readFlag()) return;

    S32 index = S32(stream->readInt(GhostConnection::GhostIdBitSize));
    // The arguments are read before the target is looked up, so they leave the stream even when
    // the index resolves to null.
    RPCEvent::unpack(connection, stream);
    if (mObjectCallDirection == ObjectCallToGhosts)
        mDestObject = ghostConnection->ghostAt(index);
    else
        mDestObject = ghostConnection->objectAtGhostIndex(index);
}

void NetObjectRPCEvent::process(EventConnection *connection)
{
    NetObject *target = mDestObject;
    GhostConnection *ghostConnection = dynamic_cast<GhostConnection *>(connection);
    // The target is null after a false flag as well as after an index that resolved to nothing.
    if (!target || !ghostConnection || !matchesOwnerClass(target)) return;
    // Set only around the dispatch: a handler that needs the connection later must keep it itself.
    NetObject::sCurrentRpcConnection = ghostConnection;
    mFunctor->dispatch(target);
    NetObject::sCurrentRpcConnection = nullptr;
}

} // namespace TNL
