// A console reporter that keeps every repetition's figures of every
// benchmark (real and CPU time per iteration, in the benchmark's time unit,
// and each counter by name), so that a program can print, once all runs are
// done, each repetition's value, the median over the repetitions and ratios
// of those medians. The table above still shows each repetition and the
// library's own aggregates; only medians are compared, never means or the
// spread aggregates. With --benchmark_report_aggregates_only the library's
// median aggregate stands in for the repetitions it hides.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchReport
{

// Median of the values (the mean of the middle two for an even count); NaN when empty.
inline double median(std::vector<double> values)
{
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

class MedianReporter : public benchmark::ConsoleReporter
{
  public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the output is usually kept in a log

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
        {
            if (run.error_occurred) continue;
            bool medianAggregate = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !medianAggregate) continue;
            std::map<std::string, std::vector<double>> &figures =
                (medianAggregate ? mAggregateMedians : mRepetitions)[baseName(run)];
            figures["real_time"].push_back(run.GetAdjustedRealTime());
            figures["cpu_time"].push_back(run.GetAdjustedCPUTime());
            for (const auto &[name, counter] : run.counters)
                figures[name].push_back(counter.value);
        }
    }

    // One value per repetition, in run order; empty when there is none.
    std::vector<double> values(const std::string &benchmark, const std::string &figure) const
    {
        for (const auto *source : {&mRepetitions, &mAggregateMedians})
        {
            auto run = source->find(benchmark);
            if (run == source->end()) continue;
            auto found = run->second.find(figure);
            if (found != run->second.end()) return found->second;
        }
        return {};
    }

    double median(const std::string &benchmark, const std::string &figure) const
    {
        return BenchReport::median(values(benchmark, figure));
    }

    // "label: v1 v2 v3 -> median m unit", each value times scale.
    void printFigure(const std::string &label, const std::string &benchmark, const std::string &figure,
                     double scale, const char *unit) const
    {
        std::vector<double> all = values(benchmark, figure);
        if (all.empty()) return;
        std::printf("  %-44s", label.c_str());
        for (double v : all)
            std::printf(" %.4g", v * scale);
        std::printf("  -> median %.4g %s\n", BenchReport::median(all) * scale, unit);
    }

    // Ratio of the medians of one figure of two benchmarks; NaN when either is missing.
    double ratio(const std::string &numerator, const std::string &denominator, const std::string &figure) const
    {
        return median(numerator, figure) / median(denominator, figure);
    }

    void printRatio(const std::string &label, const std::string &numerator, const std::string &denominator,
                    const std::string &figure) const
    {
        double r = ratio(numerator, denominator, figure);
        if (!std::isnan(r)) std::printf("  %-44s %.3f\n", label.c_str(), r);
    }

  private:
    // The benchmark's own name and arguments, without the iteration,
    // repetition or timing suffixes the library appends.
    static std::string baseName(const Run &run)
    {
        const std::string &args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> mRepetitions;
    std::map<std::string, std::map<std::string, std::vector<double>>> mAggregateMedians;
};

} // namespace BenchReport
