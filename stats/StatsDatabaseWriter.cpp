/*
 * Stores game statistics in an SQLite file, each game in one transaction that is kept whole or
 * rolled back. insertStats opens a connection, takes the write lock, builds the schema if the file
 * is empty, then inserts server, game, teams, players, shots and loadouts in that order, because
 * each row needs the id of the one above it. Statement and StatsConnection turn SQLite errors into
 * StatsDatabaseError, which unwinds through Transaction and is logged at the top. The writer
 * itself keeps only the path, the login texts and a small cache of server ids.
 */
#include "stats/StatsDatabaseWriter.h"

#include "config/FolderManager.h"
#include "stats/StatsSchema.h"
#include "tnl/tnlLog.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <variant>

namespace Vyn
{

namespace
{
// Atomic because workers read it on their own threads while another thread may switch it.
std::atomic<bool> gDumpSql{false};

// The stored weapon names by weapon type: part of the file format.
constexpr const char *StatsWeaponNames[] = {"Phaser", "Bouncer", "Triple", "Burst",
                                            "Seeker", "Mine",    "Turret", "Spy Bug"};
// Bounds the lookup in writePlayer, where the weapon number may come from the network.
constexpr size_t StatsWeaponNameCount = sizeof(StatsWeaponNames) / sizeof(StatsWeaponNames[0]);

using SqlValue = std::variant<S64, std::string>;

// SqlValue holds only integers and texts, so flags are stored as 1 or 0.
S64 boolValue(bool value)
{
    return value ? 1 : 0;
}

std::string letterText(char letter)
{
    // No result is stored as an empty text, not as NULL.
    return letter == ResultNone ? std::string() : std::string(1, letter);
}

// One prepared statement, reused for every row of its kind in a game.
class Statement
{
  public:
    Statement(StatsConnection &connection, const char *sql) : mConnection(connection)
    {
        // When preparing fails, SQLite leaves the statement null, so nothing leaks although the
        // destructor does not run after a throwing constructor.
        if (sqlite3_prepare_v2(connection.getHandle(), sql, -1, &mStatement, nullptr) != SQLITE_OK)
            fail();
    }
    // Has to happen before the connection closes: sqlite3_close refuses while statements are still
    // open.
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const std::vector<SqlValue> &values)
    {
        // SQLite rejects new values on a statement that has been stepped and not reset. A reset
        // keeps the old values, so they are cleared separately; a parameter without a value is
        // then NULL instead of left over from the previous row.
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
        // SQLite numbers parameters from 1. More values than parameters is an error and throws,
        // but fewer pass unnoticed as NULL.
        for (size_t i = 0; i < values.size(); i++)
            if (bindValue(int(i + 1), values[i]) != SQLITE_OK) fail();
    }

    // True while a row comes back; throws on an error.
    bool step()
    {
        // step() runs once per row, so mDumped limits the log to one line per execution.
        if (StatsDatabaseWriter::isDumpingSql() && !mDumped)
        {
            // Null when SQLite runs out of memory or the text grows too long; the log then shows
            // the statement with its placeholders. Freeing null does nothing.
            char *expanded = sqlite3_expanded_sql(mStatement);
            // The values are the players' names.
            TNL::logTyped(TNL::ServerFilter, "SQL: %s",
                          TNL::escapeControlBytes(expanded ? expanded : sqlite3_sql(mStatement)).c_str());
            sqlite3_free(expanded);
            mDumped = true;
        }
        const int result = sqlite3_step(mStatement);
        if (result == SQLITE_ROW) return true;
        // The execution is over, by success or error, so the next one is logged again.
        mDumped = false;
        if (result != SQLITE_DONE) fail();
        return false;
    }

    // Runs an insert with the values; the new row's id.
    S64 insert(const std::vector<SqlValue> &values)
    {
        bind(values);
        while (step())
            ;
        // The id belongs to the connection, not to the statement, so it has to be fetched before
        // anything else is inserted there.
        return sqlite3_last_insert_rowid(mConnection.getHandle());
    }

    sqlite3_stmt *get() const { return mStatement; }

  private:
    int bindValue(int index, const SqlValue &value)
    {
        if (const S64 *number = std::get_if<S64>(&value)) return sqlite3_bind_int64(mStatement, index, *number);
        const std::string &text = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the text. runQuery binds from a temporary vector that
        // is gone before the first step, so a mere pointer would dangle.
        return sqlite3_bind_text(mStatement, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }

    // The message describes the connection's latest failed call, so fail() must come straight
    // after the failure.
    [[noreturn]] void fail() const { throw StatsDatabaseError(sqlite3_errmsg(mConnection.getHandle())); }

    // Held by reference: the connection must outlive the statement.
    StatsConnection &mConnection;
    sqlite3_stmt *mStatement = nullptr;
    bool mDumped = false;
};

// A write transaction that rolls back unless committed.
class Transaction
{
  public:
    Transaction(StatsConnection &connection, const char *begin) : mConnection(connection)
    {
        // If this throws, no transaction was begun, and the destructor, which would roll back,
        // does not run.
        mConnection.execute(begin);
    }
    ~Transaction()
    {
        // Calls SQLite directly and ignores the outcome, since execute() may throw, and a throw
        // while another exception unwinds would end the process.
        if (!mDone) sqlite3_exec(mConnection.getHandle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        mConnection.execute("COMMIT;");
        // Set only after COMMIT has worked; a failed one throws above and is rolled back by the
        // destructor.
        mDone = true;
    }

  private:
    StatsConnection &mConnection;
    bool mDone = false;
};

// runQuery gives no rows on an error, so a file that cannot be read counts as not empty and gets
// no schema.
bool hasNoTables(StatsConnection &connection)
{
    std::vector<std::vector<std::string>> rows;
    StatsDatabaseWriter::runQuery(connection, "SELECT count(*) FROM sqlite_master;", {}, rows);
    return rows.size() == 1 && rows[0].size() == 1 && rows[0][0] == "0";
}

// Inside the caller's write transaction: builds the schema in a file that
// holds nothing yet (a file another first writer has only just created
// included); a file with tables is never touched.
void buildSchemaIfEmpty(StatsConnection &connection)
{
    if (!hasNoTables(connection)) return;
    TNL::logTyped(TNL::ServerFilter, "Building stats database schema");
    connection.execute(StatsSchemaScript);
}
} // namespace

// ---- Helpers ----

std::string getStatsDatabasePath()
{
    return getStatsDatabaseBaseName() + StatsDatabaseExtension;
}

// Turns a\b into a\\b. Stored names go through this, so a lookup by name must do the same, as
// selectServerId does.
std::string doubleBackslashes(const std::string &text)
{
    std::string doubled;
    doubled.reserve(text.size());
    for (char c : text)
    {
        doubled += c;
        if (c == '\\') doubled += c;
    }
    return doubled;
}

// ---- StatsConnection ----

StatsConnection::StatsConnection(const std::string &path)
{
    const int result = sqlite3_open_v2(path.c_str(), &mHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK)
    {
        // The reason is kept in the handle, so it must be read before the close. SQLite usually
        // hands out a handle even on failure, and that has to be closed as well; it is null only
        // when memory ran out.
        TNL::logTyped(TNL::LogError, "ERROR: Can't open stats database %s: %s", path.c_str(),
                      mHandle ? sqlite3_errmsg(mHandle) : sqlite3_errstr(result));
        sqlite3_close(mHandle);
        mHandle = nullptr;
        mOk = false;
        return;
    }
    // Makes a statement that meets another connection's lock retry for this long before it fails
    // as busy; without it a second writer would fail at once.
    sqlite3_busy_timeout(mHandle, StatsBusyTimeoutMs);
}

StatsConnection::~StatsConnection()
{
    sqlite3_close(mHandle);
}

// Runs all statements in the text and returns the connection's last inserted row id, or -1 without
// an open database. SQL errors throw.
S64 StatsConnection::execute(const std::string &sql)
{
    if (!mOk || !mHandle) return -1;
    if (StatsDatabaseWriter::isDumpingSql())
        TNL::logTyped(TNL::ServerFilter, "SQL: %s", TNL::escapeControlBytes(sql).c_str());
    char *message = nullptr;
    if (sqlite3_exec(mHandle, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    {
        // Copied before the buffer is freed, and freed before the throw, so the message neither
        // dangles nor leaks.
        const std::string text = message ? message : sqlite3_errmsg(mHandle);
        sqlite3_free(message);
        throw StatsDatabaseError(text);
    }
    return sqlite3_last_insert_rowid(mHandle);
}

// ---- StatsDatabaseWriter ----

// The game's inserts, prepared once per game.
struct StatsDatabaseWriter::Statements
{
    // The tables must exist by now, or preparing throws. The value lists in writeGame and
    // writePlayer are matched to these columns by position alone: a new column needs its
    // placeholder and its value at the same place.
    explicit Statements(StatsConnection &connection)
        : game(connection, "INSERT INTO stats_game (server_id, game_type, is_official, player_count, "
                           "duration_seconds, level_name, is_team_game, team_count) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?);"),
          team(connection, "INSERT INTO stats_team (stats_game_id, team_name, team_score, result, color_hex) "
                           "VALUES (?, ?, ?, ?, ?);"),
          player(connection,
                 "INSERT INTO stats_player (stats_game_id, stats_team_id, player_name, is_authenticated, "
                 "is_robot, result, points, kill_count, death_count, suicide_count, switched_team_count, "
                 "asteroid_crashes, flag_drops, flag_pickups, flag_returns, flag_scores, teleport_uses, "
                 "turret_kills, ff_kills, asteroid_kills, turrets_engineered, ffs_engineered, "
                 "teleports_engineered, distance_traveled) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
          shots(connection, "INSERT INTO stats_player_shots (stats_player_id, weapon, shots, shots_struck) "
                            "VALUES (?, ?, ?, ?);"),
          loadout(connection, "INSERT INTO stats_player_loadout (stats_player_id, loadout) VALUES (?, ?);")
    {
    }

    Statement game;
    Statement team;
    Statement player;
    Statement shots;
    Statement loadout;
};

StatsDatabaseWriter::StatsDatabaseWriter(const std::string &path) : mPath(path)
{
    std::error_code error;
    // This form of exists does not throw. An error counts as missing, which does no harm:
    // createDatabase leaves a file with tables as it is.
    if (!std::filesystem::exists(mPath, error)) createDatabase();
}

namespace
{
// Cuts to the maximum length; shorter texts pass unchanged.
std::string loginText(const std::string &text)
{
    return text.substr(0, StatsLoginTextMaxChars);
}
} // namespace

StatsDatabaseWriter::StatsDatabaseWriter() = default;

// Only stores its arguments and creates no file; the first insertStats does that, as its
// connection opens with the create flag.
StatsDatabaseWriter::StatsDatabaseWriter(const std::string &host, const std::string &database,
                                         const std::string &user, const std::string &password)
    : mHost(loginText(host)), mPath(database), mUser(loginText(user)), mPassword(loginText(password))
{
}

StatsDatabaseWriter::StatsDatabaseWriter(const std::string &database, const std::string &user,
                                         const std::string &password)
    : StatsDatabaseWriter(StatsLocalHost, database, user, password)
{
}

StatsDatabaseWriter::~StatsDatabaseWriter() = default;

void StatsDatabaseWriter::setDumpSql(bool dump)
{
    gDumpSql.store(dump);
}

bool StatsDatabaseWriter::isDumpingSql()
{
    return gDumpSql.load();
}

// Failures are logged and go no further, so the writer is still constructed; insertStats checks
// for the schema again.
void StatsDatabaseWriter::createDatabase()
{
    StatsConnection connection(mPath);
    if (!connection.isOk()) return;
    TNL::logTyped(TNL::ServerFilter, "Creating stats database file %s", mPath.c_str());
    try
    {
        // Stands before BEGIN because SQLite ignores changes to foreign key enforcement inside a
        // transaction.
        connection.execute(StatsForeignKeysOn);
        // Another writer that finds the new file waits here, then sees the tables and builds
        // nothing.
        Transaction transaction(connection, "BEGIN EXCLUSIVE;");
        buildSchemaIfEmpty(connection);
        transaction.commit();
    }
    catch (const StatsDatabaseError &error)
    {
        TNL::logTyped(TNL::LogError, "Database error accessing sqlite databse: %s", error.what());
    }
}

// Appends the result to rows as texts, with NULL as an empty text. On an error rows is emptied,
// including whatever the caller had in it.
void StatsDatabaseWriter::runQuery(StatsConnection &connection, const std::string &sql,
                                   const std::vector<std::string> &values,
                                   std::vector<std::vector<std::string>> &rows)
{
    if (!connection.getHandle()) return;
    try
    {
        Statement statement(connection, sql.c_str());
        statement.bind(std::vector<SqlValue>(values.begin(), values.end()));
        while (statement.step())
        {
            std::vector<std::string> row;
            for (int column = 0; column < sqlite3_column_count(statement.get()); column++)
            {
                const unsigned char *text = sqlite3_column_text(statement.get(), column);
                // SQLite's text pointer lasts only until the next step, so the row takes a copy.
                row.push_back(text ? reinterpret_cast<const char *>(text) : "");
            }
            rows.push_back(std::move(row));
        }
    }
    catch (const StatsDatabaseError &)
    {
        rows.clear(); // an SQL error yields no rows
    }
}

// Returns -1 when there is no such server, and also when the query fails.
S64 StatsDatabaseWriter::selectServerId(StatsConnection &connection, const std::string &name,
                                        const std::string &address)
{
    std::vector<std::vector<std::string>> rows;
    runQuery(connection,
             "SELECT server_id FROM server AS server WHERE server_name = ? AND ip_address = ? LIMIT 1;",
             {doubleBackslashes(name), address}, rows);
    if (rows.size() != 1 || rows[0].size() != 1) return -1;
    return std::stoll(rows[0][0]);
}

S64 StatsDatabaseWriter::insertServer(StatsConnection &connection, const std::string &address,
                                      const std::string &name)
{
    // Without an open database this gives -1; an SQL error throws instead and ends up in the
    // handler of insertStats.
    if (!connection.getHandle()) return -1;
    Statement statement(connection, "INSERT INTO server (server_name, ip_address) VALUES (?, ?);");
    return statement.insert({doubleBackslashes(name), address});
}

S64 StatsDatabaseWriter::getServerId(StatsConnection &connection, const std::string &name,
                                     const std::string &address)
{
    // Searches from the newest entry back. The cache holds the names as given, without doubled
    // backslashes, so they compare directly.
    for (auto entry = mServerIdCache.rbegin(); entry != mServerIdCache.rend(); ++entry)
        if (entry->address == address && entry->name == name) return entry->id;

    S64 id = selectServerId(connection, name, address);
    if (id == -1) id = insertServer(connection, address, name);

    // Drops the entry added first; a hit does not move an entry, so age counts, not use.
    if (mServerIdCache.size() >= ServerIdCacheSize) mServerIdCache.pop_front();
    mServerIdCache.push_back({id, name, address});
    return id;
}

void StatsDatabaseWriter::insertStats(const GameStats &stats)
{
    StatsConnection connection(mPath);
    if (!connection.isOk()) return;
    // Catches every std::exception, not only database errors: one that escaped into the worker's
    // run() would skip its delete and leave it counted as running.
    try
    {
        // Immediate: the write lock is taken (or waited for) before the first
        // read, so two writers never deadlock upgrading their locks.
        Transaction transaction(connection, "BEGIN IMMEDIATE;");
        // Needed although the constructor may have built the schema: that attempt can have failed,
        // or the file can have been removed since.
        buildSchemaIfEmpty(connection);
        writeGame(connection, stats);
        transaction.commit();
    }
    catch (const std::exception &error)
    {
        // Ids from the rolled-back rows must not be reused.
        mServerIdCache.clear();
        TNL::logTyped(TNL::LogError, "[%s] Failure writing stats to database: %s", TNL::getTimeStamp().c_str(),
                      error.what());
    }
}

// Runs inside the transaction of insertStats, so an exception from any insert or from
// onRowInserted undoes the whole game.
void StatsDatabaseWriter::writeGame(StatsConnection &connection, const GameStats &stats)
{
    const S64 serverId = getServerId(connection, stats.serverName, stats.serverAddress);
    onRowInserted("server");

    // Prepared only here, after the schema is sure to be in place, and finalized on return, before
    // the commit.
    Statements statements(connection);
    const S64 gameId = statements.game.insert(
        {serverId, stats.gameType, boolValue(stats.isOfficial), S64(stats.playerCount), S64(stats.durationSeconds),
         doubleBackslashes(stats.levelName), boolValue(stats.isTeamGame), S64(S32(stats.teamStats.size()))});
    onRowInserted("stats_game");

    for (const TeamStats &team : stats.teamStats)
    {
        // A team without players still gets its row.
        const S64 teamId = statements.team.insert({gameId, doubleBackslashes(team.name), S64(team.score),
                                                   letterText(team.result), team.hexColor});
        onRowInserted("stats_team");
        for (const PlayerStats &player : team.playerStats)
            writePlayer(statements, gameId, teamId, player);
    }
}

// Inserts the player first, since the shots and loadout rows refer to its id.
void StatsDatabaseWriter::writePlayer(Statements &statements, S64 gameId, S64 teamId, const PlayerStats &player)
{
    const S64 playerId = statements.player.insert(
        {gameId, teamId, doubleBackslashes(player.name), boolValue(player.isAuthenticated),
         boolValue(player.isRobot), letterText(player.result), S64(player.points), S64(player.kills),
         S64(player.deaths), S64(player.suicides), S64(player.switchedTeamCount), S64(player.asteroidCrashes),
         S64(player.flagDrops), S64(player.flagPickups), S64(player.flagReturns), S64(player.flagScores),
         S64(player.teleportUses), S64(player.turretKills), S64(player.forceFieldKills), S64(player.asteroidKills),
         S64(player.turretsEngineered), S64(player.forceFieldsEngineered), S64(player.teleportersEngineered),
         S64(player.distanceTraveled)});
    onRowInserted("stats_player");

    for (const WeaponStats &weapon : player.weaponStats)
    {
        // Leaves out weapons never fired and numbers without a stored name: 7 is still written as
        // Spy Bug, 8 is skipped. The bound must be checked before the name is looked up.
        if (weapon.shots == 0 || weapon.weapon >= StatsWeaponNameCount) continue;
        statements.shots.insert({playerId, std::string(StatsWeaponNames[weapon.weapon]), S64(weapon.shots),
                                 S64(weapon.hits)});
        onRowInserted("stats_player_shots");
    }

    // One row reused: GCC 12 at -O3 takes a two-value list's string parts
    // for uninitialised.
    std::vector<SqlValue> loadoutRow{playerId, S64(0)};
    // Each code gets a row, repeated ones and 0 included; records read from versions 0 and 1 carry
    // only zeros here.
    for (U32 code : player.loadoutCodes)
    {
        loadoutRow[1] = S64(code);
        statements.loadout.insert(loadoutRow);
        onRowInserted("stats_player_loadout");
    }
}

} // namespace Vyn
