// Arranged connections over 127.0.0.1: two interfaces that a third one
// introduced connect through punch packets and the arranged request; punches
// and requests written by hand check the wire form, the seal, the nonces and
// the address bookkeeping; attempts whose candidates are ports where nothing
// listens time out; hostile punches and requests run clean.
#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSocket.h"
#include "tnl/tnlSymmetricCipher.h"

#include "LogCapture.h"
#include "NetTestConnection.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace NetTest;

namespace
{

constexpr U32 ConnectLimitMs = 20000;
constexpr U32 DataLimitMs = 20000;
// 7 bursts about 3000 ms apart, then the time-out.
constexpr U32 PunchTimeoutLimitMs = 30000;
// The tick resends a request after 2500 ms, examined every 1500 ms.
constexpr U32 ResendLimitMs = 20000;
constexpr U32 NoAnswerWaitMs = 150;
constexpr U32 DatagramBytes = 1500;
constexpr U32 BlockBytes = 48; // nonce, server nonce, secret
constexpr U32 SealStartByte = 9;
constexpr U32 DigestBytes = 5;
constexpr U32 GameGroupCheck = 0xFFFFFFFF;
constexpr U32 KeySize = 32;

// Info packets of the test introducer, beside the library's (top bit clear).
constexpr U8 HelloPacket = 100;
constexpr U8 IntroductionPacket = 101;
constexpr U32 AddressCountBitCount = 3;
constexpr U32 PortBitCount = 16;

Bytes toBytes(const BitStream &stream)
{
    const U8 *bytes = const_cast<BitStream &>(stream).getBuffer();
    return Bytes(bytes, bytes + stream.getBytePosition());
}

RefPtr<ByteBuffer> bufferOf(const U8 *bytes, U32 count)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(count);
    std::copy(bytes, bytes + count, buffer->getBuffer());
    return buffer;
}

// What an introducer hands both sides: nonces and the 32-byte secret.
struct Arrangement
{
    Nonce nonce;
    Nonce serverNonce;
    U8 secret[SymmetricCipher::SecretSize] = {};

    static Arrangement random()
    {
        U8 block[BlockBytes];
        Random::read(block, BlockBytes);
        return fromBlock(block);
    }
    static Arrangement fromBlock(const U8 *block)
    {
        Arrangement arrangement;
        arrangement.nonce = Nonce(block);
        arrangement.serverNonce = Nonce(block + Nonce::NonceSize);
        std::copy(block + 2 * Nonce::NonceSize, block + BlockBytes, arrangement.secret);
        return arrangement;
    }
    // Each side gets its own buffer; the connection takes it over.
    RefPtr<ByteBuffer> secretBuffer() const { return bufferOf(secret, SymmetricCipher::SecretSize); }
};

RefPtr<TestConnection> startArranged(NetInterface *netInterface, const Arrangement &arrangement,
                                     const Vector<Address> &candidates, bool initiator,
                                     bool requestKeyExchange = false)
{
    RefPtr<TestConnection> connection = new TestConnection;
    connection->connectArranged(netInterface, candidates, arrangement.nonce, arrangement.serverNonce,
                                arrangement.secretBuffer(), initiator, requestKeyExchange);
    return connection;
}

// A loopback port where nothing listens: bound once, then closed.
Address deadAddress()
{
    Socket socket(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true);
    return socket.getBoundAddress();
}

// ---- packets written by hand ----------------------------------------------------

void seal(BitStream *stream, U32 startByte, const U8 *secretBytes)
{
    RefPtr<ByteBuffer> secret = bufferOf(secretBytes, SymmetricCipher::SecretSize);
    SymmetricCipher cipher(secret);
    stream->hashAndEncrypt(DigestBytes, startByte, &cipher);
}

// An initiator's punch (first nonce, then its peer's) or the other side's
// (with its key-exchange flag, here always off).
Bytes craftPunch(const Nonce &first, const Nonce &second, const U8 *secret, bool fromOtherSide)
{
    PacketStream out;
    out.writeInt(Punch, 8);
    first.write(&out);
    second.write(&out);
    if (fromOtherSide) out.writeFlag(false);
    seal(&out, SealStartByte, secret);
    return toBytes(out);
}

struct RequestFields
{
    U32 initialSequence = 0x5000;
    U32 group = NetClassGroupGame;
    U32 check = GameGroupCheck;
};

Bytes craftArrangedRequest(const Nonce &nonce, const Nonce &serverNonce, const U8 *secret,
                           const RequestFields &fields = {})
{
    PacketStream out;
    out.writeInt(ArrangedConnectRequest, 8);
    nonce.write(&out);
    serverNonce.write(&out);
    out.writeFlag(false); // no key exchange
    out.writeFlag(false); // no event-size debugging
    out.writeInt(fields.initialSequence, 32);
    out.writeInt(fields.group, 32);
    out.writeInt(fields.check, 32);
    seal(&out, SealStartByte, secret);
    return toBytes(out);
}

Nonce firstNonceOf(const Bytes &bytes)
{
    BitStream stream(const_cast<U8 *>(bytes.data()), U32(bytes.size()));
    stream.readInt(8);
    Nonce nonce;
    nonce.read(&stream);
    return nonce;
}

// Checks a received punch or request: the nonce in the clear, the seal, and
// the first nonce inside it. The stream is left after that nonce.
testing::AssertionResult opensWith(BitStream &stream, const U8 *secret, const Nonce &first,
                                   const Nonce &second)
{
    Bytes bytes(stream.getBuffer(), stream.getBuffer() + stream.getBufferSize());
    if (firstNonceOf(bytes) != first) return testing::AssertionFailure() << "nonce in the clear differs";
    RefPtr<ByteBuffer> secretBuffer = bufferOf(secret, SymmetricCipher::SecretSize);
    SymmetricCipher cipher(secretBuffer);
    if (!stream.decryptAndCheckHash(DigestBytes, SealStartByte, &cipher))
        return testing::AssertionFailure() << "seal does not open";
    stream.setMaxSizes(stream.getBufferSize(), 0);
    stream.setBitPosition(SealStartByte * 8);
    Nonce inside;
    inside.read(&stream);
    if (inside != second) return testing::AssertionFailure() << "sealed nonce differs";
    return testing::AssertionSuccess();
}

// A socket that plays one side by hand.
class RawPeer
{
  public:
    RawPeer() : mSocket(loopback(), GameSocketBufferBytes, GameSocketBufferBytes, false, true) {}

    Address getAddress() const { return mSocket.getBoundAddress(); }
    void send(const Address &to, const Bytes &bytes) { mSocket.sendto(to, bytes.data(), U32(bytes.size())); }

    // The next datagram of the given type, driving the interface meanwhile;
    // empty when none came in time.
    Bytes receive(NetInterface *netInterface, U8 type, U32 limitMs = ConnectLimitMs)
    {
        U8 buffer[DatagramBytes];
        U32 length = 0;
        Address from;
        bool got = pumpUntil({netInterface}, limitMs,
                             [&]
                             {
                                 while (mSocket.recvfrom(&from, buffer, DatagramBytes, &length) == NoError)
                                     if (length > 0 && buffer[0] == type) return true;
                                 return false;
                             });
        return got ? Bytes(buffer, buffer + length) : Bytes();
    }

  private:
    Socket mSocket;
};

// ---- the introducer -----------------------------------------------------------

// Hello: role flag (initiator) and the peer's own idea of its address.
// Introduction: role flag, the other's candidate addresses, the 48 bytes.
void writeAddress(BitStream *stream, const Address &address)
{
    stream->writeInt(address.netNum[0], 32);
    stream->writeInt(address.port, PortBitCount);
}

Address readAddress(BitStream *stream)
{
    IPAddress address;
    address.netNum = stream->readInt(32);
    address.port = U16(stream->readInt(PortBitCount));
    return Address(address);
}

// Tells two peers of each other once both said hello: each gets the other's
// reported and observed addresses, plus a stale one where nothing listens.
class Introducer : public NetInterface
{
  public:
    Introducer() : NetInterface(loopback()) {}

    void handleInfoPacket(const Address &address, U8 packetType, BitStream *stream) override
    {
        if (packetType != HelloPacket) return;
        Peer &peer = stream->readFlag() ? mInitiator : mOther;
        peer.observed = address;
        peer.reported = readAddress(stream);
        peer.present = true;
        if (mInitiator.present && mOther.present) introduce();
    }

  private:
    struct Peer
    {
        bool present = false;
        Address observed;
        Address reported;
    };

    void introduce()
    {
        U8 block[BlockBytes];
        Random::read(block, BlockBytes);
        sendIntroduction(mInitiator.observed, true, mOther, block);
        sendIntroduction(mOther.observed, false, mInitiator, block);
        mInitiator.present = mOther.present = false;
    }

    void sendIntroduction(const Address &to, bool initiator, const Peer &other, const U8 *block)
    {
        Vector<Address> candidates;
        candidates.push_back(deadAddress());
        candidates.push_back(other.reported);
        if (other.observed != other.reported) candidates.push_back(other.observed);
        PacketStream out;
        out.writeInt(IntroductionPacket, 8);
        out.writeFlag(initiator);
        out.writeInt(U32(candidates.size()), AddressCountBitCount);
        for (const Address &candidate : candidates)
            writeAddress(&out, candidate);
        out.writeBits(BlockBytes * 8, block);
        out.sendTo(getSocket(), to);
    }

    Peer mInitiator;
    Peer mOther;
};

// A peer that asks the introducer for its partner and connects to it.
class PeerInterface : public NetInterface
{
  public:
    PeerInterface() : NetInterface(loopback()) {}

    void sayHello(const Address &introducer, bool initiator)
    {
        PacketStream out;
        out.writeInt(HelloPacket, 8);
        out.writeFlag(initiator);
        writeAddress(&out, getLocalAddress());
        out.sendTo(getSocket(), introducer);
    }

    void handleInfoPacket(const Address &, U8 packetType, BitStream *stream) override
    {
        if (packetType != IntroductionPacket || connection) return;
        bool initiator = stream->readFlag();
        Vector<Address> candidates;
        U32 count = stream->readInt(AddressCountBitCount);
        for (U32 i = 0; i < count; i++)
            candidates.push_back(readAddress(stream));
        U8 block[BlockBytes];
        stream->readBits(BlockBytes * 8, block);
        if (!stream->isValid()) return;
        connection =
            startArranged(this, Arrangement::fromBlock(block), candidates, initiator, requestKeyExchange);
    }

    bool requestKeyExchange = false;
    RefPtr<TestConnection> connection;
};

struct IntroducedCase
{
    const char *name;
    bool keyExchange;
};

void PrintTo(const IntroducedCase &value, std::ostream *out)
{
    *out << value.name;
}

class ArrangedIntroduced : public testing::TestWithParam<IntroducedCase>
{
};

TEST_P(ArrangedIntroduced, PeersConnectThroughPunchesAndCarryData)
{
    LogCapture log(LogNetInterface);
    RefPtr<Introducer> introducer = new Introducer;
    RefPtr<PeerInterface> client = new PeerInterface;
    RefPtr<PeerInterface> server = new PeerInterface;
    if (GetParam().keyExchange)
    {
        server->setPrivateKey(new AsymmetricKey(KeySize));
        server->requestKeyExchange = true;
    }
    client->sayHello(introducer->getLocalAddress(), true);
    server->sayHello(introducer->getLocalAddress(), false);

    auto established = [&]
    {
        return client->connection && client->connection->isEstablished() && server->connection &&
               server->connection->isEstablished();
    };
    ASSERT_TRUE(pumpUntil({introducer, client, server}, ConnectLimitMs, established));
    RefPtr<TestConnection> clientSide = client->connection;
    RefPtr<TestConnection> serverSide = server->connection;
    EXPECT_TRUE(clientSide->isConnectionToServer());
    EXPECT_TRUE(serverSide->isConnectionToClient());
    EXPECT_EQ(clientSide->getRemoteAddress(), server->getLocalAddress());
    EXPECT_EQ(serverSide->getRemoteAddress(), client->getLocalAddress());
    EXPECT_TRUE(client->getPendingConnectionList().empty());
    EXPECT_TRUE(server->getPendingConnectionList().empty());
    EXPECT_EQ(clientSide->getConnectionParameters().usingCrypto, GetParam().keyExchange);
    EXPECT_EQ(serverSide->getConnectionParameters().usingCrypto, GetParam().keyExchange);

    std::string serverText = server->getLocalAddress().toString();
    EXPECT_TRUE(log.contains("Punch from " + serverText + " matched nonces - connecting..."));
    EXPECT_TRUE(log.contains("Sending Arranged Connect Request"));
    EXPECT_TRUE(log.contains("Received Arranged Connect Request"));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                            [&](const std::string &line)
                            {
                                return line.rfind("Sending punch packet (", 0) == 0 &&
                                       line.size() > serverText.size() &&
                                       line.compare(line.size() - serverText.size(), serverText.size(),
                                                    serverText) == 0;
                            }));

    setFastestRates(clientSide);
    setFastestRates(serverSide);
    clientSide->packetsToSend = serverSide->packetsToSend = 20;
    ASSERT_TRUE(
        pumpUntil({client, server}, DataLimitMs,
                  [&] { return clientSide->received.size() == 20 && serverSide->received.size() == 20; }));
    clientSide->disconnect(NetConnection::CodeSelfDisconnect, "Done");
    ASSERT_TRUE(pumpUntil({client, server}, ConnectLimitMs, [&] { return serverSide->closedCount > 0; }));
    EXPECT_EQ(serverSide->lastReasonText, "Done");
}

INSTANTIATE_TEST_SUITE_P(Forms, ArrangedIntroduced,
                         testing::Values(IntroducedCase{"Plain", false}, IntroducedCase{"KeyExchange", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the other side against requests written by hand ----------------------------

struct BadRequestCase
{
    const char *name;
    bool wrongSecret;
    bool wrongNonce;
    bool wrongServerNonce;
    U32 cutBytes; // taken off the end
};

TEST(ArrangedOtherSide, RefusesBadRequestsAndAcceptsTheRightOneOnce)
{
    RefPtr<NetInterface> server = new NetInterface(loopback());
    RawPeer raw;
    Vector<Address> candidates;
    candidates.push_back(raw.getAddress());
    Arrangement arrangement = Arrangement::random();
    Arrangement other = Arrangement::random();
    RefPtr<TestConnection> connection = startArranged(server, arrangement, candidates, false);
    // A second attempt at once, which the first must not displace.
    RefPtr<TestConnection> second = startArranged(server, other, candidates, false);
    ASSERT_EQ(server->getPendingConnectionList().size(), 2);

    // The punch: its server nonce first, then its nonce and no key offer, sealed.
    Bytes punch = raw.receive(server, Punch);
    ASSERT_FALSE(punch.empty());
    BitStream opened(punch.data(), U32(punch.size()));
    ASSERT_TRUE(opensWith(opened, arrangement.secret, arrangement.serverNonce, arrangement.nonce));
    EXPECT_FALSE(opened.readFlag());
    EXPECT_TRUE(opened.isValid());

    const BadRequestCase badCases[] = {
        {"wrong seal", true, false, false, 0},
        {"wrong nonce", false, true, false, 0},
        {"wrong server nonce", false, false, true, 0},
        {"cut seal", false, false, false, 3},
        {"only the nonce", false, false, false, 1 + 8 + 4 + 8 + 5},
    };
    for (const BadRequestCase &bad : badCases)
    {
        Bytes request =
            craftArrangedRequest(bad.wrongNonce ? other.serverNonce : arrangement.nonce,
                                 bad.wrongServerNonce ? other.serverNonce : arrangement.serverNonce,
                                 bad.wrongSecret ? other.secret : arrangement.secret);
        request.resize(request.size() - std::min<size_t>(bad.cutBytes, request.size() - 9));
        raw.send(server->getLocalAddress(), request);
        EXPECT_TRUE(raw.receive(server, ConnectAccept, NoAnswerWaitMs).empty()) << bad.name;
        EXPECT_EQ(connection->getConnectionState(), NetConnection::PunchingThroughFirewalls) << bad.name;
        EXPECT_TRUE(server->getConnectionList().empty()) << bad.name;
    }

    // A request the connection class refuses is answered with its reason and
    // ends that attempt only.
    RequestFields wrongGroup;
    wrongGroup.group = NetClassGroupGame + 1;
    raw.send(server->getLocalAddress(),
             craftArrangedRequest(other.nonce, other.serverNonce, other.secret, wrongGroup));
    Bytes reject = raw.receive(server, ConnectReject);
    ASSERT_FALSE(reject.empty());
    EXPECT_EQ(parseEndNotice(reject).reason, NetConnection::CodeWrongGroup);
    EXPECT_EQ(second->getConnectionState(), NetConnection::ConnectRejected);
    EXPECT_EQ(second->terminatedCount, 1u);
    EXPECT_EQ(second->lastReason, NetConnection::CodeWrongGroup);

    Bytes request = craftArrangedRequest(arrangement.nonce, arrangement.serverNonce, arrangement.secret);
    raw.send(server->getLocalAddress(), request);
    Bytes accept = raw.receive(server, ConnectAccept);
    ASSERT_FALSE(accept.empty());
    EXPECT_EQ(firstNonceOf(accept), arrangement.nonce);
    EXPECT_TRUE(connection->isEstablished());
    EXPECT_TRUE(connection->isConnectionToClient());
    EXPECT_EQ(connection->getRemoteAddress(), raw.getAddress());
    EXPECT_TRUE(server->getPendingConnectionList().empty());
    ASSERT_EQ(server->getConnectionList().size(), 1);

    // The same request again: the accept was lost; nothing else changes.
    raw.send(server->getLocalAddress(), request);
    EXPECT_FALSE(raw.receive(server, ConnectAccept).empty());
    ASSERT_EQ(server->getConnectionList().size(), 1);
    EXPECT_EQ(server->getConnectionList()[0].getPointer(), connection.getPointer());
    EXPECT_EQ(connection->establishedCount, 1u);
    EXPECT_EQ(connection->closedCount, 0u);
}

// ---- the initiator against punches written by hand ------------------------------

TEST(ArrangedInitiator, LearnsPortsOfListedHostsAndIgnoresWrongSeals)
{
    RefPtr<NetInterface> client = new NetInterface(loopback());
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (U32 i = 0; i < ArrangedMaxPossibleAddresses + 1; i++)
        peers.push_back(std::make_unique<RawPeer>());
    Vector<Address> candidates;
    candidates.push_back(peers[0]->getAddress());
    Arrangement arrangement = Arrangement::random();
    Arrangement other = Arrangement::random();
    RefPtr<TestConnection> connection = startArranged(client, arrangement, candidates, true);

    // The initiator's punch: its nonce, then the server nonce, nothing else.
    Bytes punch = peers[0]->receive(client, Punch);
    ASSERT_FALSE(punch.empty());
    BitStream opened(punch.data(), U32(punch.size()));
    ASSERT_TRUE(opensWith(opened, arrangement.secret, arrangement.nonce, arrangement.serverNonce));
    EXPECT_EQ(opened.getBitPosition(), opened.getBufferSize() * 8);

    // Punches with the right first nonce but another secret: each new port of
    // the listed host is learnt up to the limit, and nothing connects.
    Bytes wrongSeal = craftPunch(arrangement.serverNonce, arrangement.nonce, other.secret, true);
    for (const std::unique_ptr<RawPeer> &peer : peers)
        peer->send(client->getLocalAddress(), wrongSeal);
    // Right secret, but the second nonce is not the initiator's.
    peers[0]->send(client->getLocalAddress(),
                   craftPunch(arrangement.serverNonce, other.nonce, arrangement.secret, true));
    EXPECT_TRUE(peers[0]->receive(client, ArrangedConnectRequest, NoAnswerWaitMs).empty());
    EXPECT_EQ(connection->getConnectionState(), NetConnection::PunchingThroughFirewalls);
    const Vector<Address> &learnt = connection->getConnectionParameters().possibleAddresses;
    ASSERT_EQ(U32(learnt.size()), ArrangedMaxPossibleAddresses);
    for (U32 i = 0; i < ArrangedMaxPossibleAddresses; i++)
        EXPECT_EQ(learnt[i], peers[i]->getAddress()) << i;

    // The right punch from the port that was not learnt: the request goes there.
    RawPeer &last = *peers.back();
    last.send(client->getLocalAddress(),
              craftPunch(arrangement.serverNonce, arrangement.nonce, arrangement.secret, true));
    EXPECT_FALSE(last.receive(client, ArrangedConnectRequest).empty());
    EXPECT_EQ(connection->getConnectionState(), NetConnection::SentConnectRequest);
    EXPECT_EQ(connection->getRemoteAddress(), last.getAddress());
}

TEST(ArrangedInitiator, ConnectsToAPunchFromAnUnlistedHostAndResendsTheRequest)
{
    RefPtr<NetInterface> client = new NetInterface(loopback());
    RawPeer raw;
    Arrangement arrangement = Arrangement::random();
    // No candidates at all: the source is on no listed host.
    RefPtr<TestConnection> connection = startArranged(client, arrangement, Vector<Address>(), true);
    raw.send(client->getLocalAddress(),
             craftPunch(arrangement.serverNonce, arrangement.nonce, arrangement.secret, true));

    Bytes request = raw.receive(client, ArrangedConnectRequest);
    ASSERT_FALSE(request.empty());
    EXPECT_TRUE(connection->getConnectionParameters().possibleAddresses.empty());
    BitStream opened(request.data(), U32(request.size()));
    ASSERT_TRUE(opensWith(opened, arrangement.secret, arrangement.nonce, arrangement.serverNonce));
    EXPECT_FALSE(opened.readFlag()); // no key exchange
    EXPECT_FALSE(opened.readFlag()); // no event-size debugging
    EXPECT_EQ(opened.readInt(32), connection->getInitialSendSequence());
    EXPECT_EQ(opened.readInt(32), U32(NetClassGroupGame));
    EXPECT_EQ(opened.readInt(32), GameGroupCheck);
    EXPECT_TRUE(opened.isValid());

    // Unanswered, the request goes out again; then an accept connects.
    EXPECT_FALSE(raw.receive(client, ArrangedConnectRequest, ResendLimitMs).empty());
    PacketStream accept;
    accept.writeInt(ConnectAccept, 8);
    arrangement.nonce.write(&accept);
    arrangement.serverNonce.write(&accept);
    accept.writeInt(0x7000, 32);
    raw.send(client->getLocalAddress(), toBytes(accept));
    ASSERT_TRUE(pumpUntil({client}, ConnectLimitMs, [&] { return connection->isEstablished(); }));
    EXPECT_TRUE(connection->isConnectionToServer());
    EXPECT_EQ(client->findConnection(raw.getAddress()), connection.getPointer());
}

// ---- time-outs --------------------------------------------------------------------

TEST(ArrangedTimeout, BothSidesGiveUpAfterSevenBurstsToSilentPorts)
{
    LogCapture log(LogNetInterface);
    RefPtr<NetInterface> netInterface = new NetInterface(loopback());
    Vector<Address> initiatorTargets, otherTargets;
    initiatorTargets.push_back(deadAddress());
    otherTargets.push_back(deadAddress());
    otherTargets.push_back(deadAddress());
    Arrangement arrangement = Arrangement::random();
    RefPtr<TestConnection> initiator = startArranged(netInterface, arrangement, initiatorTargets, true);
    RefPtr<TestConnection> other = startArranged(netInterface, Arrangement::random(), otherTargets, false);

    ASSERT_TRUE(pumpUntil({netInterface}, PunchTimeoutLimitMs,
                          [&] { return initiator->terminatedCount > 0 && other->terminatedCount > 0; }));
    for (TestConnection *connection : {initiator.getPointer(), other.getPointer()})
    {
        EXPECT_EQ(connection->getConnectionState(), NetConnection::ConnectTimedOut);
        EXPECT_EQ(connection->terminatedCount, 1u);
        EXPECT_EQ(connection->lastReason, NetConnection::CodeTimeout);
        EXPECT_EQ(connection->lastReasonText, "Timeout");
    }
    EXPECT_TRUE(netInterface->getPendingConnectionList().empty());
    auto burstsTo = [&](const Address &address)
    {
        std::string suffix = std::string(" to ") + address.toString();
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [&](const std::string &line)
                             {
                                 return line.rfind("Sending punch packet (", 0) == 0 &&
                                        line.size() > suffix.size() &&
                                        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
                             });
    };
    EXPECT_EQ(burstsTo(initiatorTargets[0]), 7);
    EXPECT_EQ(burstsTo(otherTargets[0]), 7);
    EXPECT_EQ(burstsTo(otherTargets[1]), 7);
}

// ---- hostile input ------------------------------------------------------------------

// Random punches and requests fed straight to both roles: wholly random, with
// the right leading nonce, and sealed with the right secret around random
// fields. Sources are sockets of this test, so every answer lands here.
TEST(ArrangedFuzz, RandomPunchesAndRequestsRunCleanAndPeersStillConnect)
{
    constexpr U32 Rounds = 10000;
    constexpr U32 SourceCount = 8;
    constexpr U32 MaxTailBytes = 80;
    std::mt19937 random(1141);
    RefPtr<NetInterface> client = new NetInterface(loopback());
    RefPtr<NetInterface> server = new NetInterface(loopback());
    server->setPrivateKey(new AsymmetricKey(KeySize));
    std::vector<std::unique_ptr<RawPeer>> sources;
    Vector<Address> candidates;
    for (U32 i = 0; i < SourceCount; i++)
    {
        sources.push_back(std::make_unique<RawPeer>());
        if (i == 0) candidates.push_back(sources[i]->getAddress());
    }
    Arrangement arrangement = Arrangement::random();
    RefPtr<TestConnection> initiator = startArranged(client, arrangement, candidates, true);
    RefPtr<TestConnection> other = startArranged(server, arrangement, candidates, false);

    U32 refused = 0;
    for (U32 round = 0; round < Rounds; round++)
    {
        bool toInitiator = random() % 2 == 0;
        // A refused request ends the other side's attempt: start another.
        if (!toInitiator && other->getConnectionState() != NetConnection::PunchingThroughFirewalls)
        {
            refused++;
            other = startArranged(server, arrangement, candidates, false);
        }

        PacketStream out;
        out.writeInt(toInitiator ? Punch : ArrangedConnectRequest, 8);
        U32 form = random() % 3;
        if (form > 0) (toInitiator ? arrangement.serverNonce : arrangement.nonce).write(&out);
        // Sealed: the initiator's own nonce (or the server nonce), then the
        // key flag, always set for the initiator so that it reads random keys
        // rather than connecting to one of the sources.
        if (form == 2) (toInitiator ? arrangement.nonce : arrangement.serverNonce).write(&out);
        if (form == 2) out.writeFlag(toInitiator || random() % 2 == 0);
        U32 tail = random() % MaxTailBytes;
        for (U32 i = 0; i < tail; i++)
            out.writeInt(random() & 0xFF, 8);
        if (form == 2) seal(&out, SealStartByte, arrangement.secret);

        Bytes bytes = toBytes(out);
        BitStream stream(bytes.data(), U32(bytes.size()));
        Address source = sources[random() % SourceCount]->getAddress();
        (toInitiator ? client : server)->processPacket(source, &stream);
        ASSERT_LE(U32(initiator->getConnectionParameters().possibleAddresses.size()),
                  ArrangedMaxPossibleAddresses);
        ASSERT_LE(U32(other->getConnectionParameters().possibleAddresses.size()),
                  ArrangedMaxPossibleAddresses);
    }
    // Sealed requests with random fields got as far as the connection class.
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(initiator->getConnectionState(), NetConnection::PunchingThroughFirewalls);
    EXPECT_TRUE(client->getConnectionList().empty());
    EXPECT_TRUE(server->getConnectionList().empty());

    // The two interfaces still make an arranged connection to each other.
    Arrangement fresh = Arrangement::random();
    Vector<Address> toServer, toClient;
    toServer.push_back(server->getLocalAddress());
    toClient.push_back(client->getLocalAddress());
    RefPtr<TestConnection> clientSide = startArranged(client, fresh, toServer, true);
    RefPtr<TestConnection> serverSide = startArranged(server, fresh, toClient, false);
    EXPECT_TRUE(pumpUntil({client, server}, ConnectLimitMs,
                          [&] { return clientSide->isEstablished() && serverSide->isEstablished(); }));
}

} // namespace
