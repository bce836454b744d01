/*
 * Checks the arguments of a one-file transfer, polls the network until the connection ends, and
 * turns the outcome into an exit code. Bad arguments are turned away before a socket is opened.
 * The loop does its network work on the calling thread. The wrappers at the end supply the
 * process-wide folders and end the process with the code.
 */
#include "game/TransferResource.h"

#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/Md5Wrapper.h"
#include "game/DataConnection.h"
#include "game/MainLoop.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include <cstdio>

namespace Vyn
{

using namespace TNL;

namespace
{

S32 failTransfer(const std::string &message)
{
    // An empty message prints nothing, yet the code returned is still the failure code.
    if (!message.empty()) std::printf("%s\n", message.c_str());
    // Output to a pipe or file is buffered; the flush gets the message out before the process
    // ends.
    std::fflush(stdout);
    return TransferFailedExitCode;
}

// Polls the interface until the attempt or the connection has ended, or
// Ctrl+C or SIGTERM asks the program to stop.
void runTransferLoop(NetInterface &netInterface, DataConnection &connection)
{
    // A stop request leaves the loop with the connection unfinished; the caller then reads the
    // outcome from the connection as it stands.
    while (!connection.isFinished() && !isShutdownRequested())
    {
        // A pass offers at most one line, and none until the connection is up. The sleep at the
        // end of the pass keeps the loop from using a whole processor core.
        if (connection.getConnectionState() == NetConnection::Connected) connection.sendNextLine();
        netInterface.checkIncomingPackets();
        netInterface.processConnections();
        platformSleep(TransferPassSleepMs);
    }
}

} // namespace

S32 runResourceTransfer(const std::string &serverAddress, const std::string &password,
                        const std::string &resourceName, const std::string &kindWord, bool send,
                        const FolderManager &folders)
{
    attachToParentConsole();

    Address address;
    if (!address.set(serverAddress))
        return failTransfer("Invalid address: Use format IP:nnn.nnn.nnn.nnn:port");
    const ResourceKind kind = getResourceKind(kindWord);
    if (kind == ResourceNone)
        return failTransfer("Invalid resource type: Please sepecify BOT, LEVEL, or LEVELGEN");
    if (!isValidResourceName(resourceName))
        return failTransfer("Invalid resource name " + escapeControlBytes(resourceName) +
                            ": give a file name without a folder or control characters");

    // The client only calls out: nobody may connect to it meanwhile.
    RefPtr<NetInterface> netInterface = new NetInterface(Address(IPProtocol, Address::Any, 0));
    if (!netInterface->isValid()) return failTransfer("Could not open a network socket");
    netInterface->setAllowsConnections(false);

    RefPtr<DataConnection> connection = new DataConnection(
        send ? DataSendFile : DataRequestFile, md5.hashWithSalt(password), resourceName, kind, &folders);
    if (!connection->connect(netInterface, address)) return failTransfer("Failed to connect");
    runTransferLoop(*netInterface, *connection);

    // The outcome and its text are copied out first, because the next steps drop the references.
    // The connection is let go before the interface it runs on.
    const bool succeeded = connection->hasSucceeded();
    const std::string failure = connection->getFailureText();
    connection = nullptr;
    netInterface = nullptr;
    if (succeeded) return 0;
    return failTransfer(failure);
}

void transferResource(GameSettings &settings, const std::string &serverAddress, const std::string &password,
                      const std::string &resourceName, const std::string &kindWord, bool send)
{
    exitProcess(runResourceTransfer(serverAddress, password, resourceName, kindWord, send,
                                    *GameSettings::getFolderManager()));
}

void GameCmdLineServices::transferResource(GameSettings &settings, const std::string &serverAddress,
                                           const std::string &adminPassword, const std::string &resourceName,
                                           const std::string &resourceType, S32 direction)
{
    // The Vyn:: prefix is needed: inside this method the plain name would find the method itself
    // and not the free function. A direction other than ResourceSend counts as a fetch.
    Vyn::transferResource(settings, serverAddress, adminPassword, resourceName, resourceType,
                          direction == ResourceSend);
}

} // namespace Vyn
