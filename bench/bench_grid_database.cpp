// Area queries of the grid spatial database beside a Boost.Geometry R-tree
// holding the same boxes: 10,000 objects and 100,000 queries of the boxes the
// game asks for most (a turret's 1600 by 800 target box, a scope's 750 by 600
// view), on a level that fits the 16 by 16 bucket grid and on one four times
// wider, whose cells share buckets. Both answer the same queries from the same
// seed; the ratio of their times is printed at the end.
#include "core/DatabaseObject.h"
#include "core/GridDatabase.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Vyn;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace
{

constexpr S32 ObjectCount = 10000;
constexpr S32 QueryCount = 100000;
constexpr U32 Seed = 20240611;
constexpr F32 GridLevelSize = 4096;  // units: 16 cells of 256, one per bucket
constexpr F32 WideLevelSize = 16384; // units: each bucket holds 16 cells
constexpr F32 MinObjectSize = 10;    // units: items and ships ...
constexpr F32 MaxObjectSize = 300;   // ... up to wall segments
constexpr S32 RTreeNodeCapacity = 16;

struct QueryBox
{
    const char *name;
    F32 width, height; // units
};
constexpr QueryBox TurretBox = {"Turret1600x800", 1600, 800};
constexpr QueryBox ScopeBox = {"Scope750x600", 750, 600};

// A shape-less object: the database needs only its extent.
class BenchBox : public DatabaseObject
{
  public:
    explicit BenchBox(const Rect &extent) { setExtent(extent); }
};

using RBox = bg::model::box<bg::model::point<F32, 2, bg::cs::cartesian>>;
using RValue = std::pair<RBox, S32>;
using RTree = bgi::rtree<RValue, bgi::rstar<RTreeNodeCapacity>>;

RBox toRBox(const Rect &r)
{
    return RBox({r.min.x, r.min.y}, {r.max.x, r.max.y});
}

struct Scenario
{
    std::vector<Rect> objects;
    std::vector<Rect> queries;
};

Scenario makeScenario(F32 levelSize, const QueryBox &query)
{
    std::mt19937 rng(Seed);
    std::uniform_real_distribution<F32> position(0, levelSize);
    std::uniform_real_distribution<F32> size(MinObjectSize, MaxObjectSize);
    Scenario s;
    for (S32 i = 0; i < ObjectCount; i++)
    {
        Point corner(position(rng), position(rng));
        s.objects.push_back(Rect(corner, corner + Point(size(rng), size(rng))));
    }
    for (S32 i = 0; i < QueryCount; i++)
    {
        Point centre(position(rng), position(rng));
        Point half(query.width / 2, query.height / 2);
        s.queries.push_back(Rect(centre - half, centre + half));
    }
    return s;
}

bool anyType(U8)
{
    return true;
}

void runGrid(benchmark::State &state, F32 levelSize, QueryBox query)
{
    Scenario s = makeScenario(levelSize, query);
    GridDatabase db;
    for (const Rect &r : s.objects)
        db.addToDatabase(new BenchBox(r));

    Vector<DatabaseObject *> found;
    S64 hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Rect &r : s.queries)
        {
            found.clear();
            db.findObjects(anyType, found, r);
            hits += found.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
    state.counters["hitsPerQuery"] = F64(hits) / QueryCount;
}

void runRTree(benchmark::State &state, F32 levelSize, QueryBox query)
{
    Scenario s = makeScenario(levelSize, query);
    std::vector<RValue> values;
    for (S32 i = 0; i < ObjectCount; i++)
        values.emplace_back(toRBox(s.objects[size_t(i)]), i);
    RTree tree(values.begin(), values.end()); // bulk-loaded: the tree's best case for static boxes

    std::vector<RValue> found;
    S64 hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Rect &r : s.queries)
        {
            found.clear();
            tree.query(bgi::intersects(toRBox(r)), std::back_inserter(found));
            hits += S64(found.size());
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * QueryCount);
    state.counters["hitsPerQuery"] = F64(hits) / QueryCount;
}

// Keeps each run's time per batch so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {} // plain text: the output is usually kept in a log

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void printRatios() const
    {
        std::printf("\nGridDatabase time / R-tree time (below 1: the grid is faster)\n");
        for (const auto &[name, gridTime] : mTimes)
        {
            if (name.rfind("Grid/", 0) != 0) continue;
            auto tree = mTimes.find("RTree/" + name.substr(5));
            if (tree != mTimes.end())
                std::printf("  %-28s %.2f\n", name.substr(5).c_str(), gridTime / tree->second);
        }
    }

  private:
    std::map<std::string, F64> mTimes;
};

void registerAll()
{
    for (QueryBox query : {TurretBox, ScopeBox})
        for (auto [levelName, levelSize] :
             {std::pair{"Level4096", GridLevelSize}, std::pair{"Level16384", WideLevelSize}})
        {
            std::string suffix = std::string(query.name) + "/" + levelName;
            benchmark::RegisterBenchmark(("Grid/" + suffix).c_str(), runGrid, levelSize, query)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("RTree/" + suffix).c_str(), runRTree, levelSize, query)
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
