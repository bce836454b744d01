// The editor's per-frame and per-command costs on a generated level of
// 10,000 items: taking an undo snapshot, undo, redo, the hit test under the
// mouse (beside a brute-force scan of every object with the same rules) and
// one drag step of 2,000 selected objects; the auto-save that follows every
// command, a save under the level's name, the level's text alone and the
// level's validation, beside one plain write of the same bytes as the floor. Each is printed in microseconds and as a share of a
// 16.7 ms frame.
#include "MedianTable.h"

#include "core/GeomUtils.h"
#include "editor/EditorModel.h"
#include "game/objects/VtObject.h"
#include "tests/game/TestGame.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Vyn;

namespace
{

constexpr S32 ItemCount = 10000;
constexpr S32 Columns = 100;
constexpr F32 Spacing = 60; // level units between items
constexpr S32 DraggedCount = 2000;
constexpr double FrameMicros = 16700;

struct EditorLevel
{
    EditorLevel()
    {
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / "bench_editor").string();
        fs::create_directories(folder);
        std::ofstream file(fs::path(folder) / "bench.level");
        file << "GameType 10 8\nGridSize 1\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
        for (S32 i = 0; i < ItemCount; i++)
        {
            const F32 x = (i % Columns) * Spacing, y = (i / Columns) * Spacing;
            if (i % 4 == 0)
                file << "Zone " << x << " " << y << " " << x + 40 << " " << y << " " << x + 40 << " "
                     << y + 40 << "\n";
            else
                file << "ResourceItem " << x << " " << y << "\n";
        }
        file.close();
        model.setLevelFileName("bench");
        model.loadLevel(folder);
        model.setView(1, Point(0, 0));
    }
    ~EditorLevel() { std::filesystem::remove_all(folder); }

    std::string folder;
    TestGame game{false};
    EditorModel model{game};
};

Point mouseAt(S32 step)
{
    return Point(F32((step * 7919) % (Columns * S32(Spacing))),
                 F32((step * 104729) % (Columns * S32(Spacing))));
}

void SaveUndoState(benchmark::State &state)
{
    EditorLevel level;
    for (auto _ : state)
        level.model.saveUndoState(false);
}

// Undo and redo alternate so the ring stays put; each is timed alone
// (argument 0 times the undo, 1 the redo).
void UndoOrRedo(benchmark::State &state)
{
    const bool timeUndo = state.range(0) == 0;
    EditorLevel level;
    level.model.saveUndoState(false);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        level.model.undoLastChange();
        const auto middle = std::chrono::steady_clock::now();
        level.model.redoLastChange();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(
            std::chrono::duration<double>(timeUndo ? middle - start : end - middle).count());
    }
}

void FindHitItemAndEdge(benchmark::State &state)
{
    EditorLevel level;
    S32 step = 0;
    for (auto _ : state)
    {
        level.model.setMousePos(mouseAt(step++));
        level.model.findHitItemAndEdge();
        benchmark::DoNotOptimize(level.model.getHitItem());
    }
}

// Every object's vertices and edges, last object first, by the same rules.
VtObject *bruteForceHit(const EditorModel &model, const Point &mouse)
{
    const Point p = model.canvasToLevel(mouse);
    const F32 scale = model.getCurrentScale();
    const Vector<DatabaseObject *> &objects = *model.getLevelDatabase()->getObjectList();
    for (S32 i = objects.size() - 1; i >= 0; i--)
    {
        auto *object = static_cast<VtObject *>(objects[i]);
        const F32 radius = object->getEditorRadius(scale);
        for (S32 v = object->getVertCount() - 1; v >= 0; v--)
        {
            const Point handle = model.levelToCanvas(object->getVert(v));
            if (std::fabs(mouse.x - handle.x) <= radius && std::fabs(mouse.y - handle.y) <= radius)
                return object;
        }
        const Vector<Point> *poly = object->getEditorHitPoly();
        if (object->getGeomType() == geomPoint || !poly || poly->size() < 2) continue;
        for (S32 v = 0; v < poly->size(); v++)
        {
            Point projection;
            if (projectPointOnSegment(p, (*poly)[v], (*poly)[(v + 1) % poly->size()], projection) &&
                projection.distanceTo(p) < EditorModel::EdgeHitDistance / scale)
                return object;
        }
    }
    return nullptr;
}

void BruteForceHit(benchmark::State &state)
{
    EditorLevel level;
    S32 step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bruteForceHit(level.model, mouseAt(step++)));
}

void DragStep(benchmark::State &state)
{
    EditorLevel level;
    const Vector<DatabaseObject *> &objects = *level.model.getLevelDatabase()->getObjectList();
    for (S32 i = 0; i < DraggedCount; i++)
        static_cast<VtObject *>(objects[i])->setSelected(true);
    const Point start = level.model.levelToCanvas(objects[0]->getVert(0));
    level.model.setMousePos(start);
    level.model.findHitItemAndEdge();
    level.model.setDragSelectOrigin(level.model.canvasToLevel(start));
    S32 step = 0;
    for (auto _ : state)
    {
        level.model.setMousePos(start + Point(F32(step % 50), F32(step % 30)));
        level.model.dragSelection(false);
        step++;
    }
}

// The whole auto-save: the level's text and its replacement file.
void AutoSave(benchmark::State &state)
{
    EditorLevel level;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.model.autoSave());
}

// A save under the level's name (Ctrl+S): the same, synced to the disk.
void LevelSave(benchmark::State &state)
{
    EditorLevel level;
    for (auto _ : state)
        level.model.writeLevelFile("bench.level");
}

// The level's text alone, the part of the auto-save that is not the file.
void LevelText(benchmark::State &state)
{
    EditorLevel level;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.model.getLevelText());
}

// The floor: the same bytes written once, no temporary file, no sync.
void PlainWrite(benchmark::State &state)
{
    EditorLevel level;
    const std::string text = level.model.getLevelText();
    const std::string file = level.folder + "/plain.save";
    for (auto _ : state)
    {
        std::FILE *out = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    state.counters["bytes"] = double(text.size());
}

void ValidateLevel(benchmark::State &state)
{
    EditorLevel level;
    for (auto _ : state)
        level.model.validateLevel();
}

void printSummary(const MedianTable &report)
{
    std::printf("\nMedian per call, and as a share of a 16.7 ms frame\n");
    for (const char *name : {"SaveUndoState", "UndoOrRedo/0", "UndoOrRedo/1", "FindHitItemAndEdge", "BruteForceHit",
                             "DragStep", "AutoSave", "LevelSave", "LevelText", "PlainWrite", "ValidateLevel"})
    {
        const double micros = report.median(std::string(name) + " real_time") / 1000;
        std::printf("  %-28s %12.2f us %8.4f of a frame\n", name, micros, micros / FrameMicros);
    }
    report.printRatio("FindHitItemAndEdge vs BruteForceHit", "FindHitItemAndEdge real_time",
                      "BruteForceHit real_time");
    report.printRatio("AutoSave vs PlainWrite", "AutoSave real_time", "PlainWrite real_time");
    report.printRatio("LevelSave vs PlainWrite", "LevelSave real_time", "PlainWrite real_time");
}

} // namespace

BENCHMARK(SaveUndoState)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(UndoOrRedo)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(FindHitItemAndEdge)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(BruteForceHit)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(DragStep)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(AutoSave)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(LevelSave)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(LevelText)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(PlainWrite)->Unit(benchmark::kNanosecond)->Repetitions(5);
BENCHMARK(ValidateLevel)->Unit(benchmark::kNanosecond)->Repetitions(5);

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    return runBenchmarks(printSummary);
}
