// Loose Nexus flags on the server at fixed 10 ms ticks: one tick in which
// a ship carrying 10,000 flags dies (its counter scatters them over 200
// loose flags), and one in which 20 ships carrying 500 flags each die
// (4,000 loose flags). Each tick kills the ships, then idles every object
// of the level (the new flags fly off and slow down), then the game type,
// then the delete list. Measured per repetition: the wall time of that
// tick and of the next one (the flags now lying in the level); the medians
// over the repetitions and their ratio to the 10 ms frame are printed.
#include "bench/MedianTable.h"
#include "game/items/FlagItem.h"
#include "game/items/NexusFlagItem.h"
#include "game/items/NexusGameType.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/PlayerShip.h"
#include "tests/game/objects/PhysicsArena.h"

#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 TickMs = 10;
constexpr S32 Repetitions = 9;

struct Scenario
{
    TestGame game;
    NexusGameType *nexus = new NexusGameType();
    std::vector<Ship *> ships;

    Scenario(S32 shipCount, U32 flagsEach)
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red", "1", "0", "0");
        nexus->addToGame(&game, game.getGameObjDatabase());
        addWallLine(game, LevelLineWords("BarrierMaker 50 -3000 -3000 3000 -3000 3000 3000 -3000 3000 "
                                         "-3000 -3000"));
        for (S32 i = 0; i < shipCount; i++)
        {
            const Point pos(F32(i % 5) * 1000 - 2000, F32(i / 5) * 1000 - 2000);
            Ship *ship = addPlayerShip(game, ("Pilot" + std::to_string(i)).c_str(), i % 2, pos);
            NexusFlagItem *counter = new NexusFlagItem(pos, Point(0, 0), flagsEach, false);
            counter->addToGame(&game, game.getGameObjDatabase());
            counter->mountToShip(ship);
            ships.push_back(ship);
        }
    }

    void idleTick()
    {
        idleEveryObject(*game.getGameObjDatabase(), TickMs, IdlePathServer);
        nexus->idle(IdlePathServer, TickMs);
        game.processDeleteList(TickMs);
    }

    void deathTick()
    {
        for (Ship *ship : ships)
        {
            DamageInfo fatal;
            ship->onKilled(&fatal);
        }
        idleTick();
    }
};

MedianTable gTable;

F64 msOf(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::duration<F64, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void runDeaths(benchmark::State &state, const std::string &label, S32 shipCount, U32 flagsEach)
{
    QuietStdoutLog quiet;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scenario = std::make_unique<Scenario>(shipCount, flagsEach);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        scenario->deathTick();
        const F64 deathMs = msOf(start);
        const auto next = std::chrono::steady_clock::now();
        scenario->idleTick();
        const F64 nextMs = msOf(next);

        state.PauseTiming();
        gTable.add(label + " death tick", deathMs);
        gTable.add(label + " next tick", nextMs);
        gTable.add("frame", TickMs);
        state.counters["death_tick_ms"] = deathMs;
        state.counters["next_tick_ms"] = nextMs;
        state.counters["flags"] = F64(scenario->game.getGameObjDatabase()->getObjectCountOfType(TypeNumber::Flag));
        scenario.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    benchmark::RegisterBenchmark("Nexus/OneDeathOf10000Flags",
                                 [](benchmark::State &state) { runDeaths(state, "10,000 flags", 1, 10000); })
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Nexus/TwentyDeathsOf500Flags",
                                 [](benchmark::State &state) { runDeaths(state, "20 deaths", 20, 500); })
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians over the repetitions, against the %u ms frame:\n", TickMs);
    for (const char *label : {"10,000 flags", "20 deaths"})
        for (const char *tick : {" death tick", " next tick"})
            gTable.printAgainst(std::string(label) + tick, "frame", "ms");
    benchmark::Shutdown();
    return 0;
}
