// Time from starting the real dedicated server (the release vantrel
// executable, on 127.0.0.1) to the admission of its first player, with a
// level folder of 2,000 small levels and, for the ratio, of one. A headless
// test client pings every few milliseconds from the start and connects as
// soon as an answer comes. Printed: the median of each figure and the ratio
// of the two medians.
#include "tnl/tnlPlatform.h"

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
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
constexpr int ManyLevels = 2000;
constexpr int Repetitions = 3;
constexpr U32 PingPeriodMs = 5;
constexpr U32 StartLimitMs = 300000;
constexpr U32 AdmissionLimitMs = 15000;

MedianTable gMedians;

std::string figureName(int levels)
{
    return std::to_string(levels) + (levels == 1 ? " level" : " levels");
}

// A folder of small levels and a user data folder, removed at the end.
struct LevelFolder
{
    explicit LevelFolder(int levels)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-levels-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        std::filesystem::create_directories(folder + "/levels");
        std::filesystem::create_directories(folder + "/app/Vantrel");
        for (int i = 0; i < levels; i++)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "/levels/level%04d.level", i);
            std::ofstream(folder + name) << "LevelFormat 2\nGameType 10 8\nLevelName Level " << i
                                         << "\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
        }
    }
    ~LevelFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

// Seconds from the start of the process to the first admission; 0 when it fails.
double startAndAdmit(const LevelFolder &levels)
{
    const unsigned port = VantrelProcess::freeLoopbackPort();
    const TNL::Address address(("IP:127.0.0.1:" + std::to_string(port)).c_str());
    TestClient client("First");
    const auto start = std::chrono::steady_clock::now();
    VantrelProcess server(
        {"-dedicated", "-leveldir", levels.folder + "/levels", "-hostaddr", address.toString()},
        levels.folder + "/app", levels.folder + "/output.txt");
    U32 lastPing = 0;
    const bool answered = pumpGames({&client}, StartLimitMs,
                                    [&]
                                    {
                                        if (client.pingReply) return true;
                                        if (TNL::getRealMilliseconds() - lastPing >= PingPeriodMs)
                                        {
                                            client.ping(address);
                                            lastPing = TNL::getRealMilliseconds();
                                        }
                                        return false;
                                    });
    bool admitted = false;
    if (answered)
    {
        client.connect(address);
        admitted = pumpGames({&client}, AdmissionLimitMs, [&] { return client.isConnected(); });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.signal(SIGTERM);
    server.wait();
    return admitted ? seconds : 0;
}

void BM_StartToFirstAdmission(benchmark::State &state)
{
    QuietStdoutLog quiet;
    const int levels = int(state.range(0));
    LevelFolder folder(levels);
    for (auto _ : state)
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            const double seconds = startAndAdmit(folder);
            if (seconds == 0)
            {
                state.SkipWithError("no player was admitted");
                return;
            }
            gMedians.add(figureName(levels), seconds * 1000);
        }
    state.counters["median_ms"] = gMedians.median(figureName(levels));
}

} // namespace

BENCHMARK(BM_StartToFirstAdmission)->Arg(1)->Arg(ManyLevels)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nStart to first admission, median of %d starts (goal with %d levels: under 5000 ms)\n",
                Repetitions, ManyLevels);
    gMedians.printAgainst(figureName(ManyLevels), figureName(1), "ms");
    benchmark::Shutdown();
    return 0;
}
