/*
 * Runs a level's generator script on top of the common runner: it gives the script a "levelgen"
 * object, calls it each frame, and turns its calls into game time changes, chat and announcements.
 * prepareEnvironment must succeed before tick, which looks its function up in the environment made
 * there. Global and team messages share one path that sends the chat and then raises the event;
 * private messages and announcements go straight to the game.
 */
#include "scripting/LuaLevelGenerator.h"

#include "game/Game.h"
#include "lua/binding/LuaValues.h"
#include "scripting/EventManager.h"
#include "scripting/LuaState.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

const TNL::StringTableEntry &getLevelControllerName()
{
    static const TNL::StringTableEntry name("LevelController");
    return name;
}

const char *const LevelgenFace::luaClassName = "LuaLevelGenerator";

const LuaMethod<LevelgenFace> LevelgenFace::luaMethods[] = {
    {"setGameTime", &LevelgenFace::lua_setGameTime},
    {"globalMsg", &LevelgenFace::lua_globalMsg},
    {"teamMsg", &LevelgenFace::lua_teamMsg},
    {"privateMsg", &LevelgenFace::lua_privateMsg},
    {"announce", &LevelgenFace::lua_announce},
    {nullptr, nullptr},
};

// Each name must match the one its method passes to checkMethodArgs, and the arguments stand in
// the order scripts give them.
const LuaFunctionProfile LevelgenFace::luaArgs[] = {
    {"setGameTime", {{{Arg::Num, Arg::End}}, 1}},
    {"globalMsg", {{{Arg::Str, Arg::End}}, 1}},
    {"teamMsg", {{{Arg::Str, Arg::TeamIndex, Arg::End}}, 1}},
    {"privateMsg", {{{Arg::Str, Arg::Str, Arg::End}}, 1}},
    {"announce", {{{Arg::Str, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};

// Scripts cannot build generators: no global class table.
static const LuaClassRegistration<LevelgenFace> gLevelgenRegistration(false);

LevelgenFace::~LevelgenFace()
{
    if (mLevelgenProxyFlag) *mLevelgenProxyFlag = 1;
}

LuaLevelGenerator::LuaLevelGenerator(Game *game, const std::string &scriptName,
                                     const std::vector<std::string> &args, GridDatabase *database)
    : mGame(game)
{
    setScript(scriptName, args);
    // The inner test keeps a null game from being dereferenced when no database is given either.
    setGame(game, database ? database : (game ? game->getGameObjDatabase() : nullptr));
    setScriptContext(LevelgenContext);
}

LuaLevelGenerator::~LuaLevelGenerator()
{
    TNL::logTyped(TNL::LogLuaObjectLifecycle, "deleted LuaLevelGenerator (%p)\n", static_cast<void *>(this));
}

bool LuaLevelGenerator::prepareEnvironment()
{
    // The base creates the environment table fetched below, so it must run first. The helper chunk
    // runs last, when "levelgen" is already set for its code to use.
    if (!LuaScriptRunner::prepareEnvironment()) return false;
    lua_State *L = getLuaState();
    lua_getfield(L, LUA_REGISTRYINDEX, getScriptId().c_str());
    push(L);
    lua_setfield(L, -2, "levelgen");
    clearLuaStack(L);
    return loadStartupFunctions(L, LevelgenHelperChunk, LevelgenContext);
}

void LuaLevelGenerator::terminate()
{
    if (mGame) mGame->queueGeneratorDeletion(this);
}

void LuaLevelGenerator::push(lua_State *L)
{
    pushLuaObject<LevelgenFace>(L, this);
}

bool LuaLevelGenerator::tick(U32 elapsedMs)
{
    lua_State *L = getLuaState();
    if (!L) return true;
    // callScriptFunction takes everything on the stack as arguments, so leftovers must go before
    // the two real ones are pushed.
    clearLuaStack(L);
    push(L);
    lua_pushnumber(L, lua_Number(elapsedMs));
    return callScriptFunction(LevelgenTickFunction, 0);
}

// ---- Lua methods ----

S32 LuaLevelGenerator::lua_setGameTime(lua_State *L)
{
    checkMethodArgs(L, LevelgenFace::luaArgs, LevelgenFace::luaClassName, "setGameTime");
    if (mGame) mGame->setGameTime(argToFloat(L, 1));
    return 0;
}

void LuaLevelGenerator::sendChatAndRaise(const std::string &message, bool global, S32 team)
{
    if (!mGame) return;
    // Chat and event carry the same shortened text, and the named string keeps its characters
    // alive for both calls.
    const std::string line = message.substr(0, MaxScriptChatLength);
    mGame->sendChat(getLevelControllerName(), nullptr, TNL::StringPtr(line.c_str()), global, team);
    // The game type raises no event for a message without a sending
    // player, so the generator does, leaving itself out.
    EventManager::get()->fireEvent(this, MsgReceivedEvent, line.c_str(), nullptr, global);
}

S32 LuaLevelGenerator::lua_globalMsg(lua_State *L)
{
    checkMethodArgs(L, LevelgenFace::luaArgs, LevelgenFace::luaClassName, "globalMsg");
    sendChatAndRaise(argToString(L, 1), true, 0);
    return 0;
}

S32 LuaLevelGenerator::lua_teamMsg(lua_State *L)
{
    checkMethodArgs(L, LevelgenFace::luaArgs, LevelgenFace::luaClassName, "teamMsg");
    sendChatAndRaise(argToString(L, 1), false, argToTeamIndex(L, 2));
    return 0;
}

S32 LuaLevelGenerator::lua_privateMsg(lua_State *L)
{
    checkMethodArgs(L, LevelgenFace::luaArgs, LevelgenFace::luaClassName, "privateMsg");
    // Scripts give the text first, while sendPrivateChat takes it last. No event is raised here,
    // unlike for global and team messages.
    if (mGame)
        mGame->sendPrivateChat(getLevelControllerName(), argToString(L, 2),
                               TNL::StringPtr(argToString(L, 1).substr(0, MaxScriptChatLength).c_str()));
    return 0;
}

S32 LuaLevelGenerator::lua_announce(lua_State *L)
{
    checkMethodArgs(L, LevelgenFace::luaArgs, LevelgenFace::luaClassName, "announce");
    if (mGame) mGame->sendAnnouncement(argToString(L, 1));
    return 0;
}

} // namespace Vyn
