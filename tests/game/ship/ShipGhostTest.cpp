// The ship's network form without a connection (raw points), spawn
// protection on the wire, and what a client shows of cloaked ships.
#include "ShipArena.h"

#include "tests/config/CaseTitles.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;

namespace
{

using ShipGhostTest = ShipArena;

// The remaining time is sent as a count of sixteenths of 5000 ms, 312.5 ms each, rounded to the
// nearest. 200 ms is 0.64 of a sixteenth, goes out as 1 and is read as 312; 100 ms is 0.32 and
// goes out as nothing.
TEST(ShipWire, SpawnProtectionTravelsInSixteenths)
{
    struct Case
    {
        U32 remainingMs;
        U32 wire; // 0: no protection sent
        U32 readMs;
    };
    const Case cases[] = {{5000, 16, 5000}, {200, 1, 312}, {100, 0, 0}, {0, 0, 0}, {2500, 8, 2500}};
    for (const Case &c : cases)
    {
        EXPECT_EQ(Ship::spawnShieldToWire(c.remainingMs), c.wire) << c.remainingMs;
        // The reader takes the count less one, 0 to 15. For a count of 0 the unsigned subtraction
        // would wrap round to a huge number.
        if (c.wire)
        {
            EXPECT_EQ(Ship::spawnShieldFromWire(c.wire - 1), c.readMs) << c.remainingMs;
        }
    }
}

TEST_F(ShipGhostTest, AnUpdateCarriesTheMarkedStateToAGhost)
{
    ship->setLoadout(LoadoutTracker("Sensor, Cloak, Triple, Seeker, Bouncer"), true);
    ship->setActualPos(Point(40, -8));
    ship->setActualVel(Point(100, 0));
    fly(ship, holding(1), StepMs, IdlePathServer); // cloak held, on the next client move
    fly(holding(1));
    DamageInfo hit;
    hit.damageAmount = 0.25f;
    ship->damageObject(&hit);
    // The protection has to start after the hit, since while it runs the hit would take no health.
    // Its 200 ms reach the ghost as one sixteenth, the 312 expected below.
    ship->getSpawnShieldTimer().reset(200, Ship::SpawnShieldMs);

    TNL::PacketStream stream;
    const U32 mask = Ship::LoadoutMask | Ship::HealthMask | Ship::PositionMask | Ship::ModulePrimaryMask |
                     Ship::SpawnShieldMask | Ship::MoveMask;
    // The returned mask holds the states still to be sent; 0 means that all of them went into this
    // update.
    EXPECT_EQ(ship->writeUpdate(nullptr, mask, &stream), 0u);
    stream.setBitPosition(0);

    Ship ghost;
    ghost.markAsGhost();
    ghost.readUpdate(nullptr, &stream);
    EXPECT_TRUE(stream.isValid());
    EXPECT_TRUE(ghost.isLoadoutSameAs(ship->getLoadout()));
    EXPECT_NEAR(ghost.getHealth(), 0.75f, 1.0f / 63);
    EXPECT_TRUE(ghost.isModulePrimaryActive(ModuleCloak));
    EXPECT_EQ(ghost.getCloakFadeTimer().getCurrent(), Ship::CloakFadeMs);
    EXPECT_EQ(ghost.getSpawnShieldTimer().getCurrent(), 312u);
    EXPECT_EQ(ghost.getActualPos(), ship->getRenderPos());
    EXPECT_EQ(ghost.getRenderPos(), ghost.getActualPos()); // warped, not smoothed
    EXPECT_EQ(ghost.getActualAngle(), ship->getCurrentMove().angle);
    EXPECT_TRUE(ghost.getCurrentMove().modulePrimary[1]);
}

TEST_F(ShipGhostTest, AnExplosionDisablesTheGhostAndARespawnRevivesIt)
{
    TNL::PacketStream stream;
    ship->writeUpdate(nullptr, Ship::HealthMask, &stream);
    Ship ghost;
    ghost.markAsGhost();
    stream.setBitPosition(0);
    ghost.readUpdate(nullptr, &stream);
    EXPECT_FALSE(ghost.hasExploded());

    DamageInfo kill;
    kill.damageAmount = 2;
    ship->damageObject(&kill);
    ASSERT_TRUE(ship->hasExploded());
    TNL::PacketStream exploded;
    ship->writeUpdate(nullptr, Ship::ExplodedMask | Ship::HealthMask, &exploded);
    exploded.setBitPosition(0);
    ghost.readUpdate(nullptr, &exploded);
    EXPECT_TRUE(ghost.hasExploded());
    EXPECT_EQ(ghost.getHealth(), 0.0f);
    EXPECT_FALSE(ghost.isCollisionEnabled());

    // The killed ship stays dead, so a fresh one writes the living state, and the same ghost reads
    // it as its next update.
    Ship revived;
    TNL::PacketStream alive;
    revived.writeUpdate(nullptr, Ship::HealthMask, &alive);
    alive.setBitPosition(0);
    ghost.readUpdate(nullptr, &alive);
    EXPECT_FALSE(ghost.hasExploded());
    EXPECT_TRUE(ghost.isCollisionEnabled());
}

TEST(ShipWire, AModuleNumberOfSevenReadsAsNoModule)
{
    // Team flag, then the loadout: modules 7 and 0, weapons 0, 5, 3, then
    // alive with nothing else.
    TNL::PacketStream stream;
    stream.writeFlag(false);
    stream.writeFlag(true);
    // These bits are written by hand and must keep the order and widths in which readUpdate takes
    // them. A changed update format has to be followed here, or the later fields are read from the
    // wrong bits.
    for (U32 value : {7u, 0u, 0u, 5u, 3u})
        stream.writeInt(value, Ship::LoadoutSlotBitCount);
    for (int i = 0; i < 9; i++)
        stream.writeFlag(false);
    stream.setBitPosition(0);

    Ship ghost;
    ghost.markAsGhost();
    ghost.readUpdate(nullptr, &stream);
    EXPECT_TRUE(stream.isValid());
    EXPECT_EQ(ghost.getModule(0), ModuleNone);
    EXPECT_EQ(ghost.getModule(1), ModuleShield);
    EXPECT_FALSE(ghost.getLoadout().isValid());
    // The ghost's update runs with it: no table read goes out of range.
    ghost.setCurrentMove(Move());
    ghost.processModules();
    EXPECT_FALSE(ghost.isShieldActive());
}

// ---- The cloak as a client shows it ----

struct AlphaCase
{
    const char *title;
    bool viewerIsSelf;
    bool viewer;
    bool teammate;
    bool sensor;
    F32 distance;
    F32 alpha;
};

void PrintTo(const AlphaCase &entry, std::ostream *out)
{
    *out << entry.title;
}

const AlphaCase AlphaCases[] = {
    {"its own pilot sees a quarter", true, true, false, false, 0, 0.25f},
    {"a team mate sees a quarter", false, true, true, false, 100, 0.25f},
    {"an enemy without Sensor sees nothing", false, true, false, false, 100, 0},
    {"no viewer sees nothing", false, false, false, false, 0, 0},
    {"a Sensor within 300 sees half", false, true, false, true, 250, 0.5f},
    {"a Sensor at 400 sees the falloff", false, true, false, true, 400, 0.5f * 0.5625f * 0.5625f},
    {"a Sensor beyond 500 sees nothing", false, true, false, true, 600, 0},
};

class ShipAlphaTest : public ShipArena, public ::testing::WithParamInterface<AlphaCase>
{
};

TEST_P(ShipAlphaTest, FollowsTheCloakTeamsAndSensors)
{
    const AlphaCase &c = GetParam();
    game.addTeamLine("Blue");
    game.addTeamLine("Red");
    ship->setLoadout(LoadoutTracker("Cloak, Shield, Phaser, Mine, Burst"), true);
    // The moves add up to more than CloakFadeMs plus one step, so the fade is over when the alpha
    // is read. They carry no thrust, which keeps the ship at the origin and makes distance exact.
    for (U32 ms = 0; ms <= Ship::CloakFadeMs + StepMs; ms += StepMs) // faded out
        fly(holding(0));
    ASSERT_TRUE(ship->isModulePrimaryActive(ModuleCloak));

    Ship *viewer = nullptr;
    if (c.viewerIsSelf)
        viewer = ship;
    else if (c.viewer)
    {
        viewer = addShip(game.addPlayer("Viewer"), Point(c.distance, 0), c.teammate ? 0 : 1);
        viewer->setLoadout(LoadoutTracker("Sensor, Shield, Phaser, Mine, Burst"), true);
        viewer->getSpawnShieldTimer().clear();
        // Each separate viewer carries a Sensor in slot 0, and the flag decides whether it is
        // switched on. The enemy said to be without Sensor has one that is not held, and it
        // reveals nothing.
        if (c.sensor) fly(viewer, holding(0));
    }
    EXPECT_NEAR(ship->getRenderAlpha(viewer), c.alpha, 1e-6f);
    // Uncloaked, every viewer sees all of it.
    Ship plain;
    EXPECT_EQ(plain.getRenderAlpha(viewer), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipAlphaTest, ::testing::ValuesIn(AlphaCases), CaseTitleName());

// Here carrying the Sensor is enough: the hunter makes no move and so holds no module, unlike the
// viewers of the alpha test. The range ends between 450 and 510.
TEST_F(ShipGhostTest, ACloakedPilotIsWarnedOfANearbySensor)
{
    ship->setLoadout(LoadoutTracker("Cloak, Shield, Phaser, Mine, Burst"), true);
    fly(holding(0));
    Ship *hunter = addShip(game.addPlayer("Hunter"), Point(450, 0), 1);
    hunter->setLoadout(LoadoutTracker("Sensor, Shield, Phaser, Mine, Burst"), true);
    EXPECT_TRUE(hunter->canSeeCloakedShip(ship));
    hunter->setActualPos(Point(510, 0));
    EXPECT_FALSE(hunter->canSeeCloakedShip(ship));
    EXPECT_FALSE(ship->canSeeCloakedShip(hunter)); // no Sensor, and the hunter is not cloaked
    EXPECT_FALSE(hunter->canSeeCloakedShip(nullptr));
}

} // namespace
