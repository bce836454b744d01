// How scripts see a player, human or robot: the Lua class "PlayerInfo".
// LuaPlayerInfo is the abstract face; PlayerInfo wraps a human's record
// (made and owned by ClientInfo::getPlayerInfo). Robots bring their own
// subclass. A script that keeps one after the player is gone gets nil from
// every method. Main thread only.
#pragma once

#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

class ClientInfo;

inline constexpr const char *TeamIndxDeprecatedMessage =
    "'getTeamIndx()' is deprecated and will be removed in the future.  Use 'getTeamIndex()', with an 'e', "
    "instead";

class LuaPlayerInfo
{
    VYN_LUA_DECLARE_CLASS(LuaPlayerInfo);

  public:
    LuaPlayerInfo() = default;
    // Marks the script proxy defunct.
    virtual ~LuaPlayerInfo();
    virtual void setProxyFlag(U8 *flag) { mLuaProxyFlag = flag; }
    // Pushes this player as a "PlayerInfo".
    virtual void push(lua_State *L);

    virtual S32 lua_getName(lua_State *L) { return 0; }
    virtual S32 lua_getShip(lua_State *L) { return 0; }
    S32 lua_getTeamIndx(lua_State *L);
    virtual S32 lua_getTeamIndex(lua_State *L) { return 0; }
    virtual S32 lua_getRating(lua_State *L) { return 0; }
    virtual S32 lua_getScore(lua_State *L) { return 0; }
    virtual S32 lua_isRobot(lua_State *L) { return 0; }
    virtual S32 lua_getScriptName(lua_State *L) { return 0; }

    LuaPlayerInfo(const LuaPlayerInfo &) = delete;
    LuaPlayerInfo &operator=(const LuaPlayerInfo &) = delete;

  private:
    U8 *mLuaProxyFlag = nullptr; // not owned
};

// A human player; the record outlives it.
class PlayerInfo : public LuaPlayerInfo
{
  public:
    explicit PlayerInfo(ClientInfo *clientInfo) : mClientInfo(clientInfo) {}

    S32 lua_getName(lua_State *L) override;
    S32 lua_getShip(lua_State *L) override;
    S32 lua_getTeamIndex(lua_State *L) override;
    S32 lua_getRating(lua_State *L) override;
    S32 lua_getScore(lua_State *L) override;
    S32 lua_isRobot(lua_State *L) override;
    S32 lua_getScriptName(lua_State *L) override;

  private:
    ClientInfo *mClientInfo; // not owned
};

// Pushes the player's information object, nil for null.
S32 pushPlayerInfoResult(lua_State *L, LuaPlayerInfo *playerInfo);

} // namespace Vyn
