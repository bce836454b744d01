/*
 * Supplies a small world of ghostable objects and moves its packets between two connections by
 * hand. A test changes objects, a tick collects their dirty bits, and each link then scopes,
 * writes one packet and has the far side read it at once unless it is lost. The sender learns the
 * outcome only when the packet is settled, oldest first, which is how latency is modelled. The
 * handshake must give both connections their roles before ghosting is activated; after that,
 * mirrorMismatch can compare the two ends index by index.
 */
#include "GhostTestWorld.h"

#include "tnl/tnlPlatform.h"

#include <algorithm>
#include <set>
#include <vector>

namespace GhostTest
{

TNL_IMPLEMENT_NETOBJECT(GhostTestObject);
TNL_IMPLEMENT_NETCONNECTION(GhostTestConnection, true);

// ---- GhostTestObject -----------------------------------------------------------

void GhostTestObject::moveTo(S32 newX, S32 newY)
{
    x = newX;
    y = newY;
    // Marks the position even when the coordinates are unchanged, so a move to the same place
    // still causes an update. Connections hear of it once collectDirtyObjects runs.
    markDirty(PositionMask);
}

void GhostTestObject::setState(U32 newState)
{
    state = newState;
    markDirty(StateMask);
}

F32 GhostTestObject::updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips)
{
    return NetObject::updatePriority(scopeObject, updateMask, updateSkips) + priorityBoost;
}

U32 GhostTestObject::writeUpdate(GhostConnection *, U32 updateMask, BitStream *stream)
{
    // The mask goes first because it tells readUpdate which fields follow, and in what order.
    // Position and state together give 3, written in four bits.
    U32 sent = updateMask & KnownMask;
    stream->writeInt(sent, MaskBitCount);
    if (sent & PositionMask)
    {
        stream->writeSignedInt(x, CoordinateBitCount);
        stream->writeSignedInt(y, CoordinateBitCount);
    }
    if (sent & StateMask) stream->writeInt(state, StateBitCount);
    if (sent & PayloadMask)
    {
        stream->writeInt(payloadBits, PayloadLengthBitCount);
        // One write takes at most 32 bits, so a payload of 70 goes out as 32, 32 and 6. The size
        // must not exceed MaxPayloadBits, or its length field cannot hold it.
        for (U32 left = payloadBits; left > 0;)
        {
            U8 chunk = U8(std::min<U32>(left, 32));
            stream->writeInt(0, chunk);
            left -= chunk;
        }
    }
    return 0;
}

void GhostTestObject::readUpdate(GhostConnection *, BitStream *stream)
{
    U32 mask = stream->readInt(MaskBitCount);
    bool complete = (mask & (PositionMask | StateMask)) == (PositionMask | StateMask);
    // Checked before any field is stored, so a rejected update leaves the object as it was. A mask
    // of 8 sets the spare bit; a mask of 1 is fine later on, but not as the first update, since it
    // lacks the state.
    if ((mask & ~U32(KnownMask)) || (isInitialUpdate() && !complete))
    {
        NetConnection::setErrorText("Invalid packet.");
        return;
    }
    if (mask & PositionMask)
    {
        x = stream->readSignedInt(CoordinateBitCount);
        y = stream->readSignedInt(CoordinateBitCount);
    }
    if (mask & StateMask) state = stream->readInt(StateBitCount);
    if (mask & PayloadMask)
    {
        payloadBits = stream->readInt(PayloadLengthBitCount);
        // The validity check stops the loop early when the stream ends before the announced
        // length.
        for (U32 left = payloadBits; left > 0 && stream->isValid();)
        {
            U8 chunk = U8(std::min<U32>(left, 32));
            stream->readInt(chunk);
            left -= chunk;
        }
    }
}

bool GhostTestObject::onGhostAdded(GhostConnection *connection)
{
    sAddedGhosts++;
    return NetObject::onGhostAdded(connection);
}

void GhostTestObject::onGhostRemoved()
{
    sAddedGhosts--;
    NetObject::onGhostRemoved();
}

void GhostTestObject::onGhostDelivered(GhostConnection *connection)
{
    deliveredCount++;
    NetObject::onGhostDelivered(connection);
}

// ---- scope and connection --------------------------------------------------------

void GhostTestScope::scopeQuery(GhostConnection *connection)
{
    for (GhostTestObject *object : world)
        if (object->inScope) connection->markInScope(object);
    // The answer is stored only when there are bits to mark; with none, the flag keeps its earlier
    // value.
    if (!idBits.empty()) idBitsMarked = connection->markRecordedInScope(idBits.data(), idBits.size());
}

void GhostTestConnection::onConnectionEstablished()
{
    GhostConnection::onConnectionEstablished();
    mKeepsSending = true;
    if (isConnectionToClient())
    {
        // The role and the scope object are in place before ghosting is activated, since scoping
        // asks that object what to send.
        setSendsGhosts(true);
        setScopeObject(sScope);
        activateGhosting();
    }
    else
        setReceivesGhosts(true);
}

// Searches all records one by one. Pass a real object: null would match a record that has no
// object.
GhostRecord *GhostTestConnection::recordOf(const NetObject *object) const
{
    for (GhostRecord *record : mGhostRefs)
        if (record->object == object) return record;
    return nullptr;
}

// Checks in two directions: first that each ghost has a matching object in scope, then that each
// object due a ghost has one. Only x, y and state are compared, so a differing payload size goes
// unnoticed. Both ends must hold nothing but GhostTestObjects, because the casts are unchecked.
std::string mirrorMismatch(GhostConnection &server, GhostConnection &client, const GhostTestScope &scope)
{
    std::set<const GhostTestObject *> ghosted;
    for (S32 i = 0; i < S32(GhostConnection::MaxGhostCount); i++)
    {
        auto *ghost = static_cast<GhostTestObject *>(client.ghostAt(i));
        if (!ghost) continue;
        auto *original = static_cast<GhostTestObject *>(server.objectAtGhostIndex(i));
        if (!original) return formatTemp("ghost %d has no object", i);
        if (!original->inScope) return formatTemp("ghost %d is out of scope", i);
        if (ghost->x != original->x || ghost->y != original->y || ghost->state != original->state)
            return formatTemp("ghost %d differs: (%d, %d, %u) for (%d, %d, %u)", i, ghost->x, ghost->y,
                              ghost->state, original->x, original->y, original->state);
        ghosted.insert(original);
    }
    for (const GhostTestObject *object : scope.world)
    {
        // A local-only object is not expected on a connection between processes, so its absence
        // there is no mismatch.
        bool reachable = !object->isLocalConnectionsOnly() || server.isLocalConnection();
        if (object->inScope && object->isGhostable() && reachable && !ghosted.count(object))
            return "an object in scope has no ghost";
    }
    return "";
}

bool handshake(GhostTestConnection &server, GhostTestConnection &client)
{
    NetConnection::ReasonCode reason = NetConnection::CodeError;
    BitStream request;
    client.writeConnectRequest(&request);
    // Writing leaves the position at the end, so the stream is rewound for the other side to read
    // it from the first bit.
    request.setBitPosition(0);
    if (!server.readConnectRequest(&request, reason)) return false;
    BitStream accept;
    server.writeConnectAccept(&accept);
    accept.setBitPosition(0);
    if (!client.readConnectAccept(&accept, reason)) return false;

    // Reached only when both sides accepted, so a refusal leaves roles and states untouched. No
    // scope object is set and ghosting is not activated here; both are left to the test.
    server.setIsConnectionToClient();
    client.setIsConnectionToServer();
    server.setConnectionState(NetConnection::Connected);
    client.setConnectionState(NetConnection::Connected);
    server.setSendsGhosts(true);
    client.setReceivesGhosts(true);
    return true;
}

// ---- driven packets ----------------------------------------------------------------

void DrivenLink::send(bool arrives)
{
    // Scoping must come before the write, so that the packet reflects what is in scope now.
    mFrom.prepareWritePacket();
    PacketStream stream(mFrom.getPacketSendSize());
    mFrom.writePacket(&stream, mFrom.beginPacket());
    if (!stream.isValid()) failures++;
    lastPacket.assign(stream.getBuffer(), stream.getBuffer() + stream.getBytePosition());
    // One outcome is queued for each packet begun, lost or not, which keeps this queue in step
    // with the sender's packet records.
    mOutcomes.push_back(arrives);
    if (arrives)
    {
        // The stream covers just the bytes written, so reading more than was sent makes it invalid
        // and counts as a failure. The error text is shared by all connections, hence the clearing
        // before and after.
        BitStream received(stream.getBuffer(), stream.getBytePosition());
        NetConnection::clearErrorText();
        mTo.readPacket(&received);
        if (!received.isValid() || NetConnection::getErrorText()[0]) failures++;
        NetConnection::clearErrorText();
    }
    // With a latency of 2, the first packet is settled right after the third is sent; with 0, each
    // is settled at once.
    while (mOutcomes.size() > latencyPackets)
        settleOldest();
}

void DrivenLink::settleOldest()
{
    if (mOutcomes.empty()) return;
    bool delivered = mOutcomes.front();
    mOutcomes.pop_front();
    mFrom.settleOldest(delivered);
}

void DrivenLink::settleAll()
{
    while (!mOutcomes.empty())
        settleOldest();
}

DrivenPair::DrivenPair()
{
    handshake(server, client);
}

void DrivenPair::tick()
{
    std::uniform_real_distribution<double> chance(0, 1);
    NetObject::collectDirtyObjects();
    // The draw lies in [0, 1), so a loss of 0 delivers every packet and a loss of 1 none. A number
    // is drawn even without loss, so each tick takes two steps of the random sequence.
    down.send(chance(random) >= loss);
    up.send(chance(random) >= loss);
}

bool DrivenPair::startGhosting()
{
    server.activateGhosting();
    // The bound ends the wait when heavy loss, or a client that does not answer, keeps ghosting
    // from starting.
    for (U32 i = 0; i < 1000 && !server.isGhosting(); i++)
        tick();
    return server.isGhosting();
}

bool DrivenPair::flush(U32 limitTicks)
{
    double savedLoss = loss;
    loss = 0;
    U32 quietTicks = 0;
    // One quiet tick proves little, as a packet still in flight may turn out lost and bring its
    // data back. The quiet run must therefore outlast the longer latency: a latency of 3 needs 5
    // quiet ticks in a row.
    U32 needed = std::max(down.latencyPackets, up.latencyPackets) + 2;
    for (U32 i = 0; i < limitTicks && quietTicks < needed; i++)
    {
        tick();
        bool quiet = server.updateZoneSize() == 0 && !server.hasDataToSend() && !client.hasDataToSend();
        quietTicks = quiet ? quietTicks + 1 : 0;
    }
    // Packets still waiting for their outcome are settled here, so the senders hold no open
    // records afterwards.
    down.settleAll();
    up.settleAll();
    loss = savedLoss;
    return quietTicks >= needed;
}

} // namespace GhostTest
