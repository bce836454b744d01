// An object of the authoritative side that ghost connections replicate to
// their peers, and the ghost copies they create there.
//
// A server object marks the parts of its state that changed with update bits
// (markDirty); once per tick collectDirtyObjects hands those bits to every
// ghost record of the object, one per sending connection, and each
// connection writes the selected state with writeUpdate when the object's
// turn comes. The ghost reads it back with readUpdate. State is never resent
// as such: a lost update only puts its bits back, and the current state is
// written again.
//
// Ownership: reference counted. A receiving connection holds one reference
// on each ghost it created; server objects belong to the game. Main thread
// only: the dirty list and the initial-update flag are process-wide.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class BitStream;
class GhostConnection;
class NetEvent;
struct GhostRecord;

class NetObject : public Object
{
  public:
    enum NetFlags : U32
    {
        IsGhost = BIT(1),              // a ghost created by a receiving connection
        LocalConnectionsOnly = BIT(2), // ghost only to connections with an in-process peer
        Ghostable = BIT(3),            // may be ghosted at all
    };

    // Priority step per packet an update has waited, in the base priority.
    static constexpr F32 PriorityPerSkippedPacket = 0.1f;

    // Not dirty, ghost index -1, no records, no flags.
    NetObject();
    // Detaches every ghost record (the sending connections then delete the
    // ghosts on their peers) and leaves the dirty list.
    ~NetObject() override;
    NetObject(const NetObject &) = delete;
    NetObject &operator=(const NetObject &) = delete;

    // ---- receiving side; overrides call the base ----
    // The ghost was created and its first update read. False rejects the
    // packet: the connection closes with the error text the override set,
    // or "Invalid packet.".
    virtual bool onGhostAdded(GhostConnection *connection);
    // The ghost was created; its first update is read next.
    virtual void onGhostAddedBeforeUpdate(GhostConnection *connection);
    // The ghost is being deleted.
    virtual void onGhostRemoved();

    // ---- sending side ----
    // The packet that created this object's ghost on the connection was
    // acknowledged.
    virtual void onGhostDelivered(GhostConnection *connection);
    // Priority of a pending update for the connection whose scope object is
    // given; higher goes first. The base: skip count x 0.1.
    virtual F32 updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips);
    // Writes the state that the mask selects. Returns the bits that still
    // have to be sent later (0: everything was written). During the first
    // update of a ghost isInitialUpdate() is true and the mask is all bits.
    virtual U32 writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream);
    // Reads what writeUpdate wrote. Malformed state (bits it does not know,
    // values out of range) sets the connection error text
    // (NetConnection::setErrorText); a read past the end leaves the stream's
    // error flag. Either ends the connection.
    virtual void readUpdate(GhostConnection *connection, BitStream *stream);
    // Run on the connection's scope object before each packet: puts into
    // scope (GhostConnection::markInScope) everything this object can see.
    // The base puts only itself into scope.
    virtual void scopeQuery(GhostConnection *connection);

    // ---- dirty state ----
    // ORs the bits into the dirty mask; an object that was clean joins the
    // dirty list. Marking no bits does nothing.
    void markDirty(U32 updateBits);
    // Takes the bits back: out of the dirty mask, and out of every ghost
    // record's update mask (a record left with nothing to send stops
    // waiting for a packet).
    void clearDirty(U32 updateBits);
    U32 getDirtyMask() const { return mDirtyMask; }
    // Hands the dirty bits of every listed object to its ghost records and
    // empties the list. The interface runs it once per tick before any
    // packet is written.
    static void collectDirtyObjects();

    bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
    bool isLocalConnectionsOnly() const { return (mNetFlags & LocalConnectionsOnly) != 0; }
    bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }

    // True only while the first update of a ghost is written or read.
    static bool isInitialUpdate() { return sIsInitialUpdate; }

    // On a ghost, its index on the owning connection; -1 on a server object.
    S32 getGhostIndex() const { return mNetIndex; }
    // On a ghost, the connection that created it (null once that connection
    // has let it go); null on a server object.
    GhostConnection *getOwningConnection() const { return mOwningConnection; }
    // On a ghost whose connection has an in-process peer: the server's
    // object, while it lives. Null otherwise.
    NetObject *getServerObject() const { return mServerObject; }

    // Sends an object call: a ghost posts it to its connection to the
    // server; a server object posts it to the call target connection when
    // one is set, else to every connection whose ghost of it is fully
    // available. Connections may refuse it; the others still take it. Holds
    // a reference while posting, so an event that no connection took is
    // deleted here.
    void postRpc(NetEvent *event);

    // The connection whose object call is being dispatched, null otherwise.
    static GhostConnection *currentRpcConnection() { return sCurrentRpcConnection; }
    // While set, server objects send their calls to this connection only;
    // the caller that sets it clears it again.
    static void setRpcTargetConnection(GhostConnection *connection) { sRpcTargetConnection = connection; }

  protected:
    U32 mNetFlags = 0;

  private:
    // A small number of its own from the first time a sending connection
    // keeps a record of it, by which every such connection finds its record
    // at once; 0 before. Given back when the object goes. Beside the flags,
    // which a scope pass reads with it.
    U32 mScopeId = 0;

    friend class GhostConnection;
    friend class NetObjectRPCEvent;

    void leaveDirtyList();

    NetObject *mPrevDirtyList = nullptr;
    NetObject *mNextDirtyList = nullptr;
    U32 mDirtyMask = 0; // listed exactly while not 0
    S32 mNetIndex = -1; // a ghost's index on its owning connection
    GhostRecord *mFirstObjectRef = nullptr;
    SafePtr<NetObject> mServerObject;
    GhostConnection *mOwningConnection = nullptr;

    static inline NetObject *sDirtyList = nullptr;
    static inline bool sIsInitialUpdate = false;
    static inline GhostConnection *sCurrentRpcConnection = nullptr;
    static inline GhostConnection *sRpcTargetConnection = nullptr;
};

} // namespace TNL
