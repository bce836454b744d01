/*
 * Carries events over a connection: ordered ones by sequence number, unordered ones without, and
 * those sent in parts as a run of ordered RPCs. postEvent queues a note, writePacket moves notes
 * onto the packet's notify record, and packetReceived or packetDropped settles them by reporting
 * the outcome or queueing the event again. On the other end, readPacket processes unordered events
 * as they are read and holds ordered ones in mWaitSeqEvents until their number is next. The class
 * count agreed in the handshake limits which events may be written or read, so it must be set
 * before packets flow.
 */
#include "tnl/tnlEventConnection.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"

#include <algorithm>
#include <cstring>

namespace TNL
{

namespace
{

constexpr U32 WordBitCount = 32;
// A packet whose writing reached this bit before the events counts as
// holding content already, so an event that overflows it may wait for the
// next packet instead of being dropped.
constexpr U32 ContentStartBits = 128;
// An item ending at or past this bit fits no packet (560 bytes).
constexpr U32 MaxPacketPayloadBits = 4480;
constexpr U32 SizeDebugMarker = 0xF00DBAAD;
constexpr U32 SizeDebugBitCount = 16;
// Sequence numbers the reader's previous number starts at: none follows it.
constexpr S32 NoPreviousSequence = -2;
// The masking in readOrderedSequence works only while SequenceSpan is a power of two.
constexpr S32 SequenceMask = EventConnection::SequenceSpan - 1;

const char *const BrokenStreamText = "Invalid Packet -- broken bstream";

// Inserts note into the list in sequence order, searching on from *cursor
// (the notes of one packet come in ascending order, so each search starts
// where the previous one ended). Returns true when note became the last.
template <class Note> bool insertBySequence(Note **&cursor, Note *note)
{
    while (*cursor && (*cursor)->sequence < note->sequence)
        cursor = &(*cursor)->next;
    note->next = *cursor;
    *cursor = note;
    // The cursor moves past the new note: after 5 goes between 3 and 7, a following 6 starts its
    // search at the link from 5 to 7.
    cursor = &note->next;
    return note->next == nullptr;
}

} // namespace

// Appends parts until the last one, then reads the event packed in them. The parts are ordered
// guaranteed, so plain appending restores the original bytes. A buffer that has reached
// MaxPartsBufferBytes takes no more parts, and the size test after the last part then discards the
// whole event.
TNL_IMPLEMENT_RPC(EventConnection, s2rTNLSendDataParts, (U8 partKind, RefPtr<ByteBuffer> part),
                  (partKind, part), NetClassGroupAllMask, OrderedGuaranteed, DirAny, 0)
{
    // An empty buffer is no buffer: a first part of no bytes changes nothing.
    if (!part.isNull() && mPartsBuffer.size() < MaxPartsBufferBytes)
        mPartsBuffer.insert(mPartsBuffer.end(), part->getBuffer(), part->getBuffer() + part->getBufferSize());
    if (partKind == MorePartsFollow) return;

    // Taken out first: the event read from it may itself be a part.
    std::vector<U8> whole;
    // The swap also leaves the member empty for the next event, whichever way this call ends.
    whole.swap(mPartsBuffer);
    if (partKind != LastPart || whole.empty() || whole.size() >= MaxPartsBufferBytes) return;
    BitStream stream(whole.data(), U32(whole.size()));
    // The part itself was processed only while Connected.
    if (RefPtr<NetEvent> event = readEvent(&stream))
    {
        onProcessEvent(event);
        event->process(this);
    }
}

// ---- notes and queues ------------------------------------------------------

ClassChunker<EventConnection::EventNote> &EventConnection::notePool()
{
    static ClassChunker<EventNote> pool(DefaultChunkSize);
    return pool;
}

// A sequence of -1 marks an unordered event; the settling code tells the two kinds apart by
// testing for 0 or above.
EventConnection::EventNote *EventConnection::newNote(NetEvent *event, S32 sequence)
{
    EventNote *note = notePool().alloc();
    note->event = event;
    note->sequence = sequence;
    note->next = nullptr;
    return note;
}

void EventConnection::freeNote(EventNote *note)
{
    notePool().free(note);
}

void EventConnection::appendNote(EventQueue &queue, EventNote *note)
{
    note->next = nullptr;
    if (queue.tail)
        queue.tail->next = note;
    else
        queue.head = note;
    queue.tail = note;
}

// Frees the notes without reporting an outcome to their events; callers that owe one must call
// onDelivered first.
void EventConnection::releaseList(EventNote *&head)
{
    while (head)
    {
        EventNote *next = head->next;
        freeNote(head);
        head = next;
    }
}

void EventConnection::releaseQueue(EventQueue &queue)
{
    releaseList(queue.head);
    queue.tail = nullptr;
}

// The queue must not be empty. The tail is cleared along with the last note, or appendNote would
// link the next one behind a note that has left the queue.
EventConnection::EventNote *EventConnection::popFront(EventQueue &queue)
{
    EventNote *note = queue.head;
    queue.head = note->next;
    if (!queue.head) queue.tail = nullptr;
    note->next = nullptr;
    return note;
}

// ---- construction and posting --------------------------------------------------

EventConnection::EventConnection() = default;

EventConnection::~EventConnection()
{
    // Settled here, while this class's records still count.
    dropAllPending();
    releaseList(mNotifyEventList);
    // Emptied after the packets are settled, because packetDropped can put guaranteed events back
    // into the send queues.
    releaseQueue(mSendEventQueue);
    releaseQueue(mUnorderedSendEventQueue);
    releaseList(mWaitSeqEvents);
}

bool EventConnection::isRpcSendAllowed()
{
    return true;
}

// Class ids count from 0, so with an agreed count of 40 the ids 40 and up are refused even if this
// side has them. A negative id becomes a huge unsigned number and fails the same test.
bool EventConnection::knowsClass(NetEvent *event) const
{
    NetClassRep *rep = event->getNetClassRep();
    U32 group = getNetClassGroup();
    return rep && rep->isInGroup(group) && U32(rep->getClassId(group)) < mEventClassCount;
}

bool EventConnection::postEvent(NetEvent *event)
{
    bool inParts = event->getGuaranteeType() == NetEvent::SentInParts;
    // Before the connection is up the class count is not agreed, so a queued event is accepted
    // unchecked and tested again when it is written. Events in parts are packed right here and
    // need the answer now. A refused event gets no onPosted call.
    if ((inParts || getConnectionState() == Connected) && !knowsClass(event)) return false;

    event->onPosted(this);
    if (inParts)
    {
        // No note refers to an event sent in parts, so this reference keeps it alive during
        // packing and lets go of it afterwards.
        RefPtr<NetEvent> hold = event;
        postInParts(event);
    }
    else if (event->getGuaranteeType() == NetEvent::OrderedGuaranteed)
        appendNote(mSendEventQueue, newNote(event, mNextSendEventSeq++));
    else
        appendNote(mUnorderedSendEventQueue, newNote(event, -1));
    return true;
}

// Packs the event at once, so changes made to it after posting do not reach the peer, and posts
// the bytes as ordered RPCs. An event of two full parts plus 10 bytes makes three parts, the third
// marked LastPart; one of exactly two full parts makes two, since the second already reaches
// byteCount.
void EventConnection::postInParts(NetEvent *event)
{
    BitStream packed; // owning; grows as needed
    packEvent(&packed, event);
    U32 byteCount = packed.getBytePosition();
    for (U32 start = 0; start < byteCount; start += PartBytes)
    {
        U32 size = std::min(PartBytes, byteCount - start);
        RefPtr<ByteBuffer> part = new ByteBuffer(size);
        std::memcpy(part->getBuffer(), packed.getBuffer() + start, size);
        s2rTNLSendDataParts(start + size < byteCount ? MorePartsFollow : LastPart, part);
    }
}

void EventConnection::packEvent(BitStream *stream, NetEvent *event)
{
    U32 start = stream->getBitPosition();
    // Leaves a gap for the size field, whose value is known only after packing. readEvent skips
    // the same number of bits, so both ends must agree on the debugging setting.
    if (isDebuggingSizes()) stream->setBitPosition(start + SizeDebugBitCount);
    stream->writeInt(U32(event->getNetClassRep()->getClassId(getNetClassGroup())), getEventClassBitSize());
    event->pack(this, stream);
    U32 end = stream->getBitPosition();
    if (isDebuggingSizes())
    {
        stream->setBitPosition(start);
        stream->writeInt(end, SizeDebugBitCount);
        // Back to the end of the event, or the next write would overwrite its fields.
        stream->setBitPosition(end);
    }
    if (isLogTypeEnabled(LogEventConnection))
        logTyped(LogEventConnection, "EventConnection %s: WroteEvent %s - %d bits",
                 getRemoteAddress().toString(), event->getDebugName(), S32(end - start));
}

void EventConnection::logSequence(const char *what, S32 sequence) const
{
    if (isLogTypeEnabled(LogEventConnection))
        logTyped(LogEventConnection, "EventConnection %s: %s %d", getRemoteAddress().toString(), what,
                 sequence);
}

// ---- handshake -------------------------------------------------------------------

bool EventConnection::isVersionBorder(U32 count) const
{
    return NetClassRep::isVersionBorderCount(getNetClassGroup(), NetClassTypeEvent, count);
}

U32 EventConnection::ownEventClassCount() const
{
    return NetClassRep::getNetClassCount(getNetClassGroup(), NetClassTypeEvent);
}

void EventConnection::writeConnectRequest(BitStream *stream)
{
    // The base class goes first in writing and reading alike, so the count sits at the same place
    // for both ends.
    NetConnection::writeConnectRequest(stream);
    stream->writeInt(ownEventClassCount(), WordBitCount);
}

bool EventConnection::readConnectRequest(BitStream *stream, ReasonCode &reason)
{
    if (!NetConnection::readConnectRequest(stream, reason)) return false;
    U32 peerCount = stream->readInt(WordBitCount);
    U32 ownCount = ownEventClassCount();
    // With 45 classes here, a peer with 50 is accepted and 45 is agreed; a peer with 40 is
    // accepted only if 40 is a version border. When the peer has more, it checks the border itself
    // in readConnectAccept.
    if (!stream->isValid() || (peerCount < ownCount && !isVersionBorder(peerCount)))
    {
        reason = CodeWrongClassCount;
        return false;
    }
    mEventClassCount = std::min(peerCount, ownCount);
    return true;
}

void EventConnection::writeConnectAccept(BitStream *stream)
{
    NetConnection::writeConnectAccept(stream);
    stream->writeInt(mEventClassCount, WordBitCount);
}

bool EventConnection::readConnectAccept(BitStream *stream, ReasonCode &reason)
{
    if (!NetConnection::readConnectAccept(stream, reason)) return false;
    U32 count = stream->readInt(WordBitCount);
    // The accepting side answers with the smaller of the two counts, so a number above our own
    // cannot be a valid answer.
    if (!stream->isValid() || count > ownEventClassCount())
    {
        logTyped(LogConnection,
                 "Connection to master failed due to a disagreement on the number of RPCs supported.");
        reason = CodeWrongClassCount;
        return false;
    }
    // A lower count must cut our class list at a version border; a cut elsewhere is refused.
    if (!isVersionBorder(count))
    {
        logTyped(LogConnection, "Connection to master failed due to incompatible versions.");
        reason = CodeWrongClassCount;
        return false;
    }
    mEventClassCount = count;
    return true;
}

// ---- writing the event section ------------------------------------------------------

PacketNotify *EventConnection::newPacketNotify()
{
    // writePacket and the settling methods cast the record to this type without a check, so no
    // other type may be returned.
    return new EventPacketNotify;
}

bool EventConnection::hasDataToSend()
{
    // Ordered events held back by the window count too, so true does not promise that the next
    // packet will carry one.
    return mSendEventQueue.head || mUnorderedSendEventQueue.head;
}

void EventConnection::writePacket(BitStream *stream, PacketNotify *notify)
{
    NetConnection::writePacket(stream, notify);
    PacketWrite packet{static_cast<EventPacketNotify *>(notify), nullptr, false};
    // Points at the link where the next note goes, so appending needs no walk through the list.
    packet.listTail = &packet.notify->eventList;
    packet.hasContent = stream->getBitPosition() >= ContentStartBits;
    if (isDebuggingSizes()) stream->writeInt(SizeDebugMarker, WordBitCount);

    // Unordered events come first, and a 0 flag closes each of the two sections; readPacket
    // depends on this order.
    writeUnorderedEvents(stream, packet);
    stream->writeFlag(false);
    writeOrderedEvents(stream, packet);
    stream->writeFlag(false);

    for (EventNote *note = packet.notify->eventList; note; note = note->next)
        note->event->onSent(this);
}

bool EventConnection::isPacketFull(const BitStream *stream)
{
    // Tested before an item starts; an item that starts in time and then runs over is caught by
    // itemOverflowed.
    return stream->getBitPosition() > stream->getMaxReadBitPosition();
}

void EventConnection::writeUnorderedEvents(BitStream *stream, PacketWrite &packet)
{
    while (mUnorderedSendEventQueue.head && !isPacketFull(stream))
    {
        EventNote *note = mUnorderedSendEventQueue.head;
        // An event posted before the handshake may turn out to have a class outside the agreed
        // count.
        if (!knowsClass(note->event))
        {
            discardEvent(popFront(mUnorderedSendEventQueue));
            continue;
        }
        U32 itemStart = stream->getBitPosition();
        // The last string note before this item, so that an overflow can release just the notes
        // the item adds.
        ConnectionStringTable::StringNote *savedStrings = packet.notify->stringList.last;
        stream->writeFlag(true);
        packEvent(stream, note->event);
        if (itemOverflowed(stream, packet.notify, savedStrings))
        {
            // An event that overflows a packet without other content would block the queue
            // forever, so it is given up. Otherwise it stays at the front for the next packet.
            if (!packet.hasContent) discardEvent(popFront(mUnorderedSendEventQueue));
            // Also takes back the 1 flag, so the caller's closing 0 flag lands where the item
            // began.
            stream->setBitPosition(itemStart);
            return;
        }
        addToPacket(packet, popFront(mUnorderedSendEventQueue));
    }
}

void EventConnection::writeOrderedEvents(BitStream *stream, PacketWrite &packet)
{
    S32 previous = NoPreviousSequence;
    while (mSendEventQueue.head && !isPacketFull(stream))
    {
        EventNote *note = mSendEventQueue.head;
        // The reader rebuilds the full number from its low bits, which is possible only while the
        // numbers in flight stay within a window. The queue is in sequence order, so later events
        // would fail this test too.
        if (note->sequence > mLastAckedEventSeq + OrderedWindowSize) return;
        if (!knowsClass(note->event))
        {
            discardEvent(unsequenceFirstOrdered());
            continue;
        }
        U32 itemStart = stream->getBitPosition();
        ConnectionStringTable::StringNote *savedStrings = packet.notify->stringList.last;
        stream->writeFlag(true);
        // A run of consecutive numbers costs one bit per event: 5, 6, 9 goes out as 5 in full, a 1
        // flag for 6, and 9 in full. The first event of a packet carries its number, because the
        // starting value -2 has no valid successor.
        if (!stream->writeFlag(note->sequence == previous + 1))
            stream->writeInt(U32(note->sequence), SequenceBitCount);
        previous = note->sequence;
        U32 eventStart = stream->getBitPosition();
        packEvent(stream, note->event);
        if (itemOverflowed(stream, packet.notify, savedStrings))
        {
            if (!packet.hasContent) discardEvent(unsequenceFirstOrdered());
            stream->setBitPosition(itemStart);
            return;
        }
        // Counts the packed event alone, without the flags and number before eventStart.
        note->event->getNetClassRep()->addInitialUpdate(stream->getBitPosition() - eventStart);
        addToPacket(packet, popFront(mSendEventQueue));
    }
}

void EventConnection::addToPacket(PacketWrite &packet, EventNote *note)
{
    *packet.listTail = note;
    // popFront has already cleared the note's next link, so the packet's list stays terminated.
    packet.listTail = &note->next;
    packet.hasContent = true;
}

// Checks the item just written and, if it does not fit, undoes its string notes and the stream
// error. An item ending at bit 4479 fits; one ending at 4480 does not. The write position is left
// alone, so the caller must move it back.
bool EventConnection::itemOverflowed(BitStream *stream, EventPacketNotify *notify,
                                     ConnectionStringTable::StringNote *savedStrings)
{
    if (stream->isValid() && stream->getBitPosition() < MaxPacketPayloadBits) return false;
    // The strings of the item go out with their text again when it is written.
    if (ConnectionStringTable *table = getStringTable()) table->pruneNotes(&notify->stringList, savedStrings);
    stream->clearError();
    return true;
}

// The note must already be out of its queue, since it is freed here. The event is told that it was
// not delivered.
void EventConnection::discardEvent(EventNote *note)
{
    if (isLogTypeEnabled(LogEventConnection))
        logTyped(LogEventConnection, "EventConnection %s: dropped %s, which cannot be sent",
                 getRemoteAddress().toString(), note->event->getDebugName());
    note->event->onDelivered(this, false);
    freeNote(note);
}

EventConnection::EventNote *EventConnection::unsequenceFirstOrdered()
{
    // The event never existed for the peer: every later one moves up.
    EventNote *note = popFront(mSendEventQueue);
    // With 8, 9, 10 queued and 11 as the next number, removing 8 renumbers the others to 8 and 9
    // and makes 10 the next.
    for (EventNote *later = mSendEventQueue.head; later; later = later->next)
        later->sequence--;
    mNextSendEventSeq--;
    return note;
}

// ---- reading the event section --------------------------------------------------------

void EventConnection::readPacket(BitStream *stream)
{
    NetConnection::readPacket(stream);
    if (isDebuggingSizes()) stream->readInt(WordBitCount);

    // One loop reads both sections: the first 0 flag switches to ordered events, and the flag read
    // right after it belongs to that section.
    bool ordered = false;
    S32 previous = NoPreviousSequence;
    for (;;)
    {
        bool more = stream->readFlag();
        if (!ordered && !more)
        {
            ordered = true;
            more = stream->readFlag();
        }
        if (!stream->isValid())
        {
            setErrorText("%s", BrokenStreamText);
            return;
        }
        if (!more) break;

        S32 sequence = -1;
        if (ordered && !readOrderedSequence(stream, previous, sequence)) return;
        RefPtr<NetEvent> event = readEvent(stream);
        if (!event) return;
        if (ordered)
        {
            if (!queueReceivedOrdered(sequence, event)) return;
            continue;
        }
        processEvent(event);
        // Processing reports failure through the error text, so the rest of the packet is left
        // unread once it is set.
        if (getErrorText()[0]) return;
    }
    // Reached only after the whole packet was read without an error, so its ordered events run
    // after its unordered ones.
    processWaitingOrdered();
}

bool EventConnection::readOrderedSequence(BitStream *stream, S32 &previous, S32 &sequence)
{
    S32 low = stream->readFlag() ? (previous + 1) & SequenceMask : S32(stream->readInt(SequenceBitCount));
    if (!stream->isValid())
    {
        setErrorText("%s", BrokenStreamText);
        return false;
    }
    // Keeping just the low bits lets a run continue across the wrap: after the highest value, the
    // next number is 0.
    previous = low;
    sequence = (mNextRecvEventSeq & ~SequenceMask) | low;
    // The low bits fit one number in each span, and the first one not below the next expected is
    // taken. If the next is span + 5, low bits of 3 first give span + 3, which is too small, and
    // so become 2 * span + 3.
    if (sequence < mNextRecvEventSeq) sequence += SequenceSpan;
    // A sender keeps its ordered events within the window past the last one
    // it knows delivered, which is below the next one to process here.
    if (sequence - mNextRecvEventSeq >= OrderedWindowSize)
    {
        setErrorText("Invalid packet -- ordered event outside the window.");
        return false;
    }
    return true;
}

bool EventConnection::queueReceivedOrdered(S32 sequence, NetEvent *event)
{
    logSequence("RecvdGuaranteed", sequence);
    EventNote **cursor = &mWaitSeqEvents;
    // Stops at the first waiting note not below the new one, which is both where a duplicate would
    // be and where the new note belongs.
    while (*cursor && (*cursor)->sequence < sequence)
        cursor = &(*cursor)->next;
    // The same number twice would wait forever ahead of the next one.
    if (*cursor && (*cursor)->sequence == sequence)
    {
        setErrorText("Invalid packet -- ordered event received twice.");
        return false;
    }
    insertBySequence(cursor, newNote(event, sequence));
    return true;
}

void EventConnection::processWaitingOrdered()
{
    // With 5 expected and 5, 6, 8 waiting, this runs 5 and 6 and stops; 8 waits until 7 has
    // arrived.
    while (mWaitSeqEvents && mWaitSeqEvents->sequence == mNextRecvEventSeq)
    {
        EventNote *note = mWaitSeqEvents;
        mWaitSeqEvents = note->next;
        // The note is unlinked and the number advanced before the event runs, so the event's code
        // finds the waiting list already up to date.
        mNextRecvEventSeq++;
        logSequence("ProcessGuaranteed", note->sequence);
        processEvent(note->event);
        freeNote(note);
        if (getErrorText()[0]) return;
    }
}

// Returns null with the error text set on failure; callers stop reading at null. Nothing here
// processes the event, so the caller decides when it runs.
RefPtr<NetEvent> EventConnection::readEvent(BitStream *stream)
{
    if (isDebuggingSizes()) stream->readInt(SizeDebugBitCount);
    U32 classId = stream->readInt(getEventClassBitSize());
    if (!stream->isValid())
    {
        setErrorText("%s", BrokenStreamText);
        return nullptr;
    }
    U32 group = getNetClassGroup();
    if (classId >= mEventClassCount || classId >= NetClassRep::getNetClassCount(group, NetClassTypeEvent))
    {
        setErrorText("Invalid packet -- classId too high.");
        return nullptr;
    }
    Object *object = NetClassRep::createById(group, NetClassTypeEvent, classId);
    RefPtr<NetEvent> event = dynamic_cast<NetEvent *>(object);
    if (event.isNull())
    {
        // The failed cast leaves the object without an owner, so it is deleted here; when nothing
        // was created, the delete does nothing.
        delete object;
        setErrorText("Invalid packet -- couldn't create event.");
        return nullptr;
    }
    if (!isDirectionAllowed(event))
    {
        setErrorText("Invalid Packet -- event direction wrong. %s", event->getDebugName());
        return nullptr;
    }
    event->unpack(this, stream);
    // Tested before the stream state, so that a message set by unpack is not replaced by the
    // general one.
    if (getErrorText()[0]) return nullptr;
    // Fields that ran past the end are garbage: never act on them.
    if (!stream->isValid())
    {
        setErrorText("%s", BrokenStreamText);
        return nullptr;
    }
    return event;
}

bool EventConnection::isDirectionAllowed(const NetEvent *event) const
{
    switch (event->getEventDirection())
    {
    case NetEvent::DirAny:
        return true;
    case NetEvent::DirServerToClient:
        // A server-to-client event is valid only on the client's end, so it is refused when the
        // peer is itself a client. The next case mirrors this.
        return !isConnectionToClient();
    case NetEvent::DirClientToServer:
        return !isConnectionToServer();
    default:
        return false;
    }
}

void EventConnection::processEvent(NetEvent *event)
{
    // An earlier event may have changed the connection state. The skipped event still counts as
    // handled: its note is freed and its sequence number is used up.
    if (getConnectionState() != Connected) return;
    onProcessEvent(event);
    event->process(this);
}

// ---- settling ---------------------------------------------------------------------------

void EventConnection::packetReceived(PacketNotify *notify)
{
    NetConnection::packetReceived(notify);
    EventNote *list = static_cast<EventPacketNotify *>(notify)->eventList;
    // The notes now belong to this method, which frees them or moves them on to another list.
    static_cast<EventPacketNotify *>(notify)->eventList = nullptr;

    EventNote **cursor = &mNotifyEventList;
    while (list)
    {
        EventNote *note = list;
        // Taken first, because inserting the note rewrites its next link.
        list = list->next;
        if (note->sequence >= 0)
        {
            insertBySequence(cursor, note);
            continue;
        }
        note->event->onDelivered(this, true);
        freeNote(note);
    }
    // Delivery is reported in sequence order even if packets are acknowledged with gaps. With 4 as
    // the last acknowledged, an acknowledged 6 waits here until 5 arrives, and then both are
    // reported. Raising mLastAckedEventSeq also moves the window on for writeOrderedEvents.
    while (mNotifyEventList && mNotifyEventList->sequence == mLastAckedEventSeq + 1)
    {
        EventNote *note = mNotifyEventList;
        mNotifyEventList = note->next;
        mLastAckedEventSeq++;
        logSequence("NotifyDelivered -", note->sequence);
        note->event->onDelivered(this, true);
        freeNote(note);
    }
}

void EventConnection::packetDropped(PacketNotify *notify)
{
    NetConnection::packetDropped(notify);
    EventNote *list = static_cast<EventPacketNotify *>(notify)->eventList;
    static_cast<EventPacketNotify *>(notify)->eventList = nullptr;

    // Guaranteed unordered events go back to the front in their old order.
    EventQueue resend;
    // Lost ordered events keep their numbers and return to their sorted places, ahead of events
    // not sent yet.
    EventNote **cursor = &mSendEventQueue.head;
    while (list)
    {
        EventNote *note = list;
        list = list->next;
        if (note->sequence >= 0)
        {
            logSequence("DroppedGuaranteed -", note->sequence);
            // The insertion goes through the links alone, so the tail has to follow when the note
            // ends up last, as it does in an empty queue.
            if (insertBySequence(cursor, note)) mSendEventQueue.tail = note;
        }
        else if (note->event->getGuaranteeType() == NetEvent::UnorderedGuaranteed)
            appendNote(resend, note);
        else
        {
            note->event->onDelivered(this, false);
            freeNote(note);
        }
    }
    if (!resend.head) return;
    resend.tail->next = mUnorderedSendEventQueue.head;
    // Must come before the head is replaced, since an empty queue is recognised by its old head.
    // Otherwise the old tail is still the last note.
    if (!mUnorderedSendEventQueue.head) mUnorderedSendEventQueue.tail = resend.tail;
    mUnorderedSendEventQueue.head = resend.head;
}

} // namespace TNL
