// Figures measured several times in one benchmark run: each keeps its
// samples, and after the table the median of each and the ratio of two
// medians are printed. Only medians are compared, never means or the spread
// aggregates. Main thread only.
//
// MedianReporter fills a table from the library's runs: every repetition of
// a benchmark adds its real and CPU time per iteration (in the benchmark's
// time unit) and each counter, as the figure "<benchmark> <name>", where
// <benchmark> is the registered name with its arguments and <name> is
// "real_time", "cpu_time" or the counter's name. With
// --benchmark_report_aggregates_only the library's median stands in for the
// repetitions it hides.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Vyn
{

// benchmark::Initialize with the repetitions of the benchmarks taking turns,
// so that a busy moment of the machine does not fall on one of a pair alone.
// The command line's own options come after, so they win.
inline void initializeInterleaved(int argc, char **argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

class MedianTable
{
  public:
    void add(const std::string &figure, double sample) { mSamples[figure].push_back(sample); }

    // 0 for a figure without samples.
    double median(const std::string &figure) const
    {
        const std::vector<double> &all = samples(figure);
        if (all.empty()) return 0;
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    size_t count(const std::string &figure) const { return samples(figure).size(); }

    // In the order they were added; empty for an unknown figure.
    const std::vector<double> &samples(const std::string &figure) const
    {
        static const std::vector<double> none;
        auto found = mSamples.find(figure);
        return found == mSamples.end() ? none : found->second;
    }

    // The ratio of two medians; 0 when the base has none.
    double ratio(const std::string &figure, const std::string &base) const
    {
        const double theirs = median(base);
        return theirs > 0 ? median(figure) / theirs : 0.0;
    }

    // One line: the figure's median in the unit, and its ratio to the base's median.
    void printAgainst(const std::string &figure, const std::string &base, const char *unit) const
    {
        std::printf("  %-36s median %10.3f %s over %zu, %8.2f x the median of %s\n", figure.c_str(),
                    median(figure), unit, count(figure), ratio(figure, base), base.c_str());
    }

    // One line: the label, every sample, then the median; each times scale.
    // Nothing for a figure without samples.
    void printSamples(const std::string &label, const std::string &figure, double scale, const char *unit) const
    {
        const std::vector<double> &all = samples(figure);
        if (all.empty()) return;
        std::printf("  %-44s", label.c_str());
        for (double sample : all)
            std::printf(" %.4g", sample * scale);
        std::printf("  -> median %.4g %s\n", median(figure) * scale, unit);
    }

    // One line: the label and the ratio of the medians. Nothing when either is missing.
    void printRatio(const std::string &label, const std::string &figure, const std::string &base) const
    {
        if (count(figure) && count(base)) std::printf("  %-44s %.3f\n", label.c_str(), ratio(figure, base));
    }

  private:
    std::map<std::string, std::vector<double>> mSamples;
};

class MedianReporter : public benchmark::ConsoleReporter
{
  public:
    // Plain text by default: the output is usually kept in a log.
    explicit MedianReporter(MedianTable &table, OutputOptions options = OO_Tabular)
        : ConsoleReporter(options), mTable(table)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            if (run.error_occurred) continue;
            const std::string name = benchmarkName(run);
            // Interleaved repetitions arrive one call each, their aggregates in a later one.
            if (run.run_type == Run::RT_Iteration)
                mRepeated.insert(name);
            else if (run.aggregate_name != "median" || mRepeated.count(name))
                continue;
            mTable.add(name + " real_time", run.GetAdjustedRealTime());
            mTable.add(name + " cpu_time", run.GetAdjustedCPUTime());
            for (const auto &[counter, value] : run.counters)
                mTable.add(name + " " + counter, value.value);
        }
    }

    // The registered name and arguments, without the suffixes the library
    // appends for iterations, repetitions and timing.
    static std::string benchmarkName(const Run &run)
    {
        const std::string &args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }

  private:
    MedianTable &mTable;
    std::set<std::string> mRepeated; // benchmarks whose repetitions were reported
};

// Runs the benchmarks the command line selects, each repetition's figures
// going into a table, then prints the summary from it and shuts the library
// down. The program's exit code.
inline int runBenchmarks(const std::function<void(const MedianTable &)> &printSummary)
{
    MedianTable table;
    MedianReporter reporter(table);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(table);
    benchmark::Shutdown();
    return 0;
}

} // namespace Vyn
