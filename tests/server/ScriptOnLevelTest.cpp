// A script on a real level in a server game: it finds the level's walls and
// asteroids, moves and removes items, adds a wall of its own and cannot
// change it afterwards; points that are not finite and walls past the
// script's bound are refused; what a handler of the players' step
// subscribes to listens from the next frame on.

#include "game/ClientInfo.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/objects/TestItem.h"
#include "server/LevelSource.h"
#include "scripting/EventManager.h"
#include "server/ServerGame.h"
#include "tests/scripting/ScriptTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Vyn;

namespace
{

// Runs Lua scripts against a server game built directly from a level file, with no clients and no
// network traffic. The scripts act through Lua and leave answers in globals, and the tests then
// compare those globals and the objects in the game's database. In the first two tests no frame is
// run, so positions, velocities and counts are exactly what the script left. The third test steps
// the game itself to see in which frame a new subscription takes effect.
const char *const LevelScript = R"(
function main()
    barriers = #vt:findAllObjects({}, ObjType.Barrier)
    polyWalls = #vt:findAllObjects({}, ObjType.PolyWall)
    asteroids = #vt:findAllObjects({}, ObjType.Asteroid)
    near = #vt:findAllObjectsInArea({}, point.new(400, -400), point.new(700, -700), ObjType.Asteroid)
    blocked = not vt:pointCanSeePoint(point.new(-300, 0), point.new(300, 0))
    open = vt:pointCanSeePoint(point.new(-300, 500), point.new(300, 500))

    local rock = vt:findObjectById(5)
    rockSize = rock:getSizeIndex()
    rock:setPos(point.new(100, -700))
    rock:setTeam(2)

    local ball = vt:findObjectById(9)
    ball:setPos(point.new(-450, 450))
    ball:setVel(point.new(30, 0))
    local gone = vt:findObjectById(10)
    gone:removeFromGame()
    goneAnswer = tostring(gone:getPos())

    wall = WallItem.new(point.new(0, 500), point.new(300, 500), 20)
    vt:addItem(wall)
    vt:addItem(wall)
    changed, refusal = pcall(function() wall:setWidth(40) end)
    players = vt:getPlayerCount()
end
)";

// In each test the game is declared before its runners, so C++ destroys the runners first and none
// of them outlives the game it was given.
class ScriptOnLevelTest : public ScriptTestFolder
{
  protected:
    static S32 countOfType(GridDatabase *database, U8 typeNumber)
    {
        Vector<DatabaseObject *> found;
        database->findObjects(typeNumber, found);
        return found.size();
    }

    // Goes through the whole database and returns the first object with that id, or null, which
    // the tests also use to show that an object is gone. The casts rely on the database holding
    // nothing but VtObjects.
    VtObject *objectWithId(Game &game, S32 id)
    {
        for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
            if (static_cast<VtObject *>(object)->getUserAssignedId() == id) return static_cast<VtObject *>(object);
        return nullptr;
    }

    std::unique_ptr<ServerGame> hostScriptArena()
    {
        // copy_file throws when the target exists, so a test can call this helper only once.
        std::filesystem::copy_file(std::string(VANTREL_GAME_TEST_DATA) + "/script_arena.level",
                                   path("levels/script_arena.level"));
        auto settings = std::make_shared<GameSettings>();
        settings->readCmdLineParams({"-leveldir", path("levels")});
        useFolders(VANTREL_TEST_SCRIPTS_DIR);
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"script_arena.level"},
                                                          path("levels"));
        // Port 0 lets the system pick a free port, so servers of tests running side by side do not
        // collide.
        auto server =
            std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        // An ASSERT would not compile in a function that returns a value. A failed load is
        // therefore recorded, and the game is still returned.
        EXPECT_TRUE(server->loadCurrentLevel());
        return server;
    }
};

TEST_F(ScriptOnLevelTest, AScriptWorksOnTheLevelsObjects)
{
    const std::unique_ptr<ServerGame> game = hostScriptArena();
    ServerGame &server = *game;
    GridDatabase *database = server.getGameObjDatabase();
    // Counted before the script runs, because the script adds a wall that builds a barrier of its
    // own.
    const S32 barriersBefore = countOfType(database, TypeNumber::Barrier);

    TestRunner runner;
    runner.setGame(&server, database);
    runner.setScriptContext(LevelgenContext);
    LogCapture errors(TNL::LogError);
    ASSERT_TRUE(runText(runner, LevelScript)) << (errors.lines.empty() ? "" : errors.lines[0]);

    EXPECT_EQ(globalOf(runner, "barriers"), std::to_string(barriersBefore));
    EXPECT_EQ(globalOf(runner, "polyWalls"), "1");
    EXPECT_EQ(globalOf(runner, "asteroids"), "2");
    // Both asteroids are found because the script searches the area before it moves one of them
    // away.
    EXPECT_EQ(globalOf(runner, "near"), "2");
    EXPECT_EQ(globalOf(runner, "blocked"), "true");
    EXPECT_EQ(globalOf(runner, "open"), "true");
    EXPECT_EQ(globalOf(runner, "rockSize"), "1");
    // The Lua variable outlives the object it stood for: asking it for a position gives nil, not
    // an error.
    EXPECT_EQ(globalOf(runner, "goneAnswer"), "nil");
    EXPECT_EQ(globalOf(runner, "changed"), "false");
    // The whole message is compared, so the error must come without a script name or line in
    // front.
    EXPECT_EQ(globalOf(runner, "refusal"), "Can't modify a wall that's already been added to a game!");
    EXPECT_EQ(globalOf(runner, "players"), "0");

    auto *rock = static_cast<Asteroid *>(objectWithId(server, 5));
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getActualPos(), Point(100, -700));
    EXPECT_EQ(rock->getTeam(), 1) << "Lua's team 2 is the second team";
    auto *ball = static_cast<TestItem *>(objectWithId(server, 9));
    ASSERT_NE(ball, nullptr);
    // The ball has a velocity by now but has not moved, as no frame has run since.
    EXPECT_EQ(ball->getActualPos(), Point(-450, 450));
    EXPECT_EQ(ball->getActualVel(), Point(30, 0));
    // The removal takes effect at once and does not wait for a frame.
    EXPECT_EQ(objectWithId(server, 10), nullptr);

    // The script passes the same wall to addItem twice. The two counted here are one from the
    // level and that one.
    EXPECT_EQ(countOfType(database, TypeNumber::WallItem), 2);
    EXPECT_EQ(countOfType(database, TypeNumber::Barrier), barriersBefore + 1)
        << "the added wall built one segment barrier, once";
}

// Three scripts in turn: one tries points that are not finite, one runs into the bound on the
// number of walls, and one into the bound on their points. Each has its own runner, as the bounds
// count per script.
TEST_F(ScriptOnLevelTest, SettersRefusePointsThatAreNotFiniteAndWallsArePastTheScriptsBound)
{
    const std::unique_ptr<ServerGame> server = hostScriptArena();
    TestRunner runner;
    runner.setGame(server.get(), server->getGameObjDatabase());
    runner.setScriptContext(LevelgenContext);
    // rock and ball are globals so that the chunks compiled below can use them. The function try
    // returns the second result of pcall, which is the error message when the call fails.
    ASSERT_TRUE(runText(runner,
                        "function main() rock = vt:findObjectById(5) ball = vt:findObjectById(9) end\n"
                        "function try(f) return select(2, pcall(f)) end"));
    const char *refused[] = {
        "rock:setPos(point.new(0/0, 0))",
        "ball:setPos(point.new(-1/0, 5))",
        "ball:setVel(point.new(0, -1/0))",
        "ball:setGeom(point.new(0/0, 0/0))",
        "vt:addItem(ResourceItem.new(point.new(0/0, 1)))",
        "WallItem.new(point.new(0, 0), point.new(1/0, 0), 20)",
    };
    for (const char *call : refused)
    {
        // The script's environment is kept in the registry under its id. The chunk is compiled
        // next, and a copy of the environment is pushed and set on it; without that it would not
        // find rock, ball or try. After the call the stack holds the environment and the message.
        lua_getfield(L(), LUA_REGISTRYINDEX, runner.getScriptId().c_str());
        ASSERT_EQ(luaL_loadstring(L(), (std::string("return try(function() ") + call + " end)").c_str()), 0);
        lua_pushvalue(L(), -2);
        lua_setfenv(L(), -2);
        ASSERT_EQ(lua_pcall(L(), 0, 1, 0), 0) << call;
        // A call that was not refused leaves nil, for which lua_tostring gives a null pointer, and
        // the comparison fails. The text belongs to Lua, so it is read before the stack is
        // cleared.
        EXPECT_STREQ(lua_tostring(L(), -1), LuaNotFiniteMessage) << call;
        lua_settop(L(), 0);
    }
    // Still the level's own position, so the refused calls did not move the asteroid.
    EXPECT_EQ(objectWithId(*server, 5)->getPos(), Point(500, -500));
    EXPECT_TRUE(std::isfinite(static_cast<TestItem *>(objectWithId(*server, 9))->getActualVel().x));

    setScriptObjectBounds(DefaultMaxScriptObjects, 3);
    setScriptTimeLimit(0);
    TestRunner builder;
    builder.setGame(server.get(), server->getGameObjDatabase());
    builder.setScriptContext(LevelgenContext);
    const S32 wallsBefore = countOfType(server->getGameObjDatabase(), TypeNumber::WallItem);
    LogCapture errors(TNL::LogError);
    // Ten walls are asked for and three allowed, so the fourth raises an error that ends main and
    // makes runText fail.
    EXPECT_FALSE(runText(builder,
                         "function main() for i = 1, 10 do\n"
                         "  vt:addItem(WallItem.new(point.new(0, i * 60), point.new(100, i * 60), 10))\n"
                         "end end"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find(ScriptWallsMessage), std::string::npos) << errors.lines[0];
    // The three walls added before the error stay in the game; a failing script is not rolled
    // back.
    EXPECT_EQ(countOfType(server->getGameObjDatabase(), TypeNumber::WallItem), wallsBefore + 3);

    // The points of all its walls together are bounded too: here 30, so
    // the third wall of ten points is the last.
    setScriptObjectBounds(DefaultMaxScriptObjects, DefaultMaxScriptWalls, 30);
    // The builder's three walls of two points each do not count here. If they did, only 24 of the
    // 30 points would be left, and the third ring would be refused.
    TestRunner outliner;
    outliner.setGame(server.get(), server->getGameObjDatabase());
    outliner.setScriptContext(LevelgenContext);
    const S32 polyWallsBefore = countOfType(server->getGameObjDatabase(), TypeNumber::PolyWall);
    // The same capture still holds the builder's error, which would otherwise be the first line
    // checked below.
    errors.lines.clear();
    EXPECT_FALSE(runText(outliner,
                         "function main() for i = 1, 10 do local ring = {}\n"
                         "  for k = 1, 10 do local a = k * math.pi / 5\n"
                         "    ring[k] = point.new(3000 * i + 100 * math.cos(a), 100 * math.sin(a)) end\n"
                         "  vt:addItem(PolyWall.new(ring)) end end"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find(std::string(ScriptWallPointsMessage) + "30 points"), std::string::npos)
        << errors.lines[0];
    // Three rings use up the 30 points exactly, so reaching the bound is allowed and only the
    // fourth ring, at 40, goes past it.
    EXPECT_EQ(countOfType(server->getGameObjDatabase(), TypeNumber::PolyWall), polyWallsBefore + 3);
}

// The script subscribes to Tick from inside its ShipSpawned handler, in the middle of a frame. The
// test stops at exactly that frame and then runs one more.
TEST_F(ScriptOnLevelTest, ASubscriptionMadeInThePlayersStepHearsTheNextFramesTick)
{
    writeText("levels/spawn.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    auto settings = std::make_shared<GameSettings>();
    auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"spawn.level"}, path("levels"));
    ServerGame server(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
    ASSERT_TRUE(server.loadCurrentLevel());

    TestRunner runner;
    runner.setGame(&server, server.getGameObjDatabase());
    runner.setScriptContext(LevelgenContext);
    ASSERT_TRUE(runText(runner, "function main() vt:subscribe(Event.ShipSpawned) end\n"
                                "function onShipSpawned(ship) vt:subscribe(Event.Tick) end\n"
                                "function onTick() ticks = (ticks or 0) + 1 end\n"));
    // Makes the ShipSpawned subscription active before the first frame, so that the spawn cannot
    // be missed.
    EventManager::get()->applyPendingSubscriptions();

    // A player whose respawn falls due in the game type's players' step.
    ClientInfo *pilot = new FullClientInfo(&server, nullptr, StringTableEntry("Pilot"), false);
    server.addToClientList(pilot);
    pilot->setTeamIndex(0);
    // At 33 ms a frame, 1000 ms have passed after 31 frames (1023 ms), well within the 100 frames
    // the loop below allows.
    pilot->getRespawnTimer().reset(1000);
    constexpr U32 FrameMs = 33; // the robots' tick, so each frame raises Tick
    const auto frame = [&] {
        // Done before each step, since a suspended game would not bring the respawn any closer.
        server.leaveSuspension();
        server.idle(FrameMs);
    };
    // The loop ends with the very frame that brings the ship. One frame more would already raise a
    // Tick that the script hears.
    for (S32 i = 0; i < 100 && !pilot->getShip<VtObject>(); i++)
        frame();
    ASSERT_NE(pilot->getShip<VtObject>(), nullptr);
    // The frame of the spawn raised a Tick too, but the subscription made in it was still pending.
    EXPECT_EQ(globalOf(runner, "ticks"), "nil");

    frame();
    EXPECT_EQ(globalOf(runner, "ticks"), "1") << "the frame after the spawn";
}

} // namespace
