// The statistics of a game played by headless test clients on a real server
// game over 127.0.0.1: the record the game type builds from the players'
// counters, its way to the master and into a real SQLite file with LogStats
// on, and the counters' roll-over at the level switch.
//
// Bounds: every wait has its own limit (at most 20 s); each flight is 120
// moves of about 10 ms.
#include "game/gametypes/GameType.h"
#include "stats/GameStats.h"
#include "tests/server/ShipLoopback.h"

#include "StandInMaster.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using namespace Vyn;

namespace
{
constexpr U32 TickMs = 10;
// Both scripts act on moves 0 to 119, about 1.2 s at TickMs per move, and send empty moves after
// that.
constexpr U32 FlightMoves = 120;
constexpr U32 WorkerLimitMs = 20000;

// playAGame leaves the server with a finished flight and known scores. Each test then takes the
// record by its own route: directly, through the database, through the master, or across a level
// switch.
class GameStatsLoopback : public ShipLoopbackBase
{
  protected:
    // Two teams make it a team game, and the closed wall around the square of 600 units keeps both
    // ships inside.
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Hangar\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
               "BarrierMaker 50 -600 -600 600 -600 600 600 -600 600 -600 -600\n";
    }

    // O'Neil (firing along his row) and Back\slash (keeping out of it) fly on
    // teams 0 and 1; Idle joins team 0 and never moves.
    void playAGame()
    {
        host({"-logdir", path(""), "-hostname", "Stats Host"});
        settings->resolveFolders(); // as the program's start does: the statistics file goes in the log folder
        TestClient &oneil = addClient("O'Neil");
        TestClient &backslash = addClient("Back\\slash");
        TestClient &idle = addClient("Idle");
        // Only the two flyers are given a ship; Idle just connects, so it is on the server without
        // having played.
        ASSERT_TRUE(giveShip(oneil, Point(-300, -300)));
        ASSERT_TRUE(giveShip(backslash, Point(300, 300)));
        ASSERT_TRUE(connect(idle, "pw"));
        // Teams are set by hand so that the tests can index teamStats by team without depending on
        // how joining players are distributed.
        record("O'Neil")->setTeamIndex(0);
        record("Back\\slash")->setTeamIndex(1);
        record("Idle")->setTeamIndex(0);
        record("O'Neil")->setScore(4);
        record("Back\\slash")->setScore(2);
        // The team's score is set apart from its players' (3 against O'Neil's 4), so a record that
        // mixed the two up would show.
        static_cast<Team *>(server->getTeam(0))->setScore(3);

        oneil.moveScript = [](U32 index)
        {
            Move move;
            if (index < FlightMoves) move.set(1, 0, 0);
            move.fire = index < FlightMoves;
            return move;
        };
        backslash.moveScript = [](U32 index)
        {
            Move move;
            if (index < FlightMoves) move.set(0, 1, 1); // away from O'Neil's line of fire
            return move;
        };
        // Waiting until more than 140 moves are counted puts the flight well behind. Settling
        // afterwards lets late packets arrive, so the counters stand still while a test compares
        // them.
        ASSERT_TRUE(pump(
            20000, [&] { return oneil.moveCount > FlightMoves + 20 && backslash.moveCount > FlightMoves + 20; },
            TickMs));
        settle();
    }

    ClientInfo *record(const char *name) const { return server->findClientInfo(StringTableEntry(name)); }

    std::string dbPath() const { return path("stats.db"); }

    // A single value from the statistics file, or "" while there is none.
    std::string queryOne(const std::string &sql) const
    {
        // With the error code the check reports a failure as "no file" instead of throwing, which
        // matters because this runs inside polling loops.
        std::error_code error;
        if (!std::filesystem::exists(dbPath(), error)) return "";
        sqlite3 *db = nullptr;
        std::string value;
        // Read-only opening never creates the file, so asking cannot bring the database into
        // being.
        sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // A read that meets a writer's lock retries for up to 5 s instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *statement = nullptr;
        // Each condition guards the next: a missing table fails the prepare, an empty result gives
        // no row, and an SQL NULL gives a null pointer. All of them leave the value "".
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            value = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        // The column text belongs to the statement, so it has been copied by now. Finalizing
        // accepts the null left by a failed prepare and must precede the close, which refuses
        // while statements are open.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
};
} // namespace

TEST_F(GameStatsLoopback, RecordHoldsTheTeamsAndThePlayersWhoMoved)
{
    playAGame();
    VersionedGameStats stats;
    server->getGameType<GameType>()->getGameStats(stats);
    const GameStats &game = stats.gameStats;

    EXPECT_EQ(game.serverName, "Stats Host");
    EXPECT_EQ(game.serverAddress, "");
    EXPECT_EQ(game.gameProtocolVersion, 37);
    EXPECT_EQ(game.buildVersion, 6819);
    EXPECT_EQ(game.gameType, "Vanmatch");
    EXPECT_EQ(game.levelName, "Hangar");
    EXPECT_FALSE(game.isOfficial);
    // The server is not stepped after the record is built, so its clock and the counters compared
    // below still read the same.
    EXPECT_EQ(game.durationSeconds, server->getGameType<GameType>()->getElapsedGameTimeInMs() / 1000);
    EXPECT_TRUE(game.isTeamGame);
    EXPECT_EQ(game.playerCount, 2u); // Idle never moved

    ASSERT_EQ(game.teamStats.size(), 2u);
    EXPECT_EQ(game.teamStats[0].name, "Blue");
    // The level's colour 0 0 1 is pure blue. The number holds blue in its high byte, 0xFF0000,
    // while the text is written red first, 0000FF.
    EXPECT_EQ(game.teamStats[0].color, 0xFF0000u);
    EXPECT_EQ(game.teamStats[0].hexColor, "0000FF");
    EXPECT_EQ(game.teamStats[0].score, 3);
    EXPECT_EQ(game.teamStats[1].hexColor, "FF0000");
    // These sizes are asserted because the references below index the first player of each team.
    ASSERT_EQ(game.teamStats[0].playerStats.size(), 1u);
    ASSERT_EQ(game.teamStats[1].playerStats.size(), 1u);

    const PlayerStats &oneil = game.teamStats[0].playerStats[0];
    const Statistics &counters = record("O'Neil")->getStatistics();
    EXPECT_EQ(oneil.name, "O'Neil");
    EXPECT_EQ(oneil.points, 4);
    EXPECT_FALSE(oneil.isRobot);
    EXPECT_FALSE(oneil.isLocalClient);
    EXPECT_EQ(oneil.result, ResultNone); // ranking comes later
    EXPECT_EQ(oneil.flightTimeSeconds, counters.getFlightTime() / 1000);
    EXPECT_EQ(oneil.distanceTraveled, counters.getDistanceTraveled());
    EXPECT_GT(oneil.distanceTraveled, 0u);
    // The weapon that fired has its entry, the others none.
    ASSERT_EQ(oneil.weaponStats.size(), 1u);
    EXPECT_EQ(oneil.weaponStats[0].weapon, 0u);
    EXPECT_EQ(oneil.weaponStats[0].shots, counters.getShots(0));
    EXPECT_GT(oneil.weaponStats[0].shots, 0u);

    const PlayerStats &backslash = game.teamStats[1].playerStats[0];
    EXPECT_EQ(backslash.name, "Back\\slash");
    // His script never sets fire, so no weapon has an entry.
    EXPECT_TRUE(backslash.weaponStats.empty());
}

TEST_F(GameStatsLoopback, WithLogStatsTheRankedGameReachesTheDatabase)
{
    playAGame();
    // Saving with the setting off comes first, while no file exists yet; afterwards its absence
    // could no longer be checked.
    server->getGameType<GameType>()->saveGameStats(); // LogStats is off
    settle();
    EXPECT_FALSE(std::filesystem::exists(dbPath()));

    settings->getIniSettings().logStats = true;
    server->getGameType<GameType>()->saveGameStats();
    // The rows appear some time after the call, so this polls; until the table exists the query
    // yields "", which is not "2".
    ASSERT_TRUE(pump(WorkerLimitMs, [&] { return queryOne("SELECT count(*) FROM stats_player") == "2"; }));
    EXPECT_EQ(queryOne("SELECT player_count || ' ' || team_count || ' ' || level_name FROM stats_game"),
              "2 2 Hangar");
    EXPECT_EQ(queryOne("SELECT server_name FROM server"), "Stats Host");
    // Blue wins on the team score of 3 set in playAGame, and each player below carries the result
    // of the team.
    EXPECT_EQ(queryOne("SELECT group_concat(team_name || '=' || result, ',') FROM stats_team"), "Blue=W,Red=L");
    // The literal stands for two backslashes in a row: the database holds the name's single
    // backslash doubled, while the apostrophe is stored as it is.
    EXPECT_EQ(queryOne("SELECT group_concat(player_name || '=' || result, ',') FROM stats_player"),
              "O'Neil=W,Back\\\\slash=L");
    // One row for one weapon of one player: only O'Neil fired.
    EXPECT_EQ(queryOne("SELECT count(*) FROM stats_player_shots"), "1");
}

TEST_F(GameStatsLoopback, TheRecordReachesTheMasterWhole)
{
    playAGame();
    StandInMaster master;
    // The server is already hosting, so the master's address is put into the settings before the
    // server is allowed to connect.
    settings->readCmdLineParams({"-master", master.getAddressText()});
    settings->onFinishedLoading();
    server->setReadyToConnectToMaster(true);
    // The master runs in this same thread and moves only when ticked. Ticking it inside the
    // condition lets it answer while the server and clients are pumped.
    auto pumpWithMaster = [&](const std::function<bool()> &done)
    {
        return pump(WorkerLimitMs, [&] {
            master.tick();
            return done();
        });
    };
    // Both ends must be up: the server's view alone would not guarantee a connection object to
    // read from.
    ASSERT_TRUE(pumpWithMaster([&] { return server->isConnectedToMaster() && master.findConnection(1); }));
    StandInMasterConnection *end = master.findConnection(1);

    server->getGameType<GameType>()->saveGameStats();
    ASSERT_TRUE(pumpWithMaster([&] { return !end->statistics.empty(); }));
    const VersionedGameStats &stats = end->statistics.front();
    EXPECT_TRUE(stats.valid);
    EXPECT_EQ(stats.gameStats.levelName, "Hangar");
    EXPECT_EQ(stats.gameStats.playerCount, 2u);
    ASSERT_EQ(stats.gameStats.teamStats.size(), 2u);
    ASSERT_EQ(stats.gameStats.teamStats[0].playerStats.size(), 1u);
    EXPECT_EQ(stats.gameStats.teamStats[0].playerStats[0].name, "O'Neil");
    EXPECT_EQ(stats.gameStats.teamStats[0].playerStats[0].weaponStats.size(), 1u);
    EXPECT_EQ(stats.gameStats.teamStats[1].playerStats[0].name, "Back\\slash");
}

TEST_F(GameStatsLoopback, CountersRollIntoTheNextGameAtTheLevelSwitch)
{
    playAGame();
    ClientInfo *oneil = record("O'Neil");
    // A count above zero here is what gives the zero after the switch its meaning.
    ASSERT_GT(oneil->getStatistics().getShots(0), 0u);
    server->startLevelSwitchTimer();
    // The bound is inclusive, so the steps add up to more than the delay: for a delay of 5000 they
    // would be six, 6000 ms. Only the server is stepped; the clients send no moves, which the last
    // check relies on.
    for (U32 waited = 0; waited <= LevelSwitchDelayMs; waited += 1000)
        server->idle(1000);
    EXPECT_EQ(oneil->getStatistics().getShots(0), 0u);
    EXPECT_EQ(oneil->getStatistics().getGamesPlayed(), 1u);
    // Idle is left out of the saved record, yet the game still counts as played for it.
    EXPECT_EQ(record("Idle")->getStatistics().getGamesPlayed(), 1u);
    // Nobody has moved in the new game yet.
    EXPECT_FALSE(oneil->getConnection()->getObjectMovedThisGame());
}
