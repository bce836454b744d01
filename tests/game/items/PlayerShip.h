// A player record of the team with its ship in the game, as a spawn makes
// them, for the rules tests of the game types.
#pragma once

#include "game/ClientInfo.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"

namespace Vyn
{

inline Ship *addPlayerShip(TestGame &game, const char *name, S32 team, const Point &pos = Point(0, 0))
{
    ClientInfo *player = game.addPlayer(name);
    player->setTeamIndex(team);
    Ship *ship = new Ship(player, team, pos, false);
    ship->setOwner(player);
    ship->addToGame(&game, game.getGameObjDatabase());
    player->setShip(ship);
    return ship;
}

} // namespace Vyn
