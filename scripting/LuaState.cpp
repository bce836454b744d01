#include "scripting/LuaState.h"

#include "core/FileUtils.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "lua/binding/LuaWrapper.h"
#include "scripting/LuaGlobals.h"
#include "scripting/LuaSandbox.h"
#include "tnl/tnlLog.h"

#include "lauxlib.h"
#include "lualib.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace Vyn
{

namespace
{
lua_State *gLuaState = nullptr;
std::string gScriptsFolder;

// Registry key of the table of compiled script files, by file name.
const char CachedChunksKey = 0;
std::deque<std::string> gCachedScripts; // oldest first

// ---- Memory ----

struct ScriptMemory
{
    size_t inUse = 0;
    size_t limit = DefaultScriptMemoryLimitBytes;
};
ScriptMemory gScriptMemory;

// The interpreter's allocator with a cap: growth past the limit fails,
// which the interpreter reports to the script as "not enough memory".
void *allocateCapped(void *data, void *block, size_t oldSize, size_t newSize)
{
    auto *memory = static_cast<ScriptMemory *>(data);
    if (newSize == 0)
    {
        std::free(block);
        memory->inUse -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && memory->inUse - oldSize + newSize > memory->limit) return nullptr;
    void *resized = std::realloc(block, newSize);
    if (resized) memory->inUse = memory->inUse - oldSize + newSize;
    return resized;
}

// ---- Budget, clock and quotas ----

using Clock = std::chrono::steady_clock;

S64 gInstructionBudget = DefaultScriptInstructionBudget;
U32 gTimeLimitMs = DefaultScriptTimeLimitMs;
S64 gBudgetLeft = 0;
Clock::time_point gDeadline;
S32 gCallDepth = 0;
// Why the running call was stopped; null while it may run.
const char *gStopReason = nullptr;
ScriptQuota *gQuota = nullptr;
S32 gMaxObjects = DefaultMaxScriptObjects;
S32 gMaxWalls = DefaultMaxScriptWalls;

void checkBudget(lua_State *L, lua_Debug *debug);

// From now on every instruction fails, so that the first one outside a
// pcall ends the call.
void raiseStop(lua_State *L)
{
    lua_sethook(L, &checkBudget, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", gStopReason);
}

// The count hook: instructions, and the library work the interpreter
// gathered (LUA_HOOKWORK calls come from inside a library function).
void checkBudget(lua_State *L, lua_Debug *debug)
{
    const S64 work = S64(lua_takework(L));
    if (gCallDepth == 0 || gInstructionBudget <= 0) return;
    if (gStopReason) return raiseStop(L);
    const int count = lua_gethookcount(L);
    gBudgetLeft -= work + (debug->event == LUA_HOOKCOUNT ? count : 0);
    if (gBudgetLeft <= 0 || (gTimeLimitMs > 0 && Clock::now() >= gDeadline))
    {
        gStopReason = ScriptBudgetMessage;
        return raiseStop(L);
    }
    // A thread left checking every instruction by an earlier call.
    if (count != ScriptBudgetCheckInterval)
        lua_sethook(L, &checkBudget, LUA_MASKCOUNT, ScriptBudgetCheckInterval);
}

// Before a script makes an object with "new".
void chargeScriptObject(lua_State *L)
{
    if (gQuota && ++gQuota->objectsMade > gMaxObjects) stopRunningScript(L, ScriptObjectsMessage);
}

// ---- Furnishing ----

int onPanic(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    const std::string message = text ? text : "";
    TNL::logAnyType("Fatal error running Lua code: %s.  Possibly out of memory?  Shutting down Vantrel.",
                    TNL::escapeContinuedLines(message).c_str());
    throw LuaException(message);
}

std::string popErrorText(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    std::string message = text ? text : "(error object is not a string)";
    lua_pop(L, 1);
    return message;
}

std::string helperPath(const char *name)
{
    return joinPath(gScriptsFolder, name);
}

void runHelperScript(lua_State *L, const char *name)
{
    const std::string path = helperPath(name);
    loadScriptFile(L, path);
    if (lua_pcall(L, 0, 0, 0) != 0) throw LuaException("Error running " + path + ": " + popErrorText(L));
}

void storeHelperChunk(lua_State *L, const char *name, const char *registryName)
{
    loadScriptFile(L, helperPath(name));
    lua_setfield(L, LUA_REGISTRYINDEX, registryName);
}

void setPackagePath(lua_State *L)
{
    lua_getglobal(L, "package");
    const std::string path = gScriptsFolder + "/?.lua";
    lua_pushstring(L, path.c_str());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

void pushCachedChunks(lua_State *L)
{
    lua_pushlightuserdata(L, const_cast<char *>(&CachedChunksKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char *>(&CachedChunksKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void furnishLuaState()
{
    gScriptMemory.inUse = 0;
    gLuaState = lua_newstate(&allocateCapped, &gScriptMemory);
    if (!gLuaState) throw LuaException("Could not instantiate the Lua interpreter.");
    lua_State *L = gLuaState;
    lua_atpanic(L, &onPanic);

    luaL_openlibs(L);
    setLuaObjectMadeHook(&chargeScriptObject);
    setPackagePath(L);
    registerLuaClasses(L);
    exportGlobalFunctions(L);
    registerEnumTables(L);
    registerModuleAndWeaponInfo(L);

    runHelperScript(L, LuaHelperScript);
    storeHelperChunk(L, RobotHelperScript, RobotHelperChunk);
    storeHelperChunk(L, LevelgenHelperScript, LevelgenHelperChunk);
    runHelperScript(L, SandboxScript);
    applySandbox(L);

    // The entries written before every call exist from the start, so that
    // writing them later needs no memory.
    pushCachedChunks(L);
    writeScriptContext(L, UnknownContext);

    // Threads made later inherit the hook, so coroutines are counted too.
    lua_sethook(L, &checkBudget, LUA_MASKCOUNT, ScriptBudgetCheckInterval);
    clearLuaStack(L);
}

// table[key], metamethods included.
int getField(lua_State *L)
{
    lua_gettable(L, 1);
    return 1;
}

int trampoline(lua_State *L)
{
    const auto *work = static_cast<const std::function<void(lua_State *)> *>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    return callProtected(L, [L, work] {
        (*work)(L);
        return 0;
    });
}
} // namespace

void setScriptsFolder(const std::string &folder)
{
    gScriptsFolder = folder;
}

const std::string &getScriptsFolder()
{
    return gScriptsFolder;
}

bool startLua()
{
    try
    {
        furnishLuaState();
        return true;
    }
    catch (const LuaException &exception)
    {
        TNL::logTyped(TNL::LogError, "=====FATAL LUA ERROR=====\n%s\n=========================",
                      TNL::escapeContinuedLines(exception.what()).c_str());
        shutdownLua();
        return false;
    }
}

void shutdownLua()
{
    gCachedScripts.clear();
    if (!gLuaState) return;
    lua_State *L = gLuaState;
    gLuaState = nullptr;
    lua_close(L);
}

lua_State *getLuaState()
{
    return gLuaState;
}

void clearScriptCache()
{
    while (!gCachedScripts.empty())
    {
        deleteScript(gCachedScripts.front());
        gCachedScripts.pop_front();
    }
}

void deleteScript(const std::string &name)
{
    lua_State *L = gLuaState;
    if (!L) return;
    pushCachedChunks(L);
    lua_pushnil(L);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
}

void pushCachedScript(lua_State *L, const std::string &fileName)
{
    if (std::find(gCachedScripts.begin(), gCachedScripts.end(), fileName) == gCachedScripts.end())
    {
        if (gCachedScripts.size() > MaxCachedScripts)
        {
            deleteScript(gCachedScripts.front());
            gCachedScripts.pop_front();
        }
        // Compiling and storing may run out of memory: protected, so that
        // it is a failure of this script only.
        std::string error;
        const auto compileAndStore = [&fileName](lua_State *state) {
            loadScriptFile(state, fileName);
            pushCachedChunks(state);
            lua_insert(state, -2);
            lua_setfield(state, -2, fileName.c_str());
        };
        if (!runProtected(L, compileAndStore, error)) throw LuaException(error);
        gCachedScripts.push_back(fileName);
    }
    pushCachedChunks(L);
    lua_getfield(L, -1, fileName.c_str());
    lua_remove(L, -2);
}

size_t getCachedScriptCount()
{
    return gCachedScripts.size();
}

void clearLuaStack(lua_State *L)
{
    if (L) lua_settop(L, 0);
}

bool loadFunction(lua_State *L, const char *tableKey, const char *functionName)
{
    lua_getfield(L, LUA_REGISTRYINDEX, tableKey);
    if (lua_istable(L, -1))
    {
        lua_pushcfunction(L, &getField);
        lua_insert(L, -2);
        lua_pushstring(L, functionName);
        ScriptCall call(getLuaAddTarget(), nullptr);
        if (lua_pcall(L, 2, 1, 0) != 0)
        {
            const std::string message = popErrorText(L);
            clearLuaStack(L);
            throw LuaException(gStopReason ? gStopReason : message);
        }
        if (lua_isfunction(L, -1)) return true;
    }
    clearLuaStack(L);
    return false;
}

void logScriptError(const char *message, const char *prefix)
{
    // A script must not be able to write lines that pass for the program's own.
    TNL::logTyped(TNL::LogError, "%s %s", prefix, TNL::escapeContinuedLines(message).c_str());
    clearLuaStack(gLuaState);
}

void loadScriptFile(lua_State *L, const std::string &fileName)
{
    std::string error;
    if (!loadTextFile(L, fileName, error)) throw LuaException("Error compiling script " + fileName + "\n" + error);
}

// ---- Calls into scripts ----

ScriptCall::ScriptCall(const LuaAddTarget *addTarget, ScriptQuota *quota)
    : mPreviousAddTarget(getLuaAddTarget()), mPreviousQuota(gQuota)
{
    if (gCallDepth++ == 0)
    {
        gBudgetLeft = gInstructionBudget;
        gDeadline = Clock::now() + std::chrono::milliseconds(gTimeLimitMs);
        gStopReason = nullptr;
        if (gLuaState)
        {
            // Work gathered between calls belongs to no call.
            lua_takework(gLuaState);
            if (gInstructionBudget > 0)
                lua_sethook(gLuaState, &checkBudget, LUA_MASKCOUNT, ScriptBudgetCheckInterval);
            else
                lua_sethook(gLuaState, nullptr, 0, 0);
        }
    }
    setLuaAddTarget(addTarget);
    if (quota) gQuota = quota;
}

ScriptCall::~ScriptCall()
{
    gCallDepth--;
    setLuaAddTarget(mPreviousAddTarget);
    gQuota = mPreviousQuota;
}

bool ScriptCall::isBudgetSpent()
{
    return gStopReason != nullptr;
}

int callScript(lua_State *L, int argCount, int resultCount, int messageHandler, const LuaAddTarget *addTarget,
               ScriptQuota *quota)
{
    ScriptCall call(addTarget, quota);
    const int status = lua_pcall(L, argCount, resultCount, messageHandler);
    // A stopped script also fails the message handler; the report names the cause.
    if (status != 0 && gStopReason)
    {
        const char *text = lua_tostring(L, -1);
        if (!text || !std::strstr(text, gStopReason))
        {
            lua_pop(L, 1);
            lua_pushstring(L, gStopReason);
        }
    }
    return status;
}

ScriptQuota *getRunningScriptQuota()
{
    return gCallDepth > 0 ? gQuota : nullptr;
}

void stopRunningScript(lua_State *L, const char *reason)
{
    if (!gStopReason) gStopReason = reason;
    raiseStop(L);
}

void chargeScriptWall(lua_State *L)
{
    if (gQuota && ++gQuota->wallsAdded > gMaxWalls) stopRunningScript(L, ScriptWallsMessage);
}

bool runProtected(lua_State *L, const std::function<void(lua_State *)> &work, std::string &message)
{
    ScriptCall call(getLuaAddTarget(), nullptr);
    if (lua_cpcall(L, &trampoline, const_cast<std::function<void(lua_State *)> *>(&work)) == 0) return true;
    message = popErrorText(L);
    if (gStopReason && message.find(gStopReason) == std::string::npos) message = gStopReason;
    return false;
}

void setScriptInstructionBudget(S64 instructions)
{
    gInstructionBudget = instructions;
}

void setScriptTimeLimit(U32 milliseconds)
{
    gTimeLimitMs = milliseconds;
}

void setScriptObjectBounds(S32 objects, S32 walls)
{
    gMaxObjects = objects;
    gMaxWalls = walls;
}

void setScriptMemoryLimit(size_t bytes)
{
    gScriptMemory.limit = bytes;
}

size_t getScriptMemoryInUse()
{
    return gScriptMemory.inUse;
}

} // namespace Vyn
