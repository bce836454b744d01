// The string cache a translating connection shares with its peer. A
// string-table entry written on such a connection travels as a 10-bit slot,
// plus its text until the peer has acknowledged a packet that carried it;
// from then on the slot alone names the string.
//
// Wire form of one entry: slot (10 bits), known flag (1 bit), and when the
// flag is 0 the text as BitStream::writeString with at most 255 characters.
//
// The sender keeps, per slot, the string and whether the receiver knows it;
// the receiver keeps the string the sender last put into each slot. Every
// string written with its text leaves a note on the packet being written, and
// settling that packet (acknowledged or lost) settles the notes. Owned by its
// connection; main thread only.
#pragma once

#include "tnl/tnlBitStream.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class NetConnection;

class ConnectionStringTable : public StringTableTranslator
{
  public:
    static constexpr U32 EntryBitSize = 10;
    static constexpr U32 EntryCount = 1 << EntryBitSize;
    static constexpr U32 EntryMask = EntryCount - 1;
    static constexpr U32 MaxTextLength = MaxWireStringLength;
    // Block size of the process-wide pool of packet notes, in bytes.
    static constexpr U32 NoteChunkBytes = 4096;

    // One string written with its text into one packet. The note holds a
    // reference to the string. The generation is the slot's reuse count at
    // writing time: an acknowledgement marks the slot known only while the
    // slot still holds that very assignment, not merely an equal string that
    // came back into it after an intervening reuse.
    struct StringNote
    {
        StringNote *next = nullptr;
        U32 slot = 0;
        U32 generation = 0;
        StringTableEntry string;
    };

    // The notes of one packet, in writing order; part of its notify record.
    struct StringNoteList
    {
        StringNote *first = nullptr;
        StringNote *last = nullptr;
    };

    // parent reaches the notify record of the packet being written (the
    // newest of its notify queue).
    explicit ConnectionStringTable(NetConnection *parent);
    ~ConnectionStringTable() override;
    ConnectionStringTable(const ConnectionStringTable &) = delete;
    ConnectionStringTable &operator=(const ConnectionStringTable &) = delete;

    // Writes the wire form above. A cached string reuses its slot; a new one
    // takes the least recently used slot. Text sent leaves a note on the
    // packet being written (none when no packet is being written).
    void writeStringTableEntry(BitStream *stream, const StringTableEntry &entry) override;

    // Reads the wire form. A known flag for a slot the peer never filled gives
    // the empty string. A read past the end of the stream sets its error flag,
    // gives the empty string and leaves the slot alone.
    StringTableEntry readStringTableEntry(BitStream *stream) override;

    // The packet holding these notes was acknowledged: each slot that still
    // holds its note's assignment becomes known. The notes are released.
    void packetReceived(StringNoteList *notes);

    // The packet was lost: the notes are released, so each string goes out
    // with its text again the next time it is written.
    void packetDropped(StringNoteList *notes);

    // Rolls back the notes of an item that did not fit: those after
    // savedLast are released and the list ends at savedLast again. A null
    // savedLast releases the whole list.
    void pruneNotes(StringNoteList *notes, StringNote *savedLast);

    // Live notes of all connections, for tests.
    static U32 getLiveNoteCount();

  private:
    struct Slot
    {
        StringTableEntry string;
        U32 index = 0;
        U32 generation = 0;
        Slot *nextInBucket = nullptr;
        Slot *nextRecent = nullptr; // towards the most recently used
        Slot *prevRecent = nullptr; // towards the least recently used
        bool receiverKnows = false;
    };

    Slot *findSlot(const StringTableEntry &entry);
    Slot *reuseLeastRecentSlot(const StringTableEntry &entry);
    void unlinkFromBucket(Slot *slot);
    void moveToMostRecent(Slot *slot);
    void addNote(const Slot *slot);
    static void releaseNotes(StringNote *first);

    NetConnection *mParent;
    Slot mSlots[EntryCount];
    Slot *mBuckets[EntryCount] = {};
    Slot mRecentHead; // the slot after it is the least recently used
    Slot mRecentTail;
    StringTableEntry mRemoteStrings[EntryCount];
};

} // namespace TNL
