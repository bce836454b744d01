// The common base of the server game and the client game. A game owns the
// spatial database of its level's objects, its teams, the player records, the
// robots, the game type, the network interface and the delete list through
// which objects leave it. Its virtual operations are the hooks both sides
// answer, by which shared code learns which side it runs on; the client's
// screens, view and help items are reached through the client game's
// ClientGameHooks, which a server game does not have. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/GridDatabase.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "game/ClientInfo.h"
#include "game/GameNetInterface.h"
#include "game/GameTypeFace.h"
#include "game/MasterServerConnection.h"
#include "game/TeamManager.h"
#include "game/objects/ObjectHost.h"
#include "lua/binding/LuaArgs.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{
using TNL::F32;
using TNL::RefPtr;
using TNL::S32;
using TNL::SafePtr;
using TNL::StringTableEntry;
using TNL::U32;

class ClientGameHooks;
class GameSettings;
class MasterClientOwner;
class NameToAddressThread;
class ScriptEventSink;
class GridDatabase;
class LuaGameInfo;
class LuaLevelGenerator;
class RobotFace;
class Ship;

constexpr S32 MaxTeams = 9;
// Time between master connection attempts, in ms.
constexpr U32 MasterRetryDelayMs = 10000;
constexpr F32 DefaultLegacyGridSize = 1.0f;
constexpr S32 CurrentLevelFormat = 2;
// Longest level line read: a wall of the editor's 64 vertices needs about 1 KiB.
constexpr size_t MaxLevelLineBytes = 65536;
// Level errors one reading of a level logs; the rest are counted in one line.
constexpr TNL::U32 MaxLevelErrorLines = 50;
// Longest player name that makeUniqueName builds.
constexpr size_t MaxPlayerNameLength = 32;
inline constexpr const char *DefaultPlayerName = "ChumpChange";
// Longest chat line a script sends: what the wire carries of it.
constexpr size_t MaxScriptChatLength = TNL::MaxWireStringLength;
// A team's rating sum counts every member at least this much.
constexpr F32 MinTeamMemberRating = 0.1f;
// Bytes of the block that seedRandomNumberGenerator feeds to the generator:
// 4 of clock, then up to SeedTextBytes of text.
constexpr U32 SeedBlockBytes = 16;
constexpr U32 SeedTextBytes = 12;

// Visible area around a ship, as half width and half height in level units.
struct VisArea
{
    F32 halfWidth;
    F32 halfHeight;
};
constexpr VisArea ScopeRangeWithSensor = {950, 750};
constexpr VisArea ScopeRange = {750, 600};
// What a player sees around the ship, widened by the Sensor module.
constexpr VisArea PlayerVisArea = {600, 450};
constexpr VisArea PlayerVisAreaWithSensor = {800, 600};

class Game : public ObjectHost, public LuaAddTarget
{
  public:
    // Binds the network interface to the address; holds a share of the settings.
    Game(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings);
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // ---- Hooks, in slot order ----

    // A "Team" level line: while fewer than MaxTeams teams exist, a new team
    // reads the words and is added when it accepts them.
    virtual void onReadTeamParam(S32 argc, const char **argv);
    virtual void idle(U32 timeDelta) {}
    // Empties the level: every object, the teams, the delete list and the
    // game type (unless it is a ghost).
    virtual void cleanUp();
    virtual AbstractTeam *getNewTeam() = 0;
    ~Game() override;
    virtual U32 getMaxPlayers() const { return 0; }
    virtual bool reportsTestServer() const { return false; }
    virtual bool isTestServer() const { return false; }
    virtual bool isDedicated() const { return false; }
    // A game that sends and stores no statistics; none is today.
    virtual bool isExcludedFromStats() const { return false; }
    Color getTeamColor(S32 teamIndex) const override;
    // The game type's colour for the object; its team's without a game type.
    Color getObjectColor(const VtObject *object) const override;
    // Keeps the order of the master list that worked.
    virtual void onConnectedToMaster();
    virtual S32 getBotCount() const { return 0; }
    virtual void addBot(RobotFace *robot) {}
    // Level lines that are not objects of their own class (walls, robots);
    // true when taken. A wall read from such a line joins the game itself
    // (VtObject::addToGame) and on joining hands its record to addWall.
    virtual bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                   GridDatabase *database, S32 id) = 0;
    virtual Ship *getLocalPlayerShip() const = 0;
    bool isServer() const override = 0;
    GridDatabase *getGameObjDatabase() const override { return mGameObjDatabase.get(); }
    virtual void setLevelDatabaseId(U32 id) { mLevelDatabaseId = id; }

    // ---- The client side ----

    // The client game's hooks; null on a server. The client game hands
    // itself in when it is built.
    ClientGameHooks *getClientHooks() const { return mClientHooks; }
    void setClientHooks(ClientGameHooks *hooks) { mClientHooks = hooks; }
    // What the master tells a client game; null on a server.
    MasterClientOwner *getMasterClient() const { return mMasterClient; }
    void setMasterClient(MasterClientOwner *owner) { mMasterClient = owner; }

    // ---- The master-server link ----

    // Once per idle step: keeps a master connection while one is wanted,
    // resolving the listed addresses in turn on a worker thread, one
    // attempt every MasterRetryDelayMs; counts the time spent unconnected.
    void checkConnectionToMaster(U32 timeDelta);
    // The master connection in any state, or null.
    MasterServerConnection *getConnectionToMaster() const { return mConnectionToMaster; }
    // Connected (state 7).
    bool isConnectedToMaster() const;
    // Builds an anonymous master connection holding the callback and keeps
    // it apart from the master connection; it is not connected here.
    AnonymousMasterServerConnection *
    startAnonymousMasterConnection(AnonymousMasterServerConnection::Callback callback);
    AnonymousMasterServerConnection *getAnonymousMasterConnection() const
    {
        return mAnonymousMasterConnection;
    }

    // ---- Plain state ----

    F32 getLegacyGridSize() const override { return mLegacyGridSize; }
    void setLegacyGridSize(F32 size) { mLegacyGridSize = size; }
    S32 getLevelFormat() const { return mLevelFormat; }
    U32 getCurrentTime() const override { return mCurrentTime; }
    bool isSuspended() const { return mIsSuspended; }
    S32 getPlayerCount() const { return mPlayerCount; }
    S32 getRobotCount() const { return mRobotCount; }
    U32 getTimeUnconnectedToMaster() const { return mTimeUnconnectedToMaster; }
    const Rect &getWorldExtents() const { return mWorldExtents; }
    U32 getLevelDatabaseId() const { return mLevelDatabaseId; }
    GameSettings *getSettings() const override { return mSettings.get(); }
    std::shared_ptr<GameSettings> getSettingsPtr() const { return mSettings; }
    GameNetInterface *getNetInterface() const { return mNetInterface; }
    // The current game type, or null. Read as the game-type class by the
    // layers that define it.
    template <class GameTypeClass = GameTypeFace> GameTypeClass *getGameType() const
    {
        return static_cast<GameTypeClass *>(mGameType.getPointer());
    }
    void setGameType(GameTypeFace *gameType) { mGameType = gameType; }
    void setActiveTeamManager(TeamManager *teamManager) { mActiveTeamManager = teamManager; }
    // The game's own teams become the active ones again.
    void useOwnTeamManager() { mActiveTeamManager = &mTeamManager; }
    void setReadyToConnectToMaster(bool ready) { mReadyToConnectToMaster = ready; }
    bool isReadyToConnectToMaster() const { return mReadyToConnectToMaster; }
    // The next upkeep tries the master at once.
    void resetMasterRetryDelay() { mMasterRetryDelay = 0; }
    // Grid size 1.0, current format, no LevelFormat line seen.
    void resetLevelInfo();

    // ---- The add target ----

    // The game that objects made by scripts and engineers go to, one for the
    // process; scripts' team indices run up to its team count. A game stops
    // being the target when it clears it or is destroyed, never when another
    // game clears.
    void setAddTarget();
    void clearAddTarget();
    static Game *getAddTarget();

    // ---- Teams, on the active team manager ----

    void addTeam(AbstractTeam *team);
    void addTeam(AbstractTeam *team, S32 index);
    void replaceTeam(AbstractTeam *team, S32 index);
    void removeTeam(S32 index);
    void setTeamCount(S32 count);
    void clearTeams();
    S32 getTeamCount() const override;
    AbstractTeam *getTeam(S32 index) const; // index must be valid
    void setTeamHasFlag(S32 index, bool hasFlag);
    bool getTeamHasFlag(S32 index) const;
    void clearTeamHasFlagList();
    // A team's name, "Neutral" for -1, "Hostile" for -2, "UNKNOWN" otherwise.
    StringTableEntry getTeamName(S32 index) const;
    // The first team named so (ignoring case), else -2 for "Hostile" and -1
    // for "Neutral" (ignoring case), else NoTeamIndex.
    S32 getTeamIndexFromName(const char *name) const;
    // Recounts each team's players, robots and (server) rating sum.
    void countTeamPlayers() const;
    // A "TeamChange" line: keyword, index, name, red, green, blue; replaces
    // the team at a valid index when the new values are accepted.
    void onReadTeamChangeParam(S32 argc, const char **argv);

    // ---- Player records ----

    // Nothing when the record is already present.
    void addToClientList(ClientInfo *clientInfo);
    // The last record takes the removed one's place.
    void removeFromClientList(ClientInfo *clientInfo);
    void removeFromClientList(const StringTableEntry &name);
    void clearClientList();
    const TNL::Vector<RefPtr<ClientInfo>> &getClientInfos() const { return mClientInfos; }
    S32 getClientCount() const { return mClientInfos.size(); }
    ClientInfo *getClientInfo(S32 index) const { return mClientInfos[index]; } // index must be valid
    // Reorders the player records (ties in no defined order).
    void sortClientInfos(const std::function<bool(const RefPtr<ClientInfo> &, const RefPtr<ClientInfo> &)> &less)
    {
        std::sort(mClientInfos.begin(), mClientInfos.end(), less);
    }
    S32 findClientIndex(const StringTableEntry &name) const;                   // -1 when none
    ClientInfo *findClientInfo(const StringTableEntry &name) const;            // null when none
    // The named player's ship, as the ship class of the layers that define
    // it; null without such a player or ship.
    template <class ShipClass = Ship> ShipClass *findShip(const StringTableEntry &name) const
    {
        const ClientInfo *record = findClientInfo(name);
        return record ? record->getShip<ShipClass>() : nullptr;
    }
    S32 getTeamIndexOfPlayer(const StringTableEntry &name) const;              // -1 when none
    TNL::Object *findPlayerRecord(const std::string &name) const override;
    std::string getPlayerRecordName(const TNL::Object *playerRecord) const override;
    S32 getAuthenticatedPlayerCount() const;

    // The name when free; else name.0, name.1, ... cut so the whole stays
    // within MaxPlayerNameLength. An empty name is DefaultPlayerName.
    std::string makeUniqueName(const std::string &name) const;
    // The game type renames the player and tells every client; nothing
    // without a game type.
    void changeClientName(ClientInfo *clientInfo, const std::string &newName);

    // ---- Robots ----

    RobotFace *getBot(S32 index) const { return mRobots[index]; }
    void removeBot(RobotFace *robot); // the first matching entry
    S32 getRobotListSize() const { return mRobots.size(); }
    // The robot whose script environment has this id; null when none.
    RobotFace *findBot(const std::string &scriptId) const;
    // Deletion takes each robot off the list itself.
    void deleteBot(S32 index);
    // Every robot whose player record has the name.
    void deleteBotByName(const StringTableEntry &name);
    // The first robot of the list that plays for the team.
    void deleteBotFromTeam(S32 team);
    // The last in the list first.
    void deleteAllBots();

    // ---- Objects ----

    // The object is deleted by the first processDeleteList whose elapsed
    // time is above delayMs; until then each call counts the delay down.
    void addToDeleteList(TNL::Object *object, U32 delayMs) override;
    void processDeleteList(U32 elapsedMs);
    // Runs the step on each object of the game, from the last added to the
    // first, skipping those waiting on the delete list. A step may end
    // another object, or its own.
    void idleEachObject(const std::function<void(VtObject &)> &step);
    // Every object of the database of the type (or passing the test) is
    // deleted at the next processDeleteList.
    void deleteObjects(U8 typeNumber);
    void deleteObjects(GridDatabase::TestFunc test);
    S32 getDeleteListSize() const { return mPendingDeleteObjects.size(); }
    void addToScopeAlwaysList(TNL::Object *object) override;
    // Weak: an entry is null once its object is gone.
    const TNL::Vector<SafePtr<TNL::Object>> &getScopeAlwaysList() const { return mScopeAlwaysList; }
    void clearScopeAlwaysList() { mScopeAlwaysList.clear(); }
    // The factor of the first slip zone near the ship (within
    // SlipZoneSearchHalfSize) whose polygon holds its position; 1 outside them.
    static constexpr F32 SlipZoneSearchHalfSize = 24;
    F32 getSlipFactor(const VtObject *ship) const;
    // Null: the game's script events go nowhere. Not owned.
    void setScriptEventSink(ScriptEventSink *sink) { mScriptEventSink = sink; }
    ScriptEventSink *getScriptEventSink() const { return mScriptEventSink; }
    // Hands the event to the sink; nothing without one.
    template <class Raise> void raiseScriptEvent(Raise &&raise) const
    {
        if (mScriptEventSink) raise(*mScriptEventSink);
    }
    // Objects that joined this game; walls count twice.
    void incrementObjectsAdded() override { mObjectsAdded++; }
    U32 getObjectsAdded() const { return mObjectsAdded; }
    // The count starts again with each level.
    void resetObjectsAdded() { mObjectsAdded = 0; }
    // Server: how many objects the current level's loading added, the total
    // its clients' loading bars are measured against.
    U32 getLevelObjectCount() const { return mLevelObjectCount; }
    void setLevelObjectCount(U32 count) { mLevelObjectCount = count; }
    void computeWorldObjectExtents();
    Rect computeBarrierExtents() const;
    VisArea getScopeRange(bool hasSensor) const { return hasSensor ? ScopeRangeWithSensor : ScopeRange; }
    // What the player of the ship sees around it: PlayerVisArea, blended
    // toward PlayerVisAreaWithSensor over the ship's sensor zoom as the
    // Sensor module comes into the loadout, and back as it leaves. An
    // object without a ship face sees PlayerVisArea.
    VisArea computePlayerVisArea(const VtObject *ship) const;

    // ---- Level text ----

    // Reads the whole file and parses it; false, and nothing else, when it
    // is empty, cannot be read or is not a regular file.
    bool loadLevelFromFile(const std::string &fileName, GridDatabase *database);
    // Parses each line in turn; a line longer than MaxLevelLineBytes is
    // refused with a level error instead.
    void parseLevelText(const std::string &text, GridDatabase *database, const std::string &fileName);
    // Splits one line into words and its level-file id ("Class!17"); a
    // LevelLoadException raised while it is handled is logged and the line
    // skipped.
    void parseLevelLine(const std::string &line, GridDatabase *database, const std::string &fileName);
    virtual void processLevelLoadLine(S32 argc, S32 id, const char **argv, GridDatabase *database,
                                      const std::string &fileName);
    // The level-parameter keywords; true when the first word is one of them.
    bool processLevelParam(S32 argc, const char **argv);
    // The header of a level file: format, game type, level texts, teams,
    // specials, script, recommended player counts. Needs a game type.
    std::string toLevelCode() const;

    // ---- Game-type forwarders ----

    void setGameTime(F32 minutes);
    S32 getRemainingGameTime() const;
    bool isTeamGame() const;                  // the game type is required
    bool levelHasLoadoutZone() const;         // the game type is required
    const std::string &getScriptName() const; // the game type is required
    // The game type's damage rule; true without a game type.
    bool objectCanDamageObject(VtObject *damager, VtObject *victim) const override;
    // The record's statistics count one more asteroid struck.
    void addAsteroidKill(TNL::Object *playerRecord) override;
    // The game type keeps the record and builds its barriers here; the game
    // type is required.
    void addWall(const WallRec &wallRec) override;
    // The game type hears of items mounted and dropped (nothing without one).
    void itemMounted(S32 carrierTeam) override;
    void itemDropped(MoveObject *carrier, MountableItem *item, DismountReason reason) override;
    // A ship entered a loadout zone: the game type's loadout rule.
    void updateShipLoadout(VtObject *ship);
    // Scripts' talk goes through the game type; nothing without one. A
    // name longer than any player's reaches nobody, unread.
    void sendChat(const StringTableEntry &senderName, ClientInfo *sender, const TNL::StringPtr &message,
                  bool global, S32 team);
    void sendPrivateChat(const StringTableEntry &fromName, const std::string &toName,
                         const TNL::StringPtr &message);
    void sendAnnouncement(const std::string &message);
    // A ship touched a goal zone: the game type's zone rule (nothing
    // without one).
    void shipTouchZone(Ship *ship, VtObject *zone);
    // The file of the level being played; empty where no level source
    // names one.
    virtual std::string getCurrentLevelFileName() const { return ""; }
    // A flag spawn released a flag: the game type's flag rule (nothing
    // without one).
    void releaseFlag(const Point &pos, const Point &vel, S32 count);

    // ---- What the game type asks of the server game ----

    // The game is over: the next level follows after a countdown. Nothing
    // in a game that switches no levels.
    virtual void startLevelSwitchTimer() {}
    // A level generator asks to go; the server game deletes it after the
    // frame's generator calls. Nothing elsewhere.
    virtual void queueGeneratorDeletion(LuaLevelGenerator *generator) {}
    // Scripts' view of the match; null but in a server game.
    virtual LuaGameInfo *getGameInfo() { return nullptr; }
    // Vote kinds of voteStart.
    enum VoteKind : S32
    {
        VoteChangeLevel = 0,
        VoteAddTime = 1,
        VoteSetTime = 2,
        VoteWinningScore = 3,
        VoteChangeTeam = 4,
        VoteResetScore = 5,
    };
    // True when the request became a vote (or was refused with a message to
    // the player): the caller does nothing more. False when voting is off:
    // the caller acts at once.
    virtual bool voteStart(ClientInfo *player, S32 kind, S32 value) { return false; }
    // Yes or no to the running vote; nothing in a game that holds no votes.
    virtual void castVote(ClientInfo *voter, bool yes) {}
    // Compiled scripts are dropped and read again on their next start;
    // nothing in a game that runs none.
    virtual void clearScriptCache() {}

  protected:
    F32 mLegacyGridSize = DefaultLegacyGridSize;
    S32 mLevelFormat = CurrentLevelFormat;
    bool mLevelFormatSeen = false;
    U32 mTimeUnconnectedToMaster = 0;
    TeamManager *mActiveTeamManager;
    S32 mPlayerCount = 0;
    S32 mRobotCount = 0;
    bool mReadyToConnectToMaster = false;
    TNL::Vector<RobotFace *> mRobots; // not owned
    Rect mWorldExtents;
    U32 mCurrentTime = 0;
    U32 mLevelDatabaseId = 0;
    bool mIsSuspended = false;
    U32 mObjectsAdded = 0;
    U32 mLevelObjectCount = 0;
    ScriptEventSink *mScriptEventSink = nullptr;

  private:
    struct DeleteRef
    {
        SafePtr<TNL::Object> object;
        U32 delayMs;
    };

    std::shared_ptr<GridDatabase> mGameObjDatabase;
    TNL::Vector<DeleteRef> mPendingDeleteObjects;
    TNL::Vector<SafePtr<TNL::Object>> mScopeAlwaysList;
    // idleEachObject's weak copies of the objects, empty between steps; kept
    // so that its room is not made anew every step.
    std::vector<SafePtr<VtObject>> mIdlingObjects;
    RefPtr<GameNetInterface> mNetInterface;
    SafePtr<GameTypeFace> mGameType;
    std::shared_ptr<GameSettings> mSettings;
    TNL::Vector<RefPtr<ClientInfo>> mClientInfos;
    TeamManager mTeamManager;
    ClientGameHooks *mClientHooks = nullptr;
    MasterClientOwner *mMasterClient = nullptr;

    // The master upkeep.
    bool mMasterAttemptMade = false;
    U32 mMasterRetryDelay = 0;
    std::unique_ptr<NameToAddressThread> mNameToAddressThread;
    SafePtr<MasterServerConnection> mConnectionToMaster;
    RefPtr<AnonymousMasterServerConnection> mAnonymousMasterConnection;
    void beginMasterAttempt();
    void connectToResolvedMaster();
};

// Feeds the shared random generator a block of the millisecond clock (least
// significant byte first) and the first SeedTextBytes characters of text.
void seedRandomNumberGenerator(const std::string &text);

} // namespace Vyn
