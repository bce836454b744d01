// The Lua faces of the shots and of the engineered items, on a real level in
// a server game: shots made by their Lua constructors and added to the game,
// and the level's mine, spy bug, turret and projector on a walled square.
#include "game/objects/ObjType.h"
#include "game/ship/EngineeredItem.h"
#include "game/ship/ForceField.h"
#include "game/ship/ForceFieldProjector.h"
#include "game/ship/Turret.h"
#include "tests/server/LuaFacesFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

// Walls 50 wide on the square of side 1200 around the origin: their inner
// faces lie at -575 and 575.
const char *const WeaponsLevel = "LevelFormat 2\n"
                                 "GameType 10 8\n"
                                 "Team Blue 0 0 1\n"
                                 "Team Red 1 0 0\n"
                                 "BarrierMaker 50 -600 -600 600 -600 600 600 -600 600 -600 -600\n"
                                 "Mine 100 100\n"
                                 "SpyBug 1 200 200\n"
                                 "Turret 1 -570 0 3\n"
                                 "ForceFieldProjector 0 0 -570\n";

// Supplies the level and the helpers that check Lua from both sides: calls that must give a value
// and calls that must fail with a given text. The tests feed rows to the base fixture's runFaces,
// each naming a type, its Lua class, the class it inherits from, expressions with their expected
// text, and a refused call with its message.
class LuaFacesWeaponsTest : public LuaFacesFixture
{
  protected:
    // Team numbers in this level text count from 0 while scripts count from 1, so the turret's
    // team 1 reads back as 2 and the projector's 0 as 1.
    const char *levelText() const override { return WeaponsLevel; }

    // The object a Lua constructor call makes, added to the server game.
    VtObject *addFromLua(const std::string &construction)
    {
        // The state lives only inside this call, while callers go on using the returned pointer.
        // The object is therefore added to the game before the function returns.
        LuaTestState lua;
        // run gives an empty string on success and the error text otherwise. The check is an
        // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(lua.run("made = " + construction), "");
        lua_getglobal(lua.get(), "made");
        VtObject *object = toLuaObject<VtObject>(lua.get(), -1);
        // A null is handed back rather than reported here, so each caller stops its own test with
        // ASSERT_NE.
        if (object) object->addToGame(mServer.get(), mServer->getGameObjDatabase());
        return object;
    }

    // All the cases share one Lua state and run in order. Results are compared as text, and a
    // mismatch prints the expression that caused it.
    void expectEvaluations(const std::vector<Read> &cases)
    {
        LuaTestState lua;
        for (const Read &c : cases)
            EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    }

    // Each call raises an error holding its text.
    static void expectRefusals(LuaTestState &lua, const std::vector<Read> &cases)
    {
        LogCapture errors(TNL::LogError);
        // The text is searched for inside the error, so whatever Lua puts around it does not
        // matter. A call that succeeds returns an empty string, which holds no message, and so
        // fails the check.
        for (const Read &c : cases)
            EXPECT_NE(lua.run(c.expression).find(c.expected), std::string::npos) << c.expression;
    }
    // For cases that need nothing prepared. The other overload takes a state in which the test has
    // already set globals such as obj.
    static void expectRefusals(const std::vector<Read> &cases)
    {
        LuaTestState lua;
        expectRefusals(lua, cases);
    }
};

} // namespace

// The level holds a mine and a spy bug but no bullet, burst or seeker, so those three are made
// from Lua before the table can find one of each type.
TEST_F(LuaFacesWeaponsTest, ShotsTellTheirWeaponAndBulletsTheirVelocity)
{
    ASSERT_NE(addFromLua("Projectile.new(8)"), nullptr);
    ASSERT_NE(addFromLua("Burst.new()"), nullptr);
    ASSERT_NE(addFromLua("Seeker.new()"), nullptr);
    // The reads of a row run in order and build on each other: the bullet's velocity starts at 0,
    // is set to (5, 6), and must still have y = 6 after a NaN is refused. select('#', ...) counts
    // results, so "0" means the setter returns nothing, and select(2, pcall(...)) picks out the
    // error message.
    runFaces({
        {TypeNumber::Bullet,
         "Projectile",
         "VtObject",
         {{"obj:getObjType()", "8"},
          {"obj:getRad()", "10"},
          {"obj:getWeapon()", "8"},
          {"obj:getVel().x", "0"},
          {"select('#', obj:setVel(point.new(5, 6)))", "0"},
          {"obj:getVel().y", "6"},
          {"select(2, pcall(obj.setVel, obj, point.new(0/0, 1)))", LuaNotFiniteMessage},
          {"obj:getVel().y", "6"},
          {"obj:getTeamIndex()", "-1"}},
         "obj:setVel(1)",
         "Could not validate params for function Projectile::setVel()"},
        {TypeNumber::Burst,
         "Burst",
         "MoveObject",
         {{"obj:getObjType()", "9"}, {"obj:getWeapon()", "10"}, {"obj:getRad()", "1"}, {"obj:getTeamIndex()", "-2"}},
         "obj:setVel('x')",
         "Could not validate params for function MoveObject::setVel()"},
        {TypeNumber::Mine,
         "Mine",
         "Burst",
         {{"obj:getObjType()", "10"}, {"obj:getWeapon()", "12"}, {"obj:getPos().x", "100"}, {"obj:getRad()", "7"}},
         "obj:setPos(1)",
         "Could not validate params for function VtObject::setPos()"},
        {TypeNumber::SpyBug,
         "SpyBug",
         "Burst",
         {{"obj:getObjType()", "32"}, {"obj:getWeapon()", "14"}, {"obj:getTeamIndex()", "2"}},
         "obj:setTeam(3)",
         "Could not validate params for function VtObject::setTeam()"},
        {TypeNumber::Seeker,
         "Seeker",
         "MoveObject",
         {{"obj:getObjType()", "35"}, {"obj:getWeapon()", "11"}, {"obj:getRad()", "1"}},
         "obj:setVel()",
         "Could not validate params for function MoveObject::setVel()"},
    });
}

TEST_F(LuaFacesWeaponsTest, ShotsMadeByScriptsTakeTheirArguments)
{
    // Weapon 9 is kept, while 11 passes the argument check and falls back to 7, the same weapon as
    // with no argument. Team -2 is accepted for a spy bug just as a real team is.
    expectEvaluations({
        {"Projectile.new():getWeapon()", "7"},
        {"Projectile.new(9):getWeapon()", "9"},
        {"Projectile.new(11):getWeapon()", "7"}, // a Seeker fires no bullets
        {"Mine.new():getPos().x", "0"},
        {"Mine.new(point.new(3, 4)):getPos().y", "4"},
        {"Mine.new():getTeamIndex()", "-2"},
        {"SpyBug.new():getTeamIndex()", "-1"},
        {"SpyBug.new(point.new(1, 2), 1):getTeamIndex()", "1"},
        {"SpyBug.new(point.new(1, 2), -2):getPos().y", "2"},
    });
    // Weapons 6 and 15 fail the argument check, unlike 11 above. A spy bug takes either no
    // arguments or both a position and a team, so a position alone is refused, and so is team 3
    // because the level has only two teams.
    expectRefusals({
        {"Projectile.new(15)", "Could not validate params for function Projectile::constructor()"},
        {"Projectile.new(6)", "Could not validate params for function Projectile::constructor()"},
        {"Burst.new(1)", "Could not validate params for function Burst::constructor()"},
        {"Seeker.new(point.new(0, 0))", "Could not validate params for function Seeker::constructor()"},
        {"Mine.new(1)", "Could not validate params for function Mine::constructor()"},
        {"SpyBug.new(point.new(1, 2))", "Could not validate params for function SpyBug::constructor()"},
        {"SpyBug.new(point.new(1, 2), 3)", "Could not validate params for function SpyBug::constructor()"},
        // Ships come only from players and robots.
        {"Ship.new()", "Currently cannot instantiate a Ship object from Lua."},
        {"Ship()", "Currently cannot instantiate a Ship object from Lua."},
    });
}

TEST_F(LuaFacesWeaponsTest, TurretsAimAndShareTheEngineeredMethods)
{
    auto *turret = static_cast<Turret *>(firstOfType(TypeNumber::Turret));
    ASSERT_NE(turret, nullptr);
    // Clears every dirty bit left from loading, so the mask check below can only see what
    // setAimAngle itself sets.
    turret->clearDirty(~0u);
    {
        LuaTestState lua;
        // push leaves the object on top of the Lua stack, and lua_setglobal pops it and names it
        // obj for the scripts that follow.
        turret->push(lua.get());
        lua_setglobal(lua.get(), "obj");
        ASSERT_EQ(lua.run("obj:setAimAngle(1)"), "");
        EXPECT_FLOAT_EQ(turret->getAimAngle(), 1);
        EXPECT_EQ(turret->getDirtyMask() & Turret::AimMask, 0u) << "the new angle waits for the next aim update";
        // 1/0 is infinity in Lua, so the angle is refused although it is a number. A negative heal
        // rate has the right type and gets past the parameter check to a message of its own.
        expectRefusals(
            lua, {{"obj:setAimAngle(1/0)", "Could not validate params for function Turret::setAimAngle()"},
                  {"obj:setHealRate(-1)", "Specified healRate is negative, and that just makes me crazy!"},
                  {"obj:setHealth()", "Could not validate params for function EngineeredItem::setHealth()"},
                  {"obj:setEngineered(1)",
                   "Could not validate params for function EngineeredItem::setEngineered()"}});
    }
    EXPECT_EQ(turret->getHealRate(), 3) << "a refused rate changes nothing";

    // The order of the reads matters. Health 0.5 is above the threshold of 0.25 and keeps the
    // turret active, 0.1 is below and disables it, and 1 brings it back. Health 0 is set while the
    // turret is not engineered, otherwise it would be destroyed. The position is -575 + 1 + 15 =
    // -559, and the final aim angle of 1 was set in the block above.
    runFaces({
        {TypeNumber::Turret,
         "Turret",
         "EngineeredItem",
         {{"obj:getObjType()", "20"},
          {"obj:getTeamIndex()", "2"},
          {"obj:getMountAngle() == 0", "true"},
          {"obj:getPos().x", "-559"}, // the aim origin, 15 out from one unit off the wall
          {"obj:getRad()", "15"},
          {"obj:isActive()", "true"},
          {"obj:getDisabledThreshold()", "0.25"},
          {"obj:getHealRate()", "3"},
          {"obj:setHealRate(100000)", "65535"}, // what the wire carries
          {"(pcall(obj.setHealRate, obj, 0/0))", "false"},
          {"obj:getHealRate()", "65535"},
          {"obj:setHealRate(10)", "10"},
          {"obj:getHealRate()", "10"},
          {"select('#', obj:setHealth(0.5))", "0"},
          {"obj:getHealth()", "0.5"},
          {"(pcall(obj.setHealth, obj, 0/0))", "false"},
          {"obj:getHealth()", "0.5"},
          {"select('#', obj:setHealth(0.1))", "0"},
          {"obj:isActive()", "false"},
          {"select('#', obj:setHealth(0))", "0"},
          {"obj:getHealth()", "0"}, // a level's turret stays, disabled
          {"select('#', obj:setHealth(1))", "0"},
          {"obj:isActive()", "true"},
          {"obj:getEngineered()", "false"},
          {"obj:setEngineered(true)", "true"},
          {"obj:setEngineered(false)", "false"},
          {"obj:getAimAngle()", "1"}},
         "obj:setAimAngle('up')",
         "Could not validate params for function Turret::setAimAngle()"},
    });
}

TEST_F(LuaFacesWeaponsTest, AnEngineeredTurretSetToNoHealthIsDestroyed)
{
    auto *turret = static_cast<Turret *>(firstOfType(TypeNumber::Turret));
    ASSERT_NE(turret, nullptr);
    LuaTestState lua;
    turret->push(lua.get());
    lua_setglobal(lua.get(), "obj");
    // The engineered flag has to be set first: without it, zero health only disables the turret,
    // as the test before this one shows.
    ASSERT_EQ(lua.run("obj:setEngineered(true) obj:setHealth(0)"), "");
    EXPECT_TRUE(turret->isDestroyed());
    // Destruction only schedules the removal, so the delete list is advanced one millisecond past
    // the delay before the turret is counted.
    mServer->processDeleteList(EngineeredItem::DestroyedDeleteDelayMs + 1);
    EXPECT_EQ(countOfType(TypeNumber::Turret), 0);
    // The Lua variable outlives the C++ object. A method called on it then returns nil instead of
    // raising an error.
    EXPECT_EQ(lua.eval("obj:getHealth()"), "nil");
}

TEST_F(LuaFacesWeaponsTest, AFieldHasNoPositionOrGeometryForScripts)
{
    // The level has no line for a field; this one was put up by its projector and carries the
    // projector's team.
    auto *field = static_cast<VtObject *>(firstOfType(TypeNumber::ForceField));
    ASSERT_NE(field, nullptr);
    LuaTestState lua;
    field->push(lua.get());
    lua_setglobal(lua.get(), "field");
    // It keeps its ends apart from the geometry every other object has.
    EXPECT_EQ(lua.eval("field:getPos()"), "nil");
    EXPECT_EQ(lua.eval("field:getGeom()"), "nil");
    // Both setters must be accepted without an error even though there is no geometry to change.
    EXPECT_EQ(lua.run("field:setPos(point.new(1, 2)) field:setGeom(point.new(1, 2), point.new(3, 4))"), "");
    // nil is also what a deleted object answers, so this read shows that the field is still there
    // and that the nils above come from its missing geometry.
    EXPECT_EQ(lua.eval("field:getTeamIndex()"), "1");
}

TEST_F(LuaFacesWeaponsTest, ProjectorsMoveTheirFieldToANewTeamAndTakeItAlong)
{
    auto *projector = static_cast<ForceFieldProjector *>(firstOfType(TypeNumber::ForceFieldProjector));
    ASSERT_NE(projector, nullptr);
    ASSERT_NE(projector->getField(), nullptr);
    {
        LuaTestState lua;
        projector->push(lua.get());
        lua_setglobal(lua.get(), "obj");
        // Lua's team 2 is index 1 in C++, the value both the projector and its new field are
        // compared with below.
        ASSERT_EQ(lua.run("obj:setTeam(2)"), "");
        // A field taken out of the game is gone only once the delete list has run, so the count of
        // exactly one is taken after this step.
        mServer->processDeleteList(1);
        EXPECT_EQ(projector->getOriginalTeam(), 1);
        // An ASSERT, because the next line dereferences the field it finds.
        ASSERT_EQ(countOfType(TypeNumber::ForceField), 1);
        EXPECT_EQ(static_cast<VtObject *>(firstOfType(TypeNumber::ForceField))->getTeam(), 1)
            << "the field was made again for the new team";
        // Only the projector is removed by the script; the field has to follow without a call of
        // its own.
        ASSERT_EQ(lua.run("obj:removeFromGame()"), "");
        mServer->processDeleteList(1);
        EXPECT_EQ(countOfType(TypeNumber::ForceField), 0) << "the field left with its projector";
        EXPECT_EQ(lua.eval("obj:getPos()"), "nil");
    }
}

TEST_F(LuaFacesWeaponsTest, ProjectorsAreEngineeredItemsWithoutMethodsOfTheirOwn)
{
    // The projector sits on the lower wall, whose face at y = -575 points up, hence the angle of
    // pi/2, 1.5708, and the position -575 + 1 + 7 = -567. getAimAngle is looked up with a dot and
    // not called, so a missing method reads as nil instead of raising an error.
    runFaces({
        {TypeNumber::ForceFieldProjector,
         "ForceFieldProjector",
         "EngineeredItem",
         {{"obj:getObjType()", "22"},
          {"obj:getTeamIndex()", "1"},
          {"string.format('%.4f', obj:getMountAngle())", "1.5708"},
          {"obj:getPos().y", "-567"}, // one unit off the wall, then the item radius out
          {"obj:getLoc().y", "-567"},
          {"obj:getRad()", "7"},
          {"obj.getAimAngle", "nil"}},
         "obj:setHealRate('often')",
         "Could not validate params for function EngineeredItem::setHealRate()"},
    });
}

TEST_F(LuaFacesWeaponsTest, EngineeredItemsMadeByScriptsMountOnTheWallsOfTheGame)
{
    // The mount angle follows the wall's normal into the square: the lower wall gives pi/2, the
    // upper one -pi/2. On the right wall the projector lands at 575 - 1 - 7 = 567. With no wall in
    // reach the turret takes the normal (1, 0) and its aim origin is simply 15 out from the
    // origin. The right wall's angle is pi with either sign, which is why a later case takes its
    // absolute value.
    expectEvaluations({
        {"EngineeredItem.new():getHealth()", "1"},
        {"EngineeredItem.new():getRad()", "1"},
        {"EngineeredItem.new():getTeamIndex()", "-1"},
        {"getmetatable(EngineeredItem.metatable).__index == Item.metatable", "true"},
        {"Turret.new():getPos().x", "15"}, // no wall near the origin: normal (1, 0)
        {"Turret.new():getTeamIndex()", "-1"},
        {"Turret.new(point.new(-570, 0), 2):getTeamIndex()", "2"},
        {"Turret.new(point.new(-570, 0), 2):getPos().x", "-559"},
        {"string.format('%.4f', Turret.new(point.new(0, -570)):getMountAngle())", "1.5708"},
        {"string.format('%.4f', ForceFieldProjector.new(point.new(0, 570), 1):getMountAngle())", "-1.5708"},
        {"ForceFieldProjector.new(point.new(570, 0)):getPos().x", "567"},
        {"ForceFieldProjector.new(point.new(570, 0), -2):getTeamIndex()", "-2"},
    });
    // A position or geometry given later mounts the item too; a projector
    // outside a game takes a new team without a field to make.
    expectEvaluations({
        {"(function() local t = Turret.new() t:setPos(point.new(0, 570)) "
         "return string.format('%.4f', t:getMountAngle()) end)()",
         "-1.5708"},
        {"(function() local t = Turret.new() t:setGeom(point.new(570, 0)) "
         "return string.format('%.4f', math.abs(t:getMountAngle())) end)()",
         "3.1416"},
        {"(function() local f = ForceFieldProjector.new() f:setTeam(2) return f:getTeamIndex() end)()", "2"},
    });
    // The optional team is checked as well as the position: 3 is beyond the level's two teams, and
    // a team must be a number, not a name.
    expectRefusals({
        {"Turret.new(1)", "Could not validate params for function Turret::constructor()"},
        {"Turret.new(point.new(0, 0), 3)", "Could not validate params for function Turret::constructor()"},
        {"ForceFieldProjector.new(point.new(0, 0), 'red')",
         "Could not validate params for function ForceFieldProjector::constructor()"},
    });
}

TEST_F(LuaFacesWeaponsTest, ABareEngineeredItemJoinsTheGameAndLeavesIt)
{
    VtObject *item = addFromLua("EngineeredItem.new()");
    ASSERT_NE(item, nullptr);
    // runFace is given the object itself, since a bare item has no type number of its own to be
    // found by. The last call shows that a boolean is refused, not converted to a number.
    runFace(item, {TypeNumber::Unknown,
                   "EngineeredItem",
                   "Item",
                   {{"obj:isActive()", "true"},
                    {"obj:getMountAngle() == 0", "true"},
                    {"obj:setHealRate(2)", "2"},
                    {"obj:getEngineered()", "false"}},
                   "obj:setHealRate(true)",
                   "Could not validate params for function EngineeredItem::setHealRate()"});
}
