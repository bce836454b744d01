// Teams of a game. AbstractTeam carries what every team has (colour and the
// index its manager gives it); Team is the game's team with name, member
// counts, score and rating sum; the level editor keeps its own subclass.
// Teams are reference counted: the team manager, scripts and the editor's
// undo copies each hold a reference. Main thread only.
#pragma once

#include "core/Color.h"
#include "lua/binding/LuaWrapper.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::StringTableEntry;

// Words of a "Team" level line: keyword, name, red, green, blue.
constexpr S32 TeamLineWordCount = 5;
// A team name read from a level keeps at most what a client can receive.
constexpr size_t MaxTeamNameLength = TNL::MaxWireStringLength;

class AbstractTeam : public TNL::RefPtrData
{
  public:
    AbstractTeam() = default;
    ~AbstractTeam() override = default;

    virtual void setName(const char *name) = 0;
    virtual StringTableEntry getName() const = 0;
    virtual S32 getBotCount() const = 0;

    const Color &getColor() const { return mColor; }
    void setColor(F32 red, F32 green, F32 blue) { mColor = Color(red, green, blue); }
    void setColor(const Color &color) { mColor = color; }

    // Add delta to one component, clamped to 0..1 (the editor's colour keys).
    void alterRed(F32 delta);
    void alterGreen(F32 delta);
    void alterBlue(F32 delta);

    // Set by the team manager to the team's position; -1 before that.
    void setTeamIndex(S32 index) { mTeamIndex = index; }
    S32 getTeamIndex() const { return mTeamIndex; }

    // Reads words 1 to 4 of a Team line (name, red, green, blue; colours are
    // taken as written, without clamping). Word 0 is not looked at, so the
    // TeamChange line can pass its index word there. A longer name than
    // MaxTeamNameLength is cut, with a level error. False, and the team
    // unchanged, with fewer than TeamLineWordCount words.
    bool processArguments(S32 argc, const char **argv);

    // "Team <name> <r> <g> <b>", the name quoted when it needs it.
    std::string toLevelCode() const;

  private:
    Color mColor = Color(1.0f, 1.0f, 1.0f);
    S32 mTeamIndex = -1;
};

class Team : public AbstractTeam
{
    VYN_LUA_DECLARE_CLASS(Team);

  public:
    Team() = default;
    // Tells a script holding this team that it is gone.
    ~Team() override;

    void setName(const char *name) override { mName = name; }
    void setName(const StringTableEntry &name) { mName = name; }
    StringTableEntry getName() const override { return mName; }
    S32 getBotCount() const override { return mBotCount; }

    // The script proxy's defunct flag; set when this team is destroyed.
    virtual void setProxyFlag(U8 *deletedFlag) { mProxyDeletedFlag = deletedFlag; }
    virtual void push(lua_State *L);

    // ---- Lua methods ----
    S32 lua_getIndex(lua_State *L);
    S32 lua_getName(lua_State *L);
    S32 lua_getScore(lua_State *L);
    // The humans on this team, the server game's teams recounted first.
    S32 lua_getPlayerCount(lua_State *L);
    // The server game's humans on this team in client-list order, then its
    // robots on this team in robot-list order; empty without a server game.
    S32 lua_getPlayers(lua_State *L);

    S32 getScore() const { return mScore; }
    void setScore(S32 score) { mScore = score; }
    void addScore(S32 delta) { mScore += delta; }

    S32 getPlayerCount() const { return mPlayerCount; }
    S32 getPlayerBotCount() const { return mPlayerCount + mBotCount; }
    void incrementPlayerCount() { mPlayerCount++; }
    void incrementBotCount() { mBotCount++; }

    // Member counts and rating sum to 0; the score stays.
    void clearStats();

    F32 getRatingSum() const { return mRatingSum; }
    void addToRatingSum(F32 rating) { mRatingSum += rating; }

  private:
    StringTableEntry mName;
    S32 mPlayerCount = 0;
    S32 mBotCount = 0;
    S32 mScore = 0;
    F32 mRatingSum = 0;
    U8 *mProxyDeletedFlag = nullptr; // not owned
};

// Pushes the team object, nil for null.
S32 pushTeamResult(lua_State *L, Team *team);

} // namespace Vyn
