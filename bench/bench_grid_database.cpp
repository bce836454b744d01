// The grid spatial database beside a Boost.Geometry R-tree holding the same
// boxes: 10,000 objects of 10 to 300 units and 100,000 queries of the boxes
// the game asks for most (a turret's 1600 by 800 target box, a scope's 750
// by 600 view), on a level that fits the 16 by 16 bucket grid and on one four
// times wider. The R-tree is built twice: bulk-loaded (its best case for
// static boxes) and by inserting the boxes one by one (as a game would).
//
// Queries run on the boxes as placed, and again after 100 ticks in which
// every box moved (the grid re-files what crossed a cell border, the
// inserted R-tree removes and re-inserts every box, the bulk-loaded one is
// rebuilt). Beside the queries: one tick of moves, adding 10,000 objects, and
// removing and re-adding 1,000 of 10,000 objects (with a read of the object
// list after, so that any deferred work is paid for). Adding runs as well on
// the grid database as it was before its rewrite (OldGridDatabase.h), alone
// and with the removal that ends each object's life in the index. Every
// figure is printed per repetition with its median, and each comparison as a
// ratio of medians; the repetitions run interleaved.
//
// Two figures of the grid alone: the heap allocations per 1,000 operations
// of a mix of moves, removals and additions once it has warmed up (every
// operator new of the process is counted), and the slowest of 10,000 scope
// queries against their median, with moves between the queries so that the
// index's upkeep falls among them.
#include "MedianTable.h"
#include "OldGridDatabase.h"

#include "core/DatabaseObject.h"
#include "core/GridDatabase.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include <sys/resource.h>

using namespace Vyn;

namespace
{
std::atomic<U64> gAllocations{0};

// Out of line, so that the compiler never sees a free() meet a new.
[[gnu::noinline]] void releaseMemory(void *p) noexcept
{
    std::free(p);
}
} // namespace

void *operator new(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void *operator new[](size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    releaseMemory(p);
}
void operator delete[](void *p) noexcept
{
    releaseMemory(p);
}
void operator delete(void *p, size_t) noexcept
{
    releaseMemory(p);
}
void operator delete[](void *p, size_t) noexcept
{
    releaseMemory(p);
}

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace
{

constexpr S32 ObjectCount = 10000;
constexpr S32 QueryCount = 100000;
constexpr U32 Seed = 20240611;
constexpr U32 MoveSeed = 7;
constexpr F32 GridLevelSize = 4096;  // units: 16 cells of 256, one per bucket
constexpr F32 WideLevelSize = 16384; // units: each bucket holds 16 cells
constexpr F32 MinObjectSize = 10;    // units: items and ships ...
constexpr F32 MaxObjectSize = 300;   // ... up to wall segments
constexpr F32 MaxSpeed = 30;         // units per tick, each axis
constexpr S32 MoveTicks = 100;
constexpr S32 ChurnCount = 1000; // objects removed and re-added per round
constexpr S32 RTreeNodeCapacity = 16;

struct QueryBox
{
    const char *name;
    F32 width, height; // units
};
constexpr QueryBox TurretBox = {"Turret1600x800", 1600, 800};
constexpr QueryBox ScopeBox = {"Scope750x600", 750, 600};

struct Level
{
    const char *name;
    F32 size; // units
};
constexpr Level GridLevel = {"Level4096", GridLevelSize};
constexpr Level WideLevel = {"Level16384", WideLevelSize};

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

// The boxes, their velocities and the queries, all from fixed seeds.
struct Scenario
{
    F32 levelSize;
    std::vector<Rect> objects;
    std::vector<Point> velocities; // units per tick
    std::vector<Rect> queries;

    // Moves every box by its velocity, bouncing off the level's sides.
    void tick()
    {
        for (size_t i = 0; i < objects.size(); i++)
        {
            Rect &r = objects[i];
            Point &v = velocities[i];
            if (r.min.x + v.x < 0 || r.max.x + v.x > levelSize) v.x = -v.x;
            if (r.min.y + v.y < 0 || r.max.y + v.y > levelSize) v.y = -v.y;
            r.offset(v);
        }
    }
};

Scenario makeScenario(F32 levelSize, const QueryBox &query)
{
    std::mt19937 rng(Seed);
    std::uniform_real_distribution<F32> position(0, levelSize);
    std::uniform_real_distribution<F32> size(MinObjectSize, MaxObjectSize);
    Scenario s{levelSize, {}, {}, {}};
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
    std::mt19937 moveRng(MoveSeed);
    std::uniform_real_distribution<F32> speed(-MaxSpeed, MaxSpeed);
    for (S32 i = 0; i < ObjectCount; i++)
        s.velocities.push_back(Point(speed(moveRng), speed(moveRng)));
    return s;
}

bool anyType(U8)
{
    return true;
}

// ---- The three structures behind one face ----

class GridWorld
{
  public:
    explicit GridWorld(const Scenario &s)
    {
        for (const Rect &r : s.objects)
        {
            mBoxes.push_back(new BenchBox(r));
            mDatabase.addToDatabase(mBoxes.back());
        }
    }
    void update(const Scenario &s) { updateSome(s, 0, 1); }
    // Objects first, first + step, ...
    void updateSome(const Scenario &s, size_t first, size_t step)
    {
        for (size_t i = first; i < mBoxes.size(); i += step)
            mBoxes[i]->setExtent(s.objects[i]);
    }
    S64 query(const Rect &r)
    {
        mFound.clear();
        mDatabase.findObjects(anyType, mFound, r);
        return mFound.size();
    }

  private:
    GridDatabase mDatabase;
    std::vector<BenchBox *> mBoxes; // owned by the database
    Vector<DatabaseObject *> mFound;
};

class RTreeWorld
{
  public:
    RTreeWorld(const Scenario &s, bool bulk) : mBulk(bulk)
    {
        mBoxes = s.objects;
        if (bulk)
            rebuild();
        else
            for (S32 i = 0; i < S32(mBoxes.size()); i++)
                mTree.insert(RValue(toRBox(mBoxes[size_t(i)]), i));
    }
    // The bulk-loaded tree is built anew; the other removes and re-inserts.
    void update(const Scenario &s)
    {
        if (mBulk)
        {
            mBoxes = s.objects;
            rebuild();
            return;
        }
        for (S32 i = 0; i < S32(mBoxes.size()); i++)
        {
            mTree.remove(RValue(toRBox(mBoxes[size_t(i)]), i));
            mBoxes[size_t(i)] = s.objects[size_t(i)];
            mTree.insert(RValue(toRBox(mBoxes[size_t(i)]), i));
        }
    }
    S64 query(const Rect &r)
    {
        mFound.clear();
        mTree.query(bgi::intersects(toRBox(r)), std::back_inserter(mFound));
        return S64(mFound.size());
    }

  private:
    void rebuild()
    {
        std::vector<RValue> values;
        for (S32 i = 0; i < S32(mBoxes.size()); i++)
            values.emplace_back(toRBox(mBoxes[size_t(i)]), i);
        mTree = RTree(values.begin(), values.end());
    }

    bool mBulk;
    std::vector<Rect> mBoxes;
    RTree mTree;
    std::vector<RValue> mFound;
};

// Seconds per item, from the items an iteration handles.
benchmark::Counter perItem(S64 itemsPerIteration)
{
    return benchmark::Counter(F64(itemsPerIteration), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

// ---- Benchmarks ----

template <class World, class... Args>
void runQueries(benchmark::State &state, Level level, QueryBox box, bool moved, Args... args)
{
    Scenario s = makeScenario(level.size, box);
    World world(s, args...);
    if (moved)
        for (S32 t = 0; t < MoveTicks; t++)
        {
            s.tick();
            world.update(s);
        }

    S64 hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (const Rect &r : s.queries)
            hits += world.query(r);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["s/query"] = perItem(QueryCount);
    state.counters["hitsPerQuery"] = F64(hits) / QueryCount;
}

template <class World, class... Args>
void runMoves(benchmark::State &state, Level level, Args... args)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    World world(s, args...);
    for (auto _ : state)
    {
        s.tick();
        world.update(s);
    }
    state.counters["s/move"] = perItem(ObjectCount);
}

// Adds alone, or an object's whole life in the index (added, then removed
// newest first, both timed).
void runGridAdds(benchmark::State &state, Level level, bool timeRemovals)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    GridDatabase db;
    std::vector<BenchBox *> boxes;
    for (const Rect &r : s.objects)
        boxes.push_back(new BenchBox(r));
    for (auto _ : state)
    {
        for (BenchBox *box : boxes)
            db.addToDatabase(box);
        if (!timeRemovals) state.PauseTiming();
        for (auto i = boxes.rbegin(); i != boxes.rend(); ++i)
            db.removeFromDatabase(*i, false);
        if (!timeRemovals) state.ResumeTiming();
    }
    for (BenchBox *box : boxes)
        db.addToDatabase(box); // the database deletes them
    state.counters[timeRemovals ? "s/life" : "s/add"] = perItem(ObjectCount);
}

// The same into the grid database as it was before its rewrite.
void runOldGridAdds(benchmark::State &state, Level level, bool timeRemovals)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    OldGrid::OldGridDatabase db;
    std::vector<std::unique_ptr<OldGrid::Object>> boxes;
    for (const Rect &r : s.objects)
        boxes.push_back(std::make_unique<OldGrid::Object>(r));
    for (auto _ : state)
    {
        for (const auto &box : boxes)
            db.addToDatabase(box.get());
        if (timeRemovals)
        {
            for (auto i = boxes.rbegin(); i != boxes.rend(); ++i)
                db.removeFromDatabase(i->get());
            continue;
        }
        state.PauseTiming();
        db.removeAll();
        state.ResumeTiming();
    }
    state.counters[timeRemovals ? "s/life" : "s/add"] = perItem(ObjectCount);
}

void runRTreeAdds(benchmark::State &state, Level level)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    for (auto _ : state)
    {
        RTree tree;
        for (S32 i = 0; i < ObjectCount; i++)
            tree.insert(RValue(toRBox(s.objects[size_t(i)]), i));
        benchmark::DoNotOptimize(tree.size());
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
    state.counters["s/add"] = perItem(ObjectCount);
}

// Every tenth object leaves and comes back; the list read after makes any
// deferred tidying part of the figure.
void runGridRemoveReadd(benchmark::State &state, Level level)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    GridDatabase db;
    std::vector<BenchBox *> churned;
    for (S32 i = 0; i < ObjectCount; i++)
    {
        BenchBox *box = new BenchBox(s.objects[size_t(i)]);
        db.addToDatabase(box);
        if (i % (ObjectCount / ChurnCount) == 0) churned.push_back(box);
    }
    for (auto _ : state)
    {
        for (BenchBox *box : churned)
            db.removeFromDatabase(box, false);
        for (BenchBox *box : churned)
            db.addToDatabase(box);
        benchmark::DoNotOptimize(db.getObjectList()->size());
    }
    state.counters["s/pair"] = perItem(ChurnCount);
}

// Rounds of the mix: every object moves by its velocity, and every tenth
// leaves and comes back. Warm-up rounds first, then the counted ones: long
// enough for the cells to meet peaks well past those of the warm-up.
constexpr S32 WarmUpRounds = 200;
constexpr S32 CountedRounds = 5000;

void runGridAllocations(benchmark::State &state, Level level)
{
    Scenario s = makeScenario(level.size, ScopeBox);
    GridDatabase db;
    std::vector<BenchBox *> boxes;
    for (const Rect &r : s.objects)
    {
        boxes.push_back(new BenchBox(r));
        db.addToDatabase(boxes.back());
    }
    // The caller's list: its growth is not the grid's.
    Vector<DatabaseObject *> found(ObjectCount);
    S64 ops = 0;
    auto round = [&](S32 r)
    {
        s.tick();
        for (size_t i = 0; i < boxes.size(); i++)
            boxes[i]->setExtent(s.objects[i]);
        for (size_t i = size_t(r % 10); i < boxes.size(); i += 10)
        {
            db.removeFromDatabase(boxes[i], false);
            db.addToDatabase(boxes[i]);
        }
        found.clear();
        db.findObjects(anyType, found, s.queries[size_t(r)]);
        ops += S64(boxes.size() + 2 * (boxes.size() / 10));
    };
    U64 allocations = 0;
    for (auto _ : state)
    {
        for (S32 r = 0; r < WarmUpRounds; r++)
            round(r);
        ops = 0;
        const U64 before = gAllocations.load();
        for (S32 r = 0; r < CountedRounds; r++)
            round(r);
        allocations = gAllocations.load() - before;
    }
    state.counters["allocs_per_1000_ops"] = 1000.0 * F64(allocations) / F64(ops);
    state.counters["allocations"] = F64(allocations);
    state.counters["operations"] = F64(ops);
}

// Each query timed by the steady clock, read without a system call in tens
// of nanoseconds (the thread's CPU clock costs a call of about a
// microsecond, a fair part of a query); the scheduler's pauses are found by
// the switch count below and those queries left out.
F64 steadyMicros()
{
    return F64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count()) *
           1e-3;
}

// Context switches and page faults of the thread so far: a query the
// scheduler paused is timed with another program's run, so those are left
// out of the spread and counted.
S64 threadSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return S64(usage.ru_nvcsw) + S64(usage.ru_nivcsw) + S64(usage.ru_minflt) + S64(usage.ru_majflt);
}

// Between every QueriesPerTick queries a tenth of the objects move a tick's
// worth, as a game's would between two queries of a tick.
constexpr S32 SpikeQueries = 10000;
constexpr S32 QueriesPerTick = 10;

// The spread is of work, not of the machine: the same run of queries, from
// the same start, is made SpreadReplays times, and each query counts with
// its fastest time. A query slowed by its own work (a relayout step, a cell
// growing) is slow in every replay; one slowed by an interrupt or another
// program's use of the core, in one.
constexpr S32 SpreadReplays = 3;

void runGridQuerySpread(benchmark::State &state, Level level)
{
    constexpr F64 Paused = std::numeric_limits<F64>::infinity();
    std::vector<F64> fastest(SpikeQueries);
    F64 ratio = 0, median = 0, slowest = 0, slowestOnce = 0;
    for (auto _ : state)
    {
        std::fill(fastest.begin(), fastest.end(), Paused);
        for (S32 replay = 0; replay < SpreadReplays; replay++)
        {
            Scenario s = makeScenario(level.size, ScopeBox);
            GridWorld world(s);
            F64 slowestHere = 0;
            for (S32 q = 0; q < SpikeQueries; q++)
            {
                if (q % QueriesPerTick == 0)
                {
                    s.tick();
                    world.updateSome(s, size_t(q / QueriesPerTick) % 10, 10);
                }
                const S64 switchesBefore = threadSwitches();
                const F64 start = steadyMicros();
                benchmark::DoNotOptimize(world.query(s.queries[size_t(q)]));
                const F64 time = steadyMicros() - start;
                if (threadSwitches() != switchesBefore) continue;
                fastest[size_t(q)] = std::min(fastest[size_t(q)], time);
                slowestHere = std::max(slowestHere, time);
            }
            if (replay == 0) slowestOnce = slowestHere;
        }
        std::vector<F64> sorted;
        for (F64 time : fastest)
            if (time != Paused) sorted.push_back(time);
        std::sort(sorted.begin(), sorted.end());
        median = sorted[sorted.size() / 2];
        slowest = sorted.back();
        ratio = slowest / median;
    }
    state.counters["slowest_over_median"] = ratio;
    state.counters["median_us"] = median;
    state.counters["slowest_us"] = slowest;
    state.counters["slowest_once_us"] = slowestOnce;
}

// ---- Registration and the summary ----

std::string queryName(const QueryBox &box, const Level &level, bool moved, const char *impl)
{
    return std::string("Query/") + box.name + "/" + level.name + (moved ? "/Moved/" : "/Static/") + impl;
}

void registerAll()
{
    for (bool moved : {false, true})
        for (QueryBox box : {TurretBox, ScopeBox})
            for (Level level : {GridLevel, WideLevel})
            {
                benchmark::RegisterBenchmark(queryName(box, level, moved, "Grid").c_str(),
                                             runQueries<GridWorld>, level, box, moved)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(queryName(box, level, moved, "RTreeBulk").c_str(),
                                             runQueries<RTreeWorld, bool>, level, box, moved, true)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(queryName(box, level, moved, "RTreeInserted").c_str(),
                                             runQueries<RTreeWorld, bool>, level, box, moved, false)
                    ->Unit(benchmark::kMillisecond);
            }
    for (Level level : {GridLevel, WideLevel})
    {
        std::string suffix = std::string("/") + level.name;
        benchmark::RegisterBenchmark(("Move" + suffix + "/Grid").c_str(), runMoves<GridWorld>, level)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Move" + suffix + "/RTreeInserted").c_str(), runMoves<RTreeWorld, bool>,
                                     level, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Add" + suffix + "/Grid").c_str(), runGridAdds, level, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Add" + suffix + "/OldGrid").c_str(), runOldGridAdds, level, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AddRemove" + suffix + "/Grid").c_str(), runGridAdds, level, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("AddRemove" + suffix + "/OldGrid").c_str(), runOldGridAdds, level, true)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Add" + suffix + "/RTreeInserted").c_str(), runRTreeAdds, level)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("RemoveReadd/Level4096/Grid", runGridRemoveReadd, GridLevel)
        ->Unit(benchmark::kMicrosecond);
    for (Level level : {GridLevel, WideLevel})
    {
        benchmark::RegisterBenchmark((std::string("Allocations/") + level.name + "/Grid").c_str(),
                                     runGridAllocations, level)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("QuerySpread/") + level.name + "/Grid").c_str(),
                                     runGridQuerySpread, level)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

void printSummary(const MedianTable &report)
{
    constexpr F64 Micro = 1e6, Nano = 1e9;
    std::printf("\nPer repetition, then the median\n");
    for (bool moved : {false, true})
        for (QueryBox box : {TurretBox, ScopeBox})
            for (Level level : {GridLevel, WideLevel})
                for (const char *impl : {"Grid", "RTreeBulk", "RTreeInserted"})
                {
                    std::string name = queryName(box, level, moved, impl);
                    report.printSamples(name.substr(6), name + " s/query", Micro, "us/query");
                }
    for (const char *figure : {"Move", "Add"})
        for (Level level : {GridLevel, WideLevel})
            for (const char *impl : {"Grid", "OldGrid", "RTreeInserted"})
            {
                if (figure[0] == 'M' && impl[0] == 'O') continue; // the old grid runs adds only
                std::string name = std::string(figure) + "/" + level.name + "/" + impl;
                report.printSamples(name, name + " s/" + (figure[0] == 'M' ? "move" : "add"), Nano, "ns");
            }
    for (Level level : {GridLevel, WideLevel})
        for (const char *impl : {"Grid", "OldGrid"})
        {
            std::string name = std::string("AddRemove/") + level.name + "/" + impl;
            report.printSamples(name, name + " s/life", Nano, "ns/life");
        }
    report.printSamples("RemoveReadd/Level4096/Grid", "RemoveReadd/Level4096/Grid s/pair", Nano, "ns/pair");

    std::printf("\nThe grid's heap allocations per 1,000 moves, removals and additions after warm-up (goal 0), "
                "and its slowest of %d queries over their median (goal at most 10)\n",
                SpikeQueries);
    for (Level level : {GridLevel, WideLevel})
    {
        const std::string allocations = std::string("Allocations/") + level.name + "/Grid ";
        std::printf("  %-11s %.3f allocations per 1,000 operations (%.0f in %.0f operations of %d rounds)\n",
                    level.name, report.median(allocations + "allocs_per_1000_ops"),
                    report.median(allocations + "allocations"), report.median(allocations + "operations"),
                    CountedRounds);
        const std::string spread = std::string("QuerySpread/") + level.name + "/Grid ";
        std::printf("  %-11s slowest / median query %.1f (%.2f us / %.2f us, each query's fastest of %d replays; "
                    "slowest of one run %.2f us)\n",
                    level.name, report.median(spread + "slowest_over_median"), report.median(spread + "slowest_us"),
                    report.median(spread + "median_us"), SpreadReplays, report.median(spread + "slowest_once_us"));
    }

    std::printf("\nGrid time / R-tree time, ratio of medians (below 1: the grid is faster)\n");
    for (bool moved : {false, true})
        for (QueryBox box : {TurretBox, ScopeBox})
            for (Level level : {GridLevel, WideLevel})
                for (const char *tree : {"RTreeBulk", "RTreeInserted"})
                {
                    std::string grid = queryName(box, level, moved, "Grid");
                    report.printRatio(grid.substr(6, grid.size() - 11) + " vs " + tree, grid + " s/query",
                                      queryName(box, level, moved, tree) + " s/query");
                }
    for (const char *figure : {"Move", "Add"})
        for (Level level : {GridLevel, WideLevel})
        {
            std::string base = std::string(figure) + "/" + level.name;
            const std::string perItem = std::string(" s/") + (figure[0] == 'M' ? "move" : "add");
            report.printRatio(base + " vs RTreeInserted", base + "/Grid" + perItem, base + "/RTreeInserted" + perItem);
        }

    std::printf("\nNew grid time / old grid time (before the rewrite), ratio of medians (goal at most 1)\n");
    for (Level level : {GridLevel, WideLevel})
    {
        const std::string base = std::string("Add/") + level.name;
        report.printRatio(base + " vs OldGrid", base + "/Grid s/add", base + "/OldGrid s/add");
    }
    for (Level level : {GridLevel, WideLevel})
    {
        const std::string base = std::string("AddRemove/") + level.name;
        report.printRatio(base + " vs OldGrid", base + "/Grid s/life", base + "/OldGrid s/life");
    }
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    registerAll();
    return runBenchmarks(printSummary);
}
