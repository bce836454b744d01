// The interpreter state: start-up, the sandbox scripts run in (read-only
// library tables, environments of their own, a collector no script stops),
// the instruction budget with library work and the clock, the memory cap,
// and the cache of compiled scripts.

#include "ScriptTestFolder.h"
#include "scripting/LuaSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include <sys/stat.h>

using namespace Vyn;

namespace
{

// Script bodies run as functions in a fresh script each time, and their result or error comes back
// as text. The three table-driven helpers print the failing body, so a long list of cases still
// shows which one broke.
class LuaStateTest : public ScriptTestFolder
{
  protected:
    // The result of the function body in a script of its own.
    std::string outcome(const std::string &body) { return evalInScript("(function() " + body + " end)()"); }

    // Looks for part of the text, because an error carries the script's position ahead of its
    // message.
    bool fails(const std::string &body, const std::string &expectedText)
    {
        const std::string text = outcome(body);
        return text.find(expectedText) != std::string::npos;
    }

    struct BodyCase
    {
        const char *body;
        const char *expected;
    };
    // Each body's result is the expected text.
    void expectOutcomes(const std::vector<BodyCase> &cases)
    {
        for (const BodyCase &c : cases)
            EXPECT_EQ(outcome(c.body), c.expected) << c.body;
    }
    // Each body is stopped by the budget.
    void expectBudgetStops(const std::vector<const char *> &bodies)
    {
        for (const char *body : bodies)
            EXPECT_TRUE(fails(body, ScriptBudgetMessage)) << body;
    }
    // Each body fails with the expected text in its error.
    void expectFailures(const std::vector<BodyCase> &cases)
    {
        for (const BodyCase &c : cases)
            EXPECT_TRUE(fails(c.body, c.expected)) << c.body;
    }
};

TEST_F(LuaStateTest, ScriptsLackTheLibrariesThatReachOutside)
{
    // Names with a dot are read from a table that still exists, so "os" stays while its dangerous
    // functions are gone; clock and time are kept.
    const char *gone[] = {"io", "debug", "package", "require", "module", "newproxy", "os.execute",
                          "os.remove", "os.getenv", "os.exit"};
    for (const char *name : gone)
        EXPECT_EQ(outcome(std::string("return ") + name), "nil") << name;
    EXPECT_EQ(outcome("return type(os.clock) .. type(os.time)"), "functionfunction");
    // All strings in the state share one metatable. A script that reached it could change string
    // methods for every other script.
    EXPECT_EQ(outcome("return getmetatable('')"), "false") << "the shared string metatable is hidden";
}

TEST_F(LuaStateTest, BinaryChunksAreRefusedEverywhere)
{
    // string.dump stays available, which gives the test a real binary chunk. The loaders return
    // nil and a message, and select(2, ...) picks out the message.
    const std::string dump = "local chunk = string.dump(function() return 1 end) ";
    EXPECT_EQ(outcome(dump + "return select(2, loadstring(chunk))"), BinaryChunkRefusal);
    // load takes its source from a function, piece by piece: the first call hands over the chunk
    // and the next returns nil to end it.
    EXPECT_EQ(outcome(dump + "local done; return select(2, load(function() if done then return nil end "
                             "done = true return chunk end))"),
              BinaryChunkRefusal);

    TestRunner writer;
    // Scripts can write only to the screenshots folder, so the test itself copies the chunk to
    // where scripts are loaded from.
    ASSERT_TRUE(runText(writer, "function main() writeToFile('bin', string.dump(function() end)) end"));
    std::filesystem::copy_file(path("screenshots/bin"), path("levels/bin.lua"));
    EXPECT_NE(outcome("return select(2, loadfile('bin.lua'))").find(BinaryChunkRefusal), std::string::npos);

    TestRunner runner;
    runner.setScript(path("levels/bin.lua"));
    // Setting up the environment does not read the script, so this succeeds; the refusal comes
    // when the script is started.
    EXPECT_TRUE(runner.prepareEnvironment());
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(runner.startScript(false));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find(BinaryChunkRefusal), std::string::npos);
}

TEST_F(LuaStateTest, LoadedChunksRunInTheLoadingScriptsEnvironment)
{
    // The chunk assigns a global, and the script that loaded it must see the value as its own.
    EXPECT_EQ(outcome("loadstring('secret = 7')() return secret"), "7");
    TestRunner other;
    ASSERT_TRUE(other.prepareEnvironment());
    lua_getfield(L(), LUA_REGISTRYINDEX, other.getScriptId().c_str());
    // lua_getfield follows __index, so a value that reached this environment by way of a fallback
    // table would show up here too.
    lua_getfield(L(), -1, "secret");
    EXPECT_TRUE(lua_isnil(L(), -1)) << "a loaded chunk must not write the shared global table";
    lua_settop(L(), 0);
}

TEST_F(LuaStateTest, ScriptFilesAreReadOnlyFromTheScriptFolders)
{
    writeText("levels/helper.lua", "return 'from levels'");
    writeText("robots/bot_part.lua", "return 'from robots'");
    writeText("outside.lua", "return 'outside'");
    // By its name the link lies in a script folder, but its target does not, so checking the name
    // alone would let it through.
    makeFolder("levels/sub");
    std::filesystem::create_symlink(path("outside.lua"), path("levels/sub/link.lua"));

    // Plain names are looked for in both script folders, and a full path is accepted if it leads
    // into one of them.
    EXPECT_EQ(outcome("return dofile('helper.lua')"), "from levels");
    EXPECT_EQ(outcome("return dofile('" + path("robots/bot_part.lua") + "')"), "from robots");
    EXPECT_EQ(outcome("return loadfile('bot_part.lua')()"), "from robots");
    // Leaving the folder directly, by way of a subfolder or through a link, naming a folder, and
    // giving no name at all. The extra parentheses in the call keep just the first result, the
    // nil.
    const char *refused[] = {"../outside.lua", "sub/../../outside.lua", "sub/link.lua", "sub", ""};
    for (const char *name : refused)
        EXPECT_EQ(outcome(std::string("return (loadfile('") + name + "'))"), "nil") << name;
    EXPECT_EQ(outcome("return (loadfile('" + path("outside.lua") + "'))"), "nil");
    // Where loadfile returns nil, dofile raises an error.
    EXPECT_TRUE(fails("return dofile('../outside.lua')", "not a file in the script folders"));
}

TEST_F(LuaStateTest, AScriptFileMustBeARegularFile)
{
    // Opening a pipe for reading normally waits until someone writes to it. Without the check on
    // the kind of file, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(path("levels/pipe.lua").c_str(), 0600), 0);
    EXPECT_EQ(outcome("return (loadfile('pipe.lua'))"), "nil");
    TestRunner runner(path("levels/pipe.lua"));
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(runner.runScript(false)) << "refused at once, without waiting for a writer";
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find("cannot open"), std::string::npos);
}

TEST_F(LuaStateTest, EndlessScriptsEndWithTheBudgetError)
{
    // A plain loop is the easy case. The others catch the stop with pcall and carry on, do their
    // work in coroutines, or make tail calls, which never fill the stack and so never end by
    // overflow.
    expectBudgetStops({
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(error) end",
        "local co = coroutine.wrap(function() while true do end end) co()",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "local function f() return f() end return f()",
    });
    // An ordinary loop fits the budget: 10000 * 10001 / 2 is 50005000.
    EXPECT_EQ(outcome("local n = 0 for i = 1, 10000 do n = n + i end return n"), "50005000");
}

TEST_F(LuaStateTest, WorkInsideLibraryFunctionsCountsAgainstTheBudget)
{
    // Each runs a handful of instructions only; the work is in the library.
    expectBudgetStops({
        "return string.find(('a'):rep(40), ('a*'):rep(40) .. 'b')",
        "return string.find(('a'):rep(5e5), ('a*'):rep(3) .. 'b')",
        "return (('('):rep(1e5)):find('%b()')",
        "while true do string.rep('x', 1e6) end",
        "local s = ('a'):rep(2e6) while true do s:find(('a'):rep(1e5) .. 'b', 1, true) end",
        "local s = ('a'):rep(1e6) while true do s:gsub('.', '%0') end",
        "local t = {} for i = 1, 1e5 do t[i] = -i end while true do table.sort(t) end",
        "local t = {} for i = 1, 1e5 do t[i] = i end while true do table.insert(t, 1, 0) end",
        "local t = {} for i = 1, 1e4 do t[i] = ('x'):rep(100) end while true do table.concat(t) end",
        "local s = ('x'):rep(1e5) while true do local t = s .. s end",
        "while true do collectgarbage('collect') end",
        "while true do collectgarbage('step', 1e9) end",
    });
}

TEST_F(LuaStateTest, StringLibraryLimits)
{
    // Repeating an empty string must not loop over the count, and a result that is too large is
    // refused as an error the script can catch. In the pattern case that succeeds, 150 optional
    // letters take one 'a' each and 'a+' takes the other 150, so the match starts at 1 without
    // backtracking.
    expectOutcomes({
        {"return #string.rep('', 2147483647)", "0"},
        {"return #string.rep('ab', 3)", "6"},
        {"return select(2, pcall(string.rep, 'x', 2^30))", "resulting string too large"},
        {"return select(2, pcall(string.find, ('a'):rep(1000), ('a?'):rep(1000)))", "pattern too complex"},
        {"return string.find(('a'):rep(300), ('a?'):rep(150) .. 'a+$')", "1"},
        // Long strings alike but for their ends are kept in chains of their
        // own: this many would be quadratic otherwise, far past the budget.
        {"local base = ('x'):rep(2000) local t = {} for i = 1, 20000 do t[i] = base .. i end return #t",
         "20000"},
    });
}

TEST_F(LuaStateTest, TheInterpretersOwnConversionsAreDefinedForEveryNumber)
{
    // C leaves the conversion of such numbers to an integer undefined. Here not-a-number becomes
    // 0, and 2^70 and minus infinity go to the nearest end of the 64-bit range. For '%c' only the
    // low bits count, so 65 + 2^32 is still 'A'. Reading a table at a not-a-number key finds
    // nothing, and a repeat count or an unpack range of that sort gives nothing.
    expectOutcomes({
        {"return string.format('%d %d %d', 0/0, 2^70, -1/0)", "0 9223372036854775807 -9223372036854775808"},
        {"return string.format('%x %c', -1, 65 + 2^32)", "ffffffffffffffff A"},
        {"local t = {[2^63] = 1, [-2^31] = 2} return tostring(t[2^63]) .. tostring(t[-2^31]) .. tostring(t[0/0])",
         "12nil"},
        {"return #string.rep('ab', 0/0) .. select('#', unpack({1, 2}, 1, -1/0))", "00"},
    });
}

TEST_F(LuaStateTest, ACallAlsoEndsOnTheClock)
{
    // With a budget of 2^60 instructions, only the limit of 50 milliseconds can end these scripts.
    setScriptInstructionBudget(S64(1) << 60);
    setScriptTimeLimit(50);
    EXPECT_TRUE(fails("while true do end", ScriptBudgetMessage));
    // All the time goes into one library call, so the clock has to be looked at inside the matcher
    // too.
    EXPECT_TRUE(fails("return string.find(('a'):rep(60), ('a*'):rep(60) .. 'b')", ScriptBudgetMessage));
    EXPECT_EQ(outcome("return 'fine'"), "fine") << "the next call has a clock of its own";
}

TEST_F(LuaStateTest, TheBudgetAlsoStopsTopLevelCodeAndTheNextCallStartsAfresh)
{
    TestRunner runner;
    LogCapture errors(TNL::LogError);
    // This loop runs while the file is being loaded, before main exists, so the start needs the
    // budget as much as a call does.
    EXPECT_FALSE(runText(runner, "while true do end"));
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find("Error starting script:"), std::string::npos);
    EXPECT_NE(errors.lines[0].find(ScriptBudgetMessage), std::string::npos);
    EXPECT_EQ(outcome("return 'fine'"), "fine");
}

TEST_F(LuaStateTest, RunningOutOfMemoryIsAScriptError)
{
    // The limit lies 8 MB above what the state uses now, since the libraries and helper scripts
    // already take some.
    setScriptMemoryLimit(getScriptMemoryInUse() + (size_t(8) << 20));
    // One block of 12 MB goes over the limit at a single stroke; the next case gets there with
    // many small tables.
    EXPECT_TRUE(fails("return #('x'):rep(1024):rep(1024):rep(12)", "not enough memory"));
    EXPECT_TRUE(fails("local t = {} for i = 1, 1e7 do t[i] = {i} end", "not enough memory"));
    // The failed scripts' tables are garbage by now, and collecting them makes room under the
    // limit again.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(outcome("return #string.rep('x', 1000)"), "1000") << "the state stays usable";
}

TEST_F(LuaStateTest, MessageHandlersRunUnderTheBudgetAndTheClock)
{
    const char *bodies[] = {
        // The budget's stop skips the handler, which would run with the
        // interpreter's hooks off.
        "xpcall(function() while true do end end, function() while true do end end)",
        "while true do xpcall(function() while true do end end, function(m) return m end) end",
        // A handler of an error of the script's own is counted like any code.
        "xpcall(error, function() while true do end end)",
        "xpcall(error, function() local s = ('a'):rep(40)\n"
        "  while true do s:find(('a*'):rep(40) .. 'b') end end)",
    };
    // The same bodies run twice, first against the instruction budget and then, with that budget
    // out of reach, against the clock alone.
    expectBudgetStops(std::vector<const char *>(std::begin(bodies), std::end(bodies)));
    setScriptInstructionBudget(S64(1) << 60);
    setScriptTimeLimit(50);
    expectBudgetStops(std::vector<const char *>(std::begin(bodies), std::end(bodies)));
    // A well-behaved handler must still run and have its result returned.
    EXPECT_EQ(outcome("return select(2, xpcall(error, function(m) return 'handled' end))"), "handled");

    // The runner's own handler, when the script writes one of its own.
    for (const char *main : {"while true do end", "error('x')"})
    {
        TestRunner runner;
        LogCapture errors(TNL::LogError);
        // The script replaces the handler the runner uses for its own reports. Even when main
        // fails at once with error('x'), the endless handler is what gets stopped, so the log
        // names the budget.
        EXPECT_FALSE(runText(runner, std::string("function _stackTracer() while true do end end\n"
                                                 "function main() ") +
                                         main + " end"))
            << main;
        ASSERT_FALSE(errors.lines.empty());
        EXPECT_NE(errors.lines[0].find(ScriptBudgetMessage), std::string::npos) << errors.lines[0];
    }
}

TEST_F(LuaStateTest, AScriptPastItsOwnMemoryIsStoppedAndOthersRunOn)
{
    // This bound is for one script alone, unlike the limit on the whole state in the test above.
    setScriptOwnMemoryLimit(size_t(8) << 20);
    // Caught or not, the memory error stops the script.
    EXPECT_TRUE(fails("local t = {} for i = 1, 1e7 do t[i] = {i} end", std::string(ScriptMemoryMessage) + "8 MB"));
    // The pcall catches the memory error, yet 'on' must never be returned: a script past its share
    // does not get to continue.
    EXPECT_TRUE(fails("local t = {} pcall(function() for i = 1, 1e7 do t[i] = {i} end end) return 'on'",
                      ScriptMemoryMessage));
    EXPECT_TRUE(fails("return #('x'):rep(1024):rep(1024):rep(12)", ScriptMemoryMessage));

    // What a script holds is its own, across calls; garbage it dropped is
    // given back whenever it is collected, so a script that makes and drops
    // far more than its share over many calls runs on.
    TestRunner holder;
    // What "grow" makes stays reachable through a global, while the table in "churn" is dropped
    // when the call ends.
    ASSERT_TRUE(runText(holder, "kept = {}\nfunction main() end\n"
                                "function grow() for i = 1, 1e4 do kept[#kept + 1] = {i} end end\n"
                                "function churn() local t = {} for i = 1, 1e4 do t[i] = {i} end end"));
    // Two million small tables in all, many times the 8 MB share if dropped ones were never given
    // back.
    for (int call = 0; call < 200; call++)
        ASSERT_FALSE(holder.callScriptFunction("churn")) << "call " << call;
    ASSERT_FALSE(holder.callScriptFunction("grow"));
    // A full collection first, so that the figure read next covers only what the script still
    // holds.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    const size_t held = holder.getQuota().memoryInUse();
    EXPECT_GT(held, size_t(10000) * 56) << "ten thousand tables, each more than 56 bytes";
    EXPECT_LT(held, size_t(4) << 20) << "and none of the garbage";
    bool stopped = false;
    // Each call keeps at least 560000 bytes more, so 8 MB is reached within about 15 calls; the
    // bound of 100 only keeps the test from running forever.
    for (int call = 0; call < 100 && !stopped; call++)
        stopped = holder.callScriptFunction("grow");
    EXPECT_TRUE(stopped) << "its own tables add up";
    EXPECT_EQ(outcome("return #string.rep('x', 1000)"), "1000") << "other scripts run on";
}

TEST_F(LuaStateTest, DeepRecursionAndWritesToEnumerationsFailCleanly)
{
    setScriptInstructionBudget(DefaultScriptInstructionBudget);
    // The addition after the call makes this no tail call, so every level keeps its frame until
    // the stack is full. The default budget is set first so that it is the stack that runs out.
    EXPECT_TRUE(fails("local function f() return 1 + f() end return f()", "stack overflow"));
    EXPECT_TRUE(fails("ObjType.Ship = 5", "Attempt to modify read-only table"));
}

TEST_F(LuaStateTest, LibraryTablesAreReadOnlyForEveryScript)
{
    // rawset and table.insert bypass metamethods, so a __newindex guard alone would not stop them.
    // The two messages differ in their wording and capital letter, and the search respects case: a
    // plain write to an enumeration gives the other one. An object a script made takes new fields,
    // as item.tag shows, but its shared metatable does not.
    expectFailures({
        {"string.rep = nil", "attempt to modify a read-only table"},
        {"function string.trim(s) return s end", "attempt to modify a read-only table"},
        {"rawset(table, 'insert', print)", "attempt to modify a read-only table"},
        {"table.insert(math, 1)", "attempt to modify a read-only table"},
        {"setmetatable(coroutine, {__index = function() return 1 end})",
         "attempt to modify a read-only table"},
        {"point.zero = 1", "attempt to modify a read-only table"},
        {"getmetatable(vt).getPlayerCount = nil", "attempt to modify a read-only table"},
        {"TestItem.new = nil", "attempt to modify a read-only table"},
        {"WeaponInfo[7].damage = 100", "attempt to modify a read-only table"},
        {"rawset(ObjType, 'Ship', 2)", "attempt to modify a read-only table"},
        {"ObjType.Ship = 2", "Attempt to modify read-only table"},
        {"gcvec.zero[1] = 5", "a library constant cannot change"},
        {"local item = TestItem.new() item.tag = 1 getmetatable(item).__index = nil",
         "attempt to modify a read-only table"},
    });

    // A script may still rebind the names in its own environment.
    EXPECT_EQ(outcome("string = {rep = function() return 'mine' end} return string.rep('x', 2)"), "mine");
    // Normal use still works: 3 from the changed copy, 0 from the constant and 2 from the length
    // add up to 5, and the 3 is joined on as text, giving "53".
    EXPECT_EQ(outcome("local v = gcvec.new(1, 2) v[1] = 3 return v[1] + gcvec.zero[1] + #string.rep('x', 2) "
                      ".. #('y'):rep(3)"),
              "53");
}

TEST_F(LuaStateTest, EnvironmentsStayEachScriptsOwn)
{
    // In plain Lua, level 0 and a built-in function would lead to the shared globals; here both
    // give the script's own environment. A script may change the environment of its own functions,
    // but not of the thread, of print or of the shared tracer, since others use those as well.
    expectOutcomes({
        {"return getfenv(0) == _G and getfenv(print) == _G and getfenv(1) == _G and getfenv() == _G", "true"},
        {"return getfenv(_stackTracer) == _G", "true"},
        {"local function f() return x end setfenv(f, {x = 5}) return f()", "5"},
        {"return select(2, pcall(setfenv, 0, {}))", "'setfenv' cannot change the environment of the thread"},
        {"return select(2, pcall(setfenv, print, {}))",
         "'setfenv' cannot change environment of given object"},
        {"return select(2, pcall(setfenv, _stackTracer, {}))",
         "'setfenv' cannot change the environment of a shared function"},
        {"return coroutine.wrap(function() return getfenv(0) == _G end)()", "true"},
    });

    TestRunner writer;
    // Writing through what getfenv returns must be no more than setting a global of one's own.
    ASSERT_TRUE(runText(writer, "function main() getfenv(0).leaked = 1 getfenv(print).leaked2 = 2 end"));
    EXPECT_EQ(outcome("return tostring(leaked) .. tostring(leaked2)"), "nilnil");
}

TEST_F(LuaStateTest, CollectGarbageKeepsToHarmlessOptions)
{
    // All scripts share one collector. Stopping it or changing its pace would affect every one of
    // them, so those options raise an error, while asking for the count or for a collection is
    // allowed.
    expectOutcomes({
        {"return type(collectgarbage('count'))", "number"},
        {"return collectgarbage('collect')", "0"},
        {"return collectgarbage()", "0"},
        {"return type(collectgarbage('step'))", "boolean"},
        {"return collectgarbage('restart')", "0"},
        {"return select(2, pcall(collectgarbage, 'stop'))", "collectgarbage option 'stop' is not allowed"},
        {"return select(2, pcall(collectgarbage, 'setpause', 1e9))",
         "collectgarbage option 'setpause' is not allowed"},
        {"return select(2, pcall(collectgarbage, 'setstepmul', 1))",
         "collectgarbage option 'setstepmul' is not allowed"},
    });
}

TEST_F(LuaStateTest, TheCacheHoldsSeventeenScriptsAndDropsTheOldest)
{
    std::vector<std::string> files;
    // Eighteen different files, one more than the cache holds, so that exactly one has to go.
    for (int i = 0; i < 18; i++)
        files.push_back(script("cached" + std::to_string(i) + ".lua", "function main() end"));

    for (const std::string &file : files)
    {
        // Running with true uses the cache, so each of these scripts leaves its compiled form
        // there.
        TestRunner runner(file);
        ASSERT_TRUE(runner.runScript(true));
    }
    EXPECT_EQ(getCachedScriptCount(), MaxCachedScripts + 1);

    // The first one was dropped: a broken file of that name is compiled anew.
    writeText("cached0.lua", "this does not compile");
    writeText("cached17.lua", "this does not compile");
    TestRunner dropped(files[0]);
    EXPECT_FALSE(dropped.runScript(true));
    TestRunner cached(files[17]);
    EXPECT_TRUE(cached.runScript(true)) << "the 18th is still cached";
    clearScriptCache();
    EXPECT_EQ(getCachedScriptCount(), 0u);
}

TEST_F(LuaStateTest, AMissingHelperScriptStopsStartUpWithTheFatalBanner)
{
    // The fixture has a running state, which must be shut down before a new start can be tried.
    shutdownLua();
    makeFolder("scripts");
    // Three of the helper scripts are copied and sandbox.lua is not, so the start gets as far as
    // that one and fails there.
    for (const char *helper : {LuaHelperScript, RobotHelperScript, LevelgenHelperScript})
        std::filesystem::copy_file(std::string(VANTREL_TEST_SCRIPTS_DIR) + "/" + helper, path("scripts/") + helper);
    useFolders(path("scripts"));
    LogCapture errors(TNL::LogError);
    EXPECT_FALSE(startLua());
    // A failed start must not leave a half-prepared state behind, because scripts could then run
    // without the sandbox.
    EXPECT_EQ(getLuaState(), nullptr);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0].rfind("=====FATAL LUA ERROR=====\nError compiling script ", 0), 0u);
    EXPECT_NE(errors.lines[0].find("sandbox.lua"), std::string::npos);

    // The file need not exist: with no state, the runner gives up and returns false.
    TestRunner runner("anything.lua");
    EXPECT_FALSE(runner.runScript(false)) << "runners do not start without a state";
}

} // namespace
