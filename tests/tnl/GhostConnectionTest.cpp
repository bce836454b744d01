// Ghosting: scoping, the ghost records' bookkeeping, the ghost section on the
// wire and its settling, driven through two connections' packet hooks with
// seeded loss; malformed ghost sections; and ghosting over loopback.
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlNetObject.h"

#include "GhostTestWorld.h"
#include "LogCapture.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace GhostTest;

namespace
{

constexpr U32 AllBits = GhostConnection::AllUpdateBits;

// Ghosting is already running when a test body starts, and the scope object is attached last, so
// SetUp's own packets carry no objects. A failed ASSERT in SetUp keeps the test body from running.
class GhostConnectionTest : public testing::Test
{
  protected:
    static void SetUpTestSuite() { NetClassRep::initialize(); }
    void SetUp() override
    {
        // The error text is static, shared by all connections, so what an earlier test left must
        // go first.
        NetConnection::clearErrorText();
        ASSERT_TRUE(pair.startGhosting());
        ASSERT_TRUE(pair.flush());
        pair.server.setScopeObject(&scope);
    }

    // The values are set directly, not through moveTo or setState, because the first update of a
    // new object carries its full state anyway. The pointer is good until the object's place in
    // scope.world is given to another.
    GhostTestObject *addObject(S32 x = 0, U32 state = 0)
    {
        GhostTestObject *object = new GhostTestObject;
        object->x = x;
        object->state = state;
        scope.world.push_back(object);
        return object;
    }

    // The server's record index is the slot number on the client, which is what ties the two ends
    // together. Null means either that the server has no record of the object or that the client's
    // slot is empty. The cast holds because these tests ghost one class.
    GhostTestObject *ghostOf(GhostTestObject *object)
    {
        GhostRecord *record = pair.server.recordOf(object);
        if (!record) return nullptr;
        return static_cast<GhostTestObject *>(pair.client.ghostAt(S32(record->index)));
    }

    // The range comes from the server's record table, so the count is 0 once resetGhosting has
    // emptied that table, whatever the client still holds. Use GhostTestObject::sAddedGhosts to
    // follow ghosts across a reset.
    S32 ghostCount()
    {
        S32 count = 0;
        for (S32 i = 0; i < pair.server.recordCount(); i++)
            count += pair.client.ghostAt(i) != nullptr;
        return count;
    }

    std::string mismatch() { return mirrorMismatch(pair.server, pair.client, scope); }

    // Declared before pair and so destroyed after it: the server holds a plain pointer to this
    // object.
    GhostTestScope scope;
    DrivenPair pair;
};

// ---- the whole loop ------------------------------------------------------------------

TEST_F(GhostConnectionTest, AThousandChangingObjectsConvergeUnderLossAndScopeChanges)
{
    constexpr U32 ObjectCount = 1000;
    constexpr U32 Ticks = 300;
    constexpr U32 MovesPerTick = 25;
    constexpr U32 StateChangesPerTick = 10;
    constexpr U32 DeletionsPerTick = 3;
    constexpr U32 ScopeTogglesPerTick = 20;
    // The fixed seed draws the same sequence of changes on every run, so a failure can be
    // repeated.
    std::mt19937 random(77);
    auto anyIndex = [&] { return size_t(random() % scope.world.size()); };

    // Two thirds of the objects, 666 of 1000, start in scope. The state wraps at 256 because it
    // travels in 8 bits.
    for (U32 i = 0; i < ObjectCount; i++)
        addObject(S32(i), i % 256)->inScope = i % 3 != 0;
    pair.loss = 0.2;
    pair.down.latencyPackets = 3;
    pair.up.latencyPackets = 3;

    for (U32 tick = 0; tick < Ticks; tick++)
    {
        // One object may be picked more than once in a tick. Coordinates stay below 100000 in
        // size, well inside the signed 20-bit field, and the cast comes before the minus so that
        // the negation is signed.
        for (U32 i = 0; i < MovesPerTick; i++)
            scope.world[anyIndex()]->moveTo(S32(random() % 100000), -S32(random() % 100000));
        for (U32 i = 0; i < StateChangesPerTick; i++)
            scope.world[anyIndex()]->setState(random() % 256);
        // Replacing in place keeps the world at 1000 objects, so anyIndex never divides by zero.
        // The new object starts in scope, whatever the old one's flag was.
        for (U32 i = 0; i < DeletionsPerTick; i++)
            scope.world[anyIndex()] = new GhostTestObject; // the old one is deleted
        for (U32 i = 0; i < ScopeTogglesPerTick; i++)
        {
            GhostTestObject *object = scope.world[anyIndex()];
            object->inScope = !object->inScope;
        }
        pair.tick();
    }
    // Idle records are judged once their object changes again.
    for (GhostTestObject *object : scope.world)
        object->moveTo(object->x + 1, object->y);
    // Changes that were still in flight or lost when the ticks ended get through here, so the
    // comparison below sees a settled state.
    ASSERT_TRUE(pair.flush());

    EXPECT_EQ(pair.down.failures + pair.up.failures, 0u);
    EXPECT_EQ(mismatch(), "");
    // Without this the comparison could pass with next to nothing ghosted. The bound is 1000 / 3 =
    // 333 ghosts.
    EXPECT_GT(ghostCount(), S32(ObjectCount / 3));
}

// ---- settling ------------------------------------------------------------------------

TEST_F(GhostConnectionTest, ALostUpdateResendsOnlyTheBitsNoLaterPacketCarries)
{
    GhostTestObject *object = addObject();
    ASSERT_TRUE(pair.flush());
    GhostRecord *record = pair.server.recordOf(object);
    ASSERT_EQ(record->updateMask, 0u);

    // High enough that the two packets below stay unsettled until settleOldest is called, which
    // lets the test choose the moment each outcome is told.
    pair.down.latencyPackets = 10;
    object->moveTo(5, 6);
    object->setState(7);
    // The changes sit in the object until they are collected. Without this call the packet would
    // carry neither of them.
    NetObject::collectDirtyObjects();
    pair.down.send(false);
    object->setState(8);
    NetObject::collectDirtyObjects();
    pair.down.send(true);
    // Writing a packet clears the bits it carries at once, even for the packet that is lost,
    // because the server does not know of the loss yet.
    EXPECT_EQ(record->updateMask, 0u);

    pair.down.settleOldest();
    // The lost packet carried position and state, but the later one carries the newer state 8.
    // Position and state less state leaves position alone to be sent again.
    EXPECT_EQ(record->updateMask, U32(GhostTestObject::PositionMask));
    // This one was delivered, so it gives no bits back, and the flush has just the position left
    // to send.
    pair.down.settleOldest();
    ASSERT_TRUE(pair.flush());
    GhostTestObject *ghost = ghostOf(object);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->x, 5);
    EXPECT_EQ(ghost->state, 8u);
}

TEST_F(GhostConnectionTest, ALostCreationIsWrittenAgainWithItsClassAndFullState)
{
    GhostTestObject *object = addObject(42, 9);
    NetClassRep *rep = &GhostTestObject::sNetClassRep;
    U32 creationsBefore = rep->getInitialUpdateCount();
    // Keeps both outcomes open, so that the record can be looked at between writing and settling.
    pair.down.latencyPackets = 10;

    NetObject::collectDirtyObjects();
    pair.down.send(false);
    GhostRecord *record = pair.server.recordOf(object);
    // NotAvailable is a mask over several flags. Comparing the masked value, rather than testing
    // one bit, also shows that none of the others is set.
    EXPECT_EQ(record->flags & GhostRecord::NotAvailable, U32(GhostRecord::CreateInFlight));
    EXPECT_EQ(pair.server.getGhostIndex(object), -1);
    pair.down.send(true); // the creation is in flight: nothing for it here
    EXPECT_EQ(ghostOf(object), nullptr);

    pair.down.settleOldest();
    // The loss puts the record back to where it began: waiting for creation with all bits set, so
    // the next write carries the class and the full state, not a partial update.
    EXPECT_TRUE(record->flags & GhostRecord::AwaitingCreate);
    EXPECT_EQ(record->updateMask, AllBits);
    pair.down.send(true);
    ASSERT_NE(ghostOf(object), nullptr);
    EXPECT_EQ(ghostOf(object)->x, 42);
    EXPECT_EQ(ghostOf(object)->state, 9u);
    // The count goes up when a creation is written, not when it arrives, so the lost attempt and
    // the repeat make 2.
    EXPECT_EQ(rep->getInitialUpdateCount(), creationsBefore + 2);

    // The client has the ghost by now, but the server gives out no index until the packet's
    // outcome is told.
    EXPECT_EQ(pair.server.getGhostIndex(object), -1);
    pair.down.settleAll();
    EXPECT_EQ(pair.server.getGhostIndex(object), S32(record->index));
    // Two writes, one of them lost, count as one delivery.
    EXPECT_EQ(object->deliveredCount, 1u);
}

TEST_F(GhostConnectionTest, LeavingScopeBeforeCreationIsSilentAndAfterItADeletion)
{
    GhostTestObject *early = addObject();
    pair.down.latencyPackets = 10;
    NetObject::collectDirtyObjects();
    pair.down.send(false);
    pair.down.settleOldest(); // its creation was lost: waiting again
    // No change to the object is needed here: its record still waits to be created and so is not
    // idle.
    early->inScope = false;
    pair.down.send(true);
    // The client never had this ghost, so there is nothing to delete there, and the record is free
    // at once, with the last packet still unsettled.
    EXPECT_EQ(pair.server.recordsInUse(), 0);
    EXPECT_EQ(ghostCount(), 0);

    GhostTestObject *late = addObject();
    ASSERT_TRUE(pair.flush());
    ASSERT_NE(ghostOf(late), nullptr);
    // Taken while the ghost is alive, because ghostOf goes through the server's record, which the
    // deletion gives up.
    S32 index = S32(pair.server.recordOf(late)->index);
    late->inScope = false;
    late->moveTo(1, 1); // idle records are judged once their object changes
    NetObject::collectDirtyObjects();
    pair.down.latencyPackets = 10;
    pair.down.send(true);
    EXPECT_EQ(pair.client.ghostAt(index), nullptr);
    // The client's slot is empty already, but freeing the record now would be too early: if the
    // deletion were lost, the server would have nothing left to repeat it from.
    EXPECT_EQ(pair.server.recordsInUse(), 1); // until the deletion is acknowledged
    pair.down.settleAll();
    EXPECT_EQ(pair.server.recordsInUse(), 0);
}

TEST_F(GhostConnectionTest, DirtyBitsReachTheRecordOnceCollectedAndClearDirtyTakesThemBack)
{
    GhostTestObject *object = addObject();
    ASSERT_TRUE(pair.flush());
    GhostRecord *record = pair.server.recordOf(object);
    // The update zone holds the records with something to send. It is empty here, so the sizes
    // below are due to this object alone.
    ASSERT_EQ(pair.server.updateZoneSize(), 0);

    object->markDirty(4);
    object->markDirty(8);
    // markDirty gathers bits in the object. Collecting then moves them to the record, 4 | 8 = 12,
    // and empties the object's own mask.
    EXPECT_EQ(record->updateMask, 0u);
    NetObject::collectDirtyObjects();
    EXPECT_EQ(record->updateMask, 12u);
    EXPECT_EQ(pair.server.updateZoneSize(), 1);
    EXPECT_EQ(object->getDirtyMask(), 0u);

    // Clearing reaches into the record too. From 12 it leaves 8, so the record stays in the zone,
    // and clearing 8 as well leaves 0 and takes it out.
    object->clearDirty(4);
    EXPECT_EQ(record->updateMask, 8u);
    object->clearDirty(8);
    EXPECT_EQ(record->updateMask, 0u);
    EXPECT_EQ(pair.server.updateZoneSize(), 0);

    object->markDirty(1);
    object->clearDirty(1); // before any collection: nothing reaches the record
    NetObject::collectDirtyObjects();
    EXPECT_EQ(pair.server.updateZoneSize(), 0);
}

TEST_F(GhostConnectionTest, ObjectsAlwaysInScopeStayWithoutTheScopeQuery)
{
    GhostTestObject *object = addObject();
    // The scope query would leave this object out, so the ghost below is owed to setScopeAlways
    // alone.
    object->inScope = false;
    pair.server.setScopeAlways(object);
    ASSERT_TRUE(pair.flush());
    EXPECT_NE(ghostOf(object), nullptr);

    pair.server.clearScopeAlways(object);
    // The record is idle after the flush, and without a change it would not be judged again and
    // the ghost would stay.
    object->moveTo(1, 1);
    ASSERT_TRUE(pair.flush());
    EXPECT_EQ(ghostCount(), 0);
}

TEST_F(GhostConnectionTest, NetworkConnectionsLeaveLocalOnlyAndUnghostableObjectsAlone)
{
    // setFlags is given the whole set of flags: the first object is ghostable but for local
    // connections, the second lacks Ghostable altogether.
    addObject()->setFlags(NetObject::Ghostable | NetObject::LocalConnectionsOnly);
    addObject()->setFlags(0);
    ASSERT_TRUE(pair.flush());
    // Looks at the records, not the ghosts: such objects must not even take a slot in the table.
    EXPECT_EQ(pair.server.recordCount(), 0);
}

// A set of objects given as scope-id bits is marked whole when the
// connection has a record of every one, and not at all otherwise, so that
// the caller can make the new records one by one in its own order.
TEST_F(GhostConnectionTest, ASetOfScopeIdsIsMarkedOnlyWhenEveryObjectHasARecord)
{
    GhostTestObject *a = addObject(), *b = addObject();
    ASSERT_TRUE(pair.flush());
    GhostTestObject *unseen = addObject();
    // Keeps the object without a record, which makes it the missing member of the second set.
    unseen->inScope = false;
    const auto setOf = [](std::initializer_list<GhostTestObject *> objects)
    {
        std::vector<U64> bits;
        for (GhostTestObject *object : objects)
        {
            // Bit id % 64 of word id / 64: id 70 is bit 6 of word 1 and needs two words. The max
            // keeps a smaller id that comes later from shrinking the vector and dropping bits. The
            // shift starts from a U64 because id % 64 can pass 31.
            const U32 id = GhostConnection::scopeIdOf(object);
            bits.resize(std::max(bits.size(), size_t(id / 64 + 1)), 0);
            bits[id / 64] |= U64(1) << (id % 64);
        }
        return bits;
    };
    // Changed objects are judged: the set keeps them.
    scope.idBits = setOf({a, b});
    // With the flags off, the id set is the one thing left that can keep the two objects in scope.
    a->inScope = b->inScope = false;
    a->moveTo(1, 1);
    b->moveTo(1, 1);
    ASSERT_TRUE(pair.flush());
    EXPECT_TRUE(scope.idBitsMarked);
    EXPECT_NE(ghostOf(a), nullptr);
    EXPECT_NE(ghostOf(b), nullptr);

    scope.idBits = setOf({a, unseen});
    // The set is refused whole because of unseen, so a gets no mark from it either. Being changed,
    // it is judged and loses its ghost.
    a->moveTo(2, 2);
    ASSERT_TRUE(pair.flush());
    EXPECT_FALSE(scope.idBitsMarked);
    EXPECT_EQ(ghostOf(a), nullptr);
    EXPECT_EQ(pair.server.recordOf(unseen), nullptr);
}

TEST_F(GhostConnectionTest, WithSizeDebuggingBothSectionsCarryTheirMarkers)
{
    // The markers are part of the wire form, so both ends need the same setting to read each
    // other's packets.
    pair.server.getConnectionParameters().debugObjectSizes = true;
    pair.client.getConnectionParameters().debugObjectSizes = true;
    for (S32 i = 0; i < 5; i++)
        addObject(i, U32(i));
    ASSERT_TRUE(pair.flush());
    scope.world[2]->moveTo(9, 9);
    // Out of scope, then changed so that its record is judged. The flush thus has a deletion to
    // carry as well as the update of object 2.
    scope.world[3]->inScope = false;
    scope.world[3]->setState(1);
    ASSERT_TRUE(pair.flush());
    EXPECT_EQ(pair.down.failures + pair.up.failures, 0u);
    EXPECT_EQ(mismatch(), "");
}

// ---- ghosting periods ----------------------------------------------------------------------

TEST_F(GhostConnectionTest, ResettingDeletesEveryGhostAndActivatingBuildsThemAgain)
{
    // The counter is static and goes down again when ghosts are deleted, so it is compared with
    // its value at the start: up 3, back to 0, up 3.
    S32 addedBefore = GhostTestObject::sAddedGhosts;
    for (S32 i = 0; i < 3; i++)
        addObject(i);
    ASSERT_TRUE(pair.flush());
    EXPECT_EQ(GhostTestObject::sAddedGhosts, addedBefore + 3);

    pair.server.resetGhosting();
    EXPECT_FALSE(pair.server.isGhosting());
    // The server drops its records at once, before any packet is written. The client keeps its
    // ghosts until the flush brings it the end of ghosting.
    EXPECT_EQ(pair.server.recordCount(), 0);
    ASSERT_TRUE(pair.flush());
    EXPECT_EQ(GhostTestObject::sAddedGhosts, addedBefore);

    ASSERT_TRUE(pair.startGhosting());
    ASSERT_TRUE(pair.flush());
    EXPECT_EQ(GhostTestObject::sAddedGhosts, addedBefore + 3);
    EXPECT_EQ(mismatch(), "");
}

TEST_F(GhostConnectionTest, AReadyAnswerToAnOlderStartLeavesGhostingOff)
{
    // SetUp left ghosting on, so without the reset the stale answer would appear to have been
    // accepted.
    pair.server.resetGhosting();
    pair.server.activateGhosting();
    U32 older = pair.server.getGhostingSequence();
    // A second activation raises the sequence by one. The client's answer to the first, still on
    // its way in real use, then carries a number that no longer counts, and just older + 1 turns
    // ghosting on.
    pair.server.activateGhosting();
    pair.server.rpcReadyForNormalGhosts_handler(older);
    EXPECT_FALSE(pair.server.isGhosting());
    pair.server.rpcReadyForNormalGhosts_handler(older + 1);
    EXPECT_TRUE(pair.server.isGhosting());
}

TEST_F(GhostConnectionTest, GhostingCallsOnTheWrongSideAreInvalid)
{
    // Starting and ending are told to the receiving side, readiness to the sending side. Here each
    // handler is called directly on the opposite end.
    const std::function<void()> calls[] = {
        [&] { pair.server.rpcStartGhosting_handler(1); },
        [&] { pair.server.rpcEndGhosting_handler(); },
        [&] { pair.client.rpcReadyForNormalGhosts_handler(1); },
    };
    for (const auto &call : calls)
    {
        // Cleared before each call, so that the text of the previous one cannot pass for this
        // one's.
        NetConnection::clearErrorText();
        call();
        EXPECT_STREQ(NetConnection::getErrorText(), "Invalid packet.");
    }
    NetConnection::clearErrorText();
}

// ---- wire form --------------------------------------------------------------------------

// Bits of an event section with nothing in it.
U32 emptyEventSectionBits()
{
    // A fresh connection has no events queued, and the qualified call keeps the ghost section from
    // being written behind the event section.
    GhostTestConnection scratch;
    PacketStream stream;
    scratch.EventConnection::writePacket(&stream, scratch.beginPacket());
    return stream.getBitPosition();
}

// Both fields stay 0 when the packet has no ghost entry, so a test that expects a width fails
// plainly.
struct FirstEntry
{
    U32 width = 0;
    U32 index = 0;
};

// Good for packets whose event section is empty, since the ghost section is looked for right
// behind one of that size. Two flags follow, section present and entry present, then four bits of
// width less the minimum, then the index in that many bits. The bytes are copied because the
// stream takes a buffer it may write to.
FirstEntry readFirstEntry(const std::vector<U8> &packet)
{
    std::vector<U8> bytes = packet;
    BitStream stream(bytes.data(), U32(bytes.size()));
    stream.setBitPosition(emptyEventSectionBits());
    FirstEntry entry;
    if (!stream.readFlag() || !stream.readFlag()) return entry;
    entry.width = stream.readInt(4) + GhostConnection::MinGhostIndexBitSize;
    entry.index = stream.readInt(U8(entry.width));
    return entry;
}

TEST_F(GhostConnectionTest, TheIndexWidthFollowsTheLargestIndexWaitingToBeSent)
{
    for (S32 i = 0; i < 6; i++)
        addObject(i);
    NetObject::collectDirtyObjects();
    pair.down.send(true);
    // Six objects take indexes 0 to 5, and 5 needs three bits.
    EXPECT_EQ(readFirstEntry(pair.down.lastPacket).width, 3u);

    // Brings the count to 201, so the highest index is 200, which lies between 128 and 255 and
    // needs eight bits.
    for (S32 i = 6; i < 201; i++)
        addObject(i);
    ASSERT_TRUE(pair.flush());
    GhostTestObject *last = nullptr;
    // Finds the object by its record, as its place in the world need not match its index. Every
    // object must have a record by now, which the flush saw to.
    for (GhostTestObject *object : scope.world)
        if (pair.server.recordOf(object)->index == 200) last = object;
    ASSERT_NE(last, nullptr);
    last->moveTo(3, 4);
    NetObject::collectDirtyObjects();
    pair.down.send(true);
    FirstEntry entry = readFirstEntry(pair.down.lastPacket);
    // The packet has one entry, yet its width is eight: the size of the index counts, not the
    // number of entries.
    EXPECT_EQ(entry.width, 8u);
    EXPECT_EQ(entry.index, 200u);
}

// ---- sizes ------------------------------------------------------------------------------

TEST_F(GhostConnectionTest, AnUpdateTooLargeForAnyPacketIsSkippedAndTheConnectionStays)
{
    // Past any earlier line of the kind: the next one is logged.
    NetTest::ManualClock clock(TNL::getRealMilliseconds() + 2 * RepeatedLogLine::IntervalMs);
    LogCapture warnings(LogWarning);
    // Written in this order: the huge one comes after content and before
    // more of it.
    GhostTestObject *before = addObject(1);
    // A higher boost is written earlier: 3, then 2, then 1.
    before->priorityBoost = 3;
    GhostTestObject *huge = addObject();
    // More than a packet holds even when empty. The next test gets 3000 bits through in a packet
    // of their own.
    huge->payloadBits = 5000;
    huge->priorityBoost = 2;
    GhostTestObject *after = addObject(2);
    after->priorityBoost = 1;

    NetObject::collectDirtyObjects();
    pair.down.send(true);
    EXPECT_EQ(pair.down.failures, 0u);
    EXPECT_EQ(ghostOf(huge), nullptr);
    EXPECT_NE(ghostOf(before), nullptr);
    // Skipping takes the huge update back out of the packet without ending it, so the smaller one
    // behind it still goes.
    EXPECT_NE(ghostOf(after), nullptr);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(warnings.lines[0],
              "GhostConnection GhostTestObject: ghost 1 does not fit an empty packet; skipped");
    // The record keeps waiting, which is why the same update is tried and skipped again at later
    // packets.
    EXPECT_TRUE(pair.server.recordOf(huge)->flags & GhostRecord::AwaitingCreate);

    // Skipped again at every packet: counted, and told with the next line
    // once a minute has passed.
    for (int i = 0; i < 3; i++)
        pair.down.send(true);
    EXPECT_EQ(warnings.lines.size(), 1u);
    clock.now += RepeatedLogLine::IntervalMs;
    // The skip at this packet is the one being logged, so the count names the three in between and
    // not this one.
    pair.down.send(true);
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_EQ(warnings.lines[1],
              "GhostConnection GhostTestObject: ghost 1 does not fit an empty packet; skipped "
              "(3 more like it in the last 60 s)");

    huge->payloadBits = 100;
    // Setting payloadBits does not mark the object by itself.
    huge->markDirty(GhostTestObject::PayloadMask);
    ASSERT_TRUE(pair.flush());
    EXPECT_NE(ghostOf(huge), nullptr);
    EXPECT_EQ(pair.down.failures + pair.up.failures, 0u);
}

TEST_F(GhostConnectionTest, AnUpdateThatDoesNotFitBehindOthersWaitsForTheNextPacket)
{
    LogCapture warnings(LogWarning);
    GhostTestObject *first = addObject();
    first->payloadBits = 1500;
    // The first goes ahead of the second. Together they pass what a packet holds, while each fits
    // one alone.
    first->priorityBoost = 2;
    GhostTestObject *second = addObject();
    second->payloadBits = 3000;
    second->priorityBoost = 1;

    NetObject::collectDirtyObjects();
    pair.down.send(true);
    EXPECT_NE(ghostOf(first), nullptr);
    EXPECT_EQ(ghostOf(second), nullptr);
    // The second kept its place in the update zone, so another packet is enough and nothing has to
    // be collected again.
    pair.down.send(true);
    EXPECT_NE(ghostOf(second), nullptr);
    // The warning is for updates that do not fit an empty packet, and this one does.
    EXPECT_TRUE(warnings.lines.empty());
    EXPECT_EQ(pair.down.failures, 0u);
}

TEST_F(GhostConnectionTest, UpdateSizesAreCountedPerClass)
{
    NetClassRep *rep = &GhostTestObject::sNetClassRep;
    // The counters belong to the class and carry on from test to test, so differences are
    // compared.
    U32 initialCount = rep->getInitialUpdateCount();
    U32 initialBits = rep->getInitialUpdateBits();
    U32 partialCount = rep->getPartialUpdateCount();
    U32 partialBits = rep->getPartialUpdateBits();
    GhostTestObject *object = addObject();
    addObject();
    ASSERT_TRUE(pair.flush());
    object->moveTo(7, 7);
    ASSERT_TRUE(pair.flush());

    // Mask, two coordinates, state and an empty payload; then mask and coordinates.
    constexpr U32 FirstUpdateBits = 4 + 20 + 20 + 8 + 14;
    // 66 bits for a first update and 44 for a move, so two creations add 132. These are the bits
    // of the update itself, without the index and class id ahead of it.
    constexpr U32 MoveBits = 4 + 20 + 20;
    EXPECT_EQ(rep->getInitialUpdateCount(), initialCount + 2);
    EXPECT_EQ(rep->getInitialUpdateBits(), initialBits + 2 * FirstUpdateBits);
    EXPECT_EQ(rep->getPartialUpdateCount(), partialCount + 1);
    EXPECT_EQ(rep->getPartialUpdateBits(), partialBits + MoveBits);
}

// ---- handshake ---------------------------------------------------------------------------

TEST(GhostHandshake, BothSidesTakeTheSmallerGhostClassCount)
{
    NetClassRep::initialize();
    U32 own = NetClassRep::getNetClassCount(NetClassGroupGame, NetClassTypeObject);
    // The test offers one class fewer, and that must still leave at least one.
    ASSERT_GE(own, 2u);
    GhostTestConnection server;
    GhostTestConnection client;
    NetConnection::ReasonCode reason = NetConnection::CodeError;

    BitStream request;
    client.writeConnectRequest(&request);
    // The class count is the last field of the request, so stepping back by its width overwrites
    // it and leaves the rest as written.
    request.setBitPosition(request.getBitPosition() - GhostConnection::GhostClassCountBitCount);
    request.writeInt(own - 1, GhostConnection::GhostClassCountBitCount);
    request.setBitPosition(0);
    ASSERT_TRUE(server.readConnectRequest(&request, reason));
    EXPECT_EQ(server.getGhostClassCount(), own - 1);
    // The class ids are sent in as few bits as the agreed count allows: 5 classes take 3 bits.
    // Both ends must therefore settle on the same count.
    EXPECT_EQ(server.getGhostClassBitSize(), ceilLog2(own - 1));

    BitStream accept;
    server.writeConnectAccept(&accept);
    accept.setBitPosition(0);
    ASSERT_TRUE(client.readConnectAccept(&accept, reason));
    EXPECT_EQ(client.getGhostClassCount(), own - 1);

    LogCapture log(LogConnection);
    // Reading has left the position at the end, so the same step back finds the count again.
    accept.setBitPosition(accept.getBitPosition() - GhostConnection::GhostClassCountBitCount);
    // A server may accept with fewer classes than the client offered, but not with more than the
    // client has.
    accept.writeInt(own + 1, GhostConnection::GhostClassCountBitCount);
    accept.setBitPosition(0);
    EXPECT_FALSE(client.readConnectAccept(&accept, reason));
    EXPECT_TRUE(log.contains("Connection failed due to a disagreement on the number of RPCs supported."));
}

// ---- a nearly full table ----------------------------------------------------------------------

TEST(GhostTable, ANearlyFullTableFreesRecordsNotSeenSinceThePreviousPass)
{
    constexpr U32 Kept = 100;
    NetClassRep::initialize();
    GhostTestConnection server;
    GhostTestConnection client;
    ASSERT_TRUE(handshake(server, client));
    server.activateGhosting(); // scoping only: nothing is written
    GhostTestScope scope;
    // The <= makes one object more than the table has room for, and the last one goes without a
    // record.
    for (U32 i = 0; i <= GhostConnection::MaxGhostCount; i++)
        scope.world.push_back(new GhostTestObject);
    server.setScopeObject(&scope);

    server.prepareWritePacket();
    ASSERT_EQ(server.recordsInUse(), S32(GhostConnection::MaxGhostCount));
    EXPECT_EQ(server.recordOf(scope.world.back()), nullptr); // the table is full
    for (GhostTestObject *object : scope.world)
        object->clearDirty(AllBits); // every record idle
    ASSERT_EQ(server.updateZoneSize(), 0);

    // The object without a record is among these, so the records that leave scope number
    // MaxGhostCount - Kept, one fewer than the objects.
    for (U32 i = Kept; i < scope.world.size(); i++)
        scope.world[i]->inScope = false;
    server.prepareWritePacket(); // idle records lose their scope mark
    EXPECT_EQ(server.updateZoneSize(), 0);
    server.prepareWritePacket(); // those not seen since are let go
    // It takes two passes: the first clears the marks, and an idle record still unmarked at the
    // second was not seen in between. Letting records go after one pass would also take those
    // still in scope.
    EXPECT_EQ(server.updateZoneSize(), S32(GhostConnection::MaxGhostCount - Kept));
    U32 kept = 0;
    // A record being deleted may still hold its object, so the flag is checked as well.
    for (S32 i = 0; i < server.recordCount(); i++)
        kept += server.recordAt(i)->object && !(server.recordAt(i)->flags & GhostRecord::AwaitingDelete);
    EXPECT_EQ(kept, Kept);
    // Records were given out in the order of the world, so the objects kept hold the first 100
    // slots.
    for (U32 i = 0; i < Kept; i++)
        EXPECT_NE(server.recordAt(S32(i))->object, nullptr);
}

} // namespace
