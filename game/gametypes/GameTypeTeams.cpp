// Players changing teams: at their own request (held back for a while after
// each change, or put to a vote), on an admin's order, and the clients'
// side of it.
#include "game/gametypes/GameType.h"

#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/ScriptEvents.h"
#include "game/objects/ObjType.h"
#include "game/ship/Burst.h"
#include "game/ship/Ship.h"

namespace Vyn
{

namespace
{
bool isOwnedShotType(U8 type)
{
    return type == TypeNumber::Burst || type == TypeNumber::Mine || type == TypeNumber::SpyBug;
}

// The player's grenades, mines and spy bugs stay in the game, owned by nobody.
void disownShots(Game *game, TNL::Object *owner)
{
    for (DatabaseObject *object : *game->getGameObjDatabase()->getObjectList())
    {
        VtObject *shot = static_cast<VtObject *>(object); // the game holds only game objects
        if (isOwnedShotType(shot->getObjectTypeNumber()) && shot->getOwner<TNL::Object>() == owner)
            shot->setOwner(nullptr);
    }
}
} // namespace

void GameType::sendCanSwitchTeams(GameConnection *connection, bool allowed)
{
    TNL::NetObject::setRpcTargetConnection(connection);
    s2cCanSwitchTeams(allowed);
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

void GameType::moveClientToTeam(ClientInfo *client, S32 team)
{
    const S32 teamCount = mGame->getTeamCount();
    if (teamCount < 2 || team >= teamCount || team == client->getTeamIndex()) return;
    // Before the move, so that handlers still see the old team.
    mGame->raiseScriptEvent([client](ScriptEventSink &sink)
                            { sink.firePlayerEvent(PlayerTeamChangedEvent, client); });

    if (Ship *ship = client->getShip<Ship>())
    {
        disownShots(mGame, ship->getOwner<TNL::Object>());
        if (client->isRobot())
            ship->markChangeTeamDirty();
        else
            client->getRespawnTimer().clear();
        ship->explode();
    }

    // A record without a team (-3) counts as before the first team.
    if (team < 0) team = client->getTeamIndex() < 0 ? 0 : (client->getTeamIndex() + 1) % teamCount;
    client->setTeamIndex(team);
    s2cClientJoinedTeam(client->getName(), U32(team), !mGameOver);
    spawnShipForClient(client);
    if (GameConnection *connection = client->isRobot() ? nullptr : client->getConnection())
        connection->addSwitchedTeam();
}

void GameType::changeTeamsRequested(ClientInfo *client, GameConnection *connection, S32 team)
{
    if (mGameOver) return;
    const bool admin = client->isAdmin();
    if (!admin && connection->getTeamChangeTimer().getCurrent() > 0)
    {
        sendCanSwitchTeams(connection, false);
        return;
    }

    const bool manyHumans = mGame->getPlayerCount() > 1;
    const bool changerWithPassword =
        client->isLevelChanger() && !mGame->getSettings()->getLevelChangePassword().empty();
    if (!changerWithPassword && manyHumans && mGame->voteStart(client, Game::VoteChangeTeam, team)) return;

    connection->resetIdleTime();
    moveClientToTeam(client, team);
    if (!admin && manyHumans)
    {
        sendCanSwitchTeams(connection, false);
        connection->getTeamChangeTimer().reset(TeamSwitchDelayMs, TeamSwitchDelayMs);
    }
}

void GameType::triggerTeamChange(ClientInfo *admin, const StringTableEntry &name, S32 team)
{
    if (!admin->isAdmin()) return;
    ClientInfo *client = mGame->findClientInfo(name);
    if (!client) return;
    moveClientToTeam(client, team);
    if (GameConnection *connection = client->isRobot() ? nullptr : client->getConnection())
    {
        static const StringTableEntry shuffled("An admin has shuffled you to a different team");
        connection->s2cDisplayMessage(MessageColorRed, NoSound, shuffled);
    }
}

// ---- Clients ----

void GameType::setRemoteClientTeam(const StringTableEntry &name, S32 team, bool showMessage)
{
    ClientInfo *record = mGame->findClientInfo(name);
    if (!record) return;
    record->setTeamIndex(team);
    ClientGameHooks *hooks = clientHooks();
    const bool local = hooks && record == hooks->getLocalRemoteClientInfo();
    if (showMessage && hooks)
    {
        const StringTableEntry teamName = mGame->getTeamName(team);
        if (local)
            hooks->displayMessage(PlayerListColor, "You have joined team %s.", teamName.getString());
        else
            hooks->displayMessage(PlayerListColor, "%s joined team %s.", name.getString(), teamName.getString());
    }
    if (!local) return;
    // Shots the player laid before are no longer shown as the player's own.
    for (DatabaseObject *object : *mGame->getGameObjDatabase()->getObjectList())
        if (isOwnedShotType(object->getObjectTypeNumber()))
            if (Burst *shot = dynamic_cast<Burst *>(static_cast<VtObject *>(object)))
                shot->clearOwnedByLocalPlayer();
}

} // namespace Vyn
