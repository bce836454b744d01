/*
 * Plays the master's side of the protocol for games under test. tick() drives the interface, which
 * makes a connection object for a game's request; that object decodes the request, settles the
 * class count and from then on turns incoming calls into text lines. Arranged connections are also
 * routed: a request is stored in the master's forwarded map under a new id, and the peer's answer
 * takes it out again and returns to the asker under the asker's own id. Connections made without a
 * master only record.
 */
#include "StandInMaster.h"

#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <cstring>

namespace Vyn
{

TNL_IMPLEMENT_NETCONNECTION(StandInMasterConnection, false);

namespace
{

// These widths must equal those the game writes with. The stream has no field marks, so one wrong
// width would garble every field after it.
constexpr U32 WordBits = 32;
constexpr U32 KindBits = 2;
constexpr U32 ReservedBits = 8;

std::string readText(TNL::BitStream *stream)
{
    // readString fills a buffer of the caller's, which must have the library's full string size;
    // the text is copied out on return.
    char text[TNL::StringBufferSize];
    stream->readString(text);
    return text;
}

std::string textOf(const TNL::ByteBuffer *buffer)
{
    if (!buffer) return "";
    // The bytes need not end in a zero, so the size is passed along. Returning c_str() then cuts
    // the text at the first zero: "no", a zero and more bytes give "no".
    std::string text(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getBufferSize());
    return text.c_str();
}

std::string bytesText(const Vector<TNL::U8> &bytes)
{
    std::string text;
    // Bytes are written as numbers with dots between them: 1, 20, 3 becomes "1.20.3", and an empty
    // vector gives empty text.
    for (TNL::U8 byte : bytes)
        text += (text.empty() ? "" : ".") + std::to_string(byte);
    return text;
}

} // namespace

// The interface makes the stand-in's own connection for a game's request.
class StandInMaster::Interface : public TNL::NetInterface
{
  public:
    // Port 0 lets the system pick a free port, so several masters can run at once; getAddress()
    // tells which port it became.
    Interface(StandInMaster *master)
        : NetInterface(TNL::Address(TNL::IPProtocol, TNL::Address::Localhost, 0)), mMaster(master)
    {
        setAllowsConnections(true);
    }

    TNL::NetConnection *createConnection(const char *className) override
    {
        if (std::strcmp(className, "MasterServerConnection") != 0) return nullptr;
        return new StandInMasterConnection(mMaster);
    }

  private:
    // Does not own: the master holds the interface, and an owning pointer back would keep both
    // alive.
    StandInMaster *mMaster;
};

// ---- connection ----

bool StandInMasterConnection::hasLine(const std::string &line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t StandInMasterConnection::countLines(const std::string &prefix) const
{
    // rfind from position 0 can match only at the start of a line. The prefix is plain text, so
    // "c2mQueryServers 1" also counts "c2mQueryServers 12".
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
}

bool StandInMasterConnection::readConnectRequest(TNL::BitStream *stream, ReasonCode &reason)
{
    // The base class's part comes first in the stream, so it must be read first; if it refuses,
    // the request keeps its default values.
    if (!MasterServerInterface::readConnectRequest(stream, reason)) return false;
    request.protocolVersion = stream->readInt(WordBits);
    request.gameProtocolVersion = stream->readInt(WordBits);
    request.buildVersion = stream->readInt(WordBits);
    // Two bits allow 0 to 3. Only kinds 0 and 1 carry more fields, and these are read in the order
    // they were written.
    request.kind = stream->readInt(KindBits);
    if (request.kind == 1)
    {
        request.botCount = stream->readInt(WordBits);
        request.playerCount = stream->readInt(WordBits);
        request.maxPlayers = stream->readInt(WordBits);
        request.infoFlags = stream->readInt(WordBits);
        request.levelName = readText(stream);
        request.gameTypeName = readText(stream);
        request.serverName = readText(stream);
        request.serverDescription = readText(stream);
    }
    else if (request.kind == 0)
    {
        request.joystickName = readText(stream);
        request.playerName = readText(stream);
        request.password = readText(stream);
        request.reserved = stream->readInt(ReservedBits);
        request.playerId.read(stream);
    }
    // Reading past the end marks the stream invalid, so a request that is too short is refused
    // here, after its fields were filled as far as possible.
    return stream->isValid();
}

void StandInMasterConnection::writeConnectAccept(TNL::BitStream *stream)
{
    // Has to happen before the base class writes the accept, which carries the count. 0 leaves the
    // value settled with the peer.
    if (mMaster && mMaster->agreedClassCount) mEventClassCount = mMaster->agreedClassCount;
    MasterServerInterface::writeConnectAccept(stream);
}

void StandInMasterConnection::onConnectionEstablished()
{
    MasterServerInterface::onConnectionEstablished();
    // Lets a test wait for the end of the handshake with hasLine("connected").
    lines.push_back("connected");
}

void StandInMasterConnection::c2mQueryServers_handler(U32 queryId)
{
    lines.push_back("c2mQueryServers " + std::to_string(queryId));
}

void StandInMasterConnection::c2mRequestArrangedConnection_handler(
    U32 requestId, IPAddress remoteAddress, IPAddress internalAddress,
    RefPtr<TNL::ByteBuffer> connectionParameters)
{
    const TNL::Address target(remoteAddress);
    // Written before any routing, so the line is there even when nobody sits at the target
    // address.
    lines.push_back("c2mRequestArrangedConnection " + std::to_string(requestId) + " " + target.toString() +
                    " " + std::to_string(connectionParameters ? connectionParameters->getBufferSize() : 0) +
                    " " + textOf(connectionParameters));
    StandInMasterConnection *answerer = mMaster ? mMaster->findConnectionAt(target) : nullptr;
    // Without a peer there the test answers, if it wants.
    if (!answerer) return;
    // Askers number their requests on their own, so two may both use 1. The forward ids 1000 and
    // 1001 keep them apart.
    const U32 forwardId = mMaster->nextForwardId++;
    mMaster->forwarded[forwardId] = Forwarded{this, requestId};
    Vector<IPAddress> addresses;
    // The address the master sees comes first, and the one the game reports follows only when it
    // differs. On loopback both may be the same, and the list then has one entry.
    addresses.push_back(getRemoteAddress().toIPAddress());
    if (!(internalAddress == addresses[0])) addresses.push_back(internalAddress);
    answerer->m2sClientRequestedArrangedConnection(forwardId, addresses, connectionParameters);
}

void StandInMasterConnection::s2mAcceptArrangedConnection_handler(U32 requestId, IPAddress internalAddress,
                                                                  RefPtr<TNL::ByteBuffer> connectionData)
{
    lines.push_back("s2mAcceptArrangedConnection " + std::to_string(requestId) + " " +
                    std::to_string(connectionData ? connectionData->getBufferSize() : 0));
    // Yields nothing for an unknown id, a second answer or an asker that has gone; the call is
    // then recorded but not passed on.
    const std::optional<Forwarded> asked = mMaster ? mMaster->takeForwarded(requestId) : std::nullopt;
    if (!asked) return;
    Vector<IPAddress> addresses;
    // This connection belongs to the answering peer, so the asker is told the answerer's
    // addresses.
    addresses.push_back(getRemoteAddress().toIPAddress());
    if (!(internalAddress == addresses[0])) addresses.push_back(internalAddress);
    // The id is translated back: an answer to 1000 reaches the asker as its own request, say 1.
    asked->asker->m2cArrangedConnectionAccepted(asked->askerRequestId, addresses, connectionData);
}

void StandInMasterConnection::s2mRejectArrangedConnection_handler(U32 requestId,
                                                                  RefPtr<TNL::ByteBuffer> rejectData)
{
    lines.push_back("s2mRejectArrangedConnection " + std::to_string(requestId) + " " +
                    std::to_string(rejectData ? rejectData->getBufferSize() : 0) + " " + textOf(rejectData));
    // A refusal also takes the entry out, so a later accept with the same id finds nothing.
    const std::optional<Forwarded> asked = mMaster ? mMaster->takeForwarded(requestId) : std::nullopt;
    if (asked) asked->asker->m2cArrangedConnectionRejected(asked->askerRequestId, rejectData);
}

void StandInMasterConnection::s2mUpdateServerStatus_handler(StringTableEntry levelName,
                                                            StringTableEntry levelType, U32 botCount,
                                                            U32 playerCount, U32 maxPlayers, U32 infoFlags)
{
    // Fields are joined by single spaces without quotes: level Arena, type Zone, 1 bot, 2 of 8
    // players and flags 0 give "s2mUpdateServerStatus Arena Zone 1 2 8 0".
    lines.push_back(std::string("s2mUpdateServerStatus ") + levelName.getString() + " " +
                    levelType.getString() + " " + std::to_string(botCount) + " " +
                    std::to_string(playerCount) + " " + std::to_string(maxPlayers) + " " +
                    std::to_string(infoFlags));
}

void StandInMasterConnection::c2mRequestMOTD_handler()
{
    lines.push_back("c2mRequestMOTD");
}

void StandInMasterConnection::c2mSendChat_handler(TNL::StringPtr message)
{
    lines.push_back(std::string("c2mSendChat ") + message.getString());
}

void StandInMasterConnection::c2mJoinGlobalChat_handler()
{
    lines.push_back("c2mJoinGlobalChat");
}

void StandInMasterConnection::c2mLeaveGlobalChat_handler()
{
    lines.push_back("c2mLeaveGlobalChat");
}

void StandInMasterConnection::s2mRequestAuthentication_handler(Vector<TNL::U8> id, StringTableEntry name)
{
    lines.push_back("s2mRequestAuthentication " + bytesText(id) + " " + name.getString());
}

void StandInMasterConnection::s2mSendStatistics_handler(VersionedGameStats stats)
{
    lines.push_back("s2mSendStatistics " + std::string(stats.valid ? "valid" : "invalid"));
    // Invalid statistics are kept too, so the entries match the s2mSendStatistics lines one for
    // one.
    statistics.push_back(stats);
}

void StandInMasterConnection::s2mAcheivementAchieved_handler(TNL::U8 badgeId, StringTableEntry playerNick)
{
    // to_string prints the badge as a number; appended directly, the byte would become a
    // character.
    lines.push_back("s2mAcheivementAchieved " + std::to_string(badgeId) + " " + playerNick.getString());
}

void StandInMasterConnection::s2mSendLevelInfo_handler(std::string hash, std::string levelName,
                                                       std::string creator, StringTableEntry gameType,
                                                       bool hasLevelGen, TNL::U8 teamCount, S32 winningScore,
                                                       S32 gameDurationInSeconds)
{
    // The level generator flag appears as 1 or 0, between the game type and the team count.
    lines.push_back("s2mSendLevelInfo " + hash + " " + levelName + " " + creator + " " +
                    gameType.getString() + " " + std::to_string(hasLevelGen) + " " +
                    std::to_string(teamCount) + " " + std::to_string(winningScore) + " " +
                    std::to_string(gameDurationInSeconds));
}

void StandInMasterConnection::c2mRequestHighScores_handler()
{
    lines.push_back("c2mRequestHighScores");
}

void StandInMasterConnection::c2mSetLevelRating_handler(U32 databaseId, Master::RatingWire rating)
{
    lines.push_back("c2mSetLevelRating " + std::to_string(databaseId) + " " + std::to_string(rating.value));
}

void StandInMasterConnection::c2mRequestLevelRating_handler(U32 databaseId)
{
    lines.push_back("c2mRequestLevelRating " + std::to_string(databaseId));
}

void StandInMasterConnection::s2mChangeName_handler(StringTableEntry newName)
{
    lines.push_back(std::string("s2mChangeName ") + newName.getString());
}

void StandInMasterConnection::s2mServerDescription_handler(StringTableEntry newDescription)
{
    lines.push_back(std::string("s2mServerDescription ") + newDescription.getString());
}

// ---- master ----

StandInMaster::StandInMaster() : mInterface(new Interface(this)) {}

// Defined here because releasing the interface needs its full class, which the header only
// declares.
StandInMaster::~StandInMaster() = default;

TNL::Address StandInMaster::getAddress() const
{
    return mInterface->getLocalAddress();
}

std::string StandInMaster::getAddressText() const
{
    return getAddress().toString();
}

void StandInMaster::tick()
{
    // Reading comes before sending, so replies caused by packets just read can leave in the same
    // tick. Nothing moves between ticks, so a test must keep calling this.
    mInterface->checkIncomingPackets();
    mInterface->processConnections();
}

std::vector<StandInMasterConnection *> StandInMaster::getConnections()
{
    std::vector<StandInMasterConnection *> result;
    // The pointers in the result do not own their connections, so fetch them anew after a tick
    // instead of keeping them.
    for (const RefPtr<TNL::NetConnection> &connection : mInterface->getConnectionList())
        if (auto *master = dynamic_cast<StandInMasterConnection *>(connection.getPointer()))
            result.push_back(master);
    return result;
}

std::optional<StandInMasterConnection::Forwarded> StandInMaster::takeForwarded(U32 forwardId)
{
    const auto found = forwarded.find(forwardId);
    if (found == forwarded.end()) return std::nullopt;
    // Copied before the erase, which destroys the entry the iterator points to.
    const StandInMasterConnection::Forwarded asked = found->second;
    forwarded.erase(found);
    // The asker pointer turns null when its connection is deleted. The entry is gone from the map
    // by now either way.
    if (!asked.asker) return std::nullopt;
    return asked;
}

StandInMasterConnection *StandInMaster::findConnection(U32 kind)
{
    for (StandInMasterConnection *connection : getConnections())
        if (connection->request.kind == kind) return connection;
    return nullptr;
}

StandInMasterConnection *StandInMaster::findConnectionAt(const TNL::Address &address)
{
    // The comparison includes the port, which is what tells peers apart when they all run on
    // 127.0.0.1.
    for (StandInMasterConnection *connection : getConnections())
        if (connection->getRemoteAddress() == address) return connection;
    return nullptr;
}

} // namespace Vyn
