// The ship's update: energy recharge and module drain, cooldown, modules,
// movement under thrust, the position grid and the control state.
#include "ShipArena.h"

#include "game/GameConnection.h"
#include "game/objects/ObjType.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/objects/ObjectTargets.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

using namespace Vyn;

namespace
{

using ShipUpdateTest = ShipArena;

// ---- Energy ----

struct EnergyCase
{
    // Shown as the case's name when a check fails, through PrintTo.
    const char *title;
    // The first two words are the modules in slots 0 and 1, the last three the weapons.
    const char *loadout;
    S32 startEnergy;
    Move move;
    // Flown in whole steps, so 2000 becomes 63 moves of 32 ms, 2016 ms in all.
    U32 idleMsFirst; // ms of untouched moves before the measured one
    // Net of drain and recharge: the Shield costs 40 * 32 = 1280 and gets 256 back, which makes
    // -1024.
    S32 change;      // energy gained by the measured 32 ms move
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EnergyCase. Without it a failure would print the struct's raw bytes instead of the title.
void PrintTo(const EnergyCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Naming the same slot twice holds just that one module, which is how the table writes its
// single-module rows: holdingBoth(1, 1) is the Shield alone. Slots are 0 and 1, and the index is
// not checked.
Move holdingBoth(S32 slotA, S32 slotB)
{
    Move move;
    move.modulePrimary[slotA] = true;
    move.modulePrimary[slotB] = true;
    return move;
}

// Full thrust along x together with one held module. Turbo needs this pairing, since without
// thrust it drains nothing.
Move thrustingWith(S32 slot)
{
    Move move(1, 0, 0);
    move.modulePrimary[slot] = true;
    return move;
}

// Slot 0 is Turbo and slot 1 the Shield, so the slot numbers passed to the move helpers depend on
// this order.
const char *const Shield = "Turbo, Shield, Phaser, Mine, Burst";
// Two draining modules side by side, so that holdingBoth(0, 1) runs both drains in one move.
const char *const ShieldCloak = "Shield, Cloak, Phaser, Mine, Burst";

// The expected values are sums over one 32 ms move. With two drains the recharge is credited once
// per drain: -(40 + 14) * 32 = -1728, plus 2 * 256, gives -1216. Turbo under thrust gives -672 +
// 256 = -416. The last row starts 100 short of the maximum, so the gain of 256 is cut to 100. The
// other rows start at 50000, which keeps a single move clear of both ends.
const EnergyCase EnergyCases[] = {
    {"resting recharges 8 per ms", Shield, 50000, Move(), 0, 256},
    {"after 2 s idle it is 48 per ms", Shield, 50000, Move(), 2000, 1536},
    {"thrust resets the fast recharge", Shield, 50000, Move(1, 0, 0), 2000, 256},
    {"the Shield drains 40 per ms", Shield, 50000, holdingBoth(1, 1), 0, -40 * 32 + 256},
    {"two drains refund the recharge twice", ShieldCloak, 50000, holdingBoth(0, 1), 0,
     -(40 + 14) * 32 + 256 + 256},
    {"Turbo without thrust drains nothing", Shield, 50000, holdingBoth(0, 0), 0, 256},
    {"Turbo with thrust drains 21 per ms", Shield, 50000, thrustingWith(0), 0, -21 * 32 + 256},
    {"full stays full", Shield, 99900, Move(), 0, 100},
};

// The arena is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second fixture base.
class ShipEnergyTest : public ShipArena, public ::testing::WithParamInterface<EnergyCase>
{
};

// Equips the ship, lets it idle if the case asks for it, then measures a single move.
TEST_P(ShipEnergyTest, RechargesAndDrainsByTheMove)
{
    const EnergyCase &c = GetParam();
    equip(c.loadout, c.startEnergy);
    for (U32 ms = 0; ms < c.idleMsFirst; ms += StepMs)
        fly(Move());
    // Read after the idle moves, so what they recharged does not count towards the change.
    const S32 before = ship->getEnergy();
    fly(c.move);
    EXPECT_EQ(ship->getEnergy() - before, c.change);
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipEnergyTest, ::testing::ValuesIn(EnergyCases), CaseTitleName());

// A resting ship keeps its protection but gains no energy, where an unprotected one would gain 256
// in the same move. The first thrust then stops the timer at once rather than letting it run out.
TEST_F(ShipUpdateTest, SpawnProtectionGainsNothingAndThrustEndsIt)
{
    ship->getSpawnShieldTimer().reset();
    equip(Shield, 50000);
    fly(Move());
    EXPECT_EQ(ship->getEnergy(), 50000);
    EXPECT_GT(ship->getSpawnShieldTimer().getCurrent(), 0u);
    // Cleared here so that the bit checked at the end can only come from the thrusting move.
    ship->clearDirty(Ship::SpawnShieldMask);
    fly(Move(0, 1, 0));
    EXPECT_EQ(ship->getSpawnShieldTimer().getCurrent(), 0u);
    EXPECT_TRUE(ship->getDirtyMask() & Ship::SpawnShieldMask);
}

// Follows the Shield through a whole cooldown: run dry, switched off, held without effect while
// energy recovers, and back on. The button is held in every move, so the changes come from the
// cooldown and not from the input.
TEST_F(ShipUpdateTest, AShieldRunDryStaysOffUntilEnergyPassesTheThreshold)
{
    // At a net 1024 per step, 3000 falls to 1976 and 952, and the third step empties it.
    equip(Shield, 3000);
    S32 steps = 0;
    // The cap of 100 steps ends the loop if the cooldown never comes; the assertion after it then
    // stops the test.
    while (!ship->isCooldownNeeded() && steps++ < 100)
        fly(holding(1));
    ASSERT_TRUE(ship->isCooldownNeeded());
    EXPECT_EQ(ship->getEnergy(), 0);
    fly(holding(1)); // the next step switches it off
    EXPECT_FALSE(ship->isShieldActive());

    // Held on, it stays off while energy recovers to the threshold.
    while (ship->getEnergy() <= Ship::CooldownThreshold)
    {
        // Energy is tested before the move, so the move that crosses the threshold still belongs
        // to the cooldown and must leave the Shield off.
        fly(holding(1));
        ASSERT_FALSE(ship->isShieldActive());
    }
    fly(holding(1)); // the first step above it ends the cooldown
    // The step before this one cleared the cooldown; this one finds it gone and lets the held
    // Shield start.
    fly(holding(1));
    EXPECT_TRUE(ship->isShieldActive());
}

// A boost from full energy gives an impulse of length 2500 and leaves nothing but the recharge of
// that move, 8 * 32 = 256.
TEST_F(ShipUpdateTest, TurboBoostSpendsAllEnergyOnTheImpulse)
{
    equip(Shield, Ship::EnergyMax);
    // Gives the ship a velocity first, so that the direction of the impulse can be checked.
    fly(Move(1, 0, 0)); // moving to the right
    fly(holding(0, true, 1));
    EXPECT_NEAR(ship->getImpulse().len(), 2500, 0.01f);
    EXPECT_GT(ship->getImpulse().x, 0);
    // The recharge of the same move comes on top.
    EXPECT_EQ(ship->getEnergy(), 8 * S32(StepMs));
    // The boost waits for the secondary timer.
    const Point impulse = ship->getImpulse();
    // The same input again: the old impulse is gone after one move and no new one replaces it, so
    // zero shows that the boost did not repeat.
    fly(holding(0, true, 1));
    EXPECT_NE(ship->getImpulse(), impulse);
    EXPECT_EQ(ship->getImpulse(), Point(0, 0));
}

// Repair turns itself off when it finds no damage, even while its button is held, and stays on
// once the ship is hurt.
TEST_F(ShipUpdateTest, RepairWithNothingToRepairSwitchesItselfOff)
{
    equip("Repair, Shield, Phaser, Mine, Burst");
    fly(holding(0));
    EXPECT_FALSE(ship->isModulePrimaryActive(ModuleRepair));

    DamageInfo wound;
    // Brings the health to 0.5. One step at 0.16 per second then adds 0.16 * 0.032 = 0.00512, so
    // 0.50512 is expected.
    wound.damageAmount = 0.5f;
    ship->damageObject(&wound);
    fly(holding(0));
    EXPECT_TRUE(ship->isModulePrimaryActive(ModuleRepair));
    EXPECT_NEAR(ship->getHealth(), 0.5f + 0.16f * 0.032f, 1e-6f);
}

// Shot and cloak come in the same move, and the shot wins. Holding the button on, the test counts
// the time until the cloak starts.
TEST_F(ShipUpdateTest, TheCloakCannotBeHeldWithin350msOfAShot)
{
    equip("Cloak, Shield, Phaser, Mine, Burst");
    Move fireAndCloak = holding(0);
    fireAndCloak.fire = true;
    fly(fireAndCloak);
    EXPECT_FALSE(ship->isModulePrimaryActive(ModuleCloak));
    // The firing move counts as the first 32 ms.
    U32 elapsed = StepMs;
    // If the cloak never starts, the loop ends at 1000 ms and the upper bound below fails.
    while (!ship->isModulePrimaryActive(ModuleCloak) && elapsed < 1000)
    {
        fly(holding(0));
        elapsed += StepMs;
    }
    EXPECT_GT(elapsed, 350u);
    // Time passes in steps of 32 ms, so the first total above 350 is 352. Two steps of slack allow
    // 384 as well, but not 416.
    EXPECT_LE(elapsed, 350u + 2 * StepMs);
}

// ---- Movement ----

TEST_F(ShipUpdateTest, ThrustNeverPushesPastTheTopSpeedAndPositionsStayOnTheGrid)
{
    // 60 moves are 1920 ms. The thrust is diagonal, so the check on the length shows that the
    // limit holds for the velocity as a whole and not per axis.
    for (int i = 0; i < 60; i++)
        fly(Move(1, 1, 0.3f));
    EXPECT_NEAR(ship->getActualVel().len(), Ship::MaxSpeed, 0.01f);
    const Point pos = ship->getActualPos();
    // The grid is 1/128 of a unit: a position on it times 128 is a whole number, which floor
    // leaves unchanged.
    EXPECT_EQ(pos.x * 128, std::floor(pos.x * 128));
    EXPECT_EQ(pos.y * 128, std::floor(pos.y * 128));
    // Compared with the move the ship has stored, not with the 0.3 passed in.
    EXPECT_EQ(ship->getActualAngle(), ship->getCurrentMove().angle);

    // Turbo raises the limit while thrusting.
    for (int i = 0; i < 60; i++)
        fly(holding(0, false, 1));
    EXPECT_NEAR(ship->getActualVel().len(), Ship::TurboMaxSpeed, 0.01f);

    // Beyond 1000 thrust does nothing: the ship slows down alike either way.
    fly(Move(1, 0, 0)); // Turbo off
    // Both trials start from the same velocity, 200 above the limit. If thrust had any effect
    // there, pushing forward and pushing back would end at different speeds.
    ship->setActualVel(Point(1200, 0));
    fly(Move(1, 0, 0));
    const Point forward = ship->getActualVel();
    ship->setActualVel(Point(1200, 0));
    fly(Move(-1, 0, 0));
    EXPECT_EQ(ship->getActualVel(), forward);
    EXPECT_LT(forward.x, 1200);
}

// Both ships make one move from rest, so their speeds compare the acceleration directly, before
// any top speed matters.
TEST_F(ShipUpdateTest, ArmorAcceleratesAtAThirdOfTheRate)
{
    fly(Move(1, 0, 0));
    const F32 plain = ship->getActualVel().x;
    EXPECT_NEAR(plain, Ship::Acceleration * 0.032f, 0.01f);

    // Placed 500 units away, so the two ships do not touch.
    Ship *armored = addShip(game.addPlayer("Heavy"), Point(0, 500));
    armored->setLoadout(LoadoutTracker("Armor, Shield, Phaser, Mine, Burst"), true);
    fly(armored, Move(1, 0, 0));
    EXPECT_NEAR(armored->getActualVel().x, plain * Ship::ArmorAccelerationFactor, 0.01f);
}

// With a controlling connection, a server tick leaves the actual position to the client's moves
// and carries just the drawn one ahead, yet still marks the position for sending.
TEST_F(ShipUpdateTest, ServerTicksMoveOnlyTheDrawnStateOfAControlledShip)
{
    // The reference keeps the connection alive for the whole test.
    TNL::RefPtr<GameConnection> connection = new GameConnection();
    connection->setControlObject(ship);
    fly(Move(1, 0, 0));
    const Point actual = ship->getActualPos();
    // Clears every bit, so that PositionMask below must come from the server tick.
    ship->clearDirty(0xFFFFFFFF);
    fly(ship, ship->getCurrentMove(), 10, IdlePathServer);
    EXPECT_EQ(ship->getActualPos(), actual);
    EXPECT_GT(ship->getRenderPos().x, actual.x);
    EXPECT_TRUE(ship->getDirtyMask() & Ship::PositionMask);
    // Releases the ship while the connection still exists.
    connection->setControlObject(nullptr);
}

// An untouched move equals the one before it and sets no bit; pressing the Shield changes both the
// move and the module state.
TEST_F(ShipUpdateTest, ChangedMovesAndModulesMarkTheirUpdateBits)
{
    ship->clearDirty(0xFFFFFFFF);
    fly(Move());
    EXPECT_FALSE(ship->getDirtyMask() & Ship::MoveMask);
    fly(holding(1));
    EXPECT_TRUE(ship->getDirtyMask() & Ship::MoveMask);
    EXPECT_TRUE(ship->getDirtyMask() & Ship::ModulePrimaryMask);
    EXPECT_EQ(player->getStatistics().getModuleUsed(ModuleShield), StepMs);
    // Flight time counts both moves, 64 ms, while the Shield was in use for 32 ms of them.
    EXPECT_EQ(player->getStatistics().getFlightTime(), 2 * StepMs);
}

// ---- Control state ----

TEST_F(ShipUpdateTest, ControlStateCarriesPositionVelocityCooldownAndWeapon)
{
    // Each field gets a value that a fresh ship would not have, so a field left out of the stream
    // shows up in the copy.
    ship->setActualPos(Point(12.5f, -3.25f));
    ship->setActualVel(Point(100, 7));
    ship->selectWeapon(2);
    // With no energy at all, one resting move is enough to start the cooldown.
    equip(Shield, 0);
    fly(Move()); // runs dry: cooldown
    ASSERT_TRUE(ship->isCooldownNeeded());

    TNL::PacketStream stream;
    ship->writeControlState(&stream);
    // Position and velocity are four 32-bit values, followed by one cooldown bit and two bits for
    // the weapon index: 131 bits. Both ends must agree on this layout, so a new field changes this
    // number.
    EXPECT_EQ(stream.getBitPosition(), 4 * 32 + 1 + 2u);
    // Back to the start, because the stream reads from where writing stopped.
    stream.setBitPosition(0);
    Ship copy;
    copy.readControlState(&stream);
    EXPECT_EQ(copy.getActualPos(), ship->getActualPos());
    EXPECT_EQ(copy.getActualVel(), ship->getActualVel());
    EXPECT_TRUE(copy.isCooldownNeeded());
    EXPECT_EQ(copy.getLoadout().getActiveWeaponIndex(), 2);
}

// A client whose control state drifts in any field gets it sent again: the
// checksum covers each of them, the last bits written included.
TEST_F(ShipUpdateTest, TheControlChecksumChangesWithEachFieldOfTheControlState)
{
    // One field at a time: setUp brings the ship to a known state, the checksum is taken, and
    // apply changes the field.
    struct Change
    {
        const char *field;
        std::function<void()> setUp;
        std::function<void()> apply;
    };
    // The order matters. The first case stops the ship, so that the move it needs for running dry
    // does not shift the position; the later ones call setters and fly no move.
    const Change changes[] = {
        {"cool-down flag", [&] { ship->setActualVel(Point(0, 0)); },
         [&]
         {
             equip(Shield, 0);
             fly(Move()); // runs dry
         }},
        {"active weapon", [&] { ship->selectWeapon(0); }, [&] { ship->selectWeapon(1); }},
        {"sign of the y velocity", [&] { ship->setActualVel(Point(0, 7)); },
         [&] { ship->setActualVel(Point(0, -7)); }},
    };
    TNL::RefPtr<GameConnection> connection = new GameConnection();
    connection->setControlObject(ship);
    for (const Change &change : changes)
    {
        SCOPED_TRACE(change.field);
        change.setUp();
        const Point pos = ship->getActualPos();
        const U32 before = connection->controlStateChecksum();
        change.apply();
        // A moved ship would change the checksum by its position alone and hide a field that is
        // not covered.
        ASSERT_EQ(ship->getActualPos(), pos);
        EXPECT_NE(connection->controlStateChecksum(), before);
    }
    // Confirms that the first case did reach its cooldown, and that the others left it as it was.
    EXPECT_TRUE(ship->isCooldownNeeded());
    connection->setControlObject(nullptr);
}

struct ReplayCase
{
    const char *title;
    F32 offset; // actual minus drawn position
    bool smoothing;
};

void PrintTo(const ReplayCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// A bare Ship is enough here, so there is no arena.
class ShipReplayTest : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(ShipReplayTest, SnapsWhenCloseOrFarAndSmoothsBetween)
{
    Ship replayed;
    replayed.setActualPos(Point(GetParam().offset, 0));
    replayed.onMovesReplayed();
    EXPECT_EQ(replayed.isSmoothing(), GetParam().smoothing);
    if (!GetParam().smoothing)
    {
        EXPECT_EQ(replayed.getRenderPos(), replayed.getActualPos());
    }
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipReplayTest,
                         ::testing::Values(ReplayCase{"half a unit snaps", 0.5f, false},
                                           ReplayCase{"thirty units smooth", 30, true},
                                           ReplayCase{"past 200 units jumps", 200.5f, false}),
                         CaseTitleName());

} // namespace
