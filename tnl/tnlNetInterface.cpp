// The interface's socket loop, its connection lists and hash table, and the
// delay list of simulated latency. The info packets of the handshake are in
// tnlNetInterfaceHandshake.cpp, those of arranged connections in
// tnlNetInterfaceArranged.cpp.
#include "tnl/tnlNetInterface.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetObject.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"

#include <vector>

namespace TNL
{

// One held-back datagram: to send to an address, or to hand to a
// connection as received.
struct NetInterface::DelayedPacket
{
    DelayedPacket *next = nullptr;
    Address remoteAddress;
    U32 dueTime = 0; // ms
    SafePtr<NetConnection> connection;
    bool receivedPacket = false;
    std::vector<U8> bytes;
};

// ---- construction --------------------------------------------------------

NetInterface::NetInterface(const Address &bindAddress)
    : mSocket(bindAddress, GameSocketBufferBytes, GameSocketReceiveBufferBytes, true, true)
{
    NetClassRep::initialize();
    Random::read(mIdentitySalt, IdentitySaltSize);
    mConnectionHashTable.resize(ConnectionHashTableInitialSize);
    mCurrentTime = getRealMilliseconds();
}

NetInterface::~NetInterface()
{
    Vector<RefPtr<NetConnection>> connections = mConnectionList;
    for (const RefPtr<NetConnection> &connection : connections)
        disconnect(connection, NetConnection::CodeShutdown, "");
    // Whatever is left was in no state to disconnect; it is only released.
    mConnectionList.clear();
    mConnectionHashTable.clear();
    mPendingConnections.clear();
    while (mDelayList)
    {
        DelayedPacket *packet = mDelayList;
        mDelayList = packet->next;
        delete packet;
    }
}

Address NetInterface::getLocalAddress() const
{
    Address bound = mSocket.getBoundAddress();
    if (bound.transport != IPProtocol || bound.netNum[0] != IPv4Any) return bound;
    Vector<Address> interfaces;
    getLocalInterfaceAddresses(interfaces);
    if (interfaces.empty()) return bound;
    Address local = interfaces[0];
    local.port = bound.port;
    return local;
}

// ---- receive pass and dispatch -------------------------------------------

void NetInterface::checkIncomingPackets()
{
    mCurrentTime = getRealMilliseconds();
    // Answers sent during the pass (acknowledged pings, handshake replies)
    // leave together at its end.
    Socket::SendHold hold(mSocket);
    Address address;
    U8 *bytes = nullptr;
    U32 length = 0;
    // Each datagram is read where the socket received it.
    for (U32 count = 0;
         count < MaxDatagramsPerPass && mSocket.receiveInPlace(&address, &bytes, &length, count > 0) == NoError;
         count++)
    {
        mReceiveStream.setBuffer(bytes, length);
        mReceiveStream.setMaxSizes(length, 0);
        mReceiveStream.reset();
        processPacket(address, &mReceiveStream);
    }
}

void NetInterface::processPacket(const Address &address, BitStream *stream)
{
    // An empty datagram carries not even a type.
    if (stream->getBufferSize() == 0) return;

    if ((stream->getBuffer()[0] & ConnectionPacketMarker) == 0)
    {
        dispatchInfoPacket(address, stream);
        return;
    }
    RefPtr<NetConnection> connection = findConnection(address);
    if (!connection) return;
    U32 latency = connection->getSimulatedReceiveLatency();
    if (latency)
        queueDelayedBytes(nullptr, connection, stream->getBuffer(), stream->getBufferSize(), latency);
    else
        connection->readRawPacket(stream);
}

void NetInterface::dispatchInfoPacket(const Address &address, BitStream *stream)
{
    U8 packetType = U8(stream->readInt(InfoPacketTypeBitCount));
    switch (packetType)
    {
    case ConnectChallengeRequest:
        handleConnectChallengeRequest(address, stream);
        break;
    case ConnectChallengeResponse:
        handleConnectChallengeResponse(address, stream);
        break;
    case ConnectRequest:
        handleConnectRequest(address, stream);
        break;
    case ConnectReject:
        handleConnectReject(address, stream);
        break;
    case ConnectAccept:
        handleConnectAccept(address, stream);
        break;
    case Disconnect:
        handleDisconnect(address, stream);
        break;
    case Punch:
        handlePunch(address, stream);
        break;
    case ArrangedConnectRequest:
        handleArrangedConnectRequest(address, stream);
        break;
    default:
        handleInfoPacket(address, packetType, stream);
        break;
    }
}

void NetInterface::handleInfoPacket(const Address &, U8, BitStream *) {}

// ---- tick -------------------------------------------------------------------

void NetInterface::processConnections()
{
    mCurrentTime = getRealMilliseconds();
    // Every datagram of the tick leaves at its end, in the order sent.
    Socket::SendHold hold(mSocket);
    mPuzzleManager.tick(mCurrentTime);
    processDelayedPackets();
    // Dirty objects hand their bits to every ghost record before the packets go.
    NetObject::collectDirtyObjects();
    sendPackets();
    if (mCurrentTime - mLastTimeoutCheckTime > TimeoutCheckPeriodMs)
    {
        checkPendingTimeouts();
        mLastTimeoutCheckTime = mCurrentTime;
        checkConnectionTimeouts();
    }
    stepFirstPuzzle();
}

void NetInterface::processDelayedPackets()
{
    while (mDelayList && S32(mDelayList->dueTime - mCurrentTime) < 0)
    {
        DelayedPacket *packet = mDelayList;
        mDelayList = packet->next;
        U32 byteCount = U32(packet->bytes.size());
        if (!packet->receivedPacket)
            mSocket.sendto(packet->remoteAddress, packet->bytes.data(), byteCount);
        else if (RefPtr<NetConnection> connection = packet->connection.getPointer())
        {
            BitStream stream(packet->bytes.data(), byteCount);
            connection->readRawPacket(&stream);
        }
        delete packet;
    }
}

void NetInterface::sendPackets()
{
    // A send can close connections (a local peer reads at once), so the list
    // may shrink under the walk.
    for (S32 i = 0; i < mConnectionList.size(); i++)
    {
        RefPtr<NetConnection> connection = mConnectionList[i];
        connection->checkPacketSend(false, mCurrentTime);
    }
}

void NetInterface::checkPendingTimeouts()
{
    for (S32 i = 0; i < mPendingConnections.size();)
    {
        RefPtr<NetConnection> connection = mPendingConnections[i];
        if (!checkPendingConnection(connection)) i++;
    }
}

bool NetInterface::checkPendingConnection(NetConnection *connection)
{
    U32 elapsed = mCurrentTime - connection->mConnectLastSendTime;
    switch (connection->getConnectionState())
    {
    case NetConnection::SendingChallengeRequest:
    case NetConnection::SentConnectRequest:
        if (elapsed <= ConnectRetryPeriodMs) return false;
        if (connection->mConnectSendCount > ConnectMaxSendCount) break;
        if (connection->getConnectionState() == NetConnection::SendingChallengeRequest)
            sendConnectChallengeRequest(connection);
        else if (connection->getConnectionParameters().isArranged)
            sendArrangedConnectRequest(connection);
        else
            sendConnectRequest(connection);
        return false;
    case NetConnection::PunchingThroughFirewalls:
        if (elapsed <= ConnectRetryPeriodMs) return false;
        if (connection->mConnectSendCount > ArrangedMaxPunchSendCount) break;
        sendPunchPackets(connection);
        return false;
    case NetConnection::ComputingPuzzleSolution:
        if (elapsed <= PuzzleSolveTimeoutMs) return false;
        break;
    default:
        return false;
    }
    timeOutPendingConnection(connection);
    return true;
}

void NetInterface::timeOutPendingConnection(NetConnection *connection)
{
    RefPtr<NetConnection> hold = connection;
    connection->setConnectionState(NetConnection::ConnectTimedOut);
    connection->onConnectAttemptTerminated(NetConnection::CodeTimeout, "Timeout");
    removePendingConnection(connection);
}

void NetInterface::checkConnectionTimeouts()
{
    for (S32 i = 0; i < mConnectionList.size();)
    {
        RefPtr<NetConnection> connection = mConnectionList[i];
        if (!connection->checkTimeout(mCurrentTime))
        {
            i++;
            continue;
        }
        connection->setConnectionState(NetConnection::TimedOut);
        connection->onConnectionClosed(NetConnection::CodeTimeout, "Timeout");
        removeConnection(connection);
    }
}

void NetInterface::stepFirstPuzzle()
{
    for (S32 i = 0; i < mPendingConnections.size(); i++)
    {
        if (mPendingConnections[i]->getConnectionState() != NetConnection::ComputingPuzzleSolution) continue;
        RefPtr<NetConnection> connection = mPendingConnections[i];
        stepPuzzleSolution(connection);
        return;
    }
}

// ---- starting and ending connections ----------------------------------------

void NetInterface::startConnection(NetConnection *connection)
{
    RefPtr<NetConnection> hold = connection;
    addPendingConnection(connection);
    connection->mConnectSendCount = 0;
    connection->setConnectionState(NetConnection::SendingChallengeRequest);
    sendConnectChallengeRequest(connection);
}

void NetInterface::disconnect(NetConnection *connection, NetConnection::ReasonCode reason,
                              const char *reasonText)
{
    // No reference is taken: the connection may be one nothing holds yet,
    // and it is not touched after it leaves its list.
    NetConnection::ConnectionState state = connection->getConnectionState();
    if (state <= NetConnection::SentConnectRequest)
    {
        connection->onConnectAttemptTerminated(reason, reasonText);
        removePendingConnection(connection);
        return;
    }
    if (state != NetConnection::Connected) return;

    connection->setConnectionState(NetConnection::Disconnected);
    connection->onConnectionClosed(reason, reasonText);
    if (RefPtr<NetConnection> peer = connection->mLocalPeer.getPointer())
    {
        // Only this side is unlinked here: the peer still sees a local link,
        // so its own disconnect sends no packet; it then unlinks itself and
        // finds this side already Disconnected.
        connection->mLocalPeer = nullptr;
        peer->disconnect(reason, reasonText);
    }
    else
        sendDisconnectPacket(connection, reason, reasonText);
    removeConnection(connection);
}

void NetInterface::disconnectOnError(NetConnection *connection, const char *errorText)
{
    disconnect(connection, NetConnection::CodeError, errorText);
}

// ---- pending list -------------------------------------------------------------

NetConnection *NetInterface::findPendingConnection(const Address &address) const
{
    for (const RefPtr<NetConnection> &connection : mPendingConnections)
        if (connection->getRemoteAddress() == address) return connection;
    return nullptr;
}

void NetInterface::addPendingConnection(NetConnection *connection)
{
    RefPtr<NetConnection> hold = connection;
    // An arranged attempt has no address until the peer's packets give it
    // one: it replaces nothing, or two attempts at once would drop each other.
    if (!connection->getConnectionParameters().isArranged)
    {
        dropPendingConnectionTo(connection->getRemoteAddress());
        if (NetConnection *old = findConnection(connection->getRemoteAddress()))
            disconnect(old, NetConnection::CodeSelfDisconnect, "Reconnecting");
    }
    mPendingConnections.push_back(hold);
}

void NetInterface::removePendingConnection(NetConnection *connection)
{
    for (S32 i = 0; i < mPendingConnections.size(); i++)
    {
        if (mPendingConnections[i] != connection) continue;
        mPendingConnections.erase(i);
        return;
    }
}

void NetInterface::dropPendingConnectionTo(const Address &address)
{
    for (S32 i = 0; i < mPendingConnections.size(); i++)
    {
        if (mPendingConnections[i]->getRemoteAddress() != address) continue;
        mPendingConnections.erase(i);
        return;
    }
}

// ---- established list and hash table -------------------------------------------

S32 NetInterface::homeSlot(const Address &address) const
{
    return S32(address.hash() % U32(mConnectionHashTable.size()));
}

NetConnection *NetInterface::findConnection(const Address &address) const
{
    S32 slotCount = mConnectionHashTable.size();
    if (slotCount == 0) return nullptr;
    for (S32 slot = homeSlot(address); mConnectionHashTable[slot]; slot = (slot + 1) % slotCount)
        if (mConnectionHashTable[slot]->getRemoteAddress() == address) return mConnectionHashTable[slot];
    return nullptr;
}

void NetInterface::placeInHashTable(NetConnection *connection)
{
    S32 slotCount = mConnectionHashTable.size();
    S32 slot = homeSlot(connection->getRemoteAddress());
    while (mConnectionHashTable[slot])
        slot = (slot + 1) % slotCount;
    mConnectionHashTable[slot] = connection;
}

void NetInterface::rebuildHashTable(S32 slotCount)
{
    mConnectionHashTable.clear();
    mConnectionHashTable.resize(slotCount);
    for (const RefPtr<NetConnection> &connection : mConnectionList)
        placeInHashTable(connection);
}

void NetInterface::addConnection(NetConnection *connection)
{
    mConnectionList.push_back(connection);
    S32 count = mConnectionList.size();
    // Kept at most half full, so probe runs stay short and always end.
    if (count > mConnectionHashTable.size() / 2)
        rebuildHashTable(4 * count - 1);
    else
        placeInHashTable(connection);
}

void NetInterface::removeConnection(NetConnection *connection)
{
    S32 listIndex = 0;
    while (listIndex < mConnectionList.size() && mConnectionList[listIndex] != connection)
        listIndex++;
    if (listIndex == mConnectionList.size()) return;

    // Probing the whole table (not only up to an empty slot) still finds a
    // connection whose address changed after it was placed.
    S32 slotCount = mConnectionHashTable.size();
    S32 slot = homeSlot(connection->getRemoteAddress());
    for (S32 probes = 0; probes < slotCount && mConnectionHashTable[slot] != connection; probes++)
        slot = (slot + 1) % slotCount;
    if (mConnectionHashTable[slot] == connection)
    {
        mConnectionHashTable[slot] = nullptr;
        for (S32 next = (slot + 1) % slotCount; mConnectionHashTable[next]; next = (next + 1) % slotCount)
        {
            NetConnection *moved = mConnectionHashTable[next];
            mConnectionHashTable[next] = nullptr;
            placeInHashTable(moved);
        }
    }

    // The last reference may go here.
    RefPtr<NetConnection> hold = connection;
    mConnectionList[listIndex] = mConnectionList.last();
    mConnectionList.pop_back();
}

// ---- delay list -------------------------------------------------------------------

void NetInterface::queueDelayedPacket(const Address *address, NetConnection *connection,
                                      const BitStream *stream, U32 delayMs)
{
    queueDelayedBytes(address, connection, stream->getBuffer(), stream->getBytePosition(), delayMs);
}

void NetInterface::queueDelayedBytes(const Address *address, NetConnection *connection, const U8 *bytes,
                                     U32 byteCount, U32 delayMs)
{
    DelayedPacket *packet = new DelayedPacket;
    if (address) packet->remoteAddress = *address;
    packet->connection = connection;
    packet->receivedPacket = address == nullptr;
    packet->dueTime = mCurrentTime + delayMs;
    packet->bytes.assign(bytes, bytes + byteCount);

    // After every entry due no later, so equal due times keep their order.
    DelayedPacket **link = &mDelayList;
    while (*link && S32((*link)->dueTime - packet->dueTime) <= 0)
        link = &(*link)->next;
    packet->next = *link;
    *link = packet;
}

U32 NetInterface::computeIdentityToken(const Address &address, const Nonce &nonce) const
{
    return ::TNL::computeIdentityToken(address, nonce, mIdentitySalt);
}

} // namespace TNL
