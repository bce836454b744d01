// The life of a robot: construction, joining a game, starting its script,
// spawning, the per-frame step, dying and leaving.
#include "scripting/Robot.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/ScriptEvents.h"
#include "game/gametypes/GameType.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ZoneRenderers.h"
#include "scripting/EventManager.h"
#include "scripting/LuaState.h"
#include "tnl/tnlLog.h"

#include <cstdlib>

namespace Vyn
{

// A robot's life runs through these methods in a fixed order. The constructor or processArguments
// stores team, script file and script arguments. onAddedToGame then gives the robot a player
// record and calls start, which runs the script, subscribes it to ticks and names the record. The
// robot counts as exploded until spawn puts it on the map. From then on idle lets the script fill
// in the current move before the ship moves by it. The destructor undoes the joining through
// leaveGame.
TNL_IMPLEMENT_NETOBJECT(Robot);
VYN_LEVEL_OBJECT_CLASS(Robot);

namespace
{
const char *const DefaultNames[Robot::DefaultNameCount] = {
    "Addison", "Alexis", "Amelia",    "Audrey", "Chloe",    "Claire", "Elizabeth", "Ella",
    "Emily",   "Emma",   "Evelyn",    "Gabriella", "Hailey", "Hannah", "Isabella", "Layla",
    "Lillian", "Lucy",   "Madison",   "Natalie", "Olivia",  "Riley",  "Samantha",  "Zoe",
};
U8 gDefaultNameCounter = 0;

const TNL::StringTableEntry &robotRecordName()
{
    static const TNL::StringTableEntry name("Robot");
    return name;
}

// An empty name gives an empty path without a search, so callers can take an empty result as "no
// script".
std::string findBotFile(const std::string &name)
{
    return name.empty() ? "" : GameSettings::getFolderManager()->findBotFile(name);
}
} // namespace

std::string Robot::getDefaultName()
{
    // The counter wraps at 256, which is no multiple of 24. Count 255 gives index 15 ("Layla"),
    // and the next is count 0 ("Addison") instead of index 16.
    return DefaultNames[gDefaultNameCounter++ % DefaultNameCount];
}

void Robot::resetDefaultNameCounter()
{
    gDefaultNameCounter = 0;
}

// ---- Construction ----

Robot::Robot() : Ship(nullptr, NeutralTeamIndex, Point(0, 0), true)
{
    initializeRobot();
}

Robot::Robot(lua_State *L) : Ship(nullptr, NeutralTeamIndex, Point(0, 0), true)
{
    initializeRobot();
    if (!L) return;
    // The profile is the index of the matching shape in luaArgs: 0 is (), 1 is (point, team), 2
    // adds the robot file and script arguments.
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile == 0) return;
    setPosFromLua(L, 1);
    setTeamFromLua(L, 2);
    if (profile == 2)
    {
        // Argument 3 is the file and the rest belong to the script: with five arguments, 4 and 5
        // go into mScriptArgs in that order.
        setScript(findBotFile(argToString(L, 3)));
        for (S32 i = 4; i <= lua_gettop(L); i++)
            mScriptArgs.push_back(argToString(L, i));
    }
    lua_settop(L, 0);
}

// The runner base is built fresh instead of copied, so only the script's name and arguments carry
// over and the context has to be set again. The copy has no player record and counts as not
// started. It needs a RobotPlayerInfo of its own, since that object points back at its robot.
Robot::Robot(const Robot &other)
    : Ship(other), LuaScriptRunner(), RobotFace(other), mCurrentZone(other.mCurrentZone), mScore(other.mScore),
      mGames(other.mGames), mFlightPlan(other.mFlightPlan), mFlightPlanTo(other.mFlightPlanTo),
      mArgumentError(other.mArgumentError)
{
    mPlayerInfo = std::make_unique<RobotPlayerInfo>(this);
    setScript(other.mScriptName, other.mScriptArgs);
    setScriptContext(RobotContext);
}

void Robot::initializeRobot()
{
    setObjectTypeNumber(TypeNumber::Robot);
    setScriptContext(RobotContext);
    mPlayerInfo = std::make_unique<RobotPlayerInfo>(this);
}

Robot::~Robot()
{
    // Leaving comes first because it still hands out mPlayerInfo and the record. The record is
    // reference counted and may outlive the robot, so its pointer to mPlayerInfo is cleared before
    // that object is destroyed.
    if (!isGhost()) leaveGame();
    if (mPlayerRecord) mPlayerRecord->setExternalPlayerInfo(nullptr);
    mPlayerInfo.reset();
    mPlayerRecord = nullptr;
}

void Robot::leaveGame()
{
    setOwner(nullptr);
    dismountAll();
    Game *game = getGame<Game>();
    // A robot that never joined a game has nothing to announce and no list to leave.
    if (!game) return;

    // Fired while the record is still with the game type and in the lists. PlayerJoined goes out
    // before the script starts, so a robot whose start failed sends this event too.
    EventManager::get()->fireEvent(this, PlayerLeftEvent, mPlayerInfo.get());
    if (GameType *gameType = game->getGameType<GameType>(); gameType && mPlayerRecord)
        gameType->removeClient(mPlayerRecord);
    game->removeBot(this);
    TNL::logTyped(TNL::LogLuaObjectLifecycle, "Robot %s terminated (%d bots left)",
                  TNL::escapeControlBytes(getScriptName()).c_str(), game->getBotCount());
    if (mPlayerRecord) game->removeFromClientList(mPlayerRecord);
}

// ---- Arguments ----

bool Robot::processArguments(S32 argc, const char **argv, ObjectHost *host)
{
    Game *game = static_cast<Game *>(host);
    S32 team = NoTeamIndex;
    // The team is read only when a robot file follows it. In a game of two teams 0, 1 and
    // NoTeamIndex pass, while 2 is refused.
    if (argc > 1)
    {
        team = std::atoi(argv[0]);
        if (team != NoTeamIndex && (team < 0 || team >= game->getTeamCount()))
        {
            mArgumentError = InvalidTeamMessage;
            return false;
        }
    }
    setTeam(team);

    const std::string requested = argc < 2 ? game->getSettings()->getIniSettings().defaultRobotScript : argv[1];
    // With no file requested and no default set, a script name stored earlier stays in force.
    if (!requested.empty()) mScriptName = findBotFile(requested);
    if (mScriptName.empty())
    {
        mArgumentError = NoBotFileMessage + requested;
        return false;
    }

    for (S32 i = 2; i < argc; i++)
        mScriptArgs.push_back(argv[i]);
    setGame(game, game->getGameObjDatabase());
    return true;
}

// ---- Joining and starting ----

void Robot::onAddedToGame(ObjectHost *host)
{
    if (isGhost())
    {
        Ship::onAddedToGame(host);
        return;
    }
    Game *game = static_cast<Game *>(host);
    // Held by the reference-counted mPlayerRecord. It bears the placeholder name until start
    // replaces it.
    mPlayerRecord = new FullClientInfo(game, nullptr, robotRecordName(), true);
    mPlayerRecord->setExternalPlayerInfo(mPlayerInfo.get());
    mClientInfo = mPlayerRecord.getPointer();
    mPlayerRecord->setShip(this);
    setOwner(mPlayerRecord.getPointer());

    // Being exploded keeps idle from running the script's tick until the robot is spawned.
    mHasExploded = true;
    disableCollision();
    game->addBot(this);
    EventManager::get()->fireEvent(this, PlayerJoinedEvent, mPlayerInfo.get());

    if (mScriptName.empty()) mScriptName = findBotFile(game->getSettings()->getIniSettings().defaultRobotScript);
    // start refuses to run without the runner's game. This also covers robots that did not come
    // through processArguments.
    setGame(game, game->getGameObjDatabase());

    if (!start())
    {
        // The game type has not been told of this robot yet, so only the delete list has to deal
        // with it.
        deleteObject(0);
        return;
    }
    disableCollision();
    if (GameType *gameType = game->getGameType<GameType>()) gameType->serverAddClient(mPlayerRecord);
    enableCollision();
    Ship::onAddedToGame(host);
}

bool Robot::prepareEnvironment()
{
    if (!LuaScriptRunner::prepareEnvironment()) return false;
    lua_State *L = getLuaState();
    std::string error;
    // Setting a field can raise a Lua error, for instance when memory runs out, so it runs
    // protected. Inside, the environment lies below the robot object, which is why -2 names it.
    // "bot" is set before the helper chunk loads.
    const bool set = runProtected(
        L,
        [this](lua_State *state) {
            lua_getfield(state, LUA_REGISTRYINDEX, getScriptId().c_str());
            pushLuaObject<Robot>(state, this);
            lua_setfield(state, -2, "bot");
        },
        error);
    clearLuaStack(L);
    if (!set)
    {
        logError("%s", error.c_str());
        return false;
    }
    return loadStartupFunctions(L, RobotHelperChunk, RobotContext);
}

bool Robot::start()
{
    // A robot of a level line starts as it joins; the level's start then
    // leaves it alone, so its script never runs twice.
    mStarted = true;
    Game *game = mLuaGame;
    if (!game || !runScript(true)) return false;

    try
    {
        EventManager::get()->subscribe(this, TickEvent, RobotContext, true);
    }
    catch (const LuaException &exception)
    {
        logError("%s", exception.what());
        return false;
    }
    mSubscriptions[TickEvent] = true;

    // Asked for only now, because getName exists once the script has run. The name is made unique
    // before the record enters the client list.
    const std::string name = game->makeUniqueName(fetchName());
    if (mPlayerRecord)
    {
        mPlayerRecord->setName(TNL::StringTableEntry(name.c_str()));
        game->addToClientList(mPlayerRecord);
    }
    return true;
}

std::string Robot::fetchName()
{
    lua_State *L = getLuaState();
    clearLuaStack(L);
    // A failed call has been logged and the robot is on its way out.
    if (callScriptFunction("getName", 1)) return "";

    std::string name;
    const int type = lua_type(L, -1);
    // A number is accepted too: 7 becomes "7". Nil, an empty string or a name that cleaning
    // empties gets a default name silently, while a table or boolean gets one with a warning.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) name = lua_tostring(L, -1);
    // A robot's name is cleaned as a human player's is.
    if (name.size() > MaxPlayerNameLength)
        TNL::logTyped(TNL::LogWarning, "Robot name of %d characters is longer than %d; cut", S32(name.size()),
                      S32(MaxPlayerNameLength));
    if (!name.empty()) name = cleanPlayerName(name.c_str());
    if (name.empty())
    {
        name = getDefaultName();
        if (type != LUA_TNIL && type != LUA_TSTRING && type != LUA_TNUMBER)
            TNL::logTyped(TNL::LogWarning,
                          "Robot error retrieving name (returned value was not a string).  Using \"%s\".",
                          name.c_str());
    }
    clearLuaStack(L);
    return name;
}

bool Robot::spawn(const Point &pos)
{
    try
    {
        // The old flight plan and zone belong to the place where the robot was before.
        mFlightPlan.clear();
        mCurrentZone = NoZoneId;
        resetShip(pos);
        if (!isCollisionEnabled()) enableCollision();
        markDirty(SpawnDirtyMask);
        EventManager::get()->applyPendingSubscriptions();
        return true;
    }
    catch (const LuaException &exception)
    {
        logError("Robot error during spawn: %s.  Shutting robot down.", exception.what());
        clearLuaStack(getLuaState());
        return false;
    }
}

void Robot::terminate()
{
    // Goes through the delete list, so a script call that is still running does not lose its robot
    // midway.
    deleteObject(0);
}

// ---- Per frame ----

void Robot::clearMove()
{
    // Changes a copy of the current move, so its angle and time are kept.
    Move move = getCurrentMove();
    move.x = 0;
    move.y = 0;
    move.fire = false;
    for (S32 i = 0; i < LoadoutTracker::ModuleSlotCount; i++)
    {
        move.modulePrimary[i] = false;
        move.moduleSecondary[i] = false;
    }
    setCurrentMove(move);
}

void Robot::idle(IdlePath path)
{
    if (mHasExploded) return;
    if (path != IdlePathServer || isGhost())
    {
        Ship::idle(path);
        return;
    }

    if (lua_State *L = getLuaState())
    {
        // The stack must hold just the tick function's two arguments, the robot and the length of
        // this move in milliseconds.
        clearLuaStack(L);
        pushLuaObject<Robot>(L, this);
        lua_pushnumber(L, lua_Number(getCurrentMove().time));
        // A failure deletes the robot later; this frame it still flies.
        callScriptFunction(RobotTickFunction, 0);
    }
    // Runs after the script, so the thrust, angle and fire it has just set take effect in this
    // same frame.
    Ship::idle(IdlePathServerClientMove);
}

void Robot::explode()
{
    // A second hit on a dead robot must not store its loadout or drop its items again.
    if (mHasExploded) return;
    mHasExploded = true;
    markDirty(ExplodedMask);
    if (!isGhost())
        if (ClientInfo *record = getClientInfo()) record->setPreviousLoadout(mLoadout);
    disableCollision();
    dismountAll();
}

void Robot::render(S32 layerIndex)
{
    // The server's robot is drawn (with the robot paths shown) over its
    // ghost, which is the ship players see: only its flight plan.
    if (isGhost())
        Ship::render(layerIndex);
    else if (layerIndex == 1 && !mFlightPlan.empty())
        renderRobotPath(getActualPos(), mFlightPlan[0], mFlightPlan);
}

// ---- The robot's player information ----

S32 RobotPlayerInfo::lua_getName(lua_State *L)
{
    // There is no record before the robot joins a game; the name is then empty.
    ClientInfo *record = mRobot->getRobotClientInfo();
    return pushStringResult(L, record ? record->getName().getString() : "");
}

S32 RobotPlayerInfo::lua_getShip(lua_State *L)
{
    return pushObjectResult(L, mRobot);
}

S32 RobotPlayerInfo::lua_getTeamIndex(lua_State *L)
{
    return pushTeamIndexResult(L, mRobot->getTeam());
}

S32 RobotPlayerInfo::lua_getRating(lua_State *L)
{
    // 0.5 before the first game, then score per game: 6 points in 4 games give 1.5.
    return pushFloatResult(L, mRobot->getRating());
}

S32 RobotPlayerInfo::lua_getScore(lua_State *L)
{
    return pushIntResult(L, mRobot->getScore());
}

S32 RobotPlayerInfo::lua_isRobot(lua_State *L)
{
    return pushBoolResult(L, true);
}

S32 RobotPlayerInfo::lua_getScriptName(lua_State *L)
{
    return pushStringResult(L, mRobot->getScriptName());
}

} // namespace Vyn
