#include "core/ReplacementFile.h"

#include "core/FileUtils.h"
#include "tnl/tnlLog.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyn
{

namespace
{
// Temporary names are tried in turn while older ones (left by a kill) exist.
constexpr int MaxTempFileAttempts = 100;
constexpr mode_t SharedFileMode = 0666; // less the umask, as for any new file
constexpr mode_t OwnerOnlyFileMode = 0600;
constexpr mode_t PermissionBits = 07777;
constexpr const char *TempFileInfix = ".part";

// Tells the temporary files of one process apart, across threads too.
std::atomic<unsigned> gTempFileCounter{0};

// The file a link leads to; the path itself when nothing exists there yet.
std::string resolveLinks(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool writeAll(int descriptor, const char *bytes, std::size_t length, int &error)
{
    std::size_t done = 0;
    while (done < length)
    {
        const ssize_t put = ::write(descriptor, bytes + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
        {
            error = put < 0 ? errno : ENOSPC;
            return false;
        }
        done += std::size_t(put);
    }
    return true;
}

// The temporary files of the target that a killed writer left: their process
// is gone. Those of a live process (this one, or another writing now) stay.
void removeAbandonedTempFiles(const std::string &targetPath)
{
    const std::string directory = extractDirectory(targetPath);
    const std::string prefix = extractFilename(targetPath) + TempFileInfix;
    std::error_code error;
    for (const auto &entry :
         std::filesystem::directory_iterator(directory == targetPath ? "." : directory, error))
    {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t writer = pid_t(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
        if (writer <= 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
    }
}

// A rename is on disk only once its folder is; a failure here loses no data.
void syncFolderOf(const std::string &path)
{
    const std::string directory = extractDirectory(path);
    const int folder =
        ::open(directory == path ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}
} // namespace

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::fail(int error)
{
    mFailureText = error == EINVAL ? "not a regular file" : std::strerror(error);
    return false;
}

bool ReplacementFile::inspectRewrittenFile(FileAccess access, mode_t &mode, bool &keepMode)
{
    // Opening the old file for writing checks that it is a regular file we
    // may change: a rename alone would replace even a read-only one.
    const int existing = openRegularFile(mReplacedPath, O_WRONLY);
    if (existing < 0) return errno == ENOENT || fail(errno);
    struct stat info;
    if (access == FileAccess::Shared && ::fstat(existing, &info) == 0)
    {
        mode = info.st_mode & PermissionBits;
        keepMode = true;
    }
    ::close(existing);
    return true;
}

bool ReplacementFile::open(const std::string &targetPath, FileAccess access, ExistingFile existing)
{
    discard();
    mFailureText.clear();
    mTargetPath = targetPath;
    mode_t mode = access == FileAccess::OwnerOnly ? OwnerOnlyFileMode : SharedFileMode;
    bool keepMode = false;
    if (existing == ExistingFile::Superseded)
        mReplacedPath = targetPath;
    else
    {
        mReplacedPath = resolveLinks(targetPath);
        if (!inspectRewrittenFile(access, mode, keepMode)) return false;
    }

    removeAbandonedTempFiles(mReplacedPath);
    for (int attempt = 0; attempt < MaxTempFileAttempts; attempt++)
    {
        mTempPath = mReplacedPath + TempFileInfix + std::to_string(::getpid()) + "-" +
                    std::to_string(++gTempFileCounter);
        mDescriptor = ::open(mTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (mDescriptor >= 0) break;
        if (errno != EEXIST) return fail(errno);
    }
    if (mDescriptor < 0) return fail(EEXIST);

    // The umask narrows the creation mode; the mode kept or asked for wins.
    if (keepMode || access == FileAccess::OwnerOnly) ::fchmod(mDescriptor, mode);
    mWriteFailed = false;
    mWriteError = 0;
    return true;
}

void ReplacementFile::write(const char *bytes, std::size_t length)
{
    if (!isOpen() || mWriteFailed) return;
    if (!writeAll(mDescriptor, bytes, length, mWriteError)) mWriteFailed = true;
}

bool ReplacementFile::commit(Durability durability)
{
    if (!isOpen()) return fail(EBADF);
    int error = mWriteError;
    bool ok = !mWriteFailed;
    const bool synced = durability == Durability::Synced;
    if (ok && synced && ::fsync(mDescriptor) != 0)
    {
        ok = false;
        error = errno;
    }
    // Some file systems report a full disk only when the file is closed.
    if (::close(mDescriptor) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    mDescriptor = -1;
    if (ok && ::rename(mTempPath.c_str(), mReplacedPath.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        ::unlink(mTempPath.c_str());
        return fail(error);
    }
    if (synced) syncFolderOf(mReplacedPath);
    return true;
}

void ReplacementFile::discard()
{
    if (!isOpen()) return;
    ::close(mDescriptor);
    mDescriptor = -1;
    ::unlink(mTempPath.c_str());
}

bool writeFileAtomically(const std::string &path, const std::string &text, FileAccess access)
{
    ReplacementFile file;
    if (file.open(path, access))
    {
        file.write(text);
        if (file.commit()) return true;
    }
    TNL::logTyped(TNL::LogError, "Could not save %s: %s; the file was left as it was", path.c_str(),
                  file.getFailureText().c_str());
    return false;
}

} // namespace Vyn
