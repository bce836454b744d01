// The binding of program objects: one userdata per object, inert once the
// object dies, fields of a script's own, script-made objects, bounded tables.

#include "ToyClasses.h"
#include "lua/binding/LuaClassRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

using namespace Toy;

namespace
{

// Entries of LuaWrapper[section][className].
S32 wrapperEntryCount(lua_State *L, const char *section, const char *className)
{
    // Each lookup leaves a table on the stack for the next one, so section and className must
    // already exist; indexing a nil here raises a Lua error outside any pcall.
    lua_getfield(L, LUA_REGISTRYINDEX, "LuaWrapper");
    lua_getfield(L, -1, section);
    lua_getfield(L, -1, className);
    S32 count = 0;
    // The pop in the loop drops the value and keeps the key, which lua_next needs to find the
    // following entry. At the end lua_next pushes nothing, so just the three tables are left to
    // pop.
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
        count++;
    lua_pop(L, 3);
    return count;
}

class LuaWrapperTest : public ::testing::Test
{
  protected:
    LuaTestState lua;
};

TEST_F(LuaWrapperTest, PushingAnObjectTwiceGivesTheSameUserdata)
{
    Derived object;
    lua.setGlobal("a", &object);
    lua.setGlobal("b", &object);
    // Even through a Base pointer the push must find the userdata made for the Derived object, or
    // scripts could not compare objects by identity.
    lua.setGlobal("asBase", static_cast<Base *>(&object));
    EXPECT_EQ(lua.eval("rawequal(a, b) and rawequal(a, asBase)"), "true");
    // mValue starts at 1, so twice() gives 2 * 1 = 2 and the override of getValue gives 10 * 1 =
    // 10, where Base would have given 1.
    EXPECT_EQ(lua.eval("a:twice()"), "2");
    EXPECT_EQ(lua.eval("a:getValue()"), "10") << "a method overridden in C++ answers as the object's class";
}

TEST_F(LuaWrapperTest, ADeletedObjectAnswersNilAndItsRecordGoesWithTheUserdata)
{
    // Proxy counts are compared with a starting value, so records that exist already do not
    // matter.
    const S32 proxiesBefore = getLuaProxyCount();
    auto object = std::make_unique<Derived>();
    lua.setGlobal("kept", object.get());
    EXPECT_EQ(getLuaProxyCount(), proxiesBefore + 1);
    // The destructor writes 1 through the flag address, which tells the userdata still held by
    // "kept" that its object is gone.
    object.reset();

    EXPECT_EQ(lua.eval("kept:getValue()"), "nil");
    EXPECT_EQ(lua.eval("kept:twice()"), "nil");
    // A live object would refuse this string with a validation error. The empty error text shows
    // that a dead self is noticed before the arguments are looked at.
    EXPECT_EQ(lua.run("kept:setValue('not even checked')"), "");

    lua.run("kept = nil");
    lua.fullCollect();
    EXPECT_EQ(getLuaProxyCount(), proxiesBefore);
}

TEST_F(LuaWrapperTest, CollectingTheUserdataOfALiveObjectClearsItsFlagAddressOnly)
{
    Derived object;
    lua.setGlobal("kept", &object);
    EXPECT_NE(object.getProxyFlag(), nullptr);
    lua.run("kept = nil");
    lua.fullCollect();
    // If the address stayed set, the object's destructor would later write its 1 into a record
    // that no longer exists.
    EXPECT_EQ(object.getProxyFlag(), nullptr);
    // The object lives on, although canBeDeletedByLua() would say yes: it was made in C++, not by
    // a script.
    EXPECT_EQ(gLiveObjects, 1);
    lua.setGlobal("again", &object);
    EXPECT_EQ(lua.eval("again:twice()"), "2");
}

TEST_F(LuaWrapperTest, FieldsBelongToTheObjectWhateverClassItIsPushedAs)
{
    Derived object;
    lua.setGlobal("derived", &object);
    // The second field has the name of a method, so reading it back shows that an object's own
    // fields are found before its class's methods.
    lua.run("derived.tag = 'mine'; derived.twice = 'shadowed'");
    lua.setGlobal("base", static_cast<Base *>(&object));
    EXPECT_EQ(lua.eval("base.tag"), "mine");
    EXPECT_EQ(lua.eval("base.twice"), "shadowed");
    EXPECT_EQ(lua.eval("base.getValue ~= nil"), "true");
    EXPECT_EQ(lua.eval("base.missing"), "nil");
}

TEST_F(LuaWrapperTest, AnObjectAtADeadObjectsAddressStartsWithoutItsFields)
{
    // Building both objects in one buffer guarantees that they share an address, which two heap
    // allocations would not.
    alignas(Derived) unsigned char storage[sizeof(Derived)];
    Derived *first = new (storage) Derived;
    lua.setGlobal("old", first);
    lua.run("old.secret = 42");
    // Called by hand, the destructor sets the flag but leaves the storage in place for the second
    // object.
    first->~Derived();

    Derived *second = new (storage) Derived;
    lua.setGlobal("new", second);
    EXPECT_EQ(lua.eval("rawequal(old, new)"), "false");
    EXPECT_EQ(lua.eval("new.secret"), "nil");
    EXPECT_EQ(lua.eval("old:twice()"), "nil");
    EXPECT_EQ(lua.eval("new:twice()"), "2");

    // The old userdata is finalized while the new object lives at the same address, so a cleanup
    // that went by address alone would hit the wrong record.
    lua.run("old = nil");
    lua.fullCollect();
    EXPECT_NE(second->getProxyFlag(), nullptr) << "the old userdata must not clear the new one's flag address";
    second->~Derived();
    EXPECT_EQ(lua.eval("new:twice()"), "nil");
}

TEST_F(LuaWrapperTest, ScriptsBuildOnlyInstantiableClasses)
{
    // One integer matches the constructor's second argument list, so mValue becomes 7 and twice()
    // gives 14.
    EXPECT_EQ(lua.eval("Derived.new(7):twice()"), "14");
    EXPECT_EQ(lua.eval("Derived(3):twice()"), "6") << "the class table is callable as its constructor";
    EXPECT_NE(lua.run("Base.new()").find("Illegal attempt to instantiate a non-instantiable class!"),
              std::string::npos);
    EXPECT_NE(lua.run("Derived.new('x', 'y')").find("Could not validate params for function Derived::constructor()"),
              std::string::npos);
}

TEST_F(LuaWrapperTest, AScriptMadeObjectDiesWithItsUserdataUnlessTheProgramTookIt)
{
    const S32 before = gLiveObjects;
    lua.run("for i = 1, 100 do Derived.new(i) end");
    lua.fullCollect();
    EXPECT_EQ(gLiveObjects, before);

    lua.run("taken = Derived.new(5)");
    // The comma expression pushes the global first and then yields -1, the index of the value just
    // pushed. The pop below balances it.
    Derived *taken = toLuaObject<Derived>(lua.get(), (lua_getglobal(lua.get(), "taken"), -1));
    lua_pop(lua.get(), 1);
    ASSERT_NE(taken, nullptr);
    // From here canBeDeletedByLua() answers false, so the collection drops the userdata and leaves
    // the object, which the test must then delete itself.
    taken->mInProgram = true;
    lua.run("taken = nil");
    lua.fullCollect();
    EXPECT_EQ(gLiveObjects, before + 1);
    delete taken;
}

TEST_F(LuaWrapperTest, WrongSelfRaisesTheTypeErrorAndForeignUserdataIsNotAnObject)
{
    EXPECT_NE(lua.run("local m = Derived.new().twice; m(42)").find("Derived expected, got number"),
              std::string::npos);
    // A userdata from another library has no object of ours behind it, so it must be refused by
    // its type and not be read as one.
    EXPECT_NE(lua.run("local m = Derived.new().twice; m(gcvec.new())").find("Derived expected, got userdata"),
              std::string::npos);
    Base base;
    lua.setGlobal("base", &base);
    EXPECT_NE(lua.run("Derived.new().twice(base)").find("Derived expected"), std::string::npos)
        << "a parent-class object is not a child-class object";
    // Asked directly, the conversion answers null for the wrong class where a method call raises
    // an error.
    EXPECT_EQ(toLuaObject<Derived>(lua.get(), (lua_getglobal(lua.get(), "base"), -1)), nullptr);
    lua_pop(lua.get(), 1);
}

// A method sees its arguments from 1 without the object; calls back into
// Lua, nested methods, errors and any number of results leave the caller's
// frame as it was.
TEST_F(LuaWrapperTest, AMethodsFrameHoldsOverCallsBackIntoLuaErrorsAndResults)
{
    Derived object;
    object.mValue = 3;
    lua.setGlobal("o", &object);
    // The callback gets x = 1 and y = 2 and returns them swapped, then calls two methods while
    // callWith is still running: 2 * 3 = 6 and 10 * 3 = 30.
    EXPECT_EQ(lua.eval("table.concat({o:callWith(function(x, y) return y, x, o:twice(), o:getValue() end, 1, 2)}, ' ')"),
              "2 1 6 30");
    EXPECT_EQ(lua.eval("select('#', o:callWith(function() end))"), "0");
    // The trailing nil must count as a result, which gives 3, and the caller's locals a and b must
    // come through unchanged.
    EXPECT_EQ(lua.eval("(function(a, b) local n = select('#', o:callWith(function(...) return ... end, a, b, nil)) "
                       "return table.concat({a, b, n}, ' ') end)('p', 'q')"),
              "p q 3");
    // Three callWith calls nest here: each takes the next function off the front of its arguments,
    // until the innermost calls the last function with 6 and 42 travels back out.
    EXPECT_EQ(lua.eval("o:callWith(o.callWith, o, o.callWith, o, function(v) return v * 7 end, 6)"), "42");
    const std::string raised = lua.run("o:callWith(function() o:setValue('x') end)");
    EXPECT_NE(raised.find("Could not validate params for function Base::setValue()"), std::string::npos) << raised;
    EXPECT_EQ(lua.eval("(function(a) local ok = pcall(o.callWith, o, function() error('boom') end) "
                       "return tostring(ok) .. ' ' .. a .. ' ' .. o:twice() end)('kept')"),
              "false kept 6");
    EXPECT_EQ(lua_gettop(lua.get()), 0);
}

TEST_F(LuaWrapperTest, CallingTheCollectorByHandIsHarmless)
{
    Derived object;
    lua.setGlobal("o", &object);
    // The first call cuts the userdata off from its object, the second finds nothing left to do,
    // and a number is ignored.
    EXPECT_EQ(lua.run("o.__gc(o); o.__gc(o); o.__gc(42)"), "");
    EXPECT_EQ(lua.eval("o:twice()"), "nil");
    // The C++ object is still alive, so pushing it again must give a working userdata in place of
    // the one that was cut off.
    lua.setGlobal("p", &object);
    EXPECT_EQ(lua.eval("p:twice()"), "2");
    lua.run("o = nil; p = nil");
    lua.fullCollect();
    EXPECT_EQ(object.getProxyFlag(), nullptr);
}

// Pushes that many objects, gives each a field, deletes them and collects.
void pushFieldAndDelete(LuaTestState &lua, S32 count)
{
    lua_State *L = lua.get();
    std::vector<std::unique_ptr<Derived>> objects;
    lua_newtable(L);
    for (S32 i = 0; i < count; i++)
    {
        objects.push_back(std::make_unique<Derived>());
        pushLuaObject(L, objects.back().get());
        // Lua arrays start at 1, and ipairs below would miss an entry stored at 0.
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "all");
    EXPECT_EQ(lua.run("for _, o in ipairs(all) do o.note = {} end"), "");
    // The objects die while the table still holds their userdata, so what is collected below are
    // userdata of dead objects that own fields.
    objects.clear();
    lua.run("all = nil");
    lua.fullCollect();
    // Lua runs a userdata's finalizer in one collection and frees its memory in a later one, hence
    // the second pass.
    lua.fullCollect();
}

TEST_F(LuaWrapperTest, TenThousandObjectsLeaveRecordsAndTablesAtTheirStartSize)
{
    lua_State *L = lua.get();
    const S32 proxies = getLuaProxyCount();
    const S32 cached = wrapperEntryCount(L, "cache", "Base");
    const S32 held = wrapperEntryCount(L, "holds", "Base");

    constexpr S32 ObjectCount = 10000;
    pushFieldAndDelete(lua, ObjectCount);
    EXPECT_EQ(getLuaProxyCount(), proxies);
    EXPECT_EQ(wrapperEntryCount(L, "cache", "Base"), cached);
    EXPECT_EQ(wrapperEntryCount(L, "holds", "Base"), held);

    // The tables keep the room they grew to, but a second round needs no more.
    const S32 memoryKb = lua_gc(L, LUA_GCCOUNT, 0);
    pushFieldAndDelete(lua, ObjectCount);
    // The count is in kilobytes. Over 10000 objects a leak of just 16 bytes each would add about
    // 156 KB, well past the 64 allowed for noise.
    EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), memoryKb + 64);
}

TEST_F(LuaWrapperTest, ClosingTheStateFreesEveryRecord)
{
    const S32 proxies = getLuaProxyCount();
    Derived live;
    lua.setGlobal("live", &live);
    lua.run("made = Derived.new()");
    // Closing finalizes what is still referenced: the script's object is deleted, while "live"
    // only loses its flag address, so its destructor has nothing stale to write to.
    lua.close();
    EXPECT_EQ(getLuaProxyCount(), proxies);
    EXPECT_EQ(live.getProxyFlag(), nullptr);
}

TEST(LuaClassOrder, PendingClassesFollowTheirParents)
{
    auto &names = getLuaClassNames();
    auto &pending = getLuaPendingParents();
    // Both lists are global and hold the program's real classes, so they are copied and put back
    // before the check.
    const auto savedNames = names;
    const auto savedPending = pending;
    names = {"Root"};
    // Each pair is a class and its parent. Leaf stands before Middle here yet must come out after
    // it, and Orphan, whose parent is nowhere, must still be listed, at the end.
    pending = {{"Leaf", "Middle"}, {"Middle", "Root"}, {"Orphan", "Nowhere"}, {"Other", "Root"}};
    const std::vector<std::string> ordered = orderLuaClassNames();
    names = savedNames;
    pending = savedPending;
    EXPECT_EQ(ordered, (std::vector<std::string>{"Root", "Other", "Middle", "Leaf", "Orphan"}));
}

} // namespace
