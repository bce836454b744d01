// A player's counters. Per-game counters are cleared by resetStatistics when
// the next game starts; lifetime counters cover the whole life of the player
// record (the player's stay on this server) and feed the player's rating.
// At game over the game type copies the per-game counters into the game's
// statistics record. Owned by value by the player record. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{
using TNL::F32;
using TNL::U32;
using TNL::U64;

class Statistics
{
  public:
    // Weapon types 0 .. 7 and module types 0 .. 6 only.
    static constexpr U32 WeaponCount = 8;
    static constexpr U32 ModuleCount = 7;
    // Distances are kept in 1/DistanceScale units.
    static constexpr double DistanceScale = 10000.0;

    // Lifetime counters 0, then resetStatistics.
    Statistics();
    virtual ~Statistics() = default;

    // Every per-game counter to 0 and the loadout list emptied; lifetime
    // counters kept.
    void resetStatistics();

    // ---- Counting (constant time; addLoadout appends) ----

    void countShot(U32 weaponType) { mGame.shots[weaponType]++; }
    void countHit(U32 weaponType) { mGame.hits[weaponType]++; }
    // The player's ship was struck by a bullet of that weapon.
    void countHitBy(U32 weaponType) { mGame.hitBy[weaponType]++; }
    void addModuleUsed(U32 moduleType, U32 ms) { mGame.moduleUsedMs[moduleType] += ms; }

    // killStreak: the player's run of kills including this one.
    void addKill(U32 killStreak);
    // Suicides included.
    void addDeath();
    void addSuicide();
    // A team mate killed in a team game.
    void addTeamKill();
    void addGamePlayed() { mGamesPlayed++; }

    // The distance times DistanceScale, truncated, is added, the sum
    // saturating at the 64-bit maximum; a distance that is not above 0 adds
    // nothing.
    void accumulateDistance(F32 distance);
    void addFlightTime(U32 ms) { mGame.flightTimeMs += ms; }

    // One loadout code per loadout change: bit m for module m, bit 16 + w
    // for weapon w.
    void addLoadout(U32 loadoutCode) { mGame.loadoutCodes.push_back(loadoutCode); }
    // The ship's loadout was replaced by a different one.
    void addLoadoutChange() { mGame.loadoutChanges++; }

    void addFlagPickup() { mGame.flagPickups++; }
    void addFlagDrop(U32 flagCount) { mGame.flagDrops += flagCount; }
    // A flag returned, or taken back out of a capture zone.
    void addFlagReturn() { mGame.flagReturns++; }
    // A flag scored or a zone captured.
    void addFlagScore() { mGame.flagScores++; }
    // The player's damage took the item below a quarter of its health.
    void addTurretKill() { mGame.turretKills++; }
    void addForceFieldKill() { mGame.forceFieldKills++; }
    // The player's shot damaged an asteroid.
    void addAsteroidKill() { mGame.asteroidKills++; }
    // The player's ship was destroyed by an asteroid.
    void addAsteroidCrash() { mGame.asteroidCrashes++; }
    void addTeleportUse() { mGame.teleportUses++; }
    void addTurretEngineered() { mGame.turretsEngineered++; }
    void addForceFieldEngineered() { mGame.forceFieldsEngineered++; }
    // A teleporter exit placed; an entrance counts nothing.
    void addTeleporterEngineered() { mGame.teleportersEngineered++; }

    // ---- Per-game counters ----

    U32 getShots(U32 weaponType) const { return mGame.shots[weaponType]; }
    U32 getHits(U32 weaponType) const { return mGame.hits[weaponType]; }
    U32 getHitBy(U32 weaponType) const { return mGame.hitBy[weaponType]; }
    U32 getModuleUsed(U32 moduleType) const { return mGame.moduleUsedMs[moduleType]; } // ms
    // Sums over the weapons.
    U32 getTotalShots() const;
    U32 getTotalHits() const;
    // Hits / shots; 0 without shots.
    F32 getHitRate() const;
    F32 getHitRate(U32 weaponType) const;
    // The counters of the weapons in weapon order.
    TNL::Vector<U32> getShotsVector() const;
    TNL::Vector<U32> getHitsVector() const;

    U32 getKills() const { return mGame.kills; }
    U32 getDeaths() const { return mGame.deaths; }
    U32 getSuicides() const { return mGame.suicides; }
    U32 getTeamKills() const { return mGame.teamKills; }

    // In tens of units; 0xFFFFFFFF when the whole units do not fit in 32 bits.
    U32 getDistanceTraveled() const;
    U32 getFlightTime() const { return mGame.flightTimeMs; } // ms

    TNL::Vector<U32> getLoadouts() const { return mGame.loadoutCodes; }
    const TNL::Vector<U32> &getLoadoutCodes() const { return mGame.loadoutCodes; }
    U32 getLoadoutChanges() const { return mGame.loadoutChanges; }

    U32 getFlagPickups() const { return mGame.flagPickups; }
    U32 getFlagDrops() const { return mGame.flagDrops; }
    U32 getFlagReturns() const { return mGame.flagReturns; }
    U32 getFlagScores() const { return mGame.flagScores; }
    U32 getTurretKills() const { return mGame.turretKills; }
    U32 getForceFieldKills() const { return mGame.forceFieldKills; }
    U32 getAsteroidKills() const { return mGame.asteroidKills; }
    U32 getAsteroidCrashes() const { return mGame.asteroidCrashes; }
    U32 getTeleportUses() const { return mGame.teleportUses; }
    U32 getTurretsEngineered() const { return mGame.turretsEngineered; }
    U32 getForceFieldsEngineered() const { return mGame.forceFieldsEngineered; }
    U32 getTeleportersEngineered() const { return mGame.teleportersEngineered; }

    // ---- Lifetime counters ----

    U32 getTotalKills() const { return mTotalKills; }
    U32 getTotalTeamKills() const { return mTotalTeamKills; }
    U32 getTotalDeaths() const { return mTotalDeaths; }
    U32 getTotalSuicides() const { return mTotalSuicides; }
    U32 getGamesPlayed() const { return mGamesPlayed; }
    U32 getLongestKillStreak() const { return mLongestKillStreak; }

  private:
    // Everything resetStatistics clears.
    struct GameCounters
    {
        U32 shots[WeaponCount] = {};
        U32 hits[WeaponCount] = {};
        U32 hitBy[WeaponCount] = {};
        U32 moduleUsedMs[ModuleCount] = {};
        U32 kills = 0;
        U32 deaths = 0;
        U32 suicides = 0;
        U32 teamKills = 0;
        U64 distanceScaled = 0;
        U32 flightTimeMs = 0;
        TNL::Vector<U32> loadoutCodes;
        U32 loadoutChanges = 0;
        U32 flagPickups = 0;
        U32 flagDrops = 0;
        U32 flagReturns = 0;
        U32 flagScores = 0;
        U32 turretKills = 0;
        U32 forceFieldKills = 0;
        U32 asteroidKills = 0;
        U32 asteroidCrashes = 0;
        U32 teleportUses = 0;
        U32 turretsEngineered = 0;
        U32 forceFieldsEngineered = 0;
        U32 teleportersEngineered = 0;
    };

    GameCounters mGame;

    U32 mTotalKills = 0;
    U32 mTotalTeamKills = 0;
    U32 mTotalDeaths = 0;
    U32 mTotalSuicides = 0;
    U32 mGamesPlayed = 0;
    U32 mLongestKillStreak = 0;
};

} // namespace Vyn
