#include "game/Statistics.h"

#include <algorithm>
#include <iterator>

namespace Vyn
{

Statistics::Statistics()
{
    resetStatistics();
}

void Statistics::resetStatistics()
{
    mKills = 0;
    mDeaths = 0;
    mSuicides = 0;
    mLoadoutCodes.clear();
    std::fill(std::begin(mShots), std::end(mShots), 0);
    std::fill(std::begin(mHits), std::end(mHits), 0);
    std::fill(std::begin(mHitBy), std::end(mHitBy), 0);
    std::fill(std::begin(mModuleUsedMs), std::end(mModuleUsedMs), 0);
    mDistanceScaled = 0;
    mFlightTimeMs = 0;
    mAsteroidCrashes = 0;
    mAsteroidKills = 0;
    mLoadoutChanges = 0;
}

void Statistics::accumulateDistance(F32 distance)
{
    if (!(distance > 0)) return; // moves have no negative length
    mDistanceScaled += U64(double(distance) * DistanceScale);
}

U32 Statistics::getDistanceTraveled() const
{
    constexpr U64 TenUnits = U64(DistanceScale) * 10;
    if (mDistanceScaled / U64(DistanceScale) > 0xFFFFFFFFull) return 0xFFFFFFFF;
    return U32(mDistanceScaled / TenUnits);
}

void Statistics::addKill(U32 killStreak)
{
    mKills++;
    mTotalKills++;
    mLongestKillStreak = std::max(mLongestKillStreak, killStreak);
}

void Statistics::addDeath()
{
    mDeaths++;
    mTotalDeaths++;
}

void Statistics::addSuicide()
{
    mSuicides++;
    mTotalSuicides++;
}

} // namespace Vyn
