/*
 * Wraps one IPv4 system socket and lets its datagram traffic be replayed from the journal instead
 * of the network. Datagram receives go through a journaling wrapper that either plays a record
 * back or runs the live receive, which hands out datagrams from a batch filled by one system call.
 * Sends go straight out unless a hold is active; then they queue in a second batch until it fills,
 * the last hold ends or the socket is destroyed. Stream connect, send and receive bypass both the
 * batches and the journal. Code that touches the descriptor first asks hasSystemSocket(), because
 * a handle replayed from a journal is not a descriptor of this process.
 */
#include "tnl/tnlSocket.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlJournal.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/uio.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TNL
{

namespace
{
// Field widths of a journaled datagram record. The writer and the reader below share them, so
// changing one makes journals recorded earlier unreadable.
constexpr U32 TransportBitCount = 16;
constexpr U32 PortBitCount = 16;
constexpr U32 NetNumWordBitCount = 32;
constexpr U32 ByteCountBitCount = 32;
// poll takes a negative time as "wait without limit", while 0 would return at once.
constexpr int NoPollLimit = -1;

sockaddr_in toSockaddr(const Address &address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(address.port);
    result.sin_addr.s_addr = htonl(address.netNum[0]);
    return result;
}

// Reverse of toSockaddr. The caller supplies the transport, since the system's address does not
// carry it; the wildcard given to the constructor is overwritten with the real address.
Address fromSockaddr(const sockaddr_in &address, U16 transport)
{
    Address result(TransportProtocol(transport), Address::Any, ntohs(address.sin_port));
    result.netNum[0] = ntohl(address.sin_addr.s_addr);
    return result;
}

bool wouldBlock(int error)
{
    // EINPROGRESS is what a non-blocking connect reports while the handshake runs, so it counts as
    // "not yet" and not as a failure.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}

// True when the descriptor reports the events (and no error) within the
// time; milliseconds < 0 waits without limit.
bool pollFor(int handle, short events, int milliseconds)
{
    pollfd entry{handle, events, 0};
    int ready;
    do
        ready = ::poll(&entry, 1, milliseconds);
    while (ready < 0 && errno == EINTR);
    // A timeout gives ready == 0 and a failed poll -1, so both answer false. The error bits are
    // tested separately because poll reports them unasked, possibly together with the requested
    // event.
    return ready == 1 && (entry.revents & events) && !(entry.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// The values of one recvfrom call: a flag set when nothing came, else the
// sender, the length and the bytes.
void writeDatagramRecord(BitStream &stream, NetError result, const Address &from, const U8 *bytes, U32 length)
{
    // Only the fact of failure is stored, not which error it was, so any failed receive plays back
    // as WouldBlock.
    if (stream.writeFlag(result != NoError)) return;
    stream.writeInt(from.transport, TransportBitCount);
    stream.writeInt(from.port, PortBitCount);
    for (U32 word : from.netNum)
        stream.writeInt(word, NetNumWordBitCount);
    // The length goes before the bytes because the reader needs it to check the buffer and to know
    // how many bits follow: 100 bytes are 800 bits.
    stream.writeInt(length, ByteCountBitCount);
    stream.writeBits(length * 8, bytes);
}

// A length that does not fit the caller's buffer marks the record damaged
// before a byte is copied.
NetError readDatagramRecord(BitStream &stream, Address *from, U8 *buffer, U32 bufferSize, U32 *bytesRead)
{
    *bytesRead = 0;
    // A stream that has run out is treated like a recorded "nothing came", so the fields below are
    // not taken from a missing record.
    if (stream.readFlag() || !stream.isValid()) return WouldBlock;
    // Read into a local first: the caller's address and length are set only once the payload has
    // been read too, so a damaged record leaves *from untouched and *bytesRead at 0.
    Address sender;
    sender.transport = U16(stream.readInt(TransportBitCount));
    sender.port = U16(stream.readInt(PortBitCount));
    for (U32 &word : sender.netNum)
        word = stream.readInt(NetNumWordBitCount);
    U32 length = stream.readInt(ByteCountBitCount);
    if (length > bufferSize)
    {
        stream.setError();
        return WouldBlock;
    }
    if (!stream.readBits(length * 8, buffer)) return WouldBlock;
    *from = sender;
    *bytesRead = length;
    return NoError;
}
} // namespace

namespace
{
// Each header names its own address and its one slot.
void pointHeaders(mmsghdr *headers, sockaddr_in *addresses, iovec *slots, U32 count)
{
    // The headers store pointers into the other two arrays, so later changes to an address or a
    // slot are seen without rebuilding them. It also means the arrays must not move while the
    // headers are in use.
    for (U32 i = 0; i < count; i++)
    {
        headers[i] = {};
        headers[i].msg_hdr.msg_name = &addresses[i];
        headers[i].msg_hdr.msg_namelen = sizeof(addresses[i]);
        headers[i].msg_hdr.msg_iov = &slots[i];
        headers[i].msg_hdr.msg_iovlen = 1;
    }
}
} // namespace

// One system call takes up to Count waiting datagrams; a batch that came
// short found the queue empty. The headers are set up once: a receive only
// changes the name lengths of the datagrams it took.
struct Socket::ReceiveBatch
{
    static constexpr U32 Count = 16;
    static constexpr U32 SlotBytes = PacketStream::MaxPacketSize;

    // The small per-datagram parts first, so that they share few pages.
    mmsghdr headers[Count];
    sockaddr_in from[Count];
    iovec slots[Count];
    U32 received = 0;
    // Index of the next datagram to hand out. next == received means the batch is used up, which
    // also holds at the start, so the first take fills it.
    U32 next = 0;
    bool emptiedQueue = false;
    U8 bytes[Count][SlotBytes];
    // Played-back datagrams land here, apart from the live slots, so a replay does not overwrite
    // received datagrams still waiting to be handed out.
    U8 replay[SlotBytes];

    ReceiveBatch()
    {
        for (U32 i = 0; i < Count; i++)
            slots[i] = {bytes[i], SlotBytes};
        pointHeaders(headers, from, slots, Count);
    }

    S32 fill(int handle)
    {
        // The system overwrites each name length with the size of the sender address it stored, so
        // the entries used by the previous batch get their full capacity back before the next
        // call.
        for (U32 i = 0; i < received; i++)
            headers[i].msg_hdr.msg_namelen = sizeof(from[i]);
        next = 0;
        // Waits as a plain receive would for the first, never for the rest.
        int count = ::recvmmsg(handle, headers, Count, MSG_WAITFORONE, nullptr);
        // A failed call leaves an empty batch (received and next both 0), so the next take tries
        // the system again.
        received = count > 0 ? U32(count) : 0;
        // With 5 of 16 slots filled the queue had run dry; with 16 more may be waiting, and after
        // a failure nothing is claimed.
        emptiedQueue = received > 0 && received < Count;
        return count;
    }
};

// Datagrams queued while sends are held, in the order sent.
struct Socket::SendBatch
{
    static constexpr U32 Count = 16;
    static constexpr U32 SlotBytes = PacketStream::MaxPacketSize;

    mmsghdr headers[Count];
    sockaddr_in to[Count];
    iovec slots[Count];
    U32 queued = 0;
    U8 bytes[Count][SlotBytes];

    SendBatch() { pointHeaders(headers, to, slots, Count); }

    // Does not check for room or length: the caller passes at most SlotBytes and flushes as soon
    // as queued reaches Count. The data is copied, so the caller may reuse its buffer at once.
    void add(const sockaddr_in &address, const U8 *data, U32 length)
    {
        std::memcpy(bytes[queued], data, length);
        slots[queued] = {bytes[queued], length};
        to[queued] = address;
        queued++;
    }
};

Socket::Socket(const Address &bindAddress, U32 sendBufferSize, U32 receiveBufferSize, bool acceptsBroadcast,
               bool nonBlocking)
    : mTransport(bindAddress.transport)
{
    bool opened = false;
    // The lambda runs only when the socket is really to be opened; on playback the handle comes
    // from the journal and opened stays false. A failed open still sets opened, and its handle is
    // then InvalidHandle. mFromJournal is still false while open() runs, which lets the cleanup
    // inside it close the real descriptor.
    S32 handle = journaledValue<S32>(JournalToken::SocketConstruct,
                                     [&]
                                     {
                                         open(bindAddress, sendBufferSize, receiveBufferSize,
                                              acceptsBroadcast, nonBlocking);
                                         opened = true;
                                         return mHandle;
                                     });
    // A replayed handle is only a number from another run.
    mFromJournal = !opened;
    mHandle = handle;
}

Socket::~Socket()
{
    // Datagrams still queued under an unfinished hold leave now, while the descriptor is open.
    if (mSendBatch && hasSystemSocket()) flushSends();
    if (Journal::beginReadBlock(JournalToken::SocketDestruct)) Journal::endReadBlock();
    closeHandle();
}

void Socket::open(const Address &bindAddress, U32 sendBufferSize, U32 receiveBufferSize,
                  bool acceptsBroadcast, bool nonBlocking)
{
    const char *name;
    int type;
    if (mTransport == IPProtocol)
    {
        name = "UDP";
        type = SOCK_DGRAM;
    }
    else if (mTransport == TCPProtocol)
    {
        name = "TCP";
        type = SOCK_STREAM;
    }
    else
    {
        logTyped(LogError, "Attempted to create a socket bound to an invalid transport.");
        return;
    }

    // SOCK_CLOEXEC keeps the descriptor from being inherited by a program this process executes.
    mHandle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (mHandle < 0)
    {
        mHandle = InvalidHandle;
        logTyped(LogError, "%s socket error: unable to create socket.", name);
        logTyped(LogError, "Error prevented successful initialization of %s socket.", name);
        return;
    }

    sockaddr_in local = toSockaddr(bindAddress);
    if (::bind(mHandle, reinterpret_cast<const sockaddr *>(&local), sizeof(local)) != 0)
    {
        logTyped(LogError, "%s socket error: unable to bind to address %s.", name, bindAddress.toString());
        logTyped(LogError, "Error prevented successful initialization of %s socket.", name);
        closeHandle();
        return;
    }
    // The address is asked back from the system because a bind to port 0 lets the system choose
    // the port.
    logTyped(LogUDP, "%s socket created - bound to address: %s", name, getBoundAddress().toString());

    if (!setOptions(name, sendBufferSize, receiveBufferSize, acceptsBroadcast))
    {
        logTyped(LogError, "Error prevented successful initialization of %s socket.", name);
        closeHandle();
        return;
    }

    // The present flags are read first so that only O_NONBLOCK changes and the others are kept.
    int flags = ::fcntl(mHandle, F_GETFL, 0);
    ::fcntl(mHandle, F_SETFL, nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
    logTyped(LogUDP, "%s socket non-blocking IO set.  Socket initialized.", name);
}

bool Socket::setOptions(const char *name, U32 sendBufferSize, U32 receiveBufferSize, bool acceptsBroadcast)
{
    // Listed in the order the options are tried, with Done the highest; the comparisons at the end
    // depend on this order.
    enum Step
    {
        ReceiveBuffer,
        SendBuffer,
        BroadcastMode,
        Done,
    };

    int receiveSize = int(receiveBufferSize);
    int sendSize = int(sendBufferSize);
    int broadcast = acceptsBroadcast ? 1 : 0;
    Step failed = Done;
    if (::setsockopt(mHandle, SOL_SOCKET, SO_RCVBUF, &receiveSize, sizeof(receiveSize)) != 0)
        failed = ReceiveBuffer;
    else
    {
        logTyped(LogUDP, "%s socket receive buffer size set to %d.", name, receiveSize);
        if (::setsockopt(mHandle, SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof(sendSize)) != 0)
            failed = SendBuffer;
        else
        {
            logTyped(LogUDP, "%s socket send buffer size set to %d.", name, sendSize);
            if (mTransport == IPProtocol &&
                ::setsockopt(mHandle, SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof(broadcast)) != 0)
                failed = BroadcastMode;
        }
    }

    // The failing step and every step after it are reported.
    if (failed <= ReceiveBuffer)
        logTyped(LogError, "%s socket error: unable to set the receive buffer size on socket.", name);
    // If the send buffer failed, failed is 1: the receive test (1 <= 0) is false, while this one
    // (1 <= 1) and the broadcast one (1 <= 2) log. Done is 3 and logs nothing.
    if (failed <= SendBuffer)
        logTyped(LogError, "%s socket error: unable to set the send buffer size on socket.", name);
    if (failed <= BroadcastMode)
        logTyped(LogError, "%s socket error: unable to set broadcast mode on socket.", name);
    return failed == Done;
}

void Socket::closeHandle()
{
    // A replayed handle is not closed, since its number could belong to an unrelated descriptor of
    // this process. Resetting mHandle makes a second call do nothing.
    if (hasSystemSocket()) ::close(mHandle);
    mHandle = InvalidHandle;
}

bool Socket::hasSystemSocket() const
{
    // Narrower than isValid(), which is also true for a handle that was replayed from a journal.
    return mHandle != InvalidHandle && !mFromJournal;
}

NetError Socket::sendto(const Address &address, const U8 *bytes, U32 length)
{
    if (address.transport != mTransport) return InvalidPacketProtocol;
    // Playback answers for the network here. The transport check stands before it, so a mismatched
    // address gets the same answer live and replayed and touches no journal block.
    if (Journal::beginReadBlock(JournalToken::SocketSendTo) && Journal::endReadBlock()) return NoError;
    if (!hasSystemSocket()) return UnknownError;

    sockaddr_in remote = toSockaddr(address);
    if (mSendHoldDepth > 0)
    {
        // Created before the length test because flushSends() dereferences it, even when the first
        // held datagram is too long to queue.
        if (!mSendBatch) mSendBatch = std::make_unique<SendBatch>();
        if (length <= SendBatch::SlotBytes)
        {
            mSendBatch->add(remote, bytes, length);
            // Flushed as soon as the last slot is taken, so add() finds a free slot the next time.
            if (mSendBatch->queued == SendBatch::Count) flushSends();
            return NoError;
        }
        // Too long for a slot: what was queued goes first.
        flushSends();
    }
    if (::sendto(mHandle, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&remote),
                 sizeof(remote)) >= 0)
        return NoError;
    return wouldBlock(errno) ? WouldBlock : UnknownError;
}

void Socket::holdSends()
{
    mSendHoldDepth++;
}

void Socket::releaseSends()
{
    // Only the outermost release sends: going from depth 2 to 1 keeps the queue. A release without
    // a hold is ignored, so the unsigned depth cannot wrap below 0.
    if (mSendHoldDepth > 0 && --mSendHoldDepth == 0 && mSendBatch && hasSystemSocket()) flushSends();
}

void Socket::flushSends()
{
    SendBatch &pending = *mSendBatch;
    // One datagram alone costs less as a plain send.
    if (pending.queued == 1)
        ::sendto(mHandle, pending.bytes[0], pending.slots[0].iov_len, MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr *>(&pending.to[0]), sizeof(pending.to[0]));
    // Runs only for two or more datagrams; an empty queue passes through both steps untouched.
    for (U32 sent = 0; pending.queued > 1 && sent < pending.queued;)
    {
        // The call may send fewer than asked and reports an error only when the first one fails.
        // With 5 queued, a result of 2 moves sent to 2; if the next call fails, datagram 2 is
        // skipped and the call after starts at 3. An interrupted call is repeated with nothing
        // skipped.
        int count = ::sendmmsg(mHandle, pending.headers + sent, pending.queued - sent, MSG_NOSIGNAL);
        if (count > 0)
            sent += U32(count);
        else if (errno != EINTR)
            sent++;
    }
    pending.queued = 0;
}

Socket::ReceiveBatch &Socket::batch()
{
    // Made on first use, so a socket that receives no datagrams does not carry the slots.
    if (!mBatch) mBatch = std::make_unique<ReceiveBatch>();
    return *mBatch;
}

template <class Receive>
NetError Socket::journaledReceive(Address *address, U8 *replayBuffer, U32 replaySize, U8 **bytes, U32 *length,
                                  Receive &&receive)
{
    // If the block cannot be ended properly, the replayed values are discarded and the live
    // receive below overwrites them.
    if (BitStream *replay = Journal::beginReadBlock(JournalToken::SocketRecvFrom))
    {
        NetError result = readDatagramRecord(*replay, address, replayBuffer, replaySize, length);
        *bytes = replayBuffer;
        if (Journal::endReadBlock()) return result;
    }

    NetError result = receive();
    if (BitStream *record = Journal::beginWriteBlock(JournalToken::SocketRecvFrom))
    {
        // Address, bytes and length are the ones receive() has just filled in. On a failed result
        // only the flag is written, so the address need not have been set.
        writeDatagramRecord(*record, result, *address, *bytes, *length);
        Journal::endWriteBlock();
    }
    return result;
}

NetError Socket::recvfrom(Address *address, U8 *buffer, U32 bufferSize, U32 *bytesRead, bool continuingPass)
{
    U8 *bytes = buffer;
    return journaledReceive(address, buffer, bufferSize, &bytes, bytesRead,
                            [&] { return receiveDatagram(address, buffer, bufferSize, bytesRead, continuingPass); });
}

NetError Socket::receiveInPlace(Address *address, U8 **bytes, U32 *length, bool continuingPass)
{
    ReceiveBatch &slots = batch();
    *bytes = slots.replay;
    // The live path repoints *bytes at a batch slot, so the recording step reads the datagram from
    // there and not from the replay area.
    return journaledReceive(address, slots.replay, ReceiveBatch::SlotBytes, bytes, length,
                            [&] { return takeFromBatch(address, bytes, length, continuingPass); });
}

NetError Socket::receiveDatagram(Address *address, U8 *buffer, U32 bufferSize, U32 *bytesRead, bool continuingPass)
{
    *bytesRead = 0;
    if (!hasSystemSocket()) return WouldBlock;
    ReceiveBatch &slots = batch();
    // A buffer wider than a slot could take more of a long datagram.
    if (slots.next == slots.received && bufferSize > ReceiveBatch::SlotBytes &&
        !(continuingPass && slots.emptiedQueue))
    {
        // This direct receive takes one datagram and learns nothing about the rest of the queue,
        // so an earlier "queue was empty" no longer counts. The path is open only when the batch
        // is used up; otherwise a newer datagram would overtake those still in it.
        slots.emptiedQueue = false;
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t received =
            ::recvfrom(mHandle, buffer, bufferSize, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (received < 0) return WouldBlock;
        *address = fromSockaddr(from, mTransport);
        *bytesRead = U32(received);
        return NoError;
    }
    U8 *bytes = nullptr;
    U32 length = 0;
    if (takeFromBatch(address, &bytes, &length, continuingPass) != NoError) return WouldBlock;
    *bytesRead = std::min(length, bufferSize);
    // Copied out because the slot is reused by the next fill.
    std::memcpy(buffer, bytes, *bytesRead);
    return NoError;
}

NetError Socket::takeFromBatch(Address *address, U8 **bytes, U32 *length, bool continuingPass)
{
    *length = 0;
    if (!hasSystemSocket()) return WouldBlock;
    ReceiveBatch &slots = batch();
    if (slots.next == slots.received)
    {
        if (continuingPass && slots.emptiedQueue)
        {
            // The answer is given once. After a batch of 5, the sixth call of the pass returns
            // WouldBlock without a system call; clearing the flag lets the seventh ask the system
            // again.
            slots.emptiedQueue = false;
            return WouldBlock;
        }
        if (slots.fill(mHandle) <= 0) return WouldBlock;
    }
    const U32 i = slots.next++;
    *bytes = slots.bytes[i];
    *length = std::min(slots.headers[i].msg_len, ReceiveBatch::SlotBytes);
    *address = fromSockaddr(slots.from[i], mTransport);
    return NoError;
}

NetError Socket::connect(const Address &remote)
{
    if (!hasSystemSocket()) return UnknownError;
    sockaddr_in address = toSockaddr(remote);
    if (::connect(mHandle, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return NoError;
    // On a non-blocking socket WouldBlock is the usual start of a connection; waitWritable() then
    // tells whether it was made.
    return wouldBlock(errno) ? WouldBlock : UnknownError;
}

NetError Socket::send(const U8 *bytes, U32 length)
{
    if (!hasSystemSocket()) return UnknownError;
    // A non-blocking stream may take only part of the bytes; the rest
    // follows as room appears, so no part of a request is silently lost.
    U32 sent = 0;
    // If 600 of 1000 bytes are taken, the next turn offers the remaining 400 from bytes + 600. The
    // stall limit applies to each wait, not to the whole send, so a slow but steady peer does not
    // run into it. A length of 0 sends nothing and gives NoError.
    while (sent < length)
    {
        ssize_t count = ::send(mHandle, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (count >= 0)
            sent += U32(count);
        else if (errno == EINTR)
            continue;
        else if (!wouldBlock(errno))
            return UnknownError;
        else if (!pollFor(mHandle, POLLOUT, int(StreamSendStallTimeoutMs)))
            return WouldBlock;
    }
    return NoError;
}

NetError Socket::receive(U8 *buffer, U32 bufferSize, U32 *bytesRead)
{
    *bytesRead = 0;
    if (!hasSystemSocket()) return UnknownError;
    ssize_t count;
    do
        count = ::recv(mHandle, buffer, bufferSize, 0);
    while (count < 0 && errno == EINTR);
    // A count of 0 is not an error: it falls through to NoError with *bytesRead 0, the sign that
    // the peer closed the stream.
    if (count < 0) return wouldBlock(errno) ? WouldBlock : UnknownError;
    *bytesRead = U32(count);
    return NoError;
}

Address Socket::getBoundAddress() const
{
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    if (!hasSystemSocket() || ::getsockname(mHandle, reinterpret_cast<sockaddr *>(&bound), &length) != 0)
        return Address(TransportProtocol(mTransport), Address::Any, 0);
    return fromSockaddr(bound, mTransport);
}

bool Socket::waitWritable(U32 milliseconds)
{
    if (!hasSystemSocket()) return false;
    // The caller's 0 means no limit, so it is turned into the negative value poll expects.
    if (!pollFor(mHandle, POLLOUT, milliseconds == 0 ? NoPollLimit : int(milliseconds))) return false;
    // A connect that failed also wakes the wait; only a made connection counts.
    int error = 0;
    socklen_t length = sizeof(error);
    // SO_ERROR holds the outcome of the asynchronous connect, and reading it clears it, so a
    // second query would not see the same failure.
    return ::getsockopt(mHandle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// The datagram I/O of PacketStream lives here, beside the socket it uses.

NetError PacketStream::sendTo(Socket &socket, const Address &address)
{
    // Sends the bytes written so far, from the start of the buffer up to the current position.
    return socket.sendto(address, getBuffer(), getBytePosition());
}

NetError PacketStream::recvFrom(Socket &socket, Address *address, bool continuingPass)
{
    U32 byteCount = 0;
    NetError error = socket.recvfrom(address, mPacketBuffer, MaxPacketSize, &byteCount, continuingPass);
    if (error != NoError) byteCount = 0;
    // The stream is set up again even after a failure, then with size 0, so that a caller does not
    // read the previous datagram as if it were new.
    setBuffer(mPacketBuffer, byteCount);
    setMaxSizes(byteCount, 0);
    reset();
    return error;
}

} // namespace TNL
