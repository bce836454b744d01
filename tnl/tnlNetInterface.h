// One UDP socket and every connection made through it. The owner calls
// checkIncomingPackets and then processConnections on each pass of its loop:
// the first drains the socket, handing data packets to their connection and
// answering the info packets of the connect handshake; the second delivers
// held-back packets, lets every connection send, and retries and times out
// handshakes and connections.
//
// Handshake (info packets, first byte = type, top bit 0):
//   client                               server
//   0 challenge request  ------------->  stateless answer
//                        <-------------  1 challenge response (token, puzzle)
//   solve the puzzle
//   2 connect request    ------------->  token and puzzle checked, class made
//                        <-------------  4 accept, or 3 reject (5-bit reason)
//   either side: 5 disconnect.
//
// Arranged connection (two peers that a third party introduced, each given
// the other's candidate addresses and the same 48 bytes):
//   initiator                            other side
//   6 punch to every candidate  <----->  6 punch to every candidate
//   first punch sealed with the secret:
//   7 arranged connect request  ------>  secret and nonces checked
//                               <------  4 accept, or 3 reject
//
// Ownership: the established list and the pending list each hold one
// reference per connection; the hash table only points. Main thread only.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlAddressTable.h"
#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlCertificate.h"
#include "tnl/tnlClientPuzzle.h"
#include "tnl/tnlIdentityToken.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlSocket.h"
#include "tnl/tnlSymmetricCipher.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace TNL
{

class PacketStream;
struct ConnectionParameters;

// Info packet types; 8 and above belong to the owner (handleInfoPacket).
enum InfoPacketType : U8
{
    ConnectChallengeRequest = 0,
    ConnectChallengeResponse = 1,
    ConnectRequest = 2,
    ConnectReject = 3,
    ConnectAccept = 4,
    Disconnect = 5,
    Punch = 6,
    ArrangedConnectRequest = 7,
    FirstValidInfoPacketId = 8,
};

constexpr U32 InfoPacketTypeBitCount = 8;
// Top bit of a datagram's first byte: set on connection packets.
constexpr U8 ConnectionPacketMarker = 0x80;

constexpr U32 ConnectionHashTableInitialSize = 129; // slots
// A receive pass reads until nothing waits, but never more datagrams than
// this, so that a flood cannot hold one pass for ever.
constexpr U32 MaxDatagramsPerPass = 4096;
// Handshakes and connections are examined at most this often.
constexpr U32 TimeoutCheckPeriodMs = 1500;
// A handshake packet is resent once this long went by without an answer.
constexpr U32 ConnectRetryPeriodMs = 2500;
// Sends after which an attempt gives up: 5 challenge requests, 5 connect
// requests (the examination times out once the count is above this).
constexpr U32 ConnectMaxSendCount = 4;
// Punch bursts after which an arranged attempt gives up: 7 in all.
constexpr U32 ArrangedMaxPunchSendCount = 6;
// Candidate addresses an arranged connection keeps, counting those that
// punches from an already listed host added.
constexpr U32 ArrangedMaxPossibleAddresses = 5;
constexpr U32 PuzzleSolveTimeoutMs = 30000;
// A challenge response asking for more zero bits than this is ignored.
constexpr U32 MaxPuzzleDifficulty = 26;
constexpr U32 InfoPacketDigestBytes = 5;
// A challenge response is larger than the request: each host gets at most
// this many a second, so that forged sources cannot aim the server's answers
// at a victim in bulk.
constexpr U32 ChallengeResponsesPerSecond = 16;
// Hosts whose answered challenges, and whose logged refusals, are remembered.
constexpr U32 LimitedHostTableSize = 4096;

class NetInterface : public Object
{
  public:
    // Opens the UDP socket on the bind address (see isValid), numbers the
    // network classes once per process, draws the identity salt.
    explicit NetInterface(const Address &bindAddress);
    // Disconnects every established connection with CodeShutdown, then
    // releases the pending ones.
    ~NetInterface() override;
    NetInterface(const NetInterface &) = delete;
    NetInterface &operator=(const NetInterface &) = delete;

    // False when the socket could not be opened (the reason is logged).
    bool isValid() const { return mSocket.isValid(); }

    // Receive pass: every waiting datagram, up to MaxDatagramsPerPass, goes
    // to processPacket.
    void checkIncomingPackets();
    // Tick: delayed packets, sending, retries and time-outs, one puzzle slice.
    void processConnections();

    // Dispatch of one datagram by its first byte.
    virtual void processPacket(const Address &address, BitStream *stream);
    // Info packets of type 8 and above; nothing in the base.
    virtual void handleInfoPacket(const Address &address, U8 packetType, BitStream *stream);
    // The connection a connect request asks for by class name; null drops
    // the request. The base makes the registered class of that name that a
    // peer may ask for (NetConnection::create).
    virtual NetConnection *createConnection(const char *className);

    // Milliseconds, refreshed at the start of each receive pass and tick.
    U32 getCurrentTime() const { return mCurrentTime; }

    // The socket's bound address; when bound to the wildcard host, the first
    // interface address of this host with the bound port.
    Address getLocalAddress() const;

    // Starts the handshake of a connection that NetConnection::connect set up.
    void startConnection(NetConnection *connection);
    // Starts punching for a connection that NetConnection::connectArranged
    // set up; the tick keeps punching until the attempt connects or times out.
    void startArrangedConnection(NetConnection *connection);

    // Ends an attempt (states up to SentConnectRequest) or an established
    // connection; any other state: nothing.
    void disconnect(NetConnection *connection, NetConnection::ReasonCode reason, const char *reasonText);
    // Disconnects with CodeError and the text of a malformed packet.
    void disconnectOnError(NetConnection *connection, const char *errorText);

    // Established connections, by exact address; null when none.
    NetConnection *findConnection(const Address &address) const;
    // The first pending connection with exactly that address.
    NetConnection *findPendingConnection(const Address &address) const;

    void addConnection(NetConnection *connection);
    void removeConnection(NetConnection *connection);
    void addPendingConnection(NetConnection *connection);
    void removePendingConnection(NetConnection *connection);
    void dropPendingConnectionTo(const Address &address);

    const Vector<RefPtr<NetConnection>> &getConnectionList() const { return mConnectionList; }
    const Vector<RefPtr<NetConnection>> &getPendingConnectionList() const { return mPendingConnections; }
    S32 getConnectionHashTableSize() const { return mConnectionHashTable.size(); }

    // Holds a copy of the bytes [0, (position + 7) / 8) of the stream until
    // delayMs from now. With an address the bytes are then sent to it; with a
    // connection they are read as a packet received by it (skipped when it
    // has gone by then).
    void queueDelayedPacket(const Address *address, NetConnection *connection, const BitStream *stream,
                            U32 delayMs);

    // The interface's UDP socket, through which its connections send.
    Socket &getSocket() { return mSocket; }

    // Token that proves a client receives at its address; only this
    // interface can check its own tokens.
    U32 computeIdentityToken(const Address &address, const Nonce &nonce) const;

    // A server of this system offers no keys; these exist for peers that do.
    void setPrivateKey(AsymmetricKey *key) { mPrivateKey = key; }
    void setCertificate(Certificate *certificate) { mCertificate = certificate; }
    void setRequiresKeyExchange(bool required) { mRequiresKeyExchange = required; }
    // A server that allows no connections ignores challenge and connect requests.
    void setAllowsConnections(bool allows) { mAllowConnections = allows; }
    // Connections (established or pending) one host may hold; a connect
    // request beyond it is rejected with CodeServerFull, logged once per
    // host until a connection from it is accepted again. 0: no limit.
    void setConnectionsPerHostLimit(U32 limit) { mConnectionsPerHostLimit = limit; }
    // Loopback hosts are exempt from the per-host limits (challenge answers,
    // connections) unless this is set.
    void setLimitsLoopback(bool limits) { mLimitsLoopback = limits; }
    // Established and pending connections that the address's host started
    // (those this side started, to a master say, are not counted), leaving
    // out one connection (null: none).
    U32 countConnectionsOfHost(const Address &address, const NetConnection *except = nullptr) const;

  protected:
    void sendConnectChallengeRequest(NetConnection *connection);
    void sendConnectChallengeResponse(const Address &address, const Nonce &clientNonce, bool wantsKeyExchange,
                                      bool wantsCertificate);
    void sendConnectRequest(NetConnection *connection);
    void sendConnectAccept(NetConnection *connection);
    void sendConnectReject(const ConnectionParameters &params, const Address &address, U32 reason);
    void sendDisconnectPacket(NetConnection *connection, U32 reason, const char *reasonText);
    // One punch packet to each candidate address of an arranged connection.
    void sendPunchPackets(NetConnection *connection);
    // To the address the first matching punch came from.
    void sendArrangedConnectRequest(NetConnection *connection);

    void handleConnectChallengeRequest(const Address &address, BitStream *stream);
    void handleConnectChallengeResponse(const Address &address, BitStream *stream);
    void handleConnectRequest(const Address &address, BitStream *stream);
    void handleConnectAccept(const Address &address, BitStream *stream);
    void handleConnectReject(const Address &address, BitStream *stream);
    void handleDisconnect(const Address &address, BitStream *stream);
    void handlePunch(const Address &address, BitStream *stream);
    void handleArrangedConnectRequest(const Address &address, BitStream *stream);

    // One time slice of the puzzle search; sends the request once solved.
    void stepPuzzleSolution(NetConnection *connection);

  private:
    struct DelayedPacket;

    static constexpr U32 WordBitCount = 32;
    static constexpr U32 CipherBlockBitCount = SymmetricCipher::BlockSize * 8;

    // Info-packet sealing. padToByte moves to the next byte boundary and
    // returns that byte index, where a sealed part starts. sealFrom seals
    // with a 32-byte secret (false: no valid cipher, nothing sealed);
    // openFrom deciphers in place and checks the digest (false: drop the
    // packet), after which the digest is no longer readable.
    static U32 padToByte(BitStream *stream);
    static bool sealFrom(BitStream *stream, U32 startByte, const ByteBuffer *secret);
    static bool openFrom(BitStream *stream, U32 startByte, const ByteBuffer *secret);
    // One more handshake send of the connection, stamped now.
    void countConnectSend(NetConnection *connection);
    // The key-exchange flag and, when offered, the certificate or public key.
    void writeKeyOffer(BitStream *stream, bool wantsKeyExchange, bool wantsCertificate) const;

    void dispatchInfoPacket(const Address &address, BitStream *stream);
    void queueDelayedBytes(const Address *address, NetConnection *connection, const U8 *bytes, U32 byteCount,
                           U32 delayMs);
    void processDelayedPackets();
    void sendPackets();
    void checkPendingTimeouts();
    void checkConnectionTimeouts();
    // True when the attempt gave up (it has left the pending list).
    bool checkPendingConnection(NetConnection *connection);
    void timeOutPendingConnection(NetConnection *connection);
    void stepFirstPuzzle();

    // Challenge-response parts: the peer's key from the packet (null to drop
    // it), then the key exchange on the connection (false to drop).
    RefPtr<AsymmetricKey> readChallengeKey(NetConnection *connection, BitStream *stream);
    bool setupClientKeyExchange(NetConnection *connection, AsymmetricKey *peerKey);
    // Connect-request part, plain and arranged: the key-exchange flag with
    // the key material, the event-size flag and the initial send sequence;
    // returns the byte the key seal starts at (0 without crypto).
    U32 writeKeyExchangeAndSequence(const NetConnection *connection, BitStream *stream) const;
    // Connect-request part: the sealed key material; false to drop.
    bool readClientKeyExchange(ConnectionParameters &params, BitStream *stream);
    void acceptConnectRequest(const Address &address, const ConnectionParameters &params, U32 initialSequence,
                              BitStream *stream);
    // The per-host limits; false when the host is over them (the refusal
    // is logged once).
    bool mayAnswerChallenge(const Address &address);
    bool mayConnectHost(const Address &address, const NetConnection *except);

    // Arranged parts. The initiator's check of a punch whose first nonce
    // matched: seal, its own nonce and the offered key (false: try the next
    // connection; the connection is left as it was).
    bool acceptPunch(NetConnection *connection, const BitStream *packet, U32 sealStart);
    // The other side's attempt that a request with this nonce from this
    // address belongs to; null when none.
    NetConnection *findArrangedPendingConnection(const Address &address, const Nonce &nonce) const;
    void completeArrangedRequest(NetConnection *connection, const Address &address,
                                 const ConnectionParameters &params, U32 initialSequence, BitStream *stream);

    void placeInHashTable(NetConnection *connection);
    void rebuildHashTable(S32 slotCount);
    S32 homeSlot(const Address &address) const;

    Vector<RefPtr<NetConnection>> mConnectionList;
    Vector<NetConnection *> mConnectionHashTable;
    Vector<RefPtr<NetConnection>> mPendingConnections;
    RefPtr<AsymmetricKey> mPrivateKey;
    RefPtr<Certificate> mCertificate;
    ClientPuzzles mPuzzleManager;
    Socket mSocket;
    // The receive pass's view of the datagram being dispatched.
    BitStream mReceiveStream{nullptr, 0};
    U32 mCurrentTime = 0;
    bool mRequiresKeyExchange = false;
    U32 mLastTimeoutCheckTime = 0;
    U8 mIdentitySalt[IdentitySaltSize] = {};
    bool mAllowConnections = true;
    DelayedPacket *mDelayList = nullptr; // by due time, earliest first

    struct ChallengeCount
    {
        U32 secondStart = 0;
        U32 answered = 0;
    };
    AddressTable<ChallengeCount> mChallengeCounts{LimitedHostTableSize};
    AddressTable<bool> mRefusalLogged{LimitedHostTableSize};
    U32 mConnectionsPerHostLimit = 0;
    bool mLimitsLoopback = false;
};

} // namespace TNL
