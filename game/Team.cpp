/*
 * Changes a team's colour, turns a team into a level line and back, and answers the questions
 * scripts ask about a team. Reading and writing a line go through the virtual setName and getName,
 * so a subclass decides where the name is kept, while the colour sits in the base class. The
 * script methods leave their answer on the Lua stack; the player count is refreshed by the server
 * game first, and the player list is gathered from the game's client and robot lists.
 */
#include "game/Team.h"

#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/LuaPlayerInfo.h"
#include "game/MainLoop.h"
#include "game/RobotFace.h"
#include "tnl/tnlLog.h"

#include <algorithm>

namespace Vyn
{

namespace
{
F32 clampUnit(F32 value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace

void AbstractTeam::alterRed(F32 delta)
{
    mColor.r = clampUnit(mColor.r + delta);
}

void AbstractTeam::alterGreen(F32 delta)
{
    mColor.g = clampUnit(mColor.g + delta);
}

void AbstractTeam::alterBlue(F32 delta)
{
    mColor.b = clampUnit(mColor.b + delta);
}

bool AbstractTeam::processArguments(S32 argc, const char **argv)
{
    // Comes before any word is read, because the code below takes argv[1] to argv[4] without
    // further checks.
    if (argc < TeamLineWordCount) return false;

    // Every player's screen shows it.
    std::string name = dropControlBytes(argv[1]);
    // Measured after the control bytes are gone, so they do not use up the limit.
    if (name.size() > MaxTeamNameLength)
    {
        TNL::logTyped(TNL::LogLevelError, "Team name of %d characters is longer than %d; cut",
                      S32(name.size()), S32(MaxTeamNameLength));
        name.resize(MaxTeamNameLength);
    }
    setName(name.c_str());
    mColor = Color(Vyn::stof(argv[2]), Vyn::stof(argv[3]), Vyn::stof(argv[4]));
    return true;
}

std::string AbstractTeam::toLevelCode() const
{
    return std::string("Team ") + quoteIfNeeded(getName().getString()) + " " + mColor.toRGBString();
}

const char *const Team::luaClassName = "Team";

const LuaMethod<Team> Team::luaMethods[] = {
    {"getIndex", &Team::lua_getIndex},
    {"getName", &Team::lua_getName},
    {"getScore", &Team::lua_getScore},
    {"getPlayerCount", &Team::lua_getPlayerCount},
    {"getPlayers", &Team::lua_getPlayers},
    {nullptr, nullptr},
};

const LuaFunctionProfile Team::luaArgs[] = {
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_CLASS(Team);

Team::~Team()
{
    // The flag's memory belongs to the script proxy; the test covers a team that was never given a
    // flag.
    if (mProxyDeletedFlag) *mProxyDeletedFlag = 1;
}

void Team::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Team::lua_getIndex(lua_State *L)
{
    // Scripts count from 1: the team at position 0 answers 1, and a team without a position (-1)
    // answers 0.
    return pushIntResult(L, getTeamIndex() + 1);
}

S32 Team::lua_getName(lua_State *L)
{
    return pushStringResult(L, mName.getString());
}

S32 Team::lua_getScore(lua_State *L)
{
    return pushIntResult(L, mScore);
}

S32 Team::lua_getPlayerCount(lua_State *L)
{
    // The stored counts are stale once a player leaves or switches teams.
    if (gServerGame) gServerGame->getGame().countTeamPlayers();
    return pushIntResult(L, mPlayerCount);
}

S32 Team::lua_getPlayers(lua_State *L)
{
    // Pushed before the server test, so that without a server game this empty table is still the
    // one result.
    lua_newtable(L);
    if (!gServerGame) return 1;
    const Game &game = gServerGame->getGame();
    S32 position = 1;
    // The position moves on only for a match, so the keys run from 1 without holes: clients on
    // teams 0, 1, 0 give team 0 the keys 1 and 2. lua_rawseti pops the record just pushed and
    // leaves the table on top for the next one.
    auto add = [&](ClientInfo *client) {
        if (!client || client->getTeamIndex() != getTeamIndex()) return;
        pushPlayerInfoResult(L, client->getPlayerInfo());
        lua_rawseti(L, -2, position++);
    };
    // Humans in client-list order, then robots in robot-list order; a
    // robot's own record in the client list is not listed a second time.
    for (const RefPtr<ClientInfo> &client : game.getClientInfos())
        if (!client->isRobot()) add(client.getPointer());
    for (S32 i = 0; i < game.getRobotListSize(); i++)
        add(game.getBot(i)->getRobotClientInfo());
    return 1;
}

S32 pushTeamResult(lua_State *L, Team *team)
{
    return pushObjectResult(L, team);
}

void Team::clearStats()
{
    mPlayerCount = 0;
    mBotCount = 0;
    mRatingSum = 0;
}

} // namespace Vyn
