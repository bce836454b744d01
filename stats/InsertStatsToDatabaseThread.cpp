/*
 * Writes a finished game's statistics to the database on a thread of its own. Constructor and
 * destructor keep a count of live workers under a mutex, and each destruction wakes
 * waitForRunningWorkers to look at it again.
 */
#include "stats/InsertStatsToDatabaseThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Vyn
{

void writeStatsToDatabase(VersionedGameStats &stats, const std::string &path)
{
    // Ranking goes first, because the insert stores the record as it stands.
    rankGameStats(stats.gameStats);
    StatsDatabaseWriter writer(path);
    writer.insertStats(stats.gameStats);
}

namespace
{
// The workers made and not yet deleted: each deletes itself once written.
struct RunningWorkers
{
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
};

RunningWorkers &runningWorkers()
{
    static RunningWorkers workers;
    return workers;
}
} // namespace

InsertStatsToDatabaseThread::InsertStatsToDatabaseThread(const VersionedGameStats &stats,
                                                         const std::string &databasePath)
    : mStats(stats), mDatabasePath(databasePath)
{
    RunningWorkers &workers = runningWorkers();
    const std::lock_guard<std::mutex> lock(workers.mutex);
    // Counted at construction, not in run(), so a worker that has not started yet is waited for
    // too.
    workers.count++;
}

InsertStatsToDatabaseThread::~InsertStatsToDatabaseThread()
{
    RunningWorkers &workers = runningWorkers();
    {
        const std::lock_guard<std::mutex> lock(workers.mutex);
        workers.count--;
    }
    workers.done.notify_all();
}

TNL::U32 InsertStatsToDatabaseThread::run()
{
    writeStatsToDatabase(mStats, mDatabasePath);
    // Needs an object made with new, and no member may be touched afterwards.
    delete this;
    return 0;
}

bool InsertStatsToDatabaseThread::waitForRunningWorkers(TNL::U32 limitMs)
{
    RunningWorkers &workers = runningWorkers();
    std::unique_lock<std::mutex> lock(workers.mutex);
    return workers.done.wait_for(lock, std::chrono::milliseconds(limitMs),
                                 [&workers] { return workers.count == 0; });
}

} // namespace Vyn
