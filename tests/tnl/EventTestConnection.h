// An event connection for the event tests, its test events, and the means to
// drive its packet hooks by hand: write one data packet from its queues,
// read one on the peer, settle the oldest as delivered or lost.
#pragma once

#include "NetTestConnection.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetEvent.h"

#include <string>
#include <utility>
#include <vector>

namespace EventTest
{

using namespace TNL;

// A written data packet: its bytes and how many bits of them count.
struct Packet
{
    std::vector<U8> bytes;
    U32 bits = 0;
};

// The size of a packet at the fastest fixed rate (65 bytes).
constexpr U32 FastestPacketBytes = NetTest::FastestPeriodMs * NetTest::FastestBandwidth / 1000;

class EventTestConnection : public EventConnection
{
    TNL_DECLARE_CLASS(EventTestConnection);

  public:
    // The outcome of one event this side sent, as onDelivered told it.
    struct Delivery
    {
        U32 id;
        bool delivered;
        bool operator==(const Delivery &) const = default;
    };

    U32 getNetClassGroup() const override { return NetClassGroupGame; }

    // Data first, as a game connection writes its moves before the events.
    void writePacket(BitStream *stream, PacketNotify *notify) override;
    void readPacket(BitStream *stream) override;
    // Also true while received packets wait for their acknowledgement: a
    // one-way stream at a fixed rate would otherwise leave them unanswered
    // until the next ping.
    bool hasDataToSend() override;

    // The sizes of the parts this side sent, in order.
    NetEvent *s2rTNLSendDataParts_newEvent(U8 partKind, RefPtr<ByteBuffer> part) override;

    // ---- driving the hooks without sockets ----
    // Writes one data packet of at most packetBytes (the size limit; items
    // may run past it up to what a packet holds) and keeps its record.
    Packet writeDataPacket(U32 packetBytes = FastestPacketBytes);
    // Reads a packet as the packet layer would (string table attached, a
    // broken stream reported); the error text it left, empty when none.
    std::string readDataPacket(const Packet &packet);
    // Settles the oldest packet written.
    void settle(bool delivered) { settleOldestPacket(delivered); }

    // Both ends agree on count event classes, as a handshake would.
    void agreeOnEventClasses(U32 count) { mEventClassCount = count; }
    U32 waitingPartsBytes() const { return U32(mPartsBuffer.size()); }
    S32 nextSendSequence() const { return mNextSendEventSeq; }
    U32 queuedOrderedCount() const;
    U32 queuedUnorderedCount() const;

    // Bits written before the event section, and read back on the peer.
    U32 prefixBits = 0;

    // Received, in processing order: ids of tracked events by kind, blobs.
    std::vector<U32> ordered;
    std::vector<U32> unordered;
    std::vector<U32> unguaranteed;
    std::vector<std::vector<U8>> blobs;
    // Sent: outcomes in the order they were told, and part sizes.
    std::vector<Delivery> deliveries;
    std::vector<U32> partSizes;

  private:
    bool mAckPending = false;
};

// An event that carries a 32-bit id; on arrival it adds the id to the
// receiving connection's list of its kind, and on the sending side it notes
// its outcome.
class TrackedEvent : public NetEvent
{
  public:
    TrackedEvent(GuaranteeType guarantee, EventDirection direction) : NetEvent(guarantee, direction) {}

    void pack(EventConnection *connection, BitStream *stream) override;
    void unpack(EventConnection *connection, BitStream *stream) override;
    void process(EventConnection *connection) override;
    void onDelivered(EventConnection *connection, bool delivered) override;

    U32 id = 0;
    // Bytes of padding after the id, to make events of a chosen size.
    std::vector<U8> padding;
};

// Tracked events of each kind, all of the game group.
#define EVENT_TEST_TRACKED(className, guarantee, direction)                                                  \
    class className : public TrackedEvent                                                                    \
    {                                                                                                        \
        TNL_DECLARE_CLASS(className);                                                                        \
        className() : TrackedEvent(NetEvent::guarantee, NetEvent::direction) {}                              \
    }

EVENT_TEST_TRACKED(OrderedNote, OrderedGuaranteed, DirAny);
EVENT_TEST_TRACKED(UnorderedNote, UnorderedGuaranteed, DirAny);
EVENT_TEST_TRACKED(UnguaranteedNote, Unguaranteed, DirAny);
EVENT_TEST_TRACKED(ToClientNote, OrderedGuaranteed, DirServerToClient);
// Newer classes (versions 1 and 3), which an older peer does not know.
EVENT_TEST_TRACKED(VersionOneA, OrderedGuaranteed, DirAny);
EVENT_TEST_TRACKED(VersionOneB, OrderedGuaranteed, DirAny);
EVENT_TEST_TRACKED(VersionThreeNote, OrderedGuaranteed, DirAny);
EVENT_TEST_TRACKED(VersionThreeUnordered, UnorderedGuaranteed, DirAny);

// A large event: a 32-bit length, then that many bytes.
class BlobEvent : public NetEvent
{
    TNL_DECLARE_CLASS(BlobEvent);

  public:
    // Longer blobs are malformed input.
    static constexpr U32 MaxBlobBytes = 1 << 20;

    BlobEvent() : NetEvent(SentInParts, DirAny) {}
    void pack(EventConnection *connection, BitStream *stream) override;
    void unpack(EventConnection *connection, BitStream *stream) override;
    void process(EventConnection *connection) override;

    std::vector<U8> bytes;
};

// A new tracked event of class T with the id and padding bytes.
template <class T> RefPtr<T> tracked(U32 id, U32 paddingBytes = 0)
{
    RefPtr<T> event = new T;
    event->id = id;
    event->padding.assign(paddingBytes, U8(id));
    return event;
}

// Bytes 0, 1, 2, ... of the given length, wrapping at 251 so that a part
// boundary never lines up with the pattern.
std::vector<U8> patternBytes(U32 length);

// Connects the two ends as the handshake would, through their connect
// request and accept hooks: client initiates, both end up Connected. False
// when either side refused.
bool handshake(EventTestConnection &client, EventTestConnection &server);

} // namespace EventTest
