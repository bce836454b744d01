// A level generator on the real dedicated server reads the level's flag,
// core, teleporter and pickup through their Lua faces, adds a pickup, a
// spawn and a teleporter it builds itself, and tells a joining player what
// it saw.
//
// A second generator builds one zone or level item of each class through
// its Lua constructor, a third one object of every shot and engineered
// class: the player receives every ghosted one, and the level counts them
// all.
//
// Bounds: the server start waits at most 20 s, each join and each awaited
// line or ghost at most 20 s.
#include "tests/server/ServerProcess.h"

#include "game/objects/ObjType.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 20000;

const char *const FacesLevel = "LevelFormat 2\nCoreGameType 10\nLevelName Faces\n"
                               "Team Blue 0 0 1\nTeam Red 1 0 0\n"
                               "Spawn 0 -600 0\nSpawn 1 600 0\n"
                               "CoreItem 0 40 -300 0\nCoreItem 1 40 300 0\n"
                               "FlagItem 0 0 500\n"
                               "Teleporter 400 400 500 500\nTeleporter 400 400 600 600\n"
                               "RepairItem -600 100\n"
                               "Script faces.levelgen\n";

const char *const FacesScript = R"(
function main()
    vt:addItem(RepairItem.new(point.new(600, 100), 5))
    vt:addItem(Spawn.new(point.new(0, 800), 1))
    vt:addItem(Teleporter.new(point.new(-400, 0), point.new(-400, 300)))
    vt:subscribe(Event.PlayerJoined)
end

function onPlayerJoined(p)
    local flag = vt:findAllObjects(7)[1]
    local core = vt:findAllObjects(33)[1]
    local teleporters = vt:findAllObjects(14)
    local pickups = vt:findAllObjects(17)
    local dests = 0
    for _, t in ipairs(teleporters) do dests = dests + t:getDestCount() end
    levelgen:globalMsg(string.format("flag=%s home=%s core=%d dests=%d pickups=%d vis=%s spawns=%d",
        tostring(getmetatable(flag) == FlagItem.metatable), tostring(flag:isInInitLoc()), core:getCurrentHealth() + 0.5, dests, #pickups,
        tostring(pickups[1]:isVis()), #vt:findAllObjects(25)))
end
)";

// One object of every shot and engineered class, made at the level's start
// (so the level's object count holds them), and the short-lived shots made
// again beside every ship that spawns, where players see them; once a second
// ship is in, a new bullet and grenade follow every second.
const char *const WeaponsLevel = "LevelFormat 2\nGameType 10 8\nLevelName Weapons\n"
                                 "Team Blue 0 0 1\n"
                                 "Spawn 0 0 0\n"
                                 "BarrierMaker 50 -600 -600 600 -600 600 600 -600 600 -600 -600\n"
                                 "Script weapons.levelgen\n";

const char *const WeaponsScript = R"(
local function place(object, x, y)
    object:setPos(point.new(x, y))
    vt:addItem(object)
    return object
end

local function makeShortLivedShots(x, y)
    place(Projectile.new(), x + 300, y + 300)
    place(Burst.new(), x + 300, y - 300):setVel(point.new(-100, 0))
end

local function makeShots(x, y)
    makeShortLivedShots(x, y)
    place(Seeker.new(), x - 300, y + 300)
end

function main()
    makeShots(0, 0)
    place(Mine.new(), 0, 300)
    place(SpyBug.new(point.new(0, 0), 1), -300, 0)
    place(EngineeredItem.new(), -500, 500)
    vt:addItem(Turret.new(point.new(-300, -570), 1))
    vt:addItem(ForceFieldProjector.new(point.new(300, -570), 1))
    vt:subscribe(Event.ShipSpawned)
    vt:subscribe(Event.Tick)
end

local classes = {{8, Projectile}, {9, Burst}, {10, Mine}, {32, SpyBug}, {35, Seeker}, {20, Turret},
                 {22, ForceFieldProjector}}

local spawns = 0
local lastSpawn
local sinceShots = 0

function onTick(ms)
    sinceShots = sinceShots + ms
    if spawns < 2 or sinceShots < 1000 then return end
    sinceShots = 0
    makeShortLivedShots(lastSpawn.x, lastSpawn.y)
end

function onShipSpawned(ship)
    local p = ship:getPos()
    spawns = spawns + 1
    lastSpawn = p
    makeShots(p.x, p.y)
    local found = {}
    for _, c in ipairs(classes) do
        local object = vt:findAllObjects(c[1])[1]
        table.insert(found, tostring(object ~= nil and getmetatable(object) == c[2].metatable))
    end
    levelgen:globalMsg("found as their class: " .. table.concat(found, " "))
end
)";

std::string linesOf(const TestClient &client)
{
    std::string text;
    for (const std::string &line : client.lines)
        text += line + "\n";
    return text;
}

class LuaFacesProcessTest : public ServerProcess
{
};

TEST_F(LuaFacesProcessTest, AGeneratorReadsTheLevelsObjectsAndAddsItsOwn)
{
    startServer({{"faces.level", FacesLevel}, {"faces.levelgen", FacesScript}},
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR}, "");
    TestClient &client = join("Ann");
    // A player's own greeting may race the first ghosts; the next join's
    // reaches the player already in.
    join("Bo");
    const std::string expected =
        "chat LevelController: flag=true home=true core=40 dests=3 pickups=2 vis=true "
        "spawns=3";
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine(expected); })) << linesOf(client);
    // Pickups are in scope only near the player's ship, so only the objects
    // every client holds are awaited here.
    for (U8 type : {TypeNumber::Teleporter, TypeNumber::Core, TypeNumber::Flag})
        EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasObjectOfType(type); }))
            << "a ghost of type " << int(type);
}

// The same objects read by a robot of the level's lines.
const char *const RobotFacesLevel = "LevelFormat 2\nCoreGameType 10\nLevelName Robot Faces\n"
                                    "Team Blue 0 0 1\nTeam Red 1 0 0\n"
                                    "Spawn 0 -600 0\nSpawn 1 600 0\n"
                                    "CoreItem 0 40 -300 0\nCoreItem 1 40 300 0\n"
                                    "FlagItem 0 0 500\n"
                                    "Teleporter 400 400 500 500\nTeleporter 400 400 600 600\n"
                                    "RepairItem -600 100\n"
                                    "Robot 1 reader.bot\n";

const char *const ReaderBot = R"(
function getName() return "Reader" end

function main()
    vt:subscribe(Event.PlayerJoined)
end

function onPlayerJoined(p)
    local flag = vt:findAllObjects(7)[1]
    local core = vt:findAllObjects(33)[1]
    local dests = 0
    for _, t in ipairs(vt:findAllObjects(14)) do dests = dests + t:getDestCount() end
    local pickup = vt:findAllObjects(17)[1]
    bot:globalMsg(string.format("flag home=%s core=%d dests=%d vis=%s", tostring(flag:isInInitLoc()),
        core:getCurrentHealth() + 0.5, dests, tostring(pickup:isVis())))
end
)";

TEST_F(LuaFacesProcessTest, ARobotReadsItsFlagACoreTheTeleportersAndAPickup)
{
    makeFolder("robots");
    writeText("robots/reader.bot", ReaderBot);
    startServer(RobotFacesLevel, {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", path("robots")}, "");
    TestClient &client = join("Ann");
    // As with the generator, the second join's line reaches the player in.
    join("Bo");
    const std::string expected = "chat Reader: flag home=true core=40 dests=2 vis=true";
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine(expected); }))
        << linesOf(client) << VantrelProcess::readAll(path("app/Vantrel/vantrel_server.log"));
}

const char *const ZonesLevel = "LevelFormat 2\nGameType 10 8\nLevelName Zones\n"
                               "Team Blue 0 0 1\nTeam Red 1 0 0\n"
                               "Spawn 0 -600 0\nSpawn 1 600 0\n"
                               "Script zones.levelgen\n";

// Each class's objects are reported as "class:count" when the first is
// pushed as that class; "level" counts every object but ships, robots and
// the navigation zones (type 12).
const char *const ZonesScript = R"(
local classes = {{"Zone", Zone, 34}, {"GoalZone", GoalZone, 15}, {"LoadoutZone", LoadoutZone, 5},
                 {"NexusZone", NexusZone, 11}, {"LineItem", LineItem, 2}, {"TextItem", TextItem, 4},
                 {"SpeedZone", SpeedZone, 23}}

function main()
    local a, b, c = point.new(-1000, -1000), point.new(-900, -1000), point.new(-900, -900)
    vt:addItem(Zone.new(a, b, c))
    vt:addItem(GoalZone.new(point.new(0, 0), point.new(100, 0), point.new(100, 100), 1))
    vt:addItem(LoadoutZone.new({point.new(200, 0), point.new(300, 0), point.new(300, 100)}, 2))
    vt:addItem(NexusZone.new(point.new(400, 0), point.new(500, 0), point.new(500, 100)))
    vt:addItem(LineItem.new(point.new(0, 300), point.new(200, 300), 1))
    vt:addItem(TextItem.new(point.new(0, 400), point.new(200, 400), "Zones"))
    vt:addItem(SpeedZone.new(point.new(0, 500), point.new(100, 500), 3000))
    vt:subscribe(Event.PlayerJoined)
end

function onPlayerJoined(p)
    local parts = {}
    for _, c in ipairs(classes) do
        local found = vt:findAllObjects(c[3])
        local own = found[1] ~= nil and getmetatable(found[1]) == c[2].metatable
        table.insert(parts, c[1] .. ":" .. (own and #found or "none"))
    end
    local count = 0
    for t = 0, 37 do if t ~= 1 and t ~= 12 and t ~= 13 then count = count + #vt:findAllObjects(t) end end
    levelgen:globalMsg(table.concat(parts, " ") .. " level=" .. count)
end
)";

TEST_F(LuaFacesProcessTest, AGeneratorBuildsOneOfEachZoneAndLevelItem)
{
    startServer({{"zones.level", ZonesLevel}, {"zones.levelgen", ZonesScript}},
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR}, "");
    TestClient &client = join("Ann");
    join("Bo");
    const std::string expected = "chat LevelController: Zone:1 GoalZone:1 LoadoutZone:1 NexusZone:1 "
                                 "LineItem:1 TextItem:1 SpeedZone:1 level=9";
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine(expected); })) << linesOf(client);
    // Every one of these is in scope for every client, wherever its ship is.
    for (U8 type : {TypeNumber::GoalZone, TypeNumber::LoadoutZone, TypeNumber::Nexus, TypeNumber::Line,
                    TypeNumber::TextItem, TypeNumber::SpeedZone})
        EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasObjectOfType(type); }))
            << "a ghost of type " << int(type);
    EXPECT_FALSE(client.hasObjectOfType(TypeNumber::Zone)) << "a plain zone stays on the server";
}

TEST_F(LuaFacesProcessTest, AGeneratorBuildsShotsAndEngineeredItemsThatPlayersSee)
{
    startServer({{"weapons.level", WeaponsLevel}, {"weapons.levelgen", WeaponsScript}},
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR}, "");
    TestClient &client = join("Ann");
    // The level's loading counts its own 7 and the generator's 9 (its 8 and
    // the projector's field); Ann's ship and the shots that its spawn brings
    // come later and are no part of it.
    EXPECT_TRUE(client.hasLine("s2cSetLevelInfo \"Weapons\" \"\" 8 \"\" 16 0 0 0 0")) << linesOf(client);
    // A player's own ship may spawn before its first ghosts: the next
    // player's spawn is seen by the player already in.
    join("Bo");

    // The bullets and grenades live about a second each: every ghost seen
    // is kept, whether it is gone again or not.
    const std::vector<U8> ghosted = {TypeNumber::Bullet, TypeNumber::Burst,  TypeNumber::Mine,
                                     TypeNumber::SpyBug, TypeNumber::Seeker, TypeNumber::Turret,
                                     TypeNumber::ForceFieldProjector, TypeNumber::ForceField};
    std::vector<bool> seen(ghosted.size(), false);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] {
        for (size_t i = 0; i < ghosted.size(); i++)
            seen[i] = seen[i] || client.hasObjectOfType(ghosted[i]);
        return std::count(seen.begin(), seen.end(), true) == S32(ghosted.size()) &&
               client.hasLine("chat LevelController: found as their class: true true true true true true true");
    })) << linesOf(client);
    for (size_t i = 0; i < ghosted.size(); i++)
        EXPECT_TRUE(seen[i]) << "a ghost of type " << int(ghosted[i]);
}

} // namespace
