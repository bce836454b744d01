// A server game with 8, 16, 32 and 64 headless test clients connected over
// 127.0.0.1, all in this process on one thread, on a small walled arena
// where the ships see most of each other. Each client flies the ship the
// game type spawns for it, thrusting in a new direction every little while,
// turning its aim and firing all the time, so the ships cross each other's
// views, ghosts come and go, shots fly and ships die and respawn.
//
// Every game is stepped as a real one is: about every TickMs, with the real
// time since its own previous step, so each client makes one move per frame
// of real length and the server's move credit grows with the same clock.
//
// Measured in each repetition, after a warm-up: the server's own CPU time
// (its idle step; the clients' time is left out) per tick and per second of
// game time, each client's traffic in UDP payload bytes per second down
// from the server and up to it, the ghosts and the ships each client holds,
// the events, moves and move time per client per second and the
// control-state corrections. Printed: the medians of each over the repetitions, and the
// growth of each from 8 clients.
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "game/GameConnection.h"
#include "game/LogConsumers.h"
#include "game/ship/Ship.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include "MedianTable.h"
#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 ClientCounts[] = {8, 16, 32, 64};
constexpr S32 Repetitions = 5;
constexpr U32 TickMs = 10;
constexpr U32 ConnectLimitMs = 30000;
constexpr U32 WarmUpMs = 2000;
constexpr U32 MeasureMs = 4000;
constexpr U32 SampleEveryTicks = 25;
constexpr F32 ArenaHalfWidth = 1000;
constexpr F32 ArenaHalfHeight = 800;
// A new heading every this many moves.
constexpr U32 MovesPerHeading = 90;

F64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

U32 steadyMs()
{
    using namespace std::chrono;
    return U32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A walled box a little wider than one ship's view, with spawn points spread
// over it and no game end in sight.
std::string levelText()
{
    std::ostringstream text;
    text << "LevelFormat 2\nGameType 30 100000\nLevelName Scramble\nTeam Blue 0 0 1\nMaxPlayers 64\n";
    text << "BarrierMaker 50 " << -ArenaHalfWidth << " " << -ArenaHalfHeight << " " << ArenaHalfWidth << " "
         << -ArenaHalfHeight << " " << ArenaHalfWidth << " " << ArenaHalfHeight << " " << -ArenaHalfWidth
         << " " << ArenaHalfHeight << " " << -ArenaHalfWidth << " " << -ArenaHalfHeight << "\n";
    for (S32 row = -1; row <= 1; row++)
        for (S32 column = -2; column <= 2; column++)
            text << "Spawn 0 " << column * 350 << " " << row * 500 << "\n";
    return text.str();
}

// A folder of this run, removed at the end.
struct TempFolder
{
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The log files and sink masks a started program has (the INI's defaults):
// before that every sink takes every type, and the server would format each
// ghost's and packet's diagnostic line for nobody.
struct ProgramLogs
{
    ProgramLogs()
    {
        initLogFiles(folder.path);
        applyLogMasks(IniSettings());
    }
    ~ProgramLogs()
    {
        gMainLog.close();
        gServerLog.close();
    }
    TempFolder folder;
};

// Full thrust on a heading that changes every MovesPerHeading moves (a
// different sequence for each pilot), the aim sweeping, the gun firing.
std::function<Move(U32)> pilotScript(U32 pilot)
{
    return [pilot](U32 index)
    {
        U32 hash = (pilot * 2654435761u) ^ ((index / MovesPerHeading) * 40503u + 0x9E3779B9u);
        hash ^= hash >> 15;
        hash *= 2246822519u;
        hash ^= hash >> 13;
        const F32 heading = F32(hash % 3600) * (TurnsToRadians / 3600.0f);
        Move move(std::cos(heading), std::sin(heading), heading + 1.5f * std::sin(F32(index) * 0.03f));
        move.fire = true;
        return move;
    };
}

struct Totals
{
    U64 down = 0;
    U64 up = 0;
    U64 moves = 0;
    U64 moveMs = 0;
    U64 corrections = 0;
};

struct Scenario
{
    TempFolder levels;
    std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>();
    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;

    // Each game's last step, on the steady clock.
    U32 serverLastMs = 0;
    std::vector<U32> clientLastMs;

    // Over the current span: the server's CPU and game time, its ticks, the
    // events the clients received, and per-client samples of what they hold.
    F64 serverCpuMicros = 0;
    U64 serverGameMs = 0;
    U32 ticks = 0;
    U64 events = 0;
    U64 ghostSamples = 0;
    U64 shipSamples = 0;
    U32 samples = 0;

    bool start(S32 clientCount)
    {
        std::ofstream(levels.path + "/scramble.level") << levelText();
        settings->readCmdLineParams({"-leveldir", levels.path, "-maxplayers", "64"});
        settings->onFinishedLoading();
        auto source =
            std::make_shared<FolderLevelSource>(std::vector<std::string>{"scramble.level"}, levels.path);
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        if (!server->startHosting()) return false;

        for (S32 i = 0; i < clientCount; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Pilot" + std::to_string(i), settings));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
        }
        if (!pump([&] { return server->getPlayerCount() == clientCount; })) return false;
        // The game type spawns each a ship; every client then flies its own.
        if (!pump(
                [&]
                {
                    for (const std::unique_ptr<TestClient> &client : clients)
                        if (!dynamic_cast<Ship *>(client->getConnection()->getControlObject())) return false;
                    return true;
                }))
            return false;
        for (size_t i = 0; i < clients.size(); i++)
            clients[i]->moveScript = pilotScript(U32(i));
        return true;
    }

    bool pump(const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, ConnectLimitMs, done);
    }

    // Runs every game for spanMs of wall time, in rounds about TickMs apart;
    // each game steps by the real time since its own previous step.
    void run(U32 spanMs)
    {
        serverCpuMicros = 0;
        serverGameMs = 0;
        ticks = 0;
        events = 0;
        ghostSamples = shipSamples = 0;
        samples = 0;

        serverLastMs = steadyMs();
        clientLastMs.assign(clients.size(), serverLastMs);
        auto next = std::chrono::steady_clock::now();
        const auto end = next + std::chrono::milliseconds(spanMs);
        while (next < end)
        {
            U32 now = steadyMs();
            const F64 before = threadCpuMicros();
            server->idle(now - serverLastMs);
            serverCpuMicros += threadCpuMicros() - before;
            serverGameMs += now - serverLastMs;
            serverLastMs = now;
            for (size_t i = 0; i < clients.size(); i++)
            {
                now = steadyMs();
                clients[i]->idle(now - clientLastMs[i]);
                clientLastMs[i] = now;
                // The lines only count here; keeping them all would grow without end.
                events += clients[i]->lines.size();
                clients[i]->lines.clear();
                clients[i]->gameTypeEvents.clear();
                clients[i]->effects.clear();
            }
            if (++ticks % SampleEveryTicks == 0) sampleViews();
            next += std::chrono::milliseconds(TickMs);
            if (next < std::chrono::steady_clock::now()) next = std::chrono::steady_clock::now();
            std::this_thread::sleep_until(next);
        }
    }

    // The ghosts and the other ships each client holds now.
    void sampleViews()
    {
        for (const std::unique_ptr<TestClient> &client : clients)
        {
            const VtObject *own = client->getConnection()->getControlObject();
            for (DatabaseObject *object : *client->getGameObjDatabase()->getObjectList())
            {
                VtObject *vtObject = static_cast<VtObject *>(object); // a game holds only game objects
                if (!vtObject->isGhost()) continue;
                ghostSamples++;
                if (vtObject != own && dynamic_cast<Ship *>(vtObject)) shipSamples++;
            }
        }
        samples++;
    }

    Totals totals() const
    {
        Totals sum;
        for (const std::unique_ptr<TestClient> &client : clients)
        {
            sum.down += client->getConnection()->getBytesReceived();
            sum.up += client->getConnection()->getBytesSent();
            sum.moves += client->moveCount;
            sum.moveMs += client->moveTimeMs;
            sum.corrections += client->getConnection()->getControlStateReads();
        }
        return sum;
    }
};

MedianTable gMedians;

std::string figureName(S32 clientCount, const char *figure)
{
    return std::to_string(clientCount) + " clients " + figure;
}

void BM_ServerClients(benchmark::State &state, S32 clientCount)
{
    QuietStdoutLog quiet;
    Scenario scenario;
    if (!scenario.start(clientCount))
    {
        state.SkipWithError("the clients did not all connect and get their ships");
        return;
    }
    scenario.run(WarmUpMs);

    const Totals before = scenario.totals();
    for (auto _ : state)
        scenario.run(MeasureMs);
    const Totals after = scenario.totals();

    const F64 seconds = F64(MeasureMs) / 1000.0;
    const F64 perClientSecond = 1.0 / seconds / clientCount;
    const F64 viewSamples = F64(std::max<U32>(scenario.samples, 1)) * clientCount;
    const std::pair<const char *, F64> figures[] = {
        {"server us/tick", scenario.serverCpuMicros / F64(scenario.ticks)},
        {"server ms/s", scenario.serverCpuMicros / F64(scenario.serverGameMs)},
        {"tick ms", F64(scenario.serverGameMs) / F64(scenario.ticks)},
        {"down B/s/client", F64(after.down - before.down) * perClientSecond},
        {"up B/s/client", F64(after.up - before.up) * perClientSecond},
        {"ghosts/client", F64(scenario.ghostSamples) / viewSamples},
        {"ships seen/client", F64(scenario.shipSamples) / viewSamples},
        {"events/s/client", F64(scenario.events) * perClientSecond},
        {"moves/s/client", F64(after.moves - before.moves) * perClientSecond},
        {"move ms/s/client", F64(after.moveMs - before.moveMs) * perClientSecond},
        {"corrections/s/client", F64(after.corrections - before.corrections) * perClientSecond},
    };
    for (const auto &[name, value] : figures)
    {
        state.counters[name] = value;
        gMedians.add(figureName(clientCount, name), value);
    }
}

} // namespace

int main(int argc, char **argv)
{
    ProgramLogs logs;
    initializeInterleaved(argc, argv);
    for (S32 clientCount : ClientCounts)
        benchmark::RegisterBenchmark(("ServerClients/" + std::to_string(clientCount)).c_str(),
                                     BM_ServerClients, clientCount)
            ->Iterations(1)
            ->Repetitions(Repetitions)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    const char *figures[] = {"server us/tick",    "server ms/s",         "tick ms",
                             "down B/s/client",   "up B/s/client",       "ghosts/client",
                             "ships seen/client", "events/s/client",     "moves/s/client",
                             "move ms/s/client",  "corrections/s/client"};
    std::printf("\nMedians over the repetitions (%u ms measured each, ticks about %u ms apart); "
                "growth against 8 clients:\n",
                MeasureMs, TickMs);
    for (const char *figure : figures)
        for (S32 clientCount : ClientCounts)
            if (gMedians.count(figureName(clientCount, figure)))
                gMedians.printAgainst(figureName(clientCount, figure), figureName(ClientCounts[0], figure),
                                      "");
    benchmark::Shutdown();
    return 0;
}
