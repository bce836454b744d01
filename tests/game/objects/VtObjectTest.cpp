/*
 * Exercises the behaviour game objects share: identity, copying, packing for the network, joining
 * and leaving a game, hit queries, blast damage and the editor's view of them. Targets are joined
 * to a TestHost, which plays the game, and the tests read the effects back from its lists and
 * counters or from the hits a target recorded. Deletion takes two stages there: the object is
 * queued first and leaves the database when the host processes its list. Bit stream tests write,
 * rewind, then read with the matching call, since the two sides must agree on every width.
 */
#include "ObjectTargets.h"
#include "TestHost.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "tests/core/PointLists.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace Vyn;

namespace
{

// Both numbers come from counters shared between objects, so the test compares two neighbours
// instead of fixed values. Building another object between them would break the differences of
// one. Automatic ids stay below zero, apart from the positive ids a level can give.
TEST(VtObjectIdentity, SerialNumbersCountUpAndAutomaticIdsDown)
{
    Target first(TypeNumber::TestItem);
    Target second(TypeNumber::TestItem);
    EXPECT_EQ(second.getSerialNumber(), first.getSerialNumber() + 1);
    EXPECT_EQ(second.getUserAssignedId(), first.getUserAssignedId() - 1);
    EXPECT_LT(first.getUserAssignedId(), 0);
    EXPECT_EQ(first.getTeam(), -1);
}

// Only a positive id is written after the class word: -5 and 0 leave "Turret" bare, 7 gives
// "Turret!7". The second argument decides whether a zero is stored: with false the 7 survives,
// with true it is replaced by 0.
TEST(VtObjectIdentity, LevelIdsOnlyPositiveReachTheClassWord)
{
    Target turret(TypeNumber::Turret);
    turret.setUserAssignedId(-5, true);
    EXPECT_EQ(turret.appendId("Turret"), "Turret");
    turret.setUserAssignedId(0, true);
    EXPECT_EQ(turret.appendId("Turret"), "Turret");
    turret.setUserAssignedId(7, false);
    EXPECT_EQ(turret.appendId("Turret"), "Turret!7");

    turret.setUserAssignedId(0, false);
    EXPECT_EQ(turret.getUserAssignedId(), 7);
    turret.setUserAssignedId(0, true);
    EXPECT_EQ(turret.getUserAssignedId(), 0);
}

// A copy starts outside the game and the database, with no selected vertices and without the proxy
// flag. The flag is a byte the object sets to 1 when it goes away, so a copy that shared it would
// mark the original as gone.
TEST(VtObjectIdentity, CopiesGetANewSerialNumberAndNoScriptProxy)
{
    TestHost host;
    U8 defunct = 0;
    Target *original = new Target(TypeNumber::TestItem, Point(5, 5));
    original->addToGame(&host, host.database.get());
    original->setProxyFlag(&defunct);
    original->selectVert(0);

    VtObject *copy = original->newCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getSerialNumber(), original->getSerialNumber());
    EXPECT_EQ(copy->getGame<TestHost>(), nullptr);
    EXPECT_FALSE(copy->isVertSelected(0));
    EXPECT_FALSE(copy->isInDatabase());
    delete copy;
    EXPECT_EQ(defunct, 0) << "the copy must not write into the original's proxy";

    // The true argument has the object destroyed as well as removed, so no delete follows. The
    // call with false in the joining test leaves the object to its caller.
    original->removeFromGame(true);
    EXPECT_EQ(defunct, 1);
    EXPECT_EQ(host.database->getObjectCount(), 0);
}

// Four bits hold 0 to 15, so with the offset of two the teams from -2 to 13 fit: -2 goes out as 0
// and 13 as 15. The raw bits are checked before readTeam, because a wrong offset used on both
// sides would still survive a round trip.
TEST(VtObjectNetwork, TeamsTravelInFourBitsOffsetByTwo)
{
    Target object(TypeNumber::TestItem);
    const S32 teams[] = {-2, -1, 0, 13};
    const U32 wire[] = {0, 1, 2, 15};
    for (S32 i = 0; i < 4; i++)
    {
        TNL::BitStream stream;
        object.setTeam(teams[i]);
        object.writeTeam(&stream);
        EXPECT_EQ(stream.getBitPosition(), 4u);
        stream.setBitPosition(0);
        EXPECT_EQ(stream.readInt(4), wire[i]);

        Target reader(TypeNumber::TestItem);
        stream.setBitPosition(0);
        reader.readTeam(&stream);
        EXPECT_EQ(reader.getTeam(), teams[i]);
    }
    // The change must still be marked here: writing the team to a stream does not clear its dirty
    // bit.
    EXPECT_NE(object.getDirtyMask() & VtObject::TeamMask, 0u);
}

// The bits are the whole size on the wire, flags included, so the size alone tells which of the
// forms was chosen.
struct VelocityCase
{
    Point velocity;
    U32 maxLength;
    U32 bits;
};

// One flag bit is enough for a zero velocity; the other forms start with two. Raw form adds two
// 32-bit floats, 66 bits in all. Compact form adds a 10-bit direction and a length just wide
// enough for maxLength: 8 bits for 255, 9 for 511. Writer and reader must therefore be given the
// same maxLength.
TEST(VtObjectNetwork, CompressedVelocityForms)
{
    const F32 inf = std::numeric_limits<F32>::infinity();
    const VelocityCase cases[] = {
        {Point(0.9f, 0), 255, 1},                                         // truncates to length 0
        {Point(300, 0), 255, 2 + 64},                                     // too long: raw floats
        {Point(0, 100), 255, 2 + 10 + 8},                                 // direction and 8-bit length
        {Point(-60, -80), 511, 2 + 10 + 9}, {Point(inf, 0), 255, 2 + 64}, // no integer length: raw
    };
    for (const VelocityCase &entry : cases)
    {
        TNL::BitStream stream;
        VtObject::writeCompressedVelocity(entry.velocity, entry.maxLength, &stream);
        EXPECT_EQ(stream.getBitPosition(), entry.bits) << entry.velocity.toString();

        stream.setBitPosition(0);
        // Starts away from zero, so the one-bit form passes only if the reader really writes a
        // zero velocity.
        Point read(1, 1);
        VtObject::readCompressedVelocity(read, entry.maxLength, &stream);
        if (entry.bits == 1)
            EXPECT_EQ(read, Point(0, 0));
        else if (entry.bits == 2 + 64)
            EXPECT_EQ(read, entry.velocity);
        else
        {
            // A full turn in 1024 steps is about 0.006 radians a step, which moves the tip of a
            // velocity of length 100 by some 0.6 units. The tolerance of 1 covers that.
            EXPECT_NEAR(read.x, entry.velocity.x, 1); // a 10-bit direction
            EXPECT_NEAR(read.y, entry.velocity.y, 1);
        }
    }
}

// The expected figures fit a distance term of 1 - distance / 500: -0.2 at 600 and 0.8 at 100. A
// last argument of 3 adds 0.6, and the full update mask adds 2.5, so -0.2 becomes 2.3. Without a
// viewer the result is 0.
TEST(VtObjectNetwork, UpdatePriorityFavoursNearApproachingNewAndWaitingObjects)
{
    Target viewer(TypeNumber::Ship, Point(0, 0), 0);
    Target object(TypeNumber::TestItem, Point(600, 0), 0);
    EXPECT_FLOAT_EQ(object.updatePriority(&viewer, 0xFFFFFFFF, 0), 2.3f);
    EXPECT_FLOAT_EQ(object.updatePriority(&viewer, 1, 3), -0.2f + 0.6f);

    Target near(TypeNumber::TestItem, Point(100, 0), 0);
    EXPECT_FLOAT_EQ(near.updatePriority(&viewer, 1, 0), 0.8f);
    EXPECT_FLOAT_EQ(near.updatePriority(nullptr, 1, 0), 0);
}

TEST(VtObjectLifecycle, JoiningAGameStampsTimeAndCounts)
{
    TestHost host;
    host.currentTime = 1234;
    Target *object = new Target(TypeNumber::TestItem, Point(10, 10));
    object->addToGame(&host, host.database.get());
    EXPECT_EQ(object->getCreationTime(), 1234u);
    EXPECT_EQ(host.objectsAdded, 1u);
    EXPECT_EQ(object->getGame<TestHost>(), &host);
    EXPECT_TRUE(object->isInDatabase());

    object->setScopeAlways();
    ASSERT_EQ(host.scopeAlways.size(), 1u);

    // With false the object only leaves the game and the database. It still exists, and the test
    // has to delete it.
    object->removeFromGame(false);
    EXPECT_FALSE(object->isInDatabase());
    EXPECT_EQ(object->getGame<TestHost>(), nullptr);
    delete object;
}

// The first request wins: the second neither adds an entry nor shortens the delay from 500 to 0.
// Until the list is processed the flag stays in the database, where a search for mountable types
// skips it but a search for any type still finds it.
TEST(VtObjectLifecycle, DeletionQueuesOnceAndHidesTheObject)
{
    TestHost host;
    Target *flag = new Target(TypeNumber::Flag, Point(10, 10));
    flag->addToGame(&host, host.database.get());
    ASSERT_EQ(host.database->getObjectCountOfType(TypeNumber::Flag), 1);

    flag->deleteObject(500);
    flag->deleteObject(0);
    ASSERT_EQ(host.deleteList.size(), 1u);
    EXPECT_EQ(host.deleteDelays[0], 500u);
    EXPECT_TRUE(flag->isDeleted());

    Vector<DatabaseObject *> found;
    host.database->findObjects(isMountableType, found, Rect(0, 0, 20, 20));
    EXPECT_TRUE(found.empty());
    host.database->findObjects(isAnyType, found, Rect(0, 0, 20, 20));
    EXPECT_EQ(found.size(), 1);

    // The flag leaves the database's flag list under its own number.
    host.processDeleteList();
    EXPECT_EQ(host.database->getObjectCount(), 0);
    EXPECT_EQ(host.database->getObjectCountOfType(TypeNumber::Flag), 0);
}

// With no game there is no list to wait in. The safe pointer turns null when its object is
// destroyed, which lets the test see the deletion without touching freed memory.
TEST(VtObjectLifecycle, DeletingAnObjectOutsideAGameDestroysItAtOnce)
{
    TNL::SafePtr<TNL::Object> watch = new Target(TypeNumber::TestItem);
    static_cast<Target *>(watch.getPointer())->deleteObject();
    EXPECT_TRUE(watch.isNull());
}

TEST(VtObjectQueries, SegmentsAndCirclesAgainstCollisionShapes)
{
    // The spine runs along x = 0 with width 4, so the wall's faces lie at x = -2 and x = 2.
    Barrier wall(points({Point(0, -10), Point(0, 10)}), 4, false);
    F32 time = 0;
    // The hit time is the fraction of the segment travelled: from -10 to the face at -2 is 8 of 20
    // units, 0.4. The second segment ends at -5, short of the wall.
    EXPECT_TRUE(VtObject::objectIntersectsSegment(&wall, Point(-10, 0), Point(10, 0), time));
    EXPECT_NEAR(time, 0.4f, 1e-5f);
    EXPECT_FALSE(VtObject::objectIntersectsSegment(&wall, Point(-10, 0), Point(-5, 0), time));

    // The centre is 3 units from the face at x = 2, so a radius of 3.5 reaches it and 2.5 does
    // not.
    EXPECT_TRUE(wall.collisionPolyPointIntersect(Point(5, 0), 3.5f));
    EXPECT_FALSE(wall.collisionPolyPointIntersect(Point(5, 0), 2.5f));

    Target ball(TypeNumber::TestItem, Point(0, 0), 10);
    EXPECT_FALSE(ball.collisionPolyPointIntersect(Point(100, 0), 5)); // no circle, no polygon
    // An object in no database has nothing to search for walls, so its line of sight finds null.
    Target outside(TypeNumber::TestItem);
    Point normal;
    EXPECT_EQ(outside.findObjectLOS(isWallType, 0, Point(-10, 0), Point(10, 0), time, normal), nullptr);
}

// Damage from a blast at the origin, inner radius 100, outer 200.
class RadiusDamageTest : public ::testing::Test
{
  protected:
    Target *add(const Point &pos, U8 typeNumber = TypeNumber::Ship)
    {
        Target *target = new Target(typeNumber, pos);
        target->addToGame(&host, host.database.get());
        return target;
    }

    // Fires the bomb with the fixture's radii and returns the count that radiusDamage reports.
    S32 blast(DamageInfo &info, F32 force = 1)
    {
        return bomb->radiusDamage(Point(0, 0), 100, 200, isExplosionDamageType, info, force);
    }

    // The bomb sits in the database at the centre of its own blast, so the tests can also show
    // that it does not hit itself.
    void SetUp() override
    {
        bomb = add(Point(0, 0), TypeNumber::Mine);
        info.damageAmount = 1;
        info.damagingObject = bomb;
    }

    TestHost host;
    Target *bomb = nullptr;
    DamageInfo info;
};

// Damage is full up to radius 100, then falls as (200 - distance) / 100: 0.5 at 150 and 0 at 200.
// The impulse points away from the centre with a length of force times the same share, so force 2
// gives 2 at 100 and 1 at 150. At 200.5 there is no hit.
TEST_F(RadiusDamageTest, FallsOffLinearlyBetweenTheRadii)
{
    Target *inner = add(Point(100, 0));
    Target *halfway = add(Point(0, -150));
    Target *edge = add(Point(200, 0), TypeNumber::TestItem);
    Target *beyond = add(Point(0, 200.5f));

    EXPECT_EQ(blast(info, 2), 2); // the item at the outer edge is hit but is no ship
    ASSERT_EQ(inner->hits.size(), 1u);
    EXPECT_FLOAT_EQ(inner->hits[0].damageAmount, 1);
    EXPECT_FLOAT_EQ(inner->hits[0].impulseVector.x, 2);
    ASSERT_EQ(halfway->hits.size(), 1u);
    EXPECT_FLOAT_EQ(halfway->hits[0].damageAmount, 0.5f);
    EXPECT_FLOAT_EQ(halfway->hits[0].impulseVector.y, -1);
    ASSERT_EQ(edge->hits.size(), 1u);
    EXPECT_FLOAT_EQ(edge->hits[0].damageAmount, 0);
    EXPECT_TRUE(beyond->hits.empty());
    EXPECT_TRUE(bomb->hits.empty());
}

// The wall at x = 120 crosses the straight line from the blast to the target at x = 150. The
// target on the other side has the same distance and a clear line, so only the wall can explain
// the difference.
TEST_F(RadiusDamageTest, WallsShieldAndTheGameRuleFilters)
{
    Target *shielded = add(Point(150, 0));
    (new Barrier(points({Point(120, -50), Point(120, 50)}), 10, false))
        ->addToGame(&host, host.database.get());
    Target *open = add(Point(-150, 0));

    EXPECT_EQ(blast(info), 1);
    EXPECT_TRUE(shielded->hits.empty());
    EXPECT_EQ(open->hits.size(), 1u);

    host.canDamage = false;
    EXPECT_EQ(blast(info), 0);
}

// Both targets stand inside the inner radius, so distance takes nothing off: the one sharing the
// bomb's owner gets 1 * 0.25 and the other the full 1. Once the bomb is a ghost the damage is 0,
// but the impulse keeps its full length.
TEST_F(RadiusDamageTest, OwnObjectsTakeTheSelfShareAndGhostsOnlyKnockBack)
{
    TNL::Object player;
    bomb->setOwner(&player);
    Target *own = add(Point(50, 0));
    own->setOwner(&player);
    Target *foreign = add(Point(-50, 0));
    info.damageSelfMultiplier = 0.25f;

    blast(info);
    EXPECT_FLOAT_EQ(own->hits[0].damageAmount, 0.25f);
    EXPECT_FLOAT_EQ(foreign->hits[0].damageAmount, 1);

    bomb->markAsGhost();
    blast(info);
    EXPECT_FLOAT_EQ(foreign->hits[1].damageAmount, 0);
    EXPECT_FLOAT_EQ(foreign->hits[1].impulseVector.x, -1);
    // The player is a local and dies before the fixture's objects do, so they must give up their
    // owner first.
    bomb->setOwner(nullptr);
    own->setOwner(nullptr);
}

TEST(EditorFace, SelectionHighlightAndTexts)
{
    Target object(TypeNumber::TestItem);
    EXPECT_TRUE(object.isVertexLitUp(0)); // until the editor first clears it
    object.setLitUp(true);
    EXPECT_TRUE(object.isVertexLitUp(0));
    object.setLitUp(false);
    EXPECT_TRUE(object.isVertexLitUp(NoVertex));

    object.setSelected(true);
    const U32 firstStamp = object.getSelectedTime();
    // Two stamps taken within one tick of the clock would be equal, and the check below needs a
    // strictly later one.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    object.setSelected(true);
    EXPECT_GT(object.getSelectedTime(), firstStamp);

    EXPECT_EQ(object.getInstructionMsg(0), "");
    EXPECT_EQ(object.getInstructionMsg(1), "[Enter] to edit attributes");
    EXPECT_STREQ(object.getOnScreenName(), "getOnScreenName method not implemented!");
    EXPECT_EQ(object.getDockRadius(), 10);
    EXPECT_FLOAT_EQ(object.getEditorRadius(2), 20);
}

TEST(EditorFace, VertexHandlesOfPointsAndPolygons)
{
    Target spawn(TypeNumber::ShipSpawn, Point(3, 4));
    // A new object counts vertex 0 as lit up, which would produce a handle before anything is
    // selected.
    spawn.setLitUp(false);
    Vector<VertexHandle> handles;
    spawn.getHighlightedVertexHandles(2, handles);
    EXPECT_TRUE(handles.empty());

    spawn.setSelected(true);
    spawn.getHighlightedVertexHandles(2, handles);
    ASSERT_EQ(handles.size(), 1);
    EXPECT_TRUE(handles[0].selectedColor);
    EXPECT_FLOAT_EQ(handles[0].halfSize, 10);
    EXPECT_EQ(handles[0].centre, Point(3, 4));

    // Selecting a polygon as a whole gives no handles; its single vertices must be selected or lit
    // up. The handles come in vertex order, so the lit vertex 1 precedes the selected vertex 2,
    // although it was marked later.
    TestPolygon zone(points({Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)}));
    zone.setLitUp(false);
    zone.setSelected(true);
    handles.clear();
    zone.getHighlightedVertexHandles(1, handles);
    EXPECT_TRUE(handles.empty());

    zone.selectVert(2);
    zone.setVertexLitUp(1);
    zone.getHighlightedVertexHandles(1, handles);
    ASSERT_EQ(handles.size(), 2);
    EXPECT_EQ(handles[0].centre, Point(10, 0));
    EXPECT_FALSE(handles[0].selectedColor);
    EXPECT_EQ(handles[1].centre, Point(10, 10));
    EXPECT_TRUE(handles[1].selectedColor);
}

// The dock icon is 40 wide, centred on the given x, and reaches 16 down from the given y, with its
// label 6 further down. A new object is centred on the origin and sized by the grid: 0.9 by 0.3 of
// 255 is 229.5 by 76.5, and the placement offset is half of that.
TEST(PolygonObjects, DockIconAndNewObjectRectangle)
{
    TestHost host;
    TestPolygon zone;
    zone.prepareForDock(&host, Point(100, 200), 1);
    expectPoints(*zone.getOutline(), {Point(80, 200), Point(120, 200), Point(120, 216), Point(80, 216)});
    EXPECT_EQ(zone.getDockLabelPos(), Point(100, 206));
    EXPECT_EQ(zone.getTeam(), 1);

    zone.newObjectFromDock(255);
    EXPECT_EQ(zone.getExtent(), Rect(-114.75f, -38.25f, 114.75f, 38.25f));
    EXPECT_EQ(zone.getInitialPlacementOffset(255), Point(114.75f, 38.25f));
    EXPECT_EQ(zone.getGame<TestHost>(), nullptr);
    EXPECT_EQ(zone.getCentroid(), Point(0, 0));

    Target spawn(TypeNumber::ShipSpawn);
    spawn.prepareForDock(&host, Point(7, 8), -1);
    EXPECT_EQ(spawn.getPos(), Point(7, 8));
    EXPECT_EQ(spawn.getDockLabelPos(), Point(7, 19));
}

} // namespace
