// A robot: a ship whose moves come from a Lua script instead of a network
// client. On the server it owns a player record of its own and joins the
// game like a player; its script steers it once per frame through the
// robot's Lua methods ("bot" in its environment), which fill in the ship's
// current move, and asks the navigation zones for waypoints. On clients a
// robot is only a ghost of the network class "Robot", simulated and drawn
// as a ship.
//
// Owned by its game (delete list). A script error deletes the robot through
// the delete list; deleting it runs its leave (PlayerLeft, the game type,
// the robot list, the client list). Robot.cpp holds the life of the robot,
// RobotLua.cpp its Lua methods, RobotNavigation.cpp sight, waypoints and
// firing solutions. Main thread only: the searches share process-wide lists.
#pragma once

#include "game/LuaPlayerInfo.h"
#include "game/RobotFace.h"
#include "game/ship/Ship.h"
#include "scripting/LuaScriptRunner.h"
#include "tnl/tnlObject.h"

#include <memory>
#include <string>

namespace Vyn
{

class Robot;

inline constexpr const char *RobotErrorPrefix = "***ROBOT ERROR***";
inline constexpr const char *RobotTickFunction = "_tickTimer";
inline constexpr const char *InvalidTeamMessage = "Invalid team specified";
inline constexpr const char *NoBotFileMessage = "Could not find bot file ";
inline constexpr const char *WeaponNotEquippedMessage =
    "The weapon given to bot:fireWeapon(weapon) is not equipped!";
inline constexpr const char *ModuleNotEquippedMessage =
    "The module given to bot:fireModule(module) is not equipped!";

// How scripts see a robot player: its record's name, its own counters.
class RobotPlayerInfo : public LuaPlayerInfo
{
  public:
    explicit RobotPlayerInfo(Robot *robot) : mRobot(robot) {}

    S32 lua_getName(lua_State *L) override;
    S32 lua_getShip(lua_State *L) override;
    S32 lua_getTeamIndex(lua_State *L) override;
    S32 lua_getRating(lua_State *L) override;
    S32 lua_getScore(lua_State *L) override;
    S32 lua_isRobot(lua_State *L) override;
    S32 lua_getScriptName(lua_State *L) override;

  private:
    Robot *mRobot; // not owned: the robot owns this
};

class Robot : public Ship, public LuaScriptRunner, public RobotFace
{
    VYN_LUA_DECLARE_CLASS(Robot);

    TNL_DECLARE_CLASS(Robot);

  public:
    static constexpr U32 SpawnDirtyMask = 0x1FE0;
    // Half-size of the square around a point searched for a zone it can see.
    static constexpr F32 ZoneSearchHalfSize = 49;
    // Muzzle distance of an intercept, in ship radii.
    static constexpr F32 MuzzleRadii = 1.2f;
    // getInterceptCourse: the robot's speed (units/s) and time limit (ms).
    static constexpr F32 InterceptSpeed = 256;
    static constexpr F32 InterceptTimeMs = 3000;
    static constexpr S32 DefaultNameCount = 24;

    // No player, team -1, at (0, 0), no script: the network class, the
    // level reader and the add-robot request build robots so.
    Robot();
    // A script's "Robot": (), (point, team) or (point, team, robot file,
    // script arguments...).
    explicit Robot(lua_State *L);
    ~Robot() override;

    // ---- VtObject and Ship ----
    Robot *clone() const override { return new Robot(*this); }
    void onAddedToGame(ObjectHost *game) override;
    using Ship::render;
    // A ghost draws as a ship; the server's robot only its flight plan (on
    // layer 1), for the robot paths a test server shows.
    void render(S32 layerIndex) override;
    void idle(IdlePath path) override;
    // The level-line and add-robot words: team, robot file, script
    // arguments. False with getArgumentError set when refused.
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    void push(lua_State *L) override;
    // Dies without leaving the game: exploded until the game type spawns it.
    void explode() override;
    // The ship's proxy hook, not the runner's.
    using Ship::setProxyFlag;

    // ---- LuaScriptRunner ----
    bool prepareEnvironment() override;
    void terminate() override;
    const char *getErrorMessagePrefix() const override { return RobotErrorPrefix; }
    void deleteOwnerLater() override { terminate(); }

    // ---- RobotFace ----
    bool start() override;
    bool spawn(const Point &pos) override;
    void clearMove() override;
    bool isStarted() const override { return mStarted; }
    S32 getRobotTeam() const override { return getTeam(); }
    ClientInfo *getRobotClientInfo() const override { return mPlayerRecord.getPointer(); }
    const std::string &getRobotScriptId() const override { return getScriptId(); }
    const std::string &getArgumentError() const override { return mArgumentError; }

    // ---- Robot ----
    U16 getCurrentZoneId();
    LuaPlayerInfo *getPlayerInfo() const { return mPlayerInfo.get(); }
    S32 getScore() const { return mScore; }
    F32 getRating() const { return mGames == 0 ? 0.5f : F32(mScore) / F32(mGames); }
    using LuaScriptRunner::getScriptName;
    // The next of the 24 default names; the counter is 8 bits wide.
    static std::string getDefaultName();
    // Tests: the counter starts again at 0.
    static void resetDefaultNameCounter();
    const Vector<Point> &getFlightPlan() const { return mFlightPlan; }

    // ---- Sight, zones and aim (RobotNavigation.cpp) ----
    // A corridor as wide as the ship to the point is clear of walls (and,
    // unless wallsOnly, of turrets, force fields, projectors and cores).
    bool canSeePoint(const Point &point, bool wallsOnly);
    // The zone holding the point, else the nearest one it can see; NoZone.
    U16 findZoneOfPoint(const Point &point) const;
    // The next point on the way to target; false when there is no way.
    bool getWaypoint(const Point &target, Point &waypoint);
    // The aim angle (radians) that makes a projectile of speed (units/s)
    // meet the target within limitMs; false when there is none.
    bool findIntercept(VtObject *target, F32 speed, F32 limitMs, F32 &angle);
    // The other ship is one the robot sees: alive and not cloaked from it.
    bool canSeeShip(VtObject *ship) const;
    // The nearest ship or robot it sees that is an enemy (any other in a
    // game of one team) in the area, or on the whole level; null when none.
    VtObject *findClosestEnemy(bool wholeLevel, const Rect &area);
    // What the robot sees around it: its position grown by the view range.
    Rect getViewArea() const;

    // ---- Lua methods ("Robot") ----
    S32 lua_setAngle(lua_State *L);
    S32 lua_getAnglePt(lua_State *L);
    S32 lua_canSeePoint(lua_State *L);
    S32 lua_getWaypoint(lua_State *L);
    S32 lua_setThrust(lua_State *L);
    S32 lua_setThrustToPt(lua_State *L);
    S32 lua_fireWeapon(lua_State *L);
    S32 lua_hasWeapon(lua_State *L);
    S32 lua_fireModule(lua_State *L);
    S32 lua_hasModule(lua_State *L);
    S32 lua_setLoadoutWeapon(lua_State *L);
    S32 lua_setLoadoutModule(lua_State *L);
    S32 lua_globalMsg(lua_State *L);
    S32 lua_teamMsg(lua_State *L);
    S32 lua_privateMsg(lua_State *L);
    S32 lua_findVisibleObjects(lua_State *L);
    S32 lua_findClosestEnemy(lua_State *L);
    S32 lua_getFiringSolution(lua_State *L);
    S32 lua_getInterceptCourse(lua_State *L);
    S32 lua_engineerDeployObject(lua_State *L);
    S32 lua_dropItem(lua_State *L);
    S32 lua_copyMoveFromObject(lua_State *L);

  private:
    Robot(const Robot &other);
    void initializeRobot();
    void leaveGame();
    // The record's name from the script's getName (see start).
    std::string fetchName();
    void setThrustAngle(F32 speed, F32 angle);
    void sendChat(const std::string &message, bool global);

    U16 mCurrentZone = NoZoneId;
    S32 mScore = 0;
    S32 mGames = 0;
    std::unique_ptr<RobotPlayerInfo> mPlayerInfo;
    Vector<Point> mFlightPlan;
    U16 mFlightPlanTo = NoZoneId;
    TNL::RefPtr<ClientInfo> mPlayerRecord;
    std::string mArgumentError;
    bool mStarted = false;

    static constexpr U16 NoZoneId = 0xffff;
};

} // namespace Vyn
