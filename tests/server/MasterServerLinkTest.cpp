// A server's master link against the stand-in master on 127.0.0.1: the real
// dedicated server's connect request and a test client reaching it through
// an arranged connection; in this process, the verification answers, the
// calls a server ignores, and random calls.
#include "VantrelProcess.h"
#include "game/MasterServerConnection.h"
#include "game/gametypes/GameType.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"

#include "ServerLoopback.h"
#include "StandInMaster.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <random>

using namespace Vyn;

namespace
{

// These are upper bounds, not delays: waiting ends as soon as the condition holds, so only a
// failing test takes the full time.
constexpr int ServerStartLimitMs = 20000;
constexpr U32 LinkLimitMs = 20000;
// Server steps of a fast clock, so the 11 s verification retry comes soon.
constexpr U32 RetryStepMs = 500;

class DedicatedMasterLink : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("levels");
        ASSERT_TRUE(VantrelProcess::copySampleLevel(path("levels")));
        // The address is fixed before the server starts because it is needed twice: on the
        // server's command line and in the client's request for an arranged connection.
        mAddressText = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        // The host name, description and player limit given here are the values the test expects
        // to find in the server's connect request.
        mServer = std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-dedicated", "-leveldir", path("levels"), "-hostaddr", mAddressText,
                                     "-master", master.getAddressText(), "-hostname", "Link Host",
                                     "-hostdescr", "Link Descr", "-maxplayers", "12"},
            path("app"), path("output.txt"));
    }

    void TearDown() override
    {
        // The client leaves while the server still runs. The server is then asked to stop and must
        // exit with 0 before the base class cleans up the folder its logs and levels are in.
        client.reset();
        mServer->signal(SIGTERM);
        EXPECT_EQ(mServer->wait(), 0);
        IniTestFolder::TearDown();
    }

    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games;
        if (client) games.push_back(client.get());
        // The master is ticked inside the condition, so it advances on each round of the pump. The
        // list of games is empty until a test creates the client, and the master still has to run
        // then.
        return pumpGames(games, limitMs,
                         [&]
                         {
                             master.tick();
                             return done();
                         });
    }

    std::string serverLog() const { return path("app/Vantrel/vantrel_server.log"); }
    std::string mainLog() const { return path("app/Vantrel/vantrel.log"); }

    // Declared first, so it is built before the other members and destroyed after them, covering
    // their start and their end too.
    QuietStdoutLog quiet;
    StandInMaster master;
    std::string mAddressText;
    std::unique_ptr<VantrelProcess> mServer;
    std::unique_ptr<TestClient> client;
};

} // namespace

TEST_F(DedicatedMasterLink, TheServerAnnouncesItselfAndAcceptsAnArrangedConnection)
{
    // No client exists yet, so this waits only for the server process to load its level and reach
    // the master. Its output is printed if it never does.
    ASSERT_TRUE(pump(ServerStartLimitMs, [&] { return master.findConnection(MasterLinkServer) != nullptr; }))
        << mServer->output();
    StandInMasterConnection *serverEnd = master.findConnection(MasterLinkServer);
    const MasterConnectRequest &request = serverEnd->request;
    EXPECT_EQ(request.protocolVersion, 7u);
    EXPECT_EQ(request.gameProtocolVersion, 37u);
    EXPECT_EQ(request.buildVersion, 6819u);
    EXPECT_EQ(request.botCount, 0u);
    EXPECT_EQ(request.playerCount, 0u);
    EXPECT_EQ(request.maxPlayers, 12u);
    EXPECT_EQ(request.infoFlags, 0u);
    EXPECT_EQ(request.levelName, "Square Arena");
    EXPECT_EQ(request.gameTypeName, "Vanmatch");
    EXPECT_EQ(request.serverName, "Link Host");
    EXPECT_EQ(request.serverDescription, "Link Descr");
    // The log is written by another process, so the text is waited for instead of being read once.
    EXPECT_TRUE(VantrelProcess::waitForText(
        mainLog(), "Server connecting to master [" + master.getAddressText() + "]", 2000))
        << VantrelProcess::readAll(mainLog());

    client = std::make_unique<TestClient>("Arranged");
    client->useMasters({master.getAddressText()});
    // The request for an arranged connection travels over the client's master link, so that link
    // has to be up first.
    ASSERT_TRUE(pump(LinkLimitMs, [&] { return client->isConnectedToMaster(); }));
    client->getConnectionToMaster()->askForArrangedConnection(TNL::Address(mAddressText));
    // This is the link to the game server itself, which the client was never told to join
    // directly; it comes about through the master.
    ASSERT_TRUE(pump(LinkLimitMs, [&] { return client->isConnected(); })) << mServer->output();

    EXPECT_TRUE(serverEnd->hasLine("s2mAcceptArrangedConnection 1000 48"));
    // The server logs the client by this address both when it accepts the request and when the
    // player joins, so both log checks look for it.
    const std::string clientAddress = client->getNetInterface()->getLocalAddress().toString();
    EXPECT_TRUE(
        VantrelProcess::waitForText(mainLog(), "Accepting arranged connection from " + clientAddress, 2000))
        << VantrelProcess::readAll(mainLog());
    EXPECT_TRUE(VantrelProcess::waitForText(serverLog(), "Arranged [" + clientAddress + "] joined [", 2000))
        << VantrelProcess::readAll(serverLog());
}

// ---- in this process ----

namespace
{

// Hosts the server in this process, so a test can send calls from the master's end of the link and
// then look straight into the server's client records.
class ServerMasterLink : public ServerLoopback
{
  protected:
    // The server linked to the stand-in; false when it did not connect.
    bool hostLinked()
    {
        host({"-master", master.getAddressText()});
        server->setReadyToConnectToMaster(true);
        // Waits for both ends: the server must see itself connected and the master must have the
        // server's connection on record, since tests use that pointer straight away.
        return pumpWithMaster(
            LinkLimitMs,
            [&] { return server->isConnectedToMaster() && master.findConnection(MasterLinkServer); });
    }

    bool pumpWithMaster(U32 limitMs, const std::function<bool()> &done)
    {
        return pump(limitMs,
                    [&]
                    {
                        master.tick();
                        return done();
                    });
    }

    void settleWithMaster()
    {
        // The condition is never true, so this always runs the full QuietMs. That gives late calls
        // time to arrive before a test checks that nothing more has changed.
        pumpWithMaster(QuietMs, [] { return false; });
    }

    // A player who claims to be logged in, admitted.
    TestClient &addClaimant(const std::string &name)
    {
        TestClient &client = addClient(name);
        // The claim is set before connecting so that the server meets it while the player joins.
        client.getLocalClientInfo()->setAuthenticated(true, 0, 0);
        EXPECT_TRUE(connect(client, "pw"));
        return client;
    }

    ClientInfo *record(TestClient &client) const
    {
        // Matches by identity and not by name, because the server may rename a player: the second
        // Ace is listed as Ace.0. Gives null when the server has no record of the client.
        for (const RefPtr<ClientInfo> &info : server->getClientInfos())
            if (*info->getId() == *client.getLocalClientInfo()->getId()) return info;
        return nullptr;
    }

    static Vector<U8> idOf(TestClient &client) { return client.getLocalClientInfo()->getId()->toBytes(); }

    StandInMaster master;
};

} // namespace

TEST_F(ServerMasterLink, ClaimedNamesAreVerifiedWithTheMaster)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    TestClient &ace = addClaimant("Ace");
    TestClient &plain = addClient("Plain");
    ASSERT_TRUE(connect(plain, "pw"));

    ASSERT_TRUE(
        pumpWithMaster(LinkLimitMs, [&] { return end->countLines("s2mRequestAuthentication") == 1; }));
    std::string idText;
    // Builds the identity as the master records it, in decimal bytes joined by dots: bytes 1, 20
    // and 255 become "1.20.255". The dot goes before every byte but the first.
    for (U8 byte : idOf(ace))
        idText += (idText.empty() ? "" : ".") + std::to_string(byte);
    EXPECT_TRUE(end->hasLine("s2mRequestAuthentication " + idText + " Ace"));
}

TEST_F(ServerMasterLink, AVerifiedNameIsKeptTakenFromOthersOrEndsADuplicateLogin)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    TestClient &first = addClaimant("Ace");
    TestClient &second = addClaimant("Ace"); // joins as Ace.0
    TestClient &third = addClient("Bee");
    ASSERT_TRUE(connect(third, "pw"));
    // Both records must exist before the lines below dereference them.
    ASSERT_TRUE(record(first) && record(second));
    ASSERT_STREQ(record(second)->getName().getString(), "Ace.0");

    // The second is verified as "Bee": the unverified Bee gives way.
    end->m2sSetAuthenticated_019(idOf(second), StringTableEntry("Bee"), Master::AuthenticationSucceeded, 3,
                                 9);
    ASSERT_TRUE(pumpWithMaster(LinkLimitMs, [&] { return record(second)->isAuthenticated(); }));
    // Authentication alone does not show that the renaming is finished, so the link is left to
    // settle before the names are read.
    settleWithMaster();
    EXPECT_STREQ(record(second)->getName().getString(), "Bee");
    // The player who joined as Bee without verification stays in the game under the next free
    // name.
    EXPECT_NE(server->findClientInfo(StringTableEntry("Bee.0")), nullptr);
    // Badges and games played are the last two arguments of the master's answer, 3 and 9.
    EXPECT_EQ(record(second)->getBadges(), 3u);
    EXPECT_EQ(record(second)->getGamesPlayed(), 9u);

    // The first is verified as "Bee" too: the second, verified, must go.
    end->m2sSetAuthenticated_019(idOf(first), StringTableEntry("Bee"), Master::AuthenticationSucceeded, 1, 1);
    // The end is observed at the client, which must learn both the reason and the text, not merely
    // lose the link.
    ASSERT_TRUE(pumpWithMaster(LinkLimitMs, [&] { return second.connectionEnd.has_value(); }));
    EXPECT_EQ(second.connectionEnd->reason, ReasonAnotherLogin);
    EXPECT_EQ(second.connectionEnd->text, DuplicateLoginText);
    EXPECT_TRUE(record(first)->isAuthenticated());
}

TEST_F(ServerMasterLink, UnknownAnswersRetryThenGiveUpAndTryAgainAlwaysRetries)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    TestClient &ace = addClaimant("Ace");
    GameConnection *connection = serverConnectionOf("Ace");
    ASSERT_NE(connection, nullptr);
    // Joining as a claimant already causes the first request, so the retry further down is the
    // second one.
    ASSERT_TRUE(
        pumpWithMaster(LinkLimitMs, [&] { return end->countLines("s2mRequestAuthentication") == 1; }));
    auto answer = [&](U32 status)
    { end->m2sSetAuthenticated_019(idOf(ace), StringTableEntry("Ace"), status, 0, 0); };

    // Try again: the server asks once more when the 11 s retry timer runs out.
    answer(Master::AuthenticationTryAgain);
    ASSERT_TRUE(pumpWithMaster(LinkLimitMs, [&] { return connection->getAuthenticationAttempts() == 1; }));
    U32 serverSteps = 0;
    // The condition runs once per step, so counting the rounds in which it fails measures the
    // server's time: 11 s in steps of 500 ms is about 22.
    ASSERT_TRUE(pumpFast(LinkLimitMs, RetryStepMs,
                         [&]
                         {
                             master.tick();
                             if (end->countLines("s2mRequestAuthentication") == 2) return true;
                             serverSteps++;
                             return false;
                         }));
    // With the 11 s timer this allows 10.5 s to 13 s: one step early for rounding, four steps late
    // for the request to reach the master.
    EXPECT_GE(serverSteps * RetryStepMs, GameConnection::AuthenticationRetryMs - RetryStepMs);
    EXPECT_LE(serverSteps * RetryStepMs, GameConnection::AuthenticationRetryMs + 4 * RetryStepMs);

    // Unknown: once more while at most one attempt is counted, then given up.
    answer(Master::AuthenticationUnknown);
    // One attempt was counted before this answer, which is still within the limit, so Unknown
    // leads to another try and the count rises to 2.
    ASSERT_TRUE(pumpWithMaster(LinkLimitMs, [&] { return connection->getAuthenticationAttempts() == 2; }));
    answer(Master::AuthenticationUnknown);
    // Giving up shows in the cleared flag, while the count stays at 2 and the player stays in the
    // game unverified.
    ASSERT_TRUE(
        pumpWithMaster(LinkLimitMs, [&] { return !record(ace)->getNeedToCheckAuthenticationWithMaster(); }));
    EXPECT_EQ(connection->getAuthenticationAttempts(), 2u);
    EXPECT_FALSE(record(ace)->isAuthenticated());

    // Try again retries whatever the count; a wrong-length identity matches
    // nobody and an unnamed status does nothing.
    answer(Master::AuthenticationTryAgain);
    ASSERT_TRUE(pumpWithMaster(LinkLimitMs, [&] { return connection->getAuthenticationAttempts() == 3; }));
    Vector<U8> seven = idOf(ace);
    // One byte short, so the identity cannot equal any client's even though its remaining bytes
    // and the name are right.
    seven.pop_back();
    end->m2sSetAuthenticated_019(seven, StringTableEntry("Ace"), Master::AuthenticationTryAgain, 0, 0);
    answer(5);
    // Neither call should have an effect, so there is nothing to wait for; the quiet time lets
    // both arrive before the unchanged count is checked.
    settleWithMaster();
    EXPECT_EQ(connection->getAuthenticationAttempts(), 3u);
}

TEST_F(ServerMasterLink, ClientCallsAndRandomCallsLeaveTheServerUp)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    TestClient &ace = addClaimant("Ace");
    // Created before the calls below, since the log lines they cause are checked at the end.
    LogCapture log(TNL::LogConnection);

    // Client-only calls and a forwarded request without addresses.
    end->m2cSetAuthenticated_019(Master::AuthenticationSucceeded, 1, 1, "Hijack");
    end->m2cSetMOTD("Master", "hello");
    end->m2cArrangedConnectionAccepted(0, Vector<IPAddress>(), new TNL::ByteBuffer(ArrangedDataBytes));
    // Request 7 carries no address to reach a client at, so the server must log it and send no
    // acceptance.
    end->m2sClientRequestedArrangedConnection(7, Vector<IPAddress>(), new TNL::ByteBuffer(5));

    // A forwarded request naming many hosts punches only the first few.
    Vector<IPAddress> many;
    for (U32 i = 0; i < 20; i++)
        many.push_back(IPAddress{0x7F000001u + i, U16(40000 + i)});
    end->m2sClientRequestedArrangedConnection(8, many, new TNL::ByteBuffer(5));

    // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 random(34);
    for (U32 call = 0; call < 150; call++)
    {
        // About half the calls carry Ace's real identity and the rest an empty one. Roughly a
        // third of the real ones then get an extra byte, so the server sees matching, empty and
        // overlong identities.
        Vector<U8> id = random() % 2 ? idOf(ace) : Vector<U8>();
        if (random() % 3 == 0 && !id.empty()) id.push_back(U8(random()));
        // Statuses run from 0 to 7 and so include unnamed ones. The name is always Ace, which is
        // why the player must still be called that at the end.
        end->m2sSetAuthenticated_019(id, StringTableEntry("Ace"), random() % 8, S32(random()), U16(random()));
        end->m2cQueryServersResponse(random() % 3, Vector<IPAddress>());
    }
    ASSERT_TRUE(
        pumpWithMaster(LinkLimitMs, [&] { return end->countLines("s2mAcceptArrangedConnection 8") == 1; }));
    // The acceptance of request 8 may arrive before the random calls sent after it have been
    // handled, so they get time to take effect before the final checks.
    settleWithMaster();

    EXPECT_TRUE(server->isConnectedToMaster());
    EXPECT_TRUE(ace.isConnected());
    EXPECT_STREQ(record(ace)->getName().getString(), "Ace");
    EXPECT_TRUE(log.contains("Ignoring an arranged connection request without an address"));
    EXPECT_TRUE(log.contains("Accepting arranged connection from IP:127.0.0.1:40000"));
    EXPECT_EQ(end->countLines("s2mAcceptArrangedConnection 7"), 0u);
}
