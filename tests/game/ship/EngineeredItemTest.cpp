// Engineered items on a walled server level: damage and repair, the
// disabled threshold, capture, destruction with the resource item's return,
// healing, the level lines, and mounting on real walls and on the wall
// segment model.
#include "EngineeredArena.h"

#include "core/StringUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/WallItem.h"
#include "game/ship/Projectile.h"
#include "tests/game/objects/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// A turret that counts its state changes.
class CountingTurret : public Turret
{
  public:
    using Turret::Turret;
    // The counters replace the base reactions, so this turret reports the calls and does nothing
    // else on them.
    void onDisabled() override { disabled++; }
    void onEnabled() override { enabled++; }
    S32 disabled = 0;
    S32 enabled = 0;
};

class EngineeredItemTest : public EngineeredArena
{
  protected:
    // A damage of the amount from the object (none: a script's).
    static void hit(EngineeredItem *item, F32 amount, VtObject *from = nullptr)
    {
        DamageInfo info;
        info.damageAmount = amount;
        info.damagingObject = from;
        item->damageObject(&info);
    }
};

// Health runs from 0 to 1. A positive amount is divided by four and a negative one is a repair in
// full, so damage 1.8 costs 0.45 while a repair of 0.5 gives back 0.5.
TEST_F(EngineeredItemTest, DamageCountsAQuarterRepairCountsInFullAndTheThresholdFiresOnce)
{
    CountingTurret *turret = add(new CountingTurret(0, onFloor(0), FloorNormal));
    // Clears what adding the turret may have counted, so that the repair below accounts for
    // exactly one.
    turret->enabled = 0;

    hit(turret, 1.0f);
    EXPECT_FLOAT_EQ(turret->getHealth(), 0.75f);
    hit(turret, 1.8f); // to 0.3
    EXPECT_NEAR(turret->getHealth(), 0.3f, 1e-6);
    EXPECT_EQ(turret->disabled, 0);

    hit(turret, 0.4f); // 0.3 -> 0.2
    EXPECT_NEAR(turret->getHealth(), 0.2f, 1e-6);
    EXPECT_FALSE(turret->isActive());
    EXPECT_EQ(turret->disabled, 1);
    // Takes health from 0.2 to 0.19. Both are below the threshold, so there is no crossing to
    // report.
    hit(turret, 0.04f);
    EXPECT_EQ(turret->disabled, 1) << "nothing more while disabled";

    hit(turret, -0.5f);
    EXPECT_NEAR(turret->getHealth(), 0.69f, 1e-6);
    EXPECT_EQ(turret->enabled, 1);
    // Adding 5 to 0.69 would overshoot, and the result is cut to full health.
    hit(turret, -5);
    EXPECT_FLOAT_EQ(turret->getHealth(), 1.0f) << "kept within 0..1";
}

// Capture hangs on the crossing and not on the repair itself: 0 to 0.2 changes nothing, and the
// next 0.1 reaches 0.3 and hands the item to the repairer's team.
TEST_F(EngineeredItemTest, ANeutralItemRepairedAcrossTheThresholdJoinsTheRepairersTeam)
{
    Turret *turret = add(new Turret(NeutralTeamIndex, onFloor(0), FloorNormal));
    hit(turret, 4); // to 0
    ASSERT_FALSE(turret->isActive());

    hit(turret, -0.2f, ship);
    EXPECT_EQ(turret->getTeam(), NeutralTeamIndex) << "still below the threshold";
    hit(turret, -0.1f, ship);
    EXPECT_TRUE(turret->isActive());
    EXPECT_EQ(turret->getTeam(), ship->getTeam());

    // Disabled, it goes back to its original team.
    hit(turret, 4);
    EXPECT_EQ(turret->getTeam(), NeutralTeamIndex);
}

// Three turrets separate the conditions: the built one at zero is destroyed, the level's at zero
// is merely disabled, and a built one at 0.01 still stands.
TEST_F(EngineeredItemTest, ABuiltItemDestroyedAtZeroLeavesItsResourceItemInFront)
{
    Turret *built = add(new Turret(1, onFloor(-200), FloorNormal));
    // Starts out in the database; handing it to the turret takes it out until the turret is
    // destroyed.
    ResourceItem *resource = add(new ResourceItem());
    built->setResource(resource);
    built->setEngineered(true);
    EXPECT_FALSE(resource->isInDatabase());

    Turret *level = add(new Turret(1, onFloor(200), FloorNormal));
    Turret *nearlyGone = add(new Turret(1, onFloor(0), FloorNormal));
    nearlyGone->setEngineered(true);

    // A quarter of 3.96 is 0.99, which stops just short of destruction.
    hit(nearlyGone, 3.96f); // 0.01
    EXPECT_FALSE(nearlyGone->isDestroyed());
    hit(level, 4);
    hit(built, 4);
    EXPECT_TRUE(built->isDestroyed());
    EXPECT_FALSE(level->isDestroyed());

    ASSERT_TRUE(resource->isInDatabase());
    // Pushed out along the mount normal by its own radius, so the item does not come to lie in the
    // wall.
    const Point front = built->getPos() + FloorNormal * resource->getRadius();
    EXPECT_FLOAT_EQ(resource->getActualPos().x, front.x);
    EXPECT_FLOAT_EQ(resource->getActualPos().y, front.y);
    EXPECT_EQ(resource->getActualVel(), Point(0, 0));

    // Watches for the deletion. The raw pointer must not be used after the step below.
    TNL::SafePtr<Turret> gone = built;
    // Destruction and deletion are separate: the turret stays for DestroyedDeleteDelayMs, and one
    // long step passes that delay.
    step(EngineeredItem::DestroyedDeleteDelayMs + StepMs);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(all<Turret>().size(), 2u) << "the level turret stays, disabled";
    hit(level, -1);
    EXPECT_TRUE(level->isActive()) << "and can be repaired";
}

// The shooter behind the projectile decides. A turret's shot does nothing to its own team's items,
// the shooter included, while a ship's shot costs a team mate's turret the usual quarter.
TEST_F(EngineeredItemTest, TurretShotsSpareTheirOwnTeamsItemsButAShipsShotsDoNot)
{
    Turret *shooter = add(new Turret(1, onFloor(-300), FloorNormal));
    Turret *mate = add(new Turret(1, onFloor(300), FloorNormal));
    ForceFieldProjector *projector = add(new ForceFieldProjector(1, onFloor(0), FloorNormal));

    // Built on the stack and not added to the game, since it serves merely as the source named in
    // the damage.
    Projectile bullet(WeaponTurret, Point(0, 0), Point(0, 1), shooter);
    hit(shooter, 1, &bullet);
    hit(mate, 1, &bullet);
    hit(projector, 1, &bullet);
    EXPECT_FLOAT_EQ(shooter->getHealth(), 1);
    EXPECT_FLOAT_EQ(mate->getHealth(), 1);
    EXPECT_FLOAT_EQ(projector->getHealth(), 1);

    Ship *mateShip = addTarget("Mate", Point(0, 0), 1);
    Projectile phaser(WeaponPhaser, Point(0, 0), Point(0, 1), mateShip);
    hit(mate, 1, &phaser);
    EXPECT_FLOAT_EQ(mate->getHealth(), 0.75f);
}

// One hit of 4 takes each item from full health across the threshold, and that crossing is what
// counts as a kill. The credit goes from the projectile through its shooting ship to the player.
TEST_F(EngineeredItemTest, DisablingCountsTurretAndForceFieldKillsForTheShooter)
{
    Turret *turret = add(new Turret(1, onFloor(-300), FloorNormal));
    ForceFieldProjector *projector = add(new ForceFieldProjector(1, onFloor(300), FloorNormal));
    Projectile phaser(WeaponPhaser, Point(0, 0), Point(0, 1), ship);
    hit(turret, 4, &phaser);
    hit(projector, 4, &phaser);
    EXPECT_EQ(player->getStatistics().getTurretKills(), 1u);
    EXPECT_EQ(player->getStatistics().getForceFieldKills(), 1u);
}

// The timer runs just while there is something to heal. Damage starts it with a full period, each
// period restores 0.1, and it stops at full health.
TEST_F(EngineeredItemTest, HealingStepsStopAtFullHealthAndWaitForDamage)
{
    Turret *turret = add(new Turret(0, onFloor(0), FloorNormal));
    turret->setHealRate(1);
    turret->setCurrentMove(Move());
    stepFor(5000);
    EXPECT_EQ(turret->getHealTimer().getCurrent(), 0u) << "an undamaged item never ticks";

    hit(turret, 2.8f); // 0.3
    // One millisecond short of the period: an idle timer that had kept running would have healed
    // by now.
    step(999);
    EXPECT_NEAR(turret->getHealth(), 0.3f, 1e-6);
    step(1);
    EXPECT_NEAR(turret->getHealth(), 0.4f, 1e-6);
    // From 0.4 to full takes six more periods of a second, so ten leave time to show that healing
    // stops at 1.
    stepFor(10000);
    EXPECT_FLOAT_EQ(turret->getHealth(), 1.0f);
    EXPECT_EQ(turret->getHealTimer().getCurrent(), 0u);

    Turret *neutral = add(new Turret(NeutralTeamIndex, onFloor(300), FloorNormal));
    neutral->setHealRate(1);
    // Half health is above the threshold, so this item is active. Being neutral is what keeps it
    // from healing, not being disabled.
    hit(neutral, 2);
    stepFor(3000);
    EXPECT_FLOAT_EQ(neutral->getHealth(), 0.5f) << "neutral items do not heal";
}

// The zone is the body grown by the buffer of 10. The left and top edges are checked against a
// lower and an upper limit, so neither a zone that is too tight nor one that blocks needless room
// passes.
TEST_F(EngineeredItemTest, BotZonesGoAroundTheBodies)
{
    Turret *turret = add(new Turret(0, onFloor(-200), FloorNormal));
    ForceFieldProjector *projector = add(new ForceFieldProjector(0, onFloor(200), FloorNormal));
    for (EngineeredItem *item :
         {static_cast<EngineeredItem *>(turret), static_cast<EngineeredItem *>(projector)})
    {
        Vector<Point> grown;
        item->getBufferForBotZone(10, grown);
        ASSERT_GE(grown.size(), 3);
        const Rect body(item->getCollisionPolygon());
        const Rect zone(grown);
        // At least the buffer all round; corners may reach a little farther.
        EXPECT_LE(zone.min.x, body.min.x - 9.9f);
        EXPECT_GE(zone.min.x, body.min.x - 20);
        EXPECT_GE(zone.max.y, body.max.y + 9.9f);
        EXPECT_LE(zone.max.y, body.max.y + 20);
    }
}

// ---- Level lines ----

struct LineCase
{
    const char *line;
    // Often differs from the line read, because writing gives the normal form: the heal rate is
    // spelled out and weapon names get their proper case.
    const char *written; // null: the line is refused
};

// Needs no arena: each line is read by an item that stands in no game.
class EngineeredLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(EngineeredLineTest, ReadsAndWritesTheLine)
{
    TestHost host;
    const Words words = parseString(GetParam().line);
    // The pointers refer into the strings of words, which must stay unchanged and alive until the
    // line has been read.
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    // The class is looked up by the line's first word, as for a level, so the test also covers the
    // registration of both names.
    TNL::NetClassRep *rep = LevelObjectClasses::find(argv[0]);
    ASSERT_NE(rep, nullptr);
    auto *item = dynamic_cast<EngineeredItem *>(rep->create());
    ASSERT_NE(item, nullptr);
    // The class name is left out, so the item's arguments begin with the team.
    const bool read = item->processArguments(S32(argv.size()) - 1, argv.data() + 1, &host);
    if (!GetParam().written)
        EXPECT_FALSE(read);
    else
    {
        ASSERT_TRUE(read);
        EXPECT_EQ(item->toLevelCode(), GetParam().written);
    }
    // The item was not added to any database, so the test still owns it.
    delete item;
}

// Team and position are required, and a missing heal rate becomes 0. Rates are cut to 0..65535, so
// 70000 gives 65535 and -3 gives 0. A number behind a W= word is not taken as the rate, yet one
// behind a plain extra word is; an unknown weapon is dropped and a name with a space is quoted.
INSTANTIATE_TEST_SUITE_P(
    Lines, EngineeredLineTest,
    ::testing::Values(LineCase{"Turret 0 10 20", "Turret 0 10 20 0"},
                      LineCase{"Turret 1 10 20 5", "Turret 1 10 20 5"},
                      LineCase{"Turret 0 10 20 5 W=Mine", "Turret 0 10 20 5 W=Mine"},
                      LineCase{"Turret 0 10 20 \"W=Spy Bug\"", "Turret 0 10 20 0 \"W=Spy Bug\""},
                      LineCase{"Turret 0 10 20 W=burst 9", "Turret 0 10 20 0 W=Burst"},
                      LineCase{"Turret 0 10 20 W=Laser 4", "Turret 0 10 20 0"},
                      LineCase{"Turret 0 10 20 Extra 4", "Turret 0 10 20 4"},
                      LineCase{"Turret -2 10 20 70000", "Turret -2 10 20 65535"},
                      LineCase{"Turret -1 10 20 -3", "Turret -1 10 20 0"},
                      LineCase{"ForceFieldProjector 1 -5 7 3", "ForceFieldProjector 1 -5 7 3"},
                      LineCase{"ForceFieldProjector 1 -5", nullptr}, LineCase{"Turret 0", nullptr}));

// Reading the line is what empties the health. A neutral turret made through the constructor, as
// in the healing test, starts full.
TEST_F(EngineeredItemTest, ALevelsNeutralItemStartsDisabled)
{
    const char *words[] = {"-1", "0", "-950"};
    Turret *turret = new Turret();
    ASSERT_TRUE(turret->processArguments(3, words, &game));
    add(turret);
    EXPECT_FLOAT_EQ(turret->getHealth(), 0);
    EXPECT_FALSE(turret->isActive());
}

// A rate of 0 means no healing and gets a word in place of a number, and 1 takes the singular.
TEST_F(EngineeredItemTest, TheEditorShowsTheHealRateInSeconds)
{
    const std::pair<S32, const char *> rates[] = {{0, "Disabled"}, {1, "1 sec"}, {2, "2 secs"}};
    for (const auto &[rate, text] : rates)
    {
        Turret turret;
        turret.setHealRate(rate);
        Vector<std::string> keys, values;
        turret.fillAttributesVectors(keys, values);
        ASSERT_EQ(keys.size(), 1);
        EXPECT_EQ(keys[0], "10% Heal");
        EXPECT_EQ(values[0], text);
    }
}

// ---- Mounting ----

TEST_F(EngineeredItemTest, AnItemPlacedNearAWallSitsOneUnitInFrontOfIt)
{
    Turret turret;
    turret.findMountPoint(&game, Point(30, -960));
    EXPECT_NEAR(turret.getPos().x, 30, 1e-3);
    EXPECT_NEAR(turret.getPos().y, -RoomInnerFace + 1, 1e-3);
    EXPECT_NEAR(turret.getMountNormal().y, 1, 1e-6);

    // The same turret is used again on purpose: without a wall it keeps the given point and its
    // normal goes back to (1, 0), so nothing of the earlier mount remains.
    turret.findMountPoint(&game, Point(0, 0));
    EXPECT_EQ(turret.getPos(), Point(0, 0)) << "no wall within 100";
    EXPECT_EQ(turret.getMountNormal(), Point(1, 0));
}

// The wall lies on y = 0 with width 20, so its faces are at y = 10 and y = -10. Mounting in the
// model puts an item on the face itself, without the one unit of space used on a server level.
TEST_F(EngineeredItemTest, TheWallModelMountsItemsAgainWhenTheirWallMoves)
{
    TestHost editor(true);
    WallItem *wall = new WallItem;
    wall->setWidth(20);
    Vector<Point> spine;
    spine.push_back(Point(0, 0));
    spine.push_back(Point(400, 0));
    wall->setGeom(spine);
    wall->onPointsChanged();
    wall->addToDatabase(editor.database.get());
    // Called once the wall is in the database, so its segments exist there by the time the
    // projector looks for a surface.
    wall->onGeomChanged();

    // Starts 20 units above the upper face with a normal that points along the wall, so both
    // values have to come from the mounting.
    ForceFieldProjector *projector = new ForceFieldProjector(0, Point(200, 30), Point(1, 0));
    projector->addToDatabase(editor.database.get());
    WallSegmentManager::of(editor.database.get())->remountAllEngineeredItems(editor.database.get());
    ASSERT_TRUE(projector->isMounted());
    EXPECT_NEAR(projector->getPos().y, 10, 1e-3);
    EXPECT_NEAR(projector->getMountNormal().y, 1, 1e-6);
    // Nothing stands in the beam's way, so it reaches its full length from its start offset in
    // front of the mount.
    EXPECT_NEAR(projector->getFieldEnd().y, 10 + ForceFieldStartOffset + ForceFieldMaxLength, 1e-2);

    // The faces are now at y = 30 and y = 50. The projector still at y = 10 is nearest to the
    // lower one, so it changes sides and its normal turns round.
    wall->offset(Point(0, 40));
    // The change of the wall alone remounts the projector; there is no second call to remount
    // everything.
    wall->onGeomChanged();
    EXPECT_TRUE(projector->isMounted());
    EXPECT_NEAR(projector->getPos().y, 30, 1e-3) << "on the moved wall's lower face, facing down";
    EXPECT_NEAR(projector->getMountNormal().y, -1, 1e-6);
}

} // namespace
