// A player's counters. Per-game counters are cleared by resetStatistics when
// the next game starts; lifetime counters cover the whole life of the player
// record (the player's stay on this server) and feed the player's rating.
// Owned by value by the player record. Main thread only.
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
    // Lifetime counters 0, then resetStatistics.
    Statistics();
    virtual ~Statistics() = default;

    // Every per-game counter to 0 and the loadout list emptied; lifetime
    // counters kept.
    void resetStatistics();

    // killStreak: the player's run of kills including this one.
    void addKill(U32 killStreak);
    void addDeath();
    void addSuicide();
    void addGamePlayed() { mGamesPlayed++; }

    // Weapon types 0 .. 7 and module types 0 .. 6 only.
    static constexpr U32 WeaponCount = 8;
    static constexpr U32 ModuleCount = 7;
    // Distances are kept in 1/DistanceScale units.
    static constexpr double DistanceScale = 10000.0;

    void countShot(U32 weaponType) { mShots[weaponType]++; }
    void countHit(U32 weaponType) { mHits[weaponType]++; }
    void countHitBy(U32 weaponType) { mHitBy[weaponType]++; }
    void addModuleUsed(U32 moduleType, U32 ms) { mModuleUsedMs[moduleType] += ms; }
    void addFlightTime(U32 ms) { mFlightTimeMs += ms; }
    // The distance times DistanceScale, truncated, is added.
    void accumulateDistance(F32 distance);
    void addAsteroidCrash() { mAsteroidCrashes++; }
    // The player's shot damaged an asteroid.
    void addAsteroidKill() { mAsteroidKills++; }
    void addLoadoutChange() { mLoadoutChanges++; }

    // One loadout code per loadout change: bit m for module m, bit 16 + w
    // for weapon w.
    void addLoadout(U32 loadoutCode) { mLoadoutCodes.push_back(loadoutCode); }
    const TNL::Vector<U32> &getLoadoutCodes() const { return mLoadoutCodes; }

    U32 getKills() const { return mKills; }
    U32 getDeaths() const { return mDeaths; }
    U32 getSuicides() const { return mSuicides; }
    U32 getTotalKills() const { return mTotalKills; }
    U32 getTotalDeaths() const { return mTotalDeaths; }
    U32 getTotalSuicides() const { return mTotalSuicides; }
    U32 getGamesPlayed() const { return mGamesPlayed; }
    U32 getLongestKillStreak() const { return mLongestKillStreak; }
    U32 getShots(U32 weaponType) const { return mShots[weaponType]; }
    U32 getHits(U32 weaponType) const { return mHits[weaponType]; }
    U32 getHitBy(U32 weaponType) const { return mHitBy[weaponType]; }
    U32 getModuleUsed(U32 moduleType) const { return mModuleUsedMs[moduleType]; }
    U32 getFlightTime() const { return mFlightTimeMs; } // ms
    // In tens of units; 0xFFFFFFFF when the whole units do not fit in 32 bits.
    U32 getDistanceTraveled() const;
    U32 getAsteroidCrashes() const { return mAsteroidCrashes; }
    U32 getAsteroidKills() const { return mAsteroidKills; }
    U32 getLoadoutChanges() const { return mLoadoutChanges; }

  private:
    // Per game.
    U32 mKills = 0;
    U32 mDeaths = 0; // suicides included
    U32 mSuicides = 0;
    TNL::Vector<U32> mLoadoutCodes;
    U32 mShots[WeaponCount];
    U32 mHits[WeaponCount];
    U32 mHitBy[WeaponCount];
    U32 mModuleUsedMs[ModuleCount];
    U64 mDistanceScaled = 0;
    U32 mFlightTimeMs = 0;
    U32 mAsteroidCrashes = 0;
    U32 mAsteroidKills = 0;
    U32 mLoadoutChanges = 0;

    // Lifetime.
    U32 mTotalKills = 0;
    U32 mTotalDeaths = 0;
    U32 mTotalSuicides = 0;
    U32 mGamesPlayed = 0;
    U32 mLongestKillStreak = 0;
};

} // namespace Vyn
