#include "tnl/tnlEventConnection.h"

#include "tnl/tnlNetBase.h"

namespace TNL
{

ClassChunker<EventConnection::EventNote> &EventConnection::notePool()
{
    static ClassChunker<EventNote> pool(EventNoteChunkBytes);
    return pool;
}

EventConnection::EventConnection() = default;

EventConnection::~EventConnection()
{
    releaseQueue(mSendEventQueue);
    releaseQueue(mUnorderedSendEventQueue);
}

bool EventConnection::isRpcSendAllowed()
{
    return true;
}

void EventConnection::appendNote(EventQueue &queue, EventNote *note)
{
    if (queue.tail)
        queue.tail->next = note;
    else
        queue.head = note;
    queue.tail = note;
}

void EventConnection::releaseQueue(EventQueue &queue)
{
    while (queue.head)
    {
        EventNote *next = queue.head->next;
        notePool().free(queue.head);
        queue.head = next;
    }
    queue.tail = nullptr;
}

bool EventConnection::postEvent(NetEvent *event)
{
    if (getConnectionState() == Connected)
    {
        NetClassRep *rep = event->getNetClassRep();
        if (!rep || U32(rep->getClassId(getNetClassGroup())) >= mEventClassCount) return false;
    }

    event->onPosted(this);
    EventNote *note = notePool().alloc();
    note->event = event;
    note->next = nullptr;

    if (event->getGuaranteeType() == NetEvent::OrderedGuaranteed ||
        event->getGuaranteeType() == NetEvent::SentInParts)
    {
        note->sequence = mNextSendEventSeq++;
        appendNote(mSendEventQueue, note);
    }
    else
    {
        note->sequence = -1;
        appendNote(mUnorderedSendEventQueue, note);
    }
    return true;
}

} // namespace TNL
