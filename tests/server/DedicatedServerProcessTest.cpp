// Drives the real executable: help, a bad option, hosting without levels,
// hosting a sample level until SIGTERM, and a damaged INI file.
#include "VantrelProcess.h"
#include "config/CmdLineParams.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vyn;

namespace
{

// Starts the server executable as a child process and judges it from outside, by its exit code,
// its captured output, its two log files and the settings file it leaves. A test first prepares
// folders and files, then starts the process, and then either waits for it to end by itself or
// waits for a start-up line before sending a signal. Files are read only after such a wait, since
// the child writes them while the test runs. The names below are the section headings that a
// completely written settings file must contain, whichever test caused the save.
const char *const IniSections[] = {"[Settings]",
                                   "[Host]",
                                   "[Levels]",
                                   "[Diagnostics]",
                                   "[Updater]",
                                   "[Testing]",
                                   "[KeyboardKeyBindings]",
                                   "[QuickChatMessages]"};

constexpr int KillCycles = 80;
constexpr int KillSpreadUs = 100000; // the first 100 ms of a start
// Room for a few blocks, filled before the server starts.
inline constexpr const char *FullFolderMountOptions = "size=64k";

// A small file system mounted for one test (as the superuser only).
struct SmallTmpfs
{
    // A failed mount does not throw. It is only recorded in mounted, so the test can skip itself
    // where the privilege is lacking. The folder must already exist, as it is the mount point.
    explicit SmallTmpfs(const std::string &at) : folder(at)
    {
        mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, FullFolderMountOptions) == 0;
    }
    // A file system with open files cannot be unmounted, so declare this object before the process
    // that uses the folder. Locals are destroyed in reverse order, which puts the unmount last.
    ~SmallTmpfs()
    {
        if (mounted) ::umount(folder.c_str());
    }
    // Takes what room is left.
    void fill() const
    {
        // Writes blocks until one fails. With 64k of room and 4096-byte pages that is at most 16
        // blocks, fewer if the folder already holds files.
        std::ofstream filler(folder + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The flush hands each block to the system at once. Without it a block could sit in the
        // stream's buffer and the lack of room would show up later.
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush())
            ;
    }
    std::string folder;
    bool mounted;
};

class DedicatedServerProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        // Stays empty unless a test calls copySampleLevel(). Tests that need the server to end by
        // itself with code 0 rely on that.
        makeFolder("levels");
    }

    // The server keeps its settings, logs and scripts here when started on the "app" folder. The
    // options -inidir and -logdir move the settings and the logs elsewhere, so tests using them
    // build the path themselves.
    std::string userFile(const std::string &name) const { return path("app/Vantrel/" + name); }

    VantrelProcess run(const std::vector<std::string> &args)
    {
        return VantrelProcess(args, path("app"), path("output.txt"));
    }

    // Port 0 lets the system pick a free port, so a run does not collide with another server on
    // the machine. The list is returned by value, and tests append further options to it.
    std::vector<std::string> hostArgs()
    {
        return {"-dedicated", "-leveldir", path("levels"), "-hostaddr", "IP:127.0.0.1:0"};
    }

    // An ASSERT in a helper leaves only the helper, not the test. Callers therefore wrap this in
    // ASSERT_NO_FATAL_FAILURE, or they would go on without a level.
    void copySampleLevel() { ASSERT_TRUE(VantrelProcess::copySampleLevel(path("levels"))); }

    // Looks for the headings only, not for the values below them. EXPECT rather than ASSERT lets
    // one run report every missing section.
    void expectCompleteIni() const
    {
        const std::string ini = VantrelProcess::readAll(userFile("vantrel.ini"));
        for (const char *section : IniSections)
            EXPECT_NE(ini.find(section), std::string::npos) << section;
    }
};

TEST_F(DedicatedServerProcessTest, HelpPrintsTheHelpAndExits)
{
    VantrelProcess vantrel = run({"-help"});
    EXPECT_EQ(vantrel.wait(), 0);
    // The expected text comes from the same function, called in the test's own process, so a
    // changed help text needs no change here.
    EXPECT_NE(vantrel.output().find(formatCmdLineHelp()), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, UnknownOptionExitsWithOne)
{
    VantrelProcess vantrel = run({"-dedicated", "-nosuchoption"});
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Unknown cmd line parameter found: -nosuchoption"), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, EmptyLevelFolderEndsTheServer)
{
    VantrelProcess vantrel = run(hostArgs());
    // Having nothing to host counts as a normal end, code 0, unlike a bad option or a port in use,
    // which give 1.
    EXPECT_EQ(vantrel.wait(), 0);

    const std::string line = "No levels found in folder " + path("levels") + ".  Cannot host a game.";
    EXPECT_NE(vantrel.output().find(line + "\n"), std::string::npos);
    const std::string serverLog = VantrelProcess::readAll(userFile("vantrel_server.log"));
    // The server log must hold the line twice in direct succession, while a single occurrence is
    // enough in the output.
    EXPECT_NE(serverLog.find(line + "\n" + line + "\n"), std::string::npos);
    EXPECT_NE(serverLog.find("Loaded 0 levels:"), std::string::npos);
    expectCompleteIni();
}

TEST_F(DedicatedServerProcessTest, UnwritableLogFolderEndsWithTheAlert)
{
    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-logdir", path("no/such/folder")});
    VantrelProcess vantrel = run(args);
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Can't open log file for writing!"), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, UnwritableIniFolderIsNoObstacle)
{
    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-inidir", path("no/such/folder")});
    VantrelProcess vantrel = run(args);
    EXPECT_EQ(vantrel.wait(), 0);
    EXPECT_NE(vantrel.output().find("No levels found in folder"), std::string::npos);
    // The missing folder is not created for the settings file: the server runs on without saving
    // it there.
    EXPECT_FALSE(std::filesystem::exists(path("no/such/folder/vantrel.ini")));
}

TEST_F(DedicatedServerProcessTest, HostsASampleLevelUntilTerminated)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());

    VantrelProcess vantrel = run(hostArgs());
    // "Done. [" marks the end of start-up. The settings file is checked right after it, so it has
    // to be written by then.
    ASSERT_TRUE(VantrelProcess::waitForText(userFile("vantrel_server.log"), "Done. ["));
    expectCompleteIni();

    // Whatever is on disk now, shutting down writes the settings again.
    std::filesystem::remove(userFile("vantrel.ini"));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(vantrel.wait(), 0);
    expectCompleteIni();

    const std::string serverLog = VantrelProcess::readAll(userFile("vantrel_server.log"));
    // Each text is searched for on its own, so their order in the log is not checked.
    for (const char *line :
         {"----------\nVantrel server started [", "hostname=[Vantrel host], hostdescr=[]\n",
          "Loaded 1 levels:\n", "\tSquare Arena [arena.level]\n",
          "Loading Square Arena [levelfile \"arena.level\"]... ", "Bye!\n"})
        EXPECT_NE(serverLog.find(line), std::string::npos) << line;

    // The level's navigation zones were built without complaint.
    for (const char *zoneMessage : {"for zone generation", "bot nav zone creation"})
        EXPECT_EQ(serverLog.find(zoneMessage), std::string::npos) << zoneMessage;

    const std::string mainLog = VantrelProcess::readAll(userFile("vantrel.log"));
    // A backward search starting at position 0 can match only there, so this tests that the log
    // begins with the heading.
    EXPECT_EQ(mainLog.rfind("------ Vantrel Log File ------\n", 0), 0u);
    EXPECT_NE(mainLog.find("Bye!\n"), std::string::npos);
    EXPECT_NE(vantrel.output().find("Welcome to Vantrel!\n"), std::string::npos);

    // The interpreter started on the helper scripts copied into the user folder.
    EXPECT_TRUE(std::filesystem::exists(userFile("scripts/sandbox.lua")));
    EXPECT_EQ(vantrel.output().find("FATAL LUA ERROR"), std::string::npos) << vantrel.output();
    EXPECT_EQ(mainLog.find("FATAL LUA ERROR"), std::string::npos);
}

// Standard output into a pipe, as under a service manager: the lines arrive
// while the server runs, not all at its exit.
TEST_F(DedicatedServerProcessTest, StandardOutputIntoAPipeShowsTheStartLineWhileRunning)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    const std::string fifo = path("output.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened first without waiting, so the server's open for writing returns at once.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Built directly instead of through run(), which would send the output to output.txt.
    VantrelProcess vantrel(hostArgs(), path("app"), fifo);

    // Read until the line, for at most 20 s.
    std::string received;
    // Returns true only when bytes arrived. False can mean a timeout, an error or the end of the
    // stream, so the first loop below ignores the result and goes by its deadline.
    const auto readSome = [&](int timeoutMs)
    {
        pollfd ready = {reader, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t count = read(reader, buffer, sizeof(buffer));
        if (count > 0) received.append(buffer, size_t(count));
        return count > 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The whole text received so far is searched each time, so the line is found even when it is
    // split between two reads.
    while (received.find("Welcome to Vantrel!\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        readSome(100);
    EXPECT_NE(received.find("Welcome to Vantrel!\n"), std::string::npos) << received;

    // Still running; the pipe is drained until the server has closed it.
    vantrel.signal(SIGTERM);
    // Reading on keeps the server from blocking on a full pipe while it shuts down. The loop ends
    // at the end of the stream or after 5 s without data. The reader is closed only after the
    // wait, since writing to a pipe without a reader raises SIGPIPE or fails.
    while (readSome(5000))
    {
    }
    EXPECT_EQ(vantrel.wait(), 0);
    close(reader);
}

TEST_F(DedicatedServerProcessTest, PortInUseEndsTheServerWithAnError)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());

    // Hold a loopback port so the server's bind fails.
    TNL::Socket holder(TNL::Address(TNL::IPProtocol, TNL::Address::Localhost, 0), 4096, 4096, false, true);
    ASSERT_TRUE(holder.isValid());
    // The holder asked for port 0, so the port it really got is read back here. It must stay open
    // until the server has ended.
    const std::string taken = std::string("IP:127.0.0.1:") + std::to_string(holder.getBoundAddress().port);

    VantrelProcess vantrel = run({"-dedicated", "-leveldir", path("levels"), "-hostaddr", taken});
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Could not open the game port at " + taken + ".  Cannot host a game."),
              std::string::npos);
}

TEST_F(DedicatedServerProcessTest, DefaultHostAddressIsNoInvalidAddress)
{
    // No level, so the server ends at once (or finds the default port taken).
    VantrelProcess vantrel = run({"-dedicated", "-leveldir", path("levels")});
    const int code = vantrel.wait();
    EXPECT_TRUE(code == 0 || code == 1) << code;
    EXPECT_EQ(vantrel.output().find("Invalid host address"), std::string::npos) << vantrel.output();
    EXPECT_EQ(VantrelProcess::readAll(userFile("vantrel.log")).find("Invalid host address"),
              std::string::npos);
}

// Killed at any moment of its start, the server leaves the settings file it
// found or a complete new one: never an empty or cut file.
TEST_F(DedicatedServerProcessTest, KillsDuringStartUpLeaveTheOldOrACompleteIni)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    // The server would otherwise meet no folder on its first start, and the old settings file has
    // to be in place before that.
    makeFolder("app");
    makeFolder("app/Vantrel");
    const std::string oldIni = "[Host]\nServerName=Kept Name\n";
    for (int cycle = 0; cycle < KillCycles; cycle++)
    {
        SCOPED_TRACE(cycle);
        // Written anew in each cycle, so that every start begins from the same file whatever the
        // last one left.
        writeText("app/Vantrel/vantrel.ini", oldIni);
        VantrelProcess vantrel = run(hostArgs());
        // Spreads the signals evenly over the start: cycle 0 waits 0 µs, cycle 1 waits 100000 * 1
        // / 80 = 1250 µs and cycle 79 waits 98750 µs. Multiplying first keeps the integer division
        // from losing precision if the constants change.
        std::this_thread::sleep_for(std::chrono::microseconds(KillSpreadUs * cycle / KillCycles));
        // Every fourth one is asked to stop instead, as Ctrl+C does.
        const bool terminate = cycle % 4 == 3;
        // Cycles 3, 7 and so on up to 79 get SIGTERM, 20 of the 80. The others get SIGKILL, which
        // a process cannot catch, so their exit code is not checked.
        vantrel.signal(terminate ? SIGTERM : SIGKILL);
        // A stop request ends it cleanly, unless it came before main began.
        const int code = vantrel.wait();
        if (terminate)
        {
            EXPECT_TRUE(code == 0 || code == VantrelProcess::TimedOut) << code;
        }

        const std::string ini = VantrelProcess::readAll(userFile("vantrel.ini"));
        // The signal came before the new file took the old one's place, which is an allowed
        // outcome.
        if (ini == oldIni) continue;
        for (const char *section : IniSections)
            ASSERT_NE(ini.find(section), std::string::npos) << section << "\n" << ini;
        // A new file must carry the name over from the old one. A complete file of mere defaults
        // would pass the section check but lose the user's setting.
        ASSERT_NE(ini.find("ServerName=Kept Name\n"), std::string::npos) << ini;
        // The file ends with an empty line, so this catches a cut within the last section, which
        // the headings alone would not show. The size cannot be below 2 here, because the sections
        // were asserted first.
        ASSERT_EQ(ini.compare(ini.size() - 2, 2, "\n\n"), 0) << ini;
    }

    // The temporary files of the killed saves go with the next save.
    const size_t logged = VantrelProcess::readAll(userFile("vantrel_server.log")).size();
    VantrelProcess vantrel = run(hostArgs());
    ASSERT_TRUE(VantrelProcess::waitForText(userFile("vantrel_server.log"), "Done. [", 20000, logged));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(vantrel.wait(), 0);
    for (const auto &entry : std::filesystem::directory_iterator(path("app/Vantrel")))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

// A folder with no room: the old settings file stays whole and the failed
// save is logged.
TEST_F(DedicatedServerProcessTest, FullIniFolderLeavesTheOldFileWhole)
{
    makeFolder("full");
    SmallTmpfs tmpfs(path("full"));
    if (!tmpfs.mounted)
        GTEST_SKIP() << "no tmpfs can be mounted here; the unit test of a failed write covers it";
    const std::string oldIni = "[Host]\nServerName=Kept Name\n";
    // Must come before the fill, as there would be no room for it afterwards.
    writeText("full/vantrel.ini", oldIni);
    tmpfs.fill();

    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-inidir", path("full")});
    VantrelProcess vantrel = run(args);
    // The level folder is empty, so the server ends by itself, and the failed save does not turn
    // its exit code into an error.
    EXPECT_EQ(vantrel.wait(), 0);
    EXPECT_EQ(VantrelProcess::readAll(path("full/vantrel.ini")), oldIni);
    EXPECT_NE(
        vantrel.output().find("Could not save " + path("full/vantrel.ini") + ": No space left on device"),
        std::string::npos)
        << vantrel.output();
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path("full")))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The exact list also proves that the failed save left no temporary file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filler", "vantrel.ini"}));
}

TEST_F(DedicatedServerProcessTest, AFullLogFolderIsReportedOnStandardErrorOnceAndTheServerServes)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    makeFolder("logs");
    SmallTmpfs tmpfs(path("logs"));
    if (!tmpfs.mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
    // Filled before the start, so the log files meet a full folder from their first write.
    tmpfs.fill();

    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-logdir", path("logs")});
    VantrelProcess vantrel = run(args);
    // Its level is in and its loop runs (the log files say nothing).
    ASSERT_TRUE(VantrelProcess::waitForText(path("output.txt"), "Server connecting to master"));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(vantrel.wait(), 0);
    const std::string output = vantrel.output();
    for (const char *log : {"vantrel.log", "vantrel_server.log"})
    {
        const std::string line =
            "Could not write to log file " + path("logs/") + log + ": No space left on device";
        const size_t first = output.find(line);
        EXPECT_NE(first, std::string::npos) << output;
        // The search resumes one character past the first match, so any repetition is found. If
        // there was no match, first + 1 wraps round to 0 and this check passes, leaving the
        // failure to the one above.
        EXPECT_EQ(output.find(line, first + 1), std::string::npos) << "reported once";
    }
}

TEST_F(DedicatedServerProcessTest, AFifoAtTheLogFileEndsTheStartWithTheAlertInsteadOfWaiting)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    makeFolder("app");
    makeFolder("app/Vantrel");
    // Opening a FIFO for writing normally blocks until someone opens it for reading, and nobody
    // does so here. A server that opened it that way would hang instead of exiting with 1.
    ASSERT_EQ(::mkfifo(userFile("vantrel.log").c_str(), 0600), 0);
    VantrelProcess vantrel = run(hostArgs());
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Can't open log file for writing!"), std::string::npos)
        << vantrel.output();
}

TEST_F(DedicatedServerProcessTest, AHandMadeDataFolderGetsTheResourcesItLacks)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    makeFolder("app");
    // The data folder exists but is empty, so the scripts must be copied because they are missing,
    // not because the folder is.
    makeFolder("app/Vantrel");
    VantrelProcess vantrel = run(hostArgs());
    ASSERT_TRUE(VantrelProcess::waitForText(userFile("vantrel_server.log"), "Done. ["));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(vantrel.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(userFile("scripts/sandbox.lua")));
    EXPECT_EQ(vantrel.output().find("FATAL LUA ERROR"), std::string::npos) << vantrel.output();
}

TEST_F(DedicatedServerProcessTest, AHostAddressWithABadPortOrHostIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());
    // One past the largest port, a negative number, a word, no port at all, and a number with a
    // letter after it. The last shows that the whole port text must be a number, not just its
    // beginning.
    for (const char *address :
         {"IP:127.0.0.1:65536", "IP:127.0.0.1:-1", "IP:127.0.0.1:abc", "IP:127.0.0.1", "IP:127.0.0.1:28000x"})
    {
        SCOPED_TRACE(address);
        VantrelProcess vantrel = run({"-dedicated", "-leveldir", path("levels"), "-hostaddr", address});
        EXPECT_EQ(vantrel.wait(), 1);
        EXPECT_NE(vantrel.output().find(std::string("Invalid host address ") + address +
                                        ": the port must be a number from 0 to 65535.  Cannot host a game."),
                  std::string::npos)
            << vantrel.output();
    }
    // A host part that does not parse (none, or too long to be a name; neither
    // is looked up): never every interface instead.
    for (const std::string &address : {std::string("IP::28000"), "IP:" + std::string(300, 'h') + ":28000"})
    {
        SCOPED_TRACE(address);
        VantrelProcess vantrel = run({"-dedicated", "-leveldir", path("levels"), "-hostaddr", address});
        EXPECT_EQ(vantrel.wait(), 1);
        EXPECT_NE(
            vantrel.output().find("Invalid host address " + address +
                                  ": the host must be Any, Localhost, an address such as 127.0.0.1 or a "
                                  "name that resolves.  Cannot host a game."),
            std::string::npos)
            << vantrel.output();
    }
}

TEST_F(DedicatedServerProcessTest, DamagedIniIsReadAsFarAsItGoesAndWrittenBackComplete)
{
    makeFolder("app");
    makeFolder("app/Vantrel");
    // The name stands before the damage and must survive. After it come control bytes, a heading
    // broken by two zero bytes and a value that is no number. The zero bytes need the explicit
    // length 2, because a string built from a plain literal stops at the first one.
    writeText("app/Vantrel/vantrel.ini",
              std::string("[Host]\nServerName=Kept Name\n\x01\x02\xff garbage\n[Sett") +
                  std::string("\0\0", 2) + "ings\nMaxFPS=abc\n");

    VantrelProcess vantrel = run(hostArgs());
    EXPECT_EQ(vantrel.wait(), 0);
    expectCompleteIni();
    EXPECT_NE(VantrelProcess::readAll(userFile("vantrel.ini")).find("ServerName=Kept Name"),
              std::string::npos);
    // Shows that the name was used for hosting too, not merely copied back into the file.
    EXPECT_NE(VantrelProcess::readAll(userFile("vantrel_server.log")).find("hostname=[Kept Name]"),
              std::string::npos);
}

} // namespace
