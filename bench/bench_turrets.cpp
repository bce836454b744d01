// 100 turrets on the walls of a room with pillars and 64 enemy ships spread
// over it, on the server: each tick every turret runs its target search (the
// box query, the lead of every candidate, the wall and friend checks). The
// ships drift a little each tick so the leads change. Measured: wall time of
// the searches per tick, against the 10 ms frame a server tick must fit in.
// Each repetition runs TicksPerRun ticks from the same start; the median of
// the repetitions and the ratio of the medians are printed.
#include "MedianTable.h"

#include "game/gametypes/GameType.h"
#include "game/ship/Ship.h"
#include "game/ship/Turret.h"
#include "tests/game/TestGame.h"
#include "tests/game/objects/PhysicsArena.h"

#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 TurretsPerWall = 25;
constexpr S32 ShipCount = 64;
constexpr S32 GridSide = 8;
constexpr S32 TicksPerRun = 500;
constexpr S32 Repetitions = 5;
constexpr F32 InnerFace = 1475;
constexpr F32 ShipSpacing = 350;
constexpr F64 FrameMs = 10;

const char *const WallLines[] = {
    "BarrierMaker 50 -1500 -1500 1500 -1500 1500 1500 -1500 1500 -1500 -1500",
    "PolyWall -700 -700 -500 -700 -500 -500 -700 -500",
    "PolyWall 500 500 700 500 700 700 500 700",
    "BarrierMaker 40 -200 600 200 600",
};

MedianTable gTable;

struct Scenario
{
    TestGame game;
    std::vector<Turret *> turrets;
    std::vector<TNL::SafePtr<Ship>> ships;
    Point found;

    Scenario()
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red", "1", "0", "0");
        (new GameType())->addToGame(&game, game.getGameObjDatabase());
        for (const char *line : WallLines)
            addWallLine(game, LevelLineWords(line));
        // Along each wall, facing in.
        const Point normals[] = {Point(0, 1), Point(0, -1), Point(1, 0), Point(-1, 0)};
        for (const Point &n : normals)
            for (S32 i = 0; i < TurretsPerWall; i++)
            {
                const F32 along = (F32(i) + 0.5f) / TurretsPerWall * 2 * InnerFace - InnerFace;
                const Point q(n.y, -n.x);
                const Point mount = n * (-InnerFace + 1) + q * along;
                Turret *turret = new Turret(1, mount, n);
                turret->addToGame(&game, game.getGameObjDatabase());
                turrets.push_back(turret);
            }
        for (S32 i = 0; i < ShipCount; i++)
        {
            const Point pos((F32(i % GridSide) - 3.5f) * ShipSpacing,
                            (F32(i / GridSide) - 3.5f) * ShipSpacing);
            Ship *ship = new Ship(game.addPlayer(("Pilot" + std::to_string(i)).c_str()), 0, pos, false);
            ship->addToGame(&game, game.getGameObjDatabase());
            ships.push_back(ship);
        }
    }

    // The ships drift on circles; then every turret searches.
    S32 tick(S32 index)
    {
        for (S32 i = 0; i < ShipCount; i++)
        {
            const F32 angle = F32(index) * 0.05f + F32(i);
            const Point vel(std::cos(angle) * 200, std::sin(angle) * 200);
            ships[i]->setPosVelAng(ships[i]->getActualPos() + vel * 0.01f, vel, angle);
        }
        S32 targets = 0;
        for (Turret *turret : turrets)
            targets += turret->findTarget(found);
        return targets;
    }
};

void BM_TurretSearch(benchmark::State &state)
{
    QuietStdoutLog quiet;
    S32 targets = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scenario = std::make_unique<Scenario>();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        targets = 0;
        for (S32 tick = 0; tick < TicksPerRun; tick++)
            targets += scenario->tick(tick);
        const std::chrono::duration<F64, std::milli> spent = std::chrono::steady_clock::now() - start;
        const F64 msPerTick = spent.count() / TicksPerRun;
        gTable.add("target search ms/tick", msPerTick);
        gTable.add("frame ms", FrameMs);
        state.counters["ms/tick"] = msPerTick;

        state.PauseTiming();
        scenario.reset();
        state.ResumeTiming();
    }
    // Sanity: how many turrets had a target, per tick.
    state.counters["with_target"] = F64(targets) / TicksPerRun;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Turrets100Ships64/Search", BM_TurretSearch)
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n100 turrets, 64 ships, medians over the repetitions:\n");
    gTable.printAgainst("target search ms/tick", "frame ms", "ms");
    benchmark::Shutdown();
    return 0;
}
