// Script calls as robots make them: a robot-like tick (a search of the
// object database, positions read through object methods, point arithmetic)
// called through a runner, with the instruction-budget hook and without it;
// and a bound method beside a plain Lua function of the same arithmetic.
// Each figure is the median over the repetitions; the ratios are of medians.

#include "MedianTable.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/objects/Asteroid.h"
#include "game/objects/TestItem.h"
#include "scripting/LuaScriptRunner.h"
#include "scripting/LuaState.h"
#include "tests/game/objects/TestHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using namespace Vyn;

constexpr int Repetitions = 7;
constexpr int ItemCount = 200;
// One script call runs this many inner calls, so the cost of entering the script is spread over
// 100000 of them and hardly touches the per-call rate.
constexpr int CallsPerLoop = 100000;

// The locals at the top outlive a call, so each tick goes on from where the last one left the
// robot. The search covers 600 units to each side of it. As the heading has unit length, a 33 ms
// tick moves it 0.033 units; with nothing found it stays put.
const char *const RobotScript = R"(
local found = {}
local me, heading = point.new(0, 0), point.new(1, 0)

function main() end

-- Steers toward the nearest item within reach, as a robot's tick does.
function onTick(deltaMs)
    for k in pairs(found) do found[k] = nil end
    vt:findAllObjectsInArea(found, me - point.new(600, 600), me + point.new(600, 600),
                            ObjType.TestItem, ObjType.Asteroid)
    local best, bestDist = nil, math.huge
    for i = 1, #found do
        local d = point.distSquared(found[i]:getPos(), me)
        if d < bestDist then best, bestDist = found[i], d end
    end
    if best then
        heading = point.normalize(best:getPos() - me)
        me = me + heading * (deltaMs * 0.001)
    end
end

function plainMulAdd(a, b, c) return a * b + c end

function boundLoop(calc, n)
    local sum = 0
    for i = 1, n do sum = calc:mulAdd(i, 0.5, sum) end
    return sum
end

function plainLoop(n)
    local sum = 0
    for i = 1, n do sum = plainMulAdd(i, 0.5, sum) end
    return sum
end
)";

// A program object whose one method does the plain function's arithmetic.
class Calculator
{
    VYN_LUA_DECLARE_CLASS(Calculator);

  public:
    void setProxyFlag(U8 *flag) { mFlag = flag; }
    // The script's calc:mulAdd(i, 0.5, sum) finds i at index 1, not the object. The arithmetic
    // must stay equal to plainMulAdd's, or the two loops no longer compare the call alone. The
    // returned 1 is the number of results on the stack.
    S32 lua_mulAdd(lua_State *L)
    {
        checkMethodArgs(L, luaArgs, luaClassName, "mulAdd");
        lua_pushnumber(L, lua_tonumber(L, 1) * lua_tonumber(L, 2) + lua_tonumber(L, 3));
        return 1;
    }

  private:
    U8 *mFlag = nullptr;
};

const char *const Calculator::luaClassName = "Calculator";
// The name here, the one in luaArgs and the one given to checkMethodArgs must agree; a null entry
// ends each table.
const LuaMethod<Calculator> Calculator::luaMethods[] = {{"mulAdd", &Calculator::lua_mulAdd}, {nullptr, nullptr}};
const LuaFunctionProfile Calculator::luaArgs[] = {
    {"mulAdd", {{{Arg::Num, Arg::Num, Arg::Num, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_CLASS(Calculator);

// The interpreter with the program's helper scripts and a runner of the
// robot-like script over a database of items.
class ScriptScene
{
  public:
    ScriptScene()
    {
        setScriptsFolder(VANTREL_RESOURCE_DIR "/scripts");
        ok = startLua();
        for (int i = 0; i < ItemCount; i++)
        {
            // The cast gives both branches of the conditional one pointer type. One item in four
            // is an asteroid: 50 of the 200.
            MoveObject *item = i % 4 == 0 ? static_cast<MoveObject *>(new Asteroid) : new TestItem;
            // Positions are computed, not drawn, so every scene holds the same layout within -1000
            // to 999 on each axis. Item 50 lands at (-150, 50): 4850 % 2000 - 1000 and 3050 % 2000
            // - 1000.
            item->setPos(Point(F32((i * 97) % 2000 - 1000), F32((i * 61) % 2000 - 1000)));
            item->addToGame(&host, host.database.get());
        }
        runner.setGame(nullptr, host.database.get());
        runner.setScriptContext(RobotContext);
        mScriptPath = scriptPath();
        runner.setScript(mScriptPath);
        // The script runs only if the interpreter started, and only after the runner has its
        // database, context and path.
        ok = ok && runner.runScript(false);
    }
    ~ScriptScene()
    {
        // The destructor body runs before the members are destroyed, so the runner, calculator and
        // host still exist while the interpreter shuts down.
        shutdownLua();
        std::remove(mScriptPath.c_str());
    }

    // Calls a script function with the numbers; false when it failed.
    bool call(const char *function, std::initializer_list<double> numbers, bool withCalculator = false)
    {
        lua_State *L = getLuaState();
        // The object goes below the numbers because boundLoop takes it as its first parameter.
        if (withCalculator) pushLuaObject(L, &calculator);
        for (double number : numbers)
            lua_pushnumber(L, number);
        const bool failed = runner.callScriptFunction(function, 0);
        // Empties the stack after success or failure, so nothing piles up over the iterations and
        // the next call's arguments start at index 1.
        lua_settop(L, 0);
        return !failed;
    }

    bool ok = false;

  private:
    static std::string scriptPath()
    {
        // The process id keeps two runs at once from sharing a file. Scenes within one process do
        // share the path, so one must be gone before the next is built.
        const std::string path =
            (std::filesystem::temp_directory_path() / ("vantrel_bench_robot_" + std::to_string(::getpid()) + ".lua"))
                .string();
        std::FILE *file = std::fopen(path.c_str(), "w");
        if (file)
        {
            std::fputs(RobotScript, file);
            std::fclose(file);
        }
        return path;
    }

    std::string mScriptPath;
    TestHost host;
    Calculator calculator;
    // Declared last and so destroyed first, while the host that owns the database it was given is
    // still alive.
    LuaScriptRunner runner;
};

void robotTicks(benchmark::State &state, S64 budget)
{
    // The budget is a setting outside the scene, put in place before the script first runs.
    setScriptInstructionBudget(budget);
    ScriptScene scene;
    // No return is needed: once the state is marked as skipped, the loop below makes no
    // iterations.
    if (!scene.ok) state.SkipWithError("the script did not start");
    for (auto _ : state)
        if (!scene.call("onTick", {33}))
        {
            state.SkipWithError("onTick failed");
            break;
        }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Failures above break instead of returning, so the default is restored for the benchmarks
    // that follow.
    setScriptInstructionBudget(DefaultScriptInstructionBudget);
}

void BM_RobotTickWithBudget(benchmark::State &state)
{
    robotTicks(state, DefaultScriptInstructionBudget);
}
BENCHMARK(BM_RobotTickWithBudget)->Repetitions(Repetitions);

void BM_RobotTickWithoutBudget(benchmark::State &state)
{
    robotTicks(state, 0);
}
BENCHMARK(BM_RobotTickWithoutBudget)->Repetitions(Repetitions);

void arithmeticCalls(benchmark::State &state, bool bound)
{
    ScriptScene scene;
    if (!scene.ok) state.SkipWithError("the script did not start");
    for (auto _ : state)
    {
        const bool done = bound ? scene.call("boundLoop", {CallsPerLoop}, true)
                                : scene.call("plainLoop", {CallsPerLoop});
        if (!done)
        {
            state.SkipWithError("the loop failed");
            break;
        }
    }
    // Ten iterations count as 1000000 calls. The loop around the calls is timed on both sides,
    // which pulls the ratio of the two rates somewhat toward 1.
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()) * CallsPerLoop, benchmark::Counter::kIsRate);
}

void BM_BoundMethod(benchmark::State &state)
{
    arithmeticCalls(state, true);
}
BENCHMARK(BM_BoundMethod)->Repetitions(Repetitions);

void BM_PlainLuaFunction(benchmark::State &state)
{
    arithmeticCalls(state, false);
}
BENCHMARK(BM_PlainLuaFunction)->Repetitions(Repetitions);

void printPair(const MedianTable &table, const char *first, const char *second, const char *what)
{
    // The keys join a benchmark's name to its counter's, so renaming either means changing it here
    // too. These are rates: medians of 900 and 1000 give 0.900, the first being slower.
    const std::string a = std::string(first) + " calls/s", b = std::string(second) + " calls/s";
    table.printSamples(first, a, 1, "calls/s");
    table.printSamples(second, b, 1, "calls/s");
    std::printf("%s: median %.0f and %.0f calls/s; ratio of the medians %.3f\n", what, table.median(a),
                table.median(b), table.ratio(a, b));
}

void printSummary(const MedianTable &table)
{
    printPair(table, "BM_RobotTickWithBudget", "BM_RobotTickWithoutBudget", "robot tick with / without the budget");
    printPair(table, "BM_BoundMethod", "BM_PlainLuaFunction", "bound method / plain Lua function");
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    return runBenchmarks(printSummary);
}
