// The real dedicated server and the headless test client: ping and query,
// password refusal and admission with the server's log lines, unique names,
// a full server and the quit line, each against `vantrel -dedicated` on a
// loopback port of its own.
#include "VantrelProcess.h"
#include "game/DataConnection.h"
#include "game/GameConnection.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include "JunkFlood.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace Vyn;

namespace
{

constexpr int ServerStartLimitMs = 20000;
constexpr U32 AnswerLimitMs = 20000;
// At one ping every 50 ms, 100 retries last about 5 s. That is longer than IdleSpanMs, so the idle
// side does not give up by itself during the wait.
constexpr U32 IdlePingMs = 50;
constexpr U32 IdlePingRetries = 100;
// Connections are examined every 1.5 s: time for two pings and their answers.
constexpr U32 IdleSpanMs = 4000;
constexpr U32 FloodDatagramsPerSecond = 20000;
// Generous: a connect attempt gives up after five tries 2.5 s apart.
constexpr U32 FloodAdmissionLimitMs = 20000;

// Fixture that runs the server as a separate process and keeps the clients in the test. SetUp()
// prepares a level folder and a free port, each test then calls startServer() with its own
// options, and TearDown() ends whatever is left. The pump() here moves only the clients, since the
// server runs on its own. What the server did is read from its replies, its log files and, once it
// has ended, its captured output.
class GameConnectionProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        // First, because the folder helpers below work inside the folder that the base class sets
        // up.
        IniTestFolder::SetUp();
        makeFolder("levels");
        ASSERT_TRUE(VantrelProcess::copySampleLevel(path("levels")));
        // The text goes to the server's command line and the parsed address to the clients, so
        // both must name the same port.
        mAddressText = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        mAddress = TNL::Address(mAddressText);
    }

    void TearDown() override
    {
        // The order matters: clients go while the server still runs, and the server ends before
        // the base class clears the folder that holds its logs.
        clients.clear();
        stopServer();
        IniTestFolder::TearDown();
    }

    // Starts the server with the password and the extra options, and waits
    // until its level is in.
    void startServer(const std::vector<std::string> &extra = {})
    {
        std::vector<std::string> args = {
            "-dedicated", "-leveldir", path("levels"), "-hostaddr", mAddressText, "-serverpassword", "pw"};
        args.insert(args.end(), extra.begin(), extra.end());
        mServer = std::make_unique<VantrelProcess>(args, path("app"), path("output.txt"));
        // Clients may ping or connect only from here on; before this log line the server has not
        // finished loading.
        ASSERT_TRUE(VantrelProcess::waitForText(serverLog(), "Done. [", ServerStartLimitMs));
    }

    void stopServer()
    {
        // Does nothing if no server was started or if the test has already stopped it, so
        // TearDown() can call it regardless.
        if (!mServer) return;
        mServer->signal(SIGTERM);
        // Exit code 0 means that the server handled the signal and ended in order. As TearDown()
        // comes through here, each test that leaves its server running checks this too.
        EXPECT_EQ(mServer->wait(), 0);
        mServer.reset();
    }

    std::string serverLog() const { return path("app/Vantrel/vantrel_server.log"); }
    std::string serverOutput() const { return VantrelProcess::readAll(path("output.txt")); }

    // The references handed out stay valid when more clients are added, because the vector holds
    // pointers and only those move when it grows.
    TestClient &addClient(const std::string &name)
    {
        clients.push_back(std::make_unique<TestClient>(name));
        return *clients.back();
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        // Built anew on each call, so clients added since the last one are included.
        std::vector<Game *> games;
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    // True when admitted; otherwise the client's connection end tells why.
    bool connect(TestClient &client, const std::string &password)
    {
        client.connect(mAddress, password);
        // Stops at either outcome. After a timeout the result is false with no connection end,
        // which is why tests assert connectionEnd before reading it. A second try with the same
        // client relies on connect() clearing the old end, or the wait would be over at once.
        pump(AnswerLimitMs, [&] { return client.isConnected() || client.connectionEnd.has_value(); });
        return client.isConnected();
    }

    std::string addressOf(const TestClient &client) const
    {
        return client.getNetInterface()->getLocalAddress().toString();
    }

    std::optional<TestClient::QueryReply> query(TestClient &browser)
    {
        browser.ping(mAddress);
        // Without a ping reply there is no token to query with. Callers get an empty optional in
        // either case, whether the ping or the query went unanswered.
        if (!pump(AnswerLimitMs, [&] { return browser.pingReply.has_value(); })) return std::nullopt;
        browser.query(mAddress);
        pump(AnswerLimitMs, [&] { return browser.queryReply.has_value(); });
        return browser.queryReply;
    }

    std::string mAddressText;
    TNL::Address mAddress;
    std::unique_ptr<VantrelProcess> mServer;
    std::vector<std::unique_ptr<TestClient>> clients;
    QuietStdoutLog mQuietLog;
};

TEST_F(GameConnectionProcessTest, PingQueryPasswordsNamesAndTheQuitLine)
{
    startServer({"-hostname", "Process Host"});
    TestClient &browser = addClient("Browser");
    std::optional<TestClient::QueryReply> before = query(browser);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->name, "Process Host");
    EXPECT_EQ(before->playerCount, 0u);
    EXPECT_TRUE(before->dedicated);
    EXPECT_TRUE(before->passwordRequired);

    TestClient &bob = addClient("Bob");
    EXPECT_FALSE(connect(bob, "wrong"));
    ASSERT_TRUE(bob.connectionEnd.has_value());
    EXPECT_EQ(bob.connectionEnd->reason, U32(ReasonNeedServerPassword));

    // The same client tries again after its refusal; one wrong password does not make the server
    // hold back the right one.
    ASSERT_TRUE(connect(bob, "pw"));
    ASSERT_TRUE(VantrelProcess::waitForText(serverLog(), "Bob [" + addressOf(bob) + "] joined ["));
    EXPECT_TRUE(pump(AnswerLimitMs, [&] { return bob.hasLine("s2cSetServerName \"Process Host\""); }));

    TestClient &secondBob = addClient("Bob");
    ASSERT_TRUE(connect(secondBob, "pw"));
    EXPECT_TRUE(VantrelProcess::waitForText(serverLog(), "Bob.0 [" + addressOf(secondBob) + "] joined ["));
    std::optional<TestClient::QueryReply> after = query(browser);
    ASSERT_TRUE(after.has_value());
    // Bob and Bob.0; the browser has no seat, just as the count was 0 before.
    EXPECT_EQ(after->playerCount, 2u);

    bob.disconnect();
    const std::string quitLine = "Bob [" + addressOf(bob) + "] quit [";
    // Reads the log inside the pump, so that the clients keep running while the server takes note
    // of the departure.
    ASSERT_TRUE(pump(AnswerLimitMs, [&] {
        return VantrelProcess::readAll(serverLog()).find(quitLine) != std::string::npos;
    }));
    const std::string log = VantrelProcess::readAll(serverLog());
    const size_t quit = log.find(quitLine);
    const size_t end = log.find('\n', quit);
    // end is the position of the newline, so the five characters before it are the last of the
    // quit line.
    EXPECT_EQ(log.compare(end - 5, 5, "secs)"), 0) << log.substr(quit, end - quit);
    EXPECT_TRUE(secondBob.isConnected());

    // Standard output reaches the file when the server ends.
    stopServer();
    const std::string output = serverOutput();
    EXPECT_NE(output.find(addressOf(bob) + " - client \"Bob\" connected."), std::string::npos);
    EXPECT_NE(output.find(addressOf(bob) + " - client \"Bob\" disconnected."), std::string::npos);
}

TEST_F(GameConnectionProcessTest, OneSeatRefusesTheSecondPlayerWithItsReason)
{
    startServer({"-maxplayers", "1"});
    ASSERT_TRUE(connect(addClient("First"), "pw"));
    TestClient &second = addClient("Second");
    EXPECT_FALSE(connect(second, "pw"));
    ASSERT_TRUE(second.connectionEnd.has_value());
    EXPECT_EQ(second.connectionEnd->reason, U32(ReasonServerFull));
    // The server sends a reason code; the text shown to the player is made from it on the client's
    // side.
    EXPECT_EQ(getConnectionEndMessage(second.connectionEnd->reason, second.connectionEnd->text.c_str()),
              "Could not connect to server because server is full.\n\n"
              "Please try a different server, or try again later.");
}

// Connects as a resource transfer would and never asks for anything; its
// quick pings repeat the last sequence number again and again.
class IdleDataConnection : public DataConnection
{
  public:
    IdleDataConnection() : DataConnection(DataRequestFile, "", "unused.level", ResourceLevel) {}
    // Calls the EventConnection handler directly and so passes over DataConnection's own, which
    // leaves the connection open with no transfer under way.
    void onConnectionEstablished() override { TNL::EventConnection::onConnectionEstablished(); }
};

TEST_F(GameConnectionProcessTest, IdleDataConnectionUnderTheProtocolLogLeavesTheServerAdmitting)
{
    // The server has not run yet, so its folders are made here; the setting must be in place
    // before it starts and reads the file.
    makeFolder("app");
    makeFolder("app/Vantrel");
    writeText("app/Vantrel/vantrel.ini", "[Diagnostics]\nLogConnectionProtocol=Yes\n");
    startServer();

    // Port 0 lets the system pick a free one.
    TNL::RefPtr<TNL::NetInterface> idleInterface = new TNL::NetInterface(TNL::Address("IP:127.0.0.1:0"));
    TNL::RefPtr<IdleDataConnection> idle = new IdleDataConnection;
    idle->setPingTimeouts(IdlePingMs, IdlePingRetries);
    idle->connect(idleInterface, mAddress);
    // This interface belongs to no TestClient, so pump() does not know it. Both waits below call
    // this by hand to keep the connection alive.
    const auto pumpIdle = [&]
    {
        idleInterface->checkIncomingPackets();
        idleInterface->processConnections();
    };
    const U32 start = TNL::getRealMilliseconds();
    pump(AnswerLimitMs,
         [&]
         {
             pumpIdle();
             // The difference of two unsigned times stays right even if the millisecond counter
             // wraps in between.
             return TNL::getRealMilliseconds() - start > IdleSpanMs;
         });
    ASSERT_EQ(idle->getConnectionState(), TNL::NetConnection::Connected);

    TestClient &bob = addClient("Bob");
    // The fixture's connect() would pump only the clients and let the idle connection fall silent,
    // so the wait is written out here.
    bob.connect(mAddress, "pw");
    pump(AnswerLimitMs,
         [&]
         {
             pumpIdle();
             return bob.isConnected() || bob.connectionEnd.has_value();
         });
    EXPECT_TRUE(bob.isConnected());
    EXPECT_EQ(VantrelProcess::readAll(path("app/Vantrel/vantrel.log")).find("Not recv"), std::string::npos);
}

TEST_F(GameConnectionProcessTest, OverlongServerNameIsCutAndQueriesAreAnswered)
{
    startServer({"-hostname", std::string(20000, 'n'), "-hostdescr", std::string(20000, 'd')});
    TestClient &browser = addClient("Browser");
    std::optional<TestClient::QueryReply> reply = query(browser);
    ASSERT_TRUE(reply.has_value());
    // 20000 letters went in and 255 come back, for the name and the description alike.
    EXPECT_EQ(reply->name, std::string(255, 'n'));
    EXPECT_EQ(reply->description, std::string(255, 'd'));
    ASSERT_TRUE(connect(addClient("Bob"), "pw"));
    EXPECT_NE(VantrelProcess::readAll(path("app/Vantrel/vantrel.log"))
                  .find("The server name is longer than 255 characters; only the first 255 are used"),
              std::string::npos);
}

TEST_F(GameConnectionProcessTest, FifosAndDevicesUnderProgramNamesAreSkipped)
{
    makeFolder("app");
    makeFolder("app/Vantrel");
    // Opening a FIFO for reading normally blocks until somebody writes to it, so a server that
    // simply opened this one would never finish starting.
    ASSERT_EQ(mkfifo(path("app/Vantrel/vantrel.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("levels/fifo.level").c_str(), 0600), 0);
    // A device that never reaches its end: reading it as a level would go on without limit. The
    // link gives it a name that looks like a level.
    std::filesystem::create_symlink("/dev/zero", path("levels/zero.level"));
    // Already part of the test, as it succeeds only if the server gets past all three entries and
    // finishes loading.
    startServer();

    ASSERT_TRUE(connect(addClient("Bob"), "pw"));
    const std::string log = VantrelProcess::readAll(path("app/Vantrel/vantrel.log"));
    for (const std::string &line :
         {"Could not load level fifo.level [" + path("levels/fifo.level") + "].  Skipping...",
          "Could not load level zero.level [" + path("levels/zero.level") + "].  Skipping...",
          "Could not save " + path("app/Vantrel/vantrel.ini") + ": not a regular file"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Still a FIFO, so the server did not put a regular file in its place when saving failed.
    EXPECT_EQ(std::filesystem::status(path("app/Vantrel/vantrel.ini")).type(),
              std::filesystem::file_type::fifo);
}

TEST_F(GameConnectionProcessTest, WildcardHostAddressListensOnItsPort)
{
    // Changes only what the server is told, and so must come before startServer(). The clients go
    // on using mAddress, which has the same port on 127.0.0.1.
    mAddressText = "IP:Any:" + std::to_string(mAddress.port);
    startServer();
    TestClient &browser = addClient("Browser");
    EXPECT_TRUE(query(browser).has_value());
    ASSERT_TRUE(connect(addClient("Bob"), "pw"));
    EXPECT_EQ(VantrelProcess::readAll(path("app/Vantrel/vantrel.log")).find("Invalid host address"),
              std::string::npos);
}

TEST_F(GameConnectionProcessTest, JunkFloodAtAnIdleServerStillAdmitsAPlayer)
{
    startServer();
    TestClient &bob = addClient("Bob");
    {
        // Lives only inside this block, so the flood covers the whole admission but not the query
        // at the end.
        JunkFlood flood(mAddress, FloodDatagramsPerSecond);
        bob.connect(mAddress, "pw");
        pump(FloodAdmissionLimitMs, [&] { return bob.isConnected() || bob.connectionEnd.has_value(); });
        // Guards against an empty success: had no datagram gone out, the admission would prove
        // nothing.
        EXPECT_GT(flood.getSentCount(), 0u);
    }
    EXPECT_TRUE(bob.isConnected());
    // The server still answers and stops cleanly (TearDown).
    EXPECT_TRUE(query(addClient("Browser")).has_value());
}

} // namespace
