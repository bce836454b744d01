// Robots in a server game in this process, stepped by a fixed 33 ms clock:
// their level lines and add-robot words, names, script errors and runaway
// scripts, the Lua methods' edge cases, the searches for navigation zones,
// waypoints over the zones with the game type's shared path cache, the
// default robot's grace for an enemy just respawned, the teams' lists of
// humans and robots, and the balancing that a level refusing robots skips.
#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/MainLoop.h"
#include "core/GridDatabase.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "scripting/Robot.h"
#include "scripting/navigation/BotNavMeshZone.h"
#include "scripting/navigation/ZonePathSearch.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/scripting/ScriptTestFolder.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Every simulated time here is a whole number of these steps, and conversions round down: 1500 ms
// become 45 steps, which is 1485 ms.
constexpr U32 StepMs = 33;

// Builds the word list that addRobot takes: the team first, then the bot file, then the arguments
// the script reads from arg[1] on.
TNL::Vector<StringTableEntry> words(std::initializer_list<const char *> list)
{
    TNL::Vector<StringTableEntry> result;
    for (const char *word : list)
        result.push_back(StringTableEntry(word));
    return result;
}

// A robot that stands still; tests run code in its environment.
const char *const ProbeBot = "function getName() return arg[1] or 'Probe' end\n"
                             "function main() end\n";

// Flies by waypoints to the point of its two arguments.
const char *const RunnerBot = "function getName() return 'Runner' end\n"
                              "function main() goal = point.new(tonumber(arg[1]), tonumber(arg[2])) end\n"
                              "function onTick()\n"
                              "    local waypoint = bot:getWaypoint(goal)\n"
                              "    if waypoint then bot:setThrustToPt(waypoint) end\n"
                              "end\n";

// A square room 2000 wide with a wall from the top down to y = 500 between
// the two spawns, and a closed box in the bottom right corner.
const char *const WalledRoom = "LevelFormat 2\n"
                               "GameType 10 8\n"
                               "Team Blue 0 0 1\n"
                               "Team Red 1 0 0\n"
                               "PolyWall -1000 -1000 1000 -1000 1000 -950 -1000 -950\n"
                               "PolyWall -1000 950 1000 950 1000 1000 -1000 1000\n"
                               "PolyWall -1000 -1000 -950 -1000 -950 1000 -1000 1000\n"
                               "PolyWall 950 -1000 1000 -1000 1000 1000 950 1000\n"
                               "PolyWall -50 -950 50 -950 50 500 -50 500\n"
                               "PolyWall 500 500 900 500 900 550 500 550\n"
                               "PolyWall 500 850 900 850 900 900 500 900\n"
                               "PolyWall 500 500 550 500 550 900 500 900\n"
                               "PolyWall 850 500 900 500 900 900 850 900\n"
                               "Spawn 0 -500 -500\n"
                               "Spawn 1 500 -500\n";

// Fixture for the tests below. A test calls host() to load a level, step() to let time pass, and
// runIn() or eval() to run Lua as one of the robots; it then checks the result through the
// script's globals or the C++ objects. host() must come first, since the other members use mServer
// without a check.
class RobotLevelTest : public ScriptTestFolder
{
  protected:
    // Once for the whole suite, before a ServerGame is built: TNL needs its class tables in place
    // before net objects are used.
    static void SetUpTestSuite() { TNL::NetClassRep::initialize(); }

    void SetUp() override
    {
        // The base class goes first, because the lines below already use its folder through path()
        // and writeText().
        ScriptTestFolder::SetUp();
        // The shipped default robot has to be in the test's own robots folder: robot lines without
        // a file name fall back to s_bot.bot.
        std::filesystem::copy_file(std::string(VANTREL_RESOURCE_ROBOTS_DIR) + "/s_bot.bot", path("robots/s_bot.bot"));
        writeText("robots/probe.bot", ProbeBot);
        writeText("robots/runner.bot", RunnerBot);
        // The counter outlives a single game, so without this reset the default names would depend
        // on which tests ran before. With it the first unnamed robot is "Addison" and the next
        // "Alexis".
        Robot::resetDefaultNameCounter();
    }

    void TearDown() override
    {
        // One test points this global at the game that mServer owns. It is cleared before the game
        // is destroyed so that it doesn't dangle into the next test.
        gServerGame = nullptr;
        // The game goes before the base class tears down the folder that its level and scripts
        // were loaded from.
        mServer.reset();
        ScriptTestFolder::TearDown();
    }

    // A server playing the level (robot lines appended), out of suspension.
    ServerGame &host(const std::string &levelText, const std::string &robotLines = "")
    {
        // Robot lines are appended last, so the teams and spawns they depend on stand before them
        // in the level file.
        writeText("levels/test.level", levelText + robotLines);
        auto settings = std::make_shared<GameSettings>();
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"test.level"}, path("levels"));
        // The source must have read the level's info under index 0 before the server is built on
        // it, as switchLevel(0) then plays that entry.
        EXPECT_TRUE(source->readLevelInfo(path("levels/test.level"), 0));
        mServer = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        mServer->switchLevel(0);
        mServer->leaveSuspension();
        return *mServer;
    }

    // A robot leaving a game without humans suspends it; the test plays on.
    void step(S32 frames)
    {
        for (S32 i = 0; i < frames; i++)
        {
            // Repeated in each frame and not just once before the loop, since a robot may leave in
            // the middle of a run and the frames after it would then be lost.
            mServer->leaveSuspension();
            mServer->idle(StepMs);
        }
    }

    Robot *robot(S32 index) const { return dynamic_cast<Robot *>(mServer->getBot(index)); }

    // Null when no robot has the name. Tests use that to see that a robot is gone, so a lookup
    // that must succeed is asserted before its result is used at length.
    Robot *robotNamed(const std::string &name) const
    {
        for (S32 i = 0; i < mServer->getRobotListSize(); i++)
            if (Robot *bot = robot(i); bot->getRobotClientInfo()->getName() == name.c_str()) return bot;
        return nullptr;
    }

    // Runs the code in the robot's environment, called as the robot's own
    // script function; the error text, "" when it ran.
    static std::string runIn(Robot *bot, const std::string &code)
    {
        // Works in two stages: a loaded chunk defines testStep among the robot's globals, then
        // callScriptFunction runs it the way the game runs the script's own functions. That second
        // stage gives the code the robot's own context, which calling the chunk directly would
        // not.
        lua_State *L = getLuaState();
        // pcall keeps a Lua error inside testStep and leaves its text in testError. Without it the
        // error would count as a failure of the robot's script, and the text would not reach the
        // test.
        const std::string wrapped = "function testStep() local ok, e = pcall(function() " + code +
                                    " end) testError = ok and '' or tostring(e) end";
        // Code that does not compile never reaches pcall; the compiler's message on top of the
        // stack is the answer instead.
        if (luaL_loadstring(L, wrapped.c_str()) != 0) return lua_tostring(L, -1);
        // The robot's environment is stored in the registry under its script id. Made the chunk's
        // environment, it receives the globals the code sets, so two robots' testError and result
        // stay apart.
        lua_getfield(L, LUA_REGISTRYINDEX, bot->getScriptId().c_str());
        lua_setfenv(L, -2);
        lua_call(L, 0, 0);
        // True means that the call failed, here outside what pcall could catch.
        if (bot->callScriptFunction("testStep", 0)) return "(testStep failed)";
        return scriptGlobal(*bot, "testError");
    }

    // The value as Lua's tostring writes it, so nil reads "nil" and a boolean "true" or "false".
    // An error's text is returned in place of the value, which lets a test expect an error just
    // like a result.
    static std::string eval(Robot *bot, const std::string &expression)
    {
        const std::string error = runIn(bot, "result = tostring(" + expression + ")");
        return error.empty() ? scriptGlobal(*bot, "result") : error;
    }

    std::unique_ptr<ServerGame> mServer;
};

TEST_F(RobotLevelTest, LevelLinesAndAddRobotWords)
{
    // Three lines for three outcomes: team only, a team that does not exist with a good file, and
    // a good team with a file that does not exist.
    ServerGame &game = host(WalledRoom, "Robot 1\nRobot 7 probe.bot\nRobot 1 nothere.bot\n");
    // One word keeps team -3 and takes the default robot; the bad team and
    // the missing file are dropped.
    ASSERT_EQ(game.getRobotListSize(), 1);
    EXPECT_EQ(std::filesystem::path(robot(0)->getScriptName()).filename(), "s_bot.bot");
    // The first default name, as SetUp has reset the counter.
    EXPECT_EQ(robot(0)->getRobotClientInfo()->getName(), "Addison");

    GameType *gameType = game.getGameType<GameType>();
    struct Case
    {
        std::initializer_list<const char *> words;
        std::string error;
    };
    // The teams are 0 and 1, so 5 is out of range. Of the negative numbers tried, -3 is accepted
    // and -2 is not. The level file named through "../" does exist, yet it gets the same answer as
    // a missing bot: the name must not lead out of the robots folder.
    const Case cases[] = {
        {{"5", "probe"}, "!!! Invalid team specified"},
        {{"-2", "probe"}, "!!! Invalid team specified"},
        {{"0", "nothere"}, "!!! Could not find bot file nothere"},
        {{"0", "../levels/test.level"}, "!!! Could not find bot file ../levels/test.level"},
        {{"-3", "probe", "Porter"}, ""},
        {{"1", "probe"}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gameType->addRobot(words(c.words)), c.error) << *c.words.begin();
    // The level's one robot and the two accepted cases; a refused request must leave nothing
    // behind in the list.
    EXPECT_EQ(game.getRobotListSize(), 3);
    ASSERT_NE(robotNamed("Porter"), nullptr);
    // Added without a name argument, so the script's getName falls back to 'Probe'. Team words
    // count from 0, unlike the script's team numbers further down.
    EXPECT_EQ(robotNamed("Probe")->getTeam(), 1);
    // More words than the request form carries are cut, not refused.
    TNL::Vector<StringTableEntry> many;
    many.push_back("0");
    many.push_back("probe");
    for (S32 i = 0; i < 10000; i++)
        many.push_back("x");
    EXPECT_EQ(gameType->addRobot(many), "");
    EXPECT_EQ(game.getRobotListSize(), 4);

    // A script's robot: position, 1-based team, bot file and arguments.
    EXPECT_EQ(runIn(robotNamed("Porter"), "vt:addItem(Robot.new(point.new(10, 20), 2, 'probe', 'Made'))"), "");
    // Team 2 in the script is index 1 here.
    ASSERT_NE(robotNamed("Made"), nullptr);
    EXPECT_EQ(robotNamed("Made")->getTeam(), 1);
    EXPECT_EQ(game.getRobotListSize(), 5);

    step(3);
    EXPECT_FALSE(robotNamed("Porter")->hasExploded());
    game.deleteBotByName("Porter");
    EXPECT_EQ(robotNamed("Porter"), nullptr);
    // The count is kept beside the list, so both are checked after a removal: five robots less
    // Porter leave four.
    EXPECT_EQ(game.getRobotCount(), 4);
    game.deleteAllBots();
    EXPECT_EQ(game.getRobotListSize(), 0);
    EXPECT_EQ(game.getRobotCount(), 0);
}

TEST_F(RobotLevelTest, NamesFromScripts)
{
    writeText("robots/noname.bot", "function main() end\n");
    writeText("robots/nilname.bot", "function getName() return nil end\nfunction main() end\n");
    writeText("robots/tablename.bot", "function getName() return {} end\nfunction main() end\n");
    LogCapture warnings(TNL::LogWarning);
    LogCapture errors(TNL::LogError);
    ServerGame &game = host(WalledRoom);
    GameType *gameType = game.getGameType<GameType>();

    // The request itself succeeds, because the bot file was found. The script's failure shows only
    // in the log and in the robot's removal.
    EXPECT_EQ(gameType->addRobot(words({"0", "noname"})), "");
    // Its getName failed: it joined as the placeholder name and is on its way out.
    EXPECT_NE(game.findClientInfo("ChumpChange"), nullptr);
    EXPECT_TRUE(std::any_of(errors.lines.begin(), errors.lines.end(),
                            [](const std::string &line) { return line.find(RobotErrorPrefix) != std::string::npos; }));
    // Removal is not immediate; one frame is enough to carry it out.
    step(1);
    EXPECT_EQ(game.findClientInfo("ChumpChange"), nullptr);

    EXPECT_EQ(gameType->addRobot(words({"0", "nilname"})), "");
    // nil is a valid way to ask for a default name and gives no warning. That it is still
    // "Addison" shows that the failed robot before it used up no default name.
    EXPECT_NE(game.findClientInfo("Addison"), nullptr);
    EXPECT_TRUE(warnings.lines.empty());
    EXPECT_EQ(gameType->addRobot(words({"0", "tablename"})), "");
    EXPECT_NE(game.findClientInfo("Alexis"), nullptr);
    // A value of the wrong type also gets a default name, the next one in turn, but with a warning
    // that says which.
    EXPECT_EQ(warnings.lines, std::vector<std::string>{
                                  "Robot error retrieving name (returned value was not a string).  Using \"Alexis\"."});
    // Same names are made unique.
    EXPECT_EQ(gameType->addRobot(words({"0", "probe", "Alexis"})), "");
    // The probe asks for "Alexis", which the robot before it already holds, so a numbered suffix
    // is added.
    EXPECT_NE(game.findClientInfo("Alexis.0"), nullptr);

    // The counter wraps at 256, not at 24: after 256 more names the next is
    // the first again.
    Robot::resetDefaultNameCounter();
    // 24 calls use up the list of names, and the 25th starts it again. With the 231 that follow,
    // 256 calls have been made, and the counter is back at 0. A counter that ran on would give
    // name 256 % 24 = 16, not the first.
    for (S32 i = 0; i < 24; i++)
        Robot::getDefaultName();
    EXPECT_EQ(Robot::getDefaultName(), "Addison");
    for (S32 i = 0; i < 255 - 24; i++)
        Robot::getDefaultName();
    EXPECT_EQ(Robot::getDefaultName(), "Addison");
}

TEST_F(RobotLevelTest, ScriptsListRobotsAmongThePlayersInRobotListOrder)
{
    ServerGame &game = host(WalledRoom);
    GameType *gameType = game.getGameType<GameType>();
    EXPECT_EQ(gameType->addRobot(words({"0", "probe", "Bea"})), "");
    EXPECT_EQ(gameType->addRobot(words({"1", "probe", "Al"})), "");
    step(1);
    // A loop is a statement and eval takes an expression, so it is wrapped in a function that is
    // called on the spot.
    const std::string names = "local n = '' for _, p in ipairs(vt:getGameInfo():getPlayers()) do "
                              "n = n .. p:getName() .. ' ' end return n";
    // Bea was added first; an order by name would put Al in front.
    EXPECT_EQ(eval(robot(0), "(function() " + names + " end)()"), "Bea Al ");
}

TEST_F(RobotLevelTest, TeamsListHumansThenRobotsAndRecountBeforeCounting)
{
    ServerGame &game = host(WalledRoom);
    gServerGame = &game; // teams answer for the process's server game
    GameType *gameType = game.getGameType<GameType>();
    ASSERT_EQ(gameType->addRobot(words({"0", "probe", "Bea"})), "");
    ASSERT_EQ(gameType->addRobot(words({"1", "probe", "Al"})), "");
    ASSERT_EQ(gameType->addRobot(words({"0", "probe", "Cy"})), "");
    step(1);
    // Humans without a connection, as far as the teams are concerned.
    ClientInfo *hu = new FullClientInfo(&game, nullptr, StringTableEntry("Hu"), false);
    ClientInfo *ann = new FullClientInfo(&game, nullptr, StringTableEntry("Ann"), false);
    game.addToClientList(hu);
    game.addToClientList(ann);
    hu->setTeamIndex(0);
    ann->setTeamIndex(1);

    // Takes the script's team number, which counts from 1: names(1) asks about team index 0.
    const auto names = [](S32 team) {
        return "(function() local n = '' for _, p in ipairs(vt:getGameInfo():getTeam(" + std::to_string(team) +
               "):getPlayers()) do n = n .. p:getName() .. ' ' end return n end)()";
    };
    const auto count = [](S32 team) { return "vt:getGameInfo():getTeam(" + std::to_string(team) + "):getPlayerCount()"; };
    struct Read
    {
        std::string expression;
        const char *expected;
    };
    // Hu comes before Bea although he joined after her, so humans lead whatever the order of
    // joining. The player count leaves robots out: team 1 lists three names and counts 1.
    const std::vector<Read> before = {
        {names(1), "Hu Bea Cy "}, {names(2), "Ann Al "}, {count(1), "1"}, {count(2), "1"}};
    for (const Read &c : before)
        EXPECT_EQ(eval(robot(0), c.expression), c.expected) << c.expression;

    // Ann switches and Hu leaves: each count is made afresh.
    ann->setTeamIndex(0);
    game.removeFromClientList(hu);
    // Nothing steps the game between the changes and these reads, so a count kept from the last
    // frame would still say 1 for team 2. It must be 0 even though the robot Al is listed there.
    const std::vector<Read> after = {
        {names(1), "Ann Bea Cy "}, {names(2), "Al "}, {count(1), "1"}, {count(2), "0"}};
    for (const Read &c : after)
        EXPECT_EQ(eval(robot(0), c.expression), c.expected) << c.expression;
}

TEST_F(RobotLevelTest, ScriptErrorsAndRunawayScriptsEndOnlyThatRobot)
{
    writeText("robots/broken.bot", "function main( end\n");
    writeText("robots/spinner.bot", "function getName() return 'Spinner' end\nfunction main() end\n"
                                    "function onTick() while true do end end\n");
    writeText("robots/counter.bot", "function getName() return 'Counter' end\nfunction main() ticks = 0 end\n"
                                    "function onTick() ticks = ticks + 1 end\n");
    // Script errors and the "terminated" line are logged under different types, so both are
    // captured, and from before the level loads, because broken.bot fails during loading.
    LogCapture log(TNL::LogError | TNL::LogLuaObjectLifecycle);
    ServerGame &game = host(WalledRoom, "Robot 0 counter.bot\nRobot 1 broken.bot\n");
    step(1);
    ASSERT_EQ(game.getRobotListSize(), 1);
    auto logged = [&](const std::string &text)
    {
        return std::any_of(log.lines.begin(), log.lines.end(),
                           [&](const std::string &line) { return line.find(text) != std::string::npos; });
    };
    // Its start failed once: the level's start does not run it again.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string &line) { return line.rfind(RobotErrorPrefix, 0) == 0; }),
              1);
    EXPECT_TRUE(logged("broken.bot terminated (1 bots left)"));

    // Accepted, since getName and main are fine; the endless loop starts only with the first
    // onTick.
    EXPECT_EQ(game.getGameType<GameType>()->addRobot(words({"1", "spinner"})), "");
    ASSERT_EQ(game.getRobotListSize(), 2);
    // Enough frames for the script to run out of its budget and for its robot to be removed.
    step(5);
    ASSERT_EQ(game.getRobotListSize(), 1);
    EXPECT_EQ(robot(0)->getRobotClientInfo()->getName(), "Counter");
    EXPECT_TRUE(logged(ScriptBudgetMessage));
    // Exactly three more ticks in three frames show that the other script is still called once per
    // frame and that the aborted one left the shared Lua state usable.
    const std::string before = scriptGlobal(*robot(0), "ticks");
    step(3);
    EXPECT_EQ(std::stoi(scriptGlobal(*robot(0), "ticks")), std::stoi(before) + 3);
}

TEST_F(RobotLevelTest, MethodEdgeCases)
{
    ServerGame &game = host(WalledRoom, "Robot 0 probe.bot Near\nRobot 1 probe.bot Far\n");
    ASSERT_EQ(game.getRobotListSize(), 2);
    step(1);
    Robot *near = robotNamed("Near");
    Robot *far = robotNamed("Far");
    ASSERT_TRUE(near && far);
    // Far is out of Near's view, beyond the wall.
    far->setPosVelAng(Point(800, 800), Point(0, 0), 0);

    EXPECT_EQ(eval(near, "bot:getPlayerInfo():getScore()"), "0");
    EXPECT_EQ(eval(near, "bot:getPlayerInfo():getRating()"), "0.5");
    EXPECT_EQ(eval(near, "bot:getPlayerInfo():isRobot()"), "true");

    // With no argument only enemies in view count, so Far is not found. With -1 the range is
    // unlimited and the wall does not matter.
    EXPECT_EQ(eval(near, "bot:findClosestEnemy()"), "nil");
    EXPECT_EQ(eval(near, "bot:findClosestEnemy(-1) ~= nil"), "true");
    EXPECT_EQ(eval(near, "bot:findClosestEnemy(-1):getPlayerInfo():getName()"), "Far");

    // Thrust: none to its own position, full to a far point.
    EXPECT_EQ(runIn(near, "bot:setThrustToPt(bot:getPos())"), "");
    // A direction to the robot's own position has no length; the move must come out as zero and
    // not as NaN from a division by it.
    EXPECT_EQ(near->getCurrentMove().x, 0);
    EXPECT_EQ(near->getCurrentMove().y, 0);
    EXPECT_EQ(runIn(near, "bot:setThrustToPt(point.new(-500, 100000))"), "");
    // Thrust is a fraction of full power, so even a point 100000 away gives a vector of length 1.
    EXPECT_NEAR(std::hypot(near->getCurrentMove().x, near->getCurrentMove().y), 1, 1e-5);

    // The default loadout has no spy bug; a mine has no firing solution.
    EXPECT_NE(runIn(near, "bot:fireWeapon(Weapon.SpyBug)").find(WeaponNotEquippedMessage), std::string::npos);
    EXPECT_NE(runIn(near, "bot:fireModule(Module.Cloak)").find(ModuleNotEquippedMessage), std::string::npos);
    // Near still stands about its spawn at (-500, -500), so Far is now some 200 away with nothing
    // between them.
    far->setPosVelAng(Point(-500, -300), Point(0, 0), 0);
    EXPECT_EQ(eval(near, "bot:getFiringSolution(bot:findClosestEnemy()) ~= nil"), "true");
    EXPECT_EQ(runIn(near, "bot:setLoadoutNow(Module.Shield, Module.Turbo, Weapon.Mine, Weapon.Burst, "
                          "Weapon.Triple)"),
              "");
    // The first weapon of the new loadout becomes the active one. The firing solution depends on
    // it, so the same target that had one a moment ago now has none, while the intercept course
    // remains.
    EXPECT_EQ(eval(near, "bot:getActiveWeapon() == Weapon.Mine"), "true");
    EXPECT_EQ(eval(near, "bot:getFiringSolution(bot:findClosestEnemy())"), "nil");
    EXPECT_EQ(eval(near, "bot:getInterceptCourse(bot:findClosestEnemy()) ~= nil"), "true");

    // Waypoints to a point in sight, to NaN and far off the level.
    EXPECT_EQ(runIn(near, "local p = bot:getWaypoint(point.new(-500, -400)) result = p.x .. ',' .. p.y"), "");
    // A target in sight is its own waypoint. No search is made, and the flight plan stays empty.
    EXPECT_EQ(scriptGlobal(*near, "result"), "-500,-400");
    EXPECT_TRUE(near->getFlightPlan().empty());
    // NaN is refused with a script error, whereas a finite point that lies in no zone is an
    // ordinary question with the answer nil.
    EXPECT_EQ(eval(near, "bot:getWaypoint(point.new(0/0, 0))"), LuaNotFiniteMessage);
    EXPECT_EQ(eval(near, "bot:getWaypoint(point.new(1e30, 1e30))"), "nil");

    // The efficiency warning once per call without a table.
    LogCapture warnings(TNL::LogWarning);
    // Created here, the capture holds only the warnings of these two calls. The result is 1, as
    // the search leaves out the asking robot. With a table to fill as first argument, the second
    // call adds no warning.
    EXPECT_EQ(eval(near, "#bot:findVisibleObjects(ObjType.Robot, ObjType.Ship)"), "1");
    EXPECT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(eval(near, "#bot:findVisibleObjects({}, ObjType.Robot)"), "1");
    EXPECT_EQ(warnings.lines.size(), 1u);
}

TEST_F(RobotLevelTest, LoadoutsAScriptAsksForApplyAtOnceInALoadoutZoneOfTheShipsTeam)
{
    // Team 0's spawn stands in a loadout zone of team 0; team 1's in none.
    host(std::string(WalledRoom) + "LoadoutZone 0 -600 -600 -400 -600 -400 -400 -600 -400\n",
         "Robot 0 probe.bot In\nRobot 1 probe.bot Out\n");
    step(1);
    Robot *in = robotNamed("In");
    Robot *out = robotNamed("Out");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // Lists the two modules and then the three weapons as numbers; "6 2 8 9 11" below is Armor,
    // Sensor, Bouncer, Triple, Seeker.
    const std::string loadout = "table.concat(bot:getLoadout(), ' ')";
    const std::string fresh = "1 0 7 12 10";
    ASSERT_EQ(eval(in, loadout), fresh);

    struct Call
    {
        const char *code;
        const char *inZone; // the ship's loadout afterwards
    };
    // The rows build on each other and must stay in this order. The second replaces the first
    // weapon, 8 by 10, the third the second module, 2 by 3. Slots count from 1 within their own
    // kind.
    const Call calls[] = {
        {"bot:setLoadout(Module.Armor, Module.Sensor, Weapon.Bouncer, Weapon.Triple, Weapon.Seeker)", "6 2 8 9 11"},
        {"bot:setLoadoutWeapon(1, Weapon.Burst)", "6 2 10 9 11"},
        {"bot:setLoadoutModule(2, Module.Repair)", "6 3 10 9 11"},
    };
    for (const Call &c : calls)
    {
        EXPECT_EQ(runIn(in, c.code), "") << c.code;
        EXPECT_EQ(eval(in, loadout), c.inZone) << c.code;
        // The same call raises no error outside a zone, and the current loadout stays as it was.
        EXPECT_EQ(runIn(out, c.code), "") << c.code;
        EXPECT_EQ(eval(out, loadout), fresh) << c.code << ": outside a zone it waits for the next spawn";
    }
}

TEST_F(RobotLevelTest, SearchesForTypeTwelveReturnTheNavigationZones)
{
    host(WalledRoom, "Robot 0 probe.bot Near\n");
    step(1);
    Robot *near = robotNamed("Near");
    ASSERT_NE(near, nullptr);
    const BotZoneList &zones = getBotZoneList();
    ASSERT_GT(zones.size(), 1);
    // The expected number comes straight from the zones' own database, which is separate from the
    // game objects, so the Lua searches are held against a plain search of the same area.
    const auto zonesMeeting = [](const Rect &area)
    {
        Vector<DatabaseObject *> found;
        getBotZoneDatabase()->findObjects(TypeNumber::BotNavMeshZone, found, area);
        return std::to_string(found.size());
    };

    EXPECT_EQ(eval(near, "#vt:findAllObjects({}, 12)"), std::to_string(zones.size()));
    // Zones come first, then the game objects of the other types.
    EXPECT_EQ(eval(near, "#vt:findAllObjects({}, ObjType.Robot, 12)"), std::to_string(zones.size() + 1));
    EXPECT_EQ(eval(near, "vt:findAllObjects({}, ObjType.Robot, 12)[1]:getObjType()"), "12");
    const BotNavMeshZone *first = zones[0];
    EXPECT_EQ(eval(near, "vt:findAllObjects({}, 12)[1]:getId()"), std::to_string(first->getZoneId()));
    // std::to_string keeps six decimals, so the centre may be slightly rounded on its way into
    // Lua. The comparison below therefore allows 0.01 instead of asking for equality.
    const std::string centre = "point.new(" + std::to_string(first->getCenter().x) + ", " +
                               std::to_string(first->getCenter().y) + ")";
    EXPECT_EQ(eval(near, "point.distanceTo(vt:findAllObjects({}, 12)[1]:getPos(), " + centre + ") < 0.01"),
              "true");
    EXPECT_EQ(eval(near, "#vt:findAllObjects({}, 12)[1]:getGeom()"),
              std::to_string(first->getOutline()->size()));

    EXPECT_EQ(eval(near, "#vt:findAllObjectsInArea({}, point.new(-600, -600), point.new(-400, -400), 12)"),
              zonesMeeting(Rect(Point(-600, -600), Point(-400, -400))));
    // Zones are found by the view area alone: walls in between do not reduce the number.
    EXPECT_EQ(eval(near, "#bot:findVisibleObjects({}, 12)"), zonesMeeting(near->getViewArea()));
    EXPECT_EQ(eval(near, "bot:findVisibleObjects({}, 12)[1]:getObjType()"), "12");
}

TEST_F(RobotLevelTest, AKilledRobotWaitsInTheGameAndRespawns)
{
    writeText("robots/watcher.bot", "function getName() return 'Watcher' end\nfunction main() kills = 0 "
                                    "vt:subscribe(Event.ShipKilled) end\nfunction onShipKilled() kills = kills + 1 end\n");
    ServerGame &game = host(WalledRoom, "Robot 0 probe.bot Victim\nRobot 1 watcher.bot\n");
    step(1);
    Robot *victim = robotNamed("Victim");
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(runIn(victim, "bot:setHealth(0)"), "");
    // The death takes effect inside the call, before the next frame.
    EXPECT_TRUE(victim->hasExploded());
    step(2);
    // Still in the game, and no ShipKilled for a robot.
    EXPECT_EQ(robotNamed("Victim"), victim);
    EXPECT_EQ(scriptGlobal(*robotNamed("Watcher"), "kills"), "0");
    // The division rounds down, so two frames are added to be past the delay: the respawn must
    // have happened by then, wherever in a frame it falls due.
    step(S32(GameType::RespawnDelayMs / StepMs) + 2);
    EXPECT_FALSE(victim->hasExploded());
    EXPECT_EQ(game.getRobotListSize(), 2);
}

TEST_F(RobotLevelTest, BalancingFillsAndTrimsTeams)
{
    ServerGame &game = host(WalledRoom);
    GameType *gameType = game.getGameType<GameType>();
    IniSettings &ini = game.getSettings()->getIniSettings();
    ini.minBalancedPlayers = 5;
    // getBotCount returns what the last count stored, so the players are counted again before each
    // read.
    auto perTeam = [&](S32 team)
    {
        game.countTeamPlayers();
        return static_cast<Team *>(game.getTeam(team))->getBotCount();
    };
    // Five players wanted on two teams: default robots fill the game.
    gameType->balanceRobots();
    EXPECT_EQ(game.getRobotListSize(), 5);
    EXPECT_EQ(perTeam(0) + perTeam(1), 5);
    // Five on two teams can only be three and two.
    EXPECT_LE(std::abs(perTeam(0) - perTeam(1)), 1);
    // Two wanted: each team is cut to one.
    ini.minBalancedPlayers = 2;
    gameType->balanceRobots();
    EXPECT_EQ(perTeam(0), 1);
    EXPECT_EQ(perTeam(1), 1);
}

TEST_F(RobotLevelTest, BalancingAddsNoRobotToALevelThatRefusesThem)
{
    std::string level = WalledRoom;
    // Put in as a line of its own ahead of the teams. It does not keep out the robots that the
    // level itself lists, as the count below shows.
    level.insert(level.find("Team Blue"), "Specials NoBots\n");
    ServerGame &game = host(level, "Robot 0 probe.bot A\nRobot 0 probe.bot B\nRobot 0 probe.bot C\n");
    ASSERT_FALSE(game.getGameType<GameType>()->areBotsAllowed());
    ASSERT_EQ(game.getRobotListSize(), 3);
    game.getSettings()->getIniSettings().minBalancedPlayers = 6;
    game.getGameType<GameType>()->balanceRobots();
    EXPECT_EQ(game.getRobotListSize(), 3) << "three of the level's own, none added";
    // Trimming still evens out the level's own.
    game.getSettings()->getIniSettings().minBalancedPlayers = 2;
    game.getGameType<GameType>()->balanceRobots();
    // All three stand on team 0. Two wanted on two teams means one each, so team 0 goes from three
    // to one, and the place on team 1 stays empty because no robot may be added.
    EXPECT_EQ(game.getRobotListSize(), 1);
}

TEST_F(RobotLevelTest, OneTeamMakesTeammatesEnemies)
{
    const std::string oneTeam = "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n";
    host(oneTeam, "Robot 0 probe.bot A\nRobot 0 probe.bot B\n");
    ASSERT_EQ(mServer->getRobotListSize(), 2);
    step(1);
    // Both are on team 0, which would make them friends if there were a second team. The answer B
    // also shows that a robot is not its own enemy.
    EXPECT_EQ(eval(robotNamed("A"), "bot:findClosestEnemy():getPlayerInfo():getName()"), "B");
}

TEST_F(RobotLevelTest, TheDefaultRobotSparesAnEnemyJustRespawnedThenFights)
{
    host(WalledRoom, "Robot 0 s_bot.bot\nRobot 1 probe.bot Target\n");
    step(1);
    // s_bot.bot was given no name, so it carries the first default name.
    Robot *hunter = robotNamed("Addison");
    Robot *target = robotNamed("Target");
    ASSERT_TRUE(hunter && target);
    // In sight of the target, which stands on its spawn point at full health.
    hunter->setPosVelAng(Point(150, -300), Point(0, 0), 0);
    target->setPosVelAng(Point(500, -500), Point(0, 0), 0);
    auto shots = [&] { return hunter->getRobotClientInfo()->getStatistics().getTotalShots(); };

    step(S32(1500 / StepMs));
    EXPECT_EQ(shots(), 0u);
    // Rules out that the hunter was silent only because it was dead.
    EXPECT_FALSE(hunter->hasExploded());
    S32 frames = 0;
    // Up to 90 more frames, ended by the first shot, so the message below can name the time that
    // really passed.
    for (; frames < S32(3000 / StepMs) && shots() == 0; frames++)
        step(1);
    EXPECT_GT(shots(), 0u) << "no shot in " << (1500 + frames * StepMs) << " ms";
}

TEST_F(RobotLevelTest, RobotsReachTargetsBehindWallsAndShareSearches)
{
    ServerGame &game = host(WalledRoom, "Robot 0 runner.bot 500 -500\n");
    ASSERT_EQ(game.getRobotListSize(), 1);
    Robot *runner = robot(0);
    // The first tick calls getWaypoint, and that fills the flight plan.
    step(1);
    // The first plan: every point seen from the one before it.
    const Vector<Point> plan = runner->getFlightPlan();
    ASSERT_GE(plan.size(), 2);
    GridDatabase *walls = game.getGameObjDatabase();
    for (S32 i = plan.size() - 1; i > 0; i--)
        EXPECT_TRUE(walls->pointCanSeePoint(plan[i], plan[i - 1])) << i;
    EXPECT_TRUE(walls->pointCanSeePoint(plan.last(), runner->getActualPos()));

    S32 frames = 0;
    // y grows downwards, so the deepest point is the largest y. The start value lies at the room's
    // top edge and is replaced in the first frame.
    F32 lowest = -1000; // the deepest it went: round the wall's end at y = 500
    // At most 900 frames, about 30 seconds of game time, so a robot that gets stuck fails the test
    // instead of hanging it.
    for (; frames < 900 && (runner->getActualPos() - Point(500, -500)).len() > 60; frames++)
    {
        step(1);
        lowest = std::max(lowest, runner->getActualPos().y);
    }
    EXPECT_LT((runner->getActualPos() - Point(500, -500)).len(), 60);
    // Reaching the goal is not enough: the path must have gone below the wall's end and not
    // through the wall.
    EXPECT_GT(lowest, 500);

    // Two robots in one zone asking for the same far zone (one the runner
    // never asked for): one search.
    GameType *gameType = game.getGameType<GameType>();
    ASSERT_EQ(gameType->addRobot(words({"0", "probe", "P1"})), "");
    ASSERT_EQ(gameType->addRobot(words({"0", "probe", "P2"})), "");
    step(1);
    Robot *p1 = robotNamed("P1");
    Robot *p2 = robotNamed("P2");
    // The same position for both guarantees the same start zone, and the cached path can only be
    // shared between requests with equal start and target zones.
    p1->setPosVelAng(Point(800, -800), Point(0, 0), 0);
    p2->setPosVelAng(Point(800, -800), Point(0, 0), 0);
    // Each search moves this marker on by 2, so it serves to count searches. It is 16 bits wide,
    // hence the casts: 65534 + 2 has to compare as 0.
    const U16 marker = getPathSearchClosedMarker();
    EXPECT_NE(eval(p1, "bot:getWaypoint(point.new(-800, 800))"), "nil");
    EXPECT_EQ(getPathSearchClosedMarker(), U16(marker + 2));
    EXPECT_NE(eval(p2, "bot:getWaypoint(point.new(-800, 800))"), "nil");
    EXPECT_EQ(getPathSearchClosedMarker(), U16(marker + 2));

    // The closed box: a failed search, cached as such.
    EXPECT_EQ(eval(p1, "bot:getWaypoint(point.new(700, 700))"), "nil");
    // Read after the first failure, so an unchanged value proves that the second robot's question
    // started no search.
    const U16 afterFailure = getPathSearchClosedMarker();
    EXPECT_EQ(eval(p2, "bot:getWaypoint(point.new(700, 700))"), "nil");
    EXPECT_EQ(getPathSearchClosedMarker(), afterFailure);
    // An empty path in the cache stands for "no way there", which is what spares the second
    // search.
    EXPECT_TRUE(std::any_of(gameType->getBotPathCache().begin(), gameType->getBotPathCache().end(),
                            [](const auto &entry) { return entry.second.empty(); }));

    // A new level forgets it.
    game.switchLevel(0);
    // The game type is fetched again, because gameType was taken from the level before the switch.
    EXPECT_TRUE(game.getGameType<GameType>()->getBotPathCache().empty());
}

} // namespace
