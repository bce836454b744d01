// A level's generator script. While the level loads it adds objects (to the
// game's database, or to the editor's preview database); afterwards the
// server game calls its "_tickTimer" every frame, and it may listen to
// script events, chat, announce and set the game time. Scripts see it twice:
// as "vt" (the runner's methods) and as "levelgen" (the methods below).
//
// Owned by the server game (or the editor). terminate only queues the
// deletion with the game, so a generator never dies inside its own call.
// Main thread only.
#pragma once

#include "scripting/LuaScriptRunner.h"
#include "scripting/LuaState.h"
#include "tnl/tnlStringTable.h"

namespace Vyn
{

inline constexpr const char *LevelgenErrorPrefix = "***LEVELGEN ERROR***";
inline constexpr const char *LevelgenTickFunction = "_tickTimer";

// The sender name of every generator's chat.
const TNL::StringTableEntry &getLevelControllerName();

// The "LuaLevelGenerator" face of a generator. A base of its own, so that
// its proxy hook and the runner's ("vt") stay apart.
class LevelgenFace
{
    VYN_LUA_DECLARE_CLASS(LevelgenFace);

  public:
    virtual ~LevelgenFace();
    virtual void setProxyFlag(U8 *flag) { mLevelgenProxyFlag = flag; }
    virtual S32 lua_setGameTime(lua_State *L) = 0;
    virtual S32 lua_globalMsg(lua_State *L) = 0;
    virtual S32 lua_teamMsg(lua_State *L) = 0;
    virtual S32 lua_privateMsg(lua_State *L) = 0;
    virtual S32 lua_announce(lua_State *L) = 0;

  private:
    U8 *mLevelgenProxyFlag = nullptr; // not owned
};

class LuaLevelGenerator : public LuaScriptRunner, public LevelgenFace
{
  public:
    // A null database means the game's own.
    LuaLevelGenerator(Game *game, const std::string &scriptName, const std::vector<std::string> &args,
                      GridDatabase *database = nullptr);

    bool prepareEnvironment() override;
    void terminate() override;
    ~LuaLevelGenerator() override;
    const char *getErrorMessagePrefix() const override { return LevelgenErrorPrefix; }
    // Pushes this generator as a "LuaLevelGenerator".
    virtual void push(lua_State *L);

    // The frame's call: _tickTimer(levelgen, elapsedMs). True when it failed.
    bool tick(U32 elapsedMs);

    // ---- Lua methods ("levelgen") ----

    S32 lua_setGameTime(lua_State *L) override;
    S32 lua_globalMsg(lua_State *L) override;
    S32 lua_teamMsg(lua_State *L) override;
    S32 lua_privateMsg(lua_State *L) override;
    S32 lua_announce(lua_State *L) override;

  private:
    // Chat from "LevelController", then MsgReceived for every other script.
    void sendChatAndRaise(const std::string &message, bool global, S32 team);

    Game *mGame; // not owned
};

} // namespace Vyn
