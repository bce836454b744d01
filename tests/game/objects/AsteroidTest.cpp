/*
 * Checks how asteroids and test items are read from level lines, move, collide, take damage and
 * reach a client. Objects are put into a PhysicsArena, whose host keeps sounds, deletions and
 * asteroid hits for the tests to read. The size step ties most of it together: it decides radius
 * and mass, and a hit either lowers it by one and adds a second piece or, at step 1, destroys the
 * asteroid. The update test couples a server asteroid and a ghost in separate arenas through a bit
 * stream, so each change must be sent before the next is made.
 */
#include "game/objects/Asteroid.h"
#include "game/objects/TestItem.h"
#include "tests/game/objects/PhysicsArena.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;

namespace
{

// An absolute bound, wide enough for the largest values compared: floats near 250 lie about
// 0.000015 apart.
constexpr F32 Tolerance = 1e-3f;

// A player record standing in for the owner of a shot.
class TestOwner : public TNL::Object
{
};

// A snapshot of the database. A hit can add a piece or take one out of the typed query, so callers
// need a new list after each hit.
std::vector<Asteroid *> liveAsteroids(PhysicsArena &arena)
{
    std::vector<Asteroid *> result;
    Vector<DatabaseObject *> found;
    arena.host.database->findObjects(TypeNumber::Asteroid, found);
    // The query is by type number, which is what makes the unchecked cast valid.
    for (DatabaseObject *object : found)
        result.push_back(static_cast<Asteroid *>(object));
    return result;
}

} // namespace

TEST(AsteroidTest, NewAsteroidDriftsAtItsSpeed)
{
    Asteroid asteroid;
    EXPECT_EQ(asteroid.getObjectTypeNumber(), TypeNumber::Asteroid);
    EXPECT_EQ(asteroid.getSizeStep(), 3);
    EXPECT_EQ(asteroid.getSizeIndex(), 1);
    // Step 3 has radius 71.2 and mass 4; the split test below finds half of each, 35.6 and 2, at
    // step 2.
    EXPECT_NEAR(asteroid.getRadius(), 71.2f, Tolerance);
    EXPECT_EQ(asteroid.getMass(), 4);
    // Only the length of the velocity is compared, so the test holds for whatever direction the
    // asteroid starts in.
    EXPECT_NEAR(asteroid.getActualVel().len(), 250, Tolerance);
    EXPECT_GE(asteroid.getDesign(), 0);
    EXPECT_LT(asteroid.getDesign(), 4);
    EXPECT_STREQ(asteroid.getKillString().getString(), "crashed into an asteroid");

    // Placing it does not stop it.
    const Point vel = asteroid.getActualVel();
    // A zero velocity is passed in, yet the drift from construction has to survive.
    asteroid.setPosVelAng(Point(5, 5), Point(0, 0), 0);
    EXPECT_EQ(asteroid.getActualVel(), vel);
}

// Rows with a null written form fill sizeStep and pos only to complete the row; the test returns
// before reading them.
struct SizeLineCase
{
    const char *name;
    const char *line;
    S32 sizeStep;
    Point pos;
    const char *written; // null: refused
};

class AsteroidLevelLineTest : public testing::TestWithParam<SizeLineCase>
{
};

TEST_P(AsteroidLevelLineTest, SizeOptionTakesWholeStepsUpToTheLargest)
{
    const SizeLineCase &c = GetParam();
    PhysicsArena arena;
    // Casting the null of a refused line gives null again, so the result can be tested afterwards.
    Asteroid *asteroid = static_cast<Asteroid *>(arena.addLevelLine(c.line));
    if (!c.written)
    {
        EXPECT_EQ(asteroid, nullptr);
        return;
    }
    ASSERT_NE(asteroid, nullptr);
    EXPECT_EQ(asteroid->getSizeStep(), c.sizeStep);
    EXPECT_EQ(asteroid->getRadius(), Asteroid::getRadiusForSize(c.sizeStep));
    EXPECT_EQ(asteroid->getMass(), Asteroid::getMassForSize(c.sizeStep));
    EXPECT_EQ(asteroid->getActualPos(), c.pos);
    EXPECT_EQ(asteroid->toLevelCode(), c.written);
}

// Step 3 is the default and is left out when written; other steps come last, wherever the option
// stood in the line. Whole steps from 0 to 10 are taken, so 4.0 reads as 4 while 2.5 and 11 are
// refused. The names in the rows become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, AsteroidLevelLineTest,
    testing::Values(
        SizeLineCase{"Plain", "Asteroid 10 20", 3, Point(10, 20), "Asteroid 10 20"},
        SizeLineCase{"Small", "Asteroid 10 20 Size=1", 1, Point(10, 20), "Asteroid 10 20 Size=1"},
        SizeLineCase{"AnyCase", "Asteroid size=2 10 20", 2, Point(10, 20), "Asteroid 10 20 Size=2"},
        SizeLineCase{"OtherOptionIgnored", "Asteroid Spin=4 10 20", 3, Point(10, 20), "Asteroid 10 20"},
        SizeLineCase{"BeyondTheNetworkField", "Asteroid 10 20 Size=9", 9, Point(10, 20),
                     "Asteroid 10 20 Size=9"},
        SizeLineCase{"Largest", "Asteroid 10 20 Size=10", 10, Point(10, 20), "Asteroid 10 20 Size=10"},
        SizeLineCase{"Zero", "Asteroid 10 20 Size=0", 0, Point(10, 20), "Asteroid 10 20 Size=0"},
        SizeLineCase{"WholeDecimal", "Asteroid 10 20 Size=4.0", 4, Point(10, 20), "Asteroid 10 20 Size=4"},
        // A level error rather than an asteroid of billions of pieces or none.
        SizeLineCase{"TooLarge", "Asteroid 10 20 Size=11", 0, Point(), nullptr},
        SizeLineCase{"Huge", "Asteroid 10 20 Size=99999999999999999999", 0, Point(), nullptr},
        SizeLineCase{"Negative", "Asteroid 10 20 Size=-3", 0, Point(), nullptr},
        SizeLineCase{"NotANumber", "Asteroid 10 20 Size=nan", 0, Point(), nullptr},
        SizeLineCase{"Infinite", "Asteroid 10 20 Size=inf", 0, Point(), nullptr},
        SizeLineCase{"Fraction", "Asteroid 10 20 Size=2.5", 0, Point(), nullptr},
        SizeLineCase{"Empty", "Asteroid 10 20 Size=", 0, Point(), nullptr},
        SizeLineCase{"NoPosition", "Asteroid Size=2", 0, Point(), nullptr}),
    [](const testing::TestParamInfo<SizeLineCase> &info) { return info.param.name; });

TEST(AsteroidTest, EditorStepAndScriptIndexAreBounded)
{
    Asteroid asteroid;
    // Unlike a level line, which may ask for 9 and get it, the setter holds the step at
    // MaxSizeStep.
    asteroid.setSizeStep(9);
    EXPECT_EQ(asteroid.getSizeStep(), Asteroid::MaxSizeStep);
    asteroid.setSizeStep(1);
    EXPECT_EQ(asteroid.getSizeStep(), 1);
    EXPECT_EQ(Asteroid::getSizeCount(), 4);

    // The two lists run in parallel: the value at an index belongs to the key at the same index.
    // The 1 is the step set last.
    Vector<std::string> keys, values;
    asteroid.fillAttributesVectors(keys, values);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0], "Size");
    EXPECT_EQ(values[0], "1");
}

// One asteroid of step 3 becomes two of step 2 and then four of step 1, so 1 + 2 + 4 = 7 hits
// clear the arena.
TEST(AsteroidTest, SevenHitsDestroyANewAsteroid)
{
    PhysicsArena arena;
    arena.addLevelLine("Asteroid 0 0");
    TestShip shooter;
    TestOwner owner;
    // A hit is credited to the owner of the damaging object, so the ship needs one for the hits to
    // be recorded.
    shooter.setOwner(&owner);
    DamageInfo hit;
    hit.damagingObject = &shooter;

    S32 hits = 0;
    for (std::vector<Asteroid *> asteroids = liveAsteroids(arena); !asteroids.empty();
         asteroids = liveAsteroids(arena))
    {
        Asteroid *target = asteroids.front();
        // Read before the hit, because damageObject changes the step of this very object.
        const S32 step = target->getSizeStep();
        target->damageObject(&hit);
        hits++;
        if (step > 1)
        {
            // The asteroid that was hit stays in play as one of the two pieces, at full speed, and
            // is marked dirty so that clients learn its new size.
            EXPECT_EQ(target->getSizeStep(), step - 1);
            EXPECT_NEAR(target->getActualVel().len(), Asteroid::Speed, Tolerance);
            EXPECT_EQ(target->getDirtyMask() & Asteroid::SizeMask, Asteroid::SizeMask);
        }
        else
        {
            EXPECT_TRUE(target->isExploded());
            EXPECT_TRUE(target->isDeleted()); // off every typed query, deleted later
            EXPECT_EQ(arena.host.deleteDelays.back(), Asteroid::ExplodedDeleteDelayMs);
            // If this hit counted, the totals below would show more than 7 recorded hits or more
            // than 4 deletions.
            target->damageObject(&hit); // nothing more
        }
        // Fatal, because pieces that never ran out would otherwise keep the loop going for ever.
        ASSERT_LE(hits, 7);
    }
    EXPECT_EQ(hits, 7);
    // Only the four smallest pieces are deleted; a split reuses its asteroid. Splits and final
    // hits both count as asteroid hits, hence 7.
    EXPECT_EQ(arena.host.deleteList.size(), 4u);
    ASSERT_EQ(arena.host.asteroidHits.size(), 7u);
    EXPECT_EQ(arena.host.asteroidHits[0], &owner);
}

TEST(AsteroidTest, SplitHalvesFlyApart)
{
    PhysicsArena arena;
    Asteroid *asteroid = static_cast<Asteroid *>(arena.addLevelLine("Asteroid 100 -50"));
    // No damagingObject is set: the asteroid splits all the same, but there is nobody to credit.
    DamageInfo hit;
    asteroid->damageObject(&hit);
    const std::vector<Asteroid *> halves = liveAsteroids(arena);
    ASSERT_EQ(halves.size(), 2u);
    for (Asteroid *half : halves)
    {
        EXPECT_EQ(half->getSizeStep(), 2);
        EXPECT_NEAR(half->getRadius(), 35.6f, Tolerance);
        EXPECT_EQ(half->getMass(), 2);
        // Both halves start on the same spot, which works because asteroids pass through each
        // other.
        EXPECT_EQ(half->getActualPos(), Point(100, -50));
    }
    // The order of the two in the query is left open, hence the absolute difference.
    const F32 between = std::fabs(halves[0]->getActualAngle() - halves[1]->getActualAngle());
    EXPECT_GE(between, Asteroid::MinSplitAngleGap);
    EXPECT_TRUE(arena.host.asteroidHits.empty()); // no player behind the hit
}

TEST(AsteroidTest, PassesThroughAsteroidsBouncesOffTestItems)
{
    PhysicsArena arena;
    Asteroid *a = static_cast<Asteroid *>(arena.addLevelLine("Asteroid 0 0"));
    Asteroid *b = static_cast<Asteroid *>(arena.addLevelLine("Asteroid 100 0"));
    // The velocities from construction are replaced so that the paths are known. At 100 apart with
    // radii of 71.2 the two overlap from the start and are heading into each other.
    a->setActualVel(Point(250, 0));
    b->setActualVel(Point(-250, 0));
    // 0.2 s at 250 covers 50. Any bounce would show in the velocity or the distance.
    a->move(0.2f, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
    EXPECT_EQ(a->getActualVel(), Point(250, 0));
    EXPECT_NEAR(a->getActualPos().x, 50, Tolerance);

    TestItem *ball = static_cast<TestItem *>(arena.addLevelLine("TestItem 300 0"));
    // A free second would carry it from 50 to 300, right onto the test item, so they must meet on
    // the way and share the motion.
    a->move(1, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
    EXPECT_LT(a->getActualVel().x, 250);
    EXPECT_GT(ball->getActualVel().x, 0);
}

struct ShipContactCase
{
    const char *name;
    bool shield;
    bool spawnShield;
    bool asteroidDamaged;
};

class AsteroidShipTest : public testing::TestWithParam<ShipContactCase>
{
};

TEST_P(AsteroidShipTest, ShipTakesDamageAndSoDoesTheAsteroidUnlessShielded)
{
    const ShipContactCase &c = GetParam();
    PhysicsArena arena;
    Asteroid *asteroid = static_cast<Asteroid *>(arena.addLevelLine("Asteroid 0 0"));
    asteroid->setActualVel(Point(250, 0));
    TestShip *ship = arena.add(new TestShip(), Point(200, 0));
    ship->shieldActive = c.shield;
    ship->spawnShield = c.spawnShield;

    // Half a second at 250 covers 125, which with the radius of 71.2 would bring the edge to about
    // 196, enough to meet a ship centred at 200.
    asteroid->move(0.5f, StateActual, false, Vector<TNL::SafePtr<MoveObject>>());
    // One contact gives the ship one hit, also when the asteroid splits during the same move.
    ASSERT_EQ(ship->hits.size(), 1u);
    EXPECT_EQ(ship->hits[0].damageAmount, MoveObject::AsteroidCollisionDamage);
    EXPECT_EQ(ship->hits[0].damagingObject, asteroid);
    EXPECT_EQ(ship->hits[0].damageType, DamageTypePoint);
    // A shield of either kind spares the asteroid, not the ship: the ship's hit above is expected
    // in all three cases.
    EXPECT_EQ(asteroid->getSizeStep(), c.asteroidDamaged ? 2 : 3);
    EXPECT_EQ(liveAsteroids(arena).size(), c.asteroidDamaged ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Contacts, AsteroidShipTest,
                         testing::Values(ShipContactCase{"Unshielded", false, false, true},
                                         ShipContactCase{"Shield", true, false, false},
                                         ShipContactCase{"SpawnProtection", false, true, false}),
                         [](const testing::TestParamInfo<ShipContactCase> &info) { return info.param.name; });

TEST(AsteroidTest, ClientLeavesUnshieldedShipContactsToTheServer)
{
    Asteroid ghost;
    ghost.markAsGhost();
    TestShip ship;
    // False leaves the contact alone on the client, since an unshielded ship also splits the
    // asteroid, and that is for the server to decide. With a shield nothing splits, so the client
    // may handle the bounce itself.
    EXPECT_FALSE(ghost.collide(&ship));
    ship.shieldActive = true;
    EXPECT_TRUE(ghost.collide(&ship));
    TestItem ball;
    EXPECT_TRUE(ghost.collide(&ball));
    EXPECT_FALSE(ghost.collide(&ghost));
}

TEST(AsteroidTest, UpdatesCarrySizeDesignAndDestruction)
{
    PhysicsArena serverArena;
    Asteroid &server = *static_cast<Asteroid *>(serverArena.addLevelLine("Asteroid 0 0 Size=2"));
    PhysicsArena arena;
    Asteroid *ghost = new Asteroid();
    ghost->markAsGhost();
    // The ghost joins its own arena so that the sounds it makes are recorded there, apart from the
    // server's.
    ghost->addToGame(&arena.host, arena.host.database.get());

    // Writes an update, rewinds the stream and lets the ghost read it. Both must end at the same
    // bit, because a reader that takes more or fewer bits would garble whatever follows in the
    // stream.
    auto send = [&](U32 mask)
    {
        TNL::BitStream stream;
        server.writeUpdate(nullptr, mask, &stream);
        const U32 bits = stream.getBitPosition();
        stream.setBitPosition(0);
        ghost->readUpdate(nullptr, &stream);
        EXPECT_EQ(stream.getBitPosition(), bits);
    };

    send(0xFFFFFFFF); // the first update: no sound
    EXPECT_EQ(ghost->getSizeStep(), 2);
    EXPECT_EQ(ghost->getDesign(), server.getDesign());
    EXPECT_EQ(ghost->getRadius(), server.getRadius());
    EXPECT_TRUE(arena.host.sounds.empty());

    server.setSizeStep(1);
    // The ghost still has step 2 and learns of step 1 here, and that change is what it makes
    // heard.
    send(Asteroid::SizeMask); // a split into the smallest pieces
    ASSERT_EQ(arena.host.sounds.size(), 1u);
    EXPECT_EQ(arena.host.sounds[0].profile, Asteroid::SfxExplodeMedium);

    DamageInfo hit;
    // The server asteroid is at step 1 by now, so this hit destroys it instead of splitting it.
    server.damageObject(&hit);
    ASSERT_TRUE(server.isExploded());
    send(Asteroid::ExplodedMask);
    send(Asteroid::ExplodedMask); // again: heard once
    EXPECT_TRUE(ghost->isExploded());
    EXPECT_FALSE(ghost->isCollisionEnabled());
    ASSERT_EQ(arena.host.sounds.size(), 2u);
    EXPECT_EQ(arena.host.sounds[1].profile, Asteroid::SfxExplodeSmall);
}

TEST(TestItemTest, HeptagonOutlineAndKnockBack)
{
    TestItem item;
    item.setPos(Point(10, 0));
    const Vector<Point> &outline = *item.getOutline();
    ASSERT_EQ(outline.size(), 7);
    // The first corner lies on the positive x axis from the centre: 10 + 60 = 70.
    EXPECT_NEAR(outline[0].x, 70, Tolerance);
    EXPECT_NEAR(outline[0].y, 0, Tolerance);
    for (const Point &corner : outline)
        EXPECT_NEAR(corner.distanceTo(Point(10, 0)), 60, Tolerance);
    // The editor radius grows with the scale given: 60 x 2 = 120.
    EXPECT_EQ(item.getEditorRadius(2), 120);

    // Hit from the left with an impulse of 100: 0.3 x 100 / mass 4.
    DamageInfo hit;
    // The push runs from the hit point to the centre, here straight along x, so the 50 of the
    // impulse along y adds nothing.
    hit.collisionPoint = Point(0, 0);
    hit.impulseVector = Point(100, 50);
    item.damageObject(&hit);
    EXPECT_NEAR(item.getActualVel().x, 7.5f, Tolerance);
    EXPECT_NEAR(item.getActualVel().y, 0, Tolerance);
}
