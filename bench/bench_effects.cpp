// Sparks per second: both spark pools full (8191 point records and 8190
// line records) aged by one frame and drawn, as the game screen does every
// frame, in an 800 by 600 window under llvmpipe (the program restarts itself
// under an Xvfb of its own). Beside it the two halves apart, and the same
// records drawn one glVertex call at a time, the peer that the pools' one
// vertex-array call per pool replaces. Each figure is the median of the
// repetitions, which run interleaved; the ratios are of those medians.
#include "MedianTable.h"
#include "WindowBench.h"

#include "media/render/FxManager.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 Repetitions = 9;
constexpr S32 WindowWidth = 800;
constexpr S32 WindowHeight = 600;
constexpr U32 FrameMs = 1; // sparks live 15 s: thousands of frames before any dies
constexpr U32 FullRecords = (SparkPoolSize - 1) + (SparkPoolSize - 2);
const char *const SparksPerSecond = "sparks/s";

TestSupport::TestWindow *gWindow = nullptr;
MedianTable gMedians;

U32 liveRecords(const FxManager &fx)
{
    return fx.getSparkCount(SparkPoolPoints) + fx.getSparkCount(SparkPoolLines);
}

// Both pools full of long-lived sparks spread over the window.
void fillPools(FxManager &fx)
{
    fx.clearSparks();
    U32 seed = 7;
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return F32(seed >> 8) / F32(1u << 24);
    };
    for (U32 i = 0; i < SparkPoolSize - 1; i++)
        fx.emitSpark(Point(next() * WindowWidth, next() * WindowHeight), Point(next() * 40 - 20, next() * 40 - 20),
                     Color(1, next(), 0), MaxSparkLifeMs, SparkPoolPoints);
    for (U32 i = 0; i < (SparkPoolSize - 2) / 2; i++)
        fx.emitSpark(Point(next() * WindowWidth, next() * WindowHeight), Point(next() * 800 - 400, 300),
                     Color(1, 0.8f, 0.45f), MaxSparkLifeMs, SparkPoolLines);
}

void drawImmediately(const FxManager &fx)
{
    const GLenum modes[SparkPoolCount] = {GL_POINTS, GL_LINES};
    glPointSize(2);
    for (U32 pool : {SparkPoolLines, SparkPoolPoints})
    {
        glBegin(modes[pool]);
        for (U32 i = 0; i < fx.getSparkCount(pool); i++)
        {
            const Spark &spark = fx.getSpark(pool, i);
            glColor4f(spark.r, spark.g, spark.b, spark.alpha);
            glVertex2f(spark.x, spark.y);
        }
        glEnd();
    }
    glPointSize(1);
}

enum class Work
{
    Age,
    Draw,
    AgeAndDraw,
    AgeAndDrawImmediately,
};

void frames(benchmark::State &state, Work work)
{
    auto fx = std::make_unique<FxManager>();
    fillPools(*fx);
    for (auto _ : state)
    {
        if (liveRecords(*fx) != FullRecords)
        {
            state.PauseTiming();
            fillPools(*fx);
            state.ResumeTiming();
        }
        if (work != Work::Draw) fx->idle(FrameMs);
        if (work == Work::Age) continue;
        gWindow->clear();
        if (work == Work::AgeAndDrawImmediately)
            drawImmediately(*fx);
        else
            fx->render(1, 0);
        glFinish();
    }
    state.counters[SparksPerSecond] =
        benchmark::Counter(F64(state.iterations()) * FullRecords, benchmark::Counter::kIsRate);
}

// The figure of a benchmark's rate in the table.
std::string rate(const char *benchmark)
{
    return std::string(benchmark) + " " + SparksPerSecond;
}

} // namespace

int main(int argc, char **argv)
{
    const auto window = startWindowBenchmarks(argc, argv, WindowWidth, WindowHeight);
    if (!window) return 1;
    gWindow = window.get();

    const struct
    {
        const char *name;
        Work work;
    } figures[] = {{"AgeAndDraw", Work::AgeAndDraw},
                   {"Age", Work::Age},
                   {"Draw", Work::Draw},
                   {"AgeAndDrawImmediately", Work::AgeAndDrawImmediately}};
    for (const auto &figure : figures)
        benchmark::RegisterBenchmark(figure.name, [work = figure.work](benchmark::State &state) { frames(state, work); })
            ->Repetitions(Repetitions)
            ->UseRealTime() // llvmpipe draws on threads of its own
            ->Unit(benchmark::kMicrosecond);

    MedianReporter reporter(gMedians);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of %d repetitions, %u spark records a frame:\n", Repetitions, FullRecords);
    gMedians.printAgainst(rate("AgeAndDraw"), rate("AgeAndDrawImmediately"), SparksPerSecond);
    gMedians.printAgainst(rate("Age"), rate("AgeAndDraw"), SparksPerSecond);
    gMedians.printAgainst(rate("Draw"), rate("AgeAndDraw"), SparksPerSecond);
    gMedians.printAgainst(rate("AgeAndDrawImmediately"), rate("AgeAndDraw"), SparksPerSecond);
    benchmark::Shutdown();
    return 0;
}
