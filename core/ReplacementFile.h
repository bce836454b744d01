// A file rewritten as a whole, so that a crash, a kill or a full disk part
// way through never leaves it empty or cut short. The new content goes to a
// temporary file beside the target; commit flushes and syncs it and only
// then renames it over the target. Until then, and whenever a step fails,
// the target stays exactly as it was. One object per file being written; the
// functions keep no shared state but a counter, so workers may use them.
#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace Vyn
{

// Who may read a file that is created or replaced.
enum class FileAccess
{
    Shared,    // a new file gets 0666 less the umask; a replaced file keeps its mode
    OwnerOnly, // readable and writable by the owner alone (0600), also when it was wider
};

// What becomes of the file found at the target.
enum class ExistingFile
{
    // The program's own file, rewritten: it must be a regular file this
    // process may write, a link leads to the file that is replaced, and a
    // shared file keeps its mode (settings, saved levels).
    Rewritten,
    // Replaced unseen, a link or anything else alike, by the new file in
    // the target's folder (files received from a peer stay in that folder).
    Superseded,
};

// Whether a commit waits until the new content is on the disk.
enum class Durability
{
    Synced,
    Unsynced,
};

class ReplacementFile
{
  public:
    ReplacementFile() = default;
    ~ReplacementFile(); // discards an uncommitted file
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Discards any open file, removes the temporary files of the target that
    // a killed process left, then creates the temporary file. False when
    // the folder takes no new file, or a file to be rewritten is not a
    // regular file or cannot be written.
    bool open(const std::string &targetPath, FileAccess access = FileAccess::Shared,
              ExistingFile existing = ExistingFile::Rewritten);
    bool isOpen() const { return mDescriptor >= 0; }
    // Appends the bytes; a failed write is remembered and fails the commit.
    void write(const char *bytes, std::size_t length);
    void write(const std::string &text) { write(text.data(), text.size()); }
    // Flushes, syncs and closes the file and renames it over the target;
    // false, with the temporary file removed, when any step failed.
    // Unsynced skips both syncs: the target is still never seen half
    // written, but a power cut may lose the new content (for copies that
    // are rewritten often and only kept to recover from).
    bool commit(Durability durability = Durability::Synced);
    // Closes and removes the temporary file; nothing when none is open.
    void discard();

    const std::string &getTargetPath() const { return mTargetPath; }
    // Why the last open or commit failed, for a log line.
    const std::string &getFailureText() const { return mFailureText; }

  private:
    bool fail(int error);
    // The mode of the new file; false when the old one may not be rewritten.
    bool inspectRewrittenFile(FileAccess access, mode_t &mode, bool &keepMode);

    int mDescriptor = -1;
    bool mWriteFailed = false;
    int mWriteError = 0;
    std::string mTargetPath;   // as given
    std::string mReplacedPath; // for a rewrite, the file a link leads to
    std::string mTempPath;
    std::string mFailureText;
};

// Replaces the file at path with the text through a ReplacementFile. On
// failure the old file is whole, one line naming the file and the reason is
// logged under LogError, and the result is false.
bool writeFileAtomically(const std::string &path, const std::string &text,
                         FileAccess access = FileAccess::Shared);

} // namespace Vyn
