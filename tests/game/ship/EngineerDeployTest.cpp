// An engineer's build on a walled server level: every refusal of the deploy
// check with its message, and the build through the player's record.
#include "EngineeredArena.h"

#include "game/GameTypeFace.h"
#include "game/objects/PointObject.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/TeleporterFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Sets up a build that passes every check: engineering allowed, the module fitted, exactly enough
// energy, a resource item aboard and the floor within reach. Each test then takes away or adds one
// thing, so a refusal points to that change.
class EngineerDeployTest : public EngineeredArena
{
  public:
    // What the table's arrangements reach.
    using EngineeredArena::onFloor;
    using ProjectileArena::add;
    using ProjectileArena::addWall;
    using ShipArena::ship;

    void SetUp() override
    {
        EngineeredArena::SetUp();
        // Calling the virtual hook here works because GoogleTest runs SetUp after construction,
        // when a derived fixture's override is already in force.
        if (levelAllowsEngineering()) gameType()->processSpecialsWord("Engineer");
        // The energy equals the price of a build to the unit. One unit less is refused, and a
        // successful build leaves 0.
        equip("Engineer, Shield, Phaser, Bouncer, Triple", 75000);
        resource = add(new ResourceItem());
        resource->mountToShip(ship);
        faceFloorFrom(75);
    }

    GameTypeFace *gameType() const { return game.getGameType(); }
    // The level's Specials line names Engineer.
    virtual bool levelAllowsEngineering() const { return true; }

    // The ship at rest at distance above the floor's face, aiming down.
    void faceFloorFrom(F32 distance)
    {
        // Straight down is -pi/2, since y grows upwards and the floor's face is at -RoomInnerFace.
        ship->setPosVelAng(Point(0, -RoomInnerFace + distance), Point(0, 0), -F32(M_PI / 2));
    }

    // Gives one string for either outcome so the table can compare it directly. "passes" is kept
    // apart from an empty message, which is what an unknown kind is refused with.
    std::string refusal(S32 kind)
    {
        EngineerDeployer deployer;
        if (deployer.canDeploy(game.getGameObjDatabase(), ship, kind)) return "passes";
        return deployer.getErrorMessage();
    }

    // Set in SetUp and kept so tests can follow the item from the ship into the built object.
    ResourceItem *resource = nullptr;
};

struct RefusalCase
{
    const char *name;
    S32 kind;
    // A plain function pointer, so the table's lambdas must not capture anything. They reach the
    // level through the fixture they are handed.
    void (*arrange)(EngineerDeployTest &);
    const char *expected;
};

class EngineerRefusalTest : public EngineerDeployTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(EngineerRefusalTest, HasItsMessage)
{
    // Runs after SetUp, on top of an arrangement that would pass.
    GetParam().arrange(*this);
    EXPECT_EQ(refusal(GetParam().kind), GetParam().expected);
}

// For the cases that test the unchanged arrangement.
void nothing(EngineerDeployTest &) {}

// The pairs mark the edges of the rules. A turret 30 units beside the beam blocks a projector if
// it came with the level but not if it was built, and EngineerUnrestricted lifts both the wall and
// the turret rule.
INSTANTIATE_TEST_SUITE_P(
    Checks, EngineerRefusalTest,
    ::testing::Values(
        RefusalCase{"TurretOnTheFloor", EngineerTurret, nothing, "passes"},
        RefusalCase{"ProjectorOnTheFloor", EngineerForceField, nothing, "passes"},
        RefusalCase{"NoResourceItem", EngineerTurret,
                    [](EngineerDeployTest &t) { t.ship->dismountAllOfType(TypeNumber::ResourceItem); },
                    NeedResourceMessage},
        RefusalCase{"OneUnitOfEnergyShort", EngineerTurret,
                    [](EngineerDeployTest &t) { t.ship->creditEnergy(-1); }, NeedEnergyMessage},
        RefusalCase{"WallTooFarAhead", EngineerTurret, [](EngineerDeployTest &t) { t.faceFloorFrom(101); },
                    NoWallMessage},
        RefusalCase{"TurretAlreadyThere", EngineerTurret,
                    [](EngineerDeployTest &t) { t.add(new Turret(0, t.onFloor(10), Point(0, 1))); },
                    BlockedSiteMessage},
        // On the left wall, its beam crossing the new one's path high up.
        RefusalCase{"AcrossADisabledProjectorsField", EngineerForceField,
                    [](EngineerDeployTest &t)
                    {
                        // Its beam runs along y = 900 and would cross the new one, which rises
                        // from the floor at x = 0.
                        ForceFieldProjector *other =
                            t.add(new ForceFieldProjector(1, Point(-974, 900), Point(1, 0)));
                        DamageInfo info;
                        // Items take a quarter of the damage, so 4 removes the full health of 1.
                        // This projector was not engineered, so it stays in place disabled, and
                        // its path still blocks the site although the field is down.
                        info.damageAmount = 4;
                        other->damageObject(&info);
                    },
                    CrossingFieldMessage},
        RefusalCase{"PillarBesideTheBeam", EngineerForceField,
                    [](EngineerDeployTest &t) { t.addWall("PolyWall 30 0 60 0 60 30 30 30"); },
                    NearWallMessage},
        RefusalCase{"LevelTurretBesideTheBeam", EngineerForceField,
                    [](EngineerDeployTest &t) { t.add(new Turret(1, Point(30, 0), Point(1, 0))); },
                    OverTurretMessage},
        RefusalCase{"BuiltTurretBesideTheBeam", EngineerForceField,
                    [](EngineerDeployTest &t)
                    { t.add(new Turret(1, Point(30, 0), Point(1, 0)))->setEngineered(true); },
                    "passes"},
        RefusalCase{"UnrestrictedBesideAPillarAndALevelTurret", EngineerForceField,
                    [](EngineerDeployTest &t)
                    {
                        // Each of these two is enough for a refusal in the cases above, so passing
                        // here shows that both rules are off.
                        t.addWall("PolyWall 30 0 60 0 60 30 30 30");
                        t.add(new Turret(1, Point(-30, 0), Point(-1, 0)));
                        t.gameType()->processSpecialsWord("EngineerUnrestricted");
                    },
                    "passes"},
        RefusalCase{"KindThatIsNone", 4, nothing, ""}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(EngineerDeployTest, ABeamEndingOnAWallInsideTheBandPasses)
{
    // A pillar over the beam: the field ends on it, so it is exempt.
    addWall("PolyWall -40 0 40 0 40 30 -40 30");
    EXPECT_EQ(refusal(EngineerForceField), "passes");
}

// Follows the whole exchange: the resource item moves from the ship into the turret and leaves the
// database, the energy is spent, and the player's statistics count the build.
TEST_F(EngineerDeployTest, TheRecordBuildsATurretAndPaysForIt)
{
    ASSERT_TRUE(engineerDeployObject(player, EngineerTurret));
    ASSERT_EQ(all<Turret>().size(), 1u);
    Turret *turret = all<Turret>()[0];
    EXPECT_TRUE(turret->isEngineered());
    EXPECT_EQ(turret->getTeam(), ship->getTeam());
    EXPECT_EQ(turret->getOwner(), player);
    // The turret is placed at the mount point on the floor, one unit in front of the face, and not
    // where the ship is.
    EXPECT_NEAR(turret->getPos().y, -RoomInnerFace + 1, 1e-3);
    EXPECT_EQ(turret->getResource(), resource);
    EXPECT_FALSE(resource->isInDatabase());
    EXPECT_FALSE(ship->isCarryingItem(TypeNumber::ResourceItem));
    EXPECT_EQ(ship->getEnergy(), 0);
    EXPECT_EQ(player->getStatistics().getTurretsEngineered(), 1u);

    EXPECT_FALSE(engineerDeployObject(player, EngineerTurret)) << "the resource item is spent";
}

class EngineerForbiddenTest : public EngineerDeployTest
{
  protected:
    bool levelAllowsEngineering() const override { return false; }
};

// Ship, resource item, energy and floor are the same as for a build that succeeds, so the level's
// setting alone causes the refusal.
TEST_F(EngineerForbiddenTest, TheRecordBuildsNothingWhereTheLevelForbidsEngineering)
{
    EXPECT_FALSE(engineerDeployObject(player, EngineerForceField));
    EXPECT_TRUE(all<ForceFieldProjector>().empty());
    // A refused build must not charge anything.
    EXPECT_EQ(ship->getEnergy(), 75000);
}

// Stands for the level items' teleporter and its builder.
class StandInTeleporter : public PointObject, public Engineerable, public TeleporterFace
{
  public:
    explicit StandInTeleporter(const Point &pos)
    {
        // The type number is what identifies the object as a teleporter in the database, whatever
        // its C++ class.
        setObjectTypeNumber(TypeNumber::Teleporter);
        setPos(pos);
    }
    void refreshExtent() override
    {
        Rect extent;
        extent.set(getPos(), 75);
        setExtent(extent);
    }
    void onEngineerBuilt() override {}
    void onDestroyed() override { deleteObject(); }
    // Records each destination so the test can see where the exit was linked.
    void addDest(const Point &destination) override { destinations.push_back(destination); }
    bool hasAnyDestination() const override { return !destinations.empty(); }
    std::vector<Point> destinations;
};

class StandInBuilder : public TeleporterBuilder
{
  public:
    // Ignores the position and answers with the flag, which lets a test choose the outcome without
    // arranging obstacles.
    bool teleporterPlacementIsClear(const Point &position, GridDatabase *database, Ship *ship) override
    {
        return clear;
    }
    // Returns a new object that has not been added to a game; that is left to the caller.
    VtObject *makeTeleporter(const Point &position, Ship *ship) override
    {
        return new StandInTeleporter(position);
    }
    bool clear = true;
};

// The entrance takes the resource item and the energy and leaves the ship with a pending
// teleporter. While that is pending the player's ship systems are disabled, and the exit step
// links the destination and releases both.
TEST_F(EngineerDeployTest, ATeleporterIsBuiltInTwoStepsAndOnlyTheEntranceIsPaidFor)
{
    StandInBuilder builder;
    builder.clear = false;
    EngineerDeployer blocked(&builder);
    // The check alone spends nothing, so the same ship, item and energy serve for the real build
    // below.
    EXPECT_FALSE(blocked.canDeploy(game.getGameObjDatabase(), ship, EngineerTeleporterEntrance));
    EXPECT_EQ(blocked.getErrorMessage(), BlockedSiteMessage);
    builder.clear = true;

    ASSERT_TRUE(engineerDeployObject(player, EngineerTeleporterEntrance, &builder));
    auto *entrance = dynamic_cast<StandInTeleporter *>(ship->getEngineeringTeleporter());
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(entrance->isEngineered());
    EXPECT_EQ(entrance->getResource(), resource);
    EXPECT_TRUE(player->isShipSystemsDisabled());
    EXPECT_TRUE(player->isEngineeringTeleporter());
    EXPECT_EQ(ship->getEnergy(), 0);

    // Moved and turned to face along +x, so the exit's place can be told from the entrance's.
    ship->setPosVelAng(Point(300, 0), Point(0, 0), 0);
    ASSERT_TRUE(engineerDeployObject(player, EngineerTeleporterExit, &builder)) << "no resource item needed";
    ASSERT_EQ(entrance->destinations.size(), 1u);
    // The exit lies a fixed distance ahead of the ship, here at x = 300 plus that distance, and
    // needs no wall.
    EXPECT_NEAR(entrance->destinations[0].x, 300 + EngineerTeleporterDistance, 1e-3);
    EXPECT_EQ(ship->getEngineeringTeleporter(), nullptr);
    EXPECT_FALSE(player->isShipSystemsDisabled());
    EXPECT_EQ(ship->getEnergy(), 0) << "the exit is free";
    // Entrance and exit together count as one teleporter.
    EXPECT_EQ(player->getStatistics().getTeleportersEngineered(), 1u);

    EXPECT_FALSE(engineerDeployObject(player, EngineerTeleporterExit, &builder)) << "no entrance is pending";
}

// A deployer without a builder refuses teleporters, but finding the place does not depend on one:
// the point is simply ahead of the ship, here straight down.
TEST_F(EngineerDeployTest, TeleportersNeedTheLevelItemsBuilder)
{
    EngineerDeployer deployer;
    EXPECT_FALSE(deployer.canDeploy(game.getGameObjDatabase(), ship, EngineerTeleporterEntrance));
    Point position, normal;
    ASSERT_TRUE(findDeployPoint(ship, EngineerTeleporterEntrance, position, normal));
    EXPECT_NEAR(position.y, ship->getActualPos().y - EngineerTeleporterDistance, 1e-3);
}

} // namespace
