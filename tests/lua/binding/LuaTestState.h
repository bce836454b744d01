// A Lua state for tests: the standard libraries and every class registered
// in the test program, with helpers that run and evaluate Lua text.
#pragma once

#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaWrapper.h"

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <memory>
#include <string>

class LuaTestState
{
  public:
    LuaTestState() : mState(luaL_newstate(), &lua_close)
    {
        luaL_openlibs(get());
        Vyn::registerLuaClasses(get());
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
    // A point result as "x, y" in the shortest form ("nil" for none).
    std::string evalPoint(const std::string &expression)
    {
        return eval("(function(p) return p and string.format('%g, %g', p.x, p.y) end)(" + expression + ")");
    }
    void fullCollect() { lua_gc(get(), LUA_GCCOLLECT, 0); }

    template <class T> void setGlobal(const char *name, T *object)
    {
        Vyn::pushLuaObject(get(), object);
        lua_setglobal(get(), name);
    }

  private:
    std::unique_ptr<lua_State, decltype(&lua_close)> mState;
};

