// The Lua faces of the engineered items, turrets and force-field
// projectors: scripts read and change health, heal rate and the engineered
// flag, aim turrets, and build items that mount themselves on the walls of
// the add-target game.
#include "game/ship/EngineeredItem.h"
#include "game/ship/ForceFieldProjector.h"
#include "game/ship/Turret.h"

#include "game/Game.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"

#include "lua.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
// Reaches the script as an exception's text, so scripts that compare error messages depend on this
// exact wording.
constexpr const char *NegativeHealRateMessage = "Specified healRate is negative, and that just makes me crazy!";

// Closes each luaArgs table with a null name and a count of 0. Keep it as the last row, since a
// lookup by name has no other sign of where the table stops.
constexpr LuaFunctionProfile EndOfProfiles = {nullptr, {{{Arg::End}}, 0}};
// The turret's and the projector's: (), (point) or (point, team).
constexpr LuaFunctionProfile MountedConstructorArgs = {
    "constructor", {{{Arg::End}, {Arg::Pt, Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}}, 3}};
} // namespace

// ---- EngineeredItem ----

const char *const EngineeredItem::luaClassName = "EngineeredItem";
// Each row ties a script name to its handler, and the null pair ends the table. For setHealth and
// setHealRate the same name also appears in luaArgs and in the handler's checkMethodArgs call, so
// a rename has to change all three.
const LuaMethod<EngineeredItem> EngineeredItem::luaMethods[] = {
    {"isActive", &EngineeredItem::lua_isActive},
    {"getMountAngle", &EngineeredItem::lua_getMountAngle},
    {"getHealth", &EngineeredItem::lua_getHealth},
    {"setHealth", &EngineeredItem::lua_setHealth},
    {"getDisabledThreshold", &EngineeredItem::lua_getDisabledThreshold},
    {"getHealRate", &EngineeredItem::lua_getHealRate},
    {"setHealRate", &EngineeredItem::lua_setHealRate},
    {"getEngineered", &EngineeredItem::lua_getEngineered},
    {"setEngineered", &EngineeredItem::lua_setEngineered},
    {nullptr, nullptr},
};
// Only the setters have rows: the getters in this class read no arguments and make no check.
const LuaFunctionProfile EngineeredItem::luaArgs[] = {
    {"setHealth", {{{Arg::Num, Arg::End}}, 1}},
    {"setHealRate", {{{Arg::Int, Arg::End}}, 1}},
    {"setEngineered", {{{Arg::Bool, Arg::End}}, 1}},
    EndOfProfiles,
};
VYN_LUA_SUBCLASS(EngineeredItem, Item);

// Starts neutral with a zero mount normal, which stands for no direction until a mount point is
// found.
EngineeredItem::EngineeredItem(lua_State *L) : Item(L), mMountNormal(0, 0), mOriginalTeam(NeutralTeamIndex)
{
    setTeam(NeutralTeamIndex);
}

// Shared by the turret's and the projector's Lua constructors, which pass their own table and
// class name so that errors and argument lists match the class being built.
void EngineeredItem::readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles,
                                            const char *className)
{
    // The result is the index of the matching argument list, so the order in
    // MountedConstructorArgs matters: 0 is (), 1 is (point) and 2 is (point, team).
    const S32 profile = checkMethodArgs(L, profiles, className, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    // The original team stays neutral: a disabled item goes back to it.
    if (profile == 2) setTeamFromLua(L, 2);
}

void EngineeredItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

// The mount search starts from getPos(), so the point from the script must be stored first. The
// item may then end up on a nearby wall and not exactly where the script put it.
void EngineeredItem::setPosFromLua(lua_State *L, S32 index)
{
    Item::setPosFromLua(L, index);
    findMountPoint(Game::getAddTarget(), getPos());
}

// Moving an item by its geometry needs a new mount search just as setPosFromLua does; without it
// the item would keep the mount of its old place.
S32 EngineeredItem::lua_setGeom(lua_State *L)
{
    Item::lua_setGeom(L);
    findMountPoint(Game::getAddTarget(), getPos());
    return 0;
}

S32 EngineeredItem::lua_isActive(lua_State *L)
{
    return pushBoolResult(L, isActive());
}

S32 EngineeredItem::lua_getMountAngle(lua_State *L)
{
    return pushFloatResult(L, mMountNormal.angle());
}

S32 EngineeredItem::lua_getHealth(lua_State *L)
{
    return pushFloatResult(L, mHealth);
}

S32 EngineeredItem::lua_setHealth(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setHealth");
    const F32 health = argToFloat(L, 1);
    mHealth = std::clamp(mHealth, 0.0f, 1.0f);
    // Damage counts a quarter: this much of it ends at the health asked.
    const F32 drop = mHealth - health;
    DamageInfo info;
    // Going from health 1 to 0.5 is a drop of 0.5, and with a factor of a quarter the damage
    // passed on is 2. Asking for more health than there is gives a negative drop, which is passed
    // on undivided.
    info.damageAmount = drop > 0 ? drop / DamageReductionFactor : drop;
    damageObject(&info);
    return 0;
}

S32 EngineeredItem::lua_getDisabledThreshold(lua_State *L)
{
    return pushFloatResult(L, DisabledThreshold);
}

S32 EngineeredItem::lua_getHealRate(lua_State *L)
{
    return pushIntResult(L, mHealRate);
}

S32 EngineeredItem::lua_setHealRate(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setHealRate");
    const S32 rate = argToInt(L, 1);
    // Rejected before anything is stored, so a script that catches the error still has the old
    // rate. Zero is accepted.
    if (rate < 0) throw LuaException(NegativeHealRateMessage);
    // The rate travels in HealRateBitCount bits, as the level line keeps it.
    setHealRate(std::min(rate, S32(MaxHealRate)));
    // Returns the rate actually held, which lets a script notice that a large request was capped.
    return pushIntResult(L, mHealRate);
}

S32 EngineeredItem::lua_getEngineered(lua_State *L)
{
    return pushEngineeredResult(L);
}

S32 EngineeredItem::lua_setEngineered(lua_State *L)
{
    // The helper gets this class's own table and name, because the argument list for setEngineered
    // is looked up there.
    return setEngineeredFromLua(L, luaArgs, luaClassName);
}

// ---- Turret ----

const char *const Turret::luaClassName = "Turret";
const LuaMethod<Turret> Turret::luaMethods[] = {
    {"getAimAngle", &Turret::lua_getAimAngle},
    {"setAimAngle", &Turret::lua_setAimAngle},
    {nullptr, nullptr},
};
const LuaFunctionProfile Turret::luaArgs[] = {
    MountedConstructorArgs,
    {"setAimAngle", {{{Arg::Num, Arg::End}}, 1}},
    EndOfProfiles,
};
VYN_LUA_SUBCLASS(Turret, EngineeredItem);

// The base starts with a placeholder mount at (0, 0) facing (1, 0); the script's arguments replace
// it before initialize() runs.
Turret::Turret(lua_State *L) : EngineeredItem(NeutralTeamIndex, Point(0, 0), Point(1, 0))
{
    readLuaConstructorArgs(L, luaArgs, luaClassName);
    initialize();
}

void Turret::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Turret::lua_getAimAngle(lua_State *L)
{
    return pushFloatResult(L, mAimAngle);
}

S32 Turret::lua_setAimAngle(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setAimAngle");
    mAimAngle = argToFloat(L, 1);
    return 0;
}

// Scripts get the point the turret aims from, not the mount point that getPos() holds.
S32 Turret::lua_getPos(lua_State *L)
{
    return pushPointResult(L, getAimOrigin());
}

// A fixed radius for scripts, whatever the turret's collision shape is.
S32 Turret::getRadiusFromLua(lua_State *L)
{
    return pushFloatResult(L, LuaRadius);
}

// ---- ForceFieldProjector ----

const char *const ForceFieldProjector::luaClassName = "ForceFieldProjector";
// Holds only the terminator, since what this class changes for scripts it does by overriding
// inherited handlers.
const LuaMethod<ForceFieldProjector> ForceFieldProjector::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile ForceFieldProjector::luaArgs[] = {MountedConstructorArgs, EndOfProfiles};
VYN_LUA_SUBCLASS(ForceFieldProjector, EngineeredItem);

ForceFieldProjector::ForceFieldProjector(lua_State *L)
    : EngineeredItem(NeutralTeamIndex, Point(0, 0), Point(1, 0))
{
    readLuaConstructorArgs(L, luaArgs, luaClassName);
    // With no arguments nothing has looked for a wall yet, so this call does it from (0, 0). It
    // comes before initialize(), whose onGeomChanged() works out the field's end from the mount.
    findMountPoint(Game::getAddTarget(), getPos());
    initialize();
}

void ForceFieldProjector::push(lua_State *L)
{
    pushLuaObject(L, this);
}

// Moves out from the wall along the mount normal by the radius, so the point lies in front of the
// body and not on the wall.
S32 ForceFieldProjector::lua_getPos(lua_State *L)
{
    return pushPointResult(L, getPos() + mMountNormal * getRadius());
}

// Field and projector are separate objects, and a field takes its team when it is made. A team
// change therefore replaces the field instead of altering it.
S32 ForceFieldProjector::lua_setTeam(lua_State *L)
{
    const S32 oldTeam = getTeam();
    EngineeredItem::lua_setTeam(L);
    // Stored even when the team stays the same, because the original team may still differ from
    // it.
    mOriginalTeam = getTeam();
    if (getTeam() == oldTeam || !isActive()) return 0;
    // createField() overwrites mField without looking at it, so the old field has to be deleted
    // first or it would stay in the game with no owner.
    onDisabled();
    // A field needs a game to stand in.
    if (getDatabase()) createField();
    return 0;
}

S32 ForceFieldProjector::lua_removeFromGame(lua_State *L)
{
    // The field is its own object in the game and would be left standing if only the projector
    // were removed.
    onDisabled();
    return EngineeredItem::lua_removeFromGame(L);
}

} // namespace Vyn
