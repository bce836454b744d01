// libFuzzer: every function the Lua binding offers scripts, called with
// numbers and texts no program value holds (NaN, the infinities, +-2^63,
// 2^32 + 5, a number of the input's own bits, texts of a megabyte, numeric
// texts), in a real server game with a robot, under the sanitizers. The
// functions are the methods of one object of every class scripts reach
// (made with "new", found in the level, or the runner, robot, game, team
// and player objects), the tables of global functions and the classes'
// constructors. After each input the objects the wire carries must hold
// what it can carry.
//
// An input is a list of calls: a byte for the target, one for the function,
// one for the count of arguments and one per argument choosing its value.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/items/CoreItem.h"
#include "game/items/Teleporter.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "scripting/LuaLevelGenerator.h"
#include "scripting/LuaState.h"
#include "scripting/Robot.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tnl/tnlNetBase.h"

#include "tests/tnl/QuietLogs.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace Vyn;

namespace
{

constexpr size_t MaxCallsPerInput = 16;
constexpr size_t MaxRawTextBytes = 64;
// Inputs before the game and the harness are made anew, so that what the
// calls added or used up (objects, walls, quotas) does not pile up.
constexpr int InputsPerGame = 256;
constexpr U32 StepMs = 33;
// Small, so that an input that loops or works hard ends soon.
constexpr S64 FuzzInstructionBudget = 2'000'000;
constexpr U32 FuzzTimeLimitMs = 250;

const char *const LevelText = "LevelFormat 2\n"
                              "GameType 10 8\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 -500 -500\n"
                              "Spawn 1 500 -500\n"
                              "PolyWall -1000 950 1000 950 1000 1000 -1000 1000\n"
                              "BarrierMaker 40 -1000 -900 1000 -900\n"
                              "Teleporter 0 0 300 300\n"
                              "SpeedZone 100 100 200 100 500\n"
                              "CoreItem 0 40 -300 300\n"
                              "RepairItem 600 600 10\n"
                              "EnergyItem 650 650 10\n"
                              "FlagItem 0 700 0\n"
                              "FlagSpawn 0 720 0 30\n"
                              "AsteroidSpawn 800 800 30\n"
                              "Asteroid 900 900\n"
                              "TestItem 950 950\n"
                              "ResourceItem 990 990\n"
                              "SoccerBallItem 400 -400\n"
                              "Turret 0 -900 0\n"
                              "ForceFieldProjector 1 -900 -300\n"
                              "GoalZone 0 -800 -800 -700 -800 -700 -700 -800 -700\n"
                              "LoadoutZone 0 -600 -800 -500 -800 -500 -700 -600 -700\n"
                              "Zone -400 -800 -300 -800 -300 -700\n"
                              "SlipZone -200 -800 -100 -800 -100 -700\n"
                              "LineItem 0 2 -900 -950 -800 -950\n"
                              "TextItem 0 -900 -990 -800 -990 30 Hello\n"
                              "Robot 0 probe.bot\n";

const char *const ProbeBot = "function getName() return 'Probe' end\nfunction main() end\n";

// Builds the palette of argument values and the targets: each a value and
// its functions (sorted by name), called with the value first for methods.
const char *const HarnessScript = R"(
local ring, crowd = {}, {}
for i = 1, 1000 do local a = i * 2 * math.pi / 1000 ring[i] = point.new(100 * math.cos(a), 100 * math.sin(a)) end
for i = 1, 4097 do crowd[i] = point.new(i, i % 7) end
local huge = ('x'):rep(1024 * 1024)
palette = {0/0, 1/0, -1/0, 2^63, -2^63, 2^32 + 5, 2^31, -2^31 - 1, 1e39, -0.0, 0, 1, -1, 0.5, 7, 14, 3,
           huge, '', 'nan', '1e400', '-inf', '0x7fffffffffffffff', huge .. '\n', 'probe.bot',
           point.new(0/0, 0), point.new(1/0, -1/0), point.new(3e38, 3e38), point.new(0, 0), point.new(10, 20),
           {}, {0/0, 1/0, 2^63}, {point.new(0, 0), point.new(0/0, 1), point.new(2, 2)}, ring, {ring}, crowd,
           {crowd}, {ring, ring, ring, ring, ring}, {7, 8, 9, 0, 1}, {{}}, true, false}

targets = {}
local function functionsOf(t, skipPrivate)
  local names = {}
  for name, value in pairs(t) do
    if type(name) == 'string' and type(value) == 'function' and not (skipPrivate and name:sub(1, 2) == '__') then
      names[#names + 1] = name
    end
  end
  table.sort(names)
  local functions = {}
  for i, name in ipairs(names) do functions[i] = t[name] end
  return functions
end
local function addObject(value)
  if type(value) == 'userdata' then
    targets[#targets + 1] = {value = value, self = true, functions = functionsOf(getmetatable(value), true)}
  end
end
local function addTable(t)
  targets[#targets + 1] = {value = t, self = false, functions = functionsOf(t, false)}
end

addObject(vt) addObject(levelgen) addObject(bot)
local info = vt:getGameInfo() addObject(info)
if info then addObject(info:getTeam(1)) end
if bot then addObject(bot:getPlayerInfo()) end
local types = {} for i = 0, 37 do types[#types + 1] = i end
for _, object in ipairs(vt:findAllObjects({}, unpack(types))) do addObject(object) end
local classes = {}
for name, value in pairs(_G) do
  if type(value) == 'table' and rawget(value, 'new') then classes[#classes + 1] = name end
end
table.sort(classes)
for _, name in ipairs(classes) do
  addTable({new = _G[name].new})
  local ok, object = pcall(_G[name].new)
  if ok then addObject(object) end
end
addTable(Geom) addTable(point)
addTable({logprint = logprint, print = print, getRandomNumber = getRandomNumber, getMachineTime = getMachineTime,
          findFile = findFile, writeToFile = writeToFile, readFromFile = readFromFile, xpcall = xpcall,
          getfenv = getfenv, setfenv = setfenv, collectgarbage = collectgarbage, loadstring = loadstring,
          loadfile = loadfile, dofile = dofile})

function fuzzCall(target, index, ...)
  local t = targets[target]
  local f = t.functions[index]
  if t.self then return f(t.value, ...) end
  return f(...)
end
)";

// A generator whose failures change nothing: the next call goes on.
class HarnessRunner : public LuaLevelGenerator
{
  public:
    using LuaLevelGenerator::LuaLevelGenerator;
    void terminate() override {}

    // Runs the text in the environment, as the script's top level; a
    // failure ends the program with the error.
    void runText(const std::string &text)
    {
        lua_State *L = getLuaState();
        if (luaL_loadstring(L, text.c_str()) == 0)
        {
            setEnvironment();
            if (callWithContext(L, 0, 0, 0) == 0) return;
        }
        std::fprintf(stderr, "the harness failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
};

struct Fixture
{
    std::string root;
    std::unique_ptr<ServerGame> game;
    std::unique_ptr<HarnessRunner> harness;
    std::vector<S32> functionCounts; // per target
    S32 paletteSize = 0;
    int inputs = 0;
};

std::string makeRoot()
{
    char pattern[] = "/tmp/lua_binding_fuzzer.XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made) std::abort();
    const std::string root = made;
    for (const char *folder : {"levels", "robots", "screenshots"})
        std::filesystem::create_directory(root + "/" + folder);
    std::ofstream(root + "/levels/fuzz.level") << LevelText;
    std::ofstream(root + "/robots/probe.bot") << ProbeBot;
    return root;
}

S32 tableLength(lua_State *L, S32 index)
{
    return S32(lua_objlen(L, index));
}

void readTargets(Fixture &fixture)
{
    lua_State *L = getLuaState();
    fixture.functionCounts.clear();
    lua_getfield(L, LUA_REGISTRYINDEX, fixture.harness->getScriptId().c_str());
    lua_getfield(L, -1, "targets");
    for (S32 i = 1; i <= tableLength(L, -1); i++)
    {
        lua_rawgeti(L, -1, i);
        lua_getfield(L, -1, "functions");
        fixture.functionCounts.push_back(tableLength(L, -1));
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, "palette");
    fixture.paletteSize = tableLength(L, -1);
    lua_settop(L, 0);
}

void makeGame(Fixture &fixture)
{
    fixture.harness.reset();
    fixture.game.reset();
    auto settings = std::make_shared<GameSettings>();
    auto source =
        std::make_shared<FolderLevelSource>(std::vector<std::string>{"fuzz.level"}, fixture.root + "/levels");
    if (!source->readLevelInfo(fixture.root + "/levels/fuzz.level", 0)) std::abort();
    fixture.game =
        std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
    fixture.game->switchLevel(0);
    fixture.game->leaveSuspension();

    fixture.harness = std::make_unique<HarnessRunner>(fixture.game.get(), "", std::vector<std::string>{});
    if (!fixture.harness->prepareEnvironment()) std::abort();
    lua_State *L = getLuaState();
    lua_getfield(L, LUA_REGISTRYINDEX, fixture.harness->getScriptId().c_str());
    auto *robot =
        fixture.game->getRobotListSize() > 0 ? dynamic_cast<Robot *>(fixture.game->getBot(0)) : nullptr;
    pushLuaObject<Robot>(L, robot);
    lua_setfield(L, -2, "bot");
    lua_settop(L, 0);
    // The harness's own making takes longer than a fuzzed call may.
    setScriptInstructionBudget(DefaultScriptInstructionBudget);
    setScriptTimeLimit(DefaultScriptTimeLimitMs);
    fixture.harness->runText(HarnessScript);
    setScriptInstructionBudget(FuzzInstructionBudget);
    setScriptTimeLimit(FuzzTimeLimitMs);
    readTargets(fixture);
}

Fixture &fixture();

// The files the calls wrote go with the run.
void removeRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(fixture().root, ignored);
}

// Made once and kept: the interpreter, its folders and the first game.
Fixture *makeFixture()
{
    auto *fixture = new Fixture;
    fixture->root = makeRoot();
    const std::string &root = fixture->root;
    std::atexit(removeRoot);
    *GameSettings::getFolderManager() =
        FolderManager(root + "/levels", root + "/robots", "", "", root, root, root + "/screenshots",
                      VANTREL_TEST_SCRIPTS_DIR, root, "", "");
    setScriptsFolder(VANTREL_TEST_SCRIPTS_DIR);
    if (!startLua()) std::abort();
    makeGame(*fixture);
    return fixture;
}

Fixture &fixture()
{
    static Fixture *made = makeFixture();
    return *made;
}

// The input's bytes, taken from the front; zeros once they run out.
class Bytes
{
  public:
    Bytes(const uint8_t *data, size_t size) : mData(data), mSize(size) {}
    bool empty() const { return mAt >= mSize; }
    uint8_t next() { return mAt < mSize ? mData[mAt++] : 0; }
    double number()
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; i++)
            bits = bits << 8 | next();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    std::string text()
    {
        std::string text;
        for (size_t length = next() % (MaxRawTextBytes + 1); length > 0 && !empty(); length--)
            text.push_back(char(next()));
        return text;
    }

  private:
    const uint8_t *mData;
    size_t mSize;
    size_t mAt = 0;
};

// Pushes one argument: a palette value, a number of the input's bits or a
// text of its bytes.
void pushArgument(lua_State *L, Bytes &bytes, S32 paletteSize, S32 paletteIndex)
{
    const S32 choice = bytes.next() % (paletteSize + 2);
    if (choice < paletteSize)
        lua_rawgeti(L, paletteIndex, choice + 1);
    else if (choice == paletteSize)
        lua_pushnumber(L, bytes.number());
    else
    {
        const std::string text = bytes.text();
        lua_pushlstring(L, text.data(), text.size());
    }
}

void runCall(Fixture &fixture, Bytes &bytes)
{
    const S32 target = bytes.next() % S32(fixture.functionCounts.size());
    if (fixture.functionCounts[target] == 0) return;
    const S32 function = bytes.next() % fixture.functionCounts[target];
    const S32 argumentCount = bytes.next() % 6;

    lua_State *L = getLuaState();
    lua_getfield(L, LUA_REGISTRYINDEX, fixture.harness->getScriptId().c_str());
    lua_getfield(L, -1, "palette");
    const S32 paletteIndex = lua_gettop(L);
    // The call's arguments: the target, the function, then the values.
    lua_pushinteger(L, target + 1);
    lua_pushinteger(L, function + 1);
    for (S32 i = 0; i < argumentCount; i++)
        pushArgument(L, bytes, fixture.paletteSize, paletteIndex);
    lua_remove(L, paletteIndex);
    lua_remove(L, paletteIndex - 1);
    fixture.harness->callScriptFunction("fuzzCall", 0);
    lua_settop(L, 0);
}

// What the wire carries of the objects must be what it can carry.
void checkObjects(ServerGame &game)
{
    const Vector<DatabaseObject *> &objects = *game.getGameObjDatabase()->getObjectList();
    for (DatabaseObject *object : objects)
    {
        const auto *vtObject = static_cast<VtObject *>(object);
        if (const auto *ship = dynamic_cast<const Ship *>(vtObject))
        {
            const F32 health = ship->getHealth();
            if (!(health >= 0 && health <= 1)) __builtin_trap();
        }
        if (const auto *core = dynamic_cast<const CoreItem *>(vtObject))
            if (!(core->getStartingHealth() > 0) || !std::isfinite(core->getHealth())) __builtin_trap();
        if (const auto *teleporter = dynamic_cast<const Teleporter *>(vtObject))
            if (teleporter->getDestinations().getDestCount() > DestManager::MaxDestinations) __builtin_trap();
        if (!vtObject->getGeometry()) continue;
        const Point pos = vtObject->getPos();
        if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    quietAllLogSinks();
    TNL::NetClassRep::initialize();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fixture &state = fixture();
    if (++state.inputs % InputsPerGame == 0) makeGame(state);
    Bytes bytes(data, size);
    for (size_t call = 0; call < MaxCallsPerInput && !bytes.empty(); call++)
        runCall(state, bytes);
    state.game->leaveSuspension();
    state.game->idle(StepMs);
    checkObjects(*state.game);
    return 0;
}
