#include "game/objects/MoveItem.h"
#include "game/objects/TestItem.h"
#include "tests/game/objects/PhysicsArena.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Vyn;

namespace
{

// A plain moving item of any radius and mass.
class Ball : public MoveItem
{
  public:
    Ball(F32 radius = 10, F32 mass = 1) : MoveItem(Point(0, 0), true, radius, mass)
    {
        setObjectTypeNumber(TypeNumber::TestItem);
    }
};

// A pickup: consumes every contact with a moving object and counts them.
class Pickup : public Item
{
  public:
    explicit Pickup(const Point &pos) : Item(15)
    {
        setObjectTypeNumber(TypeNumber::RepairItem);
        setPos(pos);
    }
    bool collide(VtObject *other) override { return true; }
    bool collided(VtObject *other, U32 stateIndex) override
    {
        taken++;
        return true;
    }
    S32 taken = 0;
};

// An object that counts how often the collision search asked about it.
class Watcher : public Item
{
  public:
    explicit Watcher(const Point &pos) : Item(10)
    {
        setObjectTypeNumber(TypeNumber::Zone);
        setPos(pos);
    }
    bool collide(VtObject *other) override
    {
        asked++;
        return false;
    }
    S32 asked = 0;
};

constexpr F32 Tolerance = 1e-3f;

class MoveObjectTest : public testing::Test
{
  protected:
    // A room of inner half size 500 (wall line at 525, 50 wide).
    MoveObjectTest() { arena.addSquareRoom(525, 50); }

    Vector<TNL::SafePtr<MoveObject>> noDisplacers;
    PhysicsArena arena;
};

} // namespace

TEST_F(MoveObjectTest, StraightIntoAWallLeavesAtSeventyPercent)
{
    Ball *ball = arena.add(new Ball(10), Point(400, 0), Point(100, 0));
    for (S32 i = 0; i < 40 && ball->getActualVel().x > 0; i++)
        arena.step();
    EXPECT_NEAR(ball->getActualVel().x, -70, Tolerance);
    EXPECT_NEAR(ball->getActualVel().y, 0, Tolerance);
    EXPECT_EQ(arena.wallPenetration(ball), 0);
}

TEST_F(MoveObjectTest, GlancingContactKeepsTheTangentialSpeed)
{
    Ball *ball = arena.add(new Ball(10), Point(400, 0), Point(100, 50));
    for (S32 i = 0; i < 40 && ball->getActualVel().x > 0; i++)
        arena.step();
    EXPECT_NEAR(ball->getActualVel().x, -70, Tolerance);
    EXPECT_NEAR(ball->getActualVel().y, 50, Tolerance);
}

struct HeadOnCase
{
    const char *name;
    F32 mass1, vel1, mass2, vel2;
    F32 expected1, expected2;
};

class HeadOnTest : public MoveObjectTest, public testing::WithParamInterface<HeadOnCase>
{
};

TEST_P(HeadOnTest, MomentumWithRestitutionAlongTheLineOfCentres)
{
    const HeadOnCase &c = GetParam();
    Ball *a = arena.add(new Ball(10, c.mass1), Point(-100, 0), Point(c.vel1, 0));
    Ball *b = arena.add(new Ball(10, c.mass2), Point(100, 0), Point(c.vel2, 0));
    for (S32 i = 0; i < 100 && a->getActualVel().x == c.vel1; i++)
        arena.step();
    EXPECT_NEAR(a->getActualVel().x, c.expected1, Tolerance);
    EXPECT_NEAR(b->getActualVel().x, c.expected2, Tolerance);
    EXPECT_NEAR(a->getActualVel().y, 0, Tolerance);
    EXPECT_GE(b->getActualPos().x - a->getActualPos().x, 20 - Tolerance); // no overlap
}

INSTANTIATE_TEST_SUITE_P(Collisions, HeadOnTest,
                         testing::Values(HeadOnCase{"EqualMasses", 1, 100, 1, -100, -90, 90},
                                         // a' = (m1 a + m2 b + 0.9 m2 (b - a)) / (m1 + m2)
                                         HeadOnCase{"HeavyHitsLightAtRest", 10, 100, 1, 0,
                                                    (1000 - 90) / 11.0f, (1000 + 900) / 11.0f},
                                         HeadOnCase{"LightHitsHeavyAtRest", 1, 100, 10, 0,
                                                    (100 - 900) / 11.0f, (100 + 90) / 11.0f}),
                         [](const testing::TestParamInfo<HeadOnCase> &info) { return info.param.name; });

TEST_F(MoveObjectTest, ObjectAtRestDoesNotSearch)
{
    Ball *ball = arena.add(new Ball(10), Point(0, 0));
    Watcher *watcher = new Watcher(Point(5, 0));
    watcher->addToGame(&arena.host, arena.host.database.get());
    EXPECT_EQ(ball->move(0.032f, StateActual, false, noDisplacers), 0);
    EXPECT_EQ(watcher->asked, 0);

    ball->setActualVel(Point(100, 0));
    ball->move(0.032f, StateActual, false, noDisplacers);
    EXPECT_EQ(watcher->asked, 1);
}

TEST_F(MoveObjectTest, ConsumedContactIsSteppedOverWithoutATry)
{
    Ball *ball = arena.add(new Ball(10), Point(0, 0), Point(1000, 0));
    std::vector<Pickup *> pickups;
    // More pickups on the path than the step has tries.
    for (S32 i = 0; i < 10; i++)
    {
        pickups.push_back(new Pickup(Point(40 + 30 * F32(i), 0)));
        pickups.back()->addToGame(&arena.host, arena.host.database.get());
    }
    const F32 distance = ball->move(0.4f, StateActual, false, noDisplacers);
    EXPECT_NEAR(distance, 400, Tolerance);
    EXPECT_NEAR(ball->getActualPos().x, 400, Tolerance);
    EXPECT_EQ(ball->getActualVel(), Point(1000, 0));
    for (Pickup *pickup : pickups)
    {
        EXPECT_EQ(pickup->taken, 1);
        EXPECT_TRUE(pickup->isCollisionEnabled()); // switched on again afterwards
    }
}

TEST_F(MoveObjectTest, ObjectMovingAwayIsPushedAheadNotBounced)
{
    // The leader moves away as fast as the follower approaches: touching,
    // along the same line. The follower pushes it clear and keeps going.
    Ball *follower = arena.add(new Ball(10), Point(0, 0), Point(100, 0));
    Ball *leader = arena.add(new Ball(10), Point(20, 0), Point(100, 0));
    const F32 distance = follower->move(0.1f, StateActual, false, noDisplacers);

    EXPECT_EQ(follower->getActualVel(), Point(100, 0));
    EXPECT_EQ(leader->getActualVel(), Point(100, 0));
    EXPECT_NEAR(distance, 10, Tolerance); // measured from the follower's own start
    // The leader cleared the follower's target (x = 10) and moved on for
    // the extra 2 ms.
    EXPECT_NEAR(leader->getActualPos().x, 30 + 100 * MoveObject::PushTimeMargin, 0.01f);
}

TEST_F(MoveObjectTest, StationaryObjectIsBounced)
{
    Ball *striker = arena.add(new Ball(10), Point(0, 0), Point(100, 0));
    Ball *target = arena.add(new Ball(10), Point(30, 0));
    striker->move(0.2f, StateActual, false, noDisplacers);
    EXPECT_NEAR(striker->getActualVel().x, 5, Tolerance); // (100 - 90) / 2
    EXPECT_NEAR(target->getActualVel().x, 95, Tolerance); // (100 + 90) / 2
    // Struck again while already moving away faster, it is pushed clear of
    // where the striker ends: 0.5 units short of contact, plus 2 ms at 95.
    EXPECT_NEAR(target->getActualPos().x, 30 + 0.5f + 95 * MoveObject::PushTimeMargin, 0.01f);
}

TEST_F(MoveObjectTest, PushedObjectStopsAtTheFirstMemberOfItsChain)
{
    // Displaced by the chain, the pushed object moves straight back into a
    // member of it: it stops at the contact and pushes or bounces nothing.
    Ball *pusher = arena.add(new Ball(10), Point(0, 0), Point(50, 0));
    Ball *pushed = arena.add(new Ball(10), Point(40, 0), Point(-100, 0));
    Vector<TNL::SafePtr<MoveObject>> chain;
    chain.push_back(pusher);

    pushed->move(0.5f, StateActual, true, chain);
    EXPECT_NEAR(pushed->getActualPos().x, 20, Tolerance);
    EXPECT_EQ(pushed->getActualVel(), Point(-100, 0));
    EXPECT_EQ(pusher->getActualVel(), Point(50, 0));
    EXPECT_EQ(pusher->getActualPos(), Point(0, 0));
}

TEST_F(MoveObjectTest, PushChainIntoAWallKeepsEveryoneApartAndOutOfTheWall)
{
    // A touching row of balls rolls together into the wall: pushes pass
    // along the row, the front one rebounds, and nothing is pushed back
    // through its pusher.
    std::vector<Ball *> row;
    for (S32 i = 0; i < 5; i++)
        row.push_back(arena.add(new Ball(20, 1), Point(300 + 40 * F32(i), 0), Point(200, 0)));

    F32 energy = 5 * 200 * 200;
    for (S32 stepIndex = 0; stepIndex < 200; stepIndex++)
    {
        arena.step();
        F32 nowEnergy = 0;
        for (S32 i = 0; i < 5; i++)
        {
            nowEnergy += row[i]->getActualVel().lenSquared();
            EXPECT_LT(arena.wallPenetration(row[i]), 0.01f) << "step " << stepIndex;
            for (S32 j = i + 1; j < 5; j++)
                EXPECT_GT(row[i]->getActualPos().distanceTo(row[j]->getActualPos()), 40 - 0.01f)
                    << "balls " << i << " and " << j << " at step " << stepIndex;
        }
        EXPECT_LE(nowEnergy, energy * 1.0001f) << "step " << stepIndex;
        energy = nowEnergy;
    }
}

TEST_F(MoveObjectTest, WedgedObjectStops)
{
    // A corridor a little narrower than the ball: it touches both sides and
    // every try ends at once, so the step gives up and the ball stops.
    arena.addLevelLine("PolyWall -200 29.5 200 29.5 200 100 -200 100");
    arena.addLevelLine("PolyWall -200 -29.5 -200 -100 200 -100 200 -29.5");
    Ball *ball = arena.add(new Ball(30), Point(0, 0), Point(100, 40));
    arena.step();
    EXPECT_EQ(ball->getActualVel(), Point(0, 0));
    EXPECT_EQ(ball->getActualPos(), Point(0, 0));
}

TEST_F(MoveObjectTest, CentreInsideAWallMovesOut)
{
    arena.addLevelLine("PolyWall -50 -50 50 -50 50 50 -50 50");
    Ball *ball = arena.add(new Ball(10), Point(0, 0), Point(300, 0));
    for (S32 i = 0; i < 20; i++)
        arena.step();
    EXPECT_EQ(arena.wallPenetration(ball), 0);
    EXPECT_GT(ball->getActualPos().x, 60);
}

TEST_F(MoveObjectTest, NeverEndsInsideAWallOverManyRandomSteps)
{
    // Obstacles of both wall kinds inside the room, a heavy and a light
    // ball, random step lengths and now and then a random kick.
    arena.addLevelLine("BarrierMaker 30 -300 -200 -100 100 200 150");
    arena.addLevelLine("PolyWall 100 -300 300 -250 250 -100");
    arena.addLevelLine("PolyWall -400 300 -300 350 -350 400");
    TestItem *heavy = static_cast<TestItem *>(arena.addLevelLine("TestItem 0 -350"));
    Ball *light = arena.add(new Ball(15, 1), Point(350, 350));
    ASSERT_NE(heavy, nullptr);
    const std::vector<MoveObject *> movers = {heavy, light};

    std::mt19937 random(12);
    std::uniform_int_distribution<U32> stepMs(1, 100);
    std::uniform_real_distribution<F32> kick(-900, 900);
    for (S32 stepIndex = 0; stepIndex < 100000; stepIndex++)
    {
        if (stepIndex % 50 == 0)
            for (MoveObject *mover : movers)
                mover->setActualVel(Point(kick(random), kick(random)));
        arena.step(stepMs(random));
        // The sweep stops exactly at the contact: only rounding remains.
        for (MoveObject *mover : movers)
            ASSERT_LT(arena.wallPenetration(mover), 0.001f) << "step " << stepIndex;
    }
}
