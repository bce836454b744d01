// The base of every script host (level generators, robots, the console,
// editor plugins). A runner gives its script an environment of its own (a
// shallow copy of the global table taken when the environment is prepared,
// with the runner itself as "vt"), runs the script file's top level, calls
// its "main" and later any named function, each under the stack tracer of
// the helper scripts. A failed call is logged with the runner's prefix, the
// stack dump and "Terminating script", and the runner's terminate lets its
// owner stop the script; nothing a script does takes the program down.
//
// Owned by whoever created it. Main thread only.
#pragma once

#include "core/GridDatabase.h"
#include "lua/binding/LuaWrapper.h"
#include "scripting/LuaState.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>
#include <vector>

namespace Vyn
{

class Game;

inline constexpr const char *StackTracerMissingMessage =
    "Method _stackTracer() could not be found!\nYour scripting environment appears corrupted.  Consider "
    "reinstalling Vantrel.";

// Logged by a search that had to make its own result table.
inline constexpr const char *FindObjectsTableWarning =
    "Finding objects will be far more efficient if your script provides a table -- see scripting docs for "
    "details!";

// ---- The object searches of scripts ----

// Pops the type numbers at the top of the stack into types (numbers that
// are no type are dropped); true when 12, the navigation zones, was one.
bool popSearchTypes(lua_State *L, TNL::Vector<TNL::U8> &types);
// Appends the zones of the navigation-zone database, those whose extent
// meets the area when one is given; nothing without a database.
void findNavigationZones(TNL::Vector<DatabaseObject *> &found, const Rect *area);
// Pushes one search result as what it is: a zone or a game object.
void pushSearchResult(lua_State *L, DatabaseObject *object);

class LuaScriptRunner
{
    VYN_LUA_DECLARE_CLASS(LuaScriptRunner);

  public:
    // No script, no game, context UnknownContext, id "script<n>" with a
    // process-wide n counting from 0.
    LuaScriptRunner();

    // ---- Virtual operations, in slot order ----

    // The runner's environment (see above); false, logged, without a state.
    virtual bool prepareEnvironment();
    // After a failed call: the owner stops the script. Nothing here.
    virtual void terminate() {}
    // Drops the environment and marks the runner dead to scripts.
    virtual ~LuaScriptRunner();
    virtual const char *getErrorMessagePrefix() const { return "SCRIPT"; }
    // Where the script proxy keeps its defunct flag; set to 1 on destruction.
    virtual void setProxyFlag(U8 *flag) { mLuaProxyFlag = flag; }
    // A zone event's handler could not be run: the script's owner goes,
    // never at once (the event comes from inside the object step). Robots
    // leave through the delete list; other runners stop as after an error.
    virtual void deleteOwnerLater() { terminate(); }

    LuaScriptRunner(const LuaScriptRunner &) = delete;
    LuaScriptRunner &operator=(const LuaScriptRunner &) = delete;

    // ---- Set-up by the creator ----

    void setScript(const std::string &fileName, const std::vector<std::string> &args = {});
    // The game and database the script's objects and searches belong to.
    void setGame(Game *game, GridDatabase *database);
    void setScriptContext(S32 context) { mScriptContext = context; }
    S32 getScriptContext() const { return mScriptContext; }
    const std::string &getScriptName() const { return mScriptName; }
    const std::string &getScriptId() const { return mScriptId; }
    bool isSubscribed(S32 event) const;
    // What the script made, wrote and holds so far.
    const ScriptQuota &getQuota() const { return mQuota; }

    // ---- Running ----

    // The environment becomes that of the function on top of the stack.
    void setEnvironment();
    // Runs the helper chunk stored in the registry under registryName in
    // this environment; false, logged, when it fails.
    bool loadStartupFunctions(lua_State *L, const char *registryName, S32 context);
    // "<prefix> <text>" under LogError; the text is formatted into a
    // LogErrorBytes buffer.
    void logError(const char *format, ...) TNL_PRINTF(2, 3);
    // Compiles (or takes from the cache) and runs the file's top level.
    // True without a script name.
    bool startScript(bool useCache);
    // Sets "arg" ({[0] = name, args...}) and calls "main". True without a
    // script name.
    bool runMain();
    // prepareEnvironment, startScript, runMain; false at the first failure.
    bool runScript(bool useCache);
    // Calls the environment's function with the values on the stack as its
    // arguments, leaving resultCount results. True when the call FAILED (it
    // was then logged and terminate ran).
    bool callScriptFunction(const char *functionName, S32 resultCount = 0);

    // ---- Lua methods ("vt") ----

    S32 lua_pointCanSeePoint(lua_State *L);
    S32 lua_findObjectById(lua_State *L);
    S32 lua_findAllObjects(lua_State *L);
    S32 lua_findAllObjectsInArea(lua_State *L);
    S32 lua_addItem(lua_State *L);
    S32 lua_getGameInfo(lua_State *L);
    S32 lua_getPlayerCount(lua_State *L);
    S32 lua_subscribe(lua_State *L);
    S32 lua_unsubscribe(lua_State *L);

    static constexpr size_t LogErrorBytes = 2048;

  protected:
    // Writes the context and calls the chunk on top with the arguments.
    int callWithContext(lua_State *L, int argCount, int resultCount, int messageHandler);
    // A call into this runner's script, for work that may reach its code.
    ScriptCall scriptCall();
    // Pushes the environment's "_stackTracer"; throws when there is none.
    void pushStackTracer(lua_State *L);
    // Fills the result table with the found objects (see findAllObjects).
    S32 returnFoundObjects(lua_State *L);

    Game *mLuaGame = nullptr;                 // not owned
    GridDatabase *mLuaGridDatabase = nullptr; // not owned
    std::string mScriptName;
    std::vector<std::string> mScriptArgs;
    std::string mScriptId;
    S32 mScriptContext = UnknownContext;
    bool mSubscriptions[LuaScriptEventCount] = {};
    U8 *mLuaProxyFlag = nullptr; // not owned
    bool mEnvironmentPrepared = false;
    ScriptQuota mQuota;
};

} // namespace Vyn
