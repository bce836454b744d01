// Events: the messages an event connection writes into its data packets. The
// peer recreates each one from its network class id, reads its fields and
// runs it. Nearly every event is a remote procedure call (tnlRPC.h).
//
// Ownership: events are reference counted. The poster creates one, each queue
// that takes it holds a reference, and the last release deletes it. Main
// thread only.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class BitStream;
class EventConnection;

class NetEvent : public Object
{
  public:
    // Which connections may receive the event. The receiving side rejects
    // an event of direction DirUnset always, DirServerToClient on a
    // connection to a client and DirClientToServer on a connection to a
    // server.
    enum EventDirection : S32
    {
        DirUnset = 0,
        DirAny = 1,
        DirServerToClient = 2,
        DirClientToServer = 3,
    };

    // How the event connection delivers the event.
    enum GuaranteeType : S32
    {
        OrderedGuaranteed = 0,   // resent until acknowledged; processed in posting order
        UnorderedGuaranteed = 1, // resent until acknowledged; processed on arrival
        Unguaranteed = 2,        // sent at most once; onDelivered tells the outcome
        SentInParts = 3,         // packed at once and sent as ordered parts; for large events
    };

    NetEvent(GuaranteeType guaranteeType, EventDirection direction);

    // Writes the event's fields; unpack reads them back on the peer. A read
    // past the end of the stream leaves its error flag set; malformed fields
    // set the connection error text instead (NetConnection::setErrorText).
    virtual void pack(EventConnection *connection, BitStream *stream) = 0;
    virtual void unpack(EventConnection *connection, BitStream *stream) = 0;

    // Acts on the received event.
    virtual void process(EventConnection *connection) = 0;

    // Sending side notifications: queued on a connection, written into a
    // packet, and the outcome of that packet (true: acknowledged; false: an
    // unguaranteed event's packet was lost).
    virtual void onPosted(EventConnection *connection);
    virtual void onSent(EventConnection *connection);
    virtual void onDelivered(EventConnection *connection, bool delivered);

    // The class name from the event's class record, for log lines.
    virtual const char *getDebugName();

    EventDirection getEventDirection() const { return mEventDirection; }
    GuaranteeType getGuaranteeType() const { return mGuaranteeType; }

  private:
    EventDirection mEventDirection;
    GuaranteeType mGuaranteeType;
};

} // namespace TNL
