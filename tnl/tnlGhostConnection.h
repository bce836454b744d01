// A connection that replicates network objects: the sending side keeps one
// ghost record per object in scope, the receiving side the ghosts it created,
// both named on the wire by the ghost index.
//
// Before each packet the sending side asks its scope object what is in
// scope; objects that enter get a record (and a creation on the peer),
// records of objects that left are deleted on the peer. Every data packet
// then ends with the ghost section, after the event section: as many
// creations, updates and deletions as fit, highest priority first. Each
// update remembers the state bits it carried; when its packet is lost, the
// bits that no later packet carries go back into the record's mask, and the
// current state is written again.
//
// Ghost section (bits):
//   [32 marker 0xF00DBAAD, with event-size debugging]
//   1 section flag (only on a sending connection; 0 ends the section)
//   { 1 | [4 index width - 3, before the first ghost] | width ghost index
//       | 1 delete flag (1 ends the entry) | [16 end position, debugging]
//       | [class id, for a new ghost] | the object's update }*  0
//
// An entry that does not fit behind what the packet already holds waits for
// the next packet, and so do the entries after it. An entry of more than
// 4224 bits fits no packet: it is skipped, with a warning logged for each
// packet, and the connection goes on.
//
// Ghosting starts with rpcStartGhosting (new sequence) from the sending
// side; the receiving side answers rpcReadyForNormalGhosts with the same
// sequence, and only then are creations and updates written. rpcEndGhosting
// deletes every ghost on the receiving side.
//
// Ownership: the connection owns its ghost records and holds one reference
// on each local ghost. Main thread only.
#pragma once

#include "tnl/tnlDataChunker.h"
#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlRPC.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <memory>
#include <vector>

namespace TNL
{

struct GhostUpdateNote;

// What a sending connection keeps for one object it ghosts.
struct GhostRecord
{
    // Whether a record is in scope is kept by its connection (see
    // mInScopeBits), beside the flags.
    enum Flags : U32
    {
        AlwaysInScope = 2,
        AwaitingCreate = 4, // the creation must still be sent
        CreateInFlight = 8,
        AwaitingDelete = 16, // the deletion must be sent
        DeleteInFlight = 32,
        // With any of these the ghost is not available: calls and index
        // lookups treat the object as not ghosted.
        NotAvailable = AwaitingCreate | CreateInFlight | AwaitingDelete | DeleteInFlight,
        InFlight = CreateInFlight | DeleteInFlight,
    };

    NetObject *object = nullptr;           // null once detached
    U32 updateMask = 0;                    // bits still to send
    GhostUpdateNote *lastUpdate = nullptr; // newest unsettled update note
    GhostRecord *nextObjectRef = nullptr;  // the object's record list
    GhostRecord *prevObjectRef = nullptr;
    GhostConnection *connection = nullptr;
    U32 updateSkipCount = 0;               // packets since the last update written
    U32 flags = 0;
    F32 priority = 0;   // for the packet being written
    U32 index = 0;      // the ghost index, fixed for the record's life
    U32 arrayIndex = 0; // current position in the ghost array
    U32 scopeId = 0;    // the object's scope id while attached
};

// One record's entry in one packet: what that packet carried for it.
struct GhostUpdateNote
{
    U32 updateMask = 0; // state bits the packet carried
    U32 flags = 0;      // CreateInFlight or DeleteInFlight when it carried one
    GhostRecord *record = nullptr;
    GhostUpdateNote *nextInPacket = nullptr;
    GhostUpdateNote *newer = nullptr; // the record's note in a later packet
};

class GhostConnection : public EventConnection
{
  public:
    // Ghost indices fill at most 18 bits on the wire, so a connection ghosts
    // at most 262,144 objects.
    static constexpr U32 GhostIdBitSize = 18;
    static constexpr U32 MaxGhostCount = 1 << GhostIdBitSize;
    // Above this many records in use, each scoping pass frees records of
    // objects not seen in scope since the previous pass.
    static constexpr U32 NearlyFullGhostCount = MaxGhostCount - 10;
    static constexpr U32 AllUpdateBits = 0xFFFFFFFF;
    // The index width travels as width - 3 in 4 bits.
    static constexpr U32 MinGhostIndexBitSize = 3;
    static constexpr U32 GhostIndexWidthBitCount = 4;
    // The ghost class count travels in the handshake in 16 bits.
    static constexpr U32 GhostClassCountBitCount = 16;
    // Priority of a pending deletion: before every ordinary update.
    static constexpr F32 DeletePriority = 10000.0f;

    GhostConnection();
    // Settles every unsettled packet as lost, clears the ghost records and
    // deletes the local ghosts.
    ~GhostConnection() override;

    // ---- roles ----
    // On: becomes a sending connection. Off: clears every ghost record; the
    // role stays.
    void setSendsGhosts(bool on);
    // On: becomes a receiving connection. Off: deletes every local ghost and
    // stops receiving.
    void setReceivesGhosts(bool on);
    bool sendsGhosts() const { return mSendsGhosts; }
    bool receivesGhosts() const { return mReceivesGhosts; }

    // ---- ghosting periods (sending side) ----
    // New ghosting sequence, scoping on, rpcStartGhosting to the peer.
    void activateGhosting();
    // Ghosting and scoping off, rpcEndGhosting to the peer, new sequence,
    // every record cleared.
    void resetGhosting();
    bool isGhosting() const { return mGhosting; }
    bool isScoping() const { return mScoping; }
    U32 getGhostingSequence() const { return mGhostingSequence; }

    // ---- scope ----
    // The object whose scope query runs before each packet (weak), or null.
    void setScopeObject(NetObject *object) { mScopeObject = object; }
    NetObject *getScopeObject() const { return mScopeObject; }
    // Puts the object into scope on a sending connection while scoping is
    // on: a new record awaits creation, an existing one is marked in scope.
    // Objects that are not ghostable, local-only objects on a network
    // connection, classes beyond the agreed class count and objects beyond a
    // full table are ignored.
    void markInScope(NetObject *object)
    {
        if (!mSendsGhosts || !mScoping || !object->isGhostable()) return;
        if (object->isLocalConnectionsOnly() && !isLocalConnection()) return;
        // An object with a record passed the class checks, which cannot
        // change, when the record was made: marking it is one bit.
        const U32 id = object->mScopeId;
        if (hasRecord(id))
            mInScopeBits[id >> 6] |= U64(1) << (id & 63);
        else
            addToScope(object);
    }
    // Whether markInScope(object) would only set the object's bit, or
    // ignore it: no new record would be made.
    bool marksByBit(const NetObject *object) const
    {
        if (!mSendsGhosts || !mScoping || !object->isGhostable()) return true;
        if (object->isLocalConnectionsOnly() && !isLocalConnection()) return true;
        return hasRecord(object->mScopeId);
    }
    // markInScope for a set of objects kept as bits by scope id (scopeIdOf),
    // word by word, when it would only set their bits: the set holds
    // ghostable objects without LocalConnectionsOnly, and this connection
    // has a record of each. Otherwise nothing is marked and false returned:
    // the caller marks them one by one, so that new records follow its order.
    bool markRecordedInScope(const U64 *idBits, size_t wordCount);
    // The object's scope id, given now when it has none, so that a set of
    // objects can be kept as bits before any connection has a record of them.
    static U32 scopeIdOf(NetObject *object)
    {
        if (!object->mScopeId) object->mScopeId = takeScopeId();
        return object->mScopeId;
    }
    // Keeps the object in scope without scope queries / lets it go again.
    void setScopeAlways(NetObject *object);
    void clearScopeAlways(NetObject *object);

    // ---- lookups ----
    // -1 for null. Receiving side: the object's own ghost index. Sending
    // side: the index of its record while the ghost is available, else -1.
    S32 getGhostIndex(NetObject *object);
    // Receiving side: the ghost at the index, null for an index outside the
    // table or an empty slot.
    NetObject *ghostAt(S32 index);
    // Sending side: the object whose record has the index; null beyond the
    // records or when the record is detached.
    NetObject *objectAtGhostIndex(S32 index);
    // Ghost classes both sides know, and the bits of their ids on the wire.
    U32 getGhostClassCount() const { return mGhostClassCount; }
    U8 getGhostClassBitSize() const { return mGhostClassBitSize; }

    // Marks the record for deletion on the peer and unlinks it from its object.
    void detachGhost(GhostRecord *record);
    // Receiving side: removes every ghost (onGhostRemoved, then the reference
    // is released); the table keeps its length.
    void deleteLocalGhosts();
    // Sending side: forgets every update in flight, detaches and frees every
    // record, then deletes them all; ghost indices start again at 0.
    void clearGhostRecords();

    // ---- handshake: the ghost class count, after the event class count ----
    void writeConnectRequest(BitStream *stream) override;
    bool readConnectRequest(BitStream *stream, ReasonCode &reason) override;
    void writeConnectAccept(BitStream *stream) override;
    // Refuses (with a LogConnection line) a count above this side's.
    bool readConnectAccept(BitStream *stream, ReasonCode &reason) override;

    // ---- packets: the ghost section follows the event section ----
    void readPacket(BitStream *stream) override;
    // Scoping: ages the pending records and runs the scope query.
    void prepareWritePacket() override;
    void writePacket(BitStream *stream, PacketNotify *notify) override;
    void packetReceived(PacketNotify *notify) override;
    void packetDropped(PacketNotify *notify) override;
    PacketNotify *newPacketNotify() override;
    // Events to send, or records with something to send.
    bool hasDataToSend() override;

    // ---- receiving side notifications ----
    // Ghosting starts (before the ready answer goes back).
    virtual void onStartGhosting();
    // Every ghost was deleted at the end of a ghosting period.
    virtual void onEndGhosting();

    TNL_DECLARE_RPC(rpcStartGhosting, (U32 sequence));
    TNL_DECLARE_RPC(rpcReadyForNormalGhosts, (U32 sequence));
    TNL_DECLARE_RPC(rpcEndGhosting, ());

  protected:
    // The update notes of one packet, newest first.
    struct GhostPacketNotify : EventPacketNotify
    {
        GhostUpdateNote *ghostList = nullptr;
        GhostPacketNotify *nextGhostPacket = nullptr; // see mGhostPackets
    };

    // The receiving side installs a ghost it created for the index
    // (below MaxGhostCount): the slot holds one reference and the ghost
    // belongs to this connection.
    void installLocalGhost(S32 index, NetObject *ghost);
    void freeGhostRecord(GhostRecord *record);

    bool mScoping = false;
    bool mGhosting = false;
    U32 mGhostingSequence = 0;
    U32 mGhostClassCount = 0;
    U8 mGhostClassBitSize = 0;
    // [0, update limit): records with bits to send; [update limit, used
    // limit): records with nothing to send; [used limit, end): free records.
    Vector<GhostRecord *> mGhostArray;
    S32 mGhostZeroUpdateIndex = 0;    // the update limit
    S32 mGhostFreeIndex = 0;          // the used limit
    Vector<GhostRecord *> mGhostRefs; // by ghost index; owns the records

  private:
    friend class NetObject;

    struct GhostPacketQueue
    {
        GhostPacketNotify *head = nullptr;
        GhostPacketNotify *tail = nullptr;
    };

    static ClassChunker<GhostUpdateNote> &notePool();

    bool isDebuggingSizes() const { return getConnectionParameters().debugObjectSizes; }

    // Records and zones (tnlGhostConnection.cpp).
    void addToScope(NetObject *object); // markInScope for an object without a record
    bool hasRecord(U32 scopeId) const
    {
        return scopeId < mRecordIndices.size() && (mRecordBits[scopeId >> 6] >> (scopeId & 63)) & 1;
    }
    GhostRecord *findRecord(const NetObject *object) const
    {
        const U32 id = object->mScopeId;
        return hasRecord(id) ? mGhostRefs[S32(mRecordIndices[id])] : nullptr;
    }
    // A detached record is never in scope.
    bool isInScope(const GhostRecord *record) const
    {
        return record->object && (mInScopeBits[record->scopeId >> 6] >> (record->scopeId & 63)) & 1;
    }
    void setOutOfScope(const GhostRecord *record)
    {
        if (record->object) mInScopeBits[record->scopeId >> 6] &= ~(U64(1) << (record->scopeId & 63));
    }
    // The numbers objects find their records by, shared by every sending
    // connection; 0 is no number. Main thread only.
    static U32 takeScopeId();
    static void releaseScopeId(U32 id);
    void unlinkRecord(GhostRecord *record);
    GhostRecord *takeFreeRecord();
    void swapRecords(U32 a, U32 b);
    bool isInUpdateZone(const GhostRecord *record) const
    {
        return S32(record->arrayIndex) < mGhostZeroUpdateIndex;
    }
    void moveIntoUpdateZone(GhostRecord *record);
    void moveOutOfUpdateZone(GhostRecord *record);
    // The record has new bits to send / loses bits (NetObject's dirty mask).
    void addUpdateBits(GhostRecord *record, U32 bits);
    void clearUpdateBits(GhostRecord *record, U32 bits);
    void freeIdleRecords();
    void ageUpdateZone();
    U32 ownGhostClassCount() const;
    void setGhostClassCount(U32 count);

    // The ghost section (tnlGhostConnectionStream.cpp).
    void writeGhostSection(BitStream *stream, GhostPacketNotify *notify);
    // Detaches, frees and prioritises the update zone, then sorts it;
    // returns the largest ghost index in it.
    U32 prepareUpdateZone();
    void sortUpdateZone();
    enum class EntryResult
    {
        Written,
        Overflowed, // rolled back; may fit a packet with less before it
        TooLarge,   // rolled back; fits no packet
    };
    EntryResult writeGhostEntry(BitStream *stream, GhostPacketNotify *notify, GhostRecord *record,
                                U32 indexBitSize, bool &widthWritten);
    U32 writeGhostState(BitStream *stream, GhostRecord *record, bool creating);
    void noteWrittenEntry(GhostPacketNotify *notify, GhostRecord *record, U32 remaining);
    void readGhostSection(BitStream *stream);
    void readGhostDelete(U32 index);
    // False when reading must stop (error text set or stream broken).
    bool readGhostUpdate(BitStream *stream, U32 index);
    bool readGhostCreate(BitStream *stream, U32 index);
    void settlePacketNotes(GhostPacketNotify *notify, bool delivered);
    void settleDeliveredNote(GhostUpdateNote *note);
    void settleDroppedNote(GhostUpdateNote *note);
    void unlinkNote(GhostUpdateNote *note);
    // Takes the packet's notes off the in-flight queue; null when it has none.
    GhostUpdateNote *takePacketNotes(GhostPacketNotify *notify);
    void forgetNotesInFlight();

    bool mSendsGhosts = false;
    bool mReceivesGhosts = false;
    // By scope id: whether this connection has a record of the object, the
    // record's ghost index, and whether it is in scope. A scope pass reads
    // and writes the bits only, a few lines for hundreds of objects.
    std::vector<U64> mRecordBits;
    std::vector<U64> mInScopeBits;
    std::vector<U32> mRecordIndices;
    Vector<RefPtr<NetObject>> mLocalGhosts;
    SafePtr<NetObject> mScopeObject;
    // The packets in flight that carry update notes, oldest first. Packets
    // settle oldest first, so each settled one is at the head or absent;
    // clearing the records walks it to free every note in flight.
    GhostPacketQueue mGhostPackets;
};

} // namespace TNL
