// The game type's statistics: the record of a finished game from the
// players' counters, its hand-over to the statistics database, and the
// roll-over of the counters into the next game.
#include "game/gametypes/GameType.h"

#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/Team.h"
#include "stats/InsertStatsToDatabaseThread.h"

namespace Vyn
{

namespace
{
constexpr U32 MsPerSecond = 1000;

// A robot always takes part; a human once he has moved this game.
bool tookPart(const ClientInfo &player)
{
    if (player.isRobot()) return true;
    const GameConnection *connection = player.getConnection();
    // A human without a connection has not taken part, so a human who passes this test has one
    // when playerStats runs.
    return connection && connection->getObjectMovedThisGame();
}

// Only weapons and modules that were used have an entry.
void fillWeaponsAndModules(const Statistics &statistics, PlayerStats &stats)
{
    for (U32 weapon = 0; weapon < Statistics::WeaponCount; weapon++)
    {
        const WeaponStats entry{weapon, statistics.getShots(weapon), statistics.getHits(weapon),
                                statistics.getHitBy(weapon)};
        // Being hit is enough for an entry: a weapon the player never fired is listed if it struck
        // him, with shots and hits at 0.
        if (entry.shots || entry.hits || entry.hitBy) stats.weaponStats.push_back(entry);
    }
    for (U32 module = 0; module < Statistics::ModuleCount; module++)
    {
        // Whole seconds, rounded down before the test, so 999 ms of use leaves no entry and 1500
        // ms is recorded as 1 second.
        const U32 seconds = statistics.getModuleUsed(module) / MsPerSecond;
        if (seconds) stats.moduleStats.push_back({module, seconds});
    }
    for (U32 code : statistics.getLoadoutCodes())
        if (code) stats.loadoutCodes.push_back(code);
}

// Copies one player's counters into a record that no longer depends on the live player, so a later
// reset of the counters does not alter it.
PlayerStats playerStats(ClientInfo &player)
{
    const Statistics &statistics = player.getStatistics();
    const GameConnection *connection = player.getConnection();
    PlayerStats stats;
    stats.name = player.getName().getString();
    stats.isAuthenticated = player.isAuthenticated();
    stats.nonce = *player.getId();
    stats.isRobot = player.isRobot();
    stats.points = player.getScore();
    stats.kills = statistics.getKills();
    stats.deaths = statistics.getDeaths();
    stats.suicides = statistics.getSuicides();
    stats.teamKills = statistics.getTeamKills();
    stats.turretKills = statistics.getTurretKills();
    stats.forceFieldKills = statistics.getForceFieldKills();
    stats.asteroidKills = statistics.getAsteroidKills();
    stats.turretsEngineered = statistics.getTurretsEngineered();
    stats.forceFieldsEngineered = statistics.getForceFieldsEngineered();
    stats.teleportersEngineered = statistics.getTeleportersEngineered();
    stats.flagPickups = statistics.getFlagPickups();
    stats.flagDrops = statistics.getFlagDrops();
    stats.flagReturns = statistics.getFlagReturns();
    stats.flagScores = statistics.getFlagScores();
    stats.asteroidCrashes = statistics.getAsteroidCrashes();
    stats.loadoutChanges = statistics.getLoadoutChanges();
    stats.teleportUses = statistics.getTeleportUses();
    // Rounded down like the module times: 90500 ms becomes 90 seconds.
    stats.flightTimeSeconds = statistics.getFlightTime() / MsPerSecond;
    stats.distanceTraveled = statistics.getDistanceTraveled();
    // The connection is tested because a robot passes tookPart without one. Robots get 0 here even
    // if they do have a connection.
    stats.switchedTeamCount = connection && !player.isRobot() ? connection->getSwitchedTeamCount() : 0;
    stats.isAdmin = player.isAdmin();
    stats.isLevelChanger = player.isLevelChanger();
    stats.isLocalClient = connection && !player.isRobot() && connection->isLocalConnection();
    fillWeaponsAndModules(statistics, stats);
    return stats;
}

// Leaves the team's player list empty; getGameStats fills it once every team has its entry.
TeamStats teamStats(const Team &team)
{
    TeamStats stats;
    stats.color = team.getColor().toU32();
    stats.hexColor = team.getColor().toHexString();
    stats.name = team.getName().getString();
    stats.score = team.getScore();
    return stats;
}
} // namespace

void GameType::getGameStats(VersionedGameStats &stats) const
{
    GameStats &game = stats.gameStats;
    game.serverName = mGame->getSettings()->getHostName();
    // Emptied explicitly so that a record passed in with an old address does not keep it.
    game.serverAddress.clear();
    game.gameProtocolVersion = StatsGameProtocolVersion;
    game.buildVersion = StatsBuildVersion;
    game.gameType = getGameTypeName();
    game.levelName = mLevelName.getString();
    game.isOfficial = false;
    game.excludedFromStats = mGame->isExcludedFromStats();
    game.durationSeconds = mElapsedGameTime / MsPerSecond;
    game.isTeamGame = isTeamGame();

    // The list is rebuilt from scratch in team order, so an entry's position equals its team
    // index. The player loop below relies on this, which is why the teams must come first.
    game.teamStats.clear();
    game.teamStats.reserve(size_t(mGame->getTeamCount()));
    for (S32 index = 0; index < mGame->getTeamCount(); index++)
        game.teamStats.push_back(teamStats(*static_cast<const Team *>(mGame->getTeam(index))));

    game.playerCount = 0;
    for (const RefPtr<ClientInfo> &player : mGame->getClientInfos())
    {
        const S32 team = player->getTeamIndex();
        // The range test protects the indexing on the next line, since a record may have a
        // negative team index. Players left out here are missing from playerCount too: with 5
        // records, one of them teamless and one who never moved, the count is 3.
        if (team < 0 || team >= mGame->getTeamCount() || !tookPart(*player)) continue;
        game.teamStats[size_t(team)].playerStats.push_back(playerStats(*player));
        game.playerCount++;
    }
}

// An excluded game goes neither to the master server nor to the database. The master is served
// first, and the logStats setting governs just the local database.
void GameType::saveGameStats()
{
    if (mGame->isExcludedFromStats()) return;
    VersionedGameStats stats;
    getGameStats(stats);
    // Its state is not asked: a call posted before connecting is queued.
    if (MasterServerConnection *master = mGame->getConnectionToMaster()) master->s2mSendStatistics(stats);
    if (!mGame->getSettings()->getIniSettings().logStats) return;
    // Ranking works on the finished record in place, so it has to run before the thread is given
    // the record. It comes after the send to the master.
    rankGameStats(stats.gameStats);
    (new InsertStatsToDatabaseThread(stats))->start(); // it deletes itself
}

// Must run after saveGameStats, which reads these same counters; the other way round the finished
// game would be recorded with cleared ones. Players who took no part are reset as well.
void GameType::rollStatisticsToNextGame()
{
    for (const RefPtr<ClientInfo> &player : mGame->getClientInfos())
        player->resetStatistics();
}

} // namespace Vyn
