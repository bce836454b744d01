// How scripts read the match: the Lua class "GameInfo" (game type, scores,
// time, teams, players). The server game makes one on the first request and
// keeps it for its lifetime; scripts cannot make their own. Main thread only.
#pragma once

#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

class Game;

inline constexpr const char *GetEventScoreName = "GameInfo:getEventScore()";

class LuaGameInfo
{
    VYN_LUA_DECLARE_CLASS(LuaGameInfo);

  public:
    explicit LuaGameInfo(Game *game) : mGame(game) {}
    // Marks the proxy defunct: kept copies answer nil.
    virtual ~LuaGameInfo();
    virtual void setProxyFlag(U8 *flag) { mLuaProxyFlag = flag; }
    virtual void push(lua_State *L);

    S32 lua_getGameType(lua_State *L);
    S32 lua_getGameTypeName(lua_State *L);
    S32 lua_getFlagCount(lua_State *L);
    S32 lua_getWinningScore(lua_State *L);
    S32 lua_getGameTimeTotal(lua_State *L);
    S32 lua_getGameTimeRemaining(lua_State *L);
    S32 lua_getLeadingScore(lua_State *L);
    S32 lua_getLeadingTeam(lua_State *L);
    S32 lua_getTeamCount(lua_State *L);
    S32 lua_getLevelName(lua_State *L);
    S32 lua_isTeamGame(lua_State *L);
    S32 lua_getEventScore(lua_State *L);
    S32 lua_getPlayers(lua_State *L);
    S32 lua_isNexusOpen(lua_State *L);
    S32 lua_getNexusTimeLeft(lua_State *L);
    S32 lua_getTeam(lua_State *L);

    LuaGameInfo(const LuaGameInfo &) = delete;
    LuaGameInfo &operator=(const LuaGameInfo &) = delete;

  private:
    Game *mGame; // not owned
    U8 *mLuaProxyFlag = nullptr;
};

// Pushes the game's information object (nil when it has none); for no game
// a nil that counts as no result.
S32 pushGameInfoResult(lua_State *L, Game *game);

} // namespace Vyn
