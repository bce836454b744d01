/*
 * Runs one end of a connection: it numbers outgoing packets, learns from the peer's
 * acknowledgements which of them arrived, and tells the subclass hooks. Sending goes from
 * checkPacketSend through buildPacket, which writes header, rates and payload and then encrypts,
 * to transmitPacket. Receiving goes from readRawPacket through readHeader, which settles
 * acknowledged packets, to readPacket. Each data packet puts one PacketNotify on a queue, and
 * acknowledgements settle that queue from its head, so queue order and sequence numbers must stay
 * in step. Errors met while reading pass through one text buffer shared by all connections.
 */
#include "tnl/tnlNetConnection.h"

#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlCertificate.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSymmetricCipher.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace TNL
{

TNL_IMPLEMENT_NETCONNECTION(NetConnection, false);

namespace
{

// An empty text means no error. Since connections share the buffer, readRawPacket clears it before
// reading a packet and copies it out before acting on it.
char gErrorText[NetConnection::ErrorTextBufferSize];

constexpr U32 WordBitCount = 32;
// Check values of the connect request, by class group.
constexpr U32 GameGroupCheckValue = 0xFFFFFFFF;
constexpr U32 OtherGroupCheckValue = 0;

// Start values of both sides' rates.
constexpr U32 DefaultPacketPeriodMs = 96;
constexpr U32 DefaultBandwidth = 2500; // bytes per second
// Until other rates are set or received, a packet may go out every 96 ms with up to 96 x 2500 /
// 1000 = 240 bytes.
constexpr NetRate DefaultRate = {DefaultPacketPeriodMs, DefaultPacketPeriodMs, DefaultBandwidth,
                                 DefaultBandwidth};
// Rate block on the wire: bandwidths in 16 bits, periods - 1 in 11 bits.
constexpr U32 BandwidthBitCount = 16;
constexpr U32 PeriodBitCount = 11;
constexpr U32 MaxBandwidth = (1 << BandwidthBitCount) - 1;
// A period of 2048 ms still fits the 11 bits because it travels as 2047; a period of 0 could not
// be sent.
constexpr U32 MaxPeriodMs = 1 << PeriodBitCount;
constexpr U32 MaxPacketSize = 1500; // bytes

constexpr U32 DefaultPingTimeoutMs = 5000;
// With these values a silent peer is given up after about 55 seconds: ten pings 5 seconds apart,
// then one more wait.
constexpr U32 DefaultPingRetryCount = 10;
// Adaptive connections: idle ones wait longer for the first ping and give
// up after fewer; busy ones notice a dead peer sooner.
constexpr U32 AdaptiveIdlePingTimeoutMs = 25000;
// An idle adaptive connection pings after 25 seconds, then at its ordinary timeout. At 5 seconds
// that puts the four pings at about 25, 30, 35 and 40 seconds, and the peer is given up at about
// 45.
constexpr U32 AdaptiveIdlePingRetryCount = 4;
constexpr U32 AdaptiveBusyPingTimeoutMs = 3000;

constexpr U32 MaxSendDelayCreditMs = 1000;
// Packets in flight; the acceptance gap of one more keeps the 11-bit
// sequence numbers unambiguous.
constexpr U32 MaxPacketsInFlight = 30;
// Also bounds the shift of the acknowledgement mask in readHeader to 31 places.
constexpr U32 MaxSequenceGap = 31;
constexpr U32 MaxAckGap = 32;
// The part of a sequence number that does not travel; readHeader takes it from the last number it
// knows.
constexpr U32 SequenceHighBits = ~((1u << 11) - 1);
constexpr U32 SequenceSpan = 1u << 11;
constexpr U32 AckHighBits = ~((1u << 10) - 1);
constexpr U32 AckSpan = 1u << 10;

// The send delay travels in 8-ms units; the reader adds half a unit.
constexpr U32 MaxSendDelayMs = 2047;
constexpr U32 SendDelayUnitMs = 8;
// Half a unit centres the rounding error: 24 to 31 ms all travel as 3 units and are read as 28.
constexpr U32 SendDelayRoundingMs = 4;
constexpr F32 RoundTripSmoothing = 0.1f; // weight of a new sample

constexpr F32 InitialCongestionWindow = 2.0f;
constexpr F32 InitialSlowStartThreshold = 30.0f;
constexpr F32 MinCongestionWindow = 2.0f;
constexpr F32 MaxCongestionWindow = 30.0f;
// A stand-alone ack is due once pending acks x 0.25 x ms since the last one
// / 200 passes 1, or more than 24 acks are pending.
constexpr F32 AckUrgencyPerPacket = 0.25f;
constexpr F32 AckUrgencyPeriodMs = 200.0f;
constexpr U32 MaxPendingAcks = 24;

// These leading bytes must stay readable without the key, because readHeader needs the packet type
// and both sequence numbers from them to set up the cipher.
constexpr U32 CipherHeaderBytes = 3;
constexpr U32 PacketDigestBytes = 5;

// Indexed by packet type; readHeader refuses the invalid type before it looks a name up here.
const char *const PacketTypeNames[] = {"DataPacket", "PingPacket", "AckPacket"};

U32 groupCheckValue(U32 group)
{
    return group == NetClassGroupGame ? GameGroupCheckValue : OtherGroupCheckValue;
}

} // namespace

// ---- connection class list -------------------------------------------------

NetConnectionRep::NetConnectionRep(NetClassRep *classRep, bool canRemoteCreate)
    : mClassRep(classRep), mCanRemoteCreate(canRemoteCreate), mNext(sFirst)
{
    sFirst = this;
}

// Makes a connection from a class name, for classes marked as remotely creatable only. The first
// such class with the name decides; the result is null if that class yields no NetConnection or if
// no class matches.
NetConnection *NetConnection::create(const char *className)
{
    for (const NetConnectionRep *rep = NetConnectionRep::getFirst(); rep; rep = rep->getNext())
    {
        if (!rep->canRemoteCreate() || std::strcmp(rep->getClassRep()->getClassName(), className) != 0)
            continue;
        Object *object = rep->getClassRep()->create();
        NetConnection *connection = dynamic_cast<NetConnection *>(object);
        // The cast gives null for an object of another kind, which nobody else owns.
        if (!connection) delete object;
        return connection;
    }
    return nullptr;
}

// ---- construction ------------------------------------------------------------

NetConnection::NetConnection()
    : mPingTimeout(DefaultPingTimeoutMs), mPingRetryCount(DefaultPingRetryCount), mLocalRate(DefaultRate),
      mRemoteRate(DefaultRate), mCongestionWindow(InitialCongestionWindow),
      mSlowStartThreshold(InitialSlowStartThreshold)
{
    // Three equal values mean that nothing is in flight, so the window starts out empty whatever
    // the random number is.
    mInitialSendSequence = Random::readU32();
    mLastSendSequence = mInitialSendSequence;
    mHighestAckedSequence = mInitialSendSequence;
    mConnectionParameters.nonce.getRandom();
    // Fills in the send period and packet size from the default rates, so that packets can be
    // built before the peer has sent its own.
    updateNegotiatedRate();
}

NetConnection::~NetConnection()
{
    // Only the base part is left here, so this settles the string notes;
    // subclasses drop their own records in their destructors first.
    dropAllPending();
}

const char *NetConnection::getClassName() const
{
    return getNetClassRep()->getClassName();
}

void NetConnection::setInterface(NetInterface *netInterface)
{
    mInterface = netInterface;
}

NetInterface *NetConnection::getInterface() const
{
    return mInterface;
}

U32 NetConnection::currentTime() const
{
    // A connection can be asked for the time before it has an interface, so the platform clock
    // stands in until then.
    return mInterface ? mInterface->getCurrentTime() : getRealMilliseconds();
}

// Must be given the peer's initial send sequence. With the values equal, no packet awaits
// acknowledgement, and the peer's first packet lies one step ahead, inside the gap that readHeader
// accepts.
void NetConnection::setInitialRecvSequence(U32 sequence)
{
    mInitialRecvSequence = sequence;
    mLastSeqRecvd = sequence;
    mLastRecvAckAck = sequence;
}

void NetConnection::setSymmetricCipher(SymmetricCipher *cipher)
{
    mSymmetricCipher = cipher;
}

void NetConnection::setTranslatesStrings()
{
    // A second call keeps the table and whatever it already tracks.
    if (!mStringTable) mStringTable = std::make_unique<ConnectionStringTable>(this);
}

// Losses are fractions compared with a random number for each packet; latencies are milliseconds.
// On a local connection the sending end adds its peer's receive latency to its own send latency.
void NetConnection::setSimulatedConditions(F32 sendLoss, U32 sendLatency, F32 receiveLoss, U32 receiveLatency)
{
    mSimulatedSendLoss = sendLoss;
    mSimulatedSendLatency = sendLatency;
    mSimulatedReceiveLoss = receiveLoss;
    mSimulatedReceiveLatency = receiveLatency;
}

void NetConnection::setPingTimeouts(U32 timeoutMs, U32 retryCount)
{
    mPingTimeout = timeoutMs;
    mPingRetryCount = retryCount;
}

U32 NetConnection::timeSinceLastReceive() const
{
    // The unsigned difference stays right when the millisecond clock wraps.
    return currentTime() - mLastPacketRecvTime;
}

// ---- connecting ------------------------------------------------------------------

bool NetConnection::connect(NetInterface *netInterface, const Address &address, bool requestKeyExchange,
                            bool requestCertificate)
{
    // Refused before any parameter changes. A true result means only that the attempt has been
    // handed to the interface, not that the peer has answered.
    if (!netInterface) return false;
    mConnectionParameters.requestKeyExchange = requestKeyExchange;
    mConnectionParameters.requestCertificate = requestCertificate;
    mConnectionParameters.isInitiator = true;
    setNetAddress(address);
    setInterface(netInterface);
    netInterface->startConnection(this);
    return true;
}

void NetConnection::connectArranged(NetInterface *netInterface, const Vector<Address> &possibleAddresses,
                                    const Nonce &nonce, const Nonce &serverNonce, ByteBuffer *arrangedSecret,
                                    bool isInitiator, bool requestKeyExchange, bool requestCertificate)
{
    if (!netInterface) return;
    ConnectionParameters &params = mConnectionParameters;
    params.requestKeyExchange = requestKeyExchange;
    params.requestCertificate = requestCertificate;
    params.possibleAddresses = possibleAddresses;
    params.isInitiator = isInitiator;
    params.isArranged = true;
    params.nonce = nonce;
    params.serverNonce = serverNonce;
    // The caller's bytes may be a slice of a block that goes away.
    if (arrangedSecret) arrangedSecret->takeOwnership();
    params.arrangedSecret = arrangedSecret;
    setInterface(netInterface);
    netInterface->startArrangedConnection(this);
}

// Joins two connections in one process. The peer is made by name from this connection's own class,
// so that class must be registered, and the connect request and accept pass through a memory
// stream instead of a socket. Both ends reach their interfaces only after the handshake has
// succeeded.
bool NetConnection::connectLocal(NetInterface *clientInterface, NetInterface *serverInterface)
{
    Object *object = NetClassRep::createByName(getClassName());
    // Holds the peer through the handshake; if that fails, this reference goes at the return.
    RefPtr<NetConnection> peer = dynamic_cast<NetConnection *>(object);
    if (!peer)
    {
        delete object;
        return false;
    }
    setInterface(clientInterface);
    mConnectionParameters.isInitiator = true;
    mConnectionParameters.isLocal = true;
    peer->mConnectionParameters.isLocal = true;
    peer->setInterface(serverInterface);
    // Each end must start from the other's random number; otherwise readHeader would find the
    // first packets far outside the accepted gap.
    setInitialRecvSequence(peer->getInitialSendSequence());
    peer->setInitialRecvSequence(getInitialSendSequence());
    mLocalPeer = peer.getPointer();
    peer->mLocalPeer = this;

    PacketStream stream;
    writeConnectRequest(&stream);
    // One stream carries both messages, so it is reset between writing and reading.
    stream.reset();
    ReasonCode reason = CodeError;
    bool accepted = peer->readConnectRequest(&stream, reason);
    if (accepted)
    {
        stream.reset();
        peer->writeConnectAccept(&stream);
        stream.reset();
        accepted = readConnectAccept(&stream, reason);
    }
    if (!accepted)
    {
        mLocalPeer = nullptr;
        return false;
    }
    // Both ends are Connected before either hook runs, so a hook that sends at once finds its peer
    // in the same state.
    setConnectionState(Connected);
    peer->setConnectionState(Connected);
    onConnectionEstablished();
    peer->onConnectionEstablished();
    clientInterface->addConnection(this);
    serverInterface->addConnection(peer);
    return true;
}

void NetConnection::disconnect(ReasonCode reason, const char *reasonText)
{
    if (mInterface) mInterface->disconnect(this, reason, reasonText);
}

// ---- handshake hooks ---------------------------------------------------------------

void NetConnection::onConnectAttemptTerminated(ReasonCode, const char *) {}

void NetConnection::onConnectionClosed(ReasonCode, const char *) {}

// The end that began the connection sees the other as its server. An override that leaves out this
// call also leaves out that marking.
void NetConnection::onConnectionEstablished()
{
    if (mConnectionParameters.isInitiator)
        setIsConnectionToServer();
    else
        setIsConnectionToClient();
}

bool NetConnection::validateCertificate(Certificate *, bool)
{
    return true;
}

bool NetConnection::validatePublicKey(AsymmetricKey *, bool)
{
    return true;
}

// The two words must be read in this order by readConnectRequest. The second follows from the
// first, so the reader can compute it and compare.
void NetConnection::writeConnectRequest(BitStream *stream)
{
    U32 group = getNetClassGroup();
    stream->writeInt(group, WordBitCount);
    stream->writeInt(groupCheckValue(group), WordBitCount);
}

bool NetConnection::readConnectRequest(BitStream *stream, ReasonCode &reason)
{
    U32 group = stream->readInt(WordBitCount);
    U32 checkValue = stream->readInt(WordBitCount);
    // A request cut short is refused with the same reason as one for another class group.
    if (!stream->isValid() || group != getNetClassGroup() || checkValue != groupCheckValue(group))
    {
        reason = CodeWrongGroup;
        return false;
    }
    return true;
}

void NetConnection::writeConnectAccept(BitStream *) {}

bool NetConnection::readConnectAccept(BitStream *, ReasonCode &)
{
    return true;
}

// ---- payload hooks -------------------------------------------------------------------

void NetConnection::readPacket(BitStream *) {}

void NetConnection::prepareWritePacket() {}

void NetConnection::writePacket(BitStream *, PacketNotify *) {}

// Runs while the note is still on hand, before settleOldestPacket deletes it. An override must
// call this one, or the string table never learns that its strings arrived.
void NetConnection::packetReceived(PacketNotify *notify)
{
    if (mStringTable) mStringTable->packetReceived(&notify->stringList);
}

void NetConnection::packetDropped(PacketNotify *notify)
{
    if (mStringTable) mStringTable->packetDropped(&notify->stringList);
}

// settleOldestPacket deletes what this returns, so an override must return a fresh object made
// with new for each call.
PacketNotify *NetConnection::newPacketNotify()
{
    return new PacketNotify;
}

// This group has no class tables, so a connection that exchanges objects or events must return a
// real group instead.
U32 NetConnection::getNetClassGroup() const
{
    return NetClassGroupInvalid;
}

// With this answer checkPacketSend sends no data packets; a subclass with a payload overrides it.
bool NetConnection::hasDataToSend()
{
    return false;
}

// ---- rates -----------------------------------------------------------------------------

void NetConnection::setFixedRates(U32 minPacketSendPeriod, U32 minPacketRecvPeriod, U32 maxSendBandwidth,
                                  U32 maxRecvBandwidth)
{
    mTypeFlags &= ~ConnectionAdaptive;
    // Keeps the period within what writeRateInfo can encode: 0 becomes 1 and 5000 becomes 2048.
    mLocalRate.minPacketSendPeriod = std::clamp(minPacketSendPeriod, 1u, MaxPeriodMs);
    mLocalRate.minPacketRecvPeriod = std::clamp(minPacketRecvPeriod, 1u, MaxPeriodMs);
    mLocalRate.maxSendBandwidth = std::min(maxSendBandwidth, MaxBandwidth);
    mLocalRate.maxRecvBandwidth = std::min(maxRecvBandwidth, MaxBandwidth);
    // The next data packet carries the new rates; pings and acknowledgements have no rate block.
    mLocalRateChanged = true;
    updateNegotiatedRate();
}

void NetConnection::setAdaptive()
{
    mTypeFlags |= ConnectionAdaptive;
    mLocalRateChanged = true;
}

void NetConnection::updateNegotiatedRate()
{
    // The slower side decides: with 50 ms wanted here and 96 ms accepted by the peer, the period
    // is 96. Bandwidth likewise takes the smaller value.
    mPacketSendPeriod = std::max(mLocalRate.minPacketSendPeriod, mRemoteRate.minPacketRecvPeriod);
    U32 bandwidth = std::min(mLocalRate.maxSendBandwidth, mRemoteRate.maxRecvBandwidth);
    // Bytes that one period allows, capped at the packet limit: 100 ms at 65535 bytes per second
    // would give 6553, so 1500 is used.
    mPacketSendSize = U32(std::min<U64>(U64(mPacketSendPeriod) * bandwidth / 1000, MaxPacketSize));
}

void NetConnection::writeRateInfo(BitStream *stream, PacketNotify *notify)
{
    // The note remembers that this packet carried the rates, so that settlePacket can have them
    // sent again if it is lost.
    notify->rateChanged = mLocalRateChanged;
    mLocalRateChanged = false;
    if (!stream->writeFlag(notify->rateChanged)) return;
    // An adaptive sender writes no numbers after this flag, and readRateInfo stops at the same
    // place.
    if (stream->writeFlag((mTypeFlags & ConnectionAdaptive) != 0)) return;
    stream->writeInt(mLocalRate.maxRecvBandwidth, BandwidthBitCount);
    stream->writeInt(mLocalRate.maxSendBandwidth, BandwidthBitCount);
    stream->writeInt(mLocalRate.minPacketRecvPeriod - 1, PeriodBitCount);
    stream->writeInt(mLocalRate.minPacketSendPeriod - 1, PeriodBitCount);
}

void NetConnection::readRateInfo(BitStream *stream)
{
    if (!stream->readFlag()) return;
    if (stream->readFlag())
    {
        mTypeFlags |= ConnectionRemoteAdaptive;
        return;
    }
    mRemoteRate.maxRecvBandwidth = stream->readInt(BandwidthBitCount);
    mRemoteRate.maxSendBandwidth = stream->readInt(BandwidthBitCount);
    // Undoes the subtraction in writeRateInfo, so a received period is at least 1.
    mRemoteRate.minPacketRecvPeriod = stream->readInt(PeriodBitCount) + 1;
    mRemoteRate.minPacketSendPeriod = stream->readInt(PeriodBitCount) + 1;
    updateNegotiatedRate();
}

bool NetConnection::isWindowFull() const
{
    // Unsigned, so the count stays right when the sequence number wraps past 32 bits.
    U32 inFlight = mLastSendSequence - mHighestAckedSequence;
    if (inFlight >= MaxPacketsInFlight) return true;
    // An adaptive connection is also held by its congestion window: at the initial 2.0 it is full
    // with two packets in flight.
    return isAdaptive() && F32(inFlight) >= mCongestionWindow;
}

// ---- sending -------------------------------------------------------------------------------

void NetConnection::checkPacketSend(bool force, U32 time)
{
    // Fixed-rate connections are paced by time, adaptive ones by the window alone. A forced call
    // skips the pacing but not the window check below.
    if (!force && !isAdaptive())
    {
        U32 elapsed = time - mLastUpdateTime + mSendDelayCredit;
        if (elapsed < mPacketSendPeriod) return;
        // Time beyond the period counts towards the next packet: with a period of 96 ms, a packet
        // sent after 100 leaves 4, and the next is due after 92. The cap keeps a long pause from
        // turning into a long burst.
        mSendDelayCredit = std::min(elapsed - mPacketSendPeriod, MaxSendDelayCreditMs);
    }
    // Runs before the checks below, so data that the hook prepares is seen by hasDataToSend.
    prepareWritePacket();
    if (!isWindowFull() && hasDataToSend())
    {
        PacketStream stream(mPacketSendSize);
        mLastUpdateTime = time;
        buildPacket(DataPacket, &stream);
        transmitPacket(&stream);
        return;
    }
    // Data packets carry acknowledgements along; this covers an adaptive connection that receives
    // but has nothing to send or no room in its window.
    if (isAdaptive()) sendStandaloneAckIfDue(time);
}

// The wait shrinks as packets pile up: one pending packet is acknowledged after more than 800 ms,
// four after more than 200 ms, and 25 at once.
void NetConnection::sendStandaloneAckIfDue(U32 time)
{
    U32 pending = mLastSeqRecvd - mLastSeqRecvdAck;
    if (pending == 0) return;
    F32 urgency = F32(pending) * AckUrgencyPerPacket * F32(time - mLastAckTime) / AckUrgencyPeriodMs;
    if (urgency <= 1.0f && pending <= MaxPendingAcks) return;
    mLastSeqRecvdAck = mLastSeqRecvd;
    mLastAckTime = time;
    sendAck();
}

// A ping takes no sequence number of its own and ignores the window, so it can go out even when
// lost acknowledgements have filled it. The receiving end answers from readHeader.
void NetConnection::sendPing()
{
    PacketStream stream;
    buildPacket(PingPacket, &stream);
    if (isLogTypeEnabled(LogConnectionProtocol))
        logTyped(LogConnectionProtocol, "send ping %d", S32(mLastSendSequence));
    transmitPacket(&stream);
}

void NetConnection::sendAck()
{
    PacketStream stream;
    buildPacket(AckPacket, &stream);
    if (isLogTypeEnabled(LogConnectionProtocol))
        logTyped(LogConnectionProtocol, "send ack %d", S32(mLastSendSequence));
    transmitPacket(&stream);
}

void NetConnection::writePacketHeader(BitStream *stream, PacketType packetType)
{
    stream->writeInt(packetType, PacketTypeBitCount);
    stream->writeInt(mLastSendSequence, SequenceLowBitCount);
    // The reader skips this bit without looking at it, but its place splits the sequence number
    // and has to be kept.
    stream->writeFlag(true);
    stream->writeInt(mLastSendSequence >> SequenceLowBitCount, SequenceHighBitCount);
    stream->writeInt(mLastSeqRecvd, AckSequenceBitCount);

    // Covers the numbers received since the last one whose acknowledgement the peer is known to
    // have. Nine such numbers take 2 bytes, none take 0.
    U32 ackByteCount = (mLastSeqRecvd - mLastRecvAckAck + 7) / 8;
    stream->writeRangedU32(ackByteCount, 0, MaxAckByteCount);
    stream->writeInt(mAckMask, U8(ackByteCount * 8));
    // Tells the peer how long its last data packet lay here, which it subtracts from its
    // round-trip sample.
    U32 sendDelay = std::min(currentTime() - mLastPacketRecvTime, MaxSendDelayMs);
    stream->writeInt(sendDelay / SendDelayUnitMs, SendDelayBitCount);
}

// Only a data packet advances the sequence number and gets a note; pings and acknowledgements
// repeat the last number and are never settled. The header comes first because it carries the new
// number, and encryption last because it covers the finished payload.
void NetConnection::buildPacket(PacketType packetType, BitStream *stream)
{
    if (packetType == DataPacket)
    {
        TNLAssert(!isWindowFull(), "Building a data packet while the window is full.");
        mLastSendSequence++;
    }
    writePacketHeader(stream, packetType);
    if (packetType == DataPacket)
    {
        // Once the peer acknowledges this packet, it has also seen the acknowledgements in it up
        // to this number; applyAcknowledgements reads the record back for that.
        mLastSeqRecvdAtSend[mLastSendSequence % SentAtRecordSize] = mLastSeqRecvd;
        PacketNotify *notify = appendPacketNotify();
        notify->sendTime = currentTime();
        writeRateInfo(stream, notify);
        stream->setStringTable(mStringTable.get());
        bool logged = isLogTypeEnabled(LogNetConnection);
        U32 start = stream->getBitPosition();
        if (logged)
            logTyped(LogNetConnection, "NetConnection %s: START %s", mRemoteAddress.toString(),
                     getClassName());
        writePacket(stream, notify);
        if (logged)
            logTyped(LogNetConnection, "NetConnection %s: END %s - %d bits", mRemoteAddress.toString(),
                     getClassName(), S32(stream->getBitPosition() - start));
    }
    if (isLogTypeEnabled(LogConnectionProtocol))
        logTyped(LogConnectionProtocol, "build hdr %d %d", S32(mLastSendSequence), S32(packetType));
    if (mSymmetricCipher)
    {
        // readHeader must arrive at the same counter, which is why it rebuilds both full sequence
        // numbers from their low bits before decrypting.
        mSymmetricCipher->setupCounter(mLastSendSequence, mLastSeqRecvd, packetType, 0);
        stream->hashAndEncrypt(PacketDigestBytes, CipherHeaderBytes, mSymmetricCipher);
    }
}

void NetConnection::transmitPacket(PacketStream *stream)
{
    // The packet is already built and numbered, so the peer finds a gap and reports it just as for
    // a real loss.
    if (mSimulatedSendLoss > 0 && Random::readF() < mSimulatedSendLoss)
    {
        if (isLogTypeEnabled(LogNetConnection))
            logTyped(LogNetConnection, "NetConnection %s: SENDDROP - %d", mRemoteAddress.toString(),
                     S32(mLastSendSequence));
        return;
    }
    U32 byteCount = stream->getBytePosition();
    if (isLogTypeEnabled(LogNetConnection))
        logTyped(LogNetConnection, "NetConnection %s: SEND - %d bytes", mRemoteAddress.toString(),
                 S32(byteCount));

    NetInterface *netInterface = mInterface;
    // The peer is held by a reference because the direct delivery below runs its code, which may
    // close the connection.
    if (RefPtr<NetConnection> peer = mLocalPeer.getPointer())
    {
        U32 delay = mSimulatedSendLatency + peer->mSimulatedReceiveLatency;
        if (delay && netInterface)
            netInterface->queueDelayedPacket(nullptr, peer, stream, delay);
        else
        {
            BitStream received(stream->getBuffer(), byteCount);
            // Runs inside the sender's call: a peer that gets a ping can answer before this
            // returns. Callers must therefore have their own state up to date before they
            // transmit.
            peer->readRawPacket(&received);
        }
        return;
    }
    if (!netInterface) return;
    if (mSimulatedSendLatency)
        netInterface->queueDelayedPacket(&mRemoteAddress, nullptr, stream, mSimulatedSendLatency);
    else
        stream->sendTo(netInterface->getSocket(), mRemoteAddress);
}

// ---- receiving ------------------------------------------------------------------------------

void NetConnection::readRawPacket(BitStream *stream)
{
    if (mSimulatedReceiveLoss > 0 && Random::readF() < mSimulatedReceiveLoss)
    {
        if (isLogTypeEnabled(LogNetConnection))
            logTyped(LogNetConnection, "NetConnection %s: RECVDROP - %d", mRemoteAddress.toString(),
                     S32(mLastSendSequence));
        return;
    }
    if (isLogTypeEnabled(LogNetConnection))
        logTyped(LogNetConnection, "NetConnection %s: RECV- %d bytes", mRemoteAddress.toString(),
                 S32(stream->getBufferSize()));
    clearErrorText();
    // False also for a ping or acknowledgement that was handled in full, since those have no
    // payload to read.
    if (!readHeader(stream)) return;

    mLastPacketRecvTime = currentTime();
    readRateInfo(stream);
    stream->setStringTable(mStringTable.get());
    readPacket(stream);
    // A text set by the payload reader is more exact and is kept in preference to this one.
    if (!stream->isValid() && !gErrorText[0]) setErrorText("Invalid Packet -- broken bstream");
    if (gErrorText[0])
    {
        // Closing runs the owner's code, which may read packets of its own.
        char errorText[ErrorTextBufferSize];
        std::memcpy(errorText, gErrorText, sizeof(errorText));
        clearErrorText();
        // The last step, because the owner may release the connection during the call.
        if (NetInterface *netInterface = mInterface) netInterface->disconnectOnError(this, errorText);
    }
}

// Rebuilds the sequence numbers, checks the packet and only then applies its acknowledgements.
// Returns true for a data packet whose payload is to be read next, and false both for a refused
// packet and for a ping or acknowledgement that has been dealt with.
bool NetConnection::readHeader(BitStream *stream)
{
    U32 packetType = stream->readInt(PacketTypeBitCount);
    U32 sequence = stream->readInt(SequenceLowBitCount);
    stream->readFlag();
    sequence |= stream->readInt(SequenceHighBitCount) << SequenceLowBitCount;
    U32 ackedSequence = stream->readInt(AckSequenceBitCount);

    // Picks the first number at or after the last one that has these low 11 bits. After 2047, low
    // bits of 1 give 1 at first, then 1 + 2048 = 2049, a gap of 2.
    sequence |= mLastSeqRecvd & SequenceHighBits;
    if (sequence < mLastSeqRecvd) sequence += SequenceSpan;
    // Late packets fail here too: after 10, a 9 is taken for 2057, a gap of 2047. A packet
    // overtaken by a later one is therefore never read.
    if (sequence - mLastSeqRecvd > MaxSequenceGap) return false;
    // Only data packets must bring a new number; pings and acknowledgements repeat the last one
    // sent.
    if (packetType == DataPacket && sequence == mLastSeqRecvd) return false;

    // The same rebuilding with 10 bits: after 1023 acknowledged, low bits of 1 mean 1025.
    ackedSequence |= mHighestAckedSequence & AckHighBits;
    if (ackedSequence < mHighestAckedSequence) ackedSequence += AckSpan;
    // Unsigned: an acknowledgement of a packet never sent wraps far past the gap.
    if (mLastSendSequence - ackedSequence > MaxAckGap) return false;

    if (mSymmetricCipher)
    {
        mSymmetricCipher->setupCounter(sequence, ackedSequence, packetType, 0);
        if (!stream->decryptAndCheckHash(PacketDigestBytes, CipherHeaderBytes, mSymmetricCipher))
        {
            logTyped(LogNetConnection, "Packet failed crypto");
            return false;
        }
        stream->setMaxSizes(stream->getBufferSize(), 0);
    }

    U32 ackByteCount = stream->readRangedU32(0, MaxAckByteCount);
    // Stops a byte count or packet type out of range before the one sets a read width and the
    // other indexes the name table.
    if (ackByteCount > MaxAckByteCount || packetType == InvalidPacketType) return false;
    U32 ackMask = stream->readInt(U8(ackByteCount * 8));
    U32 sendDelay = stream->readInt(SendDelayBitCount) * SendDelayUnitMs + SendDelayRoundingMs;
    // A header cut short is no header: nothing of it is applied.
    if (!stream->isValid()) return false;

    if (isLogTypeEnabled(LogConnectionProtocol))
    {
        // Only the numbers strictly between the last packet and this one
        // were missed: none for a repeated ping or acknowledgement.
        const U32 gap = sequence - mLastSeqRecvd;
        for (U32 step = 1; step < gap; step++)
            logTyped(LogConnectionProtocol, "Not recv %d", S32(mLastSeqRecvd + step));
        logTyped(LogConnectionProtocol, "Recv %d %s", S32(sequence), PacketTypeNames[packetType]);
    }
    // Bit 0 stands for this packet's number, and numbers skipped stay 0. A mask of 1 with a gap of
    // 3 becomes binary 1000, then 1001 for a data packet: the two between are reported as missing.
    mAckMask <<= sequence - mLastSeqRecvd;
    if (packetType == DataPacket) mAckMask |= 1;

    // Needs the old mHighestAckedSequence to know where to begin, so that is updated only
    // afterwards.
    applyAcknowledgements(ackedSequence, ackMask, sendDelay);
    // Limits the span that writePacketHeader has to cover to 32 numbers, or 4 mask bytes. At
    // sequence 100 an older value of 60 becomes 68.
    if (sequence - mLastRecvAckAck > MaxAckGap) mLastRecvAckAck = sequence - MaxAckGap;
    mHighestAckedSequence = ackedSequence;
    // Any packet that passes the checks shows the peer is alive.
    mPingSendCount = 0;
    // Zero makes the next checkTimeout start its wait afresh.
    mLastPingSendTime = 0;
    mLastSeqRecvd = sequence;

    // Comes after the state is updated, because the answer's header acknowledges up to
    // mLastSeqRecvd.
    if (packetType == PingPacket) sendAck();
    return packetType == DataPacket;
}

// Settles the sent packets after the highest acknowledged one, oldest first. Bit 0 of the mask
// stands for ackedSequence: with 10 settled, 13 acknowledged and a mask of binary 101, packets 11
// and 13 arrived and 12 was lost.
void NetConnection::applyAcknowledgements(U32 ackedSequence, U32 ackMask, U32 sendDelay)
{
    // Compares for inequality, not order, so that it also ends correctly across a wrap. A repeated
    // acknowledgement runs no steps.
    for (U32 sequence = mHighestAckedSequence + 1; sequence != ackedSequence + 1; sequence++)
    {
        bool delivered = ((ackMask >> (ackedSequence - sequence)) & 1) != 0;
        if (isLogTypeEnabled(LogConnectionProtocol))
            logTyped(LogConnectionProtocol, "Ack %d %d", S32(sequence), S32(delivered));
        settlePacket(sequence, delivered);
        if (!delivered) continue;
        // Uses the send time that settlePacket has just stored, so it must follow that call.
        updateRoundTripTime(sendDelay);
        mLastRecvAckAck = mLastSeqRecvdAtSend[sequence % SentAtRecordSize];
    }
}

void NetConnection::updateRoundTripTime(U32 sendDelay)
{
    // Signed: the peer's hold time (up to 2044 ms) can exceed the time since
    // sending, and must not wrap to a time of days.
    S64 sample = S64(S32(currentTime() - mHighestAckedSendTime)) - S64(sendDelay);
    // A tenth of each new sample counts: from 100 ms, a sample of 200 gives 110.
    mRoundTripTime = RoundTripSmoothing * F32(sample) + (1.0f - RoundTripSmoothing) * mRoundTripTime;
    // A negative sample, possible when the hold time is rounded up, cannot pull the average below
    // zero.
    mRoundTripTime = std::max(mRoundTripTime, 0.0f);
}

void NetConnection::settlePacket(U32 sequence, bool delivered)
{
    if (isLogTypeEnabled(LogNetConnection))
        logTyped(LogNetConnection, "NetConnection %s: NOTIFY %d %s", mRemoteAddress.toString(), S32(sequence),
                 delivered ? "RECVD" : "DROPPED");
    PacketNotify *notify = mNotifyQueueHead;
    if (!notify) return;
    if (delivered)
    {
        mHighestAckedSendTime = notify->sendTime;
        if (isAdaptive())
        {
            // Below the threshold each delivered packet widens the window by 1. Above it the step
            // is 1 / window, so at 10 a packet adds 0.1 and a whole window of them about 1.
            bool slowStart = mSlowStartThreshold > mCongestionWindow;
            if (slowStart)
                mCongestionWindow += 1;
            else if (mCongestionWindow < MaxCongestionWindow)
                mCongestionWindow += 1 / mCongestionWindow;
            logTyped(LogNetConnection,
                     slowStart ? "PKT SSOK - ssthresh = %f     cwnd=%f"
                               : "PKT   OK - ssthresh = %f     cwnd=%f",
                     F64(mSlowStartThreshold), F64(mCongestionWindow));
        }
    }
    else
    {
        // Has the next data packet carry the rates again, with the values that hold by then.
        if (notify->rateChanged) mLocalRateChanged = true;
        if (isAdaptive())
        {
            // The first loss takes the threshold from 30 to 15, while the window shrinks by just
            // 1; neither falls below 2.
            mSlowStartThreshold = std::max(mSlowStartThreshold / 2, MinCongestionWindow);
            mCongestionWindow = std::max(mCongestionWindow - 1, MinCongestionWindow);
        }
    }
    // Comes last, since it deletes the note used above.
    settleOldestPacket(delivered);
}

// ---- timeouts --------------------------------------------------------------------------------

bool NetConnection::checkTimeout(U32 time)
{
    // Zero means that no wait is running, so the first check after a received packet starts one.
    if (!mLastPingSendTime) mLastPingSendTime = time;
    U32 timeout = mPingTimeout;
    U32 tries = mPingRetryCount;
    if (isAdaptive())
    {
        // Unacknowledged packets should bring an answer soon, so silence is probed after 3 seconds
        // rather than 25.
        if (hasUnackedPackets())
            timeout = AdaptiveBusyPingTimeoutMs;
        else
        {
            tries = AdaptiveIdlePingRetryCount;
            if (!mPingSendCount) timeout = AdaptiveIdlePingTimeoutMs;
        }
    }
    if (time - mLastPingSendTime <= timeout) return false;
    // True asks the caller to give the peer up; nothing is closed here. A local connection goes on
    // pinging but never times out.
    if (!isLocalConnection() && mPingSendCount >= tries) return true;
    // Count and time are set before the ping goes out, because a local peer can answer within
    // sendPing and readHeader then resets both.
    mPingSendCount++;
    mLastPingSendTime = time;
    sendPing();
    return false;
}

// ---- error text and notify queue -------------------------------------------------------------------

void NetConnection::setErrorText(const char *format, ...)
{
    // For code that reads a packet: readRawPacket finds the text once readPacket returns and
    // disconnects. A later text replaces an earlier one.
    va_list args;
    va_start(args, format);
    formatIntoBufferV(gErrorText, sizeof(gErrorText), format, args);
    va_end(args);
}

const char *NetConnection::getErrorText()
{
    return gErrorText;
}

void NetConnection::clearErrorText()
{
    gErrorText[0] = 0;
}

// Appends at the tail, so the queue stays in sending order. A new note must come with a null
// nextPacket, which marks the end of the queue.
PacketNotify *NetConnection::appendPacketNotify()
{
    PacketNotify *notify = newPacketNotify();
    if (mNotifyQueueTail)
        mNotifyQueueTail->nextPacket = notify;
    else
        mNotifyQueueHead = notify;
    mNotifyQueueTail = notify;
    return notify;
}

void NetConnection::settleOldestPacket(bool delivered)
{
    PacketNotify *notify = mNotifyQueueHead;
    if (!notify) return;
    // Unlinked before the hook runs, so the queue is whole if the hook adds to it or settles more.
    mNotifyQueueHead = notify->nextPacket;
    if (!mNotifyQueueHead) mNotifyQueueTail = nullptr;
    if (delivered)
        packetReceived(notify);
    else
        packetDropped(notify);
    // The note ends here; a hook that needs anything from it later must copy it.
    delete notify;
}

// Reports each outstanding packet as lost, oldest first, without touching sequence numbers or the
// congestion window. Acknowledgements arriving after it would no longer match the queue, so it
// suits a connection that is ending.
void NetConnection::dropAllPending()
{
    while (mNotifyQueueHead)
        settleOldestPacket(false);
}

} // namespace TNL
