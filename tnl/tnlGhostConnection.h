// A connection that replicates network objects: the sending side keeps one
// ghost record per object in scope, the receiving side the ghosts it created,
// both named on the wire by the ghost index.
//
// For now this holds only what remote procedure calls on objects need: the
// two roles, the ghost records with their zones and lookup table, putting an
// object into scope and detaching it, the local ghosts, and the three index
// lookups. The ghost stream (creation, updates, deletion, acknowledgement),
// the ghosting calls and the class-count handshake grow here.
#pragma once

#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <memory>

namespace TNL
{

// What a sending connection keeps for one object it ghosts.
struct GhostRecord
{
    enum Flags : U32
    {
        InScope = 1,
        AlwaysInScope = 2,
        AwaitingCreate = 4, // the creation must still be sent
        CreateInFlight = 8,
        AwaitingDelete = 16, // the deletion must be sent
        DeleteInFlight = 32,
        // With any of these the ghost is not available: calls and index
        // lookups treat the object as not ghosted.
        NotAvailable = AwaitingCreate | CreateInFlight | AwaitingDelete | DeleteInFlight,
    };

    NetObject *object = nullptr;          // null once detached
    U32 updateMask = 0;                   // bits still to send
    GhostRecord *nextObjectRef = nullptr; // the object's record list
    GhostRecord *prevObjectRef = nullptr;
    GhostConnection *connection = nullptr;
    GhostRecord *nextLookupInfo = nullptr; // same lookup bucket
    U32 updateSkipCount = 0;
    U32 flags = 0;
    F32 priority = 0;
    U32 index = 0;      // the ghost index, fixed for the record's life
    U32 arrayIndex = 0; // current position in the ghost array
};

class GhostConnection : public EventConnection
{
  public:
    // Ghost indices fill 18 bits on the wire, so a connection ghosts at most
    // 262,144 objects.
    static constexpr U32 GhostIdBitSize = 18;
    static constexpr U32 MaxGhostCount = 1 << GhostIdBitSize;
    static constexpr U32 GhostLookupTableSize = 4096;
    static constexpr U32 AllUpdateBits = 0xFFFFFFFF;

    GhostConnection();
    // Clears every ghost record and deletes the local ghosts.
    ~GhostConnection() override;

    // On: becomes a sending connection (the lookup table is allocated once).
    // Off: clears every ghost record.
    void setSendsGhosts(bool on);
    // On: becomes a receiving connection. Off: deletes every local ghost and
    // stops receiving.
    void setReceivesGhosts(bool on);
    bool sendsGhosts() const { return mSendsGhosts; }
    bool receivesGhosts() const { return mReceivesGhosts; }

    // Puts the object into scope on a sending connection while scoping is
    // on: a new record awaits creation, an existing one is marked in scope.
    // Objects that are not ghostable, local-only objects on a network
    // connection, classes beyond the agreed class count and objects beyond a
    // full table are ignored.
    void markInScope(NetObject *object);

    // -1 for null. Receiving side: the object's own ghost index. Sending
    // side: the index of its record while the ghost is available, else -1.
    S32 getGhostIndex(NetObject *object);
    // Receiving side: the ghost at the index, null for an index outside the
    // table or an empty slot.
    NetObject *ghostAt(S32 index);
    // Sending side: the object whose record has the index; null beyond the
    // records or when the record is detached.
    NetObject *objectAtGhostIndex(S32 index);

    // Marks the record for deletion on the peer and unlinks it from its object.
    void detachGhost(GhostRecord *record);
    // Receiving side: removes every ghost (onGhostRemoved, then the reference
    // is released); the table keeps its length.
    void deleteLocalGhosts();
    // Sending side: detaches and frees every record, then deletes them all;
    // ghost indices start again at 0.
    void clearGhostRecords();

  protected:
    // The receiving side installs a ghost it created for the index
    // (below MaxGhostCount): the slot holds one reference and the ghost
    // belongs to this connection.
    void installLocalGhost(S32 index, NetObject *ghost);
    void freeGhostRecord(GhostRecord *record);

    bool mScoping = false;
    bool mGhosting = false;
    U32 mGhostClassCount = 0;
    // [0, update limit): records with bits to send; [update limit, used
    // limit): records with nothing to send; [used limit, end): free records.
    Vector<GhostRecord *> mGhostArray;
    S32 mGhostZeroUpdateIndex = 0;    // the update limit
    S32 mGhostFreeIndex = 0;          // the used limit
    Vector<GhostRecord *> mGhostRefs; // by ghost index; owns the records

  private:
    GhostRecord *&lookupBucket(NetObject *object);
    GhostRecord *findRecord(NetObject *object);
    void unlinkRecord(GhostRecord *record);
    GhostRecord *takeFreeRecord();
    void swapRecords(U32 a, U32 b);
    void moveIntoUpdateZone(GhostRecord *record);
    void moveOutOfUpdateZone(GhostRecord *record);

    bool mSendsGhosts = false;
    bool mReceivesGhosts = false;
    std::unique_ptr<GhostRecord *[]> mGhostLookupTable;
    Vector<RefPtr<NetObject>> mLocalGhosts;
};

} // namespace TNL
