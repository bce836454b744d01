/*
 * Exchanges the packets by which clients find and query servers, over the same socket as the
 * game's connections. A client's sendPing brings back a token, which handlePingResponse gives to
 * the client hooks; sendQuery must return it with the same nonce from the same address. The server
 * keeps no list of pings, as computeInfoToken can work out the token again from its secret. Each
 * packet is written in one method and read in another, so field order and bit widths must be
 * changed on both sides together.
 */
#include "game/GameNetInterface.h"

#include "config/GameSettings.h"
#include "game/ClientGameHooks.h"
#include "game/Game.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlRandom.h"

#include <cstdlib>
#include <cstring>

namespace Vyn
{

using TNL::U32;
using TNL::U8;

GameNetInterface::GameNetInterface(const TNL::Address &bindAddress, Game *game)
    : TNL::NetInterface(bindAddress), mGame(game)
{
    // Drawn before the interface handles any packet and not changed here afterwards. A new secret
    // would make the tokens already given out fail in handleQuery.
    TNL::Random::read(mInfoTokenSecret, sizeof(mInfoTokenSecret));
    setConnectionsPerHostLimit(MaxConnectionsPerHost);
    const char *limitLoopback = std::getenv(LimitLoopbackVariable);
    // An unset variable gives null, which is tested before the comparison. Only the exact text "1"
    // turns the limits on; "true" or "01" does not.
    setLimitsLoopback(limitLoopback && std::strcmp(limitLoopback, "1") == 0);
}

GameNetInterface::~GameNetInterface() = default;

void GameNetInterface::processPacket(const TNL::Address &address, TNL::BitStream *stream)
{
    // The size test must come before the first byte is read. An empty packet is not judged here
    // but left to the network library.
    if (!mGame->isServer() && stream->getBufferSize() > 0)
    {
        // Looks into the buffer without moving the read position, so the network library still
        // reads the packet from its start.
        const U8 packetType = stream->getBuffer()[0];
        if (packetType == TNL::ConnectChallengeRequest || packetType == TNL::ConnectRequest) return;
    }
    TNL::NetInterface::processPacket(address, stream);
}

U32 GameNetInterface::computeInfoToken(const TNL::Address &address, const TNL::Nonce &clientNonce) const
{
    // The result depends only on the address, the nonce and the secret, so handlePing and
    // handleQuery get the same value without anything being stored between them.
    return TNL::computeIdentityToken(address, clientNonce, mInfoTokenSecret);
}

void GameNetInterface::handleInfoPacket(const TNL::Address &address, U8 packetType, TNL::BitStream *stream)
{
    // Requests are served only by a server and responses only by a client. A packet for the other
    // side is dropped here and does not fall through to the network library.
    const bool server = mGame->isServer();
    switch (packetType)
    {
    case PingRequest:
        if (server) handlePing(address, stream);
        break;
    case PingResponse:
        if (!server) handlePingResponse(address, stream);
        break;
    case QueryRequest:
        if (server) handleQuery(address, stream);
        break;
    case QueryResponse:
        if (!server) handleQueryResponse(address, stream);
        break;
    default:
        TNL::NetInterface::handleInfoPacket(address, packetType, stream);
    }
}

void GameNetInterface::sendPing(const TNL::Address &address, const TNL::Nonce &clientNonce)
{
    TNL::PacketStream packet;
    packet.writeInt(PingRequest, TNL::InfoPacketTypeBitCount);
    clientNonce.write(&packet);
    packet.writeInt(GameProtocolVersion, ProtocolVersionBitCount);
    packet.sendTo(getSocket(), address);
}

void GameNetInterface::sendQuery(const TNL::Address &address, const TNL::Nonce &clientNonce, U32 token)
{
    TNL::PacketStream packet;
    packet.writeInt(QueryRequest, TNL::InfoPacketTypeBitCount);
    clientNonce.write(&packet);
    packet.writeInt(token, InfoTokenBitCount);
    packet.sendTo(getSocket(), address);
}

void GameNetInterface::handlePing(const TNL::Address &address, TNL::BitStream *stream)
{
    TNL::Nonce clientNonce;
    clientNonce.read(stream);
    const U32 version = stream->readInt(ProtocolVersionBitCount);
    // One validity test after the reads covers them all, since reading past the end marks the
    // stream invalid. A short packet or another protocol version gets no answer at all, not even
    // an error.
    if (!stream->isValid() || version != GameProtocolVersion) return;

    TNL::PacketStream packet;
    packet.writeInt(PingResponse, TNL::InfoPacketTypeBitCount);
    // The nonce goes back unchanged, so the client can tell which of its pings this answers.
    clientNonce.write(&packet);
    packet.writeInt(computeInfoToken(address, clientNonce), InfoTokenBitCount);
    packet.sendTo(getSocket(), address);
}

void GameNetInterface::handleQuery(const TNL::Address &address, TNL::BitStream *stream)
{
    TNL::Nonce clientNonce;
    clientNonce.read(stream);
    const U32 token = stream->readInt(InfoTokenBitCount);
    // A token made for another address or another nonce does not match, and the query is dropped
    // before any server details are gathered.
    if (!stream->isValid() || token != computeInfoToken(address, clientNonce)) return;

    const GameSettings *settings = mGame->getSettings();
    TNL::PacketStream packet;
    packet.writeInt(QueryResponse, TNL::InfoPacketTypeBitCount);
    clientNonce.write(&packet);
    packet.writeStringTableEntry(TNL::StringTableEntry(settings->getHostName().c_str()));
    packet.writeStringTableEntry(TNL::StringTableEntry(settings->getHostDescr().c_str()));
    packet.writeInt(U32(mGame->getPlayerCount()), InfoCountBitCount);
    packet.writeInt(mGame->getMaxPlayers(), InfoCountBitCount);
    packet.writeInt(U32(mGame->getRobotCount()), InfoCountBitCount);
    packet.writeFlag(mGame->isDedicated());
    packet.writeFlag(mGame->reportsTestServer());
    // Tells only whether a password is set, not the password itself.
    packet.writeFlag(!settings->getServerPassword().empty());
    packet.sendTo(getSocket(), address);
}

void GameNetInterface::handlePingResponse(const TNL::Address &address, TNL::BitStream *stream)
{
    TNL::Nonce clientNonce;
    clientNonce.read(stream);
    const U32 token = stream->readInt(InfoTokenBitCount);
    ClientGameHooks *client = mGame->getClientHooks();
    // The nonce is not compared with any ping here; that is left to the client hooks, which get it
    // along with the address and token. A game without hooks ignores the response.
    if (stream->isValid() && client) client->gotPingResponse(address, clientNonce, token);
}

void GameNetInterface::handleQueryResponse(const TNL::Address &address, TNL::BitStream *stream)
{
    TNL::Nonce clientNonce;
    clientNonce.read(stream);
    const TNL::StringTableEntry name = stream->readStringTableEntry();
    const TNL::StringTableEntry description = stream->readStringTableEntry();
    const U32 playerCount = stream->readInt(InfoCountBitCount);
    const U32 maxPlayers = stream->readInt(InfoCountBitCount);
    const U32 botCount = stream->readInt(InfoCountBitCount);
    const bool dedicated = stream->readFlag();
    const bool test = stream->readFlag();
    const bool passwordRequired = stream->readFlag();
    ClientGameHooks *client = mGame->getClientHooks();
    // Nothing read above is used until this test has passed, so a cut-off response does not reach
    // the client in part.
    if (!stream->isValid() || !client) return;

    client->gotQueryResponse(address, clientNonce, name.getString(), description.getString(), playerCount,
                             maxPlayers, botCount, dedicated, test, passwordRequired);
}

} // namespace Vyn
