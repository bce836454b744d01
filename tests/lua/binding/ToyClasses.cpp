/*
 * Binds the toy classes to Lua through tables that end in a null entry: one maps script names to
 * member functions, the other lists the arguments a name accepts. Methods with a profile call
 * checkMethodArgs before they read arguments, which start at 1 without the object.
 */
#include "ToyClasses.h"

namespace Toy
{

const char *const Base::luaClassName = "Base";
const LuaMethod<Base> Base::luaMethods[] = {
    {"getValue", &Base::lua_getValue},
    {"setValue", &Base::lua_setValue},
    {"setTeam", &Base::lua_setTeam},
    {"describe", &Base::lua_describe},
    {"callWith", &Base::lua_callWith},
    {nullptr, nullptr},
};
const LuaFunctionProfile Base::luaArgs[] = {
    {"setValue", {{{Arg::Int, Arg::End}}, 1}},
    {"setTeam", {{{Arg::TeamIndex, Arg::End}}, 1}},
    {"describe", {{{Arg::Str, Arg::End}, {Arg::Str, Arg::Num, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_CLASS(Base);

S32 Base::lua_setValue(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setValue");
    mValue = argToInt(L, 1);
    return 0;
}

S32 Base::lua_setTeam(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setTeam");
    mTeam = argToTeamIndex(L, 1);
    return 0;
}

// The index of the list that matched.
S32 Base::lua_describe(lua_State *L)
{
    return pushIntResult(L, checkMethodArgs(L, luaArgs, luaClassName, "describe"));
}

S32 Base::lua_callWith(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // The function itself is not an argument, hence the minus one. The call replaces function and
    // arguments with the results, so the new top is their count.
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

const char *const Derived::luaClassName = "Derived";
const LuaMethod<Derived> Derived::luaMethods[] = {
    {"twice", &Derived::lua_twice},
    {nullptr, nullptr},
};
const LuaFunctionProfile Derived::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Int, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Derived, Base);

Derived::Derived(lua_State *L)
{
    // Index 1 is the list with one integer; without arguments the index is 0 and mValue stays 1.
    if (checkMethodArgs(L, luaArgs, luaClassName, "constructor") == 1) mValue = argToInt(L, 1);
}

} // namespace Toy
