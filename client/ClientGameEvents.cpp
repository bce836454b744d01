// What the client game does when the game server, the game type or the
// master tells it something, and the player's commands for rights,
// passwords, server parameters, mute lists and the level rating.
#include "client/ClientGame.h"

#include "client/ChatCommands.h"
#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/LevelDatabaseJobs.h"
#include "client/PlayerMenuUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "master/MasterServerInterface.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundSystem.h"
#include "server/LevelSource.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <strings.h>

namespace Vyn
{

namespace
{
const Color RoleColor(1, 0, 0);
const Color PlayerListColor(0.6f, 0.6f, 0.8f);
const Color GlobalChatColor(0.9f, 0.9f, 0.9f);
const Color TeamChatColor(0, 1, 0);
const Color PrivateChatColor(1, 1, 0);

// The index is the role number, so the order has to follow the role constants, with one entry for
// each value up to RoleOwner.
const char *const RoleTexts[] = {
    "",
    "You've been granted permission to change levels",
    "You've been granted permission to manage players and change levels",
    "You've been granted ownership permissions of this server",
};

// Copies the last name over the match and drops the end, so order is not kept: taking "a" out of
// a, b, c leaves c, b. A name that is not in the list changes nothing, and of two equal entries
// only the first goes.
void removeFirst(std::vector<std::string> &names, const std::string &name)
{
    auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return;
    *found = names.back();
    names.pop_back();
}

// Joins the words from index `from` on with single spaces: "setname", "My", "Server" from 1 gives
// "My Server". When there is no word at that index the result is empty, which changeServerParam
// takes as a missing value.
std::string joinWords(const std::vector<std::string> &words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); i++)
        text += (i == from ? "" : " ") + words[i];
    return text;
}
} // namespace

// ---- the game connection ----

void ClientGame::connectionEnded(const TNL::Address &address, U32 reason, const char *reasonText,
                                 bool established)
{
    clearClientList();
    if (mConnectionToServer) mConnectionToServer->s2rSetSuspendGame(false);
    // A null reason text becomes an empty string before the screens get it.
    mUIManager->onConnectionTerminated(address, reason, reasonText ? reasonText : "");
}

// Starts from an empty object database, so that nothing from the level before mixes with the
// objects about to arrive.
void ClientGame::ghostingStarted()
{
    getGameObjDatabase()->removeEverythingFromDatabase();
    getGameUserInterface()->resetViewExtents();
    // Both ratings go back to unknown, which makes needsLevelRating answer true for a level with a
    // valid database id until both have been set again.
    mPlayerLevelRating = UnknownLevelRating;
    mTotalLevelRating = UnknownLevelRating;
}

// Undoes what the level brought in: the player list and the objects are emptied. onPlayerJoined
// fills the list again, one player at a time.
void ClientGame::ghostingEnded()
{
    getGameUserInterface()->getHelperManager().quitTeamShuffleHelper();
    clearClientList();
    getGameObjDatabase()->removeEverythingFromDatabase();
}

// Sets only the local flag. suspendGame and unsuspendGame go through the connection instead and
// leave this flag alone.
void ClientGame::setGameSuspended(bool suspended)
{
    mIsSuspended = suspended;
}

// Gives the play screen a fresh start: no leftover objects, no suspension, the commander zoom
// reset and the local player not marked as waiting to spawn.
void ClientGame::onGameScreenActivated()
{
    mIsSuspended = false;
    getGameUserInterface()->resetCommanderZoom();
    getGameObjDatabase()->removeEverythingFromDatabase();
    mClientInfo->setSpawnDelayed(false);
}

// An open game menu shows the text as its subtitle; on any other screen it becomes a red message
// on the play screen.
void ClientGame::showRoleOrPasswordText(const std::string &text)
{
    if (mUIManager->isCurrentScreen(screenKeyOf<GameMenuUserInterface>()))
        mUIManager->getScreen<GameMenuUserInterface>()->setMenuSubtitle(text);
    else
        getGameUserInterface()->displayMessage(RoleColor, text);
}

void ClientGame::gotPermissionsReply(S32 role)
{
    // The range check has to come before the lookup, because a negative or too large role would
    // index outside RoleTexts.
    if (role < RoleLevelChanger || role > RoleOwner) return;
    showRoleOrPasswordText(RoleTexts[role]);
}

void ClientGame::gotWrongPassword()
{
    showRoleOrPasswordText("Incorrect password");
}

void ClientGame::gotShutdownNotice(TNL::U16 seconds, const char *name, const char *reason, bool originator)
{
    getGameUserInterface()->onShutdownInitiated(seconds, name, reason, originator);
}

void ClientGame::gotShutdownCancel()
{
    getGameUserInterface()->onShutdownCancelled();
}

// A teleporter is answered twice, once for its entrance and once for its exit. The entrance is
// charged and moves the helper on to the exit; the exit is free and closes the helper. Other kinds
// are charged and close the helper at once.
void ClientGame::gotEngineerResponse(U32 kind)
{
    // This bound works only while EngineerTeleporterExit is the highest of the known kinds; a new
    // kind numbered above it would be ignored.
    if (kind > U32(EngineerTeleporterExit)) return;
    GameUserInterface *play = getGameUserInterface();
    if (kind != U32(EngineerTeleporterExit))
        if (Ship *ship = getLocalPlayerShip())
        {
            // The cost is negated, so this credit takes energy away. It happens before the check
            // for the play screen, so the ship pays even when there is no helper to update.
            ship->creditEnergy(-getModuleInfo(ModuleEngineer).getUseCost());
            ship->resetFastRecharge();
        }
    if (!play) return;
    // Only the engineer helper: a late answer must not close another helper that is now on top.
    if (kind == U32(EngineerTeleporterEntrance))
        play->getHelperManager().setSelectedEngineeredObject(EngineerTeleporterExit);
    else
        play->getHelperManager().closeEngineerHelper();
}

void ClientGame::onSpawnDelayChanged(bool delayed)
{
    // The sparks are cleared only when the delay ends; the start of a delay changes nothing here.
    if (!delayed) getGameUserInterface()->clearSparks();
}

// ---- the game type ----

void ClientGame::onPlayerJoined(ClientInfo *clientInfo, bool isLocalClient, bool playAlert, bool showMessage)
{
    // The newcomer has to be in the list before the lookup by name on the next line, or that
    // lookup could not find the local player's own entry when it is the one arriving.
    addToClientList(clientInfo);
    mLocalRemoteClientInfo = findClientInfo(mClientInfo->getName());
    // For the local player the object just passed in takes precedence over whatever the lookup by
    // name returned.
    if (isLocalClient) mLocalRemoteClientInfo = clientInfo;
    // A scoreboard held through a level change asks the new server object too.
    if (isLocalClient && getGameUserInterface()->isShowingScoreboard())
        if (auto *gameType = getGameType<GameType>()) gameType->c2sRequestScoreboardUpdates(true);
    // The local player gets a welcome and others are announced by name. With showMessage false
    // neither text appears, but the sound still depends on playAlert alone.
    if (showMessage && isLocalClient)
        getGameUserInterface()->displayMessage(PlayerListColor, "Welcome to the game!");
    else if (showMessage)
        displayMessage(PlayerListColor, "%s joined the game.", clientInfo->getName().getString());
    if (playAlert) playSoundEffect(SFXPlayerJoined, 1);
    getGameUserInterface()->getHelperManager().onPlayerJoined();
    // Comes after the list has grown, so that the newcomer can count in the standings.
    if (auto *gameType = getGameType<GameType>()) gameType->updateLeadingPlayers();
}

void ClientGame::onPlayerQuit(const StringTableEntry &name)
{
    removeFromClientList(name);
    displayMessage(PlayerListColor, "%s left the game.", name.getString());
    playSoundEffect(SFXPlayerLeft, 1);
    getGameUserInterface()->getHelperManager().onPlayerQuit();
}

void ClientGame::onGameOver()
{
    getGameUserInterface()->getHelperManager().quitTeamShuffleHelper();
}

void ClientGame::onLevelInfoReceived(bool engineerEnabled)
{
    // The loading bar measures this level's arrivals alone.
    resetObjectsAdded();
    getGameUserInterface()->onLevelStarting(engineerEnabled);
}

// The extents are computed first, because the play screen is handed them in the last call.
void ClientGame::onSyncComplete()
{
    computeWorldObjectExtents();
    Barrier::prepareRenderingGeometry(this);
    getGameUserInterface()->onSyncMessagesComplete(getWorldExtents());
}

void ClientGame::displayChat(const StringTableEntry &senderName, const char *message, bool global)
{
    // Checked before anything else, so a muted sender causes neither a line nor a help item.
    if (isChatMuted(senderName.getString())) return;
    // One byte more than the longest message, for the closing zero. snprintf cuts a longer line to
    // fit, and the sender's name and the colon count towards the length.
    char text[MaxDisplayMessageLength + 1];
    std::snprintf(text, sizeof(text), "%s: %s", senderName.getString(), message);
    displayChatLine(global ? GlobalChatColor : TeamChatColor, text);
    // The server echoes the player's own lines: only others' call for an answer.
    if (senderName != mClientInfo->getName()) addInlineHelpItem(ChatHelpItem);
}

// Words the line from the local player's side. When Ann writes "hi" to Bob, Bob reads "from Ann:
// hi" and Ann reads "to Bob: hi". A note to oneself reads "Ann: hi", and a message between two
// other players is not shown.
void ClientGame::displayPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                                    const char *message)
{
    const StringTableEntry &me = mClientInfo->getName();
    std::string line;
    if (fromName == me && toName == me)
        line = std::string(me.getString()) + ": ";
    else if (toName == me)
        line = std::string("from ") + fromName.getString() + ": ";
    else if (fromName == me)
        line = std::string("to ") + toName.getString() + ": ";
    else
        return;
    // The cut is made after the prefix is added, so a long name leaves less room for the message.
    const std::string text = (line + message).substr(0, MaxDisplayMessageLength);
    displayChatLine(PrivateChatColor, text);
}

void ClientGame::displayAnnouncement(const std::string &message)
{
    getGameUserInterface()->setAnnouncement(message);
}

void ClientGame::playVoice(const StringTableEntry &senderName, TNL::ByteBuffer *voice)
{
    ClientInfo *sender = findClientInfo(senderName);
    // Voice is dropped when the sender is not in the client list or is on the voice mute list. The
    // chat mute list plays no part here.
    if (!sender || isVoiceMuted(senderName.getString())) return;
    sender->playVoiceChat(voice);
}

void ClientGame::queueVoiceBuffer(SoundEffect *effect, const RefPtr<TNL::ByteBuffer> &samples)
{
    SoundSystem::appendVoiceBuffer(effect, samples);
}

// ---- rights, passwords, parameters ----

void ClientGame::submitServerAccessPassword(const TNL::Address &address, const std::string &password)
{
    // joinRemoteGame is given only the address, so the password has to be in the member before the
    // call.
    mServerAccessPassword = password;
    joinRemoteGame(address, false);
}

// Keeps the password even when there is no connection to send it to; the result only tells whether
// it was sent.
bool ClientGame::submitPassword(const std::string &password)
{
    mServerPassword = password;
    if (!mConnectionToServer) return false;
    mConnectionToServer->submitPassword(password.c_str());
    return true;
}

// The first word is the command itself, so the password is the second word and later words are
// ignored. With `required` false an empty password is allowed: it is sent to the server as it is,
// and the saved one is forgotten.
void ClientGame::changeServerPassword(ServerParamKind kind, const std::vector<std::string> &words, bool required)
{
    const std::string password = words.size() > 1 ? words[1] : "";
    if (password.empty() && required)
    {
        showErrorLine("!!! Need to supply a password");
        return;
    }
    // Without a connection there is no address or name to save under, so nothing is stored either.
    if (!mConnectionToServer) return;
    mConnectionToServer->changeParam(password.c_str(), U32(kind));

    // Saved under this server's address and name, as the hash a connection sends.
    const std::string address = mConnectionToServer->getRemoteAddress().toString();
    const std::string name = mConnectionToServer->getServerName();
    GameSettings *settings = Game::getSettings();
    const std::string hash = md5.hashWithSalt(password);
    // Only these three passwords are remembered. Any other kind is still sent to the server but
    // leaves the settings untouched.
    switch (kind)
    {
    case LevelChangePassword:
        // The conditional expression serves as an if: an empty password forgets the entry, any
        // other stores its hash.
        password.empty() ? settings->forgetLevelChangePassword(address, name)
                         : settings->setSavedLevelChangePassword(address, name, hash);
        break;
    case AdminPassword:
        password.empty() ? settings->forgetAdminPassword(address, name)
                         : settings->setSavedAdminPassword(address, name, hash);
        break;
    case OwnerPassword:
        password.empty() ? settings->forgetOwnerPassword(address, name)
                         : settings->setSavedOwnerPassword(address, name, hash);
        break;
    default:
        break;
    }
}

// Every word after the command belongs to the value, so names and descriptions may contain spaces.
void ClientGame::changeServerParam(ServerParamKind kind, const std::vector<std::string> &words)
{
    const std::string value = joinWords(words, 1);
    // DeleteLevel and UndeleteLevel need no value and go out with an empty one. Every other kind
    // stops here when its value is empty, though just three of them have a message for it.
    if (kind != DeleteLevel && kind != UndeleteLevel && value.empty())
    {
        if (kind == LevelDir) showErrorLine("!!! Need to supply a folder name");
        if (kind == ServerName) showErrorLine("!!! Need to supply a name");
        if (kind == ServerDescription) showErrorLine("!!! Need to supply a description");
        return;
    }
    if (mConnectionToServer) mConnectionToServer->changeParam(value.c_str(), U32(kind));
}

// Shows the message only on refusal, so a caller can simply return when the answer is false.
// hasAdmin and hasLevelChange work the same way with their own test.
bool ClientGame::hasOwner(const char *failureMessage)
{
    if (mClientInfo->isOwner()) return true;
    showErrorLine(failureMessage);
    return false;
}

bool ClientGame::hasAdmin(const char *failureMessage)
{
    if (mClientInfo->isAdmin()) return true;
    showErrorLine(failureMessage);
    return false;
}

bool ClientGame::hasLevelChange(const char *failureMessage)
{
    if (mClientInfo->isLevelChanger()) return true;
    showErrorLine(failureMessage);
    return false;
}

// The name and the settings are updated before the master connection is allowed, so an attempt
// that follows starts from the new values. Resetting the retry delay keeps earlier failures from
// holding that attempt back.
void ClientGame::userEnteredLoginCredentials(const std::string &name, const std::string &password, bool save)
{
    mClientInfo->setName(StringTableEntry(name.c_str()));
    Game::getSettings()->setLoginCredentials(name, password, save);
    resetMasterRetryDelay();
    setReadyToConnectToMaster(true);
    seedRandomNumberGenerator(name);
    // A server the player is already on has to be told about the new name separately.
    if (mConnectionToServer) mConnectionToServer->c2sRenameClient(StringTableEntry(name.c_str()));
}

// Changes the name locally and in the settings only. Unlike userEnteredLoginCredentials it sends
// no rename and does not touch the master connection's state.
void ClientGame::correctPlayerName(const std::string &name)
{
    mClientInfo->setName(StringTableEntry(name.c_str()));
    Game::getSettings()->updatePlayerName(name);
}

// ---- mute lists ----

bool ClientGame::checkName(const std::string &name) const
{
    // An exact match wins at once; otherwise the name must fit exactly one player when case is
    // ignored. With Ann and ANN present, "ann" counts 2 and fails, while "Ann" succeeds. With Ann
    // alone, "ann" counts 1 and succeeds.
    S32 caseless = 0;
    for (const RefPtr<ClientInfo> &info : getClientInfos())
    {
        const char *other = info->getName().getString();
        if (name == other) return true;
        if (strcasecmp(name.c_str(), other) == 0) caseless++;
    }
    return caseless == 1;
}

// Compares with case, unlike checkName, so the list has to hold the name just as the player spells
// it.
bool ClientGame::isChatMuted(const std::string &name) const
{
    return std::find(mMutedChatNames.begin(), mMutedChatNames.end(), name) != mMutedChatNames.end();
}

bool ClientGame::isVoiceMuted(const std::string &name) const
{
    return std::find(mMutedVoiceNames.begin(), mMutedVoiceNames.end(), name) != mMutedVoiceNames.end();
}

void ClientGame::unmuteChat(const std::string &name)
{
    removeFirst(mMutedChatNames, name);
}

// Chat and voice have separate lists, so lifting one mute leaves the other in force.
void ClientGame::unmuteVoice(const std::string &name)
{
    removeFirst(mMutedVoiceNames, name);
}

// ---- level rating ----

bool ClientGame::needsLevelRating() const
{
    // One unknown rating of the two is enough to ask again. A level without a valid database id
    // has no rating to ask for.
    return isValidLevelDatabaseId(getLevelDatabaseId()) &&
           (mPlayerLevelRating == UnknownLevelRating || mTotalLevelRating == UnknownLevelRating);
}

// Only the first obstacle is reported: a level that is not in the database gives that message even
// when the master is out of reach too. A refusal puts an error line on the screen, so this is more
// than a plain query.
bool ClientGame::canRateLevel()
{
    // Stays null when no test objects, which means the level may be rated.
    const char *refusal = nullptr;
    if (!isValidLevelDatabaseId(getLevelDatabaseId()))
        refusal = "!!! Level is not in database, so it cannot be rated (upload via editor)";
    else if (!isConnectedToMaster())
        refusal = "!!! You can't rate levels until we've connected to the master server";
    else if (mPlayerLevelRating == UnknownLevelRating)
        refusal = "!!! Sorry - there's a problem communicating ratings to the master";
    else if (!mClientInfo->isAuthenticated())
        refusal = "!!! Only registered players can rate levels (register in forums)";
    if (refusal) showErrorLine(refusal);
    return !refusal;
}

// Steps the player's own rating round from 0 to 1, to -1 and back to 0, and returns the new value.
// Call it after canRateLevel has agreed, since that rules out an unknown own rating, which would
// spoil the sum below.
S32 ClientGame::toggleLevelRating()
{
    const S32 next = mPlayerLevelRating == 0 ? 1 : mPlayerLevelRating == 1 ? -1 : 0;
    // The total moves by the difference between the new and the old rating: with a total of 5,
    // going from 1 to -1 gives 5 - 1 - 1 = 3. This needs the old rating, so it must run before the
    // member is overwritten. The two special values are not sums and stay as they are.
    if (mTotalLevelRating != UnknownLevelRating && mTotalLevelRating != UnratedLevel)
        mTotalLevelRating = TNL::S16(mTotalLevelRating + next - mPlayerLevelRating);
    mPlayerLevelRating = next;
    // The rating can be -1, so the offset is added before the cast to unsigned.
    if (MasterServerConnection *master = getConnectionToMaster())
        master->c2mSetLevelRating(getLevelDatabaseId(), U32(next + Master::RatingWireOffset));
    startLevelRating(*this, next);
    return next;
}

void ClientGame::setPlayerLevelRating(S32 rating)
{
    mPlayerLevelRating = rating;
}

void ClientGame::setTotalLevelRating(TNL::S16 rating)
{
    mTotalLevelRating = rating;
}

// ---- sending ----

void ClientGame::sendChat(bool global, const std::string &message)
{
    // Without a game type the message is dropped silently; the other senders that go through the
    // game type do the same.
    if (GameType *gameType = getGameType<GameType>()) gameType->c2sSendChat(global, message.c_str());
}

void ClientGame::sendCommand(const StringTableEntry &command, const TNL::Vector<TNL::StringPtr> &args)
{
    if (GameType *gameType = getGameType<GameType>()) gameType->c2sSendCommand(command, args);
}

void ClientGame::sendChatSTE(bool global, const StringTableEntry &message)
{
    if (GameType *gameType = getGameType<GameType>()) gameType->c2sSendChatSTE(global, message);
}

void ClientGame::changePlayerTeam(const StringTableEntry &playerName, S32 team)
{
    if (GameType *gameType = getGameType<GameType>()) gameType->c2sTriggerTeamChange(playerName, team);
}

void ClientGame::runChatCommand(const std::string &line)
{
    dispatchChatCommand(*this, line);
}

void ClientGame::requestSpawnDelayed(bool incursPenalty)
{
    if (mConnectionToServer) mConnectionToServer->c2sPlayerRequestSpawnDelayed(incursPenalty);
}

// Returns the wait still to be served, and asks the server for a spawn only once that is 0. With
// 3000 left it returns 3000 and sends nothing. A result of 0 does not prove that a request went
// out: it also comes back when the spawn was not delayed or there is no connection.
U32 ClientGame::undelaySpawn()
{
    const U32 wait = mClientInfo->getReturnToGameTime();
    if (!mClientInfo->isSpawnDelayed() || wait > 0 || !mConnectionToServer) return wait;
    mConnectionToServer->c2sPlayerSpawnUndelayed();
    return 0;
}

void ClientGame::setCommanderMap(bool on)
{
    if (!mConnectionToServer) return;
    if (on)
        mConnectionToServer->c2sRequestCommanderMap();
    else
        mConnectionToServer->c2sReleaseCommanderMap();
}

void ClientGame::changeOwnTeam(S32 team)
{
    if (GameType *gameType = getGameType<GameType>()) gameType->c2sChangeTeams(team);
}

void ClientGame::setBusy(bool busy)
{
    if (mConnectionToServer) mConnectionToServer->c2sSetIsBusy(busy);
}

void ClientGame::suspendGame()
{
    if (mConnectionToServer) mConnectionToServer->s2rSetSuspendGame(true);
}

void ClientGame::unsuspendGame()
{
    if (mConnectionToServer) mConnectionToServer->s2rSetSuspendGame(false);
}

void ClientGame::openTeamMenuOrSwitchTeams()
{
    if (!getGameType()) return;
    // Only with exactly two teams is "the other team" clear without asking; any other count opens
    // the menu.
    if (getTeamCount() != 2)
    {
        showTeamMenu(mUIManager, mClientInfo->getName().getString());
        return;
    }
    // Without a ship there is no team to leave: the menu stays.
    VtObject *controlled = getControlObject();
    if (!controlled) return;
    // With teams 0 and 1, subtracting from 1 gives the other one: 0 becomes 1 and 1 becomes 0.
    changeOwnTeam(1 - controlled->getTeam());
    mUIManager->reactivateGameUserInterface();
}

void ClientGame::openChangePlayerTeamMenu()
{
    showPlayerActionMenu(mUIManager, PlayerActionChangeTeam);
}

// ---- the master ----

void ClientGame::onMasterConnectionEnded(U32 reason, const char *reasonText, bool established)
{
    mUIManager->onConnectionToMasterTerminated(reason, reasonText ? reasonText : "", established);
    // A fresh identity, so that the next attempt does not collide again.
    if (reason == TNL::NetConnection::CodeDuplicateId) mClientInfo->getId()->getRandom();
}

void ClientGame::arrangedConnectionRejected(const char *reason)
{
    // The screens hear the reason before the connection is closed.
    mUIManager->onConnectionToServerRejected(reason ? reason : "");
    closeConnectionToGameServer();
}

// Tells the player when a new loadout will take effect. It needs a ship to compare with, and stays
// quiet unless the INI setting asks for verbose help.
void ClientGame::displayShipDesignChangedMessage(const LoadoutTracker &loadout, const char *sameText)
{
    Ship *ship = getLocalPlayerShip();
    if (!mConnectionToServer || !ship) return;
    if (getSettings()->getIniSettings().settings.getVal<YesNo>("VerboseHelpMessages") != YesNo::Yes) return;
    // A ship already in a loadout zone needs no advice to enter one. The zone pointers can turn
    // null when their object goes away, hence the test before use.
    for (const TNL::SafePtr<VtObject> &zone : ship->getCurrentZones())
        if (zone && zone->getObjectTypeNumber() == TypeNumber::LoadoutZone) return;
    if (ship->isLoadoutSameAs(loadout))
        showErrorLine(sameText);
    else
        showSuccessLinef("Ship design changed -- %s", getGameType() && levelHasLoadoutZone()
                                                          ? "enter Loadout Zone to activate changes"
                                                          : "changes will be activated when you respawn");
}

Point ClientGame::worldToScreenPoint(const Point &point, S32 canvasWidth, S32 canvasHeight) const
{
    GameUserInterface *play = getGameUserInterface();
    // Without a play screen the answer is the origin, so a caller cannot tell that case from a
    // point that really maps there.
    return play ? play->worldToCanvas(point, canvasWidth, canvasHeight) : Point(0, 0);
}

F32 ClientGame::getCommanderZoomFraction() const
{
    GameUserInterface *play = getGameUserInterface();
    return play ? play->getCommanderZoomFraction() : 0;
}

void ClientGame::showNewLoadout(const LoadoutTracker &loadout)
{
    // The play screen may be absent, and then the news is simply dropped; the calls below keep the
    // same rule.
    if (GameUserInterface *play = getGameUserInterface()) play->getLoadoutIndicator().newLoadoutHasArrived(loadout);
}

void ClientGame::showActiveWeapon(S32 index)
{
    if (GameUserInterface *play = getGameUserInterface()) play->getLoadoutIndicator().setActiveWeapon(index);
}

void ClientGame::quitEngineerHelper()
{
    if (GameUserInterface *play = getGameUserInterface()) play->getHelperManager().quitEngineerHelper();
}

void ClientGame::renderBasicInterfaceOverlay()
{
    if (GameUserInterface *play = getGameUserInterface()) play->renderBasicInterfaceOverlay();
}

} // namespace Vyn
