// The one interpreter state of the process and what every script runs under.
// startLua creates and furnishes it once (libraries, classes, global
// functions, enumerations, the helper scripts, then the sandbox); runners
// then give each script an environment of its own. Compiled script files are
// cached in the state, at most MaxCachedScripts + 1 of them.
//
// Scripts come from outside the program, so they run confined: the
// operating-system, file, package and debug libraries are gone once the
// helper scripts ran, the shared library tables are read-only, chunks load
// from text only, an allocator cap turns running out of memory into a
// script error (and a script past its own share of memory is stopped),
// and every call into a script has an instruction budget and a time limit,
// which also bound the message handlers scripts install. The budget counts
// work inside the interpreter's library functions too (pattern matching,
// making strings, sorting) and native work done for the script (geometry,
// walls). A script is also stopped when it makes more objects or adds more
// walls than a script may. Once stopped the script fails at every further check until control
// is back in the program, so pcall cannot hold on to it.
//
// Main thread only; the state has no lock.
#pragma once

#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaException.h"
#include "tnl/tnlTypes.h"

#include "lua.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Vyn
{

using TNL::S64;
using TNL::U32;

// Registry names of the helper chunks that robots and level generators run
// in their own environments.
inline constexpr const char *RobotHelperChunk = "robot_helper_functions";
inline constexpr const char *LevelgenHelperChunk = "levelgen_helper_functions";
inline constexpr const char *LuaHelperScript = "lua_helper_functions.lua";
inline constexpr const char *RobotHelperScript = "robot_helper_functions.lua";
inline constexpr const char *LevelgenHelperScript = "levelgen_helper_functions.lua";
inline constexpr const char *SandboxScript = "sandbox.lua";

// Chunks beyond this many push out the oldest once one more is added.
constexpr size_t MaxCachedScripts = 16;

// A call into a script may run this many virtual-machine instructions (or
// their worth of library work), checked every ScriptBudgetCheckInterval, and
// may take this long on the clock.
constexpr S64 DefaultScriptInstructionBudget = 50'000'000;
constexpr int ScriptBudgetCheckInterval = 10000;
constexpr U32 DefaultScriptTimeLimitMs = 2000;
inline constexpr const char *ScriptBudgetMessage = "script stopped: it ran too long";

// What one script may make over its life: objects with "new", and walls
// added to its game, with their points together (each wall's own are
// bounded by the point readers). Every client gets every wall.
constexpr S32 DefaultMaxScriptObjects = 50'000;
constexpr S32 DefaultMaxScriptWalls = 2'000;
constexpr S32 DefaultMaxScriptWallPoints = 65'536;
inline constexpr const char *ScriptObjectsMessage = "script stopped: it made too many objects";
inline constexpr const char *ScriptWallsMessage = "script stopped: it added too many walls";
// Followed by the bound: "65536 points".
inline constexpr const char *ScriptWallPointsMessage = "script stopped: its walls have more than ";
// What all scripts together may allocate (bytes), and what the memory one
// script's calls allocated and still hold may come to: far more than any
// robot or level generator needs, a quarter of the whole.
constexpr size_t DefaultScriptMemoryLimitBytes = size_t(256) << 20;
constexpr size_t DefaultScriptOwnMemoryLimitBytes = size_t(64) << 20;
// Followed by the bound: "64 MB".
inline constexpr const char *ScriptMemoryMessage = "script stopped: it holds more memory than ";

void setScriptsFolder(const std::string &folder);
const std::string &getScriptsFolder();

// Creates the state and furnishes it. On failure logs the fatal banner with
// the reason, leaves no state and answers false; the program goes on
// without scripts.
bool startLua();
void shutdownLua();
lua_State *getLuaState();

// Drops every cached chunk: scripts are read again on their next start.
void clearScriptCache();
void deleteScript(const std::string &name);
// The cached chunk of the script file, compiled when it is not cached.
void pushCachedScript(lua_State *L, const std::string &fileName);
size_t getCachedScriptCount();

void clearLuaStack(lua_State *L);
// Pushes registry[tableKey][functionName]; true when it is a function, else
// the stack is cleared. The lookup is a call into the script (its
// environment may have an __index): counted and protected, and when it
// raises, the stack is cleared and LuaException carries the error.
bool loadFunction(lua_State *L, const char *tableKey, const char *functionName);
// Logs "<prefix> <message>" under LogError and clears the stack.
void logScriptError(const char *message, const char *prefix);

// Compiles a script file as text onto the stack; throws "Error compiling
// script <file>\n<message>". Binary chunks are refused.
void loadScriptFile(lua_State *L, const std::string &fileName);

// The interpreter's memory that one script's calls allocated and that is
// not freed yet. It lives while its script's runner does and while any of
// those blocks does (the collector frees them later, in any call).
struct ScriptMemoryAccount
{
    size_t bytes = 0;
    size_t blocks = 0;
    bool released = false; // the runner is gone
};

// What one script made and wrote so far, against its bounds. Each runner
// has one; the calls into its script charge it.
struct ScriptQuota
{
    ScriptQuota() = default;
    ScriptQuota(const ScriptQuota &) = delete;
    ScriptQuota &operator=(const ScriptQuota &) = delete;
    ~ScriptQuota();

    // Bytes the script holds (see ScriptMemoryAccount).
    size_t memoryInUse() const { return memory ? memory->bytes : 0; }

    S32 objectsMade = 0;
    S32 wallsAdded = 0;
    S32 wallPoints = 0;      // of the walls it added
    S32 filesWritten = 0;    // files writeToFile made
    size_t bytesWritten = 0; // what its writes grew files by
    bool writeRefusalLogged = false;
    ScriptMemoryAccount *memory = nullptr; // made at the script's first allocation
};

// One call from the program into a script: restarts the instruction budget
// and the clock (when no other call is running), and names the game scripts
// add objects to and the quota the script's objects and files count
// against (null keeps the running call's). Nested calls share the outer
// call's budget and clock.
class ScriptCall
{
  public:
    ScriptCall(const LuaAddTarget *addTarget, ScriptQuota *quota);
    ~ScriptCall();
    ScriptCall(const ScriptCall &) = delete;
    ScriptCall &operator=(const ScriptCall &) = delete;

    // Whether the running call was stopped (its budget or time used up, or
    // a bound passed).
    static bool isBudgetSpent();

  private:
    const LuaAddTarget *mPreviousAddTarget;
    ScriptQuota *mPreviousQuota;
};

// Replaces the message handler at index (a function of the script's, which
// it may have written itself) with one that calls it only while the script
// has not been stopped: every handler then runs under the budget and the
// clock, and none holds on to a stopped script.
void guardMessageHandler(lua_State *L, int index);

// lua_pcall under a ScriptCall, with the message handler guarded.
int callScript(lua_State *L, int argCount, int resultCount, int messageHandler, const LuaAddTarget *addTarget,
               ScriptQuota *quota);

// The quota of the script whose call is running; null outside calls.
ScriptQuota *getRunningScriptQuota();
// Stops the running script (as a spent budget does) with the reason.
void stopRunningScript(lua_State *L, const char *reason);
// Counts a wall of so many points the running script adds; past a bound
// it is stopped.
void chargeScriptWall(lua_State *L, S32 points);

// Runs work on the state with Lua errors (and LuaExceptions) caught; false,
// with the message, when it raised. work's stack is its own. Script code it
// reaches (a metamethod) is counted as part of the running call, or as a
// call of its own.
bool runProtected(lua_State *L, const std::function<void(lua_State *)> &work, std::string &message);

// Tunables of the sandbox; tests set small ones. A budget of 0 or less
// takes the instruction count and the time limit off: scripts run
// unchecked (for measuring). A time limit of 0 takes the clock off.
void setScriptInstructionBudget(S64 instructions);
void setScriptTimeLimit(U32 milliseconds);
void setScriptObjectBounds(S32 objects, S32 walls, S32 wallPoints = DefaultMaxScriptWallPoints);
void setScriptMemoryLimit(size_t bytes);
void setScriptOwnMemoryLimit(size_t bytes);
size_t getScriptMemoryInUse();

} // namespace Vyn
