/*
 * Gives each script its own environment table in the one shared interpreter, runs the script there
 * and serves the "vt" methods it calls. runScript goes through the stages in order:
 * prepareEnvironment copies the globals into a table stored in the registry under the script's id,
 * startScript runs the file's top level in it, and runMain sets "arg" and calls main. Later calls
 * by name go through callScriptFunction, which ends the script on failure. The searches collect
 * their results in lists shared by every runner, so each search clears them before use.
 */
#include "scripting/LuaScriptRunner.h"

#include "game/Game.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "lua/binding/LuaValues.h"
#include "scripting/EventManager.h"
#include "scripting/LuaGameInfo.h"
#include "scripting/LuaState.h"
#include "scripting/navigation/BotNavMeshZone.h"
#include "tnl/tnlLog.h"

#include <cstdarg>
#include <cstdio>

namespace Vyn
{

namespace
{
// Counts up and is not reset here, so a new runner does not take over the registry key of an
// earlier one: the first is "script0", the next "script1".
S32 gNextScriptId = 0;

// The searches' work lists, shared by every runner.
Vector<DatabaseObject *> gFoundObjects;
Vector<U8> gSearchTypes;

// The script's error text; the log escapes it (logScriptError).
std::string popErrorMessage(lua_State *L)
{
    // Null for a value that is neither a string nor a number, such as a table or nil. The text
    // belongs to Lua, so it is copied before the pop, after which the collector may free it.
    const char *text = lua_tostring(L, -1);
    std::string message = text ? text : "(error object is not a string)";
    lua_pop(L, 1);
    return message;
}
} // namespace

const char *const LuaScriptRunner::luaClassName = "LuaScriptRunner";

const LuaMethod<LuaScriptRunner> LuaScriptRunner::luaMethods[] = {
    {"pointCanSeePoint", &LuaScriptRunner::lua_pointCanSeePoint},
    {"findObjectById", &LuaScriptRunner::lua_findObjectById},
    {"findAllObjects", &LuaScriptRunner::lua_findAllObjects},
    {"findAllObjectsInArea", &LuaScriptRunner::lua_findAllObjectsInArea},
    {"addItem", &LuaScriptRunner::lua_addItem},
    {"getGameInfo", &LuaScriptRunner::lua_getGameInfo},
    {"getPlayerCount", &LuaScriptRunner::lua_getPlayerCount},
    {"subscribe", &LuaScriptRunner::lua_subscribe},
    {"unsubscribe", &LuaScriptRunner::lua_unsubscribe},
    {nullptr, nullptr},
};

// A name may have several argument lists, with their number given last: findAllObjects takes a
// table to fill and then type numbers, or the type numbers alone. getGameInfo and getPlayerCount
// have no entry, as they make no argument check.
const LuaFunctionProfile LuaScriptRunner::luaArgs[] = {
    {"pointCanSeePoint", {{{Arg::Pt, Arg::Pt, Arg::End}}, 1}},
    {"findObjectById", {{{Arg::Int, Arg::End}}, 1}},
    {"findAllObjects", {{{Arg::Table, Arg::Ints, Arg::End}, {Arg::Ints, Arg::End}}, 2}},
    {"findAllObjectsInArea",
     {{{Arg::Table, Arg::Pt, Arg::Pt, Arg::Ints, Arg::End}, {Arg::Pt, Arg::Pt, Arg::Ints, Arg::End}}, 2}},
    {"addItem", {{{Arg::VtObj, Arg::End}}, 1}},
    {"subscribe", {{{Arg::Event, Arg::End}}, 1}},
    {"unsubscribe", {{{Arg::Event, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(LuaScriptRunner);

LuaScriptRunner::LuaScriptRunner() : mScriptId("script" + std::to_string(gNextScriptId++)) {}

LuaScriptRunner::~LuaScriptRunner()
{
    // Every event, not only those flagged: an unsubscription still pending
    // (flag already cleared) must not leave this runner in a list.
    for (S32 event = 0; event < LuaScriptEventCount; event++)
        EventManager::get()->removeRunner(this, event);
    // The environment's key is in the state already, so clearing it cannot
    // run out of memory.
    if (lua_State *L = getLuaState(); L && mEnvironmentPrepared)
    {
        // Storing nil drops the registry's reference to the environment, so the collector can
        // reclaim the script's globals once nothing else refers to them.
        lua_pushnil(L);
        lua_setfield(L, LUA_REGISTRYINDEX, mScriptId.c_str());
    }
    // Tells the Lua proxy that its object is gone, since a script may still hold the proxy after
    // this.
    if (mLuaProxyFlag) *mLuaProxyFlag = 1;
}

void LuaScriptRunner::setScript(const std::string &fileName, const std::vector<std::string> &args)
{
    mScriptName = fileName;
    mScriptArgs = args;
}

void LuaScriptRunner::setGame(Game *game, GridDatabase *database)
{
    mLuaGame = game;
    mLuaGridDatabase = database;
}

bool LuaScriptRunner::isSubscribed(S32 event) const
{
    // The range test must come first, as event indexes the array.
    return event >= 0 && event < LuaScriptEventCount && mSubscriptions[event];
}

// ---- Environment ----

bool LuaScriptRunner::prepareEnvironment()
{
    lua_State *L = getLuaState();
    if (!L)
    {
        TNL::logTyped(TNL::LogError, "%s %s.", getErrorMessagePrefix(),
                      "Lua interpreter doesn't exist.  Aborting environment setup");
        return false;
    }
    std::string error;
    // Building the table allocates and can raise Lua errors; runProtected turns them into a false
    // result and a message.
    const bool prepared = runProtected(
        L,
        [this](lua_State *state) {
            lua_newtable(state);
            // Copies each global into the new table. With environment, key and value on the stack,
            // the key is duplicated and moved below the value; rawset then takes one key and the
            // value, leaving the other key for lua_next. That is why the loop has no pop of its
            // own.
            for (lua_pushnil(state); lua_next(state, LUA_GLOBALSINDEX);)
            {
                lua_pushvalue(state, -2);
                lua_insert(state, -2);
                lua_rawset(state, -4);
            }
            // Shares the global table's metatable, if it has one, so that lookups of missing names
            // behave the same in the copy.
            if (lua_getmetatable(state, LUA_GLOBALSINDEX)) lua_setmetatable(state, -2);
            // _G names the script's own globals, not those every script copies.
            lua_pushvalue(state, -1);
            lua_setfield(state, -2, "_G");
            lua_pushvalue(state, -1);
            lua_setfield(state, LUA_REGISTRYINDEX, mScriptId.c_str());
            // Set as soon as the registry holds the table, so that the destructor clears the entry
            // even if pushing "vt" fails afterwards.
            mEnvironmentPrepared = true;
            pushLuaObject(state, this);
            lua_setfield(state, -2, "vt");
        },
        error);
    clearLuaStack(L);
    if (!prepared) logError("%s", error.c_str());
    return prepared;
}

void LuaScriptRunner::setEnvironment()
{
    lua_State *L = getLuaState();
    // Expects the function to run on top of the stack. The environment is pushed above it, which
    // puts the function at -2, and lua_setfenv pops the table again, leaving the function on top.
    lua_getfield(L, LUA_REGISTRYINDEX, mScriptId.c_str());
    lua_setfenv(L, -2);
}

bool LuaScriptRunner::loadStartupFunctions(lua_State *L, const char *registryName, S32 context)
{
    writeScriptContext(L, context);
    // The registry holds one compiled chunk for all runners, so its environment is set anew before
    // each run. Functions it created for an earlier script keep the environment they were created
    // with.
    lua_getfield(L, LUA_REGISTRYINDEX, registryName);
    setEnvironment();
    if (callScript(L, 0, 0, 0, Game::getAddTarget(), &mQuota) == 0) return true;
    const std::string message = popErrorMessage(L);
    logError("Failed to load startup functions %s: %s", registryName, message.c_str());
    clearLuaStack(L);
    return false;
}

void LuaScriptRunner::logError(const char *format, ...)
{
    // vsnprintf cuts a longer message to fit and still ends it with a null.
    char text[LogErrorBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    logScriptError(text, getErrorMessagePrefix());
}

// ---- Running ----

int LuaScriptRunner::callWithContext(lua_State *L, int argCount, int resultCount, int messageHandler)
{
    // Scripts of different kinds share the interpreter, so the context is written again before
    // each call rather than once at the start.
    writeScriptContext(L, mScriptContext);
    return callScript(L, argCount, resultCount, messageHandler, Game::getAddTarget(), &mQuota);
}

ScriptCall LuaScriptRunner::scriptCall()
{
    return ScriptCall(Game::getAddTarget(), &mQuota);
}

void LuaScriptRunner::pushStackTracer(lua_State *L)
{
    // Looks in this script's environment, so prepareEnvironment must have run. The exception means
    // callers need a try block around it.
    if (!loadFunction(L, mScriptId.c_str(), "_stackTracer")) throw LuaException(StackTracerMissingMessage);
}

bool LuaScriptRunner::startScript(bool useCache)
{
    // A runner without a script has nothing to start, which counts as success.
    if (mScriptName.empty()) return true;
    lua_State *L = getLuaState();
    try
    {
        if (!L) throw LuaException("Lua interpreter doesn't exist");
        pushStackTracer(L);
        // The handler's absolute position, which stays right when the script's function is pushed
        // above it.
        const int tracer = lua_gettop(L);
        if (useCache)
            pushCachedScript(L, mScriptName);
        else
            loadScriptFile(L, mScriptName);
        setEnvironment();
        if (callWithContext(L, 0, 0, tracer) != 0)
            throw LuaException("Error starting script:\n\t" + popErrorMessage(L));
        clearLuaStack(L);
        return true;
    }
    catch (const LuaException &exception)
    {
        logError("%s", exception.what());
        return false;
    }
}

bool LuaScriptRunner::runMain()
{
    if (mScriptName.empty()) return true;
    lua_State *L = getLuaState();
    std::string error;
    // The environment may have a __newindex of the script's by now.
    const ScriptCall call = scriptCall();
    // Without an interpreter the test on L ends the expression before runProtected is reached, and
    // the message below is chosen by the same test.
    const bool argSet = L && runProtected(
                                 L,
                                 [this](lua_State *state) {
                                     lua_getfield(state, LUA_REGISTRYINDEX, mScriptId.c_str());
                                     lua_createtable(state, S32(mScriptArgs.size()), 1);
                                     pushStringResult(state, mScriptName);
                                     lua_rawseti(state, -2, 0);
                                     // Lua counts from 1 and slot 0 holds the script's name: for
                                     // the arguments "a" and "b", arg[1] is "a" and arg[2] is "b".
                                     // They reach the script through this table, not as parameters
                                     // of main.
                                     for (size_t i = 0; i < mScriptArgs.size(); i++)
                                     {
                                         pushStringResult(state, mScriptArgs[i]);
                                         lua_rawseti(state, -2, S32(i + 1));
                                     }
                                     lua_setfield(state, -2, "arg");
                                 },
                                 error);
    if (!argSet)
    {
        logError("%s", L ? error.c_str() : "Lua interpreter doesn't exist");
        return false;
    }
    // callScriptFunction returns true on failure, the reverse of this method.
    return !callScriptFunction("main", 0);
}

bool LuaScriptRunner::runScript(bool useCache)
{
    // Each stage needs the one before it, and the first failure skips the rest.
    return prepareEnvironment() && startScript(useCache) && runMain();
}

bool LuaScriptRunner::callScriptFunction(const char *functionName, S32 resultCount)
{
    lua_State *L = getLuaState();
    if (!L) return true;
    // Finding the functions may run script code too (an __index of the
    // environment): all of it is one call, on one budget.
    const ScriptCall call = scriptCall();
    try
    {
        // The whole stack counts as arguments, so callers must leave nothing else on it.
        const S32 argCount = lua_gettop(L);
        pushStackTracer(L);
        if (!loadFunction(L, mScriptId.c_str(), functionName))
            throw LuaException(std::string("Cannot load method") + functionName + "()!\n");
        // Moves the handler and the function below the arguments, as lua_pcall expects. With
        // arguments a and b the stack is a, b, tracer, function; the first insert gives function,
        // a, b, tracer and the second tracer, function, a, b. Without arguments the order is right
        // already.
        if (argCount > 0)
        {
            lua_insert(L, 1);
            lua_insert(L, 1);
        }
        // Comes to 1 either way: with two arguments the top is 4, and 4 - 2 - 1 = 1; with none it
        // is 2, and 2 - 0 - 1 = 1.
        const int tracer = lua_gettop(L) - argCount - 1;
        if (callWithContext(L, argCount, resultCount, tracer) != 0)
            throw LuaException(std::string("In method ") + functionName + "():\n\t" + popErrorMessage(L));
        // Takes the handler out from under the results, which then start at position 1 for the
        // caller.
        lua_remove(L, tracer);
        return false;
    }
    catch (const LuaException &exception)
    {
        TNL::logTyped(TNL::LogError, "%s\n%s", getErrorMessagePrefix(),
                      TNL::escapeContinuedLines(exception.what()).c_str());
        TNL::logTyped(TNL::LogError, "Dump of Lua/C++ stack:");
        // Must come before the stack is cleared, or there would be nothing left to show.
        dumpStack(L);
        TNL::logTyped(TNL::LogError, "Terminating script");
        // Virtual, so each kind of runner decides how its script ends. What follows uses only the
        // local L and no members.
        terminate();
        clearLuaStack(L);
        return true;
    }
}

// ---- Lua methods ----

S32 LuaScriptRunner::lua_pointCanSeePoint(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "pointCanSeePoint");
    const Point from = argToPoint(L, 1);
    const Point to = argToPoint(L, 2);
    // Without a database nothing can block the view, so the answer is true.
    return pushBoolResult(L, !mLuaGridDatabase || mLuaGridDatabase->pointCanSeePoint(from, to));
}

S32 LuaScriptRunner::lua_findObjectById(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "findObjectById");
    const S32 id = argToInt(L, 1);
    // Walks the whole object list and returns the first live object with the id; if several share
    // it, the list's order decides. Objects marked deleted but still listed are passed over.
    if (mLuaGridDatabase)
        for (DatabaseObject *object : *mLuaGridDatabase->getObjectList())
        {
            VtObject *gameObject = static_cast<VtObject *>(object);
            if (!gameObject->isDeleted() && gameObject->getUserAssignedId() == id)
                return pushObjectResult(L, gameObject);
        }
    return pushNilResult(L);
}

// Takes numbers off the top of the stack until something else, such as a table or a point, is
// reached, which stays for the caller. From table, 3, 5 it leaves the table and, if both types are
// in range, gives 5, 3. Numbers out of range are dropped. The zone type is reported by the result
// instead of the list, because zones live in a database of their own.
bool popSearchTypes(lua_State *L, Vector<U8> &types)
{
    types.clear();
    bool zones = false;
    while (lua_gettop(L) > 0 && lua_isnumber(L, -1))
    {
        const S32 type = argToInt(L, -1);
        lua_pop(L, 1);
        if (type == TypeNumber::BotNavMeshZone)
            zones = true;
        else if (type >= 0 && type < S32(TypeNumber::Count))
            types.push_back(U8(type));
    }
    return zones;
}

void findNavigationZones(Vector<DatabaseObject *> &found, const Rect *area)
{
    GridDatabase *zones = getBotZoneDatabase();
    if (!zones) return;
    if (area)
        zones->findObjects(TypeNumber::BotNavMeshZone, found, *area);
    else
        zones->findObjects(TypeNumber::BotNavMeshZone, found);
}

void pushSearchResult(lua_State *L, DatabaseObject *object)
{
    // Game databases never hold zones, so the type number tells them apart.
    if (object->getObjectTypeNumber() == TypeNumber::BotNavMeshZone)
        pushObjectResult(L, static_cast<BotNavMeshZone *>(object));
    else
        pushObjectResult(L, static_cast<VtObject *>(object));
}

S32 LuaScriptRunner::returnFoundObjects(lua_State *L)
{
    // The type numbers and points are popped by now, so a table the script passed is on top.
    // Otherwise the stack is emptied, so that the new table lands at position 1, where the loop
    // writes.
    if (!lua_istable(L, -1))
    {
        static TNL::RepeatedLogLine warning; // a script may call it every tick
        warning.log(TNL::LogWarning, "%s", FindObjectsTableWarning);
        lua_settop(L, 0);
        lua_createtable(L, gFoundObjects.size(), 0);
    }
    for (S32 i = 0; i < gFoundObjects.size(); i++)
    {
        pushSearchResult(L, gFoundObjects[i]);
        // Lua's slots start at 1, hence i + 1. The raw store runs no __newindex of a table the
        // script supplied.
        lua_rawseti(L, 1, i + 1);
    }
    lua_settop(L, 1);
    return 1;
}

S32 LuaScriptRunner::lua_findAllObjects(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "findAllObjects");
    gFoundObjects.clear();
    if (popSearchTypes(L, gSearchTypes)) findNavigationZones(gFoundObjects, nullptr);
    // Adds the game's objects to any zones already found. With no ordinary types left, for
    // instance when only zones were asked for, the database is not searched.
    if (mLuaGridDatabase && !gSearchTypes.empty()) mLuaGridDatabase->findObjects(gSearchTypes, gFoundObjects);
    return returnFoundObjects(L);
}

S32 LuaScriptRunner::lua_findAllObjectsInArea(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "findAllObjectsInArea");
    gFoundObjects.clear();
    const bool zones = popSearchTypes(L, gSearchTypes);
    // The points are on top only once popSearchTypes has removed the type numbers. They are popped
    // in turn so that returnFoundObjects finds the script's table there.
    const Rect area(argToPoint(L, -2), argToPoint(L, -1));
    lua_pop(L, 2);
    if (zones) findNavigationZones(gFoundObjects, &area);
    if (mLuaGridDatabase && !gSearchTypes.empty())
        mLuaGridDatabase->findObjects(gSearchTypes, gFoundObjects, area);
    return returnFoundObjects(L);
}

S32 LuaScriptRunner::lua_addItem(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "addItem");
    VtObject *object = checkLuaObject<VtObject>(L, 1);
    lua_pop(L, 1);
    // Without a game there is nothing to add to; an object already in a
    // game stays where it is (a wall would build its barriers twice).
    if (!object || !mLuaGame || object->isInDatabase()) return 0;
    // Outside a server game, only objects that the editor accepts are added.
    if (!mLuaGame->isServer() && !object->canAddToEditor()) return 0;
    const bool wall = isWallType(object->getObjectTypeNumber());
    // Counted before the object joins, and used for the charges before and after; an object
    // without geometry counts as 0 points.
    const S32 points = object->getGeometry() ? object->getVertCount() : 0;
    if (wall) chargeScriptWall(L, points);

    // Walls hand the game their records themselves when they join, and
    // build their outlines then: work on the script's clock.
    object->addToGame(mLuaGame, mLuaGridDatabase);
    if (wall) chargeNativeWork(L, points);
    return 0;
}

S32 LuaScriptRunner::lua_getGameInfo(lua_State *L)
{
    if (!mLuaGame || !mLuaGame->isServer())
    {
        TNL::logTyped(TNL::LuaBotMessage, "'getGameInfo' can only be called in-game");
        return pushNilResult(L);
    }
    return pushGameInfoResult(L, mLuaGame);
}

S32 LuaScriptRunner::lua_getPlayerCount(lua_State *L)
{
    // Without a game, the answer is one player.
    return pushIntResult(L, mLuaGame ? mLuaGame->getPlayerCount() : 1);
}

S32 LuaScriptRunner::lua_subscribe(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "subscribe");
    if (mScriptContext != LevelgenContext && mScriptContext != RobotContext)
    {
        TNL::logTyped(TNL::LuaBotMessage, "Calling 'subscribe()' only allowed in-game.  Not subscribing..");
        return 0;
    }
    // The number indexes mSubscriptions directly, so the check for Arg::Event above has to come
    // first.
    const S32 event = argToInt(L, 1);
    if (!mSubscriptions[event])
    {
        EventManager::get()->subscribe(this, event, mScriptContext, false);
        // Set even when the handler is missing: a second call does nothing.
        mSubscriptions[event] = true;
    }
    clearLuaStack(L);
    return 0;
}

S32 LuaScriptRunner::lua_unsubscribe(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "unsubscribe");
    const S32 event = argToInt(L, 1);
    // Unsubscribing from an event that is not flagged leaves the event manager alone.
    if (mSubscriptions[event])
    {
        EventManager::get()->unsubscribe(this, event);
        mSubscriptions[event] = false;
    }
    clearLuaStack(L);
    return 0;
}

} // namespace Vyn
