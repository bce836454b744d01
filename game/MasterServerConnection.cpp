/*
 * Runs a game's link to the master server: it writes the connect request, sends queries and
 * status, and turns the master's calls into calls on the owning game or its MasterClientOwner. The
 * link kind, fixed before connecting, decides what the connect request carries. Server queries and
 * arranged-connection requests share one counter, mQueryId, and their answers count only while
 * they carry its current value. On a server game, the master's verification answers are matched to
 * players by id and may rename, disconnect or retry them. An anonymous link runs one callback once
 * established and closes itself when the message of the day arrives.
 */
#include "game/MasterServerConnection.h"

#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

#include <cstring>

namespace Vyn
{

// Only this side starts a master link: a game server asked by a peer makes none.
TNL_IMPLEMENT_NETCONNECTION(MasterServerConnection, false);

namespace
{

// Copies the bytes into a buffer of its own, so the caller's memory, such as a local array, may go
// away afterwards. With size 0 nothing is read from the pointer.
RefPtr<TNL::ByteBuffer> bufferOf(const U8 *bytes, U32 size)
{
    RefPtr<TNL::ByteBuffer> buffer = new TNL::ByteBuffer(size);
    if (size) std::memcpy(buffer->getBuffer(), bytes, size);
    return buffer;
}

// A text with its zero byte, as the arranged-connection calls carry it.
RefPtr<TNL::ByteBuffer> bufferOfText(const char *text)
{
    // The added 1 takes in the zero byte: "VYN!" makes 5 bytes and "Not a server" makes 13.
    return bufferOf(reinterpret_cast<const U8 *>(text), U32(std::strlen(text) + 1));
}

TNL::Nonce nonceAt(const TNL::ByteBuffer &data, U32 offset)
{
    // Reads without a length check, so the caller must know that a whole nonce lies at the offset.
    return TNL::Nonce(data.getBuffer() + offset);
}

std::string textOf(const TNL::StringTableEntry &entry)
{
    return entry.getString();
}

} // namespace

// Keeps the order and the first maxCount entries; a negative maxCount means no limit. With a limit
// of 8, twelve addresses give the first eight, and an empty list gives an empty one.
Vector<TNL::Address> toAddresses(const Vector<TNL::IPAddress> &addresses, S32 maxCount)
{
    Vector<TNL::Address> result;
    for (S32 i = 0; i < addresses.size() && (maxCount < 0 || i < maxCount); i++)
        result.push_back(TNL::Address(addresses[i]));
    return result;
}

// ---- construction ----

MasterServerConnection::MasterServerConnection() = default;

// The game must not be null here, though it can be detached later. AnonymousMasterServerConnection
// replaces the kind chosen here in its own constructor.
MasterServerConnection::MasterServerConnection(Game *game) : mGame(game)
{
    mKind = game->isServer() ? MasterLinkServer : MasterLinkClient;
    setIsConnectionToServer();
    setAdaptive();
}

// The guard of the client-side handlers: once it is true, both mGame and its master client can be
// used without another null check. It turns false as soon as detachGame() has run, so late calls
// from the master are dropped.
bool MasterServerConnection::isClientGame() const
{
    return mGame && !mGame->isServer() && mGame->getMasterClient();
}

// Needs a game: it does not check mGame, so callers must not use it after detachGame().
TNL::IPAddress MasterServerConnection::getOwnAddress() const
{
    return mGame->getNetInterface()->getLocalAddress().toIPAddress();
}

// ---- senders ----

void MasterServerConnection::beginServerQuery()
{
    // The id is raised before sending, so the request carries the very value the answers are
    // compared with. The counter starts at 0, so the first request goes out with id 1.
    mQueryId++;
    c2mQueryServers(mQueryId);
}

void MasterServerConnection::abandonServerQuery()
{
    mQueryId++;
}

void MasterServerConnection::sendServerStatus(const StringTableEntry &levelName,
                                              const StringTableEntry &gameTypeName, U32 botCount,
                                              U32 playerCount, U32 maxPlayers, U32 infoFlags)
{
    s2mUpdateServerStatus(levelName, gameTypeName, botCount, playerCount, maxPlayers, infoFlags);
}

void MasterServerConnection::askToVerifyPlayer(const StringTableEntry &name, const TNL::Nonce &id)
{
    // The master's answer brings this id back, and m2sSetAuthenticated_019_handler finds the
    // player by it, not by the name.
    s2mRequestAuthentication(id.toBytes(), name);
}

void MasterServerConnection::askForArrangedConnection(const TNL::Address &serverAddress)
{
    // The counter is shared with the server query, so asking for an arranged connection also makes
    // the answers of a running query stale, and a new query does the same to this request.
    mQueryId++;
    c2mRequestArrangedConnection(mQueryId, serverAddress.toIPAddress(), getOwnAddress(),
                                 bufferOfText(ArrangedRequestTag));
}

void MasterServerConnection::closeIfAnonymous()
{
    // Does nothing for the client and server kinds, so the message of the day handler can call it
    // without asking which kind it is.
    if (mKind == MasterLinkAnonymous) disconnect(ReasonCode(ReasonAnonymousDone), "");
}

// ---- connection events ----

void MasterServerConnection::onConnectAttemptTerminated(ReasonCode reason, const char *reasonText)
{
    // The last argument tells the client how the link ended: false for an attempt that never got
    // through, true in onConnectionClosed for a link that had been up.
    MasterServerInterface::onConnectAttemptTerminated(reason, reasonText);
    if (isClientGame()) mGame->getMasterClient()->onMasterConnectionEnded(reason, reasonText, false);
}

void MasterServerConnection::onConnectionClosed(ReasonCode reason, const char *reasonText)
{
    MasterServerInterface::onConnectionClosed(reason, reasonText);
    if (isClientGame()) mGame->getMasterClient()->onMasterConnectionEnded(reason, reasonText, true);
}

void MasterServerConnection::onConnectionEstablished()
{
    // The side flag was set at construction: the library's step is not needed.
    if (mGame) mGame->onConnectedToMaster();
}

void MasterServerConnection::writeConnectRequest(TNL::BitStream *stream)
{
    // The order and widths of these writes are the wire format, so a change here must be matched
    // by the reader. The base class's part comes first.
    MasterServerInterface::writeConnectRequest(stream);
    stream->writeInt(Master::MasterProtocolVersion, MasterRequestWordBits);
    stream->writeInt(Master::MasterGameProtocolVersion, MasterRequestWordBits);
    stream->writeInt(Master::BuildVersion, MasterRequestWordBits);
    // Two bits hold 0 to 3, enough for the three kinds; a kind above 3 would need a larger
    // MasterLinkKindBitCount. An anonymous link writes nothing after this field.
    stream->writeInt(mKind, MasterLinkKindBitCount);
    if (!mGame) return;
    if (mKind == MasterLinkServer)
        writeServerRequest(stream);
    else if (mKind == MasterLinkClient && mGame->getMasterClient())
        writeClientRequest(stream);
}

// Writes four numbers, then four strings, in a fixed order. Without a game type the level and type
// names go out as empty strings, not left out, so the host name and description keep their places.
void MasterServerConnection::writeServerRequest(TNL::BitStream *stream) const
{
    const GameSettings &settings = *mGame->getSettings();
    const GameTypeFace *gameType = mGame->getGameType();
    stream->writeInt(U32(mGame->getRobotCount()), MasterRequestWordBits);
    stream->writeInt(U32(mGame->getPlayerCount()), MasterRequestWordBits);
    stream->writeInt(mGame->getMaxPlayers(), MasterRequestWordBits);
    stream->writeInt(mGame->isTestServer() ? ServerInfoTestMode : 0, MasterRequestWordBits);
    stream->writeString(gameType ? gameType->getLevelName().getString() : "");
    stream->writeString(gameType ? gameType->getGameTypeName().c_str() : "");
    stream->writeString(settings.getHostName().c_str());
    stream->writeString(settings.getHostDescr().c_str());
}

// The caller has already checked that the game has a master client; it is used here without a
// test.
void MasterServerConnection::writeClientRequest(TNL::BitStream *stream) const
{
    MasterClientOwner *client = mGame->getMasterClient();
    const GameSettings &settings = *mGame->getSettings();
    stream->writeString(client->getJoystickName().c_str());
    stream->writeString(settings.getPlayerName().c_str());
    // The link has no key exchange: only the salted digest travels.
    const std::string &password = settings.getPlayerPassword();
    // An empty password goes out as an empty string and is not hashed. The hashed text is a
    // temporary that lives until the end of this statement, so its c_str() must not be kept for
    // later.
    stream->writeString(password.empty() ? "" : md5.hashWithSalt(password).c_str());
    // The reserved bits must be written even though they are zero: the id that follows is read
    // from the position after them.
    stream->writeInt(0, MasterRequestReservedBits);
    client->getLocalClientInfo()->getId()->write(stream);
}

// ---- server list ----

void MasterServerConnection::m2cQueryServersResponse_handler(U32 queryId, Vector<TNL::IPAddress> addresses)
{
    // The list may come in several answers with the same id. For example, answers of 20 and 10
    // addresses only gather, and the empty one after them hands over all 30 at once. An empty
    // first answer after a finished query hands over an empty list.
    if (!isClientGame() || queryId != mQueryId) return;
    if (!addresses.empty())
    {
        // A master that never ends its answer must not fill the memory.
        for (const TNL::IPAddress &address : addresses)
            if (U32(mServerList.size()) < MaxGatheredServers) mServerList.push_back(address);
        return;
    }
    // The empty answer ends the query's answer.
    mGame->getMasterClient()->gotServerListFromMaster(mServerList);
    // Without this the next query would hand over these servers again along with its own.
    mServerList.clear();
}

// ---- arranged connections ----

void MasterServerConnection::m2sClientRequestedArrangedConnection_handler(
    U32 requestId, Vector<TNL::IPAddress> possibleAddresses, RefPtr<TNL::ByteBuffer> connectionParameters)
{
    if (!mGame) return;
    // A client game answers with a rejection instead of staying silent, so the request does not
    // simply hang at the asking side.
    if (!mGame->isServer())
    {
        if (!possibleAddresses.empty())
            TNL::logTyped(TNL::LogConnection, "Rejecting arranged connection from %s, We're not a server!",
                          TNL::Address(possibleAddresses[0]).toString());
        s2mRejectArrangedConnection(requestId, bufferOfText(NotAServerReason));
        return;
    }
    if (possibleAddresses.empty())
    {
        TNL::logTyped(TNL::LogConnection, "Ignoring an arranged connection request without an address");
        return;
    }

    // The list was found not empty and the limit is above zero, so addresses[0] exists below.
    const Vector<TNL::Address> addresses = toAddresses(possibleAddresses, MaxArrangedPunchAddresses);
    // One random block serves both ends: bytes 0 to 15 are the two nonces and bytes 16 to 47 the
    // 32-byte secret. The same 48 bytes go to the master for the other side, which cuts them at
    // the same offsets, so both ends start with equal values.
    U8 bytes[ArrangedDataBytes];
    TNL::Random::read(bytes, ArrangedDataBytes);
    RefPtr<TNL::ByteBuffer> data = bufferOf(bytes, ArrangedDataBytes);
    s2mAcceptArrangedConnection(requestId, getOwnAddress(), data);

    RefPtr<GameConnection> connection = new GameConnection();
    connection->setNetAddress(addresses[0]);
    TNL::logTyped(TNL::LogConnection, "Accepting arranged connection from %s", addresses[0].toString());
    RefPtr<TNL::ByteBuffer> secret =
        bufferOf(bytes + ArrangedSecretOffset, ArrangedDataBytes - ArrangedSecretOffset);
    // The first flag is TNL's initiator mark: false on this accepting side, true in
    // m2cArrangedConnectionAccepted_handler. The two ends must differ in it.
    connection->connectArranged(mGame->getNetInterface(), addresses, nonceAt(*data, 0),
                                nonceAt(*data, TNL::Nonce::NonceSize), secret, false, false, false);
}

void MasterServerConnection::m2cArrangedConnectionAccepted_handler(U32 requestId,
                                                                   Vector<TNL::IPAddress> possibleAddresses,
                                                                   RefPtr<TNL::ByteBuffer> connectionData)
{
    if (!isClientGame() || requestId != mQueryId || !connectionData) return;
    const U32 size = connectionData->getBufferSize();
    // Must come before the nonces and the secret are cut out, since those reads do not check the
    // length. Past both size tests the data is exactly 48 bytes, which leaves 48 - 16 = 32 for the
    // secret.
    if (size < ArrangedDataBytes) return;
    MasterClientOwner *client = mGame->getMasterClient();
    if (size > ArrangedDataBytes)
    {
        // The handshake takes a secret of exactly the remaining 32 bytes:
        // anything longer could only time out.
        TNL::logTyped(TNL::LogConnection, "Arranged connection data of %u bytes refused", size);
        client->arrangedConnectionRejected("Unusable connection data");
        return;
    }

    TNL::logTyped(TNL::LogConnection, "Remote host accepted arranged connection.");
    // Unlike the accepting server, the client takes the whole address list; -1 means no limit.
    const Vector<TNL::Address> addresses = toAddresses(possibleAddresses, -1);
    GameConnection *connection = client->makeConnectionToServer();
    RefPtr<TNL::ByteBuffer> secret =
        bufferOf(connectionData->getBuffer() + ArrangedSecretOffset, size - ArrangedSecretOffset);
    connection->connectArranged(mGame->getNetInterface(), addresses, nonceAt(*connectionData, 0),
                                nonceAt(*connectionData, TNL::Nonce::NonceSize), secret, true, false, false);
}

void MasterServerConnection::m2cArrangedConnectionRejected_handler(U32 requestId,
                                                                   RefPtr<TNL::ByteBuffer> rejectData)
{
    if (!isClientGame() || requestId != mQueryId) return;
    // A reason without its zero byte reads correctly too.
    std::string reason;
    if (rejectData)
        reason.assign(reinterpret_cast<const char *>(rejectData->getBuffer()), rejectData->getBufferSize());
    // Cuts the text at its first zero byte: the 13 bytes of "Not a server" become 12 characters.
    // Without reject data the reason stays empty, and the client is still told of the rejection.
    reason = reason.c_str();
    TNL::logTyped(TNL::LogConnection, "Arranged connection rejected: %s",
                  TNL::escapeControlBytes(reason).c_str());
    mGame->getMasterClient()->arrangedConnectionRejected(reason.c_str());
}

// ---- lobby, message of the day, upgrade notice, high scores, ratings ----

void MasterServerConnection::m2cSetMOTD_handler(TNL::StringPtr masterName, TNL::StringPtr motdString)
{
    if (isClientGame())
    {
        mMasterName = masterName.getString();
        mGame->getMasterClient()->setMOTD(motdString.getString());
    }
    // Outside the client test on purpose: an anonymous link opened by a server game must close
    // here too.
    closeIfAnonymous();
}

void MasterServerConnection::m2cSendChat_handler(StringTableEntry clientName, bool isPrivate,
                                                 TNL::StringPtr message)
{
    if (isClientGame())
        mGame->getMasterClient()->gotGlobalChatMessage(clientName.getString(), message.getString(),
                                                       isPrivate);
}

void MasterServerConnection::m2cSendUpdgradeStatus_handler(bool needToUpgrade)
{
    if (isClientGame()) mGame->getMasterClient()->setNeedToUpgrade(needToUpgrade);
}

void MasterServerConnection::m2cPlayerJoinedGlobalChat_handler(StringTableEntry playerNick)
{
    if (isClientGame()) mGame->getMasterClient()->playerJoinedGlobalChat(playerNick);
}

void MasterServerConnection::m2cPlayerLeftGlobalChat_handler(StringTableEntry playerNick)
{
    if (isClientGame()) mGame->getMasterClient()->playerLeftGlobalChat(playerNick);
}

void MasterServerConnection::m2cPlayersInGlobalChat_handler(Vector<StringTableEntry> playerNicks)
{
    if (isClientGame()) mGame->getMasterClient()->setPlayersInGlobalChat(playerNicks);
}

void MasterServerConnection::m2cSendHighScores_handler(Vector<StringTableEntry> groupNames,
                                                       Vector<std::string> names, Vector<std::string> scores)
{
    if (isClientGame()) mGame->getMasterClient()->gotHighScores(groupNames, names, scores);
}

void MasterServerConnection::m2cSendPlayerLevelRating_handler(U32 databaseId, Master::RatingWire rating)
{
    // The answer may arrive after the game has moved to another level; the id test keeps an old
    // level's rating off the new one.
    if (!isClientGame() || databaseId != mGame->getLevelDatabaseId()) return;
    // The raw field may hold 3, which is no rating.
    if (rating.value > Master::RatingWireMax) return;
    // The wire value is shifted up by RatingWireOffset: a value equal to the offset means 0, and
    // smaller ones come out negative.
    mGame->getMasterClient()->setPlayerLevelRating(S32(rating.value) - Master::RatingWireOffset);
}

void MasterServerConnection::m2cSendTotalLevelRating_handler(U32 databaseId, TNL::S16 rating)
{
    // The total is already a signed number, so no offset is taken off here.
    if (isClientGame() && databaseId == mGame->getLevelDatabaseId())
        mGame->getMasterClient()->setTotalLevelRating(rating);
}

// ---- verification ----

void MasterServerConnection::m2cSetAuthenticated_019_handler(Master::AuthStatusWire authStatus,
                                                             TNL::Int<32> badges, TNL::U16 gamesPlayed,
                                                             TNL::StringPtr correctedName)
{
    if (!isClientGame()) return;
    MasterClientOwner *client = mGame->getMasterClient();
    ClientInfo *local = client->getLocalClientInfo();
    // On the client, any status but success counts as not verified, the unknown and try-again
    // answers included. Only the server side retries.
    if (authStatus.value != Master::AuthenticationSucceeded)
    {
        local->setAuthenticated(false, 0, 0);
        return;
    }
    client->setPlayerNameFromMaster(correctedName.getString());
    local->setAuthenticated(true, U32(badges.value), gamesPlayed);
    // The server asks the master in turn.
    if (GameConnection *server = client->getGameConnectionToServer()) server->c2sSetAuthenticated();
}

void MasterServerConnection::m2sSetAuthenticated_019_handler(Vector<TNL::U8> id, StringTableEntry name,
                                                             Master::AuthStatusWire status,
                                                             TNL::Int<32> badges, TNL::U16 gamesPlayed)
{
    if (!mGame || !mGame->isServer()) return;
    const TNL::Nonce nonce = TNL::Nonce::fromBytes(id);
    ClientInfo *player = nullptr;
    // The loop only looks and stops at the first match; changes to the player list start after it,
    // so walking the game's own list is fine here.
    for (const RefPtr<ClientInfo> &candidate : mGame->getClientInfos())
        if (*candidate->getId() == nonce)
        {
            player = candidate;
            break;
        }
    // The player may have left while the master was answering.
    if (!player) return;

    switch (status.value)
    {
    case Master::AuthenticationSucceeded:
        verifyPlayer(player, name, U32(badges.value), gamesPlayed);
        break;
    case Master::AuthenticationUnknown:
        retryVerification(player, true);
        break;
    case Master::AuthenticationTryAgain:
        retryVerification(player, false);
        break;
    // Also takes status values this code does not know, so an unexpected answer is treated as a
    // refusal and not as a success.
    default:
        // Turned down: a ban on unverified players now applies.
        if (GameConnection *connection = player->getConnection()) connection->dropIfBannedUnverified();
        break;
    }
}

void MasterServerConnection::verifyPlayer(ClientInfo *player, const StringTableEntry &verifiedName,
                                          U32 badges, TNL::U16 gamesPlayed)
{
    // Keeps the record alive to the end of the method, even if a disconnect or rename below makes
    // the game drop its own reference.
    RefPtr<ClientInfo> holder = player;
    player->setAuthenticated(true, badges, gamesPlayed);

    // Whoever else holds the verified name loses it, or the game when
    // verified under it too.
    const TNL::Vector<RefPtr<ClientInfo>> players = mGame->getClientInfos();
    // Walks a copy of the list that holds its own references, so players may be removed from the
    // game's list by the disconnects without upsetting the loop.
    for (const RefPtr<ClientInfo> &other : players)
    {
        if (other == player || other->getName() != verifiedName) continue;
        // A record with the same valid id belongs to the same player and keeps the name. An id
        // that is not valid proves nothing, so such a record is treated as a rival.
        if (other->getId()->isValid() && *other->getId() == *player->getId()) continue;
        if (other->isAuthenticated())
        {
            if (GameConnection *connection = other->getConnection())
                connection->disconnect(ReasonAnotherLogin, DuplicateLoginText);
        }
        else
            mGame->changeClientName(other, mGame->makeUniqueName(textOf(other->getName())));
    }

    const StringTableEntry oldName = player->getName();
    // The name is blanked while a unique one is sought, so the player's own record does not count
    // as a holder of it. Otherwise a player already called "Ann" and verified as "Ann" could be
    // given a different name.
    player->setName(StringTableEntry(""));
    const std::string uniqueName = mGame->makeUniqueName(textOf(verifiedName));
    // The old name must be back before changeClientName, so that the change starts from the name
    // the others know. If the unique name equals it, no rename takes place.
    player->setName(oldName);
    if (uniqueName != textOf(oldName)) mGame->changeClientName(player, uniqueName);
}

// Handles two answers: for an unknown result the retries are limited, while for a try-again answer
// giveUpAfterRetries is false and another attempt is scheduled each time.
void MasterServerConnection::retryVerification(ClientInfo *player, bool giveUpAfterRetries)
{
    GameConnection *connection = player->getConnection();
    if (!connection) return;
    // With MaxVerificationRetries at 1, counts of 0 and 1 schedule another attempt and a count of
    // 2 gives up.
    if (giveUpAfterRetries && connection->getAuthenticationAttempts() > MaxVerificationRetries)
    {
        player->setAuthenticated(false, 0, 0);
        connection->dropIfBannedUnverified();
    }
    else
        connection->scheduleAuthenticationRetry();
}

// ---- anonymous connection ----

AnonymousMasterServerConnection::AnonymousMasterServerConnection(Game *game) : MasterServerConnection(game)
{
    // Has to be set before the connect request is written, since the kind travels in it;
    // closeIfAnonymous() depends on it as well.
    setConnectionKind(MasterLinkAnonymous);
}

void AnonymousMasterServerConnection::onConnectionEstablished()
{
    MasterServerConnection::onConnectionEstablished();
    if (!mOnConnected) return;
    // Emptied before it runs: the callback may close this connection.
    Callback callback = std::move(mOnConnected);
    // A moved-from std::function is not guaranteed to be empty, so it is cleared explicitly; this
    // is what makes the callback run only once.
    mOnConnected = nullptr;
    // Stays the last step: no member is touched after the callback, which may have closed this
    // connection.
    callback(this);
}

} // namespace Vyn
