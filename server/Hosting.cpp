/*
 * Settles the address to listen on, creates the server game there and leaves it in the
 * LoadingLevels phase. A dedicated server ends the process on a bad address or an unopened port,
 * while any other game replaces a bad address with the default one. The level count is tested only
 * once the game exists, because giving up asks the game whether it is dedicated. Setup turns on
 * the level-load display of the client games, and giving up turns it off and shows the error
 * instead.
 */
#include "server/Hosting.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "server/ServerGame.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlLog.h"

#include <cstring>
#include <strings.h>

namespace Vyn
{

namespace
{
constexpr size_t MaxPortDigits = 5;
constexpr unsigned long MaxPort = 65535;

bool hasPrefixIgnoringCase(const std::string &text, const char *prefix)
{
    // Comparing only the prefix's length lets anything follow it. A shorter text fails at its
    // terminator, and "ipx:1" does not match "ip:" because the third characters differ.
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// An IP or TCP host address names its port in 1 to 5 digits, at most 65535;
// the address parser would take "28000x" as 28000 and "abc" as a random port.
bool hasValidPort(const std::string &text)
{
    // The port rule covers IP and TCP only, so an IPX address goes to the address parser as it is.
    if (hasPrefixIgnoringCase(text, "ipx:")) return true;
    std::string rest = text;
    for (const char *prefix : {"ip:", "tcp:"})
        if (hasPrefixIgnoringCase(rest, prefix)) rest.erase(0, std::strlen(prefix));
    const size_t colon = rest.find(':');
    if (colon == std::string::npos) return false;
    const std::string port = rest.substr(colon + 1);
    // The length test comes before the conversion, so stoul sees at most 99999 and cannot
    // overflow. "IP:Any:30555" loses its prefix, leaves "30555" after the colon and passes, while
    // "70000" has five digits but fails the final range test.
    if (port.empty() || port.size() > MaxPortDigits ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoul(port) <= MaxPort;
}
} // namespace

ServerGame *initHosting(const std::shared_ptr<GameSettings> &settings,
                        const std::shared_ptr<LevelSource> &levelSource, bool testMode, bool dedicated)
{
    TNL::Address bindAddress(TNL::IPProtocol, TNL::Address::Any, DefaultGamePort);
    const std::string hostAddress = settings->getHostAddress();
    // This must precede setForBinding, which could accept a malformed port and listen somewhere
    // unintended.
    if (dedicated && !hasValidPort(hostAddress))
    {
        TNL::logTyped(
            TNL::LogError | TNL::ServerFilter,
            "Invalid host address %s: the port must be a number from 0 to 65535.  Cannot host a game.",
            TNL::escapeControlBytes(hostAddress).c_str());
        exitProcess(1);
    }
    // "IP:Any:30555" names every interface and its port. A host part that does
    // not parse must not widen a server meant for one interface to all of them.
    if (!bindAddress.setForBinding(hostAddress))
    {
        if (dedicated)
        {
            TNL::logTyped(TNL::LogError | TNL::ServerFilter,
                          "Invalid host address %s: the host must be Any, Localhost, an address such as "
                          "127.0.0.1 or a name that resolves.  Cannot host a game.",
                          TNL::escapeControlBytes(hostAddress).c_str());
            exitProcess(1);
        }
        TNL::logTyped(TNL::LogError, "Invalid host address %s; using port %d on every interface",
                      TNL::escapeControlBytes(hostAddress).c_str(), DefaultGamePort);
        // Built afresh, so the fallback does not depend on what the failed parse left in the
        // object.
        bindAddress = TNL::Address(TNL::IPProtocol, TNL::Address::Any, DefaultGamePort);
    }

    // A raw pointer: from here on, an early way out has to delete the game or hand it to the
    // shutdown, and success passes it to the caller.
    ServerGame *serverGame = new ServerGame(bindAddress, settings, levelSource, testMode, dedicated);

    // A dedicated server that cannot listen would look alive yet admit nobody.
    if (dedicated && !serverGame->getNetInterface()->isValid())
    {
        TNL::logTyped(TNL::LogError | TNL::ServerFilter, "Could not open the game port at %s.  Cannot host a game.",
                      bindAddress.toString());
        delete serverGame;
        exitProcess(1);
    }
    serverGame->setReadyToConnectToMaster(true);
    seedRandomNumberGenerator(settings->getHostName());

    if (!testMode)
    {
        TNL::logTyped(TNL::ServerFilter, "----------\nVantrel server started [%s]",
                      TNL::getTimeStamp().c_str());
        TNL::logTyped(TNL::ServerFilter, "hostname=[%s], hostdescr=[%s]",
                      TNL::escapeControlBytes(settings->getHostName()).c_str(),
                      TNL::escapeControlBytes(settings->getHostDescr()).c_str());
        TNL::logTyped(TNL::ServerFilter, "Loaded %d levels:", levelSource->getLevelCount());
    }

    if (levelSource->getLevelCount() == 0)
    {
        // The abort reads the game, so the delete has to follow it. Control comes back here only
        // when client games exist to show the error, and the null result then tells the caller
        // that nothing is hosted.
        abortHosting(serverGame);
        delete serverGame;
        return nullptr;
    }

    for (LocalClientGame *client : gClientGames)
        client->enableLevelLoadDisplay();
    serverGame->setHostingPhase(LoadingLevels);
    return serverGame;
}

std::string getHostingErrorMessage(const std::string &levelFolder)
{
    return std::string(
               "No levels were loaded.  Cannot host a game.Check the LevelDir parameter in your INI "
               "file,or your command-line parameters to make sureyou have correctly specified a folder "
               "containingvalid level files.\n\nTrying to load levels from folder:\n") +
           (levelFolder.empty() ? "<<Unresolvable>>" : levelFolder);
}

void abortHosting(ServerGame *serverGame)
{
    const std::string &levelFolder = GameSettings::getFolderManager()->getLevelDir();
    if (serverGame->isDedicated())
    {
        TNL::logTyped(TNL::LogError, "No levels found in folder %s.  Cannot host a game.",
                      levelFolder.c_str());
        TNL::logTyped(TNL::ServerFilter, "No levels found in folder %s.  Cannot host a game.",
                      levelFolder.c_str());
    }

    for (LocalClientGame *client : gClientGames)
    {
        client->showErrorMessage(HostingErrorTitle, getHostingErrorMessage(levelFolder));
        client->disableLevelLoadDisplay(false);
    }

    // With a client game present this returns and leaves serverGame alive for the caller to
    // delete.
    if (gClientGames.empty()) shutdownAndExit(serverGame);
}

} // namespace Vyn
