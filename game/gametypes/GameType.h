// The rules object of a level: created by class name from the level's
// game-type line on the server and ghosted to every client as that client's
// first ghost. This is the base game type (type id 0, "Vanmatch"), itself
// playable; the other game types derive from it. It holds the level's
// parameters, keeps the shared game clock, decides what each client may see
// (it is the scope object of every client connection), brings a joining
// client up to date before any level object reaches it, and carries the
// game's 56 remote events between the server object and its ghosts.
//
// Events: each has a sender named like the event (to the one connection set
// with TNL::NetObject::setRpcTargetConnection, else to every connection that
// holds the ghost; from a ghost to its server), a builder (name_newEvent)
// and a receiver (name_handler). s2c receivers run on clients, c2s receivers
// on the server; a c2s receiver finds its sender with
// TNL::NetObject::currentRpcConnection. Main thread only.
#pragma once

#include "config/IniSettings.h"
#include "core/Color.h"
#include "core/Point.h"
#include "core/Timer.h"
#include "game/GameTypeFace.h"
#include "game/gametypes/ScoringEvent.h"
#include "game/objects/MenuItemDesc.h"
#include "game/objects/WallRec.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlRPC.h"
#include "tnl/tnlStringPtr.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TNL
{
class GhostConnection;
class NetEvent;
}

namespace Vyn
{
using TNL::RangedU32;
using TNL::RefPtr;
using TNL::StringPtr;
using TNL::U16;

class ClientGameHooks;
class GameConnection;
class MoveItem;
class Team;
struct VersionedGameStats;

constexpr U32 DefaultGameTimeMs = 10 * 60 * 1000;
constexpr U32 MsPerMinute = 60 * 1000;
// Why robots cannot join a level whose navigation zones could not be built.
inline constexpr const char *ZoneCreationFailedMessage = "!!! Zone creation failed for this level -- bots disabled";
// The longest time left the clock takes: the game ends when the end time
// minus the clock, as a signed 32-bit value, falls to 0, so more would wrap.
constexpr U32 MaxGameTimeMs = 0x7FFFFFFF;
// A game time refused by the chat commands, or as a vote that would end the
// game at once.
inline constexpr const char *InvalidGameTimeMessage = "!!! Invalid value... game time not changed";
// An address to ban that is no IP address: host names are never looked up,
// since the lookup would stall the loop.
inline constexpr const char *InvalidBanAddressMessage = "!!! Invalid IP address to ban";

// Help items of the client's help table shown when a game starts.
constexpr U32 HelpItemSoloGameStart = 41;
constexpr U32 HelpItemTeamGameStart = 42;

class GameType : public GameTypeFace
{
    TNL_DECLARE_CLASS(GameType);

  public:
    // ---- Timers (ms) ----
    static constexpr U32 PingPeriodMs = 3000;
    static constexpr U32 ClockSyncPeriodMs = 30000;
    static constexpr U32 BotBalancePeriodMs = 10000;
    static constexpr U32 FirstBotBalanceMs = 2000;
    static constexpr U32 TouchdownGlowMs = 800;
    static constexpr U32 RespawnDelayMs = 1500;
    static constexpr U32 TeamSwitchDelayMs = 60000;
    // How long past the end time the clock still ends the game.
    static constexpr S32 EndTimeGraceMs = 5000;

    // ---- Ghosting ----
    // Update bit of the clock; the clock travels in every update anyway.
    static constexpr U32 ClockMask = TNL::BIT(0);
    static constexpr U8 ClockBitCount = 32;
    // Higher than any other object's: the clock is never starved.
    static constexpr F32 MaxUpdatePriority = 3.4028235e38f;
    // Half-size of the square around a spy bug that its players see.
    static constexpr F32 SpyBugScopeHalfSize = 300;

    // ---- Items of interest (flags): which teams' ships see them ----
    static constexpr F32 InterestSearchHalfWidth = 800;
    static constexpr F32 InterestSearchHalfHeight = 600;
    static constexpr F32 InterestHalfWidth = 600;
    static constexpr F32 InterestHalfHeight = 450;

    // ---- Pings of the scoreboard ----
    static constexpr S32 MaxReportedPing = 999;

    // ---- Wire ranges of the events ----
    static constexpr U32 MaxSentKillStreak = 4095;
    static constexpr U32 MaxSentRole = 4;
    static constexpr U32 MaxSentTeamIndex = 9;
    static constexpr U32 MaxSentPing = 999;
    static constexpr U32 MaxWeaponIndex = 3;

    // Messages a client shows, in these colours.
    static inline const Color PlayerListColor = Color(0.6f, 0.6f, 0.8f);
    static inline const Color RoleColor = Color(0.0f, 1.0f, 1.0f);
    static inline const Color KillMessageColor = Color(1.0f, 1.0f, 0.8f);
    static inline const Color ScoreMessageColor = Color(0.6f, 1.0f, 0.8f);
    static inline const Color StreakColor = Color(1.0f, 1.0f, 0.0f);

    // Message colour and sound indexes of the server's broadcasts.
    static constexpr U32 MessageColorRed = 1;
    static constexpr U32 MessageColorLightGreen = 6;
    static constexpr U32 NoSound = 1;
    static constexpr U32 SoundFlagCapture = 32;
    static constexpr U32 SoundFlagDrop = 33;
    static constexpr U32 SoundBadge = 51;

    // Every field takes its default; the registry builds a base game type
    // with winning score DefaultWinningScore.
    explicit GameType(S32 winningScore = DefaultWinningScore);
    ~GameType() override;

    // ---- What kind of game this is ----
    virtual S32 getGameTypeId() const { return 0; }
    virtual const char *getShortName() const { return "VM"; }
    virtual TNL::Vector<std::string> getInstructionLines() const;
    // HelpItemTeamGameStart in a team game, else HelpItemSoloGameStart.
    virtual U32 getGameStartHelpItem() const;
    bool isTeamGame() const override;
    virtual bool canBeTeamGame() const { return true; }
    virtual bool canBeIndividualGame() const { return true; }
    virtual bool teamHasFlag(S32 team) const { return false; }
    virtual bool isFlagGame() const { return false; }
    // Flags in the game's object database.
    virtual S32 getFlagCount() const;
    // The ship carries at least one item.
    virtual bool isCarryingItems(Ship *ship) const;
    virtual bool canConfigureShipByRespawning() const { return false; }
    std::string getGameTypeName() const override;
    // The nine display names in type-id order.
    static TNL::Vector<std::string> getDisplayNameList();

    // ---- Statistics of the game ----
    // Fills the record of the game ending now (its counters still hold the
    // game): the game, one team record per team in index order, and in each
    // the team's robots and the humans whose connection saw a significant
    // move this game, in player-list order.
    void getGameStats(VersionedGameStats &stats) const;
    // Once, when the game is declared over: nothing for a game excluded from
    // statistics; with LogStats on, a ranked copy of the record goes to a
    // new statistics worker, which writes it into the statistics database.
    void saveGameStats();
    // Before the next level: every player has played one more game and
    // starts the next from zero.
    void rollStatisticsToNextGame();

    // ---- Joining a game ----
    // Remembers the game and becomes its game type; the database is unused.
    void addToGame(Game *game, GridDatabase *database) override;
    // Arguments of the game-type line: [minutes [winning score]]; further
    // words are ignored. Minutes that are negative or not a number give no
    // limit, more than MaxGameTimeMs gives MaxGameTimeMs. A winning score
    // below 1 is refused (false) and the score stays.
    bool processArguments(S32 argc, const char **argv, Game *game) override;
    // The game-type line: class name, remaining minutes, winning score.
    std::string toLevelCode() const override;
    // One word of the Specials line, compared ignoring case.
    bool processSpecialsWord(const char *word) override;
    std::string toSpecialsLine() const override;
    void addWall(const WallRec &wallRec, Game *game) override;
    const TNL::Vector<WallRec> &getWallRecords() const { return mWallRecords; }
    // Server, after a level loads: a level without teams gets one named
    // "Missing Team", blue. True when it was added.
    bool addDefaultTeamIfNone();
    // Server, once the level is loaded: which special items it holds.
    void onLevelLoaded();

    // ---- The per-tick step ----
    // Both sides advance the clock. The server then works its items of
    // interest, pings, inactivity and clock resend; a client its touchdown
    // glow.
    void idle(IdlePath path, U32 timeDelta) override;

    // ---- The clock: elapsed ms of this level, and the clock value at
    // which the game ends (0: no limit) ----
    // The end time becomes now + ms (at most MaxGameTimeMs on, and never
    // past the clock's range), or 0.
    void setTimeRemaining(U32 timeLeftMs, bool isUnlimited);
    void setEndTime(U32 endTimeMs) { mEndTime = endTimeMs; }
    // seconds x 1000 ms from now; 0 ms (or fewer, or not a number): no limit.
    void setGameTime(F32 seconds) override;
    // Server: every client learns the end time (s2cSetNewTimeRemaining).
    void sendEndTime();
    // The end time moves by ms past what is left now.
    void extendGameTime(U32 ms);
    U32 getElapsedGameTimeInMs() const { return mElapsedGameTime; }
    U32 getRemainingGameTimeInMs() const;      // 0 without a limit, never below 0
    S32 getRemainingGameTime() const override; // whole seconds
    std::string getRemainingGameTimeInMinutesString() const;
    U32 getEndTime() const { return mEndTime; }
    S32 getTotalGameTime() const { return S32(mEndTime / 1000); } // seconds
    bool isTimeUnlimited() const { return mEndTime == 0; }

    // ---- Ghosting and scope ----
    F32 updatePriority(TNL::NetObject *scopeObject, U32 updateMask, U32 updateSkips) override;
    // The clock in 32 raw bits, whatever the mask.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;
    // What the connection's player may see: this object; once the player
    // confirmed the initial sync also the always-in-scope objects (but
    // carried flags), what the player's ship sees (performScopeQuery) and
    // the ship itself, and what the spy bugs of the player see.
    void scopeQuery(TNL::GhostConnection *connection) override;
    // Around the player's ship; on the commander's map of a team game
    // around every team mate's ship, team mates showing fewer kinds.
    virtual void performScopeQuery(VtObject *controlObject, ClientInfo *player);
    // Client: joins the client game and shows the game-start help item.
    bool onGhostAdded(TNL::GhostConnection *connection) override;
    void onGhostRemoved() override;
    // Server: the client now holds this ghost; its initial sync is sent.
    void onGhostDelivered(TNL::GhostConnection *connection) override;

    // ---- Players ----
    // Server: a record that just joined the client list (or every record,
    // again, at the start of a level) is placed on the team with the
    // fewest members, then the lowest rating, told to every client and
    // given its ship.
    void serverAddClient(ClientInfo *client);
    // Server: the player leaves; the others are told.
    void removeClient(ClientInfo *client);
    // Server: the player (already given a unique name by the caller) is
    // renamed, and every client told.
    void updateClientChangedName(ClientInfo *client, const StringTableEntry &newName) override;
    // Server: the connection confirmed the initial sync of this ghosting
    // sequence; only the current sequence makes it ready for level objects.
    void confirmInitialSync(GameConnection *connection, U32 sequence);
    void announceRoleChange(ClientInfo *player) override;
    // Client: leaders of the player scores.
    void updateLeadingPlayers();

    // ---- Flags and loadouts ----
    // Server: clears and recounts which teams hold a flag from the flags
    // mounted on ships, then tells the clients.
    void updateFlagPossession();
    // Server: every client learns the game's table of teams holding flags.
    void updateWhichTeamsHaveFlags();
    // Bit t set when team t holds a flag.
    U16 getFlagPossessionBits() const;
    void onFlagMounted(S32 team) override {}
    // A flag leaving its ship recounts flag possession.
    void itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason) override;
    void updateShipLoadout(VtObject *ship) override;
    // Applied now when the player's ship is in a loadout zone of its team or
    // a neutral one; otherwise it waits on deck.
    void clientRequestLoadout(ClientInfo *player) override;
    // Server: the item's visibility per team is worked out every tick.
    void addItemOfInterest(VtObject *item);
    // The team mask of a kept item of interest; 0 when it is not kept.
    U32 getItemOfInterestTeams(const VtObject *item) const;

    // ---- Spawning and deaths (server) ----
    // No damager, an ownerless target or an asteroid: yes. Same owner: when
    // the weapon hurts its own. Otherwise different teams, a spy bug target,
    // or in a team game the weapon's teammate flag.
    bool objectCanDamageObject(VtObject *damager, VtObject *target) const override;
    // The death, the kill or suicide with its points and kill message, and
    // the victim's respawn RespawnDelayMs later. Nothing once the game is over.
    void onShipKilled(ClientInfo *victim, Ship *ship, VtObject *damager) override;
    // A human gets a new ship at a spawn point of the team, a robot its
    // ship back; false when nothing spawned (spawn delayed, idle, a robot
    // without a ship).
    bool spawnShipForClient(ClientInfo *client) override;
    virtual void spawnRobotShip(Ship *ship);
    // The ship spawns of objectType in the game's object list, in list
    // order: in a team game those of the team or neutral, otherwise (or for
    // NoTeamIndex) all.
    TNL::Vector<VtObject *> getSpawnPoints(U8 objectType, S32 team) const;
    // A uniform pick among the team's ship spawns; (0, 0) when none or the
    // team is not in the list.
    Point pickSpawnPoint(S32 team) const;
    // Server: a player's spawn-delay flag / engineering flag changed; every
    // client is told.
    void onSpawnDelayChanged(ClientInfo *client) override;
    void onEngineeringTeleporterChanged(ClientInfo *client) override;

    // ---- Teams (server) ----
    // Moves the player to the team (negative: the next one) and spawns a
    // ship there; nothing with fewer than 2 teams, a team past the list or
    // the current one.
    virtual void moveClientToTeam(ClientInfo *client, S32 team);
    // The player's own request (c2sChangeTeams) and an admin's order.
    void changeTeamsRequested(ClientInfo *client, GameConnection *connection, S32 team);
    void triggerTeamChange(ClientInfo *admin, const StringTableEntry &name, S32 team);

    // ---- Scoring ----
    // Points of the event for the group, or NotApplicablePoints.
    virtual S32 getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const;
    // Server: the event's points to the player and the team (nothing once
    // the game is over); the game ends when the new score reaches the
    // winning score.
    virtual void scoreEvent(ClientInfo *player, S32 team, ScoringEvent event, S32 data);
    void scorePlayerEvent(ClientInfo *player, ScoringEvent event, S32 data);
    void scoreTeamEvent(S32 team, ScoringEvent event, S32 data);
    // Through the ship that did it: its owner and its team.
    void updateScore(Ship *ship, ScoringEvent event, S32 data);
    // The team's players (everyone in an individual game), highest score first.
    void getSortedPlayers(S32 team, TNL::Vector<ClientInfo *> &players) const;
    void updateLeadingTeam();
    // Server: the winner or a tie is announced, then the game is over,
    // the level-change countdown starts, the statistics are saved and
    // humans who never moved are disconnected. Once only.
    void endGame();
    virtual void announceWinner();
    // Server: one player's scoreboard (pings and ratings of everybody).
    void sendScoreboardUpdate(ClientInfo *player);
    // Server: the player earned the badge (bit number below 32). Only with
    // an established master connection, which keeps badges, and while the
    // player is in the game: the master is told, every client gets
    // s2cAchievementMessage and the player's record gains the bit, which
    // the other clients learn. Otherwise nothing happens.
    void awardBadge(U32 badge, const StringTableEntry &name);
    // Client: the streak text at the player's ship, for multiples of 5.
    void showKillStreakMessage(ClientInfo *player);
    // Client: the line of a kill (s2cKillMessage); the killer's streak grows
    // when another player killed, and the victim's ends.
    void showKillMessage(const StringTableEntry &victim, const StringTableEntry &killer,
                         const StringTableEntry &description);
    // Server, the score requests of a player (c2sSetWinningScore, c2sResetScore).
    void setWinningScoreRequested(ClientInfo *sender, U32 score);
    void resetScoreRequested(ClientInfo *sender);
    // Server: every non-zero player and team score becomes 0, told to all.
    void resetScores();

    // ---- Rules of the later topics (nothing in the base yet) ----
    // Server: the points of a disabled turret go to the player.
    void onTurretDisabled(ClientInfo *player, bool ownTurret) override;
    virtual void addFlag(VtObject *flag) {}
    virtual void shipTouchFlag(Ship *ship, VtObject *flag) {}
    void shipTouchZone(Ship *ship, VtObject *zone) override {}
    void releaseFlags(const Point &pos, const Point &vel, S32 count) override {}
    void onTouchdown(S32 team) override {}
    // The colour objects of the game are drawn in: their team's.
    Color getObjectColor(const VtObject *object) const override;

    // ---- Client: the game type on the play screen (GameTypeRender.cpp) ----
    // Each frame, in canvas units: the heads-up display every game type
    // shares (the client game's), then the game type's own objective arrows.
    virtual void renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight);
    // The marker beside the team's score in the time box, with its top-left
    // near (x, y): the team's flag, starred while the team holds a flag.
    virtual void renderTeamScoreMarker(S32 team, F32 x, F32 y) const;
    // A line of the game type's own above the time box, right-aligned at x
    // with y the box's top; drawn only when draw is set. Returns the height
    // it takes: 0 (no line) in the base.
    virtual S32 renderTimeLeftSpecial(S32 x, S32 y, bool draw) const { return 0; }
    // An arrow at the edge of the view pointing to the object (a point or a
    // line: its render position; a polygon or polyline: its extent's point
    // nearest the local ship). Nothing for null or without a local ship.
    void renderObjectiveArrow(const VtObject *target, const Color &color, S32 canvasWidth, S32 canvasHeight,
                              F32 alpha) const;
    // The same toward a point already in canvas units.
    void renderObjectiveArrow(const Point &canvasPoint, const Color &color, S32 canvasWidth, S32 canvasHeight,
                              F32 alpha) const;
    // In the object's colour (getObjectColor), fully opaque.
    void renderObjectiveArrow(const VtObject *target, S32 canvasWidth, S32 canvasHeight) const;

    // ---- Players' commands (server); the sender's role is checked by the
    // event handlers unless said here ----
    // A level changer sets (unlimited: removes the limit) or adds to the
    // game time, or starts a vote for it; every client learns the new end
    // time. Nothing once the game is over, and an add to a game without a
    // limit (unless allowedWhenUnlimited) changes nothing.
    void processTimeChange(ClientInfo *sender, U32 ms, bool unlimited, bool allowedWhenUnlimited, bool add);
    // An administrator's requests. Kick: onto the kick list and out
    // (ReasonKicked); administrators are safe but from an owner, owners from
    // everybody. Ban: 0 minutes is the default duration; the list is saved
    // into the INI file and the target leaves (ReasonBanned).
    void kickPlayer(ClientInfo *sender, const StringTableEntry &name);
    void banPlayer(ClientInfo *sender, const StringTableEntry &name, U32 minutes);
    // Nothing for a text that is not an address; the sender's own address
    // refuses the whole request, disconnecting nobody.
    void banAddress(ClientInfo *sender, const char *addressText, U32 minutes);
    // Not for an authenticated player; the name is made unique against the
    // others.
    void renamePlayer(ClientInfo *sender, const StringTableEntry &name, const StringTableEntry &newName);
    // "yes", "no" (anyone), "loadini" and "loadsetting" (administrators),
    // matched ignoring case; anything else is answered "!!! Invalid Command".
    void processServerCommand(ClientInfo *sender, const char *command, const TNL::Vector<StringPtr> &args);
    // Marks the movable item with the id for a full update, found through
    // the item cache or else the whole object database; false when none
    // has it. Unlimited: c2sResendItemStatus applies the sender's rate.
    bool resendItemStatus(U16 itemId);

    // ---- Chat, announcements and messages to every player (server) ----
    // One s2cDisplayChatMessage to every player with a connection, or only
    // to those of the team unless global; the human sender hears its own,
    // and scripts hear a human's line (MsgReceived).
    void sendChat(const StringTableEntry &senderName, ClientInfo *sender, const StringPtr &message,
                  bool global, S32 team) override;
    // To the named player's connection; a robot or an unknown name gets
    // nothing.
    void sendPrivateChat(const StringTableEntry &fromName, const StringTableEntry &toName,
                         const StringPtr &message) override;
    void sendAnnouncementToAll(const std::string &message) override;
    // s2cDisplayMessageE (the format's "%e0", "%e1" ... take the arguments)
    // / s2cDisplayMessage to every human player; nothing once the game is
    // over. Colour 0 to 7, sound 0 to 52.
    void broadcastMessage(U32 color, U32 sound, const StringTableEntry &format,
                          const TNL::Vector<StringTableEntry> &args) override;
    void broadcastPlainMessage(U32 color, U32 sound, const StringTableEntry &message);
    // s2cTouchdownScored of the team to every human player: the format
    // ("%e0" the team's name) with the sound while the game runs, no text
    // and no sound once it is over.
    void sendTouchdown(U32 sound, S32 team, const StringTableEntry &format, const Point &scorePos);
    // Client: the team's goal zones glow for TouchdownGlowMs.
    void startTouchdownGlow(S32 team);

    // ---- Plain state ----
    Game *getGame() const { return mGame; }
    S32 getWinningScore() const { return mWinningScore; }
    void setWinningScore(S32 score) { mWinningScore = score; }
    bool isGameOver() const { return mGameOver; }
    bool isBetweenLevels() const { return mBetweenLevels; }
    bool canSwitchTeams() const { return mCanSwitchTeams; }
    bool levelHasLoadoutZone() const override { return mLevelHasLoadoutZone; }
    bool levelHasFlag() const { return mLevelHasFlag; }
    bool levelHasFlagSpawn() const { return mLevelHasFlagSpawn; }
    S32 getLevelObjectCount() const { return mLevelObjectCount; }
    S32 getLeadingTeam() const { return mLeadingTeam; }
    S32 getLeadingTeamScore() const { return mLeadingTeamScore; }
    S32 getLeadingPlayer() const { return mLeadingPlayer; }
    S32 getLeadingPlayerScore() const { return mLeadingPlayerScore; }
    S32 getSecondLeadingPlayer() const { return mSecondLeadingPlayer; }
    S32 getSecondLeadingPlayerScore() const { return mSecondLeadingPlayerScore; }
    Color getTeamColor(S32 team) const;
    bool getTeamHasFlag(S32 team) const;
    bool isBotZoneCreationFailed() const { return mBotZoneCreationFailed; }
    void setBotZoneCreationFailed(bool failed) { mBotZoneCreationFailed = failed; }
    // Why adding a robot is refused on this level ("!!! " first); empty when
    // it is not.
    std::string getAddRobotRefusal() const { return mBotZoneCreationFailed ? ZoneCreationFailedMessage : ""; }
    bool areBotsChangedManually() const { return mBotsChangedManually; }
    // Runs down only while automatic balancing is on.
    const Timer &getBotBalanceTimer() const { return mBotBalanceTimer; }
    Timer &getTouchdownTimer() { return mTouchdownTimer; }
    S32 getTouchdownTeam() const { return mTouchdownTeam; }

    const StringTableEntry &getLevelName() const override { return mLevelName; }
    const StringTableEntry &getLevelDescription() const override { return mLevelDescription; }
    const StringTableEntry &getLevelCredits() const override { return mLevelCredits; }
    void setLevelName(const StringTableEntry &name) override { mLevelName = name; }
    void setLevelDescription(const StringTableEntry &description) override
    {
        mLevelDescription = description;
    }
    void setLevelCredits(const StringTableEntry &credits) override { mLevelCredits = credits; }
    void setScript(const TNL::Vector<std::string> &words) override;
    const std::string &getScriptName() const override { return mScriptName; }
    const TNL::Vector<std::string> &getScriptArgs() const override { return mScriptArgs; }
    std::string getScriptLine() const override;
    S32 getMinRecPlayers() const override { return mMinRecPlayers; }
    void setMinRecPlayers(S32 count) override { mMinRecPlayers = count; }
    S32 getMaxRecPlayers() const override { return mMaxRecPlayers; }
    void setMaxRecPlayers(S32 count) override { mMaxRecPlayers = count; }
    bool isEngineerEnabled() const override { return mEngineerEnabled; }
    void setEngineerEnabled(bool enabled) { mEngineerEnabled = enabled; }
    bool isEngineerUnrestricted() const override { return mEngineerUnrestricted; }
    void setEngineerUnrestricted(bool unrestricted) { mEngineerUnrestricted = unrestricted; }
    bool areBotsAllowed() const { return mBotsAllowed; }
    void setBotsAllowed(bool allowed) { mBotsAllowed = allowed; }

    // ---- The editor's level-parameter menu (GameTypeParameterMenu.cpp) ----
    // The parameter keys in menu order.
    virtual TNL::Vector<std::string> getParameterMenuKeys() const;
    // The item of a key, filled from this game type; none for an unknown key.
    virtual std::optional<MenuItemDesc> getParameterMenuItem(const std::string &key) const;
    // The item's value back into this game type; false for an unknown key.
    virtual bool saveParameterMenuItem(const MenuItemValue &item, const std::string &key);
    // The index of the key in the list, or -1.
    static S32 findParameterKey(const TNL::Vector<std::string> &keys, const char *key);

    // ---- Robots (server) ----
    // A player's request to add one robot, with its refusals told to the
    // sender alone (see addRobot for the words).
    void addBotFromClient(ClientInfo *sender, const TNL::Vector<StringTableEntry> &words);
    // A new robot from the words (team, robot file, script arguments; at
    // most MaxRobotArgs are read) joins the game: "" on success, else
    // "!!! " and why.
    std::string addRobot(const TNL::Vector<StringTableEntry> &words);
    // Of the teams with a robot, the one with most players (robots too);
    // the lowest index on ties, -1 when no team has a robot.
    S32 findTeamForBotRemoval() const;
    // Removes robots from overfull teams and adds them up to the target
    // (see the Host settings BotsBalanceTeams and MinBalancedPlayers).
    void balanceRobots();
    // The c2s requests: count robots added one by one until one is refused;
    // one or every robot kicked; the robot limit of the running server.
    void addBotsRequested(ClientInfo *sender, U32 count, const TNL::Vector<StringTableEntry> &words);
    void kickBotRequested(ClientInfo *sender, bool all);
    void setMaxBotsRequested(ClientInfo *sender, S32 count);
    // After a level loaded: every listed robot not yet started starts; those
    // that fail leave the list.
    void startLevelRobots();
    static constexpr S32 MaxRobotArgs = 4096;
    static constexpr S32 MaxRobotCount = Vyn::MaxRobotCount;

    // Paths between navigation zones found on this level, keyed by (from,
    // to); an empty path is a search that failed. Lives with the level.
    using BotPathKey = std::pair<TNL::U16, TNL::U16>;
    std::map<BotPathKey, TNL::Vector<Point>> &getBotPathCache() { return mBotPathCache; }

    // ---- The remote events, in registration order ----
    TNL_DECLARE_RPC(s2cSetGameOver, (bool gameOver));
    TNL_DECLARE_RPC(s2cCanSwitchTeams, (bool allowed));
    TNL_DECLARE_RPC(s2cSetLevelInfo,
                    (StringTableEntry levelName, StringTableEntry levelDescription, S32 winningScore,
                     StringTableEntry levelCredits, S32 levelObjectCount, bool levelHasLoadoutZone,
                     bool engineerEnabled, bool engineerUnrestricted, U32 levelDatabaseId));
    TNL_DECLARE_RPC(c2sSetTime, (U32 time));
    TNL_DECLARE_RPC(c2sAddTime, (U32 time));
    TNL_DECLARE_RPC(c2sChangeTeams, (S32 team));
    TNL_DECLARE_RPC(s2cAddClient, (StringTableEntry name, bool isAuthenticated, TNL::Int<32> badges,
                                   U16 gamesPlayed, RangedU32<0, MaxSentKillStreak> killStreak,
                                   bool isLocalClient, RangedU32<0, MaxSentRole> role, bool isRobot,
                                   bool isSpawnDelayed, bool isBusy, bool playAlert, bool showMessage));
    TNL_DECLARE_RPC(s2cRenameClient, (StringTableEntry oldName, StringTableEntry newName));
    TNL_DECLARE_RPC(s2cRemoveClient, (StringTableEntry name));
    TNL_DECLARE_RPC(s2cAddTeam,
                    (StringTableEntry teamName, F32 red, F32 green, F32 blue, U32 score, bool firstTeam));
    TNL_DECLARE_RPC(s2cSetTeamScore, (RangedU32<0, MaxSentTeamIndex> teamIndex, U32 score));
    TNL_DECLARE_RPC(s2cSetPlayerScore, (U16 index, S32 score));
    TNL_DECLARE_RPC(s2cSetNewTimeRemaining, (U32 endTimeMs));
    TNL_DECLARE_RPC(s2cChangeScoreToWin, (U32 winningScore, StringTableEntry changer));
    TNL_DECLARE_RPC(s2cClientJoinedTeam, (StringTableEntry clientName,
                                          RangedU32<0, MaxSentTeamIndex> teamIndex, bool showMessage));
    TNL_DECLARE_RPC(s2cClientChangedRoles, (StringTableEntry name, RangedU32<0, MaxSentRole> role));
    TNL_DECLARE_RPC(s2cSyncMessagesComplete, (U32 sequence));
    TNL_DECLARE_RPC(c2sSyncMessagesComplete, (U32 sequence));
    TNL_DECLARE_RPC(s2cAddWalls, (TNL::Vector<F32> verts, F32 width, bool solid));
    TNL_DECLARE_RPC(c2sAddBot, (TNL::Vector<StringTableEntry> args));
    TNL_DECLARE_RPC(c2sAddBots, (U32 count, TNL::Vector<StringTableEntry> args));
    TNL_DECLARE_RPC(c2sSetWinningScore, (U32 score));
    TNL_DECLARE_RPC(c2sResetScore, ());
    TNL_DECLARE_RPC(c2sKickBot, ());
    TNL_DECLARE_RPC(c2sKickBots, ());
    TNL_DECLARE_RPC(c2sShowBots, ());
    TNL_DECLARE_RPC(c2sSetMaxBots, (S32 count));
    TNL_DECLARE_RPC(c2sBanPlayer, (StringTableEntry playerName, U32 durationMinutes));
    TNL_DECLARE_RPC(c2sBanIp, (StringTableEntry ipAddress, U32 durationMinutes));
    TNL_DECLARE_RPC(c2sRenamePlayer, (StringTableEntry playerName, StringTableEntry newName));
    TNL_DECLARE_RPC(c2sGlobalMutePlayer, (StringTableEntry playerName));
    TNL_DECLARE_RPC(c2sClearScriptCache, ());
    TNL_DECLARE_RPC(c2sTriggerTeamChange, (StringTableEntry playerName, S32 teamIndex));
    TNL_DECLARE_RPC(c2sKickPlayer, (StringTableEntry playerName));
    TNL_DECLARE_RPC(c2sSendCommand, (StringTableEntry command, TNL::Vector<StringPtr> args));
    TNL_DECLARE_RPC(c2sSendAnnouncement, (std::string message));
    TNL_DECLARE_RPC(c2sSendChatPM, (StringTableEntry toName, StringPtr message));
    TNL_DECLARE_RPC(c2sSendChat, (bool global, StringPtr message));
    TNL_DECLARE_RPC(c2sSendChatSTE, (bool global, StringTableEntry message));
    TNL_DECLARE_RPC(s2cDisplayAnnouncement, (std::string message));
    TNL_DECLARE_RPC(s2cDisplayChatPM,
                    (StringTableEntry fromName, StringTableEntry toName, StringPtr message));
    TNL_DECLARE_RPC(s2cDisplayChatMessage, (bool global, StringTableEntry clientName, StringPtr message));
    TNL_DECLARE_RPC(c2sRequestScoreboardUpdates, (bool updates));
    TNL_DECLARE_RPC(c2sChooseNextWeapon, ());
    TNL_DECLARE_RPC(c2sChoosePrevWeapon, ());
    TNL_DECLARE_RPC(c2sDropItem, ());
    TNL_DECLARE_RPC(c2sResendItemStatus, (U16 itemId));
    TNL_DECLARE_RPC(s2cAchievementMessage, (U32 achievement, StringTableEntry clientName));
    TNL_DECLARE_RPC(c2sSelectWeapon, (RangedU32<0, MaxWeaponIndex> index));
    TNL_DECLARE_RPC(s2cScoreboardUpdate, (TNL::Vector<RangedU32<0, MaxSentPing>> pingTimes,
                                          TNL::Vector<TNL::SignedFloat<8>> ratings));
    TNL_DECLARE_RPC(s2cKillMessage,
                    (StringTableEntry victim, StringTableEntry killer, StringTableEntry killerDescr));
    TNL_DECLARE_RPC(c2sVoiceChat, (bool echo, RefPtr<TNL::ByteBuffer> compressedVoice));
    TNL_DECLARE_RPC(s2cVoiceChat, (StringTableEntry client, RefPtr<TNL::ByteBuffer> compressedVoice));
    TNL_DECLARE_RPC(s2cSetIsSpawnDelayed, (StringTableEntry name, bool isDelayed));
    TNL_DECLARE_RPC(s2cSetPlayerEngineeringTeleporter, (StringTableEntry name, bool isEngineering));
    TNL_DECLARE_RPC(s2cSendFlagPossessionStatus, (U16 flags));

  protected:
    // Client: the client game's hooks; null on a server.
    ClientGameHooks *clientHooks() const;
    // Client: the sound at gain 1.
    void playClientSound(U32 sound) const;
    // Server: the connection the c2s event being received came on.
    static GameConnection *senderConnection();
    // Server: the player record of a sender connection, or null.
    static ClientInfo *senderRecord(GameConnection *connection);

    Game *mGame = nullptr;

  private:
    struct ItemOfInterest
    {
        TNL::SafePtr<VtObject> item;
        U32 teamMask; // bit t: team t sees the item
    };

    void idleServer(U32 timeDelta);
    // The settings reload of "loadini"; a non-administrator is refused.
    void reloadSettings(ClientInfo *sender);
    // The chat line of the sender connection, through its flood check.
    void receiveChat(bool global, const StringPtr &message);
    // Every human player's connection gets the event.
    void postToEveryHuman(TNL::NetEvent *event) const;
    bool isServerVoiceChatEnabled() const;
    // Respawns, scoreboards, team-switch permissions and inactivity of the
    // tick, in client-list order.
    void idlePlayers(U32 timeDelta, bool pingTick);
    // Client receivers.
    void showBadge(U32 badge, const StringTableEntry &name);
    void setRemoteSpawnDelayed(const StringTableEntry &name, bool delayed);
    void setRemoteEngineering(const StringTableEntry &name, bool engineering);
    void setRemoteClientTeam(const StringTableEntry &name, S32 team, bool showMessage);
    void setRemoteTeamScore(U32 team, S32 score);
    void setRemotePlayerScore(U32 index, S32 score);
    void applyScoreboard(const TNL::Vector<RangedU32<0, MaxSentPing>> &pings,
                         const TNL::Vector<TNL::SignedFloat<8>> &ratings);
    void onKilledWithoutKiller(ClientInfo *victim, Ship *ship, VtObject *damager);
    // Raises ScoreChanged for the team, with the scoring player (or null).
    void addTeamScore(S32 team, S32 points, ClientInfo *player);
    void disconnectIdlePlayers();
    // s2cCanSwitchTeams to that connection alone.
    void sendCanSwitchTeams(GameConnection *connection, bool allowed);
    void updateItemsOfInterest();
    void updatePing(ClientInfo *client, GameConnection *connection);
    // The initial sync, in its order, to the one connection.
    void sendInitialSync(GameConnection *connection);
    void sendClientRecord(const ClientInfo *client, bool isLocalClient, bool announce);
    // Client receivers of the player records.
    void addRemoteClient(const StringTableEntry &name, bool isAuthenticated, U32 badges, U16 gamesPlayed,
                         S32 killStreak, bool isLocalClient, S32 role, bool isRobot, bool isSpawnDelayed,
                         bool isBusy, bool playAlert, bool showMessage);
    void renameRemoteClient(const StringTableEntry &oldName, const StringTableEntry &newName);
    void setRemoteClientRole(const StringTableEntry &name, S32 role);
    void addWallsFromServer(const TNL::Vector<F32> &verts, F32 width, bool solid);
    // Scope of the objects a box holds, with what ships among them carry.
    void markFoundInScope(TNL::GhostConnection *connection) const;
    // The same for a list.
    void markInScope(TNL::GhostConnection *connection, DatabaseObject *const *objects, S32 count) const;
    void scopeSpyBugs(TNL::GhostConnection *connection, ClientInfo *player) const;

    // What a team's ships see as team mates, the same for every player of
    // the team on the commander's map: one query of each ship's box, each
    // object listed where it was first met. Kept while the database and the
    // team's ships, their order and their sensors stay as they were.
    struct TeamScopeMember
    {
        const ClientInfo *player;
        const VtObject *ship;
        bool sensor;
        bool operator==(const TeamScopeMember &other) const = default;
    };
    struct TeamScope
    {
        bool valid = false;
        S32 team = 0;
        U32 databaseId = 0;
        U32 databaseChange = 0;
        std::vector<TeamScopeMember> members;
        std::vector<S32> ends; // where each member's objects end in objects
        TNL::Vector<DatabaseObject *> objects;
        // The same objects as sets of scope-id bits, words per set each:
        // before[k] holds those of the members before member k, after[k]
        // those of the members after it (k up to the member count, whose
        // after set is empty). Without them (an object that only some
        // connections may have) every player marks the objects one by one.
        bool hasBits = false;
        size_t words = 0;
        std::vector<TNL::U64> before, after;
        // The ships among the objects, member by member, for what they carry.
        std::vector<Ship *> ships;
        std::vector<S32> shipEnds;
    };
    const TeamScope &teamScope(S32 team);
    void buildTeamScopeBits(TeamScope &scope);
    // Scope of the team's objects of members [first, last), the set of them
    // given as bits, with what their ships carry.
    void markTeamObjectsInScope(TNL::GhostConnection *connection, const TeamScope &scope, size_t first,
                                size_t last, const TNL::U64 *bits) const;
    std::vector<TeamScope> mTeamScopes;

    bool mLevelHasLoadoutZone = false;
    bool mLevelHasFlag = false;
    bool mLevelHasFlagSpawn = false;
    TNL::Vector<WallRec> mWallRecords;
    S32 mWinningScore;
    S32 mLeadingTeam = -1;
    S32 mLeadingTeamScore = 0;
    S32 mLeadingPlayer = -1;
    S32 mLeadingPlayerScore = 0;
    S32 mSecondLeadingPlayer = -1;
    S32 mSecondLeadingPlayerScore = 0;
    bool mCanSwitchTeams = true;
    bool mBetweenLevels = true;
    bool mGameOver = false;
    bool mEngineerEnabled = false;
    bool mEngineerUnrestricted = false;
    bool mBotsAllowed = true;
    bool mBotsChangedManually = false;
    StringTableEntry mLevelName;
    StringTableEntry mLevelDescription;
    StringTableEntry mLevelCredits;
    std::string mScriptName;
    TNL::Vector<std::string> mScriptArgs;
    S32 mMinRecPlayers = 0;
    S32 mMaxRecPlayers = 0;
    // Sized on first use by the item-status requests.
    TNL::Vector<TNL::SafePtr<MoveItem>> mItemCache;
    Timer mPingTimer;
    U32 mElapsedGameTime = 0;
    U32 mEndTime = DefaultGameTimeMs;
    Timer mClockSyncTimer;
    Timer mBotBalanceTimer;
    S32 mLevelObjectCount = 0;
    TNL::Vector<ItemOfInterest> mItemsOfInterest;
    bool mBotZoneCreationFailed = false;
    std::map<BotPathKey, TNL::Vector<Point>> mBotPathCache;
    Timer mTouchdownTimer;
    S32 mTouchdownTeam = -1;
};

// The rules summary on standard output: the weapon table, then each game
// type this program holds with its points per score event.
void printRules();

// The text a kill streak shows at the killer's ship; empty for a streak
// that is no multiple of 5 (and for 0).
std::string getKillStreakText(S32 streak);

// Of the game's teams, the one with the fewest humans and robots; among
// those, the lowest rating sum (the lowest index on a tie). The counts must
// be current (Game::countTeamPlayers); 0 without teams.
S32 chooseTeamForNewPlayer(const Game &game);

} // namespace Vyn
