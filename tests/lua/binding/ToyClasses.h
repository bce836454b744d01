// Two small Lua-visible classes for the binding tests: Base, which scripts
// cannot build, and Derived, which they can ("new" with an optional number).
// Every instance counts itself, so tests see what was deleted.
#pragma once

#include "lua/binding/LuaWrapper.h"
#include "tests/lua/binding/LuaTestState.h"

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
    // callWith(f, ...): f called with the rest, and all it returns.
    S32 lua_callWith(lua_State *L);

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

} // namespace Toy
