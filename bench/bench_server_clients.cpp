// A server game with 32 headless test clients connected over 127.0.0.1, all
// in this process on one thread, each flying a control object with a move
// every 10-ms tick. Measured: the server's own CPU time per tick (its idle
// step: reading the moves, applying them, writing control state, events and
// ghosts; the clients' time is left out) and each client's traffic in UDP
// payload bytes per second, down from the server and up to it.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tnl/tnlPlatform.h"

#include "TestClient.h"
#include "TestControlObject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 ClientCount = 32;
constexpr U32 TickMs = 10;
constexpr U32 ConnectLimitMs = 20000;
constexpr U32 WarmUpMs = 1000;
constexpr U32 MeasureMs = 5000;

F64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

// A folder with one small level, removed at the end.
struct LevelFolder
{
    LevelFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        std::ofstream(path + "/arena.level")
            << "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n";
    }
    ~LevelFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

Move circlingMove(U32 index)
{
    const F32 angle = F32(index) * 0.05f;
    return Move(std::cos(angle), std::sin(angle), angle);
}

struct Scenario
{
    LevelFolder levels;
    std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();
    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;

    bool start()
    {
        settings->readCmdLineParams({"-leveldir", levels.path, "-maxplayers", "64"});
        settings->onFinishedLoading();
        auto source =
            std::make_shared<FolderLevelSource>(std::vector<std::string>{"arena.level"}, levels.path);
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        if (!server->startHosting()) return false;

        for (S32 i = 0; i < ClientCount; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Pilot" + std::to_string(i), settings));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
        }
        if (!pump(ConnectLimitMs, [&] { return server->getPlayerCount() == ClientCount; })) return false;

        for (const RefPtr<ClientInfo> &clientInfo : server->getClientInfos())
        {
            TestControlObject *object = new TestControlObject(Point(0, 0));
            object->addToGame(server.get(), server->getGameObjDatabase());
            clientInfo->getConnection()->setScopeObject(object);
            clientInfo->getConnection()->setControlObject(object);
        }
        for (const std::unique_ptr<TestClient> &client : clients)
            client->moveScript = circlingMove;
        return pump(ConnectLimitMs,
                    [&]
                    {
                        for (const std::unique_ptr<TestClient> &client : clients)
                            if (!client->getConnection()->getControlObject()) return false;
                        return true;
                    });
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    // One tick every TickMs of wall time; returns the server's CPU time.
    F64 runTicks(U32 spanMs, U32 &ticks)
    {
        F64 serverCpu = 0;
        auto next = std::chrono::steady_clock::now();
        const auto end = next + std::chrono::milliseconds(spanMs);
        while (next < end)
        {
            const F64 before = threadCpuMicros();
            server->idle(TickMs);
            serverCpu += threadCpuMicros() - before;
            for (const std::unique_ptr<TestClient> &client : clients)
                client->idle(TickMs);
            ticks++;
            next += std::chrono::milliseconds(TickMs);
            std::this_thread::sleep_until(next);
        }
        return serverCpu;
    }
};

void BM_ServerWith32Clients(benchmark::State &state)
{
    QuietStdoutLog quiet;
    Scenario scenario;
    if (!scenario.start())
    {
        state.SkipWithError("the clients did not all connect and take control");
        return;
    }
    U32 ticks = 0;
    scenario.runTicks(WarmUpMs, ticks);

    U64 downBefore = 0, upBefore = 0;
    for (const std::unique_ptr<TestClient> &client : scenario.clients)
    {
        downBefore += client->getConnection()->getBytesReceived();
        upBefore += client->getConnection()->getBytesSent();
    }

    F64 serverCpu = 0;
    ticks = 0;
    for (auto _ : state)
        serverCpu = scenario.runTicks(MeasureMs, ticks);

    U64 down = 0, up = 0, moves = 0;
    for (const std::unique_ptr<TestClient> &client : scenario.clients)
    {
        down += client->getConnection()->getBytesReceived();
        up += client->getConnection()->getBytesSent();
        moves += client->moveCount;
    }
    const F64 seconds = F64(MeasureMs) / 1000.0;
    const F64 cpuPerTick = serverCpu / F64(ticks);
    const F64 downPerClient = F64(down - downBefore) / seconds / ClientCount;
    const F64 upPerClient = F64(up - upBefore) / seconds / ClientCount;
    state.counters["server_cpu_us/tick"] = cpuPerTick;
    state.counters["down_bytes/s/client"] = downPerClient;
    state.counters["up_bytes/s/client"] = upPerClient;
    state.counters["players"] = scenario.server->getPlayerCount();
    std::printf(
        "server CPU %.1f us per tick (%u ticks of %u ms); per client %.0f bytes/s down, %.0f bytes/s up; "
        "%llu moves made\n",
        cpuPerTick, ticks, TickMs, downPerClient, upPerClient, static_cast<unsigned long long>(moves));
}
BENCHMARK(BM_ServerWith32Clients)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
