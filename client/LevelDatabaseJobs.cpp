/*
 * Moves web level database transfers off the main thread and brings their outcome back to it. A
 * job's startJob copies what the worker will need into members, counts the job as running and
 * starts the thread; run then does the network and disk work, deletes the job and counts it as
 * ended. The worker reports by posting closures to the result queue, and runPending later executes
 * them in the order posted. One mutex covers both the pending list and the set of registered
 * client games, while the running count is atomic and needs no lock.
 */
#include "client/LevelDatabaseJobs.h"

#include "client/ClientGame.h"
#include "client/HttpRequest.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/ReplacementFile.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <utility>

namespace Vyn
{

std::mutex LevelDatabaseResultQueue::sLock;
std::vector<LevelDatabaseResultQueue::Pending> LevelDatabaseResultQueue::sPending;
std::set<ClientGame *> LevelDatabaseResultQueue::sClientGames;
std::atomic<int> LevelDatabaseResultQueue::sRunningJobs{0};

// Polls in steps of 10 ms and counts the sleeps, not measured time, so the real wait can be
// somewhat longer. With limitMs 20 and a job that keeps running it sleeps at 0 and at 10, then
// gives up at 20; with limitMs 0 it answers at once.
bool LevelDatabaseResultQueue::waitForRunningJobs(U32 limitMs)
{
    // The job count is tested before the limit, so a job that ends during the last sleep still
    // gives true.
    for (U32 waited = 0; hasRunningJobs(); waited += 10)
    {
        if (waited >= limitMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const std::string LevelDatabaseDownloadThread::LevelRequest = "/levels/raw/%s";
const std::string LevelDatabaseDownloadThread::LevelgenRequest = "/levels/raw/%s/levelgen";
const std::string LevelDatabaseRateThread::RatingStrings[3] = {"up", "neutral", "down"};
const std::string LevelDatabaseUploadThread::UploadRequest = "/levels/upload";
const std::string LevelDatabaseUploadThread::UploadScreenshotFilename = "upload_screenshot";

namespace
{

constexpr U32 HttpOk = 200;
constexpr U32 HttpFound = 302;
inline constexpr const char *ConnectError = "!!! Error connecting to server";

std::string withId(const std::string &format, const std::string &id)
{
    // The format must hold "%s": without it find returns npos and replace throws. Id 42 turns
    // "/levels/raw/%s/levelgen" into "/levels/raw/42/levelgen".
    std::string text = format;
    return text.replace(text.find("%s"), 2, id);
}

std::string alreadyHaveText(const std::string &path)
{
    return "!!! Already have a file called " + path + " on the server.  Download aborted.";
}

// Whole or not at all: a temporary file beside the target, renamed over it
// once complete. The file came from outside, so whatever stands at the
// target is replaced, not followed.
bool writeDownloadedFile(const std::string &path, const std::string &content)
{
    ReplacementFile file;
    // Superseded lets the write go over an existing file, so a caller that wants to keep one has
    // to test for it first.
    if (!file.open(path, FileAccess::Shared, ExistingFile::Superseded)) return false;
    file.write(content);
    return file.commit();
}

// Digits only: the id goes into a file name and a request line.
bool isValidLevelId(const std::string &id)
{
    // The empty test is needed because all_of is true for an empty range. The length is not
    // limited, since the id stays text throughout the download.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// ---- the result queue ----

void LevelDatabaseResultQueue::addClientGame(ClientGame *game)
{
    std::lock_guard<std::mutex> guard(sLock);
    sClientGames.insert(game);
}

void LevelDatabaseResultQueue::removeClientGame(ClientGame *game)
{
    std::lock_guard<std::mutex> guard(sLock);
    // Actions already queued for this game stay in the list; runPending drops them when it no
    // longer finds the game here.
    sClientGames.erase(game);
}

// The action runs later and on another thread, when the job that posted it may already be deleted.
// It must therefore capture copies of what it needs, never the job's this pointer or references to
// locals.
void LevelDatabaseResultQueue::post(ClientGame *game, Action action)
{
    std::lock_guard<std::mutex> guard(sLock);
    sPending.push_back({game, std::move(action)});
}

void LevelDatabaseResultQueue::post(Action action)
{
    // A null game skips the liveness test in runPending, so the action runs whichever client games
    // remain.
    post(nullptr, std::move(action));
}

void LevelDatabaseResultQueue::postSuccessLine(ClientGame *game, const std::string &text)
{
    // The text is copied into the closure. The game pointer is only followed after runPending has
    // found the game still registered.
    post(game, [game, text] { game->showSuccessLine(text.c_str()); });
}

void LevelDatabaseResultQueue::postErrorLine(ClientGame *game, const std::string &text)
{
    post(game, [game, text] { game->showErrorLine(text.c_str()); });
}

void LevelDatabaseResultQueue::runPending()
{
    // The whole list is swapped out so that the lock is not held while actions run. An action may
    // therefore call post, which takes the same non-recursive mutex; what it posts lands in the
    // emptied list and waits for the next call.
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> guard(sLock);
        pending.swap(sPending);
    }
    for (Pending &entry : pending)
    {
        // Tested for each entry just before it runs, not once for the batch, because an earlier
        // action may have removed the game.
        bool live = true;
        if (entry.game)
        {
            // Only the main thread adds or removes games, so this stays true
            // while the action runs.
            std::lock_guard<std::mutex> guard(sLock);
            live = sClientGames.count(entry.game) > 0;
        }
        if (live) entry.action();
    }
}

// ---- download ----

LevelDatabaseDownloadThread::LevelDatabaseDownloadThread(const std::string &levelId, ClientGame *game)
    : mLevelId(levelId), mGame(game)
{
}

// Rejects a bad id or an existing file before any network traffic. The object must come from new,
// since it deletes itself either here or at the end of run.
bool LevelDatabaseDownloadThread::startJob()
{
    GameSettings *settings = mGame->getSettings();
    bool go = true;
    if (!isValidLevelId(mLevelId))
    {
        mGame->showErrorLine("!!! Invalid level id");
        go = false;
    }
    else
    {
        mLevelDir = GameSettings::getFolderManager()->getLevelDir();
        // Id 42 is saved as "db_42.level".
        mFileName = "db_" + mLevelId + ".level";
        mFullPath = joinPath(mLevelDir, mFileName);
        if (fileExists(mFullPath))
        {
            // An existing file on the skip list does not stop the download: the entry is removed
            // and the file is replaced later. An existing file that is not on the list ends the
            // job.
            if (settings->isLevelOnSkipList(mFileName))
                settings->removeLevelFromSkipList(mFileName);
            else
            {
                mGame->showErrorLine(alreadyHaveText(mFullPath).c_str());
                go = false;
            }
        }
    }
    if (!go)
    {
        delete this;
        return false;
    }
    mGame->showSuccessLinef("Downloading %s", mLevelId.c_str());
    // Kept in a member so that the worker builds its addresses from this copy.
    mBaseUrl = HttpRequest::getLevelDatabaseBaseUrl();
    // Counted before the thread starts. The other way round, a quick worker could count itself out
    // first, and a waiter could see zero while a job was still about to run.
    LevelDatabaseResultQueue::jobStarted();
    // From here the worker may delete the object at any moment, so nothing after this line may
    // touch a member.
    start();
    return true;
}

// The body of a 200 reply; false, with the failure line posted, otherwise.
bool LevelDatabaseDownloadThread::fetch(const std::string &path, std::string &body)
{
    HttpRequest request(mBaseUrl + withId(path, mLevelId));
    // A false send means no usable reply, so the response code is only looked at when it succeeds.
    if (!request.send())
        LevelDatabaseResultQueue::postErrorLine(mGame, ConnectError);
    else if (request.getResponseCode() != S32(HttpOk))
        LevelDatabaseResultQueue::postErrorLine(
            mGame, "!!! Server returned an error: " + std::to_string(request.getResponseCode()));
    else
    {
        // The body is set on success alone. An empty 200 reply also counts as success, so callers
        // that need content test for it.
        body = request.getResponseBody();
        return true;
    }
    return false;
}

U32 LevelDatabaseDownloadThread::run()
{
    download();
    // Deleted before the count drops, so a waiter that sees zero knows the job object is gone too.
    // jobEnded is static and needs no member.
    delete this;
    LevelDatabaseResultQueue::jobEnded();
    return 0;
}

// The level is saved and its addition to the server posted before the generator is requested, so a
// failed generator fetch leaves a playable entry in place and merely adds an error line.
void LevelDatabaseDownloadThread::download()
{
    std::string level;
    if (fetch(LevelRequest, level))
    {
        if (!writeDownloadedFile(mFullPath, level))
            LevelDatabaseResultQueue::postErrorLine(mGame, "!!! Could not write to " + mFileName);
        else
        {
            LevelDatabaseResultQueue::postSuccessLine(mGame, "Saved to " + mFileName);
            postAddLevel();
            std::string levelGen;
            // An empty reply means there is no generator to save, and passes without a message.
            if (fetch(LevelgenRequest, levelGen) && !levelGen.empty()) saveLevelGen(levelGen);
        }
    }
}

void LevelDatabaseDownloadThread::saveLevelGen(const std::string &reply)
{
    // The reply is split at the first CRLF. Without one, substr takes the whole reply as the first
    // line and the script is empty.
    const size_t lineEnd = reply.find("\r\n");
    const std::string firstLine = reply.substr(0, lineEnd);
    const std::string script = lineEnd == std::string::npos ? std::string() : reply.substr(lineEnd + 2);
    // Drops the first three characters, so "-- maze.lua" gives "maze.lua". The size test keeps
    // substr from throwing on a line shorter than three.
    const std::string givenName = firstLine.size() > 3 ? firstLine.substr(3) : std::string();
    // The name stays in the levels folder, and an existing script is never
    // replaced by one from outside.
    const std::string name = extractFilename(givenName);
    const std::string path = joinPath(mLevelDir, name);
    // The name is judged before the path is used for anything. The exists test must come before
    // the write, because writeDownloadedFile would replace the script.
    if (!isValidFileName(name.c_str()))
        LevelDatabaseResultQueue::postErrorLine(mGame, "!!! Could not write to " + givenName);
    else if (fileExists(path))
        LevelDatabaseResultQueue::postErrorLine(mGame, alreadyHaveText(path));
    else if (!writeDownloadedFile(path, script))
        LevelDatabaseResultQueue::postErrorLine(mGame, "!!! Could not write to " + name);
    else
        LevelDatabaseResultQueue::postSuccessLine(mGame, "Saved to " + name);
}

void LevelDatabaseDownloadThread::postAddLevel()
{
    // Copies are captured since the job may be deleted before this runs. No game is passed: the
    // action concerns the server alone and goes ahead even if the client game has gone.
    LevelDatabaseResultQueue::post([fileName = mFileName, folder = mLevelDir, path = mFullPath] {
        // The cast gives null when no full server runs in this process; the downloaded file then
        // simply stays in the folder.
        ServerGame *server = dynamic_cast<ServerGame *>(gServerGame);
        if (!server) return;
        LevelInfo info(fileName, folder);
        if (!server->readLevelInfo(path, info)) return;
        server->addLevel(info);
        // Sent after addLevel so that the list going out already holds the new level.
        server->resendLevelList("Level " + std::string(info.levelName.getString()) + " added to server");
    });
}

// ---- rating ----

LevelDatabaseRateThread::LevelDatabaseRateThread(ClientGame *game, S32 rating) : mGame(game), mRating(rating) {}

std::string LevelDatabaseRateThread::getStringFromRating(S32 rating)
{
    // Maps 1, 0 and -1 to entries 0, 1 and 2; a rating outside that range gives an empty string
    // instead of reading past the array.
    return rating >= -1 && rating <= 1 ? RatingStrings[1 - rating] : std::string();
}

std::string LevelDatabaseRateThread::getRatingUrl()
{
    return HttpRequest::getLevelDatabaseBaseUrl() + "/levels/rate/";
}

bool LevelDatabaseRateThread::startJob()
{
    // A level without a valid database id cannot be rated; the job ends here without a message.
    if (!isValidLevelDatabaseId(mGame->getLevelDatabaseId()))
    {
        delete this;
        return false;
    }
    // Copied now, so a level change while the request is under way does not alter which level is
    // rated.
    mLevelId = mGame->getLevelDatabaseId();
    mPlayerName = mGame->getPlayerName();
    mPlayerPassword = mGame->getSettings()->getPlayerPassword();
    mRatingUrl = getRatingUrl();
    LevelDatabaseResultQueue::jobStarted();
    start();
    return true;
}

U32 LevelDatabaseRateThread::run()
{
    rate();
    delete this;
    LevelDatabaseResultQueue::jobEnded();
    return 0;
}

// Rating level 42 with 1 posts to the rating address followed by "42/up". Success posts nothing to
// the queue; only failures produce a line.
void LevelDatabaseRateThread::rate()
{
    // The password travels only to the configured level database, in the
    // form field it expects; the request text is never logged.
    HttpRequest request(mRatingUrl + std::to_string(mLevelId) + "/" + getStringFromRating(mRating));
    request.setMethod(HttpRequest::PostMethod);
    request.setData("data[User][username]", mPlayerName);
    request.setData("data[User][user_password]", mPlayerPassword);
    if (!request.send())
        LevelDatabaseResultQueue::postErrorLine(mGame, "!!! Error rating level: Cannot connect to server");
    else if (request.getResponseCode() != S32(HttpOk) && request.getResponseCode() != S32(HttpFound))
        LevelDatabaseResultQueue::postErrorLine(mGame,
                                                "!!! Error rating level: " + std::to_string(request.getResponseCode()));
}

// ---- upload ----

LevelDatabaseUploadThread::LevelDatabaseUploadThread(ClientGame *game, LevelUploadEditor *editor)
    : mGame(game), mEditor(editor)
{
}

U32 LevelDatabaseUploadThread::parseLevelId(const std::string &body)
{
    // Wider than the result so that the step past the limit can be seen: an id of at most
    // 4294967295 times ten plus nine still fits in 64 bits.
    U64 id = 0;
    for (size_t i = 0; i < body.size() && body[i] >= '0' && body[i] <= '9'; i++)
    {
        // "123abc" gives 123, as the loop stops at the first character that is no digit.
        // "4294967296" is one past the limit and gives 0.
        id = id * 10 + U64(body[i] - '0');
        if (id > U64(UINT32_MAX)) return 0; // no id of ours is that large
    }
    return U32(id);
}

bool LevelDatabaseUploadThread::startJob()
{
    mEditor->setQuitLocked(QuitLockedText);
    // The id only decides the wording here; the request is built the same way for new and existing
    // levels.
    mEditor->queueLingeringMessage(isValidLevelDatabaseId(mGame->getLevelDatabaseId())
                                       ? "Updating Level in Cindral [[SPINNER]]"
                                       : "Uploading New Level to Cindral [[SPINNER]]");
    mUploadUrl = HttpRequest::getLevelDatabaseBaseUrl() + UploadRequest;
    mPlayerName = mGame->getPlayerName();
    mPlayerPassword = mGame->getSettings()->getPlayerPassword();
    // A snapshot: edits made while the upload runs are not part of what is sent.
    mLevelText = mEditor->getLevelText();
    const FolderManager *folders = GameSettings::getFolderManager();
    // Only this machine's own screenshot: the name is ours, never the level's.
    mScreenshotPath = joinPath(folders->getScreenshotDir(), UploadScreenshotFilename + ".png");
    const std::string scriptName = mGame->getGameType() ? mGame->getScriptName() : std::string();
    // Kept apart from the path, so that a script which is named but has an empty path can be told
    // from no script at all.
    mHasScript = !scriptName.empty();
    // The script search takes bare names only, in the script folders.
    if (mHasScript) mScriptPath = folders->findLevelGenScript(scriptName);
    LevelDatabaseResultQueue::jobStarted();
    start();
    return true;
}

U32 LevelDatabaseUploadThread::run()
{
    upload();
    delete this;
    LevelDatabaseResultQueue::jobEnded();
    return 0;
}

// Each way out ends in postFinish, which is what releases the editor from its uploading state.
void LevelDatabaseUploadThread::upload()
{
    const std::string screenshot = readFile(mScreenshotPath);
    const std::string script = mScriptPath.empty() ? std::string() : readFile(mScriptPath);
    // The password travels only to the configured level database, in the
    // form field it expects; the request text is never logged.
    HttpRequest request(mUploadUrl);
    request.setMethod(HttpRequest::PostMethod);
    request.setData("data[User][username]", mPlayerName);
    request.setData("data[User][user_password]", mPlayerPassword);
    request.setData("data[Level][content]", mLevelText);
    // The field is left out only when the level names no script; a named script with an empty path
    // sends the field empty.
    if (mHasScript) request.setData("data[Level][levelgen]", script);
    // addFile receives a pointer to the bytes, so screenshot is declared before request and lives
    // until after the send.
    request.addFile("data[Level][screenshot]", UploadScreenshotFilename + ".png",
                    reinterpret_cast<const U8 *>(screenshot.data()), U32(screenshot.size()));

    if (!request.send()) return postFinish("Error connecting to server", false);
    const S32 status = request.getResponseCode();
    const std::string body = request.getResponseBody();
    if (status == S32(HttpOk) || status == S32(HttpFound))
    {
        const U32 id = parseLevelId(body);
        // Posted ahead of postFinish, so the level is saved under its id before the editor hears
        // that the upload is over.
        LevelDatabaseResultQueue::post(mGame, [game = mGame, editor = mEditor, id] {
            game->setLevelDatabaseId(id);
            editor->saveLevel(false, false); // the file carries the new id
        });
        return postFinish("Uploaded successfully", true);
    }
    LevelDatabaseResultQueue::post(mGame, [editor = mEditor, status, body] {
        editor->showUploadErrorMessage(status, body);
        const std::string line = "Error " + std::to_string(status) + ": \n" + body + "\n";
        // The server's text is passed as an argument to "%s", so a percent sign in it is not read
        // as a format.
        logTyped(LogError, "%s", line.c_str());
    });
    postFinish("Error uploading... see Console or Log", false);
}

// Has to be the last post of an upload: the queue keeps its order, so the editor finishes after
// the save or the error display.
void LevelDatabaseUploadThread::postFinish(const std::string &text, bool success)
{
    LevelDatabaseResultQueue::post(mGame, [editor = mEditor, text, success] {
        editor->setSaveMessage(text, success);
        // A failure's details are in the message box or the log, not here.
        if (!success) editor->clearSaveMessage();
        editor->clearLingeringMessage();
        editor->finishedUploading();
    });
}

// ---- starters ----

void startLevelDownload(ClientGame &game, const std::string &levelId)
{
    (new LevelDatabaseDownloadThread(levelId, &game))->startJob();
}

// The pointer is not kept: startJob either deletes the job or leaves it to its worker.
void startLevelRating(ClientGame &game, S32 rating)
{
    (new LevelDatabaseRateThread(&game, rating))->startJob();
}

void startLevelUpload(ClientGame &game, LevelUploadEditor &editor)
{
    (new LevelDatabaseUploadThread(&game, &editor))->startJob();
}

// The match is exact, including case. True means the word was known, not that a rating was sent: a
// level without a database id still gives true.
bool startLevelRating(ClientGame &game, const std::string &word)
{
    for (S32 i = 0; i < 3; i++)
        if (word == LevelDatabaseRateThread::RatingStrings[i])
        {
            // The inverse of getStringFromRating: "down" is entry 2 and becomes -1.
            startLevelRating(game, 1 - i);
            return true;
        }
    return false;
}

} // namespace Vyn
