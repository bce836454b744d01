// Players joining and leaving, the clients' mirror records of them, and the
// initial sync that brings a joining client up to date before any level
// object reaches it.
#include "game/gametypes/GameType.h"

#include "core/GridDatabase.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/Team.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

namespace
{
// Tied to the U16 that getFlagPossessionBits returns: a seventeenth team's bit would be lost in
// the cast, so raising this means widening that type as well.
constexpr S32 MaxFlagPossessionTeams = 16; // bits of the possession set

// Whatever is neither owner nor administrator gets the level changer's line, so the caller must
// filter out RoleNone first, as setRemoteClientRole does.
void showRoleGranted(ClientGameHooks &hooks, const char *name, S32 role)
{
    const Color &color = GameType::RoleColor;
    if (role == RoleOwner)
        hooks.displayMessage(color, "%s is now an owner of this server.", name);
    else if (role == RoleAdmin)
        hooks.displayMessage(color, "%s has been granted administrator access.", name);
    else
        hooks.displayMessage(color, "%s can now change levels.", name);
}
} // namespace

// Works in two passes: the first finds the smallest head count, robots included, the second picks
// the lowest rating sum among the teams with that count. With counts 3, 2, 2 and ratings 1.0, 4.5,
// 2.5, team 0 is out despite its low rating and team 2 is chosen. The counts must be fresh, which
// is why serverAddClient calls countTeamPlayers first.
S32 chooseTeamForNewPlayer(const Game &game)
{
    S32 fewest = std::numeric_limits<S32>::max();
    for (S32 i = 0; i < game.getTeamCount(); i++)
        fewest = std::min(fewest, static_cast<Team *>(game.getTeam(i))->getPlayerBotCount());

    // Stays the answer when the game has no teams. The strict comparison below also means that of
    // two equal teams the one with the lower index wins.
    S32 chosen = 0;
    F32 lowestRating = std::numeric_limits<F32>::max();
    for (S32 i = 0; i < game.getTeamCount(); i++)
    {
        const Team *team = static_cast<Team *>(game.getTeam(i)); // a game's teams are Teams
        if (team->getPlayerBotCount() == fewest && team->getRatingSum() < lowestRating)
        {
            chosen = i;
            lowestRating = team->getRatingSum();
        }
    }
    return chosen;
}

// ---- Server: joining and leaving ----

void GameType::serverAddClient(ClientInfo *client)
{
    // chooseTeamForNewPlayer below reads these counts, and stale ones would put the player on the
    // wrong team.
    mGame->countTeamPlayers();
    if (GameConnection *connection = client->getConnection())
    {
        connection->setScopeObject(this);
        // Ghosts are held back until confirmInitialSync sets this to true again, after the client
        // has answered the sync.
        connection->setReadyForGhosts(false);
        connection->setWantsScoreboardUpdates(false);
    }

    S32 team = chooseTeamForNewPlayer(*mGame);
    if (client->isRobot())
    {
        Ship *ship = client->getShip<Ship>();
        if (!ship) return;
        // A robot keeps the team its ship already has if that team exists. In a game of two teams
        // 0 and 1 are kept, while -1 or 2 falls back to the balanced choice made above.
        if (ship->getTeam() >= 0 && ship->getTeam() < mGame->getTeamCount()) team = ship->getTeam();
        ship->markChangeTeamDirty();
    }
    // Must come before sendClientRecord, which reads the team index from the record to tell the
    // clients which team was joined.
    client->setTeamIndex(team);

    sendClientRecord(client, false, true);
    spawnShipForClient(client);
}

void GameType::removeClient(ClientInfo *client)
{
    RefPtr<ClientInfo> held = client; // the list may hold the last reference
    // Only a client with a connection has its ship blown up here; a record without one leaves its
    // ship alone.
    if (client->getConnection())
        if (Ship *ship = client->getShip<Ship>()) ship->explode();
    s2cRemoveClient(client->getName());
    mGame->removeFromClientList(client);
    // Only robots or waiting players left: nobody needs the game to run.
    if (auto *server = dynamic_cast<ServerConnectionOwner *>(mGame)) server->suspendIfNoActivePlayers(false);
}

// The clients look the record up by its old name, so the event has to be made before setName. The
// other way round, both arguments would be the new name and no client would find the player.
void GameType::updateClientChangedName(ClientInfo *client, const StringTableEntry &newName)
{
    TNL::logTyped(TNL::LogConnection, "Name changed from %s to %s",
                  TNL::escapeControlBytes(client->getName().getString()).c_str(),
                  TNL::escapeControlBytes(newName.getString()).c_str());
    s2cRenameClient(client->getName(), newName);
    client->setName(newName);
}

// The role is read from the record, so the caller sets it there first.
void GameType::announceRoleChange(ClientInfo *player)
{
    s2cClientChangedRoles(player->getName(), U32(player->getRole()));
}

// Describes one client in up to two events, the record and then its team. announce is true for a
// player who has just joined and false when the records are listed for a newcomer, who should not
// hear an alert for each player already present.
void GameType::sendClientRecord(const ClientInfo *client, bool isLocalClient, bool announce)
{
    // Brought into the range 0 to MaxSentKillStreak before it is made unsigned: -1 is sent as 0
    // and not as a huge number.
    const U32 killStreak = U32(std::clamp<S32>(client->getKillStreak(), 0, MaxSentKillStreak));
    s2cAddClient(client->getName(), client->isAuthenticated(), client->getBadges(), client->getGamesPlayed(),
                 killStreak, isLocalClient, U32(client->getRole()), client->isRobot(),
                 client->isSpawnDelayed(), client->isBusy(), announce, announce);
    // A client without a team has a negative index and gets no team event; the cast below would
    // otherwise turn -1 into 4294967295.
    if (client->getTeamIndex() >= 0)
        s2cClientJoinedTeam(client->getName(), U32(client->getTeamIndex()),
                            announce && isTeamGame() && !mGameOver);
}

// ---- Server: the initial sync ----

void GameType::onGhostDelivered(TNL::GhostConnection *connection)
{
    if (GameConnection *gameConnection = dynamic_cast<GameConnection *>(connection))
        sendInitialSync(gameConnection);
}

void GameType::sendInitialSync(GameConnection *connection)
{
    // Everything below goes to this connection alone.
    TNL::NetObject::setRpcTargetConnection(connection);

    s2cSetLevelInfo(mLevelName, mLevelDescription, mWinningScore, mLevelCredits,
                    S32(mGame->getLevelObjectCount()), mLevelHasLoadoutZone, mEngineerEnabled,
                    mEngineerUnrestricted, mGame->getLevelDatabaseId());
    // Teams go out before the client records, because those name their team by its index in this
    // list. The last argument is true for the first team alone, which marks where a new list
    // starts.
    for (S32 i = 0; i < mGame->getTeamCount(); i++)
    {
        const Team *team = static_cast<Team *>(mGame->getTeam(i));
        const Color &color = team->getColor();
        s2cAddTeam(team->getName(), color.r, color.g, color.b, U32(team->getScore()), i == 0);
    }
    s2cSendFlagPossessionStatus(getFlagPossessionBits());
    // Exactly one record is marked as local, the one whose connection is being synced, so that the
    // client knows which player it is.
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
        sendClientRecord(client, client->getConnection() == connection, false);

    // The empty wall list first: a client still holding an earlier level's
    // walls loses them.
    s2cAddWalls(TNL::Vector<F32>(), 0, false);
    for (const WallRec &wall : mWallRecords)
        s2cAddWalls(wall.mVerts, wall.mWidth, wall.mSolid);

    s2cSetNewTimeRemaining(mEndTime);
    s2cSetGameOver(mGameOver);
    // Comes after all the rest, since it tells the client that the sync is complete. The number it
    // carries is the one confirmInitialSync compares.
    s2cSyncMessagesComplete(connection->getGhostingSequence());

    // The target is shared by all net objects. Left set, it would send later events meant for
    // everybody to this one client, so a return added anywhere above must clear it too.
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

// If ghosting has moved on to run 4 while the answer to run 3 was under way, that answer changes
// nothing and the client stays unready until the one for run 4 arrives.
void GameType::confirmInitialSync(GameConnection *connection, U32 sequence)
{
    // A confirmation of an earlier ghosting run (an earlier level) is stale.
    if (sequence == connection->getGhostingSequence()) connection->setReadyForGhosts(true);
}

// ---- Server: flag possession ----

U16 GameType::getFlagPossessionBits() const
{
    // Bit i stands for team i: when teams 0 and 2 hold flags, the result is 1 + 4 = 5. Teams from
    // index 16 on are not reported.
    U16 bits = 0;
    for (S32 i = 0; i < std::min(mGame->getTeamCount(), MaxFlagPossessionTeams); i++)
        if (mGame->getTeamHasFlag(i)) bits |= U16(1 << i);
    return bits;
}

// Sends what the game has recorded and counts nothing; updateFlagPossession brings the record up
// to date first.
void GameType::updateWhichTeamsHaveFlags()
{
    s2cSendFlagPossessionStatus(getFlagPossessionBits());
}

// Rebuilds the whole record from the flags as they are now, so no separate bookkeeping for pickups
// and drops is needed. With no flags in the level the cleared state is still sent.
void GameType::updateFlagPossession()
{
    mGame->clearTeamHasFlagList();
    if (const Vector<DatabaseObject *> *flags =
            mGame->getGameObjDatabase()->getObjectListForType(TypeNumber::Flag))
        for (DatabaseObject *object : *flags)
        {
            auto *flag = static_cast<MountableItem *>(static_cast<VtObject *>(object)); // flags are mountable
            // The team that counts is the carrier's, not the flag's own.
            if (flag->isMounted() && flag->getMount())
                mGame->setTeamHasFlag(flag->getMount()->getTeam(), true);
        }
    updateWhichTeamsHaveFlags();
}

// ---- Client: the mirror records ----

void GameType::addRemoteClient(const StringTableEntry &name, bool isAuthenticated, U32 badges,
                               U16 gamesPlayed, S32 killStreak, bool isLocalClient, S32 role, bool isRobot,
                               bool isSpawnDelayed, bool isBusy, bool playAlert, bool showMessage)
{
    ClientGameHooks *hooks = clientHooks();
    if (!hooks) return;

    // The server may not know yet what the master told this client of its
    // own name.
    GameConnection *connection = dynamic_cast<GameConnection *>(getOwningConnection());
    ClientConnectionOwner *clientGame = connection ? connection->getClientGame() : nullptr;
    const ClientInfo *own = clientGame ? clientGame->getLocalClientInfo() : nullptr;
    // Applies only to the player's own record, and only when the server calls it unauthenticated
    // while the local one is authenticated. Badges and games played are then taken over together
    // with the flag, so the three stay consistent.
    if (isLocalClient && !isAuthenticated && own && own->isAuthenticated())
    {
        isAuthenticated = true;
        badges = own->getBadges();
        gamesPlayed = own->getGamesPlayed();
    }

    // The reference keeps the new record alive until the hooks have taken it over.
    RefPtr<ClientInfo> record = new RemoteClientInfo(mGame, name, isAuthenticated, badges, gamesPlayed,
                                                     killStreak, isRobot, role, isSpawnDelayed, isBusy);
    hooks->onPlayerJoined(record, isLocalClient, playAlert, showMessage);
}

void GameType::renameRemoteClient(const StringTableEntry &oldName, const StringTableEntry &newName)
{
    if (ClientInfo *record = mGame->findClientInfo(oldName))
    {
        record->setName(newName);
        // Authentication belonged to the old name, so it is dropped with it. renamePlayer does the
        // same to the server's record.
        record->setAuthenticated(false, 0, 0);
    }
    // The event does not tell who renamed whom (a player, the master's name
    // check or an admin), so the line says only what changed.
    if (ClientGameHooks *hooks = clientHooks())
        hooks->displayMessage(PlayerListColor, "%s is now known as %s", oldName.getString(),
                              newName.getString());
}

// The role is stored before anything is decided about the message. Losing a role is not shown, and
// neither is a change to this client's own role.
void GameType::setRemoteClientRole(const StringTableEntry &name, S32 role)
{
    ClientInfo *record = mGame->findClientInfo(name);
    if (!record) return;
    record->setRole(role);
    ClientGameHooks *hooks = clientHooks();
    if (role == RoleNone || !hooks || record == hooks->getLocalRemoteClientInfo()) return;
    showRoleGranted(*hooks, name.getString(), role);
}

// An empty vertex list is a signal and not a wall: it deletes all the walls there are.
// sendInitialSync sends it ahead of the real ones, so it must stay first in that order.
void GameType::addWallsFromServer(const TNL::Vector<F32> &verts, F32 width, bool solid)
{
    if (!verts.empty())
    {
        WallRec wall;
        wall.mVerts = verts;
        wall.mWidth = width;
        wall.mSolid = solid;
        wall.constructWalls(mGame);
        return;
    }
    mGame->deleteObjects(isWallType);
}

} // namespace Vyn
