// The ship's data, spawn, damage and death, loadout changes, carried items
// and zones.
#include "ShipArena.h"

#include "game/ClientInfo.h"
#include "game/Statistics.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/objects/ObjectTargets.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;

namespace
{

using ShipTest = ShipArena;

TEST_F(ShipTest, ASpawnedShipIsWholeChargedProtectedAndCarriesTheDefaultLoadout)
{
    Ship *fresh = addShip(game.addPlayer("New"), Point(10, 20));
    EXPECT_EQ(fresh->getHealth(), 1.0f);
    EXPECT_EQ(fresh->getEnergy(), Ship::SpawnEnergy);
    EXPECT_EQ(fresh->getLoadout().toString(), "Turbo,Shield,Phaser,Mine,Burst");
    EXPECT_EQ(fresh->getSpawnShieldTimer().getCurrent(), Ship::SpawnShieldMs);
    EXPECT_EQ(fresh->getActualPos(), Point(10, 20));
    EXPECT_EQ(fresh->getObjectTypeNumber(), TypeNumber::Ship);
    EXPECT_EQ(fresh->getClientInfo()->getShip(), fresh);
    EXPECT_EQ(fresh->getWarpInTimer().getCurrent(), Ship::WarpInMs);
    // The first event comes from the fixture's own ship, the second from the new one. The check
    // has to come before the veteran's ship joins the game.
    EXPECT_EQ(events.names, (std::vector<std::string>{"ShipSpawned", "ShipSpawned"}));

    // The previous loadout of the player's last ship comes back.
    ClientInfo *veteran = game.addPlayer("Veteran");
    // The stored loadout has to be in place before the ship is added, because the ship takes it up
    // on joining the game.
    veteran->setPreviousLoadout(LoadoutTracker("Sensor, Armor, Triple, Seeker, Bouncer"));
    EXPECT_EQ(addShip(veteran, Point())->getLoadout().toString(), "Sensor,Armor,Triple,Seeker,Bouncer");
    EXPECT_EQ(Ship().getLoadout().toString(), "Turbo,Shield,Phaser,Mine,Burst");
}

// ---- Damage ----

struct DamageCase
{
    const char *title;
    const char *loadout;
    F32 startHealth;
    F32 damage;
    bool shield;      // the Shield held
    bool spawnShield; // spawn protection running
    bool ownShot;     // the damaging object has the ship's owner, self factor 0
    bool gameRefuses; // the game's damage rule says no
    F32 health;
};

void PrintTo(const DamageCase &entry, std::ostream *out)
{
    *out << entry.title;
}

const char *const Plain = "Turbo, Shield, Phaser, Mine, Burst";
const char *const Armored = "Armor, Shield, Phaser, Mine, Burst";

// Armor lets through 0.4 of a hit: 0.3 becomes 0.12 and leaves 0.88. Negative damage heals and is
// capped at 1, so 0.8 with 0.5 more ends at 1. The last row also sets gameRefuses, so it shows
// that healing passes both the Shield and the game's rule.
const DamageCase DamageCases[] = {
    {"plain hit", Plain, 1, 0.3f, false, false, false, false, 0.7f},
    {"armor takes four tenths", Armored, 1, 0.3f, false, false, false, false, 0.88f},
    {"the Shield takes nothing", Plain, 1, 0.3f, true, false, false, false, 1},
    {"spawn protection takes nothing", Plain, 1, 0.3f, false, true, false, false, 1},
    {"own shot with no self damage", Plain, 1, 0.3f, false, false, true, false, 1},
    {"the game's rule refuses", Plain, 1, 0.3f, false, false, false, true, 1},
    {"healing stops at full", Plain, 0.8f, -0.5f, false, false, false, false, 1},
    {"healing goes through the Shield", Plain, 0.5f, -0.25f, true, false, false, true, 0.75f},
};

class ShipDamageTest : public ShipArena, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(ShipDamageTest, FollowsArmorShieldsOwnersAndTheGamesRule)
{
    const DamageCase &c = GetParam();
    equip(c.loadout);
    DamageInfo wound;
    // The ship is brought to its starting health first, while nothing can refuse the wound. The
    // rows that start below 1 use the loadout without Armor, which would cut the wound to 0.4 of
    // its size.
    wound.damageAmount = 1 - c.startHealth;
    ship->damageObject(&wound);

    game.refusesDamage = c.gameRefuses;
    if (c.shield) fly(holding(1)); // the Shield is in slot 1
    ASSERT_EQ(ship->isShieldActive(), c.shield);
    if (c.spawnShield) ship->getSpawnShieldTimer().reset();

    Target damager(TypeNumber::Bullet);
    if (c.ownShot)
    {
        damager.setOwner(player);
        ship->setOwner(player);
    }
    DamageInfo info;
    info.damageAmount = c.damage;
    // The factor is 0 in each row, but it takes effect just where the damager and the ship have
    // the same owner; the other rows use a damager without one.
    info.damageSelfMultiplier = 0;
    info.damagingObject = &damager;
    ship->damageObject(&info);
    EXPECT_NEAR(ship->getHealth(), c.health, 1e-6f);
    EXPECT_FALSE(ship->hasExploded());
}

INSTANTIATE_TEST_SUITE_P(Ship, ShipDamageTest, ::testing::ValuesIn(DamageCases), CaseTitleName());

} // namespace

namespace
{

TEST_F(ShipTest, AHitToExactlyZeroKillsAndLaterHitsAreIgnored)
{
    // Two zones hold the ship: it leaves both when it dies.
    Vector<Point> square;
    for (const Point &corner : {Point(-100, -100), Point(100, -100), Point(100, 100), Point(-100, 100)})
        square.push_back(corner);
    (new TestPolygon(square))->addToGame(&game, game.getGameObjDatabase());
    (new TestPolygon(square))->addToGame(&game, game.getGameObjDatabase());
    // The ship notices its zones in the server's idle step, so one is needed before they can be
    // counted.
    fly(ship, Move(), StepMs, IdlePathServer);
    ASSERT_EQ(ship->getCurrentZones().size(), 2);

    ship->setLoadout(LoadoutTracker("Sensor, Armor, Triple, Seeker, Bouncer"), true);
    events.names.clear();
    Target asteroid(TypeNumber::Asteroid);
    DamageInfo info;
    info.damageAmount = 1;
    info.damagingObject = &asteroid;
    ship->damageObject(&info);
    EXPECT_TRUE(ship->getHealth() > 0); // armor: 0.4 of it

    // The first hit cost 0.4 and left 0.6. Dividing by the armor factor gives 1.5, which the armor
    // scales back to 0.6, exactly what is left.
    info.damageAmount = 0.6f / Ship::ArmorDamageFactor;
    ship->damageObject(&info);
    EXPECT_EQ(ship->getHealth(), 0.0f);
    EXPECT_TRUE(ship->hasExploded());
    EXPECT_TRUE(ship->isDeleted());
    EXPECT_EQ(game.getDeleteListSize(), 1);
    // The kill is reported before the zones are left, and each of the two zones reports its own
    // leaving.
    EXPECT_EQ(events.names, (std::vector<std::string>{"ShipKilled", "ShipLeftZone", "ShipLeftZone"}));
    EXPECT_EQ(player->getPreviousLoadout().toString(), "Sensor,Armor,Triple,Seeker,Bouncer");
    EXPECT_EQ(player->getStatistics().getAsteroidCrashes(), 1u);

    ship->damageObject(&info);
    EXPECT_EQ(events.names.size(), 3u);
    // An exploded ship stays for 1500 ms, then goes.
    game.processDeleteList(Ship::ExplodedDeleteDelayMs);
    // The delay is inclusive: after exactly ExplodedDeleteDelayMs the ship is still there, and one
    // more millisecond removes it. The player's pointer is then null, but the fixture's plain ship
    // pointer is not cleared, so it must not be used afterwards.
    EXPECT_EQ(player->getShip(), ship);
    game.processDeleteList(1);
    EXPECT_EQ(player->getShip(), nullptr);
}

TEST_F(ShipTest, ZonesEnteredAndLeftFireOncePerChange)
{
    Vector<Point> square;
    for (const Point &corner : {Point(50, -50), Point(150, -50), Point(150, 50), Point(50, 50)})
        square.push_back(corner);
    VtObject *zone = new TestPolygon(square);
    zone->addToGame(&game, game.getGameObjDatabase());
    events.names.clear();

    // Setting the position alone fires nothing; the server step that follows compares the zones
    // and raises the events. The zone spans x 50 to 150, so 100 enters, 110 stays inside without
    // an event and 200 leaves.
    const auto stepAt = [&](F32 x)
    {
        ship->setActualPos(Point(x, 0));
        fly(ship, Move(), StepMs, IdlePathServer);
    };
    stepAt(0);
    stepAt(100);
    stepAt(110);
    EXPECT_EQ(ship->findZoneAt(TypeNumber::Zone), zone);
    EXPECT_EQ(ship->findZoneAtAny(), zone);
    stepAt(200);
    EXPECT_EQ(ship->findZoneAtAny(), nullptr);
    EXPECT_EQ(events.names, (std::vector<std::string>{"ShipEnteredZone", "ShipLeftZone"}));
}

// ---- Loadout ----

TEST_F(ShipTest, ALoadoutChangeKeepsTheActiveWeaponAndIsCountedOnce)
{
    ship->selectWeapon(1); // Mine
    const LoadoutTracker next("Turbo, Shield, Phaser, Burst, Mine");
    EXPECT_TRUE(ship->setLoadout(next, true));
    // The weapon is kept, not its slot: Mine moves from index 1 to index 2 and stays selected.
    // Setting the same loadout again returns false and is not counted.
    EXPECT_EQ(ship->getLoadout().getActiveWeaponIndex(), 2);
    EXPECT_FALSE(ship->setLoadout(next, false));
    EXPECT_TRUE(ship->isLoadoutSameAs(next));
    EXPECT_EQ(player->getStatistics().getLoadoutChanges(), 1u);

    // The active weapon gone: slot 0.
    EXPECT_TRUE(ship->setLoadout(LoadoutTracker("Turbo, Shield, Phaser, Triple, Bouncer"), true));
    EXPECT_EQ(ship->getLoadout().getActiveWeaponIndex(), 0);

    // Through the player's record: a valid on-deck loadout, counted in the list.
    player->requestLoadout(LoadoutTracker("Armor, Sensor, Seeker, Triple, Phaser"));
    player->updateLoadout(true, false, true);
    EXPECT_EQ(ship->getLoadout().toString(), "Armor,Sensor,Seeker,Triple,Phaser");
    // The ship's loadout has changed three times by now, but the list holds one code: the direct
    // setLoadout calls above added none.
    EXPECT_EQ(player->getStatistics().getLoadoutCodes().size(), 1);
    // A Turret is never taken, whatever the request.
    player->requestLoadout(LoadoutTracker("Armor, Sensor, Turret, Triple, Phaser"));
    player->updateLoadout(true, true, true);
    EXPECT_EQ(ship->getLoadout().toString(), "Armor,Sensor,Seeker,Triple,Phaser");
}

TEST_F(ShipTest, LosingTheEngineerDropsCarriedResources)
{
    ship->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Mine, Burst"), true);
    ResourceItem *resource = new ResourceItem();
    resource->addToGame(&game, game.getGameObjDatabase());
    resource->mountToShip(ship);
    ASSERT_TRUE(ship->isCarryingItem(TypeNumber::ResourceItem));
    EXPECT_EQ(ship->getMountedItem(0), resource);
    // An index outside the mounted items, negative ones included, gives null.
    EXPECT_EQ(ship->getMountedItem(1), nullptr);
    EXPECT_EQ(ship->getMountedItem(-1), nullptr);

    // The new loadout has no Engineer, and setting it is enough to unmount the resource; no move
    // is needed in between.
    ship->setLoadout(LoadoutTracker("Turbo, Shield, Phaser, Mine, Burst"), true);
    EXPECT_FALSE(ship->isCarryingItem(TypeNumber::ResourceItem));
    EXPECT_FALSE(resource->isMounted());
    EXPECT_EQ(ship->getMountedItemCount(), 0);
}

TEST_F(ShipTest, CreditedEnergyStaysWithinItsRange)
{
    // creditEnergy returns the energy after the change, not the amount credited. A debit larger
    // than the store stops at 0, and a credit above the top stops at EnergyMax.
    EXPECT_EQ(ship->creditEnergy(-200000), 0);
    ship->creditEnergy(Ship::SpawnEnergy);
    EXPECT_EQ(ship->creditEnergy(50000), Ship::EnergyMax);
}

TEST_F(ShipTest, LevelLineNeedsThreeWordsAndScalesByTheGridSize)
{
    game.setLegacyGridSize(2);
    Ship placed;
    // The words are the team, x and y. With a grid size of 2 the position (10, -5) becomes (20,
    // -10), and toLevelCode writes that scaled position without dividing it back.
    const char *words[] = {"1", "10", "-5"};
    EXPECT_FALSE(placed.processArguments(2, words, &game));
    EXPECT_TRUE(placed.processArguments(3, words, &game));
    EXPECT_EQ(placed.getActualPos(), Point(20, -10));
    EXPECT_EQ(placed.getRenderPos(), Point(20, -10));
    EXPECT_EQ(placed.toLevelCode(), "Ship -1 20 -10");
    EXPECT_FALSE(placed.canAddToEditor());
}

} // namespace
