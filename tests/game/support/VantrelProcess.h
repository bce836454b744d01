// Runs the real vantrel executable as a child process in a test folder, with
// its standard output and error in a file and a bounded wait for its end.
// Its sound goes to OpenAL's null device unless the test set ALSOFT_DRIVERS.
// A dedicated server not given -master looks for its master on a loopback
// port where nothing answers, never at the shipped addresses.
// The user of this header defines VANTREL_EXECUTABLE as the program's path.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlSocket.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace Vyn
{

class VantrelProcess
{
  public:
    static constexpr int TimedOut = -1;

    // The user data folder goes under appData; output into outputFile, and
    // the standard error there too unless errorFile names another file.
    VantrelProcess(const std::vector<std::string> &args, const std::string &appData,
                   const std::string &outputFile, const std::string &errorFile = "")
        : mOutputFile(outputFile)
    {
        std::vector<std::string> env = {"APPDATA=" + appData};
        for (char **entry = environ; *entry; entry++)
            if (std::string(*entry).rfind("APPDATA=", 0) != 0) env.push_back(*entry);
        // The program's sound goes nowhere unless a test chose an output.
        if (!std::getenv("ALSOFT_DRIVERS")) env.push_back("ALSOFT_DRIVERS=null");

        mArgs = args;
        const bool dedicated = std::find(args.begin(), args.end(), "-dedicated") != args.end();
        if (dedicated && std::find(args.begin(), args.end(), "-master") == args.end())
            mArgs.insert(mArgs.end(), {"-master", "IP:127.0.0.1:" + std::to_string(freeLoopbackPort())});
        std::vector<char *> argv = {const_cast<char *>(VANTREL_EXECUTABLE)};
        for (const std::string &arg : mArgs)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        mPid = fork();
        if (mPid == 0)
        {
            const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err =
                errorFile.empty() ? out : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }

    ~VantrelProcess()
    {
        if (mPid > 0 && !mFinished)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    // The exit code, or TimedOut when the process did not end within timeoutMs
    // (it is then killed) or ended by a signal.
    int wait(int timeoutMs = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mFinished = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : TimedOut;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return TimedOut;
    }

    void signal(int signalNumber) { kill(mPid, signalNumber); }
    pid_t pid() const { return mPid; }

    std::string output() const { return readAll(mOutputFile); }

    static std::string readAll(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Polls the file until it holds text (at or after byte from: past what an
    // earlier run appended) or timeoutMs passed.
    static bool waitForText(const std::string &path, const std::string &text, int timeoutMs = 20000,
                            size_t from = 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (readAll(path).find(text, from) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Copies the shipped sample level, arena.level, into the folder; false
    // when the tests were not told where the shipped data is.
    static bool copySampleLevel(const std::string &folder)
    {
        const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
        if (!resources) return false;
        std::filesystem::copy_file(std::string(resources) + "/levels/arena.level", folder + "/arena.level");
        return true;
    }

    // A loopback UDP port that was free a moment ago, for a server to bind
    // (0 when no socket could be opened).
    static unsigned freeLoopbackPort()
    {
        TNL::Socket probe(TNL::Address(TNL::IPProtocol, TNL::Address::Localhost, 0), 4096, 4096, false, true);
        return probe.isValid() ? probe.getBoundAddress().port : 0;
    }

  private:
    pid_t mPid = -1;
    bool mFinished = false;
    std::vector<std::string> mArgs;
    std::string mOutputFile;
};

} // namespace Vyn
