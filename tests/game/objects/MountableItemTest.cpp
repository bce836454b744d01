/*
 * Follows a resource item as it is picked up, carried, dropped and orphaned, on the server and as
 * a client's ghost. The fixture sets one item and one engineer ship in an arena, and the tests
 * mostly drive them by setting a Move and idling on the server path, so that pickups come from
 * real contacts. What the item reports to the game, such as mounts, drops and help items, is read
 * back from the arena's host. Ghosts are marked as such before they join the game and get their
 * state from a rewound bit stream or a direct call.
 */
#include "game/objects/ResourceItem.h"
#include "tests/game/objects/PhysicsArena.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

constexpr F32 Tolerance = 1e-3f;

class ResourceItemTest : public testing::Test
{
  protected:
    ResourceItemTest()
    {
        item = arena.add(new ResourceItem(), Point(0, 0));
        ship = arena.add(new TestShip(), Point(-100, 0));
        // The engineer module is what lets a ship take the item; the bounce test removes it. Team
        // 1 is the value expected later in the host's list of mounted teams.
        ship->modules.push_back(ModuleEngineer);
        ship->setTeam(1);
    }

    // The ship flies into the item (ship first in the tick).
    void shipRunsIntoItem()
    {
        // The ship starts 100 units left of wherever the item is now. At 300 units/s a 500 ms move
        // reaches up to 150 units, so contact is certain, and the helper can be called again after
        // the item has moved.
        ship->setPosVelAng(item->getActualPos() - Point(100, 0), Point(300, 0), 0);
        Move move;
        move.time = 500;
        ship->setCurrentMove(move);
        ship->idle(IdlePathServer);
    }

    // Advances the item alone, which is how the tests run down its drop delay.
    void itemIdles(U32 ms)
    {
        Move move;
        move.time = ms;
        item->setCurrentMove(move);
        item->idle(IdlePathServer);
    }

    PhysicsArena arena;
    ResourceItem *item;
    TestShip *ship;
};

} // namespace

TEST_F(ResourceItemTest, EngineerPicksItUpOnContact)
{
    shipRunsIntoItem();
    EXPECT_TRUE(item->isMounted());
    EXPECT_EQ(item->getMount(), ship);
    ASSERT_EQ(ship->mounted.size(), 1u);
    EXPECT_EQ(ship->getActualVel(), Point(300, 0)); // no bounce
    EXPECT_EQ(arena.host.mountedTeams, std::vector<S32>{1});

    // Carried: it answers the ship's state, never collides, and sits in the
    // database where the ship is.
    EXPECT_EQ(item->getActualPos(), ship->getActualPos());
    EXPECT_EQ(item->getActualVel(), ship->getActualVel());
    EXPECT_FALSE(item->collide(ship));
    itemIdles(32);
    EXPECT_EQ(item->getExtent().min, ship->getExtent().min);
    EXPECT_EQ(item->getExtent().max, ship->getExtent().max);
}

struct BounceCase
{
    const char *name;
    bool engineer;
    bool alreadyCarrying;
};

class ResourceItemBounceTest : public ResourceItemTest, public testing::WithParamInterface<BounceCase>
{
};

TEST_P(ResourceItemBounceTest, ShipsThatCannotTakeItBounceOffIt)
{
    const BounceCase &c = GetParam();
    // The fixture's ship could take the item, so each case breaks one condition: it loses the
    // module, or it already has a load.
    if (!c.engineer) ship->modules.clear();
    ResourceItem *carried = nullptr;
    if (c.alreadyCarrying)
    {
        // The second item is created far from the flight path and mounted by a direct call, so it
        // cannot disturb the contact under test.
        carried = arena.add(new ResourceItem(), Point(1000, 1000));
        carried->mountToShip(ship);
    }
    shipRunsIntoItem();
    EXPECT_FALSE(item->isMounted());
    // The contact passes momentum on: the ship loses some of its 300 units/s and the item starts
    // moving the same way.
    EXPECT_LT(ship->getActualVel().x, 300);
    EXPECT_GT(item->getActualVel().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Ships, ResourceItemBounceTest,
                         testing::Values(BounceCase{"NoEngineer", false, false},
                                         BounceCase{"AlreadyCarrying", true, true}),
                         [](const testing::TestParamInfo<BounceCase> &info) { return info.param.name; });

TEST_F(ResourceItemTest, DropThrowsItAheadAndDelaysTheNextPickup)
{
    shipRunsIntoItem();
    ASSERT_TRUE(item->isMounted());
    ship->setActualVel(Point(100, -40));
    const Point shipPos = ship->getActualPos();

    item->dismount(DismountNormal);
    EXPECT_FALSE(item->isMounted());
    EXPECT_EQ(item->getMount(), nullptr);
    EXPECT_TRUE(ship->mounted.empty());
    EXPECT_EQ(item->getActualPos(), shipPos);
    // The item leaves from the ship's position with 1.5 times its velocity: (100, -40) gives (150,
    // -60).
    EXPECT_EQ(item->getActualVel(), Point(150, -60));
    ASSERT_EQ(arena.host.drops.size(), 1u);
    EXPECT_EQ(arena.host.drops[0].carrier, ship);
    EXPECT_EQ(arena.host.drops[0].reason, DismountNormal);

    // Within 500 ms the ship passes through it.
    item->setActualVel(Point(0, 0));
    // The item was stopped first so that it stays put while it idles. 400 ms leave 100 of the 500
    // ms delay, so the next contact takes nothing, and the 100 ms after it end the delay.
    itemIdles(400);
    EXPECT_TRUE(item->isDropDelayRunning());
    EXPECT_FALSE(item->collide(ship));
    shipRunsIntoItem();
    EXPECT_FALSE(item->isMounted());
    itemIdles(100);
    EXPECT_FALSE(item->isDropDelayRunning());
    shipRunsIntoItem();
    EXPECT_TRUE(item->isMounted());
}

TEST_F(ResourceItemTest, DroppedByADestroyedShipCanBeTakenAtOnce)
{
    shipRunsIntoItem();
    item->dismount(DismountCarrierGone);
    EXPECT_FALSE(item->isDropDelayRunning());
    EXPECT_EQ(arena.host.drops.at(0).reason, DismountCarrierGone);

    TestShip *other = arena.add(new TestShip(), Point(300, 300));
    other->modules.push_back(ModuleEngineer);
    // collide() answers false both when the item is taken and when the contact is ignored, so the
    // mount has to be checked as well.
    EXPECT_FALSE(item->collide(other)); // taken instead of bounced
    EXPECT_EQ(item->getMount(), other);

    // An exploded ship takes nothing.
    item->dismount(DismountCarrierGone);
    // The item is free again and this dismount reason starts no delay, which leaves the exploded
    // flag as the reason for the refusal.
    other->exploded = true;
    EXPECT_FALSE(item->collide(other));
    EXPECT_FALSE(item->isMounted());
}

TEST_F(ResourceItemTest, ItemOutlivesItsCarrier)
{
    shipRunsIntoItem();
    delete ship;
    // The reference to the carrier clears itself when the ship is deleted, but the mounted state
    // stays. Mounted with a null mount is therefore a valid state that code calling getMount()
    // must handle.
    EXPECT_EQ(item->getMount(), nullptr);
    EXPECT_TRUE(item->isMounted()); // until it is dropped
    itemIdles(32);                  // nothing to follow, nothing happens
    // With no carrier to answer for it, the item reports its own stored position again.
    EXPECT_EQ(item->getActualPos(), item->getStatePos(StateActual));
    item->dismount(DismountCarrierGone);
    EXPECT_FALSE(item->isMounted());
}

TEST_F(ResourceItemTest, MountWithoutAGhostOfTheCarrierIsSentAgainLater)
{
    shipRunsIntoItem();
    // No connection holds a ghost of the ship: the mount stays pending.
    TNL::BitStream stream;
    // writeUpdate() returns the mask bits that still have to be sent. MountMask stays among them
    // because the carrier could not be named to the receiver.
    const U32 pending = item->writeUpdate(nullptr, 0xFFFFFFFF, &stream);
    EXPECT_EQ(pending & MountableItem::MountMask, MountableItem::MountMask);

    // The client marks the item mounted without a carrier and draws nothing.
    ResourceItem *ghost = new ResourceItem();
    ghost->markAsGhost();
    ghost->addToGame(&arena.host, arena.host.database.get());
    stream.setBitPosition(0);
    ghost->readUpdate(nullptr, &stream);
    EXPECT_TRUE(stream.isValid());
    EXPECT_TRUE(ghost->isMounted());
    EXPECT_EQ(ghost->getMount(), nullptr);
    EXPECT_FALSE(ghost->collide(ship));

    // A later update that it was dropped frees it.
    item->dismount(DismountNormal);
    TNL::BitStream drop;
    item->writeUpdate(nullptr, item->getDirtyMask(), &drop);
    drop.setBitPosition(0);
    ghost->readUpdate(nullptr, &drop);
    EXPECT_FALSE(ghost->isMounted());
    EXPECT_EQ(ghost->getActualPos(), item->getActualPos());
}

TEST_F(ResourceItemTest, ClientShowsTheCarryingHelpWhileItsOwnShipCarries)
{
    const struct
    {
        bool local;
        std::vector<S32> mounted, dropped; // help shown as +id, hidden as -id
    } cases[] = {{true, {39}, {39, -39}}, {false, {}, {}}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.local ? "the local player's ship" : "another player's ship");
        // Both cases share one host, so entries left by the previous case must go first.
        arena.host.helpItems.clear();
        ship->local = c.local;
        ResourceItem *ghost = new ResourceItem();
        ghost->markAsGhost();
        ghost->addToGame(&arena.host, arena.host.database.get());
        ghost->mountToShip(ship);
        EXPECT_EQ(arena.host.helpItems, c.mounted);
        EXPECT_TRUE(arena.host.mountedTeams.empty()); // the server's hook only

        ghost->dismount(DismountNormal);
        // The list was not cleared after mounting, so it holds both events in order: 39 shown,
        // then -39 hidden.
        EXPECT_EQ(arena.host.helpItems, c.dropped);
        EXPECT_TRUE(ghost->isMounted()); // a client learns that from the server
        EXPECT_TRUE(arena.host.drops.empty());
    }
}

TEST(ResourceItemShapeTest, StarAroundTheDrawnPosition)
{
    ResourceItem item;
    item.setPos(Point(100, 50));
    const Vector<Point> &outline = *item.getOutline();
    ASSERT_EQ(outline.size(), 8);
    // The tips checked lie 20 units from the centre (100 - 20 = 80, 50 - 20 = 30), and the inner
    // corner lies 8 units off on both axes, at (92, 58).
    EXPECT_EQ(outline[0], Point(80, 50));
    EXPECT_EQ(outline[2], Point(100, 30));
    EXPECT_EQ(outline[7], Point(92, 58));
    EXPECT_FALSE(item.makesCarrierVisible());
    EXPECT_EQ(item.getEditorRadius(1), 22);

    // Damage only knocks it away from the hit point.
    DamageInfo hit;
    hit.collisionPoint = Point(90, 50);
    hit.impulseVector = Point(100, 0);
    item.damageObject(&hit);
    // The item is at rest, so the whole impulse of 100 counts as excess and gives 30 units/s,
    // pointing away from the hit on its left.
    EXPECT_NEAR(item.getActualVel().x, 100 * 0.3f, Tolerance); // 0.3 of the excess per unit mass
    EXPECT_NEAR(item.getActualVel().y, 0, Tolerance);
}
