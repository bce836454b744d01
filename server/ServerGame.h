// The authoritative game: the one Game of a process that hosts. It owns the
// level source and the position in it, loads each level into its object
// database, runs the server's per-tick step and switches levels. Hosting
// creates it (initHosting); the main loop drives it through the hosting
// phases and then calls its idle step every frame. Main thread only.
#pragma once

#include "core/Timer.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/MainLoop.h"
#include "server/LevelSource.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

// Level codes accepted wherever a level index is asked for; 0 to count - 1
// are positions in the level source.
enum LevelCode : S32
{
    NextLevel = -1,
    ReplayLevel = -2,
    PreviousLevel = -3,
    RandomLevel = -4,
};

constexpr U32 LevelSwitchDelayMs = 5000;
// An idle step longer than this (a stall) simulates only StallReplacementMs.
constexpr U32 MaxSimulatedStepMs = 2000;
constexpr U32 StallReplacementMs = 100;
// Random level picks: the first draws also need a level that fits the players.
constexpr S32 RandomFittingDraws = 100;
constexpr S32 RandomDraws = 200;
// When no level can be loaded the server shuts down after this.
constexpr U32 CorruptLevelsShutdownMs = 1;
// A shutdown with no other human to warn ends this soon.
constexpr U32 ImmediateShutdownMs = 1;
// The last active player started waiting to spawn: the game suspends this much later.
constexpr U32 SuspendDelayMs = 2000;
inline constexpr const char *ShutdownPendingText = "Sorry -- server shutting down";
// The script and robot tick.
constexpr U32 BotTickMs = 33;
// Status reports to the master: checked this often, sent only on a change,
// and after a change not checked again for the longer period.
constexpr U32 MasterStatusCheckMs = 5000;
constexpr U32 MasterStatusSentMs = 20000;
// A new level is reported to the master this long after it started.
constexpr U32 LevelReportDelayMs = 6000;
// A simulated stutter repeats every this many ms (the stutter included).
constexpr U32 StutterCycleMs = 1001;
// Message colours of the server game's own lines (indices of getMessageColor).
constexpr U32 MessageRed = 1;
constexpr U32 MessageGreen = 2;
constexpr U32 MessageCyan = 4;
// A vote's prompt is repeated once a second.
constexpr U32 VotePromptPeriodMs = 1000;

struct IniSettings;

// A vote's weighted count with the INI strengths (VoteYesStrength and so
// on); the vote passes when it is above 0.
TNL::S64 voteScore(S32 yes, S32 no, S32 silent, const IniSettings &ini);
// A vote with timeLeftMs left crosses a whole second in a step of elapsedMs
// (below timeLeftMs): its prompt is due.
bool crossesWholeSecond(U32 timeLeftMs, U32 elapsedMs);

class ServerGame : public Game, public HostingGame, public ServerConnectionOwner
{
  public:
    // A new server starts suspended: nobody plays yet.
    ServerGame(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings,
               const std::shared_ptr<LevelSource> &levelSource, bool testMode, bool dedicated);
    ~ServerGame() override;

    // ---- Game ----
    void idle(U32 timeDelta) override;
    void cleanUp() override;
    AbstractTeam *getNewTeam() override;
    // The master link is up: players' claims go to it, and the level too.
    void onConnectedToMaster() override;
    U32 getMaxPlayers() const override;
    bool isTestServer() const override { return mTestMode; }
    bool isDedicated() const override { return mDedicated; }
    S32 getBotCount() const override { return mRobots.size(); }
    void addBot(RobotFace *robot) override { mRobots.push_back(robot); }
    bool processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                           GridDatabase *database, S32 id) override;
    Ship *getLocalPlayerShip() const override { return nullptr; }
    bool isServer() const override { return true; }

    // ---- HostingGame, ServerConnectionOwner ----
    Game &getGame() override { return *this; }
    S32 getHostingPhase() const override { return mHostingPhase; }
    std::string loadNextLevelInfo() override;
    bool startHosting() override;
    void abortHosting() override;
    bool isReadyToShutdown(U32 elapsedMs) override;
    void beginClosing() override { mClosing = true; }

    // ---- Players ----
    // Joins the client list; a human wakes a suspended game. A level
    // changer gets the level list, and during a shutdown the newcomer hears
    // of it.
    void addClient(ClientInfo *clientInfo) override;
    // Leaves the client list; without humans the next level starts.
    void removeClient(ClientInfo *clientInfo) override;
    bool isServerFull() const override;

    // ---- Levels ----
    LevelSource &getLevelSource() { return *mLevelSource; }
    S32 getLevelCount() const override { return mLevelSource->getLevelCount(); }
    // index must be valid.
    const LevelInfo &getLevelInfo(S32 index) const { return mLevelSource->getLevelInfo(index); }
    StringTableEntry getLevelNameAt(S32 index) const override;
    // The name of the level the code resolves to; empty while the list is.
    StringTableEntry getLevelNameFromIndex(S32 code) const
    {
        return getLevelCount() > 0 ? getLevelNameAt(resolveLevelCode(code)) : StringTableEntry();
    }
    S32 getLevelTypeAt(S32 index) const override { return mLevelSource->getLevelType(index); }
    S32 getCurrentLevelIndex() const override { return mLevelIndex; }
    std::string getCurrentLevelFileName() const override { return mLevelSource->getLevelFileName(mLevelIndex); }
    std::string getCurrentLevelFolder() const override;
    // The level being played as its game type knows it: the name entry, the
    // game-type id and display name; empty and 0 before a level is loaded.
    StringTableEntry getCurrentLevelName() const;
    S32 getCurrentLevelTypeId() const;
    StringTableEntry getCurrentLevelTypeName() const;
    // Fills the record from the header of the level file at path, through
    // the level source; false when it cannot be read.
    bool readLevelInfo(const std::string &path, LevelInfo &info) { return mLevelSource->readLevelInfo(path, info); }
    // Adds the level unless one of its file name and folder is listed; a
    // new one goes to every level changer with s2cAddLevel. Its position.
    S32 addLevel(const LevelInfo &info);
    S32 addLevelFromText(const std::string &levelText, const std::string &fileName,
                         const std::string &folder) override;
    const std::string &getLevelHash() const { return mLevelHash; }
    // The index a level code stands for (see LevelCode).
    S32 resolveLevelCode(S32 code) const override;
    // Ends the current level and starts the one the code resolves to;
    // unloadable levels are dropped on the way.
    void switchLevel(S32 code) override;
    LevelFolderCheck checkLevelFolder(const std::string &folder) const override;

    // ---- Shutdown and suspension ----
    void requestShutdown(bool on, TNL::U16 seconds, GameConnection *requester,
                         const std::string &reason) override;
    bool mayHoldSuspension(ClientInfo *player) const override;
    void enterSuspension(GameConnection *requester) override;
    // The same without a requester: nobody holds it.
    void enterSuspension() { enterSuspension(nullptr); }
    void leaveSuspension() override;
    void suspendIfNoActivePlayers(bool delay) override;
    void resumeIfActivePlayers() override;
    bool isSuspendedOrSuspending() const override;
    GameConnection *getSuspensionRequester() const override { return mSuspensionRequester; }
    void requesterLeft() override;
    // No level item builds teleporters yet: kinds 2 and 3 are refused.
    bool engineerDeployObject(ClientInfo *player, S32 kind) override;
    // Loads the level at the current index; false when it cannot be loaded.
    bool loadCurrentLevel();
    // Removes one level, or every level for a negative index; the level
    // changers are told (s2cRemoveLevel).
    void removeLevel(S32 index);
    // Every level changer gets the whole list again and, when not empty,
    // the message.
    void resendLevelList(const std::string &message);
    // Rebuilds the navigation zones from the level's objects within the
    // world extents; a failed build keeps robots out of the level.
    void buildBotZones();

    void setHostingPhase(S32 phase) override { mHostingPhase = phase; }
    // The level switches LevelSwitchDelayMs from now.
    void startLevelSwitchTimer() override { mLevelSwitchTimer.reset(); }
    void queueGeneratorDeletion(LuaLevelGenerator *generator) override;
    // Made on the first request, kept until this game goes.
    LuaGameInfo *getGameInfo() override;
    // Runs the named level generator (found among the script folders) with
    // the level's script arguments; one that fails is deleted at once.
    void startLevelGenerator(const std::string &scriptName, const std::vector<std::string> &args);
    const std::vector<LuaLevelGenerator *> &getRunningGenerators() const { return mRunningGenerators; }
    // ---- Votes ----
    // Puts the change (a VoteKind with its number) to a vote of every human
    // player when VoteEnable is on: true when a vote started or the starter
    // was told why not; false when the caller is to make the change at once.
    bool voteStart(ClientInfo *player, S32 kind, S32 value) override;
    // Yes or no to the running vote; a repeated or pointless vote is refused
    // with a message.
    void castVote(ClientInfo *voter, bool yes) override;
    void clearScriptCache() override;
    // With the raw elapsed time: prompts those who have not voted at each
    // whole second, and counts the weighted votes when the time is up.
    void processVote(U32 timeDelta);
    bool isVoteRunning() const { return mVoteTimeLeft > 0; }
    U32 getVoteTimeLeft() const { return mVoteTimeLeft; }
    S32 getNextLevelCode() const { return mNextLevelCode; }

    // ---- Reports to the master ----
    // The status timer ran out: the level, game type and player counts go to
    // the master when they changed.
    void reportStatusToMaster();
    // A new level (by content hash) is reported LevelReportDelayMs from now.
    void prepareLevelReport();
    // Time spent in simulated stutters; nothing else reads it.
    U32 getStutterSumMs() const { return mStutterSumMs; }

  private:
    // The players, those who did not move this game and robots first, each
    // group by rating, lowest first.
    void sortClientsForLevelStart();
    // Runs the stutter timers; their sum is kept for diagnosis only.
    void updateStutter(U32 timeDelta);
    void postPendingLevelReport(U32 timeDelta);
    void updateMasterStatusTimer(U32 timeDelta);
    // The vote's prompt to every human who has not voted; how many got it.
    S32 promptVoters();
    void endVote();
    void applyVote();
    // At a level's start every player, from the last to the first, joins
    // the new game type, and the humans' connections ghost anew.
    void handPlayersToGameType();
    // Every player's connection does its per-tick update.
    void updateConnections(U32 timeDelta);
    // Every object of the level idles once with the tick as its move's time;
    // objects made meanwhile wait for the next tick.
    void idleObjects(U32 timeDelta);
    // Every generator ticks; those that asked to go are deleted afterwards.
    void tickLevelGenerators(U32 timeDelta);
    void deleteQueuedGenerators();
    void deleteLevelGenerators();
    void startLevelGenerators();
    // Robots' moves are cleared and Tick fires every BotTickMs.
    void tickScripts(U32 timeDelta);
    void fireTickEvent(U32 elapsedMs);
    bool levelFitsPlayers(S32 index, S32 players) const;
    S32 countPlayersForLevelChoice() const;
    S32 getDefaultLevelCode() const;
    // Players that are neither robots nor spawn-delayed.
    S32 countActivePlayers() const;
    // Every human's connection is the shutdown's requester.
    bool isRequesterOnlyHuman() const;
    void sendSuspendedToAll(bool suspended);

    std::shared_ptr<LevelSource> mLevelSource;
    S32 mLevelIndex = 0;
    S32 mNextLevelCode;
    Timer mLevelSwitchTimer;
    S32 mLevelInfoReadIndex = 0;
    S32 mHostingPhase = NotHosting;
    bool mDedicated;
    bool mTestMode;
    std::string mLevelHash;
    // A requested shutdown ends when its timer runs out.
    bool mShuttingDown = false;
    Timer mShutdownTimer;
    TNL::SafePtr<GameConnection> mShutdownRequester;
    StringTableEntry mShutdownRequesterName;
    TNL::SafePtr<GameConnection> mSuspensionRequester;
    Timer mSuspendDelayTimer;
    bool mClosing = false; // being deleted: players leaving switch no level
    // While objects, scripts and the game type step, the last player may
    // leave (an idle player dropped at game over); the level is switched
    // once the step is over, not under the frames that caused it.
    bool mInWorldStep = false;
    bool mSwitchWhenStepEnds = false;
    std::vector<LuaLevelGenerator *> mRunningGenerators; // owned
    std::vector<LuaLevelGenerator *> mGeneratorDeleteQueue;
    Timer mBotTickTimer;
    std::unique_ptr<LuaGameInfo> mGameInfo;

    // Votes
    U32 mVoteTimeLeft = 0; // 0: no vote
    S32 mVoteType = 0;
    S32 mVoteNumber = 0;
    StringTableEntry mVoteStarterName;

    // Master reports
    Timer mMasterStatusTimer;
    RefPtr<TNL::NetEvent> mPendingLevelReport;
    Timer mLevelReportTimer;
    std::vector<std::string> mSentLevelHashes;

    // Simulated stutter: a running phase, then a stutter phase.
    Timer mStutterRunTimer;
    Timer mStutterTimer;
    U32 mStutterSumMs = 0;
};

} // namespace Vyn
