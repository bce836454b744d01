// What the server game tells the master: its status (level, game type and
// player counts) when it changes, and each level it plays once per content
// hash and run, a while after the level started.
#include "server/ServerGame.h"

#include "game/GameConnection.h"
#include "game/MasterServerConnection.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

namespace
{

// The last status sent to the master, kept across server games for the
// life of the process. The player count is -1 while no master is
// connected, so the next check with one always sends.
struct MasterStatus
{
    std::string levelName;
    S32 gameType = 0;
    S32 robots = 0;
    S32 players = 0;

    bool operator==(const MasterStatus &) const = default;
};

MasterStatus &lastStatus()
{
    static MasterStatus status;
    return status;
}

MasterServerConnection *connectedMaster(const Game &game)
{
    MasterServerConnection *master = game.getConnectionToMaster();
    return master && master->isConnected() ? master : nullptr;
}

} // namespace

void ServerGame::onConnectedToMaster()
{
    Game::onConnectedToMaster();
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->isRobot() ? nullptr : clientInfo->getConnection())
            connection->requestAuthenticationVerification();
    prepareLevelReport();
    TNL::logTyped(TNL::ServerFilter | TNL::LogConnection, "Server established connection with Master Server");
}

void ServerGame::updateMasterStatusTimer(U32 timeDelta)
{
    if (mMasterStatusTimer.update(timeDelta)) reportStatusToMaster();
}

void ServerGame::reportStatusToMaster()
{
    MasterServerConnection *master = connectedMaster(*this);
    if (!master)
    {
        lastStatus().players = -1;
        mMasterStatusTimer.reset(MasterStatusCheckMs, MasterStatusCheckMs);
        return;
    }

    const StringTableEntry levelName = getCurrentLevelName();
    const MasterStatus status{levelName.getString(), getCurrentLevelTypeId(), getRobotCount(), getPlayerCount()};
    if (status == lastStatus())
    {
        mMasterStatusTimer.reset(MasterStatusCheckMs, MasterStatusCheckMs);
        return;
    }
    lastStatus() = status;
    master->sendServerStatus(levelName, getCurrentLevelTypeName(), U32(status.robots), U32(status.players),
                             getMaxPlayers(), mTestMode ? ServerInfoTestMode : 0);
    mMasterStatusTimer.reset(MasterStatusSentMs, MasterStatusSentMs);
}

void ServerGame::prepareLevelReport()
{
    MasterServerConnection *master = connectedMaster(*this);
    const GameType *gameType = getGameType<GameType>();
    if (mTestMode || !master || !gameType) return;
    if (std::find(mSentLevelHashes.begin(), mSentLevelHashes.end(), mLevelHash) != mSentLevelHashes.end()) return;

    const U8 teamCount = U8(std::min<S32>(getTeamCount(), std::numeric_limits<U8>::max()));
    mPendingLevelReport = master->s2mSendLevelInfo_newEvent(
        mLevelHash, gameType->getLevelName().getString(), gameType->getLevelCredits().getString(),
        getCurrentLevelTypeName(), !gameType->getScriptName().empty(), teamCount,
        gameType->getWinningScore(), gameType->getRemainingGameTime());
    mLevelReportTimer.reset(LevelReportDelayMs, LevelReportDelayMs);
    mSentLevelHashes.push_back(mLevelHash);
}

void ServerGame::postPendingLevelReport(U32 timeDelta)
{
    if (!mLevelReportTimer.update(timeDelta) || !mPendingLevelReport) return;
    // A report due while no master is there is dropped; its hash stays sent.
    if (MasterServerConnection *master = getConnectionToMaster()) master->postEvent(mPendingLevelReport);
    mPendingLevelReport = nullptr;
}

} // namespace Vyn
