// The headless test client: a Game that is not a server, with the hooks a
// client game gives its connection to a server and the game type. It
// connects, pings and queries servers, makes the moves a script gives it
// each tick (applying each locally before queueing it, as a player's client
// predicts), steps its other ghosts and its game type, keeps the player list
// as a client game does, and keeps a line for everything it receives:
// calls, game-type events, messages, connection ends, ping and query
// answers. It keeps its master-server link as a client game does, with a
// line in masterLines for everything the master tells it. Loopback only.
// Main thread only.
#pragma once

#include "config/GameSettings.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnectionOwners.h"
#include "game/objects/Move.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNonce.h"
#include "tests/tnl/ManualClock.h"

#include "TestClientConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vyn
{

class TestClient : public Game, public ClientConnectionOwner, public ClientGameHooks, public MasterClientOwner
{
  public:
    struct PingReply
    {
        TNL::Nonce nonce;
        U32 token;
    };
    struct QueryReply
    {
        TNL::Nonce nonce;
        std::string name;
        std::string description;
        U32 playerCount;
        U32 maxPlayers;
        U32 botCount;
        bool dedicated;
        bool test;
        bool passwordRequired;
    };
    struct ConnectionEnd
    {
        U32 reason;
        std::string text;
        bool established;
    };

    // Binds to a free port on 127.0.0.1. Share the server's settings when
    // the server runs in this process: settings own process-wide folders.
    explicit TestClient(const std::string &playerName,
                        std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>());
    ~TestClient() override;

    // ---- driving ----
    // Starts a connection attempt; the typed password is hashed as a
    // client does.
    TestClientConnection *connect(const TNL::Address &server, const std::string &password = "");
    // Joins a server game of this process as its host does, without the
    // socket; false when the server refused.
    bool connectLocal(TNL::NetInterface *serverInterface);
    // Leaves by choice (ReasonSelfDisconnect).
    void disconnect();
    TestClientConnection *getConnection() const { return mConnection.getPointer(); }
    bool isConnected() const;
    // A ping of another protocol version is built here, as an old client would.
    void ping(const TNL::Address &server, U32 protocolVersion = GameProtocolVersion);
    // Queries with the token of the last ping reply (or the one given).
    void query(const TNL::Address &server, std::optional<U32> token = std::nullopt);

    // The move of each tick while the client controls an object; none
    // without a script. moveCount counts the moves made, moveTimeMs their
    // time.
    std::function<Move(U32 moveIndex)> moveScript;
    U32 moveCount = 0;
    U32 moveTimeMs = 0;

    // ---- what arrived ----
    std::vector<std::string> lines; // calls, events, messages and ends, in order
    // The game type's events alone, in order ("s2cAddTeam \"Blue\" 0 0 1 0 1").
    std::vector<std::string> gameTypeEvents;
    std::optional<PingReply> pingReply;
    std::optional<QueryReply> queryReply;
    std::optional<ConnectionEnd> connectionEnd;
    bool hasLine(const std::string &line) const;
    // A line holds the text somewhere.
    bool hasLineWith(const std::string &text) const;
    // An object of the type number (a ghost, on a client) is in the game.
    bool hasObjectOfType(TNL::U8 typeNumber) const;
    // Lines that begin with the prefix.
    size_t countLines(const std::string &prefix) const;
    // What the game's objects showed, in order: "sound 4" (a sound at a
    // place, by its row), "explosion 0.3", "blast 250", "debris".
    std::vector<std::string> effects;
    size_t countEffects(const std::string &prefix) const;
    // The voice frames handed over for playback, in order, as they came.
    struct VoiceFrame
    {
        std::string sender;
        std::vector<TNL::U8> bytes;
    };
    std::vector<VoiceFrame> voiceFrames;

    std::string joinTargetName;
    std::string typedPassword;

    // ---- the master link ----
    // "motd <text>", "servers <count>", "chat <sender> <private> <text>",
    // "upgrade <flag>", "joined <name>", "left <name>", "players <a,b>",
    // "high scores <group>: <name> <score>, ...; ...", "own rating <r>",
    // "total rating <r>", "rejected <reason>", "master ended <reason>
    // <established>", "master connected", "name from master <name>".
    std::vector<std::string> masterLines;
    bool hasMasterLine(const std::string &line) const;
    std::vector<TNL::IPAddress> serverList; // the last list from the master
    std::string joystickName;
    // Master contact through the real upkeep, with this list of addresses
    // given as -master does, or as the INI list.
    void useMasters(const std::vector<std::string> &addresses, bool fromCommandLine = true);

    // ---- Game ----
    // Network in, the scripted move, network out.
    void idle(U32 timeDelta) override;
    AbstractTeam *getNewTeam() override;
    bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *, S32) override
    {
        return false;
    }
    // The connection's control object.
    Ship *getLocalPlayerShip() const override;
    bool isServer() const override { return false; }
    TNL::Object *getConnectionToServer() const override { return mConnection.getPointer(); }
    void playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain) override;
    void addInlineHelpItem(U32 helpItem) override;

    // ---- ClientGameHooks ----
    void gotPingResponse(const TNL::Address &address, const TNL::Nonce &nonce, U32 token) override;
    void gotQueryResponse(const TNL::Address &address, const TNL::Nonce &nonce, const char *name,
                          const char *description, U32 playerCount, U32 maxPlayers, U32 botCount,
                          bool dedicated, bool test, bool passwordRequired) override;
    void emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount) override;
    void emitBlast(const Point &pos, F32 size) override;
    void emitDebrisChunk(const TNL::Vector<Point> &shape, const Color &color, const Point &pos, const Point &vel,
                         S32 lifeMs, F32 angle, F32 rotationSpeed) override;
    [[gnu::format(printf, 3, 4)]] void displayMessage(const Color &color, const char *format, ...) override;
    ClientInfo *getLocalRemoteClientInfo() const override { return mLocalRemoteClientInfo; }
    // The records join and leave the player list with the lines a client shows.
    void onPlayerJoined(ClientInfo *clientInfo, bool isLocalClient, bool playAlert,
                        bool showMessage) override;
    void onPlayerQuit(const StringTableEntry &name) override;
    void onLevelInfoReceived(bool engineerEnabled) override { lines.push_back("level info received"); }
    void onSyncComplete() override { lines.push_back("sync complete"); }
    void onGameOver() override { lines.push_back("game over"); }
    void onGameTypeRemoved() override { lines.push_back("game type removed"); }
    // "chat A: hi" (global) or "team chat A: hi"; "private chat A to B: hi";
    // "announcement hi"; "voice A 3" (bytes); "text effect Touchdown! (r g b)
    // (x,y)".
    void displayChat(const StringTableEntry &senderName, const char *message, bool global) override;
    void displayPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                            const char *message) override;
    void displayAnnouncement(const std::string &message) override;
    void playVoice(const StringTableEntry &senderName, TNL::ByteBuffer *voice) override;
    void emitTextEffect(const std::string &text, const Color &color, const Point &pos) override;

    // ---- ClientConnectionOwner ----
    Game &getGame() override { return *this; }
    ClientInfo *getLocalClientInfo() override { return mLocalClientInfo; }
    std::string getJoinTargetName() const override { return joinTargetName; }
    std::string getTypedServerPassword() const override { return typedPassword; }
    void connectionEnded(const TNL::Address &address, U32 reason, const char *reasonText,
                         bool established) override;
    void ghostingStarted() override { lines.push_back("ghosting started"); }
    // A client's player list goes with the level's ghosts.
    void ghostingEnded() override;
    void displayMessage(const Color &color, const char *text) override;
    void showSuccessLine(const char *text) override;
    void showErrorLine(const char *text) override;
    // "message box Title | instructions | line | line"
    void showMessageBox(const char *title, const char *instructions,
                        const TNL::Vector<TNL::StringTableEntry> &lines) override;
    void playSoundEffect(U32 soundId, F32 gain) override;
    void showRoleGranted(S32 role) override;
    void showWrongPassword() override;
    void setSuspended(bool suspended) override;

    // ---- MasterClientOwner ----
    std::string getJoystickName() const override { return joystickName; }
    GameConnection *getGameConnectionToServer() const override { return mConnection.getPointer(); }
    GameConnection *makeConnectionToServer() override;
    void onMasterConnectionEnded(U32 reason, const char *reasonText, bool established) override;
    void onConnectedToMaster() override;
    void gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &servers) override;
    void setMOTD(const char *message) override;
    void setNeedToUpgrade(bool needToUpgrade) override;
    void setPlayerNameFromMaster(const char *name) override;
    void gotGlobalChatMessage(const char *sender, const char *message, bool isPrivate) override;
    void playerJoinedGlobalChat(const StringTableEntry &name) override;
    void playerLeftGlobalChat(const StringTableEntry &name) override;
    void setPlayersInGlobalChat(const TNL::Vector<StringTableEntry> &names) override;
    void gotHighScores(const TNL::Vector<StringTableEntry> &groups, const TNL::Vector<std::string> &names,
                       const TNL::Vector<std::string> &scores) override;
    void setPlayerLevelRating(S32 rating) override;
    void setTotalLevelRating(TNL::S16 rating) override;
    void arrangedConnectionRejected(const char *reason) override;

  private:
    void recordMessage(const Color &color, const char *text);
    void makeScriptedMove(U32 timeDelta);
    // Every other ghost steps on its last move, as a client's game does.
    void idleRemoteGhosts(U32 timeDelta);

    RefPtr<ClientInfo> mLocalClientInfo;
    TNL::SafePtr<ClientInfo> mLocalRemoteClientInfo;
    RefPtr<TestClientConnection> mConnection;
    TNL::Nonce mPingNonce;
};

// While it lives, standard output takes only the lines a running program
// prints there; the network layers' own lines are many.
class QuietStdoutLog
{
  public:
    QuietStdoutLog();
    ~QuietStdoutLog();
    QuietStdoutLog(const QuietStdoutLog &) = delete;
    QuietStdoutLog &operator=(const QuietStdoutLog &) = delete;

  private:
    U32 mSavedMask;
};

// One game whose idle steps take a fixed time instead of the real one (a
// server whose clock runs fast); with everyGame, every game's do (clocks
// that run fast together). With a clock as well, the rounds run on it: each
// moves it by stepMs first, so the network library's timers keep step with
// the games however fast the machine runs the rounds.
struct FixedStep
{
    Game *game = nullptr;
    U32 stepMs = 0;
    bool everyGame = false;
    NetTest::ManualClock *clock = nullptr;
};

// Calls each game's idle with the real time since its previous call (or the
// fixed step), about every stepMs, until done() holds or limitMs passed (on
// the held clock, if any); done()'s last answer.
bool pumpGames(const std::vector<Game *> &games, U32 limitMs, const std::function<bool()> &done,
               U32 stepMs = 1, FixedStep fixed = FixedStep());

} // namespace Vyn
