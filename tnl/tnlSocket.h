// One operating-system socket: a UDP datagram socket for game and master
// traffic, or a TCP stream socket for the HTTP client. Creation, datagram
// sending and datagram receiving are journaled, so a recorded run replays
// without a network.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlTypes.h"

#include <memory>

namespace TNL
{

enum NetError : U32
{
    NoError = 0,
    // The address's transport differs from the socket's.
    InvalidPacketProtocol = 1,
    // Would block, or nothing was waiting.
    WouldBlock = 2,
    UnknownError = 3,
};

// Buffer sizes, broadcast and non-blocking mode of the game interface's
// UDP socket.
constexpr U32 GameSocketBufferBytes = 32768;
// The receive buffer asked for: a burst of several thousand datagrams (each
// costs the system about a kilobyte however small), so that a flood of junk
// arriving while the loop sleeps does not crowd out a real player's packets.
// The system may grant less (net.core.rmem_max on Linux).
constexpr U32 GameSocketReceiveBufferBytes = 4 * 1024 * 1024;
// How long a stream send waits for room in a full send buffer.
constexpr U32 StreamSendStallTimeoutMs = 5000;

class Socket
{
  public:
    // Opens a socket of the bind address's transport (IP: UDP, TCP: a
    // stream), binds it and sets the buffer sizes, broadcast permission
    // (datagrams only) and non-blocking mode, logging each step. Any failure
    // is logged under LogError and leaves the socket closed (isValid false).
    // IPX cannot be opened on this platform.
    Socket(const Address &bindAddress, U32 sendBufferSize, U32 receiveBufferSize, bool acceptsBroadcast,
           bool nonBlocking);
    virtual ~Socket();

    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Stream operations. connect on a non-blocking socket answers
    // WouldBlock while the connection is under way; waitWritable tells when
    // it is done. send sends all bytes, waiting up to
    // StreamSendStallTimeoutMs whenever the send buffer is full. receive
    // gives NoError with 0 bytes when the peer has closed the stream.
    virtual NetError connect(const Address &remote);
    virtual NetError receive(U8 *buffer, U32 bufferSize, U32 *bytesRead);
    virtual NetError send(const U8 *bytes, U32 length);

    // One datagram. InvalidPacketProtocol when the address's transport is
    // not the socket's; UnknownError on a closed socket. While sends are
    // held, a datagram of up to 1500 bytes is only queued (NoError): a
    // failure of its later send is not reported.
    NetError sendto(const Address &address, const U8 *bytes, U32 length);

    // Between holdSends and the matching releaseSends (they nest), the
    // datagrams sent are queued and leave in the order they were sent, many
    // in one system call; the queue also goes whenever it fills.
    void holdSends();
    void releaseSends();
    // Holds the sends for its lifetime.
    class SendHold
    {
      public:
        explicit SendHold(Socket &socket) : mSocket(socket) { socket.holdSends(); }
        ~SendHold() { mSocket.releaseSends(); }
        SendHold(const SendHold &) = delete;
        SendHold &operator=(const SendHold &) = delete;

      private:
        Socket &mSocket;
    };

    // NoError with the sender and the length when a datagram was waiting;
    // WouldBlock otherwise (any receive failure counts as nothing waiting).
    // A datagram longer than the buffer is cut to it. Datagrams are taken
    // from the system in batches and handed out one a call, in order. A
    // caller reading until WouldBlock passes continuingPass after its pass's
    // first datagram: when the last batch came short the queue was empty, so
    // the call after the batch's last datagram answers WouldBlock without
    // asking the system again.
    NetError recvfrom(Address *address, U8 *buffer, U32 bufferSize, U32 *bytesRead, bool continuingPass = false);
    // The same, and journaled the same, without a copy: *bytes points at
    // the datagram (at most 1500 bytes) inside the socket's own batch,
    // writable, and stays valid until the next receive on this socket.
    NetError receiveInPlace(Address *address, U8 **bytes, U32 *length, bool continuingPass = false);

    // The address the system reports the socket bound to (the wildcard
    // with port 0 when closed).
    Address getBoundAddress() const;

    // Waits until the socket can be written or the time passes
    // (0 = no limit). For a connecting stream, true only once the
    // connection is made.
    bool waitWritable(U32 milliseconds);

    bool isValid() const { return mHandle != InvalidHandle; }
    U16 getTransport() const { return mTransport; }

  private:
    static constexpr S32 InvalidHandle = -1;

    void open(const Address &bindAddress, U32 sendBufferSize, U32 receiveBufferSize, bool acceptsBroadcast,
              bool nonBlocking);
    bool setOptions(const char *transportName, U32 sendBufferSize, U32 receiveBufferSize,
                    bool acceptsBroadcast);
    void closeHandle();
    // A handle replayed from a journal names no real socket once playback
    // has ended: such a socket then acts as closed.
    bool hasSystemSocket() const;
    NetError receiveDatagram(Address *address, U8 *buffer, U32 bufferSize, U32 *bytesRead, bool continuingPass);
    // The next datagram of the batch, taking a new batch when it is used up.
    NetError takeFromBatch(Address *address, U8 **bytes, U32 *length, bool continuingPass);
    // One journaled receive: played back into replayBuffer (records longer
    // than replaySize are damaged), else receive() runs and is recorded.
    template <class Receive>
    NetError journaledReceive(Address *address, U8 *replayBuffer, U32 replaySize, U8 **bytes, U32 *length,
                              Receive &&receive);

    struct ReceiveBatch;
    ReceiveBatch &batch();
    struct SendBatch;
    // Sends the queued datagrams, in order; one that fails is dropped as a
    // failed sendto would be.
    void flushSends();

    S32 mHandle = InvalidHandle;
    std::unique_ptr<ReceiveBatch> mBatch;
    std::unique_ptr<SendBatch> mSendBatch;
    U32 mSendHoldDepth = 0;
    U16 mTransport = IPProtocol;
    bool mFromJournal = false;
};

} // namespace TNL
