// Arranged connections: two peers that a third party introduced punch
// through their routers with punch packets to every address the other may
// have; the initiator answers the first punch sealed with the arranged
// secret by an arranged connect request, which the other side accepts or
// rejects as it would a plain connect request. There is no challenge and no
// puzzle: only the introducer handed out the secret, so holding it is the
// proof. Every check that fails drops the packet without an answer.
#include "tnl/tnlNetInterface.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlConnectionParameters.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlSymmetricCipher.h"

#include <cstring>
#include <string>
#include <vector>

namespace TNL
{

namespace
{

// Base64 text of a nonce, for the log.
std::string nonceText(const Nonce &nonce)
{
    U8 bytes[Nonce::NonceSize];
    std::memcpy(bytes, nonce.getData(), Nonce::NonceSize);
    RefPtr<ByteBuffer> wrapped = new ByteBuffer(bytes, Nonce::NonceSize);
    RefPtr<ByteBuffer> text = wrapped->encodeBase64();
    return reinterpret_cast<const char *>(text->getBuffer());
}

bool holdsHostOf(const Vector<Address> &addresses, const Address &address)
{
    for (const Address &candidate : addresses)
        if (candidate.sameHostAs(address)) return true;
    return false;
}

// A punch from a listed host but an unlisted port is what a router that
// remaps ports shows: that address is worth punching too.
void notePunchSource(Vector<Address> &addresses, const Address &source)
{
    for (const Address &candidate : addresses)
        if (candidate == source) return;
    if (holdsHostOf(addresses, source) && U32(addresses.size()) < ArrangedMaxPossibleAddresses)
        addresses.push_back(source);
}

} // namespace

// ---- both sides: punching -----------------------------------------------------

void NetInterface::startArrangedConnection(NetConnection *connection)
{
    RefPtr<NetConnection> hold = connection;
    connection->setConnectionState(NetConnection::PunchingThroughFirewalls);
    addPendingConnection(connection);
    connection->mConnectSendCount = 0;
    connection->mConnectLastSendTime = mCurrentTime;
    sendPunchPackets(connection);
}

void NetInterface::sendPunchPackets(NetConnection *connection)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    // Each side leads with the nonce the other one looks its attempt up by.
    bool initiator = params.isInitiator;
    PacketStream out;
    out.writeInt(Punch, InfoPacketTypeBitCount);
    (initiator ? params.nonce : params.serverNonce).write(&out);
    U32 sealStart = padToByte(&out);
    (initiator ? params.serverNonce : params.nonce).write(&out);
    if (!initiator) writeKeyOffer(&out, params.requestKeyExchange, params.requestCertificate);

    // Without a usable secret the peer could not open the punch: none goes out.
    if (sealFrom(&out, sealStart, params.arrangedSecret))
    {
        bool logged = isLogTypeEnabled(LogNetInterface);
        std::string nonce = logged ? nonceText(params.nonce) : std::string();
        std::string serverNonce = logged ? nonceText(params.serverNonce) : std::string();
        for (const Address &address : params.possibleAddresses)
        {
            if (logged)
                logTyped(LogNetInterface, "Sending punch packet (%s, %s) to %s", nonce.c_str(),
                         serverNonce.c_str(), address.toString());
            out.sendTo(mSocket, address);
        }
    }
    countConnectSend(connection);
}

void NetInterface::handlePunch(const Address &address, BitStream *stream)
{
    Nonce firstNonce;
    firstNonce.read(stream);
    if (isLogTypeEnabled(LogNetInterface))
        logTyped(LogNetInterface, "Received punch packet from %s - %s", address.toString(),
                 nonceText(firstNonce).c_str());
    U32 sealStart = padToByte(stream);

    for (S32 i = 0; i < mPendingConnections.size(); i++)
    {
        NetConnection *connection = mPendingConnections[i];
        if (connection->getConnectionState() != NetConnection::PunchingThroughFirewalls) continue;
        ConnectionParameters &params = connection->getConnectionParameters();
        if (firstNonce != (params.isInitiator ? params.serverNonce : params.nonce)) continue;

        notePunchSource(params.possibleAddresses, address);
        // The other side only learns addresses; the initiator's request is
        // what it waits for.
        if (!params.isInitiator || !acceptPunch(connection, stream, sealStart)) continue;

        RefPtr<NetConnection> hold = connection;
        connection->setNetAddress(address);
        logTyped(LogNetInterface, "Punch from %s matched nonces - connecting...", address.toString());
        connection->setConnectionState(NetConnection::SentConnectRequest);
        connection->mConnectSendCount = 0;
        connection->mConnectLastSendTime = mCurrentTime;
        sendArrangedConnectRequest(connection);
        return;
    }
}

bool NetInterface::acceptPunch(NetConnection *connection, const BitStream *packet, U32 sealStart)
{
    // Opening deciphers in place: each attempt works on its own copy, so a
    // punch for another connection still finds the packet intact.
    const U8 *bytes = const_cast<BitStream *>(packet)->getBuffer();
    std::vector<U8> copy(bytes, bytes + packet->getBufferSize());
    BitStream stream(copy.data(), U32(copy.size()));
    stream.setBitPosition(sealStart * 8);

    ConnectionParameters &params = connection->getConnectionParameters();
    if (!openFrom(&stream, sealStart, params.arrangedSecret)) return false;
    Nonce ownNonce;
    ownNonce.read(&stream);
    if (ownNonce != params.nonce) return false;
    if (!stream.readFlag()) return true;

    ConnectionParameters before = params;
    RefPtr<AsymmetricKey> peerKey = readChallengeKey(connection, &stream);
    if (peerKey && setupClientKeyExchange(connection, peerKey)) return true;
    params = before;
    return false;
}

// ---- initiator: the request ------------------------------------------------------

void NetInterface::sendArrangedConnectRequest(NetConnection *connection)
{
    const ConnectionParameters &params = connection->getConnectionParameters();
    logTyped(LogNetInterface, "Sending Arranged Connect Request");
    PacketStream out;
    out.writeInt(ArrangedConnectRequest, InfoPacketTypeBitCount);
    params.nonce.write(&out);
    U32 arrangedSealStart = padToByte(&out);
    params.serverNonce.write(&out);

    U32 keySealStart = writeKeyExchangeAndSequence(connection, &out);
    connection->writeConnectRequest(&out);

    // The key material inside, then the whole with the arranged secret.
    bool sealed = !params.usingCrypto || sealFrom(&out, keySealStart, params.sharedSecret);
    if (sealed && sealFrom(&out, arrangedSealStart, params.arrangedSecret))
        out.sendTo(mSocket, connection->getRemoteAddress());
    countConnectSend(connection);
}

// ---- other side: accepting the request ----------------------------------------------

void NetInterface::handleArrangedConnectRequest(const Address &address, BitStream *stream)
{
    Nonce nonce;
    nonce.read(stream);
    if (NetConnection *existing = findConnection(address))
    {
        // The same attempt again: the accept was lost on its way.
        if (existing->getConnectionParameters().nonce == nonce)
        {
            sendConnectAccept(existing);
            return;
        }
    }
    RefPtr<NetConnection> connection = findArrangedPendingConnection(address, nonce);
    if (!connection) return;

    // Read into a copy, so that a request that fails halfway leaves the
    // attempt as it was.
    ConnectionParameters params = connection->getConnectionParameters();
    U32 sealStart = padToByte(stream);
    if (!openFrom(stream, sealStart, params.arrangedSecret)) return;
    Nonce serverNonce;
    serverNonce.read(stream);
    if (serverNonce != params.serverNonce) return;
    if (stream->readFlag() && !readClientKeyExchange(params, stream)) return;
    params.debugObjectSizes = stream->readFlag();
    U32 initialSequence = stream->readInt(WordBitCount);
    logTyped(LogNetInterface, "Received Arranged Connect Request");
    completeArrangedRequest(connection, address, params, initialSequence, stream);
}

NetConnection *NetInterface::findArrangedPendingConnection(const Address &address, const Nonce &nonce) const
{
    for (const RefPtr<NetConnection> &connection : mPendingConnections)
    {
        const ConnectionParameters &params = connection->getConnectionParameters();
        if (connection->getConnectionState() != NetConnection::PunchingThroughFirewalls) continue;
        if (params.isInitiator || params.nonce != nonce) continue;
        if (holdsHostOf(params.possibleAddresses, address)) return connection;
    }
    return nullptr;
}

void NetInterface::completeArrangedRequest(NetConnection *connection, const Address &address,
                                           const ConnectionParameters &params, U32 initialSequence,
                                           BitStream *stream)
{
    RefPtr<NetConnection> hold = connection;
    if (NetConnection *existing = findConnection(address))
        disconnect(existing, NetConnection::CodeSelfDisconnect, "");

    connection->getConnectionParameters() = params;
    connection->setNetAddress(address);
    connection->setInitialRecvSequence(initialSequence);
    if (params.usingCrypto)
        connection->setSymmetricCipher(new SymmetricCipher(params.symmetricKey, params.initVector));

    NetConnection::ReasonCode reason = NetConnection::CodeError;
    bool admitted = false;
    if (!mayConnectHost(address, connection))
        reason = NetConnection::CodeServerFull;
    else
        admitted = connection->readConnectRequest(stream, reason);
    if (!admitted)
    {
        sendConnectReject(params, address, reason);
        // The attempt is over: say so, or the owner waits for an outcome forever.
        connection->setConnectionState(NetConnection::ConnectRejected);
        connection->onConnectAttemptTerminated(reason, "");
        removePendingConnection(connection);
        return;
    }
    addConnection(connection);
    removePendingConnection(connection);
    connection->setConnectionState(NetConnection::Connected);
    connection->onConnectionEstablished();
    sendConnectAccept(connection);
}

} // namespace TNL
