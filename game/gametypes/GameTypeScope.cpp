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
    const size_t memberCount = shared.members.size();
    size_t own = memberCount;
    for (size_t k = 0; k < memberCount; k++)
        if (shared.members[k].player == player) own = k;
    markTeamObjectsInScope(connection, shared, 0, own, shared.before.data() + own * shared.words);
    if (own == memberCount) return;
    Ship *ownShip = player->getShip<Ship>();
    database->findObjects(
        isAnyType, gScopeObjects,
        boxAround(ownShip->getActualPos(), mGame->getScopeRange(ownShip->hasModule(ModuleSensor))));
    markFoundInScope(connection);
    markTeamObjectsInScope(connection, shared, own + 1, memberCount, shared.after.data() + own * shared.words);
}

void GameType::markTeamObjectsInScope(TNL::GhostConnection *connection, const TeamScope &scope, size_t first,
                                      size_t last, const TNL::U64 *bits) const
{
    const S32 begin = first > 0 ? scope.ends[first - 1] : 0;
    const S32 end = last > first ? scope.ends[last - 1] : begin;
    if (begin == end) return;
    // Every player of the team has records of nearly all of them after its
    // first pass: then the whole set is a few words.
    const S32 shipBegin = first > 0 ? scope.shipEnds[first - 1] : 0;
    const S32 shipEnd = last > first ? scope.shipEnds[last - 1] : shipBegin;
    bool byBits = scope.hasBits;
    for (S32 i = shipBegin; byBits && i < shipEnd; i++)
        for (S32 k = 0; byBits && k < scope.ships[i]->getMountedItemCount(); k++)
            byBits = connection->marksByBit(scope.ships[i]->getMountedItem(k));
    if (byBits && connection->markRecordedInScope(bits, scope.words))
    {
        for (S32 i = shipBegin; i < shipEnd; i++)
            for (S32 k = 0; k < scope.ships[i]->getMountedItemCount(); k++)
                connection->markInScope(scope.ships[i]->getMountedItem(k));
        return;
    }
    markInScope(connection, scope.objects.address() + begin, end - begin);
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
    buildTeamScopeBits(scope);
    return scope;
}

void GameType::buildTeamScopeBits(TeamScope &scope)
{
    static std::vector<U32> ids;
    ids.clear();
    scope.ships.clear();
    scope.shipEnds.clear();
    scope.hasBits = true;
    U32 largestId = 0;
    S32 index = 0;
    for (S32 end : scope.ends)
    {
        for (; index < end; index++)
        {
            VtObject *object = static_cast<VtObject *>(scope.objects[index]); // game objects only
            U32 id = 0;
            // Objects every connection ignores stay out of the sets (an
            // object's net flags are set when it is made).
            if (object->isGhostable())
            {
                scope.hasBits = scope.hasBits && !object->isLocalConnectionsOnly();
                id = TNL::GhostConnection::scopeIdOf(object);
                largestId = std::max(largestId, id);
            }
            ids.push_back(id);
            if (isShipType(object->getObjectTypeNumber()))
                if (Ship *ship = dynamic_cast<Ship *>(object)) scope.ships.push_back(ship);
        }
        scope.shipEnds.push_back(S32(scope.ships.size()));
    }

    const size_t members = scope.ends.size(), words = largestId / 64 + 1;
    scope.words = words;
    // Each member's own objects first, in own[k]; then before[k + 1] is
    // before[k] with own[k], and after[k] is after[k + 1] with own[k + 1].
    static std::vector<TNL::U64> own;
    own.assign(members * words, 0);
    index = 0;
    for (size_t k = 0; k < members; k++)
        for (; index < scope.ends[k]; index++)
            if (const U32 id = ids[size_t(index)]) own[k * words + id / 64] |= TNL::U64(1) << (id % 64);
    scope.before.assign((members + 1) * words, 0);
    scope.after.assign((members + 1) * words, 0);
    for (size_t k = 0; k < members; k++)
        for (size_t w = 0; w < words; w++)
            scope.before[(k + 1) * words + w] = scope.before[k * words + w] | own[k * words + w];
    for (size_t k = members; k-- > 1;)
        for (size_t w = 0; w < words; w++)
            scope.after[(k - 1) * words + w] = scope.after[k * words + w] | own[k * words + w];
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
