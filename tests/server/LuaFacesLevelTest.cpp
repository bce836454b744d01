// The Lua faces of the level's objects, read from a real level in a server
// game: each class's name and parent, its methods' results for a known
// object, a refused call, and nil once the object has left the game.
#include "game/Team.h"
#include "game/items/CoreItem.h"
#include "game/items/FlagItem.h"
#include "game/items/NexusGameType.h"
#include "game/items/NexusZone.h"
#include "game/items/PickupItem.h"
#include "game/items/SoccerBallItem.h"
#include "game/items/Spawn.h"
#include "game/items/Teleporter.h"
#include "game/objects/ObjType.h"
#include "tests/server/LuaFacesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// The level file counts teams from 0 while Lua counts them from 1, so the flag spawn's 0 reads
// back as team 1 and the ship spawn's 1 as team 2. Both Teleporter lines start at (400, 400) and
// are read as one teleporter with two destinations, which the teleporter test depends on. The
// RepairItem line gives no regeneration time and reads as 20; the EnergyItem line gives 5.
const char *const FacesLevel = "LevelFormat 2\n"
                               "GameType 10 8\n"
                               "LevelName \"Faces\"\n"
                               "RepairItem 100 0\n"
                               "EnergyItem 200 0 5\n"
                               "Spawn 1 10 10\n"
                               "FlagSpawn 0 30 30 45\n"
                               "AsteroidSpawn 50 50 60\n"
                               "FlagItem 0 300 300\n"
                               "Teleporter 400 400 500 500\n"
                               "Teleporter 400 400 600 600\n";

// Two teams with a core each, for the score a core carries.
const char *const CoreLevel = "LevelFormat 2\n"
                              "CoreGameType 10\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 -600 0\n"
                              "Spawn 1 600 0\n"
                              "CoreItem 0 40 -300 0\n"
                              "CoreItem 1 40 300 0\n";

// A ball, whose level line also places its start spawn.
const char *const SoccerLevel = "LevelFormat 2\n"
                                "SoccerGameType 10 8\n"
                                "Team Blue 0 0 1\n"
                                "Team Red 1 0 0\n"
                                "Spawn 0 -600 0\n"
                                "SoccerBallItem 100 -50\n";

// One of each zone and level item, in a Nexus game that starts closed for
// a minute and then opens for 60 s.
const char *const ZonesLevel = "LevelFormat 2\n"
                               "NexusGameType 10 1 60 8\n"
                               "Team Blue 0 0 1\n"
                               "Team Red 1 0 0\n"
                               "Spawn 0 -600 0\n"
                               "Spawn 1 600 0\n"
                               "Zone 0 0 100 0 100 100 0 100\n"
                               "GoalZone 1 200 0 300 0 300 100\n"
                               "LoadoutZone 0 400 0 500 0 500 100\n"
                               "NexusZone 600 0 700 0 700 100 600 100\n"
                               "SlipZone 0.5 800 0 900 0 900 100\n"
                               "LineItem 0 3 Global 0 200 100 200 100 300\n"
                               "TextItem 1 0 400 200 400 30 Hello world\n"
                               "SpeedZone 0 600 100 600 3000 SnapEnabled\n";

// The other fixtures here derive from this one and replace only the level text. SetUp calls
// levelText() through the virtual after construction is complete, so the most derived text is the
// one written to faces.level and loaded. Each test gets its own server from SetUp, so objects that
// runFaces removes are back for the next test.
class LuaFacesLevelTest : public LuaFacesFixture
{
  protected:
    const char *levelText() const override { return FacesLevel; }
};

// Setting a core's team from Lua must also move a point between the teams, and Lua does not show
// that here, so this fixture adds a way to read the score from the C++ side.
class LuaFacesCoreLevelTest : public LuaFacesLevelTest
{
  protected:
    const char *levelText() const override { return CoreLevel; }
    // Takes the index counted from 0, as in the level file, not Lua's number: obj:setTeam(2) in a
    // script shows up under scoreOf(1).
    S32 scoreOf(S32 team) const { return static_cast<Team *>(mServer->getTeam(team))->getScore(); }
};

class LuaFacesSoccerLevelTest : public LuaFacesLevelTest
{
  protected:
    const char *levelText() const override { return SoccerLevel; }
    // Gives one position for each flag spawn now in the game's database, in the order the search
    // returns them. That order is not sorted, so a caller expecting several spawns should look for
    // a position and not compare whole lists.
    std::vector<Point> flagSpawnPositions() const
    {
        Vector<DatabaseObject *> found;
        mServer->getGameObjDatabase()->findObjects(TypeNumber::FlagSpawn, found);
        std::vector<Point> positions;
        for (DatabaseObject *spawn : found)
            positions.push_back(static_cast<VtObject *>(spawn)->getPos());
        return positions;
    }
};

class LuaFacesZonesLevelTest : public LuaFacesLevelTest
{
  protected:
    const char *levelText() const override { return ZonesLevel; }
    // Looks the game type up again on each call. A test should check the result for null once
    // before it reads times through it.
    NexusGameType *nexus() const { return nexusGameTypeOf(mServer.get()); }
};

} // namespace

// The order of the reads matters: the item is hidden, its time is set to 0 while hidden, and then
// it is shown again, so the last reads prove that both setters took effect. The refused setVis(1)
// shows that the argument must be a real boolean, although Lua itself counts 1 as true.
TEST_F(LuaFacesLevelTest, PickupsShowHideAndKeepTheirRegenerationTime)
{
    runFaces({
        {TypeNumber::RepairItem,
         "RepairItem",
         "PickupItem",
         {{"obj:getObjType()", "17"},
          {"obj:isVis()", "true"},
          {"obj:getRegenTime()", "20"},
          {"select('#', obj:setVis(false))", "0"},
          {"obj:isVis()", "false"},
          {"select('#', obj:setRegenTime(0))", "0"},
          {"obj:getRegenTime()", "0"},
          {"select('#', obj:setVis(true))", "0"},
          {"obj:isVis()", "true"}},
         "obj:setVis(1)",
         "Could not validate params for function PickupItem::setVis()"},
        {TypeNumber::EnergyItem,
         "EnergyItem",
         "PickupItem",
         {{"obj:getObjType()", "18"},
          {"obj:getRegenTime()", "5"},
          {"obj:getPos().x", "200"},
          {"obj:getRad()", "18"}},
         "obj:setRegenTime(-1)",
         "Could not validate params for function PickupItem::setRegenTime()"},
    });
}

// Reads the C++ timer because the Lua face shows only the configured time, not the running
// countdown. The EnergyItem line's 5 is in seconds and the timer counts milliseconds, hence 5000.
TEST_F(LuaFacesLevelTest, PickupsHiddenByScriptsComeBackAfterTheirTime)
{
    auto *item = static_cast<PickupItem *>(firstOfType(TypeNumber::EnergyItem));
    ASSERT_NE(item, nullptr);
    LuaTestState lua;
    item->push(lua.get());
    lua_setglobal(lua.get(), "obj");
    // run() gives back the error text, so an empty string means that the script succeeded. The
    // assertion stops the test here, since the timer says nothing useful if hiding failed.
    ASSERT_EQ(lua.run("obj:setVis(false)"), "");
    EXPECT_EQ(item->getRegenTimer().getCurrent(), 5000u) << "hiding starts the countdown at the regen time";
    // A huge time saturates instead of wrapping into a short countdown.
    ASSERT_EQ(lua.run("obj:setRegenTime(2000000000) obj:setVis(false)"), "");
    // 2,000,000,000 s is 2,000,000,000,000 ms, far more than 32 bits can hold. The item is still
    // hidden from the first call, so this also shows that setting the time and hiding again
    // replaces the 5000 ms countdown already running.
    EXPECT_GT(item->getRegenTimer().getCurrent(), 5000u);
}

// These items are never added to a game, so the reads show what the constructors alone set.
// Without arguments the position is 0 and the time is 20, the same time a RepairItem level line
// gets when it names none. Two bare numbers are refused because the position has to be a point.
TEST_F(LuaFacesLevelTest, PickupsMadeByScriptsTakeAPositionAndARegenerationTime)
{
    LuaTestState lua;
    const Read cases[] = {
        {"RepairItem.new():getPos().x", "0"},
        {"RepairItem.new(point.new(3, 4)):getPos().y", "4"},
        {"EnergyItem.new(point.new(3, 4), 7):getRegenTime()", "7"},
        {"EnergyItem.new():getRegenTime()", "20"},
        {"PickupItem.new():isVis()", "true"},
    };
    for (const Read &c : cases)
        EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    LogCapture errors(TNL::LogError);
    EXPECT_NE(lua.run("RepairItem.new(1, 2)")
                  .find("Could not validate params for function RepairItem::constructor()"),
              std::string::npos);
}

// A ship spawn's parent is VtObject and not ItemSpawn, so getSpawnTime must read as nil on it,
// while the flag and asteroid spawns inherit it. Team 0 is refused because a script's teams start
// at 1.
TEST_F(LuaFacesLevelTest, SpawnsKeepTheirTimesAndSpawnOnRequest)
{
    runFaces({
        {TypeNumber::ShipSpawn,
         "Spawn",
         "VtObject",
         {{"obj:getObjType()", "25"}, {"obj:getTeamIndex()", "2"}, {"obj.getSpawnTime", "nil"}},
         "obj:setTeam(0)",
         "Could not validate params for function VtObject::setTeam()"},
        {TypeNumber::FlagSpawn,
         "FlagSpawn",
         "ItemSpawn",
         {{"obj:getObjType()", "26"}, {"obj:getSpawnTime()", "45"}, {"obj:getTeamIndex()", "1"}},
         "obj:setSpawnTime(-1)",
         "Could not validate params for function ItemSpawn::setSpawnTime()"},
        {TypeNumber::AsteroidSpawn,
         "AsteroidSpawn",
         "ItemSpawn",
         {{"obj:getSpawnTime()", "60"},
          {"select('#', obj:setSpawnTime(45))", "0"},
          {"obj:getSpawnTime()", "45"},
          {"select('#', obj:spawnNow())", "0"}},
         "obj:setSpawnTime('x')",
         "Could not validate params for function ItemSpawn::setSpawnTime()"},
    });
    // runFaces has already deleted the asteroid spawn by now, so this also shows that a released
    // asteroid outlives its spawn. The level has no asteroid of its own, which is why the expected
    // count is exactly 1.
    Vector<DatabaseObject *> asteroids;
    mServer->getGameObjDatabase()->findObjects(TypeNumber::Asteroid, asteroids);
    EXPECT_EQ(asteroids.size(), 1u) << "spawnNow released one asteroid";
}

// The argument after the point differs by class: for AsteroidSpawn it is the time, so 12 reads
// back as 12 s, while FlagSpawn takes a team there and the time third, so 1 is the team and 9 the
// time. An asteroid spawn made without arguments has a time of 30.
TEST_F(LuaFacesLevelTest, SpawnsMadeByScriptsTakeTheirArguments)
{
    LuaTestState lua;
    const Read cases[] = {
        {"Spawn.new(point.new(1, 2), 2):getTeamIndex()", "2"},
        {"Spawn.new(point.new(1, 2)):getPos().y", "2"},
        {"AsteroidSpawn.new():getSpawnTime()", "30"},
        {"AsteroidSpawn.new(point.new(0, 0), 12):getSpawnTime()", "12"},
        {"FlagSpawn.new(point.new(0, 0), 1, 9):getSpawnTime()", "9"},
        {"FlagSpawn.new(point.new(0, 0), 1):getTeamIndex()", "1"},
    };
    for (const Read &c : cases)
        EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
    // The three refusals come from different checks: an abstract class that cannot be built, an
    // object that exists but has not joined a game and so has nowhere to release its item, and an
    // argument out of range.
    LogCapture errors(TNL::LogError);
    EXPECT_NE(lua.run("ItemSpawn.new()").find("Illegal attempt to instantiate abstract class!"),
              std::string::npos);
    EXPECT_NE(lua.run("AsteroidSpawn.new():spawnNow()")
                  .find("Cannot spawn item before spawn has been added to game!"),
              std::string::npos);
    EXPECT_NE(lua.run("Spawn.new(point.new(0, 0), 3)").find("Spawn::constructor()"), std::string::npos)
        << "a team past the game's count is refused";
}

// An untouched flag is home, on no ship and in no zone, and getCaptureZone() then gives nil
// instead of raising an error, so a script can test its result directly. The level line's team 0
// reads as 1.
TEST_F(LuaFacesLevelTest, FlagsTellWhetherTheyAreHome)
{
    auto *flag = static_cast<FlagItem *>(firstOfType(TypeNumber::Flag));
    ASSERT_NE(flag, nullptr);
    runFaces({
        {TypeNumber::Flag,
         "FlagItem",
         "MountableItem",
         {{"obj:getObjType()", "7"},
          {"obj:isInInitLoc()", "true"},
          {"obj:isOnShip()", "false"},
          {"obj:isInCaptureZone()", "false"},
          {"obj:getCaptureZone()", "nil"},
          {"obj:getTeamIndex()", "1"},
          {"obj:getPos().x", "300"}},
         "obj:setTeam('blue')",
         "Could not validate params for function VtObject::setTeam()"},
    });
}

// The team is accepted only after a point: a lone 2 is refused and not taken as a team. A flag
// made without arguments already counts as being at its start.
TEST_F(LuaFacesLevelTest, FlagsMadeByScriptsTakeAPointAndATeam)
{
    LuaTestState lua;
    EXPECT_EQ(lua.eval("FlagItem.new():isInInitLoc()"), "true");
    EXPECT_EQ(lua.eval("FlagItem.new(point.new(5, 6), 2):getTeamIndex()"), "2");
    LogCapture errors(TNL::LogError);
    EXPECT_NE(lua.run("FlagItem.new(2)").find("FlagItem::constructor()"), std::string::npos);
}

// Each team starts with one point for its one core. Giving team 0's core to the other team turns
// the scores 1 and 1 into 0 and 2. This needs the first core that the search returns to be team
// 0's, which is the first CoreItem line in the level.
TEST_F(LuaFacesCoreLevelTest, CoresReportHealthAndCarryTheirScoreToANewTeam)
{
    ASSERT_EQ(scoreOf(0), 1);
    ASSERT_EQ(scoreOf(1), 1);
    // pcall returns a status and then the message. The parentheses around it cut that down to the
    // status, and select(2, ...) picks the message. After each group of refused values the health
    // is read again and must still be 20, so NaN, 0 and -5 must be rejected before anything is
    // stored.
    runFaces({
        {TypeNumber::Core,
         "CoreItem",
         "Item",
         {{"obj:getFullHealth()", "40"},
          {"string.format('%.1f', obj:getCurrentHealth())", "40.0"},
          {"select('#', obj:setFullHealth(20))", "0"},
          {"obj:getFullHealth()", "20"},
          {"(pcall(obj.setFullHealth, obj, 0/0))", "false"},
          {"select(2, pcall(obj.setFullHealth, obj, 0))", "CoreItem health must be above 0"},
          {"obj:getFullHealth()", "20"},
          {"(pcall(obj.setFullHealth, obj, -5))", "false"},
          {"obj:getFullHealth()", "20"},
          {"select('#', obj:setTeam(2))", "0"},
          {"obj:getTeamIndex()", "2"}},
         "obj:setFullHealth()",
         "Could not validate params for function CoreItem::setFullHealth()"},
    });
    // runFace has removed the core by the time the scores are read, so these values also show that
    // deleting a core this way does not take its point back from the team that holds it.
    EXPECT_EQ(scoreOf(0), 0) << "the core's old team lost its point";
    EXPECT_EQ(scoreOf(1), 2) << "and the new team gained it";
}

// A core can be made with no arguments, which gives a health of 40, or with a point, a team and a
// health. A point alone is refused.
TEST_F(LuaFacesCoreLevelTest, CoresMadeByScriptsTakeTeamAndHealth)
{
    LuaTestState lua;
    EXPECT_EQ(lua.eval("CoreItem.new(point.new(0, 0), 1, 25):getFullHealth()"), "25");
    EXPECT_EQ(lua.eval("CoreItem.new():getFullHealth()"), "40");
    LogCapture errors(TNL::LogError);
    EXPECT_NE(lua.run("CoreItem.new(point.new(0, 0))").find("CoreItem::constructor()"), std::string::npos)
        << "a core needs its team";
}

// The refused calls come first, on the untouched teleporter with its two destinations, because
// runFaces changes the destinations and finally deletes the object. The pointer must not be used
// after runFaces.
TEST_F(LuaFacesLevelTest, TeleportersListAndChangeTheirDestinations)
{
    auto *teleporter = static_cast<Teleporter *>(firstOfType(TypeNumber::Teleporter));
    ASSERT_NE(teleporter, nullptr);
    {
        LuaTestState lua;
        teleporter->push(lua.get());
        lua_setglobal(lua.get(), "obj");
        LogCapture errors(TNL::LogError);
        // With two destinations the valid indices are 1 and 2, so 0 and 3 test both edges. The
        // other numbers fail earlier, when the parameters are checked, because they do not fit an
        // index: 2^32 + 1 cut to 32 bits would become 1 and silently name the first destination,
        // and NaN, infinity and -2^63 have no usable index at all.
        const struct
        {
            const char *call;
            const char *error;
        } refused[] = {
            {"obj:delDest(3)", "Teleporter:delDest() called with out-of-bounds arg: 1 (val=3)"},
            {"obj:delDest(0)", "Teleporter:delDest() called with out-of-bounds arg: 1 (val=0)"},
            {"obj:getDest(3)", "Index out of range (requested 3)"},
            {"obj:getDest(0)", "Index out of range (requested 0)"},
            {"obj:addDest(1)", "Could not validate params for function Teleporter::addDest()"},
            {"obj:getDest(0/0)", "Could not validate params for function Teleporter::getDest()"},
            {"obj:getDest(2^32 + 1)", "Could not validate params for function Teleporter::getDest()"},
            {"obj:delDest(1/0)", "Could not validate params for function Teleporter::delDest()"},
            {"obj:delDest(-2^63)", "Could not validate params for function Teleporter::delDest()"},
        };
        for (const auto &c : refused)
            EXPECT_NE(lua.run(c.call).find(c.error), std::string::npos) << c.call;
        EXPECT_EQ(teleporter->getDestinations().getDestCount(), 2) << "a refused call changes nothing";
    }
    // The geometry is the origin followed by the destinations, so 2 destinations give 3 points.
    // Adding (7, 8) makes it the third destination. Deleting the first, at (500, 500), moves the
    // rest down, so getDest(1).x becomes 600. Unlike the other setters here, setEngineered returns
    // a value, so it is read directly and not through a count of results.
    runFaces({
        {TypeNumber::Teleporter,
         "Teleporter",
         "VtObject",
         {{"obj:getDestCount()", "2"},
          {"obj:getDest(2).x", "600"},
          {"#obj:getGeom()", "3"},
          {"obj:getGeom()[1].x", "400"},
          {"select('#', obj:addDest(point.new(7, 8)))", "0"},
          {"obj:getDest(3).y", "8"},
          {"select('#', obj:delDest(1))", "0"},
          {"obj:getDest(1).x", "600"},
          {"obj:getEngineered()", "false"},
          {"obj:setEngineered(true)", "true"},
          {"select('#', obj:clearDests())", "0"},
          {"obj:getDestCount()", "0"}},
         "obj:setEngineered(1)",
         "Could not validate params for function Teleporter::setEngineered()"},
    });
}

// The first point is the origin and the rest are destinations, whether they come as separate
// arguments or in one table: (1, 1), (5, 5), (9, 9) gives 2 destinations. The setGeom cases are
// wrapped in a function called at once because eval takes a single expression; they join the
// origin's x, the count and a destination's x into one string.
TEST_F(LuaFacesLevelTest, TeleportersMadeByScriptsTakeOriginAndDestinations)
{
    LuaTestState lua;
    const Read cases[] = {
        {"Teleporter.new():getDestCount()", "0"},
        {"Teleporter.new(point.new(1, 1), point.new(5, 5), point.new(9, 9)):getDestCount()", "2"},
        {"Teleporter.new({point.new(1, 1), point.new(5, 5)}):getDest(1).x", "5"},
        // setGeom: one point moves the origin and keeps the destinations,
        // more are the origin and new destinations.
        {"(function() local t = Teleporter.new(point.new(1, 1), point.new(5, 5)); t:setGeom(point.new(2, 2));"
         " return t:getGeom()[1].x .. ' ' .. t:getDestCount() .. ' ' .. t:getDest(1).x end)()",
         "2 1 5"},
        {"(function() local t = Teleporter.new(point.new(1, 1), point.new(5, 5));"
         " t:setGeom({point.new(3, 3), point.new(7, 7), point.new(8, 8)});"
         " return t:getGeom()[1].x .. ' ' .. t:getDestCount() .. ' ' .. t:getDest(2).x end)()",
         "3 2 8"},
    };
    for (const Read &c : cases)
        EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;
}

// The expected texts are built from MaxDestinations, so the test follows the bound if it changes.
// The teleporter t is a Lua global on purpose: it has to survive from one run() or eval() to the
// next.
TEST_F(LuaFacesLevelTest, ATeleporterHoldsAtMostItsDestinationBound)
{
    LuaTestState lua;
    const std::string full = std::to_string(DestManager::MaxDestinations);
    const std::string refusal = " a teleporter has at most " + full + " destinations";
    ASSERT_EQ(lua.run("t = Teleporter.new() for i = 1, " + full + " do t:addDest(point.new(i, 0)) end"), "");
    EXPECT_EQ(lua.eval("t:getDestCount()"), full);
    EXPECT_NE(lua.run("t:addDest(point.new(0, 0))").find("Teleporter:addDest():" + refusal), std::string::npos);
    // The list p below is local to its chunk, so every script that needs it starts with the code
    // that builds it. It holds the bound plus 2 points: the origin and one destination too many.
    EXPECT_EQ(lua.eval("t:getDestCount()"), full) << "nothing added";
    // The origin and one destination past the bound, whole or as a list.
    const std::string points = "local p = {} for i = 1, " + full + " + 2 do p[i] = point.new(i, i) end ";
    EXPECT_NE(lua.run(points + "t:setGeom(p)").find("Teleporter:setGeom():" + refusal), std::string::npos);
    // The constructor's refusal names setGeom and not the constructor, so a script author sees
    // that text for either call.
    EXPECT_NE(lua.run(points + "Teleporter.new(p)").find("Teleporter:setGeom():" + refusal), std::string::npos);
    EXPECT_EQ(lua.eval("t:getDestCount()"), full);
    // Dropping the last point leaves the bound plus 1, the origin and exactly the allowed
    // destinations. This must pass, or the limit would be one too low.
    EXPECT_EQ(lua.run(points + "p[#p] = nil t:setGeom(p)"), "") << "the origin and the most destinations";
}

// The ball's methods come from its parent: position, radius and velocity work, while isInInitLoc,
// which a flag has, must be nil here. The velocity is read before and after the setter to show
// that it starts at 0 and then takes the new x of 3.
TEST_F(LuaFacesSoccerLevelTest, SoccerBallsAreMoveObjectsWithoutMethodsOfTheirOwn)
{
    runFaces({
        {TypeNumber::SoccerBallItem,
         "SoccerBallItem",
         "MoveObject",
         {{"obj:getObjType()", "19"},
          {"obj:getPos().x", "100"},
          {"obj:getRad()", "30"},
          {"obj:getVel().x", "0"},
          {"select('#', obj:setVel(point.new(3, 0)))", "0"},
          {"obj:getVel().x", "3"},
          {"obj.isInInitLoc", "nil"}},
         "obj:setVel(1)",
         "Could not validate params for function MoveObject::setVel()"},
    });
}

TEST_F(LuaFacesSoccerLevelTest, SoccerBallsMadeByScriptsBringTheirStartSpawnIntoTheGame)
{
    LuaTestState lua;
    EXPECT_EQ(lua.eval("SoccerBallItem.new():getPos().x"), "0");
    EXPECT_EQ(lua.eval("SoccerBallItem.new(point.new(3, 4)):getPos().y"), "4");
    {
        LogCapture errors(TNL::LogError);
        EXPECT_NE(lua.run("SoccerBallItem.new(1)").find("SoccerBallItem::constructor()"), std::string::npos);
    }
    // The whole list can be compared here because it holds one entry, the spawn that the level's
    // own ball line placed at (100, -50). It is the baseline for the counts below.
    ASSERT_EQ(flagSpawnPositions(), std::vector<Point>{Point(100, -50)}) << "the level ball's start";

    ASSERT_EQ(lua.run("p = point.new(70, 80)"), "");
    // The C++ constructor reads its arguments from the Lua stack as a call from a script would
    // leave them. The stack is emptied first so that the point is the first and only argument.
    lua_settop(lua.get(), 0);
    lua_getglobal(lua.get(), "p");
    // Built from C++ so that the test holds the pointer and can choose the moment when the ball
    // joins the game. That separates what construction does from what addToGame does.
    auto *ball = new SoccerBallItem(lua.get());
    lua_settop(lua.get(), 0);
    EXPECT_EQ(flagSpawnPositions().size(), 1u) << "no spawn before the ball joins a game";
    ball->addToGame(mServer.get(), mServer->getGameObjDatabase());
    const std::vector<Point> spawns = flagSpawnPositions();
    EXPECT_EQ(spawns.size(), 2u);
    EXPECT_NE(std::find(spawns.begin(), spawns.end(), Point(70, 80)), spawns.end())
        << "its start spawn joined too";
}

// The zones are triangles or squares whose corners are in the level text, and the tested points
// lie clearly inside or outside: (150, 50) is beyond the square that ends at x = 100. A zone
// without a team reads as -1, and setTeam(3) is refused because the level has two teams.
TEST_F(LuaFacesZonesLevelTest, ZonesTellWhatTheyHoldAndSteerTheNexus)
{
    // The Nexus calls in the table act on the game type, and the checks after it use this pointer
    // without testing it again, so a level that did not load as a Nexus game has to stop the test
    // here.
    ASSERT_NE(nexus(), nullptr);
    runFaces({
        {TypeNumber::Zone,
         "Zone",
         "VtObject",
         {{"obj:getObjType()", "34"},
          {"obj:containsPoint(point.new(50, 50))", "true"},
          {"obj:containsPoint(point.new(150, 50))", "false"},
          {"#obj:getGeom()", "4"},
          {"obj:getTeamIndex()", "-1"}},
         "obj:containsPoint(1)",
         "Could not validate params for function Zone::containsPoint()"},
        {TypeNumber::GoalZone,
         "GoalZone",
         "Zone",
         {{"obj:getObjType()", "15"},
          {"obj:hasFlag()", "false"},
          {"obj:getTeamIndex()", "2"},
          {"obj:containsPoint(point.new(290, 50))", "true"}},
         "obj:setTeam(3)",
         "Could not validate params for function VtObject::setTeam()"},
        {TypeNumber::LoadoutZone,
         "LoadoutZone",
         "Zone",
         {{"obj:getObjType()", "5"},
          {"obj:getTeamIndex()", "1"},
          {"obj:containsPoint(point.new(490, 50))", "true"},
          {"obj.hasFlag", "nil"}},
         "obj:containsPoint()",
         "Could not validate params for function Zone::containsPoint()"},
        {TypeNumber::Nexus,
         "NexusZone",
         "Zone",
         {{"obj:getObjType()", "11"},
          {"obj:containsPoint(point.new(650, 50))", "true"},
          {"obj:isOpen()", "false"},
          {"select('#', obj:setOpen(true))", "0"},
          {"obj:isOpen()", "true"},
          {"select('#', obj:setOpenTime(5000.7))", "0"},
          {"select('#', obj:setClosedTime(3e38))", "0"},
          {"(pcall(obj.setClosedTime, obj, 1/0))", "false"},
          {"select('#', obj:setOpen(false))", "0"},
          {"obj:isOpen()", "false"}},
         "obj:setOpenTime(-1)",
         "Could not validate params for function NexusZone::setOpenTime()"},
    });
    // The zone itself has been deleted by now. The times can still be read because its setters
    // store them in the game type: 5000.7 became 5000, and 3e38 was held at the maximum, while
    // infinity was refused outright.
    EXPECT_EQ(nexus()->getNexusOpenTime(), 5000) << "the integer part, in ms";
    EXPECT_EQ(nexus()->getNexusClosedTime(), NexusGameType::MaxNexusTimeMs)
        << "a huge time is held, not wrapped";
}

// setSpeed holds a value that is too large at 65535, the most that 16 bits carry, so 70000 reads
// back as 65535, but a negative one is refused. setDir keeps only the direction: (0, 700) comes
// back with a y of 1. setGlobal, like setVis on pickups, accepts only a boolean.
TEST_F(LuaFacesZonesLevelTest, LineTextAndSpeedItemsChangeWhatTheyShow)
{
    runFaces({
        {TypeNumber::Line,
         "LineItem",
         "VtObject",
         {{"obj:getObjType()", "2"},
          {"obj:getGlobal()", "true"},
          {"select('#', obj:setGlobal(false))", "0"},
          {"obj:getGlobal()", "false"},
          {"obj:getTeamIndex()", "1"},
          {"#obj:getGeom()", "3"}},
         "obj:setGlobal('yes')",
         "Could not validate params for function LineItem::setGlobal()"},
        {TypeNumber::TextItem,
         "TextItem",
         "VtObject",
         {{"obj:getObjType()", "4"},
          {"obj:getText()", "Hello world"},
          {"select('#', obj:setText('Hi'))", "0"},
          {"obj:getText()", "Hi"},
          {"obj:getTeamIndex()", "2"}},
         "obj:setText()",
         "Could not validate params for function TextItem::setText()"},
        {TypeNumber::SpeedZone,
         "SpeedZone",
         "VtObject",
         {{"obj:getObjType()", "23"},
          {"obj:getSpeed()", "3000"},
          {"obj:getSnapping()", "true"},
          {"obj:getDir().x", "1"},
          {"select('#', obj:setSpeed(10))", "0"},
          {"obj:getSpeed()", "10"},
          {"select('#', obj:setSpeed(70000))", "0"},
          {"obj:getSpeed()", "65535"},
          {"select('#', obj:setSnapping(false))", "0"},
          {"obj:getSnapping()", "false"},
          {"select('#', obj:setDir(point.new(0, 700)))", "0"},
          {"obj:getDir().y", "1"}},
         "obj:setSpeed(-1)",
         "Could not validate params for function SpeedZone::setSpeed()"},
    });
}

// runFace cannot be used here, because it looks up the metatable of a class by its global name and
// SlipZone has none. The object is pushed as a plain VtObject, and a script can still tell it
// apart by its type number.
TEST_F(LuaFacesZonesLevelTest, SlipZonesHaveNoLuaClassOfTheirOwn)
{
    VtObject *slip = firstOfType(TypeNumber::SlipZone);
    ASSERT_NE(slip, nullptr);
    LuaTestState lua;
    slip->push(lua.get());
    lua_setglobal(lua.get(), "obj");
    EXPECT_EQ(lua.eval("getmetatable(obj) == VtObject.metatable"), "true");
    EXPECT_EQ(lua.eval("SlipZone"), "nil");
    EXPECT_EQ(lua.eval("obj:getObjType()"), "31");
}

TEST_F(LuaFacesLevelTest, ZonesAndLevelItemsMadeByScriptsTakeTheirArguments)
{
    LuaTestState lua;
    // These are globals, so every expression below can use them. They form the triangle (0, 0),
    // (10, 0), (10, 10), which covers the points where y is at most x: (8, 2) is inside and (2, 8)
    // outside.
    ASSERT_EQ(lua.run("a, b, c = point.new(0, 0), point.new(10, 0), point.new(10, 10)"), "");
    // The SpeedZone constructor limits the speed more tightly than setSpeed does: 100 is raised to
    // 500 and 9000 lowered to 5000, while the setter accepts 10 as it stands. The direction from a
    // to c is 1 divided by the square root of 2 on each axis, and the long expected number is that
    // value in single precision as Lua prints it.
    const Read cases[] = {
        {"Zone.new():getObjType()", "34"},
        {"Zone.new(a, b, c):containsPoint(point.new(8, 2))", "true"},
        {"Zone.new({a, b, c}):containsPoint(point.new(2, 8))", "false"},
        {"GoalZone.new():getTeamIndex()", "-1"},
        {"GoalZone.new(a, b, c, 2):getTeamIndex()", "2"},
        {"LoadoutZone.new({a, b, c}, -2):getTeamIndex()", "-2"},
        {"#NexusZone.new(a, b, c):getGeom()", "3"},
        {"NexusZone.new():isOpen()", "false"},
        {"LineItem.new(a, c):getGlobal()", "true"},
        // Lua's first team, as every team a script gives.
        {"LineItem.new(a, c, 1):getTeamIndex()", "1"},
        {"#LineItem.new({a, b, c}):getGeom()", "3"},
        {"TextItem.new(a, b, 'Hi'):getText()", "Hi"},
        {"TextItem.new({a, c}, 'Hi'):getPos().x", "0"},
        {"SpeedZone.new():getSpeed()", "2000"},
        {"SpeedZone.new(a, c):getDir().x", "0.70710676908493"},
        {"SpeedZone.new(a, c, 100):getSpeed()", "500"},
        {"SpeedZone.new({a, c}, 9000):getSpeed()", "5000"},
    };
    for (const Read &c : cases)
        EXPECT_EQ(lua.eval(c.expression), c.expected) << c.expression;

    // A polygon past what a level line and an update carry keeps its first
    // 64 points.
    EXPECT_EQ(lua.eval("#Zone.new((function() local t = {} for i = 1, 70 do "
                       "t[i] = point.new(100 * math.cos(i / 11.2), 100 * math.sin(i / 11.2)) end "
                       "return t end)()):getGeom()"),
              "64");

    LogCapture errors(TNL::LogError);
    // A goal zone needs its team once points are given, although it can be made with no arguments
    // at all, and a Nexus zone takes no team. The last case calls a Zone method with a TextItem as
    // its object: the type of self must be checked too, since a script can take a method from one
    // class and hand it another's object.
    const struct
    {
        const char *call;
        const char *error;
    } refused[] = {
        {"Zone.new(a, b)", "Could not validate params for function Zone::constructor()"},
        {"GoalZone.new(a, b, c)", "Could not validate params for function GoalZone::constructor()"},
        {"LoadoutZone.new(a, b, c, 3)", "Could not validate params for function LoadoutZone::constructor()"},
        {"NexusZone.new(a, b, c, 1)", "Could not validate params for function NexusZone::constructor()"},
        {"LineItem.new(1, 2)", "Could not validate params for function LineItem::constructor()"},
        {"TextItem.new(a, b)", "Could not validate params for function TextItem::constructor()"},
        {"SpeedZone.new(a, b, 'fast')", "Could not validate params for function SpeedZone::constructor()"},
        {"Zone.metatable.containsPoint(TextItem.new(), a)", "Zone expected, got"},
    };
    for (const auto &c : refused)
        EXPECT_NE(lua.run(c.call).find(c.error), std::string::npos) << c.call;
}

// This level runs a plain game type, so there is no Nexus for the zone to steer. The calls must
// finish without an error and leave isOpen() false, because a script may add such a zone to a game
// of any type.
TEST_F(LuaFacesLevelTest, NexusZonesOutsideANexusGameDoNothing)
{
    auto *zone = new NexusZone();
    zone->addToGame(mServer.get(), mServer->getGameObjDatabase());
    LuaTestState lua;
    zone->push(lua.get());
    lua_setglobal(lua.get(), "obj");
    EXPECT_EQ(lua.run("obj:setOpen(true) obj:setOpenTime(10)"), "");
    EXPECT_EQ(lua.eval("obj:isOpen()"), "false");
}

TEST_F(LuaFacesLevelTest, TheNewestServerGameTakesScriptsObjectsUntilItGoes)
{
    EXPECT_EQ(Game::getAddTarget(), mServer.get());
    {
        // The second game shares the first one's settings but gets its own level source. Its port
        // of 0 lets the system pick a free one, so both servers can exist at the same time.
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"faces.level"}, path(""));
        ServerGame second(TNL::Address("IP:127.0.0.1:0"), mServer->getSettingsPtr(), source, false, true);
        EXPECT_EQ(Game::getAddTarget(), &second);
        // The first game is no longer the target, so clearing through it must leave the newer game
        // in place. Otherwise an old game that goes away would cut off the scripts of the one that
        // replaced it.
        mServer->clearAddTarget();
        EXPECT_EQ(Game::getAddTarget(), &second) << "only the target itself clears it";
    }
    // The second game was destroyed at the end of the block. The target becomes null and does not
    // fall back to the first game, although that one still exists.
    EXPECT_EQ(Game::getAddTarget(), nullptr) << "a game that goes leaves no target behind";
}
