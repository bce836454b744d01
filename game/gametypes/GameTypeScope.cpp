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

#include <algorithm>
#include <vector>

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

    // The commander's map: the surroundings of every ship of the team, the
    // player's own ship showing every kind and the others the kinds team
    // mates show. Those are the same for every player of the team, so they
    // come from the team's list: the player's own box goes in at its place,
    // and what it finds again further on is only marked again.
    const TeamScope &shared = teamScope(player->getTeamIndex());
    S32 ownBegin = shared.objects.size(), ownEnd = ownBegin;
    Ship *ownShip = nullptr;
    for (size_t k = 0; k < shared.members.size(); k++)
        if (shared.members[k].player == player)
        {
            ownBegin = k > 0 ? shared.ends[k - 1] : 0;
            ownEnd = shared.ends[k];
            ownShip = player->getShip<Ship>();
        }
    markInScope(connection, shared.objects.address(), ownBegin);
    if (ownShip)
    {
        database->findObjects(isAnyType, gScopeObjects,
                              boxAround(ownShip->getActualPos(),
                                        mGame->getScopeRange(ownShip->hasModule(ModuleSensor))));
        markFoundInScope(connection);
    }
    markInScope(connection, shared.objects.address() + ownEnd, shared.objects.size() - ownEnd);
}

const GameType::TeamScope &GameType::teamScope(S32 team)
{
    const size_t slot = size_t(std::max(team + 1, 0)); // players without a team have one too
    if (slot >= mTeamScopes.size()) mTeamScopes.resize(slot + 1);
    TeamScope &scope = mTeamScopes[slot];

    static std::vector<TeamScopeMember> members;
    members.clear();
    for (const RefPtr<ClientInfo> &member : mGame->getClientInfos())
        if (Ship *ship = member->getTeamIndex() == team ? member->getShip<Ship>() : nullptr)
            members.push_back({member.getPointer(), ship, ship->hasModule(ModuleSensor)});
    GridDatabase *database = mGame->getGameObjDatabase();
    if (scope.valid && scope.team == team && scope.databaseId == database->getDatabaseId() &&
        scope.databaseChange == database->getChangeCount() && scope.members == members)
        return scope;

    scope.valid = true;
    scope.team = team;
    scope.databaseId = database->getDatabaseId();
    scope.databaseChange = database->getChangeCount();
    scope.members = members;
    scope.ends.clear();
    scope.objects.clear();
    bool continuing = false;
    for (const TeamScopeMember &member : members)
    {
        const Ship *ship = static_cast<const Ship *>(member.ship);
        database->findObjects(member.sensor ? isTeammateSensorScopeType : isTeammateScopeType, scope.objects,
                              boxAround(ship->getActualPos(), mGame->getScopeRange(member.sensor)), continuing);
        continuing = true;
        scope.ends.push_back(scope.objects.size());
    }
    return scope;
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
    markInScope(connection, gScopeObjects.address(), gScopeObjects.size());
}

void GameType::markInScope(TNL::GhostConnection *connection, DatabaseObject *const *objects, S32 count) const
{
    // Hundreds of objects on the commander's map, mostly out of cache: each
    // is asked for a few steps ahead.
    constexpr S32 ObjectsAhead = 8;
    for (S32 i = 0; i < count; i++)
    {
        if (i + ObjectsAhead < count) __builtin_prefetch(static_cast<VtObject *>(objects[i + ObjectsAhead]));
        VtObject *object = static_cast<VtObject *>(objects[i]); // the game holds only game objects
        connection->markInScope(object);
        if (!isShipType(object->getObjectTypeNumber())) continue;
        // What a ship carries comes with it.
        if (Ship *ship = dynamic_cast<Ship *>(object))
            for (S32 k = 0; k < ship->getMountedItemCount(); k++)
                connection->markInScope(ship->getMountedItem(k));
    }
}

} // namespace Vyn
