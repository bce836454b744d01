// A client game's master link against the stand-in master on 127.0.0.1: the
// upkeep, the connect request, the answers a client acts on and arranged
// connections refused or gone stale.
#include "core/Md5Wrapper.h"
#include "game/MasterServerConnection.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSocket.h"

#include "StandInMaster.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

using namespace Vyn;

namespace
{

// Upper bound for a wait that is expected to succeed. A pump whose condition comes true returns at
// once, so only a failing test spends the full 20 seconds.
constexpr U32 LinkLimitMs = 20000;
// Length of a wait in which nothing is expected. An absent effect gives no event to wait for, so
// settle() lets this much time pass before a test looks.
constexpr U32 QuietMs = 200;
constexpr U32 Loopback = 0x7F000001;
constexpr U32 ChunkAddresses = 70;

// Makes a buffer with every byte set to fill. The default 7 is not zero, so such a buffer holds no
// terminating zero byte, and a size of 0 gives an empty buffer. The RefPtr keeps the buffer alive
// for the call it is passed to.
RefPtr<TNL::ByteBuffer> bytes(U32 size, U8 fill = 7)
{
    RefPtr<TNL::ByteBuffer> buffer = new TNL::ByteBuffer(size);
    std::memset(buffer->getBuffer(), fill, size);
    return buffer;
}

// Makes count addresses with consecutive numbers, all on port 28000, so that the first and last
// entries alone reveal a lost or reordered chunk. With the default start, 70 addresses run from
// 0x0A000001 to 0x0A000046. A count of 0 gives the empty list that ends a server list answer.
Vector<IPAddress> addressList(U32 count, U32 first = 0x0A000001)
{
    Vector<IPAddress> list;
    for (U32 i = 0; i < count; i++)
        list.push_back(IPAddress{first + i, 28000});
    return list;
}

// Runs the master and all clients of a test in one loop. A test adds clients, links them, makes
// calls on either end and pumps until the effect shows up in the lines that the other end
// recorded. Nothing moves between pumps, so calls made one after another are all under way before
// the first answer is handled.
class MasterLink : public testing::Test
{
  protected:
    // TNL numbers its registered classes and events here. Connections depend on these numbers to
    // agree on the calls they can exchange, so this has to come before the first link.
    void SetUp() override { TNL::NetClassRep::initialize(); }

    TestClient &addClient(const std::string &name)
    {
        // The vector holds pointers, so a reference returned earlier stays valid when a second
        // client makes the vector grow.
        clients.push_back(std::make_unique<TestClient>(name));
        return *clients.back();
    }

    // Steps the clients and the master until done holds or limitMs is over, and tells which of the
    // two it was. Tests assert the result where they rely on the effect.
    bool pump(const std::function<bool()> &done, U32 limitMs = LinkLimitMs)
    {
        // Collected anew on each call, so a client added since the last pump takes part as well.
        std::vector<Game *> games;
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs,
                         [&]
                         {
                             // The master moves before the condition is asked, so done sees what
                             // this round brought it.
                             master.tick();
                             return done();
                         });
    }

    void settle()
    {
        // The condition is never true, so the pump runs its full time and its result says nothing.
        pump([] { return false; }, QuietMs);
    }

    // The client's master connection, established, and the stand-in's end.
    StandInMasterConnection *link(TestClient &client)
    {
        client.useMasters({master.getAddressText()});
        // The local address is what tells this client's connection from those of other clients on
        // the same master.
        const TNL::Address address = client.getNetInterface()->getLocalAddress();
        // Both ends must know of the link, because one may count as connected a round before the
        // other. If the time runs out, the lookup below can give null, which is why callers check
        // it before use.
        pump([&] { return client.isConnectedToMaster() && master.findConnectionAt(address); });
        return master.findConnectionAt(address);
    }

    // Members are destroyed in reverse order: the clients go first, while the master they are
    // linked to still exists.
    QuietStdoutLog quiet;
    StandInMaster master;
    std::vector<std::unique_ptr<TestClient>> clients;
};

} // namespace

TEST_F(MasterLink, ClientRequestCarriesItsIdentityAndOnlyTheDigestOfThePassword)
{
    TestClient &client = addClient("Pilot");
    // Name, password and joystick have to be in place before link(), because the request examined
    // below is the one sent while connecting.
    client.getSettings()->readCmdLineParams({"-name", "Pilot", "-password", "secret"});
    client.joystickName = "Stick One";
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);

    const MasterConnectRequest &request = end->request;
    // The versions are written out as numbers, so a change to what the client announces fails here
    // until the test is changed with it.
    EXPECT_EQ(request.protocolVersion, 7u);
    EXPECT_EQ(request.gameProtocolVersion, 37u);
    EXPECT_EQ(request.buildVersion, 6819u);
    EXPECT_EQ(request.kind, 0u);
    EXPECT_EQ(request.joystickName, "Stick One");
    EXPECT_EQ(request.playerName, "Pilot");
    // The request must hold the salted hash, not the typed word. The expected value comes from the
    // same hash helper, so this checks what is sent and not how the digest is computed.
    EXPECT_EQ(request.password, md5.hashWithSalt("secret"));
    EXPECT_EQ(request.reserved, 0u);
    EXPECT_TRUE(request.playerId == *client.getLocalClientInfo()->getId());
    EXPECT_TRUE(client.hasMasterLine("master connected"));
}

TEST_F(MasterLink, NoPasswordTravelsAsAnEmptyText)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    // A missing password is sent as it is. Hashing the empty text would give a digest, and this
    // comparison would fail.
    EXPECT_EQ(end->request.password, "");
    EXPECT_EQ(end->request.joystickName, "");
}

// Follows one answer split into chunks, then a query that never gets its end mark and leaves its
// addresses to the next one. The client reports a list only when an empty chunk for the current
// query arrives.
TEST_F(MasterLink, ServerListArrivesInChunksStaleAnswersAreDroppedAndUnfinishedOnesCarryOver)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    MasterServerConnection *connection = client.getConnectionToMaster();

    connection->beginServerQuery();
    // The first query has number 1. Waiting for it at the master makes sure the client is past the
    // query before the answers are sent.
    ASSERT_TRUE(pump([&] { return end->hasLine("c2mQueryServers 1"); }));
    // An event item ends below 4480 bits: 70 addresses fit, 100 would not.
    end->m2cQueryServersResponse(1, addressList(ChunkAddresses));
    // Query 0 is not the current one. Had these five been kept, the client would report 145
    // servers and not 140.
    end->m2cQueryServersResponse(0, addressList(5)); // stale
    // The second chunk starts at another address, so the last entry checked below proves that it
    // was appended after the first.
    end->m2cQueryServersResponse(1, addressList(ChunkAddresses, 0x0B000001));
    // The empty list is the end mark that makes the client report what it gathered, 70 + 70 = 140.
    end->m2cQueryServersResponse(1, Vector<IPAddress>());
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("servers 140"); }))
        << testing::PrintToString(client.masterLines) << testing::PrintToString(end->lines);
    EXPECT_EQ(client.serverList.front().netNum, 0x0A000001u);
    EXPECT_EQ(client.serverList.back().netNum, 0x0B000001u + ChunkAddresses - 1);

    // What a query that never ended gathered goes out with the next answer.
    connection->beginServerQuery();
    // Three addresses for query 2, without an end mark.
    end->m2cQueryServersResponse(2, addressList(3));
    // The three must arrive while query 2 is still current. If query 3 began first, they would be
    // dropped as stale and the count below would be 2.
    settle();
    connection->beginServerQuery();
    end->m2cQueryServersResponse(3, addressList(2, 0x0C000001));
    // Ends query 3, which reports the 3 addresses left from query 2 followed by its own 2, five in
    // all.
    end->m2cQueryServersResponse(3, Vector<IPAddress>());
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("servers 5"); }));
    EXPECT_EQ(client.serverList.front().netNum, 0x0A000001u);
    EXPECT_EQ(client.serverList.back().netNum, 0x0C000002u);
}

TEST_F(MasterLink, AServerListPastItsCapKeepsTheFirstAddresses)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    client.getConnectionToMaster()->beginServerQuery();
    ASSERT_TRUE(pump([&] { return end->hasLine("c2mQueryServers 1"); }));
    // The division rounds down, so one more chunk already passes the cap and the second adds a
    // whole chunk beyond it. With a cap of 1000, for example, it would be 14 + 2 = 16 chunks, or
    // 1120 addresses.
    const U32 chunks = MaxGatheredServers / ChunkAddresses + 2;
    // Each chunk starts where the one before ended, so the addresses form one unbroken run and the
    // position of an entry follows from its number.
    for (U32 i = 0; i < chunks; i++)
        end->m2cQueryServersResponse(1, addressList(ChunkAddresses, 0x0A000001 + i * ChunkAddresses));
    end->m2cQueryServersResponse(1, Vector<IPAddress>());
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("servers " + std::to_string(MaxGatheredServers)); }))
        << testing::PrintToString(client.masterLines);
    // The last entry is the one that just reached the cap, which shows that later addresses were
    // dropped and did not push out earlier ones.
    EXPECT_EQ(client.serverList.back().netNum, 0x0A000001u + MaxGatheredServers - 1);
}

TEST_F(MasterLink, LobbyMotdUpgradeHighScoresAndRatingsReachTheClient)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    // Ratings are taken only for the level the client has loaded. Those sent below for levels 41
    // and 7 must leave no line.
    client.setLevelDatabaseId(42);

    end->m2cSetMOTD("Main Master", "Fly safe");
    end->m2cSendChat(StringTableEntry("Ace"), true, "hello there");
    end->m2cSendUpdgradeStatus(true);
    end->m2cPlayerJoinedGlobalChat(StringTableEntry("Bee"));
    end->m2cPlayerLeftGlobalChat(StringTableEntry("Cee"));
    Vector<StringTableEntry> nicks;
    nicks.push_back(StringTableEntry("Ace"));
    nicks.push_back(StringTableEntry("Bee"));
    end->m2cPlayersInGlobalChat(nicks);
    Vector<StringTableEntry> groups;
    groups.push_back(StringTableEntry("Kills"));
    groups.push_back(StringTableEntry("Wins"));
    // Names and scores are flat lists shared by the groups in order. Four entries for two groups
    // give two each: a and b for Kills, c and d for Wins.
    Vector<std::string> names, scores;
    for (const char *name : {"a", "b", "c", "d"})
        names.push_back(name);
    for (const char *score : {"10", "9", "3", "2"})
        scores.push_back(score);
    end->m2cSendHighScores(groups, names, scores);
    end->m2cSendPlayerLevelRating(41, 0); // another level
    end->m2cSendTotalLevelRating(7, 9);   // another level
    // The client's own rating travels shifted by one: the 2 sent here is reported as 1. The total
    // rating below is signed and arrives unchanged as -5.
    end->m2cSendPlayerLevelRating(42, 2);
    end->m2cSendTotalLevelRating(42, -5);
    // Unordered calls may overtake ordered ones: the set is what counts.
    ASSERT_TRUE(pump([&] { return client.masterLines.size() == 10; }));
    std::sort(client.masterLines.begin(), client.masterLines.end());

    std::vector<std::string> expected = {
        "master connected",
        "motd Fly safe",
        "chat Ace 1 hello there",
        "upgrade 1",
        "joined Bee",
        "left Cee",
        "players Ace,Bee",
        "high scores Kills: a 10, b 9; Wins: c 3, d 2",
        "own rating 1",
        "total rating -5",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(client.masterLines, expected);
    // The master's name gives no line of its own, so it is read from the connection.
    EXPECT_EQ(client.getConnectionToMaster()->getMasterName(), "Main Master");
}

TEST_F(MasterLink, VerificationRenamesTheLocalPlayerOrMarksItUnverified)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    ClientInfo *local = client.getLocalClientInfo();

    end->m2cSetAuthenticated_019(Master::AuthenticationSucceeded, 5, 12, "Ace");
    // This state is also what the second half starts from. Without it, the wait for a player who
    // is not authenticated would end before the answer came.
    ASSERT_TRUE(pump([&] { return local->isAuthenticated(); }));
    EXPECT_STREQ(local->getName().getString(), "Ace");
    EXPECT_EQ(local->getBadges(), 5u);
    EXPECT_EQ(local->getGamesPlayed(), 12u);
    EXPECT_TRUE(client.hasMasterLine("name from master Ace"));

    // Status 3, which no answer names, is a failed verification.
    end->m2cSetAuthenticated_019(3, 5, 12, "Ace");
    ASSERT_TRUE(pump([&] { return !local->isAuthenticated(); }));
    // The failed answer carries 5 badges too, but they must not be taken from it: the ones held
    // before are cleared.
    EXPECT_EQ(local->getBadges(), 0u);
}

// One class count for the master to agree on, and what the client makes of it. The log line is
// looked at only when the client refuses.
struct CountCase
{
    U32 agreed;
    bool connects;
    const char *logLine;
};

// MasterLink is already a gtest fixture, so only the parameter interface is added. Deriving from
// TestWithParam would bring in a second testing::Test base.
class MasterClassCount : public MasterLink, public testing::WithParamInterface<CountCase>
{
};

TEST_P(MasterClassCount, OnlyACountAtAVersionBorderIsAccepted)
{
    const CountCase &param = GetParam();
    LogCapture log(TNL::LogConnection);
    // Has to be set before the client connects, since the count is agreed on while the connection
    // is made.
    master.agreedClassCount = param.agreed;
    TestClient &client = addClient("Pilot");
    client.useMasters({master.getAddressText()});
    // Either outcome ends the wait, so a refused case does not run into the time limit. The
    // assertion below then tells which one came.
    pump([&] { return client.isConnectedToMaster() || client.hasMasterLine("master ended 13 0"); });
    ASSERT_EQ(client.isConnectedToMaster(), param.connects);
    if (!param.connects)
    {
        EXPECT_TRUE(log.contains(param.logLine));
        return;
    }

    // Calls the older master does not know are never sent.
    MasterServerConnection *connection = client.getConnectionToMaster();
    StandInMasterConnection *end = master.findConnection(MasterLinkClient);
    ASSERT_NE(end, nullptr);
    connection->c2mRequestMOTD();
    connection->c2mSetLevelRating(42, 2);
    connection->c2mRequestHighScores();
    // The high score request is known at this count and is made last. Its arrival shows that calls
    // get through, and the settle after it gives the other two time to turn up if they had been
    // sent.
    ASSERT_TRUE(pump([&] { return end->hasLine("c2mRequestHighScores"); }));
    settle();
    EXPECT_EQ(end->countLines("c2mRequestMOTD"), 0u);
    EXPECT_EQ(end->countLines("c2mSetLevelRating"), 0u);
}

// A count of 29 is accepted. 27 and 37 are both refused but for different reasons, so each case
// checks its own log text.
INSTANTIATE_TEST_SUITE_P(
    Counts, MasterClassCount,
    testing::Values(
        CountCase{29, true, ""},
        CountCase{27, false, "Connection to master failed due to incompatible versions."},
        CountCase{37, false,
                  "Connection to master failed due to a disagreement on the number of RPCs supported."}));

TEST_F(MasterLink, AClientAskedToAcceptRefusesAndTheAskerHearsWhy)
{
    TestClient &asker = addClient("Asker");
    TestClient &other = addClient("Other");
    StandInMasterConnection *askerEnd = link(asker);
    StandInMasterConnection *otherEnd = link(other);
    ASSERT_TRUE(askerEnd && otherEnd);
    // Begins after both links are up, so it holds only what the arranged connection causes.
    LogCapture log(TNL::LogConnection);

    const TNL::Address otherAddress = other.getNetInterface()->getLocalAddress();
    asker.getConnectionToMaster()->askForArrangedConnection(otherAddress);
    // The refusal passes from the asked client to the master and on to the asker. Once the asker
    // has it, the lines at both master ends are there to be checked.
    ASSERT_TRUE(pump([&] { return asker.hasMasterLine("rejected Not a server"); }));
    const std::string otherText = otherAddress.toString();
    EXPECT_TRUE(askerEnd->hasLine("c2mRequestArrangedConnection 1 " + otherText + " 5 VYN!"));
    // The master asks under its own number, 1000, where the asker used 1. The length 13 is the 12
    // characters of the text and its zero byte.
    EXPECT_TRUE(otherEnd->hasLine("s2mRejectArrangedConnection 1000 13 Not a server"));
    const std::string askerText = asker.getNetInterface()->getLocalAddress().toString();
    EXPECT_TRUE(log.contains("Rejecting arranged connection from " + askerText + ", We're not a server!"));
    EXPECT_TRUE(log.contains("Arranged connection rejected: Not a server"));
    EXPECT_EQ(asker.getConnection(), nullptr);
}

// Goes through the request numbers in order: 1 is abandoned, 2 gets a short and then an overlong
// answer, 3 and 4 are refused with unusual reasons. Each step depends on the number the step
// before left behind.
TEST_F(MasterLink, ArrangedAnswersAreTakenOnlyForTheCurrentRequestWithUsableData)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    MasterServerConnection *connection = client.getConnectionToMaster();
    const Vector<IPAddress> server = addressList(1, 0x7F000001);

    // Abandoned: the late answer is stale.
    connection->askForArrangedConnection(TNL::Address("IP:127.0.0.1:28000"));
    // Abandoning moves the current number on from 1 to 2 without a new request. That is why the
    // answers below use 2 and the next request is number 3.
    connection->abandonServerQuery();
    end->m2cArrangedConnectionAccepted(1, server, bytes(ArrangedDataBytes));
    end->m2cArrangedConnectionRejected(1, bytes(4, 'x'));
    // Current, but too short: dropped without a word.
    end->m2cArrangedConnectionAccepted(2, server, bytes(ArrangedDataBytes - 1));
    // Dropped answers leave no trace to wait for, so time has to pass before their absence means
    // anything.
    settle();
    EXPECT_EQ(client.getConnection(), nullptr);
    EXPECT_TRUE(client.masterLines == std::vector<std::string>{"master connected"});

    // Longer than the handshake can use: refused at once.
    end->m2cArrangedConnectionAccepted(2, server, bytes(64));
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("rejected Unusable connection data"); }));
    EXPECT_EQ(client.getConnection(), nullptr);

    // A reason without its zero byte, and an empty one.
    connection->askForArrangedConnection(TNL::Address("IP:127.0.0.1:28000"));
    // The reason is taken by the length of its buffer, so all four characters appear and nothing
    // is read past them.
    end->m2cArrangedConnectionRejected(3, bytes(4, 'x'));
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("rejected xxxx"); }));
    connection->askForArrangedConnection(TNL::Address("IP:127.0.0.1:28000"));
    end->m2cArrangedConnectionRejected(4, bytes(0));
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("rejected "); }));
}

TEST_F(MasterLink, AnAnonymousConnectionRunsItsWorkOnceAndClosesOnTheMotd)
{
    TestClient &client = addClient("Pilot");
    S32 runs = 0;
    // The connection comes back not yet connected, and the test connects it by hand to the
    // master's address. It is kept apart from the client's regular master connection, which stays
    // null.
    AnonymousMasterServerConnection *anonymous =
        client.startAnonymousMasterConnection([&](AnonymousMasterServerConnection *) { runs++; });
    EXPECT_EQ(client.getConnectionToMaster(), nullptr);
    EXPECT_EQ(anonymous->getConnectionState(), TNL::NetConnection::NotConnected);
    anonymous->connect(client.getNetInterface(), master.getAddress());

    StandInMasterConnection *end = nullptr;
    // The condition also stores the master's end, for use below. It waits for the callback too,
    // since finding the connection alone does not show that the work has run.
    ASSERT_TRUE(pump([&] { return (end = master.findConnection(MasterLinkAnonymous)) && runs == 1; }));
    // The stored callback is emptied once it has run, so it cannot run a second time.
    EXPECT_FALSE(anonymous->getOnConnected());
    EXPECT_EQ(end->request.protocolVersion, 7u);
    // The message of the day makes the client close this connection, so neither anonymous nor end
    // is used from here on.
    end->m2cSetMOTD("Main Master", "Fly safe");
    ASSERT_TRUE(pump([&] { return client.hasMasterLine("master ended 18 1"); }));
    // Counted again after the close, to show that ending the connection does not repeat the work.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(client.hasMasterLine("motd Fly safe"));
}

TEST_F(MasterLink, RandomCallsFromTheMasterLeaveTheClientUp)
{
    TestClient &client = addClient("Pilot");
    StandInMasterConnection *end = link(client);
    ASSERT_NE(end, nullptr);
    // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 random(34);
    // Gives 0 to limit - 1, so number(3) may be 0 and make an empty list, which is one of the
    // inputs wanted here.
    auto number = [&](U32 limit) { return U32(random() % limit); };
    // 200 calls over six kinds give each kind 33 or 34 turns.
    for (U32 call = 0; call < 200; call++)
    {
        Vector<U8> id;
        for (U32 i = number(12); i > 0; i--)
            id.push_back(U8(number(256)));
        const U32 status = number(8); // the raw field holds up to 7
        switch (call % 6)
        {
        case 0:
            end->m2cSetAuthenticated_019(status, S32(random()), U16(random()), "Zed");
            break;
        case 1:
            end->m2sSetAuthenticated_019(id, StringTableEntry("Zed"), status, 1, 2);
            break;
        case 2:
            end->m2sClientRequestedArrangedConnection(number(4), addressList(number(3), Loopback),
                                                      bytes(number(64)));
            break;
        case 3:
            // Query numbers from 0 to 3 mix current with stale ones, and sizes from 0 to 79 bytes
            // include empty data as well as the 64 bytes refused as unusable in the test above.
            end->m2cArrangedConnectionAccepted(number(4), addressList(number(3), Loopback),
                                               bytes(number(80)));
            break;
        case 4:
            end->m2cSendPlayerLevelRating(0, status % 4);
            break;
        default:
            end->m2cQueryServersResponse(number(3), addressList(number(40)));
            break;
        }
    }
    settle();
    // Both ends are asked, because one could still believe in a link that the other has already
    // given up.
    EXPECT_TRUE(client.isConnectedToMaster());
    EXPECT_EQ(end->getConnectionState(), TNL::NetConnection::Connected);
}

// ---- the upkeep, on a fixed clock ----

namespace
{

// A socket on 127.0.0.1 that never answers.
struct SilentMaster
{
    // Port 0 lets the system pick a free port, so several of these can exist at once. The bound
    // address then tells which port it was.
    TNL::Socket socket{TNL::Address(TNL::IPProtocol, TNL::Address::Localhost, 0), 4096, 4096, false, true};
    std::string text() const { return socket.getBoundAddress().toString(); }
};

// Time passed to the upkeep per call. It also sets how exactly the test can place an attempt,
// since attempts are noticed only between steps.
constexpr U32 UpkeepStepMs = 100;

} // namespace

// Drives the upkeep directly with made-up time, so the long waits between attempts take little
// real time. Four attempts on three masters show the order and the return to the first.
TEST_F(MasterLink, AttemptsRotateThroughSilentMastersTenSecondsApart)
{
    SilentMaster masters[3];
    TestClient &client = addClient("Pilot");
    LogCapture log(TNL::LogConnection);
    client.useMasters({masters[0].text(), masters[1].text(), masters[2].text()}, false);
    const std::string before = client.getSettings()->getIniSettings().masterServerAddressList;

    std::vector<U32> attemptTimes;
    std::vector<std::string> attempts;
    U32 clock = 0;
    // The time limit ends the loop if attempts stop coming. With ten seconds between them, the
    // fourth is due at about 30 seconds.
    while (attempts.size() < 4 && clock < 40000)
    {
        // Remembers the end of the log, so the scan below sees only the lines this step added and
        // counts no attempt twice.
        const size_t lines = log.lines.size();
        client.checkConnectionToMaster(UpkeepStepMs);
        clock += UpkeepStepMs;
        for (size_t i = lines; i < log.lines.size(); i++)
            if (log.lines[i].rfind("Client connecting to master [", 0) == 0)
            {
                attempts.push_back(log.lines[i]);
                attemptTimes.push_back(clock);
                // Real time, unlike clock.
                TNL::platformSleep(20); // the lookup of a numeric address
            }
        // The attempt goes nowhere: end it as its time-out would.
        if (MasterServerConnection *pending = client.getConnectionToMaster())
            pending->disconnect(TNL::NetConnection::CodeTimeout, "");
    }
    ASSERT_EQ(attempts.size(), 4u);
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(attempts[i], "Client connecting to master [" + masters[i % 3].text() + "]");
    for (size_t i = 1; i < 4; i++)
    {
        // An attempt must not come early at all, but may be up to three steps, 300 ms, late.
        EXPECT_GE(attemptTimes[i] - attemptTimes[i - 1], MasterRetryDelayMs);
        EXPECT_LE(attemptTimes[i] - attemptTimes[i - 1], MasterRetryDelayMs + 3 * UpkeepStepMs);
    }
    // Unconnected all along; nothing written back without a success.
    EXPECT_EQ(client.getTimeUnconnectedToMaster(), clock);
    EXPECT_EQ(client.getSettings()->getIniSettings().masterServerAddressList, before);
    EXPECT_EQ(client.getSettings()->getMasterServerList().front(), masters[0].text());
}

TEST_F(MasterLink, TheMasterThatAnsweredStandsFirstInTheIniList)
{
    SilentMaster silent;
    TestClient &client = addClient("Pilot");
    client.useMasters({silent.text(), master.getAddressText(), "IP:127.0.0.1:9"}, false);
    // Called directly, because the fixture's pump has no way to pass a FixedStep. The condition
    // therefore has to tick the master itself.
    const bool connected = pumpGames(
        {&client}, LinkLimitMs,
        [&]
        {
            master.tick();
            if (MasterServerConnection *pending = client.getConnectionToMaster())
                if (pending->getRemoteAddress() == silent.socket.getBoundAddress())
                    pending->disconnect(TNL::NetConnection::CodeTimeout, "");
            return client.isConnectedToMaster();
        },
        1, FixedStep{&client, 1000});
    ASSERT_TRUE(connected);
    // The list is rotated, not sorted: silent, master, port 9 becomes master, port 9, silent. The
    // next attempts would go on in the same circle.
    EXPECT_EQ(client.getSettings()->getIniSettings().masterServerAddressList,
              master.getAddressText() + ",IP:127.0.0.1:9," + silent.text());
    EXPECT_EQ(client.getTimeUnconnectedToMaster(), 0u);
}

TEST_F(MasterLink, AStepOfNoTimeOrNoWishChangesNothing)
{
    TestClient &client = addClient("Pilot");
    LogCapture log(TNL::LogConnection);
    client.useMasters({master.getAddressText()});
    // With no time passed, no attempt is made, although the client wants a master.
    client.checkConnectionToMaster(0);
    client.setReadyToConnectToMaster(false);
    client.checkConnectionToMaster(UpkeepStepMs);
    EXPECT_TRUE(log.lines.empty());
    // Time during which no connection is wanted does not count as unconnected.
    EXPECT_EQ(client.getTimeUnconnectedToMaster(), 0u);
    client.setReadyToConnectToMaster(true);
    client.checkConnectionToMaster(UpkeepStepMs);
    // The first wanted step attempts at once, with no retry delay before it. The time count starts
    // with this same step, hence 100 ms.
    EXPECT_TRUE(log.contains("Client connecting to master [" + master.getAddressText() + "]"));
    EXPECT_EQ(client.getTimeUnconnectedToMaster(), UpkeepStepMs);
}
