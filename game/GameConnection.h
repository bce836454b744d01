// The one connection class between a game client and a game server. Over the
// move layer it carries the connect request (password hash, name, identity,
// logged-in claim) and accept, admission with its refusal reasons, the
// player's arrival and departure on both sides, and the connection's own 46
// remote procedure calls.
//
// The client game makes one to join a server; on a server the network
// library makes one per connect request, by class name, and readConnectRequest
// admits or refuses it. Refusals and closings carry a reason code (see
// GameConnectionReason) and an optional text.
//
// Ownership: reference counted. The connection holds a reference to its
// player record, which points back to it; the owning games are not owned.
// Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "core/Timer.h"
#include "game/ChatCheck.h"
#include "game/ControlObjectConnection.h"
#include "game/objects/ObjectHost.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlRPC.h"
#include "tnl/tnlStringPtr.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlVector.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace Vyn
{
using TNL::RefPtr;
using TNL::StringTableEntry;
using TNL::U16;

class ClientConnectionOwner;
class ClientInfo;
class GameSettings;
class MasterServerConnection;
class OutgoingLevelTransfer;
class PasswordDelays;
class ServerConnectionOwner;

// Codes that end a connect attempt or a connection: the network library's,
// as the game uses them, and the game's own.
enum GameConnectionReason : U32
{
    ReasonTimedOut = TNL::NetConnection::CodeTimeout,
    ReasonIdle = TNL::NetConnection::CodeIdle,
    ReasonSelfDisconnect = TNL::NetConnection::CodeSelfDisconnect,
    ReasonKicked = TNL::NetConnection::CodeKicked,
    ReasonFloodControl = TNL::NetConnection::CodeFloodControl,
    ReasonPuzzle = TNL::NetConnection::CodePuzzle,
    ReasonTooManyWrongPasswords = TNL::NetConnection::CodeError,
    ReasonShutdown = TNL::NetConnection::CodeShutdown,
    ReasonServerFull = TNL::NetConnection::CodeServerFull,
    ReasonNeedServerPassword = 15,
    ReasonBanned = TNL::NetConnection::CodeBanned,
    ReasonAnotherLogin = 20,
};

// Connection speed classes: send and receive period (ms), bandwidth (bytes/s).
struct ConnectionSpeedRates
{
    U32 periodMs;
    U32 bandwidth;
};
constexpr S32 SlowestConnectionSpeed = -2;
constexpr S32 FastestConnectionSpeed = 2;
ConnectionSpeedRates getConnectionSpeedRates(S32 speed); // clamped to the classes

// A requested name as the server keeps it: the first MaxPlayerNameLength
// characters, without leading and trailing spaces, with every byte outside
// 32..126 and every double quote made "X".
std::string cleanPlayerName(const char *name);

// A saved password in its wire form: a stored hash (32 lower-case hex
// digits) as it is, older plain text hashed.
bool isStoredPasswordHash(const std::string &text);
std::string toPasswordHash(const std::string &saved);

// What a client shows for a closing reason: the body of the box titled
// "Connection Terminated"; "" for a reason that shows nothing (2, 15).
std::string getConnectionEndMessage(U32 reason, const char *reasonText);

// The colours the server's message calls name by index: white, red, green,
// blue, cyan, yellow, pale green, dark red. An index beyond shows white.
constexpr U32 MessageColorCount = 8;
Color getMessageColor(U32 index);
// The sound id that plays nothing.
constexpr U32 SilentSoundId = 1;
// The message colour of success lines and touchdowns.
constexpr U32 SuccessMessageColor = 6;
inline constexpr const char *TouchdownText = "Touchdown!";

// A level of the server's list as a client keeps it.
struct ServerLevelEntry
{
    StringTableEntry name;
    S32 gameType;
};
// The game type number of s2cAddLevel that empties the client's list.
constexpr U32 ClearLevelListType = 9;
// The most levels a client keeps of a server's list; later ones are not
// listed, so that a server cannot grow a client without bound.
constexpr S32 MaxServerLevelListEntries = 2048;

// c2sSetParam kinds.
enum ParamKind : U32
{
    LevelChangePasswordParam = 0,
    AdminPasswordParam = 1,
    OwnerPasswordParam = 2,
    ServerPasswordParam = 3,
    ServerNameParam = 4,
    ServerDescriptionParam = 5,
    LevelDirParam = 6,
    DeleteLevelParam = 7,
    UndeleteLevelParam = 8,
    ParamKindCount = 9,
};

class GameConnection : public ControlObjectConnection, public ChatCheck, public GhostGameSource
{
    TNL_DECLARE_CLASS(GameConnection);

  public:
    // A contact is lost when packets arrived once and none for this long.
    static constexpr U32 LostContactMs = 2000;
    static constexpr U32 AuthenticationRetryMs = 11000;
    static constexpr U32 MaxSimulatedLagMs = 1000;
    static constexpr U32 TooManyWrongPasswords = 20; // the next one closes
    // A busy player counts as idle this much sooner.
    static constexpr U32 BusyIdleHeadStartMs = 18000;
    // The extra wait of a spawn delay with penalty, and its wire form in
    // 100 ms steps.
    static constexpr U32 SpawnDelayPenaltyMs = 5000;
    static constexpr U32 SpawnDelayStepMs = 100;
    // Sendable flags: level uploads are accepted.
    static constexpr TNL::U8 SendableLevelUploads = 1;
    static constexpr U32 ReservedByte = 0;
    static constexpr U32 ReservedBitCount = 8;
    static constexpr U32 PlayerIdBitCount = 64;
    inline static constexpr const char *RemotePlayerName = "Remote Player";
    inline static constexpr const char *LocalConnectionName = "Local Connection";
    // Item-status requests each make the server resend an item's full state
    // (and a miss walks every object): a connection may make this many a
    // second, in bursts of up to ItemStatusRequestBurst; the rest are dropped.
    static constexpr U32 ItemStatusRequestsPerSecond = 20;
    static constexpr U32 ItemStatusRequestBurst = 20;
    static constexpr U32 ItemStatusRequestCostMs = 1000 / ItemStatusRequestsPerSecond;

    // Both sides translate string-table entries through a connection string
    // table, so both ends of a game link must be game connections.
    // Server side; settings, owner and player record come with the request.
    GameConnection();
    // Client side: the game's settings and local record, and the simulated
    // loss and latency of the settings.
    explicit GameConnection(ClientConnectionOwner *clientGame);
    // Logs the departure.
    ~GameConnection() override;

    ClientConnectionOwner *getClientGame() const { return mClientGame; }
    // Client: the game its ghosts join; null once the client game has gone.
    ObjectHost *getGhostGame() const override;
    void setClientGame(ClientConnectionOwner *clientGame) { mClientGame = clientGame; }
    ServerConnectionOwner *getServerGame() const { return mServerGame; }
    ClientInfo *getClientInfo() const { return mClientInfo; }
    GameSettings *getSettings() const { return mSettings; }

    // ---- link ----
    // Fixed rates of the speed class (clamped to -2..2).
    void setConnectionSpeed(S32 speed);
    bool lostContact() const;
    // Notes that a packet arrived, then the move layer reads it.
    void readPacket(TNL::BitStream *stream) override;
    static const char *getConnectionStateString(S32 state);

    // ---- handshake ----
    void writeConnectRequest(TNL::BitStream *stream) override;
    bool readConnectRequest(TNL::BitStream *stream, ReasonCode &reason) override;
    void writeConnectAccept(TNL::BitStream *stream) override;
    bool readConnectAccept(TNL::BitStream *stream, ReasonCode &reason) override;
    U32 getNetClassGroup() const override { return TNL::NetClassGroupGame; }
    // The hash a client sends: the host's own password on a local
    // connection, else the saved one, else the one the player typed.
    std::string chooseServerPasswordHash() const;

    // ---- life cycle ----
    void onConnectionEstablished() override;
    // Delivered packets free the window of a level transfer under way.
    void packetReceived(TNL::PacketNotify *notify) override;
    void onConnectAttemptTerminated(ReasonCode reason, const char *reasonText) override;
    void onConnectionClosed(ReasonCode reason, const char *reasonText) override;
    void onStartGhosting() override;
    void onEndGhosting() override;
    // Closes with the reason; the host's own connection stays open for any
    // reason but ReasonSelfDisconnect and is told "Can't kick hosting player".
    void disconnect(U32 reason, const char *reasonText);
    // Server: per tick, with the elapsed ms.
    void updateTimers(U32 timeDeltaMs);
    // Server side of a hosting client's own connection: the host owns it.
    void makeLocalHostOwner();
    bool hasJoined() const { return mHasJoined; }
    // Made with an in-process peer (a hosting client's own connection); stays
    // true after the link to the peer is gone.
    bool isLocal() const;

    // ---- master-server verification of the player's name ----
    void requestAuthenticationVerification();
    // The master did not verify the player: a ban on unverified players from
    // this address ends the connection (ReasonBanned).
    void dropIfBannedUnverified();
    void scheduleAuthenticationRetry();
    U32 getAuthenticationAttempts() const { return mMasterCheckCount; }

    // ---- passwords ----
    // Client: submits a typed password for a role.
    void submitPassword(const char *password);
    const char *getServerName() const { return mServerNameEntry.getString(); }
    U32 getBadPasswordCount() const { return mBadPasswordCount; }

    // ---- levels and server parameters ----
    // Server: the server game's level list to this client, after an
    // emptying entry.
    void sendLevelList();
    // Client: the server's level list as it was sent.
    const TNL::Vector<ServerLevelEntry> &getLevelList() const { return mLevelList; }
    // Client: asks the server to change a parameter (ParamKind).
    void changeParam(const char *value, U32 kind);

    // ---- level transfer ----
    // Sends the level file and the level generator its header names (read
    // from scriptFolder; the settings' level folder by default) to the peer
    // in parts, read as the parts before them arrive; false, nothing sent,
    // when the file cannot be read or is empty, or while a transfer this
    // connection sends is under way.
    bool transferLevelFile(const std::string &path);
    bool transferLevelFile(const std::string &path, const std::string &scriptFolder);
    // Client: asks for the server's current level (getmap); only a level
    // asked for is taken from the server.
    void requestCurrentLevel();
    // Stores a received level (and its generator, when one came) in the
    // level folder: "upload_" names on the server, "download_" on the
    // client. The server then adds the level and switches to it for a
    // level changer. Every outcome is told to the player.
    void saveReceivedLevel(const std::string &level, const std::string *levelgen);
    // 0 to 1: the parts of the last transfer sent that were delivered, else
    // the bytes received of the transfer under way; 0 when neither.
    TNL::F32 getTransferProgress();

    // ---- player requests ----
    // Server: brings a spawn-delayed player back when allowed.
    void tryEndSpawnDelay();
    // Server: an item-status request may be answered now (it spends its
    // share of the rate); false when it is to be dropped.
    bool takeItemStatusRequest();

    // ---- plain state ----
    const StringTableEntry &getClientNameNonUnique() const { return mRequestedName; }
    void setClientNameNonUnique(const StringTableEntry &name) { mRequestedName = name; }
    void setServerName(const StringTableEntry &name) { mServerNameEntry = name; }
    bool isCommanderMapActive() const { return mCommanderMapActive; }
    bool getWantsScoreboardUpdates() const { return mWantsScoreboardUpdates; }
    void setWantsScoreboardUpdates(bool wants) { mWantsScoreboardUpdates = wants; }
    bool isReadyForGhosts() const { return mReadyForGhosts; }
    void setReadyForGhosts(bool ready) { mReadyForGhosts = ready; }
    bool isAwaitingRoleReply() const { return mAwaitingRoleReply; }
    void setAwaitingRoleReply(bool awaiting) { mAwaitingRoleReply = awaiting; }
    bool isRoleReplyReceived() const { return mRoleReplyReceived; }
    void setRoleReplyReceived(bool received) { mRoleReplyReceived = received; }
    TNL::U8 getPeerSendableFlags() const { return mPeerSendableFlags; }
    U32 getExpectedTransferSize() const { return mExpectedTransferSize; }
    bool isVoiceToPeerEnabled() const { return mVoiceToPeerEnabled; }
    // The player's answer to the running vote: 0 none, 1 yes, 2 no.
    TNL::U8 getVote() const { return mVote; }
    void setVote(TNL::U8 vote) { mVote = vote; }
    U32 getVoteWaitMs() const { return mVoteWaitMs; }
    void setVoteWaitMs(U32 ms) { mVoteWaitMs = ms; }
    Timer &getTeamChangeTimer() { return mTeamChangeTimer; }
    // Team switches of this level, for the game's statistics; 0 at every
    // level change.
    U16 getSwitchedTeamCount() const { return mSwitchedTeamCount; }
    void resetSwitchedTeamCount() { mSwitchedTeamCount = 0; }
    void addSwitchedTeam() { mSwitchedTeamCount++; }
    TNL::U8 getReservedByte() const { return mReservedByte; }
    const std::string &getSentServerPasswordHash() const { return mSentServerPasswordHash; }

    // Client: the text in the message area in the colour of the index,
    // with the sound at full gain unless it is SilentSoundId.
    void showMessage(U32 color, U32 sound, const char *text);

    // ---- remote procedure calls, in wire-table order ----
    TNL_DECLARE_RPC(s2rSetSuspendGame, (bool suspend));
    TNL_DECLARE_RPC(s2cPlayerSpawnDelayed, (TNL::U8 waitSteps));
    TNL_DECLARE_RPC(s2cPlayerSpawnUndelayed, ());
    TNL_DECLARE_RPC(c2sPlayerSpawnUndelayed, ());
    TNL_DECLARE_RPC(c2sPlayerRequestSpawnDelayed, (bool incursPenalty));
    TNL_DECLARE_RPC(c2sEngineerDeployObject, (TNL::RangedU32<0, 4> type));
    TNL_DECLARE_RPC(c2sEngineerInterrupted, (TNL::RangedU32<0, 4> type));
    TNL_DECLARE_RPC(s2cEngineerResponseEvent, (TNL::RangedU32<0, 4> type));
    TNL_DECLARE_RPC(s2cDisableWeaponsAndModules, (bool disabled));
    TNL_DECLARE_RPC(c2sSubmitPassword, (TNL::StringPtr passwordHash));
    TNL_DECLARE_RPC(c2sSetAuthenticated, ());
    TNL_DECLARE_RPC(s2cSetAuthenticated,
                    (StringTableEntry name, bool verified, TNL::Int<32> badges, U16 gamesPlayed));
    TNL_DECLARE_RPC(c2sSetParam, (TNL::StringPtr value, TNL::RangedU32<0, 9> kind));
    TNL_DECLARE_RPC(s2cSetRole, (TNL::RangedU32<0, 4> role, bool notify));
    TNL_DECLARE_RPC(s2cWrongPassword, ());
    TNL_DECLARE_RPC(s2cSetServerName, (StringTableEntry name));
    TNL_DECLARE_RPC(c2sRequestCommanderMap, ());
    TNL_DECLARE_RPC(c2sReleaseCommanderMap, ());
    TNL_DECLARE_RPC(c2sDeploySpybug, ());
    TNL_DECLARE_RPC(s2cCreditEnergy, (TNL::SignedInt<18> amount));
    TNL_DECLARE_RPC(s2cSetFastRechargeTime, (U32 ms));
    TNL_DECLARE_RPC(c2sRequestLoadout, (TNL::Vector<TNL::U8> bytes));
    TNL_DECLARE_RPC(s2cDisplayMessageESI,
                    (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound, StringTableEntry formatString,
                     TNL::Vector<StringTableEntry> e, TNL::Vector<TNL::StringPtr> s, TNL::Vector<S32> i));
    TNL_DECLARE_RPC(s2cDisplayMessageE, (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound,
                                         StringTableEntry formatString, TNL::Vector<StringTableEntry> e));
    TNL_DECLARE_RPC(s2cTouchdownScored, (TNL::RangedU32<0, 52> sound, S32 team, StringTableEntry formatString,
                                         TNL::Vector<StringTableEntry> e, Point scorePos));
    TNL_DECLARE_RPC(s2cDisplayMessage,
                    (TNL::RangedU32<0, 7> color, TNL::RangedU32<0, 52> sound, StringTableEntry formatString));
    TNL_DECLARE_RPC(s2cDisplaySuccessMessage, (StringTableEntry formatString));
    TNL_DECLARE_RPC(s2cDisplayErrorMessage, (StringTableEntry formatString));
    TNL_DECLARE_RPC(s2cDisplayMessageBox, (StringTableEntry title, StringTableEntry instruction,
                                           TNL::Vector<StringTableEntry> lines));
    TNL_DECLARE_RPC(s2cAddLevel, (StringTableEntry name, TNL::RangedU32<0, 10> type));
    TNL_DECLARE_RPC(s2cRemoveLevel, (S32 index));
    TNL_DECLARE_RPC(c2sRequestLevelChange, (S32 index, bool isRelative));
    TNL_DECLARE_RPC(c2sShowNextLevel, ());
    TNL_DECLARE_RPC(c2sRequestShutdown, (U16 seconds, TNL::StringPtr reason));
    TNL_DECLARE_RPC(c2sRequestCancelShutdown, ());
    TNL_DECLARE_RPC(s2cInitiateShutdown,
                    (U16 seconds, StringTableEntry name, TNL::StringPtr reason, bool originator));
    TNL_DECLARE_RPC(s2cCancelShutdown, ());
    TNL_DECLARE_RPC(s2cSetIsBusy, (StringTableEntry name, bool busy));
    TNL_DECLARE_RPC(c2sSetIsBusy, (bool busy));
    TNL_DECLARE_RPC(c2sSetServerAlertVolume, (TNL::S8 volume));
    TNL_DECLARE_RPC(c2sRenameClient, (StringTableEntry newName));
    TNL_DECLARE_RPC(c2sRequestCurrentLevel, ());
    TNL_DECLARE_RPC(s2rSendableFlags, (TNL::U8 flags));
    TNL_DECLARE_RPC(s2rSendDataParts, (TNL::U8 partKind, RefPtr<TNL::ByteBuffer> data));
    TNL_DECLARE_RPC(s2rTransferFileSize, (U32 size));
    TNL_DECLARE_RPC(s2rVoiceChatEnable, (bool enabled));

  private:
    void initFields();
    // Readers of the connect request, each false with the reason set.
    bool bindServerGame();
    // The server interface's record of wrong role or server passwords by
    // host; null on a local connection or off a game interface.
    PasswordDelays *passwordDelays(bool rolePasswords) const;
    bool readPasswordHash(TNL::BitStream *stream, ReasonCode &reason);
    void readPlayerIdentity(TNL::BitStream *stream);
    bool checkAdmission(ReasonCode &reason);
    // The ban list bans this address under the player's name or the name
    // the player asked for.
    bool isPlayerBanned(bool authenticated) const;

    // A connection to a client, with its server game and player record.
    bool isServerSide() const { return mServerGame && mClientInfo && isConnectionToClient(); }
    void onServerSideEstablished();
    void onClientSideEstablished();
    // "Local Connection" or the remote address text.
    std::string describePeer() const;
    // The role whose password the hash is, if the player has it not yet;
    // RoleNone when none matches.
    S32 findGrantedRole(const char *passwordHash) const;
    void grantRole(S32 role);
    // Client: the saved role passwords of this server go out, one per role
    // the player lacks.
    void submitSavedPasswords();
    // Client: a role reply that changes the own record's role.
    void applyRoleReply(S32 role, bool notify);
    void saveTypedPassword(S32 role);
    void forgetSavedPassword(S32 formerRole);
    std::string remoteAddressText() const;

    // Server handlers of the control requests (GameConnectionControl.cpp).
    void handleLevelChangeRequest(S32 index, bool isRelative);
    void handleShowNextLevel();
    void handleSetParam(const char *value, U32 kind);
    void applyParam(const char *value, U32 kind);
    void storeHostKey(const char *key, const char *value);
    // The server game's master connection while it is connected, else null.
    MasterServerConnection *connectedMaster() const;
    void changeLevelFolder(const char *value);
    void addCurrentLevelToSkipList();
    void removeLastLevelFromSkipList();
    void applyRoleConsequences(const char *value, U32 kind);
    void handleShutdownRequest(U16 seconds, const char *reason);
    void handleCancelShutdown();
    void handleSuspendRequest(bool suspend);
    void handleSpawnDelayRequest(bool incursPenalty);
    void handleSetBusy(bool busy);
    // Tells the other players the busy state when it changed since last told
    // and the busy switches do not flood; else a later tick tries again.
    void relayBusy();
    void handleRename(const StringTableEntry &newName);

    // Level transfer (GameConnectionTransfer.cpp).
    bool acceptsDataParts() const;
    void receiveDataPart(TNL::U8 partKind, const TNL::ByteBuffer *data);
    void finishTransfer();
    void postTransferParts();
    void showTransferError(const char *serverReply, const char *clientLine);
    void addUploadedLevel(const std::string &levelText, const std::string &fileName);
    void sendCurrentLevel();

    ClientConnectionOwner *mClientGame = nullptr;
    ServerConnectionOwner *mServerGame = nullptr;
    GameSettings *mSettings = nullptr;
    RefPtr<ClientInfo> mClientInfo;

    StringTableEntry mServerNameEntry;
    StringTableEntry mRequestedName;
    std::string mTypedPassword;
    std::string mSentServerPasswordHash;
    bool mAwaitingRoleReply = false;
    bool mRoleReplyReceived = false;
    U32 mBadPasswordCount = 0;
    std::time_t mJoinTime = 0; // s
    bool mHasJoined = false;
    Timer mMasterCheckTimer;
    U32 mMasterCheckCount = 0;
    TNL::U8 mVote = 0;
    U32 mVoteWaitMs = 0;
    // Time credit of item-status requests, ms; refilled by updateTimers.
    U32 mItemStatusCreditMs = ItemStatusRequestBurst * ItemStatusRequestCostMs;
    // Busy switches come in pairs around every chat line: their own check.
    ChatCheck mBusyCheck;
    bool mRelayedBusy = false; // the busy state the other players were told
    Timer mTeamChangeTimer;
    U16 mSwitchedTeamCount = 0;
    TNL::U8 mPeerSendableFlags = 0;
    // The parts of the transfer under way; none outside a transfer.
    std::optional<std::string> mIncomingLevelData;
    std::optional<std::string> mIncomingLevelgenData;
    bool mIncomingPartsDropped = false; // a buffer was full: the transfer saves nothing
    bool mLevelDownloadRequested = false;
    std::unique_ptr<OutgoingLevelTransfer> mOutgoingTransfer; // the last one sent
    U32 mExpectedTransferSize = 0;
    bool mVoiceToPeerEnabled = true;
    bool mCommanderMapActive = false;
    bool mWantsScoreboardUpdates = false;
    bool mReadyForGhosts = false;
    TNL::U8 mReservedByte = 0;
    bool mReceivedAnyPacket = false;
    TNL::Vector<ServerLevelEntry> mLevelList;
};

} // namespace Vyn
