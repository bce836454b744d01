// What a client receives of turrets, projectors and fields: mount, team,
// health that never reads back active while disabled, the aim, the
// destruction effect, and the field's sounds.
#include "EngineeredArena.h"
#include "GhostDelivery.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Tests change the server's object and then deliver an update with a chosen mask to a separate
// ghost, which returns the effects it showed. No network or ticking is involved.
class EngineeredGhostTest : public GhostDelivery<EngineeredArena>
{
  protected:
    static void hit(EngineeredItem *item, F32 amount)
    {
        DamageInfo info;
        info.damageAmount = amount;
        item->damageObject(&info);
    }
};

TEST_F(EngineeredGhostTest, ATurretGhostTakesMountTeamHealthAndAim)
{
    Turret *turret = add(new Turret(1, onFloor(100), FloorNormal));
    // The values set here differ from a fresh turret's, so a field missing from the update would
    // show.
    turret->setEngineered(true);
    turret->setHealRate(7);
    turret->setAimAngle(1.25f);
    Turret *ghost = ghostOf<Turret>();
    EXPECT_TRUE(deliver(turret, ghost, FirstUpdate).empty());
    EXPECT_EQ(ghost->getPos(), turret->getPos());
    EXPECT_EQ(ghost->getMountNormal(), FloorNormal);
    EXPECT_TRUE(ghost->isEngineered());
    EXPECT_EQ(ghost->getTeam(), 1);
    EXPECT_EQ(ghost->getHealRate(), 7);
    EXPECT_FLOAT_EQ(ghost->getAimAngle(), 1.25f);
    EXPECT_EQ(ghost->getCollisionPolygon().size(), 4) << "the body follows the mount";

    // A quarter of 3.04 is 0.76. The value sits just below the threshold on purpose: health
    // rounded for sending must not come out on the active side.
    hit(turret, 3.04f); // 0.24: just disabled
    deliver(turret, ghost, EngineeredItem::HealthMask);
    EXPECT_FALSE(ghost->isActive());
    EXPECT_LT(ghost->getHealth(), EngineeredItem::DisabledThreshold);
    // Repair counts in full, so 0.02 is enough to cross back.
    hit(turret, -0.02f); // 0.26
    deliver(turret, ghost, EngineeredItem::HealthMask);
    EXPECT_TRUE(ghost->isActive());
}

TEST_F(EngineeredGhostTest, ADestroyedItemExplodesOnceAndOnlyWhenItWasSeenStanding)
{
    Turret *turret = add(new Turret(1, onFloor(100), FloorNormal));
    // Needed for the explosion: an item that is not engineered is merely disabled at zero health.
    turret->setEngineered(true);
    Turret *ghost = ghostOf<Turret>();
    deliver(turret, ghost, FirstUpdate);
    hit(turret, 4);
    ASSERT_TRUE(turret->isDestroyed());
    EXPECT_EQ(deliver(turret, ghost, EngineeredItem::HealthMask), (Effects{"sound 21", "explosion 0.65"}));
    // The same state sent again is silent, because the effect belongs to the change from standing
    // to destroyed and not to the state.
    EXPECT_TRUE(deliver(turret, ghost, EngineeredItem::HealthMask).empty());

    // The turret still exists here since no step has run to delete it, as when a client comes into
    // range after the destruction.
    Turret *late = ghostOf<Turret>();
    EXPECT_TRUE(deliver(turret, late, FirstUpdate).empty()) << "a ghost that arrives destroyed shows nothing";
}

// Unlike an explosion, a field's sound also plays with the first update: 41 for a field that is
// up, 42 for one that is down.
TEST_F(EngineeredGhostTest, AFieldGhostSoundsItsStateOnArrivalAndOnEachChange)
{
    ForceFieldProjector *projector = add(new ForceFieldProjector(1, onFloor(0), FloorNormal));
    // The projector puts up its field when it is added, so there is one to fetch without a step.
    ForceField *field = projector->getField();
    ASSERT_NE(field, nullptr);
    ForceField *ghost = ghostOf<ForceField>();
    EXPECT_EQ(deliver(field, ghost, FirstUpdate), Effects{"sound 41"});
    EXPECT_EQ(ghost->getEnd(), field->getEnd());
    EXPECT_EQ(ghost->getTeam(), 1);

    Ship *mate = addTarget("Mate", Point(300, 0), 1);
    // A ship of the field's own team opens it on contact, which is the state change sent next.
    field->collide(mate);
    EXPECT_EQ(deliver(field, ghost, ForceField::StatusMask), Effects{"sound 42"});
    EXPECT_FALSE(ghost->isFieldUp());
    EXPECT_TRUE(deliver(field, ghost, ForceField::StatusMask).empty());
}

} // namespace
