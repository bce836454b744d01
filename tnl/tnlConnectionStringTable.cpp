/*
 * Keeps the sender's slots in two structures at once: bucket chains that find a string, and a
 * recency list that picks the slot to reuse. A write finds or takes a slot and sends its number;
 * while the receiver is not known to hold the string, the text follows and a note joins the
 * packet. packetReceived turns matching notes into known flags, while packetDropped and pruneNotes
 * just release them. Reading uses a separate array, so the two directions share no slots.
 */
#include "tnl/tnlConnectionStringTable.h"

#include "tnl/tnlDataChunker.h"
#include "tnl/tnlNetConnection.h"

namespace TNL
{

namespace
{
// Shared by every connection; notes outlive no connection (each connection
// settles its packets before it goes), so the pool never hands out stale ones.
ClassChunker<ConnectionStringTable::StringNote> &notePool()
{
    static ClassChunker<ConnectionStringTable::StringNote> pool(ConnectionStringTable::NoteChunkBytes);
    return pool;
}
} // namespace

ConnectionStringTable::ConnectionStringTable(NetConnection *parent) : mParent(parent)
{
    // Every slot starts in the recency list, in index order, and in no bucket.
    Slot *previous = &mRecentHead;
    for (U32 i = 0; i < EntryCount; i++)
    {
        Slot &slot = mSlots[i];
        slot.index = i;
        slot.prevRecent = previous;
        previous->nextRecent = &slot;
        previous = &slot;
    }
    // Head and tail are sentinels that hold no string, so relinking a slot never meets a null
    // neighbour.
    previous->nextRecent = &mRecentTail;
    mRecentTail.prevRecent = previous;
}

ConnectionStringTable::~ConnectionStringTable() = default;

ConnectionStringTable::Slot *ConnectionStringTable::findSlot(const StringTableEntry &entry)
{
    // The low 10 bits pick the bucket, so indices 5 and 1029 share bucket 5 and the comparison
    // tells them apart.
    for (Slot *slot = mBuckets[entry.getIndex() & EntryMask]; slot; slot = slot->nextInBucket)
        if (slot->string == entry) return slot;
    return nullptr;
}

void ConnectionStringTable::unlinkFromBucket(Slot *slot)
{
    // The bucket comes from the slot's current string, so this must run before that string is
    // replaced.
    Slot **link = &mBuckets[slot->string.getIndex() & EntryMask];
    while (*link && *link != slot)
        link = &(*link)->nextInBucket;
    if (*link) *link = slot->nextInBucket;
    slot->nextInBucket = nullptr;
}

void ConnectionStringTable::moveToMostRecent(Slot *slot)
{
    slot->prevRecent->nextRecent = slot->nextRecent;
    slot->nextRecent->prevRecent = slot->prevRecent;

    // Read after the unlinking above, so a slot that was already last gets its former predecessor
    // here, not itself.
    slot->prevRecent = mRecentTail.prevRecent;
    slot->nextRecent = &mRecentTail;
    mRecentTail.prevRecent->nextRecent = slot;
    mRecentTail.prevRecent = slot;
}

ConnectionStringTable::Slot *ConnectionStringTable::reuseLeastRecentSlot(const StringTableEntry &entry)
{
    Slot *slot = mRecentHead.nextRecent;
    moveToMostRecent(slot);

    // A slot fresh from construction is in no bucket; unlinking finds nothing.
    unlinkFromBucket(slot);
    slot->string = entry;
    // Notes still in flight for the old string no longer match the slot after this.
    slot->generation++;
    slot->receiverKnows = false;

    Slot *&bucket = mBuckets[entry.getIndex() & EntryMask];
    slot->nextInBucket = bucket;
    bucket = slot;
    return slot;
}

void ConnectionStringTable::addNote(const Slot *slot)
{
    PacketNotify *notify = mParent ? mParent->getNewestPacketNotify() : nullptr;
    if (!notify) return;

    StringNote *note = notePool().alloc();
    note->slot = slot->index;
    note->generation = slot->generation;
    note->string = slot->string;

    StringNoteList &list = notify->stringList;
    if (list.last)
        list.last->next = note;
    else
        list.first = note;
    // Appending keeps writing order, which pruneNotes relies on to cut off a tail.
    list.last = note;
}

void ConnectionStringTable::writeStringTableEntry(BitStream *stream, const StringTableEntry &entry)
{
    Slot *slot = findSlot(entry);
    if (slot)
        moveToMostRecent(slot);
    else
        slot = reuseLeastRecentSlot(entry);

    stream->writeInt(slot->index, EntryBitSize);
    // The flag stays false until an acknowledgement, so a second write in the same packet carries
    // the text again.
    if (stream->writeFlag(slot->receiverKnows)) return;

    stream->writeString(entry.getString(), MaxTextLength);
    addNote(slot);
}

StringTableEntry ConnectionStringTable::readStringTableEntry(BitStream *stream)
{
    // Ten bits give 0 to 1023, so the index is always inside the array.
    U32 index = stream->readInt(EntryBitSize);
    bool known = stream->readFlag();
    if (!stream->isValid()) return StringTableEntry();
    if (known) return mRemoteStrings[index];

    char text[StringBufferSize];
    stream->readString(text);
    if (!stream->isValid()) return StringTableEntry();
    mRemoteStrings[index] = StringTableEntry(text, true);
    return mRemoteStrings[index];
}

void ConnectionStringTable::releaseNotes(StringNote *first)
{
    while (first)
    {
        // Read before the release, because the pool overwrites a freed record with its own link.
        StringNote *next = first->next;
        notePool().free(first);
        first = next;
    }
}

void ConnectionStringTable::packetReceived(StringNoteList *notes)
{
    for (StringNote *note = notes->first; note; note = note->next)
    {
        Slot &slot = mSlots[note->slot];
        // If slot 7 held "a" at generation 3, then "b" at 4 and "a" again at 5, a note from
        // generation 3 changes nothing.
        if (slot.generation == note->generation && slot.string == note->string) slot.receiverKnows = true;
    }
    releaseNotes(notes->first);
    *notes = StringNoteList();
}

void ConnectionStringTable::packetDropped(StringNoteList *notes)
{
    releaseNotes(notes->first);
    *notes = StringNoteList();
}

void ConnectionStringTable::pruneNotes(StringNoteList *notes, StringNote *savedLast)
{
    if (!savedLast)
    {
        packetDropped(notes);
        return;
    }
    releaseNotes(savedLast->next);
    savedLast->next = nullptr;
    notes->last = savedLast;
}

U32 ConnectionStringTable::getLiveNoteCount()
{
    return notePool().getLiveCount();
}

} // namespace TNL
