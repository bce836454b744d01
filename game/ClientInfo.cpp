#include "game/ClientInfo.h"

#include "game/GameConnection.h"

namespace Vyn
{

ClientInfo::ClientInfo(Game *game) : mGame(game)
{
    mReturnToGameTimer.setPeriod(ReturnToGamePeriodMs);
}

ClientInfo::~ClientInfo() = default;

void ClientInfo::setAuthenticated(bool authenticated, U32 badges, U16 gamesPlayed)
{
    mIsAuthenticated = authenticated;
    mBadges = badges;
    mGamesPlayed = gamesPlayed;
    mNeedToCheckAuthenticationWithMaster = false;
}

void ClientInfo::addKill()
{
    mKillStreak++;
    mStatistics.addKill(U32(mKillStreak));
}

void ClientInfo::addDeath()
{
    mKillStreak = 0;
    mStatistics.addDeath();
}

void ClientInfo::resetStatistics()
{
    mStatistics.addGamePlayed();
    mStatistics.resetStatistics();
}

F32 ClientInfo::getCalculatedRating() const
{
    // Signed: more deaths than kills gives a negative rating.
    const F32 kills = F32(mStatistics.getTotalKills());
    const F32 deathsBySomeoneElse = F32(mStatistics.getTotalDeaths()) - F32(mStatistics.getTotalSuicides());
    const F32 denominator = kills + deathsBySomeoneElse;
    if (denominator == 0) return 0;
    return (kills - deathsBySomeoneElse) / denominator;
}

void ClientInfo::resetReturnToGameTimer(U32 ms)
{
    mReturnToGameTimer.reset(ms, mReturnToGameTimer.getPeriod());
}

bool ClientInfo::updateReturnToGameTimer(U32 elapsedMs)
{
    return mReturnToGameTimer.update(elapsedMs);
}

FullClientInfo::FullClientInfo(Game *game, GameConnection *connection, const StringTableEntry &name,
                               bool isRobot)
    : ClientInfo(game), mConnection(connection)
{
    mName = name;
    mIsRobot = isRobot;
}

FullClientInfo::~FullClientInfo() = default;

bool FullClientInfo::isPlayerInactive() const
{
    return !isRobot() && mConnection && mConnection->getIdleTime() > InactivePlayerMs;
}

void FullClientInfo::setSpawnDelayed(bool spawnDelayed)
{
    if (mSpawnDelayed == spawnDelayed) return;
    mSpawnDelayed = spawnDelayed;
}

F32 FullClientInfo::getRating() const
{
    if (getScoreTotal() == 0) return UnratedPlayerRating;
    return F32(getScore()) / F32(getScoreTotal());
}

RemoteClientInfo::RemoteClientInfo(Game *game, const StringTableEntry &name, bool isAuthenticated, U32 badges,
                                   U16 gamesPlayed, S32 killStreak, bool isRobot, S32 role,
                                   bool isSpawnDelayed, bool isBusy)
    : ClientInfo(game)
{
    mName = name;
    mIsAuthenticated = isAuthenticated;
    mBadges = badges;
    mGamesPlayed = gamesPlayed;
    mKillStreak = killStreak;
    mIsRobot = isRobot;
    mRole = role;
    mSpawnDelayed = isSpawnDelayed;
    mIsBusy = isBusy;
}

RemoteClientInfo::~RemoteClientInfo() = default;

} // namespace Vyn
