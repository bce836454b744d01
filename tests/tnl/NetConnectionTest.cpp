// The packet layer: sequence numbers, acknowledgements and settling, the
// window, rates, the cipher seal, pings, in-process pairs, and a soak run
// under simulated loss and latency.
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlSocket.h"
#include "tnl/tnlSymmetricCipher.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "NetTestConnection.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <utility>
#include <vector>

using namespace NetTest;

namespace
{

constexpr U32 CaptureLimitMs = 20000;
constexpr U32 DatagramBytes = 1500;

// Two connections wired by hand: each sends to a tap socket, and the test
// decides which captured packets reach the other side, in which order and
// in which state.
class PacketWire : public testing::Test
{
  protected:
    void SetUp() override
    {
        wire(a, aInterface, aTap, b);
        wire(b, bInterface, bTap, a);
    }

    // Does by hand what the connect handshake would: each side is told where the peer's numbering
    // starts and is put straight into Connected. The remote address is the connection's own tap
    // and not the peer, so nothing reaches the other side until deliver is called.
    static void wire(TestConnection *self, NetInterface &netInterface, Socket &tap, TestConnection *peer)
    {
        self->setInterface(&netInterface);
        self->setNetAddress(tap.getBoundAddress());
        self->setInitialRecvSequence(peer->getInitialSendSequence());
        self->setConnectionState(NetConnection::Connected);
    }

    Socket &tapOf(TestConnection *connection) { return connection == a ? aTap : bTap; }

    // The next packet the connection put on the wire; empty when none came.
    Bytes capture(TestConnection *from)
    {
        U8 buffer[DatagramBytes];
        U32 length = 0;
        Address source;
        U32 start = getRealMilliseconds();
        while (tapOf(from).recvfrom(&source, buffer, sizeof(buffer), &length) != NoError)
        {
            if (getRealMilliseconds() - start > CaptureLimitMs) return {};
            platformSleep(1);
        }
        return Bytes(buffer, buffer + length);
    }

    // True when nothing is waiting on the connection's tap.
    bool wireIsQuiet(TestConnection *from)
    {
        U8 buffer[DatagramBytes];
        U32 length = 0;
        Address source;
        // Gives a packet that was just sent time to show up; without the pause a late one would
        // pass for silence. The read also takes the packet off the tap, so after a false result
        // capture no longer finds it.
        platformSleep(5);
        return tapOf(from).recvfrom(&source, buffer, sizeof(buffer), &length) != NoError;
    }

    // One numbered data packet from the connection, forced past the pacing.
    Bytes sendData(TestConnection *from)
    {
        // packetsToSend is a running total, not a remainder, so one more than the next id allows
        // exactly one new packet: with nextPacketId at 3 it becomes 4 and packet 3 goes out. A
        // test loses a packet simply by not delivering the returned bytes.
        from->packetsToSend = from->nextPacketId + 1;
        from->checkPacketSend(true, getRealMilliseconds());
        return capture(from);
    }

    // The bytes are taken by value, so one capture can be delivered twice, whatever the reading
    // does to the buffer it works on.
    static void deliver(TestConnection *to, Bytes bytes)
    {
        BitStream in(bytes.data(), U32(bytes.size()));
        to->readRawPacket(&in);
    }

    // Members are destroyed in reverse order, so the references to the connections go before the
    // interfaces that were handed to them by address. Keep the connections last.
    NetInterface aInterface{loopback()};
    NetInterface bInterface{loopback()};
    Socket aTap{loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true};
    Socket bTap{loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true};
    RefPtr<TestConnection> a = new TestConnection;
    RefPtr<TestConnection> b = new TestConnection;
};

TEST_F(PacketWire, AcknowledgementsSettleEachPacketOnceInSendingOrder)
{
    Bytes first = sendData(a), second = sendData(a), third = sendData(a);
    deliver(b, first);
    deliver(b, third);
    EXPECT_EQ(b->received, (std::vector<U32>{0, 2}));

    // The second packet never arrived, and one packet from b settles all three. The lowest mask
    // bit belongs to the newest packet, so the low bits read 101 for third, second and first:
    // delivered, lost, delivered. Settling runs from the oldest up, hence 0, 1, 2.
    deliver(a, sendData(b));
    ASSERT_EQ(a->outcomes.size(), 3u);
    EXPECT_EQ(a->outcomes[0], TestConnection::Delivered);
    EXPECT_EQ(a->outcomes[1], TestConnection::Lost);
    EXPECT_EQ(a->outcomes[2], TestConnection::Delivered);
    EXPECT_EQ(a->settleOrder, (std::vector<U32>{0, 1, 2}));
    EXPECT_FALSE(a->hasUnackedPackets());

    // Later acknowledgements repeat the mask but settle nothing again.
    deliver(a, sendData(b));
    EXPECT_EQ(a->settledCount(), 3u);
    EXPECT_EQ(a->doubleSettled, 0u);
}

TEST_F(PacketWire, DuplicateDataIsIgnoredButARepeatedPingIsAnswered)
{
    Bytes data = sendData(a);
    deliver(b, data);
    deliver(b, data);
    EXPECT_EQ(b->received.size(), 1u);

    // checkTimeout takes the time as an argument, so silence costs no waiting. The first call only
    // starts the count; the second comes 5001 ms later, just past the 5000 ms a quiet connection
    // waits, and sends the ping.
    U32 time = 1000;
    a->checkTimeout(time);
    a->checkTimeout(time += 5001);
    Bytes ping = capture(a);
    ASSERT_EQ(parseHeader(ping).type, NetConnection::PingPacket);
    // The header carries only the low 11 bits of the sequence number, so the full counter is
    // masked before comparing: 2050 would travel as 2.
    EXPECT_EQ(parseHeader(ping).sequence, a->getLastSendSequence() & 0x7FF);
    // A ping repeats the last number: with the protocol log on, nothing
    // counts as missed.
    LogCapture log(LogConnectionProtocol);
    for (int copy = 0; copy < 2; copy++)
    {
        // A number already seen makes a data packet a duplicate, but a ping has no number of its
        // own. The answer is read inside the loop, so that one cannot serve for both copies.
        deliver(b, ping);
        EXPECT_EQ(parseHeader(capture(b)).type, NetConnection::AckPacket) << copy;
    }
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.rfind("Not recv ", 0) == 0; }),
              0);
    EXPECT_TRUE(log.contains("Recv " + std::to_string(S32(a->getLastSendSequence())) + " PingPacket"));
}

TEST_F(PacketWire, SequenceGapsUpToThirtyOneAreAccepted)
{
    LogCapture log(LogConnectionProtocol);
    U32 base = b->getInitialSendSequence();
    Header header;
    header.ackSequence = a->getInitialSendSequence();

    // One step too far. The drop must leave a's count at base, or the next packet, base + 31,
    // would be behind it and be refused as well.
    header.sequence = base + 32;
    deliver(a, craftPacket(header, 7));
    EXPECT_TRUE(a->received.empty());

    header.sequence = base + 31;
    deliver(a, craftPacket(header, 8));
    EXPECT_EQ(a->received, (std::vector<U32>{8}));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.rfind("Not recv ", 0) == 0; }),
              30);

    // The next acknowledgement reports 31 received and the 30 before it missing.
    Header ack = parseHeader(sendData(a));
    // Acknowledgements travel as the low 10 bits. The 31 numbers since base take 31 mask bits,
    // rounded up to 4 bytes, and only the lowest bit, for the newest packet, is set.
    EXPECT_EQ(ack.ackSequence, (base + 31) & 0x3FF);
    EXPECT_EQ(ack.ackByteCount, 4u);
    EXPECT_EQ(ack.ackMask, 1u);
}

TEST_F(PacketWire, HeadersThatFailTheirChecksChangeNothing)
{
    U32 bBase = b->getInitialSendSequence();
    U32 aBase = a->getInitialSendSequence();
    // Puts one packet, aBase + 1, in flight. It gives a wrongly accepted header something to
    // settle, and makes aBase + 2 a number that was never sent.
    sendData(a);
    // Each header differs in one field from one that would be accepted: bBase + 1 is the next
    // number a expects, and aBase acknowledges nothing new.
    struct Case
    {
        const char *name;
        Header header;
    } cases[] = {
        {"ack of a packet never sent", {NetConnection::DataPacket, bBase + 1, aBase + 2, 0, 0, 0}},
        {"ack far behind", {NetConnection::DataPacket, bBase + 1, aBase - 40, 0, 0, 0}},
        {"sequence behind", {NetConnection::DataPacket, bBase - 1, aBase, 0, 0, 0}},
        {"invalid type", {NetConnection::InvalidPacketType, bBase + 1, aBase, 0, 0, 0}},
        {"ack byte count 5", {NetConnection::DataPacket, bBase + 1, aBase, 5, 0, 0}},
    };
    for (const Case &bad : cases)
    {
        deliver(a, craftPacket(bad.header));
        EXPECT_TRUE(a->received.empty()) << bad.name;
        EXPECT_EQ(a->settledCount(), 0u) << bad.name;
        EXPECT_EQ(a->getConnectionState(), NetConnection::Connected) << bad.name;
    }
    // A header cut short is dropped too.
    Bytes cut = craftPacket({NetConnection::DataPacket, bBase + 1, aBase + 1, 4, 0xFFFFFFFF, 0});
    // The header announces four mask bytes, which no longer fit. Read as if complete, its
    // acknowledgement of aBase + 1 with every bit set would settle the packet in flight.
    cut.resize(4);
    deliver(a, cut);
    EXPECT_EQ(a->settledCount(), 0u);

    // The state is untouched: the right packet still settles the one sent.
    deliver(a, craftPacket({NetConnection::DataPacket, bBase + 1, aBase + 1, 0, 0, 0}, 3));
    EXPECT_EQ(a->received, (std::vector<U32>{3}));
    // The acknowledgement reaches aBase + 1 but brings no mask bytes, so nothing says the packet
    // arrived and it is settled as lost.
    EXPECT_EQ(a->outcomes[0], TestConnection::Lost);
}

TEST_F(PacketWire, WindowHoldsThirtyPacketsInFlight)
{
    Bytes firstPacket;
    for (int i = 0; i < 30; i++)
    {
        Bytes packet = sendData(a);
        ASSERT_FALSE(packet.empty()) << i;
        if (i == 0) firstPacket = packet;
    }
    EXPECT_TRUE(a->isWindowFull());
    U32 lastSent = a->getLastSendSequence();
    // Gives the connection something to send, so that only the window can hold it back. The force
    // flag skips the pacing, not the window.
    a->packetsToSend++;
    a->checkPacketSend(true, getRealMilliseconds());
    EXPECT_EQ(a->getLastSendSequence(), lastSent);
    EXPECT_TRUE(wireIsQuiet(a));

    deliver(b, firstPacket);
    deliver(a, sendData(b));
    EXPECT_FALSE(a->isWindowFull());
    EXPECT_FALSE(sendData(a).empty());
}

TEST_F(PacketWire, RatesAreNegotiatedAndResentWhenTheirPacketIsLost)
{
    EXPECT_EQ(a->getPacketSendPeriod(), 96u);
    EXPECT_EQ(a->getPacketSendSize(), 240u);
    a->setFixedRates(30, 30, 20000, 20000);
    b->setFixedRates(30, 30, 20000, 20000);
    // Until the peer's rate arrives its defaults hold.
    EXPECT_EQ(a->getPacketSendPeriod(), 96u);

    sendData(a); // carries the rate, and is lost
    deliver(b, sendData(a));
    EXPECT_EQ(b->getPacketSendPeriod(), 96u);
    // This packet does two things: it brings b's rate to a, and its acknowledgement tells a that
    // the packet with a's own rate was lost. Until then a had no cause to repeat the rate.
    deliver(a, sendData(b));
    EXPECT_EQ(a->getPacketSendPeriod(), 30u);
    // The size follows from bandwidth and period: 20000 * 30 / 1000 = 600.
    EXPECT_EQ(a->getPacketSendSize(), 600u);

    // The loss put the rate into the next packet again.
    deliver(b, sendData(a));
    EXPECT_EQ(b->getPacketSendPeriod(), 30u);
    EXPECT_EQ(b->getPacketSendSize(), 600u);
}

TEST_F(PacketWire, TamperedSealedPacketIsDroppedBeforeAnyStateChanges)
{
    const U8 key[SymmetricCipher::BlockSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const U8 vector[SymmetricCipher::BlockSize] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7, 6, 6, 6, 6};
    a->setSymmetricCipher(new SymmetricCipher(key, vector));
    b->setSymmetricCipher(new SymmetricCipher(key, vector));
    LogCapture log(LogNetConnection);

    Bytes sealed = sendData(a);
    Bytes tampered = sealed;
    tampered[5] ^= 0x40;
    deliver(b, tampered);
    EXPECT_TRUE(log.contains("Packet failed crypto"));
    EXPECT_TRUE(b->received.empty());

    // Had the tampered copy been recorded, the original would be a duplicate.
    deliver(b, sealed);
    EXPECT_EQ(b->received, (std::vector<U32>{0}));
    deliver(a, sendData(b));
    EXPECT_EQ(a->outcomes[0], TestConnection::Delivered);
}

TEST_F(PacketWire, PeerHoldTimeLongerThanTheTripGivesNoNegativeRoundTrip)
{
    sendData(a);
    // The peer claims it held the packet 2044 ms, longer than it has existed.
    Header header{
        NetConnection::DataPacket, b->getInitialSendSequence() + 1, a->getLastSendSequence(), 1, 1, 255};
    deliver(a, craftPacket(header));
    EXPECT_EQ(a->outcomes[0], TestConnection::Delivered);
    // Taking 2044 ms from a trip of almost nothing gives a negative number, or a huge one in
    // unsigned arithmetic. The lower bound rules out the first and the upper bound the second.
    EXPECT_GE(a->getRoundTripTime(), 0.0f);
    EXPECT_LT(a->getRoundTripTime(), 1.0f);
}

TEST_F(PacketWire, MalformedPayloadClosesTheConnectionWithTheErrorText)
{
    Header header{
        NetConnection::DataPacket, b->getInitialSendSequence() + 1, a->getInitialSendSequence(), 0, 0, 0};
    deliver(a, craftPacket(header, 0, 0xBAD));
    EXPECT_TRUE(a->received.empty());
    EXPECT_EQ(a->closedCount, 1u);
    EXPECT_EQ(a->lastReason, NetConnection::CodeError);
    EXPECT_EQ(a->lastReasonText, "Bad test payload 00000bad");
    EXPECT_EQ(a->getConnectionState(), NetConnection::Disconnected);
    EXPECT_STREQ(NetConnection::getErrorText(), "");

    // The peer is told, with the same reason and text.
    Bytes notice = capture(a);
    ASSERT_FALSE(notice.empty());
    EndNotice end = parseEndNotice(notice);
    EXPECT_EQ(end.type, U32(Disconnect));
    EXPECT_EQ(end.reason, U32(NetConnection::CodeError));
    EXPECT_EQ(end.text, "Bad test payload 00000bad");
}

TEST_F(PacketWire, CongestionWindowGrowsInSlowStartAndShrinksOnLoss)
{
    a->setAdaptive();
    EXPECT_FLOAT_EQ(a->getCongestionWindow(), 2.0f);
    Bytes first = sendData(a), second = sendData(a);
    EXPECT_TRUE(a->isWindowFull()); // two in flight fill a window of two
    deliver(b, first);
    deliver(b, second);
    deliver(a, sendData(b));
    // In slow start each delivered packet adds one: 2 + 2 = 4.
    EXPECT_FLOAT_EQ(a->getCongestionWindow(), 4.0f);

    while (a->getCongestionWindow() < 30.0f)
    {
        deliver(b, sendData(a));
        deliver(a, sendData(b));
    }
    EXPECT_FLOAT_EQ(a->getCongestionWindow(), 30.0f);
    EXPECT_FLOAT_EQ(a->getSlowStartThreshold(), 30.0f);

    sendData(a); // lost
    deliver(b, sendData(a));
    deliver(a, sendData(b));
    // One acknowledgement settles both packets, the lost one first. The loss sets the threshold to
    // half the window, 30 / 2 = 15, and takes one off the window. At 29 the window is above the
    // threshold, so the delivered packet adds only 1 / 29.
    EXPECT_FLOAT_EQ(a->getSlowStartThreshold(), 15.0f);
    EXPECT_NEAR(a->getCongestionWindow(), 29.0f + 1.0f / 29.0f, 1e-4);
}

TEST_F(PacketWire, AnyValidPacketRestartsThePingCount)
{
    U32 time = 1000;
    a->checkTimeout(time);
    for (int ping = 0; ping < 9; ping++)
        EXPECT_FALSE(a->checkTimeout(time += 5001));
    deliver(a, sendData(b));
    // Starts a new quiet period after b's packet. Had the count gone on from nine, the second call
    // of the loop below would already give up.
    a->checkTimeout(time += 1);
    for (int ping = 0; ping < 10; ping++)
        EXPECT_FALSE(a->checkTimeout(time += 5001)) << ping;
    EXPECT_TRUE(a->checkTimeout(time += 5001));
}

// ---- ping time-outs ---------------------------------------------------------

struct PingCase
{
    const char *name;
    bool adaptive;
    U32 firstWaitMs; // silence before the first ping
    U32 pingCount;   // pings before giving up
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PingCase. Without it a failure prints the raw bytes of the struct.
void PrintTo(const PingCase &value, std::ostream *out)
{
    *out << value.name;
}

class PingTimeout : public testing::TestWithParam<PingCase>
{
};

TEST_P(PingTimeout, PeerThatNeverAnswersIsGivenUpAfterItsPings)
{
    const PingCase &ping = GetParam();
    LogCapture log(LogConnectionProtocol);
    RefPtr<TestConnection> connection = new TestConnection;
    if (ping.adaptive) connection->setAdaptive();
    U32 time = 1000;
    EXPECT_FALSE(connection->checkTimeout(time));
    // Each limit is tried from both sides: at exactly the wait nothing happens, one millisecond
    // later the ping goes out.
    EXPECT_FALSE(connection->checkTimeout(time += ping.firstWaitMs));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(connection->checkTimeout(time += 1));
    for (U32 sent = 1; sent < ping.pingCount; sent++)
    {
        EXPECT_FALSE(connection->checkTimeout(time += 5000)) << sent;
        EXPECT_FALSE(connection->checkTimeout(time += 1)) << sent;
    }
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.rfind("send ping ", 0) == 0; }),
              S32(ping.pingCount));
    // The last ping gets its full 5000 ms as well before the connection is given up. Counted from
    // the first call that is 5001 + 10 * 5001 = 55011 ms in the fixed case and 25001 + 4 * 5001 =
    // 45005 ms in the adaptive one.
    EXPECT_FALSE(connection->checkTimeout(time += 5000));
    EXPECT_TRUE(connection->checkTimeout(time += 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, PingTimeout,
                         testing::Values(PingCase{"Fixed", false, 5000, 10},
                                         PingCase{"AdaptiveIdle", true, 25000, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- in-process pairs -----------------------------------------------------------

TEST(LocalConnection, PairExchangesPacketsWithoutTheSocketAndNeverTimesOut)
{
    NetInterface clientInterface(loopback());
    NetInterface serverInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    ASSERT_TRUE(client->connectLocal(&clientInterface, &serverInterface));
    ASSERT_EQ(serverInterface.getConnectionList().size(), 1);
    // The reference keeps the server's end alive after the disconnect has taken it off the
    // interface's list, so that its counters can still be read.
    RefPtr<TestConnection> server =
        dynamic_cast<TestConnection *>(serverInterface.getConnectionList()[0].getPointer());
    ASSERT_TRUE(server);
    EXPECT_TRUE(client->isEstablished() && server->isEstablished());
    EXPECT_TRUE(client->isConnectionToServer() && server->isConnectionToClient());
    EXPECT_TRUE(client->isLocalConnection() && server->isLocalConnection());

    setFastestRates(client);
    setFastestRates(server);
    client->packetsToSend = server->packetsToSend = 10;
    // Without socket reads: packets go straight to the peer.
    for (int tick = 0; tick < 200 && (client->received.size() < 10 || server->received.size() < 10); tick++)
    {
        clientInterface.processConnections();
        serverInterface.processConnections();
        platformSleep(1);
    }
    EXPECT_EQ(client->received.size(), 10u);
    EXPECT_EQ(server->received.size(), 10u);

    // Steps of 6000 ms are longer than the ping wait. With ten pings left unanswered, a connection
    // over the network would give up on the twelfth call; here there are 167 calls.
    for (U32 time = 1000; time < 1000000; time += 6000)
        EXPECT_FALSE(client->checkTimeout(time));

    client->disconnect(NetConnection::CodeSelfDisconnect, "Bye");
    EXPECT_EQ(server->closedCount, 1u);
    EXPECT_EQ(server->lastReasonText, "Bye");
    EXPECT_EQ(client->closedCount, 1u);
    EXPECT_FALSE(client->isLocalConnection() || server->isLocalConnection());
    EXPECT_TRUE(clientInterface.getConnectionList().empty() && serverInterface.getConnectionList().empty());
}

TEST(LocalConnection, LatencyQueuesPacketsOnTheSendersInterface)
{
    constexpr U32 LatencyMs = 30;
    ManualClock clock;
    NetInterface clientInterface(loopback());
    NetInterface serverInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    ASSERT_TRUE(client->connectLocal(&clientInterface, &serverInterface));
    RefPtr<TestConnection> server =
        dynamic_cast<TestConnection *>(serverInterface.getConnectionList()[0].getPointer());
    client->setSimulatedConditions(0, LatencyMs, 0, 0);
    clientInterface.processConnections(); // the interface's clock stamps the due time
    client->packetsToSend = 1;
    client->checkPacketSend(true, clock.now);
    EXPECT_TRUE(server->received.empty());

    // Due LatencyMs after the send, and handed over on the first pass after that.
    clock.now += LatencyMs;
    // Only the sender's interface is driven, here and below, because the packet waits in its
    // queue. At exactly 30 ms it stays there; at 31 ms it is handed over.
    clientInterface.processConnections();
    EXPECT_TRUE(server->received.empty());
    clock.now++;
    clientInterface.processConnections();
    EXPECT_EQ(server->received, (std::vector<U32>{0}));
}

TEST(LocalConnection, RefusalDeletesThePeer)
{
    NetInterface clientInterface(loopback());
    NetInterface serverInterface(loopback());
    S32 liveBefore = TestConnection::sLiveCount;
    RefPtr<RefusingConnection> client = new RefusingConnection;
    EXPECT_FALSE(client->connectLocal(&clientInterface, &serverInterface));
    // Only the client is left of the two objects the attempt made. A peer kept alive by some
    // reference would make this liveBefore + 2.
    EXPECT_EQ(TestConnection::sLiveCount, liveBefore + 1);
    EXPECT_TRUE(serverInterface.getConnectionList().empty());
    EXPECT_FALSE(client->isLocalConnection());
}

// ---- soak under simulated loss and latency ------------------------------------------

// 5000 data packets each way, with 20% loss both ways and 100 ms of latency
// on the way out: every packet is settled exactly once, in order, and the
// sender's verdict matches what the receiver really got.
TEST(PacketLayerSoak, EveryPacketSettledOnceAsTheReceiverSawIt)
{
    constexpr U32 Checked = 5000;
    constexpr U32 SoakLimitMs = 50000;
    ManualClock clock;
    NetInterface serverInterface(loopback());
    NetInterface clientInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    client->connect(&clientInterface, serverInterface.getLocalAddress());
    ASSERT_TRUE(
        pumpUntil({&serverInterface, &clientInterface}, clock, 10000,
                  [&] { return client->isEstablished() && !serverInterface.getConnectionList().empty(); }));
    RefPtr<TestConnection> server =
        dynamic_cast<TestConnection *>(serverInterface.getConnectionList()[0].getPointer());
    for (TestConnection *side : {client.getPointer(), server.getPointer()})
    {
        setFastestRates(side);
        side->packetsToSend = Unlimited;
    }
    // Set after the handshake, so loss and latency fall on the data phase alone. The client's end
    // handles both directions, so the server needs no conditions of its own.
    client->setSimulatedConditions(0.2f, 100, 0.2f, 0);

    ASSERT_TRUE(
        pumpUntil({&serverInterface, &clientInterface}, clock, SoakLimitMs,
                  [&] { return client->settledCount() >= Checked && server->settledCount() >= Checked; }));
    for (auto [sender, receiver] : {std::pair{client, server}, std::pair{server, client}})
    {
        std::vector<bool> got(sender->nextPacketId, false);
        for (size_t i = 0; i < receiver->received.size(); i++)
        {
            U32 id = receiver->received[i];
            ASSERT_LT(id, got.size());
            // No duplicate, no reordering.
            if (i > 0)
            {
                ASSERT_GT(id, receiver->received[i - 1]);
            }
            got[id] = true;
        }
        U32 delivered = 0;
        // Stops at Checked, since packets sent later may still be in flight and unsettled.
        for (U32 id = 0; id < Checked; id++)
        {
            ASSERT_NE(sender->outcomes[id], TestConnection::Unsettled) << id;
            ASSERT_EQ(sender->outcomes[id] == TestConnection::Delivered, got[id]) << id;
            ASSERT_EQ(sender->settleOrder[id], id);
            delivered += got[id];
        }
        EXPECT_EQ(sender->doubleSettled, 0u);
        // About 80% get through each way.
        EXPECT_GT(delivered, Checked * 70 / 100);
        // 4000 of the 5000 are expected, with a standard deviation of about 28, so chance does not
        // reach the limits of 3500 and 4500.
        EXPECT_LT(delivered, Checked * 90 / 100);
    }
    EXPECT_GT(client->getRoundTripTime(), 50.0f);
    EXPECT_LT(client->getRoundTripTime(), 1000.0f);
}

} // namespace
