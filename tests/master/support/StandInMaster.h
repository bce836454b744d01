// A stand-in master server for tests: a network interface on 127.0.0.1 that
// accepts "MasterServerConnection" connections with the master protocol's
// event classes, decodes each connect request, writes a line for every call
// it receives ("c2mQueryServers 3"), lets a test send any m2c or m2s call on
// a connection, forwards arranged-connection requests between its peers and
// agrees to a chosen event-class count. Loopback only. Main thread only.
#pragma once

#include "master/MasterServerInterface.h"
#include "stats/GameStats.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlNonce.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vyn
{
using TNL::IPAddress;
using TNL::RefPtr;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;
using TNL::Vector;

class StandInMaster;

// What a game's connect request to the master held.
struct MasterConnectRequest
{
    U32 protocolVersion = 0;
    U32 gameProtocolVersion = 0;
    U32 buildVersion = 0;
    U32 kind = 0;
    // kind 1, server
    U32 botCount = 0, playerCount = 0, maxPlayers = 0, infoFlags = 0;
    std::string levelName, gameTypeName, serverName, serverDescription;
    // kind 0, client
    std::string joystickName, playerName, password;
    U32 reserved = 0;
    TNL::Nonce playerId;
};

class StandInMasterConnection : public Master::MasterServerInterface
{
    TNL_DECLARE_CLASS(StandInMasterConnection);

  public:
    StandInMasterConnection() = default;
    explicit StandInMasterConnection(StandInMaster *master) : mMaster(master) {}

    MasterConnectRequest request;
    std::vector<std::string> lines; // every call received, decoded
    std::vector<VersionedGameStats> statistics;
    bool hasLine(const std::string &line) const;
    size_t countLines(const std::string &prefix) const;

    bool readConnectRequest(TNL::BitStream *stream, ReasonCode &reason) override;
    void writeConnectAccept(TNL::BitStream *stream) override;
    void onConnectionEstablished() override;

    void c2mQueryServers_handler(U32 queryId) override;
    void c2mRequestArrangedConnection_handler(U32 requestId, IPAddress remoteAddress,
                                              IPAddress internalAddress,
                                              RefPtr<TNL::ByteBuffer> connectionParameters) override;
    void s2mAcceptArrangedConnection_handler(U32 requestId, IPAddress internalAddress,
                                             RefPtr<TNL::ByteBuffer> connectionData) override;
    void s2mRejectArrangedConnection_handler(U32 requestId, RefPtr<TNL::ByteBuffer> rejectData) override;
    void s2mUpdateServerStatus_handler(StringTableEntry levelName, StringTableEntry levelType, U32 botCount,
                                       U32 playerCount, U32 maxPlayers, U32 infoFlags) override;
    void c2mRequestMOTD_handler() override;
    void c2mSendChat_handler(TNL::StringPtr message) override;
    void c2mJoinGlobalChat_handler() override;
    void c2mLeaveGlobalChat_handler() override;
    void s2mRequestAuthentication_handler(Vector<TNL::U8> id, StringTableEntry name) override;
    void s2mSendStatistics_handler(VersionedGameStats stats) override;
    void s2mAcheivementAchieved_handler(TNL::U8 badgeId, StringTableEntry playerNick) override;
    void s2mSendLevelInfo_handler(std::string hash, std::string levelName, std::string creator,
                                  StringTableEntry gameType, bool hasLevelGen, TNL::U8 teamCount,
                                  S32 winningScore, S32 gameDurationInSeconds) override;
    void c2mRequestHighScores_handler() override;
    void c2mSetLevelRating_handler(U32 databaseId, Master::RatingWire rating) override;
    void c2mRequestLevelRating_handler(U32 databaseId) override;
    void s2mChangeName_handler(StringTableEntry newName) override;
    void s2mServerDescription_handler(StringTableEntry newDescription) override;

    // The arranged request handed on to the answering peer, and who asked.
    struct Forwarded
    {
        TNL::SafePtr<StandInMasterConnection> asker;
        U32 askerRequestId;
    };

  private:
    StandInMaster *mMaster = nullptr;
};

class StandInMaster
{
  public:
    // Binds a free port on 127.0.0.1.
    StandInMaster();
    ~StandInMaster();

    TNL::Address getAddress() const;
    std::string getAddressText() const;
    // Reads what arrived and sends what is due.
    void tick();
    // The event-class count the accept agrees to; 0: the peer's own.
    U32 agreedClassCount = 0;
    // Established connections, oldest first (gone ones are dropped).
    std::vector<StandInMasterConnection *> getConnections();
    // The first established connection of the kind, or null.
    StandInMasterConnection *findConnection(U32 kind);
    // The established connection whose peer is at the address, or null.
    StandInMasterConnection *findConnectionAt(const TNL::Address &address);

    // Arranged requests in flight, by the id the answering peer was given.
    std::map<U32, StandInMasterConnection::Forwarded> forwarded;
    U32 nextForwardId = 1000;
    // The asker of a forwarded request, once; none when unknown or gone.
    std::optional<StandInMasterConnection::Forwarded> takeForwarded(U32 forwardId);

  private:
    class Interface;
    RefPtr<Interface> mInterface;
};

} // namespace Vyn
