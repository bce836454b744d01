// Whole-file replacement: the old file stays exactly as it was until a
// complete new one takes its place, modes and links are kept, and what is
// not a regular file is left alone.
#include "core/ReplacementFile.h"

#include "core/FileUtils.h"
#include "tests/core/TempFolder.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Vyn;

namespace
{
// Gives these tests a TempFolder of their own, so a check on names() sees just what the test put
// there or the code under test left behind.
class ReplacementFileTest : public TempFolder
{
};

// Small enough that a text of three times this size, 12288 bytes, is cut off after part of it has
// been accepted.
constexpr rlim_t WriteLimitBytes = 4096;

// The mask can be read only by setting it, so it is cleared and put back at once. In between, the
// whole process runs with no mask, so no other thread should be creating files then.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
} // namespace

TEST_F(ReplacementFileTest, NewAndReplacedFilesGetTheirModes)
{
    ASSERT_TRUE(writeFileAtomically(path("new.ini"), "new"));
    EXPECT_EQ(readFile(path("new.ini")), "new");
    // A new shared file asks for 0666 less the umask: with a umask of 022 that is 0644.
    EXPECT_EQ(fileMode("new.ini"), 0666u & ~unsigned(currentUmask()));

    ASSERT_TRUE(writeFileAtomically(path("secret.ini"), "s", FileAccess::OwnerOnly));
    EXPECT_EQ(fileMode("secret.ini"), 0600u);

    // A replaced shared file keeps the mode its owner gave it; an owner-only
    // one is narrowed even when it was wider.
    ASSERT_EQ(::chmod(path("new.ini").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(path("secret.ini").c_str(), 0644), 0);
    ASSERT_TRUE(writeFileAtomically(path("new.ini"), "newer"));
    ASSERT_TRUE(writeFileAtomically(path("secret.ini"), "t", FileAccess::OwnerOnly));
    EXPECT_EQ(fileMode("new.ini"), 0640u);
    EXPECT_EQ(fileMode("secret.ini"), 0600u);
    EXPECT_EQ(readFile(path("new.ini")), "newer");
    // Comparing the whole listing also shows that four writes left no temporary file behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"new.ini", "secret.ini"}));
}

TEST_F(ReplacementFileTest, ALinkKeepsPointingAtTheReplacedFile)
{
    std::filesystem::create_directory(path("real"));
    ASSERT_TRUE(writeFile(path("real/vantrel.ini"), "old"));
    std::filesystem::create_symlink(path("real/vantrel.ini"), path("vantrel.ini"));

    ASSERT_TRUE(writeFileAtomically(path("vantrel.ini"), "new"));
    // A rename onto the link's own path would put a regular file in its place and leave the real
    // file old, so the link has to be followed first.
    EXPECT_TRUE(std::filesystem::is_symlink(path("vantrel.ini")));
    EXPECT_EQ(readFile(path("real/vantrel.ini")), "new");
}

TEST_F(ReplacementFileTest, ASupersededFileIsReplacedUnseenInItsOwnFolder)
{
    makeFolder("outside");
    ASSERT_TRUE(writeFile(path("outside/secret.bot"), "not to be touched"));
    std::filesystem::create_symlink(path("outside/secret.bot"), path("r.bot"));
    // Opening a FIFO for writing blocks until there is a reader, so code that opened the target
    // itself would hang here.
    ASSERT_EQ(mkfifo(path("fifo.bot").c_str(), 0600), 0);

    for (const char *name : {"r.bot", "fifo.bot"})
    {
        ReplacementFile file;
        // With Superseded the directory entry itself is replaced: the link is not followed, and
        // the FIFO is not refused as it is in the default mode.
        ASSERT_TRUE(file.open(path(name), FileAccess::Shared, ExistingFile::Superseded)) << name;
        file.write("received");
        ASSERT_TRUE(file.commit()) << name;
        // symlink_status() does not follow links, so a link that survived would show up here as a
        // link, not as the regular file behind it.
        EXPECT_EQ(std::filesystem::symlink_status(path(name)).type(), std::filesystem::file_type::regular);
        EXPECT_EQ(readFile(path(name)), "received");
    }
    EXPECT_EQ(readFile(path("outside/secret.bot")), "not to be touched");
}

TEST_F(ReplacementFileTest, WhatIsNotARegularFileIsLeftAloneWithOneLogLine)
{
    ASSERT_EQ(mkfifo(path("fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.ini"));
    // The link leads to a character device. It is judged by what it points at, not by being a
    // link.
    std::filesystem::create_symlink("/dev/null", path("null.ini"));

    for (const char *name : {"fifo.ini", "folder.ini", "null.ini"})
    {
        // A new capture for each name, so the count of one line starts from nothing each time.
        LogCapture log(TNL::LogError);
        EXPECT_FALSE(writeFileAtomically(path(name), "text")) << name;
        // Must be an ASSERT: lines[0] is read next and would be out of range if nothing was
        // logged.
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_EQ(log.lines[0],
                  "Could not save " + path(name) + ": not a regular file; the file was left as it was");
    }
    EXPECT_EQ(std::filesystem::status(path("fifo.ini")).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(path("folder.ini")));
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo.ini", "folder.ini", "null.ini"}));

    // A missing parent folder fails in the same way, with false and a single line.
    LogCapture log(TNL::LogError);
    EXPECT_FALSE(writeFileAtomically(path("no/such/folder.ini"), "text"));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(ReplacementFileTest, NothingReachesTheTargetBeforeTheCommit)
{
    ASSERT_TRUE(writeFile(path("level.level"), "old level"));
    {
        // The inner block matters: its end destroys the file while it is still open and
        // uncommitted.
        ReplacementFile file;
        ASSERT_TRUE(file.open(path("level.level")));
        file.write("new level");
        EXPECT_EQ(readFile(path("level.level")), "old level");
        // Gone without a commit: the old file stays, the temporary file goes.
    }
    EXPECT_EQ(readFile(path("level.level")), "old level");
    EXPECT_EQ(names(), std::vector<std::string>{"level.level"});

    ReplacementFile file;
    ASSERT_TRUE(file.open(path("level.level")));
    // Successive writes are joined in order, so "new " and "level" make one text.
    file.write("new ");
    file.write("level");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFile(path("level.level")), "new level");
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.commit()); // nothing open any more
    EXPECT_EQ(names(), std::vector<std::string>{"level.level"});
}

TEST_F(ReplacementFileTest, TemporaryFilesOfAKilledWriterGoAtTheNextWrite)
{
    // A child that is gone, as a writer killed part way is.
    const pid_t gone = ::fork();
    // _exit() skips the exit handlers and the flushing of buffers copied from the parent, so the
    // child adds nothing to the test output.
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, an ended child still holds its process id and would look alive to a
    // check by id.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // The name is the target's name, then ".part", the id of the writing process, a dash and a
    // number.
    const std::string abandoned = "level.level.part" + std::to_string(gone) + "-3";
    // Process 1 lives as long as the system: its file is someone's write under way.
    const std::string underWay = "level.level.part1-7";
    // The third file comes from the same dead process but belongs to another target, so a write to
    // level.level must not clear it away.
    for (const std::string &name :
         {abandoned, underWay, std::string("other.level.part") + std::to_string(gone) + "-1"})
        ASSERT_TRUE(writeFile(path(name), "part"));

    ReplacementFile file;
    ASSERT_TRUE(file.open(path("level.level")));
    file.write("new level");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(names(), (std::vector<std::string>{"level.level", "level.level.part1-7",
                                                 "other.level.part" + std::to_string(gone) + "-1"}));
}

// Without the syncs the target is still replaced whole, by the rename.
TEST_F(ReplacementFileTest, AnUnsyncedCommitReplacesTheFileTheSameWay)
{
    ASSERT_TRUE(writeFile(path("auto.save"), "old copy"));
    ReplacementFile file;
    ASSERT_TRUE(file.open(path("auto.save")));
    file.write("new copy");
    EXPECT_EQ(readFile(path("auto.save")), "old copy");
    ASSERT_TRUE(file.commit(Durability::Unsynced));
    EXPECT_EQ(readFile(path("auto.save")), "new copy");
    EXPECT_EQ(names(), std::vector<std::string>{"auto.save"});
}

// The system refuses the write part way, as a full disk does: the old file
// stays whole and no temporary file is left.
TEST_F(ReplacementFileTest, AWriteCutShortLeavesTheOldFileWhole)
{
    ASSERT_TRUE(writeFile(path("vantrel.ini"), "old settings"));
    // 3 * 4096 = 12288 bytes, against a limit of 4096.
    const std::string big(3 * WriteLimitBytes, 's');
    // Holds the limit for one scope, so it is lifted again however that scope is left.
    struct FileSizeLimit
    {
        FileSizeLimit()
        {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the
            // signal ignored the write fails with an error instead.
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = saved;
            // Lowers only the soft limit. The hard one stays, so the process may raise the soft
            // limit again without privileges.
            limit.rlim_cur = WriteLimitBytes;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The limit goes first and the handler second, so the default action is never back while
        // the small limit still holds.
        ~FileSizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }
        rlimit saved;
        void (*previousHandler)(int);
    };
    // Declared outside the block so that the checks run after the limit is lifted; it would bind
    // every file the process writes, test reports included.
    bool written;
    LogCapture log(TNL::LogError);
    {
        FileSizeLimit limit;
        written = writeFileAtomically(path("vantrel.ini"), big);
    }
    EXPECT_FALSE(written);
    // "File too large" is the system's text for EFBIG, the error of a write beyond the limit.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Could not save " + path("vantrel.ini") +
                                                  ": File too large; the file was left as it was"});
    EXPECT_EQ(readFile(path("vantrel.ini")), "old settings");
    EXPECT_EQ(names(), std::vector<std::string>{"vantrel.ini"});
}

TEST_F(ReplacementFileTest, AReadOnlyFileIsNotReplaced)
{
    // The superuser passes permission checks whatever the mode says, so 0444 would stop nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    ASSERT_TRUE(writeFile(path("locked.ini"), "old"));
    // A rename needs write permission on the folder, not on the file it replaces, so the refusal
    // has to come from looking at the file's own mode.
    ASSERT_EQ(::chmod(path("locked.ini").c_str(), 0444), 0);
    EXPECT_FALSE(writeFileAtomically(path("locked.ini"), "new"));
    EXPECT_EQ(readFile(path("locked.ini")), "old");
}
