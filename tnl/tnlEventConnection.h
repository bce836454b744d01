// A connection that carries events and remote procedure calls.
//
// Minimal for now: postEvent checks the class count and queues the event on
// the ordered or the unordered send queue, and nothing writes those queues
// into packets yet. That is enough for calls to be declared, posted and, in
// tests, taken off the queues and marshalled by hand. Packet writing and
// reading, delivery notification, the class-count handshake and the
// packing of SentInParts events (queued as ordered events meanwhile) come
// with the event layer proper.
#pragma once

#include "tnl/tnlDataChunker.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetEvent.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class EventConnection : public NetConnection
{
  public:
    // Block size of the process-wide pool of event notes, in bytes.
    static constexpr U32 EventNoteChunkBytes = 4096;

    EventConnection();
    // Releases every queued event.
    ~EventConnection() override;

    // Queues the event, taking a reference; calls NetEvent::onPosted first.
    // Refused (false, no reference taken, nothing called) while Connected
    // when the event's class id in this connection's group is not below the
    // class count the peer agreed to: the peer does not know the class. A
    // refused event is left to the caller.
    bool postEvent(NetEvent *event);

    // Every call sender asks this first; a false answer drops the call.
    virtual bool isRpcSendAllowed();

    // Event classes of the group that both peers know; 0 until agreed.
    U32 getEventClassCount() const { return mEventClassCount; }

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

    static ClassChunker<EventNote> &notePool();
    static void appendNote(EventQueue &queue, EventNote *note);
    static void releaseQueue(EventQueue &queue);

    EventQueue mSendEventQueue;          // ordered, in sequence order
    EventQueue mUnorderedSendEventQueue; // unguaranteed and unordered guaranteed
    S32 mNextSendEventSeq = 0;
    U32 mEventClassCount = 0;
};

} // namespace TNL
