// The ghost section of a GhostConnection's data packets: choosing, writing
// and settling updates on the sending side, creating, updating and deleting
// ghosts on the receiving side.
#include "tnl/tnlGhostConnection.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlConnectionStringTable.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlMath.h"
#include "tnl/tnlNetBase.h"

#include <algorithm>

namespace TNL
{

namespace
{

// Written before the section with event-size debugging.
constexpr U32 DebugMarker = 0xF00DBAAD;
// The marker and the entry sizes below are present only with size debugging, so both ends must
// have it on or off alike, or the reader loses its place in the stream.
constexpr U8 DebugMarkerBitCount = 32;
// With event-size debugging each entry carries the low bits of its end.
constexpr U8 DebugSizeBitCount = 16;
constexpr U32 DebugSizeMask = (1u << DebugSizeBitCount) - 1;
// A packet already holding this many bits has content: an update that does
// not fit after them waits for the next packet.
constexpr U32 ContentBitCount = 256;
// An entry ending at or beyond this bit did not fit.
constexpr U32 OverflowBitPosition = 4480;
// An entry longer than this fits no packet, not even one without content.
constexpr U32 MaxEntryBits = OverflowBitPosition - ContentBitCount;
// Block size of the process-wide pool of update notes, in bytes.
constexpr U32 UpdateNoteChunkBytes = 16384;

// The number of bits needed to hold value: 5 gives 2 + 1 = 3. Zero is answered apart because it
// has no logarithm.
U32 bitLength(U32 value)
{
    return value == 0 ? 0 : floorLog2(value) + 1;
}

} // namespace

ClassChunker<GhostUpdateNote> &GhostConnection::notePool()
{
    static ClassChunker<GhostUpdateNote> pool(UpdateNoteChunkBytes);
    return pool;
}

// writePacket, packetReceived and packetDropped cast the notify they are given to
// GhostPacketNotify without a check, so this has to return that type or one derived from it.
PacketNotify *GhostConnection::newPacketNotify()
{
    return new GhostPacketNotify;
}

// ---- writing ---------------------------------------------------------------

void GhostConnection::writePacket(BitStream *stream, PacketNotify *packetNotify)
{
    EventConnection::writePacket(stream, packetNotify);
    auto *notify = static_cast<GhostPacketNotify *>(packetNotify);
    if (isDebuggingSizes()) stream->writeInt(DebugMarker, DebugMarkerBitCount);
    // Cleared before the early returns, so that a packet without a ghost section has no notes to
    // settle.
    notify->ghostList = nullptr;
    // Not even a flag is written here. The peer must then have mReceivesGhosts off, since
    // readPacket would otherwise take the next bit for that flag.
    if (!mSendsGhosts) return;
    if (!stream->writeFlag(mGhosting && !mScopeObject.isNull())) return;

    writeGhostSection(stream, notify);
    // Ends the entry loop in readGhostSection, where each entry starts with a true flag.
    stream->writeFlag(false);
    // Only packets with notes join the queue, in the order they are written. takePacketNotes
    // depends on it: a packet that is not the head when it settles has nothing to give back.
    if (!notify->ghostList) return;
    notify->nextGhostPacket = nullptr;
    if (mGhostPackets.tail)
        mGhostPackets.tail->nextGhostPacket = notify;
    else
        mGhostPackets.head = notify;
    mGhostPackets.tail = notify;
}

// Works on the update zone, the records of mGhostArray below mGhostZeroUpdateIndex. The order of
// the steps matters: priorities are given after records out of scope are detached, the sort needs
// those priorities, and the writing takes records from the top down until the packet is full.
void GhostConnection::writeGhostSection(BitStream *stream, GhostPacketNotify *notify)
{
    // Records the scope query did not reach leave; walking down keeps the
    // positions of the records still to visit.
    for (S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--)
        if (!isInScope(mGhostArray[i])) detachGhost(mGhostArray[i]);

    U32 maxIndex = prepareUpdateZone();
    sortUpdateZone();
    // One width serves the whole section, so it comes from the highest index in the zone: index
    // 1000 needs 10 bits. The lower bound keeps the difference sent by writeGhostEntry from going
    // below zero.
    U32 indexBitSize = std::max(bitLength(maxIndex), MinGhostIndexBitSize);

    bool hasContent = stream->getBitPosition() >= ContentBitCount;
    bool widthWritten = false;
    U32 bitLimit = stream->getMaxReadBitPosition();
    // Highest priority sits at the top; a record written out of the zone is
    // replaced by one already visited.
    for (S32 i = mGhostZeroUpdateIndex - 1; i >= 0 && stream->getBitPosition() <= bitLimit; i--)
    {
        GhostRecord *record = mGhostArray[i];
        // The record keeps its place and its pending bits, so a later packet can carry them.
        if (record->flags & GhostRecord::InFlight) continue;
        EntryResult result = writeGhostEntry(stream, notify, record, indexBitSize, widthWritten);
        if (result == EntryResult::Written)
        {
            hasContent = true;
            continue;
        }
        // With content in the packet, an overflow means the packet is full, and the record waits
        // in the zone. An entry that starts before bit 256 and reaches bit 4480 is at least 4225
        // bits long, over the limit of 4224, and so comes back as TooLarge instead.
        if (result == EntryResult::Overflowed && hasContent) break;
        // It could never be sent: it stays out, so that it cannot break the
        // packet, and the others still get their turn. That comes again at
        // every packet to every peer holding it: counted, not repeated.
        static RepeatedLogLine tooBig;
        tooBig.log(LogWarning, "GhostConnection %s: ghost %d does not fit an empty packet; skipped",
                   record->object ? record->object->getNetClassRep()->getClassName() : "(deleted)",
                   S32(record->index));
    }
}

// Gives each record of the zone its priority for this packet and returns the highest ghost index
// among those that stay. Records freed on the way do not count towards it.
U32 GhostConnection::prepareUpdateZone()
{
    NetObject *scopeObject = mScopeObject;
    U32 maxIndex = 0;
    for (S32 i = mGhostZeroUpdateIndex - 1; i >= 0; i--)
    {
        GhostRecord *record = mGhostArray[i];
        if ((record->flags & GhostRecord::AwaitingDelete) && (record->flags & GhostRecord::AwaitingCreate))
        {
            // The peer never saw it.
            freeGhostRecord(record);
            continue;
        }
        // The order of these tests matters: a record awaiting deletion may have no object any
        // more, so the object is asked for a priority only when neither flag applies.
        if (record->flags & GhostRecord::InFlight)
            record->priority = 0;
        else if (record->flags & GhostRecord::AwaitingDelete)
            record->priority = DeletePriority;
        else
            record->priority =
                record->object->updatePriority(scopeObject, record->updateMask, record->updateSkipCount);
        maxIndex = std::max(maxIndex, record->index);
    }
    return maxIndex;
}

// Sorts the zone alone, lowest priority first; records behind it keep their places. The sort moves
// only the pointers, so every arrayIndex in the zone is then rewritten to match its new slot.
void GhostConnection::sortUpdateZone()
{
    std::sort(mGhostArray.begin(), mGhostArray.begin() + mGhostZeroUpdateIndex,
              [](const GhostRecord *a, const GhostRecord *b) { return a->priority < b->priority; });
    for (S32 i = 0; i < mGhostZeroUpdateIndex; i++)
        mGhostArray[i]->arrayIndex = U32(i);
}

// Writes one entry or leaves no trace of it. The layout is a true flag, the index width in the
// section's first entry only, the index, the deletion flag and, unless deleting, the state. The
// record itself is changed by noteWrittenEntry, once the entry is known to fit.
GhostConnection::EntryResult GhostConnection::writeGhostEntry(BitStream *stream, GhostPacketNotify *notify,
                                                              GhostRecord *record, U32 indexBitSize,
                                                              bool &widthWritten)
{
    U32 start = stream->getBitPosition();
    bool widthWasWritten = widthWritten;
    ConnectionStringTable *strings = getStringTable();
    // Marks where this entry's string notes begin, so that those belonging to bits taken back
    // below can be dropped with them.
    ConnectionStringTable::StringNote *savedStringNote = notify->stringList.last;

    stream->writeFlag(true);
    if (!widthWritten) stream->writeInt(indexBitSize - MinGhostIndexBitSize, GhostIndexWidthBitCount);
    widthWritten = true;
    stream->writeInt(record->index, U8(indexBitSize));
    bool deleting = stream->writeFlag((record->flags & GhostRecord::AwaitingDelete) != 0);
    U32 remaining = 0;
    if (!deleting)
        remaining = writeGhostState(stream, record, (record->flags & GhostRecord::AwaitingCreate) != 0);

    if (!stream->isValid() || stream->getBitPosition() >= OverflowBitPosition)
    {
        // An entry from bit 1000 to bit 5300 has 4300 bits and is too large for any packet; one
        // from 3000 to 4500 has 1500 and merely came too late in this one. A failed stream counts
        // as an overflow.
        bool tooLarge = stream->isValid() && stream->getBitPosition() - start > MaxEntryBits;
        if (strings) strings->pruneNotes(&notify->stringList, savedStringNote);
        stream->setBitPosition(start);
        stream->clearError();
        // If the width was part of the bits taken back, the next entry has to write it again;
        // otherwise the reader would take index bits for the width.
        widthWritten = widthWasWritten;
        return tooLarge ? EntryResult::TooLarge : EntryResult::Overflowed;
    }
    noteWrittenEntry(notify, record, remaining);
    return EntryResult::Written;
}

// The class id of a new ghost and the object's update; returns the bits
// still to send.
U32 GhostConnection::writeGhostState(BitStream *stream, GhostRecord *record, bool creating)
{
    // The entry's end is not known yet, so room for it is left here and filled in once the update
    // is written.
    U32 sizeField = stream->getBitPosition();
    if (isDebuggingSizes()) stream->setBitPosition(sizeField + DebugSizeBitCount);
    NetClassRep *rep = record->object->getNetClassRep();
    if (creating) stream->writeInt(U32(rep->getClassId(getNetClassGroup())), mGhostClassBitSize);

    U32 updateStart = stream->getBitPosition();
    // A static flag that writeUpdate can consult, so it must hold for this one call only and be
    // reset straight after it.
    NetObject::sIsInitialUpdate = creating;
    U32 remaining = record->object->writeUpdate(this, record->updateMask, stream);
    NetObject::sIsInitialUpdate = false;
    U32 updateBits = stream->getBitPosition() - updateStart;

    if (isDebuggingSizes())
    {
        U32 end = stream->getBitPosition();
        stream->setBitPosition(sizeField);
        stream->writeInt(end & DebugSizeMask, DebugSizeBitCount);
        stream->setBitPosition(end);
    }
    // writeGhostEntry makes the same test and takes the entry back, so an update that did not fit
    // must not enter the class statistics.
    if (!stream->isValid() || stream->getBitPosition() >= OverflowBitPosition) return remaining;

    if (creating)
        rep->addInitialUpdate(updateBits);
    else
        rep->addPartialUpdate(updateBits);
    if (isLogTypeEnabled(LogGhostConnection))
        logTyped(LogGhostConnection, "GhostConnection %s GHOST %d", rep->getClassName(), S32(updateBits));
    return remaining;
}

// Moves what was just sent from the record to a note, which settles it when the packet's fate is
// known. With updateMask 1011 and remaining 0010 (binary), the note takes 1001 and the record
// keeps 0010 and stays in the zone; with nothing remaining it leaves the zone.
void GhostConnection::noteWrittenEntry(GhostPacketNotify *notify, GhostRecord *record, U32 remaining)
{
    GhostUpdateNote *note = notePool().alloc();
    note->record = record;
    note->nextInPacket = notify->ghostList;
    notify->ghostList = note;
    // Links the record's notes from older to newer. settleDroppedNote follows this chain to see
    // which bits were sent again since.
    if (record->lastUpdate) record->lastUpdate->newer = note;
    record->lastUpdate = note;

    // The deletion takes over the whole mask, as no state is sent with it. A record awaiting both
    // creation and deletion does not get here: prepareUpdateZone has already freed it.
    if (record->flags & GhostRecord::AwaitingDelete)
    {
        note->updateMask = record->updateMask;
        note->flags = GhostRecord::DeleteInFlight;
        record->flags = (record->flags & ~U32(GhostRecord::AwaitingDelete)) | GhostRecord::DeleteInFlight;
        record->updateMask = 0;
        moveOutOfUpdateZone(record);
        return;
    }
    if (record->flags & GhostRecord::AwaitingCreate)
    {
        note->flags = GhostRecord::CreateInFlight;
        record->flags = (record->flags & ~U32(GhostRecord::AwaitingCreate)) | GhostRecord::CreateInFlight;
    }
    note->updateMask = record->updateMask & ~remaining;
    record->updateMask = remaining;
    if (remaining == 0) moveOutOfUpdateZone(record);
    record->updateSkipCount = 0;
}

// ---- reading ---------------------------------------------------------------

void GhostConnection::readPacket(BitStream *stream)
{
    EventConnection::readPacket(stream);
    // The events went wrong: where the ghost section starts is unknown.
    if (getErrorText()[0] || !stream->isValid()) return;
    if (isDebuggingSizes()) stream->readInt(DebugMarkerBitCount);
    if (!mReceivesGhosts || !stream->readFlag()) return;
    readGhostSection(stream);
}

void GhostConnection::readGhostSection(BitStream *stream)
{
    // Zero means the width has not been read yet; it comes with the first entry and holds for the
    // rest of the section.
    U32 indexBitSize = 0;
    while (stream->readFlag())
    {
        if (indexBitSize == 0) indexBitSize = stream->readInt(GhostIndexWidthBitCount) + MinGhostIndexBitSize;
        U32 index = stream->readInt(U8(indexBitSize));
        bool deleting = stream->readFlag();
        // Checked before the index is used, because bits read past the packet's end mean nothing.
        if (!stream->isValid()) return;
        if (deleting)
        {
            readGhostDelete(index);
            continue;
        }
        if (isDebuggingSizes()) stream->readInt(DebugSizeBitCount);
        if (S32(index) >= mLocalGhosts.size()) mLocalGhosts.resize(S32(index) + 1);
        // The wire does not say whether an entry creates or updates: an empty slot means a class
        // id comes next, a filled one means it does not. The table must therefore stay in step
        // with the sender's records.
        bool goOn = mLocalGhosts[S32(index)].isNull() ? readGhostCreate(stream, index)
                                                      : readGhostUpdate(stream, index);
        // Where the next entry starts is unknown after a failure, so the rest of the section is
        // left unread.
        if (!goOn) return;
    }
}

void GhostConnection::readGhostDelete(U32 index)
{
    if (S32(index) >= mLocalGhosts.size() || mLocalGhosts[S32(index)].isNull()) return;
    // This reference keeps the ghost alive while its slot is emptied, and until the method
    // returns.
    RefPtr<NetObject> ghost = mLocalGhosts[S32(index)];
    ghost->onGhostRemoved();
    ghost->mOwningConnection = nullptr;
    mLocalGhosts[S32(index)] = nullptr;
}

bool GhostConnection::readGhostUpdate(BitStream *stream, U32 index)
{
    mLocalGhosts[S32(index)]->readUpdate(this, stream);
    return stream->isValid() && !getErrorText()[0];
}

bool GhostConnection::readGhostCreate(BitStream *stream, U32 index)
{
    U32 classId = stream->readInt(mGhostClassBitSize);
    if (!stream->isValid()) return false;
    // The field can hold more values than there are classes: with 5 classes in 3 bits, ids 5 to 7
    // would be refused here.
    if (classId >= mGhostClassCount)
    {
        setErrorText("Invalid packet.");
        return false;
    }
    Object *created = NetClassRep::createById(getNetClassGroup(), NetClassTypeObject, classId);
    NetObject *ghost = dynamic_cast<NetObject *>(created);
    if (!ghost)
    {
        delete created;
        setErrorText("Invalid packet.");
        return false;
    }
    // The ghost is in its slot before its first update is read, so the failure path below has to
    // empty the slot again.
    installLocalGhost(S32(index), ghost);
    ghost->onGhostAddedBeforeUpdate(this);
    NetObject::sIsInitialUpdate = true;
    ghost->readUpdate(this, stream);
    NetObject::sIsInitialUpdate = false;

    if (!stream->isValid() || getErrorText()[0])
    {
        // A first update that ran past the packet's end or was malformed is
        // never acted on: the ghost goes without being announced as added.
        ghost->mOwningConnection = nullptr;
        mLocalGhosts[S32(index)] = nullptr;
        return false;
    }
    if (!ghost->onGhostAdded(this))
    {
        if (!getErrorText()[0]) setErrorText("Invalid packet.");
        return false;
    }
    // When the other end can be reached directly through mLocalPeer, the ghost is linked to the
    // object behind the same index there.
    if (auto *peer = dynamic_cast<GhostConnection *>(mLocalPeer.getPointer()))
        ghost->mServerObject = peer->objectAtGhostIndex(S32(index));
    return true;
}

// ---- settling --------------------------------------------------------------

GhostUpdateNote *GhostConnection::takePacketNotes(GhostPacketNotify *notify)
{
    if (mGhostPackets.head != notify) return nullptr;
    mGhostPackets.head = notify->nextGhostPacket;
    if (!mGhostPackets.head) mGhostPackets.tail = nullptr;
    GhostUpdateNote *notes = notify->ghostList;
    notify->ghostList = nullptr;
    return notes;
}

// Packets settle from the head of the queue, oldest first, so no older note is left whose newer
// pointer leads to this one. The record may already have a later note, and then lastUpdate must
// stay.
void GhostConnection::unlinkNote(GhostUpdateNote *note)
{
    if (note->record->lastUpdate == note) note->record->lastUpdate = nullptr;
    notePool().free(note);
}

void GhostConnection::packetReceived(PacketNotify *packetNotify)
{
    EventConnection::packetReceived(packetNotify);
    settlePacketNotes(static_cast<GhostPacketNotify *>(packetNotify), true);
}

void GhostConnection::packetDropped(PacketNotify *packetNotify)
{
    EventConnection::packetDropped(packetNotify);
    settlePacketNotes(static_cast<GhostPacketNotify *>(packetNotify), false);
}

void GhostConnection::settlePacketNotes(GhostPacketNotify *notify, bool delivered)
{
    GhostUpdateNote *note = takePacketNotes(notify);
    while (note)
    {
        // Read first, because settling frees the note.
        GhostUpdateNote *next = note->nextInPacket;
        if (delivered)
            settleDeliveredNote(note);
        else
            settleDroppedNote(note);
        note = next;
    }
}

void GhostConnection::settleDeliveredNote(GhostUpdateNote *note)
{
    GhostRecord *record = note->record;
    // Copied out because unlinkNote gives the note back to the pool. The delivered state bits need
    // no work: they left the record's mask when they were written.
    U32 flags = note->flags;
    unlinkNote(note);
    if (flags & GhostRecord::CreateInFlight)
    {
        record->flags &= ~U32(GhostRecord::CreateInFlight);
        if (record->object) record->object->onGhostDelivered(this);
    }
    // Comes last, since the record must not be used once it is freed.
    if (flags & GhostRecord::DeleteInFlight) freeGhostRecord(record);
}

// Puts back what the lost packet carried. If the note held 0111 and newer notes hold 0010 and 0100
// (binary), only 0001 is sent again. Should one of those newer packets be lost too, its own note
// brings its bits back.
void GhostConnection::settleDroppedNote(GhostUpdateNote *note)
{
    GhostRecord *record = note->record;
    // Later packets carry fresher state for their bits.
    U32 resend = note->updateMask;
    for (GhostUpdateNote *newer = note->newer; newer; newer = newer->newer)
        resend &= ~newer->updateMask;
    addUpdateBits(record, resend);

    if (note->flags & GhostRecord::CreateInFlight)
        record->flags = (record->flags & ~U32(GhostRecord::CreateInFlight)) | GhostRecord::AwaitingCreate;
    if (note->flags & GhostRecord::DeleteInFlight)
        record->flags = (record->flags & ~U32(GhostRecord::DeleteInFlight)) | GhostRecord::AwaitingDelete;
    // A creation or deletion is written only from the update zone.
    if ((record->flags & (GhostRecord::AwaitingCreate | GhostRecord::AwaitingDelete)) &&
        record->updateMask == 0)
        addUpdateBits(record, AllUpdateBits);
    // Freed only now, as the mask, the flags and the newer chain are read from the note above.
    unlinkNote(note);
}

// Drops the notes without settling them: nothing is marked for resending and no object is told of
// a delivery. The packets themselves remain, but out of the queue, so settling one later finds no
// notes.
void GhostConnection::forgetNotesInFlight()
{
    for (GhostPacketNotify *packet = mGhostPackets.head; packet; packet = packet->nextGhostPacket)
    {
        for (GhostUpdateNote *note = packet->ghostList; note;)
        {
            GhostUpdateNote *next = note->nextInPacket;
            notePool().free(note);
            note = next;
        }
        packet->ghostList = nullptr;
    }
    mGhostPackets = GhostPacketQueue();
}

} // namespace TNL
