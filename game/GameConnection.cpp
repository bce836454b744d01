/*
 * Drives one network link between a player and a game server, with the same class serving both
 * ends. The client end writes a connect request holding a password hash, name and id; the server
 * end binds itself to its game, checks these in the order they were written, and accepts or gives
 * a reason code. Once established, each end sets its ghosting direction and logs the join. Timers
 * then pace retries, votes and item requests until closing undoes the registration. The client
 * record, settings and owner pointers set early on are used by nearly all later steps.
 */
#include "game/GameConnection.h"

#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnectionOwners.h"
#include "game/GameNetInterface.h"
#include "game/LevelTransfer.h"
#include "game/PasswordDelays.h"
#include "game/ScriptEvents.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETCONNECTION(GameConnection, true);

namespace
{

// Rows run from the slowest class to the fastest, because the lookup uses the distance from the
// slowest class as index. A new class must keep that order and move the matching limit constant.
constexpr ConnectionSpeedRates SpeedClassRates[] = {
    {80, 800},   // -2
    {50, 2000},  // -1
    {45, 8000},  // 0
    {30, 20000}, // 1
    {20, 65535}, // 2
};

// Indexed directly by the numeric connection state, so the order here must follow the state
// values.
const char *const ConnectionStateTexts[] = {
    "Not connected...",
    "Sending challenge request...",
    "Punching through firewalls...",
    "Computing puzzle solution...",
    "Sent connect request...",
    "Connection timed out",
    "Connection rejected",
    "Connected",
    "Disconnected",
    "Connection timed out",
};

struct ReasonMessage
{
    U32 reason;
    const char *message;
};

// Searched from the top, and the first matching reason wins. A reason listed here hides any text
// the other end sent along.
const ReasonMessage ReasonMessages[] = {
    {ReasonTimedOut, "Your connection timed out.  Please try again later."},
    {ReasonIdle, "The server kicked you because you were idle too long.\n\n"
                 "Feel free to rejoin the game when you are ready."},
    {ReasonSelfDisconnect, ""},
    {ReasonKicked,
     "You were kicked off the server by an admin.\n\n"
     "You can try another server, host your own, or try the server that kicked you again later."},
    {ReasonFloodControl, "Your connection was rejected by the server because you sent too many connection "
                         "requests.\n\nPlease try a different game server, or try again later."},
    {ReasonPuzzle, "Unable to connect to the server.  Disconnected for this reason:\n\n"
                   "Invalid puzzle solution\n\nPlease try a different game server, or try again later."},
    {ReasonShutdown,
     "Remote server shut down.\n\nPlease try a different server, or host a game of your own!"},
    {ReasonServerFull, "Could not connect to server because server is full.\n\n"
                       "Please try a different server, or try again later."},
    {ReasonNeedServerPassword, ""},
    {ReasonBanned, "You are banned from playing on this server.\n\n"
                   "Contact the server administrator if you think this was in error."},
};

// Upper-case digits do not count, so a saved value containing them is treated as plain text and
// gets hashed.
bool isHexDigitLower(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// A saved password already in its wire form.
} // namespace

// An MD5 digest has 16 bytes, so the wire form is exactly 32 lower-case hex digits. A text of 31
// or 33 characters is taken as a plain password.
bool isStoredPasswordHash(const std::string &text)
{
    return text.size() == 2 * md5wrapper::DigestBytes &&
           std::all_of(text.begin(), text.end(), isHexDigitLower);
}

// Applying this twice gives the same result as once for a plain password, provided the salted hash
// comes out as lower-case hex. That lets the settings hold either form.
std::string toPasswordHash(const std::string &saved)
{
    return isStoredPasswordHash(saved) ? saved : md5.hashWithSalt(saved);
}

ConnectionSpeedRates getConnectionSpeedRates(S32 speed)
{
    // Clamping first keeps a speed from a settings file inside the table. By the row labels, 0
    // lands on index 2 (45 and 8000), while 7 is cut to 2 and lands on index 4 (20 and 65535).
    const S32 clamped = std::clamp(speed, SlowestConnectionSpeed, FastestConnectionSpeed);
    return SpeedClassRates[clamped - SlowestConnectionSpeed];
}

std::string cleanPlayerName(const char *name)
{
    // The length limit is applied before trimming, so leading spaces use up part of the allowance.
    std::string cleaned(name, std::min(std::strlen(name), MaxPlayerNameLength));
    const size_t first = cleaned.find_first_not_of(' ');
    // A name made of spaces alone has no first other character. It is erased whole, and the
    // function then returns an empty string.
    cleaned.erase(0, first == std::string::npos ? cleaned.size() : first);
    const size_t last = cleaned.find_last_not_of(' ');
    cleaned.erase(last == std::string::npos ? 0 : last + 1);
    // Works byte by byte after the trim, which removes spaces only. A tab at the front therefore
    // survives as a letter: tab, "Bob", space becomes "XBob". A UTF-8 letter of two bytes becomes
    // "XX".
    for (char &c : cleaned)
        if (U8(c) < 32 || U8(c) > 126 || c == '"') c = 'X';
    return cleaned;
}

// Tries the fixed table first, then the text from the other end, then the bare number. A null or
// empty reasonText is accepted and leads to the number.
std::string getConnectionEndMessage(U32 reason, const char *reasonText)
{
    for (const ReasonMessage &entry : ReasonMessages)
        if (entry.reason == reason) return entry.message;
    if (reasonText && reasonText[0]) return std::string("Disconnected for this reason:\n\n") + reasonText;
    return "Disconnected for unknown reason:\n\nError number: " + std::to_string(reason);
}

// ---- construction ----

GameConnection::GameConnection()
{
    // No game or client record is known yet on this path. The server end gets both in
    // bindServerGame, while a connect request is being read.
    initFields();
}

// The client end has its settings and client record from the start, since writeConnectRequest
// needs them. The owner must not be null.
GameConnection::GameConnection(ClientConnectionOwner *clientGame) : mClientGame(clientGame)
{
    initFields();
    mSettings = clientGame->getGame().getSettings();
    mClientInfo = clientGame->getLocalClientInfo();

    const TNL::F32 loss = mSettings->getSimulatedLoss();
    // Capped before the split, so the two halves together cannot exceed the maximum.
    const U32 lag = std::min(mSettings->getSimulatedLag(), MaxSimulatedLagMs);
    // The first half is rounded up and the second down, so their sum stays the configured lag: 101
    // gives 51 and 50. The loss is not split but applied in full to both.
    setSimulatedConditions(loss, (lag + 1) / 2, loss, lag / 2);
}

void GameConnection::initFields()
{
    // Names repeat on a game link (ships, players, messages): after their
    // first acknowledged delivery they travel as a slot of the string cache.
    setTranslatesStrings();
    mTeamChangeTimer.reset(0, 0);
}

GameConnection::~GameConnection()
{
    const std::string peer = describePeer();
    // A hosting player's leave is logged once, by the server's end of the
    // connection within the process.
    const bool hostsOwnEnd = isLocal() && !isConnectionToClient();
    // The record can be null here, for example when a request failed before bindServerGame created
    // it.
    if (mClientInfo && !mClientInfo->isRobot() && !hostsOwnEnd)
        TNL::logTyped(TNL::LogConnection, "%s - client \"%s\" disconnected.", getRemoteAddress().toString(),
                      TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str());

    // mHasJoined is set only after the player was added to the game, so a refused request writes
    // no "quit" line without an earlier "joined". It also means the client record exists and
    // mJoinTime is valid.
    if (isConnectionToClient() && mHasJoined)
        TNL::logTyped(TNL::ServerFilter, "%s [%s] quit [%s] (%.2lf secs)",
                      TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(), peer.c_str(),
                      TNL::getTimeStamp().c_str(), std::difftime(std::time(nullptr), mJoinTime));

    // The record may outlive its connection.
    if (mClientInfo && mClientInfo->getConnection() == this) mClientInfo->setConnection(nullptr);
}

// Either sign is enough. A local link skips the ban, kick and full-server checks and the password
// delays, and cannot be kicked, so widening this test loosens all of those.
bool GameConnection::isLocal() const
{
    return isLocalConnection() || getConnectionParameters().isLocal;
}

std::string GameConnection::describePeer() const
{
    return isLocal() ? LocalConnectionName : getRemoteAddress().toString();
}

// ---- link ----

void GameConnection::setConnectionSpeed(S32 speed)
{
    // The client passes its configured speed here and the server the fastest class. Values out of
    // range are clamped by the lookup.
    const ConnectionSpeedRates rates = getConnectionSpeedRates(speed);
    setFixedRates(rates.periodMs, rates.periodMs, rates.bandwidth, rates.bandwidth);
}

void GameConnection::readPacket(TNL::BitStream *stream)
{
    // Lets lostContact tell a link that went silent from one that has not yet received anything.
    mReceivedAnyPacket = true;
    ControlObjectConnection::readPacket(stream);
}

// Null on an end without a client game, so callers must check the result.
ObjectHost *GameConnection::getGhostGame() const
{
    return mClientGame ? &mClientGame->getGame() : nullptr;
}

bool GameConnection::lostContact() const
{
    return mReceivedAnyPacket && timeSinceLastReceive() > LostContactMs;
}

const char *GameConnection::getConnectionStateString(S32 state)
{
    // The state comes in as a plain number, so both bounds are tested before it is used as an
    // index.
    if (state < 0 || state >= S32(std::size(ConnectionStateTexts))) return "";
    return ConnectionStateTexts[state];
}

// ---- connect request and accept ----

std::string GameConnection::chooseServerPasswordHash() const
{
    // A hosting player shares the settings with its own server, so the right password is at hand
    // and nothing saved or typed is consulted.
    if (isLocal()) return md5.hashWithSalt(mSettings->getServerPassword());

    const std::string saved =
        mSettings->getSavedServerPassword(getRemoteAddress().toString(), mClientGame->getJoinTargetName());
    // A saved password takes precedence over a typed one, which is used only when nothing is saved
    // for this address and join target.
    if (!saved.empty()) return toPasswordHash(saved);
    return md5.hashWithSalt(mClientGame->getTypedServerPassword());
}

void GameConnection::writeConnectRequest(TNL::BitStream *stream)
{
    ControlObjectConnection::writeConnectRequest(stream);

    // Kept so that onClientSideEstablished can store exactly the hash the server accepted. The
    // writes below must match the reads in readPasswordHash and readPlayerIdentity in order and
    // width, or the server misreads the rest of the request.
    mSentServerPasswordHash = chooseServerPasswordHash();
    stream->writeInt(ReservedByte, ReservedBitCount);
    stream->writeString(mSentServerPasswordHash.c_str());
    stream->writeString(mClientInfo->getName().getString());
    mClientInfo->getId()->write(stream);
    stream->writeFlag(mClientInfo->isAuthenticated());
}

// Must run before the rest of the request is read, because the later steps use mSettings,
// mClientInfo and mServerGame without checking them. On failure the request is refused and the
// reason is left as it was.
bool GameConnection::bindServerGame()
{
    GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
    if (!netInterface) return false;
    Game *game = netInterface->getGame();
    // The game must be a server and must own this very interface, so a request arriving at a
    // client's interface is turned down.
    if (!game || !game->isServer() || game->getNetInterface() != netInterface) return false;

    mServerGame = dynamic_cast<ServerConnectionOwner *>(game);
    if (!mServerGame) return false;
    mSettings = game->getSettings();
    // The name is a placeholder until readPlayerIdentity sets the real one.
    mClientInfo = new FullClientInfo(game, this, StringTableEntry(RemotePlayerName), false);
    return true;
}

bool GameConnection::readPasswordHash(TNL::BitStream *stream, ReasonCode &reason)
{
    // The reserved byte and the hash are read even when the server has no password, as the name
    // and id follow them in the stream.
    mReservedByte = TNL::U8(stream->readInt(ReservedBitCount));
    char hash[TNL::StringBufferSize];
    stream->readString(hash);
    if (!stream->isValid()) return false;

    const std::string &password = mSettings->getServerPassword();
    // With no server password set, whatever hash the client sent is accepted.
    if (password.empty()) return true;
    PasswordDelays *delays = passwordDelays(false);
    const U32 now = TNL::getRealMilliseconds();
    // While an address has to wait, even the right password is refused, and the attempt is not
    // recorded as another wrong one. Without a delay record, as on a local link, the hash is
    // compared at once.
    const bool checked = !delays || delays->mayTry(getRemoteAddress(), now);
    // The comparison ignores case, so hex digits in upper or lower case are equal.
    if (checked && strcasecmp(hash, md5.hashWithSalt(password).c_str()) == 0) return true;
    if (checked && delays) delays->wrong(getRemoteAddress(), nullptr, now);
    reason = ReasonCode(ReasonNeedServerPassword);
    return false;
}

// The records belong to the network interface rather than to the connection, so reconnecting does
// not clear them. Null means that no delay applies, which callers must handle.
PasswordDelays *GameConnection::passwordDelays(bool rolePasswords) const
{
    GameNetInterface *netInterface = dynamic_cast<GameNetInterface *>(getInterface());
    if (!netInterface || isLocal()) return nullptr;
    return rolePasswords ? &netInterface->getRolePasswordDelays() : &netInterface->getServerPasswordDelays();
}

void GameConnection::readPlayerIdentity(TNL::BitStream *stream)
{
    char name[TNL::StringBufferSize];
    stream->readString(name);
    const std::string cleaned = cleanPlayerName(name);
    // Cleaning comes first so that uniqueness is judged on the final spelling. The game may alter
    // the name here, so the cleaned one is kept separately for ban checks and the master server.
    mClientInfo->setName(StringTableEntry(mServerGame->getGame().makeUniqueName(cleaned).c_str()));
    mRequestedName = StringTableEntry(cleaned.c_str());

    mClientInfo->getId()->read(stream);
    // Only the player's claim: the master server confirms it or not.
    mClientInfo->setNeedToCheckAuthenticationWithMaster(stream->readFlag());
}

// Settings are the only source of bans here. Callers choose the flag: admission may pass a claimed
// login, while dropIfBannedUnverified passes false.
bool GameConnection::isPlayerBanned(bool authenticated) const
{
    // The name asked for too: a banned name must not slip in as "name.0".
    const BanList &banList = mSettings->getBanList();
    return banList.isBanned(getRemoteAddress(), mClientInfo->getName().getString(), authenticated) ||
           banList.isBanned(getRemoteAddress(), mRequestedName.getString(), authenticated);
}

// The first failing check decides the reason the player sees: a banned player hears of the ban
// even when the server is also full.
bool GameConnection::checkAdmission(ReasonCode &reason)
{
    if (isLocal()) return true;
    // A claim to be logged in counts only while the master can check it;
    // a claim it then turns down is looked at again (dropIfBannedUnverified).
    const bool authenticated = mClientInfo->getNeedToCheckAuthenticationWithMaster() &&
                               mServerGame->getGame().isConnectedToMaster();
    if (isPlayerBanned(authenticated))
    {
        reason = ReasonCode(ReasonBanned);
        return false;
    }
    // Kicks are looked up by address alone, so changing the name does not help.
    if (mSettings->getBanList().isKicked(getRemoteAddress()))
    {
        reason = ReasonCode(ReasonKicked);
        return false;
    }
    if (mServerGame->isServerFull())
    {
        reason = ReasonCode(ReasonServerFull);
        return false;
    }
    return true;
}

// The order matters: binding supplies the settings, the hash precedes the name in the stream, and
// admission needs the name. The stream is checked before admission so that a cut-off request is
// not judged on half-read data.
bool GameConnection::readConnectRequest(TNL::BitStream *stream, ReasonCode &reason)
{
    if (!ControlObjectConnection::readConnectRequest(stream, reason)) return false;
    if (!bindServerGame()) return false;
    if (!readPasswordHash(stream, reason)) return false;

    readPlayerIdentity(stream);
    if (!stream->isValid()) return false;
    if (!checkAdmission(reason)) return false;

    // Asked last, so a refused player costs the master server no query.
    requestAuthenticationVerification();
    return true;
}

void GameConnection::writeConnectAccept(TNL::BitStream *stream)
{
    ControlObjectConnection::writeConnectAccept(stream);
    // readConnectAccept reads the same two fields in this order, so both functions must change
    // together.
    stream->writeInt(ReservedByte, ReservedBitCount);
    stream->writeFlag(mSettings->getIniSettings().enableServerVoiceChat);
}

bool GameConnection::readConnectAccept(TNL::BitStream *stream, ReasonCode &reason)
{
    if (!ControlObjectConnection::readConnectAccept(stream, reason)) return false;
    mReservedByte = TNL::U8(stream->readInt(ReservedBitCount));
    mVoiceToPeerEnabled = stream->readFlag();
    // A truncated accept fails here, after the fields were filled, so their values count only when
    // this returns true.
    return stream->isValid();
}

// ---- life cycle ----

void GameConnection::onConnectionEstablished()
{
    ControlObjectConnection::onConnectionEstablished();
    if (isConnectionToClient())
        onServerSideEstablished();
    else
        onClientSideEstablished();
}

void GameConnection::onServerSideEstablished()
{
    setConnectionSpeed(FastestConnectionSpeed);
    // The player enters the game only now, not when the request was accepted. onConnectionClosed
    // is the counterpart that removes it.
    mServerGame->addClient(mClientInfo);

    // The client end sets the opposite pair: objects flow from server to client.
    setSendsGhosts(true);
    setReceivesGhosts(false);
    activateGhosting();

    s2cSetServerName(StringTableEntry(mSettings->getHostName().c_str()));
    mJoinTime = std::time(nullptr);
    // Set together with the join time, which the destructor needs for the length of the stay.
    mHasJoined = true;
    mServerGame->getGame().raiseScriptEvent(
        [this](ScriptEventSink &sink) { sink.firePlayerEvent(PlayerJoinedEvent, mClientInfo); });

    // With no level-change password there is nothing to unlock, so each player gets the role and
    // the level list on joining.
    if (mSettings->getLevelChangePassword().empty())
    {
        mClientInfo->setRole(RoleLevelChanger);
        s2cSetRole(RoleLevelChanger, false);
        sendLevelList();
    }

    const std::string peer = describePeer();
    const std::string name = TNL::escapeControlBytes(mClientInfo->getName().getString());
    TNL::logTyped(TNL::LogConnection, "%s - client \"%s\" connected.", getRemoteAddress().toString(),
                  name.c_str());
    TNL::logTyped(TNL::ServerFilter, "%s [%s] joined [%s]", name.c_str(), peer.c_str(),
                  TNL::getTimeStamp().c_str());

    const IniSettings &ini = mSettings->getIniSettings();
    if (ini.allowMapUpload) s2rSendableFlags(SendableLevelUploads);
    // The largest U32, about 49.7 days in milliseconds, serves as a wait that outlasts ordinary
    // play.
    if (!ini.allowTeamChanging) mTeamChangeTimer.reset(TNL::U32(-1), TNL::U32(-1));
    // A player joining while the game is suspended has missed the earlier notice, so it is told
    // now.
    if (mServerGame->getGame().isSuspended()) s2rSetSuspendGame(true);
}

void GameConnection::onClientSideEstablished()
{
    IniSettings &ini = mSettings->getIniSettings();
    setConnectionSpeed(ini.connectionSpeed);
    setSendsGhosts(false);
    setReceivesGhosts(true);
    TNL::logTyped(TNL::LogConnection, "%s - connected to server.", getRemoteAddress().toString());
    mClientInfo->setSpawnDelayed(false);

    if (!isLocal())
    {
        const std::string address = getRemoteAddress().toString();
        // Saving waits until the server has accepted the connection, so a rejected password is not
        // stored. The saved hash passes through toPasswordHash unchanged on the next join.
        mSettings->setSavedServerPassword(address, mClientGame->getJoinTargetName(), mSentServerPasswordHash);
        std::vector<std::string> &recent = ini.recentForeignServers;
        // An address already listed is not added again and keeps its place.
        if (std::find(recent.begin(), recent.end(), address) == recent.end()) recent.push_back(address);
    }

    if (ini.voiceChatVolume == 0) s2rVoiceChatEnable(false);
}

void GameConnection::onConnectAttemptTerminated(ReasonCode reason, const char *reasonText)
{
    ControlObjectConnection::onConnectAttemptTerminated(reason, reasonText);
    // The final false tells the client game that the link was never established;
    // onConnectionClosed passes true.
    if (mClientGame) mClientGame->connectionEnded(getRemoteAddress(), reason, reasonText, false);
}

void GameConnection::onConnectionClosed(ReasonCode reason, const char *reasonText)
{
    ControlObjectConnection::onConnectionClosed(reason, reasonText);
    if (isConnectionToClient())
    {
        if (mServerGame && mClientInfo)
        {
            // Raised before removeClient, so script handlers run while the player is still part of
            // the game.
            mServerGame->getGame().raiseScriptEvent(
                [this](ScriptEventSink &sink) { sink.firePlayerEvent(PlayerLeftEvent, mClientInfo); });
            mServerGame->removeClient(mClientInfo);
        }
        // Its hold on a suspension ends with it.
        if (mServerGame && mServerGame->getSuspensionRequester() == this) mServerGame->requesterLeft();
    }
    else if (mClientGame)
        mClientGame->connectionEnded(getRemoteAddress(), reason, reasonText, true);
}

void GameConnection::onStartGhosting()
{
    ControlObjectConnection::onStartGhosting();
    if (mClientGame) mClientGame->ghostingStarted();
}

void GameConnection::onEndGhosting()
{
    ControlObjectConnection::onEndGhosting();
    if (mClientGame) mClientGame->ghostingEnded();
}

void GameConnection::disconnect(U32 reason, const char *reasonText)
{
    // Only a self-disconnect may close a local link. Any other reason, including a ban, ends in a
    // message and leaves the link open.
    if (reason != ReasonSelfDisconnect && isLocal())
    {
        const StringTableEntry message("Can't kick hosting player");
        // The client end calls the handler directly because the message is already where it must
        // be shown; the server end has to send it.
        if (isConnectionToServer())
            s2cDisplayErrorMessage_handler(message);
        else
            s2cDisplayErrorMessage(message);
        return;
    }
    NetConnection::disconnect(ReasonCode(reason), reasonText);
}

bool GameConnection::takeItemStatusRequest()
{
    // Each request spends a fixed amount of credit that updateTimers refills with elapsed time.
    // From full credit, ItemStatusRequestBurst requests pass at once, then one per
    // ItemStatusRequestCostMs. A refused request costs nothing.
    if (mItemStatusCreditMs < ItemStatusRequestCostMs) return false;
    mItemStatusCreditMs -= ItemStatusRequestCostMs;
    return true;
}

void GameConnection::updateTimers(U32 timeDeltaMs)
{
    if (mMasterCheckTimer.update(timeDeltaMs)) requestAuthenticationVerification();
    if (isConnectionToClient()) creditMoveTime(timeDeltaMs);
    // Unsigned subtraction would wrap, so a wait of 30 with 50 ms elapsed must stop at 0.
    mVoteWaitMs = mVoteWaitMs > timeDeltaMs ? mVoteWaitMs - timeDeltaMs : 0;
    // Added in 64 bits so that a large time step cannot overflow before the cap is applied.
    mItemStatusCreditMs = U32(std::min<TNL::U64>(TNL::U64(mItemStatusCreditMs) + timeDeltaMs,
                                                 ItemStatusRequestBurst * ItemStatusRequestCostMs));
    if (mClientInfo && mClientInfo->updateReturnToGameTimer(timeDeltaMs)) tryEndSpawnDelay();
    // Runs on the server end only, and only when the busy state differs from mRelayedBusy, so an
    // unchanged state causes no traffic.
    if (mServerGame && mClientInfo && mRelayedBusy != isBusy()) relayBusy();
}

// Meant for the server end of a hosting player's link: the role is set on the record and then told
// to the client.
void GameConnection::makeLocalHostOwner()
{
    mClientInfo->setRole(RoleOwner);
    sendLevelList();
    s2cSetRole(RoleOwner, false);
    s2cSetServerName(StringTableEntry(mSettings->getHostName().c_str()));

    // The other end lives in the same process, so its login state can be copied directly. A
    // missing peer makes the cast yield null, and the authentication stays as it was.
    GameConnection *peer = dynamic_cast<GameConnection *>(mLocalPeer.getPointer());
    if (peer && peer->getClientInfo())
    {
        const ClientInfo *host = peer->getClientInfo();
        mClientInfo->setAuthenticated(host->isAuthenticated(), host->getBadges(), host->getGamesPlayed());
    }
}

// ---- master-server verification ----

void GameConnection::dropIfBannedUnverified()
{
    if (isLocal() || !mClientInfo || mClientInfo->isAuthenticated()) return;
    // checkAdmission may have let this player in on a claimed login. Asking again with false
    // applies the bans that the claim had held off.
    if (isPlayerBanned(false)) disconnect(ReasonBanned, "");
}

void GameConnection::requestAuthenticationVerification()
{
    // Without a connected master the name stays unverified and the player
    // plays on unverified.
    if (!mServerGame || !mClientInfo || mClientInfo->isAuthenticated()) return;
    // A player who made no claim to be logged in is not sent to the master.
    if (!mClientInfo->getNeedToCheckAuthenticationWithMaster()) return;
    MasterServerConnection *master = connectedMaster();
    if (!master) return;
    // The name the player asked for, not the unique one it was given.
    master->askToVerifyPlayer(mRequestedName, *mClientInfo->getId());
}

void GameConnection::scheduleAuthenticationRetry()
{
    // When this runs out, updateTimers calls requestAuthenticationVerification again, which does
    // nothing if the player has been verified by then.
    mMasterCheckTimer.reset(AuthenticationRetryMs, AuthenticationRetryMs);
    mMasterCheckCount++;
}

} // namespace Vyn
