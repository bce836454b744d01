/*
 * Lets Lua scripts read the state of a match. The binding layer finds the methods by name in
 * luaMethods; they read from the game or its game type, push the answer onto the Lua stack and
 * return how many values they pushed. Nothing about the match is cached here, so an answer
 * reflects the moment of the call. The object borrows its game, and its destructor flags the Lua
 * proxy so that copies kept by scripts no longer reach it. Native code hands the object to a
 * script through pushGameInfoResult.
 */
#include "scripting/LuaGameInfo.h"

#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/LuaPlayerInfo.h"
#include "game/RobotFace.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/gametypes/ScoringEvent.h"
#include "game/items/NexusGameType.h"
#include "lua/binding/LuaValues.h"

#include <cmath>

namespace Vyn
{

const char *const LuaGameInfo::luaClassName = "GameInfo";

// A method needs an entry here for scripts to find it, under the name given. The null pair ends
// the list, so new entries go above it.
const LuaMethod<LuaGameInfo> LuaGameInfo::luaMethods[] = {
    {"getGameType", &LuaGameInfo::lua_getGameType},
    {"getGameTypeName", &LuaGameInfo::lua_getGameTypeName},
    {"getFlagCount", &LuaGameInfo::lua_getFlagCount},
    {"getWinningScore", &LuaGameInfo::lua_getWinningScore},
    {"getGameTimeTotal", &LuaGameInfo::lua_getGameTimeTotal},
    {"getGameTimeRemaining", &LuaGameInfo::lua_getGameTimeRemaining},
    {"getLeadingScore", &LuaGameInfo::lua_getLeadingScore},
    {"getLeadingTeam", &LuaGameInfo::lua_getLeadingTeam},
    {"getTeamCount", &LuaGameInfo::lua_getTeamCount},
    {"getLevelName", &LuaGameInfo::lua_getLevelName},
    {"isTeamGame", &LuaGameInfo::lua_isTeamGame},
    {"getEventScore", &LuaGameInfo::lua_getEventScore},
    {"getPlayers", &LuaGameInfo::lua_getPlayers},
    {"isNexusOpen", &LuaGameInfo::lua_isNexusOpen},
    {"getNexusTimeLeft", &LuaGameInfo::lua_getNexusTimeLeft},
    {"getTeam", &LuaGameInfo::lua_getTeam},
    {nullptr, nullptr},
};

// Describes arguments for checkMethodArgs, which only getTeam uses; getEventScore checks its
// argument itself. The entry with the null name ends the list.
const LuaFunctionProfile LuaGameInfo::luaArgs[] = {
    {"getTeam", {{{Arg::TeamIndex, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(LuaGameInfo);

namespace
{
// Every method runs while the level's game type exists.
GameType &gameTypeOf(Game *game)
{
    return *game->getGameType<GameType>();
}
} // namespace

LuaGameInfo::~LuaGameInfo()
{
    // The pointer stays null until setProxyFlag is called, and then there is no proxy to mark.
    if (mLuaProxyFlag) *mLuaProxyFlag = 1;
}

void LuaGameInfo::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 LuaGameInfo::lua_getGameType(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getGameTypeId());
}

S32 LuaGameInfo::lua_getGameTypeName(lua_State *L)
{
    return pushStringResult(L, gameTypeOf(mGame).getGameTypeName());
}

S32 LuaGameInfo::lua_getFlagCount(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getFlagCount());
}

S32 LuaGameInfo::lua_getWinningScore(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getWinningScore());
}

S32 LuaGameInfo::lua_getGameTimeTotal(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getTotalGameTime());
}

S32 LuaGameInfo::lua_getGameTimeRemaining(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getRemainingGameTime());
}

S32 LuaGameInfo::lua_getLeadingScore(lua_State *L)
{
    return pushIntResult(L, gameTypeOf(mGame).getLeadingTeamScore());
}

S32 LuaGameInfo::lua_getLeadingTeam(lua_State *L)
{
    // Scripts count teams from one, so the game's index 0 is reported as 1.
    return pushIntResult(L, gameTypeOf(mGame).getLeadingTeam() + 1);
}

S32 LuaGameInfo::lua_getTeamCount(lua_State *L)
{
    // Asks the game itself rather than its game type.
    return pushIntResult(L, mGame->getTeamCount());
}

S32 LuaGameInfo::lua_getLevelName(lua_State *L)
{
    return pushStringResult(L, gameTypeOf(mGame).getLevelName().getString());
}

S32 LuaGameInfo::lua_isTeamGame(lua_State *L)
{
    return pushBoolResult(L, gameTypeOf(mGame).isTeamGame());
}

S32 LuaGameInfo::lua_getEventScore(lua_State *L)
{
    checkArgCount(L, 1, GetEventScoreName);
    // The bounds are those of the enumeration, so the cast below gets a real event: 0 is the
    // first, ScoringEventCount - 1 the last.
    const S32 event = checkIntArgRange(L, 1, GetEventScoreName, 0, ScoringEventCount - 1);
    return pushIntResult(L, gameTypeOf(mGame).getEventPoints(TeamScore, ScoringEvent(event), 0));
}

// Builds a new array on each call. A client without player info is left out, and position moves
// only when something is stored, so the array has no gaps: if the second of three clients has
// none, the others land at 1 and 2.
S32 LuaGameInfo::lua_getPlayers(lua_State *L)
{
    lua_newtable(L);
    S32 position = 1;
    // Humans in client-list order, then robots in robot-list order.
    auto add = [&](ClientInfo *client) {
        if (LuaPlayerInfo *info = client ? client->getPlayerInfo() : nullptr)
        {
            info->push(L);
            // The player object is on top with the table just below it. Storing pops the object,
            // which leaves the table on top for the next client.
            lua_rawseti(L, -2, position++);
        }
    };
    // Robots are skipped here because the loop below adds them; a robot found in both lists would
    // otherwise appear twice.
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
        if (!client->isRobot()) add(client.getPointer());
    for (S32 i = 0; i < mGame->getRobotListSize(); i++)
        add(mGame->getBot(i)->getRobotClientInfo());
    return 1;
}

S32 LuaGameInfo::lua_isNexusOpen(lua_State *L)
{
    // No game type but the Nexus has a Nexus to report on.
    const NexusGameType *nexus = nexusGameTypeOf(mGame);
    return nexus ? pushBoolResult(L, nexus->isNexusOpen()) : pushNilResult(L);
}

S32 LuaGameInfo::lua_getNexusTimeLeft(lua_State *L)
{
    // In whole seconds.
    const NexusGameType *nexus = nexusGameTypeOf(mGame);
    // The division drops the fraction: 12999 gives 12, and 999 gives 0.
    return nexus ? pushIntResult(L, nexus->getNexusTimeLeft() / 1000) : pushNilResult(L);
}

S32 pushGameInfoResult(lua_State *L, Game *game)
{
    if (!game)
    {
        lua_pushnil(L);
        // The count is zero although the nil takes a stack slot, so a caller that goes on using
        // the stack must allow for it.
        return 0;
    }
    return pushObjectResult(L, game->getGameInfo());
}

S32 LuaGameInfo::lua_getTeam(lua_State *L)
{
    // A whole number past the team count reads as no team rather than as a
    // bad argument: scripts probe for teams that way. Numbers no integer
    // holds are bad arguments all the same.
    if (lua_gettop(L) == 1 && isIntegerArg(L, 1) && lua_tonumber(L, 1) == std::floor(lua_tonumber(L, 1)) &&
        lua_tonumber(L, 1) > mGame->getTeamCount())
        return pushNilResult(L);
    // With two teams, 3 has already been answered with nil above, while 2.5 or a missing argument
    // comes here to be checked against the profile.
    checkMethodArgs(L, luaArgs, luaClassName, "getTeam");
    const S32 index = argToTeamIndex(L, 1);
    // With two teams, indexes 0 and 1 go on to the game, while -1 or 2 gives nil.
    if (index < 0 || index >= mGame->getTeamCount()) return pushNilResult(L);
    return pushTeamResult(L, static_cast<Team *>(mGame->getTeam(index)));
}

} // namespace Vyn
