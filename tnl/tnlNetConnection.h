// One link to one peer: the packet layer. Every data packet carries its own
// sequence number and the acknowledgement state of the packets received, and
// every packet sent is settled exactly once, as delivered or lost, oldest
// first, so that the layers above can resend what matters. Sending is paced
// by a negotiated packet period and size or, when adaptive, by a congestion
// window; pings keep an idle link alive and unanswered pings end it.
//
// Packet header (bits, from bit 0; the first 24 bits are three bytes that
// stay readable when the rest is enciphered):
//   2 type | 5 sequence bits 0-4 | 1 marker (always 1) | 6 sequence bits 5-10
//   10 last received sequence | 3 ack byte count n | 8n ack mask
//   8 send delay / 8 | rate block and payload (data packets only)
//   | 40 digest (only with a cipher)
//
// Ownership: reference counted; the interface's lists hold the references.
// Main thread only; the error text is one process-wide buffer.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlConnectionParameters.h"
#include "tnl/tnlConnectionStringTable.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace TNL
{

class AsymmetricKey;
class BitStream;
class Certificate;
class NetInterface;
class PacketStream;
class SymmetricCipher;

// The record of one sent data packet, kept until the packet is settled as
// delivered or lost. Connection layers extend it with their own lists.
struct PacketNotify
{
    virtual ~PacketNotify() = default;

    bool rateChanged = false; // this packet carried the local rate
    U32 sendTime = 0;         // ms
    ConnectionStringTable::StringNoteList stringList;
    PacketNotify *nextPacket = nullptr;
};

// Rates of one side: what it sends at most and what it accepts.
struct NetRate
{
    U32 minPacketSendPeriod; // ms
    U32 minPacketRecvPeriod; // ms
    U32 maxSendBandwidth;    // bytes per second
    U32 maxRecvBandwidth;    // bytes per second
};

class NetConnection : public Object
{
    TNL_DECLARE_CLASS(NetConnection);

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

    // Why an attempt or a connection ended; 5 bits on the wire. Codes 11,
    // 15, 16 and 18 belong to the game and the master link.
    enum ReasonCode : U32
    {
        CodeTimeout = 0,
        CodeIdle = 1,
        CodeSelfDisconnect = 2,
        CodeKicked = 3,
        CodeFloodControl = 4,
        CodePuzzle = 5,
        CodeError = 6,
        CodeShutdown = 7,
        CodeBadLogin = 8,
        CodeDuplicateId = 9,
        CodeBadName = 10,
        CodeWrongGroup = 12,
        CodeWrongClassCount = 13,
        CodeServerFull = 14,
        CodeBanned = 17,
        ReasonCodeCount = 19,
    };
    static constexpr U32 ReasonCodeBitCount = 5;

    enum TypeFlags : U32
    {
        ConnectionToServer = BIT(0), // this side initiated the connection
        ConnectionToClient = BIT(1), // this side accepted it
        ConnectionAdaptive = BIT(2),
        ConnectionRemoteAdaptive = BIT(3), // the peer announced adaptive mode
    };

    enum PacketType : U32
    {
        DataPacket = 0,
        PingPacket = 1,
        AckPacket = 2,
        InvalidPacketType = 3,
    };

    // The process-wide error text holds at most this many bytes with its NUL.
    static constexpr U32 ErrorTextBufferSize = 256;

    // Draws the initial send sequence and the nonce; default rates.
    NetConnection();
    // Settles every unsettled packet as lost, then frees the string table.
    ~NetConnection() override;
    NetConnection(const NetConnection &) = delete;
    NetConnection &operator=(const NetConnection &) = delete;

    // A new connection of the registered class with exactly that name, when
    // a peer may ask for it; null otherwise.
    static NetConnection *create(const char *className);

    // Starts the handshake to the address; the interface keeps the
    // connection (pending, then established). False without an interface.
    bool connect(NetInterface *netInterface, const Address &address, bool requestKeyExchange = false,
                 bool requestCertificate = false);
    // Starts an arranged connection that a third party introduced: punches
    // to every possible address (at most ArrangedMaxPossibleAddresses are kept
    // once punches add more), then, as initiator, the arranged connect request
    // to the first peer whose punch proves it holds the secret. The secret is
    // 32 bytes (key, then init vector) that both sides were given; the buffer
    // is made to own its bytes and is kept by reference. The interface keeps
    // the connection while pending; the outcome comes through the handshake
    // callbacks as for connect. Nothing happens without an interface.
    void connectArranged(NetInterface *netInterface, const Vector<Address> &possibleAddresses,
                         const Nonce &nonce, const Nonce &serverNonce, ByteBuffer *arrangedSecret,
                         bool isInitiator, bool requestKeyExchange = false, bool requestCertificate = false);
    // Connects to a new peer of the same class in this process, without the
    // socket; both ends are established at once. False, and the peer
    // deleted, when either side refuses.
    bool connectLocal(NetInterface *clientInterface, NetInterface *serverInterface);
    // Ends the attempt or the connection through the owning interface.
    void disconnect(ReasonCode reason, const char *reasonText);

    // ---- called during the handshake; overrides call the base first ----
    // An attempt ended without a connection.
    virtual void onConnectAttemptTerminated(ReasonCode reason, const char *reasonText);
    // An established connection ended (time-out, peer's or own disconnect).
    virtual void onConnectionClosed(ReasonCode reason, const char *reasonText);
    // Sets ConnectionToServer on the initiating side, else ConnectionToClient.
    virtual void onConnectionEstablished();
    virtual bool validateCertificate(Certificate *certificate, bool isInitiator);
    virtual bool validatePublicKey(AsymmetricKey *key, bool isInitiator);
    // The base writes and checks the class group and its check value; a
    // refusal sets the reason (CodeWrongGroup).
    virtual void writeConnectRequest(BitStream *stream);
    virtual bool readConnectRequest(BitStream *stream, ReasonCode &reason);
    virtual void writeConnectAccept(BitStream *stream);
    virtual bool readConnectAccept(BitStream *stream, ReasonCode &reason);

    // ---- packet payload; overrides call the base first ----
    // Reads the payload of an accepted data packet.
    virtual void readPacket(BitStream *stream);
    // Runs before each decision to send a data packet.
    virtual void prepareWritePacket();
    // Writes the payload; notify is the packet's record.
    virtual void writePacket(BitStream *stream, PacketNotify *notify);
    // The packet of this record arrived / was lost. The base settles the
    // record's string notes.
    virtual void packetReceived(PacketNotify *notify);
    virtual void packetDropped(PacketNotify *notify);
    // A new, zeroed notify record of the class's own kind (owned by the queue).
    virtual PacketNotify *newPacketNotify();
    // The class group whose classes this connection exchanges;
    // NetClassGroupInvalid in the base, overridden by every connection class.
    virtual U32 getNetClassGroup() const;
    // Whether a data packet is worth sending now; false in the base.
    virtual bool hasDataToSend();

    // ---- driven by the interface ----
    // Sends a data packet when the period has passed (or forced), the window
    // has room and there is data; otherwise maybe a stand-alone ack.
    void checkPacketSend(bool force, U32 currentTime);
    // True when the peer is taken for dead; sends the pings meanwhile.
    bool checkTimeout(U32 currentTime);
    // One received datagram of this connection (top bit of byte 0 set).
    void readRawPacket(BitStream *stream);

    void setInterface(NetInterface *netInterface);
    NetInterface *getInterface() const;
    void setNetAddress(const Address &address) { mRemoteAddress = address; }
    const Address &getRemoteAddress() const { return mRemoteAddress; }
    // The peer's initial send sequence, learnt in the handshake.
    void setInitialRecvSequence(U32 sequence);
    U32 getInitialSendSequence() const { return mInitialSendSequence; }
    // Seals every packet from now on; null for plain packets.
    void setSymmetricCipher(SymmetricCipher *cipher);
    ConnectionParameters &getConnectionParameters() { return mConnectionParameters; }
    const ConnectionParameters &getConnectionParameters() const { return mConnectionParameters; }
    // The registered class name the server makes for this connection.
    const char *getClassName() const;

    // ---- rates ----
    // Fixed pacing; values are clamped to what the wire carries (periods 1
    // to 2048 ms, bandwidths up to 65535 bytes per second).
    void setFixedRates(U32 minPacketSendPeriod, U32 minPacketRecvPeriod, U32 maxSendBandwidth,
                       U32 maxRecvBandwidth);
    // Paced by the congestion window instead.
    void setAdaptive();
    bool isAdaptive() const { return (mTypeFlags & (ConnectionAdaptive | ConnectionRemoteAdaptive)) != 0; }
    U32 getPacketSendPeriod() const { return mPacketSendPeriod; }
    U32 getPacketSendSize() const { return mPacketSendSize; }
    F32 getCongestionWindow() const { return mCongestionWindow; }
    F32 getSlowStartThreshold() const { return mSlowStartThreshold; }
    // At most 30 data packets in flight, fewer by the window when adaptive.
    bool isWindowFull() const;

    // Loss as probabilities 0 to 1, latency in ms; 0 switches each off.
    void setSimulatedConditions(F32 sendLoss, U32 sendLatency, F32 receiveLoss, U32 receiveLatency);
    U32 getSimulatedReceiveLatency() const { return mSimulatedReceiveLatency; }
    U32 getSimulatedSendLatency() const { return mSimulatedSendLatency; }
    F32 getSimulatedSendLoss() const { return mSimulatedSendLoss; }
    F32 getSimulatedReceiveLoss() const { return mSimulatedReceiveLoss; }

    // Pings go out every timeoutMs of silence; after retryCount of them the
    // connection is dead (5000 ms and 10 by default).
    void setPingTimeouts(U32 timeoutMs, U32 retryCount);

    // Smoothed, in ms, never negative; half of it is the one-way time.
    F32 getRoundTripTime() const { return mRoundTripTime; }
    U32 timeSinceLastReceive() const;
    bool hasUnackedPackets() const { return mLastSendSequence != mHighestAckedSequence; }
    U32 getLastSendSequence() const { return mLastSendSequence; }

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
    // ends the connection that was reading, with CodeError and the text.
    static void setErrorText(const char *format, ...) TNL_PRINTF(1, 2);
    // Empty while no error is pending.
    static const char *getErrorText();
    static void clearErrorText();

  protected:
    // Builds and sends a stand-alone packet.
    void sendPing();
    void sendAck();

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
    friend class NetInterface;

    // Bits of the header fields.
    static constexpr U32 PacketTypeBitCount = 2;
    static constexpr U32 SequenceLowBitCount = 5;
    static constexpr U32 SequenceHighBitCount = 6;
    static constexpr U32 SequenceBitCount = SequenceLowBitCount + SequenceHighBitCount;
    static constexpr U32 AckSequenceBitCount = 10;
    static constexpr U32 MaxAckByteCount = 4;
    static constexpr U32 SendDelayBitCount = 8;
    // Entries of the sent-at record.
    static constexpr U32 SentAtRecordSize = 32;

    U32 currentTime() const;
    void updateNegotiatedRate();
    void writeRateInfo(BitStream *stream, PacketNotify *notify);
    void readRateInfo(BitStream *stream);
    void buildPacket(PacketType packetType, BitStream *stream);
    void writePacketHeader(BitStream *stream, PacketType packetType);
    void transmitPacket(PacketStream *stream);
    void sendStandaloneAckIfDue(U32 currentTime);
    // True only for a new data packet; applies acknowledgements.
    bool readHeader(BitStream *stream);
    void applyAcknowledgements(U32 ackedSequence, U32 ackMask, U32 sendDelay);
    void settlePacket(U32 sequence, bool delivered);
    void updateRoundTripTime(U32 sendDelay);

    U32 mLastSeqRecvdAtSend[SentAtRecordSize] = {};
    U32 mLastSeqRecvd = 0;
    U32 mHighestAckedSequence = 0;
    U32 mLastSendSequence = 0;
    U32 mAckMask = 0;
    // Received sequences at or below this are known to the peer as acked.
    U32 mLastRecvAckAck = 0;
    U32 mInitialSendSequence = 0;
    U32 mInitialRecvSequence = 0;
    U32 mHighestAckedSendTime = 0; // ms, of the packet being settled
    U32 mPingTimeout;              // ms
    U32 mPingRetryCount;
    U32 mLastPacketRecvTime = 0; // ms
    U32 mLastUpdateTime = 0;     // ms, last data packet sent
    F32 mRoundTripTime = 0;      // ms
    U32 mSendDelayCredit = 0;    // ms
    U32 mSimulatedSendLatency = 0;
    U32 mSimulatedReceiveLatency = 0;
    F32 mSimulatedSendLoss = 0;
    F32 mSimulatedReceiveLoss = 0;
    NetRate mLocalRate;
    NetRate mRemoteRate;
    bool mLocalRateChanged = true;
    U32 mPacketSendSize = 0;   // bytes
    U32 mPacketSendPeriod = 0; // ms
    Address mRemoteAddress;
    U32 mPingSendCount = 0;
    U32 mLastPingSendTime = 0; // ms
    PacketNotify *mNotifyQueueHead = nullptr;
    PacketNotify *mNotifyQueueTail = nullptr;
    ConnectionParameters mConnectionParameters;
    U32 mConnectSendCount = 0;
    U32 mConnectLastSendTime = 0; // ms
    SafePtr<NetInterface> mInterface;
    RefPtr<SymmetricCipher> mSymmetricCipher;
    F32 mCongestionWindow;    // packets
    F32 mSlowStartThreshold;  // packets
    U32 mLastSeqRecvdAck = 0; // last stand-alone acknowledgement
    U32 mLastAckTime = 0;     // ms
    std::unique_ptr<ConnectionStringTable> mStringTable;
};

// One entry of the connection class list: a connection class and whether a
// peer may ask for it in a connect request. Registered before main, newest
// first.
class NetConnectionRep
{
  public:
    NetConnectionRep(NetClassRep *classRep, bool canRemoteCreate);
    NetConnectionRep(const NetConnectionRep &) = delete;
    NetConnectionRep &operator=(const NetConnectionRep &) = delete;

    NetClassRep *getClassRep() const { return mClassRep; }
    bool canRemoteCreate() const { return mCanRemoteCreate; }
    const NetConnectionRep *getNext() const { return mNext; }
    static const NetConnectionRep *getFirst() { return sFirst; }

  private:
    NetClassRep *mClassRep;
    bool mCanRemoteCreate;
    NetConnectionRep *mNext;
    static inline NetConnectionRep *sFirst = nullptr;
};

} // namespace TNL

// In one source file, in the class's namespace: registers a connection class
// (created by name) and enters it in the connection class list.
#define TNL_IMPLEMENT_NETCONNECTION(className, canRemoteCreate)                                              \
    TNL_IMPLEMENT_CLASS(className)                                                                           \
    static ::TNL::NetConnectionRep gNetConnectionRep##className(&className::sNetClassRep, canRemoteCreate)
