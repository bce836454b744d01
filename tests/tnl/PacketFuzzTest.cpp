// Hostile input to a server interface over 127.0.0.1: garbage datagrams and
// floods of handshake packets from many source ports, connect requests for
// classes that may not be made, and crafted packets on an established
// connection. The interface keeps working, makes no connection it should
// not, and a legitimate client still connects.
#include "tnl/tnlClientPuzzle.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlSocket.h"

#include "NetTestConnection.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace NetTest;

namespace
{

// Both the longest datagram RawClient::receive can take in and the longest garbage() makes.
constexpr U32 DatagramBytes = 1500;
constexpr U32 AnswerLimitMs = 20000;
// Silence has no event to wait for, so a check that nothing arrives spends this whole time.
constexpr U32 NoAnswerWaitMs = 200;
constexpr U32 ConnectLimitMs = 20000;
// The check value sent with NetClassGroupGame by default. The WrongCheckValue case sends 0 in its
// place, with the same class and group, and is refused.
constexpr U32 GameGroupCheck = 0xFFFFFFFF;

// The client half of the handshake, written by hand on a raw socket.
class RawClient
{
  public:
    RawClient() : mSocket(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true)
    {
        nonce.getRandom();
        // dataPacket() increments before use, so the first data packet after a connect carries
        // 0x1001.
        initialSequence = 0x1000;
    }

    Address getAddress() const { return mSocket.getBoundAddress(); }

    void send(const Address &to, const Bytes &bytes) { mSocket.sendto(to, bytes.data(), U32(bytes.size())); }

    // The next datagram, driving the server meanwhile; empty when none came.
    Bytes receive(NetInterface *server, U32 limitMs = AnswerLimitMs)
    {
        U8 buffer[DatagramBytes];
        U32 length = 0;
        Address from;
        // The condition does the reading itself: the pass that returns true has already filled
        // buffer and length. The sender's address is stored but not compared with the server's.
        bool got =
            pumpUntil({server}, limitMs,
                      [&] { return mSocket.recvfrom(&from, buffer, sizeof(buffer), &length) == NoError; });
        // An empty result stands for a timeout, so a zero-length datagram would look the same as
        // none.
        return got ? Bytes(buffer, buffer + length) : Bytes();
    }

    // Asks for a challenge and keeps its token and puzzle.
    bool challenge(NetInterface *server)
    {
        // The request is the type byte, the nonce and two clear flags. The fields below are
        // overwritten as the answer is read, even when the method then returns false.
        PacketStream out;
        out.writeInt(ConnectChallengeRequest, 8);
        nonce.write(&out);
        out.writeFlag(false);
        out.writeFlag(false);
        send(server->getLocalAddress(), toBytes(out));
        Bytes answer = receive(server);
        if (answer.empty() || answer[0] != ConnectChallengeResponse) return false;
        BitStream in(answer.data(), U32(answer.size()));
        in.readInt(8);
        Nonce echoed;
        echoed.read(&in);
        token = in.readInt(32);
        serverNonce.read(&in);
        difficulty = in.readInt(32);
        // The echoed nonce ties the answer to this request and not to one made with another nonce.
        // Validity is checked last, so an answer too short for any of the reads above fails here.
        return echoed == nonce && in.isValid();
    }

    void solve()
    {
        // Needs challenge() first, which supplies the server nonce, token and difficulty. One call
        // to solvePuzzle may end without a result, so it is called again until it succeeds, with
        // solution carried from call to call. The server is not pumped meanwhile.
        solution = 0;
        while (!ClientPuzzles::solvePuzzle(solution, nonce, serverNonce, difficulty, token))
        {
        }
    }

    // Builds the request from the current fields and sends nothing, so a test can spoil the token
    // or solution first. With unchanged fields it yields the same bytes again, which is how a
    // repeated request is made.
    Bytes connectRequest(const char *className, U32 group = NetClassGroupGame,
                         U32 check = GameGroupCheck) const
    {
        PacketStream out;
        out.writeInt(ConnectRequest, 8);
        nonce.write(&out);
        serverNonce.write(&out);
        out.writeInt(token, 32);
        out.writeInt(difficulty, 32);
        out.writeInt(solution, 32);
        out.writeFlag(false); // no key exchange
        out.writeFlag(false); // no event-size debugging
        out.writeInt(initialSequence, 32);
        out.writeString(className);
        out.writeInt(group, 32);
        out.writeInt(check, 32);
        return toBytes(out);
    }

    // Challenge, puzzle, request; true once accepted.
    bool connect(NetInterface *server, const char *className = "TestConnection")
    {
        // Each step feeds the next: the challenge gives the puzzle, solve() the solution, and the
        // accept the server sequence that dataPacket() acknowledges.
        if (!challenge(server)) return false;
        solve();
        send(server->getLocalAddress(), connectRequest(className));
        // A replaced connection of this address is closed first.
        Bytes answer = receive(server);
        while (!answer.empty() && answer[0] == Disconnect)
            answer = receive(server);
        // The server's sequence is read from byte 17 and takes 4 bytes, so an accept must hold at
        // least 17 + 4 = 21.
        if (answer.size() < 21 || answer[0] != ConnectAccept) return false;
        BitStream in(answer.data(), U32(answer.size()));
        in.setBitPosition(17 * 8);
        serverSequence = in.readInt(32);
        return true;
    }

    // A data packet of this client's next sequence that acknowledges nothing.
    Bytes dataPacket(U32 payloadId, U32 magic = PayloadMagic)
    {
        Header header;
        // This moves the same field connectRequest() writes, so a request built after a data
        // packet is no longer identical to the one that opened the connection.
        header.sequence = ++initialSequence;
        header.ackSequence = serverSequence;
        return craftPacket(header, payloadId, magic);
    }

    static Bytes toBytes(const BitStream &stream)
    {
        // getBuffer() is not callable on a const stream, hence the cast; the bytes are only copied
        // out.
        const U8 *bytes = const_cast<BitStream &>(stream).getBuffer();
        return Bytes(bytes, bytes + stream.getBytePosition());
    }

    // Chosen by the client and kept across attempts. A test that wants a new attempt and not a
    // repeat has to draw a new one.
    Nonce nonce;
    Nonce serverNonce;
    U32 token = 0;
    U32 difficulty = 0;
    U32 solution = 0;
    // The sequence offered in the connect request, and afterwards that of the last data packet
    // built.
    U32 initialSequence = 0;
    // Stays 0 until connect() has read an accept, so data packets only make sense after that.
    U32 serverSequence = 0;

  private:
    Socket mSocket;
};

// Gives null when the server has no connection or several, and also when the single one is of
// another class. The result is a plain pointer: a test that reads the connection after the server
// drops it must hold it in a RefPtr.
TestConnection *onlyConnection(NetInterface *server)
{
    if (server->getConnectionList().size() != 1) return nullptr;
    return dynamic_cast<TestConnection *>(server->getConnectionList()[0].getPointer());
}

// Random bytes of random length; most begin with a chosen first byte so
// every dispatch path is reached.
Bytes garbage(std::mt19937 &random)
{
    std::uniform_int_distribution<U32> lengthOf(0, 64);
    // About one in eight takes a length from 0 to 1500 and the rest from 0 to 64. Empty datagrams
    // are possible, which is why the first byte is set only when length is above 0.
    U32 length = random() % 8 == 0 ? random() % (DatagramBytes + 1) : lengthOf(random);
    Bytes bytes(length);
    for (U8 &byte : bytes)
        byte = U8(random());
    // Three in four of the datagrams that are not empty get a first byte from 0 to 9; the others
    // keep a fully random one.
    if (length > 0 && random() % 4 != 0) bytes[0] = U8(random() % 10); // info types 0 to 9
    return bytes;
}

TEST(PacketFuzz, GarbageFromManySourcesLeavesTheServerWorking)
{
    constexpr int SourceCount = 64;
    constexpr int DatagramsPerTick = 16;
    // The fixed seed repeats the same sequence of draws on each run, though how many are used
    // depends on how long the client takes to connect.
    std::mt19937 random(20240611);
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RefPtr<NetInterface> clientInterface = new NetInterface(loopback());
    std::vector<std::unique_ptr<RawClient>> sources;
    for (int i = 0; i < SourceCount; i++)
        sources.push_back(std::make_unique<RawClient>());
    // Taken before the client exists, so the final count of two more is the client's own object
    // and the server's end of it. An object made by garbage would show as a third.
    S32 liveBefore = TestConnection::sLiveCount;

    RefPtr<TestConnection> client = new TestConnection;
    client->connect(clientInterface, server->getLocalAddress());
    U32 sent = 0;
    bool connected =
        pumpUntil({server, clientInterface}, ConnectLimitMs,
                  [&]
                  {
                      for (int i = 0; i < DatagramsPerTick; i++, sent++)
                          sources[random() % SourceCount]->send(server->getLocalAddress(), garbage(random));
                      // Connecting early does not end the flood. At 16 datagrams a pass, sent
                      // first exceeds 2000 after 126 passes, with 2016 sent.
                      return client->isEstablished() && sent > 2000;
                  });
    ASSERT_TRUE(connected);
    EXPECT_EQ(server->getConnectionList().size(), 1);
    // The lookup by address and the connection list must agree on the same object.
    EXPECT_EQ(server->findConnection(clientInterface->getLocalAddress()),
              server->getConnectionList()[0].getPointer());
    EXPECT_TRUE(server->getPendingConnectionList().empty());
    EXPECT_EQ(TestConnection::sLiveCount, liveBefore + 2);
}

TEST(PacketFuzz, FloodOfConnectRequestsDoesNotKeepALegitimateClientOut)
{
    constexpr int SourceCount = 200;
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RefPtr<NetInterface> clientInterface = new NetInterface(loopback());
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < SourceCount; i++)
    {
        flood.push_back(std::make_unique<RawClient>());
        // Every source completes a real challenge, so its later requests carry a token the server
        // issued and fail on the solution alone.
        ASSERT_TRUE(flood.back()->challenge(server)) << i;
    }
    S32 liveBefore = TestConnection::sLiveCount;

    RefPtr<TestConnection> client = new TestConnection;
    client->connect(clientInterface, server->getLocalAddress());
    int round = 0;
    bool connected = pumpUntil(
        {server, clientInterface}, ConnectLimitMs,
        [&]
        {
            // Each source: a request with its real token but no solution, and
            // one with a made-up token.
            for (auto &source : flood)
            {
                // The guess starts at the round number, so it varies between rounds, and is moved
                // on while it happens to solve the puzzle. If 0 were a solution in round 0, the
                // request would go out with the next number that is not.
                source->solution = U32(round);
                while (ClientPuzzles::checkOneSolution(source->solution, source->nonce, source->serverNonce,
                                                       source->difficulty, source->token))
                    source->solution++;
                source->send(server->getLocalAddress(), source->connectRequest("TestConnection"));
                // Flipping the same bits twice restores the token, so the next round again starts
                // from the real one.
                source->token ^= 0x5A5A5A5A;
                source->send(server->getLocalAddress(), source->connectRequest("TestConnection"));
                source->token ^= 0x5A5A5A5A;
            }
            round++;
            // At least 21 rounds run even if the client connects at once: 21 rounds of 200 sources
            // with 2 requests each make 8400 requests.
            return client->isEstablished() && round > 20;
        });
    ASSERT_TRUE(connected);
    EXPECT_EQ(server->getConnectionList().size(), 1);
    EXPECT_TRUE(server->getPendingConnectionList().empty());
    EXPECT_EQ(TestConnection::sLiveCount, liveBefore + 2);

    // The refused puzzles were answered with code 5; the bad tokens not at all.
    Bytes answer = flood[0]->receive(server);
    ASSERT_FALSE(answer.empty());
    // Nothing read this socket during the flood, so its first waiting answer is to one of the
    // wrong solutions.
    EXPECT_EQ(parseEndNotice(answer).type, U32(ConnectReject));
    EXPECT_EQ(parseEndNotice(answer).reason, U32(NetConnection::CodePuzzle));
}

struct RequestCase
{
    // Becomes the suffix of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char *name;
    const char *className;
    U32 group;
    U32 check;
    int rejectCode; // -1: no answer at all
};

// googletest finds this overload by the argument's type and uses it to print the parameter in
// messages, in place of a dump of its bytes.
void PrintTo(const RequestCase &value, std::ostream *out)
{
    *out << value.name;
}

class PacketFuzzRequest : public testing::TestWithParam<RequestCase>
{
};

TEST_P(PacketFuzzRequest, RequestThatMakesNoConnection)
{
    const RequestCase &request = GetParam();
    RefPtr<NetInterface> server = new NetInterface(loopback());
    S32 liveBefore = TestConnection::sLiveCount;
    RawClient raw;
    ASSERT_TRUE(raw.challenge(server));
    // The puzzle is solved properly, so whatever refuses the request is its class name, group or
    // check value.
    raw.solve();
    raw.send(server->getLocalAddress(), raw.connectRequest(request.className, request.group, request.check));
    // An expected answer may take up to the long limit and returns as soon as it comes; expected
    // silence costs the short wait in full.
    Bytes answer = raw.receive(server, request.rejectCode < 0 ? NoAnswerWaitMs : AnswerLimitMs);
    if (request.rejectCode < 0)
        EXPECT_TRUE(answer.empty());
    else
    {
        ASSERT_FALSE(answer.empty());
        EndNotice reject = parseEndNotice(answer);
        EXPECT_EQ(reject.type, U32(ConnectReject));
        EXPECT_EQ(reject.reason, U32(request.rejectCode));
        EXPECT_EQ(reject.text, "");
    }
    EXPECT_TRUE(server->getConnectionList().empty());
    // No TestConnection may be left alive either, even one that never reached the connection list.
    EXPECT_EQ(TestConnection::sLiveCount, liveBefore);
}

// Names that cannot be connected to get no answer, while a wrong group or check value for a real
// class gets a reject with a code. WrongCheckValue keeps the right group, so it shows that the
// check value alone is enough to be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketFuzzRequest,
    testing::Values(RequestCase{"UnknownClass", "NoSuchConnection", NetClassGroupGame, GameGroupCheck, -1},
                    RequestCase{"NotRequestable", "HiddenConnection", NetClassGroupGame, GameGroupCheck, -1},
                    RequestCase{"EmptyName", "", NetClassGroupGame, GameGroupCheck, -1},
                    RequestCase{"WrongGroup", "TestConnection", NetClassGroupMaster, 0,
                                NetConnection::CodeWrongGroup},
                    RequestCase{"WrongCheckValue", "TestConnection", NetClassGroupGame, 0,
                                NetConnection::CodeWrongGroup}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PacketFuzz, EstablishedConnectionSurvivesBadHeadersAndEndsOnABadPayload)
{
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RawClient raw;
    ASSERT_TRUE(raw.connect(server));
    // The reference keeps the object alive after the server drops it, so its close reason can
    // still be read at the end.
    RefPtr<TestConnection> connection = onlyConnection(server);
    ASSERT_TRUE(connection);
    Address serverAddress = server->getLocalAddress();

    // The same request again: its accept was taken for lost.
    raw.send(serverAddress, raw.connectRequest("TestConnection"));
    Bytes again = raw.receive(server);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0], ConnectAccept);
    // The accept was sent again for the existing connection; no second object took its place.
    EXPECT_EQ(onlyConnection(server), connection.getPointer());

    // Headers that fail their checks are dropped; the connection goes on.
    U32 next = raw.initialSequence + 1;
    // These use next without advancing initialSequence. The good packet sent later therefore
    // carries the same number, and its arrival shows that no bad header used it up. With next at
    // 4097, the far ones are 4137 and 3497.
    std::vector<Header> badHeaders = {
        {NetConnection::DataPacket, next, raw.serverSequence + 5, 0, 0, 0},   // ack of a packet never sent
        {NetConnection::DataPacket, next + 40, raw.serverSequence, 0, 0, 0},  // far ahead
        {NetConnection::DataPacket, next - 600, raw.serverSequence, 0, 0, 0}, // far behind
        {NetConnection::InvalidPacketType, next, raw.serverSequence, 0, 0, 0},
        {NetConnection::AckPacket, next, raw.serverSequence, 7, 0, 0}, // ack byte count 7
    };
    for (const Header &header : badHeaders)
        raw.send(serverAddress, craftPacket(header, 99));
    raw.send(serverAddress, Bytes{0x80});
    raw.send(serverAddress, Bytes{0xFF, 0xFF});
    // The condition is never true, so this pumps the server for the full time and lets it work
    // through all the bad packets.
    pumpUntil({server}, NoAnswerWaitMs, [] { return false; });
    EXPECT_EQ(onlyConnection(server), connection.getPointer());
    EXPECT_TRUE(connection->received.empty());

    raw.send(serverAddress, raw.dataPacket(1));
    // Proof that the connection still works: the first well-formed packet is delivered, and it is
    // the only one.
    ASSERT_TRUE(pumpUntil({server}, AnswerLimitMs, [&] { return connection->received.size() == 1; }));

    // A payload the class cannot read closes the connection with code 6.
    raw.send(serverAddress, raw.dataPacket(2, 0xDEADBEEF));
    Bytes notice;
    ASSERT_TRUE(pumpUntil({server}, AnswerLimitMs,
                          [&]
                          {
                              if (notice.empty()) notice = raw.receive(server, 1);
                              return !notice.empty() && notice[0] == Disconnect;
                          }));
    EXPECT_EQ(connection->lastReason, NetConnection::CodeError);
    EXPECT_EQ(connection->lastReasonText, "Bad test payload deadbeef");
    EXPECT_TRUE(server->getConnectionList().empty());
    // The notice sent to the client carries the same code and text as the server's connection
    // recorded, with the bad magic printed in hex.
    EndNotice end = parseEndNotice(notice);
    EXPECT_EQ(end.reason, U32(NetConnection::CodeError));
    EXPECT_EQ(end.text, "Bad test payload deadbeef");
}

TEST(PacketFuzz, NewAttemptFromAnEstablishedAddressReplacesTheConnection)
{
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RawClient raw;
    ASSERT_TRUE(raw.connect(server));
    // Held by reference, since the server lets go of this connection when the second attempt
    // replaces it.
    RefPtr<TestConnection> first = onlyConnection(server);
    ASSERT_TRUE(first);

    // The new nonce is what makes this a new attempt. With the old one the request would count as
    // a repeat and the existing connection would be kept.
    raw.nonce.getRandom();
    ASSERT_TRUE(raw.connect(server));
    EXPECT_EQ(first->closedCount, 1u);
    EXPECT_EQ(first->lastReason, NetConnection::CodeSelfDisconnect);
    EXPECT_EQ(first->lastReasonText, "NewConnection");
    TestConnection *second = onlyConnection(server);
    ASSERT_TRUE(second);
    // The first object is still held, so its address cannot have been reused and different
    // pointers do mean different connections.
    EXPECT_NE(second, first.getPointer());
    EXPECT_EQ(second->getConnectionParameters().nonce, raw.nonce);
}

} // namespace
