// Writing one finished 16-player game into the statistics database: every
// row as its own autocommitted statement built as text (each statement a
// transaction of its own, so a sync of the disk each), against the writer's
// single transaction of prepared statements. Rows per second in the same
// run, with a loop of small writes each followed by fsync on the same disk
// as the floor of the autocommitted form (about one sync per row).
#include "stats/GameStats.h"
#include "stats/StatsDatabaseWriter.h"
#include "tnl/tnlLog.h"

#include "MedianTable.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace Vyn;

namespace
{
// BM_WriteGames and BM_SyncFloor repeat in loops of their own, so each adds this many samples to
// gMedians although it is registered with a single iteration.
constexpr int Repetitions = 5;
constexpr int GamesPerRun = 3;
constexpr int PlayersPerTeam = 8;
constexpr int WeaponsPerPlayer = 4;
constexpr int LoadoutsPerPlayer = 3;
constexpr int SyncsPerRun = 200;
constexpr size_t SyncBlockBytes = 512;

// These strings are both the registered benchmark names and the keys of the samples in gMedians,
// so recording and printing must use the same constants.
const char *const AutocommitFigure = "autocommitted text statements";
const char *const TransactionFigure = "one transaction, prepared";
const char *const SyncFigure = "write and fsync (floor)";

// Shared by the benchmark functions, which add one sample per repetition, and main, which prints
// from it once all of them have run.
MedianTable gMedians;

// Builds the same input for both forms: Blue with 5 points, then Red with 4, eight players each.
// rankGameStats takes the whole game, so it runs after the teams and players are filled in.
GameStats sixteenPlayerGame()
{
    GameStats game;
    game.serverName = "Bench Host";
    game.gameType = "Capture the Flag";
    game.levelName = "Bench Level";
    game.durationSeconds = 600;
    game.isTeamGame = true;
    for (int t = 0; t < 2; t++)
    {
        TeamStats team;
        team.name = t ? "Red" : "Blue";
        team.hexColor = t ? "FF0000" : "0000FF";
        team.score = 5 - t;
        for (int p = 0; p < PlayersPerTeam; p++)
        {
            PlayerStats player;
            // The apostrophe makes the text form escape each name; the numbers run from 0 to 15
            // across both teams, so no name repeats.
            player.name = "Player O'" + std::to_string(t * PlayersPerTeam + p);
            player.points = p;
            player.kills = U32(p);
            for (int w = 0; w < WeaponsPerPlayer; w++)
                player.weaponStats.push_back({U32(w), U32(10 + w), U32(w), 0});
            for (int l = 0; l < LoadoutsPerPlayer; l++)
                player.loadoutCodes.push_back(0x230011u + U32(l));
            team.playerStats.push_back(player);
        }
        game.teamStats.push_back(team);
    }
    game.playerCount = 2 * PlayersPerTeam;
    rankGameStats(game);
    return game;
}

// Server lookup, game, teams, players, shots and loadouts.
double rowsPerGame()
{
    // 1 + 1 + 2 + 16 * (1 + 4 + 3) = 132, so a run of three games counts as 396 rows. The first
    // term stands for the server in every game, though the text form inserts that row only when
    // the lookup finds none. Change this sum together with the statements written per game.
    return 1 + 1 + 2 + 2 * PlayersPerTeam * (1 + WeaponsPerPlayer + LoadoutsPerPlayer);
}

// ---- The statement-text form ----

std::string escapeSql(const std::string &text)
{
    std::string escaped;
    for (char c : text)
    {
        escaped += c;
        // SQL writes a quote inside a literal as two, so O'3 becomes O''3; a single one would end
        // the literal early.
        if (c == '\\' || c == '\'') escaped += c;
    }
    return escaped;
}

// Adds only the outer quotes. Text that may itself hold a quote has to go through escapeSql first.
std::string quoted(const std::string &text)
{
    return "'" + text + "'";
}

std::string n(long long value)
{
    return std::to_string(value);
}

// No BEGIN is ever issued, so SQLite commits each statement by itself, which is the cost being
// measured. The returned id belongs to the latest insert on this connection and is meaningful only
// right after an INSERT; callers put it into the child rows.
long long run(sqlite3 *db, const std::string &sql)
{
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    return sqlite3_last_insert_rowid(db);
}

// Uses a connection of its own, opened and closed within the timed part, and returns -1 when no
// row matches. Ids that SQLite assigns by itself start at 1, so a negative value cannot be
// mistaken for one.
long long lookUpServer(const std::string &path, const GameStats &game)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char **table = nullptr;
    int rows = 0, columns = 0;
    sqlite3_get_table(db,
                      ("SELECT server_id FROM server AS server WHERE server_name = " +
                       quoted(escapeSql(game.serverName)) + " AND ip_address = " + quoted(game.serverAddress) +
                       " LIMIT 1;")
                          .c_str(),
                      &table, &rows, &columns, nullptr);
    // sqlite3_get_table puts the column names first, so with one column table[0] is the heading
    // and table[1] the id. Without a matching row there is no table[1], hence the test on the
    // counts.
    const long long id = rows == 1 && columns == 1 ? std::atoll(table[1]) : -1;
    sqlite3_free_table(table);
    sqlite3_close(db);
    return id;
}

// Writes parents before children, since each level needs the id its parent's insert returned:
// server, game, team, player, then shots and loadouts. In a fresh database the first game inserts
// the server and later ones find it. The tables must already exist.
void writeAsTextStatements(const std::string &path, const GameStats &game)
{
    long long serverId = lookUpServer(path, game);
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    if (serverId < 0)
        serverId = run(db, "INSERT INTO server (server_name, ip_address) VALUES (" +
                               quoted(escapeSql(game.serverName)) + ", " + quoted(game.serverAddress) + ");");
    const long long gameId =
        run(db, "INSERT INTO stats_game (server_id, game_type, is_official, player_count, duration_seconds, "
                "level_name, is_team_game, team_count) VALUES (" +
                    n(serverId) + ", " + quoted(game.gameType) + ", 0, " + n(game.playerCount) + ", " +
                    n(game.durationSeconds) + ", " + quoted(escapeSql(game.levelName)) + ", 1, " +
                    n(static_cast<long long>(game.teamStats.size())) + ");");
    for (const TeamStats &team : game.teamStats)
    {
        const long long teamId =
            run(db, "INSERT INTO stats_team (stats_game_id, team_name, team_score, result, color_hex) VALUES (" +
                        n(gameId) + ", " + quoted(escapeSql(team.name)) + ", " + n(team.score) + ", " +
                        quoted(std::string(1, team.result)) + ", " + quoted(team.hexColor) + ");");
        for (const PlayerStats &p : team.playerStats)
        {
            // The values follow the column list by position: the long run of zeros fills
            // switched_team_count through teleports_engineered. A column added to the list needs
            // its value at the same place.
            const long long playerId = run(
                db, "INSERT INTO stats_player (stats_game_id, stats_team_id, player_name, is_authenticated, "
                    "is_robot, result, points, kill_count, death_count, suicide_count, switched_team_count, "
                    "asteroid_crashes, flag_drops, flag_pickups, flag_returns, flag_scores, teleport_uses, "
                    "turret_kills, ff_kills, asteroid_kills, turrets_engineered, ffs_engineered, "
                    "teleports_engineered, distance_traveled) VALUES (" +
                        n(gameId) + ", " + n(teamId) + ", " + quoted(escapeSql(p.name)) + ", 0, 0, " +
                        quoted(std::string(1, p.result)) + ", " + n(p.points) + ", " + n(p.kills) + ", " +
                        n(p.deaths) + ", " + n(p.suicides) + ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, " +
                        n(p.distanceTraveled) + ");");
            for (const WeaponStats &w : p.weaponStats)
                run(db, "INSERT INTO stats_player_shots (stats_player_id, weapon, shots, shots_struck) VALUES (" +
                            n(playerId) + ", 'Weapon" + n(w.weapon) + "', " + n(w.shots) + ", " + n(w.hits) +
                            ");");
            for (U32 code : p.loadoutCodes)
                run(db, "INSERT INTO stats_player_loadout (stats_player_id, loadout) VALUES (" + n(playerId) +
                            ", " + n(code) + ");");
        }
    }
    sqlite3_close(db);
}

// ---- Measuring ----

struct BenchFolder
{
    BenchFolder()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // then holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-stats-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~BenchFolder()
    {
        // With an error_code, remove_all reports a failed removal instead of throwing, which would
        // end the program from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

// Runs the body once on the steady clock, which adjustments of the system time don't move.
template <class Body> double secondsOf(Body body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The argument picks the form: 0 for text statements, 1 for the prepared transaction. Each
// repetition starts with a new folder and database, so no run inherits rows from another. The
// figures come from secondsOf, as the library's own time also includes the setup.
void BM_WriteGames(benchmark::State &state)
{
    const bool prepared = state.range(0) != 0;
    const char *figure = prepared ? TransactionFigure : AutocommitFigure;
    const GameStats game = sixteenPlayerGame();
    for (auto _ : state)
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            BenchFolder folder;
            const std::string path = folder.folder + "/stats.db";
            // Declared after folder, so it is destroyed before the folder is removed.
            StatsDatabaseWriter schemaMaker(path); // the file and its schema, outside the timing
            const double seconds = secondsOf(
                [&]
                {
                    // A new writer is constructed for every game, so its setup is timed, just as
                    // the text form's opening of connections is.
                    for (int g = 0; g < GamesPerRun; g++)
                        if (prepared)
                            StatsDatabaseWriter(path).insertStats(game);
                        else
                            writeAsTextStatements(path, game);
                });
            // 396 rows written in 0.5 s, for example, give 792 rows per second.
            gMedians.add(figure, rowsPerGame() * GamesPerRun / seconds);
        }
    state.counters["median_rows_per_s"] = gMedians.median(figure);
}

void BM_SyncFloor(benchmark::State &state)
{
    const std::string block(SyncBlockBytes, 'x');
    for (auto _ : state)
        for (int repetition = 0; repetition < Repetitions; repetition++)
        {
            BenchFolder folder;
            const int fd = ::open((folder.folder + "/sync").c_str(), O_WRONLY | O_CREAT, 0644);
            const double seconds = secondsOf(
                [&]
                {
                    // Each pass rewrites the same 512 bytes at offset 0, so the file stops growing
                    // after the first write. The fsync belongs inside the loop: one after it would
                    // measure a single sync for all the writes.
                    for (int i = 0; i < SyncsPerRun; i++)
                    {
                        benchmark::DoNotOptimize(::pwrite(fd, block.data(), block.size(), 0));
                        ::fsync(fd);
                    }
                });
            ::close(fd);
            gMedians.add(SyncFigure, SyncsPerRun / seconds);
        }
    state.counters["median_syncs_per_s"] = gMedians.median(SyncFigure);
}

// Keeps the writer's log lines off the output.
class SilentLog : public TNL::LogConsumer
{
  protected:
    void writeText(const char *) override {}
};

} // namespace

int main(int argc, char **argv)
{
    // Nothing refers to it again; it has to stay alive while the benchmarks run.
    SilentLog silent;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark(AutocommitFigure, BM_WriteGames)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(TransactionFigure, BM_WriteGames)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(SyncFigure, BM_SyncFloor)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians of %d runs of %d games (%.0f rows each) in rows per second; the floor in syncs per second\n",
                Repetitions, GamesPerRun, rowsPerGame());
    gMedians.printAgainst(TransactionFigure, AutocommitFigure, "rows/s");
    // Rows are set against syncs here, which is comparable because the text form needs about one
    // sync per row.
    gMedians.printAgainst(AutocommitFigure, SyncFigure, "rows/s");
    std::printf("  %-36s median %10.3f syncs/s over %zu\n", SyncFigure, gMedians.median(SyncFigure),
                gMedians.count(SyncFigure));
    benchmark::Shutdown();
    return 0;
}
