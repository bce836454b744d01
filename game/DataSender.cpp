/*
 * Finds a resource file by name and kind, loads it into memory as text pieces and passes them to a
 * connection one per call. A transfer begins with initialize, which resolves the path through
 * findResourceFile, fills mLines through readPieces and clears mDone once both have worked.
 * Repeated sendNextLine calls then walk mNextLine through mLines, and one call after the last
 * piece sends the completion. While mDone is set, nothing is sent.
 */
#include "game/DataSender.h"

#include "config/FolderManager.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Vyn
{

namespace
{

struct KindWord
{
    ResourceKind kind;
    const char *word;
};

constexpr KindWord KindWords[] = {
    {ResourceBot, "bot"}, {ResourceLevel, "level"}, {ResourceLevelGen, "levelgen"}};

} // namespace

ResourceKind getResourceKind(const std::string &word)
{
    for (const KindWord &entry : KindWords)
        if (caseInsensitiveStringCompare(word, entry.word)) return entry.kind;
    return ResourceNone;
}

bool isValidResourceName(const std::string &name)
{
    // The whole string is scanned for control bytes, so a zero byte inside it is caught even
    // though the file name check sees the text only up to that byte.
    return isValidFileName(name.c_str()) && std::none_of(name.begin(), name.end(), TNL::isControlByte);
}

std::string findResourceFile(const FolderManager &folders, const std::string &name, S32 kind,
                             bool fallBackToName)
{
    if (!isValidResourceName(name)) return "";
    std::string path;
    if (kind == ResourceBot)
        path = folders.findBotFile(name);
    else if (kind == ResourceLevel)
        path = folders.findLevelFile(name);
    else if (kind == ResourceLevelGen)
        path = folders.findLevelGenScript(name);

    // A kind without a finder leaves the path empty too, so with the fallback it also yields the
    // name itself.
    if (path.empty() && fallBackToName) path = name;
    return path;
}

std::string getResourceFolder(const FolderManager &folders, S32 kind)
{
    if (kind == ResourceBot) return folders.getRobotDir();
    if (kind == ResourceLevel || kind == ResourceLevelGen) return folders.getLevelDir();
    return "";
}

std::string getTransferErrorText(S32 code, const std::string &name)
{
    switch (code)
    {
    case SenderOpenFailed:
        return "Could not open file " + name;
    case SenderNotFound:
        return "Could not find file " + name;
    case SenderTooBig:
        return "File " + name + " is too big to send";
    default:
        return "Unknown problem";
    }
}

DataSendable::~DataSendable() = default;

DataSender::~DataSender() = default;

bool DataSender::readPieces(const std::string &path)
{
    // A FIFO or a device under a resource's name would stall or flood the sender.
    const int descriptor = openRegularFile(path, O_RDONLY);
    // Once fdopen succeeds, the stream owns the descriptor and fclose closes both. When it fails,
    // the descriptor is still open and has to be closed by hand.
    std::FILE *file = descriptor < 0 ? nullptr : fdopen(descriptor, "rb");
    if (!file)
    {
        if (descriptor >= 0) ::close(descriptor);
        return false;
    }

    char buffer[ResourcePieceBytes];
    // One piece past the limit is read so that a file one byte too long is
    // told from one that just fits.
    while (mLines.size() * ResourcePieceBytes < MaxResourceBytes)
    {
        // The limit counts pieces, a short last one as full. At 1028 pieces the loop still reads
        // once more: a count of 0 means the file fits, while one further byte makes piece 1029 and
        // initialize refuses the file.
        const size_t count = std::fread(buffer, 1, sizeof(buffer), file);
        if (count == 0) break;
        // Pieces travel as text: a zero byte ends one.
        const char *end = static_cast<const char *>(std::memchr(buffer, 0, count));
        mLines.emplace_back(buffer, end ? size_t(end - buffer) : count);
    }
    std::fclose(file);
    return true;
}

DataSenderResult DataSender::initialize(DataSendable *target, const FolderManager &folders,
                                        const std::string &name, S32 kind, bool fallBackToName)
{
    mLines.clear();
    mDone = true;

    const std::string path = findResourceFile(folders, name, kind, fallBackToName);
    if (path.empty()) return SenderNotFound;
    if (!readPieces(path)) return SenderOpenFailed;

    if (mLines.size() * ResourcePieceBytes >= MaxResourceBytes)
    {
        mLines.clear();
        return SenderTooBig;
    }
    if (mLines.empty()) return SenderOpenFailed;

    mTarget = target;
    mResourceKind = kind;
    mDone = false;
    mNextLine = 0;
    return SenderReady;
}

void DataSender::sendNextLine()
{
    if (!mTarget) mDone = true;
    if (mDone) return;

    if (mNextLine >= S32(mLines.size()))
    {
        // The completion takes a call of its own, so three pieces need four calls.
        mTarget->s2rCommandComplete(TransferStatus(0));
        mDone = true;
        mLines.clear();
        return;
    }
    mTarget->s2rSendLine(mLines[mNextLine].c_str());
    mNextLine++;
}

} // namespace Vyn
