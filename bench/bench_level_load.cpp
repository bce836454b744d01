// Loading a generated level of 10,000 wall lines into a server game (the
// level reader, wall objects, wall records and their barriers), and
// rebuilding the wall outline model of the same walls as the editor and the
// client hold it (segments, merged outline, edge database).
//
// The walls are L-shaped wall lines on a square lattice whose arms reach
// into the neighbouring cells, so the merged outline is one connected grid
// with a hole per cell rather than 10,000 separate outlines.
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/objects/WallSegmentManager.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Vyn;

namespace
{
constexpr S32 WallLineCount = 10000;
constexpr S32 LatticeSide = 100; // walls per row
constexpr S32 CellSize = 150;    // level units between wall corners
constexpr S32 ArmLength = 180;   // reaches 30 units into the next cell
constexpr S32 WallWidth = 20;

std::string generateWallLevel()
{
    std::string text = "LevelFormat 2\nGameType 10 8\nLevelName \"Wall Lattice\"\nTeam Blue 0 0 1\n";
    for (S32 i = 0; i < WallLineCount; i++)
    {
        const S32 x = (i % LatticeSide) * CellSize;
        const S32 y = (i / LatticeSide) * CellSize;
        text += "BarrierMaker " + std::to_string(WallWidth) + " " + std::to_string(x + ArmLength) + " " +
                std::to_string(y) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                std::to_string(x) + " " + std::to_string(y + ArmLength) + "\n";
    }
    return text;
}

std::unique_ptr<ServerGame> newServerGame()
{
    auto settings = std::make_shared<GameSettings>();
    auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{}, "");
    return std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
}

void BM_LoadWallLevel(benchmark::State &state)
{
    const std::string level = generateWallLevel();
    std::unique_ptr<ServerGame> game = newServerGame();
    S32 objects = 0;
    for (auto _ : state)
    {
        game->resetLevelInfo();
        game->parseLevelText(level, game->getGameObjDatabase(), "lattice.level");
        objects = game->getGameObjDatabase()->getObjectCount();
        state.PauseTiming();
        game->cleanUp();
        state.ResumeTiming();
    }
    state.counters["wall lines"] = WallLineCount;
    state.counters["objects"] = objects; // wall lines and their barriers
}

void BM_RebuildWallEdges(benchmark::State &state)
{
    std::unique_ptr<ServerGame> game = newServerGame();
    game->parseLevelText(generateWallLevel(), game->getGameObjDatabase(), "lattice.level");

    // The editor's copy: wall lines only (barriers are the game's own).
    GridDatabase level(std::make_unique<WallSegmentManager>());
    level.copyFrom(*game->getGameObjDatabase());
    WallSegmentManager *model = WallSegmentManager::of(&level);
    for (auto _ : state)
        model->recomputeAllWallGeometry(&level);

    state.counters["segments"] = model->getSegmentCount();
    state.counters["edges"] = model->getWallEdgeDatabase()->getObjectCount();
}
} // namespace

BENCHMARK(BM_LoadWallLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildWallEdges)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
