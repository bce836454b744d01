// A player's counters. Per-game counters are cleared by resetStatistics when
// the next game starts; lifetime counters cover the whole life of the player
// record (the player's stay on this server) and feed the player's rating.
// Owned by value by the player record. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{
using TNL::U32;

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

  private:
    // Per game.
    U32 mKills = 0;
    U32 mDeaths = 0; // suicides included
    U32 mSuicides = 0;
    TNL::Vector<U32> mLoadoutCodes;

    // Lifetime.
    U32 mTotalKills = 0;
    U32 mTotalDeaths = 0;
    U32 mTotalSuicides = 0;
    U32 mGamesPlayed = 0;
    U32 mLongestKillStreak = 0;
};

} // namespace Vyn
