// A level generator on the real dedicated server reads the level's flag,
// core, teleporter and pickup through their Lua faces, adds a pickup, a
// spawn and a teleporter it builds itself, and tells a joining player what
// it saw.
//
// Bounds: the server start waits at most 20 s, the join and the awaited
// line at most 10 s.
#include "tests/server/ServerProcess.h"

#include "game/objects/ObjType.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 10000;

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

} // namespace
