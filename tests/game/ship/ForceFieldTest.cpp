// Force fields: where the beam ends, who it stops, opening for team mates on
// the server and closing once nothing lies across it, and the projector
// making and deleting its field with its health.
#include "EngineeredArena.h"

#include "tests/game/objects/ObjectTargets.h"
#include "tests/game/objects/TestHost.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Checks a force field through its projector, which stands on the floor of a walled room on team 1
// and makes the field itself. Some tests ask the field directly with collide(), others tick the
// arena so that timers and the delete list run. The field belongs to the projector's state, so the
// raw pointer kept here goes stale once the projector is disabled and a tick has passed.
class ForceFieldTest : public EngineeredArena
{
  protected:
    void SetUp() override
    {
        EngineeredArena::SetUp();
        projector = add(new ForceFieldProjector(1, onFloor(0), FloorNormal));
        // A fatal failure here keeps the test body from running, so the tests may use the field
        // unchecked.
        ASSERT_NE(projector->getField(), nullptr);
        field = projector->getField();
    }

    ForceFieldProjector *projector = nullptr;
    ForceField *field = nullptr;
};

TEST_F(ForceFieldTest, TheBeamRunsToTheNearerWallMetByEitherSide)
{
    EXPECT_NEAR(field->getStart().y, -RoomInnerFace + 1 + ForceFieldStartOffset, 1e-3);
    EXPECT_NEAR(field->getEnd().y, RoomInnerFace, 1e-2);

    // A block that cuts only the right side of the beam ends it there.
    addWall("PolyWall 1 100 60 100 60 130 1 130");
    Point end;
    DatabaseObject *hit;
    // The block starts at x = 1, beside the beam's centre line at x = 0, and its near face is y =
    // 100.
    ASSERT_TRUE(findForceFieldEnd(game.getGameObjDatabase(), field->getStart(), FloorNormal, end, hit));
    EXPECT_NEAR(end.y, 100, 1e-2);
    EXPECT_NE(hit, nullptr);

    TestHost open;
    // Even when nothing is hit, the search must fill both outputs: the full-length end and a null
    // hit.
    EXPECT_FALSE(findForceFieldEnd(open.database.get(), Point(0, 0), Point(1, 0), end, hit));
    EXPECT_EQ(end, Point(ForceFieldMaxLength, 0)) << "no wall within reach";
    EXPECT_EQ(hit, nullptr);
}

TEST_F(ForceFieldTest, EnemiesAreStoppedTeamMatesOpenItOnTheServerOnly)
{
    EXPECT_TRUE(field->collide(ship)) << "the pilot is on team 0";

    Ship *mate = addTarget("Mate", Point(0, 0), 1);
    ForceField ghost(1, field->getStart(), field->getEnd());
    ghost.markAsGhost();
    EXPECT_FALSE(ghost.collide(mate));
    EXPECT_TRUE(ghost.isFieldUp()) << "a client's ghost lets the mate pass unchanged";

    // Opening is a side effect of collide(), so order matters: the enemy stopped above passes
    // below only because of this call.
    EXPECT_FALSE(field->collide(mate));
    EXPECT_FALSE(field->isFieldUp());
    EXPECT_EQ(field->getDownTimer().getCurrent(), ForceField::OpenMs);
    EXPECT_FALSE(field->collide(ship)) << "an open field stops nobody";
}

TEST_F(ForceFieldTest, FlagsAreStoppedExceptByHostileFields)
{
    Target flag(TypeNumber::Flag, Point(0, 0));
    EXPECT_TRUE(field->collide(&flag));
    ForceField neutral(NeutralTeamIndex, Point(0, 0), Point(0, 100));
    EXPECT_TRUE(neutral.collide(&flag));
    ForceField hostile(HostileTeamIndex, Point(0, 0), Point(0, 100));
    EXPECT_FALSE(hostile.collide(&flag));
    Target asteroid(TypeNumber::Asteroid, Point(0, 0));
    EXPECT_TRUE(hostile.collide(&asteroid));
}

TEST_F(ForceFieldTest, AnOpenFieldClosesOnceNothingLiesAcrossIt)
{
    ship->setPosVelAng(Point(-300, 0), Point(0, 0), 0); // the enemy pilot out of the way
    Ship *mate = addTarget("Mate", Point(0, 0), 1);
    field->collide(mate);
    stepFor(ForceField::OpenMs + 20);
    EXPECT_FALSE(field->isFieldUp()) << "the mate still lies across it";
    // A remainder no longer than RecheckMs shows that the blocked field waits for a short recheck.
    EXPECT_LE(field->getDownTimer().getCurrent(), ForceField::RecheckMs);

    mate->setPosVelAng(Point(300, 0), Point(0, 0), 0);
    step(ForceField::RecheckMs);
    EXPECT_TRUE(field->isFieldUp());
}

TEST_F(ForceFieldTest, DisablingTheProjectorDeletesItsFieldAndRepairMakesANewOne)
{
    // The safe pointer turns null when the field is deleted, where the raw one would dangle.
    TNL::SafePtr<ForceField> old = field;
    DamageInfo info;
    info.damageAmount = 4;
    projector->damageObject(&info);
    // The projector lets go of its field at once; the field itself goes with the next tick.
    EXPECT_EQ(projector->getField(), nullptr);
    step();
    EXPECT_TRUE(old.isNull());

    info.damageAmount = -1;
    // The repairing ship is on team 0, yet the new field must take the projector's team 1.
    info.damagingObject = ship;
    projector->damageObject(&info);
    ASSERT_NE(projector->getField(), nullptr);
    EXPECT_EQ(projector->getField()->getTeam(), 1);
}

} // namespace
