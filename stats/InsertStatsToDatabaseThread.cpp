#include "stats/InsertStatsToDatabaseThread.h"

namespace Vyn
{

void writeStatsToDatabase(VersionedGameStats &stats, const std::string &path)
{
    rankGameStats(stats.gameStats);
    StatsDatabaseWriter writer(path);
    writer.insertStats(stats.gameStats);
}

InsertStatsToDatabaseThread::InsertStatsToDatabaseThread(const VersionedGameStats &stats,
                                                         const std::string &databasePath)
    : mStats(stats), mDatabasePath(databasePath)
{
}

InsertStatsToDatabaseThread::~InsertStatsToDatabaseThread() = default;

TNL::U32 InsertStatsToDatabaseThread::run()
{
    writeStatsToDatabase(mStats, mDatabasePath);
    delete this;
    return 0;
}

} // namespace Vyn
