// The statistics worker: one per finished game while LogStats is on. It owns
// its copy of the record, opens its own database connection, touches nothing
// of the game, and deletes itself when the write is done; the main thread
// starts it and forgets it, but waits for the running ones before the
// process exits (waitForRunningWorkers).
#pragma once

#include "stats/GameStats.h"
#include "stats/StatsDatabaseWriter.h"
#include "tnl/tnlThread.h"

#include <string>

namespace Vyn
{

// The worker's job: ranks the record's game and writes it into the database
// at path (created with its schema when missing). Failures are logged.
void writeStatsToDatabase(VersionedGameStats &stats, const std::string &path);

class InsertStatsToDatabaseThread : public TNL::Thread
{
  public:
    // Copies the record; the path is resolved now, on the main thread.
    explicit InsertStatsToDatabaseThread(const VersionedGameStats &stats,
                                         const std::string &databasePath = getStatsDatabasePath());
    ~InsertStatsToDatabaseThread() override;

    // Writes, then deletes this object; returns 0.
    TNL::U32 run() override;

    // Waits until every worker made so far has written, at most limitMs;
    // false when some are still writing then. Main thread, at exit.
    static bool waitForRunningWorkers(TNL::U32 limitMs);

  private:
    VersionedGameStats mStats;
    std::string mDatabasePath;
};

} // namespace Vyn
