// The statistics record of one finished game: the game, each team with its
// score and each player with the game's counters. The game type builds it at
// game over; a ranked copy goes to the statistics database, another to the
// master server in the bit form of GameStatsStream.h. Plain values: copies
// are deep, so a worker thread can own one without sharing anything.
#pragma once

#include "tnl/tnlNonce.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{
using TNL::S32;
using TNL::U32;
using TNL::U8;

// Result letters: set by ranking, 0 before.
constexpr char ResultWin = 'W';
constexpr char ResultLoss = 'L';
constexpr char ResultTie = 'T';
constexpr char ResultOnly = 'X'; // the only entry
constexpr char ResultNone = 0;

// The versions the record carries to the master.
constexpr S32 StatsGameProtocolVersion = 37;
constexpr S32 StatsBuildVersion = 6819;

struct WeaponStats
{
    U32 weapon = 0; // weapon type 0 .. 7
    U32 shots = 0;
    U32 hits = 0;
    U32 hitBy = 0; // bullets of this weapon that struck the player's ship
};

struct ModuleStats
{
    U32 module = 0; // module type 0 .. 6
    U32 seconds = 0;
};

struct PlayerStats
{
    std::string name;
    bool isAuthenticated = false; // the master verified the name
    TNL::Nonce nonce;             // invalid unless known
    bool isRobot = false;
    char result = ResultNone;
    S32 points = 0;
    U32 kills = 0;
    U32 turretKills = 0;
    U32 forceFieldKills = 0;
    U32 asteroidKills = 0;
    U32 turretsEngineered = 0;
    U32 forceFieldsEngineered = 0;
    U32 teleportersEngineered = 0;
    U32 deaths = 0;
    U32 suicides = 0;
    U32 switchedTeamCount = 0;
    // Only weapons with a counter above 0, in weapon order; likewise modules.
    std::vector<WeaponStats> weaponStats;
    std::vector<ModuleStats> moduleStats;
    std::vector<U32> loadoutCodes; // in order, codes of 0 left out
    U32 flagPickups = 0;
    U32 flagDrops = 0;
    U32 flagReturns = 0;
    U32 flagScores = 0;
    U32 asteroidCrashes = 0;
    U32 loadoutChanges = 0;
    U32 teleportUses = 0;
    U32 distanceTraveled = 0; // tens of world units
    U32 flightTimeSeconds = 0;
    bool isAdmin = false;
    bool isLevelChanger = false;
    bool isLocalClient = false; // plays in the hosting process
    U32 teamKills = 0;
};

struct TeamStats
{
    U32 color = 0;        // 0x00BBGGRR
    std::string hexColor; // "RRGGBB", upper case
    std::string name;
    S32 score = 0;
    char result = ResultNone;
    std::vector<PlayerStats> playerStats; // in player-list order
};

struct GameStats
{
    std::string serverName;
    std::string serverAddress; // empty on a game server
    S32 gameProtocolVersion = 0;
    S32 buildVersion = 0;
    std::string gameType; // display name
    std::string levelName;
    bool isOfficial = false;
    bool excludedFromStats = false;
    U32 playerCount = 0;
    U32 durationSeconds = 0;
    bool isTeamGame = false;
    std::vector<TeamStats> teamStats; // in team index order
};

struct VersionedGameStats
{
    U8 version = 0; // the writer always writes the current version
    bool valid = false; // set by the reader: read whole, checksum matched
    GameStats gameStats;
};

// The colour as six upper-case hex digits, red first.
std::string statsHexColor(U32 color);

// Sorts and letters the record. A team game sorts the teams by score,
// highest first, and gives every player his team's letter; otherwise each
// team's players are sorted by points and lettered, and team letters stay 0.
void rankGameStats(GameStats &stats);

// 'X' for a single entry; 'T' when the first two values are equal and the own
// value is theirs; else 'W' for the first entry, 'L' for the others.
char getResultLetter(size_t count, S32 firstValue, S32 secondValue, S32 ownValue, bool isFirst);

} // namespace Vyn
