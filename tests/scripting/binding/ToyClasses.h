// Two small Lua-visible classes for the binding tests: Base, which scripts
// cannot build, and Derived, which they can ("new" with an optional number).
// Every instance counts itself, so tests see what was deleted.
#pragma once

#include "scripting/binding/LuaWrapper.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <memory>
#include <string>

namespace Toy
{
using namespace Vyn;

inline S32 gLiveObjects = 0;

class Base
{
    VYN_LUA_DECLARE_CLASS(Base);

  public:
    Base() { gLiveObjects++; }
    virtual ~Base()
    {
        gLiveObjects--;
        if (mProxyFlag) *mProxyFlag = 1;
    }
    void setProxyFlag(U8 *flag) { mProxyFlag = flag; }
    U8 *getProxyFlag() const { return mProxyFlag; }
    virtual S32 lua_getValue(lua_State *L) { return pushIntResult(L, mValue); }
    S32 lua_setValue(lua_State *L);
    S32 lua_setTeam(lua_State *L);
    S32 lua_describe(lua_State *L);

    S32 mValue = 1;
    S32 mTeam = -1;
    bool mInProgram = false; // a test took the object over

  private:
    U8 *mProxyFlag = nullptr;
};

class Derived : public Base
{
    VYN_LUA_DECLARE_CLASS(Derived);

  public:
    Derived() = default;
    // Scripts: Derived.new() or Derived.new(value).
    explicit Derived(lua_State *L);
    bool canBeDeletedByLua() const { return !mInProgram; }
    S32 lua_getValue(lua_State *L) override { return pushIntResult(L, 10 * mValue); }
    S32 lua_twice(lua_State *L) { return pushIntResult(L, 2 * mValue); }
};

// A fresh state with the standard libraries and the registered classes.
class ToyState
{
  public:
    ToyState() : mState(luaL_newstate(), &lua_close)
    {
        luaL_openlibs(get());
        registerLuaClasses(get());
    }
    lua_State *get() const { return mState.get(); }
    void close() { mState.reset(); }

    // Runs the chunk; "" on success, else the error text.
    std::string run(const std::string &code)
    {
        lua_State *L = get();
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        {
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no text)";
            lua_pop(L, 1);
            return error;
        }
        return "";
    }
    // Runs "return <expression>" and gives the result as text ("nil" for nil).
    std::string eval(const std::string &expression)
    {
        lua_State *L = get();
        const std::string code = "return tostring(" + expression + ")";
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            std::string error = "error: " + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
            lua_pop(L, 1);
            return error;
        }
        std::string result = lua_tostring(L, -1);
        lua_pop(L, 1);
        return result;
    }
    void fullCollect() { lua_gc(get(), LUA_GCCOLLECT, 0); }

    template <class T> void setGlobal(const char *name, T *object)
    {
        pushLuaObject(get(), object);
        lua_setglobal(get(), name);
    }

  private:
    std::unique_ptr<lua_State, decltype(&lua_close)> mState;
};

} // namespace Toy
