// 16 robots on a walled level, the server game in this process stepped by a
// fixed 33 ms clock as fast as it goes. Two drivers: the default robot
// script, and a C++ driver making the same method calls on the same robots
// directly (their scripts do nothing), which shows what the binding costs.
// Each figure: simulated seconds per wall second, and the robots' share of
// a frame (the frame time beyond that of the same level without robots).
// Printed: the median of each figure and the ratio of the medians.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/objects/WeaponInfo.h"
#include "scripting/LuaState.h"
#include "scripting/Robot.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"

#include "MedianTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
constexpr U32 StepMs = 33;
constexpr int Frames = 300;
constexpr int RobotCount = 16;
MedianTable gMedians;

const char *const QuietBot = "function getName() return nil end\nfunction main() end\n";

// A room of 3000 with four pillars; robots spawn along both sides.
std::string walledLevel(int robots, const char *bot)
{
    std::string level = "LevelFormat 2\nGameType 10 100\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                        "PolyWall -1500 -1500 1500 -1500 1500 -1450 -1500 -1450\n"
                        "PolyWall -1500 1450 1500 1450 1500 1500 -1500 1500\n"
                        "PolyWall -1500 -1500 -1450 -1500 -1450 1500 -1500 1500\n"
                        "PolyWall 1450 -1500 1500 -1500 1500 1500 1450 1500\n";
    for (int x : {-500, 500})
        for (int y : {-500, 500})
            level += "PolyWall " + std::to_string(x - 100) + " " + std::to_string(y - 100) + " " +
                     std::to_string(x + 100) + " " + std::to_string(y - 100) + " " + std::to_string(x + 100) +
                     " " + std::to_string(y + 100) + " " + std::to_string(x - 100) + " " +
                     std::to_string(y + 100) + "\n";
    level += "Spawn 0 -1200 -1000\nSpawn 0 -1200 0\nSpawn 0 -1200 1000\n";
    level += "Spawn 1 1200 -1000\nSpawn 1 1200 0\nSpawn 1 1200 1000\n";
    for (int i = 0; i < robots; i++)
        level += "Robot " + std::to_string(i % 2) + " " + bot + "\n";
    return level;
}

struct Folder
{
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-robots-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        for (const char *sub : {"levels", "robots"})
            std::filesystem::create_directories(root + "/" + sub);
        std::filesystem::copy_file(std::string(VANTREL_RESOURCE_DIR) + "/robots/s_bot.bot",
                                   root + "/robots/s_bot.bot");
        std::ofstream(root + "/robots/quiet.bot") << QuietBot;
        // The folders live as long as the settings that own them.
        settings = std::make_shared<GameSettings>();
        *GameSettings::getFolderManager() = FolderManager(root + "/levels", root + "/robots", "", "", root, root,
                                                          root, std::string(VANTREL_RESOURCE_DIR) + "/scripts",
                                                          root, "", "");
        setScriptsFolder(std::string(VANTREL_RESOURCE_DIR) + "/scripts");
        setScriptInstructionBudget(0);
        startLua();
    }
    ~Folder()
    {
        shutdownLua();
        std::filesystem::remove_all(root);
    }
    std::string root;
    std::shared_ptr<GameSettings> settings;
};

std::unique_ptr<ServerGame> hostLevel(const Folder &folder, const std::string &text)
{
    std::ofstream(folder.root + "/levels/bench.level") << text;
    auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"bench.level"}, folder.root + "/levels");
    source->readLevelInfo(folder.root + "/levels/bench.level", 0);
    auto server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), folder.settings, source, false, true);
    server->switchLevel(0);
    server->leaveSuspension();
    return server;
}

// The default robot's calls, made from C++: the closest enemy in view,
// sight and the firing solution of the active weapon, then circling it when
// near or a waypoint towards it; with none in view, a waypoint towards the
// closest enemy anywhere.
constexpr F32 CircleDistance = 250;
constexpr F32 CircleThrust = 0.6f;

void steer(Robot *robot, const Point &target, Move &move)
{
    Point waypoint;
    if (!robot->getWaypoint(target, waypoint)) return;
    const F32 heading = robot->getActualPos().angleTo(waypoint);
    const F32 speed = std::min((waypoint - robot->getActualPos()).len() / F32(move.time), 1.0f);
    move.x = speed * std::cos(heading);
    move.y = speed * std::sin(heading);
}

void driveInCpp(ServerGame &game)
{
    for (S32 i = 0; i < game.getRobotListSize(); i++)
    {
        Robot *robot = dynamic_cast<Robot *>(game.getBot(i));
        if (!robot || robot->hasExploded()) continue;
        Move move = robot->getCurrentMove();
        if (VtObject *enemy = robot->findClosestEnemy(false, robot->getViewArea()))
        {
            const Point target = enemy->getPos();
            const bool inSight = robot->canSeePoint(target, false);
            const WeaponInfo &weapon = getWeaponInfo(robot->getLoadout().getActiveWeapon());
            F32 angle;
            if (robot->findIntercept(enemy, F32(weapon.projectileVelocity), F32(weapon.projectileLifeTime), angle))
            {
                move.angle = angle;
                move.fire = inSight;
            }
            else
                move.angle = robot->getActualPos().angleTo(target);
            if (inSight && (target - robot->getActualPos()).len() < CircleDistance)
            {
                const F32 heading = robot->getActualPos().angleTo(target) + F32(M_PI / 2);
                move.x = CircleThrust * std::cos(heading);
                move.y = CircleThrust * std::sin(heading);
            }
            else
                steer(robot, target, move);
        }
        else if (VtObject *anywhere = robot->findClosestEnemy(true, Rect()))
        {
            move.angle = robot->getActualPos().angleTo(anywhere->getPos());
            steer(robot, anywhere->getPos(), move);
        }
        robot->setCurrentMove(move);
    }
}

// Seconds of wall time for Frames frames.
double runFrames(ServerGame &game, bool cppDriver)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Frames; i++)
    {
        if (cppDriver) driveInCpp(game);
        game.idle(StepMs);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void benchRobots(benchmark::State &state, const char *bot, bool cppDriver, const std::string &name)
{
    TNL::NetClassRep::initialize();
    Folder folder;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<ServerGame> empty = hostLevel(folder, walledLevel(0, bot));
        const double emptySeconds = runFrames(*empty, false);
        empty.reset();
        std::unique_ptr<ServerGame> game = hostLevel(folder, walledLevel(RobotCount, bot));
        state.ResumeTiming();
        const double seconds = runFrames(*game, cppDriver);
        state.PauseTiming();
        const double simulated = Frames * StepMs / 1000.0;
        gMedians.add(name + " sim s per wall s", simulated / seconds);
        gMedians.add(name + " robot share", (seconds - emptySeconds) / seconds);
        game.reset();
        state.ResumeTiming();
    }
}

void BM_ScriptRobots(benchmark::State &state)
{
    benchRobots(state, "s_bot.bot", false, "script");
}
void BM_CppDrivenRobots(benchmark::State &state)
{
    benchRobots(state, "quiet.bot", true, "c++");
}
BENCHMARK(BM_ScriptRobots)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppDrivenRobots)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n16 robots, %d frames of %u ms, medians:\n", Frames, StepMs);
    for (const char *figure : {"sim s per wall s", "robot share"})
    {
        gMedians.printSamples(std::string("script ") + figure, std::string("script ") + figure, 1, "");
        gMedians.printSamples(std::string("c++ ") + figure, std::string("c++ ") + figure, 1, "");
        gMedians.printRatio(std::string("script / c++ ") + figure, std::string("script ") + figure,
                            std::string("c++ ") + figure);
    }
    return 0;
}
