// The Lua faces of the shots: bullets, grenades, mines, spy bugs and
// seekers. Scripts read their weapon and build them at rest, with no
// shooter.
#include "game/ship/Burst.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/Seeker.h"
#include "game/ship/SpyBug.h"

#include "lua/binding/LuaValues.h"

#include <cmath>

namespace Vyn
{

namespace
{
// The shots a script builds with no arguments refuse any.
constexpr LuaFunctionProfile NoConstructorArgs = {"constructor", {{{Arg::End}}, 1}};
// The null name ends the walk over a class's rows in matchMethodArgs, so this row has to stand
// last in each table.
constexpr LuaFunctionProfile EndOfProfiles = {nullptr, {{{Arg::End}}, 0}};

// Weapons whose row makes no bullet carry this projectile kind.
constexpr S32 NoBulletKind = 5;

// Gives the phaser for an empty argument list, and also when the named weapon's row has the
// no-bullet kind, so the constructor always gets a weapon to initialize with.
S32 bulletWeaponFromLua(lua_State *L)
{
    // The check returns the index of the list that matched: 0 is the bare call, which leaves no
    // argument to read, and 1 is the list with a weapon.
    if (checkMethodArgs(L, Projectile::luaArgs, Projectile::luaClassName, "constructor") != 1)
        return WeaponPhaser;
    const S32 weapon = argToWeaponType(L, 1);
    return getWeaponInfo(weapon).projectileType == NoBulletKind ? WeaponPhaser : weapon;
}
} // namespace

// ---- Projectile ----

const char *const Projectile::luaClassName = "Projectile";
const LuaMethod<Projectile> Projectile::luaMethods[] = {
    {"getRad", &Projectile::lua_getRad},
    {"getWeapon", &Projectile::lua_getWeapon},
    {"getVel", &Projectile::lua_getVel},
    {"setVel", &Projectile::lua_setVel},
    {nullptr, nullptr},
};
// The order of the constructor's two lists matters, because bulletWeaponFromLua compares the
// matched index with 1.
const LuaFunctionProfile Projectile::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::WeaponEnum, Arg::End}}, 2}},
    {"setVel", {{{Arg::Pt, Arg::End}}, 1}},
    EndOfProfiles,
};
VYN_LUA_SUBCLASS(Projectile, VtObject);

Projectile::Projectile(lua_State *L)
{
    initialize(bulletWeaponFromLua(L), Point(0, 0), Point(0, 0), nullptr);
}

void Projectile::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Projectile::lua_getRad(lua_State *L)
{
    return pushFloatResult(L, getRadius());
}

S32 Projectile::lua_getWeapon(lua_State *L)
{
    return pushWeaponResult(L, mWeaponType);
}

S32 Projectile::lua_getVel(lua_State *L)
{
    return pushPointResult(L, getVel());
}

S32 Projectile::lua_setVel(lua_State *L)
{
    // Throws unless the call holds exactly one point, so the read of argument 1 below has a point
    // to find.
    checkMethodArgs(L, luaArgs, luaClassName, "setVel");
    mVelocity = argToPoint(L, 1);
    return 0;
}

// ---- Burst ----

const char *const Burst::luaClassName = "Burst";
const LuaMethod<Burst> Burst::luaMethods[] = {
    {"getWeapon", &Burst::lua_getWeapon},
    {nullptr, nullptr},
};
const LuaFunctionProfile Burst::luaArgs[] = {NoConstructorArgs, EndOfProfiles};
VYN_LUA_SUBCLASS(Burst, MoveObject);

// The default constructor has finished before the check runs, so if an argument makes the check
// throw, C++ runs the destructor on a fully set-up object.
Burst::Burst(lua_State *L) : Burst()
{
    checkMethodArgs(L, luaArgs, luaClassName, "constructor");
}

void Burst::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Burst::lua_getWeapon(lua_State *L)
{
    return pushWeaponResult(L, mWeaponType);
}

// ---- Mine ----

const char *const Mine::luaClassName = "Mine";
// Just the terminator: a mine adds no methods of its own, and getWeapon stands in the table of
// Burst, its Lua parent.
const LuaMethod<Mine> Mine::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile Mine::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}}, 2}},
    EndOfProfiles,
};
VYN_LUA_SUBCLASS(Mine, Burst);

Mine::Mine(lua_State *L) : Mine()
{
    setPosFromLuaConstructor(L, luaArgs, luaClassName);
}

void Mine::push(lua_State *L)
{
    pushLuaObject(L, this);
}

// ---- SpyBug ----

const char *const SpyBug::luaClassName = "SpyBug";
const LuaMethod<SpyBug> SpyBug::luaMethods[] = {{nullptr, nullptr}};
// A point has to come with a team: a call with a point alone fits neither list and throws.
const LuaFunctionProfile SpyBug::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}}, 2}},
    EndOfProfiles,
};
VYN_LUA_SUBCLASS(SpyBug, Burst);

SpyBug::SpyBug(lua_State *L) : SpyBug()
{
    // Index 0 is the bare call, which keeps the position and team of the default constructor.
    // Index 1 guarantees a point at 1 and a team index at 2 for the two reads below.
    if (checkMethodArgs(L, luaArgs, luaClassName, "constructor") != 1) return;
    setPosFromLua(L, 1);
    setTeamFromLua(L, 2);
}

void SpyBug::push(lua_State *L)
{
    pushLuaObject(L, this);
}

// ---- Seeker ----

const char *const Seeker::luaClassName = "Seeker";
const LuaMethod<Seeker> Seeker::luaMethods[] = {
    {"getWeapon", &Seeker::lua_getWeapon},
    {nullptr, nullptr},
};
const LuaFunctionProfile Seeker::luaArgs[] = {NoConstructorArgs, EndOfProfiles};
VYN_LUA_SUBCLASS(Seeker, MoveObject);

Seeker::Seeker(lua_State *L) : Seeker()
{
    // The bare call is the sole list, so the returned index carries no news; the call is made for
    // its throw.
    checkMethodArgs(L, luaArgs, luaClassName, "constructor");
}

void Seeker::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Seeker::lua_getWeapon(lua_State *L)
{
    return pushWeaponResult(L, mWeaponType);
}

} // namespace Vyn
