// Ghosting test fixtures: a test object with position, state and an optional
// payload; a scope object that puts a world's chosen objects into scope; a
// ghost connection that exposes its bookkeeping; and a driven pair that
// moves packets between two connections through their packet hooks, with
// seeded loss and a latency of whole ticks, without sockets.
#pragma once

#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetObject.h"

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace GhostTest
{

using namespace TNL;

class GhostTestObject : public NetObject
{
    TNL_DECLARE_CLASS(GhostTestObject);

  public:
    enum UpdateBits : U32
    {
        PositionMask = BIT(0),
        StateMask = BIT(1),
        PayloadMask = BIT(2),
        KnownMask = PositionMask | StateMask | PayloadMask,
    };
    // The mask travels with one spare bit that must stay 0.
    static constexpr U8 MaskBitCount = 4;
    static constexpr U8 CoordinateBitCount = 20;
    static constexpr U8 StateBitCount = 8;
    static constexpr U8 PayloadLengthBitCount = 14;
    static constexpr U32 MaxPayloadBits = (1 << PayloadLengthBitCount) - 1;

    GhostTestObject() { mNetFlags |= Ghostable; }

    void setFlags(U32 flags) { mNetFlags = flags; }
    void moveTo(S32 newX, S32 newY);
    void setState(U32 newState);

    // The base priority plus priorityBoost.
    F32 updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips) override;
    U32 writeUpdate(GhostConnection *connection, U32 updateMask, BitStream *stream) override;
    // A mask with the spare bit, or a first update without position and
    // state, is malformed: "Invalid packet.".
    void readUpdate(GhostConnection *connection, BitStream *stream) override;
    bool onGhostAdded(GhostConnection *connection) override;
    void onGhostRemoved() override;
    void onGhostDelivered(GhostConnection *connection) override;

    S32 x = 0;
    S32 y = 0;
    U32 state = 0;
    U32 payloadBits = 0; // zero bits written with PayloadMask
    bool inScope = true; // what the scope object decides
    F32 priorityBoost = 0;
    U32 deliveredCount = 0;

    static inline S32 sAddedGhosts = 0; // ghosts added and not yet removed
};

// Puts every object of the world that wants to be in scope into scope.
class GhostTestScope : public NetObject
{
  public:
    void scopeQuery(GhostConnection *connection) override;
    std::vector<RefPtr<GhostTestObject>> world;
    // Marked as a whole after the world when not empty, by scope-id bits.
    std::vector<U64> idBits;
    bool idBitsMarked = false; // the last pass's answer
};

class GhostTestConnection : public GhostConnection
{
    TNL_DECLARE_CLASS(GhostTestConnection);

  public:
    U32 getNetClassGroup() const override { return NetClassGroupGame; }
    // Loopback tests: the accepting side sends ghosts of sScope, the other
    // receives them. Like the game's connection, both send a packet at every
    // chance: a fixed-rate connection acknowledges only in its own packets.
    void onConnectionEstablished() override;
    bool hasDataToSend() override { return mKeepsSending || GhostConnection::hasDataToSend(); }

    // One data packet's record, as the packet layer makes it before writing.
    PacketNotify *beginPacket() { return appendPacketNotify(); }
    void settleOldest(bool delivered) { settleOldestPacket(delivered); }
    void setGhostClassCountForTest(U32 count, U8 bitSize)
    {
        mGhostClassCount = count;
        mGhostClassBitSize = bitSize;
    }

    S32 updateZoneSize() const { return mGhostZeroUpdateIndex; }
    S32 recordsInUse() const { return mGhostFreeIndex; }
    S32 recordCount() const { return mGhostRefs.size(); }
    GhostRecord *recordAt(S32 index) const { return mGhostRefs[index]; }
    // The record of an object, or null.
    GhostRecord *recordOf(const NetObject *object) const;

    static inline GhostTestScope *sScope = nullptr;

  private:
    bool mKeepsSending = false;
};

// Empty when the receiving side holds exactly one ghost of every object of
// the world in scope, each with its object's state; else the first
// difference found.
std::string mirrorMismatch(GhostConnection &server, GhostConnection &client, const GhostTestScope &scope);

// Runs the connect request and accept of both sides, sets both connected
// and gives them their roles; false when either refuses.
bool handshake(GhostTestConnection &server, GhostTestConnection &client);

// Packets one way: written by from, read by to unless lost, settled on the
// sending side once latency later packets have gone out.
class DrivenLink
{
  public:
    DrivenLink(GhostTestConnection &from, GhostTestConnection &to) : mFrom(from), mTo(to) {}

    // Scoping, then one packet; arrives (read at once) unless lost. Any
    // error text or broken stream on the reading side is kept in failures.
    void send(bool arrives);
    void settleOldest();
    void settleAll();
    size_t inFlight() const { return mOutcomes.size(); }

    U32 latencyPackets = 0;
    U32 failures = 0;
    std::vector<U8> lastPacket; // bytes of the last packet written

  private:
    GhostTestConnection &mFrom;
    GhostTestConnection &mTo;
    std::deque<bool> mOutcomes;
};

// A server and a client connection, connected, with a link each way.
struct DrivenPair
{
    DrivenPair();

    // Collects dirty bits, then one packet each way, each lost with the
    // loss probability.
    void tick();
    // Activates ghosting and ticks until the ready answer arrived.
    bool startGhosting();
    // Ticks without loss until nothing is left to send and every packet is
    // settled; false when that takes more than limitTicks.
    bool flush(U32 limitTicks = 2000);

    GhostTestConnection server;
    GhostTestConnection client;
    DrivenLink down{server, client};
    DrivenLink up{client, server};
    double loss = 0;
    std::mt19937 random{20241221};
};

} // namespace GhostTest
