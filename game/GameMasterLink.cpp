// The game's upkeep of its master-server connection.
#include "config/GameSettings.h"
#include "game/Game.h"
#include "game/NameToAddressThread.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

bool Game::isConnectedToMaster() const
{
    return mConnectionToMaster && mConnectionToMaster->isConnected();
}

// Called with the time since the last step, it moves a connection attempt on by at most one stage:
// wait out the delay, start the address lookup, then connect once the lookup is done. It does not
// wait for the lookup itself.
void Game::checkConnectionToMaster(U32 timeDelta)
{
    // Time without a master counts only while the game is ready to connect; being connected sets
    // it back to 0.
    if (isConnectedToMaster())
        mTimeUnconnectedToMaster = 0;
    else if (mReadyToConnectToMaster)
        mTimeUnconnectedToMaster += timeDelta;

    if (mConnectionToMaster || mSettings->getMasterServerList().empty()) return;

    // A delay of 0 still counts as at least a step of 0: such a step
    // changes nothing.
    if (mMasterRetryDelay >= timeDelta)
    {
        // The test above keeps this from going below zero: a delay of 100 and a step of 30 leave
        // 70. While the game is not ready the delay is dropped, so the first attempt need not wait
        // once it is.
        mMasterRetryDelay = mReadyToConnectToMaster ? mMasterRetryDelay - timeDelta : 0;
        return;
    }
    if (!mReadyToConnectToMaster)
    {
        mMasterRetryDelay = 0;
        return;
    }

    if (!mNameToAddressThread)
        beginMasterAttempt();
    else if (mNameToAddressThread->isDone())
        connectToResolvedMaster();
}

void Game::beginMasterAttempt()
{
    // The first attempt uses the list as it stands. Each later one rotates it first, so an address
    // that failed does not hold up the others.
    if (mMasterAttemptMade) mSettings->rotateMasterServerList();
    const std::string address = mSettings->getMasterServerList().front();
    mMasterAttemptMade = true;

    TNL::logTyped(TNL::LogConnection, "%s connecting to master [%s]", isServer() ? "Server" : "Client",
                  address.c_str());
    mNameToAddressThread = std::make_unique<NameToAddressThread>(address);
    mNameToAddressThread->start();
}

void Game::connectToResolvedMaster()
{
    const TNL::Address address = mNameToAddressThread->getAddress();
    if (address.isValid())
    {
        MasterServerConnection *connection = new MasterServerConnection(this);
        mConnectionToMaster = connection;
        // The interface keeps it from here; without one it is released.
        RefPtr<MasterServerConnection> holder = connection;
        connection->connect(mNetInterface, address, false, false);
    }
    // Set whether or not the address was valid, so a failed lookup also waits before the next try.
    // Releasing the thread lets checkConnectionToMaster begin a new attempt.
    mMasterRetryDelay = MasterRetryDelayMs;
    mNameToAddressThread.reset();
}

void Game::changeClientName(ClientInfo *clientInfo, const std::string &newName)
{
    if (GameTypeFace *gameType = getGameType())
        gameType->updateClientChangedName(clientInfo, StringTableEntry(newName.c_str()));
}

AnonymousMasterServerConnection *
Game::startAnonymousMasterConnection(AnonymousMasterServerConnection::Callback callback)
{
    // Only creates the connection and sets its callback; nothing is sent from here, and the caller
    // gets the object to go on with.
    mAnonymousMasterConnection = new AnonymousMasterServerConnection(this);
    mAnonymousMasterConnection->setOnConnected(std::move(callback));
    return mAnonymousMasterConnection;
}

} // namespace Vyn
