// Moving-object physics: 500 test items (radius 60, mass 4) rolling in a
// walled 6000 by 6000 arena, stepped headless at 32 ms per step as the server
// does, beside the same scene in Box2D 2.4 (circles, restitution 0.9, no
// friction, no gravity; one level unit is 1 cm there). Both start from the
// same positions and velocities of one seed and run the same number of
// steps. Steps per second of each repetition, their medians and the ratio
// of the medians are printed; the repetitions run interleaved.
#include "MedianTable.h"

#include "game/objects/TestItem.h"
#include "tests/game/objects/PhysicsArena.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Must equal GridColumns * GridRows (25 * 20 = 500). makeStarts gives each index its own cell, so
// index 500 would land in row 20, centred at y = 3150 and outside the room.
constexpr S32 ItemCount = 500;
constexpr S32 StepsPerRun = 1000;
constexpr U32 StepMs = 32;
constexpr U32 Seed = 20250612;
constexpr F32 ArenaHalfSize = 3000; // units, inner faces of the walls
constexpr S32 WallWidth = 50;       // units
constexpr S32 GridColumns = 25;     // start positions: a jittered grid
constexpr S32 GridRows = 20;
// Small enough that no two items start overlapping: cells are 240 by 300 units, so neighbours come
// no closer than 240 - 2 * 40 = 160, above the 120 of two radii. Next to a wall the centre stays
// at least 120 - 40 = 80 away, more than one radius.
constexpr F32 StartJitter = 40;               // units
constexpr F32 MinSpeed = 100, MaxSpeed = 300; // units/s
// Gives circles of 0.6 m moving at 1 to 3 m/s, sizes Box2D is tuned for. Lengths and velocities
// are multiplied by it on the way in, and speeds read back are divided by it.
constexpr F32 BoxScale = 0.01f;               // Box2D metres per level unit
constexpr F32 BoxRestitution = 0.9f;
constexpr S32 BoxVelocityIterations = 8;
constexpr S32 BoxPositionIterations = 3;
constexpr F32 RestingSpeed = 1e-5f; // units/s

struct Start
{
    Point pos;
    Point vel;
};

// Seeds a new generator on each call, so both benchmarks get the same list. Adding or reordering a
// draw shifts the values that follow and changes the scene for both.
std::vector<Start> makeStarts()
{
    std::mt19937 random(Seed);
    std::uniform_real_distribution<F32> jitter(-StartJitter, StartJitter);
    std::uniform_real_distribution<F32> speed(MinSpeed, MaxSpeed);
    std::uniform_real_distribution<F32> heading(0, 2 * 3.14159265f);
    const F32 cellWidth = 2 * ArenaHalfSize / GridColumns;
    const F32 cellHeight = 2 * ArenaHalfSize / GridRows;
    std::vector<Start> starts;
    for (S32 i = 0; i < ItemCount; i++)
    {
        // The added half picks the middle of the cell: index 27 is column 2, row 1, so x = -3000 +
        // 240 * 2.5 = -2400 and y = -3000 + 300 * 1.5 = -2550.
        const Point cellCentre(-ArenaHalfSize + cellWidth * (F32(i % GridColumns) + 0.5f),
                               -ArenaHalfSize + cellHeight * (F32(i / GridColumns) + 0.5f));
        Point vel;
        vel.setPolar(speed(random), heading(random));
        starts.push_back({cellCentre + Point(jitter(random), jitter(random)), vel});
    }
    return starts;
}

void runVantrel(benchmark::State &state)
{
    const std::vector<Start> starts = makeStarts();
    S32 moving = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        PhysicsArena arena;
        // The centre line of the walls, 3025, which leaves the inner faces at 3000. This is an
        // integer division, so keep WallWidth even: runBox2D halves it as a float, and an odd
        // width would make the two rooms differ.
        arena.addSquareRoom(ArenaHalfSize + WallWidth / 2, WallWidth);
        std::vector<TestItem *> items;
        for (const Start &start : starts)
            items.push_back(arena.add(new TestItem(), start.pos, start.vel));
        state.ResumeTiming();

        for (S32 i = 0; i < StepsPerRun; i++)
            arena.step(StepMs);

        state.PauseTiming();
        // Reset per iteration, so the counter reports the last run only; each comparison below
        // adds 0 or 1.
        moving = 0;
        for (TestItem *item : items)
            moving += item->getActualVel().len() > RestingSpeed;
        state.ResumeTiming();
    }
    // kIsRate divides by the measured time, so the value passed is the total number of steps: 3
    // iterations of 1000 give 3000.
    state.counters["steps/s"] =
        benchmark::Counter(F64(state.iterations()) * StepsPerRun, benchmark::Counter::kIsRate);
    state.counters["moving_at_end"] = moving;
}

// Takes the centre and half extents in level units and scales them here. The shape and definition
// may be locals because CreateFixture clones the shape.
void addBoxWall(b2Body *walls, F32 centreX, F32 centreY, F32 halfWidth, F32 halfHeight)
{
    b2PolygonShape box;
    box.SetAsBox(halfWidth * BoxScale, halfHeight * BoxScale, b2Vec2(centreX * BoxScale, centreY * BoxScale),
                 0);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0;
    fixture.restitution = BoxRestitution;
    walls->CreateFixture(&fixture);
}

void runBox2D(benchmark::State &state)
{
    const std::vector<Start> starts = makeStarts();
    const F32 wallCentre = ArenaHalfSize + WallWidth / 2.0f;
    // Reaches past the inner face by a full wall width, to 3050, so that neighbouring walls
    // overlap in the corners and leave no gap.
    const F32 wallHalfLength = ArenaHalfSize + WallWidth;
    const F32 wallHalfWidth = WallWidth / 2.0f;
    // Box2D computes mass as density times area, so the item's mass is divided by the circle's
    // area in square metres, hence BoxScale twice. Mass 4 and radius 60 give 4 / 1.131, about
    // 3.54.
    const F32 density =
        TestItem::Mass / (3.14159265f * TestItem::Radius * TestItem::Radius * BoxScale * BoxScale);
    S32 moving = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        b2World world(b2Vec2(0, 0));
        // A default b2BodyDef is static, so the walls stay put and need no density.
        b2BodyDef wallDef;
        b2Body *walls = world.CreateBody(&wallDef);
        addBoxWall(walls, 0, -wallCentre, wallHalfLength, wallHalfWidth);
        addBoxWall(walls, 0, wallCentre, wallHalfLength, wallHalfWidth);
        addBoxWall(walls, -wallCentre, 0, wallHalfWidth, wallHalfLength);
        addBoxWall(walls, wallCentre, 0, wallHalfWidth, wallHalfLength);

        b2CircleShape circle;
        circle.m_radius = TestItem::Radius * BoxScale;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = density;
        fixture.friction = 0;
        fixture.restitution = BoxRestitution;
        std::vector<b2Body *> bodies;
        for (const Start &start : starts)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(start.pos.x * BoxScale, start.pos.y * BoxScale);
            def.linearVelocity.Set(start.vel.x * BoxScale, start.vel.y * BoxScale);
            b2Body *body = world.CreateBody(&def);
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        state.ResumeTiming();

        for (S32 i = 0; i < StepsPerRun; i++)
            world.Step(StepMs * 0.001f, BoxVelocityIterations, BoxPositionIterations);

        state.PauseTiming();
        moving = 0;
        // Converted back to level units so that both engines are held to the same threshold. A
        // body that Box2D has put to sleep has zero velocity and is not counted.
        for (b2Body *body : bodies)
            moving += body->GetLinearVelocity().Length() / BoxScale > RestingSpeed;
        state.ResumeTiming();
    }
    state.counters["steps/s"] =
        benchmark::Counter(F64(state.iterations()) * StepsPerRun, benchmark::Counter::kIsRate);
    state.counters["moving_at_end"] = moving;
}

void printSummary(const MedianTable &table)
{
    std::printf("\nsteps/s per repetition, then the median\n");
    // These names must match the ones registered in main, and the text after the space must match
    // the counter's name.
    for (const char *name : {"Vantrel/TestItems500", "Box2D/TestItems500"})
        table.printSamples(name, std::string(name) + " steps/s", 1, "steps/s");
    table.printRatio("Vantrel / Box2D (above 1: Vantrel is faster)", "Vantrel/TestItems500 steps/s",
                     "Box2D/TestItems500 steps/s");
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    benchmark::RegisterBenchmark("Vantrel/TestItems500", runVantrel)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Box2D/TestItems500", runBox2D)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    return runBenchmarks(printSummary);
}
