// The game's network interface: the socket and connections of one Game, and
// the connectionless info packets by which clients find and describe
// servers. A game that is not a server ignores connect attempts made to it.
//
// Info packets (8-bit type, then the fields; each answered to the sender):
//   8  ping            client nonce (64) | protocol version (32)
//   9  ping response   client nonce (64) | token (32)
//   10 query           client nonce (64) | token from the ping response (32)
//   11 query response  client nonce (64) | host name, host description
//                      (string-table entries) | players, maximum players,
//                      robots (32 each) | dedicated, test server, password
//                      required (flags)
// A server answers pings of its protocol version and queries that bring back
// the token it gave for that nonce and address; the token mixes in a secret
// drawn when the interface starts, so only a sender that received the ping
// response at its address can make the server answer a query there.
//
// One host holds at most MaxConnectionsPerHost connections of a server.
// Loopback hosts are exempt from that and from the network library's other
// per-host limits, unless the environment variable VANTREL_LIMIT_LOOPBACK is
// "1" when the interface is made (for tests, whose peers are all loopback).
#pragma once

#include "game/PasswordDelays.h"
#include "tnl/tnlIdentityToken.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlNonce.h"

namespace Vyn
{

class Game;

enum GameInfoPacketType : TNL::U8
{
    PingRequest = TNL::FirstValidInfoPacketId, // 8
    PingResponse = 9,
    QueryRequest = 10,
    QueryResponse = 11,
};

// The client/server protocol number; only servers with the same one answer.
constexpr TNL::U32 GameProtocolVersion = 37;
constexpr TNL::U32 ProtocolVersionBitCount = 32;
constexpr TNL::U32 InfoTokenBitCount = 32;
constexpr TNL::U32 InfoCountBitCount = 32;
// Connections one host may hold on a server, so that one address cannot
// take every player slot.
constexpr TNL::U32 MaxConnectionsPerHost = 4;
inline constexpr const char *LimitLoopbackVariable = "VANTREL_LIMIT_LOOPBACK";

class GameNetInterface : public TNL::NetInterface
{
  public:
    // Binds the socket to the address (see NetInterface::isValid); the game
    // owns this interface and outlives it. Draws the info-token secret.
    GameNetInterface(const TNL::Address &bindAddress, Game *game);
    ~GameNetInterface() override;

    // Drops challenge and connect requests when the game is not a server;
    // everything else goes to the network library unchanged.
    void processPacket(const TNL::Address &address, TNL::BitStream *stream) override;
    // The ping and query packets; packets meant for the other side are
    // ignored, other types go to the network library.
    void handleInfoPacket(const TNL::Address &address, TNL::U8 packetType, TNL::BitStream *stream) override;

    void sendPing(const TNL::Address &address, const TNL::Nonce &clientNonce);
    void sendQuery(const TNL::Address &address, const TNL::Nonce &clientNonce, TNL::U32 token);

    // The token this server hands out for a nonce pinged from an address.
    TNL::U32 computeInfoToken(const TNL::Address &address, const TNL::Nonce &clientNonce) const;

    Game *getGame() const { return mGame; }

    // Wrong passwords by host: the server password of a connect request,
    // and the role passwords players submit, each counted on its own.
    PasswordDelays &getServerPasswordDelays() { return mServerPasswordDelays; }
    PasswordDelays &getRolePasswordDelays() { return mRolePasswordDelays; }

  private:
    void handlePing(const TNL::Address &address, TNL::BitStream *stream);
    void handleQuery(const TNL::Address &address, TNL::BitStream *stream);
    void handlePingResponse(const TNL::Address &address, TNL::BitStream *stream);
    void handleQueryResponse(const TNL::Address &address, TNL::BitStream *stream);

    Game *mGame;
    TNL::U8 mInfoTokenSecret[TNL::IdentitySaltSize] = {};
    PasswordDelays mServerPasswordDelays;
    PasswordDelays mRolePasswordDelays;
};

} // namespace Vyn
