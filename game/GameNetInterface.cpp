#include "game/GameNetInterface.h"

#include "game/Game.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

GameNetInterface::GameNetInterface(const TNL::Address &bindAddress, Game *game)
    : TNL::NetInterface(bindAddress), mGame(game)
{
}

GameNetInterface::~GameNetInterface() = default;

void GameNetInterface::processPacket(const TNL::Address &address, TNL::BitStream *stream)
{
    if (!mGame->isServer() && stream->getBufferSize() > 0)
    {
        const TNL::U8 packetType = stream->getBuffer()[0];
        if (packetType == TNL::ConnectChallengeRequest || packetType == TNL::ConnectRequest) return;
    }
    TNL::NetInterface::processPacket(address, stream);
}

} // namespace Vyn
