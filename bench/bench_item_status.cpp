// Item-status requests on a level of 1,000 movable items (asteroids on a
// grid) held by the server's game type: a request for an item already in
// the item cache (a hit), a request for an id no item has (a miss, which
// walks the whole object database every time), and both again as a flood
// from one connection through its request rate (10,000 requests a second:
// the connection's time moves 10 ms every 100 requests). Figures are ns per
// request; the medians over the repetitions and the ratio of each limited
// median to its unlimited one, and of a miss to a hit, are printed.
#include "bench/MedianTable.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Asteroid.h"
#include "tests/game/TestGame.h"

#include "TestClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

using namespace Vyn;

namespace
{

constexpr S32 ObjectCount = 1000;
constexpr S32 GridColumns = 40;
constexpr F32 GridSpacing = 200;
constexpr U16 MissingId = 0xFFFF;
constexpr S32 FloodRequestsPerStep = 100;
constexpr U32 FloodStepMs = 10;
constexpr S32 Repetitions = 9;

struct Level
{
    TestGame game;
    GameType *gameType = new GameType();
    U16 cachedId = 0;

    Level()
    {
        game.addTeamLine("Everyone");
        gameType->addToGame(&game, game.getGameObjDatabase());
        for (S32 i = 0; i < ObjectCount; i++)
        {
            Asteroid *asteroid = new Asteroid();
            asteroid->setPos(Point(F32(i % GridColumns), F32(i / GridColumns)) * GridSpacing);
            asteroid->addToGame(&game, game.getGameObjDatabase());
            if (i == ObjectCount / 2) cachedId = asteroid->getItemId();
        }
        gameType->resendItemStatus(cachedId); // now cached
    }
};

void itemStatusRequests(benchmark::State &state, bool limited, bool miss)
{
    QuietStdoutLog quiet;
    Level level;
    const U16 id = miss ? MissingId : level.cachedId;
    TNL::RefPtr<GameConnection> connection = new GameConnection();
    S32 sinceStep = 0;
    for (auto _ : state)
    {
        if (!limited || connection->takeItemStatusRequest())
            benchmark::DoNotOptimize(level.gameType->resendItemStatus(id));
        if (limited && ++sinceStep == FloodRequestsPerStep)
        {
            sinceStep = 0;
            connection->updateTimers(FloodStepMs);
        }
        TNL::NetObject::collectDirtyObjects();
    }
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    for (const auto &[name, limited, miss] : {std::tuple{"ItemStatus/UnlimitedHit", false, false},
                                               std::tuple{"ItemStatus/UnlimitedMiss", false, true},
                                               std::tuple{"ItemStatus/LimitedHit", true, false},
                                               std::tuple{"ItemStatus/LimitedMiss", true, true}})
        benchmark::RegisterBenchmark(name, [limited, miss](benchmark::State &state) {
            itemStatusRequests(state, limited, miss);
        })
            ->Repetitions(Repetitions)
            ->Unit(benchmark::kNanosecond);
    return runBenchmarks([](const MedianTable &table) {
        auto time = [](const char *name) { return std::string("ItemStatus/") + name + " real_time"; };
        std::printf("\nMedians over %d repetitions (ns per request, %d objects):\n", Repetitions, ObjectCount);
        table.printAgainst(time("UnlimitedMiss"), time("UnlimitedHit"), "ns");
        table.printAgainst(time("LimitedHit"), time("UnlimitedHit"), "ns");
        table.printAgainst(time("LimitedMiss"), time("UnlimitedMiss"), "ns");
    });
}
