/*
 * Gives scripts the Lua class "PlayerInfo" and answers its calls for human players. A call enters
 * through the method table of the base class and reaches the override in PlayerInfo, which asks
 * the client record and pushes the answer. Nothing is cached here, so a script sees the record's
 * values as they are at the time of the call.
 */
#include "game/LuaPlayerInfo.h"

#include "game/ClientInfo.h"
#include "lua/binding/LuaValues.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

const char *const LuaPlayerInfo::luaClassName = "PlayerInfo";

// Virtual dispatch lets every method reach the subclass through the base face.
const LuaMethod<LuaPlayerInfo> LuaPlayerInfo::luaMethods[] = {
    {"getName", &LuaPlayerInfo::lua_getName},
    {"getShip", &LuaPlayerInfo::lua_getShip},
    {"getTeamIndx", &LuaPlayerInfo::lua_getTeamIndx},
    {"getTeamIndex", &LuaPlayerInfo::lua_getTeamIndex},
    {"getRating", &LuaPlayerInfo::lua_getRating},
    {"getScore", &LuaPlayerInfo::lua_getScore},
    {"isRobot", &LuaPlayerInfo::lua_isRobot},
    {"getScriptName", &LuaPlayerInfo::lua_getScriptName},
    {nullptr, nullptr},
};

const LuaFunctionProfile LuaPlayerInfo::luaArgs[] = {
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(LuaPlayerInfo);

LuaPlayerInfo::~LuaPlayerInfo()
{
    // The flag is null until setProxyFlag hands one over, so an object without a proxy has nothing
    // to mark.
    if (mLuaProxyFlag) *mLuaProxyFlag = 1;
}

void LuaPlayerInfo::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 LuaPlayerInfo::lua_getTeamIndx(lua_State *L)
{
    // Being static, this one line object is shared by every player and script.
    static TNL::RepeatedLogLine deprecated; // a script may call it every tick
    deprecated.log(TNL::LuaBotMessage, "%s", TeamIndxDeprecatedMessage);
    // The call is virtual, so the old spelling gives the same answer as the new one for each
    // subclass.
    return lua_getTeamIndex(L);
}

S32 pushPlayerInfoResult(lua_State *L, LuaPlayerInfo *playerInfo)
{
    return pushObjectResult(L, playerInfo);
}

// ---- A human player ----

S32 PlayerInfo::lua_getName(lua_State *L)
{
    return pushStringResult(L, mClientInfo->getName().getString());
}

S32 PlayerInfo::lua_getShip(lua_State *L)
{
    return pushObjectResult(L, mClientInfo->getShip<VtObject>());
}

S32 PlayerInfo::lua_getTeamIndex(lua_State *L)
{
    return pushTeamIndexResult(L, mClientInfo->getTeamIndex());
}

S32 PlayerInfo::lua_getRating(lua_State *L)
{
    return pushFloatResult(L, mClientInfo->getRating());
}

S32 PlayerInfo::lua_getScore(lua_State *L)
{
    return pushIntResult(L, mClientInfo->getScore());
}

S32 PlayerInfo::lua_isRobot(lua_State *L)
{
    return pushBoolResult(L, false);
}

S32 PlayerInfo::lua_getScriptName(lua_State *L)
{
    // A human player has no script, which a caller sees as nil, not as an empty string.
    return pushNilResult(L);
}

} // namespace Vyn
