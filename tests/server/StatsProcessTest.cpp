// The statistics database of a real dedicated server with LogStats on: two
// short games played by test clients named O'Neil and Back\slash over
// loopback, read back with the sqlite3 tool.
//
// Bounds: the server start waits at most 20 s, every later wait at most
// 20 s; the two games and the level change between them take about 12 s.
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

// 3 s of play; O'Neil spawns at the left, Back\slash at the right.
const char *const ShortGame = "LevelFormat 2\n"
                              "GameType 0.05 8\n"
                              "LevelName \"Short Game\"\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 -300 -300\n"
                              "Spawn 1 300 300\n";

class StatsProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
        startServer(ShortGame, {}, "[Host]\nLogStats=Yes\n");
    }

    std::string dbPath() const { return path("app/Vantrel/stats.db"); }

    // What the sqlite3 tool prints for the command ("" without a file).
    std::string sqlite(const std::string &command) const
    {
        return std::ifstream(dbPath()) ? runSqliteTool(dbPath(), command) : "";
    }
};

TEST_F(StatsProcessTest, TwoShortGamesAreStoredWithTheirTeamsPlayersAndShots)
{
    TestClient &oneil = join("O'Neil");
    TestClient &backslash = join("Back\\slash");

    // O'Neil fires along his row; Back\slash, unarmed, keeps out of it.
    oneil.moveScript = [](U32 index)
    {
        Move move;
        move.set(index % 40 < 20 ? 0.5f : -0.5f, 0, 0);
        move.fire = true;
        return move;
    };
    backslash.moveScript = [](U32 index)
    {
        Move move;
        move.set(0, index % 40 < 20 ? 0.5f : -0.5f, 0);
        return move;
    };

    ASSERT_TRUE(pump(WaitMs, [&] { return sqlite("SELECT count(*) FROM stats_game") == "2\n"; }));
    EXPECT_TRUE(oneil.isConnected());
    EXPECT_TRUE(backslash.isConnected());

    EXPECT_EQ(sqlite("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                     "AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
              "player_achievements schema server stats_game stats_level stats_player stats_player_loadout "
              "stats_player_shots stats_team\n");
    std::ifstream schemaFile(VANTREL_STATS_TEST_DATA "/stats_schema.sql");
    std::stringstream schema;
    schema << schemaFile.rdbuf();
    EXPECT_EQ(sqlite(".schema"), schema.str());

    // Both games came from one server row.
    EXPECT_EQ(sqlite("SELECT count(*) FROM server"), "1\n");
    EXPECT_EQ(sqlite("SELECT count(DISTINCT server_id) FROM stats_game"), "1\n");
    EXPECT_EQ(sqlite("SELECT game_type, is_official, player_count, level_name, is_team_game, team_count, "
                     "duration_seconds FROM stats_game ORDER BY stats_game_id"),
              "Vanmatch|0|2|Short Game|1|2|3\nVanmatch|0|2|Short Game|1|2|3\n");
    EXPECT_EQ(sqlite("SELECT team_name, color_hex, team_score FROM stats_team WHERE stats_game_id = 1 "
                     "ORDER BY stats_team_id"),
              "Blue|0000FF|0\nRed|FF0000|0\n");
    // Names are stored with their backslashes doubled; each player on his team.
    EXPECT_EQ(sqlite("SELECT p.player_name, p.is_authenticated, p.is_robot, p.points, p.kill_count, "
                     "p.death_count, t.team_name FROM stats_player p JOIN stats_team t "
                     "ON p.stats_team_id = t.stats_team_id WHERE p.stats_game_id = 1 ORDER BY p.player_name"),
              "Back\\\\slash|0|0|0|0|0|Red\nO'Neil|0|0|0|0|0|Blue\n");
    // Shots only of the weapon that fired.
    EXPECT_EQ(sqlite("SELECT p.player_name, s.weapon, s.shots > 0 FROM stats_player_shots s JOIN stats_player p "
                     "ON s.stats_player_id = p.stats_player_id WHERE p.stats_game_id = 1"),
              "O'Neil|Phaser|1\n");
}

} // namespace
