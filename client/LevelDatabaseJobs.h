// The worker-thread jobs that reach the web level database: downloading a
// level and its level generator by database id, rating the level being
// played, and uploading the level open in the editor. The HTTP exchange and the file writing run on the worker; game,
// settings and server state are read on the main thread before the worker
// starts, and everything the worker produces reaches the main thread
// through the result queue, which the client game's idle step drains.
#pragma once

#include "tnl/tnlThread.h"
#include "tnl/tnlTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Vyn
{

using TNL::S32;
using TNL::U32;

class ClientGame;

// Pending main-thread actions, in the order posted. Any thread posts; the
// main thread runs them outside the lock. A line for a client game that has
// gone meanwhile is dropped.
class LevelDatabaseResultQueue
{
  public:
    using Action = std::function<void()>;

    // The client game's constructor and destructor.
    static void addClientGame(ClientGame *game);
    static void removeClientGame(ClientGame *game);

    static void post(Action action);
    // An action on the game, dropped when the game has gone.
    static void post(ClientGame *game, Action action);
    // The finished text is shown as plain text, never used as a format.
    static void postSuccessLine(ClientGame *game, const std::string &text);
    static void postErrorLine(ClientGame *game, const std::string &text);
    // Main thread only.
    static void runPending();

    // Jobs started and not yet ended: a test waits for them before its
    // process ends, since a worker still logging then would outlive the log.
    static bool hasRunningJobs() { return sRunningJobs.load() > 0; }
    static void jobStarted() { sRunningJobs++; }
    static void jobEnded() { sRunningJobs--; }
    // Until no job runs, at most limitMs; false when one still runs. The
    // program waits before it exits, since a worker touching the queue or
    // the log during static destruction would crash it.
    static bool waitForRunningJobs(U32 limitMs);

  private:
    struct Pending
    {
        ClientGame *game; // null for an action on no client game
        Action action;
    };

    static std::mutex sLock;
    static std::vector<Pending> sPending;
    static std::set<ClientGame *> sClientGames;
    static std::atomic<int> sRunningJobs;
};

class LevelDatabaseDownloadThread : public TNL::Thread
{
  public:
    static const std::string LevelRequest;    // "/levels/raw/%s"
    static const std::string LevelgenRequest; // "/levels/raw/%s/levelgen"

    LevelDatabaseDownloadThread(const std::string &levelId, ClientGame *game);

    // The main-thread preparation and, unless it ended the job, the worker.
    // The object is gone when this returns false, and is the worker's after.
    bool startJob();
    U32 run() override;

  private:
    void download();
    bool fetch(const std::string &path, std::string &body);
    // The level generator's reply: its first line names the script.
    void saveLevelGen(const std::string &reply);
    void postAddLevel();

    std::string mLevelId;
    ClientGame *mGame;
    std::string mBaseUrl;
    std::string mLevelDir;
    std::string mFileName;
    std::string mFullPath;
};

class LevelDatabaseRateThread : public TNL::Thread
{
  public:
    static const std::string RatingStrings[3]; // entry i names the rating 1 - i

    // 1 up, 0 neutral, -1 down.
    LevelDatabaseRateThread(ClientGame *game, S32 rating);

    static std::string getStringFromRating(S32 rating);
    static std::string getRatingUrl(); // the base address followed by "/levels/rate/"

    // As LevelDatabaseDownloadThread::startJob.
    bool startJob();
    U32 run() override;

  private:
    void rate();

    ClientGame *mGame;
    S32 mRating;
    std::string mRatingUrl;
    U32 mLevelId = 0;
    std::string mPlayerName;
    std::string mPlayerPassword;
};

// What an upload needs of the level editor, which lives in a layer above
// this one. Called on the main thread only.
class LevelUploadEditor
{
  public:
    virtual ~LevelUploadEditor() = default;
    virtual std::string getLevelText() const = 0;
    virtual void setQuitLocked(const std::string &message) = 0;
    // The status line shown while the upload runs; may hold "[[...]]" symbols.
    virtual void queueLingeringMessage(const std::string &text) = 0;
    virtual void clearLingeringMessage() = 0;
    virtual bool saveLevel(bool showFailure, bool showSuccess) = 0;
    virtual void showUploadErrorMessage(S32 status, const std::string &body) = 0;
    virtual void setSaveMessage(const std::string &text, bool success) = 0;
    virtual void clearSaveMessage() = 0;
    virtual void finishedUploading() = 0;
};

// Posts the editor's level text, its screenshot and its level generator.
class LevelDatabaseUploadThread : public TNL::Thread
{
  public:
    static const std::string UploadRequest;            // "/levels/upload"
    static const std::string UploadScreenshotFilename; // "upload_screenshot", ".png" appended
    static constexpr const char *QuitLockedText = "CAN'T QUIT WHILE UPLOADING";

    // The editor must outlive the job's result; it does, since both belong
    // to the client game and a result for a game that has gone is dropped.
    LevelDatabaseUploadThread(ClientGame *game, LevelUploadEditor *editor);

    // As LevelDatabaseDownloadThread::startJob; an upload always starts.
    bool startJob();
    U32 run() override;

    // The leading decimal number of an upload reply; 0 when there is none or
    // it is no level id.
    static U32 parseLevelId(const std::string &body);

  private:
    void upload();
    void postFinish(const std::string &text, bool success);

    ClientGame *mGame;
    LevelUploadEditor *mEditor;
    std::string mUploadUrl;
    std::string mPlayerName;
    std::string mPlayerPassword;
    std::string mLevelText;
    std::string mScreenshotPath;
    bool mHasScript = false;
    std::string mScriptPath;
};

// What the /dlmap and /rate commands and the rating toggle call.
void startLevelDownload(ClientGame &game, const std::string &levelId);
void startLevelRating(ClientGame &game, S32 rating);
// The /rate word ("up", "neutral", "down"); false for any other word.
bool startLevelRating(ClientGame &game, const std::string &word);
// The editor menu's upload item, after the screenshot was written.
void startLevelUpload(ClientGame &game, LevelUploadEditor &editor);

} // namespace Vyn
