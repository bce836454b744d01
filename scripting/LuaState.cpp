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
#include <cstddef>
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
// Oldest first. Never destroyed: the console's destructor, at exit, may
// close the state after this file's objects are gone.
std::deque<std::string> &gCachedScripts = *new std::deque<std::string>;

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
S32 gMaxWallPoints = DefaultMaxScriptWallPoints;

// The stop reasons that name their bound; gStopReason may point into them.
std::string &gWallPointsStop = *new std::string;
std::string &gMemoryStop = *new std::string;

void describeBounds(S32 wallPoints, size_t memoryBytes)
{
    gWallPointsStop = ScriptWallPointsMessage + std::to_string(wallPoints) + " points";
    gMemoryStop = ScriptMemoryMessage + std::to_string(memoryBytes >> 20) + " MB";
}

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

// Runs the script's message handler (its upvalue) on the error, unless the
// script was stopped: the stop is raised from the count hook, and the
// interpreter runs the handler of an error raised there with its hooks
// off, so a handler that loops would never end. A stopped script's error
// passes unchanged.
int guardedMessageHandler(lua_State *L)
{
    if (gStopReason) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Before a script makes an object with "new".
void chargeScriptObject(lua_State *L)
{
    if (gQuota && ++gQuota->objectsMade > gMaxObjects) stopRunningScript(L, ScriptObjectsMessage);
}

// ---- Memory ----

struct ScriptMemory
{
    size_t inUse = 0;
    size_t limit = DefaultScriptMemoryLimitBytes;
    size_t perScriptLimit = DefaultScriptOwnMemoryLimitBytes;
};
ScriptMemory gScriptMemory;
// Protected calls into scripts running; allocations are refused only
// inside one, where running out is an error the call reports.
S32 gProtectedDepth = 0;

// Marks a protected call into a script for the allocator.
struct ProtectedCall
{
    ProtectedCall() { gProtectedDepth++; }
    ~ProtectedCall() { gProtectedDepth--; }
    ProtectedCall(const ProtectedCall &) = delete;
    ProtectedCall &operator=(const ProtectedCall &) = delete;
};

// Every block carries the account of the script whose call allocated it
// (or last resized it), null for the program's own, so that freeing it,
// whenever the collector does, gives its bytes back to that script.
struct alignas(std::max_align_t) BlockHeader
{
    ScriptMemoryAccount *account;
};
constexpr size_t HeaderBytes = sizeof(BlockHeader);

BlockHeader *headerOf(void *block)
{
    return block ? reinterpret_cast<BlockHeader *>(static_cast<char *>(block) - HeaderBytes) : nullptr;
}

void debit(ScriptMemoryAccount *account, size_t bytes)
{
    if (!account) return;
    account->bytes -= bytes;
    if (--account->blocks == 0 && account->released) delete account;
}

void credit(ScriptMemoryAccount *account, size_t bytes)
{
    if (!account) return;
    account->bytes += bytes;
    account->blocks++;
}

// The account of the script whose call runs; null outside calls.
ScriptMemoryAccount *runningAccount()
{
    if (gCallDepth == 0 || !gQuota) return nullptr;
    if (!gQuota->memory) gQuota->memory = new ScriptMemoryAccount;
    return gQuota->memory;
}

// Whether growing a block from oldSize to newSize, now owned by account,
// must fail. Past the running script's own limit the script is stopped
// as well.
bool refuseGrowth(const ScriptMemoryAccount *account, const ScriptMemoryAccount *oldAccount, size_t oldSize,
                  size_t newSize)
{
    if (newSize <= oldSize || gProtectedDepth == 0) return false;
    if (gScriptMemory.inUse - oldSize + newSize > gScriptMemory.limit) return true;
    if (!account) return false;
    const size_t ownAfter = account->bytes - (oldAccount == account ? oldSize : 0) + newSize;
    if (ownAfter <= gScriptMemory.perScriptLimit) return false;
    if (!gStopReason) gStopReason = gMemoryStop.c_str();
    return true;
}

// The interpreter's allocator with the caps: growth past a limit fails,
// which the interpreter reports to the script as "not enough memory".
void *allocateCapped(void *, void *block, size_t oldSize, size_t newSize)
{
    BlockHeader *header = headerOf(block);
    ScriptMemoryAccount *oldAccount = header ? header->account : nullptr;
    if (newSize == 0)
    {
        std::free(header);
        gScriptMemory.inUse -= oldSize;
        debit(oldAccount, oldSize);
        return nullptr;
    }
    ScriptMemoryAccount *account = runningAccount();
    // Resized outside any call, a block stays its script's.
    if (!account && header) account = oldAccount;
    if (refuseGrowth(account, oldAccount, oldSize, newSize)) return nullptr;
    auto *resized = static_cast<BlockHeader *>(std::realloc(header, newSize + HeaderBytes));
    if (!resized) return nullptr;
    // Credited first: a released account whose last block this is must
    // outlive the move.
    credit(account, newSize);
    if (header) debit(oldAccount, oldSize);
    resized->account = account;
    gScriptMemory.inUse = gScriptMemory.inUse - oldSize + newSize;
    return reinterpret_cast<char *>(resized) + HeaderBytes;
}

// ---- Furnishing ----

int onPanic(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    const std::string message = text ? text : "";
    // The program goes on: only the script that ran stops.
    TNL::logAnyType("Fatal error running Lua code: %s.  Possibly out of memory?  The script was stopped.",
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
    describeBounds(gMaxWallPoints, gScriptMemory.perScriptLimit);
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
        const ProtectedCall protectedCall;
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

ScriptQuota::~ScriptQuota()
{
    if (!memory) return;
    memory->released = true;
    if (memory->blocks == 0) delete memory;
}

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

void guardMessageHandler(lua_State *L, int index)
{
    index = absoluteLuaIndex(L, index);
    lua_pushvalue(L, index);
    lua_pushcclosure(L, &guardedMessageHandler, 1);
    lua_replace(L, index);
}

int callScript(lua_State *L, int argCount, int resultCount, int messageHandler, const LuaAddTarget *addTarget,
               ScriptQuota *quota)
{
    ScriptCall call(addTarget, quota);
    if (messageHandler != 0) guardMessageHandler(L, messageHandler);
    const int base = lua_gettop(L) - argCount - 1;
    int status;
    {
        const ProtectedCall protectedCall;
        status = lua_pcall(L, argCount, resultCount, messageHandler);
    }
    // Stopped where no error could be raised (running out of its memory
    // inside a pcall of its own, just before returning): a failure all the same.
    if (status == 0 && gStopReason)
    {
        lua_settop(L, base);
        lua_pushstring(L, gStopReason);
        status = LUA_ERRRUN;
    }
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

void chargeScriptWall(lua_State *L, S32 points)
{
    if (!gQuota) return;
    if (++gQuota->wallsAdded > gMaxWalls) stopRunningScript(L, ScriptWallsMessage);
    gQuota->wallPoints += std::max(points, 0);
    if (gQuota->wallPoints > gMaxWallPoints) stopRunningScript(L, gWallPointsStop.c_str());
}

bool runProtected(lua_State *L, const std::function<void(lua_State *)> &work, std::string &message)
{
    ScriptCall call(getLuaAddTarget(), nullptr);
    int status;
    {
        const ProtectedCall protectedCall;
        status = lua_cpcall(L, &trampoline, const_cast<std::function<void(lua_State *)> *>(&work));
    }
    if (status == 0) return true;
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

void setScriptObjectBounds(S32 objects, S32 walls, S32 wallPoints)
{
    gMaxObjects = objects;
    gMaxWalls = walls;
    gMaxWallPoints = wallPoints;
    describeBounds(gMaxWallPoints, gScriptMemory.perScriptLimit);
}

void setScriptMemoryLimit(size_t bytes)
{
    gScriptMemory.limit = bytes;
}

void setScriptOwnMemoryLimit(size_t bytes)
{
    gScriptMemory.perScriptLimit = bytes;
    describeBounds(gMaxWallPoints, gScriptMemory.perScriptLimit);
}

size_t getScriptMemoryInUse()
{
    return gScriptMemory.inUse;
}

} // namespace Vyn
