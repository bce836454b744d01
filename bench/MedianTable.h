// Figures measured several times in one benchmark run: each keeps its
// samples, and after the table the median of each and the ratio of two
// medians are printed. Main thread only.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Vyn
{

class MedianTable
{
  public:
    void add(const std::string &figure, double sample) { mSamples[figure].push_back(sample); }

    // 0 for a figure without samples.
    double median(const std::string &figure) const
    {
        auto found = mSamples.find(figure);
        if (found == mSamples.end() || found->second.empty()) return 0;
        std::vector<double> sorted = found->second;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

    size_t count(const std::string &figure) const
    {
        auto found = mSamples.find(figure);
        return found == mSamples.end() ? 0 : found->second.size();
    }

    // One line: the figure's median in the unit, and its ratio to the base's median.
    void printAgainst(const std::string &figure, const std::string &base, const char *unit) const
    {
        const double ours = median(figure), theirs = median(base);
        std::printf("  %-36s median %10.3f %s over %zu, %8.2f x the median of %s\n", figure.c_str(), ours,
                    unit, count(figure), theirs > 0 ? ours / theirs : 0.0, base.c_str());
    }

  private:
    std::map<std::string, std::vector<double>> mSamples;
};

} // namespace Vyn
