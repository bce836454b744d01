/*
 * Provides a connection and events that record their own traffic, so tests can compare what was
 * posted with what arrived. A tracked event's process files its id in the receiving connection's
 * list for its guarantee, and onDelivered notes the outcome on the sending one. Two connections
 * can also be driven without a network: handshake joins them first, then writeDataPacket on one
 * end produces a packet that readDataPacket feeds to the other.
 */
#include "EventTestConnection.h"

#include <algorithm>

namespace EventTest
{

TNL_IMPLEMENT_NETCONNECTION(EventTestConnection, true);

// The last argument is the class version. Here the versions are 0, 1 and 3, so there is a gap at
// 2.
TNL_IMPLEMENT_NETEVENT(OrderedNote, NetClassGroupGameMask, 0)
TNL_IMPLEMENT_NETEVENT(UnorderedNote, NetClassGroupGameMask, 0)
TNL_IMPLEMENT_NETEVENT(UnguaranteedNote, NetClassGroupGameMask, 0)
TNL_IMPLEMENT_NETEVENT(ToClientNote, NetClassGroupGameMask, 0)
TNL_IMPLEMENT_NETEVENT(VersionOneA, NetClassGroupGameMask, 1)
TNL_IMPLEMENT_NETEVENT(VersionOneB, NetClassGroupGameMask, 1)
TNL_IMPLEMENT_NETEVENT(VersionThreeNote, NetClassGroupGameMask, 3)
TNL_IMPLEMENT_NETEVENT(VersionThreeUnordered, NetClassGroupGameMask, 3)
TNL_IMPLEMENT_NETEVENT(BlobEvent, NetClassGroupGameMask, 0)

namespace
{
constexpr U32 WordBits = 32;
constexpr U32 PrefixFill = 0x5A5A5A5A;
constexpr U32 PatternPeriod = 251;
} // namespace

// ---- the connection ----------------------------------------------------------

void EventTestConnection::writePacket(BitStream *stream, PacketNotify *notify)
{
    // Writes prefixBits of filler in steps of at most 32 bits: 70 becomes 32, 32 and 6. Both ends
    // need the same prefixBits, because readPacket skips its own count and would otherwise start
    // the events at the wrong bit.
    for (U32 left = prefixBits; left; left -= std::min(left, WordBits))
        stream->writeInt(PrefixFill, U8(std::min(left, WordBits)));
    EventConnection::writePacket(stream, notify);
    mAckPending = false;
}

void EventTestConnection::readPacket(BitStream *stream)
{
    for (U32 left = prefixBits; left; left -= std::min(left, WordBits))
        stream->readInt(U8(std::min(left, WordBits)));
    EventConnection::readPacket(stream);
    // A packet that was read calls for one in return, even from an end with no events to send.
    // Otherwise a purely receiving end could stay silent and leave the sender without
    // acknowledgements. The next writePacket clears the flag.
    mAckPending = true;
}

bool EventTestConnection::hasDataToSend()
{
    return EventConnection::hasDataToSend() || mAckPending;
}

NetEvent *EventTestConnection::s2rTNLSendDataParts_newEvent(U8 partKind, RefPtr<ByteBuffer> part)
{
    // Only the size is noted; the base class still builds the event from the unchanged part.
    partSizes.push_back(part->getBufferSize());
    return EventConnection::s2rTNLSendDataParts_newEvent(partKind, part);
}

Packet EventTestConnection::writeDataPacket(U32 packetBytes)
{
    PacketStream stream(packetBytes);
    stream.setStringTable(getStringTable());
    writePacket(&stream, appendPacketNotify());
    Packet packet;
    // The exact bit length is kept beside the bytes, which are rounded up: 13 bits fill 2 bytes.
    packet.bits = stream.getBitPosition();
    packet.bytes.assign(stream.getBuffer(), stream.getBuffer() + stream.getBytePosition());
    return packet;
}

std::string EventTestConnection::readDataPacket(const Packet &packet)
{
    std::vector<U8> bytes = packet.bytes;
    // The extra byte gives the stream a real buffer even for an empty packet. It can't be read as
    // data, because the read limit below is still packet.bits.
    bytes.push_back(0); // never empty
    BitStream stream(bytes.data(), U32(bytes.size()));
    stream.setMaxBitSizes(packet.bits, 0);
    stream.setStringTable(getStringTable());
    // Clearing before and after the read ties the returned text to this packet alone. An empty
    // result means that it was read without an error.
    clearErrorText();
    readPacket(&stream);
    // A more specific message set during the read is kept; the general one only fills in when the
    // stream failed silently.
    if (!stream.isValid() && !getErrorText()[0]) setErrorText("Invalid Packet -- broken bstream");
    std::string error = getErrorText();
    clearErrorText();
    return error;
}

U32 EventTestConnection::queuedOrderedCount() const
{
    U32 count = 0;
    for (EventNote *note = mSendEventQueue.head; note; note = note->next)
        count++;
    return count;
}

U32 EventTestConnection::queuedUnorderedCount() const
{
    U32 count = 0;
    for (EventNote *note = mUnorderedSendEventQueue.head; note; note = note->next)
        count++;
    return count;
}

// ---- tracked events ---------------------------------------------------------------

void TrackedEvent::pack(EventConnection *, BitStream *stream)
{
    stream->writeInt(id, WordBits);
    // The size is in bytes and comes before the data, so unpack knows how much to read. Three
    // bytes of padding make 32 + 32 + 24 = 88 bits.
    stream->writeInt(U32(padding.size()), WordBits);
    if (!padding.empty()) stream->writeBits(U32(padding.size()) * 8, padding.data());
}

void TrackedEvent::unpack(EventConnection *, BitStream *stream)
{
    id = stream->readInt(WordBits);
    U32 size = stream->readInt(WordBits);
    // More than the stream holds is a read past its end.
    if (size > stream->getMaxReadBitPosition() / 8)
    {
        // By now id has been overwritten, while padding keeps its former contents.
        stream->setError();
        return;
    }
    padding.resize(size);
    if (size) stream->readBits(size * 8, padding.data());
}

void TrackedEvent::process(EventConnection *connection)
{
    auto *receiver = dynamic_cast<EventTestConnection *>(connection);
    if (!receiver) return;
    // The event's own guarantee type picks the list, so one process serves the different note
    // classes.
    switch (getGuaranteeType())
    {
    case OrderedGuaranteed:
        receiver->ordered.push_back(id);
        break;
    case UnorderedGuaranteed:
        receiver->unordered.push_back(id);
        break;
    default:
        receiver->unguaranteed.push_back(id);
        break;
    }
}

void TrackedEvent::onDelivered(EventConnection *connection, bool delivered)
{
    if (auto *sender = dynamic_cast<EventTestConnection *>(connection))
        sender->deliveries.push_back({id, delivered});
}

void BlobEvent::pack(EventConnection *, BitStream *stream)
{
    stream->writeInt(U32(bytes.size()), WordBits);
    if (!bytes.empty()) stream->writeBits(U32(bytes.size()) * 8, bytes.data());
}

void BlobEvent::unpack(EventConnection *, BitStream *stream)
{
    U32 size = stream->readInt(WordBits);
    // Both limits are checked before the resize, so a bad size can't cause a huge allocation.
    if (size > MaxBlobBytes || size > stream->getMaxReadBitPosition() / 8)
    {
        stream->setError();
        return;
    }
    bytes.resize(size);
    if (size) stream->readBits(size * 8, bytes.data());
}

void BlobEvent::process(EventConnection *connection)
{
    if (auto *receiver = dynamic_cast<EventTestConnection *>(connection)) receiver->blobs.push_back(bytes);
}

// ---- helpers ------------------------------------------------------------------------

std::vector<U8> patternBytes(U32 length)
{
    std::vector<U8> bytes(length);
    // Values run from 0 to 250 and repeat. As 251 shares no factor with powers of two, blocks of
    // such sizes start differently: byte 256 holds 5, not 0, so misplaced blocks show in a
    // comparison.
    for (U32 i = 0; i < length; i++)
        bytes[i] = U8(i % PatternPeriod);
    return bytes;
}

// Passes the connect request and the accept directly between the two objects. If either is refused
// it returns false before the loop, so neither end is marked connected; the reason code is not
// passed on.
bool handshake(EventTestConnection &client, EventTestConnection &server)
{
    client.getConnectionParameters().isInitiator = true;
    PacketStream request;
    client.writeConnectRequest(&request);
    BitStream requestIn(request.getBuffer(), request.getBytePosition());
    NetConnection::ReasonCode reason = NetConnection::CodeError;
    if (!server.readConnectRequest(&requestIn, reason)) return false;

    PacketStream accept;
    server.writeConnectAccept(&accept);
    BitStream acceptIn(accept.getBuffer(), accept.getBytePosition());
    if (!client.readConnectAccept(&acceptIn, reason)) return false;

    for (EventTestConnection *end : {&client, &server})
    {
        // The state is set before onConnectionEstablished, so that call already sees a connected
        // end.
        end->setConnectionState(NetConnection::Connected);
        end->onConnectionEstablished();
    }
    return true;
}

} // namespace EventTest
