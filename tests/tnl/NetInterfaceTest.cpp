// The network interface and its connect handshake over 127.0.0.1: whole
// handshakes in one process and across two, refusals, retries and
// time-outs, key exchange, and the connection hash table.
#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlCertificate.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlSocket.h"

#include "LogCapture.h"
#include "NetTestConnection.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program. The spawn below passes it on, so the
// peer runs with this process's environment.
extern char **environ;

using namespace NetTest;

namespace
{

constexpr U32 HandshakeLimitMs = 20000;
constexpr U32 DataLimitMs = 20000;
// The silent-server attempt needs 5 sends 3000 ms apart.
constexpr U32 ConnectTimeoutLimitMs = 20000;
constexpr U32 ShortWaitMs = 50;
constexpr U32 DatagramBytes = 1500;

// A server and a client interface, each on its own loopback port.
struct InterfacePair
{
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RefPtr<NetInterface> client = new NetInterface(loopback());

    // Only starts the attempt: the handshake moves on when the interfaces are pumped, so the
    // connection comes back in its first state.
    RefPtr<TestConnection> connect(bool keyExchange = false, bool certificate = false)
    {
        RefPtr<TestConnection> connection = new TestConnection;
        connection->connect(client, server->getLocalAddress(), keyExchange, certificate);
        return connection;
    }

    // Null until the server has accepted somebody, so the tests use it as a condition for the
    // wait. The pointer owns nothing: a test that lets the connection close must take a RefPtr
    // first.
    TestConnection *serverSide() const
    {
        if (server->getConnectionList().empty()) return nullptr;
        return dynamic_cast<TestConnection *>(server->getConnectionList()[0].getPointer());
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        return pumpUntil({server, client}, limitMs, done);
    }
};

TEST(NetInterface, ClientAndServerCompleteTheHandshake)
{
    LogCapture log(LogNetInterface);
    InterfacePair pair;
    ASSERT_TRUE(pair.server->isValid() && pair.client->isValid());
    RefPtr<TestConnection> client = pair.connect();
    EXPECT_EQ(client->getConnectionState(), NetConnection::SendingChallengeRequest);
    EXPECT_EQ(pair.client->getPendingConnectionList().size(), 1);

    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->isEstablished() && pair.serverSide(); }));
    TestConnection *server = pair.serverSide();
    EXPECT_TRUE(client->isConnectionToServer());
    EXPECT_TRUE(server->isConnectionToClient());
    EXPECT_EQ(server->getConnectionState(), NetConnection::Connected);
    EXPECT_EQ(server->getRemoteAddress(), pair.client->getLocalAddress());
    EXPECT_TRUE(pair.client->getPendingConnectionList().empty());
    EXPECT_EQ(pair.client->findConnection(pair.server->getLocalAddress()), client.getPointer());
    EXPECT_TRUE(log.contains("Received Connect Accept - connection established."));
    EXPECT_TRUE(log.contains("Sending Connect Accept - connection established."));

    // Disconnecting takes the connection off the server's list. This reference keeps the object
    // alive, so its reason and counts can still be read.
    RefPtr<TestConnection> serverHold = server;
    client->disconnect(NetConnection::CodeSelfDisconnect, "Leaving");
    // The client's end closes inside the call. The server learns of it from a packet, so its end
    // needs pumping first.
    EXPECT_EQ(client->getConnectionState(), NetConnection::Disconnected);
    EXPECT_EQ(client->closedCount, 1u);
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return serverHold->closedCount > 0; }));
    EXPECT_EQ(serverHold->lastReason, NetConnection::CodeSelfDisconnect);
    EXPECT_EQ(serverHold->lastReasonText, "Leaving");
    EXPECT_EQ(serverHold->getConnectionState(), NetConnection::Disconnected);
    EXPECT_TRUE(pair.server->getConnectionList().empty());
    EXPECT_TRUE(pair.client->getConnectionList().empty());
}

TEST(NetInterface, ConnectionsExchangeDataAfterTheHandshake)
{
    constexpr U32 Checked = 100;
    InterfacePair pair;
    RefPtr<TestConnection> client = pair.connect();
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->isEstablished() && pair.serverSide(); }));
    RefPtr<TestConnection> server = pair.serverSide();
    setFastestRates(client);
    setFastestRates(server);
    // Packets are settled by the acknowledgements of later ones: both keep
    // sending until the first ones are all settled.
    client->packetsToSend = server->packetsToSend = Unlimited;
    ASSERT_TRUE(pair.pump(
        DataLimitMs, [&] { return client->settledCount() >= Checked && server->settledCount() >= Checked; }));
    for (U32 id = 0; id < Checked; id++)
    {
        EXPECT_EQ(client->outcomes[id], TestConnection::Delivered) << id;
        EXPECT_EQ(server->outcomes[id], TestConnection::Delivered) << id;
    }
    EXPECT_EQ(client->doubleSettled + server->doubleSettled, 0u);
    EXPECT_EQ(client->getPacketSendPeriod(), FastestPeriodMs);
    EXPECT_EQ(client->getPacketSendSize(), FastestBandwidth / 1000);
}

TEST(NetInterface, ReceiveLatencyHoldsEachPacketBackByTheDelay)
{
    constexpr U32 LatencyMs = 100;
    InterfacePair pair;
    RefPtr<TestConnection> client = pair.connect();
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->isEstablished() && pair.serverSide(); }));
    RefPtr<TestConnection> server = pair.serverSide();
    // Only the last argument is set: latency on what the server receives. The client's end is
    // untouched, so its packet leaves without a delay.
    server->setSimulatedConditions(0, 0, 0, LatencyMs);
    setFastestRates(client);
    client->packetsToSend = 1;

    // Read before the send: the packet reaches the server no earlier, and
    // is held LatencyMs from there.
    const U32 beforeSend = getRealMilliseconds();
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->nextPacketId == 1; }));
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return !server->received.empty(); }));
    // Strictly greater, because a held packet is handed over on a pass after its due time. Sent at
    // T, it is due no earlier than T + 100 and seen no earlier than T + 101.
    EXPECT_GT(getRealMilliseconds() - beforeSend, LatencyMs);
    EXPECT_EQ(server->received, (std::vector<U32>{0}));
}

// The far end is a separate program (tnl_net_peer) with its own process state.
TEST(NetInterface, HandshakeAndDataAcrossTwoProcesses)
{
    constexpr U32 PeerPackets = 150;
    constexpr U32 ClientPackets = 120;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order. The write end becomes its standard output first;
    // only then can both pipe descriptors be closed, since the copy stays open.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // The argument list takes pointers to non-const characters, so the number gets storage of its
    // own, which has to outlive the spawn call. The list ends with a null pointer.
    std::string count = std::to_string(PeerPackets);
    char *argv[] = {const_cast<char *>(VANTREL_NET_PEER_PATH), count.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VANTREL_NET_PEER_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end open too, the pipe never reports its end, and a peer
    // that dies early would leave the reads below waiting forever.
    close(pipeEnds[1]);
    std::FILE *peerOut = fdopen(pipeEnds[0], "r");

    unsigned port = 0;
    ASSERT_EQ(std::fscanf(peerOut, "PORT %u", &port), 1);
    RefPtr<NetInterface> clientInterface = new NetInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    client->connect(clientInterface, loopback(U16(port)));
    ASSERT_TRUE(pumpUntil({clientInterface}, HandshakeLimitMs, [&] { return client->isEstablished(); }));
    setFastestRates(client);
    client->packetsToSend = Unlimited;
    ASSERT_TRUE(pumpUntil(
        {clientInterface}, DataLimitMs,
        [&] { return client->received.size() >= PeerPackets && client->settledCount() >= ClientPackets; }));
    client->disconnect(NetConnection::CodeSelfDisconnect, "Done");

    unsigned received = 0, delivered = 0, lost = 0, reason = 0;
    char text[64] = {};
    // The summary comes after the disconnect, so this read has to follow it. Width 63 leaves room
    // for the terminating zero in text, and the conversion stops at white space, so the reason
    // text must be one word.
    ASSERT_EQ(std::fscanf(peerOut, " DONE %u %u %u %u %63s", &received, &delivered, &lost, &reason, text), 5);
    std::fclose(peerOut);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Every packet the client saw acknowledged reached the peer; the peer's
    // last packets may still wait for an acknowledgement.
    EXPECT_GE(received, client->deliveredCount);
    EXPECT_EQ(client->received.size(), size_t(PeerPackets));
    EXPECT_LE(delivered + lost, PeerPackets);
    EXPECT_EQ(reason, unsigned(NetConnection::CodeSelfDisconnect));
    EXPECT_STREQ(text, "Done");
}

TEST(NetInterface, RefusedRequestGivesTheClientTheReason)
{
    InterfacePair pair;
    RefPtr<RefusingConnection> client = new RefusingConnection;
    client->connect(pair.client, pair.server->getLocalAddress());
    // The tests wait on terminatedCount for an attempt that never got established, and on
    // closedCount for the end of an established connection.
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->terminatedCount > 0; }));
    EXPECT_EQ(client->lastReason, NetConnection::CodeServerFull);
    // A reject carries no text of its own.
    EXPECT_EQ(client->lastReasonText, "");
    EXPECT_EQ(client->getConnectionState(), NetConnection::ConnectRejected);
    EXPECT_EQ(client->establishedCount, 0u);
    EXPECT_TRUE(pair.server->getConnectionList().empty());
    EXPECT_TRUE(pair.client->getPendingConnectionList().empty());

    // A finished attempt is past disconnecting.
    pair.client->disconnect(client, NetConnection::CodeKicked, "again");
    EXPECT_EQ(client->terminatedCount, 1u);
}

TEST(NetInterface, AcceptTheClientTurnsDownEndsTheAttempt)
{
    InterfacePair pair;
    RefPtr<TestConnection> client = new TestConnection;
    // Here the server has already said yes. It is the client that refuses, while it handles the
    // accept, so establishedCount stays 0.
    client->refuseAccept = true;
    client->connect(pair.client, pair.server->getLocalAddress());
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->terminatedCount > 0; }));
    EXPECT_EQ(client->lastReason, NetConnection::CodeWrongClassCount);
    EXPECT_EQ(client->getConnectionState(), NetConnection::ConnectRejected);
    EXPECT_EQ(client->establishedCount, 0u);
    EXPECT_TRUE(pair.client->getPendingConnectionList().empty());
}

TEST(NetInterface, SilentServerTimesTheClientOutAfterFiveChallenges)
{
    // The socket is bound but nobody reads it during the wait. The requests pile up in its buffer
    // and are counted at the end.
    Socket silent(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    RefPtr<NetInterface> clientInterface = new NetInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    client->connect(clientInterface, silent.getBoundAddress());
    ASSERT_TRUE(
        pumpUntil({clientInterface}, ConnectTimeoutLimitMs, [&] { return client->terminatedCount > 0; }));
    EXPECT_EQ(client->lastReason, NetConnection::CodeTimeout);
    EXPECT_EQ(client->lastReasonText, "Timeout");
    EXPECT_EQ(client->getConnectionState(), NetConnection::ConnectTimedOut);
    EXPECT_TRUE(clientInterface->getPendingConnectionList().empty());

    U32 challenges = 0;
    U8 bytes[DatagramBytes];
    U32 length = 0;
    Address from;
    // The type is the first 8 bits of a packet, so the first byte tells it. The length is tested
    // first, since an empty datagram would leave the byte of the one before.
    while (silent.recvfrom(&from, bytes, sizeof(bytes), &length) == NoError)
        challenges += length > 0 && bytes[0] == ConnectChallengeRequest;
    EXPECT_EQ(challenges, 5u);
}

TEST(NetInterface, EstablishedConnectionWhosePeerGoesQuietTimesOut)
{
    InterfacePair pair;
    RefPtr<TestConnection> client = pair.connect();
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->isEstablished() && pair.serverSide(); }));
    // Two pings 100 ms apart are given up after about 300 ms. With the defaults, ten pings and
    // 5000 ms, it would take some 55 seconds, longer than DataLimitMs allows.
    client->setPingTimeouts(100, 2);
    // The server is no longer driven: it answers nothing.
    ASSERT_TRUE(pumpUntil({pair.client}, DataLimitMs, [&] { return client->closedCount > 0; }));
    EXPECT_EQ(client->lastReason, NetConnection::CodeTimeout);
    EXPECT_EQ(client->lastReasonText, "Timeout");
    EXPECT_EQ(client->getConnectionState(), NetConnection::TimedOut);
    EXPECT_TRUE(pair.client->getConnectionList().empty());
}

struct KeyExchangeCase
{
    const char *name;
    bool certificate;
};

void PrintTo(const KeyExchangeCase &value, std::ostream *out)
{
    *out << value.name;
}

class NetInterfaceKeyExchange : public testing::TestWithParam<KeyExchangeCase>
{
};

TEST_P(NetInterfaceKeyExchange, SealedConnectionCarriesData)
{
    constexpr U32 KeySize = 32;
    InterfacePair pair;
    RefPtr<AsymmetricKey> serverKey = new AsymmetricKey(KeySize);
    pair.server->setPrivateKey(serverKey);
    if (GetParam().certificate)
    {
        // The certificate is made from the server's own key and signed with a second one. It must
        // be the key set above, for the server to hold the private half that goes with it.
        RefPtr<AsymmetricKey> signer = new AsymmetricKey(KeySize);
        RefPtr<ByteBuffer> payload = new ByteBuffer(4);
        RefPtr<Certificate> certificate = new Certificate(*payload, serverKey, signer);
        ASSERT_TRUE(certificate->isValid());
        pair.server->setCertificate(certificate);
    }
    RefPtr<TestConnection> client = pair.connect(true, GetParam().certificate);
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return client->isEstablished() && pair.serverSide(); }));
    RefPtr<TestConnection> server = pair.serverSide();
    EXPECT_TRUE(client->getConnectionParameters().usingCrypto);
    EXPECT_TRUE(server->getConnectionParameters().usingCrypto);
    EXPECT_EQ(client->getConnectionParameters().certificate.isNull(), !GetParam().certificate);

    setFastestRates(client);
    setFastestRates(server);
    // Data packets are not repeated when lost, so the exact counts below are reached only if all
    // 20 arrive and are opened on each side.
    client->packetsToSend = server->packetsToSend = 20;
    ASSERT_TRUE(pair.pump(DataLimitMs,
                          [&] { return client->received.size() == 20 && server->received.size() == 20; }));

    client->disconnect(NetConnection::CodeSelfDisconnect, "Sealed");
    ASSERT_TRUE(pair.pump(HandshakeLimitMs, [&] { return server->closedCount > 0; }));
    EXPECT_EQ(server->lastReasonText, "Sealed");
}

INSTANTIATE_TEST_SUITE_P(Forms, NetInterfaceKeyExchange,
                         testing::Values(KeyExchangeCase{"PublicKey", false},
                                         KeyExchangeCase{"Certificate", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- limits per host ------------------------------------------------------

// A challenge request as any sender can forge it: 10 bytes.
void sendChallengeRequest(Socket &socket, const Address &server)
{
    PacketStream out;
    // The type takes 8 bits, the nonce 64 and the two flags one each: 74 bits, rounded up to 10
    // bytes.
    out.writeInt(ConnectChallengeRequest, 8);
    Nonce().write(&out);
    out.writeFlag(false);
    out.writeFlag(false);
    out.sendTo(socket, server);
}

TEST(NetInterface, ChallengeAnswersToOneHostAreBoundedASecondUnlessItIsAnExemptLoopback)
{
    constexpr U32 Batches = 5;
    constexpr U32 BatchRequests = 20; // few enough for the socket buffers
    for (bool limitsLoopback : {false, true})
    {
        SCOPED_TRACE(limitsLoopback);
        RefPtr<NetInterface> server = new NetInterface(loopback());
        server->setLimitsLoopback(limitsLoopback);
        Socket forger(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
        const U32 start = getRealMilliseconds();
        U32 answers = 0;
        for (U32 batch = 1; batch <= Batches; batch++)
        {
            for (U32 i = 0; i < BatchRequests; i++)
                sendChallengeRequest(forger, server->getLocalAddress());
            U8 bytes[DatagramBytes];
            U32 length = 0;
            Address from;
            // The result is not looked at. With the limit on, the awaited number is out of reach
            // once answers are held back, and a batch then waits its full 100 ms.
            pumpUntil({server}, ShortWaitMs * 2,
                      [&]
                      {
                          while (forger.recvfrom(&from, bytes, sizeof(bytes), &length) == NoError)
                              answers++;
                          return answers == batch * BatchRequests;
                      });
        }
        // Counts every second begun: 500 ms gives 1 and 1200 ms gives 2, each with its full
        // allowance of answers.
        const U32 seconds = (getRealMilliseconds() - start) / 1000 + 1;
        if (limitsLoopback)
            EXPECT_LE(answers, ChallengeResponsesPerSecond * seconds);
        else
            EXPECT_EQ(answers, Batches * BatchRequests);
        // Without this, a server that answers nothing would pass the upper bound.
        EXPECT_GE(answers, 1u);
    }
}

TEST(NetInterface, OneHostHoldsAtMostItsLimitOfConnectionsAndTheRefusalIsLoggedOnce)
{
    constexpr U32 Limit = 2;
    LogCapture log(LogWarning);
    RefPtr<NetInterface> server = new NetInterface(loopback());
    server->setConnectionsPerHostLimit(Limit);
    server->setLimitsLoopback(true);
    // Both lists keep the earlier attempts alive, so their connections go on counting against the
    // limit.
    std::vector<RefPtr<NetInterface>> clients;
    std::vector<RefPtr<TestConnection>> connections;
    // Each attempt comes from an interface of its own, thus from a new port on the same host: the
    // limit counts the host, not the address with its port. The result is true only for an
    // established connection; a refusal and a wait that runs out both give false.
    const auto attempt = [&]
    {
        clients.push_back(new NetInterface(loopback()));
        connections.push_back(new TestConnection);
        TestConnection *connection = connections.back();
        connection->connect(clients.back(), server->getLocalAddress());
        return pumpUntil({server, clients.back()}, HandshakeLimitMs,
                         [&] { return connection->isEstablished() || connection->terminatedCount > 0; }) &&
               connection->isEstablished();
    };
    EXPECT_TRUE(attempt());
    EXPECT_TRUE(attempt());
    for (int i = 0; i < 2; i++)
    {
        EXPECT_FALSE(attempt());
        EXPECT_EQ(connections.back()->lastReason, NetConnection::CodeServerFull);
    }
    // The server's own address serves to name the host, as clients and server share the loopback
    // address and the port does not matter.
    EXPECT_EQ(server->countConnectionsOfHost(server->getLocalAddress()), Limit);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.find("Refusing further") == 0; }),
              1);

    // A place freed is a place taken.
    connections[0]->disconnect(NetConnection::CodeSelfDisconnect, "");
    // Pumping the server alone is enough: the client sent its notice when it disconnected, and the
    // server has only to read it.
    ASSERT_TRUE(
        pumpUntil({server}, HandshakeLimitMs, [&] { return server->getConnectionList().size() == 1; }));
    EXPECT_TRUE(attempt());
}

// ---- the client against a scripted server ----------------------------------

// A raw socket that plays the server's part packet by packet.
class ScriptedServer
{
  public:
    ScriptedServer() : mSocket(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true) {}

    Address getAddress() const { return mSocket.getBoundAddress(); }

    // The next datagram from the client, driving the client meanwhile.
    bool receive(NetInterface *client, U8 &type, Nonce &nonce, Nonce &serverNonce)
    {
        U32 length = 0;
        // The socket is polled as the condition of the wait, so the client keeps running and can
        // resend or move on until its datagram is there.
        bool got =
            pumpUntil({client}, HandshakeLimitMs,
                      [&] { return mSocket.recvfrom(&mClient, mBytes, DatagramBytes, &length) == NoError; });
        if (!got) return false;
        BitStream stream(mBytes, length);
        // The fields must be read in the order in which they were written: type, client nonce, and
        // for a connect request the server's nonce too. For other types serverNonce keeps its old
        // value.
        type = U8(stream.readInt(8));
        nonce.read(&stream);
        if (type == ConnectRequest) serverNonce.read(&stream);
        return true;
    }

    void sendChallengeResponse(const Nonce &clientNonce, const Nonce &serverNonce, U32 difficulty)
    {
        PacketStream out;
        // The order and width of the fields must match what the client reads bit for bit, as
        // nothing in the stream marks them.
        out.writeInt(ConnectChallengeResponse, 8);
        clientNonce.write(&out);
        out.writeInt(0x1234, 32);
        serverNonce.write(&out);
        out.writeInt(difficulty, 32);
        out.writeFlag(false);
        out.sendTo(mSocket, mClient);
    }

    void sendReject(const Nonce &clientNonce, const Nonce &serverNonce, U32 reason)
    {
        PacketStream out;
        out.writeInt(ConnectReject, 8);
        clientNonce.write(&out);
        serverNonce.write(&out);
        out.writeInt(reason, NetConnection::ReasonCodeBitCount);
        out.writeString("");
        out.sendTo(mSocket, mClient);
    }

  private:
    Socket mSocket;
    // Filled in by receive and used by both send methods, so a receive has to come first.
    Address mClient;
    U8 mBytes[DatagramBytes] = {};
};

TEST(NetInterface, ClientIgnoresHardPuzzlesAndRetriesARefusedPuzzleOnce)
{
    ScriptedServer server;
    RefPtr<NetInterface> clientInterface = new NetInterface(loopback());
    RefPtr<TestConnection> client = new TestConnection;
    client->connect(clientInterface, server.getAddress());
    U8 type = 0;
    Nonce nonce, requestServerNonce, serverNonce;
    serverNonce.getRandom();
    ASSERT_TRUE(server.receive(clientInterface, type, nonce, requestServerNonce));
    ASSERT_EQ(type, ConnectChallengeRequest);
    EXPECT_EQ(nonce, client->getConnectionParameters().nonce);

    server.sendChallengeResponse(nonce, serverNonce, MaxPuzzleDifficulty + 1);
    // The condition is never true, so this just runs the client for 50 ms, in which it must
    // neither answer the puzzle nor give up.
    pumpUntil({clientInterface}, ShortWaitMs, [] { return false; });
    EXPECT_EQ(client->getConnectionState(), NetConnection::SendingChallengeRequest);

    // Two rounds: the first refusal of the puzzle starts over with a new
    // nonce, the second ends the attempt.
    for (int round = 0; round < 2; round++)
    {
        // Uses the nonce of the latest request. In the second round that is the new one, as the
        // client has dropped the old with the failed attempt.
        server.sendChallengeResponse(nonce, serverNonce, 0);
        ASSERT_TRUE(server.receive(clientInterface, type, nonce, requestServerNonce));
        ASSERT_EQ(type, ConnectRequest);
        EXPECT_EQ(requestServerNonce, serverNonce);
        EXPECT_EQ(client->getConnectionState(), NetConnection::SentConnectRequest);
        server.sendReject(nonce, serverNonce, NetConnection::CodePuzzle);
        // After the second refusal the client sends nothing more, so another receive would only
        // run out its time.
        if (round == 1) break;
        Nonce oldNonce = nonce;
        ASSERT_TRUE(server.receive(clientInterface, type, nonce, requestServerNonce));
        ASSERT_EQ(type, ConnectChallengeRequest);
        EXPECT_NE(nonce, oldNonce);
    }
    ASSERT_TRUE(pumpUntil({clientInterface}, HandshakeLimitMs, [&] { return client->terminatedCount > 0; }));
    EXPECT_EQ(client->lastReason, NetConnection::CodePuzzle);
    EXPECT_EQ(client->getConnectionState(), NetConnection::ConnectRejected);
}

// ---- connection hash table ------------------------------------------------------

RefPtr<NetConnection> connectionAt(U32 host, U16 port)
{
    // The connection is never opened: the hash table needs only its address. The host is written
    // over the localhost number, so a test can choose the slot.
    RefPtr<NetConnection> connection = new NetConnection;
    Address address(IPProtocol, Address::Localhost, port);
    address.netNum[0] = host;
    connection->setNetAddress(address);
    return connection;
}

TEST(NetInterfaceHashTable, GrowsPastHalfFullAndKeepsEveryConnectionFindable)
{
    NetInterface netInterface(loopback());
    Vector<RefPtr<NetConnection>> connections;
    for (U16 i = 0; i < 65; i++)
    {
        connections.push_back(connectionAt(IPv4Localhost, U16(20000 + i)));
        netInterface.addConnection(connections.last());
        // The table grows when more than half of it is in use. 64 connections fit in 129 slots, as
        // 2 * 64 = 128; the 65th makes 130 and the table grows to 2 * 129 + 1 = 259.
        EXPECT_EQ(netInterface.getConnectionHashTableSize(), i < 64 ? 129 : 259) << i;
    }
    for (const RefPtr<NetConnection> &connection : connections)
        EXPECT_EQ(netInterface.findConnection(connection->getRemoteAddress()), connection.getPointer());
    // Takes out the even ones, 33 of 65. The list here still holds them, so their addresses can be
    // looked up afterwards.
    for (S32 i = 0; i < connections.size(); i += 2)
        netInterface.removeConnection(connections[i]);
    for (S32 i = 0; i < connections.size(); i++)
        EXPECT_EQ(netInterface.findConnection(connections[i]->getRemoteAddress()) != nullptr, i % 2 == 1)
            << i;
}

TEST(NetInterfaceHashTable, RemovingFromACollisionClusterLeavesTheRestFindable)
{
    NetInterface netInterface(loopback());
    // Port 0 and hosts that are multiples of 129 all hash to slot 0.
    Vector<RefPtr<NetConnection>> cluster;
    for (U32 k = 1; k <= 6; k++)
    {
        // The hosts 129, 258 and so on to 774 leave no remainder when divided by 129, so all want
        // slot 0 and fill slots 0 to 5 one after another.
        cluster.push_back(connectionAt(k * 129, 0));
        netInterface.addConnection(cluster.last());
    }
    RefPtr<NetConnection> neighbour = connectionAt(3, 0); // home slot 3, inside the cluster's run
    // Slot 3 is taken, so it goes to the first free one after the run, slot 6.
    netInterface.addConnection(neighbour);

    // A search that stops at an empty slot would lose everything behind a removed entry, so a
    // removal has to close or bridge the gap. Taking out 1, then 0, then 4 tries the inside, the
    // head and a place near the end of the run.
    for (S32 removed : {1, 0, 4})
    {
        netInterface.removeConnection(cluster[removed]);
        EXPECT_EQ(netInterface.findConnection(cluster[removed]->getRemoteAddress()), nullptr);
    }
    for (S32 kept : {2, 3, 5})
        EXPECT_EQ(netInterface.findConnection(cluster[kept]->getRemoteAddress()), cluster[kept].getPointer());
    EXPECT_EQ(netInterface.findConnection(neighbour->getRemoteAddress()), neighbour.getPointer());
    EXPECT_EQ(netInterface.getConnectionList().size(), 4);
}

} // namespace
