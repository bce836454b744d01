// Navigation zones. Building them on generated levels of 100, 1,000 and
// 5,000 obstacles, timed by step: clearing the old zones, the union of the
// grown obstacles, the triangulation of the free space, the merge into the
// mesh, making the zones and linking them. Then the zone path search on grid
// meshes of 1,000, 5,000 and 10,000 zones (maze corridors with extra
// openings, cost-0 links across shared edges, as the builder links them)
// beside Boost.Graph's A* on the same graph, costs and heuristic; and the
// length of its paths beside the shortest ones, found by Dijkstra over the
// centre-to-border distances. Medians over the repetitions, then ratios.
#include "MedianTable.h"
#include "scripting/navigation/ZonePathSearch.h"
#include "tests/scripting/navigation/ZoneLevels.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::ZoneLevels;

namespace
{

// Run inside a single benchmark iteration and timed by hand, because the build is split into steps
// that the framework's own timer would lump together.
constexpr int Repetitions = 5;
constexpr U32 LevelSeed = 20240917;
constexpr S32 ObstacleCounts[] = {100, 1000, 5000};
// In the order of the ms array in BM_BuildZones, which is indexed by position. A new step needs
// its place in both.
const char *const BuildSteps[] = {"clear", "union", "triangulation", "mesh merge", "zones", "linking", "total"};

constexpr U32 MeshSeed = 424242;
constexpr F32 GridCellSize = 100;      // level units
constexpr F64 ExtraOpeningChance = 0.3; // of the walls the maze keeps
constexpr S32 SearchesPerRepetition = 500;
struct GridSize
{
    S32 columns, rows;
};
// 1,000, 5,000 and 10,000 zones. Zone ids are U16, so a grid can't go beyond 65,536 zones.
constexpr GridSize GridSizes[] = {{40, 25}, {100, 50}, {100, 100}};

// Filled by the benchmarks and read by main once they have all run. Samples are found by their
// figure's text, which buildFigure and searchFigure make the same way for both sides.
MedianTable gMedians;

// What each generated level gave, for the summary.
struct BuildShape
{
    S32 triangles = 0, zones = 0;
    bool meshBuilt = false;
};
std::map<S32, BuildShape> gBuildShapes; // by obstacle count

// Returns the time since start and moves start to now, so that calls in a row measure adjoining
// steps with no gap between them.
double msSince(std::chrono::steady_clock::time_point &start)
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

std::string buildFigure(const char *step, S32 obstacles)
{
    return std::string("build ") + step + ", " + std::to_string(obstacles) + " obstacles";
}

// ---- Building ----

void BM_BuildZones(benchmark::State &state)
{
    const S32 obstacles = S32(state.range(0));
    // Made once, outside the timing. The object lists below point into it, so the level has to
    // live as long as they are used.
    std::unique_ptr<ZoneLevel> level = makeObstacleField(obstacles, LevelSeed);
    const Vector<DatabaseObject *> walls = level->ofType(isWallType), turrets = level->ofType(TypeNumber::Turret);
    const Vector<DatabaseObject *> projectors = level->ofType(TypeNumber::ForceFieldProjector);
    ZoneDatabaseScope zoneDatabase;
    bool meshBuilt = false;
    S32 triangles = 0;

    for (auto _ : state)
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            // A fresh builder for each repetition, made before the clock starts. The steps must
            // run in this order, as each works on what the earlier ones left.
            BotZoneBuilder builder(level->getExtents(), false);
            double ms[std::size(BuildSteps)] = {};
            auto start = std::chrono::steady_clock::now();
            const auto begin = start;
            builder.start();
            ms[0] = msSince(start);
            builder.uniteObstacles(walls, turrets, projectors);
            ms[1] = msSince(start);
            builder.triangulate();
            ms[2] = msSince(start);
            builder.mergeTriangles();
            ms[3] = msSince(start);
            builder.makeZones();
            ms[4] = msSince(start);
            builder.linkZones(level->teleporters);
            ms[5] = msSince(start);
            // The last msSince moved start to the end of the linking, so this is the span of the
            // six steps, without the time taken to record them.
            ms[6] = std::chrono::duration<double, std::milli>(start - begin).count();
            for (size_t step = 0; step < std::size(BuildSteps); step++)
                gMedians.add(buildFigure(BuildSteps[step], obstacles), ms[step]);
            // Copied out here because the builder is gone at the end of the repetition.
            meshBuilt = builder.isMeshBuilt();
            triangles = builder.getTriangleCount();
        }
    // The zone list still holds what the last repetition built. The level and the steps are the
    // same each time, so one result per obstacle count is kept.
    gBuildShapes[obstacles] = {triangles, getBotZoneList().size(), meshBuilt};
    state.counters["zones"] = getBotZoneList().size();
    state.counters["triangles"] = triangles;
    state.counters["mesh"] = meshBuilt; // 0: the one-zone-per-triangle fallback
    state.counters["median_ms"] = gMedians.median(buildFigure("total", obstacles));
}

// ---- Path search ----

// Square zones on a grid, linked where the maze (with extra openings) lets
// a ship pass, each link crossing the shared edge at its midpoint.
class GridMesh
{
  public:
    GridMesh(GridSize size, U32 seed) : mColumns(size.columns)
    {
        MazeCarving maze = carveMaze(size.columns, size.rows, seed);
        std::mt19937 random(seed);
        std::bernoulli_distribution open(ExtraOpeningChance);
        // Row by row, so that a zone's place in the list equals its id. link and toGraph index the
        // list by id and rely on this.
        for (S32 y = 0; y < size.rows; y++)
            for (S32 x = 0; x < size.columns; x++)
                addZone(x, y);
        // Looks only right and down, so each pair of neighbours comes up once. A random number is
        // drawn only where the maze keeps the wall, so changing the loop order or the conditions
        // gives another mesh from the same seed.
        for (S32 x = 0; x < size.columns; x++)
            for (S32 y = 0; y < size.rows; y++)
            {
                if (x + 1 < size.columns && (maze.right[size_t(x)][size_t(y)] || open(random)))
                    link(x, y, x + 1, y);
                if (y + 1 < size.rows && (maze.down[size_t(x)][size_t(y)] || open(random)))
                    link(x, y, x, y + 1);
            }
    }

    const BotZoneList &list() const { return mList; }

  private:
    // With 100 columns, the zone at column 3, row 2 has id 203.
    U16 idOf(S32 x, S32 y) const { return U16(y * mColumns + x); }

    void addZone(S32 x, S32 y)
    {
        auto zone = std::make_unique<BotNavMeshZone>(idOf(x, y));
        for (const Point &p : boxOutline(F32(x) * GridCellSize, F32(y) * GridCellSize, F32(x + 1) * GridCellSize,
                                         F32(y + 1) * GridCellSize))
            zone->addVert(p);
        zone->setExtent(zone->calcExtents());
        // The list takes the plain pointer before the move empties the unique_ptr. mZones keeps
        // the zone alive, and its growth moves only the owners, not the zones.
        mList.push_back(zone.get());
        mZones.push_back(std::move(zone));
    }

    // Both ways, as the builder links mesh neighbours.
    void link(S32 x0, S32 y0, S32 x1, S32 y1)
    {
        ZoneNeighbour neighbour;
        // The second zone must lie right of the first or below it, for then its corner is where
        // the shared edge starts. Between (0, 0) and (1, 0) the edge runs from (100, 0) to (100,
        // 100), with its midpoint at (100, 50). No cost is set, so the link keeps the default.
        neighbour.borderStart = Point(F32(x1) * GridCellSize, F32(y1) * GridCellSize);
        neighbour.borderEnd = x1 != x0 ? neighbour.borderStart + Point(0, GridCellSize)
                                       : neighbour.borderStart + Point(GridCellSize, 0);
        neighbour.borderMidpoint = (neighbour.borderStart + neighbour.borderEnd) * 0.5f;
        neighbour.zoneId = idOf(x1, y1);
        mList[idOf(x0, y0)]->addNeighbour(neighbour);
        // The way back crosses the same border, so only the target id changes.
        neighbour.zoneId = idOf(x0, y0);
        mList[idOf(x1, y1)]->addNeighbour(neighbour);
    }

    S32 mColumns;
    std::vector<std::unique_ptr<BotNavMeshZone>> mZones;
    BotZoneList mList;
};

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, F32>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// The zone graph with each link's own cost, or with the length of the way
// from this zone's centre over the border midpoint to the neighbour's centre.
Graph toGraph(const BotZoneList &zones, bool centreToBorderCosts)
{
    // Vertices are numbered by zone id, so ids can be used as vertices and the other way round.
    // The graph is directed, and a link both ways becomes two edges.
    Graph graph(size_t(zones.size()));
    for (const BotNavMeshZone *zone : zones)
        for (const ZoneNeighbour &link : zone->getNeighbours())
        {
            // Between two neighbouring grid cells the second form gives 50 + 50 = 100 units, from
            // centre to midpoint to centre.
            const F32 cost = centreToBorderCosts ? zone->getCenter().distanceTo(link.borderMidpoint) +
                                                       link.borderMidpoint.distanceTo(zones[link.zoneId]->getCenter())
                                                 : link.cost;
            boost::add_edge(zone->getZoneId(), link.zoneId, cost, graph);
        }
    return graph;
}

// The estimate from a zone to the goal. Over cost-0 links it alone sets the order of the search,
// so the zone nearest the goal is taken first and the path found need not be the shortest.
class CentreDistance : public boost::astar_heuristic<Graph, F32>
{
  public:
    CentreDistance(const BotZoneList &zones, U16 goal) : mZones(zones), mGoal(goal) {}
    F32 operator()(Vertex v) const { return zoneCentreDistance(mZones, U16(v), mGoal); }

  private:
    const BotZoneList &mZones;
    U16 mGoal;
};

// Carries no data. Throwing from a visitor is the usual way to end a Boost search before it has
// gone through the whole graph.
struct GoalReached
{
};

class StopAtGoal : public boost::default_astar_visitor
{
  public:
    explicit StopAtGoal(Vertex goal) : mGoal(goal) {}
    // Called when a vertex is taken from the queue. By then the goal has its predecessor, so the
    // chain back to the start is complete.
    void examine_vertex(Vertex v, const Graph &) const
    {
        if (v == mGoal) throw GoalReached();
    }

  private:
    Vertex mGoal;
};

// The same result as findPath, from Boost's predecessors.
Vector<Point> boostPath(const Graph &graph, const BotZoneList &zones, U16 start, U16 goal, const Point &target,
                        std::vector<Vertex> &predecessors, std::vector<F32> &costs)
{
    try
    {
        // Both arrays need one element per zone. The search initializes them for all vertices on
        // each call, so they can be reused without clearing, and that work is part of Boost's
        // measured time.
        boost::astar_search(graph, start, CentreDistance(zones, goal),
                            boost::predecessor_map(predecessors.data()).distance_map(costs.data()).visitor(StopAtGoal(goal)));
        // Reached only when the search ends without meeting the goal, so an empty path means that
        // there is no way.
        return Vector<Point>();
    }
    catch (const GoalReached &)
    {
    }
    Vector<Point> path;
    path.push_back(target);
    path.push_back(zones[goal]->getCenter());
    // Walks from the goal back to the start, so the path is stored in reverse: the target comes
    // first and the start zone's centre last. Neighbouring zones give 4 points, and a start equal
    // to the goal gives 2.
    for (Vertex zone = goal; zone != start; zone = predecessors[zone])
    {
        path.push_back(getBorderMidpoint(zones, U16(predecessors[zone]), U16(zone)));
        path.push_back(zones[predecessors[zone]]->getCenter());
    }
    return path;
}

// Seeded afresh on each call, so findPath, Boost and the length comparison get the same pairs for
// a given mesh size. A pair may have the same zone twice.
std::vector<std::pair<U16, U16>> searchPairs(S32 zoneCount)
{
    std::mt19937 random(MeshSeed);
    std::vector<std::pair<U16, U16>> pairs;
    for (S32 i = 0; i < SearchesPerRepetition; i++)
        pairs.push_back({U16(random() % U32(zoneCount)), U16(random() % U32(zoneCount))});
    return pairs;
}

std::string searchFigure(const char *who, S32 zones)
{
    return std::string(who) + ", " + std::to_string(zones) + " zones";
}

void BM_FindPath(benchmark::State &state)
{
    // The first argument is an index into GridSizes, the second picks the search: 0 for findPath,
    // 1 for Boost.
    const GridMesh mesh(GridSizes[state.range(0)], MeshSeed);
    const BotZoneList &zones = mesh.list();
    const bool useBoost = state.range(1) != 0;
    const std::string figure = searchFigure(useBoost ? "Boost astar_search us" : "findPath us", zones.size());
    // Built before the clock starts, so Boost isn't charged for turning the zones into its own
    // form.
    const Graph graph = toGraph(zones, false);
    const std::vector<std::pair<U16, U16>> pairs = searchPairs(zones.size());
    std::vector<Vertex> predecessors(size_t(zones.size()));
    std::vector<F32> costs(size_t(zones.size()));
    size_t points = 0;

    for (auto _ : state)
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            auto start = std::chrono::steady_clock::now();
            for (const auto &[from, to] : pairs)
            {
                const Point target = zones[to]->getCenter();
                const Vector<Point> path = useBoost ? boostPath(graph, zones, from, to, target, predecessors, costs)
                                                 : findPath(zones, from, to, target);
                points += size_t(path.size());
                benchmark::DoNotOptimize(path.address());
            }
            // Milliseconds for the whole batch, turned into microseconds per search: 250 ms for
            // 500 searches is 500 us.
            gMedians.add(figure, msSince(start) * 1000 / SearchesPerRepetition);
        }
    state.counters["zones"] = zones.size();
    // The divisor is right only for a single iteration, which registerAll sets.
    state.counters["points_per_path"] = double(points) / double(Repetitions * SearchesPerRepetition);
    state.counters["median_us"] = gMedians.median(figure);
}

// Path lengths from the start zone's centre to the goal zone's centre.
F64 pathLength(const Vector<Point> &path)
{
    F64 length = 0;
    // Starts at the second segment, as the first runs from the target to the goal zone's centre.
    // Paths of fewer than three points have length 0.
    for (S32 i = 2; i < path.size(); i++)
        length += path[i - 1].distanceTo(path[i]);
    return length;
}

void printPathLengths()
{
    std::printf("\nPath lengths, start centre to goal centre (findPath's nearest-centre-first over cost-0 links "
                "beside the shortest way over centres and border midpoints)\n");
    for (GridSize size : GridSizes)
    {
        // The same seed as in BM_FindPath, so these are the meshes whose searches were timed.
        const GridMesh mesh(size, MeshSeed);
        const BotZoneList &zones = mesh.list();
        // Weighted by the distances that pathLength adds up, so the two lengths can be compared
        // directly.
        const Graph graph = toGraph(zones, true);
        MedianTable lengths;
        const std::string ours = searchFigure("findPath length", zones.size());
        const std::string shortest = searchFigure("Dijkstra length", zones.size());
        const std::string excess = searchFigure("findPath / Dijkstra per path", zones.size());
        std::vector<F32> distances(size_t(zones.size()));
        for (const auto &[from, to] : searchPairs(zones.size()))
        {
            // Such a path has length 0, and the ratio below would divide zero by zero.
            if (from == to) continue;
            boost::dijkstra_shortest_paths(graph, from, boost::distance_map(distances.data()));
            const F64 found = pathLength(findPath(zones, from, to, zones[to]->getCenter()));
            lengths.add(ours, found);
            lengths.add(shortest, distances[to]);
            // Taken path by path, so its median shows the typical detour. That can differ from the
            // ratio of the two median lengths, in which the long paths weigh more.
            lengths.add(excess, found / distances[to]);
        }
        lengths.printAgainst(ours, shortest, "units");
        std::printf("  %-36s median %10.3f\n", excess.c_str(), lengths.median(excess));
    }
}

void registerAll()
{
    // One iteration each, since the benchmark function repeats the work itself and would otherwise
    // add further samples.
    for (S32 obstacles : ObstacleCounts)
        benchmark::RegisterBenchmark("BuildZones", BM_BuildZones)
            ->Arg(obstacles)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (S32 size = 0; size < S32(std::size(GridSizes)); size++)
        for (S32 useBoost : {0, 1})
        {
            // Names the benchmark by its zone count, as in FindPath/5000, while the argument
            // passed on is the index into the sizes.
            const S32 zones = GridSizes[size].columns * GridSizes[size].rows;
            benchmark::RegisterBenchmark(
                ((useBoost ? "BoostAStar/" : "FindPath/") + std::to_string(zones)).c_str(), BM_FindPath)
                ->Args({size, useBoost})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    // Has to come before the printing below, which reads the tables that the benchmarks fill.
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nZone building, medians of %d runs, ms; each size against the one before\n", Repetitions);
    for (const auto &[obstacles, shape] : gBuildShapes)
        std::printf("  %d obstacles: %d triangles, %d zones, %s\n", obstacles, shape.triangles, shape.zones,
                    shape.meshBuilt ? "merged into the mesh"
                                    : "too many points for the mesh: one zone per triangle, linked by overlap");
    // Starts at the second size so that there is always a smaller one to compare with: 1,000
    // obstacles against 100, then 5,000 against 1,000.
    for (const char *step : BuildSteps)
        for (size_t i = 1; i < std::size(ObstacleCounts); i++)
            gMedians.printAgainst(buildFigure(step, ObstacleCounts[i]), buildFigure(step, ObstacleCounts[i - 1]),
                                  "ms");
    std::printf("\nPath search, medians of %d runs of %d searches, us per search; findPath against Boost\n",
                Repetitions, SearchesPerRepetition);
    for (GridSize size : GridSizes)
    {
        // Equals the size of the mesh's zone list, which BM_FindPath put into the figure's name,
        // so the lookup finds its samples.
        const S32 zones = size.columns * size.rows;
        gMedians.printAgainst(searchFigure("findPath us", zones), searchFigure("Boost astar_search us", zones), "us");
    }
    printPathLengths();
    benchmark::Shutdown();
    return 0;
}
