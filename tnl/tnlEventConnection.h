// A connection that carries events and remote procedure calls in the event
// section of its data packets.
//
// Posted events wait in two send queues (ordered; unordered and
// unguaranteed). Every data packet carries as many as fit, and its notify
// record remembers which. When the packet layer settles a packet, the
// guaranteed events of a lost one go back to their queue and the others
// learn their outcome. Ordered events carry a 7-bit sequence number and run
// on the peer strictly in posting order; at most OrderedWindowSize of them
// are in flight. Events too large for a packet (SentInParts) are packed at
// once and travel as 512-byte parts through s2rTNLSendDataParts.
//
// Event section of a data packet (bits):
//   [32 marker 0xF00DBAAD, with event-size debugging]
//   unordered: { 1 | [16 end position] | class id | fields }*  0
//   ordered:   { 1 | 1 (next in sequence) or 0 + 7 sequence bits
//                  | [16 end position] | class id | fields }*  0
// The class id takes ceilLog2(agreed event class count) bits.
//
// The handshake agrees on the number of event classes of the connection's
// class group that both sides know (classes sort by version, so an older
// peer knows a prefix of a newer one's); no event of a class beyond that
// count is ever posted or written.
//
// Ownership: the queues and lists hold one reference per event. Main thread
// only.
#pragma once

#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlDataChunker.h"
#include "tnl/tnlMath.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetEvent.h"
#include "tnl/tnlNetObject.h" // completes the target type tnlRPC.h reads
#include "tnl/tnlObject.h"
#include "tnl/tnlRPC.h"
#include "tnl/tnlTypes.h"

#include <vector>

namespace TNL
{

class EventConnection : public NetConnection
{
  public:
    // Ordered events beyond the last one known delivered that may be in
    // flight; keeps the 7-bit sequence unambiguous.
    static constexpr S32 OrderedWindowSize = 126;
    static constexpr U32 SequenceBitCount = 7;
    static constexpr S32 SequenceSpan = 1 << SequenceBitCount;
    // Large events travel in parts of this many bytes (the last one shorter).
    static constexpr U32 PartBytes = 512;
    // A large event of this many bytes or more is discarded by the receiver.
    static constexpr U32 MaxPartsBufferBytes = 4 * 1024 * 1024;
    // Part kinds of s2rTNLSendDataParts.
    enum PartKind : U8
    {
        MorePartsFollow = 0,
        LastPart = 1,
    };

    EventConnection();
    // Settles every unsettled packet as lost, then releases every queued,
    // waiting and in-flight event (without onDelivered) and the parts buffer.
    ~EventConnection() override;

    // Queues the event and calls NetEvent::onPosted; the queue takes a
    // reference. Refused (false; no reference kept, nothing called) while
    // Connected when the event's class is not in this connection's group or
    // its id there is not below the agreed event class count. One posted
    // before the agreement that the peer turns out not to know is dropped
    // when it would be written (onDelivered false). A SentInParts event is packed at
    // once and posted as parts; it is refused whenever its class id is not
    // below the agreed count, as the id could not be written. A refused
    // event is left to the caller.
    bool postEvent(NetEvent *event);

    // Every call sender asks this first; a false answer drops the call.
    virtual bool isRpcSendAllowed();

    // Event classes of the group that both peers know; 0 until agreed.
    U32 getEventClassCount() const { return mEventClassCount; }
    // Bits of a class id on the wire.
    U8 getEventClassBitSize() const { return U8(ceilLog2(mEventClassCount)); }

    // One event as the writers put it (size field with event-size debugging,
    // class id, fields). Null after setting the connection error text: an
    // id not below the agreed count, a class that cannot be made, a
    // direction this side may not receive, fields that ran past the end of
    // the stream or an error text set while unpacking.
    RefPtr<NetEvent> readEvent(BitStream *stream);
    // Runs the event on this connection, only while Connected; first
    // onProcessEvent sees it.
    void processEvent(NetEvent *event);
    // A received event, its fields read, is about to run. Nothing in the base.
    virtual void onProcessEvent(NetEvent *event) {}

    // ---- handshake: the event class count ----
    void writeConnectRequest(BitStream *stream) override;
    // Takes the peer's count when it is lower and ends at a change of class
    // version; refuses with CodeWrongClassCount otherwise.
    bool readConnectRequest(BitStream *stream, ReasonCode &reason) override;
    void writeConnectAccept(BitStream *stream) override;
    // Refuses (with a LogConnection line) a count above this side's or one
    // that does not end at a change of class version.
    bool readConnectAccept(BitStream *stream, ReasonCode &reason) override;

    // ---- the event section; subclasses chain their sections after it ----
    // A subclass's notify records derive from EventPacketNotify.
    void readPacket(BitStream *stream) override;
    void writePacket(BitStream *stream, PacketNotify *notify) override;
    void packetReceived(PacketNotify *notify) override;
    void packetDropped(PacketNotify *notify) override;
    PacketNotify *newPacketNotify() override;
    // True when either send queue holds an event.
    bool hasDataToSend() override;

    // Sends one part of a large event; ordered, either direction, every
    // class group.
    TNL_DECLARE_RPC(s2rTNLSendDataParts, (U8 partKind, RefPtr<ByteBuffer> part));

  protected:
    // One queued event. Sequence -1 for unordered events.
    struct EventNote
    {
        RefPtr<NetEvent> event;
        S32 sequence = -1;
        EventNote *next = nullptr;
    };

    struct EventQueue
    {
        EventNote *head = nullptr;
        EventNote *tail = nullptr;
    };

    // The events written into one packet: unordered first, then ordered.
    struct EventPacketNotify : PacketNotify
    {
        EventNote *eventList = nullptr;
    };

    static ClassChunker<EventNote> &notePool();
    static EventNote *newNote(NetEvent *event, S32 sequence);
    static void freeNote(EventNote *note);
    static void appendNote(EventQueue &queue, EventNote *note);
    static void releaseList(EventNote *&head);
    static void releaseQueue(EventQueue &queue);

    EventQueue mSendEventQueue;            // ordered, in sequence order
    EventQueue mUnorderedSendEventQueue;   // unguaranteed and unordered guaranteed
    EventNote *mWaitSeqEvents = nullptr;   // received ordered events waiting for earlier ones
    EventNote *mNotifyEventList = nullptr; // acknowledged ordered events waiting for earlier ones
    S32 mNextSendEventSeq = 0;
    S32 mNextRecvEventSeq = 0;
    S32 mLastAckedEventSeq = -1;
    U32 mEventClassCount = 0;
    std::vector<U8> mPartsBuffer; // parts of a large event received so far

  private:
    // Where writing one packet stands.
    struct PacketWrite
    {
        EventPacketNotify *notify;
        EventNote **listTail; // end of the notify record's event list
        bool hasContent;      // an event that overflows may wait for the next packet
    };

    static EventNote *popFront(EventQueue &queue);
    bool isDebuggingSizes() const { return getConnectionParameters().debugObjectSizes; }
    U32 ownEventClassCount() const;
    bool isVersionBorder(U32 count) const;
    // The class is in this connection's group and within the agreed count.
    bool knowsClass(NetEvent *event) const;
    bool isDirectionAllowed(const NetEvent *event) const;
    void logSequence(const char *what, S32 sequence) const;

    void postInParts(NetEvent *event);
    // Size field (when debugging sizes), class id and fields.
    void packEvent(BitStream *stream, NetEvent *event);

    // Each writer stops at the size limit or at the first event that does not
    // fit, and appends what it wrote to the packet's list.
    void writeUnorderedEvents(BitStream *stream, PacketWrite &packet);
    void writeOrderedEvents(BitStream *stream, PacketWrite &packet);
    static bool isPacketFull(const BitStream *stream);
    // True when the item just written ran past what a packet may hold; the
    // item's string notes are then forgotten and the error flag cleared.
    bool itemOverflowed(BitStream *stream, EventPacketNotify *notify,
                        ConnectionStringTable::StringNote *savedStrings);
    static void addToPacket(PacketWrite &packet, EventNote *note);
    // An event that can never be sent: onDelivered(false), then released.
    void discardEvent(EventNote *note);
    // Takes the first ordered note off the queue and out of the sequence.
    EventNote *unsequenceFirstOrdered();

    bool readOrderedSequence(BitStream *stream, S32 &previous, S32 &sequence);
    bool queueReceivedOrdered(S32 sequence, NetEvent *event);
    void processWaitingOrdered();
};

} // namespace TNL
