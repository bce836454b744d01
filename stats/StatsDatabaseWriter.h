// The local statistics database: an SQLite file (stats.db in the log folder)
// that other tools read, so its tables and columns are a file format. The
// writer stores one finished game per insertStats: its server (looked up or
// added), the game, its teams, players, shots and loadouts, all in one
// transaction, so a failure leaves no row of that game. Statements are
// prepared and their values bound. Names keep their backslashes doubled, as
// the rows of older files have them.
//
// Used by the statistics worker thread only: a writer and its connections
// belong to the thread that made them. Failures are logged, never thrown.
#pragma once

#include "stats/GameStats.h"
#include "tnl/tnlTypes.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace Vyn
{
using TNL::S64;

inline constexpr const char *StatsDatabaseExtension = ".db";
// The host a writer made without one names; no statement reads it.
inline constexpr const char *StatsLocalHost = "127.0.0.1";
// The writer's host, user and password texts keep at most this many characters.
constexpr size_t StatsLoginTextMaxChars = 63;
// How long a statement waits for another writer of the file.
constexpr int StatsBusyTimeoutMs = 10000;
constexpr size_t ServerIdCacheSize = 20;

// The database path: the statistics base path of the folders plus ".db".
std::string getStatsDatabasePath();

// The stored form of a name: every backslash doubled.
std::string doubleBackslashes(const std::string &text);

// A statement the database refused; what() is SQLite's message.
class StatsDatabaseError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// One open database file, for one operation; closed when destroyed.
class StatsConnection
{
  public:
    // Opens (creating when missing) the file. On failure logs
    // "ERROR: Can't open stats database %s: %s" and is not ok.
    explicit StatsConnection(const std::string &path);
    ~StatsConnection();
    StatsConnection(const StatsConnection &) = delete;
    StatsConnection &operator=(const StatsConnection &) = delete;

    bool isOk() const { return mOk; }
    sqlite3 *getHandle() const { return mHandle; }

    // Runs every statement of the text in order; throws StatsDatabaseError
    // on the first that fails. Returns the last inserted row id, -1 when not ok.
    S64 execute(const std::string &sql);

  private:
    sqlite3 *mHandle = nullptr;
    bool mOk = true;
};

class StatsDatabaseWriter
{
  public:
    // Builds the file with its schema when none exists at the path.
    explicit StatsDatabaseWriter(const std::string &path);
    // Forms that only keep their texts (host, user and password are read by
    // nothing; the database text is the file path). They build no file.
    StatsDatabaseWriter();
    StatsDatabaseWriter(const std::string &host, const std::string &database, const std::string &user,
                        const std::string &password);
    // The host is the local loopback address.
    StatsDatabaseWriter(const std::string &database, const std::string &user, const std::string &password);
    virtual ~StatsDatabaseWriter();

    // Creates the file and, when it holds no table yet, its schema: in an
    // exclusive transaction, so two first writers never drop each other's tables.
    void createDatabase();

    // Writes one game; on failure logs
    // "[%s] Failure writing stats to database: %s" and writes nothing.
    void insertStats(const GameStats &stats);

    // The rows of a query as column texts; an SQL error gives no rows.
    // Values bind to the query's parameters in order.
    static void runQuery(StatsConnection &connection, const std::string &sql,
                         const std::vector<std::string> &values, std::vector<std::vector<std::string>> &rows);

    // The row id of the server (from the cache, the table, or a new row).
    S64 getServerId(StatsConnection &connection, const std::string &name, const std::string &address);
    // -1 unless exactly one row of one column comes back.
    static S64 selectServerId(StatsConnection &connection, const std::string &name, const std::string &address);
    static S64 insertServer(StatsConnection &connection, const std::string &address, const std::string &name);

    // Process-wide, off at start: log every statement as "SQL: %s".
    static void setDumpSql(bool dump);
    static bool isDumpingSql();

    const std::string &getPath() const { return mPath; }
    const std::string &getHost() const { return mHost; }
    const std::string &getUser() const { return mUser; }

  protected:
    // After each row of the game is written (a seam for failure tests).
    virtual void onRowInserted(const char *table) {}

  private:
    struct ServerIdCacheEntry
    {
        S64 id;
        std::string name;
        std::string address;
    };

    struct Statements; // the prepared inserts of one game

    void writeGame(StatsConnection &connection, const GameStats &stats);
    void writePlayer(Statements &statements, S64 gameId, S64 teamId, const PlayerStats &player);

    std::string mHost;
    std::string mPath;
    std::string mUser;
    std::string mPassword;
    std::deque<ServerIdCacheEntry> mServerIdCache; // oldest first
};

} // namespace Vyn
