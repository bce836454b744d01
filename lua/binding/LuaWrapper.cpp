#include "lua/binding/LuaWrapper.h"

#include "lauxlib.h"

#include <cstring>

namespace Vyn
{

namespace
{
// Registry keys of the binding. Scripts cannot reach the registry, so the
// class of a userdata is known only from what this file stored there.
constexpr const char *WrapperTableName = "LuaWrapper";
constexpr const char *CacheSection = "cache";
constexpr const char *HoldsSection = "holds";
constexpr const char *CacheMetatableName = "cachemetatable";
const char BindingsKey = 0; // class metatable -> its LuaClassBinding
const char NoFieldsKey = 0; // the environment of a userdata without fields of its own

S32 gLiveProxyCount = 0;
LuaObjectMadeHook gObjectMadeHook = nullptr;

void pushRegistryTable(lua_State *L, const void *key)
{
    lua_pushlightuserdata(L, const_cast<void *>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// LuaWrapper[section][className], or nil.
void pushClassTable(lua_State *L, const char *section, const char *className)
{
    lua_getfield(L, LUA_REGISTRYINDEX, WrapperTableName);
    if (!lua_istable(L, -1)) return;
    lua_getfield(L, -1, section);
    lua_getfield(L, -1, className);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// The userdata at index when it is one of the binding's, else null. The
// table of class metatables is at bindingsIndex, or (0) in the registry.
LuaUserdata *toUserdata(lua_State *L, S32 index, S32 bindingsIndex = 0)
{
    index = absoluteLuaIndex(L, index);
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return nullptr;
    if (bindingsIndex == 0)
    {
        pushRegistryTable(L, &BindingsKey);
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 2);
            return nullptr;
        }
        lua_insert(L, -2);
        bindingsIndex = -2;
    }
    lua_rawget(L, bindingsIndex == -2 ? -2 : bindingsIndex);
    const void *binding = lua_touserdata(L, -1);
    lua_pop(L, bindingsIndex == -2 ? 2 : 1);
    auto *userdata = static_cast<LuaUserdata *>(lua_touserdata(L, index));
    return binding && userdata->binding == binding ? userdata : nullptr;
}

bool derivesFrom(const LuaClassBinding *from, const LuaClassBinding &target, bool strict)
{
    if (strict) return from == &target;
    for (const LuaClassBinding *binding = from; binding; binding = binding->parent)
        if (binding == &target) return true;
    return false;
}

void *castTo(void *object, const LuaClassBinding *from, const LuaClassBinding &target)
{
    for (const LuaClassBinding *binding = from; binding != &target; binding = binding->parent)
        object = binding->castToParent(object);
    return object;
}

void *rootKeyOf(const LuaClassBinding &binding, void *object)
{
    for (const LuaClassBinding *level = &binding; level->parent; level = level->parent)
        object = level->castToParent(object);
    return object;
}

// Whether no newer userdata has taken the object's cache entry: only then
// do the object's proxy flag and hold belong to this one.
bool isCurrentUserdata(lua_State *L, S32 index, const LuaUserdata *userdata)
{
    pushClassTable(L, CacheSection, userdata->binding->className);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return true;
    }
    lua_pushlightuserdata(L, userdata->key);
    lua_rawget(L, -2);
    const bool current = lua_isnil(L, -1) || lua_rawequal(L, -1, index);
    lua_pop(L, 2);
    return current;
}

void setHold(lua_State *L, const char *className, void *key, bool held)
{
    pushClassTable(L, HoldsSection, className);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, key);
        if (held)
            lua_pushboolean(L, 1);
        else
            lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// "__gc": frees the proxy record (clearing the object's flag address first
// when the object still uses it) and, for a script-made object that nothing
// took over, the object. A second call does nothing.
int collectUserdata(lua_State *L)
{
    LuaUserdata *userdata = toUserdata(L, 1);
    if (!userdata || !userdata->pointer) return 0;

    const bool current = isCurrentUserdata(L, 1, userdata);
    void *object = objectOfUserdata(userdata);
    if (object && userdata->usingProxy && current) userdata->binding->setProxyFlag(object, nullptr);
    if (object && userdata->madeByScript) userdata->binding->deallocate(object);
    if (userdata->usingProxy)
    {
        delete static_cast<LuaProxy *>(userdata->pointer);
        gLiveProxyCount--;
    }
    if (current) setHold(L, userdata->binding->className, userdata->key, false);
    userdata->pointer = nullptr;
    return 0;
}

// "__index" of an object with fields of its own: the field, else what the
// class offers (inherited through the metatable chain). Upvalue 1: the class
// metatable.
int indexObjectWithFields(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA)
    {
        lua_getfenv(L, 1);
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) return 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    return 1;
}

// An object's first field gives it a metatable of its own, so that objects
// without fields find their methods through table lookups alone.
void giveOwnMetatable(lua_State *L, S32 index)
{
    lua_getmetatable(L, index);
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, &indexObjectWithFields, 1);
    lua_setfield(L, -2, "__index");
    for (const char *field : {"__newindex", "__gc"})
    {
        lua_getfield(L, -2, field);
        lua_setfield(L, -2, field);
    }
    // Its class as the binding knows it.
    pushRegistryTable(L, &BindingsKey);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -4);
    lua_rawget(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // Objects are shared by every script: none may change how one behaves.
    lua_setreadonly(L, -1, 1);
    lua_setmetatable(L, index);
    lua_pop(L, 1);
}

// "__newindex": a field of the object's own. Upvalue 1: the no-fields table.
int assignField(lua_State *L)
{
    if (!toUserdata(L, 1)) return 0;
    lua_getfenv(L, 1);
    if (lua_rawequal(L, -1, lua_upvalueindex(1)))
    {
        if (lua_isnil(L, 3)) return 0;
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
        giveOwnMetatable(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// The class table called as a function: "new" with the remaining arguments.
// Upvalue 1: "new".
int callClassTable(lua_State *L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void pushClosureWithNoFields(lua_State *L, lua_CFunction function)
{
    pushRegistryTable(L, &NoFieldsKey);
    lua_pushcclosure(L, function, 1);
}

void newClassTables(lua_State *L, const char *className)
{
    pushRegistryTable(L, &NoFieldsKey); // just checks that the registry was set up
    const bool ready = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!ready) initLuaWrapperRegistry(L);

    lua_getfield(L, LUA_REGISTRYINDEX, WrapperTableName);
    lua_getfield(L, -1, CacheSection);
    lua_newtable(L);
    lua_getfield(L, -3, CacheMetatableName);
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, className);
    lua_pop(L, 1);
    lua_getfield(L, -1, HoldsSection);
    lua_newtable(L);
    lua_setfield(L, -2, className);
    lua_pop(L, 2);
}

void shareClassTable(lua_State *L, const char *section, const char *child, const char *parent)
{
    lua_getfield(L, LUA_REGISTRYINDEX, WrapperTableName);
    lua_getfield(L, -1, section);
    lua_getfield(L, -1, parent);
    lua_setfield(L, -2, child);
    lua_pop(L, 2);
}
} // namespace

void initLuaWrapperRegistry(lua_State *L)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_setfield(L, -2, CacheSection);
    lua_newtable(L);
    lua_setfield(L, -2, HoldsSection);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setfield(L, -2, CacheMetatableName);
    lua_setfield(L, LUA_REGISTRYINDEX, WrapperTableName);

    // Objects' own metatables leave this table with their objects.
    lua_pushlightuserdata(L, const_cast<char *>(&BindingsKey));
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, const_cast<char *>(&NoFieldsKey));
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void beginLuaClassRegistration(lua_State *L, const LuaClassBinding &binding, lua_CFunction constructor,
                               bool global)
{
    const char *className = binding.className;
    newClassTables(L, className);

    // The class table: "new", callable as "new" too.
    lua_newtable(L);
    lua_pushcfunction(L, constructor);
    lua_setfield(L, -2, "new");
    lua_newtable(L);
    lua_pushcfunction(L, constructor);
    lua_pushcclosure(L, &callClassTable, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);

    if (!luaL_newmetatable(L, className))
        throw LuaException(std::string("Lua class registered twice: ") + className);
    lua_newtable(L);
    lua_setfield(L, -2, "__extends");
    // Methods are the metatable's own entries (and its parents').
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    pushClosureWithNoFields(L, &assignField);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &collectUserdata);
    lua_setfield(L, -2, "__gc");

    pushRegistryTable(L, &BindingsKey);
    lua_pushvalue(L, -2);
    lua_pushlightuserdata(L, const_cast<LuaClassBinding *>(&binding));
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "metatable");
    if (global)
    {
        lua_pushvalue(L, -2);
        lua_setglobal(L, className);
    }
    lua_remove(L, -2); // leaves the metatable
}

void linkLuaClassToParent(lua_State *L, const LuaClassBinding &child, const LuaClassBinding &parent)
{
    luaL_getmetatable(L, child.className);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        throw LuaException("attempting to call extend on a type that has not been registered");
    }
    luaL_getmetatable(L, parent.className);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 2);
        throw LuaException(std::string("attempting to extend ") + child.className +
                           " by a type that has not been registered");
    }

    // Methods the child lacks come from the parent's metatable.
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -3);

    shareClassTable(L, CacheSection, child.className, parent.className);
    shareClassTable(L, HoldsSection, child.className, parent.className);

    lua_getfield(L, -2, "__extends");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, parent.className);
    lua_getfield(L, -2, "__extends");
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
    {
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, -6);
    }
    lua_pop(L, 4);
}

void pushWrappedObject(lua_State *L, const LuaClassBinding &binding, void *object, bool madeByScript)
{
    void *key = rootKeyOf(binding, object);

    pushClassTable(L, CacheSection, binding.className);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, -2);
    if (const LuaUserdata *existing = toUserdata(L, -1); existing && objectOfUserdata(existing))
    {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);

    // The userdata gets its metatable before anything can fail, so that its
    // collection frees whatever follows.
    auto *userdata = static_cast<LuaUserdata *>(lua_newuserdata(L, sizeof(LuaUserdata)));
    *userdata = {nullptr, &binding, key, false, madeByScript};
    luaL_getmetatable(L, binding.className);
    lua_setmetatable(L, -2);
    pushRegistryTable(L, &NoFieldsKey);
    lua_setfenv(L, -2);

    auto *proxy = new LuaProxy{0, object};
    gLiveProxyCount++;
    userdata->pointer = proxy;
    userdata->usingProxy = true;
    binding.setProxyFlag(object, &proxy->defunct);

    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
    setHold(L, binding.className, key, true);
}

void *toWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, bool strict)
{
    const LuaUserdata *userdata = toUserdata(L, index);
    if (!userdata || !derivesFrom(userdata->binding, binding, strict)) return nullptr;
    void *object = objectOfUserdata(userdata);
    return object ? castTo(object, userdata->binding, binding) : nullptr;
}

void *checkWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, S32 bindingsIndex)
{
    const LuaUserdata *userdata = toUserdata(L, index, bindingsIndex);
    if (!userdata || !derivesFrom(userdata->binding, binding, false)) luaL_typerror(L, index, binding.className);
    void *object = objectOfUserdata(userdata);
    return object ? castTo(object, userdata->binding, binding) : nullptr;
}

void pushLuaBindingsTable(lua_State *L)
{
    pushRegistryTable(L, &BindingsKey);
}

bool isWrappedObject(lua_State *L, S32 index, const LuaClassBinding &binding, bool strict)
{
    const LuaUserdata *userdata = toUserdata(L, index);
    return userdata && derivesFrom(userdata->binding, binding, strict);
}

bool isLuaObjectOfClass(lua_State *L, S32 index, const char *className)
{
    const LuaUserdata *userdata = toUserdata(L, index);
    if (!userdata) return false;
    for (const LuaClassBinding *binding = userdata->binding; binding; binding = binding->parent)
        if (std::strcmp(binding->className, className) == 0) return true;
    return false;
}

bool holdWrappedObject(lua_State *L, const LuaClassBinding &binding, void *object)
{
    void *key = rootKeyOf(binding, object);
    pushClassTable(L, HoldsSection, binding.className);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, -2);
    const bool held = lua_toboolean(L, -1);
    lua_pop(L, 2);
    if (!held) setHold(L, binding.className, key, true);
    return !held;
}

void releaseWrappedObject(lua_State *L, S32 index)
{
    if (const LuaUserdata *userdata = toUserdata(L, index))
        setHold(L, userdata->binding->className, userdata->key, false);
}

S32 getLuaProxyCount()
{
    return gLiveProxyCount;
}

void setLuaObjectMadeHook(LuaObjectMadeHook hook)
{
    gObjectMadeHook = hook;
}

void noteLuaObjectMade(lua_State *L)
{
    if (gObjectMadeHook) gObjectMadeHook(L);
}

} // namespace Vyn
