// Scripts reading a live match: two test clients in a real server game on
// loopback, a level-generator script asking for the game information, the
// teams, the players and their ships, and changing a ship.

#include "game/gametypes/GameType.h"
#include "game/ship/Ship.h"
#include "scripting/EventManager.h"
#include "scripting/LuaState.h"
#include "tests/scripting/ScriptTestFolder.h"
#include "tests/server/ServerLoopback.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>

using namespace Vyn;

namespace
{

// Runs Lua scripts inside a real server game with clients joined over loopback, and compares what
// the scripts saw and changed with what the C++ side holds. The scripts leave their findings in
// Lua globals, which a test reads back through globalOf after the script or its handler has
// returned. Where a runner is used, the test hosts the game and connects its clients first, then
// gives the runner the game, its object database and the level-generator context, and runs the
// script last. A handler hears nothing until pending subscriptions are applied, either by hand or
// by the game's frames.
const char *const Reader = R"(
local function errorOf(f) local ok, message = pcall(f); return tostring(message) end

function main()
    local info = vt:getGameInfo()
    local players = info:getPlayers()
    names = #players .. " " .. players[1]:getName() .. " " .. players[2]:getName()
    noArg = errorOf(function() return info:getEventScore() end)
    tooBig = errorOf(function() return info:getEventScore(24) end)
    local team = info:getTeam(1)
    first = team:getIndex() .. " " .. team:getName() .. " " .. team:getScore() .. " " .. #team:getPlayers()
    -- Past the count there is no team, 0 is refused; the neutral team is none.
    past = tostring(info:getTeam(info:getTeamCount() + 1))
    zero = errorOf(function() return info:getTeam(0) end)
    neutral = tostring(info:getTeam(-1))
    counts = info:getTeamCount() .. " " .. tostring(info:isTeamGame()) .. " " .. tostring(info:isNexusOpen())

    ship = players[1]:getShip()
    fresh = table.concat(ship:getLoadout(), " ")
    ship:setEnergy(2)
    energy = ship:getEnergy()
    badCount = errorOf(function() ship:setLoadout({1, 2, 7}) end)
    threeModules = errorOf(function() ship:setLoadout(1, 2, 3, 7, 8) end)
    fourWeapons = errorOf(function() ship:setLoadout(1, 7, 8, 9, 10) end)
    outOfRange = errorOf(function() ship:setLoadoutNow(1, 2, 7, 8, 99) end)
    -- The Turret weapon: asked for quietly (the record never applies it), refused now.
    turretAsked = errorOf(function() ship:setLoadout(1, 0, 7, 12, 13) end)
    turretNow = errorOf(function() ship:setLoadoutNow({1, 0, 7, 12, 13}) end)
    afterTurret = table.concat(ship:getLoadout(), " ")
    owner = ship:getPlayerInfo():getName()
    vt:subscribe(Event.ShipKilled)

    -- Numbers no team, loadout, health or energy holds: each call refused.
    local floats, integers = {0/0, 1/0, -1/0, 1e39}, {0/0, 1/0, -1/0, 2^63, -2^63, 2^32 + 5, 2^31}
    local calls = {}
    for _, v in ipairs(floats) do
        calls[#calls + 1] = function() ship:setHealth(v) end
        calls[#calls + 1] = function() ship:setEnergy(v) end
    end
    for _, v in ipairs(integers) do
        calls[#calls + 1] = function() return info:getTeam(v) end
        calls[#calls + 1] = function() ship:setLoadout({v, 1, 7, 8, 9}) end
        calls[#calls + 1] = function() ship:setLoadoutNow({0, 1, 7, 8, v}) end
        calls[#calls + 1] = function() ship:setLoadout(0, v, 7, 8, 9) end
        calls[#calls + 1] = function() ship:setLoadoutNow(0, 1, 7, v, 9) end
        calls[#calls + 1] = function() ship:setTeam(v) end
        calls[#calls + 1] = function() ship:isModActive(v) end
    end
    local refused = 0
    for _, call in ipairs(calls) do
        local ok, message = pcall(call)
        if not ok and (message:find("Could not validate params", 1, true) or
                       message:find("The loadout given is invalid", 1, true)) then
            refused = refused + 1
        end
    end
    badNumbers = refused .. " of " .. #calls
    afterBadNumbers = ship:getHealth() .. " " .. table.concat(ship:getLoadout(), " ")
end

function onShipKilled(s) kills = (kills or 0) + 1 end
function kill() ship:setHealth(0) end
)";

// Lua is started after the server fixture and shut down after it, so the state outlasts both the
// runner and the server game that use it.
class ScriptGameLoopbackTest : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        // Blue comes first, so it is team 0 in C++ and team 1 in Lua. Two clients are spread one
        // to each team, on which the player count in "first" and the team chat check depend.
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
    }

    void SetUp() override
    {
        ServerLoopback::SetUp();
        setScriptsFolder(VANTREL_TEST_SCRIPTS_DIR);
        ASSERT_TRUE(startLua());
    }

    void TearDown() override
    {
        // The order matters from here on. The global pointer is cleared before the game it points
        // to goes, and the runner, which holds that game and a script in Lua, is released while
        // both still exist.
        gServerGame = nullptr;
        runner.reset();
        ServerLoopback::TearDown();
        shutdownLua();
        EventManager::shutdown();
    }

    // Sees Lua globals of the fixture's runner alone. Locals of main are out of reach, and so are
    // the globals of a generator the game starts itself.
    std::string globalOf(const char *name) { return scriptGlobal(*runner, name); }

    std::unique_ptr<TestRunner> runner;
};

// One run of main gathers all the answers, refusals included, because errorOf turns an error into
// text. A call that raises no error and returns nothing gives "nil", which is how the quiet Turret
// request is told from the refused one. The script keeps its ship in a global so that kill can use
// it after main has ended.
TEST_F(ScriptGameLoopbackTest, AScriptReadsTheMatchAndChangesAShip)
{
    ServerGame &game = host();
    // Teams list the players of the process's server game.
    gServerGame = &game;
    // A joins before B, so A is players[1] in the script and the owner of the ship it changes.
    TestClient &a = addClient("A");
    TestClient &b = addClient("B");
    ASSERT_TRUE(connect(a, "pw"));
    ASSERT_TRUE(connect(b, "pw"));
    settle();

    writeText("reader.levelgen", Reader);
    runner = std::make_unique<TestRunner>(path("reader.levelgen"));
    // All three are set before runScript because main runs inside that call and asks for the game
    // at once.
    runner->setGame(&game, game.getGameObjDatabase());
    runner->setScriptContext(LevelgenContext);
    ASSERT_TRUE(runner->runScript(false));

    EXPECT_EQ(globalOf("names"), "2 A B") << "client-list order";
    EXPECT_EQ(globalOf("noArg"), "GameInfo:getEventScore() called with 0 args, expected 1");
    EXPECT_EQ(globalOf("tooBig"), "GameInfo:getEventScore() called with out-of-bounds arg: 1 (val=24)");
    EXPECT_EQ(globalOf("first"), "1 Blue 0 1");
    EXPECT_EQ(globalOf("past"), "nil");
    // Only the start of the message is compared: rfind with position 0 finds a match at the very
    // beginning or not at all.
    EXPECT_EQ(globalOf("zero").rfind("Could not validate params for function GameInfo::getTeam()", 0), 0u);
    EXPECT_EQ(globalOf("neutral"), "nil");
    // Two teams, a team game, and nil rather than false for the Nexus, since this game type has
    // none.
    EXPECT_EQ(globalOf("counts"), "2 true nil");

    EXPECT_EQ(globalOf("fresh"), "1 0 7 12 10") << "the default loadout";
    EXPECT_EQ(globalOf("energy"), "1") << "clamped to 1";
    // Three numbers fail on the count alone. The next two calls pass five numbers, so they get
    // past the count and fail on the split into two modules and three weapons.
    EXPECT_EQ(globalOf("badCount"), "The loadout given must contain 5 elements");
    EXPECT_EQ(globalOf("threeModules"), "Too many modules!  You must provide exactly 2 modules.");
    EXPECT_EQ(globalOf("fourWeapons"), "Too many weapons!  You must provide exactly 3 weapons.");
    EXPECT_EQ(globalOf("outOfRange"), "The loadout given is invalid");
    EXPECT_EQ(globalOf("turretAsked"), "nil") << "no error";
    EXPECT_EQ(globalOf("turretNow"), "The loadout given is invalid");
    EXPECT_EQ(globalOf("afterTurret"), "1 0 7 12 10") << "the ship keeps its loadout";
    EXPECT_EQ(globalOf("owner"), "A");
    // Four floats go to two setters, which makes 8 calls, and seven integers go to seven calls
    // each, which makes 49, together 57. Values such as 2^32 + 5 are among them because cutting
    // them to 32 bits would leave 5, a number that looks valid.
    EXPECT_EQ(globalOf("badNumbers"), "57 of 57");
    // The first 1 is the health and the other five numbers are the loadout, so none of the 57
    // calls changed either before it was refused.
    EXPECT_EQ(globalOf("afterBadNumbers"), "1 1 0 7 12 10") << "the ship as it was";
    settle(); // its ghost updates go out

    // Subscriptions start at the next application; the kill raises ShipKilled.
    EventManager::get()->applyPendingSubscriptions();
    // The pointer is taken before the kill and read again before the game runs another frame.
    Ship *ship = game.findClientInfo(StringTableEntry("A"))->getShip<Ship>();
    ASSERT_NE(ship, nullptr);
    // False is the good answer here, unlike with runScript: the next two checks show that the
    // function did run and kill the ship.
    EXPECT_FALSE(runner->callScriptFunction("kill"));
    EXPECT_TRUE(ship->isDestroyed());
    // No frame runs between the kill and this line, so the handler was called from within
    // setHealth(0).
    EXPECT_EQ(globalOf("kills"), "1");
}

} // namespace

namespace
{

// The team message goes to Lua team 1, the private one to B by name, and 2.5 is in minutes. All of
// it happens in main, so it is done when startLevelGenerator returns.
const char *const Talker = R"(
function main()
    levelgen:setGameTime(2.5)
    levelgen:teamMsg("blue only", 1)
    levelgen:announce("heads up")
    levelgen:privateMsg("psst", "B")
    vt:subscribe(Event.MsgReceived)
end
function onMsgReceived(text) heardOwn = text end
)";

// Each message overwrites "heard", so the value left at the end is that of the last message the
// script was told of.
const char *const Listener = R"(
function main() vt:subscribe(Event.MsgReceived) end
function onMsgReceived(text, sender, global) heard = text .. " " .. tostring(sender) .. " " .. tostring(global) end
)";

// Two scripts take part: the fixture's runner listens, while the game itself starts the talking
// generator.
TEST_F(ScriptGameLoopbackTest, AGeneratorTalksToTeamsAndPlayersAndSetsTheTime)
{
    ServerGame &game = host();
    TestClient &a = addClient("A");
    TestClient &b = addClient("B");
    ASSERT_TRUE(connect(a, "pw"));
    ASSERT_TRUE(connect(b, "pw"));
    settle();
    // The team message is meant for A, so the test is pointless unless A really is on the first
    // team.
    ASSERT_EQ(game.findClientInfo(StringTableEntry("A"))->getTeamIndex(), 0);

    writeText("listener.levelgen", Listener);
    runner = std::make_unique<TestRunner>(path("listener.levelgen"));
    runner->setGame(&game, game.getGameObjDatabase());
    runner->setScriptContext(LevelgenContext);
    ASSERT_TRUE(runner->runScript(false));
    // This has to come before the talker starts, since the message is raised while its main runs
    // and a pending subscription would miss it.
    EventManager::get()->applyPendingSubscriptions();

    writeText("talk.levelgen", Talker);
    game.startLevelGenerator("talk.levelgen", {});
    ASSERT_EQ(game.getRunningGenerators().size(), 1u);
    // The announcement and the private message follow the team message in main, yet this still
    // holds the team text: neither of them reached the handler. The sender is nil because no
    // player spoke.
    EXPECT_EQ(globalOf("heard"), "blue only nil false") << "team chat reports false for global";
    // From now: the game's clock has run for as long as the joins took.
    EXPECT_EQ(game.getGameType<GameType>()->getRemainingGameTimeInMs(), 150000u);

    EXPECT_TRUE(pump(ConnectLimitMs, [&] {
        return a.hasLine("team chat LevelController: blue only") && b.hasLine("private chat LevelController to B: psst") &&
               b.hasLine("announcement heads up");
    }));
    // Absence can only be checked after a wait. B already has the two later messages, and this
    // gives a stray team message time to arrive too.
    settle();
    EXPECT_FALSE(b.hasLine("team chat LevelController: blue only")) << "the second team hears nothing";
}

// Covers two ways to fail: an error in main, before the generator counts as running, and an error
// in a later tick, when it is already in the list of running generators.
TEST_F(ScriptGameLoopbackTest, AGeneratorThatFailsToStartIsDeletedOnce)
{
    ServerGame &game = host();
    TestClient &a = addClient("A"); // a game without players does not tick
    ASSERT_TRUE(connect(a, "pw"));
    writeText("broken.levelgen", "function main() error('no good') end");
    writeText("ticker.levelgen", "function main() end\nfunction _tickTimer() error('bad tick') end");
    // Started before the first generator so that both are counted. Each failing generator adds one
    // line, so a second deletion would show as an extra one.
    LogCapture lifecycle(TNL::LogLuaObjectLifecycle);
    game.startLevelGenerator("broken.levelgen", {});
    EXPECT_TRUE(game.getRunningGenerators().empty());
    EXPECT_EQ(lifecycle.lines.size(), 1u);

    // A generator failing in its tick is gone after the frame; a level
    // change afterwards deletes nothing twice.
    game.startLevelGenerator("ticker.levelgen", {});
    ASSERT_EQ(game.getRunningGenerators().size(), 1u);
    settle(100);
    EXPECT_TRUE(game.getRunningGenerators().empty());
    // The level change clears up generators once more, and the count has to stay at two.
    game.switchLevel(0);
    EXPECT_EQ(lifecycle.lines.size(), 2u);
}

} // namespace

namespace
{

// The state is read inside the handlers, so it shows what a script sees at the moment of the
// event. "changes" starts as an empty text because joining onto nil would be an error.
const char *const NexusWatcher = R"(
local function state() local info = vt:getGameInfo(); return tostring(info:isNexusOpen()) .. " " .. info:getNexusTimeLeft() end
function main()
    atStart = state()
    changes = ""
    vt:subscribe(Event.NexusOpened)
    vt:subscribe(Event.NexusClosed)
end
function onNexusOpened() changes = changes .. "opened " .. state() .. ";" end
function onNexusClosed() changes = changes .. "closed " .. state() .. ";" end
)";

TEST_F(ScriptGameLoopbackTest, ScriptsHearTheNexusOpenAndCloseAndReadItsState)
{
    // Written before host() so that the game runs this level and not the one of levelText. The
    // Nexus stays closed for 1 minute and then open for 15 s.
    writeText("arena.level", "LevelFormat 2\nNexusGameType 10 1 15 100\nTeam Blue 0 0 1\n"
                             "NexusZone -100 -100 100 -100 100 100 -100 100\n");
    ServerGame &game = host();
    TestClient &a = addClient("A"); // a game without players does not tick
    ASSERT_TRUE(connect(a, "pw"));

    writeText("nexus.levelgen", NexusWatcher);
    runner = std::make_unique<TestRunner>(path("nexus.levelgen"));
    runner->setGame(&game, game.getGameObjDatabase());
    runner->setScriptContext(LevelgenContext);
    ASSERT_TRUE(runner->runScript(false));
    // Whole seconds, rounded down: a little of the first minute has gone.
    EXPECT_TRUE(std::regex_match(globalOf("atStart"), std::regex("false (59|60)"))) << globalOf("atStart");

    const GameType *type = game.getGameType<GameType>();
    // It opens at 60 s and closes at 75 s, so 76 s is past both events and far from the next
    // opening at 135 s. These frames also apply the script's subscriptions, which the test does
    // not do by hand.
    ASSERT_TRUE(pumpFast(10000, 100, [&] { return type->getElapsedGameTimeInMs() > 76000; }));
    // regex_match needs the whole text to fit, so a repeated or missing event fails as well. Both
    // handlers already see the new state and a fresh countdown.
    EXPECT_TRUE(std::regex_match(globalOf("changes"), std::regex("opened true 1[45];closed false (59|60);")))
        << globalOf("changes");
}

} // namespace

namespace
{

const char *const TeamWatcher = R"(
function main()
    seen = ""
    vt:subscribe(Event.PlayerTeamChanged)
end
function onPlayerTeamChanged(p) seen = seen .. p:getName() .. " was on " .. p:getTeamIndex() .. ";" end
)";

TEST_F(ScriptGameLoopbackTest, ATeamChangeIsHeardWhileThePlayerIsStillOnTheOldTeam)
{
    ServerGame &game = host();
    TestClient &a = addClient("A");
    ASSERT_TRUE(connect(a, "pw"));
    ClientInfo *record = game.findClientInfo(StringTableEntry("A"));
    // Set directly, so the starting team does not depend on where the join put the player.
    record->setTeamIndex(0);

    writeText("teams.levelgen", TeamWatcher);
    runner = std::make_unique<TestRunner>(path("teams.levelgen"));
    runner->setGame(&game, game.getGameObjDatabase());
    runner->setScriptContext(LevelgenContext);
    ASSERT_TRUE(runner->runScript(false));
    EventManager::get()->applyPendingSubscriptions();

    // The event is raised inside this call, before the record changes. Raised after it, the script
    // would have noted team 2.
    game.getGameType<GameType>()->moveClientToTeam(record, 1);
    EXPECT_EQ(record->getTeamIndex(), 1);
    EXPECT_EQ(globalOf("seen"), "A was on 1;") << "Lua counts teams from 1: the first team";
}

} // namespace
