// A real server game and headless test clients in one process, talking
// through their sockets on 127.0.0.1: admission and refusal, unique names,
// password limits, departures, ping and query, and moves with the control
// state under loss and latency.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"
#include "game/GameConnection.h"
#include "game/MasterServerConnection.h"
#include "game/PasswordDelays.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/server/ServerLoopback.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlConnectionStringTable.h"

#include "TestClient.h"
#include "TestControlObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Fixture for the in-process tests, adding nothing of its own to ServerLoopback. Each test calls
// host() first, adds clients, and then runs server and clients together with pump(), which goes on
// until its condition holds or its limit passes. Where something must not happen, settle() gives
// it time to happen before the test looks. Results are read from both ends: the server's names,
// connections and log lines, and what each TestClient recorded.
class GameConnectionLoopback : public ServerLoopback
{
};

TEST_F(GameConnectionLoopback, TheRightPasswordAdmitsAndAnnouncesThePlayer)
{
    host();
    // Both captures have to exist before the connect below, or the join lines would be logged with
    // nobody listening.
    LogCapture serverLines(TNL::ServerFilter);
    LogCapture connectionLines(TNL::LogConnection);
    TestClient &bob = addClient("Bob");
    // Typed in upper case yet admitted: the saved hash checked at the end is that of the
    // lower-case "pw", so letter case does not count in a password.
    ASSERT_TRUE(connect(bob, "PW"));
    settle();

    EXPECT_EQ(serverNames(), std::vector<std::string>{"Bob"});
    // A player in the game keeps the server awake. LeavingLogsTheQuitLineAndRemovesThePlayer
    // checks the other half, that it suspends once the last one is gone.
    EXPECT_FALSE(server->isSuspended());
    EXPECT_TRUE(bob.hasLine("s2cSetServerName \"Vantrel host\""));
    EXPECT_TRUE(bob.hasLine("s2cSetRole 1 0"));
    EXPECT_TRUE(bob.hasLine("ghosting started"));
    EXPECT_EQ(bob.getLocalClientInfo()->getRole(), RoleLevelChanger);

    const std::string clientAddress = bob.getNetInterface()->getLocalAddress().toString();
    EXPECT_TRUE(connectionLines.contains(clientAddress + " - client \"Bob\" connected."));
    ASSERT_FALSE(serverLines.lines.empty());
    // rfind with position 0 can match only at the start of the line, so a result of 0 means
    // "starts with". The rest of the line is left out of the comparison.
    EXPECT_EQ(serverLines.lines.back().rfind("Bob [" + clientAddress + "] joined [", 0), 0u);

    // The client keeps the hash it sent and the server it reached.
    const std::string address = serverAddress().toString();
    // Saved under the server's address together with the name the client used for joining; what is
    // kept is the salted hash and not the typed text.
    EXPECT_EQ(settings->getSavedServerPassword(address, bob.joinTargetName), md5.hashWithSalt("pw"));
    const std::vector<std::string> &recent = settings->getIniSettings().recentForeignServers;
    EXPECT_NE(std::find(recent.begin(), recent.end(), address), recent.end());
}

TEST_F(GameConnectionLoopback, AWrongPasswordIsRefusedAndLeavesNoPlayer)
{
    host();
    TestClient &eve = addClient("Eve");
    EXPECT_FALSE(connect(eve, "guess"));
    // Stops the test here if the attempt merely timed out, as the lines below read through the
    // optional.
    ASSERT_TRUE(eve.connectionEnd.has_value());
    EXPECT_EQ(eve.connectionEnd->reason, U32(ReasonNeedServerPassword));
    // The end came before the connection was established, unlike the guesser's in the role
    // password test, who was already playing.
    EXPECT_FALSE(eve.connectionEnd->established);
    EXPECT_TRUE(serverNames().empty());

    // Refusals within the host's free wrong ones leave the right password
    // admitted at once.
    for (U32 attempt = 2; attempt < PasswordDelays::FreeWrongPasswords; attempt++)
        EXPECT_FALSE(connect(eve, "guess"));
    // One refusal above plus a loop that starts at 2 makes FreeWrongPasswords - 1 wrong attempts,
    // one short of the limit, so this one is still checked without a wait.
    EXPECT_TRUE(connect(eve, "pw"));
}

TEST_F(GameConnectionLoopback, NamesAreCleanedAndMadeUnique)
{
    host();
    // The escape \x01 stops before the o, which is no hex digit, so the fourth name has five
    // characters: B, a control character, o, a quote and b. The two unfit ones each become X,
    // giving "BXoXb". The padded "  Bob  " is trimmed first and only then found to be the third
    // Bob, hence "Bob.1". The 300 letters are cut to 32.
    const std::string requested[] = {"Bob", "Bob", "  Bob  ", "B\x01o\"b", "", std::string(300, 'a')};
    for (const std::string &name : requested)
        ASSERT_TRUE(connect(addClient(name), "pw")) << name;
    // In the order of connecting, since the vectors are compared element by element.
    const std::vector<std::string> expected = {"Bob",   "Bob.0",       "Bob.1",
                                               "BXoXb", "ChumpChange", std::string(32, 'a')};
    EXPECT_EQ(serverNames(), expected);
    // The connection keeps the name as it was before the suffix was added.
    EXPECT_STREQ(serverConnectionOf("Bob.1")->getClientNameNonUnique().getString(), "Bob");
}

TEST_F(GameConnectionLoopback, AFullServerRefusesWithItsReason)
{
    // One seat, which First takes; Second has the right password, so the seat limit is the only
    // reason left to refuse it.
    host({"-maxplayers", "1"});
    ASSERT_TRUE(connect(addClient("First"), "pw"));
    TestClient &second = addClient("Second");
    EXPECT_FALSE(connect(second, "pw"));
    ASSERT_TRUE(second.connectionEnd.has_value());
    EXPECT_EQ(second.connectionEnd->reason, U32(ReasonServerFull));
    EXPECT_EQ(serverNames(), std::vector<std::string>{"First"});
}

TEST_F(GameConnectionLoopback, TwentyOneWrongRolePasswordsCloseOnlyThatConnection)
{
    host({"-adminpassword", "boss"});
    TestClient &guesser = addClient("Guesser");
    TestClient &admin = addClient("Admin");
    ASSERT_TRUE(connect(guesser, "pw"));
    ASSERT_TRUE(connect(admin, "pw"));

    // One at a time: the answer to the last one never leaves, as the server
    // closes the connection at once.
    for (size_t i = 0; i < 21 && !guesser.connectionEnd; i++)
    {
        // Each round sends one guess and waits for its answer. With i at 0 the wait ends at the
        // first "wrong password" line; with i at 20 no 21st line comes, and the wait ends because
        // the connection did. That is why 20 lines are expected for 21 guesses.
        guesser.getConnection()->submitPassword("wrong");
        pump(ConnectLimitMs,
             [&] { return guesser.countLines("wrong password") > i || guesser.connectionEnd; });
    }
    ASSERT_TRUE(guesser.connectionEnd.has_value());
    EXPECT_EQ(guesser.connectionEnd->reason, U32(ReasonTooManyWrongPasswords));
    EXPECT_EQ(guesser.connectionEnd->text, "Too many wrong password");
    // The guesser was a full player when it was closed, so the end counts as that of an
    // established connection.
    EXPECT_TRUE(guesser.connectionEnd->established);
    EXPECT_EQ(guesser.countLines("wrong password"), 20u);

    // The other player shares the guesser's host, which now waits before
    // any of its passwords is checked again.
    admin.getConnection()->submitPassword("BOSS");
    // Waiting for the refusal first gives the next check its meaning: without an answer in hand, a
    // missing "role granted" line could just mean that it had not arrived yet.
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return admin.hasLine("wrong password"); }));
    EXPECT_FALSE(admin.hasLine("role granted 2"));
    EXPECT_TRUE(admin.isConnected());
    // The guesser is gone from the list while Admin, refused but not closed, stays.
    EXPECT_EQ(serverNames(), std::vector<std::string>{"Admin"});
}

TEST_F(GameConnectionLoopback, LeavingLogsTheQuitLineAndRemovesThePlayer)
{
    host();
    TestClient &bob = addClient("Bob");
    ASSERT_TRUE(connect(bob, "pw"));
    // Created after the join, so that the capture starts with the departure.
    LogCapture serverLines(TNL::ServerFilter);
    bob.disconnect();
    // The server learns of the departure from a packet, so both sides must keep running until its
    // list is empty.
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return serverNames().empty(); }));
    settle();

    const std::string prefix =
        "Bob [" + std::string(bob.getNetInterface()->getLocalAddress().toString()) + "] quit [";
    bool found = false;
    // Looks through all lines, as others may follow the quit line. The size test comes before the
    // subtraction because size() - 5 is unsigned and would wrap for a shorter line.
    for (const std::string &line : serverLines.lines)
        if (line.rfind(prefix, 0) == 0 && line.size() > 5 && line.compare(line.size() - 5, 5, "secs)") == 0)
            found = true;
    EXPECT_TRUE(found);
    EXPECT_TRUE(server->isSuspended());
}

TEST_F(GameConnectionLoopback, PingAndQueryDescribeTheServer)
{
    host({"-hostname", "Test Host", "-hostdescr", "A description"});
    ASSERT_TRUE(connect(addClient("Bob"), "pw"));
    TestClient &browser = addClient("Browser");

    browser.ping(serverAddress());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return browser.pingReply.has_value(); }));
    // The server recomputes the token from the browser's address and the nonce in the reply.
    // Equality shows that the token follows from these two, so the server can check a query by
    // computing it again.
    EXPECT_EQ(browser.pingReply->token,
              server->getNetInterface()->computeInfoToken(browser.getNetInterface()->getLocalAddress(),
                                                          browser.pingReply->nonce));

    // Comes after the ping because a query is answered only with the right token, which the ping
    // reply carries.
    browser.query(serverAddress());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return browser.queryReply.has_value(); }));
    EXPECT_EQ(browser.queryReply->name, "Test Host");
    EXPECT_EQ(browser.queryReply->description, "A description");
    // Only Bob counts; the browser pings and queries without joining.
    EXPECT_EQ(browser.queryReply->playerCount, 1u);
    EXPECT_EQ(browser.queryReply->maxPlayers, settings->getMaxPlayers());
    EXPECT_EQ(browser.queryReply->botCount, 0u);
    EXPECT_TRUE(browser.queryReply->dedicated);
    EXPECT_FALSE(browser.queryReply->test);
    EXPECT_TRUE(browser.queryReply->passwordRequired);
}

TEST_F(GameConnectionLoopback, QueriesWithoutTheRightTokenAndOldPingsGetNoAnswer)
{
    host();
    settings->setServerPassword("", false);
    TestClient &browser = addClient("Browser");
    browser.ping(serverAddress());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return browser.pingReply.has_value(); }));
    const U32 token = browser.pingReply->token;

    // Another host's address or another nonce gives another token.
    browser.query(serverAddress(), token + 1);
    // Time for an answer to arrive, so that its absence afterwards is a refusal and not a delay.
    settle();
    EXPECT_FALSE(browser.queryReply.has_value());
    TestClient &other = addClient("Other");
    other.ping(serverAddress());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return other.pingReply.has_value(); }));
    // This token is right for Browser but was computed for another address and nonce, so it is
    // worthless from Other, even though Other has pinged too.
    other.query(serverAddress(), token);
    settle();
    EXPECT_FALSE(other.queryReply.has_value());

    // The same browser with its proper token is answered, which shows that the silence above was
    // due to the token alone.
    browser.query(serverAddress());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return browser.queryReply.has_value(); }));
    EXPECT_FALSE(browser.queryReply->passwordRequired);

    // A ping of another protocol version.
    browser.ping(serverAddress(), GameProtocolVersion - 1);
    settle();
    // An earlier ping of this browser was answered, so the check relies on ping() dropping the old
    // reply before it sends.
    EXPECT_FALSE(browser.pingReply.has_value());
}

TEST_F(GameConnectionLoopback, AClientIgnoresConnectAttempts)
{
    host();
    TestClient &target = addClient("Target");
    TestClient &caller = addClient("Caller");
    caller.connect(target.getNetInterface()->getLocalAddress(), "");
    // Long enough for the target to have answered if it were going to.
    settle(QuietMs * 2);
    // Still in the first step of the handshake: the challenge request was never answered.
    EXPECT_EQ(caller.getConnection()->getConnectionState(), TNL::NetConnection::SendingChallengeRequest);
    EXPECT_TRUE(target.getNetInterface()->getConnectionList().empty());
}

TEST_F(GameConnectionLoopback, APeerCannotMakeTheServerCreateAMasterConnection)
{
    host();
    TestClient &prober = addClient("Prober");
    // Held by a RefPtr so that the connection stays alive for the checks at the end, whatever the
    // interface does with its own reference.
    RefPtr<MasterServerConnection> probe = new MasterServerConnection(&prober);
    // Whatever the outcome, the probe outlives neither its game nor the test.
    struct Detach
    {
        MasterServerConnection *connection;
        // A destructor is used because a failing ASSERT returns from the test at once, and the
        // cleanup must run then too. As detach is declared after probe, it is destroyed first,
        // while the raw pointer is still good.
        ~Detach()
        {
            connection->detachGame();
            connection->disconnect(TNL::NetConnection::CodeSelfDisconnect, "");
        }
    } detach{probe.getPointer()};
    ASSERT_TRUE(probe->connect(prober.getNetInterface(), serverAddress()));
    // At this point the challenge has been answered and the connect request is out, so the server
    // will have to decide about the connection class asked for.
    ASSERT_TRUE(pump(ConnectLimitMs,
                     [&] { return probe->getConnectionState() == TNL::NetConnection::SentConnectRequest; }));

    // The server reads its datagrams in the order they came, so once a
    // player that started later is in, the probe's request has been seen.
    join("Player");
    const auto &connections = server->getNetInterface()->getConnectionList();
    // Exactly one connection, the player's: the probe has left no entry behind, not even a pending
    // one.
    ASSERT_EQ(connections.size(), 1);
    EXPECT_NE(dynamic_cast<GameConnection *>(connections[0].getPointer()), nullptr);
    // The probe still waits for an answer; it was neither accepted nor rejected.
    EXPECT_EQ(probe->getConnectionState(), TNL::NetConnection::SentConnectRequest);
}

// ---- the string cache ----

// The bits each write of an event class took, in order, from the event
// connection's log.
std::vector<U32> writtenEventBits(const LogCapture &log, const std::string &eventClass)
{
    // The " - " after the class name keeps a class whose name merely begins the same way from
    // matching.
    const std::string marker = ": WroteEvent " + eventClass + " - ";
    std::vector<U32> bits;
    for (const std::string &line : log.lines)
        if (const size_t at = line.find(marker); at != std::string::npos)
            bits.push_back(U32(std::stoul(line.substr(at + marker.size()))));
    // stoul reads the digits right after the marker and stops at the first other character, so
    // text behind the number does no harm.
    return bits;
}

TEST_F(GameConnectionLoopback, ARepeatedTextCrossesAsItsSlotOnceItsFirstDeliveryIsAcknowledged)
{
    constexpr U32 MaxSends = 100;
    const std::string text = "Zephyr's repeated line";
    const std::string eventClass = "RPC_GameConnection_s2cDisplaySuccessMessage";
    host();
    TestClient &reader = join("Reader");
    GameConnection *toReader = serverConnectionOf("Reader");
    ASSERT_NE(toReader, nullptr);

    // A slot number and one flag bit that tells whether the text follows.
    const U32 slotBits = TNL::ConnectionStringTable::EntryBitSize + 1;
    const U32 shortForm = toReader->getEventClassBitSize() + slotBits;
    // Writing the text to an empty stream measures it: the bit position afterwards is its encoded
    // length, which need not be eight bits per character.
    TNL::BitStream alone;
    alone.writeString(text.c_str());
    const U32 longForm = shortForm + alone.getBitPosition();

    LogCapture written(TNL::LogEventConnection);
    U32 sends = 0;
    std::vector<U32> bits;
    // Ends with the first write in the short form, or after MaxSends if that never comes. How many
    // sends it takes depends on when the acknowledgement gets back, so no fixed number is
    // expected.
    while (sends < MaxSends && (bits.empty() || bits.back() != shortForm))
    {
        toReader->s2cDisplaySuccessMessage(StringTableEntry(text.c_str()));
        sends++;
        // Waits for each delivery before the next send. The exact count also catches a message
        // that arrives twice.
        ASSERT_TRUE(pump(ConnectLimitMs, [&] { return reader.countLines("success " + text) == sends; }));
        // Collected again from the whole log each time, so front() stays the first write and
        // back() is the latest.
        bits = writtenEventBits(written, eventClass);
        ASSERT_FALSE(bits.empty());
    }
    // With its text until the peer acknowledged a packet carrying it; then
    // the slot alone, from which the reader still gets the text.
    EXPECT_EQ(bits.front(), longForm);
    EXPECT_EQ(bits.back(), shortForm);
    // The first write has to carry the text, so at least one more is needed to see the slot alone.
    EXPECT_GT(sends, 1u);
    EXPECT_EQ(reader.countLines("success " + text), sends);
}

TEST_F(GameConnectionLoopback, TheHostsOwnConnectionIsAdmittedWhenFullAndCannotBeKicked)
{
    host({"-maxplayers", "1"});
    ASSERT_TRUE(connect(addClient("Remote"), "pw"));
    // Neither a ban of everyone nor a kick of its host keeps the host out.
    ASSERT_TRUE(settings->getBanList().parseBanLine("*|*|20110131T123000|99999999"));
    settings->getBanList().addToKickList(TNL::Address("IP:127.0.0.1:0"));
    LogCapture serverLines(TNL::ServerFilter);
    TestClient &hostPlayer = addClient("Host");
    // No typed password: the host sends its own server password.
    ASSERT_TRUE(hostPlayer.connectLocal(server->getNetInterface()));
    // Two players on a server with one seat: the limit does not apply to the host's own
    // connection.
    EXPECT_EQ(serverNames(), (std::vector<std::string>{"Remote", "Host"}));
    ASSERT_FALSE(serverLines.lines.empty());
    EXPECT_EQ(serverLines.lines.back().rfind("Host [Local Connection] joined [", 0), 0u);

    // Tried from both ends, a kick on the server's side and a ban on the client's. Each is turned
    // down with the same error line, hence the count of 2.
    serverConnectionOf("Host")->disconnect(ReasonKicked, "");
    hostPlayer.getConnection()->disconnect(ReasonBanned, "");
    ASSERT_TRUE(
        pump(ConnectLimitMs, [&] { return hostPlayer.countLines("error Can't kick hosting player") == 2; }));
    EXPECT_TRUE(hostPlayer.isConnected());

    // Leaving of its own accord still works; only being thrown out is refused.
    hostPlayer.disconnect();
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return hostPlayer.connectionEnd.has_value(); }));
    EXPECT_EQ(serverNames(), std::vector<std::string>{"Remote"});
    settle();
    EXPECT_EQ(serverLines.lines.back().rfind("Host [Local Connection] quit [", 0), 0u)
        << serverLines.lines.back();
}

// ---- moves ----

class MovesLoopback : public GameConnectionLoopback
{
  protected:
    static constexpr U32 ThrustMoves = 500;
    static constexpr U32 TickMs = 10;

    // Connects a client, gives it a control object on the server and waits
    // until the client controls its ghost.
    TestControlObject *giveControlObject(TestClient &client)
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. The
        // null return below carries the failure on, and the callers assert on the pointer.
        EXPECT_TRUE(connect(client, "pw"));
        GameConnection *connection = serverConnectionOf(client.getLocalClientInfo()->getName().getString());
        EXPECT_NE(connection, nullptr);
        if (!connection) return nullptr;
        TestControlObject *object = new TestControlObject(Point(100, -50));
        object->addToGame(server.get(), server->getGameObjDatabase());
        // The game type scopes in the game; here the object scopes itself.
        connection->setScopeObject(object);
        connection->setControlObject(object);
        EXPECT_TRUE(
            pump(ConnectLimitMs, [&] { return client.getConnection()->getControlObject() != nullptr; }));
        // The callers keep the result in a SafePtr, which turns null if the object is deleted
        // while the game runs.
        return object;
    }

    static TestControlObject *clientObject(TestClient &client)
    {
        // The cast holds because giveControlObject() gives each client a TestControlObject; a null
        // pointer passes through as null.
        return static_cast<TestControlObject *>(client.getConnection()->getControlObject());
    }

    // Thrust for the scripted moves, then standing still.
    static Move scriptedMove(U32 index)
    {
        // The zero moves give the server time to work off what is still under way, so the two
        // positions can meet.
        if (index >= ThrustMoves) return Move(0, 0, 0);
        // The first value runs 50 moves at 1.0 and 50 at -0.5: index 149 gives 1.0 and index 150
        // gives -0.5. Each hundred adds up to 25, so the thrust keeps reversing without cancelling
        // out.
        return Move(index % 100 < 50 ? 1.0f : -0.5f, 0.25f, F32(index) * 0.01f);
    }

    // No tolerance: both sides are expected to reach the very same floats from the same moves.
    static bool samePosition(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; }
};

TEST_F(MovesLoopback, UnderLossAndLagTheServerConvergesToThePrediction)
{
    host({"-loss", "0.2", "-lag", "100"});
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<TestControlObject> object = giveControlObject(pilot);
    ASSERT_TRUE(object);
    pilot.moveScript = scriptedMove;

    // The count must pass 550, so more than 50 zero moves follow the script and a chance match in
    // mid-flight does not end the wait.
    const bool converged = pump(
        60000,
        [&]
        {
            // Standing still after the thrust, the two must agree exactly.
            return pilot.moveCount > ThrustMoves + 50 &&
                   samePosition(object->getActualPos(), clientObject(pilot)->getActualPos());
        },
        TickMs);
    // Checked again because the object could have been deleted during the pumping.
    ASSERT_TRUE(object);
    EXPECT_TRUE(converged) << object->getActualPos().x << "," << object->getActualPos().y << " vs "
                           << clientObject(pilot)->getActualPos().x << ","
                           << clientObject(pilot)->getActualPos().y;
    // It did travel.
    EXPECT_GT(std::fabs(object->getActualPos().x - 100), 100.0f);
}

TEST_F(MovesLoopback, WithoutLossControlStateResendsStayRare)
{
    host();
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<TestControlObject> object = giveControlObject(pilot);
    ASSERT_TRUE(object);
    // Let the first assignment settle before counting.
    settle(QuietMs);
    // Both counters run from the start of the connection, so the values before the flight are
    // subtracted to leave only what the moves caused.
    const U32 readsBefore = clientObject(pilot)->controlStateReads;
    const U32 packetsBefore = pilot.getConnection()->getPacketsReceived();

    pilot.moveScript = scriptedMove;
    ASSERT_TRUE(pump(
        30000, [&] { return pilot.moveCount >= ThrustMoves; }, TickMs));
    const U32 resends = clientObject(pilot)->controlStateReads - readsBefore;
    // The bound below multiplies to stay in whole numbers: in 500 packets, 50 resends pass, while
    // 51 give 510 and fail.
    const U32 packets = pilot.getConnection()->getPacketsReceived() - packetsBefore;

    // Bound: a resend follows only a late client packet that lets the
    // server run ahead on banked time; at most one packet in ten carries one.
    EXPECT_LE(resends * 10, packets) << resends << " resends in " << packets << " packets";
    std::printf("control-state resends: %u in %u packets over %u moves\n", resends, packets, pilot.moveCount);
}

TEST_F(MovesLoopback, AFloodOfImpossibleMovesLeavesOtherPlayersFlying)
{
    host();
    TestClient &flooder = addClient("Flooder");
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<TestControlObject> flooderObject = giveControlObject(flooder);
    TNL::SafePtr<TestControlObject> pilotObject = giveControlObject(pilot);
    ASSERT_TRUE(flooderObject && pilotObject);
    const Point flooderStart = flooderObject->getActualPos();

    constexpr U32 PilotMoves = 100;
    // The lambda needs no capture because PilotMoves is a constexpr used only for its value.
    pilot.moveScript = [](U32 index) { return index < PilotMoves ? Move(1, 0, 0) : Move(0, 0, 0); };
    Move impossible(1, 1, 0);
    impossible.time = MaxMoveTimeMs;
    const bool converged = pump(
        20000,
        [&]
        {
            // Runs on each pass of the pump, so the flooder's queue is filled up again for as long
            // as the pilot flies.
            for (int i = 0; i < 100; i++)
                flooder.getConnection()->queueMove(impossible);
            // Same rule as in the loss test: past 150 moves, the last 50 of them zero, and then
            // exact agreement.
            return pilot.moveCount > PilotMoves + 50 &&
                   samePosition(pilotObject->getActualPos(), clientObject(pilot)->getActualPos());
        },
        TickMs);
    EXPECT_TRUE(converged);
    // However many moves are queued, the pending list stops at its limit.
    EXPECT_EQ(flooder.getConnection()->getPendingMoveCount(), ControlObjectConnection::MaxPendingMoves);
    // None of its moves fits the time credit, so its object never moves.
    ASSERT_TRUE(flooderObject);
    EXPECT_TRUE(samePosition(flooderObject->getActualPos(), flooderStart));
    // The flood costs the flooder its movement but not its connection.
    EXPECT_TRUE(flooder.isConnected());
}

} // namespace
