// Connection classes and helpers shared by the network-interface and packet
// tests and by the peer program they start: a connection that numbers its
// data packets and records what it received and how each sent packet was
// settled, one that refuses every request, and one that peers may not ask for.
#pragma once

#include "ManualClock.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include <chrono>
#include <string>
#include <vector>

namespace NetTest
{

using namespace TNL;

constexpr U32 PayloadMagic = 0x7E57DA7A;
constexpr U32 PumpStepMs = 1;
// packetsToSend for a connection that keeps sending.
constexpr U32 Unlimited = 0xFFFFFFFF;
// The fastest fixed rate the wire carries: 1 ms periods, 65535 bytes/s.
constexpr U32 FastestPeriodMs = 1;
constexpr U32 FastestBandwidth = 65535;

class TestConnection : public NetConnection
{
    TNL_DECLARE_CLASS(TestConnection);

  public:
    enum Outcome : U8
    {
        Unsettled = 0,
        Delivered = 1,
        Lost = 2,
    };

    struct Notify : PacketNotify
    {
        U32 packetId = 0;
    };

    TestConnection() { sLiveCount++; }
    // Settles what is left while this class's records still count.
    ~TestConnection() override
    {
        dropAllPending();
        sLiveCount--;
    }

    U32 getNetClassGroup() const override { return NetClassGroupGame; }

    void onConnectionEstablished() override;
    void onConnectionClosed(ReasonCode reason, const char *reasonText) override;
    void onConnectAttemptTerminated(ReasonCode reason, const char *reasonText) override;
    // With refuseAccept set, the client turns the server's accept down.
    bool readConnectAccept(BitStream *stream, ReasonCode &reason) override;

    // Sends packetsToSend numbered data packets, each padded with
    // payloadBytes bytes after the magic and the number.
    bool hasDataToSend() override { return nextPacketId < packetsToSend; }
    PacketNotify *newPacketNotify() override { return new Notify; }
    void writePacket(BitStream *stream, PacketNotify *notify) override;
    // A wrong magic is malformed input: it sets the connection error text.
    void readPacket(BitStream *stream) override;
    void packetReceived(PacketNotify *notify) override;
    void packetDropped(PacketNotify *notify) override;

    bool isEstablished() const { return establishedCount > 0 && getConnectionState() == Connected; }
    U32 settledCount() const { return deliveredCount + lostCount; }

    U32 packetsToSend = 0;
    U32 payloadBytes = 0;
    U32 nextPacketId = 0;
    std::vector<U32> received;     // packet numbers, in arrival order
    std::vector<Outcome> outcomes; // by packet number
    std::vector<U32> settleOrder;  // packet numbers, as settled
    U32 doubleSettled = 0;         // settlements of an already settled packet
    U32 deliveredCount = 0;
    U32 lostCount = 0;

    bool refuseAccept = false;

    U32 establishedCount = 0;
    U32 closedCount = 0;
    U32 terminatedCount = 0;
    ReasonCode lastReason = CodeTimeout;
    std::string lastReasonText;

    static inline S32 sLiveCount = 0;

  private:
    void settle(PacketNotify *notify, Outcome outcome);
};

// Refuses every connect request as a full server would.
class RefusingConnection : public TestConnection
{
    TNL_DECLARE_CLASS(RefusingConnection);

  public:
    bool readConnectRequest(BitStream *stream, ReasonCode &reason) override;
};

// Registered, but a peer may not ask for it.
class HiddenConnection : public TestConnection
{
    TNL_DECLARE_CLASS(HiddenConnection);
};

inline Address loopback(U16 port = 0)
{
    return Address(IPProtocol, Address::Localhost, port);
}

using Bytes = std::vector<U8>;

// Header fields of a connection packet, as they travel.
struct Header
{
    U32 type = NetConnection::DataPacket;
    U32 sequence = 0;     // low 11 bits travel
    U32 ackSequence = 0;  // low 10 bits travel
    U32 ackByteCount = 0; // 0 to 4 are valid
    U32 ackMask = 0;
    U32 sendDelayUnits = 0; // 8-ms units
};

// A connection packet written field by field, independently of the writer
// under test: the header and, for a data packet, an empty rate block and a
// TestConnection payload.
Bytes craftPacket(const Header &header, U32 payloadId = 0, U32 magic = PayloadMagic);
Header parseHeader(const Bytes &bytes);

// Type, reason code and text of a reject or an unsealed disconnect packet
// (both put the code right after the two nonces).
struct EndNotice
{
    U32 type = 0;
    U32 reason = 0;
    std::string text;
};
EndNotice parseEndNotice(const Bytes &bytes);

inline void setFastestRates(NetConnection *connection)
{
    connection->setFixedRates(FastestPeriodMs, FastestPeriodMs, FastestBandwidth, FastestBandwidth);
}

// One pass of each interface: what came in, then what is due out.
inline void pumpOnce(std::initializer_list<NetInterface *> interfaces)
{
    for (NetInterface *netInterface : interfaces)
    {
        netInterface->checkIncomingPackets();
        netInterface->processConnections();
    }
}

// Drives the interfaces until done() holds or the time passes; done()'s
// last answer.
template <class Done> bool pumpUntil(std::initializer_list<NetInterface *> interfaces, U32 limitMs, Done done)
{
    U32 start = getRealMilliseconds();
    while (!done())
    {
        if (getRealMilliseconds() - start > limitMs) return done();
        pumpOnce(interfaces);
        platformSleep(PumpStepMs);
    }
    return true;
}

// As above on a clock the test holds, moved on by PumpStepMs each round, so
// how far the peers get in limitMs does not depend on the machine's speed.
// The real-time net only ends a hung test.
constexpr U32 HeldPumpNetMs = 240000;
template <class Done>
bool pumpUntil(std::initializer_list<NetInterface *> interfaces, ManualClock &clock, U32 limitMs, Done done)
{
    const U32 start = clock.now;
    const auto wallStart = std::chrono::steady_clock::now();
    while (!done())
    {
        if (clock.now - start > limitMs ||
            std::chrono::steady_clock::now() - wallStart > std::chrono::milliseconds(HeldPumpNetMs))
            return done();
        pumpOnce(interfaces);
        clock.now += PumpStepMs;
    }
    return true;
}

} // namespace NetTest
