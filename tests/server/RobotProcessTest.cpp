// Two robots of a level's lines play a short timed game on a real dedicated
// server with LogStats on, while one test client watches over loopback: the
// statistics database shows both with shots and distance, and the log holds
// no robot error.
//
// Bounds: the server start waits at most 20 s, the game at most 20 s (it
// lasts 6 s).
#include "tests/server/ServerProcess.h"
#include "tests/stats/SqliteTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;

// Closes in on the closest enemy anywhere by waypoints and fires on its
// solution.
const char *const ChaserBot = R"(
function getName() return "Chaser" end
function main() end
function onTick()
    local enemy = bot:findClosestEnemy(-1)
    if not enemy then return end
    local waypoint = bot:getWaypoint(enemy:getPos())
    if waypoint then bot:setThrustToPt(waypoint) end
    local angle = bot:getFiringSolution(enemy)
    if angle then
        bot:setAngle(angle)
        bot:fireWeapon(Weapon.Phaser)
    end
end
)";

// 6 s of play in a walled room, the robots on either side of a pillar.
const char *const DuelLevel = "LevelFormat 2\n"
                              "GameType 0.1 100\n"
                              "LevelName Duel\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "PolyWall -800 -800 800 -800 800 -750 -800 -750\n"
                              "PolyWall -800 750 800 750 800 800 -800 800\n"
                              "PolyWall -800 -800 -750 -800 -750 800 -800 800\n"
                              "PolyWall 750 -800 800 -800 800 800 750 800\n"
                              "PolyWall -50 -50 50 -50 50 50 -50 50\n"
                              "Spawn 0 -500 0\n"
                              "Spawn 1 500 0\n"
                              "Robot 0 chaser.bot\n"
                              "Robot 1 chaser.bot\n";

class RobotProcessTest : public ServerProcess
{
  protected:
    std::string sqlite(const std::string &command) const
    {
        const std::string db = path("app/Vantrel/stats.db");
        return std::ifstream(db) ? runSqliteTool(db, command) : "";
    }
};

TEST_F(RobotProcessTest, TwoChasersPlayATimedGame)
{
    makeFolder("robots");
    writeText("robots/chaser.bot", ChaserBot);
    mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
    startServer(DuelLevel, {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", path("robots")},
                "[Host]\nLogStats=Yes\n");
    // Someone must play, or the server stays suspended.
    join("Watcher");

    ASSERT_TRUE(pump(WaitMs, [&] { return sqlite("SELECT count(*) FROM stats_game") == "1\n"; }));
    std::ifstream logFile(path("app/Vantrel/vantrel_server.log"));
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_EQ(sqlite("SELECT p.player_name, p.is_robot, p.distance_traveled > 0 FROM stats_player p "
                     "WHERE p.is_robot = 1 ORDER BY p.player_name"),
              "Chaser|1|1\nChaser.0|1|1\n")
        << log.str() << sqlite("SELECT player_name, is_robot FROM stats_player");
    EXPECT_EQ(sqlite("SELECT p.player_name, sum(s.shots) > 0 FROM stats_player_shots s JOIN stats_player p "
                     "ON s.stats_player_id = p.stats_player_id WHERE p.is_robot = 1 GROUP BY p.player_name "
                     "ORDER BY p.player_name"),
              "Chaser|1\nChaser.0|1\n");

    EXPECT_EQ(log.str().find("ROBOT ERROR"), std::string::npos) << log.str();
}

} // namespace
