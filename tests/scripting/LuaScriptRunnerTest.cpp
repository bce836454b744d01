// Script runners: environments of their own, the start and the calls with
// their error reports, and the runner methods scripts reach through "vt".

#include "ScriptTestFolder.h"
#include "game/objects/ObjType.h"
#include "game/objects/TestItem.h"
#include "scripting/EventManager.h"
#include "tests/game/objects/TestHost.h"
#include "tests/tnl/ManualClock.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

using LuaScriptRunnerTest = ScriptTestFolder;

TEST_F(LuaScriptRunnerTest, ARunnerWithoutAScriptRunsNothing)
{
    // With no script set there is nothing to load, which counts as success. The runner has its id
    // all the same; rfind from position 0 tests how the id begins.
    TestRunner runner;
    EXPECT_TRUE(runner.runScript(true));
    EXPECT_EQ(runner.getScriptId().rfind("script", 0), 0u);
}

TEST_F(LuaScriptRunnerTest, EachScriptHasItsOwnGlobals)
{
    // The first runner stays alive while the second runs, so both environments exist at once. The
    // three writes take different ways (a plain global, _G and rawset), and each must end in the
    // first script's own table.
    TestRunner first;
    ASSERT_TRUE(runText(first, "function main() mine = 1; _G.viaG = 2; rawset(_G, 'raw', 3) end", "a.lua"));
    TestRunner second;
    ASSERT_TRUE(runText(second, "function main() seen = tostring(mine) .. tostring(viaG) .. tostring(raw) end",
                        "b.lua"));
    EXPECT_EQ(globalOf(second, "seen"), "nilnilnil");
    EXPECT_EQ(globalOf(first, "viaG"), "2");
    EXPECT_EQ(globalOf(first, "vt") == globalOf(second, "vt"), false) << "vt is each script's own runner";
}

TEST_F(LuaScriptRunnerTest, MainGetsTheScriptNameAndArguments)
{
    TestRunner runner;
    // As in stand-alone Lua, arg[0] is the script itself and the arguments start at 1, so the
    // length operator gives 2 and not 3.
    runner.setScript(script("args.lua", "function main() got = arg[0] .. '|' .. arg[1] .. '|' .. #arg end"),
                     {"alpha", "beta"});
    ASSERT_TRUE(runner.runScript(false));
    EXPECT_EQ(globalOf(runner, "got"), path("args.lua") + "|alpha|2");
}

TEST_F(LuaScriptRunnerTest, AFailingMainIsReportedWithTheLayoutAndTerminates)
{
    TestRunner runner;
    LogCapture errors(TNL::LogError);
    // The error sits on the second line of the text, which is where the ":2:" in the report comes
    // from.
    EXPECT_FALSE(runText(runner, "function main()\n  error('boom')\nend"));
    // The report is a single log entry with line breaks in it; the stack dump and the closing line
    // are entries of their own. The last one is read with back() because the dump may vary in
    // length.
    ASSERT_GE(errors.lines.size(), 4u);
    EXPECT_EQ(errors.lines[0].rfind("SCRIPT\nIn method main():\n", 0), 0u);
    EXPECT_NE(errors.lines[0].find("test.lua:2: boom"), std::string::npos);
    EXPECT_NE(errors.lines[0].find("stack traceback:"), std::string::npos) << "the tracer's text";
    EXPECT_EQ(errors.lines[1], "Dump of Lua/C++ stack:");
    EXPECT_EQ(errors.lines[2].rfind("\nTotal in stack: ", 0), 0u);
    EXPECT_EQ(errors.lines.back(), "Terminating script");
    EXPECT_EQ(runner.terminations, 1);
    // A failing call must leave nothing on the shared stack, since the next call would take it as
    // arguments.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(LuaScriptRunnerTest, StartFailuresAreLoggedWithThePrefix)
{
    // One case for each stage of a start: text that does not compile, top-level code that raises,
    // and a script that runs but defines no main.
    const struct
    {
        const char *text;
        const char *logStart;
    } cases[] = {
        {"function main( end", "SCRIPT Error compiling script "},
        {"error('at the top')", "SCRIPT Error starting script:\n"},
        {"x = 1", "SCRIPT\nCannot load methodmain()!\n"},
    };
    for (const auto &c : cases)
    {
        TestRunner runner;
        LogCapture errors(TNL::LogError);
        EXPECT_FALSE(runText(runner, c.text)) << c.text;
        ASSERT_FALSE(errors.lines.empty()) << c.text;
        EXPECT_EQ(errors.lines[0].rfind(c.logStart, 0), 0u) << errors.lines[0];
    }
}

TEST_F(LuaScriptRunnerTest, CalledFunctionsTakeTheStackAsArgumentsAndLeaveResults)
{
    TestRunner runner;
    ASSERT_TRUE(runText(runner, "function main() end function add(a, b) return a + b end"));
    // Whatever is on the stack becomes the arguments, so it must hold nothing else: 2 and 40 go
    // in, and the one result asked for, 42, is all that is left.
    lua_pushinteger(L(), 2);
    lua_pushinteger(L(), 40);
    // The return value is true on an error, the opposite of runScript.
    EXPECT_FALSE(runner.callScriptFunction("add", 1));
    ASSERT_EQ(lua_gettop(L()), 1);
    EXPECT_EQ(lua_tointeger(L(), 1), 42);
    lua_settop(L(), 0);
    // A function the script does not define counts as an error too, and it terminates the runner.
    EXPECT_TRUE(runner.callScriptFunction("missing"));
    EXPECT_EQ(runner.terminations, 1);
}

TEST_F(LuaScriptRunnerTest, ScriptCodeTheProgramReachesThroughTheEnvironmentIsCountedToo)
{
    // The __index function turns each lookup of a missing global into script code. The program
    // makes such lookups itself when it searches for a handler, so they need the budget as much as
    // a call does, or the program would hang here.
    TestRunner lookups;
    lookups.setScriptContext(RobotContext);
    ASSERT_TRUE(runText(
        lookups, "function main() setmetatable(_G, {__index = function() while true do end end}) end"));
    LogCapture errors(TNL::LogError);
    EXPECT_TRUE(lookups.callScriptFunction("onTick")) << "the lookup of a missing handler";
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find(ScriptBudgetMessage), std::string::npos) << errors.lines[0];
    EXPECT_EQ(lookups.terminations, 1);
    // Subscribing looks the handler up as well, but it reports by exception instead of by return
    // value.
    try
    {
        EventManager::get()->subscribe(&lookups, TickEvent, RobotContext, true);
        ADD_FAILURE() << "the subscription's lookup must fail";
    }
    catch (const LuaException &exception)
    {
        EXPECT_NE(std::string(exception.what()).find(ScriptBudgetMessage), std::string::npos);
    }
    // The failed lookup must not leave half a subscription behind.
    EXPECT_FALSE(EventManager::get()->isPendingSubscribed(&lookups, TickEvent));
    // The event manager is shared, so it is shut down here to keep its state out of later tests.
    EventManager::shutdown();

    // The arguments of main are a global the program sets.
    TestRunner assignments;
    // The next check reads the first entry, which has to come from the second script.
    errors.lines.clear();
    EXPECT_FALSE(runText(assignments, "setmetatable(_G, {__newindex = function() while true do end end})\n"
                                      "function main() end"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find(ScriptBudgetMessage), std::string::npos) << errors.lines[0];
}

TEST_F(LuaScriptRunnerTest, AScriptThatMakesTooManyObjectsIsStopped)
{
    setScriptObjectBounds(100, 10);
    TestRunner greedy;
    LogCapture errors(TNL::LogError);
    // Each creation is wrapped in pcall, so the script catches every error it can. It must be
    // stopped all the same, or the loop would simply go on to 1000.
    EXPECT_FALSE(runText(greedy, "function main() for i = 1, 1000 do pcall(TestItem.new) end end"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find(ScriptObjectsMessage), std::string::npos) << errors.lines[0];
    EXPECT_EQ(greedy.terminations, 1);

    // Exactly 100 objects are still allowed, and those of the first script, whose runner is still
    // alive, do not count here.
    TestRunner other;
    EXPECT_TRUE(runText(other, "function main() for i = 1, 100 do TestItem.new() end end"))
        << "each script has a count of its own";
}

TEST_F(LuaScriptRunnerTest, WithoutAStackTracerTheEnvironmentIsReportedCorrupted)
{
    TestRunner runner;
    // The first run of main succeeds and removes the error handler from the environment; the
    // second call is the one that finds it missing.
    ASSERT_TRUE(runText(runner, "function main() _stackTracer = nil end"));
    LogCapture errors(TNL::LogError);
    EXPECT_TRUE(runner.callScriptFunction("main"));
    ASSERT_FALSE(errors.lines.empty());
    // A script's error text may hold anything: in the log every line after
    // its first starts with a tab, so that none passes for a line of its own.
    EXPECT_EQ(errors.lines[0],
              std::string("SCRIPT\n") + TNL::escapeContinuedLines(StackTracerMissingMessage));
    EXPECT_NE(errors.lines[0].find("found!\n\tYour scripting"), std::string::npos);
}

TEST_F(LuaScriptRunnerTest, SearchesFillTheScriptsTableInPlace)
{
    // Two items, one at the origin and one 500 away, so that a search of everything and a search
    // of an area give different counts.
    TestHost host;
    for (const Point &position : {Point(0, 0), Point(500, 0)})
    {
        TestItem *item = new TestItem;
        item->setPos(position);
        item->addToGame(&host, host.database.get());
    }
    // The clock starts two intervals ahead of real time, so a warning logged earlier in the
    // process cannot hold back the first one here.
    NetTest::ManualClock clock(TNL::getRealMilliseconds() + 2 * TNL::RepeatedLogLine::IntervalMs);
    TestRunner runner;
    // Searches need only the object database, so the game may be null.
    runner.setGame(nullptr, host.database.get());
    // The two items found overwrite 'a' and 'b', while the old entries 3 to 5 stay: the search
    // does not clear the table, and its length is not the number found. The area from -100 to 100
    // holds only the item at the origin, and the 6 passed to it is the number of ObjType.TestItem,
    // as "first" confirms.
    ASSERT_TRUE(runText(runner, "function main()\n"
                                "  kept = {'a', 'b', 'c', 'd', 'e'}\n"
                                "  same = vt:findAllObjects(kept, ObjType.TestItem, ObjType.Asteroid) == kept\n"
                                "  tail = kept[3] .. kept[4] .. kept[5]\n"
                                "  first = kept[1]:getObjType()\n"
                                "  near = #vt:findAllObjectsInArea(point.new(-100, -100), point.new(100, 100), 6)\n"
                                "end"));
    EXPECT_EQ(globalOf(runner, "same"), "true");
    EXPECT_EQ(globalOf(runner, "tail"), "cde");
    EXPECT_EQ(globalOf(runner, "first"), "6");
    EXPECT_EQ(globalOf(runner, "near"), "1");

    // A warning a script can bring on every tick is counted, not repeated.
    LogCapture warnings(TNL::LogWarning);
    // The warning of the first run came before the capture began. This second one falls in the
    // same interval and is only counted; once the clock has moved on, the third is logged and
    // mentions the one held back.
    ASSERT_FALSE(runner.callScriptFunction("main")) << "main again, now through a call";
    EXPECT_TRUE(warnings.lines.empty());
    clock.now += TNL::RepeatedLogLine::IntervalMs;
    ASSERT_FALSE(runner.callScriptFunction("main"));
    ASSERT_EQ(warnings.lines.size(), 1u) << "findAllObjectsInArea without a table warns";
    EXPECT_NE(warnings.lines[0].find("(1 more like it in the last 60 s)"), std::string::npos)
        << warnings.lines[0];
}

TEST_F(LuaScriptRunnerTest, RunnerMethodsCheckTheirArguments)
{
    TestRunner runner;
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(runText(runner, "function main() vt:findObjectById('x') end"));
    ASSERT_FALSE(errors.lines.empty());
    // Every line of a script's error is indented under the program's own.
    EXPECT_NE(
        errors.lines[0].find("\n\tCould not validate params for function LuaScriptRunner::findObjectById()\n"
                             "\tExpected:\n\tInteger\n"),
        std::string::npos)
        << errors.lines[0];
    // A plain number is no way round the check: 12 is refused as an event.
    TestRunner events;
    EXPECT_FALSE(runText(events, "function main() vt:subscribe(12) end"));
}

TEST_F(LuaScriptRunnerTest, SubscribingNeedsAGameScriptAndHappensOnce)
{
    TestRunner levelgen;
    levelgen.setScriptContext(LevelgenContext);
    // The second subscription to Tick is harmless, and ScoreChanged, number 11, is taken back
    // before main ends.
    ASSERT_TRUE(runText(levelgen, "function main() vt:subscribe(Event.Tick) vt:subscribe(Event.Tick) "
                                  "vt:subscribe(Event.ScoreChanged) vt:unsubscribe(Event.ScoreChanged) end"));
    EXPECT_TRUE(levelgen.isSubscribed(0));
    EXPECT_FALSE(levelgen.isSubscribed(11));

    TestRunner console;
    console.setScriptContext(ConsoleContext);
    LogCapture messages(TNL::LuaBotMessage);
    // The refusal is a message and not an error, so main still succeeds.
    ASSERT_TRUE(runText(console, "function main() vt:subscribe(Event.Tick) end"));
    EXPECT_FALSE(console.isSubscribed(0));
    EXPECT_EQ(messages.lines, std::vector<std::string>{"Calling 'subscribe()' only allowed in-game.  Not subscribing.."});
}

TEST_F(LuaScriptRunnerTest, ARunnerWithoutAGameAnswersForNone)
{
    TestRunner runner;
    LogCapture messages(TNL::LuaBotMessage);
    // None of these calls may raise an error when there is no game, because main has to reach its
    // last statement. Each gives a neutral answer, and only getGameInfo says so in the log.
    ASSERT_TRUE(runText(runner, "function main() count = vt:getPlayerCount() info = vt:getGameInfo() "
                                "see = vt:pointCanSeePoint(point.new(0, 0), point.new(9, 9)) "
                                "vt:addItem(TestItem.new()) found = vt:findObjectById(1) end"));
    EXPECT_EQ(globalOf(runner, "count"), "1");
    EXPECT_EQ(globalOf(runner, "info"), "nil");
    EXPECT_EQ(globalOf(runner, "see"), "true");
    EXPECT_EQ(globalOf(runner, "found"), "nil");
    EXPECT_EQ(messages.lines, std::vector<std::string>{"'getGameInfo' can only be called in-game"});
}

TEST_F(LuaScriptRunnerTest, ADeletedRunnerIsDeadToScriptsThatKeptIt)
{
    // Held by pointer so that it can be destroyed halfway through, while another script still has
    // a reference to it.
    auto runner = std::make_unique<TestRunner>();
    ASSERT_TRUE(runText(*runner, "function main() end"));
    TestRunner keeper;
    ASSERT_TRUE(runText(keeper, "function main() end function keep(other) kept = other end "
                                "function ask() return kept:getPlayerCount() end"));
    // The registry keeps each environment under its script id. Removing the environment from
    // beneath "vt" leaves the runner alone on the stack, as the single argument for "keep".
    lua_getfield(L(), LUA_REGISTRYINDEX, runner->getScriptId().c_str());
    lua_getfield(L(), -1, "vt");
    lua_remove(L(), -2);
    ASSERT_FALSE(keeper.callScriptFunction("keep"));
    runner.reset();
    // The Lua side of the runner outlives the C++ object. A method called on it must give nil and
    // not reach the freed object.
    ASSERT_FALSE(keeper.callScriptFunction("ask", 1));
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_settop(L(), 0);
}

} // namespace
