/*
 * Counts a player's events in two tiers: mGame, replaced whole by a reset, and the lifetime
 * fields, which a reset leaves alone. Kills, deaths, suicides and team kills raise both together.
 * Distance is kept as a scaled integer and converted when read, and hit rates are derived from the
 * shot and hit arrays.
 */
#include "game/Statistics.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

namespace Vyn
{

namespace
{
F32 rate(U32 hits, U32 shots)
{
    return shots == 0 ? 0.0f : F32(hits) / F32(shots);
}

TNL::Vector<U32> weaponVector(const U32 (&counters)[Statistics::WeaponCount])
{
    TNL::Vector<U32> values;
    for (U32 value : counters)
        values.push_back(value);
    return values;
}
} // namespace

Statistics::Statistics()
{
    resetStatistics();
}

void Statistics::resetStatistics()
{
    mGame = GameCounters();
}

void Statistics::addKill(U32 killStreak)
{
    mGame.kills++;
    mTotalKills++;
    mLongestKillStreak = std::max(mLongestKillStreak, killStreak);
}

void Statistics::addDeath()
{
    mGame.deaths++;
    mTotalDeaths++;
}

void Statistics::addSuicide()
{
    mGame.suicides++;
    mTotalSuicides++;
}

void Statistics::addTeamKill()
{
    mGame.teamKills++;
    mTotalTeamKills++;
}

void Statistics::accumulateDistance(F32 distance)
{
    // Written as a negation so that NaN, which is not greater than 0, is dropped too.
    if (!(distance > 0)) return; // moves have no negative length
    // A script may fling a ship across any distance: the total saturates
    // where the 64 bits end instead of wrapping (or converting undefined).
    constexpr U64 Largest = std::numeric_limits<U64>::max();
    const double scaled = double(distance) * DistanceScale;
    // double(Largest) rounds up to 2^64, so any value below it converts within range.
    const U64 step = scaled < double(Largest) ? U64(scaled) : Largest;
    // The room left is tested before adding, since the sum itself could wrap.
    mGame.distanceScaled = step > Largest - mGame.distanceScaled ? Largest : mGame.distanceScaled + step;
}

U32 Statistics::getDistanceTraveled() const
{
    constexpr U64 TenUnits = U64(DistanceScale) * 10;
    // The limit is tested in whole units although the result is in tens: 25 units are stored as
    // 250000 and read as 2.
    if (mGame.distanceScaled / U64(DistanceScale) > 0xFFFFFFFFull) return 0xFFFFFFFF;
    return U32(mGame.distanceScaled / TenUnits);
}

U32 Statistics::getTotalShots() const
{
    return std::accumulate(std::begin(mGame.shots), std::end(mGame.shots), U32(0));
}

U32 Statistics::getTotalHits() const
{
    return std::accumulate(std::begin(mGame.hits), std::end(mGame.hits), U32(0));
}

F32 Statistics::getHitRate() const
{
    return rate(getTotalHits(), getTotalShots());
}

F32 Statistics::getHitRate(U32 weaponType) const
{
    return rate(mGame.hits[weaponType], mGame.shots[weaponType]);
}

TNL::Vector<U32> Statistics::getShotsVector() const
{
    return weaponVector(mGame.shots);
}

TNL::Vector<U32> Statistics::getHitsVector() const
{
    return weaponVector(mGame.hits);
}

} // namespace Vyn
