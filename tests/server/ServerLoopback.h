// A real server game on one level and headless test clients in this
// process, talking through their sockets on 127.0.0.1; the server password is
// "pw". Shared by the loopback suites of the server.
#pragma once

#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"

#include "TestClient.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vyn
{

constexpr U32 ConnectLimitMs = 20000;
constexpr U32 QuietMs = 300;

// Two levels, "First" and "Second", of the same objects: a wall, a spawn
// and three items.
inline std::vector<std::pair<std::string, std::string>> twoLevelsOfTheSameObjects()
{
    const std::string objects = "Team Blue 0 0 1\nBarrierMaker 40 -400 200 400 200\n"
                                "Spawn 0 0 0\nResourceItem 100 0\nResourceItem 200 0\nRepairItem 0 100\n";
    return {{"first.level", "LevelFormat 2\nGameType 10 8\nLevelName First\n" + objects},
            {"second.level", "LevelFormat 2\nGameType 10 8\nLevelName Second\n" + objects}};
}

class ServerLoopback : public IniTestFolder
{
  protected:
    // The one level the server hosts.
    virtual std::string levelText() const
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n";
    }
    // Every level the server hosts, in rotation order: file name and text.
    virtual std::vector<std::pair<std::string, std::string>> levels() const
    {
        return {{"arena.level", levelText()}};
    }

    void SetUp() override
    {
        IniTestFolder::SetUp();
        for (const auto &[fileName, text] : levels())
            writeText(fileName, text);
        settings = std::make_shared<GameSettings>();
        settings->readCmdLineParams({"-leveldir", path(""), "-serverpassword", "pw"});
    }

    void TearDown() override
    {
        clients.clear();
        server.reset();
        mClock.reset();
        IniTestFolder::TearDown();
    }

    // The options of the run, then the server on its level.
    ServerGame &host(const std::vector<std::string> &args = {})
    {
        settings->readCmdLineParams(args);
        settings->onFinishedLoading();
        std::vector<std::string> fileNames;
        for (const auto &level : levels())
            fileNames.push_back(level.first);
        auto source = std::make_shared<FolderLevelSource>(fileNames, path(""));
        server = makeServer(source);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        EXPECT_TRUE(server->startHosting());
        return *server;
    }

    // The server game the fixture hosts on; a suite may stand in its own.
    virtual std::unique_ptr<ServerGame> makeServer(const std::shared_ptr<LevelSource> &source)
    {
        return std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
    }

    TNL::Address serverAddress() const { return server->getNetInterface()->getLocalAddress(); }

    TestClient &addClient(const std::string &name)
    {
        clients.push_back(std::make_unique<TestClient>(name, settings));
        return *clients.back();
    }

    // Connected, with the game type's ghost and its initial sync.
    TestClient &join(const std::string &name)
    {
        TestClient &client = addClient(name);
        EXPECT_TRUE(connect(client, "pw"));
        EXPECT_TRUE(pump(ConnectLimitMs, [&] { return client.countLines("s2cSyncMessagesComplete") == 1; }));
        return client;
    }

    // Runs the server and every client until done() or the limit; on a held
    // clock, in rounds of stepMs of it without sleeping.
    bool pump(U32 limitMs, const std::function<bool()> &done, U32 stepMs = 1)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        if (mClock) return pumpGames(games, limitMs, done, 0, FixedStep{nullptr, stepMs, true, mClock.get()});
        return pumpGames(games, limitMs, done, stepMs);
    }

    // From here on the network library's clock is the suite's: pump runs it
    // and every game in step, so what a test measures of how the games keep
    // up with each other does not depend on the machine's speed. Call it
    // before anything is made.
    void holdClock() { mClock = std::make_unique<NetTest::ManualClock>(); }

    // As pump, but the server's clock runs fast: each of its idle steps is
    // serverStepMs long, as the main loop would pass it after a longer frame.
    bool pumpFast(U32 limitMs, U32 serverStepMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done, 1, FixedStep{server.get(), serverStepMs});
    }

    // As pump, but every game's clock runs fast by the same fixed step per
    // round, so the server and its clients share one fast game clock.
    bool pumpTogether(U32 limitMs, U32 stepMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done, 1, FixedStep{nullptr, stepMs, true});
    }

    bool connect(TestClient &client, const std::string &password)
    {
        client.connect(serverAddress(), password);
        return pump(ConnectLimitMs,
                    [&] { return client.isConnected() || client.connectionEnd.has_value(); }) &&
               client.isConnected();
    }

    void settle(U32 ms = QuietMs)
    {
        pump(ms, [] { return false; });
    }

    // The ship the game type spawned for the player leaves the game, so a
    // test can place its own.
    static void removeSpawnedShip(ClientInfo *player)
    {
        if (VtObject *ship = player ? player->getShip<VtObject>() : nullptr) ship->deleteObject();
    }

    std::vector<std::string> serverNames() const
    {
        std::vector<std::string> names;
        for (const RefPtr<ClientInfo> &clientInfo : server->getClientInfos())
            names.push_back(clientInfo->getName().getString());
        return names;
    }

    GameConnection *serverConnectionOf(const std::string &name) const
    {
        ClientInfo *clientInfo = server->findClientInfo(StringTableEntry(name.c_str()));
        return clientInfo ? clientInfo->getConnection() : nullptr;
    }

    std::shared_ptr<GameSettings> settings;
    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;
    QuietStdoutLog mQuietLog;

  private:
    std::unique_ptr<NetTest::ManualClock> mClock;
};

} // namespace Vyn
