// The robot's Lua face ("Robot", below "Ship"): steering, aiming, firing,
// loadouts, chat and the searches its script makes.
#include "scripting/Robot.h"

#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnectionOwners.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"
#include "scripting/EventManager.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
// The searches' work lists, shared by every robot.
Vector<DatabaseObject *> gVisibleObjects;
Vector<U8> gVisibleTypes;

// Scripts see a weapon as its number plus LuaWeaponEnumOffset; taking that off gives the number
// the loadout slots hold. Modules have no such offset, so their arguments are read with plain
// argToInt.
S32 weaponArg(lua_State *L, S32 index)
{
    return argToInt(L, index) - LuaWeaponEnumOffset;
}

// Having no solution must be nil and not 0, because 0 is a valid angle.
S32 pushAngleResult(lua_State *L, bool found, F32 angle)
{
    return found ? pushFloatResult(L, angle) : pushNilResult(L);
}
} // namespace

const char *const Robot::luaClassName = "Robot";

// The names scripts call, each with its method; the null pair ends the table. A method that checks
// its arguments needs an entry of the same name in luaArgs.
const LuaMethod<Robot> Robot::luaMethods[] = {
    {"setAngle", &Robot::lua_setAngle},
    {"getAnglePt", &Robot::lua_getAnglePt},
    {"canSeePoint", &Robot::lua_canSeePoint},
    {"getWaypoint", &Robot::lua_getWaypoint},
    {"setThrust", &Robot::lua_setThrust},
    {"setThrustToPt", &Robot::lua_setThrustToPt},
    {"fireWeapon", &Robot::lua_fireWeapon},
    {"hasWeapon", &Robot::lua_hasWeapon},
    {"fireModule", &Robot::lua_fireModule},
    {"hasModule", &Robot::lua_hasModule},
    {"setLoadoutWeapon", &Robot::lua_setLoadoutWeapon},
    {"setLoadoutModule", &Robot::lua_setLoadoutModule},
    {"globalMsg", &Robot::lua_globalMsg},
    {"teamMsg", &Robot::lua_teamMsg},
    {"privateMsg", &Robot::lua_privateMsg},
    {"findVisibleObjects", &Robot::lua_findVisibleObjects},
    {"findClosestEnemy", &Robot::lua_findClosestEnemy},
    {"getFiringSolution", &Robot::lua_getFiringSolution},
    {"getInterceptCourse", &Robot::lua_getInterceptCourse},
    {"engineerDeployObject", &Robot::lua_engineerDeployObject},
    {"dropItem", &Robot::lua_dropItem},
    {"copyMoveFromObject", &Robot::lua_copyMoveFromObject},
    {nullptr, nullptr},
};

// For each method, the argument shapes it accepts and how many there are. checkMethodArgs answers
// with the index of the shape that matched, so the order of shapes is part of the methods' logic.
// For setAngle 0 means a point and 1 a number, but for setThrust 0 means a number and 1 a point.
// Reordering shapes here means changing the profile tests below.
const LuaFunctionProfile Robot::luaArgs[] = {
    {"constructor",
     {{{Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::Strs, Arg::End}}, 3}},
    {"setAngle", {{{Arg::Pt, Arg::End}, {Arg::Num, Arg::End}}, 2}},
    {"getAnglePt", {{{Arg::Pt, Arg::End}}, 1}},
    {"canSeePoint", {{{Arg::Pt, Arg::End}}, 1}},
    {"getWaypoint", {{{Arg::Pt, Arg::End}}, 1}},
    {"setThrust", {{{Arg::Num, Arg::Num, Arg::End}, {Arg::Num, Arg::Pt, Arg::End}}, 2}},
    {"setThrustToPt", {{{Arg::Pt, Arg::End}}, 1}},
    {"fireWeapon", {{{Arg::WeaponEnum, Arg::End}}, 1}},
    {"hasWeapon", {{{Arg::WeaponEnum, Arg::End}}, 1}},
    {"fireModule", {{{Arg::ModuleEnum, Arg::End}}, 1}},
    {"hasModule", {{{Arg::ModuleEnum, Arg::End}}, 1}},
    {"setLoadoutWeapon", {{{Arg::WeaponSlot, Arg::WeaponEnum, Arg::End}}, 1}},
    {"setLoadoutModule", {{{Arg::ModuleSlot, Arg::ModuleEnum, Arg::End}}, 1}},
    {"globalMsg", {{{Arg::Str, Arg::End}}, 1}},
    {"teamMsg", {{{Arg::Str, Arg::End}}, 1}},
    {"privateMsg", {{{Arg::Str, Arg::Str, Arg::End}}, 1}},
    {"findVisibleObjects", {{{Arg::Table, Arg::Ints, Arg::End}, {Arg::Ints, Arg::End}}, 2}},
    {"findClosestEnemy", {{{Arg::End}, {Arg::Num, Arg::End}}, 2}},
    {"getFiringSolution", {{{Arg::VtObj, Arg::End}}, 1}},
    {"getInterceptCourse", {{{Arg::VtObj, Arg::End}}, 1}},
    {"engineerDeployObject", {{{Arg::Int, Arg::End}}, 1}},
    {"copyMoveFromObject", {{{Arg::MoveObj, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_SUBCLASS(Robot, Ship);

void Robot::push(lua_State *L)
{
    pushLuaObject<Robot>(L, this);
}

// ---- Steering ----

S32 Robot::lua_setAngle(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "setAngle");
    Move move = getCurrentMove();
    // Only the angle changes; the thrust and fire the script set earlier in the frame stay in the
    // move.
    move.angle = profile == 0 ? getActualPos().angleTo(argToPoint(L, 1)) : argToFloat(L, 1);
    setCurrentMove(move);
    return 0;
}

S32 Robot::lua_getAnglePt(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getAnglePt");
    // Only answers the angle; unlike setAngle it leaves the move alone.
    return pushFloatResult(L, getActualPos().angleTo(argToPoint(L, 1)));
}

S32 Robot::lua_canSeePoint(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "canSeePoint");
    // Passing false for wallsOnly makes turrets, force fields, projectors and cores block the view
    // as well as walls.
    return pushBoolResult(L, canSeePoint(argToPoint(L, 1), false));
}

S32 Robot::lua_getWaypoint(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getWaypoint");
    const Point target = argToPoint(L, 1);
    Point waypoint;
    // A point no zone can hold (NaN, infinity) has no way to it.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !getWaypoint(target, waypoint))
        return pushNilResult(L);
    return pushPointResult(L, waypoint);
}

// Turns speed and angle (radians) into the two thrust components: speed 1 at angle 0 gives x = 1,
// y = 0. It replaces the earlier thrust instead of adding to it, and does not turn the ship, whose
// angle is a separate field.
void Robot::setThrustAngle(F32 speed, F32 angle)
{
    Move move = getCurrentMove();
    move.x = speed * std::cos(angle);
    move.y = speed * std::sin(angle);
    setCurrentMove(move);
}

S32 Robot::lua_setThrust(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "setThrust");
    const F32 speed = argToFloat(L, 1);
    // Profile 0 is the plain angle here, the reverse of setAngle.
    const F32 angle = profile == 0 ? argToFloat(L, 2) : getActualPos().angleTo(argToPoint(L, 2));
    setThrustAngle(speed, angle);
    return 0;
}

S32 Robot::lua_setThrustToPt(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setThrustToPt");
    const Point target = argToPoint(L, 1);
    const Point pos = getActualPos();
    const U32 time = getCurrentMove().time;
    const F32 distance = (target - pos).len();
    // Slows down close to the target: with a move of 32 ms, 16 units away gives 0.5, and 32 units
    // or more gives the full 1.0. At the target itself the speed is 0. A move of no length would
    // divide by zero, so it takes full thrust.
    const F32 speed = time == 0 ? 1.0f : std::min(distance / F32(time), 1.0f);
    setThrustAngle(speed, pos.angleTo(target));
    return 0;
}

// ---- Weapons and modules ----

S32 Robot::lua_fireWeapon(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "fireWeapon");
    const S32 weapon = weaponArg(L, 1);
    // The first slot holding the weapon is made the active one and the trigger is set in the move.
    // Asking for a weapon the robot does not carry raises a script error, so a script that is
    // unsure asks hasWeapon first.
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
        if (mLoadout.getWeapon(slot) == weapon)
        {
            selectWeapon(slot);
            Move move = getCurrentMove();
            move.fire = true;
            setCurrentMove(move);
            return 0;
        }
    throw LuaException(WeaponNotEquippedMessage);
}

S32 Robot::lua_hasWeapon(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "hasWeapon");
    const S32 weapon = weaponArg(L, 1);
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
        if (mLoadout.getWeapon(slot) == weapon) return pushBoolResult(L, true);
    return pushBoolResult(L, false);
}

S32 Robot::lua_fireModule(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "fireModule");
    const S32 module = argToInt(L, 1);
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
        if (mLoadout.getModule(slot) == module)
        {
            // The index is the slot and not the module's number: a module in slot 1 sets
            // modulePrimary[1]. Only the primary use is triggered; moduleSecondary is left as it
            // is.
            mCurrentMove.modulePrimary[slot] = true;
            return 0;
        }
    throw LuaException(ModuleNotEquippedMessage);
}

S32 Robot::lua_hasModule(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "hasModule");
    return pushBoolResult(L, mLoadout.hasModule(argToInt(L, 1)));
}

S32 Robot::lua_setLoadoutWeapon(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setLoadoutWeapon");
    // Works on a copy: the ship's own loadout is not changed here, the new one is only requested
    // through the player record. Scripts count slots from 1, so slot 1 becomes index 0. Without a
    // record the call does nothing.
    LoadoutTracker loadout = mLoadout;
    loadout.setWeapon(argToInt(L, 1) - 1, weaponArg(L, 2));
    if (ClientInfo *record = getClientInfo()) record->requestLoadout(loadout);
    return 0;
}

S32 Robot::lua_setLoadoutModule(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setLoadoutModule");
    LoadoutTracker loadout = mLoadout;
    // The slot is shifted to count from 0, while the module number is used as it comes.
    loadout.setModule(argToInt(L, 1) - 1, argToInt(L, 2));
    if (ClientInfo *record = getClientInfo()) record->requestLoadout(loadout);
    return 0;
}

// ---- Chat ----

void Robot::sendChat(const std::string &message, bool global)
{
    Game *game = getGame<Game>();
    ClientInfo *record = getClientInfo();
    if (!game || !game->getGameType() || !record) return;
    const std::string line = message.substr(0, MaxScriptChatLength);
    game->sendChat(record->getName(), record, TNL::StringPtr(line.c_str()), global, getTeam());
    EventManager::get()->fireEvent(this, MsgReceivedEvent, line.c_str(), mPlayerInfo.get(), global);
}

S32 Robot::lua_globalMsg(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "globalMsg");
    sendChat(argToString(L, 1), true);
    return 0;
}

S32 Robot::lua_teamMsg(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "teamMsg");
    sendChat(argToString(L, 1), false);
    return 0;
}

S32 Robot::lua_privateMsg(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "privateMsg");
    Game *game = getGame<Game>();
    ClientInfo *record = getClientInfo();
    if (game && record)
        game->sendPrivateChat(record->getName(), argToString(L, 2),
                              TNL::StringPtr(argToString(L, 1).substr(0, MaxScriptChatLength).c_str()));
    return 0;
}

// ---- Searches ----

Rect Robot::getViewArea() const
{
    const Game *game = getGame<Game>();
    // The range depends on whether the sensor module is active; without a game the plain
    // ScopeRange serves.
    const VisArea range = game ? game->getScopeRange(isModulePrimaryActive(ModuleSensor)) : ScopeRange;
    // Starts as a rectangle of no size at the robot, which the half sizes then grow on both sides.
    Rect area(getActualPos(), getActualPos());
    area.expand(Point(range.halfWidth, range.halfHeight));
    return area;
}

S32 Robot::lua_findVisibleObjects(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "findVisibleObjects");
    const Rect area = getViewArea();
    gVisibleObjects.clear();
    // popSearchTypes takes the type numbers off the stack and tells whether navigation zones were
    // asked for. Zones come from a search of their own and so stand first in the result; the other
    // types are looked up in the grid database.
    if (popSearchTypes(L, gVisibleTypes)) findNavigationZones(gVisibleObjects, &area);
    if (GridDatabase *database = mLuaGridDatabase; database && !gVisibleTypes.empty())
        database->findObjects(gVisibleTypes, gVisibleObjects, area);

    // With the types popped, a table the script passed is on top and gets filled. Otherwise the
    // stack is emptied and a new table made, so that either way the table is at index 1, where the
    // loop below writes.
    if (!lua_istable(L, -1))
    {
        static TNL::RepeatedLogLine warning; // a script may call it every tick
        warning.log(TNL::LogWarning, "%s", FindObjectsTableWarning);
        lua_settop(L, 0);
        lua_createtable(L, gVisibleObjects.size(), 0);
    }
    // Counts only what is stored, so skipped ships leave no holes: of three objects with the
    // second cloaked, the others land at 1 and 2.
    S32 position = 1;
    for (DatabaseObject *object : gVisibleObjects)
    {
        // Only ships are game objects to look into; zones are pushed as they are.
        if (isShipType(object->getObjectTypeNumber()))
        {
            VtObject *ship = static_cast<VtObject *>(object);
            if (ship == this || !canSeeShip(ship)) continue;
        }
        pushSearchResult(L, object);
        lua_rawseti(L, 1, position++);
    }
    // Leaves just the table as the one result.
    lua_settop(L, 1);
    return 1;
}

VtObject *Robot::findClosestEnemy(bool wholeLevel, const Rect &area)
{
    GridDatabase *database = mLuaGridDatabase;
    if (!database) return nullptr;
    gVisibleObjects.clear();
    // area is ignored when the whole level is searched.
    if (wholeLevel)
        database->findObjects(isShipType, gVisibleObjects);
    else
        database->findObjects(isShipType, gVisibleObjects, area);

    const Game *game = getGame<Game>();
    // Without teams to tell friend from foe, every other ship it sees counts as an enemy.
    const bool teamGame = game && game->getGameType() && game->isTeamGame();
    const Point pos = getActualPos();
    VtObject *closest = nullptr;
    F32 closestDistance = 0;
    for (DatabaseObject *object : gVisibleObjects)
    {
        VtObject *ship = static_cast<VtObject *>(object);
        if (ship == this || !canSeeShip(ship) || (teamGame && ship->getTeam() == getTeam())) continue;
        // Squared distances order the same as real ones and need no root: an offset of (3, 4)
        // counts as 25. On a tie the ship found first is kept.
        const F32 distance = (ship->getPos() - pos).lenSquared();
        if (!closest || distance < closestDistance)
        {
            closest = ship;
            closestDistance = distance;
        }
    }
    return closest;
}

S32 Robot::lua_findClosestEnemy(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "findClosestEnemy");
    // Without an argument the view area is searched. A number gives the reach instead, and exactly
    // -1 means the whole level.
    const F32 range = profile == 1 ? argToFloat(L, 1) : 0;
    Rect area = getViewArea();
    if (profile == 1)
    {
        // The reach is a square and not a circle: with a range of 100 a ship at offset (90, 90) is
        // found although it is about 127 units away.
        area = Rect(getActualPos(), getActualPos());
        area.expand(Point(range, range));
    }
    return pushObjectResult(L, findClosestEnemy(profile == 1 && range == -1, area));
}

// ---- Aim ----

S32 Robot::lua_getFiringSolution(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getFiringSolution");
    VtObject *target = checkLuaObject<VtObject>(L, 1);
    const S32 weapon = mLoadout.getActiveWeapon();
    // Solved for the weapon now active, so a script should select its weapon before asking. The
    // type is checked before it is used to look up the weapon's data.
    if (!target || !isValidWeaponType(weapon)) return pushNilResult(L);
    const WeaponInfo &info = getWeaponInfo(weapon);
    F32 angle = 0;
    // The projectile's lifetime is the time limit: a target it cannot meet before it expires has
    // no solution.
    const bool found =
        findIntercept(target, F32(info.projectileVelocity), F32(info.projectileLifeTime), angle);
    return pushAngleResult(L, found, angle);
}

S32 Robot::lua_getInterceptCourse(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getInterceptCourse");
    VtObject *target = checkLuaObject<VtObject>(L, 1);
    F32 angle = 0;
    // Treats the robot itself as the projectile: 256 units/s for at most 3000 ms is a way of 768
    // units. No weapon is needed.
    const bool found = target && findIntercept(target, InterceptSpeed, InterceptTimeMs, angle);
    return pushAngleResult(L, found, angle);
}

// ---- Items and engineering ----

S32 Robot::lua_engineerDeployObject(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "engineerDeployObject");
    // The cast gives null when there is no game or the game does not take the server's part; the
    // script then gets false, as it does without a player record.
    auto *server = dynamic_cast<ServerConnectionOwner *>(getGame<Game>());
    ClientInfo *record = getClientInfo();
    return pushBoolResult(L, server && record && server->engineerDeployObject(record, argToInt(L, 1)));
}

S32 Robot::lua_dropItem(lua_State *L)
{
    // Goes backwards because dismounting takes items out of the list. The size is checked again
    // each round, since one dismount may remove more than its own item: if dropping item 2 also
    // removes item 1, index 1 is skipped and 0 still follows. The method takes no arguments and
    // has no entry in luaArgs.
    for (S32 i = mMountedItems.size() - 1; i >= 0; i--)
    {
        if (i >= mMountedItems.size()) continue;
        if (MountableItem *item = mMountedItems[i]) item->dismount(DismountNormal);
    }
    return 0;
}

S32 Robot::lua_copyMoveFromObject(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "copyMoveFromObject");
    MoveObject *other = checkLuaObject<MoveObject>(L, 1);
    if (!other) return 0;
    Move move = other->getCurrentMove();
    // The robot keeps its own move time, which is the length of its frame and what setThrustToPt
    // divides by. Thrust, angle, fire and modules come from the other object.
    move.time = getCurrentMove().time;
    setCurrentMove(move);
    return 0;
}

} // namespace Vyn
