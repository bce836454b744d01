// The real vantrel program as a dedicated server on one level, and headless
// test clients in this process joining it over 127.0.0.1 at 20% loss and
// 100 ms of latency, run in rounds of a client's frame. Shared by the
// process suites that play against it.
//
// Bounds: the server start waits at most 20 s, each join at most 20 s.
#pragma once

#include "VantrelProcess.h"
#include "config/GameSettings.h"
#include "game/MainLoop.h"
#include "game/ship/Ship.h"
#include "tests/config/IniTestFiles.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace Vyn
{

// How often what stands in text (a log, say).
inline size_t countOccurrences(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

class ServerProcess : public IniTestFolder
{
  protected:
    static constexpr int ServerStartLimitMs = 20000;
    static constexpr U32 JoinLimitMs = 20000;
    static constexpr U32 WellAnswerLimitMs = 20000;
    // A sanitized debug server on one small level stays far below this.
    static constexpr size_t WellResidentBytes = size_t(600) << 20;

    void SetUp() override
    {
        IniTestFolder::SetUp();
        mClientSettings = std::make_shared<GameSettings>();
        mClientSettings->readCmdLineParams({"-loss", "0.2", "-lag", "100"});
        // Rounds a client frame apart, as the program runs them: each client
        // makes one move per frame of real time. Rounds a millisecond apart
        // make moves so short that more of them wait unacknowledged than a
        // connection keeps, and the rest are dropped.
        mRoundMs = FramePacer::frameThreshold(mClientSettings->getIniSettings().maxFps);
    }

    void TearDown() override
    {
        clients.clear();
        if (mServer)
        {
            mServer->signal(SIGTERM);
            EXPECT_EQ(mServer->wait(), 0);
        }
        IniTestFolder::TearDown();
    }

    // Starts the server on a folder holding the one level, with the options
    // after -dedicated, -leveldir and -hostaddr; iniText, when not empty, is
    // its vantrel.ini.
    void startServer(const std::string &levelText, const std::vector<std::string> &options,
                     const std::string &iniText = "")
    {
        startServer(std::vector<std::pair<std::string, std::string>>{{"only.level", levelText}}, options,
                    iniText);
    }

    // The same on a folder of several levels (file name, text), played in
    // the order of their names.
    void startServer(const std::vector<std::pair<std::string, std::string>> &levels,
                     const std::vector<std::string> &options, const std::string &iniText = "")
    {
        makeFolder("levels");
        for (const auto &[name, text] : levels)
            writeText("levels/" + name, text);
        if (!iniText.empty())
        {
            makeFolder("app");
            makeFolder("app/Vantrel");
            writeText("app/Vantrel/vantrel.ini", iniText);
        }
        const std::string address = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        mAddress = TNL::Address(address);
        mServerArgs = {"-dedicated", "-leveldir", path("levels"), "-hostaddr", address};
        mServerArgs.insert(mServerArgs.end(), options.begin(), options.end());
        runServer();
    }

    // Ends the server with SIGTERM and starts it again on the same folders
    // and options; the clients are gone.
    void restartServer()
    {
        clients.clear();
        mServer->signal(SIGTERM);
        ASSERT_EQ(mServer->wait(), 0);
        runServer();
    }

    // After a hostile act: the server runs, answers a ping within
    // WellAnswerLimitMs, admits a new test client of that name within
    // joinLimitMs, and holds at most maxResidentBytes of resident memory.
    void expectServerWell(const std::string &newcomer, size_t maxResidentBytes = WellResidentBytes,
                          const std::string &password = "", U32 joinLimitMs = JoinLimitMs)
    {
        ASSERT_EQ(waitpid(mServer->pid(), nullptr, WNOHANG), 0) << "the server ended\n" << mServer->output();
        EXPECT_TRUE(answersPing(WellAnswerLimitMs)) << "no ping answer";
        TestClient &client = join(newcomer, password, joinLimitMs);
        EXPECT_TRUE(client.isConnected()) << newcomer << " was not admitted";
        const size_t resident = serverResidentBytes();
        EXPECT_GT(resident, 0u);
        EXPECT_LE(resident, maxResidentBytes);
    }

    std::string serverLog() const { return VantrelProcess::readAll(path("app/Vantrel/vantrel_server.log")); }

    // Joins and waits for the end of its initial sync.
    TestClient &join(const std::string &name, const std::string &password = "", U32 limitMs = JoinLimitMs)
    {
        clients.push_back(std::make_unique<TestClient>(name, mClientSettings));
        TestClient &client = *clients.back();
        client.connect(mAddress, password);
        EXPECT_TRUE(pump(limitMs, [&] { return client.countLines("s2cSyncMessagesComplete") == 1; }))
            << name << " was not brought up to date";
        return client;
    }

    // Runs every client until done() or the limit; done()'s last answer.
    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games;
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done, mRoundMs);
    }

    void settle(U32 ms)
    {
        pump(ms, [] { return false; });
    }

    // A ping from a client of its own (on a plain loopback link) is
    // answered within limitMs.
    bool answersPing(U32 limitMs)
    {
        clients.push_back(std::make_unique<TestClient>("Pinger", std::make_shared<GameSettings>()));
        TestClient &pinger = *clients.back();
        pinger.ping(mAddress);
        return pump(limitMs, [&] { return pinger.pingReply.has_value(); });
    }

    // The server's resident memory in bytes; 0 when it cannot be read.
    size_t serverResidentBytes() const
    {
        std::ifstream status("/proc/" + std::to_string(mServer->pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(line.substr(6))) * 1024;
        return 0;
    }

    // The client's own ship, when it has one.
    static Ship *shipOf(TestClient &client)
    {
        return client.getConnection() ? dynamic_cast<Ship *>(client.getConnection()->getControlObject())
                                      : nullptr;
    }

    // A scripted move of the client's ship towards target at up to 400 a
    // second, slowing on arrival.
    static Move steerTowards(TestClient &client, const Point &target)
    {
        constexpr F32 CruiseSpeed = 400;
        constexpr F32 ApproachGain = 3;
        constexpr F32 VelocityErrorForFullThrust = 100;
        Move move;
        Ship *ship = shipOf(client);
        if (!ship) return move;
        Point offset = target - ship->getActualPos();
        const F32 distance = offset.len();
        if (distance > 0) offset.normalize(std::min(CruiseSpeed, distance * ApproachGain));
        Point thrust = (offset - ship->getActualVel()) * (1 / VelocityErrorForFullThrust);
        if (thrust.len() > 1) thrust.normalize();
        move.set(thrust.x, thrust.y, 0);
        return move;
    }

    // The server log is appended to: a start is done once a new line says so.
    void runServer()
    {
        const std::string log = path("app/Vantrel/vantrel_server.log");
        const size_t before = VantrelProcess::readAll(log).size();
        mServer = std::make_unique<VantrelProcess>(mServerArgs, path("app"), path("output.txt"));
        ASSERT_TRUE(VantrelProcess::waitForText(log, "Done. [", ServerStartLimitMs, before));
    }

    TNL::Address mAddress;
    std::vector<std::string> mServerArgs;
    std::unique_ptr<VantrelProcess> mServer;
    std::shared_ptr<GameSettings> mClientSettings;
    U32 mRoundMs = 1;
    std::vector<std::unique_ptr<TestClient>> clients;
    QuietStdoutLog mQuietLog;
};

} // namespace Vyn
