/*
 * Numbers outgoing data packets and books how they end, and encodes and decodes raw packets by
 * hand. writePacket puts an id into both the payload and the packet's Notify; packetReceived or
 * packetDropped later hands that Notify to settle, which files the outcome under the id. On the
 * other end readPacket checks the magic and records the id. The overrides call the base class
 * first, because its part of the stream precedes the test payload.
 */
#include "NetTestConnection.h"

#include <algorithm>

namespace NetTest
{

// The flag tells whether a remote peer may request the class by name.
TNL_IMPLEMENT_NETCONNECTION(TestConnection, true);
TNL_IMPLEMENT_NETCONNECTION(RefusingConnection, true);
TNL_IMPLEMENT_NETCONNECTION(HiddenConnection, false);

namespace
{
constexpr U32 WordBits = 32;
constexpr U8 PadByte = 0xA5;
} // namespace

void TestConnection::onConnectionEstablished()
{
    NetConnection::onConnectionEstablished();
    establishedCount++;
}

void TestConnection::onConnectionClosed(ReasonCode reason, const char *reasonText)
{
    NetConnection::onConnectionClosed(reason, reasonText);
    closedCount++;
    lastReason = reason;
    // Needs a non-null text, since a std::string is assigned from it.
    lastReasonText = reasonText;
}

void TestConnection::onConnectAttemptTerminated(ReasonCode reason, const char *reasonText)
{
    NetConnection::onConnectAttemptTerminated(reason, reasonText);
    terminatedCount++;
    lastReason = reason;
    lastReasonText = reasonText;
}

void TestConnection::writePacket(BitStream *stream, PacketNotify *notify)
{
    NetConnection::writePacket(stream, notify);
    U32 packetId = nextPacketId++;
    // The cast holds because newPacketNotify creates nothing but Notify objects.
    static_cast<Notify *>(notify)->packetId = packetId;
    if (outcomes.size() <= packetId) outcomes.resize(packetId + 1, Unsettled);
    stream->writeInt(PayloadMagic, WordBits);
    stream->writeInt(packetId, WordBits);
    std::vector<U8> pad(payloadBytes, PadByte);
    if (payloadBytes) stream->writeBits(payloadBytes * 8, pad.data());
}

void TestConnection::readPacket(BitStream *stream)
{
    NetConnection::readPacket(stream);
    U32 magic = stream->readInt(WordBits);
    U32 packetId = stream->readInt(WordBits);
    // A packet too short for both words leaves the stream invalid and is not recorded.
    if (!stream->isValid()) return;
    if (magic != PayloadMagic)
    {
        setErrorText("Bad test payload %08x", magic);
        return;
    }
    received.push_back(packetId);
    // The padding is whatever is left of the packet.
    stream->setBitPosition(stream->getMaxReadBitPosition());
}

void TestConnection::packetReceived(PacketNotify *notify)
{
    NetConnection::packetReceived(notify);
    settle(notify, Delivered);
}

void TestConnection::packetDropped(PacketNotify *notify)
{
    NetConnection::packetDropped(notify);
    settle(notify, Lost);
}

// A repeated settlement raises doubleSettled, yet still overwrites the outcome and counts again,
// so settledCount() can exceed the number of packets sent.
void TestConnection::settle(PacketNotify *notify, Outcome outcome)
{
    U32 packetId = static_cast<Notify *>(notify)->packetId;
    if (outcomes.size() <= packetId) outcomes.resize(packetId + 1, Unsettled);
    if (outcomes[packetId] != Unsettled) doubleSettled++;
    outcomes[packetId] = outcome;
    settleOrder.push_back(packetId);
    (outcome == Delivered ? deliveredCount : lostCount)++;
}

// The sequence travels in two pieces around a flag bit: 37 goes out as 5 in the low five bits,
// then as 1 in the next six. With no ack bytes the header takes 35 bits, and a data payload adds
// 65.
Bytes craftPacket(const Header &header, U32 payloadId, U32 magic)
{
    PacketStream out;
    out.writeInt(header.type, 2);
    out.writeInt(header.sequence, 5);
    out.writeFlag(true);
    out.writeInt(header.sequence >> 5, 6);
    out.writeInt(header.ackSequence, 10);
    out.writeInt(header.ackByteCount, 3);
    // The count itself is written unclamped, so a test can send an invalid 5 while the mask stays
    // at 32 bits.
    out.writeInt(header.ackMask, U8(std::min(header.ackByteCount, 4u) * 8));
    out.writeInt(header.sendDelayUnits, 8);
    if (header.type == NetConnection::DataPacket)
    {
        out.writeFlag(false);
        out.writeInt(magic, WordBits);
        out.writeInt(payloadId, WordBits);
    }
    return Bytes(out.getBuffer(), out.getBuffer() + out.getBytePosition());
}

// Must read the fields in craftPacket's order and widths; 5 and 1 rejoin as 5 | 1 << 5 = 37.
Header parseHeader(const Bytes &bytes)
{
    BitStream in(const_cast<U8 *>(bytes.data()), U32(bytes.size()));
    Header header;
    header.type = in.readInt(2);
    header.sequence = in.readInt(5);
    in.readFlag();
    header.sequence |= in.readInt(6) << 5;
    header.ackSequence = in.readInt(10);
    header.ackByteCount = in.readInt(3);
    header.ackMask = in.readInt(U8(std::min(header.ackByteCount, 4u) * 8));
    header.sendDelayUnits = in.readInt(8);
    return header;
}

EndNotice parseEndNotice(const Bytes &bytes)
{
    constexpr U32 NoncePairBits = 2 * 64;
    BitStream in(const_cast<U8 *>(bytes.data()), U32(bytes.size()));
    EndNotice notice;
    notice.type = in.readInt(InfoPacketTypeBitCount);
    // An absolute position, counted from the start of the packet.
    in.setBitPosition(InfoPacketTypeBitCount + NoncePairBits);
    notice.reason = in.readInt(NetConnection::ReasonCodeBitCount);
    char text[StringBufferSize];
    in.readString(text);
    notice.text = text;
    return notice;
}

bool TestConnection::readConnectAccept(BitStream *stream, ReasonCode &reason)
{
    // On refusal the base never sees the accept, and its stream stays unread.
    if (!refuseAccept) return NetConnection::readConnectAccept(stream, reason);
    reason = CodeWrongClassCount;
    return false;
}

bool RefusingConnection::readConnectRequest(BitStream *stream, ReasonCode &reason)
{
    // A request the base turns down returns here, before CodeServerFull is set.
    if (!TestConnection::readConnectRequest(stream, reason)) return false;
    reason = CodeServerFull;
    return false;
}

} // namespace NetTest
