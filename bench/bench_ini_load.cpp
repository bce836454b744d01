// Loading a main INI file with very many keys, as a careless admin or a
// script might leave it: the INI model alone (read and parse), and the whole
// settings load of a start (read, apply every section, write back). The
// keys stand in one section, or one per section. Each is measured at 10,000
// and at 100,000 keys; the medians and the ratio of the large file to the
// small one are printed (10: linear; 100: quadratic).
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "config/MainIniFile.h"

#include "MedianTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vyn;

namespace
{
constexpr int SmallKeyCount = 10000;
constexpr int LargeKeyCount = 100000;
constexpr int Repetitions = 5;

MedianTable gMedians;

enum Layout
{
    OneSection = 0,
    SectionPerKey = 1,
};

// A folder holding one generated file, removed at the end.
struct IniFolder
{
    IniFolder(int keys, Layout layout)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-ini-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        path = folder + "/vantrel.ini";
        std::ofstream out(path, std::ios::binary);
        out << "[Host]\nServerName=Bench host\n";
        if (layout == OneSection) out << "[Junk]\n";
        for (int i = 0; i < keys; i++)
        {
            if (layout == SectionPerKey) out << "[Junk" << i << "]\n";
            out << "Key" << i << "=value " << i << "\n";
        }
    }
    ~IniFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string path;
};

std::string figureName(bool wholeLoad, Layout layout, int keys)
{
    return std::string(wholeLoad ? "settings load" : "INI read") +
           (layout == OneSection ? ", one section, " : ", a section each, ") + std::to_string(keys) + " keys";
}

void BM_IniLoad(benchmark::State &state)
{
    const bool wholeLoad = state.range(0) != 0;
    const Layout layout = Layout(state.range(1));
    const int keys = int(state.range(2));
    const std::string figure = figureName(wholeLoad, layout, keys);

    for (auto _ : state)
    {
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            // Every run starts from the generated file, not from a rewritten one.
            IniFolder fresh(keys, layout);
            CIniFile ini(fresh.path);
            GameSettings settings(ini);
            const auto start = std::chrono::steady_clock::now();
            if (wholeLoad)
                loadSettingsFromIni(ini, settings);
            else
                ini.readFile();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gMedians.add(figure, seconds * 1000);
            benchmark::DoNotOptimize(ini.getSectionCount());
        }
    }
    state.counters["median_ms"] = gMedians.median(figure);
}

void registerAll()
{
    for (int wholeLoad : {0, 1})
        for (int layout : {OneSection, SectionPerKey})
            for (int keys : {SmallKeyCount, LargeKeyCount})
                benchmark::RegisterBenchmark(figureName(wholeLoad, Layout(layout), keys).c_str(), BM_IniLoad)
                    ->Args({wholeLoad, layout, keys})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians of %d runs; the ratio of 100,000 keys to 10,000 (10: linear, 100: quadratic)\n",
                Repetitions);
    for (int wholeLoad : {0, 1})
        for (int layout : {OneSection, SectionPerKey})
            gMedians.printAgainst(figureName(wholeLoad, Layout(layout), LargeKeyCount),
                                  figureName(wholeLoad, Layout(layout), SmallKeyCount), "ms");
    benchmark::Shutdown();
    return 0;
}
