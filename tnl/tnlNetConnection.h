// One link to one peer. For now this holds only what the event and remote
// procedure call layer and the connection string table rely on: the type
// flags, the class group, the connection state, the string table, the queue
// of notify records of sent packets and the process-wide error text. The
// packet layer (sequence numbers, acknowledgement, pacing, the cipher) grows
// here.
#pragma once

#include "tnl/tnlConnectionStringTable.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace TNL
{

// The record of one sent data packet, kept until the packet is settled as
// delivered or lost. Connection layers extend it with their own lists.
struct PacketNotify
{
    virtual ~PacketNotify() = default;

    bool rateChanged = false;
    U32 sendTime = 0; // ms
    ConnectionStringTable::StringNoteList stringList;
    PacketNotify *nextPacket = nullptr;
};

class NetConnection : public Object
{
  public:
    enum ConnectionState : S32
    {
        NotConnected = 0,
        SendingChallengeRequest = 1,
        PunchingThroughFirewalls = 2,
        ComputingPuzzleSolution = 3,
        SentConnectRequest = 4,
        ConnectTimedOut = 5,
        ConnectRejected = 6,
        Connected = 7,
        Disconnected = 8,
        TimedOut = 9,
    };

    enum TypeFlags : U32
    {
        ConnectionToServer = BIT(0), // this side initiated the connection
        ConnectionToClient = BIT(1), // this side accepted it
        ConnectionAdaptive = BIT(2),
        ConnectionRemoteAdaptive = BIT(3),
    };

    // The process-wide error text holds at most this many bytes with its NUL.
    static constexpr U32 ErrorTextBufferSize = 256;

    NetConnection();
    // Settles every unsettled packet as lost, then frees the string table.
    ~NetConnection() override;
    NetConnection(const NetConnection &) = delete;
    NetConnection &operator=(const NetConnection &) = delete;

    // The packet of this record arrived / was lost. The base settles the
    // record's string notes. Overrides call the base first.
    virtual void packetReceived(PacketNotify *notify);
    virtual void packetDropped(PacketNotify *notify);

    // A new, zeroed notify record of the class's own kind (owned by the queue).
    virtual PacketNotify *newPacketNotify();

    // The class group whose classes this connection exchanges;
    // NetClassGroupInvalid in the base, overridden by every connection class.
    virtual U32 getNetClassGroup() const;

    // Creates the connection string table once; later calls do nothing.
    void setTranslatesStrings();
    // Null unless string translation is on.
    ConnectionStringTable *getStringTable() const { return mStringTable.get(); }

    bool isConnectionToServer() const { return (mTypeFlags & ConnectionToServer) != 0; }
    bool isConnectionToClient() const { return (mTypeFlags & ConnectionToClient) != 0; }
    void setIsConnectionToServer() { mTypeFlags |= ConnectionToServer; }
    void setIsConnectionToClient() { mTypeFlags |= ConnectionToClient; }

    // True when the peer lives in this process.
    bool isLocalConnection() const { return !mLocalPeer.isNull(); }

    ConnectionState getConnectionState() const { return mConnectionState; }
    void setConnectionState(ConnectionState state) { mConnectionState = state; }

    // Formats into the process-wide error text, cut to 255 characters. Set
    // by the readers of a packet when its content is malformed; an error text
    // ends the connection that was reading.
    static void setErrorText(const char *format, ...) TNL_PRINTF(1, 2);
    // Empty while no error is pending.
    static const char *getErrorText();
    static void clearErrorText();

  protected:
    // The notify queue, oldest first. appendPacketNotify adds the record of a
    // data packet about to be written; that record is the one string notes
    // go to until the next append.
    PacketNotify *appendPacketNotify();
    PacketNotify *getNewestPacketNotify() const { return mNotifyQueueTail; }
    // Takes the oldest record off the queue, runs packetReceived or
    // packetDropped on it and frees it. Does nothing on an empty queue.
    void settleOldestPacket(bool delivered);
    // Settles every record left in the queue as lost.
    void dropAllPending();

    U32 mTypeFlags = 0;
    ConnectionState mConnectionState = NotConnected;
    SafePtr<NetConnection> mLocalPeer;

  private:
    friend class ConnectionStringTable;

    PacketNotify *mNotifyQueueHead = nullptr;
    PacketNotify *mNotifyQueueTail = nullptr;
    std::unique_ptr<ConnectionStringTable> mStringTable;
};

} // namespace TNL
