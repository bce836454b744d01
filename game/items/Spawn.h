// Spawn points: level objects that mark where things appear. A Spawn marks
// where ships of its team (or of every team, when neutral) start. An
// ItemSpawn makes something at its position each time its countdown runs
// out: an AsteroidSpawn releases an asteroid, a FlagSpawn marks the home of
// a flag and asks the game type to release one there.
//
// Only AsteroidSpawn is ghosted, so that clients see where and when
// asteroids appear; Spawn and FlagSpawn live in the server's game alone and
// are registered by name for the level reader.
//
// Spawn times are whole seconds (0: never); the countdown holds ms. Main
// thread only.
#pragma once

#include "core/Timer.h"
#include "game/objects/PointObject.h"
#include "tnl/tnlRPC.h"

namespace Vyn
{

class AbstractSpawn : public PointObject
{
  public:
    static constexpr F32 SpawnRadius = 1.0f;
    static constexpr S32 MsPerSecond = 1000;

    AbstractSpawn(const Point &pos, S32 spawnTimeSeconds);

    // Stores the seconds and restarts the countdown at that many ms. A
    // negative time or one past the ms a timer holds gives the longest period.
    virtual void setSpawnTime(S32 seconds);
    // Stores the seconds and leaves the countdown alone (the editor's menu).
    void setSpawnTimeValue(S32 seconds) { mSpawnTime = seconds; }
    S32 getSpawnTime() const { return mSpawnTime; }
    const Timer &getTimer() const { return mTimer; }
    // The level keyword; the time a line without one gets.
    virtual const char *getClassName() const = 0;
    virtual S32 getDefaultSpawnTime() const = 0;

    // x y [time]; false with fewer than two words. Words that are no
    // numbers read as 0.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // keyword x y time
    std::string toLevelCode() const override;

    // The countdown period for a spawn time, saturating instead of wrapping.
    static U32 spawnPeriodMs(S32 seconds);

    // The editor's handle is 12 pixels whatever the zoom.
    static constexpr F32 SpawnEditorRadius = 12;
    F32 getEditorRadius(F32 scale) const override { return SpawnEditorRadius; }
    // "Spawn time:" with "Will not spawn", "1 sec" or "N secs"; ship spawns
    // (default time -1) have no row.
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;

  protected:
    AbstractSpawn(const AbstractSpawn &other) = default;

    S32 mSpawnTime = 0;
    Timer mTimer;
};

// A ship's start position for its team (-1: any team).
class Spawn : public AbstractSpawn
{
    TNL_DECLARE_CLASS(Spawn);
    VYN_LUA_DECLARE_CLASS(Spawn);

  public:
    explicit Spawn(const Point &pos = Point(0, 0));
    // Lua: (), (point) or (point, team); spawn time 0.
    explicit Spawn(lua_State *L);
    Spawn *clone() const override { return new Spawn(*this); }
    void push(lua_State *L) override;

    const char *getClassName() const override { return "Spawn"; }
    const char *getOnScreenName() const override { return "Spawn"; }
    const char *getPrettyNamePlural() const override { return "Spawn Points"; }
    const char *getOnDockName() const override { return "Spawn"; }
    const char *getEditorHelpString() const override
    {
        return "Location where ships start.  At least one per team is required. [G]";
    }
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    S32 getDefaultSpawnTime() const override { return -1; }
    // team x y [time]; false with fewer than three words.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // keyword team x y (the time is not kept).
    std::string toLevelCode() const override;
};

class ItemSpawn : public AbstractSpawn
{
    VYN_LUA_DECLARE_CLASS(ItemSpawn);

  public:
    ItemSpawn(const Point &pos, S32 spawnTimeSeconds);

    // The countdown runs by the current move's time on every path; only the
    // server's spawns spawn when it runs out.
    void idle(IdlePath path) override;
    // Restarts the countdown; subclasses then make their item.
    virtual void spawnItem();

    // Lua: "getSpawnTime", "setSpawnTime" (whole seconds, restarting the
    // countdown) and "spawnNow" (only once in a game).
    S32 lua_getSpawnTime(lua_State *L);
    S32 lua_setSpawnTime(lua_State *L);
    S32 lua_spawnNow(lua_State *L);

  protected:
    ItemSpawn(const ItemSpawn &other) = default;
};

class AsteroidSpawn : public ItemSpawn
{
    TNL_DECLARE_CLASS(AsteroidSpawn);
    VYN_LUA_DECLARE_CLASS(AsteroidSpawn);

  public:
    static constexpr U32 PositionMask = TNL::BIT(2);
    static constexpr S32 MarkerLayer = -1;

    explicit AsteroidSpawn(const Point &pos = Point(0, 0), S32 spawnTimeSeconds = 30);
    // Lua: (), (point) or (point, spawn time).
    explicit AsteroidSpawn(lua_State *L);
    AsteroidSpawn *clone() const override { return new AsteroidSpawn(*this); }
    void push(lua_State *L) override;

    const char *getClassName() const override { return "AsteroidSpawn"; }
    const char *getOnScreenName() const override { return "AsteroidSpawn"; }
    const char *getPrettyNamePlural() const override { return "Asteroid Spawn Points"; }
    const char *getOnDockName() const override { return "ASP"; }
    const char *getEditorHelpString() const override
    {
        return "Periodically spawns a new asteroid.";
    }
    // In play, under everything else (layer -1): the marker's outline, and
    // its asteroid fading in over the last 4096 ms before a spawn.
    using ItemSpawn::render;
    void render(S32 layerIndex) override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    S32 getDefaultSpawnTime() const override { return 30; }
    // As the base; a server's spawn then tells its clients the time left.
    void setSpawnTime(S32 seconds) override;
    // A new asteroid at the spawn, heading in a random direction.
    void spawnItem() override;

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;
    // The client that now holds the ghost learns the time left.
    void onGhostDelivered(TNL::GhostConnection *connection) override;

    // ms until the next asteroid; the ghost's countdown restarts with it.
    TNL_DECLARE_RPC(s2cSetTimeUntilSpawn, (S32 timeLeftMs));
};

// The home of a flag (or of the soccer ball).
class FlagSpawn : public ItemSpawn
{
    TNL_DECLARE_CLASS(FlagSpawn);
    VYN_LUA_DECLARE_CLASS(FlagSpawn);

  public:
    static constexpr S32 NoTeamGiven = -99999;

    explicit FlagSpawn(const Point &pos = Point(0, 0), S32 spawnTimeSeconds = 30, S32 team = NoTeamGiven);
    // Lua: (), (point), (point, team) or (point, team, spawn time).
    explicit FlagSpawn(lua_State *L);
    FlagSpawn *clone() const override { return new FlagSpawn(*this); }
    void push(lua_State *L) override;

    const char *getClassName() const override { return "FlagSpawn"; }
    const char *getOnScreenName() const override { return "FlagSpawn"; }
    const char *getPrettyNamePlural() const override { return "Flag Spawn points"; }
    const char *getOnDockName() const override { return "FlagSpawn"; }
    const char *getEditorHelpString() const override
    {
        return "Location where flags (or balls in Soccer) spawn after capture.";
    }
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    S32 getDefaultSpawnTime() const override { return 30; }
    // team x y [time]
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    // keyword team x y time
    std::string toLevelCode() const override;
    // The game releases a flag here (only some game types make one).
    void spawnItem() override;
};

} // namespace Vyn
