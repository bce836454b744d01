/*
 * Exercises UDP and stream sockets over the loopback interface: datagrams in both directions,
 * cutting to a buffer, order across batches, held sends, failed creation and a short TCP exchange.
 * The datagram tests open sockets on port 0, so the system picks free ports, and one side sends to
 * the address the other reports as bound. Reads are polled, with a sleep between tries, until data
 * comes or a time limit passes. Where order matters, lengths differ from one datagram to the next,
 * so a lost, merged or swapped datagram shows up as a wrong length.
 */
#include "tnl/tnlSocket.h"

#include "tnl/tnlPlatform.h"

#include "LogCapture.h"
#include "StreamListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace TNL;

namespace
{
// This counts requested sleeps rather than clock time: 20000 steps of 1 ms. A failing wait can
// therefore last longer than 20 seconds, while a passing one ends as soon as data comes.
constexpr U32 WaitLimitMs = 20000;
constexpr U32 PollStepMs = 1;
// Also the length to which the in-place test expects an over-long datagram to be cut, so it has to
// agree with the socket's packet size.
constexpr U32 DatagramBufferBytes = 1500;

Address loopback(U16 port = 0, TransportProtocol transport = IPProtocol)
{
    return Address(transport, Address::Localhost, port);
}

// Polls a non-blocking socket until a datagram comes or the limit passes.
NetError receiveWithin(Socket &socket, Address &from, U8 *buffer, U32 size, U32 &length)
{
    for (U32 waited = 0; waited < WaitLimitMs; waited += PollStepMs)
    {
        NetError result = socket.recvfrom(&from, buffer, size, &length);
        // An error other than WouldBlock ends the wait at once, so the caller sees the real result
        // instead of a timeout.
        if (result != WouldBlock) return result;
        platformSleep(PollStepMs);
    }
    return WouldBlock;
}

} // namespace

TEST(Socket, TwoLoopbackSocketsExchangeDatagrams)
{
    Socket a(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, true, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, true, true);
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(b.isValid());
    Address aAddress = a.getBoundAddress();
    Address bAddress = b.getBoundAddress();
    EXPECT_EQ(aAddress.netNum[0], IPv4Localhost);
    // Port 0 was requested, so a nonzero value shows that the bound address is read back from the
    // system, not copied from the request.
    EXPECT_NE(aAddress.port, 0);

    const U8 ping[] = "ping over loopback";
    // sizeof counts the terminating NUL, so 19 bytes travel for 18 characters.
    ASSERT_EQ(a.sendto(bAddress, ping, sizeof(ping)), NoError);
    U8 buffer[DatagramBufferBytes];
    Address from;
    U32 length = 0;
    ASSERT_EQ(receiveWithin(b, from, buffer, sizeof(buffer), length), NoError);
    EXPECT_EQ(length, sizeof(ping));
    EXPECT_EQ(std::memcmp(buffer, ping, sizeof(ping)), 0);
    EXPECT_TRUE(from == aAddress) << from.toString();

    // And back to the sender's address as received.
    const U8 pong[] = {0, 1, 2, 0xFF};
    // The payload starts with a zero byte and ends with 0xFF, so it only comes through whole if
    // the length, not the content, decides where it ends.
    ASSERT_EQ(b.sendto(from, pong, sizeof(pong)), NoError);
    ASSERT_EQ(receiveWithin(a, from, buffer, sizeof(buffer), length), NoError);
    EXPECT_EQ(length, sizeof(pong));
    EXPECT_EQ(std::memcmp(buffer, pong, sizeof(pong)), 0);
    EXPECT_TRUE(from == bAddress);

    // Both datagrams have been taken by now. The empty read must also overwrite length, which
    // still holds 4 from the reply.
    EXPECT_EQ(a.recvfrom(&from, buffer, sizeof(buffer), &length), WouldBlock);
    EXPECT_EQ(length, 0u);
}

// 64 bytes are read into a 10-byte buffer. The cut is not reported as an error: the result is
// NoError, length is 10 and the first ten bytes are intact.
TEST(Socket, LongDatagramIsCutToTheBuffer)
{
    Socket a(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    U8 big[64];
    for (U32 i = 0; i < sizeof(big); i++)
        big[i] = U8(i);
    ASSERT_EQ(a.sendto(b.getBoundAddress(), big, sizeof(big)), NoError);
    U8 small[10] = {};
    Address from;
    U32 length = 0;
    ASSERT_EQ(receiveWithin(b, from, small, sizeof(small), length), NoError);
    EXPECT_EQ(length, sizeof(small));
    EXPECT_EQ(std::memcmp(small, big, sizeof(small)), 0);
}

// More datagrams than one system receive takes, of other lengths each, read
// as the interface reads them (until WouldBlock within a pass), then one
// longer than a whole packet into a buffer wide enough for it.
TEST(Socket, DatagramsComeWholeAndInOrderAcrossReceiveBatches)
{
    constexpr U32 Count = 40;
    Socket a(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    U8 sent[Count + 1];
    for (U32 i = 0; i <= Count; i++)
        sent[i] = U8(i);
    // Datagram i carries bytes 0 to i - 1, so its length alone tells its place in the order.
    for (U32 i = 1; i <= Count; i++)
        ASSERT_EQ(a.sendto(b.getBoundAddress(), sent, i), NoError);

    U8 buffer[DatagramBufferBytes];
    Address from;
    U32 length = 0;
    U32 received = 0;
    for (U32 waited = 0; received < Count && waited < WaitLimitMs; waited += PollStepMs)
    {
        // The first read of a pass has more set to false; the loop step sets it to true once a
        // read has succeeded. A result other than NoError ends the pass.
        for (bool more = false; b.recvfrom(&from, buffer, sizeof(buffer), &length, more) == NoError; more = true)
        {
            received++;
            // The third datagram must be 3 bytes long, and so on. This has to stop the test on a
            // mismatch, because the comparison below would otherwise read length bytes from sent,
            // which has only 41.
            ASSERT_EQ(length, received);
            EXPECT_EQ(std::memcmp(buffer, sent, length), 0);
            EXPECT_TRUE(from == a.getBoundAddress());
        }
        platformSleep(PollStepMs);
    }
    EXPECT_EQ(received, Count);

    std::vector<U8> big(3000), into(4096);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = U8(i * 7);
    ASSERT_EQ(a.sendto(b.getBoundAddress(), big.data(), U32(big.size())), NoError);
    // The 3000 bytes must arrive uncut even after the batched reads above, since the caller's 4096
    // bytes have room for them.
    ASSERT_EQ(receiveWithin(b, from, into.data(), U32(into.size()), length), NoError);
    ASSERT_EQ(length, big.size());
    EXPECT_EQ(std::memcmp(into.data(), big.data(), big.size()), 0);
}

// Reading in place and copying out take from the same batches, so mixed
// in one pass they keep the order; in place, a datagram longer than a
// packet is cut to one.
TEST(Socket, InPlaceReceivesKeepOrderWithCopyingOnes)
{
    constexpr U32 Count = 20;
    Socket a(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    std::vector<U8> sent(3000);
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = U8(i * 13 + 1);
    for (U32 i = 1; i <= Count; i++)
        ASSERT_EQ(a.sendto(b.getBoundAddress(), sent.data(), i), NoError);
    // This is datagram 21, which is why the loops below run until received exceeds Count.
    ASSERT_EQ(a.sendto(b.getBoundAddress(), sent.data(), U32(sent.size())), NoError);

    U8 buffer[DatagramBufferBytes];
    Address from;
    U32 length = 0;
    U32 received = 0;
    for (U32 waited = 0; received <= Count && waited < WaitLimitMs; waited += PollStepMs)
    {
        for (bool more = false;; more = true)
        {
            // A copying read leaves this pointing at buffer. An in-place read gets the pointer's
            // address and may aim it elsewhere, so the check below compares through bytes in both
            // cases.
            U8 *bytes = buffer;
            // Even counts read in place, odd ones copy. The long datagram is read when received is
            // 20, so it falls to the in-place call; an odd Count would move it to the copying one.
            NetError result = received % 2 == 0 ? b.receiveInPlace(&from, &bytes, &length, more)
                                                : b.recvfrom(&from, buffer, sizeof(buffer), &length, more);
            if (result != NoError) break;
            received++;
            // received has already been raised: 1 to 20 expect their own number as length, and 21
            // expects the cut to 1500 bytes.
            const U32 expected = received <= Count ? received : DatagramBufferBytes;
            ASSERT_EQ(length, expected);
            EXPECT_EQ(std::memcmp(bytes, sent.data(), length), 0);
            EXPECT_TRUE(from == a.getBoundAddress());
        }
        platformSleep(PollStepMs);
    }
    EXPECT_EQ(received, Count + 1);
}

// Held sends stay queued until the last release, then arrive in the order
// sent: more than one queue's worth, with one datagram too long for a slot
// among them (it goes after what was queued before it).
TEST(Socket, HeldSendsLeaveInOrderAtTheLastRelease)
{
    constexpr U32 Count = 40;
    // Lies in the second half of the sends, so the long datagram goes out while only the outer
    // hold is left, with 25 shorter ones before it.
    constexpr U32 LongIndex = 25;
    constexpr U32 LongBytes = 3000;
    // Reading starts only after all 40 sends, so b's receive buffer has to hold the whole series
    // at once.
    Socket a(loopback(), GameSocketBufferBytes, GameSocketReceiveBufferBytes, false, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketReceiveBufferBytes, false, true);
    std::vector<U8> sent(LongBytes);
    for (size_t i = 0; i < sent.size(); i++)
        sent[i] = U8(i * 5 + 3);
    // Index 0 gives 1 byte, 24 gives 25, 25 gives 3000 and 39 gives 40.
    auto lengthOf = [](U32 index) { return index == LongIndex ? LongBytes : index + 1; };

    std::vector<U8> into(4096);
    Address from;
    U32 length = 0;
    {
        Socket::SendHold outer(a);
        {
            Socket::SendHold inner(a);
            for (U32 i = 0; i < Count / 2; i++)
                ASSERT_EQ(a.sendto(b.getBoundAddress(), sent.data(), lengthOf(i)), NoError);
        }
        // The inner hold has ended, but the outer one is still alive, so these sends are held too.
        for (U32 i = Count / 2; i < Count; i++)
            ASSERT_EQ(a.sendto(b.getBoundAddress(), sent.data(), lengthOf(i)), NoError);
    }

    U32 received = 0;
    for (U32 waited = 0; received < Count && waited < WaitLimitMs; waited += PollStepMs)
    {
        for (bool more = false;
             b.recvfrom(&from, into.data(), U32(into.size()), &length, more) == NoError; more = true)
        {
            // Here received is still the index of the datagram being checked; it is raised only
            // after the checks.
            ASSERT_EQ(length, lengthOf(received));
            EXPECT_EQ(std::memcmp(into.data(), sent.data(), length), 0);
            EXPECT_TRUE(from == a.getBoundAddress());
            received++;
        }
        platformSleep(PollStepMs);
    }
    EXPECT_EQ(received, Count);
}

// Nothing leaves while held, short of a full queue.
TEST(Socket, HeldSendsWaitForTheRelease)
{
    Socket a(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    Socket b(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    const U8 note[] = "held";
    U8 buffer[DatagramBufferBytes];
    Address from;
    U32 length = 0;
    {
        Socket::SendHold hold(a);
        // A held send reports NoError although nothing has gone out, so the result means accepted,
        // not sent.
        ASSERT_EQ(a.sendto(b.getBoundAddress(), note, sizeof(note)), NoError);
        // A loopback datagram is queued at the receiver before sendto returns.
        EXPECT_EQ(b.recvfrom(&from, buffer, sizeof(buffer), &length), WouldBlock);
    }
    // The hold ended with its scope, and that alone has to let the datagram go: no further send
    // follows.
    ASSERT_EQ(receiveWithin(b, from, buffer, sizeof(buffer), length), NoError);
    EXPECT_EQ(length, sizeof(note));
}

TEST(Socket, CreationLogsEachStep)
{
    // Has to exist before the socket, because the lines under test are logged during construction.
    LogCapture log(LogUDP | LogError);
    // The sizes differ so that swapped arguments would show: the second argument is the send
    // buffer, the third the receive buffer.
    Socket socket(loopback(), 4096, 8192, true, true);
    ASSERT_TRUE(socket.isValid());
    std::string bound = socket.getBoundAddress().toString();
    EXPECT_TRUE(log.contains("UDP socket created - bound to address: " + bound));
    EXPECT_TRUE(log.contains("UDP socket receive buffer size set to 8192."));
    EXPECT_TRUE(log.contains("UDP socket send buffer size set to 4096."));
    EXPECT_TRUE(log.contains("UDP socket non-blocking IO set.  Socket initialized."));
    // The exact count shows that creation logged nothing beyond these four lines, errors included.
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(Socket, FailedSocketIsClosedAndRefusesTraffic)
{
    Socket first(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, true, true);
    // Started after the first socket is up, so the lines captured come from the second one.
    LogCapture errors(LogError);
    // The port is taken, so binding fails.
    Socket second(first.getBoundAddress(), GameSocketBufferBytes, GameSocketBufferBytes, true, true);
    EXPECT_FALSE(second.isValid());
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_EQ(errors.lines.back(), "Error prevented successful initialization of UDP socket.");

    const U8 byte = 1;
    EXPECT_EQ(second.sendto(first.getBoundAddress(), &byte, 1), UnknownError);
    U8 buffer[8];
    Address from;
    // A nonzero start value proves that the refused read sets length to 0 itself.
    U32 length = 7;
    // A closed socket answers like one with no data waiting, so a polling loop cannot tell the two
    // apart; callers need isValid for that.
    EXPECT_EQ(second.recvfrom(&from, buffer, sizeof(buffer), &length), WouldBlock);
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(second.waitWritable(1));
    EXPECT_EQ(second.getBoundAddress().port, 0);
}

TEST(Socket, UnsupportedTransportIsRefused)
{
    LogCapture errors(LogError);
    Socket socket(Address(IPXProtocol, Address::Any, 0), 1024, 1024, false, true);
    EXPECT_FALSE(socket.isValid());
    EXPECT_TRUE(errors.contains("Attempted to create a socket bound to an invalid transport."));
}

TEST(Socket, DatagramForAnotherTransportIsRefusedBeforeSending)
{
    Socket socket(loopback(), 1024, 1024, false, true);
    const U8 byte = 1;
    // The address differs from a usable one only in its transport. Nothing has to listen on port
    // 9, as the refusal comes first.
    EXPECT_EQ(socket.sendto(loopback(9, TCPProtocol), &byte, 1), InvalidPacketProtocol);
}

TEST(Socket, StreamConnectsSendsAndReceives)
{
    StreamListener listener;
    Socket stream(Address(TCPProtocol, Address::Any, 0), GameSocketBufferBytes, GameSocketBufferBytes, true,
                  true);
    ASSERT_TRUE(stream.isValid());
    // Callers connect to addresses parsed with the ip: prefix.
    NetError connected = stream.connect(loopback(listener.port()));
    // A non-blocking connect may still be under way when it returns, so WouldBlock is as good as
    // NoError here; the wait below settles the outcome.
    ASSERT_TRUE(connected == NoError || connected == WouldBlock) << connected;
    ASSERT_TRUE(stream.waitWritable(WaitLimitMs));

    // The system completes the handshake through the listen backlog, which is why one thread can
    // connect first and accept afterwards.
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    ASSERT_EQ(stream.send(reinterpret_cast<const U8 *>(request), sizeof(request) - 1), NoError);
    char received[64] = {};
    // A stream keeps no message boundaries, so MSG_WAITALL gathers the full request even if it
    // comes in pieces. The zeroed array supplies the terminator for the string comparison.
    ASSERT_EQ(::recv(peer, received, sizeof(request) - 1, MSG_WAITALL), ssize_t(sizeof(request) - 1));
    EXPECT_STREQ(received, request);

    const char reply[] = "HTTP/1.0 200 OK";
    // The bytes stay deliverable after the close that follows, so the client reads the reply first
    // and then the end of the stream.
    ASSERT_EQ(::send(peer, reply, sizeof(reply) - 1, 0), ssize_t(sizeof(reply) - 1));
    ::close(peer);
    std::string answer;
    U8 buffer[16];
    for (U32 waited = 0; waited < WaitLimitMs; waited += PollStepMs)
    {
        U32 count = 0;
        NetError result = stream.receive(buffer, sizeof(buffer), &count);
        if (result == NoError && count == 0) break; // the peer closed the stream
        if (result == NoError)
            answer.append(reinterpret_cast<char *>(buffer), count);
        else
            platformSleep(PollStepMs);
    }
    EXPECT_EQ(answer, reply);
}

TEST(Socket, RefusedStreamConnectionIsNotWritable)
{
    U16 closedPort;
    {
        // Borrows a free port from the system and gives it up at the end of the scope, so that
        // nothing listens there when the stream connects.
        StreamListener gone;
        closedPort = gone.port();
    }
    Socket stream(Address(TCPProtocol, Address::Any, 0), 1024, 1024, false, true);
    NetError connected = stream.connect(loopback(closedPort));
    // A refusal may surface in connect itself or only later, when the pending connection fails; in
    // the second case waitWritable must return false.
    if (connected == UnknownError)
        SUCCEED(); // refused at once
    else
        EXPECT_FALSE(stream.waitWritable(WaitLimitMs));
}
