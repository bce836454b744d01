// A robot-like steering loop in Lua, once on the interpreter's native point
// values and once on gcvec userdata, in the same interpreter build. Prints
// both rates and the allocations per step of each repetition, the medians
// of the rates and their ratio; the repetitions run interleaved.

#include "MedianTable.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const int RobotCount = 1000;

// Steers every robot toward its target; `lib` (the chunk's argument) is the
// library "point" or "gcvec", whose values take the same operators.
const char* const SteeringScript = R"(
local lib = ...
local V, length = lib.new, lib.length
local MaxSpeed, SteerGain, Dt = 5, 0.1, 0.033
local pos, vel, target = {}, {}, {}

function setup(n)
  for i = 1, n do
    pos[i] = V(i % 100, i * 0.5)
    vel[i] = V(0, 0)
    target[i] = V(1000 - i % 37, 500 - i % 53)
  end
end

function step(n)
  for i = 1, n do
    local p, v = pos[i], vel[i]
    local toTarget = target[i] - p
    local desired = toTarget * (MaxSpeed / (length(toTarget) + 1))
    v = v + (desired - v) * SteerGain
    pos[i] = p + v * Dt
    vel[i] = v
  end
end
)";

struct AllocationCount {
    long blocks = 0; // new blocks handed to the interpreter
};

void* countingAlloc(void* ud, void* ptr, size_t, size_t nsize)
{
    if (nsize == 0) {
        std::free(ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        static_cast<AllocationCount*>(ud)->blocks++;
    return std::realloc(ptr, nsize);
}

// Calls a global function of the script with the robot count.
bool callWithCount(lua_State* L, const char* function)
{
    lua_getglobal(L, function);
    lua_pushinteger(L, RobotCount);
    return lua_pcall(L, 1, 0, 0) == 0;
}

void runSteering(benchmark::State& state, const char* library)
{
    AllocationCount count;
    lua_State* L = lua_newstate(countingAlloc, &count);
    luaL_openlibs(L);
    lua_getglobal(L, library);
    bool ok = luaL_loadstring(L, SteeringScript) == 0;
    if (ok) {
        lua_insert(L, -2); // the chunk below its argument
        ok = lua_pcall(L, 1, 0, 0) == 0 && callWithCount(L, "setup");
    }
    if (!ok) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    count.blocks = 0;
    for (auto _ : state) {
        if (!callWithCount(L, "step")) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["robots/s"] = benchmark::Counter(steps * RobotCount, benchmark::Counter::kIsRate);
    state.counters["allocs/step"] = static_cast<double>(count.blocks) / steps;
    lua_close(L);
}

void BM_SteerNativePoints(benchmark::State& state) { runSteering(state, "point"); }
BENCHMARK(BM_SteerNativePoints);

void BM_SteerGcvecUserdata(benchmark::State& state) { runSteering(state, "gcvec"); }
BENCHMARK(BM_SteerGcvecUserdata);

void printSummary(const Vyn::MedianTable& table)
{
    std::printf("\nrobots/s per repetition, then the median\n");
    for (const char* name : {"BM_SteerNativePoints", "BM_SteerGcvecUserdata"})
        table.printSamples(name, std::string(name) + " robots/s", 1, "robots/s");
    table.printRatio("native points / gcvec userdata (above 1: points are faster)",
                     "BM_SteerNativePoints robots/s", "BM_SteerGcvecUserdata robots/s");
}

} // namespace

int main(int argc, char** argv)
{
    Vyn::initializeInterleaved(argc, argv);
    return Vyn::runBenchmarks(printSummary);
}
