// The interpreter's C interface for point values.

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stock Lua 5.1 gives tag 4 to strings. The point takes that number, so string through thread each
// move up by one, and a build against unpatched headers stops here instead of misreading types.
static_assert(LUA_TNUMBER == 3 && LUA_TPOINT == 4 && LUA_TSTRING == 5 && LUA_TTABLE == 6 &&
                  LUA_TFUNCTION == 7 && LUA_TUSERDATA == 8 && LUA_TTHREAD == 9,
              "the point type sits between number and string");

using LuaStatePtr = std::unique_ptr<lua_State, decltype(&lua_close)>;

// Two different components, so a swapped or zeroed default shows up in the opt() tests.
const float OptDefault[2] = {7.0f, 8.0f};

// luaL_checkpoint returns a pointer to the two floats or raises the argument error, so the
// addition runs only for a point: (1, 2) gives 3.
int sumComponents(lua_State* L)
{
    const float* p = luaL_checkpoint(L, 1);
    lua_pushnumber(L, p[0] + p[1]);
    return 1;
}

int optPoint(lua_State* L)
{
    const float* p = luaL_optpoint(L, 1, OptDefault);
    lua_pushpoint(L, p[0], p[1]);
    return 1;
}

int destructorRuns = 0;

struct CountsDestruction {
    ~CountsDestruction() { destructorRuns++; }
};

// luaL_error does not return. The local object is destroyed only if the raise unwinds C++ frames;
// a plain longjmp would skip its destructor.
int raiseWithLocalObject(lua_State* L)
{
    CountsDestruction local;
    return luaL_error(L, "raised");
}

// googletest builds a new fixture, and so a new state, for each test. SetUp leaves the stack
// empty, which lets the tests use absolute indices from 1.
class PointApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(L, nullptr);
        luaL_openlibs(L);
        lua_register(L, "sum", sumComponents);
        lua_register(L, "opt", optPoint);
        lua_register(L, "raise", raiseWithLocalObject);
    }

    // Runs a chunk; returns its error text, empty when it succeeded.
    std::string run(const std::string& code)
    {
        // Loading and calling each leave one error message on failure; on success nothing stays on
        // the stack.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // Copied before the pop, because the collector may free the string once it is off the
            // stack.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return "";
    }

    // The first count is whole kilobytes and the second the remaining bytes: 23 and 100 give
    // 23652.
    long bytesInUse() { return lua_gc(L, LUA_GCCOUNT, 0) * 1024L + lua_gc(L, LUA_GCCOUNTB, 0); }

    // Must stay declared before L, which is initialized from it and only borrows the state.
    LuaStatePtr state{luaL_newstate(), &lua_close};
    lua_State* L = state.get();
};

TEST_F(PointApi, PushedPointReadsBack)
{
    lua_pushpoint(L, 1.5f, -2.25f);
    EXPECT_EQ(lua_type(L, -1), LUA_TPOINT);
    EXPECT_STREQ(lua_typename(L, LUA_TPOINT), "point");
    EXPECT_STREQ(luaL_typename(L, -1), "point");
    const float* p = lua_topoint(L, -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 1.5f);
    EXPECT_EQ(p[1], -2.25f);
    EXPECT_TRUE(lua_toboolean(L, -1));
}

TEST_F(PointApi, OtherValuesAreNoPoints)
{
    lua_pushnumber(L, 1);
    lua_pushstring(L, "(1.000000, 2.000000)");
    lua_pushnil(L);
    lua_newtable(L);
    lua_pushboolean(L, 1);
    // run leaves the stack as it was, so the userdata fetched next becomes value six.
    ASSERT_EQ(run("vec = gcvec.new(1, 2)"), "");
    lua_getglobal(L, "vec");
    for (int i = 1; i <= lua_gettop(L); i++)
        EXPECT_EQ(lua_topoint(L, i), nullptr) << luaL_typename(L, i);
    EXPECT_EQ(lua_topoint(L, lua_gettop(L) + 1), nullptr) << "no value";
}

TEST_F(PointApi, PointIsNeitherNumberNorString)
{
    lua_pushpoint(L, 1, 2);
    EXPECT_FALSE(lua_isnumber(L, -1));
    EXPECT_EQ(lua_tonumber(L, -1), 0);
    EXPECT_FALSE(lua_isstring(L, -1));
    EXPECT_EQ(lua_tolstring(L, -1, nullptr), nullptr);
}

TEST_F(PointApi, PointsAreCopiedWithTheSlotAndNeverAllocated)
{
    const int count = 500;
    // Reserves all 1000 slots before measuring, since growing the stack allocates memory itself.
    ASSERT_TRUE(lua_checkstack(L, 2 * count));
    // With the collector stopped, no freed memory can hide an allocation in the loop.
    lua_gc(L, LUA_GCSTOP, 0);
    const long before = bytesInUse();
    for (int i = 0; i < count; i++) {
        lua_pushpoint(L, static_cast<float>(i), static_cast<float>(-i));
        lua_pushvalue(L, -1);
    }
    EXPECT_EQ(bytesInUse(), before);
    const float* copy = lua_topoint(L, -1);
    ASSERT_NE(copy, nullptr);
    // The last round pushes i = 499, so the copy holds 499 and -499.
    EXPECT_EQ(copy[0], count - 1.0f);
    EXPECT_EQ(copy[1], 1.0f - count);
}

TEST_F(PointApi, EqualityAndTableKeys)
{
    lua_pushpoint(L, 1, 2);
    lua_pushpoint(L, 1, 2);
    lua_pushpoint(L, 1, 3);
    lua_pushnumber(L, 1);
    EXPECT_TRUE(lua_rawequal(L, 1, 2));
    EXPECT_TRUE(lua_equal(L, 1, 2));
    EXPECT_FALSE(lua_rawequal(L, 1, 3));
    EXPECT_FALSE(lua_equal(L, 1, 4));

    lua_newtable(L);
    lua_pushvalue(L, 1);
    lua_pushstring(L, "found");
    lua_rawset(L, -3);
    // A separately pushed point with equal components must find the entry, so hashing has to agree
    // with equality.
    lua_pushpoint(L, 1, 2);
    lua_rawget(L, -2);
    EXPECT_STREQ(lua_tostring(L, -1), "found");
}

TEST_F(PointApi, CheckPointTakesPoints)
{
    EXPECT_EQ(run("assert(sum(point.new(1, 2)) == 3)"), "");
    EXPECT_EQ(run("assert(sum(point.new(1, 2).yx) == 3)"), "");
}

TEST_F(PointApi, CheckPointRaisesTheTypeErrorForOtherValues)
{
    const struct {
        const char* argument;
        const char* typeName;
    } cases[] = {{"3", "number"},          {"'(1, 2)'", "string"}, {"nil", "nil"},
                 {"", "no value"},         {"{}", "table"},        {"gcvec.new(1, 2)", "userdata"},
                 {"point.new", "function"}};
    // The message starts with a source position, so the expected text is searched for, not
    // compared whole. An empty argument calls sum() and must say "no value", unlike an explicit
    // nil.
    for (const auto& c : cases) {
        const std::string expected = std::string("bad argument #1 to 'sum' (point expected, got ") + c.typeName +
                                     " -- did you use '.' instead of ':'?)";
        const std::string error = run(std::string("sum(") + c.argument + ")");
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST_F(PointApi, OptPointFallsBackOnlyForNilOrNothing)
{
    EXPECT_EQ(run("assert(opt() == point.new(7, 8))"), "");
    EXPECT_EQ(run("assert(opt(nil) == point.new(7, 8))"), "");
    EXPECT_EQ(run("assert(opt(point.new(1, 2)) == point.new(1, 2))"), "");
    // false is falsy but not nil, so it must raise instead of taking the default.
    const std::string error = run("opt(false)");
    EXPECT_NE(error.find("bad argument #1 to 'opt' (point expected, got boolean"), std::string::npos) << error;
}

TEST_F(PointApi, ErrorsUnwindCppFrames)
{
    // The counter is global and outlives the fixture, so it starts from zero here.
    destructorRuns = 0;
    const std::string error = run("raise()");
    EXPECT_NE(error.find("raised"), std::string::npos) << error;
    EXPECT_EQ(destructorRuns, 1);
}

} // namespace
