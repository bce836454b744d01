/*
 * Checks that a finished game ends up in the SQLite statistics file: the schema, the stored
 * values, the rollback after an error, unusable paths and the worker threads. Most tests write
 * through writeStatsToDatabase, directly or on a thread, and then read the file over a read-only
 * connection of their own, so they see only what was committed. Log lines of a worker reach a
 * LogCapture only after the main thread calls deliverWorkerLogLines, so tests that look for them
 * deliver first.
 */
#include "stats/InsertStatsToDatabaseThread.h"
#include "stats/StatsDatabaseWriter.h"

#include "tests/core/TempFolder.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlPlatform.h"

#include "StatsFixtures.h"

#include "tests/stats/SqliteTool.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace Vyn;

namespace
{
// Upper limit in milliseconds for waiting on a worker. A wait ends as soon as its condition holds,
// so the full 20 seconds pass only when a test fails.
constexpr TNL::U32 WorkerWaitMs = 20000;
using Rows = std::vector<std::vector<std::string>>;

// In alphabetical order, because tables() sorts by name and the lists are compared entry by entry.
const std::vector<std::string> TableNames = {
    "player_achievements", "schema",       "server",           "stats_game",           "stats_level",
    "stats_player",        "stats_player_loadout", "stats_player_shots", "stats_team"};

// A player with a few counters; name and points as given.
PlayerStats player(const std::string &name, S32 points)
{
    PlayerStats p;
    p.name = name;
    p.points = points;
    p.kills = 2;
    p.deaths = 1;
    p.flagPickups = 4;
    p.distanceTraveled = 77;
    return p;
}

// A free-for-all with O'Neil and Back\slash on one team.
GameStats freeForAll()
{
    // Host, level and player names contain a backslash or a single quote, the characters that show
    // how text is put into the SQL. No result letters are set, so those found in the file come
    // from the code under test.
    GameStats game;
    game.serverName = "Host\\Name";
    game.gameType = "Vanmatch";
    game.levelName = "Level 'One'";
    game.durationSeconds = 42;
    game.playerCount = 2;
    TeamStats team;
    team.name = "Blue";
    team.hexColor = "0000FF";
    team.score = 0;
    PlayerStats oneil = player("O'Neil", 3);
    oneil.weaponStats = {{0, 10, 4, 1}, {3, 0, 2, 0}}; // the Burst has hits but no shots
    oneil.loadoutCodes = {0x230011, 0x10003};
    oneil.isAuthenticated = true;
    // The player with 5 points stands before the one with 3, so O'Neil is stored as player 2 and
    // the shots and loadouts belong to that id.
    team.playerStats = {player("Back\\slash", 5), oneil};
    game.teamStats = {team};
    return game;
}

class StatsDatabaseTest : public TempFolder
{
  protected:
    std::string dbPath() const { return path("stats.db"); }

    // Returns the rows as text, with "NULL" for an SQL null. The connection is opened for each
    // call and is read-only, so a missing file is an error and is not created. The checks are
    // EXPECT, since googletest's ASSERT macros work only in functions that return void. A
    // statement that fails to compile is null and gives no rows.
    Rows query(const std::string &sql) const
    {
        sqlite3 *db = nullptr;
        Rows rows;
        EXPECT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, StatsBusyTimeoutMs); // a worker may be writing
        sqlite3_stmt *statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
        {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(statement); i++)
            {
                const unsigned char *text = sqlite3_column_text(statement, i);
                // Copied at once, as SQLite may free the text at the next step.
                row.push_back(text ? reinterpret_cast<const char *>(text) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return rows;
    }

    // The number comes back as text, so it is compared with "2" and not 2. The table has to exist:
    // without a result row the indexing would go out of range.
    std::string count(const std::string &table) const { return query("SELECT count(*) FROM " + table)[0][0]; }

    // Leaves out SQLite's own tables, such as sqlite_sequence, which are not part of the schema.
    std::vector<std::string> tables() const
    {
        std::vector<std::string> names;
        for (const auto &row :
             query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))
            names.push_back(row[0]);
        return names;
    }

    // The output of the sqlite3 tool.
    std::string sqliteTool(const std::string &command) const { return runSqliteTool(dbPath(), command); }

    void writeGame(const GameStats &game)
    {
        VersionedGameStats stats;
        stats.gameStats = game;
        writeStatsToDatabase(stats, dbPath());
    }
};
} // namespace

TEST_F(StatsDatabaseTest, NewFileGetsTheNineTablesOfTheSchema)
{
    // Set up before the writer, whose constructor already creates the file and builds the schema;
    // no game has to be written for that.
    LogCapture log(TNL::LogAllTypes);
    StatsDatabaseWriter writer(dbPath());
    EXPECT_TRUE(log.contains("Creating stats database file " + dbPath()));
    EXPECT_TRUE(log.contains("Building stats database schema"));
    EXPECT_EQ(tables(), TableNames);
    EXPECT_EQ(query("SELECT version FROM schema"), Rows{{"1"}});

    std::ifstream schemaFile(VANTREL_STATS_TEST_DATA "/stats_schema.sql");
    std::stringstream expected;
    expected << schemaFile.rdbuf();
    // Compared as text, so a change of spacing or order in the schema fails as well. The sqlite3
    // tool must be installed, or its output is empty.
    EXPECT_EQ(sqliteTool(".schema"), expected.str());
}

TEST_F(StatsDatabaseTest, GameIsStoredAsTheFileFormatHasIt)
{
    writeGame(freeForAll());

    EXPECT_EQ(query("SELECT server_id, server_name, ip_address FROM server"), (Rows{{"1", "Host\\\\Name", ""}}));
    // The insertion date differs from run to run, so the query only asks whether there is one.
    EXPECT_EQ(query("SELECT server_id, game_type, is_official, player_count, duration_seconds, level_name, "
                    "is_team_game, team_count, insertion_date IS NOT NULL FROM stats_game"),
              (Rows{{"1", "Vanmatch", "0", "2", "42", "Level 'One'", "0", "1", "1"}}));
    // A free-for-all leaves the team's letter empty.
    EXPECT_EQ(query("SELECT stats_game_id, team_name, color_hex, team_score, result FROM stats_team"),
              (Rows{{"1", "Blue", "0000FF", "0", ""}}));
    // Ranked by points; the quote intact, the backslash doubled.
    EXPECT_EQ(query("SELECT stats_player_id, stats_team_id, player_name, is_authenticated, is_robot, result, "
                    "points, kill_count, death_count, flag_pickups, distance_traveled, switched_team_count "
                    "FROM stats_player ORDER BY stats_player_id"),
              (Rows{{"1", "1", "Back\\\\slash", "0", "0", "W", "5", "2", "1", "4", "77", "0"},
                    {"2", "1", "O'Neil", "1", "0", "L", "3", "2", "1", "4", "77", "0"}}));
    // Shots only for the weapon that fired; hitBy is not stored.
    EXPECT_EQ(query("SELECT stats_player_id, weapon, shots, shots_struck FROM stats_player_shots"),
              (Rows{{"2", "Phaser", "10", "4"}}));
    // Loadout codes are stored as plain decimal numbers: 0x10003 is 65536 + 3 = 65539, and
    // 0x230011 is 35 * 65536 + 17 = 2293777.
    EXPECT_EQ(query("SELECT stats_player_id, loadout FROM stats_player_loadout ORDER BY 1, 2"),
              (Rows{{"2", "65539"}, {"2", "2293777"}}));
}

TEST_F(StatsDatabaseTest, LaterGamesOfTheSameServerReuseItsRow)
{
    writeGame(freeForAll());
    writeGame(freeForAll());
    GameStats other = freeForAll();
    other.serverName = "Other";
    writeGame(other);
    EXPECT_EQ(query("SELECT server_id, server_name FROM server ORDER BY 1"),
              (Rows{{"1", "Host\\\\Name"}, {"2", "Other"}}));
    // The first two games point to server 1, and the new name brings server 2.
    EXPECT_EQ(query("SELECT server_id FROM stats_game ORDER BY stats_game_id"), (Rows{{"1"}, {"1"}, {"2"}}));
}

TEST_F(StatsDatabaseTest, TeamGameLettersAndAnEmptyTeam)
{
    GameStats game = freeForAll();
    game.isTeamGame = true;
    game.teamStats[0].score = 4;
    TeamStats empty;
    empty.name = "Red";
    empty.hexColor = "FF0000";
    empty.score = 1;
    game.teamStats.push_back(empty);
    writeGame(game);
    // A team without players is still ranked by its score: 1 against 4 makes it the loser.
    EXPECT_EQ(query("SELECT team_name, result FROM stats_team ORDER BY 1"), (Rows{{"Blue", "W"}, {"Red", "L"}}));
    EXPECT_EQ(query("SELECT DISTINCT result FROM stats_player"), Rows{{"W"}});

    GameStats lonely = freeForAll();
    lonely.teamStats[0].playerStats.clear();
    writeGame(lonely);
    // The second game adds its own row and one for its team but no player: 1 + 1 games, 2 + 1
    // teams and 2 + 0 players.
    EXPECT_EQ(count("stats_game"), "2");
    EXPECT_EQ(count("stats_team"), "3");
    EXPECT_EQ(count("stats_player"), "2");
}

namespace
{
// Fails after the given row kind has been written.
class FailingWriter : public StatsDatabaseWriter
{
  public:
    // The base constructor has finished before mFailAfter is set. As virtual calls made in it do
    // not reach this class, opening the file cannot trigger the failure.
    FailingWriter(const std::string &path, std::string failAfter)
        : StatsDatabaseWriter(path), mFailAfter(std::move(failAfter))
    {
    }

  protected:
    // Throws after the row is in the table but before the game is complete, so there is something
    // to roll back.
    void onRowInserted(const char *table) override
    {
        if (mFailAfter == table) throw StatsDatabaseError("disk gave up");
    }

  private:
    std::string mFailAfter;
};
} // namespace

TEST_F(StatsDatabaseTest, WriteFailingMidwayLeavesNoRowOfThatGame)
{
    writeGame(freeForAll());
    // The rows of the one game written so far.
    const std::map<std::string, std::string> rowsOfOneGame = {
        {"server", "1"},       {"stats_game", "1"},         {"stats_team", "1"},
        {"stats_player", "2"}, {"stats_player_shots", "1"}, {"stats_player_loadout", "2"}};
    // Stops the write at different depths, from the server's row to the rows that hang on a
    // player.
    for (const char *failAfter : {"server", "stats_team", "stats_player_shots", "stats_player_loadout"})
    {
        SCOPED_TRACE(failAfter);
        GameStats game = freeForAll();
        game.serverName = "New Host"; // its row would be new too
        LogCapture errors(TNL::LogError);
        // insertStats reports the error in the log and does not throw it, so the loop goes on to
        // the next table.
        FailingWriter(dbPath(), failAfter).insertStats(game);
        // Has to stop the test when there is no line, as the next checks index into the list.
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_EQ(errors.lines[0][0], '[');
        EXPECT_NE(errors.lines[0].find("] Failure writing stats to database: disk gave up"), std::string::npos);
        for (const auto &[table, rows] : rowsOfOneGame)
            EXPECT_EQ(count(table), rows) << table;
    }
    // The next game links to its own rows.
    writeGame(freeForAll());
    EXPECT_EQ(query("SELECT DISTINCT stats_game_id FROM stats_player ORDER BY 1"), (Rows{{"1"}, {"2"}}));
    // The four failed games leave no gap in the ids: the second stored team has id 2.
    EXPECT_EQ(query("SELECT max(stats_team_id) FROM stats_team"), Rows{{"2"}});
}

TEST_F(StatsDatabaseTest, UnusableFilesAreLoggedAndTheGameSkipped)
{
    struct Case
    {
        const char *title;
        // Creates the obstacle when the case runs, then returns the path.
        std::function<std::string()> prepare; // the path to write to
        std::string logged;
    };
    // SQLite reads a file's header only when it is first used, so a junk file opens and fails
    // later with SQLite's own message. A folder, or a path below a plain file, cannot be opened at
    // all.
    const Case cases[] = {
        {"no database", [&] { writeText("junk.db", std::string(4096, 'j')); return path("junk.db"); },
         "Failure writing stats to database: file is not a database"},
        {"a folder", [&] { makeFolder("folder.db"); return path("folder.db"); }, "ERROR: Can't open stats database"},
        {"below a file", [&] { writeText("plain", "x"); return path("plain/stats.db"); },
         "ERROR: Can't open stats database"},
    };
    for (const Case &entry : cases)
    {
        SCOPED_TRACE(entry.title);
        const std::string target = entry.prepare();
        LogCapture errors(TNL::LogError);
        VersionedGameStats stats;
        stats.gameStats = freeForAll();
        writeStatsToDatabase(stats, target);
        bool found = false;
        for (const std::string &line : errors.lines)
            found = found || line.find(entry.logged) != std::string::npos;
        EXPECT_TRUE(found) << (errors.lines.empty() ? "" : errors.lines[0]);
    }
    // The foreign file must keep its content; it is not replaced by a new database.
    EXPECT_EQ(fileText("junk.db"), std::string(4096, 'j'));
}

TEST_F(StatsDatabaseTest, DumpSwitchLogsEachStatement)
{
    LogCapture log(TNL::LogAllTypes);
    StatsDatabaseWriter::setDumpSql(true);
    writeGame(freeForAll());
    // The switch is static and would stay on for the tests that follow.
    StatsDatabaseWriter::setDumpSql(false);
    bool found = false;
    for (const std::string &line : log.lines)
        found = found || line.rfind("SQL: INSERT INTO stats_player_shots", 0) == 0;
    EXPECT_TRUE(found);
}

// ---- Worker threads ----

namespace
{
// Polls about every 5 ms on the calling thread. Log lines are delivered before the condition is
// tested, so a condition may look at captured lines. Only the sleeps count towards the limit, and
// the condition gets a last try after the final one.
template <class Condition> bool waitFor(Condition condition)
{
    for (TNL::U32 waited = 0; waited < WorkerWaitMs; waited += 5)
    {
        TNL::deliverWorkerLogLines();
        if (condition()) return true;
        TNL::platformSleep(5);
    }
    return condition();
}

// The worker's job on a thread of its own, reporting when it is done.
class JobThread : public TNL::Thread
{
  public:
    JobThread(const GameStats &game, std::string path) : mPath(std::move(path)) { mStats.gameStats = game; }
    TNL::U32 run() override
    {
        writeStatsToDatabase(mStats, mPath);
        // Set only after the write has returned. It is atomic because the main thread reads it
        // while this one runs. The thread itself is still alive at this point, so the flag alone
        // does not allow the object to be destroyed.
        mDone.store(true);
        return 0;
    }
    std::atomic<bool> mDone{false};

  private:
    VersionedGameStats mStats;
    std::string mPath;
};
} // namespace

TEST_F(StatsDatabaseTest, WorkersWritingOneNewFileAtOnceBothStoreTheirGames)
{
    constexpr int Rounds = 4;
    constexpr int Workers = 3;
    for (int round = 0; round < Rounds; round++)
    {
        SCOPED_TRACE(round);
        // Each round starts without a file, so the workers compete to create it and its schema. In
        // the first round there is nothing to remove, and the result is ignored.
        std::remove(dbPath().c_str());
        LogCapture errors(TNL::LogError);
        std::vector<std::unique_ptr<JobThread>> workers;
        for (int i = 0; i < Workers; i++)
        {
            GameStats game = freeForAll();
            game.levelName = "level " + std::to_string(i);
            workers.push_back(std::make_unique<JobThread>(game, dbPath()));
        }
        // Started only after all of them are built, so that their writes overlap as much as
        // possible.
        for (auto &worker : workers)
            worker->start();
        ASSERT_TRUE(waitFor(
            [&]
            {
                for (auto &worker : workers)
                    if (!worker->mDone.load()) return false;
                return true;
            }));
        TNL::U32 exitCode;
        // Waits for the threads to end, not just for their flags, because the vector destroys the
        // objects at the end of the round.
        for (auto &worker : workers)
            ASSERT_TRUE(waitFor([&] { return worker->getExitCode(exitCode); }));
        TNL::deliverWorkerLogLines();
        EXPECT_TRUE(errors.lines.empty()) << errors.lines[0];
        EXPECT_EQ(count("stats_game"), std::to_string(Workers));
        EXPECT_EQ(count("stats_player"), std::to_string(2 * Workers));
        // One server row and one schema row show that the workers did not both insert what each of
        // them found missing at the start.
        EXPECT_EQ(count("server"), "1");
        EXPECT_EQ(count("schema"), "1");
    }
}

TEST_F(StatsDatabaseTest, InsertThreadWritesAndDeletesItself)
{
    VersionedGameStats stats;
    stats.gameStats = freeForAll();
    (new InsertStatsToDatabaseThread(stats, dbPath()))->start();
    // The test keeps no pointer to the started thread and watches only the file. The order of the
    // conditions matters: query() reports a failure if the file is missing, and count() needs its
    // table.
    EXPECT_TRUE(waitFor(
        [&]
        {
            std::error_code error;
            return std::filesystem::exists(dbPath(), error) && tables() == TableNames &&
                   count("stats_player_loadout") == "2";
        }));

    // A failure is logged from the worker through the main thread.
    LogCapture errors(TNL::LogError);
    makeFolder("folder.db");
    (new InsertStatsToDatabaseThread(stats, path("folder.db")))->start();
    // waitFor delivers the worker's lines here; without that the list would stay empty.
    EXPECT_TRUE(waitFor([&] { return !errors.lines.empty(); }));
    EXPECT_EQ(errors.lines[0].rfind("ERROR: Can't open stats database " + path("folder.db"), 0), 0u);
}

// At exit the program waits for a worker still writing, for a bounded time:
// here one held up by another connection's lock on the file.
TEST_F(StatsDatabaseTest, ExitWaitsBoundedForAWorkerStillWriting)
{
    writeGame(freeForAll());
    sqlite3 *holder = nullptr;
    // This connection takes the lock before the worker starts, so the worker finds the file locked
    // from the beginning.
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    VersionedGameStats stats;
    stats.gameStats = freeForAll();
    (new InsertStatsToDatabaseThread(stats, dbPath()))->start();
    // The worker cannot finish while the lock is held, so the wait gives up after 100 ms and
    // returns false.
    EXPECT_FALSE(InsertStatsToDatabaseThread::waitForRunningWorkers(100));

    // Releasing the lock lets the worker go on. It must come before the second wait, which expects
    // the worker to finish.
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    EXPECT_TRUE(InsertStatsToDatabaseThread::waitForRunningWorkers(WorkerWaitMs));
    // Written when the wait returns, with no polling.
    EXPECT_EQ(count("stats_game"), "2");
    // Hands over what the worker may have logged, so that no line is left for a later test.
    TNL::deliverWorkerLogLines();
}
