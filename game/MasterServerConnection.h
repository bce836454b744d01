// A game's end of its link to the master server: the connect request of its
// kind (client, server or anonymous), the calls it acts on, and the calls it
// sends on behalf of the server browser, the game connection and the server
// game. The owning game creates, connects and retries it
// (Game::checkConnectionToMaster) and holds it weakly; the network interface
// owns it while it lives. A client game is reached through the
// MasterClientOwner it gave its Game base; calls meant for the other kind of
// game are ignored. Main thread only.
#pragma once

#include "master/MasterServerInterface.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNonce.h"

#include <functional>
#include <string>

namespace Vyn
{
using TNL::RefPtr;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;
using TNL::U8;
using TNL::Vector;

class ClientInfo;
class Game;

enum MasterLinkKind : U32
{
    MasterLinkClient = 0,
    MasterLinkServer = 1,
    MasterLinkAnonymous = 2,
};
constexpr U32 MasterLinkKindBitCount = 2;
constexpr U32 MasterRequestWordBits = 32;
constexpr U32 MasterRequestReservedBits = 8;
// Server info flags of the connect request and the status report.
constexpr U32 ServerInfoTestMode = 1;

// The reason an anonymous connection closes with once its work is done.
constexpr U32 ReasonAnonymousDone = 18;
// Sent with ReasonAnotherLogin to a verified player whose name another
// verified player took.
inline constexpr const char *DuplicateLoginText = "Another login was detected";

// Arranged connections: the request's parameters and the acceptance data.
inline constexpr char ArrangedRequestTag[] = "VYN!"; // sent with its zero byte
constexpr U32 ArrangedDataBytes = 48;                // nonce, nonce, secret
constexpr U32 ArrangedSecretOffset = 16;
// A forwarded request punches at most this many of its addresses, so a
// hostile master cannot aim a server at many hosts.
constexpr S32 MaxArrangedPunchAddresses = 8;
// Server addresses one answer of the master gathers; the rest are dropped.
constexpr TNL::U32 MaxGatheredServers = 4096;
inline constexpr char NotAServerReason[] = "Not a server"; // sent with its zero byte

// The verification answers a server waits on before it gives up.
constexpr U32 MaxVerificationRetries = 1;

class MasterServerConnection : public Master::MasterServerInterface
{
    TNL_DECLARE_CLASS(MasterServerConnection);

  public:
    // Made by name for the class registry: no game, kind client. A peer's
    // connect request never makes one.
    MasterServerConnection();
    // Kind server when the game is a server, else client; adaptive rates.
    explicit MasterServerConnection(Game *game);

    Game *getGame() const { return mGame; }
    // The game is going: from now on the connection tells it nothing.
    void detachGame() { mGame = nullptr; }
    U32 getQueryId() const { return mQueryId; }
    MasterLinkKind getConnectionKind() const { return mKind; }
    void setConnectionKind(MasterLinkKind kind) { mKind = kind; }
    const std::string &getMasterName() const { return mMasterName; }
    void setMasterName(const std::string &name) { mMasterName = name; }
    bool isConnected() const { return getConnectionState() == Connected; }

    // ---- senders ----
    // A new query id, then c2mQueryServers with it; its answers gather in
    // the server list. Addresses of an earlier answer that never ended stay
    // there and go out with this one.
    void beginServerQuery();
    // Answers to the pending query or arranged request become stale.
    void abandonServerQuery();
    void sendServerStatus(const StringTableEntry &levelName, const StringTableEntry &gameTypeName,
                          U32 botCount, U32 playerCount, U32 maxPlayers, U32 infoFlags);
    void askToVerifyPlayer(const StringTableEntry &name, const TNL::Nonce &id);
    // Client: asks the master to arrange a connection to the game server.
    void askForArrangedConnection(const TNL::Address &serverAddress);
    // An anonymous connection disconnects itself (ReasonAnonymousDone).
    void closeIfAnonymous();

    // ---- connection events ----
    void onConnectAttemptTerminated(ReasonCode reason, const char *reasonText) override;
    void onConnectionClosed(ReasonCode reason, const char *reasonText) override;
    void onConnectionEstablished() override;
    void writeConnectRequest(TNL::BitStream *stream) override;

    // ---- the calls this program receives ----
    void m2cQueryServersResponse_handler(U32 queryId, Vector<TNL::IPAddress> addresses) override;
    void m2sClientRequestedArrangedConnection_handler(U32 requestId, Vector<TNL::IPAddress> possibleAddresses,
                                                      RefPtr<TNL::ByteBuffer> connectionParameters) override;
    void m2cArrangedConnectionAccepted_handler(U32 requestId, Vector<TNL::IPAddress> possibleAddresses,
                                               RefPtr<TNL::ByteBuffer> connectionData) override;
    void m2cArrangedConnectionRejected_handler(U32 requestId, RefPtr<TNL::ByteBuffer> rejectData) override;
    void m2cSetMOTD_handler(TNL::StringPtr masterName, TNL::StringPtr motdString) override;
    void m2cSetAuthenticated_019_handler(Master::AuthStatusWire authStatus, TNL::Int<32> badges,
                                         TNL::U16 gamesPlayed, TNL::StringPtr correctedName) override;
    void m2cSendChat_handler(StringTableEntry clientName, bool isPrivate, TNL::StringPtr message) override;
    void m2cSendUpdgradeStatus_handler(bool needToUpgrade) override;
    void m2cPlayerJoinedGlobalChat_handler(StringTableEntry playerNick) override;
    void m2cPlayerLeftGlobalChat_handler(StringTableEntry playerNick) override;
    void m2cPlayersInGlobalChat_handler(Vector<StringTableEntry> playerNicks) override;
    void m2sSetAuthenticated_019_handler(Vector<TNL::U8> id, StringTableEntry name,
                                         Master::AuthStatusWire status, TNL::Int<32> badges,
                                         TNL::U16 gamesPlayed) override;
    void m2cSendHighScores_handler(Vector<StringTableEntry> groupNames, Vector<std::string> names,
                                   Vector<std::string> scores) override;
    void m2cSendPlayerLevelRating_handler(U32 databaseId, Master::RatingWire rating) override;
    void m2cSendTotalLevelRating_handler(U32 databaseId, TNL::S16 rating) override;

    // The address the game's socket is bound to, or the machine's own with
    // the bound port when that is the any-address.
    TNL::IPAddress getOwnAddress() const;

  protected:
    Game *mGame = nullptr;

  private:
    void writeServerRequest(TNL::BitStream *stream) const;
    void writeClientRequest(TNL::BitStream *stream) const;
    bool isClientGame() const;
    // The server's verification answer for one player record.
    void verifyPlayer(ClientInfo *player, const StringTableEntry &verifiedName, U32 badges,
                      TNL::U16 gamesPlayed);
    void retryVerification(ClientInfo *player, bool giveUpAfterRetries);

    U32 mQueryId = 0;
    std::string mMasterName;
    MasterLinkKind mKind = MasterLinkClient;
    Vector<TNL::IPAddress> mServerList;
};

// A master connection that runs one piece of work once it is established
// and closes when the master's message of the day arrives.
class AnonymousMasterServerConnection : public MasterServerConnection
{
  public:
    using Callback = std::function<void(AnonymousMasterServerConnection *)>;

    explicit AnonymousMasterServerConnection(Game *game);
    void setOnConnected(Callback callback) { mOnConnected = std::move(callback); }
    const Callback &getOnConnected() const { return mOnConnected; }
    // The game is told as for any master connection, then the callback runs
    // once and is emptied.
    void onConnectionEstablished() override;

  private:
    Callback mOnConnected;
};

// Turns the master's address lists into network addresses, in order.
Vector<TNL::Address> toAddresses(const Vector<TNL::IPAddress> &addresses, S32 maxCount);

} // namespace Vyn
