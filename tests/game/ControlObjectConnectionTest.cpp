// The move layer on its own: packets a client connection writes are read by
// a server connection in the same process, with no sockets, so each test can
// lose, repeat or hand-build packets. A TestControlObject records the moves
// the server applies.
#include "game/ControlObjectConnection.h"
#include "game/GameConnection.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetConnection.h"

#include "TestClient.h"
#include "TestControlObject.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

// Zero bits that close the event sections and the ghost flag behind the
// move section of a hand-built packet.
constexpr U32 EmptyTailBits = 3;

// Owns both halves of a written packet. The notify has to outlive the writing, because a test
// acknowledges the packet by handing it to packetReceived. A packet that is neither delivered nor
// acknowledged acts as one still under way or lost.
struct SentPacket
{
    std::unique_ptr<TNL::BitStream> stream;
    std::unique_ptr<TNL::PacketNotify> notify;
};

// Moves go one way here: queued on the client, written to a packet, and read by the server, which
// applies them to serverObject if it has time credit. The server starts with no credit, so a test
// that expects applied moves must grant some first.
class MoveLayer : public testing::Test
{
  protected:
    void SetUp() override
    {
        client.setIsConnectionToServer();
        server.setIsConnectionToClient();
        server.setControlObject(&serverObject);
        // The error text is static and shared by all connections, so a message from an earlier
        // test would otherwise show up here.
        TNL::NetConnection::clearErrorText();
    }
    void TearDown() override
    {
        // serverObject is declared after server and therefore destroyed first, so the server has
        // to let go of it beforehand.
        server.setControlObject(nullptr);
        TNL::NetConnection::clearErrorText();
    }

    SentPacket writeClientPacket()
    {
        SentPacket packet{std::make_unique<TNL::BitStream>(),
                          std::unique_ptr<TNL::PacketNotify>(client.newPacketNotify())};
        client.writePacket(packet.stream.get(), packet.notify.get());
        return packet;
    }

    void deliver(SentPacket &packet)
    {
        // A new stream over the written bytes leaves the packet's own position alone. It uses the
        // packet's buffer, so the packet must outlive the reading.
        TNL::BitStream reading(packet.stream->getBuffer(), packet.stream->getBytePosition());
        server.readPacket(&reading);
    }

    // Checksum, first index and count of the move section of a packet.
    static void readMoveHeader(const SentPacket &packet, U32 &first, U32 &count)
    {
        TNL::BitStream reading(packet.stream->getBuffer(), packet.stream->getBytePosition());
        // The checksum is not needed, but it comes first and has to be read to reach the index.
        reading.readInt(ControlObjectConnection::ChecksumBitCount);
        first = reading.readInt(ControlObjectConnection::MoveIndexBitCount);
        count = reading.readInt(ControlObjectConnection::MoveCountBitCount);
    }

    void queueMoves(S32 count, F32 thrust = 1)
    {
        for (S32 i = 0; i < count; i++)
        {
            Move move(thrust, 0, 0);
            // Each move costs the server 20 ms of credit, so a full credit of 512 ms pays for 25
            // of them.
            move.time = 20;
            client.queueMove(move);
        }
    }

    S32 appliedMoves() const
    {
        S32 count = 0;
        // Credit and other causes may idle the object too, so only calls on the client-move path
        // are counted; the comparison adds 1 or 0.
        for (const TestControlObject::IdleCall &call : serverObject.idleCalls)
            count += call.path == IdlePathServerClientMove;
        return count;
    }

    // Declared before client, which is built with its address, and so destroyed after it.
    TestClient owner{"Mover"};
    GameConnection client{&owner};
    GameConnection server;
    TestControlObject serverObject;
};

// Indices start at 1. After three rides the moves are no longer sent, so the fourth packet starts
// at 4 with none, yet all three are still pending. Acknowledging that packet releases them,
// although it carried no moves.
TEST_F(MoveLayer, EachMoveRidesThreePacketsAndStaysPendingUntilAcknowledged)
{
    queueMoves(3);
    U32 first = 0, count = 0;
    for (U32 packet = 0; packet < 3; packet++)
    {
        SentPacket sent = writeClientPacket();
        readMoveHeader(sent, first, count);
        EXPECT_EQ(first, 1u) << packet;
        EXPECT_EQ(count, 3u) << packet;
    }
    SentPacket fourth = writeClientPacket();
    readMoveHeader(fourth, first, count);
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(client.getPendingMoveCount(), 3);

    client.packetReceived(fourth.notify.get());
    EXPECT_EQ(client.getPendingMoveCount(), 0);
    EXPECT_EQ(client.getFirstPendingIndex(), 4);
}

TEST_F(MoveLayer, OldMovesAreReadAndDiscardedAndNewOnesApplied)
{
    server.creditMoveTime(ControlObjectConnection::MaxTimeCreditMs);
    queueMoves(3);
    SentPacket a = writeClientPacket();
    deliver(a);
    EXPECT_EQ(appliedMoves(), 3);

    queueMoves(1);
    // This packet holds moves 1 to 4, the first three for the second time. The server's first
    // pending index is 4, so only the last one is applied.
    SentPacket b = writeClientPacket();
    deliver(b);
    EXPECT_EQ(appliedMoves(), 4);

    // Carries moves 1 to 4 again, all old now.
    SentPacket c = writeClientPacket();
    deliver(c);
    EXPECT_EQ(appliedMoves(), 4);
    EXPECT_EQ(server.getFirstPendingIndex(), 5);
}

TEST_F(MoveLayer, MovesLostFromEveryPacketAreSkippedNotAppliedTwice)
{
    server.creditMoveTime(ControlObjectConnection::MaxTimeCreditMs);
    queueMoves(4);
    // The returned packets are thrown away, which uses up the three rides of moves 1 to 4. The
    // next packet holds move 5 alone, and the server jumps from index 1 to 6 without waiting for
    // the gap.
    for (int lost = 0; lost < 3; lost++)
        writeClientPacket();
    queueMoves(1);
    SentPacket onlyFifth = writeClientPacket();
    deliver(onlyFifth);
    EXPECT_EQ(appliedMoves(), 1);
    EXPECT_EQ(server.getFirstPendingIndex(), 6);

    SentPacket again = writeClientPacket();
    deliver(again);
    EXPECT_EQ(appliedMoves(), 1);
}

// No credit was granted, so neither 20 ms move can be paid for. The index still advances to 3, so
// a repeat of them counts as old even if credit arrives later.
TEST_F(MoveLayer, MovesWithoutTimeCreditAreDroppedButCounted)
{
    queueMoves(2);
    SentPacket packet = writeClientPacket();
    deliver(packet);
    EXPECT_EQ(appliedMoves(), 0);
    EXPECT_EQ(server.getFirstPendingIndex(), 3);
}

// The long move costs more than a full credit, so waiting for it would block the queue for good.
// It is dropped at no charge and the next move runs, leaving the cap less 20.
TEST_F(MoveLayer, AnImpossiblyLongMoveNeverFindsCredit)
{
    server.creditMoveTime(ControlObjectConnection::MaxTimeCreditMs);
    Move longMove(1, 0, 0);
    longMove.time = MaxMoveTimeMs;
    client.queueMove(longMove);
    queueMoves(1);
    SentPacket packet = writeClientPacket();
    deliver(packet);
    ASSERT_EQ(appliedMoves(), 1);
    EXPECT_EQ(serverObject.idleCalls.back().moveTimeMs, 20u);
    EXPECT_EQ(server.getTimeCredit(), ControlObjectConnection::MaxTimeCreditMs - 20);
}

TEST_F(MoveLayer, CreditAboveTheCapRunsTheCurrentMoveForTheExcess)
{
    // The cap is 512, so 600 - 512 = 88 ms are run at once with the current move, and the credit
    // stays at the cap.
    server.creditMoveTime(600);
    ASSERT_EQ(serverObject.idleCalls.size(), 1u);
    EXPECT_EQ(serverObject.idleCalls[0].path, IdlePathServerClientMove);
    EXPECT_EQ(serverObject.idleCalls[0].moveTimeMs, 88u);
    EXPECT_EQ(server.getTimeCredit(), 512u);
}

TEST_F(MoveLayer, ACountOfPendingMovesIsCappedAndExtraMovesDropped)
{
    queueMoves(ControlObjectConnection::MaxPendingMoves + 10);
    EXPECT_EQ(client.getPendingMoveCount(), ControlObjectConnection::MaxPendingMoves);
}

TEST_F(MoveLayer, AngleChangeAloneIsSignificantActivity)
{
    server.creditMoveTime(ControlObjectConnection::MaxTimeCreditMs);
    server.addIdleTime(5000);
    Move still(0, 0, 0);
    // A move with no thrust and an unchanged angle leaves the idle time alone. The second move
    // differs from it just in the angle, so the angle must be what clears the time.
    client.queueMove(still);
    SentPacket first = writeClientPacket();
    deliver(first);
    EXPECT_EQ(server.getIdleTime(), 5000u);
    EXPECT_FALSE(server.getObjectMovedThisGame());

    Move turned(0, 0, 1.5f);
    client.queueMove(turned);
    SentPacket second = writeClientPacket();
    deliver(second);
    EXPECT_EQ(server.getIdleTime(), 0u);
    EXPECT_TRUE(server.getObjectMovedThisGame());
}

TEST_F(MoveLayer, ABusyPlayerStaysIdleWhileMoving)
{
    server.creditMoveTime(ControlObjectConnection::MaxTimeCreditMs);
    // Being busy keeps the idle time from being cleared, but the move is still recorded as made in
    // this game.
    server.setIsBusy(true);
    server.addIdleTime(5000);
    queueMoves(1);
    SentPacket packet = writeClientPacket();
    deliver(packet);
    EXPECT_EQ(server.getIdleTime(), 5000u);
    EXPECT_TRUE(server.getObjectMovedThisGame());
}

TEST_F(MoveLayer, ChecksumIsZeroWithoutControlObjectAndFollowsTheState)
{
    EXPECT_EQ(client.controlStateChecksum(), 0u);
    const U32 before = server.controlStateChecksum();
    EXPECT_NE(before, 0u);
    serverObject.setActualPos(Point(10, 0));
    EXPECT_NE(server.controlStateChecksum(), before);
}

TEST_F(MoveLayer, MatchingChecksumsSendNoControlState)
{
    // Without a control object the server's checksum is 0, so there is no state to send and both
    // flags are false.
    server.setControlObject(nullptr);
    TNL::BitStream stream;
    // The temporary unique_ptr lives until the end of the whole statement, so the notify is valid
    // during the write and freed after it.
    server.writePacket(&stream, std::unique_ptr<TNL::PacketNotify>(server.newPacketNotify()).get());
    TNL::BitStream reading(stream.getBuffer(), stream.getBytePosition());
    EXPECT_FALSE(reading.readFlag()); // relative points
    EXPECT_FALSE(reading.readFlag()); // control state follows
}

TEST_F(MoveLayer, AnUnknownControlGhostIndexEndsTheReadingWithAnError)
{
    TNL::BitStream stream;
    // Built in the order the client reads: the relative-points flag, the control-state flag, then
    // the index of the control ghost. The client has no ghost under this index, so it must stop
    // with an error and not take a control object.
    stream.writeFlag(true);
    stream.writeFlag(true);
    stream.writeInt(12345, ControlObjectConnection::GhostIndexBitCount);
    stream.writeInt(0, EmptyTailBits);
    TNL::BitStream reading(stream.getBuffer(), stream.getBytePosition());
    client.readPacket(&reading);
    EXPECT_STREQ(TNL::NetConnection::getErrorText(), "Invalid packet.");
    EXPECT_EQ(client.getControlObject(), nullptr);
}

TEST_F(MoveLayer, ControlStateWithoutRelativePointsMeansNoControlObject)
{
    TNL::BitStream stream;
    // With the first flag false no ghost index follows, so the empty tail comes straight after the
    // two flags. This is a valid packet and sets no error.
    stream.writeFlag(false);
    stream.writeFlag(true);
    stream.writeInt(0, EmptyTailBits);
    TNL::BitStream reading(stream.getBuffer(), stream.getBytePosition());
    client.readPacket(&reading);
    EXPECT_STREQ(TNL::NetConnection::getErrorText(), "");
    EXPECT_EQ(client.getControlObject(), nullptr);
}

// ---- relative points ----

struct RelativePointCase
{
    const char *name;
    Point offset;
    bool relative;
    Point decoded;
};

class RelativePoint : public testing::TestWithParam<RelativePointCase>
{
};

TEST_P(RelativePoint, TravelsRelativeInsideTheBoxAndRawOutside)
{
    // A reference away from the origin, so that mixing up an offset and an absolute position gives
    // a wrong result.
    const Point reference(1000, -200);
    const Point point = reference + GetParam().offset;
    TNL::BitStream stream;
    ControlObjectConnection::writeRelativePoint(point, reference, &stream);
    // One flag bit comes first. Inside the box each offset takes 11 bits, enough for the 1501
    // whole steps from -750 to 750 and the 1201 from -600 to 600: 23 bits in all. Outside, two
    // 32-bit floats make 65.
    EXPECT_EQ(stream.getBitPosition(), GetParam().relative ? 1u + 11 + 11 : 1u + 64);

    TNL::BitStream reading(stream.getBuffer(), stream.getBytePosition());
    const Point read = ControlObjectConnection::readRelativePoint(reference, &reading);
    EXPECT_EQ(read.x, (reference + GetParam().decoded).x);
    EXPECT_EQ(read.y, (reference + GetParam().decoded).y);
}

// Relative offsets are rounded to whole units, so (10.3, -20.6) arrives as (10, -21), while raw
// points keep their value. The box is tested after rounding: -750.5 becomes -750 and fits, -751
// does not.
INSTANTIATE_TEST_SUITE_P(
    Edges, RelativePoint,
    testing::Values(RelativePointCase{"Centre", Point(0, 0), true, Point(0, 0)},
                    RelativePointCase{"LeftEdge", Point(-750, 0), true, Point(-750, 0)},
                    RelativePointCase{"HalfBeyondRoundsIn", Point(-750.5f, 0), true, Point(-750, 0)},
                    RelativePointCase{"Beyond", Point(-751, 0), false, Point(-751, 0)},
                    RelativePointCase{"BottomEdge", Point(0, 600), true, Point(0, 600)},
                    RelativePointCase{"RightEdge", Point(750, -600), true, Point(750, -600)},
                    RelativePointCase{"Rounded", Point(10.3f, -20.6f), true, Point(10, -21)},
                    RelativePointCase{"FarAway", Point(5000, 5000), false, Point(5000, 5000)}),
    [](const testing::TestParamInfo<RelativePointCase> &info) { return std::string(info.param.name); });

// The returned point is not checked, as the stream held none. What counts is that reading past the
// end returns and leaves the stream marked invalid.
TEST(RelativePointStream, ARelativeFlagPastTheEndFallsBackToRawFloats)
{
    TNL::BitStream empty(nullptr, 0);
    ControlObjectConnection::readRelativePoint(Point(0, 0), &empty);
    EXPECT_FALSE(empty.isValid());
}

// Indices are one byte, so 0 follows 255 and 1 is two steps after it. The other way round is 254
// steps, which counts as behind. An index is not before itself.
TEST(MoveIndex, ComparisonsWrapAroundTheByte)
{
    EXPECT_TRUE(ControlObjectConnection::isMoveIndexBefore(255, 1));
    EXPECT_FALSE(ControlObjectConnection::isMoveIndexBefore(1, 255));
    EXPECT_TRUE(ControlObjectConnection::isMoveIndexBefore(10, 11));
    EXPECT_FALSE(ControlObjectConnection::isMoveIndexBefore(11, 11));
}

} // namespace
