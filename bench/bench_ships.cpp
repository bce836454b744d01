// 64 players' ships flying scripted moves in a walled room with pillars, on
// the server: each fixed 10 ms tick applies one 10 ms move per ship (thrust,
// turns, Turbo, Shield, firing), as the server does with its players' moves,
// then idles every object of the level. Measured: wall time per tick, and
// its ratio to the 10 ms frame the tick must fit in. Each repetition runs
// TicksPerRun ticks from the same start; the medians over the repetitions
// and the ratio of the medians are printed.
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"
#include "tests/game/objects/PhysicsArena.h"

#include "MedianTable.h"
#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 ShipCount = 64;
constexpr S32 GridSide = 8;
constexpr U32 TickMs = 10;
constexpr S32 TicksPerRun = 1000;
constexpr S32 Repetitions = 5;
constexpr F32 ShipSpacing = 300; // units between ships at the start
constexpr F64 FrameMs = TickMs;

const char *const WallLines[] = {
    "BarrierMaker 50 -1500 -1500 1500 -1500 1500 1500 -1500 1500 -1500 -1500",
    "PolyWall -700 -700 -500 -700 -500 -500 -700 -500",
    "PolyWall 500 500 700 500 700 700 500 700",
    "BarrierMaker 40 -200 600 200 600",
    "BarrierMaker 40 600 -200 600 200",
};

// Each ship flies its own phase of one pattern: circling thrust with Turbo,
// a turn with the Shield, straight runs while firing.
Move scriptedMove(S32 ship, S32 tick)
{
    const S32 t = tick + ship * 37;
    const F32 angle = F32(t) * 0.02f + F32(ship);
    Move move(std::cos(angle), std::sin(angle), angle);
    switch ((t / 100) % 4)
    {
    case 0:
        move.modulePrimary[0] = true; // Turbo
        break;
    case 1:
        move.modulePrimary[1] = true; // Shield
        break;
    case 2:
        move.fire = true;
        break;
    default:
        move.set(0, 0, angle);
        break;
    }
    move.time = TickMs;
    return move;
}

struct Scenario
{
    TestGame game;
    std::vector<RefPtr<GameConnection>> connections;
    std::vector<TNL::SafePtr<Ship>> ships;

    Scenario()
    {
        (new GameType())->addToGame(&game, game.getGameObjDatabase());
        for (const char *line : WallLines)
            addWallLine(game, LevelLineWords(line));
        for (S32 i = 0; i < ShipCount; i++)
        {
            const Point pos((F32(i % GridSide) - 3.5f) * ShipSpacing,
                            (F32(i / GridSide) - 3.5f) * ShipSpacing);
            ClientInfo *player = game.addPlayer(("Pilot" + std::to_string(i)).c_str());
            Ship *ship = new Ship(player, 0, pos, false);
            ship->addToGame(&game, game.getGameObjDatabase());
            // A connection controls it, as a player's does.
            connections.push_back(new GameConnection());
            connections.back()->setControlObject(ship);
            ships.push_back(ship);
        }
    }

    void tick(S32 index)
    {
        for (S32 i = 0; i < ShipCount; i++)
        {
            ships[i]->setCurrentMove(scriptedMove(i, index));
            ships[i]->idle(IdlePathServerClientMove);
        }
        idleEveryObject(*game.getGameObjDatabase(), TickMs, IdlePathServer);
    }
};

void BM_ShipsOnAWalledLevel(benchmark::State &state)
{
    QuietStdoutLog quiet;
    F64 msPerTick = 0;
    F64 travelled = 0;
    S32 moving = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scenario = std::make_unique<Scenario>();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (S32 tick = 0; tick < TicksPerRun; tick++)
            scenario->tick(tick);
        const std::chrono::duration<F64, std::milli> spent = std::chrono::steady_clock::now() - start;
        msPerTick = spent.count() / TicksPerRun;

        state.PauseTiming();
        travelled = 0;
        moving = 0;
        for (S32 i = 0; i < ShipCount; i++)
        {
            travelled += scenario->ships[i]->getActualPos().distanceTo(Point());
            moving += scenario->ships[i]->getActualVel().len() > 1;
        }
        scenario.reset();
        state.ResumeTiming();
    }
    state.counters["ms/tick"] = msPerTick;
    state.counters["of_frame"] = msPerTick / FrameMs;
    // Sanity figures: where the ships ended and how many still move.
    state.counters["mean_dist"] = travelled / ShipCount;
    state.counters["moving"] = moving;
}

void printSummary(const MedianTable &table)
{
    const std::string figure = "Ships64/WalledLevel ms/tick";
    std::printf("\n");
    table.printSamples("ms per tick, each repetition", figure, 1, "ms");
    if (!table.count(figure)) return;
    const F64 median = table.median(figure);
    std::printf("median %.3f ms per tick for %d ships; median / %.0f ms frame = %.3f (below 1: fits)\n", median,
                ShipCount, FrameMs, median / FrameMs);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Ships64/WalledLevel", BM_ShipsOnAWalledLevel)
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    return runBenchmarks(printSummary);
}
