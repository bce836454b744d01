// What scripts see of the game objects: the "VtObject" methods, the item,
// moving-object and asteroid methods, walls built and refused, objects that
// scripts make, and the team numbering at the Lua boundary.

#include "TestHost.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/objects/PolyWall.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "game/objects/WallItem.h"
#include "tests/lua/binding/LuaTestState.h"
#include "tests/tnl/LogCapture.h"
#include "tests/tnl/ManualClock.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class ThreeTeams : public LuaAddTarget
{
  public:
    S32 getTeamCount() const override { return 3; }
};

class LuaFaceTest : public ::testing::Test
{
  protected:
    // Registration goes through a free function and hands over the address of a fixture member, so
    // TearDown clears it before mTeams is destroyed and the next test builds its own.
    void SetUp() override { setLuaAddTarget(&mTeams); }
    void TearDown() override { setLuaAddTarget(nullptr); }

    // Adds the object to the host's game and makes it the Lua global name.
    template <class T> T *addAs(const char *name, T *object)
    {
        // lua_setglobal takes the pushed value off the stack again, so the caller has nothing to
        // pop. The returned pointer lets a test compare the C++ state with what the script sees.
        // Once added, the object belongs to the game, and the tests do not delete it.
        object->addToGame(&host, host.database.get());
        object->push(lua.get());
        lua_setglobal(lua.get(), name);
        return object;
    }

    // Members are destroyed in reverse order, so the Lua state closes first, while the host and
    // its database still exist for objects that userdata may refer to.
    ThreeTeams mTeams;
    TestHost host;
    LuaTestState lua;
};

TEST_F(LuaFaceTest, EveryObjectAnswersTheVtObjectMethods)
{
    TestItem *item = addAs("item", new TestItem);
    item->setPos(Point(10, 20));
    EXPECT_EQ(lua.eval("item:getObjType()"), "6");
    EXPECT_EQ(lua.evalPoint("item:getPos()"), "10, 20");
    EXPECT_EQ(lua.run("item:setPos(point.new(-5, 7))"), "");
    EXPECT_EQ(item->getActualPos(), Point(-5, 7));
    EXPECT_EQ(lua.run("item:setId(0)"), "");
    EXPECT_EQ(lua.eval("item:getId()"), "0") << "scripts may set the id 0";
    // select('#', ...) counts returned values, so "0" means that clone() returns nothing at all. A
    // returned nil would count as 1.
    EXPECT_EQ(lua.eval("select('#', item:clone())"), "0");
    EXPECT_EQ(lua.evalPoint("item:getGeom()"), "-5, 7") << "a point object's geometry is its point";
    EXPECT_EQ(lua.run("item:setSelected(true)"), "");
    EXPECT_EQ(lua.eval("item:isSelected()"), "true");
    EXPECT_EQ(lua.eval("item:getOwner()"), "nil");
    // The userdata carries the metatable of its own class, not that of a base class such as
    // VtObject, although methods of the base classes can be called on it.
    EXPECT_EQ(lua.eval("getmetatable(item) == TestItem.metatable"), "true");
}

TEST_F(LuaFaceTest, TeamsAreOneBasedInLuaExceptNeutralAndHostile)
{
    TestItem *item = addAs("item", new TestItem);
    const struct
    {
        S32 team;
        const char *lua;
    } cases[] = {{-1, "-1"}, {-2, "-2"}, {0, "1"}, {2, "3"}};
    // From C++ to Lua, teams from 0 up shift by one and negative ones pass unchanged: 2 reads as
    // "3", while -2 stays "-2".
    for (const auto &c : cases)
    {
        item->setTeam(c.team);
        EXPECT_EQ(lua.eval("item:getTeamIndex()"), c.lua) << c.team;
    }
    // The way back subtracts the one again, so Lua team 1 becomes C++ team 0. Lua's 0 lies between
    // the negative values and the first team and stands for none of them, so the call below is
    // refused.
    EXPECT_EQ(lua.run("item:setTeam(1)"), "");
    EXPECT_EQ(item->getTeam(), 0);
    LogCapture errors(TNL::LogError);
    EXPECT_NE(lua.run("item:setTeam(0)").find("Could not validate params for function VtObject::setTeam()"),
              std::string::npos);
    EXPECT_EQ(item->getTeam(), 0) << "a refused call changes nothing";
    EXPECT_EQ(errors.lines.size(), 1u);
}

TEST_F(LuaFaceTest, DeprecatedNamesLogOnceAMinuteAndStillWork)
{
    // Past any earlier line of each: the next one is logged.
    NetTest::ManualClock clock(TNL::getRealMilliseconds() + 2 * TNL::RepeatedLogLine::IntervalMs);
    addAs("item", new TestItem);
    LogCapture messages(TNL::LuaBotMessage);
    EXPECT_EQ(lua.eval("item:getClassId()"), "6");
    EXPECT_EQ(lua.eval("item:getTeamIndx()"), "-1");
    EXPECT_EQ(lua.run("item:setLoc(point.new(1, 2))"), "");
    EXPECT_EQ(lua.evalPoint("item:getLoc()"), "1, 2");
    EXPECT_EQ(messages.lines,
              (std::vector<std::string>{
                  "'getClassId()' is deprecated and will be removed in the future.  Use 'getObjType()', instead",
                  "'getTeamIndx()' is deprecated and will be removed in the future.  Use 'getTeamIndex()', with "
                  "an 'e', instead",
                  "'setLoc()' is deprecated and will be removed in the future.  Use 'setPos()', instead",
                  "'getLoc()' is deprecated and will be removed in the future.  Use 'getPos()', instead"}));

    // A script calling them every tick: counted, not repeated.
    EXPECT_EQ(lua.run("for i = 1, 500 do item:getClassId() item:getTeamIndx() end"), "");
    // The loop makes 1000 calls, but the test does not move the clock on, so they fall within the
    // interval of the lines already logged and the count stays 4.
    EXPECT_EQ(messages.lines.size(), 4u);
}

TEST_F(LuaFaceTest, RemovingFromTheGameDeletesTheObject)
{
    addAs("item", new TestItem);
    EXPECT_EQ(host.countOfType(TypeNumber::TestItem), 1);
    EXPECT_EQ(lua.run("item:removeFromGame()"), "");
    EXPECT_EQ(host.countOfType(TypeNumber::TestItem), 0);
    // The global still holds the userdata after its object has been deleted. A method called on it
    // answers nil instead of reaching the freed object.
    EXPECT_EQ(lua.eval("item:getPos()"), "nil");
}

TEST_F(LuaFaceTest, ItemsAndMovingObjectsAnswerTheirOwnMethods)
{
    ResourceItem *resource = addAs("resource", new ResourceItem);
    resource->setActualVel(Point(3, 4));
    EXPECT_EQ(lua.eval("resource:getRad()"), "20");
    EXPECT_EQ(lua.evalPoint("resource:getVel()"), "3, 4");
    EXPECT_EQ(lua.eval("resource:getShip()"), "nil");
    EXPECT_EQ(lua.eval("resource:isOnShip()"), "false");
    EXPECT_EQ(lua.eval("resource:isInCaptureZone()"), "false");
    EXPECT_EQ(lua.eval("resource:getCaptureZone()"), "nil");
    EXPECT_EQ(lua.run("resource:setVel(point.new(0, -1))"), "");
    EXPECT_EQ(resource->getActualVel(), Point(0, -1));
    // Two numbers are not a point. The error names MoveObject, the class that brings the method,
    // although the script called it on a ResourceItem.
    EXPECT_NE(lua.run("resource:setVel(1, 2)").find("MoveObject::setVel()"), std::string::npos);
}

TEST_F(LuaFaceTest, AsteroidSizesFromScripts)
{
    Asteroid *asteroid = addAs("rock", new Asteroid);
    EXPECT_EQ(lua.eval("rock:getSizeIndex()"), "1");
    EXPECT_EQ(lua.eval("rock:getSizeCount()"), "4");
    const struct
    {
        const char *size;
        S32 step;
    } cases[] = {{"1", 1}, {"0", 3}, {"-4", 3}, {"9", 9}, {"-2^31", 3}, {"2", 2}};
    // Zero and negative arguments fall back to step 3, while positive ones in range are taken as
    // they are. Lua's power binds tighter than its minus, so -2^31 is -2147483648, the smallest
    // value an S32 holds. The row with 2 must stay last, since the refused calls below expect the
    // asteroid to be at step 2.
    for (const auto &c : cases)
    {
        EXPECT_EQ(lua.run(std::string("rock:setSize(") + c.size + ")"), "");
        EXPECT_EQ(asteroid->getSizeStep(), c.step) << c.size;
        EXPECT_FLOAT_EQ(asteroid->getRadius(), Asteroid::getRadiusForSize(c.step));
    }
    // Steps past the largest are script errors, and so are numbers no
    // integer holds; the size stays.
    const struct
    {
        const char *size;
        const char *error;
    } refused[] = {{"11", "Asteroid:setSize() called with out-of-bounds arg: 1"},
                   {"1e300", "Could not validate params for function Asteroid::setSize()"},
                   {"-1e300", "Could not validate params for function Asteroid::setSize()"},
                   {"0/0", "Could not validate params for function Asteroid::setSize()"}};
    // 11 is a valid integer and fails at the range check, so its message speaks of bounds. The
    // huge values and 0/0, which is NaN, already fail at the parameter check.
    for (const auto &c : refused)
    {
        EXPECT_NE(lua.run(std::string("rock:setSize(") + c.size + ")").find(c.error), std::string::npos)
            << c.size;
        EXPECT_EQ(asteroid->getSizeStep(), 2) << c.size;
    }
}

TEST_F(LuaFaceTest, ScriptMadeObjectsStartWithDefinedValues)
{
    EXPECT_EQ(lua.evalPoint("TestItem.new(point.new(10, 20)):getPos()"), "10, 20");
    EXPECT_EQ(lua.evalPoint("Asteroid.new():getPos()"), "0, 0");
    EXPECT_EQ(lua.eval("ResourceItem.new(point.new(1, 1)):getRad()"), "20");
    EXPECT_EQ(lua.eval("Item.new():getRad()"), "1");
    EXPECT_EQ(lua.evalPoint("MoveObject.new():getVel()"), "0, 0");
    EXPECT_EQ(lua.eval("MountableItem.new():isOnShip()"), "false");
    // Both spellings are refused for the abstract base: calling new() and calling the class
    // itself.
    EXPECT_NE(lua.run("VtObject.new()").find("Illegal attempt to instantiate a non-instantiable class!"),
              std::string::npos);
    EXPECT_NE(lua.run("VtObject()").find("Illegal attempt to instantiate a non-instantiable class!"),
              std::string::npos);
    EXPECT_NE(lua.run("TestItem.new(1, 2)").find("Could not validate params for function TestItem::constructor()"),
              std::string::npos);
}

TEST_F(LuaFaceTest, ScriptMadeObjectsDieWithTheirUserdataUntilTheyJoinAGame)
{
    lua_State *L = lua.get();
    lua.run("loose = TestItem.new() kept = TestItem.new()");
    lua_getglobal(L, "loose");
    // A SafePtr turns null when its object is deleted, so it can show whether the collector
    // destroyed the object. A raw pointer would just dangle.
    TNL::SafePtr<TestItem> loose = toLuaObject<TestItem>(L, -1);
    lua_getglobal(L, "kept");
    TNL::SafePtr<TestItem> kept = toLuaObject<TestItem>(L, -1);
    // Userdata left on the stack would count as reachable and survive the collection below, so the
    // stack is emptied as well as the globals.
    lua_settop(L, 0);
    ASSERT_TRUE(!loose.isNull() && !kept.isNull());
    // The program takes the second over, then holds it outside any game.
    kept->addToGame(&host, host.database.get());
    kept->removeFromGame(false);

    lua.run("loose = nil kept = nil");
    lua.fullCollect();
    // The loose item was owned by its userdata and went with it. Joining a game moved ownership to
    // the C++ side for good, and removeFromGame(false) neither deleted the object nor gave it back
    // to Lua, so the test has to delete the kept one.
    EXPECT_TRUE(loose.isNull());
    ASSERT_FALSE(kept.isNull());
    delete kept.getPointer();
}

TEST_F(LuaFaceTest, WallsFromScriptsTakeTheirShapeAndWidth)
{
    EXPECT_EQ(lua.run("w = WallItem.new(point.new(0, 0), point.new(100, 0), 30)"), "");
    EXPECT_EQ(lua.eval("w:getWidth()"), "30");
    EXPECT_EQ(lua.eval("#w:getGeom()"), "2");
    // Widths are clamped at both ends: 5000 becomes 2500, and -3 below becomes 1. The points may
    // come as separate arguments or in one table.
    EXPECT_EQ(lua.eval("WallItem.new({point.new(0, 0), point.new(0, 9)}, 5000):getWidth()"), "2500");
    EXPECT_EQ(lua.run("w:setWidth(-3)"), "");
    EXPECT_EQ(lua.eval("w:getWidth()"), "1");

    EXPECT_EQ(lua.run("p = PolyWall.new(point.new(0, 0), point.new(30, 0), point.new(0, 30))"), "");
    // The centroid is the mean of the three corners: (0 + 30 + 0) / 3 = 10 on both axes. Moving it
    // to 20, 20 shifts each corner by 10, so the first one goes from 0, 0 to 10, 10.
    EXPECT_EQ(lua.evalPoint("p:getPos()"), "10, 10");
    EXPECT_EQ(lua.run("p:setPos(point.new(20, 20))"), "");
    EXPECT_EQ(lua.evalPoint("p:getPos()"), "20, 20") << "the centroid follows the move at once";
    EXPECT_EQ(lua.evalPoint("p:getGeom()[1]"), "10, 10");
    EXPECT_NE(lua.run("p:setPos(1)").find("VtObject::setLoc()"), std::string::npos);
}

TEST_F(LuaFaceTest, AWallInAGameCannotBeChangedByScripts)
{
    lua.run("w = WallItem.new(point.new(0, 0), point.new(100, 0), 30)");
    lua.run("p = PolyWall.new(point.new(0, 0), point.new(30, 0), point.new(0, 30))");
    for (const char *name : {"w", "p"})
    {
        lua_getglobal(lua.get(), name);
        VtObject *wall = toLuaObject<VtObject>(lua.get(), -1);
        lua_pop(lua.get(), 1);
        // The walls are made by a script and join the game afterwards. Until this call their shape
        // may still be set, as the test above does.
        wall->addToGame(&host, host.database.get());
    }
    LogCapture errors(TNL::LogError);
    const char *wallRefusal = "Can't modify a wall that's already been added to a game!";
    const char *polyWallRefusal = "Can't modify a PolyWall that's already been added to a game!";
    const struct
    {
        const char *code;
        const char *refusal;
    } cases[] = {{"w:setWidth(10)", wallRefusal},
                 {"w:setPos(point.new(5, 5))", wallRefusal},
                 {"w:setLoc(point.new(5, 5))", wallRefusal},
                 {"w:setGeom(point.new(5, 5), point.new(6, 6))", wallRefusal},
                 {"p:setPos(point.new(5, 5))", polyWallRefusal},
                 {"p:setGeom({point.new(1, 1), point.new(2, 1), point.new(1, 2)})", polyWallRefusal}};
    for (const auto &c : cases)
        EXPECT_EQ(lua.run(c.code), c.refusal) << c.code;
    EXPECT_EQ(lua.eval("w:getWidth()"), "30");
    EXPECT_EQ(lua.evalPoint("p:getPos()"), "10, 10");
    // Each refused call logs one error line. The deprecation notice of setLoc() belongs to
    // LuaBotMessage and does not add to this count.
    EXPECT_EQ(errors.lines.size(), std::size(cases));

    // The Lua state and the wall are the same as before and just the script context changes, so
    // the refusal depends on who is calling as well as on the wall being in a game.
    writeScriptContext(lua.get(), PluginContext);
    EXPECT_EQ(lua.run("p:setPos(point.new(5, 5))"), "") << "editor plugins may change walls";
}

} // namespace
