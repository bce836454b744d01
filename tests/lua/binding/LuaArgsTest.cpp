// Argument profiles: which lists accept which stacks, the exact texts of a
// failed check, and the team-index warning.

#include "ToyClasses.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Toy;

namespace
{

// Supplies the team count that team indices are checked against: with two teams, 2 passes and 3 is
// refused.
class TwoTeams : public LuaAddTarget
{
  public:
    S32 getTeamCount() const override { return 2; }
};

class LuaArgsTest : public ::testing::Test
{
  protected:
    // The target is registered by address, so TearDown has to clear it before mTeams is destroyed,
    // or the binding would keep a dangling pointer.
    void SetUp() override { setLuaAddTarget(&mTeams); }
    void TearDown() override { setLuaAddTarget(nullptr); }

    // The index of the matching list for the values of the Lua expression
    // list, or -1 when none matches.
    S32 match(const LuaArgProfile &profile, const std::string &values)
    {
        lua_State *L = lua.get();
        // Values are read from index 1 up, so anything left from an earlier case would count as an
        // argument.
        lua_settop(L, 0);
        const std::string code = "return " + values;
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0);
        // LUA_MULTRET keeps every result, so the stack looks like that of a method call. An empty
        // values text runs a bare return and leaves no arguments.
        EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
        try
        {
            // Gives the zero-based index of the list that fits and throws when none does, so -1
            // below cannot be mistaken for a match.
            const S32 index = matchArgProfiles(L, profile, "Test", "f");
            lua_settop(L, 0);
            return index;
        }
        catch (const LuaException &)
        {
            lua_settop(L, 0);
            return -1;
        }
    }

    TwoTeams mTeams;
    LuaTestState lua;
};

// One row of a table-driven check: a profile, the values offered to it and the list that should
// accept them.
struct ProfileCase
{
    const char *name;
    // The argument lists, each closed by Arg::End, followed by how many of them there are.
    LuaArgProfile profile;
    const char *values; // a Lua expression list; "nil" alone stands for no value
    // Zero-based index of the matching list, or -1 for a refusal.
    S32 expected;
};

// Rows come mostly in pairs around a limit. For the integer >= 0 kind, -0.5 truncates to 0 and
// passes while -1 fails; for weapons, 14 passes and 6 fails. A line takes two values, or one table
// holding both points, so the integer 5 after it must match at position 3 in one row and position
// 2 in the other.
const ProfileCase ProfileCases[] = {
    {"one string picks the first list", {{{Arg::Str, Arg::End}, {Arg::Str, Arg::Num, Arg::End}}, 2}, "'a'", 0},
    {"string and number pick the second", {{{Arg::Str, Arg::End}, {Arg::Str, Arg::Num, Arg::End}}, 2}, "'a', 1", 1},
    {"nothing matches neither", {{{Arg::Str, Arg::End}, {Arg::Str, Arg::Num, Arg::End}}, 2}, "", -1},
    {"empty list takes no value", {{{Arg::End}}, 1}, "", 0},
    {"empty list refuses one", {{{Arg::End}}, 1}, "1", -1},
    {"a numeric string is a number", {{{Arg::Num, Arg::End}}, 1}, "'2.5'", 0},
    {"a number is a string", {{{Arg::Str, Arg::End}}, 1}, "3", 0},
    {"any needs a value", {{{Arg::Any, Arg::End}}, 1}, "", -1},
    {"any takes them all", {{{Arg::Any, Arg::End}}, 1}, "1, 'x', {}", 0},
    {"integers run to the end", {{{Arg::Table, Arg::Ints, Arg::End}}, 1}, "{}, 1, 2, 3", 0},
    {"integers then a point", {{{Arg::Ints, Arg::Pt, Arg::End}}, 1}, "1, 2, point.new(0, 0)", 0},
    {"integer >= 0 truncates", {{{Arg::IntGe0, Arg::End}}, 1}, "-0.5", 0},
    {"integer >= 0 refuses -1", {{{Arg::IntGe0, Arg::End}}, 1}, "-1", -1},
    {"weapon 7 to 14", {{{Arg::WeaponEnum, Arg::End}}, 1}, "14", 0},
    {"weapon 6 refused", {{{Arg::WeaponEnum, Arg::End}}, 1}, "6", -1},
    {"module -1 refused", {{{Arg::ModuleEnum, Arg::End}}, 1}, "-1", -1},
    {"event 11", {{{Arg::Event, Arg::End}}, 1}, "11", 0},
    {"event 12 refused", {{{Arg::Event, Arg::End}}, 1}, "12", -1},
    {"team 2 of two", {{{Arg::TeamIndex, Arg::End}}, 1}, "2", 0},
    {"team 3 of two refused", {{{Arg::TeamIndex, Arg::End}}, 1}, "3", -1},
    {"hostile team", {{{Arg::TeamIndex, Arg::End}}, 1}, "-2", 0},
    {"two points singly", {{{Arg::Line, Arg::Int, Arg::End}}, 1}, "point.new(0,0), point.new(1,1), 5", 0},
    {"two points in a table", {{{Arg::Line, Arg::Int, Arg::End}}, 1}, "{point.new(0,0), point.new(1,1)}, 5", 0},
    {"one point is no line", {{{Arg::Line, Arg::End}}, 1}, "point.new(0,0)", -1},
    {"a table with a number is no line", {{{Arg::Line, Arg::End}}, 1}, "{point.new(0,0), point.new(1,1), 3}", -1},
    {"polygon needs three", {{{Arg::Poly, Arg::End}}, 1}, "point.new(0,0), point.new(1,1)", -1},
    {"pair: a lone point", {{{Arg::SimpleLine, Arg::End}}, 1}, "point.new(0,0)", 0},
    {"pair in a table", {{{Arg::SimpleLine, Arg::End}}, 1}, "{point.new(0,0), point.new(1,1)}", 0},
    {"geometry takes any table", {{{Arg::Geom, Arg::End}}, 1}, "{1, 2}", 0},
    {"geometry of points", {{{Arg::Geom, Arg::End}}, 1}, "point.new(0,0), point.new(1,1), point.new(2,2)", 0},
    {"a table is no object", {{{Arg::VtObj, Arg::End}}, 1}, "{}", -1},
};

TEST_F(LuaArgsTest, ProfilesAcceptExactlyTheirLists)
{
    // EXPECT lets the loop go on after a mismatch, so one run names every row that fails.
    for (const ProfileCase &c : ProfileCases)
        EXPECT_EQ(match(c.profile, c.values), c.expected) << c.name;
}

// Numbers no float of the program holds, and finite ones past an
// integer's range: each kind that reads a number refuses them as it refuses
// a value of the wrong type.
const char *const NumbersNoFloatHolds[] = {"0/0", "1/0", "-1/0", "1e39", "'nan'", "'1e400'"};
// All finite as Lua numbers but outside 32 bits. 2^32 + 5 would become a plausible 5 if its high
// bits were dropped, and 2^31 is just one past the largest value.
const char *const NumbersPastAnInteger[] = {"2^63", "-2^63", "2^32 + 5", "2^31"};
// Kinds with a narrower range of their own are included, because they too must refuse the value
// before it is converted to an integer.
const ArgKind IntegerKinds[] = {Arg::Int,        Arg::IntGe0,     Arg::Ints,
                                Arg::WeaponEnum, Arg::WeaponSlot, Arg::ModuleEnum,
                                Arg::ModuleSlot, Arg::TeamIndex,  Arg::Event};

// Crosses each integer kind with both value lists, then tests the two float kinds and the exact
// edges. A value that slipped through would reach a C++ conversion whose result is undefined
// outside the target's range.
TEST_F(LuaArgsTest, NumberKindsRefuseNaNInfinitiesAndValuesOutsideTheirType)
{
    for (const ArgKind kind : IntegerKinds)
    {
        for (const char *value : NumbersNoFloatHolds)
            EXPECT_EQ(match({{{kind, Arg::End}}, 1}, value), -1)
                << describeArgKind(kind) << " took " << value;
        for (const char *value : NumbersPastAnInteger)
            EXPECT_EQ(match({{{kind, Arg::End}}, 1}, value), -1)
                << describeArgKind(kind) << " took " << value;
    }
    // The float kinds are tried only with the first list, since a value such as 2^40 is too large
    // for an integer but valid as a float.
    for (const ArgKind kind : {Arg::Num, Arg::NumGe0})
        for (const char *value : NumbersNoFloatHolds)
            EXPECT_EQ(match({{{kind, Arg::End}}, 1}, value), -1)
                << describeArgKind(kind) << " took " << value;

    // The edges sit on both sides of each limit. 2^31 - 0.5 is 2147483647.5, which truncates to
    // the largest integer and passes, while 2^31 does not. The largest float is about 3.4028e38,
    // so 3.4e38 passes and 3.5e38 fails. In the last row neither list may take the NaN, although
    // the string before it fits both.
    const ProfileCase edges[] = {
        {"the largest integer", {{{Arg::Int, Arg::End}}, 1}, "2^31 - 1", 0},
        {"the smallest integer", {{{Arg::Int, Arg::End}}, 1}, "-2^31", 0},
        {"truncated into range", {{{Arg::Int, Arg::End}}, 1}, "2^31 - 0.5", 0},
        {"one past the largest", {{{Arg::Int, Arg::End}}, 1}, "2^31", -1},
        {"one below the smallest", {{{Arg::Int, Arg::End}}, 1}, "-2^31 - 1", -1},
        {"an integer run stops at NaN", {{{Arg::Ints, Arg::End}}, 1}, "1, 2, 0/0", -1},
        {"a number as large as a float", {{{Arg::Num, Arg::End}}, 1}, "3.4e38", 0},
        {"a number past the largest float", {{{Arg::Num, Arg::End}}, 1}, "3.5e38", -1},
        {"a number past an integer", {{{Arg::Num, Arg::End}}, 1}, "2^40", 0},
        {"NaN is not >= 0", {{{Arg::NumGe0, Arg::End}}, 1}, "0/0", -1},
        {"a second number list",
         {{{Arg::Str, Arg::Num, Arg::End}, {Arg::Str, Arg::Int, Arg::End}}, 2},
         "'a', 0/0",
         -1},
    };
    for (const ProfileCase &c : edges)
        EXPECT_EQ(match(c.profile, c.values), c.expected) << c.name;
}

TEST_F(LuaArgsTest, MethodsGiveTheWrongTypeErrorForNumbersOutsideTheirType)
{
    Derived object;
    lua.setGlobal("o", &object);
    // Twice: the second call takes the resolved row's quick path.
    for (int round = 0; round < 2; round++)
        for (const char *value : {"0/0", "1/0", "-2^63", "2^32 + 5"})
            EXPECT_EQ(lua.run(std::string("o:setValue(") + value + ")"),
                      "Could not validate params for function Base::setValue()\nExpected:\n\tInteger\n")
                << value;
    EXPECT_EQ(object.mValue, 1) << "nothing reached the object";
    // The smallest integer is a legal value, so the range check must include its lower end.
    EXPECT_EQ(lua.run("o:setValue(-2^31)"), "");
    EXPECT_EQ(object.mValue, std::numeric_limits<S32>::min());
}

// Covers the readers called without a profile check before them. argToInt and argToFloat never
// fail on these numbers: NaN becomes 0 and values out of range stop at the nearest limit. The
// point readers throw instead.
TEST_F(LuaArgsTest, ReadersAreDefinedForEveryNumber)
{
    lua_State *L = lua.get();
    const struct
    {
        const char *value;
        S32 integer;
        // Float results are compared exactly. 4294967301 has no exact float, but the expected
        // literal rounds the same way as the value read, so both sides are equal.
        F32 number;
    } cases[] = {
        {"0/0", 0, 0},
        {"1/0", std::numeric_limits<S32>::max(), std::numeric_limits<F32>::max()},
        {"-1/0", std::numeric_limits<S32>::min(), -std::numeric_limits<F32>::max()},
        {"2^32 + 5", std::numeric_limits<S32>::max(), 4294967301.0f},
        {"-2.5", -2, -2.5f},
    };
    for (const auto &c : cases)
    {
        // luaL_dostring leaves the results on the stack, which is why the readers look at -1 and
        // the stack is emptied after each case.
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.value).c_str()), 0);
        EXPECT_EQ(argToInt(L, -1), c.integer) << c.value;
        EXPECT_EQ(argToFloat(L, -1), c.number) << c.value;
        lua_settop(L, 0);
    }
    // The interpreter's own conversion, which its libraries use, saturates too.
    ASSERT_EQ(luaL_dostring(L, "return 0/0, 1/0, -1/0, 2^70, -2^70"), 0);
    EXPECT_EQ(lua_tointeger(L, 1), 0);
    EXPECT_EQ(lua_tointeger(L, 2), std::numeric_limits<lua_Integer>::max());
    EXPECT_EQ(lua_tointeger(L, 3), std::numeric_limits<lua_Integer>::min());
    // 2^70 lies beyond a 64-bit integer as well, so the expected limit holds whichever width
    // lua_Integer has.
    EXPECT_EQ(lua_tointeger(L, 4), std::numeric_limits<lua_Integer>::max());
    EXPECT_EQ(lua_tointeger(L, 5), std::numeric_limits<lua_Integer>::min());
    lua_settop(L, 0);

    // 1e39 is finite as a Lua number but too large for the float a point stores, so it counts as
    // not finite, like the other two.
    const char *notFinite[] = {"point.new(0/0, 1)", "point.new(1, 1/0)", "point.new(1e39, 0)"};
    for (const char *value : notFinite)
    {
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + value).c_str()), 0);
        EXPECT_THROW(argToPoint(L, 1), LuaException) << value;
        lua_settop(L, 0);
        // The valid first point makes sure the list reader checks later entries and not just the
        // first.
        ASSERT_EQ(luaL_dostring(L, (std::string("return {point.new(1, 2), ") + value + "}").c_str()), 0);
        EXPECT_THROW(argsToPointList(L, 1), LuaException) << value;
        lua_settop(L, 0);
    }
}

TEST_F(LuaArgsTest, ObjectKindsFollowTheClassChain)
{
    Derived object;
    lua.setGlobal("o", &object);
    const LuaArgProfile item = {{{Arg::ItemObject, Arg::End}}, 1};
    // Being a wrapped object is not enough: the kind asks for a class in the object's chain, and
    // Derived has no item class there.
    EXPECT_EQ(match(item, "o"), -1) << "the toy classes are not items";
}

TEST_F(LuaArgsTest, FailedChecksNameTheClassMethodAndLists)
{
    Derived object;
    lua.setGlobal("o", &object);
    // The message names Base, the class that declares setValue, although the object is a Derived.
    // One list is introduced by "Expected:", several by "Expected one of the following:".
    EXPECT_EQ(lua.run("o:setValue('x')"), "Could not validate params for function Base::setValue()\n"
                                          "Expected:\n\tInteger\n");
    EXPECT_EQ(lua.run("o:describe()"), "Could not validate params for function Base::describe()\n"
                                       "Expected one of the following:\n\tString\n\tString, Number\n");
    EXPECT_EQ(lua.eval("o:describe('a', 2)"), "1");
}

// Two tables with a row of one name, and one without it.
const char *const SharedName = "f";
// Rows end at the one with a null name. Both this table and StringRows use the same name pointer
// for f, so a row remembered by name alone would answer for the wrong table.
const LuaFunctionProfile NumberRows[] = {
    {SharedName, {{{Arg::Num, Arg::Int, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
// f is the second row here, so its position differs from the one in NumberRows as well.
const LuaFunctionProfile StringRows[] = {
    {"g", {{{Arg::End}}, 1}},
    {SharedName, {{{Arg::Str, Arg::End}, {Arg::Num, Arg::Num, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
// Holds only the end row, so looking up f finds nothing.
const LuaFunctionProfile NoRows[] = {{nullptr, {{{Arg::End}}, 0}}};

TEST_F(LuaArgsTest, EachTableKeepsItsOwnRowOverRepeatedCalls)
{
    lua_State *L = lua.get();
    // Returns the list index as text or the error text, so both outcomes compare against one
    // string. The return type is spelled out because the two branches return different types.
    const auto check = [L](const LuaFunctionProfile *rows, const std::string &values) -> std::string {
        lua_settop(L, 0);
        EXPECT_EQ(luaL_loadstring(L, ("return " + values).c_str()), 0);
        EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
        try
        {
            return std::to_string(checkMethodArgs(L, rows, "Test", SharedName));
        }
        catch (const LuaException &exception)
        {
            return exception.what();
        }
    };
    // The second round repeats every call after all tables have been looked up, when a remembered
    // row could be mixed up.
    for (int round = 0; round < 2; round++)
    {
        EXPECT_EQ(check(NumberRows, "1, '2'"), "0") << "numeric strings are numbers";
        // The number 1 also counts as a string, but the first list takes a single value, so the
        // two values fall to the second list, index 1.
        EXPECT_EQ(check(StringRows, "1, '2'"), "1");
        EXPECT_EQ(check(StringRows, "'a'"), "0");
        EXPECT_EQ(check(NumberRows, "1"), "Could not validate params for function Test::f()\n"
                                          "Expected:\n\tNumber, Integer\n");
        // The first 29 characters are exactly "Could not validate params for", enough to show that
        // the check failed.
        EXPECT_EQ(check(NumberRows, "1, 2, 3").substr(0, 29), "Could not validate params for");
        EXPECT_EQ(check(NumberRows, "1, {}").substr(0, 29), "Could not validate params for");
        // A method without a row gives -1 and does not throw, even for values no list was asked
        // about; a null table behaves the same.
        EXPECT_EQ(check(NoRows, "{}"), "-1") << "no row, nothing checked";
        EXPECT_EQ(check(nullptr, "{}"), "-1");
    }
    lua_settop(L, 0);
}

TEST_F(LuaArgsTest, TeamZeroWarnsAndFails)
{
    Derived object;
    lua.setGlobal("o", &object);
    // Collects the error log from here on, so the single line expected below must come from the
    // call with team 0.
    LogCapture errors(TNL::LogError);
    EXPECT_EQ(lua.run("o:setTeam(0)"),
              "Could not validate params for function Base::setTeam()\nExpected:\n\tTeam index\n");
    ASSERT_EQ(errors.lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the line
    // and leaves the rest open.
    EXPECT_EQ(errors.lines[0].rfind("WARNING: It appears you have tried to add an item to teamIndex 0", 0), 0u);
    EXPECT_EQ(lua.run("o:setTeam(1)"), "");
    EXPECT_EQ(object.mTeam, 0) << "Lua's first team is team 0";
    // Negative team indices keep their value, while positive ones drop by one on the way from Lua.
    EXPECT_EQ(lua.run("o:setTeam(-1)"), "");
    EXPECT_EQ(object.mTeam, -1);
}

TEST_F(LuaArgsTest, DescriptionsListEveryProfile)
{
    const LuaArgProfile profile = {{{Arg::End}, {Arg::Pt, Arg::Int, Arg::End}}, 2};
    // An empty list gets a text of its own, so it does not show up as a blank line.
    EXPECT_EQ(describeArgProfiles(profile), "\n\tEmpty parameter list\n\tLua point, Integer\n");
}

// The stack grows as the test goes on: the text at 1, 9 at 2, NaN at 3 and 2^32 + 5 at 4. The
// positions in the messages depend on this order.
TEST_F(LuaArgsTest, SingleArgumentChecksLogAndThrow)
{
    lua_State *L = lua.get();
    lua_pushstring(L, "text");
    LogCapture errors(TNL::LogError);
    EXPECT_THROW(checkNumericArg(L, 1, "f"), LuaException);
    // Only the text has been pushed so far, so one argument is found where two are expected.
    EXPECT_THROW(checkArgCount(L, 2, "f"), LuaException);
    lua_pushinteger(L, 9);
    EXPECT_THROW(checkIntArgRange(L, 2, "f", 0, 5), LuaException);
    lua_pushnumber(L, std::nan(""));
    // NaN compares false with both bounds, so it has to be refused as not numeric before the range
    // is looked at.
    EXPECT_THROW(checkIntArgRange(L, 3, "f", 0, 5), LuaException);
    EXPECT_THROW(getCheckedFloat(L, 3, "f"), LuaException);
    lua_pushnumber(L, 4294967301.0);
    EXPECT_THROW(getCheckedInt(L, 4, "f"), LuaException) << "2^32 + 5 is no 5";
    // Six failing checks, six lines in call order: each check logs exactly once before it throws.
    // The out-of-bounds message gives the position first and the value after it.
    EXPECT_EQ(errors.lines,
              (std::vector<std::string>{
                  "f expected numeric arg at position 1", "f called with 1 args, expected 2",
                  "f called with out-of-bounds arg: 2 (val=9)", "f expected numeric arg at position 3",
                  "f expected numeric arg at position 3", "f expected numeric arg at position 4"}));
}

} // namespace
