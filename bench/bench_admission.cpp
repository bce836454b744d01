// Admission of a player by the real dedicated server (the release vantrel
// executable, on 127.0.0.1) while junk datagrams of random sizes from 256
// source ports flood its port at 0, 1,000, 5,000, 10,000 and 20,000 a
// second: on an idle server, and on one where a player is already flying.
// Each figure is the time from a headless test client's connect to its
// admission, several times over; an attempt that fails within the limit
// counts at the limit. Printed: the median of each figure and its ratio to
// the median without a flood, the failed attempts and the server's CPU use.
#include "JunkFlood.h"
#include "MedianTable.h"
#include "TestClient.h"
#include "VantrelProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Vyn;

namespace
{
constexpr int AdmissionsPerFigure = 7;
constexpr U32 AdmissionLimitMs = 15000; // a connect attempt gives up after five tries 2.5 s apart
constexpr U32 FloodWarmUpMs = 500;
constexpr U32 LeaveMs = 200; // for the server to see a player go
constexpr int ServerStartLimitMs = 20000;
const U32 FloodRates[] = {0, 1000, 5000, 10000, 20000}; // datagrams per second

MedianTable gMedians;

// A dedicated server process with one small level, in a folder of its own.
struct ServerProcess
{
    ServerProcess()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-admission-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        std::filesystem::create_directories(folder + "/levels");
        std::filesystem::create_directories(folder + "/app/Vantrel");
        std::ofstream(folder + "/levels/arena.level")
            << "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n";
        const unsigned port = VantrelProcess::freeLoopbackPort();
        address = TNL::Address(("IP:127.0.0.1:" + std::to_string(port)).c_str());
        process = std::make_unique<VantrelProcess>(std::vector<std::string>{"-dedicated", "-leveldir",
                                                                            folder + "/levels", "-hostaddr",
                                                                            address.toString()},
                                                   folder + "/app", folder + "/output.txt");
        ready = VantrelProcess::waitForText(folder + "/app/Vantrel/vantrel_server.log", "Done. [",
                                            ServerStartLimitMs);
    }
    ~ServerProcess()
    {
        process->signal(SIGTERM);
        process->wait();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // User and system time so far, in seconds.
    double cpuSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(process->pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; i++)
            if (i >= 14) ticks += std::stod(field); // utime, stime
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

    std::string folder;
    TNL::Address address;
    std::unique_ptr<VantrelProcess> process;
    bool ready = false;
};

// Seconds from connect to admission; the limit when it fails.
double admitOnce(const TNL::Address &server, TestClient *resident, bool &admitted)
{
    TestClient client("Newcomer");
    std::vector<Game *> games = {&client};
    if (resident) games.push_back(resident);
    const auto start = std::chrono::steady_clock::now();
    client.connect(server);
    pumpGames(games, AdmissionLimitMs,
              [&] { return client.isConnected() || client.connectionEnd.has_value(); });
    admitted = client.isConnected();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    client.disconnect();
    pumpGames(games, LeaveMs, [] { return false; });
    return admitted ? seconds : AdmissionLimitMs / 1000.0;
}

std::string figureName(bool withPlayer, U32 rate)
{
    return std::string(withPlayer ? "one player, " : "idle, ") + std::to_string(rate) + " junk/s";
}

void BM_Admission(benchmark::State &state)
{
    QuietStdoutLog quiet;
    const U32 rate = U32(state.range(0));
    const bool withPlayer = state.range(1) != 0;
    const std::string figure = figureName(withPlayer, rate);
    ServerProcess server;
    if (!server.ready)
    {
        state.SkipWithError("the server did not start");
        return;
    }
    std::unique_ptr<TestClient> resident;
    if (withPlayer)
    {
        resident = std::make_unique<TestClient>("Resident");
        resident->connect(server.address);
        if (!pumpGames({resident.get()}, AdmissionLimitMs, [&] { return resident->isConnected(); }))
        {
            state.SkipWithError("the resident player was not admitted");
            return;
        }
    }

    int failed = 0;
    double cpuShare = 0, junkRate = 0;
    for (auto _ : state)
    {
        std::unique_ptr<JunkFlood> flood;
        if (rate) flood = std::make_unique<JunkFlood>(server.address, rate);
        std::vector<Game *> residentOnly;
        if (resident) residentOnly.push_back(resident.get());
        pumpGames(residentOnly, FloodWarmUpMs, [] { return false; });

        const double cpuBefore = server.cpuSeconds();
        const U64 sentBefore = flood ? flood->getSentCount() : 0;
        const auto start = std::chrono::steady_clock::now();
        for (int attempt = 0; attempt < AdmissionsPerFigure; attempt++)
        {
            bool admitted = false;
            gMedians.add(figure, admitOnce(server.address, resident.get(), admitted) * 1000);
            if (!admitted) failed++;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuShare = (server.cpuSeconds() - cpuBefore) / wall * 100;
        if (flood) junkRate = double(flood->getSentCount() - sentBefore) / wall;
    }
    if (resident && !resident->isConnected()) state.SkipWithError("the resident player lost its connection");
    state.counters["median_ms"] = gMedians.median(figure);
    state.counters["failed"] = failed;
    state.counters["server_cpu_%"] = cpuShare;
    state.counters["junk_sent/s"] = junkRate;
}

void registerAll()
{
    for (int withPlayer : {0, 1})
        for (U32 rate : FloodRates)
            benchmark::RegisterBenchmark(figureName(withPlayer, rate).c_str(), BM_Admission)
                ->Args({rate, withPlayer})
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nAdmission time, median of %d attempts (goal: under 1000 ms), against no flood\n",
                AdmissionsPerFigure);
    for (int withPlayer : {0, 1})
        for (U32 rate : FloodRates)
            gMedians.printAgainst(figureName(withPlayer, rate), figureName(withPlayer, 0), "ms");
    benchmark::Shutdown();
    return 0;
}
