// An object of the authoritative side that ghost connections replicate to
// their peers, and the ghost copies they create there.
//
// For now this holds only what remote procedure calls on objects need: the
// net flags, the ghost index, the list of ghost records (one per sending
// connection that ghosts the object), the owning connection of a ghost, and
// the posting of object calls. Dirty masks, updates and the ghost
// notifications grow here.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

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

    NetObject();
    // Detaches every ghost record, so the sending connections delete the
    // ghosts on their peers.
    ~NetObject() override;
    NetObject(const NetObject &) = delete;
    NetObject &operator=(const NetObject &) = delete;

    // A ghost being removed on the receiving side. Overrides call the base.
    virtual void onGhostRemoved();

    bool isGhost() const { return (mNetFlags & IsGhost) != 0; }
    bool isLocalConnectionsOnly() const { return (mNetFlags & LocalConnectionsOnly) != 0; }
    bool isGhostable() const { return (mNetFlags & Ghostable) != 0; }

    // On a ghost, the connection that created it (null once that connection
    // has let it go); null on a server object.
    GhostConnection *getOwningConnection() const { return mOwningConnection; }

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
    friend class GhostConnection;
    friend class NetObjectRPCEvent;

    S32 mNetIndex = -1; // a ghost's index on its owning connection
    GhostRecord *mFirstObjectRef = nullptr;
    GhostConnection *mOwningConnection = nullptr;

    static inline GhostConnection *sCurrentRpcConnection = nullptr;
    static inline GhostConnection *sRpcTargetConnection = nullptr;
};

} // namespace TNL
