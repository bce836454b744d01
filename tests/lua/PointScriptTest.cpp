// Runs the cases of point_test.lua in the patched interpreter, one fresh
// state for the whole script, and reports every failing case by name.

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using LuaStatePtr = std::unique_ptr<lua_State, decltype(&lua_close)>;

const char *const PointTestScript = VANTREL_LUA_TEST_DIR "/point_test.lua";

std::string errorText(lua_State* L)
{
    const char* msg = lua_tostring(L, -1);
    return msg ? msg : "(error without text)";
}

// Calls case number `index` of the list on the top of the stack; returns its
// error text, or an empty text when it passed.
std::string runCase(lua_State* L, int index, std::string& name)
{
    const int top = lua_gettop(L);
    lua_rawgeti(L, -1, index);
    lua_rawgeti(L, -1, 1);
    name = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_rawgeti(L, -2, 2);
    const std::string error = lua_pcall(L, 0, 0, 0) == 0 ? "" : errorText(L);
    lua_settop(L, top);
    return error;
}

TEST(PointScript, EveryCasePasses)
{
    LuaStatePtr state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);

    ASSERT_EQ(luaL_loadfile(L, PointTestScript), 0) << errorText(L);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << errorText(L);
    ASSERT_TRUE(lua_istable(L, -1)) << "the script returns its list of cases";

    const int count = static_cast<int>(lua_objlen(L, -1));
    EXPECT_GT(count, 0);
    for (int i = 1; i <= count; i++) {
        std::string name;
        const std::string error = runCase(L, i, name);
        EXPECT_EQ(error, "") << "case \"" << name << "\"";
    }
    EXPECT_EQ(lua_gettop(L), 1);
}

} // namespace
