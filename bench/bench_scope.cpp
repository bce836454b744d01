// The game type's scope query, the per-packet work of choosing what each
// client may see: a server game on a two-team level of 1,000 objects (test
// items, resource items, mines and spy bugs spread over 10,000 by 10,000
// units) with 8, 32 and 64 headless test clients connected over
// 127.0.0.1, each with a ship (every fourth with the Sensor) and its initial
// sync confirmed. Measured: the wall time of one tick's scope queries, one
// per connection, with the commander's map off and on. Each repetition runs
// TicksPerRun ticks after one that made the ghost records, in the server
// thread's CPU time; the medians over the repetitions and the ratio of map
// on to map off are printed.
#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/ship/Ship.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include "MedianTable.h"
#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 ObjectCount = 1000;
constexpr F32 LevelHalfSize = 5000;
constexpr S32 TicksPerRun = 200;
constexpr S32 Repetitions = 7;
constexpr U32 ConnectLimitMs = 30000;
constexpr S32 PlayerCounts[] = {8, 32, 64};

MedianTable gMedians;

// The server is one thread: its CPU time is the cost, and a busy machine
// moves it less than the wall time.
F64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

std::string figureName(S32 players, bool commanderMap)
{
    return std::to_string(players) + " players, map " + (commanderMap ? "on" : "off");
}

// Two teams and 1,000 objects at fixed pseudo-random places.
std::string levelText()
{
    std::ostringstream text;
    text << "LevelFormat 2\nGameType 10 8\nLevelName Field\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
    std::mt19937 rng(7);
    std::uniform_real_distribution<F32> coordinate(-LevelHalfSize, LevelHalfSize);
    for (S32 i = 0; i < ObjectCount; i++)
    {
        const F32 x = coordinate(rng), y = coordinate(rng);
        if (i % 50 == 0)
            text << "SpyBug " << (i / 50) % 2 << " " << x << " " << y << "\n";
        else if (i % 12 == 0)
            text << "Mine " << x << " " << y << "\n";
        else if (i % 5 == 0)
            text << "ResourceItem " << x << " " << y << "\n";
        else
            text << "TestItem " << x << " " << y << "\n";
    }
    return text.str();
}

// A folder with the level, removed at the end.
struct LevelFolder
{
    LevelFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        std::ofstream(path + "/field.level") << levelText();
    }
    ~LevelFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

struct Scenario
{
    LevelFolder levels;
    std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();
    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;

    bool start(S32 players)
    {
        settings->readCmdLineParams({"-leveldir", levels.path, "-maxplayers", "64"});
        settings->onFinishedLoading();
        auto source =
            std::make_shared<FolderLevelSource>(std::vector<std::string>{"field.level"}, levels.path);
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        if (!server->startHosting()) return false;

        for (S32 i = 0; i < players; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Pilot" + std::to_string(i), settings));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
        }
        if (!pump([&] { return allSynced(players); })) return false;
        giveShips();
        return true;
    }

    bool allSynced(S32 players) const
    {
        if (server->getPlayerCount() != players) return false;
        for (const RefPtr<ClientInfo> &player : server->getClientInfos())
            if (!player->getConnection()->isReadyForGhosts()) return false;
        return true;
    }

    void giveShips()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<F32> coordinate(-LevelHalfSize, LevelHalfSize);
        S32 index = 0;
        for (const RefPtr<ClientInfo> &player : server->getClientInfos())
        {
            Ship *ship = new Ship(player, player->getTeamIndex(), Point(coordinate(rng), coordinate(rng)), false);
            if (index++ % 4 == 0) ship->setLoadout(LoadoutTracker("Sensor, Shield, Phaser, Mine, Burst"), true);
            ship->addToGame(server.get(), server->getGameObjDatabase());
            player->getConnection()->setControlObject(ship);
        }
    }

    bool showCommanderMaps()
    {
        for (const std::unique_ptr<TestClient> &client : clients)
            client->getConnection()->c2sRequestCommanderMap();
        return pump(
            [&]
            {
                for (const RefPtr<ClientInfo> &player : server->getClientInfos())
                    if (!player->getConnection()->isCommanderMapActive()) return false;
                return true;
            });
    }

    bool pump(const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, ConnectLimitMs, done);
    }

    void scopeTick()
    {
        GameType *gameType = server->getGameType<GameType>();
        for (const RefPtr<ClientInfo> &player : server->getClientInfos())
            gameType->scopeQuery(player->getConnection());
    }
};

void BM_ScopeQuery(benchmark::State &state)
{
    const S32 players = S32(state.range(0));
    const bool commanderMap = state.range(1) != 0;
    QuietStdoutLog quiet;
    Scenario scenario;
    if (!scenario.start(players) || (commanderMap && !scenario.showCommanderMaps()))
    {
        state.SkipWithError("the clients did not all connect and confirm their sync");
        return;
    }
    scenario.scopeTick(); // the ghost records are made here

    F64 usPerTick = 0;
    for (auto _ : state)
    {
        const F64 start = threadCpuMicros();
        for (S32 tick = 0; tick < TicksPerRun; tick++)
            scenario.scopeTick();
        usPerTick = (threadCpuMicros() - start) / TicksPerRun;
    }
    state.counters["us/tick"] = usPerTick;
    state.counters["us/connection"] = usPerTick / players;
    gMedians.add(figureName(players, commanderMap), usPerTick);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (S32 players : PlayerCounts)
        for (S32 commanderMap : {0, 1})
            benchmark::RegisterBenchmark(("ScopeQuery/" + figureName(players, commanderMap != 0)).c_str(),
                                         BM_ScopeQuery)
                ->Args({players, commanderMap})
                ->Iterations(1)
                ->Repetitions(Repetitions)
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nOne tick's scope queries on a level of %d objects, in us of CPU time (commander's map on "
                "against off; goal: at most 2 x):\n",
                ObjectCount);
    for (S32 players : PlayerCounts)
    {
        gMedians.printAgainst(figureName(players, false), figureName(players, false), "us");
        gMedians.printAgainst(figureName(players, true), figureName(players, false), "us");
    }
    benchmark::Shutdown();
    return 0;
}
