/*
 * Runs the hosted game: steps the world, rotates levels, suspends play when nobody is active and
 * counts down to a shutdown. Hosting calls loadNextLevelInfo until the phase changes, then
 * startHosting switches to level 0. After that idle drives the game: network and timers first,
 * then, unless suspended, scripts, objects and the game type. switchLevel is the hub for a new
 * level: it tears down the old one, turns a code into an index, loads, builds bot zones, hands the
 * players over and suspends again if none is active. It must not run within the world step, so
 * removeClient then leaves a flag for idle.
 */
#include "server/ServerGame.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/DataConnection.h"
#include "game/GameConnection.h"
#include "game/LevelTransfer.h"
#include "game/LogConsumers.h"
#include "game/RobotFace.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/items/Teleporter.h"
#include "game/objects/ObjType.h"
#include "game/objects/PolyWall.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallItem.h"
#include "game/ship/EngineerDeployer.h"
#include "media/sound/SoundSystem.h"
#include "scripting/EventManager.h"
#include "scripting/LuaGameInfo.h"
#include "scripting/LuaLevelGenerator.h"
#include "scripting/LuaState.h"
#include "scripting/navigation/BotZoneBuilder.h"
#include "server/Hosting.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

#include <cstring>
#include <strings.h>

namespace Vyn
{

// The game starts suspended and without a level; startHosting loads the first one, and the first
// active player to join ends the suspension.
ServerGame::ServerGame(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings,
                       const std::shared_ptr<LevelSource> &levelSource, bool testMode, bool dedicated)
    : Game(bindAddress, settings), mLevelSource(levelSource), mLevelSwitchTimer(LevelSwitchDelayMs),
      mDedicated(dedicated), mTestMode(testMode), mBotTickTimer(BotTickMs),
      mMasterStatusTimer(MasterStatusSentMs), mLevelReportTimer(0)
{
    setAddTarget();
    setScriptEventSink(EventManager::get());
    EventManager::get()->setPaused(false);
    mNextLevelCode = getDefaultLevelCode();
    // The initialiser gave this timer its delay; clearing it keeps idle from switching levels
    // before a game has ended.
    mLevelSwitchTimer.clear();
    createBotZoneDatabase();
    getNetInterface()->setAllowsConnections(true);
    // Set directly rather than through enterSuspension, since there is no client to tell yet.
    mIsSuspended = true;
    // A stutter cycle begins with its running part. The cap at one less than the cycle leaves at
    // least 1 ms of running, so the subtraction cannot reach zero or wrap around.
    if (const U32 stutter = settings->getSimulatedStutter())
        mStutterRunTimer.reset(StutterCycleMs - std::min(stutter, StutterCycleMs - 1));
}

// mClosing is set before the connections close, so players who leave now cause neither a level
// switch in removeClient nor a change of suspension.
ServerGame::~ServerGame()
{
    if (MasterServerConnection *master = getConnectionToMaster())
        master->disconnect(TNL::NetConnection::CodeSelfDisconnect, "");
    // The players' connections close while this game can still see them leave.
    mClosing = true;
    // A copy, not a reference: its RefPtrs keep the connections alive, and the walk stays valid if
    // a disconnect changes the interface's own list.
    const TNL::Vector<RefPtr<TNL::NetConnection>> connections = getNetInterface()->getConnectionList();
    for (const RefPtr<TNL::NetConnection> &connection : connections)
        if (GameConnection *gameConnection = dynamic_cast<GameConnection *>(connection.getPointer()))
            // Remote players are told that the server shut down; the host's
            // own connection cannot be closed with any other reason.
            gameConnection->disconnect(gameConnection->isLocal() ? ReasonSelfDisconnect : ReasonShutdown, "");
    cleanUp();
    deleteBotZoneDatabase();
}

// The result is a code, not an index; resolveLevelCode turns it into one when the switch happens,
// with the player count of that moment.
S32 ServerGame::getDefaultLevelCode() const
{
    return getSettings()->getIniSettings().randomLevels ? RandomLevel : NextLevel;
}

// ---- Game ----

void ServerGame::idle(U32 timeDelta)
{
    // The steps up to the level report get the real elapsed time; the bounded value applies only
    // further down.
    Game::idle(timeDelta);
    // Votes and the level report run on real time, stalls included.
    updateStutter(timeDelta);
    processVote(timeDelta);
    postPendingLevelReport(timeDelta);
    if (timeDelta > MaxSimulatedStepMs) timeDelta = StallReplacementMs;

    // From here on timeDelta is bounded: a frame longer than MaxSimulatedStepMs was replaced by
    // StallReplacementMs, so a long stall does not make the world leap.
    getNetInterface()->checkIncomingPackets();
    checkConnectionToMaster(timeDelta);
    getSettings()->getBanList().updateKickList(timeDelta);
    updateMasterStatusTimer(timeDelta);
    getNetInterface()->processConnections();
    // Resource transfers are served while nobody plays too.
    stepDataSenders(*getNetInterface());
    // A dedicated server's only sounds are its join and leave alerts.
    if (mDedicated) SoundSystem::processAudio(getSettings()->getIniSettings().alertsVolume);

    // The delay was started by suspendIfNoActivePlayers. Once suspended, the return below also
    // stops the world clock and the level switch timer, while network and master traffic above go
    // on.
    if (mSuspendDelayTimer.update(timeDelta)) enterSuspension();
    if (mIsSuspended) return;

    mCurrentTime += timeDelta;
    updateConnections(timeDelta);
    tickLevelGenerators(timeDelta);
    computeWorldObjectExtents();
    // While this is set, removeClient must not switch levels: that would tear down the level that
    // the script, object and game type passes are still working on.
    mInWorldStep = true;
    tickScripts(timeDelta);
    idleObjects(timeDelta);
    if (GameTypeFace *gameType = getGameType()) gameType->idle(IdlePathServer, timeDelta);
    mInWorldStep = false;
    processDeleteList(timeDelta);
    // The last player left during the step. The count is read again, so the level stays if
    // somebody is in the game by now.
    if (mSwitchWhenStepEnds)
    {
        mSwitchWhenStepEnds = false;
        if (getPlayerCount() == 0) switchLevel(getDefaultLevelCode());
    }

    if (mLevelSwitchTimer.update(timeDelta))
    {
        // The ended game's statistics are out; everyone starts the next from zero.
        if (GameType *gameType = getGameType<GameType>()) gameType->rollStatisticsToNextGame();
        // The chosen code is used once and then goes back to the default, so a level picked for
        // the next game does not repeat. switchLevel tears down the old game type, hence the
        // statistics are rolled before it.
        switchLevel(mNextLevelCode);
        mNextLevelCode = getDefaultLevelCode();
    }
}

// Alternates running and stalled stretches and adds up the stalled time. With a cycle of 1000 ms
// and a setting of 200, it runs for 800 and stalls for 200. Exactly one of the two timers is
// advanced per call.
void ServerGame::updateStutter(U32 timeDelta)
{
    const U32 stutter = std::min(getSettings()->getSimulatedStutter(), StutterCycleMs - 1);
    if (stutter == 0) return;
    if (mStutterTimer.getCurrent() > 0)
    {
        // Counts no more than what is left of the stall: with 30 ms left, a frame of 50 adds 30.
        // This must come before the update, which uses up the remainder.
        mStutterSumMs += std::min(timeDelta, mStutterTimer.getCurrent());
        if (mStutterTimer.update(timeDelta)) mStutterRunTimer.reset(StutterCycleMs - stutter);
    }
    else if (mStutterRunTimer.update(timeDelta))
        mStutterTimer.reset(stutter);
}

// The generators go first, while the game and the database they were given still have their
// contents.
void ServerGame::cleanUp()
{
    deleteLevelGenerators();
    Game::cleanUp();
}

// ---- Level generators ----

void ServerGame::tickLevelGenerators(U32 timeDelta)
{
    // By index: a generator's tick may not start others, but keep to what
    // was running when the pass began.
    for (size_t i = 0; i < mRunningGenerators.size(); i++)
        mRunningGenerators[i]->tick(timeDelta);
    // Deletion waits until the pass is over: a generator may queue itself from its own tick, and
    // removal reorders the vector being walked.
    deleteQueuedGenerators();
}

void ServerGame::clearScriptCache()
{
    Vyn::clearScriptCache();
}

// Created on first request and owned by the game; callers get the same object each time and must
// not delete it.
LuaGameInfo *ServerGame::getGameInfo()
{
    if (!mGameInfo) mGameInfo = std::make_unique<LuaGameInfo>(this);
    return mGameInfo.get();
}

// Only notes the pointer; the generator stays alive and running until deleteQueuedGenerators finds
// it.
void ServerGame::queueGeneratorDeletion(LuaLevelGenerator *generator)
{
    mGeneratorDeleteQueue.push_back(generator);
}

void ServerGame::deleteQueuedGenerators()
{
    // Only generators still running are deleted: one queued twice, or
    // already gone with its level, is not touched again.
    for (LuaLevelGenerator *queued : mGeneratorDeleteQueue)
        for (size_t i = 0; i < mRunningGenerators.size(); i++)
            if (mRunningGenerators[i] == queued)
            {
                delete queued;
                // The last entry fills the gap, so the running order is not kept. With A, B, C
                // running and A queued twice, the first pass leaves C, B and the second finds no
                // match.
                mRunningGenerators[i] = mRunningGenerators.back();
                mRunningGenerators.pop_back();
                break;
            }
    mGeneratorDeleteQueue.clear();
}

// The queue holds plain pointers to the same generators, so it has to be emptied together with the
// running list.
void ServerGame::deleteLevelGenerators()
{
    for (LuaLevelGenerator *generator : mRunningGenerators)
        delete generator;
    mRunningGenerators.clear();
    mGeneratorDeleteQueue.clear();
}

// The new generator belongs to this method until its script has run; on success mRunningGenerators
// takes it over, otherwise it is deleted here. An empty name means no script and is passed over
// without a warning.
void ServerGame::startLevelGenerator(const std::string &scriptName, const std::vector<std::string> &args)
{
    if (scriptName.empty()) return;
    const std::string path = GameSettings::getFolderManager()->findLevelGenScript(scriptName);
    if (path.empty())
    {
        TNL::logTyped(TNL::LogWarning | TNL::LuaLevelGenerator,
                      "Warning: Could not find levelgen script \"%s\"",
                      TNL::escapeControlBytes(scriptName).c_str());
        // A missing script is not fatal: the level goes on without it.
        return;
    }
    auto *generator = new LuaLevelGenerator(this, path, args, getGameObjDatabase());
    if (generator->runScript(!mTestMode))
    {
        mRunningGenerators.push_back(generator);
        return;
    }
    // Its failure queued it for deletion too; the queue must not keep it.
    std::erase(mGeneratorDeleteQueue, generator);
    delete generator;
}

// Needs a game type, which loadCurrentLevel makes sure of beforehand. The level's own script runs
// first, then the global ones, split at '|': "a|b" starts a and then b, both with the arguments of
// the level's script.
void ServerGame::startLevelGenerators()
{
    const GameType *gameType = getGameType<GameType>();
    const std::vector<std::string> args(gameType->getScriptArgs().begin(), gameType->getScriptArgs().end());
    startLevelGenerator(gameType->getScriptName(), args);

    Words globalScripts;
    parseString(getSettings()->getIniSettings().globalLevelScript, globalScripts, '|');
    for (const std::string &script : globalScripts)
        startLevelGenerator(script, args);
}

void ServerGame::tickScripts(U32 timeDelta)
{
    // Read before update, which changes the elapsed time. With a period of 30 ms, 20 elapsed and a
    // frame of 25, the timer expires and scripts are told 45.
    const U32 sinceLastTick = mBotTickTimer.getElapsed();
    if (!mBotTickTimer.update(timeDelta)) return;
    // Moves last from one tick to the next. Clearing them before the event means a robot whose
    // script sets no new move stops.
    for (RobotFace *robot : mRobots)
        robot->clearMove();
    fireTickEvent(sinceLastTick + timeDelta);
    mBotTickTimer.reset();
}

void ServerGame::fireTickEvent(U32 elapsedMs)
{
    raiseScriptEvent([elapsedMs](ScriptEventSink &sink) { sink.fireTickEvent(S32(elapsedMs)); });
}

AbstractTeam *ServerGame::getNewTeam()
{
    return new Team();
}

U32 ServerGame::getMaxPlayers() const
{
    return getSettings()->getMaxPlayers();
}

// True means the line was a wall line, even if its arguments were bad and nothing was added; false
// leaves the line to the caller. Keywords match in any case but as whole words, so BarrierMaker
// gives a WallItem while BarrierMakerS and PolyWall give a PolyWall. argv[0] must exist.
bool ServerGame::processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                   GridDatabase *database, S32 id)
{
    const bool wallLine = strcasecmp(argv[0], "BarrierMaker") == 0;
    const bool polyWall = strcasecmp(argv[0], "BarrierMakerS") == 0 || strcasecmp(argv[0], "PolyWall") == 0;
    if (!wallLine && !polyWall) return false;

    // The wall reads the whole line, keyword included.
    VtObject *wall = wallLine ? static_cast<VtObject *>(new WallItem) : new PolyWall;
    if (!wall->processArguments(argc, argv, this))
    {
        TNL::logTyped(LogLevelError, "Invalid arguments in object \"%s\" in level \"%s\"", argv[0],
                      TNL::escapeControlBytes(levelFileName).c_str());
        // The wall has not been added to the game yet, so it still belongs to this method.
        delete wall;
        return true;
    }

    wall->setUserAssignedId(id, false);
    wall->addToGame(this, database);
    return true;
}

// ---- Hosting ----

std::string ServerGame::loadNextLevelInfo()
{
    // Handles one record per call, so hosting can spread the scan over many calls. An empty result
    // can mean a dropped record or the end of the list; mHostingPhase tells when the scan is done.
    std::string levelName;
    if (mLevelInfoReadIndex < mLevelSource->getLevelCount())
    {
        const std::string fileName = mLevelSource->getLevelFileName(mLevelInfoReadIndex);
        const std::string path = GameSettings::getFolderManager()->findLevelFile(fileName);
        if (mLevelSource->readLevelInfo(path, mLevelInfoReadIndex))
        {
            levelName = mLevelSource->getLevelName(mLevelInfoReadIndex);
            // Moves on only after a success. A dropped record lets the next one slide into the
            // same index: if record 1 of 0 to 2 is unreadable, the old record 2 is read as 1 next.
            mLevelInfoReadIndex++;
        }
        else
            mLevelSource->removeLevel(mLevelInfoReadIndex);
    }

    // Checked in the same call that read or dropped the last record, so no extra call is needed;
    // an empty list ends the scan at once.
    if (mLevelInfoReadIndex >= mLevelSource->getLevelCount()) mHostingPhase = DoneLoadingLevels;
    return levelName;
}

bool ServerGame::startHosting()
{
    mHostingPhase = Hosting;

    if (!mLevelSource->allowsEmptyLevelFolder() && GameSettings::getFolderManager()->getLevelDir().empty())
        return false;

    for (S32 i = 0; i < mLevelSource->getLevelCount(); i++)
        TNL::logTyped(TNL::ServerFilter, "\t%s [%s]",
                      TNL::escapeControlBytes(mLevelSource->getLevelName(i)).c_str(),
                      TNL::escapeControlBytes(mLevelSource->getLevelFileName(i)).c_str());

    // switchLevel needs at least one record to resolve and load.
    if (mLevelSource->getLevelCount() == 0) return false;

    switchLevel(0);
    return true;
}

void ServerGame::abortHosting()
{
    Vyn::abortHosting(this);
}

// The zero test keeps the answer true on later calls once the time has run out, and makes a
// request with 0 seconds take effect at once.
bool ServerGame::isReadyToShutdown(U32 elapsedMs)
{
    if (!mShuttingDown) return false;
    if (mShutdownTimer.update(elapsedMs) || mShutdownTimer.getCurrent() == 0) return true;
    // A requester who left with everyone else leaves nobody to warn either.
    return isRequesterOnlyHuman();
}

// Robots do not count, so a game with no human in it gives true. Without a requester, any human
// still present gives false. Without a game type the answer is false, and only the timer can then
// end the server.
bool ServerGame::isRequesterOnlyHuman() const
{
    if (!getGameType()) return false;
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (!clientInfo->isRobot() && clientInfo->getConnection() != mShutdownRequester) return false;
    return true;
}

void ServerGame::requestShutdown(bool on, TNL::U16 seconds, GameConnection *requester, const std::string &reason)
{
    mShuttingDown = on;
    if (!on)
    {
        TNL::logTyped(TNL::ServerFilter, "Server shutdown canceled.");
        return;
    }

    // Has to be stored before isRequesterOnlyHuman is called below, which compares the players
    // against it. The requester may be null; the name is then empty.
    mShutdownRequester = requester;
    ClientInfo *player = requester ? requester->getClientInfo() : nullptr;
    mShutdownRequesterName = player ? player->getName() : StringTableEntry();
    const std::string requesterName = TNL::escapeControlBytes(mShutdownRequesterName.getString());
    const char *name = requesterName.c_str();
    if (isRequesterOnlyHuman())
    {
        TNL::logTyped(TNL::ServerFilter, "Server shutdown requested by %s.  No other players, so shutting down now.",
                      name);
        mShutdownTimer.reset(ImmediateShutdownMs, ImmediateShutdownMs);
        return;
    }
    TNL::logTyped(TNL::ServerFilter, "Server shutdown in %d seconds, requested by %s, for reason [%s].",
                  seconds, name, TNL::escapeControlBytes(reason).c_str());
    // The timer runs in milliseconds: 90 seconds become 90000.
    mShutdownTimer.reset(U32(seconds) * 1000, U32(seconds) * 1000);
}

// ---- Suspension ----

S32 ServerGame::countActivePlayers() const
{
    // An active player is a human who is not spawn-delayed: a robot, a delayed player and a
    // playing one count as 1.
    S32 count = 0;
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (!clientInfo->isRobot() && !clientInfo->isSpawnDelayed()) count++;
    return count;
}

// An active player counts himself, so fewer than 2 means he is alone. An admin may hold the
// suspension whoever else plays; a spawn-delayed player who is no admin may not.
bool ServerGame::mayHoldSuspension(ClientInfo *player) const
{
    if (player->isAdmin()) return true;
    if (player->isSpawnDelayed()) return false;
    return countActivePlayers() < 2;
}

void ServerGame::sendSuspendedToAll(bool suspended)
{
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->getConnection()) connection->s2rSetSuspendGame(suspended);
}

// The requester is remembered so that resumeIfActivePlayers can let that player hold the pause.
// When the game suspends itself, none is given.
void ServerGame::enterSuspension(GameConnection *requester)
{
    if (mIsSuspended) return;
    mSuspensionRequester = requester;
    sendSuspendedToAll(true);
    mIsSuspended = true;
}

void ServerGame::leaveSuspension()
{
    // Comes before the early return so that a suspension still waiting for its delay is cancelled
    // too.
    mSuspendDelayTimer.clear();
    if (!mIsSuspended) return;
    mIsSuspended = false;
    sendSuspendedToAll(false);
    mSuspensionRequester = nullptr;
}

// With delay, idle suspends the game when SuspendDelayMs have passed, unless leaveSuspension
// clears the timer first. Without it the suspension is immediate, as after a level switch.
void ServerGame::suspendIfNoActivePlayers(bool delay)
{
    if (mClosing || mIsSuspended || countActivePlayers() > 0) return;
    if (delay)
        mSuspendDelayTimer.reset(SuspendDelayMs, SuspendDelayMs);
    else
        enterSuspension();
}

// A requester who may still hold the suspension wins over active players. Otherwise one active
// player is enough to end it, or to cancel one that is pending.
void ServerGame::resumeIfActivePlayers()
{
    if (mSuspensionRequester && mSuspensionRequester->getClientInfo() &&
        mayHoldSuspension(mSuspensionRequester->getClientInfo()))
        return;
    if (countActivePlayers() > 0) leaveSuspension();
}

bool ServerGame::isSuspendedOrSuspending() const
{
    return mIsSuspended || mSuspendDelayTimer.getCurrent() > 0;
}

void ServerGame::requesterLeft()
{
    // Cleared first; otherwise the check in resumeIfActivePlayers could still honour the player
    // who is leaving.
    mSuspensionRequester = nullptr;
    if (!mClosing) resumeIfActivePlayers();
}

// ---- Players ----

void ServerGame::addClient(ClientInfo *clientInfo)
{
    GameConnection *connection = clientInfo->getConnection();
    if (connection && (clientInfo->isLevelChanger() || clientInfo->isAdmin())) connection->sendLevelList();
    // A player who joins during the countdown is told the whole seconds left: 12500 ms are sent as
    // 12.
    if (connection && mShuttingDown)
        connection->s2cInitiateShutdown(TNL::U16(mShutdownTimer.getCurrent() / 1000), mShutdownRequesterName,
                                        ShutdownPendingText, false);

    addToClientList(clientInfo);
    if (GameType *gameType = getGameType<GameType>()) gameType->serverAddClient(clientInfo);
    // Must follow addToClientList, since the active players are counted from that list.
    resumeIfActivePlayers();
    if (mDedicated) SoundSystem::playSoundEffect(SFXPlayerJoined, 1.0f);
}

// When the last player leaves, the server moves on to another level, and switchLevel then suspends
// the game until somebody joins. Without a game type the client is taken off the list directly.
void ServerGame::removeClient(ClientInfo *clientInfo)
{
    if (GameType *gameType = getGameType<GameType>())
        gameType->removeClient(clientInfo);
    else
        removeFromClientList(clientInfo);
    if (mDedicated) SoundSystem::playSoundEffect(SFXPlayerLeft, 1.0f);
    if (getPlayerCount() > 0 || mClosing) return;
    if (mInWorldStep)
        mSwitchWhenStepEnds = true;
    else
        switchLevel(getDefaultLevelCode());
}

bool ServerGame::isServerFull() const
{
    return U32(getPlayerCount()) >= getMaxPlayers();
}

void ServerGame::handPlayersToGameType()
{
    // Copies: the game type may change the list while it places players.
    const TNL::Vector<RefPtr<ClientInfo>> players = getClientInfos();
    GameType *gameType = getGameType<GameType>();
    // Goes from back to front: sortClientsForLevelStart put robots and newcomers first, so players
    // who moved last game are placed before them, the highest rated first.
    for (S32 i = players.size() - 1; i >= 0; i--)
    {
        gameType->serverAddClient(players[i]);
        if (GameConnection *connection = players[i]->getConnection())
        {
            // Cleared only now, because the sort has just used the flag from the previous game.
            connection->setObjectMovedThisGame(false);
            // Undoes the resetGhosting of switchLevel, now that the new level is loaded and the
            // player has been placed in it.
            connection->activateGhosting();
        }
    }
}

void ServerGame::updateConnections(U32 timeDelta)
{
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->getConnection()) connection->updateTimers(timeDelta);
}

void ServerGame::idleObjects(U32 timeDelta)
{
    // The server's idle call takes no time argument; objects find the step length in their current
    // move, so it is written there first.
    idleEachObject([timeDelta](VtObject &object) {
        Move move = object.getCurrentMove();
        move.time = timeDelta;
        object.setCurrentMove(move);
        object.idle(IdlePathServer);
    });
}

// ---- Levels ----

bool ServerGame::levelFitsPlayers(S32 index, S32 players) const
{
    // With minPlayers 2 and maxPlayers 8, 1 player fails, 8 fit and 9 fail. When uploads are
    // skipped, a file name that starts with UploadedLevelPrefix never fits, whatever the count.
    const LevelInfo &info = mLevelSource->getLevelInfo(index);
    if (players < info.minPlayers) return false;
    if (info.maxPlayers > 0 && players > info.maxPlayers) return false;
    return !getSettings()->getIniSettings().skipUploads ||
           info.fileName.compare(0, std::strlen(UploadedLevelPrefix), UploadedLevelPrefix) != 0;
}

S32 ServerGame::countPlayersForLevelChoice() const
{
    // While suspended, count the player whose arrival will end the suspension.
    return getPlayerCount() + (isSuspended() ? 1 : 0);
}

// Turns a code into an index and needs a non-empty list. A code inside the list is taken as the
// index itself, without a look at the player limits. A code that matches no case keeps the current
// level.
S32 ServerGame::resolveLevelCode(S32 code) const
{
    const S32 count = getLevelCount();
    const S32 current = mLevelIndex;
    const S32 players = countPlayersForLevelChoice();
    S32 result = current;

    if (count == 1)
        result = current;
    else if (code >= 0 && code < count)
        result = code;
    else if (code == NextLevel)
    {
        // The fallback when no other level fits. With 4 levels and current 3, the candidates are
        // 0, 1 and 2; if none fits, the result stays 4 and the last line turns it into 0.
        result = current + 1;
        for (S32 step = 1; step < count; step++)
        {
            const S32 candidate = (current + step) % count;
            if (levelFitsPlayers(candidate, players))
            {
                result = candidate;
                break;
            }
        }
    }
    else if (code == PreviousLevel)
        result = current > 0 ? current - 1 : count - 1;
    else if (code == RandomLevel)
    {
        // The demands fall as draws are used up: first another level that fits the players, after
        // RandomFittingDraws any other level, and on the last draw whatever comes, even the
        // current one. The loop thus always gives a result.
        for (S32 draw = 1; draw <= RandomDraws; draw++)
        {
            const S32 candidate = S32(TNL::Random::readI(0, U32(count - 1)));
            if (draw == RandomDraws ||
                (candidate != current && (draw > RandomFittingDraws || levelFitsPlayers(candidate, players))))
            {
                result = candidate;
                break;
            }
        }
    }

    // Also covers a current index left just past the end after the last record was removed.
    return result >= count ? 0 : result;
}

bool ServerGame::engineerDeployObject(ClientInfo *player, S32 kind)
{
    TeleporterMaker teleporters;
    return Vyn::engineerDeployObject(player, kind, &teleporters);
}

StringTableEntry ServerGame::getLevelNameAt(S32 index) const
{
    return mLevelSource->getLevelInfo(index).levelName;
}

LevelFolderCheck ServerGame::checkLevelFolder(const std::string &folder) const
{
    const std::vector<std::string> files = LevelSource::findAllLevelFilesInFolder(folder);
    if (files.empty()) return LevelFolderCheck::NoLevelFiles;
    // Built only to see that its headers read; the rotation keeps its levels.
    FolderLevelSource source(files, folder);
    // One readable header is enough; the levels themselves are not loaded, so a level that passes
    // here can still fail when its turn comes.
    return source.readAllLevelInfos() ? LevelFolderCheck::HasLevels : LevelFolderCheck::NoValidLevels;
}

StringTableEntry ServerGame::getCurrentLevelName() const
{
    // The name, like the type below, comes from the running game type rather than from the level
    // list, so it is right even if the list has changed since.
    const GameType *gameType = getGameType<GameType>();
    return gameType ? gameType->getLevelName() : StringTableEntry();
}

S32 ServerGame::getCurrentLevelTypeId() const
{
    const GameType *gameType = getGameType<GameType>();
    return gameType ? gameType->getGameTypeId() : 0;
}

StringTableEntry ServerGame::getCurrentLevelTypeName() const
{
    const GameType *gameType = getGameType<GameType>();
    return StringTableEntry(gameType ? gameType->getGameTypeName().c_str() : "");
}

std::string ServerGame::getCurrentLevelFolder() const
{
    // Removing levels can leave mLevelIndex outside the list while the current level is still
    // being played.
    if (mLevelIndex < 0 || mLevelIndex >= getLevelCount()) return "";
    return mLevelSource->getLevelInfo(mLevelIndex).folder;
}

S32 ServerGame::addLevel(const LevelInfo &info)
{
    const auto [index, added] = mLevelSource->addLevel(info);
    // A level already listed keeps its index, and nobody is told about it again.
    if (!added) return index;
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->getConnection(); connection && clientInfo->isLevelChanger())
            connection->s2cAddLevel(info.levelName, U32(info.gameType));
    return index;
}

S32 ServerGame::addLevelFromText(const std::string &levelText, const std::string &fileName,
                                 const std::string &folder)
{
    // The record gets its header fields from the text but does not keep the text itself.
    LevelInfo info(fileName, folder);
    readLevelHeader(levelText.data(), U32(levelText.size()), info);
    return addLevel(info);
}

// A negative index empties the whole list; any other must be valid. Clients who may change levels
// are sent the index as given.
void ServerGame::removeLevel(S32 index)
{
    if (index < 0)
        while (mLevelSource->getLevelCount() > 0)
            mLevelSource->removeLevel(0);
    else
        mLevelSource->removeLevel(index);
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->getConnection(); connection && clientInfo->isLevelChanger())
            connection->s2cRemoveLevel(index);
}

void ServerGame::resendLevelList(const std::string &message)
{
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
    {
        GameConnection *connection = clientInfo->getConnection();
        if (!connection || !clientInfo->isLevelChanger()) continue;
        connection->sendLevelList();
        if (!message.empty())
            connection->s2cDisplayMessage(MessageCyan, SilentSoundId, StringTableEntry(message.c_str()));
    }
}

void ServerGame::switchLevel(S32 code)
{
    // The old world goes before the new level is chosen. The client list survives this and is
    // reused below.
    cleanUp();
    // Drops a switch still pending from the old game, which would otherwise cut the new level
    // short.
    mLevelSwitchTimer.clear();
    clearScopeAlwaysList();

    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
    {
        if (GameConnection *connection = clientInfo->getConnection())
        {
            // The clients drop every ghost of the old level.
            connection->resetGhosting();
            connection->resetSwitchedTeamCount();
        }
        clientInfo->setScore(0);
        clientInfo->clearKillStreak();
    }

    for (;;)
    {
        // Resolved anew on each pass, since a failed level has been removed and the count has
        // changed.
        mLevelIndex = resolveLevelCode(code);
        TNL::logTyped(TNL::ServerFilter, "Loading %s [%s]... \\",
                      TNL::escapeControlBytes(mLevelSource->getLevelName(mLevelIndex)).c_str(),
                      TNL::escapeControlBytes(mLevelSource->getSourceDescription(mLevelIndex)).c_str());
        if (loadCurrentLevel())
        {
            TNL::logTyped(TNL::ServerFilter, "Done. [%s]", TNL::getTimeStamp().c_str());
            break;
        }

        TNL::logTyped(TNL::ServerFilter, "FAILED!");
        if (getLevelCount() > 1)
        {
            // Each failure shortens the list, so the loop ends. With 4 levels and code 1, a
            // failure removes record 1, and the next pass tries the former record 2 under the same
            // index.
            removeLevel(mLevelIndex);
            continue;
        }

        TNL::logTyped(TNL::LogError, "All the levels I was asked to load are corrupt.  Exiting!");
        // The only level left failed to load: the server stops by way of the normal shutdown
        // timer. A bare game type is added meanwhile because the steps below use it without a
        // check.
        mShutdownTimer.reset(CorruptLevelsShutdownMs, CorruptLevelsShutdownMs);
        mShuttingDown = true;
        if (!getGameType()) (new GameType(DefaultWinningScore))->addToGame(this, getGameObjDatabase());
        break;
    }

    // Matters for the fallback game type above; a level that loaded has already been through this
    // in loadCurrentLevel.
    getGameType<GameType>()->addDefaultTeamIfNone();
    // Must come before buildBotZones, which searches within these extents.
    computeWorldObjectExtents();
    buildBotZones();

    const bool loadoutZones = levelHasLoadoutZone();
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
    {
        // Team numbers of the old level mean nothing in the new one; the game type assigns them
        // afresh when the players are handed over.
        clientInfo->setTeamIndex(NoTeamIndex);
        clientInfo->resetLoadout(loadoutZones);
    }
    sortClientsForLevelStart();
    handPlayersToGameType();

    prepareLevelReport();
    // Nobody plays until a player joins.
    suspendIfNoActivePlayers(false);
}

// Example: a moved player rated 0.9, a newcomer rated 0.5 and a moved player rated 0.2 sort to
// 0.5, 0.2, 0.9. handPlayersToGameType then places them in the order 0.9, 0.2, 0.5.
void ServerGame::sortClientsForLevelStart()
{
    auto newcomerFirst = [](const RefPtr<ClientInfo> &a, const RefPtr<ClientInfo> &b)
    {
        // Robots and players who did not move this game go first.
        const bool aMoved = a->getConnection() && a->getConnection()->getObjectMovedThisGame();
        const bool bMoved = b->getConnection() && b->getConnection()->getObjectMovedThisGame();
        if (aMoved != bMoved) return !aMoved;
        return a->getCalculatedRating() < b->getCalculatedRating();
    };
    sortClientInfos(newcomerFirst);
}

namespace
{
// The level's teleporters, as origins with their destinations: the zone
// builder links them one way.
TNL::Vector<TeleporterPath> collectTeleporterPaths(GridDatabase &database)
{
    TNL::Vector<TeleporterPath> paths;
    TNL::Vector<DatabaseObject *> found;
    database.findObjects(TypeNumber::Teleporter, found);
    for (DatabaseObject *object : found)
        if (auto *teleporter = dynamic_cast<Teleporter *>(static_cast<VtObject *>(object)))
            paths.push_back({teleporter->getVert(0), teleporter->getDestinations().getDestList()});
    return paths;
}
} // namespace

// Needs up-to-date world extents and the objects of the level in the database, so it runs after
// the load. A failed build does not stop the level; it is only flagged on the game type.
void ServerGame::buildBotZones()
{
    GridDatabase &database = *getGameObjDatabase();
    const Rect &extents = getWorldExtents();
    TNL::Vector<DatabaseObject *> walls, turrets, projectors;
    database.findObjects(isWallType, walls, extents);
    database.findObjects(TypeNumber::Turret, turrets, extents);
    database.findObjects(TypeNumber::ForceFieldProjector, projectors, extents);
    const bool built = buildBotNavMeshZones(extents, walls, turrets, projectors, collectTeleporterPaths(database), !mDedicated);
    if (GameType *gameType = getGameType<GameType>(); !built && gameType) gameType->setBotZoneCreationFailed(true);
}

bool ServerGame::loadCurrentLevel()
{
    // Cleared first so that a level that does not set these values does not inherit those of the
    // one before.
    resetLevelInfo();
    setLevelDatabaseId(0);
    resetObjectsAdded();
    setLevelObjectCount(0);

    // An empty hash is the one sign of failure. The "-1" of a file that could not be read for
    // hashing is not empty and counts as loaded.
    mLevelHash = mLevelSource->loadLevelInto(mLevelIndex, this, getGameObjDatabase());
    const std::string description = TNL::escapeControlBytes(mLevelSource->getSourceDescription(mLevelIndex));
    if (mLevelHash.empty())
    {
        TNL::logTyped(TNL::LogError, "Error: Cannot load %s", description.c_str());
        return false;
    }

    if (!getGameType())
    {
        TNL::logTyped(TNL::LogWarning, "Warning: Missing GameType parameter in %s (defaulting to Vanmatch)",
                      description.c_str());
        (new GameType(DefaultWinningScore))->addToGame(this, getGameObjDatabase());
    }

    // Runs after the default game type is in place, which it needs, and before the team check, so
    // that teams added by a script count.
    startLevelGenerators();
    EventManager::get()->applyPendingSubscriptions();

    if (getGameType<GameType>()->addDefaultTeamIfNone())
        TNL::logTyped(TNL::LogWarning, "Warning: Missing Team in %s", description.c_str());
    getGameType<GameType>()->onLevelLoaded();
    // Shots and drops to come are no part of the level a joining client loads.
    setLevelObjectCount(getObjectsAdded());
    return true;
}

} // namespace Vyn
