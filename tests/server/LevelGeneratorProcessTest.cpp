// Level generators on the real dedicated server: the level's own generator
// adds walls and greets every joining player in chat; a global generator
// that fails in its tick is logged and deleted once while the server plays on.
//
// Bounds: the server start waits at most 20 s, the join and each awaited
// line at most 20 s.
#include "tests/server/ServerProcess.h"

#include "game/gametypes/GameType.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 20000;

const char *const GenLevel = "LevelFormat 2\nGameType 10 8\nLevelName Generated\nTeam Blue 0 0 1\n"
                             "Script gen_walls.levelgen 3\n";

const char *const GenWalls = R"(
function main()
    for i = 1, tonumber(arg[1]) do
        vt:addItem(WallItem.new(point.new(-300, i * 200), point.new(300, i * 200), 30))
    end
    vt:subscribe(Event.PlayerJoined)
end

function onPlayerJoined(p)
    levelgen:globalMsg("hello " .. p:getName())
end
)";

// Its tick fails on the first frame.
const char *const BadTick = R"(
function main() end
function _tickTimer(levelgen, ms) error("tick went wrong") end
)";

const char *const Ini = "[Host]\nGlobalLevelScript=bad_tick.levelgen\n"
                        "[Diagnostics]\nLogLuaObjectLifecycle=Yes\nLuaLevelGenerator=Yes\n";

class LevelGeneratorProcessTest : public ServerProcess
{
  protected:
    // The main log holds the object lifecycle lines as well.
    std::string serverLog()
    {
        std::ifstream in(path("app/Vantrel/vantrel.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LevelGeneratorProcessTest, GeneratedWallsReachTheClientAndAFailingTickIsDeletedOnce)
{
    startServer({{"gen.level", GenLevel}, {"gen_walls.levelgen", GenWalls}, {"bad_tick.levelgen", BadTick}},
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR},
                Ini);
    TestClient &client = join("Ann");

    // The three generated walls, after the level's empty wall list.
    EXPECT_TRUE(client.hasLine("s2cAddWalls [-300,200,300,200] 30 0"));
    EXPECT_TRUE(client.hasLine("s2cAddWalls [-300,600,300,600] 30 0"));
    EXPECT_TRUE(client.hasLine("s2cAddWalls [-300,400,300,400] 30 0"));
    // The joining player's own greeting races its game type's first ghost
    // (calls on a ghost the client does not hold yet are dropped); the
    // players already in the game hear every greeting.
    join("Bo");
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine("chat LevelController: hello Bo"); }))
        << serverLog();

    ASSERT_TRUE(VantrelProcess::waitForText(path("app/Vantrel/vantrel.log"), "deleted LuaLevelGenerator (",
                                            DeliveryLimitMs));
    settle(500);
    const std::string log = serverLog();
    EXPECT_EQ(countOccurrences(log, "***LEVELGEN ERROR***"), 1u) << log;
    EXPECT_NE(log.find("In method _tickTimer():"), std::string::npos);
    EXPECT_NE(log.find("tick went wrong"), std::string::npos);
    EXPECT_NE(log.find("Dump of Lua/C++ stack:"), std::string::npos);
    EXPECT_NE(log.find("Terminating script"), std::string::npos);
    EXPECT_EQ(countOccurrences(log, "deleted LuaLevelGenerator ("), 1u);

    // The server still serves.
    join("Cy");
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine("chat LevelController: hello Cy"); }));
}

} // namespace
