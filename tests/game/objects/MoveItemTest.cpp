/*
 * Checks how items are read from and written to level lines, what an update contains, when a
 * moving item on the server sends its position, and what a ghost does with updates and contacts.
 * One helper carries updates between two objects through a bit stream, without a connection. The
 * sending tests idle an item and look at its dirty mask, which is cleared after each tick so that
 * the next one shows just its own mark. The client tests mark objects as ghosts before adding them
 * to the arena, advance them on the client path, and then compare actual and drawn states or the
 * sounds the host recorded.
 */
#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "tests/game/objects/ObjectTargets.h"
#include "tests/game/objects/PhysicsArena.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

// Serves both as the mask of a first, complete update and as the argument that clears each dirty
// bit.
constexpr U32 AllBits = 0xFFFFFFFF;
constexpr F32 Tolerance = 1e-3f;

// Writes an update of the object with the mask and reads it into the ghost
// (no connection: points travel as raw floats). Returns the bits written.
U32 sendUpdate(TNL::NetObject &from, TNL::NetObject &to, U32 mask)
{
    TNL::BitStream stream;
    from.writeUpdate(nullptr, mask, &stream);
    const U32 bits = stream.getBitPosition();
    stream.setBitPosition(0);
    to.readUpdate(nullptr, &stream);
    EXPECT_TRUE(stream.isValid());
    // In a packet the next data follows directly, so a reader that takes more or fewer bits than
    // were written would garble what comes after it.
    EXPECT_EQ(stream.getBitPosition(), bits) << "reader and writer disagree";
    return bits;
}

bool positionMarked(const MoveItem &item)
{
    return (item.getDirtyMask() & MoveItem::PositionMask) != 0;
}

// Idles the item on the server path and reports whether it marked its
// position for sending; the mark is then taken back.
bool serverTickMarks(MoveItem &item, U32 ms = 32)
{
    Move move;
    move.time = ms;
    item.setCurrentMove(move);
    item.idle(IdlePathServer);
    const bool marked = positionMarked(item);
    // Without this, a mark from this tick would still be there after the next one and be reported
    // again.
    item.clearDirty(AllBits);
    return marked;
}

} // namespace

// ---- Item ----

TEST(ItemTest, LevelLineNeedsTwoNumbersTimesTheGridSize)
{
    PhysicsArena arena;
    arena.host.gridSize = 2;
    // One coordinate is missing, so the line yields no object. With both present, the grid size of
    // 2 turns 10 20 into (20, 40).
    EXPECT_EQ(arena.addLevelLine("TestItem 10"), nullptr);
    VtObject *item = arena.addLevelLine("TestItem 10 20");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getPos(), Point(20, 40));
    // Loading sets the drawn position along with the actual one, so the object does not slide in
    // from the origin.
    EXPECT_EQ(static_cast<MoveObject *>(item)->getRenderPos(), Point(20, 40));
}

TEST(ItemTest, LevelLineWrittenBackWithItsId)
{
    ResourceItem item;
    item.setPos(Point(12.5f, -30));
    EXPECT_EQ(item.toLevelCode(), "ResourceItem 12.5 -30");
    item.setUserAssignedId(7, false);
    EXPECT_EQ(item.toLevelCode(), "ResourceItem!7 12.5 -30");
}

TEST(ItemTest, ShapeFollowsThePosition)
{
    Item item(5);
    Item next(5);
    // The sum is computed as int, and the cast wraps it to 16 bits, so the comparison also holds
    // when the id passes from 65535 to 0. The two items must be created back to back.
    EXPECT_EQ(U16(item.getItemId() + 1), next.getItemId()); // one process-wide counter

    item.setPos(Point(10, 20));
    // The outline is a square reaching one radius from the centre: 10 ± 5 by 20 ± 5.
    expectPoints(*item.getOutline(), {Point(5, 15), Point(15, 15), Point(15, 25), Point(5, 25)});
    EXPECT_EQ(item.getExtent().min, Point(5, 15));
    EXPECT_EQ(item.getExtent().max, Point(15, 25));
    Point centre;
    F32 radius;
    ASSERT_TRUE(item.getCollisionCircle(StateActual, centre, radius));
    EXPECT_EQ(centre, Point(10, 20));
    EXPECT_EQ(radius, 5);
    EXPECT_EQ(item.getEditorRadius(2), 14); // (radius + 2) x scale
}

TEST(ItemTest, FirstUpdateCarriesIdAndPositionLaterOnlyThePosition)
{
    Item server(5);
    server.setPos(Point(3, 4));
    Item ghost(5);
    // The ghost drew an id of its own when it was constructed. Zeroing it shows whether an update
    // really brought one.
    ghost.setItemId(0);

    // A flag and a 16-bit id, then a flag and two 32-bit floats: 82 bits. Without the id its flag
    // remains, which gives 66, and an empty mask leaves the two flags.
    EXPECT_EQ(sendUpdate(server, ghost, AllBits), 1 + 16 + 1 + 64u);
    EXPECT_TRUE(Item::lastUpdateHadItemId());
    EXPECT_EQ(ghost.getItemId(), server.getItemId());
    EXPECT_EQ(ghost.getPos(), Point(3, 4));

    server.setPos(Point(7, 8));
    ghost.setItemId(0);
    EXPECT_EQ(sendUpdate(server, ghost, VtObject::GeomMask), 1 + 1 + 64u);
    EXPECT_FALSE(Item::lastUpdateHadItemId());
    EXPECT_EQ(ghost.getItemId(), 0);
    EXPECT_EQ(ghost.getPos(), Point(7, 8));

    EXPECT_EQ(sendUpdate(server, ghost, 0), 2u);
}

// ---- Server: when a moving item sends its position ----

TEST(MoveItemSendingTest, StoppedItemSendsOneLastUpdate)
{
    PhysicsArena arena;
    MoveItem *item = arena.add(new TestItem(), Point(0, 0), Point(100, 0));
    item->clearDirty(AllBits);
    // The first tick sends at once. At 100 units/s the next send is due after 100 / (100 + 20) =
    // 0.83 s, so the following 32 ms tick stays silent.
    EXPECT_TRUE(serverTickMarks(*item)); // the budget starts empty
    EXPECT_FALSE(serverTickMarks(*item));

    item->setActualVel(Point(0, 0));
    item->clearDirty(AllBits);
    // Clients go on moving a ghost with the velocity they last received, so the stop has to be
    // sent once. After that nothing changes and the item stays quiet.
    EXPECT_TRUE(serverTickMarks(*item)); // the update with zero velocity
    for (S32 i = 0; i < 10; i++)
        EXPECT_FALSE(serverTickMarks(*item)) << i;
}

TEST(MoveItemSendingTest, FasterItemsSendMoreOftenAndVelocityChangesAtOnce)
{
    PhysicsArena arena;
    // The two start 10000 units apart and move at most 2300 in 10 s, so they cannot meet and
    // disturb each other's velocity.
    MoveItem *slow = arena.add(new TestItem(), Point(-5000, 0), Point(10, 0));
    MoveItem *fast = arena.add(new TestItem(), Point(5000, 0), Point(230, 0));
    S32 slowSends = 0, fastSends = 0;
    for (S32 i = 0; i < 1000; i++) // 10 s
    {
        slowSends += serverTickMarks(*slow, 10);
        fastSends += serverTickMarks(*fast, 10);
    }
    // At once, then every 100 / (speed + 20) s: 3.3 s and 0.4 s.
    EXPECT_GE(slowSends, 3);
    // The slow item is due at 0, 3.3 and 6.7 s, with a fourth send right at the 10 s edge. The
    // fast one is due about 10 / 0.4 = 25 times. The ranges leave room for rounding.
    EXPECT_LE(slowSends, 4);
    EXPECT_GE(fastSends, 24);
    EXPECT_LE(fastSends, 26);

    // A change of more than 10 units/s from what was last sent goes out on
    // the next tick; a smaller one waits for the budget.
    MoveItem *item = arena.add(new TestItem(), Point(0, 0), Point(10, 0));
    EXPECT_TRUE(serverTickMarks(*item, 10));
    // The comparison is with the 10 units/s sent last, not with the previous tick: 19 differs by 9
    // and waits, while 21 differs by 11 and is sent, although it is just 2 more than 19.
    item->setActualVel(Point(19, 0));
    item->clearDirty(AllBits);
    EXPECT_FALSE(serverTickMarks(*item, 10));
    item->setActualVel(Point(21, 0));
    item->clearDirty(AllBits);
    EXPECT_TRUE(serverTickMarks(*item, 10));
}

// ---- Client: what a ghost does with updates ----

class MoveItemGhostTest : public testing::Test
{
  protected:
    // The server's item lives in no game here: it only writes updates.
    MoveItemGhostTest() : server(std::make_unique<TestItem>())
    {
        arena.addSquareRoom(2000, 50);
        server->setPosVelAng(Point(100, 0), Point(0, 0), 0);
        ghost = new TestItem();
        ghost->markAsGhost();
        ghost->addToGame(&arena.host, arena.host.database.get());
    }

    PhysicsArena arena;
    // This item joins no game that could take it over, so the fixture owns it.
    std::unique_ptr<MoveItem> server;
    MoveItem *ghost;
};

TEST_F(MoveItemGhostTest, FirstUpdatePlacesBothStatesLaterOnesAreSmoothed)
{
    sendUpdate(*server, *ghost, AllBits);
    EXPECT_EQ(ghost->getActualPos(), Point(100, 0));
    EXPECT_EQ(ghost->getRenderPos(), Point(100, 0));
    EXPECT_FALSE(ghost->isSmoothing());

    server->setActualPos(Point(600, 0));
    // Without WarpMask the actual state jumps to the new position while the drawn one stays at 100
    // and starts to chase it.
    sendUpdate(*server, *ghost, MoveItem::PositionMask);
    EXPECT_EQ(ghost->getActualPos(), Point(600, 0));
    EXPECT_EQ(ghost->getRenderPos(), Point(100, 0));
    EXPECT_TRUE(ghost->isSmoothing());

    // The drawn state chases within 1800 units/s^2, from rest: one 32 ms
    // frame gives 57.6 units/s and 1.8432 units.
    arena.step(32, IdlePathClientRemote);
    EXPECT_NEAR(ghost->getRenderVel().x, 57.6f, Tolerance);
    EXPECT_NEAR(ghost->getRenderPos().x, 100 + 1.8432f, Tolerance);

    // Once it could arrive within a frame it snaps.
    for (S32 i = 0; i < 200 && ghost->isSmoothing(); i++)
    {
        // The loop ends after 200 frames, or 6.4 s, even if the ghost does not arrive, so a
        // failure shows up in the check below instead of as a hang.
        EXPECT_LE(ghost->getRenderVel().len(), MoveObject::MaxSmoothingSpeed + Tolerance);
        arena.step(32, IdlePathClientRemote);
    }
    EXPECT_FALSE(ghost->isSmoothing());
    EXPECT_EQ(ghost->getRenderPos(), Point(600, 0));

    // A warp is shown at once.
    server->setActualPos(Point(-300, 0));
    sendUpdate(*server, *ghost, MoveItem::PositionMask | MoveItem::WarpMask);
    EXPECT_EQ(ghost->getRenderPos(), Point(-300, 0));
}

struct BounceUndoCase
{
    const char *name;
    F32 serverSpeed; // of the last update
    S32 ticksKept;   // 32 ms ticks the client-side bounce lasts
};

class GhostBounceUndoTest : public MoveItemGhostTest, public testing::WithParamInterface<BounceUndoCase>
{
};

TEST_P(GhostBounceUndoTest, UnconfirmedBounceReturnsToTheLastUpdate)
{
    const BounceUndoCase &c = GetParam();
    server->setActualVel(Point(0, c.serverSpeed));
    sendUpdate(*server, *ghost, AllBits);
    // Taken right after the update, before the collision: this is the state the ghost has to
    // return to.
    const Point lastPos = ghost->getActualPos();
    const Point lastVel = ghost->getActualVel();

    // Another ghost runs into it on the client.
    MoveItem *striker = new TestItem();
    striker->markAsGhost();
    striker->addToGame(&arena.host, arena.host.database.get());
    striker->setPosVelAng(Point(-100, 0), Point(400, 0), 0);
    Move longMove;
    longMove.time = 300;
    striker->setCurrentMove(longMove);
    // The striker covers up to 120 units in 300 ms, enough to close the 200 unit gap, as two test
    // items touch at about 120. The ghost itself does not idle here, so none of its bounce time
    // has passed yet.
    striker->idle(IdlePathClientRemote);
    ASSERT_TRUE(ghost->isGhostBounced());

    Move tick;
    tick.time = 32;
    ghost->setCurrentMove(tick);
    for (S32 i = 0; i < c.ticksKept; i++)
    {
        ghost->idle(IdlePathClientRemote);
        ASSERT_TRUE(ghost->isGhostBounced()) << i;
    }
    ghost->idle(IdlePathClientRemote);
    EXPECT_FALSE(ghost->isGhostBounced());
    // The comparison is exact even for the moving case: the ghost goes back to the position of the
    // last update, not to where 5 units/s would have carried it since.
    EXPECT_EQ(ghost->getActualPos(), lastPos);
    EXPECT_EQ(ghost->getActualVel(), lastVel);
}

// With 32 ms ticks, 15 ticks are 480 ms and the 16th passes 0.5 s; 156 ticks are 4992 ms and the
// 157th passes 5 s. An item at 5 units/s sends its position every 100 / (5 + 20) = 4 s, so the
// longer wait outlasts that gap.
INSTANTIATE_TEST_SUITE_P(Undo, GhostBounceUndoTest,
                         testing::Values(BounceUndoCase{"AtRest", 0, 15},   // 0.5 s
                                         BounceUndoCase{"Moving", 5, 156}), // 5 s
                         [](const testing::TestParamInfo<BounceUndoCase> &info) { return info.param.name; });

// ---- Client effects of contacts ----

struct WallSoundCase
{
    const char *name;
    F32 speed;
    bool heard;
};

class WallBounceSoundTest : public testing::TestWithParam<WallSoundCase>
{
};

TEST_P(WallBounceSoundTest, OnlyFastReboundsAreHeard)
{
    const WallSoundCase &c = GetParam();
    PhysicsArena arena;
    // The walls are 50 wide and centred on 525, so their inner face, where the contact happens, is
    // at 500.
    arena.addSquareRoom(525, 50);
    MoveItem *ball = new TestItem();
    ball->markAsGhost();
    arena.add(ball, Point(400, 0), Point(c.speed, 0));
    // Stops as soon as the ball has turned back, so a second rebound cannot add a sound. The 100
    // frames last 3.2 s, in which even the slow ball could cover 224 units.
    for (S32 i = 0; i < 100 && ball->getActualVel().x > 0; i++)
        arena.step(32, IdlePathClientRemote);

    ASSERT_EQ(arena.host.sounds.size(), c.heard ? 1u : 0u);
    if (c.heard)
    {
        // The wall returns 0.7 of the speed. At 100 units/s the strength is 0.7 and the gain 0.45;
        // at 400 it is 2.8, and the gain is capped at 1.
        const F32 strength = 0.7f * c.speed * 0.01f;
        EXPECT_EQ(arena.host.sounds[0].profile, 25u);
        EXPECT_NEAR(arena.host.sounds[0].gain, std::min(strength - 0.25f, 1.0f), Tolerance);
        EXPECT_NEAR(arena.host.sounds[0].pos.x, 500, Tolerance); // at the contact
    }
    else
        EXPECT_EQ(arena.host.sparks, 0);
}

INSTANTIATE_TEST_SUITE_P(Rebounds, WallBounceSoundTest,
                         testing::Values(WallSoundCase{"Slow", 70, false}, // rebounds at 49 units/s
                                         WallSoundCase{"Fast", 100, true}, WallSoundCase{"Loud", 400, true}),
                         [](const testing::TestParamInfo<WallSoundCase> &info) { return info.param.name; });

TEST(MoveObjectSoundTest, ObjectContactHeardAboveAQuarterUnitPerSecond)
{
    for (F32 speed : {0.2f, 0.3f})
    {
        // A new arena for each speed keeps the sounds of one case out of the other's count.
        PhysicsArena arena;
        MoveItem *a = new TestItem();
        MoveItem *b = new TestItem();
        a->markAsGhost();
        b->markAsGhost();
        arena.add(a, Point(0, 0), Point(speed, 0));
        arena.add(b, Point(120, 0));
        a->move(1, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
        // Both speeds make contact and bounce the other ghost. What differs is the sound: 0.2
        // units/s is silent, 0.3 is heard.
        EXPECT_TRUE(b->isGhostBounced());
        EXPECT_EQ(arena.host.sounds.size(), speed > 0.25f ? 1u : 0u) << speed;
    }
}
