// The server browser against two real dedicated servers on loopback, listed
// in AlwaysPingList, and the stand-in master listing them and an address
// where nothing listens: the two show their names and counts with a short
// ping, the absent one times out, and Enter joins the chosen server, whose
// log shows the join. The status line names the master that answered.
//
// Bounds: each server start waits at most 20 s, the search and the join 20 s.
#include "StandInMaster.h"
#include "VantrelProcess.h"

#include "client/ClientGame.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "game/MasterServerConnection.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Bounds each pump() call and the final wait for the join in the server's log, not the test as a
// whole.
constexpr U32 EventLimitMs = 20000;
const char *const Level = "LevelFormat 2\nGameType 10 8\nLevelName Solo\nTeam Blue 0 0 1\n";
const char *const ServerNames[] = {"Alpha Base", "Beta Port"};
const TNL::Address AbsentServer("IP:127.0.0.1:9");

class ServerBrowserProcess : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("levels");
        writeText("levels/only.level", Level);
        for (size_t i = 0; i < std::size(ServerNames); i++)
        {
            const std::string app = "app" + std::to_string(i);
            makeFolder(app);
            // The port is picked here and passed on the command line, so the test knows the
            // server's address without having to read it back from the process.
            addresses.emplace_back("IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort()));
            servers.push_back(std::make_unique<VantrelProcess>(
                std::vector<std::string>{"-dedicated", "-leveldir", path("levels"), "-hostaddr",
                                         addresses.back().toString(), "-hostname", ServerNames[i], "-maxplayers",
                                         "6"},
                path(app), path(app + "/output.txt")));
        }
        // Waiting starts after both processes are launched, so their start-ups overlap. Both logs
        // must show the end of loading before the client exists, or its first pings could go to a
        // server that does not listen yet.
        for (size_t i = 0; i < servers.size(); i++)
            ASSERT_TRUE(VantrelProcess::waitForText(logOf(i), "Done. ["));

        auto settings = std::make_shared<GameSettings>();
        settings->setLoginCredentials("Picker", "", false);
        settings->readCmdLineParams({"-master", master.getAddressText()});
        settings->onFinishedLoading();
        // The same two addresses come again in the master's list, so the test also covers a server
        // known from both sources.
        settings->getIniSettings().alwaysPingList = {addresses[0].toString(), addresses[1].toString()};
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    }

    void TearDown() override
    {
        // The client goes first, while the servers still run. They are then stopped by a signal,
        // and an exit code of 0 shows that they ended by themselves rather than being killed by
        // it.
        game.reset();
        for (std::unique_ptr<VantrelProcess> &server : servers)
        {
            server->signal(SIGTERM);
            EXPECT_EQ(server->wait(), 0);
        }
        IniTestFolder::TearDown();
    }

    std::string logOf(size_t i) const { return path("app" + std::to_string(i) + "/Vantrel/vantrel_server.log"); }

    // Drives client and master in turn until the condition holds. The client gets the real time
    // passed since its previous turn, close to 0 on the first. The condition is checked before the
    // limit, so one that already holds returns true without any idle step.
    bool pump(const std::function<bool()> &done)
    {
        const U32 start = TNL::getRealMilliseconds();
        U32 last = start;
        while (!done())
        {
            const U32 now = TNL::getRealMilliseconds();
            if (now - start > EventLimitMs) return false;
            game->idle(now - last);
            last = now;
            master.tick();
            TNL::platformSleep(2);
        }
        return true;
    }

    // The pointer leads into the browser's own list, so it is looked up again after each pump()
    // instead of being kept while rows may be added or moved.
    const ServerRef *rowAt(QueryServersUserInterface *browser, const TNL::Address &address) const
    {
        for (const ServerRef &row : browser->getServers())
            if (row.serverAddress == address) return &row;
        return nullptr;
    }

    StandInMaster master;
    std::vector<TNL::Address> addresses;
    std::vector<std::unique_ptr<VantrelProcess>> servers;
    std::unique_ptr<ClientGame> game;
};

TEST_F(ServerBrowserProcess, ListsPingsTimesOutAndJoins)
{
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump([&] { return game->isConnectedToMaster(); }));
    UIManager *manager = game->getUIManager();
    auto *browser = manager->getScreen<QueryServersUserInterface>();
    manager->activateScreen(browser);

    StandInMasterConnection *end = master.findConnection(MasterLinkClient);
    // The query has to arrive before it can be answered: the response below carries the query id,
    // which is read from the client once the query is out.
    ASSERT_TRUE(pump([&] { return end->countLines("c2mQueryServers") > 0; }));
    // The status line names the master as it announced itself.
    end->m2cSetMOTD("Loopback Master", "Fly safe");
    ASSERT_TRUE(pump([&] { return game->getConnectionToMaster()->getMasterName() == "Loopback Master"; }));
    EXPECT_EQ(browser->getMasterStatusLine(), "Connected to Loopback Master");
    TNL::Vector<TNL::IPAddress> list;
    for (const TNL::Address &address : addresses)
        list.push_back(address.toIPAddress());
    list.push_back(AbsentServer.toIPAddress());
    const U32 queryId = game->getConnectionToMaster()->getQueryId();
    const U32 listedAt = TNL::getRealMilliseconds();
    end->m2cQueryServersResponse(queryId, list);
    // A second, empty response under the same id. The count of three rows below shows that it does
    // not replace the list sent just before.
    end->m2cQueryServersResponse(queryId, {});

    // Holds once the absent server has timed out and both real ones have sent their details. Rows
    // are found by address at every call, since their order and storage may change between idle
    // steps.
    const auto settled = [&] {
        const ServerRef *absent = rowAt(browser, AbsentServer);
        if (!absent || !absent->pingTimedOut) return false;
        for (const TNL::Address &address : addresses)
            if (!rowAt(browser, address) || !rowAt(browser, address)->infoReceived) return false;
        return true;
    };
    ASSERT_TRUE(pump(settled));
    // A ping is measured, so it is no longer than the wait for it.
    const U32 waitedMs = TNL::getRealMilliseconds() - listedAt;
    // Three and not five: the two servers from the settings and from the master's list share their
    // rows.
    EXPECT_EQ(browser->getServers().size(), 3u);
    for (size_t i = 0; i < addresses.size(); i++)
    {
        const ServerRef &row = *rowAt(browser, addresses[i]);
        EXPECT_EQ(row.serverName, ServerNames[i]);
        EXPECT_EQ(row.playerCount, 0);
        EXPECT_EQ(row.maxPlayers, 6);
        EXPECT_TRUE(row.dedicated);
        EXPECT_LE(row.pingTime, waitedMs);
    }
    const ServerRef &absent = *rowAt(browser, AbsentServer);
    EXPECT_EQ(absent.serverName, "Ping Timed Out");
    // A fixed value stands in for a measured ping here, which is why the comparison with the
    // waited time covers the two real servers alone.
    EXPECT_EQ(absent.pingTime, TimedOutPingTime);

    // Down until the second server is selected, then Enter.
    for (size_t i = 0; i < 3 && (browser->getSelectedIndex() < 0 ||
                                 browser->getServers()[size_t(browser->getSelectedIndex())].serverName !=
                                     ServerNames[1]);
         i++)
        browser->onKeyDown(KEY_DOWN);
    // Three presses are enough to reach any of three rows, and a negative index means that nothing
    // is selected yet. The loop may also end without a match, so the name check after Enter is
    // what proves the choice.
    browser->onKeyDown(KEY_ENTER);
    EXPECT_EQ(browser->getLastSelectedServer().serverName, ServerNames[1]);
    EXPECT_EQ(game->getLastSelectedServerName(), ServerNames[1]);
    ASSERT_TRUE(pump([&] { return game->isConnectedToServer(); }));
    EXPECT_EQ(game->getConnectionToServerGame()->getRemoteAddress(), addresses[1]);
    // The client's own view of the join is not enough: the second server's log must name the
    // player too, which rules out a connection to the first one.
    EXPECT_TRUE(VantrelProcess::waitForText(logOf(1), game->getPlayerName() + " [", EventLimitMs));
}

} // namespace
