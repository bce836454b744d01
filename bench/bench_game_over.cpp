// A free-for-all of 32 scripted players fought to game over on the server
// at fixed 10 ms ticks: each tick applies one 10 ms move per ship (each
// pilot turns to the next pilot's ship and fires its Phaser, with a little
// thrust), idles every object of the level, then the game type (respawns,
// scores, the end of the game). Deaths, kill messages, respawns at eight
// spawn points and scoring all run as in a real game; the game ends at the
// winning score. Measured per repetition: simulated seconds per wall
// second and the slowest tick; the medians over the repetitions and the
// ratio of the slowest tick's median to the 10 ms tick are printed.
#include "bench/MedianTable.h"
#include "game/gametypes/GameType.h"
#include "game/items/Spawn.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"
#include "tests/game/objects/PhysicsArena.h"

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

constexpr S32 PlayerCount = 32;
constexpr U32 TickMs = 10;
constexpr S32 WinningScore = 15;
constexpr S32 MaxTicks = 200000; // 2000 s of game: a game that never ends is reported
constexpr S32 Repetitions = 5;
constexpr F32 SpawnRing = 500;
constexpr S32 SpawnCount = 8;

struct Scenario
{
    TestGame game;
    GameType *gameType = new GameType(WinningScore);
    std::vector<ClientInfo *> players;

    Scenario()
    {
        game.addTeamLine("Everyone");
        gameType->addToGame(&game, game.getGameObjDatabase());
        gameType->setGameTime(0); // the score ends it
        addWallLine(game, LevelLineWords("BarrierMaker 50 -1200 -1200 1200 -1200 1200 1200 -1200 1200 "
                                         "-1200 -1200"));
        for (S32 i = 0; i < SpawnCount; i++)
        {
            const F32 angle = F32(i) * 6.2831853f / SpawnCount;
            (new Spawn(Point(std::cos(angle), std::sin(angle)) * SpawnRing))
                ->addToGame(&game, game.getGameObjDatabase());
        }
        for (S32 i = 0; i < PlayerCount; i++)
        {
            ClientInfo *player = game.addPlayer(("Pilot" + std::to_string(i)).c_str());
            player->setTeamIndex(0);
            gameType->spawnShipForClient(player);
            players.push_back(player);
        }
    }

    Move moveOf(S32 index, S32 tick) const
    {
        Move move;
        Ship *own = players[size_t(index)]->getShip<Ship>();
        Ship *target = players[size_t((index + 1) % PlayerCount)]->getShip<Ship>();
        if (!own || !target) return move;
        const Point to = target->getActualPos() - own->getActualPos();
        move.set((tick / 50 + index) % 2 ? 0.2f : -0.2f, 0, std::atan2(to.y, to.x));
        move.fire = true;
        move.time = TickMs;
        return move;
    }

    void tick(S32 index)
    {
        for (S32 i = 0; i < PlayerCount; i++)
            if (Ship *ship = players[size_t(i)]->getShip<Ship>())
            {
                ship->setCurrentMove(moveOf(i, index));
                ship->idle(IdlePathServerClientMove);
            }
        idleEveryObject(*game.getGameObjDatabase(), TickMs, IdlePathServer);
        gameType->idle(IdlePathServer, TickMs);
        game.processDeleteList(TickMs);
    }
};

MedianTable gTable;

void BM_FreeForAllToGameOver(benchmark::State &state)
{
    QuietStdoutLog quiet;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scenario = std::make_unique<Scenario>();
        state.ResumeTiming();

        F64 slowestMs = 0;
        S32 ticks = 0;
        const auto start = std::chrono::steady_clock::now();
        while (!scenario->gameType->isGameOver() && ticks < MaxTicks)
        {
            const auto tickStart = std::chrono::steady_clock::now();
            scenario->tick(ticks++);
            const std::chrono::duration<F64, std::milli> spent = std::chrono::steady_clock::now() - tickStart;
            slowestMs = std::max(slowestMs, spent.count());
        }
        const std::chrono::duration<F64> wall = std::chrono::steady_clock::now() - start;

        state.PauseTiming();
        const F64 simulatedSeconds = F64(ticks) * TickMs / 1000;
        gTable.add("simulated s per wall s", simulatedSeconds / wall.count());
        gTable.add("slowest tick", slowestMs);
        gTable.add("tick length", TickMs);
        state.counters["sim_s"] = simulatedSeconds;
        state.counters["sim_per_wall"] = simulatedSeconds / wall.count();
        state.counters["slowest_ms"] = slowestMs;
        state.counters["game_over"] = scenario->gameType->isGameOver();
        scenario.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("FreeForAll32/ToGameOver", BM_FreeForAllToGameOver)
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians over the repetitions:\n");
    std::printf("  %-36s median %10.3f\n", "simulated s per wall s", gTable.median("simulated s per wall s"));
    gTable.printAgainst("slowest tick", "tick length", "ms");
    benchmark::Shutdown();
    return 0;
}
