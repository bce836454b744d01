// Shots on the server, in two figures.
//
// Ticks: 64 players' ships fly scripted moves in a walled room with pillars
// and hold fire with the Phaser; each fixed 10 ms tick applies one 10 ms move
// per ship, then idles every object of the level as the server does. A
// Phaser fires every 100 ms and its bullet lives 1000 ms, so one gun keeps at
// most ten bullets in the air, fewer as walls, ships and blasts end them:
// each ship fires two more guns between its own shots, which keeps about
// 1,280 bullets live. 100 seekers hunt the ships, a new one replacing each
// that explodes. The game type lets nothing damage a ship, so every ship
// flies the whole run. Measured after a 2 s warm-up: wall time per tick and
// its ratio to the 10 ms frame the tick must fit in.
//
// Casts: the segment test a bullet makes each pass (GridDatabase's
// findObjectLOS for the bullets' types) beside Box2D 2.4's world ray cast
// for the closest fixture, on the same walls (the level's barriers as static
// polygons) and the same 100,000 segments: the first-pass casts of the
// bullets of the ticks scenario, tick after tick. Measured: ns per cast of
// each, and their ratio.
//
// Every figure is taken over Repetitions repetitions, which run interleaved;
// each repetition, the medians and the ratios of the medians are printed
// after the table.
#include "core/GridDatabase.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Move.h"
#include "game/objects/ObjType.h"
#include "game/ship/Projectile.h"
#include "game/ship/Seeker.h"
#include "game/ship/Ship.h"
#include "game/ship/Weapons.h"
#include "tests/game/TestGame.h"
#include "tests/game/objects/PhysicsArena.h"

#include "MedianTable.h"
#include "TestClient.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 ShipCount = 64;
constexpr S32 GridSide = 8;
constexpr F32 ShipSpacing = 600; // units between ships at the start
constexpr U32 TickMs = 10;
constexpr F64 FrameMs = TickMs;
constexpr S32 WarmUpTicks = 200;
constexpr S32 TicksPerRun = 600;
constexpr S32 SeekerCount = 100;
// Each ship's own gun and the scenario's extra ones fire in turn, evenly
// spread over the Phaser's 100 ms.
constexpr U32 PhaserDelayTicks = 100 / TickMs;
constexpr U32 GunCount = 3;
constexpr S32 Repetitions = 5;
constexpr U32 Seed = 20250619;

constexpr S32 CastCount = 100000;
constexpr F32 RoomInside = 2900; // units from the centre to near the room's walls
constexpr F32 BoxScale = 0.01f;  // Box2D metres per level unit

const char *const WallLines[] = {
    "BarrierMaker 50 -3000 -3000 3000 -3000 3000 3000 -3000 3000 -3000 -3000",
    "PolyWall -700 -700 -500 -700 -500 -500 -700 -500",
    "PolyWall 500 500 700 500 700 700 500 700",
    "PolyWall 500 -700 700 -700 700 -500 500 -500",
    "BarrierMaker 40 -200 600 200 600",
    "BarrierMaker 40 600 -200 600 200",
    "BarrierMaker 40 -600 -200 -600 200",
};

// Lets nothing damage a ship: ships fly the whole run.
class HarmlessGameType : public GameType
{
  public:
    bool objectCanDamageObject(VtObject *damager, VtObject *target) const override
    {
        return !isShipType(target->getObjectTypeNumber());
    }
};

void addWalls(TestGame &game)
{
    for (const char *line : WallLines)
        addWallLine(game, LevelLineWords(line));
}

// Each ship circles at its own phase, Turbo on and off, always firing.
Move scriptedMove(S32 ship, S32 tick)
{
    const S32 t = tick + ship * 37;
    const F32 angle = F32(t) * 0.02f + F32(ship);
    Move move(std::cos(angle), std::sin(angle), angle);
    move.modulePrimary[0] = (t / 100) % 2 == 0; // Turbo
    move.fire = true;
    move.time = TickMs;
    return move;
}

struct Scenario
{
    TestGame game;
    std::vector<RefPtr<GameConnection>> connections;
    std::vector<TNL::SafePtr<Ship>> ships;
    std::vector<TNL::SafePtr<Seeker>> seekers;
    std::mt19937 random{Seed};

    Scenario()
    {
        (new HarmlessGameType())->addToGame(&game, game.getGameObjDatabase());
        addWalls(game);
        for (S32 i = 0; i < ShipCount; i++)
        {
            const Point pos((F32(i % GridSide) - 3.5f) * ShipSpacing,
                            (F32(i / GridSide) - 3.5f) * ShipSpacing);
            ClientInfo *player = game.addPlayer(("Pilot" + std::to_string(i)).c_str());
            Ship *ship = new Ship(player, 0, pos, false);
            ship->setOwner(player);
            ship->addToGame(&game, game.getGameObjDatabase());
            connections.push_back(new GameConnection());
            connections.back()->setControlObject(ship);
            ships.push_back(ship);
        }
        seekers.resize(SeekerCount);
        replaceExplodedSeekers();
    }

    void replaceExplodedSeekers()
    {
        std::uniform_real_distribution<F32> coordinate(-RoomInside, RoomInside);
        std::uniform_real_distribution<F32> heading(-FloatPi, FloatPi);
        const F32 speed = F32(getWeaponInfo(WeaponSeeker).projectileVelocity);
        for (TNL::SafePtr<Seeker> &seeker : seekers)
        {
            if (seeker && !seeker->isExploded()) continue;
            const F32 angle = heading(random);
            Seeker *fresh = new Seeker(Point(coordinate(random), coordinate(random)),
                                       Point(std::cos(angle), std::sin(angle)) * speed, angle, nullptr);
            fresh->addToGame(&game, game.getGameObjDatabase());
            seeker = fresh;
        }
    }

    void tick(S32 index)
    {
        for (S32 i = 0; i < ShipCount; i++)
        {
            Ship *ship = ships[i];
            const Move move = scriptedMove(i, index);
            ship->setCurrentMove(move);
            ship->idle(IdlePathServerClientMove);
            const U32 phase = U32(index) % PhaserDelayTicks;
            if (phase != 0 && phase * GunCount % PhaserDelayTicks < GunCount)
                createWeaponProjectiles(WeaponPhaser, Point(std::cos(move.angle), std::sin(move.angle)),
                                        ship->getActualPos(), ship->getActualVel(), 0, Ship::FireOffset,
                                        ship);
        }
        replaceExplodedSeekers();

        game.advanceTime(TickMs);
        Vector<TNL::SafePtr<VtObject>> objects;
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            objects.push_back(static_cast<VtObject *>(object));
        for (VtObject *object : objects)
        {
            if (!object) continue;
            Move move = object->getCurrentMove();
            move.time = TickMs;
            object->setCurrentMove(move);
            object->idle(IdlePathServer);
        }
        game.processDeleteList(TickMs);
    }

    S32 liveBullets() const
    {
        S32 count = 0;
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            if (const Projectile *bullet = dynamic_cast<const Projectile *>(static_cast<VtObject *>(object)))
                count += bullet->isAlive() ? 1 : 0;
        return count;
    }
};

void BM_ShipsFiringWithSeekers(benchmark::State &state)
{
    QuietStdoutLog quiet;
    F64 msPerTick = 0;
    S32 bullets = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scenario = std::make_unique<Scenario>();
        // Into the steady state: the guns' bullets have filled the air.
        for (S32 tick = 0; tick < WarmUpTicks; tick++)
            scenario->tick(tick);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (S32 tick = 0; tick < TicksPerRun; tick++)
            scenario->tick(WarmUpTicks + tick);
        const std::chrono::duration<F64, std::milli> spent = std::chrono::steady_clock::now() - start;
        msPerTick = spent.count() / TicksPerRun;

        state.PauseTiming();
        bullets = scenario->liveBullets();
        scenario.reset();
        state.ResumeTiming();
    }
    state.counters["ms/tick"] = msPerTick;
    state.counters["of_frame"] = msPerTick / FrameMs;
    state.counters["bullets"] = bullets;
}

// ---- Segment casts ----

struct Segment
{
    Point start, end;
};

// The walls of the ticks' level alone, and the segments that the bullets of
// the ticks scenario cast in their first pass of each tick after its
// warm-up.
struct CastScene
{
    TestGame game;
    std::vector<Segment> segments;

    CastScene()
    {
        QuietStdoutLog quiet;
        (new GameType())->addToGame(&game, game.getGameObjDatabase());
        addWalls(game);

        Scenario shots;
        S32 tick = 0;
        for (; tick < WarmUpTicks; tick++)
            shots.tick(tick);
        while (S32(segments.size()) < CastCount)
        {
            for (DatabaseObject *object : *shots.game.getGameObjDatabase()->getObjectList())
            {
                const Projectile *bullet = dynamic_cast<const Projectile *>(static_cast<VtObject *>(object));
                if (!bullet || !bullet->isAlive() || bullet->hasCollided()) continue;
                const Point start = bullet->getPos();
                segments.push_back({start, start + bullet->getVel() * (F32(TickMs) * 0.001f)});
            }
            shots.tick(tick++);
        }
        segments.resize(CastCount);
    }

    std::vector<const Vector<Point> *> wallPolygons() const
    {
        std::vector<const Vector<Point> *> polygons;
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            if (object->getObjectTypeNumber() == TypeNumber::Barrier)
                if (const Vector<Point> *poly = object->getCollisionPoly()) polygons.push_back(poly);
        return polygons;
    }
};

CastScene &castScene()
{
    static CastScene scene;
    return scene;
}

// Casts every segment of the scene per iteration; cast answers whether the
// segment hit a wall. Sets the ns per cast and the hits of the last pass.
template <class Cast> void timeCasts(benchmark::State &state, const Cast &cast)
{
    const std::vector<Segment> &segments = castScene().segments;
    S32 hits = 0;
    F64 ns = 0;
    for (auto _ : state)
    {
        hits = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const Segment &segment : segments)
            hits += cast(segment) ? 1 : 0;
        ns += std::chrono::duration<F64, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["ns/cast"] = ns / (F64(state.iterations()) * F64(segments.size()));
    state.counters["hits"] = hits;
}

void BM_VantrelCasts(benchmark::State &state)
{
    GridDatabase *database = castScene().game.getGameObjDatabase();
    timeCasts(state,
              [database](const Segment &segment)
              {
                  F32 time;
                  Point normal;
                  return database->findObjectLOS(isSeekerCollideType, StateRender, segment.start, segment.end,
                                                 time, normal) != nullptr;
              });
}

// The closest fixture on the ray, as a bullet wants it.
class ClosestHit : public b2RayCastCallback
{
  public:
    float ReportFixture(b2Fixture *fixture, const b2Vec2 &point, const b2Vec2 &normal,
                        float fraction) override
    {
        hit = true;
        return fraction;
    }
    bool hit = false;
};

b2Vec2 toBox(const Point &point)
{
    return b2Vec2(point.x * BoxScale, point.y * BoxScale);
}

void BM_Box2DCasts(benchmark::State &state)
{
    b2World world(b2Vec2(0, 0));
    b2BodyDef wallDef;
    b2Body *walls = world.CreateBody(&wallDef);
    for (const Vector<Point> *poly : castScene().wallPolygons())
    {
        std::vector<b2Vec2> points;
        for (const Point &p : *poly)
            points.push_back(toBox(p));
        b2PolygonShape shape;
        shape.Set(points.data(), S32(points.size()));
        walls->CreateFixture(&shape, 0);
    }
    timeCasts(state,
              [&world](const Segment &segment)
              {
                  ClosestHit closest;
                  world.RayCast(&closest, toBox(segment.start), toBox(segment.end));
                  return closest.hit;
              });
}

// Every repetition's figures with their medians, then the ratios of the medians.
void printSummary(const MedianTable &table)
{
    std::printf("\nPer repetition, then the median\n");
    for (const char *figure : {"Projectiles/ShipsFiringWithSeekers ms/tick", "Projectiles/ShipsFiringWithSeekers bullets",
                               "Projectiles/ShipsFiringWithSeekers hits", "Casts/Vantrel ns/cast", "Casts/Box2D ns/cast",
                               "Casts/Vantrel hits", "Casts/Box2D hits"})
        table.printSamples(figure, figure, 1, "");
    const F64 tick = table.median("Projectiles/ShipsFiringWithSeekers ms/tick");
    if (tick > 0)
        std::printf("median ms per tick / %.0f ms frame = %.3f (below 1: fits)\n", FrameMs, tick / FrameMs);
    table.printRatio("median ns per cast, Vantrel / Box2D (below 1: Vantrel is faster)", "Casts/Vantrel ns/cast",
                     "Casts/Box2D ns/cast");
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    benchmark::RegisterBenchmark("Projectiles/ShipsFiringWithSeekers", BM_ShipsFiringWithSeekers)
        ->Iterations(1)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Casts/Vantrel", BM_VantrelCasts)
        ->Iterations(10)
        ->Repetitions(Repetitions)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Casts/Box2D", BM_Box2DCasts)->Iterations(10)->Repetitions(Repetitions)->Unit(
        benchmark::kMillisecond);
    return runBenchmarks(printSummary);
}
