// The one interpreter state of the process and what every script runs under.
// startLua creates and furnishes it once (libraries, classes, global
// functions, enumerations, the helper scripts, then the sandbox); runners
// then give each script an environment of its own. Compiled script files are
// cached in the state, at most MaxCachedScripts + 1 of them.
//
// Scripts come from outside the program, so they run confined: the
// operating-system, file, package and debug libraries are gone once the
// helper scripts ran, chunks load from text only, an allocator cap turns
// running out of memory into a script error, and every call into a script
// has an instruction budget. Once the budget is spent the script fails at
// every further check until control is back in the program, so pcall cannot
// hold on to it.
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

// A call into a script may run this many virtual-machine instructions,
// checked every ScriptBudgetCheckInterval instructions.
constexpr S64 DefaultScriptInstructionBudget = 50'000'000;
constexpr int ScriptBudgetCheckInterval = 10000;
inline constexpr const char *ScriptBudgetMessage = "script stopped: it ran too long";
// What all scripts together may allocate (bytes).
constexpr size_t DefaultScriptMemoryLimitBytes = size_t(256) << 20;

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
// the stack is cleared.
bool loadFunction(lua_State *L, const char *tableKey, const char *functionName);
// Logs "<prefix> <message>" under LogError and clears the stack.
void logScriptError(const char *message, const char *prefix);

// Compiles a script file as text onto the stack; throws "Error compiling
// script <file>\n<message>". Binary chunks are refused.
void loadScriptFile(lua_State *L, const std::string &fileName);

// One call from the program into a script: restarts the instruction budget
// (when no other call is running) and names the game scripts add objects
// to. Nested calls share the outer call's budget.
class ScriptCall
{
  public:
    explicit ScriptCall(const LuaAddTarget *addTarget);
    ~ScriptCall();
    ScriptCall(const ScriptCall &) = delete;
    ScriptCall &operator=(const ScriptCall &) = delete;

    // Whether the running call used up its budget.
    static bool isBudgetSpent();

  private:
    const LuaAddTarget *mPreviousAddTarget;
};

// lua_pcall under a ScriptCall.
int callScript(lua_State *L, int argCount, int resultCount, int messageHandler, const LuaAddTarget *addTarget);

// Runs work on the state with Lua errors (and LuaExceptions) caught; false,
// with the message, when it raised. work's stack is its own.
bool runProtected(lua_State *L, const std::function<void(lua_State *)> &work, std::string &message);

// Tunables of the sandbox; tests set small ones. A budget of 0 or less
// takes the instruction count off: scripts run unchecked (for measuring).
void setScriptInstructionBudget(S64 instructions);
void setScriptMemoryLimit(size_t bytes);
size_t getScriptMemoryInUse();

} // namespace Vyn
