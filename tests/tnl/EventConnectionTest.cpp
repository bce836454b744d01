// The event section between two event connections whose packet hooks are
// driven by hand: wire form, resending and ordering under loss, delivery
// notes, large events in parts, the class-count agreement, and what the
// reader does with malformed and random input.
#include "EventTestConnection.h"
#include "LogCapture.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <set>

using namespace TNL;
using namespace EventTest;

namespace
{

constexpr U32 WordBits = 32;
constexpr U32 GameGroupCheckValue = 0xFFFFFFFF;

// Class ids are counted separately in each group, and these tests speak for the game group only.
U32 eventClassId(NetClassRep &rep)
{
    return U32(rep.getClassId(NetClassGroupGame));
}

U32 ownEventClassCount()
{
    return NetClassRep::getNetClassCount(NetClassGroupGame, NetClassTypeEvent);
}

// A packet written bit by bit, independently of the writer under test.
Packet craft(const std::function<void(BitStream &)> &write)
{
    BitStream stream;
    write(stream);
    Packet packet;
    // The exact bit count travels beside the bytes, because the byte length is rounded up and
    // would hide where the content ends.
    packet.bits = stream.getBitPosition();
    packet.bytes.assign(stream.getBuffer(), stream.getBuffer() + stream.getBytePosition());
    return packet;
}

// Each test starts with a fresh pair of connections that have completed their handshake. Tests
// that need another agreement, or an untouched receiver, build their own pairs.
class EventConnectionTest : public testing::Test
{
  protected:
    // Class ids and counts are read throughout the tests, so the class tables must be set up
    // before the first of them runs.
    static void SetUpTestSuite() { NetClassRep::initialize(); }
    void SetUp() override
    {
        // The error text is shared by all connections, so text left by an earlier test would
        // otherwise be taken for an error of this one.
        NetConnection::clearErrorText();
        ASSERT_TRUE(handshake(client, server));
    }

    // One packet from one end to the other, settled at once.
    static std::string transfer(EventTestConnection &from, EventTestConnection &to, bool delivered,
                                U32 packetBytes = FastestPacketBytes)
    {
        // This settles the packet just written only if no older one is open, so tests with several
        // packets in flight write and settle by hand.
        Packet packet = from.writeDataPacket(packetBytes);
        // For a lost packet the reader is never called and the empty string is returned, the same
        // as for a packet read without error.
        std::string error = delivered ? to.readDataPacket(packet) : "";
        from.settle(delivered);
        return error;
    }

    EventTestConnection client;
    EventTestConnection server;
};

// ---- wire form -----------------------------------------------------------------

TEST_F(EventConnectionTest, TheFirstThreeOrderedEventsShareOnePacketWithOneBitSequences)
{
    EXPECT_EQ(client.getEventClassCount(), ownEventClassCount());
    EXPECT_EQ(client.getEventClassBitSize(), ceilLog2(ownEventClassCount()));
    for (U32 id = 10; id < 13; id++)
        ASSERT_TRUE(client.postEvent(tracked<OrderedNote>(id)));

    Packet packet = client.writeDataPacket();
    BitStream in(packet.bytes.data(), U32(packet.bytes.size()));
    // Unordered events come first, each behind a true flag. A false flag ends that part, so an
    // empty part costs one bit.
    EXPECT_FALSE(in.readFlag()) << "no unordered events";
    for (U32 id = 10; id < 13; id++)
    {
        EXPECT_TRUE(in.readFlag());
        if (id == 10)
        {
            // A false flag means that a full sequence number follows. A true one stands for the
            // previous sequence plus one, so events 11 and 12 spend one bit each where event 10
            // spends the flag and the number.
            EXPECT_FALSE(in.readFlag());
            EXPECT_EQ(in.readInt(EventConnection::SequenceBitCount), 0u);
        }
        else
            EXPECT_TRUE(in.readFlag()) << "follows the previous sequence";
        EXPECT_EQ(in.readInt(client.getEventClassBitSize()), eventClassId(OrderedNote::sNetClassRep));
        EXPECT_EQ(in.readInt(WordBits), id);
        EXPECT_EQ(in.readInt(WordBits), 0u); // padding size
    }
    EXPECT_FALSE(in.readFlag());
    // The end flag of the ordered part must be the last bit written, so any extra field in the
    // section would be noticed.
    EXPECT_EQ(in.getBitPosition(), packet.bits);

    EXPECT_EQ(server.readDataPacket(packet), "");
    EXPECT_EQ(server.ordered, (std::vector<U32>{10, 11, 12}));
}

TEST_F(EventConnectionTest, SizeDebuggingMarksThePacketAndEveryEvent)
{
    // Both ends need the same setting, since the reader has to expect the extra fields that the
    // writer adds.
    client.getConnectionParameters().debugObjectSizes = true;
    server.getConnectionParameters().debugObjectSizes = true;
    client.postEvent(tracked<UnorderedNote>(1));
    client.postEvent(tracked<OrderedNote>(2));
    Packet packet = client.writeDataPacket();
    BitStream in(packet.bytes.data(), U32(packet.bytes.size()));
    EXPECT_EQ(in.readInt(WordBits), 0xF00DBAADu);
    EXPECT_TRUE(in.readFlag());
    // The marker and the first event flag take 33 bits, so the size field of the first event
    // starts at bit 33.
    U32 eventStart = in.getBitPosition();
    // The 16-bit field holds the position in the packet at which the event ends, not its length.
    // Here that is 33 + 16 + the class id bits + 64 for the note's two words.
    U32 end = in.readInt(16);
    EXPECT_EQ(end, eventStart + 16 + client.getEventClassBitSize() + 2 * WordBits);

    EXPECT_EQ(server.readDataPacket(packet), "");
    EXPECT_EQ(server.unordered, std::vector<U32>{1});
    EXPECT_EQ(server.ordered, std::vector<U32>{2});
}

// ---- loss, resending and order -------------------------------------------------

TEST_F(EventConnectionTest, OrderedEventsOfALostPacketArriveAndAreNotedInOrder)
{
    for (U32 id = 0; id < 5; id++)
        client.postEvent(tracked<OrderedNote>(id));
    EXPECT_EQ(transfer(client, server, true), "");

    client.postEvent(tracked<OrderedNote>(5));
    client.postEvent(tracked<OrderedNote>(6));
    // The packet is thrown away, but its record stays with the sender until the first settle call
    // below.
    client.writeDataPacket(); // lost on the way
    client.postEvent(tracked<OrderedNote>(7));
    // Event 7 goes out with a later sequence than 5 and 6, so the receiver can see the gap and
    // must hold it back.
    Packet arrives = client.writeDataPacket();
    EXPECT_EQ(server.readDataPacket(arrives), "");
    EXPECT_EQ(server.ordered, (std::vector<U32>{0, 1, 2, 3, 4})) << "7 waits for 5 and 6";

    client.settle(false); // 5 and 6 go back into the queue
    client.settle(true);  // 7 is delivered, but its note waits for 5 and 6
    std::vector<EventTestConnection::Delivery> firstFive;
    for (U32 id = 0; id < 5; id++)
        firstFive.push_back({id, true});
    EXPECT_EQ(client.deliveries, firstFive);
    // Only 5 and 6 wait to be sent again. Event 7 has arrived and must not be queued a second
    // time.
    EXPECT_EQ(client.queuedOrderedCount(), 2u);

    // Filling the gap releases all three at the receiver, and settling this packet releases the
    // delivery notes of 5, 6 and 7 at the sender.
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(server.ordered, (std::vector<U32>{0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(client.deliveries.size(), 8u);
    for (U32 id = 5; id < 8; id++)
        EXPECT_EQ(client.deliveries[id], (EventTestConnection::Delivery{id, true}));
}

TEST_F(EventConnectionTest, ALostGuaranteedUnorderedEventIsWrittenBeforeEveryWaitingOne)
{
    client.postEvent(tracked<UnorderedNote>(1));
    client.postEvent(tracked<UnorderedNote>(2));
    // The loss puts 1 and 2 back at the head of the queue in their old order, so they go out ahead
    // of 3, which is posted later.
    EXPECT_EQ(transfer(client, server, false), "");
    client.postEvent(tracked<UnorderedNote>(3));
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(server.unordered, (std::vector<U32>{1, 2, 3}));
}

TEST_F(EventConnectionTest, UnguaranteedEventsAreSentOnceAndToldTheirOutcome)
{
    client.postEvent(tracked<UnguaranteedNote>(1));
    EXPECT_EQ(transfer(client, server, false), "");
    client.postEvent(tracked<UnguaranteedNote>(2));
    EXPECT_EQ(transfer(client, server, true), "");
    // The lost event 1 must not have gone back into the queue, or there would still be something
    // to send.
    EXPECT_FALSE(client.hasDataToSend());
    EXPECT_EQ(server.unguaranteed, std::vector<U32>{2});
    EXPECT_EQ(client.deliveries, (std::vector<EventTestConnection::Delivery>{{1, false}, {2, true}}));
}

TEST_F(EventConnectionTest, NoMoreThanTheWindowOfOrderedEventsIsInFlight)
{
    // Posting 20 more than the window allows leaves exactly those 20 in the queue once the window
    // is full.
    const U32 posted = EventConnection::OrderedWindowSize + 20;
    for (U32 id = 0; id < posted; id++)
        client.postEvent(tracked<OrderedNote>(id));
    U32 written = 0;
    for (U32 packet = 0; packet < 100; packet++)
    {
        // No packet is settled, so the window can never move on and further packets carry no new
        // ordered events.
        client.writeDataPacket();
        written = posted - client.queuedOrderedCount();
    }
    EXPECT_EQ(written, U32(EventConnection::OrderedWindowSize));
}

// Both ends send through a channel that loses packets at random and settles
// each packet several packets after it was written, as acknowledgements lag.
TEST_F(EventConnectionTest, UnderLossEveryGuaranteedEventArrivesOnceAndOrderedOnesInOrder)
{
    constexpr U32 OrderedCount = 2000;
    constexpr U32 UnorderedCount = 300;
    constexpr U32 UnguaranteedCount = 300;
    // Ids of each kind in their own range, so their outcomes tell apart.
    constexpr U32 UnorderedIds = 100000;
    constexpr U32 UnguaranteedIds = 200000;
    constexpr U32 BlobBytes = 64 * 1024;
    constexpr U32 SettleLagPackets = 6;
    constexpr U32 MaxSteps = 200000;
    constexpr F64 LossRate = 0.3;

    std::mt19937 rng(1234);
    std::bernoulli_distribution lost(LossRate);
    std::vector<U8> blob = patternBytes(BlobBytes);
    // The blob is posted before everything else, so its many parts hold the first sequences and
    // the ordered notes have to wait behind them.
    RefPtr<BlobEvent> large = new BlobEvent;
    large->bytes = blob;
    ASSERT_TRUE(client.postEvent(large));

    std::deque<bool> inFlight[2]; // outcomes of the packets each side wrote
    EventTestConnection *ends[2] = {&client, &server};
    // Counts of ordered, unordered and unguaranteed events posted so far, in that order.
    U32 posted[3] = {};
    // The step limit only stops a run that makes no progress. The normal way out is the break at
    // the end of the loop.
    for (U32 step = 0; step < MaxSteps; step++)
    {
        // One ordered note per step keeps the queue filled while packets are being lost and sent
        // again.
        if (posted[0] < OrderedCount) client.postEvent(tracked<OrderedNote>(posted[0]++));
        if (step % 5 == 0 && posted[1] < UnorderedCount)
            client.postEvent(tracked<UnorderedNote>(UnorderedIds + posted[1]++));
        if (step % 5 == 1 && posted[2] < UnguaranteedCount)
            client.postEvent(tracked<UnguaranteedNote>(UnguaranteedIds + posted[2]++));
        for (U32 side = 0; side < 2; side++)
        {
            EventTestConnection &from = *ends[side];
            bool wrote = from.hasDataToSend();
            if (wrote)
            {
                Packet packet = from.writeDataPacket();
                bool delivered = !lost(rng);
                if (delivered)
                {
                    // Delivered packets are read at once and in order. Only the news of their
                    // outcome is delayed.
                    ASSERT_EQ(ends[1 - side]->readDataPacket(packet), "");
                }
                inFlight[side].push_back(delivered);
            }
            // A packet is settled once more than 6 are open, or when this end has nothing to
            // write. Without the second condition the last few packets would stay open for good.
            if (!inFlight[side].empty() && (inFlight[side].size() > SettleLagPackets || !wrote))
            {
                from.settle(inFlight[side].front());
                inFlight[side].pop_front();
            }
        }
        // Checking the ordered count is enough: the last unordered note is posted at step 1495 and
        // the last unguaranteed one at step 1496, both before the last ordered one at step 1999.
        if (posted[0] == OrderedCount && !client.hasDataToSend() && inFlight[0].empty()) break;
    }

    ASSERT_EQ(server.ordered.size(), OrderedCount);
    for (U32 id = 0; id < OrderedCount; id++)
        ASSERT_EQ(server.ordered[id], id);
    // The set drops duplicates, so an equal size of set and list means that no event ran twice.
    std::set<U32> unordered(server.unordered.begin(), server.unordered.end());
    EXPECT_EQ(unordered.size(), UnorderedCount);
    EXPECT_EQ(server.unordered.size(), UnorderedCount) << "each exactly once";
    std::set<U32> unguaranteed(server.unguaranteed.begin(), server.unguaranteed.end());
    EXPECT_EQ(unguaranteed.size(), server.unguaranteed.size()) << "at most once";
    // With 300 events and a loss rate of 0.3, a run in which all arrive would mean that the
    // channel lost nothing.
    EXPECT_LT(server.unguaranteed.size(), UnguaranteedCount) << "some were lost";
    ASSERT_EQ(server.blobs.size(), 1u);
    EXPECT_TRUE(server.blobs[0] == blob);

    // Every ordered event is told of its delivery, in posting order; an
    // unguaranteed one is told false exactly when it did not arrive.
    std::vector<U32> orderedDelivered;
    U32 unguaranteedLost = 0;
    for (const EventTestConnection::Delivery &delivery : client.deliveries)
    {
        if (delivery.id < UnorderedIds) orderedDelivered.push_back(delivery.id);
        // Ids below this bound belong to guaranteed events, for which a loss must lead to another
        // sending and never to a false outcome.
        if (delivery.id < UnguaranteedIds)
        {
            EXPECT_TRUE(delivery.delivered) << delivery.id;
        }
        if (delivery.id >= UnguaranteedIds && !delivery.delivered) unguaranteedLost++;
    }
    ASSERT_EQ(orderedDelivered.size(), OrderedCount);
    for (U32 id = 0; id < OrderedCount; id++)
        ASSERT_EQ(orderedDelivered[id], id);
    // Losses reported to the sender and arrivals at the receiver must add up to the 300 events
    // posted.
    EXPECT_EQ(unguaranteedLost, UnguaranteedCount - server.unguaranteed.size());
}

// ---- large events ----------------------------------------------------------------

TEST_F(EventConnectionTest, ALargeEventTravelsInPartsAndRunsOnceAfterTheLast)
{
    // Class id, 32-bit length and 1195 bytes fill exactly 1200 bytes.
    RefPtr<BlobEvent> large = new BlobEvent;
    large->bytes = patternBytes(1195);
    ASSERT_TRUE(client.postEvent(large));
    // The event is packed and split while it is being posted, so the part sizes are known before
    // any packet is written: 512 + 512 + 176 = 1200.
    EXPECT_EQ(client.partSizes, (std::vector<U32>{512, 512, 176}));
    EXPECT_EQ(client.queuedOrderedCount(), 3u);

    // Two parts of 512 bytes do not fit one packet, so the three parts need three transfers.
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_TRUE(server.blobs.empty());
    // The receiver keeps the first two parts joined and does not build the event until the last
    // one is in.
    EXPECT_EQ(server.waitingPartsBytes(), 1024u);
    EXPECT_EQ(transfer(client, server, true), "");
    ASSERT_EQ(server.blobs.size(), 1u);
    EXPECT_TRUE(server.blobs[0] == large->bytes);
    EXPECT_EQ(server.waitingPartsBytes(), 0u);
    EXPECT_FALSE(client.hasDataToSend());
}

TEST_F(EventConnectionTest, PartsBeyondTheLimitOrOfAnUnknownKindAreDiscarded)
{
    RefPtr<ByteBuffer> part = new ByteBuffer(EventConnection::PartBytes);
    std::memset(part->getBuffer(), 0, part->getBufferSize());
    U32 partCount = EventConnection::MaxPartsBufferBytes / EventConnection::PartBytes;
    // The handler is called directly, without packets, to send 10 parts more than the buffer may
    // hold.
    for (U32 i = 0; i < partCount + 10; i++)
        server.s2rTNLSendDataParts_handler(EventConnection::MorePartsFollow, part);
    EXPECT_EQ(server.waitingPartsBytes(), EventConnection::MaxPartsBufferBytes) << "stops growing";
    // The last part ends a collection that went over the limit. The bytes are dropped without
    // building an event and without reporting an error.
    server.s2rTNLSendDataParts_handler(EventConnection::LastPart, part);
    EXPECT_EQ(server.waitingPartsBytes(), 0u);
    EXPECT_STREQ(NetConnection::getErrorText(), "");

    server.s2rTNLSendDataParts_handler(EventConnection::MorePartsFollow, part);
    // The value 7 is neither of the two kinds, and it also discards the part that was already
    // waiting.
    server.s2rTNLSendDataParts_handler(7, part);
    EXPECT_EQ(server.waitingPartsBytes(), 0u);
    EXPECT_TRUE(server.ordered.empty());
}

TEST_F(EventConnectionTest, TheLibraryCallForPartsIsRegisteredInEveryGroup)
{
    // The object is created by its registered name, as no type for it is visible here, and the
    // reference takes charge of it.
    RefPtr<NetEvent> event =
        dynamic_cast<NetEvent *>(NetClassRep::createByName("RPC_EventConnection_s2rTNLSendDataParts"));
    ASSERT_FALSE(event.isNull());
    NetClassRep *rep = event->getNetClassRep();
    EXPECT_EQ(rep->getClassGroupMask(), U32(NetClassGroupAllMask));
    EXPECT_EQ(rep->getClassVersion(), 0);
    EXPECT_EQ(event->getGuaranteeType(), NetEvent::OrderedGuaranteed);
    EXPECT_EQ(event->getEventDirection(), NetEvent::DirAny);
    // An id below the event class count in each group means that connections of any group can send
    // large events.
    for (U32 group = 0; group < NetClassGroupCount; group++)
        EXPECT_LT(U32(rep->getClassId(group)), NetClassRep::getNetClassCount(group, NetClassTypeEvent));
    EXPECT_EQ(rep->getClassId(NetClassGroupMaster), 0);
}

// ---- the class count -----------------------------------------------------------------

// A connect request of the game group announcing count event classes.
Packet connectRequestFor(U32 count)
{
    return craft(
        [count](BitStream &out)
        {
            // The accepting end reads these fields in the same order, with the class count last.
            out.writeInt(NetClassGroupGame, WordBits);
            out.writeInt(GameGroupCheckValue, WordBits);
            out.writeInt(count, WordBits);
        });
}

Packet connectAcceptFor(U32 count)
{
    return craft([count](BitStream &out) { out.writeInt(count, WordBits); });
}

TEST_F(EventConnectionTest, AnOlderPeersCountIsTakenOnlyAtAChangeOfVersion)
{
    U32 own = ownEventClassCount();
    U32 firstVersionOne = eventClassId(VersionOneA::sNetClassRep);
    U32 insideVersionOne = eventClassId(VersionOneB::sNetClassRep);
    // A count of n means that the peer knows ids 0 to n - 1. Two neighbouring classes of the same
    // version therefore give a count that cuts that version in half: the peer would know the first
    // but not the second.
    ASSERT_EQ(insideVersionOne, firstVersionOne + 1);
    U32 firstVersionThree = eventClassId(VersionThreeNote::sNetClassRep);
    struct Case
    {
        U32 peerCount;
        bool accepted;
        U32 agreedCount;
    };
    // A smaller count is taken as it is if it falls between two versions. A larger one, such as
    // own + 50, is lowered to the own count, and zero is refused.
    const Case cases[] = {
        {firstVersionThree, true, firstVersionThree},
        {insideVersionOne, false, 0},
        {0, false, 0},
        {own, true, own},
        {own + 50, true, own},
    };
    for (const Case &c : cases)
    {
        EventTestConnection accepting;
        Packet request = connectRequestFor(c.peerCount);
        BitStream in(request.bytes.data(), U32(request.bytes.size()));
        // The reason starts out as another code, so the check below proves that the refusal has
        // set it.
        NetConnection::ReasonCode reason = NetConnection::CodeError;
        EXPECT_EQ(accepting.readConnectRequest(&in, reason), c.accepted) << c.peerCount;
        if (!c.accepted)
        {
            EXPECT_EQ(reason, NetConnection::CodeWrongClassCount);
            continue;
        }
        EXPECT_EQ(accepting.getEventClassCount(), c.agreedCount);
        // Both ends must write class ids with the same number of bits, so the width has to follow
        // the agreed count and not the own one.
        EXPECT_EQ(accepting.getEventClassBitSize(), ceilLog2(c.agreedCount));
    }
}

TEST_F(EventConnectionTest, TheInitiatorRefusesACountItCannotShare)
{
    U32 own = ownEventClassCount();
    struct Case
    {
        U32 count;
        const char *logLine; // null when accepted
    };
    // The initiator does not lower a count that is above its own, as the accepting end does, but
    // refuses it. A smaller count must again fall between two versions.
    const Case cases[] = {
        {own + 1, "Connection to master failed due to a disagreement on the number of RPCs supported."},
        {eventClassId(VersionOneB::sNetClassRep),
         "Connection to master failed due to incompatible versions."},
        {eventClassId(VersionThreeNote::sNetClassRep), nullptr},
    };
    for (const Case &c : cases)
    {
        // The capture has to be in place before the call, since the refusal is logged while the
        // answer is being read.
        LogCapture log(LogConnection);
        EventTestConnection initiating;
        Packet accept = connectAcceptFor(c.count);
        BitStream in(accept.bytes.data(), U32(accept.bytes.size()));
        NetConnection::ReasonCode reason = NetConnection::CodeError;
        EXPECT_EQ(initiating.readConnectAccept(&in, reason), c.logLine == nullptr) << c.count;
        if (c.logLine)
            EXPECT_TRUE(log.contains(c.logLine)) << c.count;
        else
            EXPECT_EQ(initiating.getEventClassCount(), c.count);
    }
}

TEST_F(EventConnectionTest, AClassThePeerDoesNotKnowIsNeverPostedNorWritten)
{
    // With this id as the count, the class itself and all those after it are unknown to the peer.
    U32 shared = eventClassId(VersionThreeNote::sNetClassRep);
    EventTestConnection newer;
    EventTestConnection older;
    // Posted before the handshake, when nothing is known yet.
    EXPECT_TRUE(newer.postEvent(tracked<VersionThreeUnordered>(1)));
    EXPECT_TRUE(newer.postEvent(tracked<VersionThreeNote>(2)));
    EXPECT_TRUE(newer.postEvent(tracked<OrderedNote>(3)));
    EXPECT_TRUE(newer.postEvent(tracked<UnorderedNote>(4)));
    RefPtr<BlobEvent> large = new BlobEvent;
    EXPECT_FALSE(newer.postEvent(large)) << "a large event is packed at once";

    ASSERT_TRUE(handshake(newer, older));
    // Both ends get the same count, otherwise they would disagree on the width of the class ids.
    newer.agreeOnEventClasses(shared);
    older.agreeOnEventClasses(shared);
    RefPtr<VersionThreeNote> late = tracked<VersionThreeNote>(5);
    EXPECT_FALSE(newer.postEvent(late));
    // A count of 1 means that the refused event is held by this test alone and that the connection
    // kept no reference.
    EXPECT_EQ(late->getRefCount(), 1) << "left to the caller";

    EXPECT_EQ(transfer(newer, older, true), "");
    EXPECT_EQ(older.ordered, std::vector<U32>{3}) << "its sequence moved up";
    EXPECT_EQ(older.unordered, std::vector<U32>{4});
    // Event 2 was dropped before it took a sequence, so event 3 went out as sequence 0 and the
    // next one is 1. A gap here would make the receiver wait for ever.
    EXPECT_EQ(newer.nextSendSequence(), 1);
    // The two dropped events are told of their failure while the packet is written. The other two
    // hear of success when it is settled, the unordered one first.
    EXPECT_EQ(newer.deliveries,
              (std::vector<EventTestConnection::Delivery>{{1, false}, {2, false}, {4, true}, {3, true}}));
}

// ---- events that do not fit ---------------------------------------------------------

TEST_F(EventConnectionTest, AnEventThatFitsNoPacketIsDroppedAndLeavesTheSequence)
{
    constexpr U32 TooManyBytes = 600; // past the 560 bytes a packet holds
    client.postEvent(tracked<OrderedNote>(1, TooManyBytes));
    client.postEvent(tracked<OrderedNote>(2));
    client.postEvent(tracked<UnorderedNote>(3, TooManyBytes));
    client.postEvent(tracked<UnorderedNote>(4));
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(server.ordered, std::vector<U32>{2});
    EXPECT_EQ(server.unordered, std::vector<U32>{4});
    // Only event 2 has used a sequence. If the dropped event had kept one, the receiver would hold
    // event 2 back.
    EXPECT_EQ(client.nextSendSequence(), 1);
    EXPECT_FALSE(client.hasDataToSend());
}

TEST_F(EventConnectionTest, AnEventThatOverflowsAPacketWithContentWaitsForTheNext)
{
    // The reader must skip as many bits as the writer puts in front, so both ends get the same
    // value.
    client.prefixBits = 128;
    server.prefixBits = 128;
    // The second fits a packet holding only the prefix, not one after the first.
    client.postEvent(tracked<OrderedNote>(1));
    // The prefix takes 16 bytes and this event at least 538, which makes 554 of the 560 available.
    // The first event adds 8 bytes or more, so the two cannot share a packet.
    client.postEvent(tracked<OrderedNote>(2, 530));
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(server.ordered, std::vector<U32>{1});
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_EQ(server.ordered, (std::vector<U32>{1, 2}));
}

// ---- malformed input -----------------------------------------------------------------

TEST_F(EventConnectionTest, MalformedEventSectionsEndTheConnectionWithTheirText)
{
    U8 idBits = server.getEventClassBitSize();
    U32 noteId = eventClassId(OrderedNote::sNetClassRep);
    // An ordered note with its 7-bit sequence, after an empty unordered part.
    auto orderedWithSequence = [=](U32 sequence, U32 copies)
    {
        return [=](BitStream &out)
        {
            out.writeFlag(false);
            for (U32 i = 0; i < copies; i++)
            {
                // The first flag announces an event and the second says that its sequence is
                // written in full, so any value can be placed here.
                out.writeFlag(true);
                out.writeFlag(false);
                out.writeInt(sequence, EventConnection::SequenceBitCount);
                out.writeInt(noteId, idBits);
                // The copy's index serves as the note's id, and the zero after it is the padding
                // size.
                out.writeInt(i, WordBits);
                out.writeInt(0, WordBits);
            }
            out.writeFlag(false);
        };
    };
    struct Case
    {
        const char *what;
        U32 agreedCount;
        std::function<void(BitStream &)> write;
        const char *error;
    };
    // A new receiver expects sequence 0 and takes 0 to 125. Sequences have 7 bits and wrap at 128,
    // so 127 counts as one behind 0 and is refused, like 126. An empty error text marks the case
    // that must be accepted.
    const Case cases[] = {
        {"class id beyond the agreed count", 5, // 3-bit ids: 5 to 7 are unknown
         [](BitStream &out)
         {
             // The flag announces an unordered event, so the reader goes straight on to the class
             // id.
             out.writeFlag(true);
             out.writeInt(6, 3);
         },
         "Invalid packet -- classId too high."},
        {"no end flags", ownEventClassCount(), [](BitStream &out) { out.writeFlag(false); },
         "Invalid Packet -- broken bstream"},
        {"sequence at the window's end", ownEventClassCount(), orderedWithSequence(126, 1),
         "Invalid packet -- ordered event outside the window."},
        {"sequence just behind the next", ownEventClassCount(), orderedWithSequence(127, 1),
         "Invalid packet -- ordered event outside the window."},
        {"a sequence twice", ownEventClassCount(), orderedWithSequence(3, 2),
         "Invalid packet -- ordered event received twice."},
        {"the last sequence of the window", ownEventClassCount(), orderedWithSequence(125, 1), ""},
    };
    for (const Case &c : cases)
    {
        EventTestConnection client2, receiver;
        ASSERT_TRUE(handshake(client2, receiver));
        // The agreed count is set after the handshake, so it replaces the one agreed there.
        receiver.agreeOnEventClasses(c.agreedCount);
        EXPECT_EQ(receiver.readDataPacket(craft(c.write)), c.error) << c.what;
        // This holds for the accepted case too: sequence 125 is kept but cannot run before 0 to
        // 124 have arrived.
        EXPECT_TRUE(receiver.ordered.empty()) << c.what;
    }
}

TEST_F(EventConnectionTest, AnEventInTheWrongDirectionIsRefused)
{
    client.postEvent(tracked<ToClientNote>(1));
    // The error names the class, so the log shows which event was sent the wrong way.
    EXPECT_EQ(transfer(client, server, true), "Invalid Packet -- event direction wrong. ToClientNote");
    server.postEvent(tracked<ToClientNote>(2));
    EXPECT_EQ(transfer(server, client, true), "");
    EXPECT_EQ(client.ordered, std::vector<U32>{2});
}

TEST_F(EventConnectionTest, AnEventCutShortIsNeverActedOn)
{
    for (bool orderedEvent : {false, true})
    {
        EventTestConnection sender, first;
        ASSERT_TRUE(handshake(sender, first));
        if (orderedEvent)
            sender.postEvent(tracked<OrderedNote>(1, 8));
        else
            sender.postEvent(tracked<UnorderedNote>(1, 8));
        Packet packet = sender.writeDataPacket();
        // The event ends before the end flags: one for ordered events, two
        // for unordered ones.
        U32 eventEnd = packet.bits - (orderedEvent ? 1 : 2);
        // Cutting at every bit up to the last one of the event covers the flags, the sequence, the
        // class id and the event's own data.
        for (U32 cut = 1; cut < eventEnd; cut++)
        {
            // Each cut gets a new pair, because a receiver that has failed once could carry state
            // over into the next cut.
            EventTestConnection peer, receiver;
            ASSERT_TRUE(handshake(peer, receiver));
            Packet shorter = packet;
            shorter.bits = cut;
            EXPECT_EQ(receiver.readDataPacket(shorter), "Invalid Packet -- broken bstream") << cut;
            EXPECT_TRUE(receiver.ordered.empty()) << cut;
            EXPECT_TRUE(receiver.unordered.empty()) << cut;
        }
        // The uncut packet must still be read without error, or the failures above could have a
        // cause other than the cut.
        EXPECT_EQ(first.readDataPacket(packet), "") << "the whole packet is good";
        EXPECT_EQ(first.ordered.size() + first.unordered.size(), 1u);
    }
}

TEST_F(EventConnectionTest, EventsArriveButDoNotRunBeforeTheConnectionIsUp)
{
    client.postEvent(tracked<UnorderedNote>(1));
    client.postEvent(tracked<OrderedNote>(2));
    // The state is set back after the handshake, so the packet can be read while the connection
    // counts as not yet up.
    server.setConnectionState(NetConnection::SentConnectRequest);
    // Reading reports no error: the events are parsed to the end but neither of them is run.
    EXPECT_EQ(transfer(client, server, true), "");
    EXPECT_TRUE(server.unordered.empty());
    EXPECT_TRUE(server.ordered.empty());
}

TEST_F(EventConnectionTest, RandomBytesFedToTheReaderRunClean)
{
    constexpr U32 SeedCount = 3000;
    constexpr U32 MaxBytes = 600;
    for (bool debugSizes : {false, true})
    {
        // One receiver takes the input of all 3000 seeds, so whatever an earlier packet left
        // waiting is still there when the next one is read.
        EventTestConnection sender, receiver;
        ASSERT_TRUE(handshake(sender, receiver));
        receiver.getConnectionParameters().debugObjectSizes = debugSizes;
        // With translation on, strings in the random input also pass through the string table.
        receiver.setTranslatesStrings();
        for (U32 seed = 1; seed <= SeedCount; seed++)
        {
            std::mt19937 rng(seed);
            Packet packet;
            packet.bytes.resize(1 + rng() % MaxBytes);
            for (U8 &b : packet.bytes)
                b = U8(rng());
            packet.bits = U32(packet.bytes.size()) * 8;
            // The returned text is ignored, as random input may or may not be refused. The test
            // only requires that reading it comes to an end without a crash.
            receiver.readDataPacket(packet);
        }
    }
}

} // namespace
