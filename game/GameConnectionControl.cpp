// The server side of the requests by which players steer a running server
// (level changes, server parameters, shutdown, suspension) and change their
// own state (spawn delay, busy flag, name). The calls themselves are in
// GameConnectionRpcs.cpp; every role is checked here, on the server, whatever
// the player's client shows.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/HostSection.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/GameTypeFace.h"
#include "game/MasterServerConnection.h"
#include "game/objects/ShipFace.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

using TNL::StringPtr;
using TNL::Vector;

namespace
{
// Codes a level request can carry in place of a list position. Both are negative, so neither can
// be mistaken for a position, which counts from 0.
constexpr S32 ReplayLevelCode = -2;
constexpr S32 NextLevelCode = -1;
constexpr U32 LevelChangeColor = 5; // yellow
constexpr U32 NextLevelColor = 4;   // cyan

// One row per parameter kind that carries a value. handleSetParam reads the log name, the INI key
// and the replies from it, so a new parameter needs a row here as well as a case in applyParam.
struct ParamRecord
{
    const char *logName;
    const char *iniKey;        // in the Host section; null: not stored there
    const char *changedReply;  // for a value
    const char *clearedReply;  // for an empty value
    // When true, an empty value is dropped without a reply and the parameter keeps its value. Such
    // rows need no text for clearing.
    bool ignoresEmpty;
};

// Indexed directly by ParamKind, so the rows must stay in the order of that enum, 0 to 6. Kinds 7
// and 8 have no row and must be handled before the lookup.
const ParamRecord ParamRecords[] = {
    {"level change password", "LevelChangePassword", "Level change password changed",
     "Level change password cleared -- anyone can change levels", false},
    {"admin password", "AdminPassword", "Admin password changed", "", true},
    {"owner password", "OwnerPassword", "Owner password changed", "", true},
    {"server password", "ServerPassword", "Server password changed -- only players with the password can connect",
     "Server password cleared -- anyone can connect", false},
    {"server name", "ServerName", "Server name changed", "", true},
    {"server description", "ServerDescription", "Server description changed", "", true},
    {"leveldir param", nullptr, "", "", true},
};

// Whoever is not yet an owner may not set the owner's or admins' password.
const char *const NeedOwnerMessage = "!!! Need owner permission to change that password";

} // namespace

// ---- levels ----

void GameConnection::sendLevelList()
{
    // The client's end of a connection has no server game and so no list to send.
    if (!mServerGame) return;
    // The emptying entry has to go first. The list is sent again on role and folder changes, and
    // without it the client would append a second copy to the one it holds.
    s2cAddLevel(StringTableEntry(), ClearLevelListType);
    for (S32 i = 0; i < mServerGame->getLevelCount(); i++)
        s2cAddLevel(mServerGame->getLevelNameAt(i), U32(mServerGame->getLevelTypeAt(i)));
}

void GameConnection::changeParam(const char *value, U32 kind)
{
    c2sSetParam(value, kind);
}

// Refuses, hands over to a vote, or switches at once. The level name is looked up before the
// switch, and the announcement goes out after it.
void GameConnection::handleLevelChangeRequest(S32 index, bool isRelative)
{
    if (!mClientInfo->isLevelChanger())
    {
        s2cDisplayErrorMessage("!!! Need level change permission");
        return;
    }
    // On an open server a plain level changer among other humans asks for a vote.
    Game &game = mServerGame->getGame();
    // The vote call comes last because it acts: it is reached only for a non-admin, with no level
    // change password set and at least two players. When it returns true the vote decides and
    // nothing is switched here; when it returns false the request goes on as usual.
    if (!mClientInfo->isAdmin() && mSettings->getLevelChangePassword().empty() && game.getPlayerCount() >= 2 &&
        game.voteStart(mClientInfo, Game::VoteChangeLevel, index))
        return;
    resetIdleTime();

    const char *format = "%e0 changed the level to %e1.";
    S32 code = index;
    // A relative index counts from the current level and wraps at the end of the list: with 5
    // levels and position 4 running, an index of 1 gives (1 + 4) % 5 = 0, the first level.
    if (isRelative)
        code = (index + mServerGame->getCurrentLevelIndex()) % mServerGame->getLevelCount();
    else if (index == ReplayLevelCode)
        format = "%e0 restarted the current level.";

    Vector<StringTableEntry> entries;
    entries.push_back(mClientInfo->getName());
    // Resolved once and kept, so that the level named in the message is the level switched to.
    const S32 position = mServerGame->resolveLevelCode(code);
    // The condition mirrors the choice of format above: only the restart text lacks %e1, so only
    // there is the level name left out.
    if (isRelative || index != ReplayLevelCode) entries.push_back(mServerGame->getLevelNameAt(position));
    mServerGame->switchLevel(position);

    // Asked for after the switch, so that no pointer from before it is used. With no game type
    // there is nobody to broadcast through and the change goes unannounced.
    if (GameTypeFace *gameType = mServerGame->getGame().getGameType())
        gameType->broadcastMessage(LevelChangeColor, SilentSoundId, StringTableEntry(format), entries);
}

void GameConnection::handleShowNextLevel()
{
    // Answers only the player who asked, and needs no role. It resolves the same next-level code
    // that a level change request can carry.
    Vector<StringTableEntry> entries;
    entries.push_back(mServerGame->getLevelNameAt(mServerGame->resolveLevelCode(NextLevelCode)));
    s2cDisplayMessageE(NextLevelColor, SilentSoundId, "Next level will be \"%e0\"", entries);
}

// ---- server parameters ----

void GameConnection::handleSetParam(const char *requestedValue, U32 kind)
{
    // The call's wire range admits 9, one more than the last kind, so the bound is checked here
    // before the kind indexes the table. Both refusals are silent.
    if (!mClientInfo->isAdmin() || kind >= ParamKindCount) return;
    // The name and the description reach every browser's list.
    const bool shown = kind == ServerNameParam || kind == ServerDescriptionParam;
    const std::string kept = shown ? dropControlBytes(requestedValue) : std::string(requestedValue);
    // Points into the local copy, which therefore has to live until the end of this method.
    const char *value = kept.c_str();
    // The two skip list kinds ignore the value and have no row in ParamRecords, so they must leave
    // before the lookup below.
    if (kind == DeleteLevelParam) return addCurrentLevelToSkipList();
    if (kind == UndeleteLevelParam) return removeLastLevelFromSkipList();

    const ParamRecord &param = ParamRecords[kind];
    const bool empty = value[0] == '\0';
    if (empty && param.ignoresEmpty) return;
    // An admin who is not an owner can still set the level change and server passwords, the name,
    // the description and the level folder.
    if ((kind == AdminPasswordParam || kind == OwnerPasswordParam) && !mClientInfo->isOwner())
    {
        s2cDisplayErrorMessage(NeedOwnerMessage);
        return;
    }

    // Names the parameter but not its new value, which keeps passwords out of the log.
    TNL::logTyped(TNL::ServerFilter, "User [%s] %s to [%s]",
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(),
                  empty ? "cleared" : "changed", param.logName);
    // The folder has its own checks and replies, and its row has a null INI key, so it must not
    // reach storeHostKey.
    if (kind == LevelDirParam) return changeLevelFolder(value);

    // The settings change first, because applyRoleConsequences reads the new host name back from
    // them.
    applyParam(value, kind);
    storeHostKey(param.iniKey, value);
    applyRoleConsequences(value, kind);
    // Only the level change and server passwords can arrive here empty; the other kinds returned
    // above.
    s2cDisplaySuccessMessage(empty ? param.clearedReply : param.changedReply);
}

void GameConnection::applyParam(const char *value, U32 kind)
{
    // The settings' INI values follow too, so that a later full save keeps them.
    switch (kind)
    {
    case LevelChangePasswordParam: return mSettings->setLevelChangePassword(value, true);
    case AdminPasswordParam: return mSettings->setAdminPassword(value, true);
    case OwnerPasswordParam: return mSettings->setOwnerPassword(value, true);
    case ServerPasswordParam: return mSettings->setServerPassword(value, true);
    case ServerNameParam:
        mSettings->setHostName(value, true);
        // The master hears the name as the settings now hold it, not the raw argument. Without a
        // live connection the change stays local.
        if (MasterServerConnection *master = connectedMaster())
            master->s2mChangeName(StringTableEntry(mSettings->getHostName().c_str()));
        return;
    case ServerDescriptionParam:
        mSettings->setHostDescr(value, true);
        if (MasterServerConnection *master = connectedMaster())
            master->s2mServerDescription(StringTableEntry(mSettings->getHostDescr().c_str()));
        return;
    default: return;
    }
}

MasterServerConnection *GameConnection::connectedMaster() const
{
    MasterServerConnection *master = mServerGame->getGame().getConnectionToMaster();
    return master && master->isConnected() ? master : nullptr;
}

// Writes the file at once, so the change outlives the server even if no full save follows.
void GameConnection::storeHostKey(const char *key, const char *value)
{
    CIniFile &ini = mSettings->getMainIni();
    ini.setValue(HostSectionName, key, value, true);
    ini.writeFile();
}

// Brings connected players in line with a changed parameter. Clearing the level change password
// raises everyone below level changer; setting one takes the role from those who are not admins. A
// new admin password demotes admins who are not owners. A new server name goes to every
// connection. Other kinds change nothing here.
void GameConnection::applyRoleConsequences(const char *value, U32 kind)
{
    const bool empty = value[0] == '\0';
    GameTypeFace *gameType = mServerGame->getGame().getGameType();
    for (const RefPtr<ClientInfo> &player : mServerGame->getGame().getClientInfos())
    {
        // Can be null. The role in the record is still changed then, and only the messages are
        // skipped.
        GameConnection *connection = player->getConnection();
        if (kind == LevelChangePasswordParam && empty && !player->isLevelChanger())
        {
            player->setRole(RoleLevelChanger);
            if (!connection) continue;
            connection->sendLevelList();
            connection->s2cSetRole(RoleLevelChanger, false);
        }
        else if ((kind == LevelChangePasswordParam && !empty && player->isLevelChanger() && !player->isAdmin()) ||
                 (kind == AdminPasswordParam && player->isAdmin() && !player->isOwner()))
        {
            player->setRole(RoleNone);
            if (!connection) continue;
            connection->s2cSetRole(RoleNone, false);
            if (gameType) gameType->announceRoleChange(player);
        }
        else if (kind == ServerNameParam && connection)
            connection->s2cSetServerName(StringTableEntry(mSettings->getHostName().c_str()));
    }
}

// Nothing changes until the folder is found, differs from the current one and holds valid levels;
// each refusal leaves the old folder in use.
void GameConnection::changeLevelFolder(const char *value)
{
    FolderManager *folders = GameSettings::getFolderManager();
    const std::string folder = folders->findLevelFolder(value);
    // Without the test for empty, a folder that was not found would pass for the current one
    // whenever no level folder is set.
    if (!folder.empty() && folder == folders->getLevelDir())
        return s2cDisplayErrorMessage("!!! Specified folder is already the current level folder");
    if (folder.empty()) return s2cDisplayErrorMessage("!!! Could not find specified folder");

    switch (mServerGame->checkLevelFolder(folder))
    {
    case LevelFolderCheck::NoLevelFiles: return s2cDisplayErrorMessage("!!! Specified folder contains no levels");
    case LevelFolderCheck::NoValidLevels:
        return s2cDisplayErrorMessage("!!! Specified folder contains no valid levels.  See server log for details.");
    case LevelFolderCheck::HasLevels: break;
    }

    // Uploads and downloads use the new folder; the rotation keeps its levels.
    folders->setLevelDir(folder);
    for (const RefPtr<ClientInfo> &player : mServerGame->getGame().getClientInfos())
        if (GameConnection *connection = player->getConnection(); connection && player->isLevelChanger())
            connection->sendLevelList();
    s2cDisplaySuccessMessage("Level folder changed");
}

void GameConnection::addCurrentLevelToSkipList()
{
    const std::string fileName = mServerGame->getCurrentLevelFileName();
    TNL::logTyped(TNL::ServerFilter, "User [%s] added level [%s] to server skip list",
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(),
                  TNL::escapeControlBytes(fileName).c_str());
    // Keeps the list free of duplicates. The player gets the same reply either way, since the
    // level is on the list in both cases.
    if (!mSettings->isLevelOnSkipList(fileName)) mSettings->addLevelToSkipList(fileName);
    s2cDisplaySuccessMessage("Level added to skip list; level will stay in rotation until server restarted");
}

void GameConnection::removeLastLevelFromSkipList()
{
    // Has to be a reference: the removal below must change the settings' own list, which is then
    // saved.
    std::vector<std::string> &skipList = mSettings->getLevelSkipList();
    if (skipList.empty()) return s2cDisplayErrorMessage("!!! No levels on delete list");

    // The log names the entry that goes, which need not be the current level.
    const std::string removed = skipList.back();
    // The name was copied first because pop_back destroys the entry, and the log and the reply
    // still need it.
    skipList.pop_back();
    mSettings->saveLevelSkipList();
    TNL::logTyped(TNL::ServerFilter, "User [%s] removed level [%s] from the server skip list",
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(),
                  TNL::escapeControlBytes(removed).c_str());
    Vector<StringTableEntry> entries;
    entries.push_back(StringTableEntry(removed.c_str()));
    s2cDisplayMessageE(SuccessMessageColor, SilentSoundId, "\"%e0\" removed from skip list", entries);
}

// ---- shutdown and suspension ----

void GameConnection::handleShutdownRequest(U16 seconds, const char *requestedReason)
{
    // Starting a shutdown takes an owner, while an admin is enough to cancel one.
    if (!mClientInfo->isOwner()) return;
    // The reason reaches every player's screen and the logs.
    const std::string cleaned = dropControlBytes(requestedReason);
    const char *reason = cleaned.c_str();
    const StringTableEntry name = mClientInfo->getName();
    TNL::logTyped(TNL::ServerFilter, "User [%s] requested shutdown in %d seconds [%s]",
                  TNL::escapeControlBytes(name.getString()).c_str(), S32(seconds),
                  TNL::escapeControlBytes(cleaned).c_str());
    mServerGame->requestShutdown(true, seconds, this, reason);
    // Everyone with a connection is told, the requester included; the last argument is true only
    // for the requester's own connection.
    for (const RefPtr<ClientInfo> &player : mServerGame->getGame().getClientInfos())
        if (GameConnection *connection = player->getConnection())
            connection->s2cInitiateShutdown(seconds, name, reason, connection == this);
}

void GameConnection::handleCancelShutdown()
{
    if (!mClientInfo->isAdmin()) return;
    TNL::logTyped(TNL::ServerFilter, "User %s canceled shutdown",
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str());
    // The player who cancels is left out and gets no call.
    for (const RefPtr<ClientInfo> &player : mServerGame->getGame().getClientInfos())
        if (GameConnection *connection = player->getConnection(); connection && connection != this)
            connection->s2cCancelShutdown();
    mServerGame->requestShutdown(false, 0, this, "");
}

void GameConnection::handleSuspendRequest(bool suspend)
{
    if (!mServerGame->mayHoldSuspension(mClientInfo))
        return s2cDisplayErrorMessage("!!! Need admin");
    if (suspend)
        mServerGame->enterSuspension(this);
    else
        mServerGame->leaveSuspension();
}

// ---- the player's own state ----

void GameConnection::handleSpawnDelayRequest(bool incursPenalty)
{
    // A respawn already counting down is dropped, as the player now stays out until
    // tryEndSpawnDelay.
    mClientInfo->getRespawnTimer().clear();
    if (ShipFace *ship = getShipFace(mClientInfo->getShip<VtObject>()))
    {
        // Noted only when there is a ship to give up; a player without one can ask for the delay
        // free of penalty.
        if (incursPenalty) mClientInfo->setSpawnDelayPenalty(true);
        ship->explode();
    }
    mClientInfo->setSpawnDelayed(true);
    mServerGame->suspendIfNoActivePlayers(true);
}

// With a penalty this takes two calls: the first starts the wait and returns, and a later one,
// made once the wait has run out, spawns the player. Without a penalty one call is enough if no
// wait is running.
void GameConnection::tryEndSpawnDelay()
{
    if (!mServerGame || !mClientInfo || !mClientInfo->isSpawnDelayed()) return;
    resetIdleTime();

    if (mServerGame->isSuspendedOrSuspending())
    {
        // In a suspended game the penalty is waived: a timer at 0 lets the check below pass at
        // once.
        mClientInfo->resetReturnToGameTimer(0);
        mClientInfo->setSpawnDelayPenalty(false);
    }
    else if (mClientInfo->getSpawnDelayPenalty())
    {
        mClientInfo->resetReturnToGameTimer(SpawnDelayPenaltyMs);
        // Cleared as the wait starts, or each further call would start it afresh and the player
        // would never return.
        mClientInfo->setSpawnDelayPenalty(false);
        // The wait travels in steps: 5000 / 100 = 50, which fits the single byte of the call. A
        // penalty above 25500 ms would not.
        s2cPlayerSpawnDelayed(TNL::U8(SpawnDelayPenaltyMs / SpawnDelayStepMs));
        return;
    }
    if (mClientInfo->getReturnToGameTime() > 0) return;

    mClientInfo->setSpawnDelayed(false);
    if (GameTypeFace *gameType = mServerGame->getGame().getGameType()) gameType->spawnShipForClient(mClientInfo);
    // The counterpart of suspendIfNoActivePlayers in handleSpawnDelayRequest.
    mServerGame->resumeIfActivePlayers();
}

void GameConnection::handleSetBusy(bool busy)
{
    // A repeated state must do nothing, or every further busy call would add another 18000 ms of
    // idle time.
    if (isBusy() == busy) return;
    setIsBusy(busy);
    mClientInfo->setIsBusy(busy);
    relayBusy();
    if (busy)
        addIdleTime(BusyIdleHeadStartMs);
    else
        resetIdleTime();
}

void GameConnection::relayBusy()
{
    // Switches that flood wait, and only the state they end in is told.
    if (mRelayedBusy == isBusy() || !mBusyCheck.checkNotice()) return;
    mRelayedBusy = isBusy();
    for (const RefPtr<ClientInfo> &player : mServerGame->getGame().getClientInfos())
        if (GameConnection *connection = player->getConnection();
            connection && player != mClientInfo && !player->isRobot())
            connection->s2cSetIsBusy(mClientInfo->getName(), mRelayedBusy);
}

void GameConnection::handleRename(const StringTableEntry &newName)
{
    // The same cleaning as the connect request's name.
    const std::string cleaned = cleanPlayerName(newName.getString());
    const StringTableEntry former = mClientInfo->getName();
    // The player's own name is taken out while a unique one is sought, or it would count as taken
    // and keeping the same name would yield an altered one. It is put back before anything else
    // can see the gap.
    mClientInfo->setName(StringTableEntry());
    const StringTableEntry unique(mServerGame->getGame().makeUniqueName(cleaned).c_str());
    mClientInfo->setName(former);

    // Every player hears of a rename: renames flood as chat lines do, and
    // a refused one changes nothing.
    if (unique != former && !checkNotice()) return;

    // Holds the cleaned name as asked for, which can differ from the unique name the others see.
    mRequestedName = StringTableEntry(cleaned.c_str());
    // The verification belonged to the former name and does not carry over to a new one.
    mClientInfo->setAuthenticated(false, 0, 0);
    mClientInfo->setNeedToCheckAuthenticationWithMaster(false);

    if (unique == former) return;
    // The record still holds the former name at this call, and the new one is passed along.
    // Without a game type the record is simply changed.
    if (GameTypeFace *gameType = mServerGame->getGame().getGameType())
        gameType->updateClientChangedName(mClientInfo, unique);
    else
        mClientInfo->setName(unique);
}

} // namespace Vyn
