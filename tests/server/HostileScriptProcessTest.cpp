// Hostile scripts on the real dedicated server, one server per case: level
// generators and robots that would hang it (work inside library functions,
// script code the program reaches through an environment, collections,
// message handlers, native geometry work) or flood it (objects, walls,
// files, teleporter destinations, memory), numbers nothing in the program
// holds, and a level generator a player uploads.
// After each the script is stopped and logged (or confined), the level
// plays, the server answers a ping and admits a player, its resident memory
// stays under ServerMemoryBound, and it ends cleanly on SIGTERM.
//
// Bounds: each start waits at most 20 s (a stopped script may take its
// 2 s clock first), each awaited line, ping and join at most 20 s, a join
// that receives the most walls a script may add 60 s: safety nets for a hung
// server, far beyond what a loaded machine takes.
#include "tests/server/ServerProcess.h"

#include "game/GameConnection.h"
#include "game/LevelTransfer.h"
#include "scripting/LuaGlobals.h"
#include "scripting/LuaState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;
constexpr U32 SyncOfManyWallsMs = 60000;
// Far more than a server on these levels needs, far less than the floods
// took before they were bounded (1.46 GB for 2,000,000 items).
constexpr size_t ServerMemoryBound = size_t(1) << 30;

const char *const LevelHead =
    "LevelFormat 2\nGameType 10 8\nLevelName Hostile\nTeam Blue 0 0 1\nSpawn 0 0 0\n";

struct HostileCase
{
    const char *name;
    const char *levelgen; // the level's generator, or null
    const char *robot;    // the level's robot, or null
    const char *logged;   // what the log must show, if anything
    bool needsTicks;      // the script misbehaves in its ticks: a player must be in
    U32 joinLimitMs = WaitMs;
};

void PrintTo(const HostileCase &c, std::ostream *out)
{
    *out << c.name;
}

const HostileCase Cases[] = {
    {"Backtracking", "function main() string.find(('a'):rep(40), ('a*'):rep(40) .. 'b') end", nullptr,
     ScriptBudgetMessage, false},
    {"EmptyRepetitions", "function main() for i = 1, 1e9 do string.rep('', 2147483647) end end", nullptr,
     ScriptBudgetMessage, false},
    {"LongStringsAlike",
     "function main() local t, base = {}, ('x'):rep(1000) for i = 1, 100000 do t[i] = base .. i end end",
     nullptr, nullptr, false},
    {"CollectionsEveryTick",
     "function main() vt:subscribe(Event.Tick) end\n"
     "function onTick() for i = 1, 100000 do collectgarbage('collect') end ticked = true end",
     nullptr, nullptr, true},
    {"StoppedCollector", "function main() collectgarbage('stop') end", nullptr,
     "collectgarbage option 'stop' is not allowed", false},
    {"LoopingIndexAtSubscription", nullptr,
     "setmetatable(_G, {__index = function() while true do end end})\nfunction main() end",
     ScriptBudgetMessage, false},
    {"ItemsInMain",
     "function main() for i = 1, 2000000 do vt:addItem(ResourceItem.new(point.new(i % 100 * 50, 300))) end "
     "end",
     nullptr, "script stopped: ", false},
    {"ItemsEveryTick",
     "function main() vt:subscribe(Event.Tick) end\n"
     "function onTick() for i = 1, 200000 do vt:addItem(ResourceItem.new(point.new(i % 100 * 50, 300))) end "
     "end",
     nullptr, "script stopped: ", true},
    {"Walls",
     "function main() for i = 1, 500000 do\n"
     "  vt:addItem(WallItem.new(point.new(1000, i * 40), point.new(1100, i * 40), 10)) end end",
     nullptr, ScriptWallsMessage, false, SyncOfManyWallsMs},
    {"FileFlood",
     "n, megabyte = 0, ('x'):rep(1000):rep(1000)\nfunction main() vt:subscribe(Event.Tick) end\n"
     "function onTick() for i = 1, 4 do n = n + 1 writeToFile('flood' .. n, megabyte) end end",
     nullptr, "writeToFile refused: a script may make", true},
    // Rings within rings of alternating turn: a tree as deep as they are many.
    {"DeepClippingTree",
     "function main() local rings = {} for i = 1, 1000 do local r = 10 * i\n"
     "  local ring = {point.new(-r, -r), point.new(r, -r), point.new(r, r), point.new(-r, r)}\n"
     "  if i % 2 == 0 then ring = {ring[4], ring[3], ring[2], ring[1]} end rings[i] = ring end\n"
     "  Geom.clipPolygonsAsTree(ClipType.Union, rings, {}) end",
     nullptr, "nests deeper than", false},
    {"LoopingMessageHandler",
     "function main() xpcall(function() while true do end end, function() while true do end end) end",
     nullptr, ScriptBudgetMessage, false},
    {"LoopingStackTracerOfARobot", nullptr,
     "function _stackTracer() while true do end end\nfunction getName() while true do end end\n"
     "function main() end",
     ScriptBudgetMessage, false},
    {"LoopingMessageHandlerInATick", nullptr,
     "function getName() return 'Handler' end\nfunction main() vt:subscribe(Event.Tick) end\n"
     "function onTick() xpcall(function() while true do end end, function() while true do end end) end",
     ScriptBudgetMessage, true},
    {"ClippingManyTriangles",
     "function main() local t = {} for i = 1, 60000 do local x, y = i % 300 * 7, math.floor(i / 300) * 7\n"
     "  t[i] = {point.new(x, y), point.new(x + 10, y), point.new(x, y + 10)} end\n"
     "  Geom.clipPolygons(ClipType.Union, t, {}) end",
     nullptr, "too many points", false},
    {"TriangulatingAHugePolygon",
     "function main() local p = {} for i = 1, 200000 do local a = i * 2 * math.pi / 200000\n"
     "  p[i] = point.new(1000 * math.cos(a), 1000 * math.sin(a)) end Geom.triangulate({p}) end",
     nullptr, "too many points", false},
    {"AHugePolyWall",
     "function main() local p = {} for i = 1, 100000 do local a = i * 2 * math.pi / 100000\n"
     "  p[i] = point.new(1000 * math.cos(a), 1000 * math.sin(a)) end vt:addItem(PolyWall.new(p)) end",
     nullptr, "too many points", false},
    {"HugeGeometryOfAZone",
     "function main() local p = {} for i = 1, 1000000 do p[i] = point.new(i % 1000, i / 1000) end\n"
     "  local zone = GoalZone.new() zone:setGeom(p) vt:addItem(zone) end",
     nullptr, "too many points", false},
    // Each call within the bounds, endless together: the clock ends them.
    {"BoundedGeometryWithoutEnd",
     "function circle(n) local p = {} for i = 1, n do local a = i * 2 * math.pi / n\n"
     "  p[i] = point.new(1000 * math.cos(a), 1000 * math.sin(a)) end return p end\n"
     "function main() local c = circle(4000) while true do Geom.triangulate({c}) end end",
     nullptr, ScriptBudgetMessage, false},
    {"BoundedWallsWithoutEnd",
     "function main() local ring = {} for i = 1, 4000 do local a = i * 2 * math.pi / 4000\n"
     "  ring[i] = point.new(500 * math.cos(a), 500 * math.sin(a)) end\n"
     "  while true do vt:addItem(PolyWall.new(ring)) end end",
     nullptr, "script stopped: ", false},
    {"NumbersNoShipHolds", nullptr,
     "function getName() return 'Numbers' end\n"
     "function main()\n"
     "  local floats, integers = {0/0, 1/0, -1/0, 1e39}, {0/0, 1/0, -1/0, 2^63, -2^63, 2^32 + 5}\n"
     "  local tried, refused = 0, 0\n"
     "  local function try(f, ...) tried = tried + 1\n"
     "    if not f then logprint('no method for call ' .. tried)\n"
     "    elseif pcall(f, ...) then logprint('accepted call ' .. tried) else refused = refused + 1 end end\n"
     "  for _, v in ipairs(floats) do try(bot.setHealth, bot, v) try(bot.setEnergy, bot, v)\n"
     "    try(bot.setAngle, bot, v) try(bot.setThrust, bot, v, 0) try(bot.setThrust, bot, 1, v) end\n"
     "  for _, v in ipairs(integers) do try(bot.setLoadout, bot, {v, 1, 7, 8, 9})\n"
     "    try(bot.setLoadoutNow, bot, {0, 1, 7, 8, v}) try(bot.setLoadout, bot, v, 1, 7, 8, 9)\n"
     "    try(bot.isModActive, bot, v) try(bot.fireWeapon, bot, v)\n"
     "    try(bot.setLoadoutWeapon, bot, v, 7) try(bot.setTeam, bot, v) end\n"
     "  logprint(refused == tried and 'every bad number refused' or 'some bad number accepted') end",
     "every bad number refused", false},
    {"NumbersNoItemHolds",
     "function main()\n"
     "  local floats, integers = {0/0, 1/0, -1/0, 1e39}, {0/0, 1/0, -1/0, 2^63, -2^63, 2^32 + 5}\n"
     "  local core = CoreItem.new(point.new(0, 500), 1) vt:addItem(core)\n"
     "  local speed = SpeedZone.new(point.new(500, 0), point.new(600, 0)) vt:addItem(speed)\n"
     "  local spawn = FlagSpawn.new(point.new(0, -500), 1) vt:addItem(spawn)\n"
     "  local repair = RepairItem.new(point.new(-500, 0)) vt:addItem(repair)\n"
     "  local tele = Teleporter.new(point.new(800, 800), point.new(900, 900)) vt:addItem(tele)\n"
     "  local info = vt:getGameInfo()\n"
     "  local tried, refused = 0, 0\n"
     "  local function try(f, ...) tried = tried + 1\n"
     "    if not f then logprint('no method for call ' .. tried)\n"
     "    elseif pcall(f, ...) then logprint('accepted call ' .. tried) else refused = refused + 1 end end\n"
     "  try(core.setFullHealth, core, 0)\n"
     "  for _, v in ipairs(floats) do try(core.setFullHealth, core, v) try(spawn.setSpawnTime, spawn, v)\n"
     "    try(levelgen.setGameTime, levelgen, v) try(CoreItem.new, point.new(0, 0), 1, v) end\n"
     "  for _, v in ipairs(integers) do try(speed.setSpeed, speed, v) try(repair.setRegenTime, repair, v)\n"
     "    try(tele.getDest, tele, v) try(tele.delDest, tele, v) try(core.setTeam, core, v)\n"
     "    try(vt.findObjectById, vt, v) try(levelgen.teamMsg, levelgen, 'x', v)\n"
     "    try(info.getTeam, info, v) end\n"
     "  logprint(refused == tried and 'every bad number refused' or 'some bad number accepted') end",
     nullptr, "every bad number refused", false},
    {"TeleporterDestinationsEveryTick",
     "function main() tele = Teleporter.new(point.new(0, 0), point.new(500, 0)) vt:addItem(tele)\n"
     "  vt:subscribe(Event.Tick) end\n"
     "function onTick() for i = 1, 10000 do tele:addDest(point.new(i, 500)) end end",
     nullptr, "a teleporter has at most 128 destinations", true},
    {"MemoryGrownEveryTick",
     "kept = {}\nfunction main() vt:subscribe(Event.Tick) end\n"
     "function onTick() for i = 1, 100000 do kept[#kept + 1] = {i} end end",
     nullptr, ScriptMemoryMessage, true},
};

class HostileScriptFixture : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
    }

    std::string mainLog() const { return VantrelProcess::readAll(path("app/Vantrel/vantrel.log")); }

    // Waits for the text in the main log while the clients run.
    bool logShows(const std::string &text)
    {
        return pump(WaitMs, [&] { return mainLog().find(text) != std::string::npos; });
    }

    // Answers a ping, admits a player, keeps within its memory bound.
    void expectServing(U32 joinLimitMs = WaitMs)
    {
        expectServerWell("Probe" + std::to_string(clients.size()), ServerMemoryBound, "", joinLimitMs);
    }
};

class HostileScriptProcessTest : public HostileScriptFixture, public testing::WithParamInterface<HostileCase>
{
};

using HostileUploadProcessTest = HostileScriptFixture;

TEST_P(HostileScriptProcessTest, TheScriptIsStoppedOrConfinedAndTheServerServes)
{
    const HostileCase &c = GetParam();
    makeFolder("robots");
    std::string level = LevelHead;
    std::vector<std::pair<std::string, std::string>> files;
    if (c.levelgen)
    {
        level += "Script hostile.levelgen\n";
        files.push_back({"hostile.levelgen", c.levelgen});
    }
    if (c.robot)
    {
        level += "Robot 0 hostile.bot\n";
        writeText("robots/hostile.bot", c.robot);
    }
    files.insert(files.begin(), {"hostile.level", level});
    startServer(files, {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", path("robots")});
    if (c.needsTicks) join("Player");

    if (c.logged)
    {
        EXPECT_TRUE(logShows(c.logged)) << mainLog();
    }
    expectServing(c.joinLimitMs);
    EXPECT_EQ(mainLog().find("Shutting down"), std::string::npos) << "the server goes on";
    if (c.logged && std::string(c.logged).rfind("writeToFile", 0) == 0)
    {
        // Refused from the 17th megabyte on, logged once.
        settle(500);
        EXPECT_EQ(mainLog().find(c.logged), mainLog().rfind(c.logged));
        size_t bytes = 0;
        for (const auto &entry : std::filesystem::directory_iterator(path("app/Vantrel/screenshots")))
            bytes += entry.file_size();
        EXPECT_LE(bytes, MaxScriptBytesWritten);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileScriptProcessTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<HostileCase> &info) { return info.param.name; });

// What a player can do alone with the default empty level-change password:
// upload a small level whose generator backtracks without end at its top.
TEST_F(HostileUploadProcessTest, ABacktrackingGeneratorIsStoppedAndItsLevelPlays)
{
    startServer(std::string(LevelHead), {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR},
                "[Host]\nAllowMapUpload=Yes\n");
    TestClient &uploader = join("Uploader");

    makeFolder("mine");
    writeText("mine/b.levelgen", "string.find(('a'):rep(40), ('a*'):rep(40) .. 'b')\n"
                                 "function main() end\n");
    writeText("mine/up.level", "LevelFormat 2\nGameType 10 8\nLevelName Uploaded\nScript b.levelgen\n"
                               "Team Blue 0 0 1\n");
    ASSERT_TRUE(uploader.getConnection()->transferLevelFile(path("mine/up.level"), path("mine")));

    EXPECT_TRUE(logShows(ScriptBudgetMessage)) << mainLog();
    EXPECT_TRUE(pump(WaitMs, [&] { return uploader.countLines("s2cSetLevelInfo \"Uploaded\"") > 0; }))
        << "the uploaded level plays";
    expectServing();
}

} // namespace
