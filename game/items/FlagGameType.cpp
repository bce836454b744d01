/*
 * Makes flags visible to players: the server registers each added flag as an item of interest, and
 * the scope query marks flags after the base query.
 */
#include "game/items/FlagGameType.h"

#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/items/FlagRules.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"

namespace Vyn
{

void FlagGameType::addFlag(VtObject *flag)
{
    GameType::addFlag(flag);
    if (!isGhost()) addItemOfInterest(flag);
}

void FlagGameType::performScopeQuery(VtObject *controlObject, ClientInfo *player)
{
    GameType::performScopeQuery(controlObject, player);
    // A player without a connection is skipped.
    if (GameConnection *connection = player->getConnection()) markFlagsInScope(mGame, connection, controlObject);
}

} // namespace Vyn
