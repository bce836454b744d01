// The game's network interface: the socket and connections of one Game.
// A game that is not a server ignores connect attempts made to it.
#pragma once

#include "tnl/tnlNetInterface.h"

namespace Vyn
{

class Game;

class GameNetInterface : public TNL::NetInterface
{
  public:
    // Binds the socket to the address (see NetInterface::isValid); the game
    // owns this interface and outlives it.
    GameNetInterface(const TNL::Address &bindAddress, Game *game);
    ~GameNetInterface() override;

    // Drops challenge and connect requests when the game is not a server;
    // everything else goes to the network library unchanged.
    void processPacket(const TNL::Address &address, TNL::BitStream *stream) override;

    Game *getGame() const { return mGame; }

  private:
    Game *mGame;
};

} // namespace Vyn
