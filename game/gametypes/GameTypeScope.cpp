// What each client may see: the game type is the scope object of every
// client connection.
#include "game/gametypes/GameType.h"

#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "game/ship/SpyBug.h"

namespace Vyn
{

namespace
{
// One result list for every box of every scope pass; a pass ends before
// the next one starts.
Vector<DatabaseObject *> gScopeObjects;

Rect boxAround(const Point &pos, const VisArea &area)
{
    const Point halfSize(area.halfWidth, area.halfHeight);
    return Rect(pos - halfSize, pos + halfSize);
}

bool isCarriedFlag(TNL::Object *object)
{
    auto *item = static_cast<VtObject *>(object); // the list holds game objects only
    return item->getObjectTypeNumber() == TypeNumber::Flag && static_cast<MountableItem *>(item)->isMounted();
}

// Whether the player may use the spy bug's sight.
bool spyBugServes(DatabaseObject *spyBug, const ClientInfo *player, bool teamGame)
{
    // The database's spy-bug list holds only spy bugs.
    return static_cast<SpyBug *>(static_cast<VtObject *>(spyBug))->isVisibleToPlayer(player, teamGame);
}
} // namespace

void GameType::scopeQuery(TNL::GhostConnection *connection)
{
    connection->markInScope(this);
    GameConnection *gameConnection = static_cast<GameConnection *>(connection); // a client's connection
    if (!gameConnection->isReadyForGhosts() || !mGame) return;

    for (TNL::Object *object : mGame->getScopeAlwaysList())
        if (object && !isCarriedFlag(object)) connection->markInScope(static_cast<VtObject *>(object));

    ClientInfo *player = gameConnection->getClientInfo();
    if (VtObject *controlObject = gameConnection->getControlObject())
    {
        if (player) performScopeQuery(controlObject, player);
        connection->markInScope(controlObject);
    }
    if (player) scopeSpyBugs(connection, player);
}

void GameType::performScopeQuery(VtObject *controlObject, ClientInfo *player)
{
    GameConnection *connection = player->getConnection();
    GridDatabase *database = mGame->getGameObjDatabase();
    gScopeObjects.clear();

    if (!isTeamGame() || !connection->isCommanderMapActive())
    {
        ShipFace *ship = getShipFace(controlObject);
        const bool sensor = ship && ship->hasModule(ModuleSensor);
        database->findObjects(isAnyType, gScopeObjects,
                              boxAround(controlObject->getPos(), mGame->getScopeRange(sensor)));
        markFoundInScope(connection);
        return;
    }

    // The commander's map: the surroundings of every ship of the team.
    bool continuing = false;
    const S32 team = player->getTeamIndex();
    for (const RefPtr<ClientInfo> &member : mGame->getClientInfos())
    {
        Ship *ship = member->getTeamIndex() == team ? member->getShip<Ship>() : nullptr;
        if (!ship) continue;
        const bool sensor = ship->hasModule(ModuleSensor);
        const GridDatabase::TestFunc kinds = member.getPointer() == player ? isAnyType
                                             : sensor                      ? isTeammateSensorScopeType
                                                                           : isTeammateScopeType;
        database->findObjects(kinds, gScopeObjects,
                              boxAround(ship->getActualPos(), mGame->getScopeRange(sensor)), continuing);
        continuing = true;
    }
    markFoundInScope(connection);
}

void GameType::scopeSpyBugs(TNL::GhostConnection *connection, ClientInfo *player) const
{
    const Vector<DatabaseObject *> *spyBugs =
        mGame->getGameObjDatabase()->getObjectListForType(TypeNumber::SpyBug);
    if (!spyBugs) return;
    const bool teamGame = isTeamGame();
    for (S32 i = spyBugs->size() - 1; i >= 0; i--)
    {
        DatabaseObject *spyBug = (*spyBugs)[i];
        if (!spyBugServes(spyBug, player, teamGame)) continue;
        gScopeObjects.clear();
        const Point pos = static_cast<VtObject *>(spyBug)->getPos();
        mGame->getGameObjDatabase()->findObjects(
            isAnyType, gScopeObjects, boxAround(pos, VisArea{SpyBugScopeHalfSize, SpyBugScopeHalfSize}));
        markFoundInScope(connection);
    }
}

void GameType::markFoundInScope(TNL::GhostConnection *connection) const
{
    for (DatabaseObject *found : gScopeObjects)
    {
        VtObject *object = static_cast<VtObject *>(found); // the game holds only game objects
        connection->markInScope(object);
        if (!isShipType(object->getObjectTypeNumber())) continue;
        // What a ship carries comes with it.
        if (Ship *ship = dynamic_cast<Ship *>(object))
            for (S32 i = 0; i < ship->getMountedItemCount(); i++)
                connection->markInScope(ship->getMountedItem(i));
    }
}

} // namespace Vyn
