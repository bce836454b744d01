// The server game in this process stepped by a fixed 33 ms clock as fast as
// it goes.
//
// 16 robots on a walled death-match level, two drivers: the default robot
// script, and a C++ driver making the same method calls on the same robots
// directly (their scripts' ticks only hand the robot to it), which shows
// what the script and the binding cost.
// Each figure: simulated seconds per wall second, and the robots' share of
// a frame (the frame time beyond that of the same level without robots).
// Printed: the median of each figure and the ratio of the medians.
//
// Then every sample level with 3 against 3 default robots (6 on one team
// where the level has one) for a fixed simulated time, or until its game
// ends: the objective events per minute of play (a change of a team score,
// or a rise of a player score in a game without teams: kills score no team
// points in the objective game types, and in a death match they are the
// objective), the seconds to the first, the minutes played, and the robots'
// cost per robot tick (frame time beyond that of the level without robots,
// per robot and tick). Printed: the median of each.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "lua/binding/LuaWrapper.h"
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
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Vyn;

namespace
{
constexpr U32 StepMs = 33;
constexpr int Frames = 300;
constexpr int RobotCount = 16;
MedianTable gMedians;

constexpr int RobotsPerTeam = 3;
constexpr double LevelMinutes = 3;
constexpr int LevelFrames = int(LevelMinutes * 60000 / StepMs);

// The C++ driver's robot: its tick hands it to the driver, so that the move
// it makes is the one the frame uses (the server clears robots' moves right
// before their tick).
const char *const DrivenBot = "function getName() return nil end\nfunction main() end\n"
                              "function onTick(deltaMs) driveInCpp(bot, deltaMs) end\n";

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

int driveInCpp(lua_State *L);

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
        std::ofstream(root + "/robots/driven.bot") << DrivenBot;
        // The folders live as long as the settings that own them.
        settings = std::make_shared<GameSettings>();
        *GameSettings::getFolderManager() = FolderManager(root + "/levels", root + "/robots", "", "", root, root,
                                                          root, std::string(VANTREL_RESOURCE_DIR) + "/scripts",
                                                          root, "", "");
        setScriptsFolder(std::string(VANTREL_RESOURCE_DIR) + "/scripts");
        setScriptInstructionBudget(0);
        startLua();
        lua_register(getLuaState(), "driveInCpp", driveInCpp);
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

// A frame of a game without humans: robots alone would suspend it.
void step(ServerGame &game)
{
    game.leaveSuspension();
    game.idle(StepMs);
}

// The scores whose changes are objective events: the teams' in a team game,
// the players' otherwise.
std::vector<S32> objectiveScores(ServerGame &game)
{
    std::vector<S32> scores;
    if (game.getGameType<GameType>()->isTeamGame())
        for (S32 i = 0; i < game.getTeamCount(); i++)
            scores.push_back(static_cast<Team *>(game.getTeam(i))->getScore());
    else
        for (const RefPtr<ClientInfo> &client : game.getClientInfos())
            scores.push_back(client->getScore());
    return scores;
}

int countEvents(const std::vector<S32> &before, const std::vector<S32> &after, bool teamGame)
{
    int events = 0;
    for (size_t i = 0; i < std::min(before.size(), after.size()); i++)
        events += teamGame ? after[i] != before[i] : after[i] > before[i];
    return events;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The level's text with 3 default robots on each of its first two teams.
std::string withRobots(const std::string &level)
{
    const bool oneTeam = level.find("\nTeam ") == level.rfind("\nTeam ");
    std::string text = level;
    if (!text.empty() && text.back() != '\n') text += "\n";
    for (int i = 0; i < 2 * RobotsPerTeam; i++)
        text += "Robot " + std::to_string(oneTeam ? 0 : i % 2) + " s_bot.bot\n";
    return text;
}

// Plays the level for LevelFrames or until its game is over; the objective
// events per minute of play and the robots' microseconds per robot tick.
void playLevel(const Folder &folder, const std::string &name, const std::string &level)
{
    std::unique_ptr<ServerGame> empty = hostLevel(folder, level);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < LevelFrames; i++)
        step(*empty);
    const double emptySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    empty.reset();

    std::unique_ptr<ServerGame> game = hostLevel(folder, withRobots(level));
    GameType *gameType = game->getGameType<GameType>();
    const bool teamGame = gameType->isTeamGame();
    const S32 robots = game->getRobotListSize();
    std::vector<S32> scores = objectiveScores(*game);
    int events = 0;
    int frames = 0;
    int firstEventFrame = LevelFrames;
    start = std::chrono::steady_clock::now();
    while (frames < LevelFrames && !gameType->isGameOver())
    {
        step(*game);
        frames++;
        std::vector<S32> now = objectiveScores(*game);
        events += countEvents(scores, now, teamGame);
        if (events > 0) firstEventFrame = std::min(firstEventFrame, frames);
        scores = std::move(now);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double minutes = frames * StepMs / 60000.0;
    gMedians.add(name + " events per minute", events / minutes);
    gMedians.add(name + " s to the first", firstEventFrame * StepMs / 1000.0);
    gMedians.add(name + " minutes played", minutes);
    const double robotSeconds = seconds - emptySeconds * frames / LevelFrames;
    gMedians.add(name + " us per robot tick", robotSeconds * 1e6 / (double(frames) * std::max(robots, 1)));
    // A script error ends its robot: the figures above would not be the script's.
    if (game->getRobotListSize() != robots)
        std::printf("%s: %d of %d robots ended early\n", name.c_str(), robots - game->getRobotListSize(), robots);
    game.reset();
}

// The default robot's calls in a death match, made from C++: its health
// (dead, or hit: shield), the closest enemy in view, sight, the grace check
// of an enemy just come into view, and the firing solution of the active
// weapon; then straight at it while in sight, circling it when near, by
// waypoints when out of sight; with none in view, waypoints towards the
// closest enemy anywhere. Its tuning is the script's.
constexpr F32 CircleDistance = 250;
constexpr F32 CircleThrust = 0.6f;
constexpr S32 ShieldMs = 600;
constexpr S32 GraceMs = 2500;
constexpr F32 GraceRadius = 300;
constexpr S32 SightingGapMs = 500;

// What the script keeps between ticks, per robot.
struct DriverState
{
    F32 lastHealth = 1;
    S32 now = 0;
    S32 hitAt = -1000000;
    const VtObject *foe = nullptr;
    S32 foeSince = 0;
    S32 foeSeenAt = -1000000;
    bool foeFresh = false;
};

struct CppDriver
{
    std::vector<Point> spawns;
    std::unordered_map<const Robot *, DriverState> states;
};
CppDriver gDriver;

void thrustTowards(Robot *robot, const Point &point, Move &move)
{
    const F32 heading = robot->getActualPos().angleTo(point);
    const F32 speed = std::min((point - robot->getActualPos()).len() / F32(move.time), 1.0f);
    move.x = speed * std::cos(heading);
    move.y = speed * std::sin(heading);
}

void steer(Robot *robot, const Point &target, Move &move)
{
    Point waypoint;
    if (!robot->getWaypoint(target, waypoint)) waypoint = target;
    thrustTowards(robot, waypoint, move);
}

bool spared(DriverState &state, const VtObject *enemy, const Point &pos)
{
    if (enemy != state.foe || state.now - state.foeSeenAt > SightingGapMs)
    {
        state.foe = enemy;
        state.foeSince = state.now;
        state.foeFresh = enemy->getHealth() >= 1 &&
                         std::any_of(gDriver.spawns.begin(), gDriver.spawns.end(),
                                     [&](const Point &spawn) { return (spawn - pos).len() < GraceRadius; });
    }
    state.foeSeenAt = state.now;
    return state.foeFresh && state.now - state.foeSince < GraceMs && state.now - state.hitAt >= GraceMs;
}

void shieldUnderFire(DriverState &state, Robot *robot, Move &move)
{
    const F32 health = robot->getHealth();
    if (health < state.lastHealth) state.hitAt = state.now;
    state.lastHealth = health;
    if (state.now - state.hitAt >= ShieldMs) return;
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
        if (robot->getLoadout().getModule(slot) == ModuleShield) move.modulePrimary[slot] = true;
}

void drive(Robot *robot, S32 deltaMs)
{
    DriverState &state = gDriver.states[robot];
    state.now += deltaMs;
    if (robot->getHealth() <= 0) return;
    Move move = robot->getCurrentMove();
    shieldUnderFire(state, robot, move);
    if (VtObject *enemy = robot->findClosestEnemy(false, robot->getViewArea()))
    {
        const Point target = enemy->getPos();
        const bool inSight = robot->canSeePoint(target, false);
        const WeaponInfo &weapon = getWeaponInfo(robot->getLoadout().getActiveWeapon());
        F32 angle;
        if (!spared(state, enemy, target))
        {
            if (!inSight)
                move.angle = robot->getActualPos().angleTo(target);
            else if (robot->findIntercept(enemy, F32(weapon.projectileVelocity), F32(weapon.projectileLifeTime),
                                          angle))
            {
                move.angle = angle;
                move.fire = true;
            }
        }
        if (!inSight)
            steer(robot, target, move);
        else if ((target - robot->getActualPos()).len() < CircleDistance)
        {
            const F32 heading = robot->getActualPos().angleTo(target) + F32(M_PI / 2);
            move.x = CircleThrust * std::cos(heading);
            move.y = CircleThrust * std::sin(heading);
        }
        else
            thrustTowards(robot, target, move);
    }
    else if (VtObject *anywhere = robot->findClosestEnemy(true, Rect()))
    {
        move.angle = robot->getActualPos().angleTo(anywhere->getPos());
        steer(robot, anywhere->getPos(), move);
    }
    robot->setCurrentMove(move);
}

// driveInCpp(bot, deltaMs), for the driven robots' ticks.
int driveInCpp(lua_State *L)
{
    if (Robot *robot = checkLuaObject<Robot>(L, 1)) drive(robot, S32(lua_tonumber(L, 2)));
    return 0;
}

// Seconds of wall time for Frames frames.
double runFrames(ServerGame &game)
{
    gDriver = CppDriver();
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (object->getObjectTypeNumber() == TypeNumber::ShipSpawn)
            gDriver.spawns.push_back(static_cast<VtObject *>(object)->getPos());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Frames; i++)
        game.idle(StepMs);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void benchRobots(benchmark::State &state, const char *bot, const std::string &name)
{
    TNL::NetClassRep::initialize();
    Folder folder;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<ServerGame> empty = hostLevel(folder, walledLevel(0, bot));
        const double emptySeconds = runFrames(*empty);
        empty.reset();
        std::unique_ptr<ServerGame> game = hostLevel(folder, walledLevel(RobotCount, bot));
        state.ResumeTiming();
        const double seconds = runFrames(*game);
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
    benchRobots(state, "s_bot.bot", "script");
}
void BM_CppDrivenRobots(benchmark::State &state)
{
    benchRobots(state, "driven.bot", "c++");
}
BENCHMARK(BM_ScriptRobots)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppDrivenRobots)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The sample levels, by game type, with their names for the table.
std::vector<std::pair<std::string, std::string>> sampleLevels()
{
    std::vector<std::pair<std::string, std::string>> levels;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(VANTREL_RESOURCE_DIR) + "/levels"))
        if (entry.path().extension() == ".level")
        {
            const std::string text = readFile(entry.path().string());
            // The game-type line follows the format line.
            std::istringstream lines(text);
            std::string format, gameType;
            std::getline(lines, format);
            lines >> gameType;
            levels.emplace_back(gameType + " " + entry.path().stem().string(), text);
        }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// One benchmark per sample level, "BM_SampleLevel/<game type> <level>".
void registerSampleLevels()
{
    for (const auto &[name, text] : sampleLevels())
        benchmark::RegisterBenchmark(("BM_SampleLevel/" + name).c_str(),
                                     [name = name, text = text](benchmark::State &state) {
                                         TNL::NetClassRep::initialize();
                                         Folder folder;
                                         for (auto _ : state)
                                             playLevel(folder, name, text);
                                     })
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    registerSampleLevels();
    initializeInterleaved(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (gMedians.count("script sim s per wall s") || gMedians.count("c++ sim s per wall s"))
    {
        std::printf("\n16 robots, %d frames of %u ms, medians:\n", Frames, StepMs);
        for (const char *figure : {"sim s per wall s", "robot share"})
        {
            gMedians.printSamples(std::string("script ") + figure, std::string("script ") + figure, 1, "");
            gMedians.printSamples(std::string("c++ ") + figure, std::string("c++ ") + figure, 1, "");
            gMedians.printRatio(std::string("script / c++ ") + figure, std::string("script ") + figure,
                                std::string("c++ ") + figure);
        }
    }
    std::printf("\nSample levels, %d against %d robots, %.0f simulated minutes (less when the game ends), "
                "medians:\n",
                RobotsPerTeam, RobotsPerTeam, LevelMinutes);
    for (const auto &[name, text] : sampleLevels())
    {
        if (!gMedians.count(name + " events per minute")) continue;
        for (const char *figure : {" events per minute", " s to the first", " minutes played", " us per robot tick"})
            gMedians.printSamples(name + figure, name + figure, 1, "");
    }
    return 0;
}
