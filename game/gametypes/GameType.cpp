/*
 * Holds the state of one running game (clock, end time, winning score, level options, script and
 * items of interest) and drives its per-tick step. On the server, idle moves the clock, then
 * handles items, players and robot balancing, and tests last whether time has run out. A client's
 * copy moves its own clock and is set right by the value in a ghost update. The end time is a
 * point on that same elapsed clock, with 0 for no limit. addToGame ties the object to its game and
 * must come before the methods that use mGame without a test.
 */
#include "game/gametypes/GameType.h"

#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/ScriptEvents.h"
#include "game/Team.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(GameType);

namespace
{
constexpr U32 MsPerSecond = 1000;
} // namespace

GameType::GameType(S32 winningScore)
    : mWinningScore(winningScore), mPingTimer(PingPeriodMs), mClockSyncTimer(ClockSyncPeriodMs),
      mBotBalanceTimer(BotBalancePeriodMs), mTouchdownTimer(TouchdownGlowMs)
{
    mNetFlags |= Ghostable;
    // The first balancing has a delay of its own; later ones follow at the regular period.
    mBotBalanceTimer.reset(FirstBotBalanceMs, BotBalancePeriodMs);
    // Cleared so that a new game does not begin with the touchdown glow running.
    mTouchdownTimer.clear();
}

GameType::~GameType() = default;

// ---- What kind of game this is ----

TNL::Vector<std::string> GameType::getInstructionLines() const
{
    TNL::Vector<std::string> lines;
    lines.push_back("Blast as many ships");
    lines.push_back("as you can!");
    return lines;
}

U32 GameType::getGameStartHelpItem() const
{
    return isTeamGame() ? HelpItemTeamGameStart : HelpItemSoloGameStart;
}

bool GameType::isTeamGame() const
{
    // One team alone does not make a team game, and neither does a game type that has not joined a
    // game yet.
    return mGame && mGame->getTeamCount() > 1;
}

S32 GameType::getFlagCount() const
{
    return mGame ? mGame->getGameObjDatabase()->getObjectCountOfType(TypeNumber::Flag) : 0;
}

bool GameType::isCarryingItems(Ship *ship) const
{
    return ship->getMountedItemCount() > 0;
}

std::string GameType::getGameTypeName() const
{
    return getGameTypeNameFromId(getGameTypeId());
}

Color GameType::getObjectColor(const VtObject *object) const
{
    return getTeamColor(object->getTeam());
}

Color GameType::getTeamColor(S32 team) const
{
    return mGame->getTeamColor(team);
}

bool GameType::getTeamHasFlag(S32 team) const
{
    return mGame->getTeamHasFlag(team);
}

// ---- Joining a game ----

void GameType::addToGame(Game *game, GridDatabase *database)
{
    mGame = game;
    game->setGameType(this);
}

bool GameType::addDefaultTeamIfNone()
{
    // The result tells the caller whether a team had to be made up.
    if (mGame->getTeamCount() > 0) return false;
    Team *team = new Team();
    team->setName("Missing Team");
    team->setColor(0, 0, 1);
    mGame->addTeam(team);
    return true;
}

void GameType::onLevelLoaded()
{
    const GridDatabase *database = mGame->getGameObjDatabase();
    // These marks are answers as of the load, and they are in place before the robots start.
    mLevelHasLoadoutZone = database->hasObjectOfType(TypeNumber::LoadoutZone);
    mLevelHasFlag = database->hasObjectOfType(TypeNumber::Flag);
    mLevelHasFlagSpawn = database->hasObjectOfType(TypeNumber::FlagSpawn);
    startLevelRobots();
}

bool GameType::processArguments(S32 argc, const char **argv, Game *game)
{
    // The first word is in minutes: "10" becomes 600 seconds. It is applied before the score is
    // looked at, so a line refused for its score has already set the time. Words left out keep the
    // present values.
    if (argc > 0) setGameTime(Vyn::stof(argv[0]) * 60);
    if (argc < 2) return true;
    // A winning score below 1 would end the game at its first event: the
    // line is refused (the reader reports it) and the score stays.
    const S32 winningScore = Vyn::stoi(argv[1]);
    if (winningScore < 1) return false;
    mWinningScore = winningScore;
    return true;
}

std::string GameType::toLevelCode() const
{
    // The time written is what remains, not the limit first set: ten minutes with four played
    // gives about six.
    return std::string(getNetClassRep()->getClassName()) + " " + getRemainingGameTimeInMinutesString() + " " +
           itos(mWinningScore);
}

bool GameType::processSpecialsWord(const char *word)
{
    // Whole words are compared, without regard to case, so "Engineer" does not match the longer
    // word. EngineerUnrestricted sets both marks, and toSpecialsLine turns the pair back into that
    // one word. False means that the word is unknown and nothing changed.
    if (strcasecmp(word, "Engineer") == 0)
        mEngineerEnabled = true;
    else if (strcasecmp(word, "EngineerUnrestricted") == 0)
        mEngineerEnabled = mEngineerUnrestricted = true;
    else if (strcasecmp(word, "NoBots") == 0)
        mBotsAllowed = false;
    else
        return false;
    return true;
}

std::string GameType::toSpecialsLine() const
{
    std::string line = "Specials";
    // The pair is tested first, because mEngineerEnabled is also true in the unrestricted case.
    if (mEngineerEnabled && mEngineerUnrestricted)
        line += " EngineerUnrestricted";
    else if (mEngineerEnabled)
        line += " Engineer";
    if (!mBotsAllowed) line += " NoBots";
    return line;
}

void GameType::addWall(const WallRec &wallRec, Game *game)
{
    // The record is kept in the list as well as being built into walls.
    mWallRecords.push_back(wallRec);
    wallRec.constructWalls(game);
}

void GameType::setScript(const TNL::Vector<std::string> &words)
{
    // The first word is the script's name and the rest are its arguments. A second call replaces
    // both, and an empty list leaves no script.
    mScriptName = words.empty() ? "" : words[0];
    mScriptArgs.clear();
    for (S32 i = 1; i < words.size(); i++)
        mScriptArgs.push_back(words[i]);
}

std::string GameType::getScriptLine() const
{
    if (mScriptName.empty()) return "";
    std::string line = mScriptName;
    for (const std::string &arg : mScriptArgs)
        line += " " + arg;
    return line;
}

// ---- The clock ----

void GameType::setTimeRemaining(U32 timeLeftMs, bool isUnlimited)
{
    // The end is stored as a point on the elapsed clock: 60000 ms left at an elapsed 30000 gives
    // 90000. Since 0 means no limit, an unlimited game needs no mark of its own.
    if (isUnlimited)
    {
        mEndTime = 0;
        return;
    }
    // In 64 bits: a late clock must not wrap the end time round to 0 (no
    // limit) or behind itself.
    const TNL::U64 end = TNL::U64(mElapsedGameTime) + std::min(timeLeftMs, MaxGameTimeMs);
    mEndTime = U32(std::min<TNL::U64>(end, std::numeric_limits<U32>::max()));
}

void GameType::setGameTime(F32 seconds)
{
    // Level lines and commands may say anything: a time that is not a
    // number or negative means no limit, and none is cast out of range.
    const F64 ms = F64(seconds) * MsPerSecond;
    // A value that is not a number fails ms >= 1 and so gives 0, as do negative times and those
    // below one millisecond; half a second gives 500. The upper bound is tested before the cast,
    // because casting a float that does not fit is undefined.
    const U32 limit = ms >= 1 ? (ms < F64(MaxGameTimeMs) ? U32(ms) : MaxGameTimeMs) : 0;
    setTimeRemaining(limit, limit == 0);
}

void GameType::extendGameTime(U32 ms)
{
    // The addition is to what is left now: 20000 ms left and 30000 more make 50000 from this
    // moment. If time has run out, the count starts from 0, so the extra time is given in full.
    const TNL::U64 extended = TNL::U64(getRemainingGameTimeInMs()) + ms;
    setTimeRemaining(U32(std::min<TNL::U64>(extended, MaxGameTimeMs)), false);
}

void GameType::sendEndTime()
{
    // A point on the elapsed clock is sent, not a time left, so the delay on the way does not
    // alter it.
    s2cSetNewTimeRemaining(mEndTime);
}

U32 GameType::getRemainingGameTimeInMs() const
{
    // The answer 0 stands both for no limit and for time that has run out.
    if (mEndTime == 0) return 0;
    // The unsigned difference is read as signed: an end of 90000 at an elapsed 100000 gives -10000
    // and so 0, where the unsigned value would be a huge time left.
    const S32 remaining = S32(mEndTime - mElapsedGameTime);
    return remaining < 1 ? 0 : U32(remaining);
}

S32 GameType::getRemainingGameTime() const
{
    // Rounds down to whole seconds: 1999 ms gives 1.
    return S32(getRemainingGameTimeInMs() / MsPerSecond);
}

std::string GameType::getRemainingGameTimeInMinutesString() const
{
    return ftos(F32(getRemainingGameTimeInMs()) * (1.0f / F32(MsPerMinute)));
}

// ---- The per-tick step ----

void GameType::idle(IdlePath path, U32 timeDelta)
{
    // Server and client both move the clock; readUpdate later overwrites the client's count with
    // the server's.
    mElapsedGameTime += timeDelta;
    if (path == IdlePathClientRemote)
        mTouchdownTimer.update(timeDelta);
    else
        idleServer(timeDelta);
}

void GameType::idleServer(U32 timeDelta)
{
    updateItemsOfInterest();
    // Taken once per tick and handed on, so that all clients in this pass get the same answer.
    const bool pingTick = mPingTimer.update(timeDelta);
    if (pingTick) mPingTimer.reset();
    idlePlayers(timeDelta, pingTick);
    if (mClockSyncTimer.update(timeDelta))
    {
        // Marks the clock as changed, which brings about the writeUpdate that carries it to the
        // clients.
        markDirty(ClockMask);
        mClockSyncTimer.reset();
    }
    // The balance clock stands still while balancing is off.
    if (!mBotsChangedManually && mGame->getSettings()->getIniSettings().botsBalanceTeams &&
        mBotBalanceTimer.update(timeDelta))
    {
        mBotBalanceTimer.reset();
        balanceRobots();
    }
    // After the players' step and the balancing, so that what their
    // handlers subscribed to listens from the next frame's Tick on.
    mGame->raiseScriptEvent([](ScriptEventSink &sink) { sink.applyPendingSubscriptions(); });

    // The clock ends the game; a grace window keeps a long-gone end time
    // (a wrapped clock) from ending a new one.
    const S32 untilEnd = S32(mEndTime - mElapsedGameTime);
    // The signed difference lets a tick overshoot: an end of 90000 at an elapsed 90016 gives -16,
    // which ends the game as long as the grace window is at least that long.
    if (mEndTime != 0 && untilEnd <= 0 && untilEnd >= -EndTimeGraceMs) endGame();
}

void GameType::idlePlayers(U32 timeDelta, bool pingTick)
{
    // A copy: a spawn may change the list.
    const TNL::Vector<RefPtr<ClientInfo>> clients = mGame->getClientInfos();
    const bool allowTeamChanging = mGame->getSettings()->getIniSettings().allowTeamChanging;
    for (const RefPtr<ClientInfo> &client : clients)
    {
        // Stands before the skip below because robots respawn too.
        if (client->getRespawnTimer().update(timeDelta)) spawnShipForClient(client);
        GameConnection *connection = client->getConnection();
        // What follows is about a remote player's connection, which robots and clients without one
        // do not have.
        if (client->isRobot() || !connection) continue;
        if (pingTick)
        {
            // The ping is updated before the scoreboard goes out, so the board shows the new
            // value. Once the game is over it goes to players who did not ask for it as well.
            updatePing(client, connection);
            if (mGameOver || connection->getWantsScoreboardUpdates()) sendScoreboardUpdate(client);
        }
        Timer &switchTimer = connection->getTeamChangeTimer();
        // A timer already at 0 is not updated again, so the permission goes out in the tick in
        // which the wait runs out and is not repeated.
        if (allowTeamChanging && switchTimer.getCurrent() > 0 && switchTimer.update(timeDelta))
            sendCanSwitchTeams(connection, true);
        connection->addIdleTime(timeDelta);
    }
}

void GameType::updatePing(ClientInfo *client, GameConnection *connection)
{
    // Until the connection is up there is no round trip to report, and the earlier ping stays.
    if (connection->getConnectionState() != TNL::NetConnection::Connected) return;
    const F32 roundTrip = connection->getRoundTripTime();
    // Written as a negated comparison so that a round trip that is not a number also counts as
    // unknown. Unknown and overlong times are both reported as MaxReportedPing.
    const bool unknown = connection->lostContact() || !(roundTrip <= F32(MaxReportedPing));
    client->setPing(unknown ? MaxReportedPing : S32(roundTrip));
}

void GameType::updateItemsOfInterest()
{
    // Static so that its storage is reused from tick to tick; it is cleared for each item, so no
    // ship found near the previous one is left in it.
    static Vector<DatabaseObject *> ships;
    for (S32 i = 0; i < mItemsOfInterest.size(); i++)
    {
        ItemOfInterest &interest = mItemsOfInterest[i];
        if (!interest.item)
        {
            // A gone item's record is dropped, and the pass ends there for
            // this tick.
            mItemsOfInterest.erase(i);
            // Items behind the dropped one keep their last mask until the next tick.
            return;
        }
        // Built afresh, one bit per team: ships of teams 0 and 2 in range give binary 101, which
        // is 5.
        interest.teamMask = 0;
        const Point pos = interest.item->getPos();
        ships.clear();
        // The search takes the sensor range for all ships, since it is not yet known who carries
        // the module; the test further down measures the others against the ordinary range.
        const Point searchHalfSize(InterestSearchHalfWidth, InterestSearchHalfHeight);
        mGame->getGameObjDatabase()->findObjects(isShipType, ships,
                                                 Rect(pos - searchHalfSize, pos + searchHalfSize));
        for (DatabaseObject *object : ships)
        {
            Ship *ship = dynamic_cast<Ship *>(static_cast<VtObject *>(object));
            // Negative team numbers have no bit, and shifting a U32 by 32 or more is undefined, so
            // teams 0 to 31 are counted.
            if (!ship || ship->getTeam() < 0 || ship->getTeam() >= S32(sizeof(U32) * 8)) continue;
            const Point near =
                ship->hasModule(ModuleSensor) ? searchHalfSize : Point(InterestHalfWidth, InterestHalfHeight);
            const Point offset = ship->getActualPos() - pos;
            // Both axes must be inside, and a ship exactly on the edge does not count.
            if (std::fabs(offset.x) < near.x && std::fabs(offset.y) < near.y)
                interest.teamMask |= U32(1) << ship->getTeam();
        }
    }
}

void GameType::addItemOfInterest(VtObject *item)
{
    // The mask stays 0 until the next updateItemsOfInterest fills it.
    mItemsOfInterest.push_back(ItemOfInterest{item, 0});
}

U32 GameType::getItemOfInterestTeams(const VtObject *item) const
{
    for (const ItemOfInterest &interest : mItemsOfInterest)
        if (interest.item == item) return interest.teamMask;
    // An item that is not listed gets the same answer as one with no team near.
    return 0;
}

// ---- Ghosting ----

F32 GameType::updatePriority(TNL::NetObject *scopeObject, U32 updateMask, U32 updateSkips)
{
    // The same value whatever has changed and however long the object has waited.
    return MaxUpdatePriority;
}

U32 GameType::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The clock is written whatever the mask says, so readUpdate can read it without a flag in
    // front. Both sides must use the same bit count, or the rest of the stream is misread.
    stream->writeInt(mElapsedGameTime, ClockBitCount);
    // In TNL the returned bits are those still to be sent; 0 leaves nothing over.
    return 0;
}

void GameType::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    mElapsedGameTime = stream->readInt(ClockBitCount);
}

bool GameType::onGhostAdded(TNL::GhostConnection *connection)
{
    GameConnection *gameConnection = dynamic_cast<GameConnection *>(connection);
    ClientConnectionOwner *clientGame = gameConnection ? gameConnection->getClientGame() : nullptr;
    if (!clientGame) return true; // the client game has gone: the ghost joins nothing
    Game &game = clientGame->getGame();
    // Must come before the help item: its choice depends on isTeamGame, which answers false while
    // mGame is unset and would pick the solo text.
    addToGame(&game, game.getGameObjDatabase());
    game.addInlineHelpItem(getGameStartHelpItem());
    return true;
}

void GameType::onGhostRemoved()
{
    if (ClientGameHooks *hooks = clientHooks()) hooks->onGameTypeRemoved();
}

ClientGameHooks *GameType::clientHooks() const
{
    return mGame ? mGame->getClientHooks() : nullptr;
}

GameConnection *GameType::senderConnection()
{
    // Null when the current call did not come over a GameConnection, or when no call is being
    // handled.
    return dynamic_cast<GameConnection *>(TNL::NetObject::currentRpcConnection());
}

ClientInfo *GameType::senderRecord(GameConnection *connection)
{
    // Passes a null connection on as a null record, so the result of senderConnection can be
    // handed in untested.
    return connection ? connection->getClientInfo() : nullptr;
}

// ---- Flags and loadouts ----

void GameType::itemDropped(MoveObject *ship, MountableItem *item, DismountReason reason)
{
    // Other items have no bearing on which team holds a flag.
    if (item->getObjectTypeNumber() == TypeNumber::Flag) updateFlagPossession();
}

void GameType::updateShipLoadout(VtObject *object)
{
    Ship *ship = dynamic_cast<Ship *>(object);
    // Does nothing for an object that is not a ship, or for a ship without a player.
    if (ClientInfo *player = ship ? ship->getClientInfo() : nullptr)
        player->updateLoadout(true, mEngineerEnabled, false);
}

void GameType::clientRequestLoadout(ClientInfo *player)
{
    Ship *ship = player->getShip<Ship>();
    if (!ship) return;
    VtObject *zone = ship->findZoneAt(TypeNumber::LoadoutZone);
    // A zone of the ship's own team or a neutral one will do; a hostile zone or another team's
    // does not.
    if (zone && (zone->getTeam() == ship->getTeam() || zone->getTeam() == NeutralTeamIndex))
        player->updateLoadout(true, mEngineerEnabled, false);
}

void GameType::updateLeadingPlayers()
{
    // Starts from the lowest S32 so that negative scores can lead as well. Scores of 5, 9 and 7 go
    // like this: 5 leads, 9 takes the lead and pushes 5 to second, then 7 beats 5 for second
    // place, leaving indexes 1 and 2. On a tie for the lead the earlier client keeps it and the
    // later one can become second. An index stays -1 while nobody fills the place.
    mLeadingPlayerScore = mSecondLeadingPlayerScore = std::numeric_limits<S32>::min();
    mLeadingPlayer = mSecondLeadingPlayer = -1;
    const TNL::Vector<RefPtr<ClientInfo>> &clients = mGame->getClientInfos();
    for (S32 i = 0; i < clients.size(); i++)
    {
        if (!clients[i]) continue;
        const S32 score = clients[i]->getScore();
        if (score > mLeadingPlayerScore)
        {
            mSecondLeadingPlayer = mLeadingPlayer;
            mSecondLeadingPlayerScore = mLeadingPlayerScore;
            mLeadingPlayer = i;
            mLeadingPlayerScore = score;
        }
        else if (score > mSecondLeadingPlayerScore)
        {
            mSecondLeadingPlayer = i;
            mSecondLeadingPlayerScore = score;
        }
    }
}

} // namespace Vyn
