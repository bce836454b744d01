#include "game/Statistics.h"

#include <algorithm>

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
