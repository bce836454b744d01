// The client-side game: one per client window, made at start-up and kept
// until the program ends. It joins a game server (hosted in this process or
// remote, directly or through the master), sends the move built from input
// every frame, steps its copies of the server's objects, and turns what the
// game server, the game type and the master tell it into messages, sounds
// and screen changes through its screen manager, which it owns. It never
// draws by itself.
//
// Every text from a server, the master or a player is finished text: the
// client formats only its own format strings, once, and hands the result
// on as plain text. Main thread only.
#pragma once

#include "client/ui/UIClientGame.h"
#include "game/ClientGameHooks.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/MainLoop.h"
#include "game/objects/Move.h"
#include "media/InputTargets.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

class GameUserInterface;
class SoundEffect;
class UIManager;

// Frames this short are merged into the next move sent, in ms.
constexpr U32 MinMoveSendMs = 5;
constexpr S32 UnknownLevelRating = -32767;
constexpr TNL::S16 UnratedLevel = -32768;
constexpr U32 MaxDisplayMessageLength = 2047;
constexpr U32 ModuleSoundCount = 7;
inline constexpr const char *DefaultRemoteLevelDownloadFilename = "downloaded.level";

// Kinds of c2sSetParam: the passwords, then the server's texts and levels.
enum ServerParamKind : U32
{
    LevelChangePassword = 0,
    AdminPassword = 1,
    OwnerPassword = 2,
    ServerPassword = 3,
    ServerName = 4,
    ServerDescription = 5,
    LevelDir = 6,
    DeleteLevel = 7,
    UndeleteLevel = 8,
};

class ClientGame : public Game,
                   public ClientConnectionOwner,
                   public ClientGameHooks,
                   public MasterClientOwner,
                   public LocalClientGame,
                   public UIClientGame,
                   public InputClientGame
{
  public:
    // Takes the screen manager and deletes it when it goes.
    ClientGame(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings,
               UIManager *uiManager);
    ~ClientGame() override;

    // ---- joining and leaving ----

    // This process hosts the game: the host joins as owner without a socket.
    void joinLocalGame(GameNetInterface *serverInterface) override;
    // Through the master only when asked and the master is connected.
    void joinRemoteGame(const TNL::Address &address, bool viaMaster);
    void closeConnectionToGameServer() override;
    bool isConnectedToServer() const;
    GameConnection *getConnectionToServerGame() const { return mConnectionToServer; }
    // The server name sent in the connect request; the key of its saved password.
    void setRequestedServerName(const std::string &name) { mRequestedServerName = name; }
    std::string getRequestedServerName() const override { return mRequestedServerName; }

    // ---- the idle step ----

    void idle(U32 timeDelta) override;
    bool isGameSuspended() const { return mIsSuspended; }
    U32 getAccumulatedMoveTime() const { return mAccumulatedMoveTime; }

    // ---- messages to the player (formatted here once) ----

    [[gnu::format(printf, 2, 3)]] void displayMessagef(const char *format, ...);
    [[gnu::format(printf, 3, 4)]] void displayMessage(const Color &color, const char *format, ...) override;
    [[gnu::format(printf, 2, 3)]] void showErrorLinef(const char *format, ...);
    [[gnu::format(printf, 2, 3)]] void showSuccessLinef(const char *format, ...);
    void displayChatLine(const Color &color, const std::string &text);

    // ---- rights, passwords, parameters ----

    void submitServerAccessPassword(const TNL::Address &address, const std::string &password) override;
    bool submitPassword(const std::string &password) override;
    // words[1] is the password; kinds 0 to 3.
    void changeServerPassword(ServerParamKind kind, const std::vector<std::string> &words, bool required);
    // The words after the first, joined; kinds 4 to 8.
    void changeServerParam(ServerParamKind kind, const std::vector<std::string> &words);
    bool hasOwner(const char *failureMessage);
    bool hasAdmin(const char *failureMessage);
    bool hasLevelChange(const char *failureMessage);
    void userEnteredLoginCredentials(const std::string &name, const std::string &password, bool save);

    // ---- mute lists (exact names) ----

    bool checkName(const std::string &name) const;
    bool isChatMuted(const std::string &name) const;
    bool isVoiceMuted(const std::string &name) const;
    void muteChat(const std::string &name) { mMutedChatNames.push_back(name); }
    void muteVoice(const std::string &name) { mMutedVoiceNames.push_back(name); }
    void unmuteChat(const std::string &name);
    void unmuteVoice(const std::string &name);

    // ---- level rating ----

    bool needsLevelRating() const;
    bool canRateLevel();
    // 0 -> +1 -> -1 -> 0; tells the master; the new rating.
    S32 toggleLevelRating();
    S32 getPlayerLevelRating() const { return mPlayerLevelRating; }
    TNL::S16 getTotalLevelRating() const { return mTotalLevelRating; }

    // ---- sending to the server (nothing without the game type or connection) ----

    void sendChat(bool global, const std::string &message);
    void sendCommand(const StringTableEntry &command, const TNL::Vector<TNL::StringPtr> &args);
    void sendChatSTE(bool global, const StringTableEntry &message);
    void changeOwnTeam(S32 team);
    void changePlayerTeam(const StringTableEntry &playerName, S32 team);
    // A chat-command line run here, as if typed (with or without its "/").
    void runChatCommand(const std::string &line);
    void requestSpawnDelayed(bool incursPenalty);
    // Asks to come back when delayed and no wait runs; the wait left in ms.
    U32 undelaySpawn();
    void setCommanderMap(bool on);
    void setBusy(bool busy);
    void suspendGame();
    void unsuspendGame();
    void openTeamMenuOrSwitchTeams();
    // The player list for an admin's team change.
    void openChangePlayerTeamMenu();

    // ---- in-game help items (the play screen's help-item manager) ----

    void addInlineHelpItem(U32 helpItem) override;
    void removeInlineHelpItem(U32 helpItem, bool markAsSeen) override;
    // The item about that kind of object, by its team and the ship's.
    void addInlineHelpItemForObject(U8 objectType, S32 objectTeam, S32 shipTeam);
    void setShowingInGameHelp(bool on);
    bool isShowingInGameHelp() const;
    // Every help message counts as unseen again.
    void resetInGameHelpMessages();
    F32 getObjectiveArrowHighlightAlpha() const override;
    // With verbose help on: sameText when the ship flies that loadout now,
    // else where the new design takes effect.
    void displayShipDesignChangedMessage(const LoadoutTracker &loadout, const char *sameText);

    // ---- events the screens and connections call ----

    void onGameScreenActivated();
    void setGameSuspended(bool suspended);
    void gotPermissionsReply(S32 role);
    void gotWrongPassword();
    void gotShutdownNotice(TNL::U16 seconds, const char *name, const char *reason, bool originator);
    void gotShutdownCancel();
    // Kinds 0 to 2 take the Engineer module's use cost from the ship; a
    // built turret or force field (0, 1) or a lost teleporter (3) closes the
    // engineer menu, a built entrance (2) has it place the exit.
    void gotEngineerResponse(U32 kind);
    // The end of a spawn delay clears the sparks.
    void onSpawnDelayChanged(bool delayed);
    void correctPlayerName(const std::string &name);

    // ---- Game ----

    AbstractTeam *getNewTeam() override;
    bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName, GridDatabase *database,
                           S32 id) override;
    Ship *getLocalPlayerShip() const override;
    bool isServer() const override { return false; }
    void onConnectedToMaster() override;
    S32 getBotCount() const override;
    void setLevelDatabaseId(U32 id) override;
    TNL::Object *getConnectionToServer() const override;
    VtObject *getControlObject() const;
    void playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain) override;
    void playSoundEffect(U32 profile, const Point &pos) override;
    void emitSpark(const Point &pos, const Point &vel, const Color &color, U32 lifetimeMs, S32 kind) override;
    using Game::getSettings;

    // ---- LocalClientGame ----

    Game &getGame() override { return *this; }
    void enableLevelLoadDisplay() override;
    void serverLoadedLevel(const std::string &levelName) override;
    void disableLevelLoadDisplay(bool fade) override;
    void showErrorMessage(const std::string &title, const std::string &message) override;
    void renderCurrentScreen() override;
    bool isFrameUnchanged() override;
    void onDisplayModeChange() override;

    // ---- UIClientGame ----

    GameSettings *getSettings() override { return Game::getSettings(); }
    UIManager *getUIManager() override { return mUIManager; }
    bool hasConnectionToServer() const override { return mConnectionToServer.getPointer() != nullptr; }
    std::string getMasterConnectionStatus() const override;

    // ---- InputClientGame ----

    InputScreen *getCurrentInputScreen() override;
    StickValues &getStickValues() override { return mStickValues; }
    // Alt+Enter, through the options menu.
    void toggleDisplayMode() override;
    ScreenshotScreens *getScreenshotScreens() override;

    // ---- ClientConnectionOwner ----

    ClientInfo *getLocalClientInfo() override { return mClientInfo; }
    std::string getJoinTargetName() const override { return mRequestedServerName; }
    std::string getTypedServerPassword() const override { return mServerAccessPassword; }
    void connectionEnded(const TNL::Address &address, U32 reason, const char *reasonText,
                         bool established) override;
    void ghostingStarted() override;
    void ghostingEnded() override;
    void displayMessage(const Color &color, const char *text) override;
    void showSuccessLine(const char *text) override;
    void showErrorLine(const char *text) override;
    void showMessageBox(const char *title, const char *instructions,
                        const TNL::Vector<TNL::StringTableEntry> &lines) override;
    void playSoundEffect(U32 soundId, F32 gain) override;
    void showRoleGranted(S32 role) override { gotPermissionsReply(role); }
    void showWrongPassword() override { gotWrongPassword(); }
    void setSuspended(bool suspended) override { setGameSuspended(suspended); }
    void shutdownAnnounced(TNL::U16 seconds, const char *name, const char *reason, bool originator) override
    {
        gotShutdownNotice(seconds, name, reason, originator);
    }
    void shutdownCancelled() override { gotShutdownCancel(); }
    void engineerResponse(U32 outcome) override { gotEngineerResponse(outcome); }
    void spawnDelayEnded() override { onSpawnDelayChanged(false); }

    // ---- ClientGameHooks ----

    ClientInfo *getLocalRemoteClientInfo() const override { return mLocalRemoteClientInfo; }
    std::string getPlayerName() const override;
    void onPlayerJoined(ClientInfo *clientInfo, bool isLocalClient, bool playAlert, bool showMessage) override;
    void onPlayerQuit(const StringTableEntry &name) override;
    void onLevelInfoReceived(bool engineerEnabled) override;
    void onSyncComplete() override;
    void onGameOver() override;
    void displayChat(const StringTableEntry &senderName, const char *message, bool global) override;
    void displayPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                            const char *message) override;
    void displayAnnouncement(const std::string &message) override;
    void playVoice(const StringTableEntry &senderName, TNL::ByteBuffer *voice) override;
    void queueVoiceBuffer(SoundEffect *effect, const RefPtr<TNL::ByteBuffer> &samples) override;
    void emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount) override;
    void emitBlast(const Point &pos, F32 size) override;
    void emitShipExplosion(const Point &pos) override;
    void emitTeleportInEffect(const Point &pos, U32 type) override;
    void emitTextEffect(const std::string &text, const Color &color, const Point &pos) override;
    void emitBurst(const Point &pos, const Point &scale, const Color &color1, const Color &color2) override;
    void emitDebrisChunk(const TNL::Vector<Point> &shape, const Color &color, const Point &pos, const Point &vel,
                         S32 lifeMs, F32 angle, F32 rotationSpeed) override;
    void updateModuleSounds(const VtObject *ship, const Point &pos, const Point &vel,
                            const LoadoutTracker &loadout) override;
    bool isShowingShipCoordinates() const override;
    Point worldToScreenPoint(const Point &point, S32 canvasWidth, S32 canvasHeight) const override;
    F32 getCommanderZoomFraction() const override;
    void renderBasicInterfaceOverlay() override;
    // The play screen's loadout strip follows the local ship.
    void showNewLoadout(const LoadoutTracker &loadout) override;
    void showActiveWeapon(S32 index) override;
    void quitEngineerHelper() override;

    // ---- MasterClientOwner ----

    GameConnection *getGameConnectionToServer() const override { return mConnectionToServer; }
    GameConnection *makeConnectionToServer() override;
    void onMasterConnectionEnded(U32 reason, const char *reasonText, bool established) override;
    void setPlayerNameFromMaster(const char *name) override { correctPlayerName(name); }
    void setPlayerLevelRating(S32 rating) override;
    void setTotalLevelRating(TNL::S16 rating) override;
    void arrangedConnectionRejected(const char *reason) override;
    // The lobby: the master's list and chat go to the browser and the chat screens.
    void gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &servers) override;
    void gotGlobalChatMessage(const char *sender, const char *message, bool isPrivate) override;
    void playerJoinedGlobalChat(const TNL::StringTableEntry &name) override;
    void playerLeftGlobalChat(const TNL::StringTableEntry &name) override;
    void setPlayersInGlobalChat(const TNL::Vector<TNL::StringTableEntry> &names) override;
    // The main menu keeps the message and shows the outdated-version notice.
    void setMOTD(const char *message) override;
    void setNeedToUpgrade(bool needToUpgrade) override;
    void gotHighScores(const TNL::Vector<TNL::StringTableEntry> &groups, const TNL::Vector<std::string> &names,
                       const TNL::Vector<std::string> &scores) override;

    // ---- the server browser (ClientGameHooks) ----

    void gotPingResponse(const TNL::Address &address, const TNL::Nonce &nonce, U32 token) override;
    void gotQueryResponse(const TNL::Address &address, const TNL::Nonce &nonce, const char *name,
                          const char *description, U32 playerCount, U32 maxPlayers, U32 botCount, bool dedicated,
                          bool test, bool passwordRequired) override;
    // The name of the server last joined from the browser; "" when none.
    std::string getLastSelectedServerName() const;

    // ---- queries ----

    GameUserInterface *getGameUserInterface() const;
    const std::string &getRemoteLevelDownloadFilename() const { return mRemoteLevelDownloadFilename; }
    void setRemoteLevelDownloadFilename(const std::string &name) { mRemoteLevelDownloadFilename = name; }
    bool isModuleSoundPlaying(U32 module) const { return mModuleSound[module].getPointer() != nullptr; }

  protected:
    // A new connection object for a game server (tests make their own kind).
    virtual GameConnection *createGameConnection() { return new GameConnection(this); }

  private:
    // The lobby chat and the server browser, made on first request.
    void registerLobbyScreens();
    // The screens the screen manager knows by key alone.
    void registerMenuScreens();
    GameConnection *newConnectionToServer();
    void showRoleOrPasswordText(const std::string &text);
    void requestLevelRating();
    // Asks for the help items of the objects around the ship.
    void requestHelpForNearbyObjects(const VtObject &ship);

    TNL::SafePtr<GameConnection> mConnectionToServer;
    UIManager *mUIManager;
    std::string mRemoteLevelDownloadFilename = DefaultRemoteLevelDownloadFilename;
    std::vector<std::string> mMutedChatNames;
    std::vector<std::string> mMutedVoiceNames;
    std::string mServerPassword;
    std::string mServerAccessPassword;
    std::string mRequestedServerName;
    std::array<RefPtr<SoundEffect>, ModuleSoundCount> mModuleSound;
    S32 mPlayerLevelRating = UnknownLevelRating;
    TNL::S16 mTotalLevelRating = UnknownLevelRating;
    RefPtr<ClientInfo> mClientInfo;
    TNL::SafePtr<ClientInfo> mLocalRemoteClientInfo;
    U32 mAccumulatedMoveTime = 0;
    StickValues mStickValues{};
};

} // namespace Vyn
