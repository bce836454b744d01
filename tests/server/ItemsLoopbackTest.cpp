// Level items between a real server game and headless clients over
// 127.0.0.1: repair and energy pickups taken by flying over them and by
// waiting on them, goal zones flashing on a team change, and which clients
// see a carried flag; hold the flag's messages and zone clock;
// retrieve's touchdown, with and without a running game; zone control's
// captures and touchdown; rabbit's grab, kill, drop and return messages;
// a soccer goal rolled in by the physics.
//
// Bounds: each wait has its own limit of at most 20 s.
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/items/HTFGameType.h"
#include "game/items/PickupItem.h"
#include "game/items/RabbitGameType.h"
#include "game/items/RetrieveGameType.h"
#include "game/items/SoccerBallItem.h"
#include "game/items/ZoneControlGameType.h"
#include "game/gametypes/GameType.h"
#include "game/ship/Projectile.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

// Runs small levels on a server and checks what happens to the items both in the server's own
// objects and in the clients' copies and received lines. A test hosts a level text, joins clients,
// then mostly calls item and game type methods directly on the server instead of flying ships
// there. Server state that changes within such a call is checked at once. Whatever has to cross
// the network is polled with pump up to a limit, and settle gives unwanted extra messages time to
// arrive before a count is trusted.
constexpr U32 WaitLimitMs = 20000;

// Works on the server and on a client alike, since both are passed as a Game; on a client it finds
// the ghost. The default -99 means any team, because -1 is a real value here, used for neutral
// flags and zones. Gives null when nothing matches, and the first in list order when several do.
template <class T> T *findFirst(const Game &game, S32 team = -99)
{
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
    {
        // The list holds DatabaseObject pointers, so the static cast relies on every object in
        // this database being a VtObject; the dynamic cast then picks out the wanted type.
        T *found = dynamic_cast<T *>(static_cast<VtObject *>(object));
        if (found && (team == -99 || found->getTeam() == team)) return found;
    }
    return nullptr;
}

// Shared steps of the tests: hostLevel must come first, as join connects to the running server and
// looks the player up there.
class ItemsLoopback : public ServerLoopback
{
  protected:
    // The server on this level.
    void hostLevel(const std::string &text)
    {
        writeText("arena.level", text);
        host();
    }

    // Joins and waits for the player's ship on the server and its ghost.
    Ship *join(TestClient &client)
    {
        // EXPECT rather than ASSERT, because gtest's fatal checks need a function returning void.
        // Callers therefore test the result for null themselves.
        EXPECT_TRUE(connect(client, "pw"));
        Ship *ship = nullptr;
        EXPECT_TRUE(pump(WaitLimitMs,
                         [&]
                         {
                             // The record and ship are looked up anew on each poll, since neither
                             // need exist yet when the connection is made. Waiting for the control
                             // object too means the client has its own copy of the ship before the
                             // test goes on.
                             ClientInfo *player = server->findClientInfo(client.getLocalClientInfo()->getName());
                             ship = player ? player->getShip<Ship>() : nullptr;
                             return ship && client.getConnection()->getControlObject();
                         }));
        // This is the server's ship, null if none appeared. If only the client's control object
        // failed to come, the expectation above has failed but the pointer is still set.
        return ship;
    }

    // Damage that the spawn shield does not stop.
    static void hurt(Ship *ship, F32 amount)
    {
        // Cleared on each call, so a test can hurt a ship right after it joined and get the full
        // amount: 0.2 from full health leaves 0.8.
        ship->getSpawnShieldTimer().clear();
        DamageInfo damage;
        damage.damageAmount = amount;
        ship->damageObject(&damage);
    }
};

TEST_F(ItemsLoopback, ARepairItemHealsAShipFlyingOverItAndAWaitingOneWhenItReturns)
{
    // The ship spawns at x = -150 and the item lies at the origin, so thrust along +x takes the
    // ship over it.
    hostLevel("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 -150 0\nRepairItem 0 0 1\n");
    TestClient &pilot = addClient("Pilot");
    Ship *ship = join(pilot);
    ASSERT_NE(ship, nullptr);
    RepairItem *item = findFirst<RepairItem>(*server);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<RepairItem>(pilot) != nullptr; }));

    hurt(ship, 0.2f);
    ASSERT_FLOAT_EQ(ship->getHealth(), 0.8f);
    // Thrusts only while the server's item is visible. Once it is taken the script returns an
    // empty move, so the ship is no longer driven away.
    pilot.moveScript = [&](U32) {
        Move move;
        if (item->isVisible()) move.set(1, 0, 0);
        return move;
    };
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return !item->isVisible(); }));
    // No pump in between: healing and hiding must happen in the same server step. The client's
    // copy below follows later and is waited for.
    EXPECT_FLOAT_EQ(ship->getHealth(), 1.0f);
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return !findFirst<RepairItem>(pilot)->isVisible(); }));
    settle();
    // Counted after settling, so a sound played twice would show up here.
    EXPECT_EQ(pilot.countEffects("sound 22"), 1u);

    // Waiting on the spot, hurt again: the item is taken the moment it returns.
    ship->setPosVelAng(item->getPos(), Point(0, 0), 0);
    // The item is still hidden at this point, so the damage stays until it returns with the ship
    // already on top of it.
    hurt(ship, 0.3f);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return ship->getHealth() == 1.0f; }));
    EXPECT_FALSE(item->isVisible());
    // A running regeneration timer shows that the item was taken again and did not merely stay
    // hidden from the first pickup.
    EXPECT_GT(item->getRegenTimer().getCurrent(), 0u);

    // A ship at full health leaves it.
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return item->isVisible() && findFirst<RepairItem>(pilot)->isVisible(); }));
    settle();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(findFirst<RepairItem>(pilot)->isVisible());
}

TEST_F(ItemsLoopback, AnEnergyItemFillsAShipAndCreditsItsClient)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\nEnergyItem 0 0 1\n");
    TestClient &pilot = addClient("Pilot");
    Ship *ship = join(pilot);
    ASSERT_NE(ship, nullptr);
    EnergyItem *item = findFirst<EnergyItem>(*server);
    ASSERT_NE(item, nullptr);

    // At full energy the ship on it leaves it alone. (A new ship may have
    // taken it already.)
    ship->setPosVelAng(item->getPos(), Point(0, 0), 0);
    ship->creditEnergy(Ship::EnergyMax);
    // Hiding the item gives a known start whether or not the new ship had taken it. The settling
    // that follows lets credits already under way arrive before they are counted.
    item->hide();
    settle();
    const size_t credits = pilot.countLines("s2cCreditEnergy");
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return item->isVisible(); }));
    // The item is back under a full ship; a wrong pickup in this time would raise the credit count
    // above the baseline.
    settle();
    EXPECT_EQ(pilot.countLines("s2cCreditEnergy"), credits);

    // Hidden before the energy is lowered, so the ship cannot be filled until the item returns.
    item->hide();
    // Relies on the energy being exactly at the maximum: EnergyMax - (EnergyMax - 99999) = 99999.
    // The check right after it runs before the server can advance and change the value.
    ship->creditEnergy(-(Ship::EnergyMax - 99999));
    ASSERT_EQ(ship->getEnergy(), 99999);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return ship->getEnergy() == Ship::EnergyMax; }));
    EXPECT_FALSE(item->isVisible());
    // Compared with the baseline, not with 1, since a pickup at spawn may already have sent a
    // credit.
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return pilot.countLines("s2cCreditEnergy") == credits + 1; }));
    EXPECT_TRUE(pilot.hasLine("s2cCreditEnergy 50000"));
}

TEST_F(ItemsLoopback, AGoalZoneFlashesOnALaterTeamChangeOnly)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn -1 0 0\n"
            "GoalZone 0 2000 2000 2100 2000 2100 2100\n");
    TestClient &pilot = addClient("Pilot");
    ASSERT_NE(join(pilot), nullptr);
    GoalZone *zone = findFirst<GoalZone>(*server);
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<GoalZone>(pilot) != nullptr; }));
    // The pointer is kept for the rest of the test: the team changes below must update this same
    // ghost, not replace it.
    GoalZone *ghost = findFirst<GoalZone>(pilot);
    EXPECT_EQ(ghost->getTeam(), 0);
    EXPECT_FALSE(ghost->isFlashing()); // the first update does not flash

    zone->setTeam(1);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return ghost->getTeam() == 1; }));
    // Read as soon as the new team arrives, while the first half-period is still running, so the
    // count is still at its starting value.
    EXPECT_EQ(ghost->getFlashCount(), GoalZone::FlashHalfPeriods);
    EXPECT_EQ(ghost->getFlashTimer().getPeriod(), GoalZone::FlashHalfPeriodMs);
    EXPECT_TRUE(ghost->getFlashPhase());
    // Five half-periods of 500 ms, then dark.
    EXPECT_FALSE(pump(2300, [&] { return !ghost->isFlashing(); }));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return !ghost->isFlashing(); }));

    // Waiting for the previous flash to end matters here, or its remainder would look like a flash
    // caused by the change to neutral.
    zone->setTeam(-1);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return ghost->getTeam() == -1; }));
    EXPECT_FALSE(ghost->isFlashing());
}

TEST_F(ItemsLoopback, AFarTeamMateSeesTheCarriedFlagAndAnEnemyDoesNot)
{
    hostLevel("LevelFormat 2\nCTFGameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
            "Spawn 0 -3000 0\nSpawn 1 3000 0\nFlagItem 0 -3000 3000\nFlagItem 1 0 -3000\n");
    // The order of joining decides the teams: the second player goes opposite the carrier and the
    // third beside him. The asserts on the team indices below stop the test if that does not hold.
    TestClient &carrier = addClient("Carrier");
    TestClient &enemy = addClient("Enemy");
    TestClient &mate = addClient("Mate");
    Ship *carrierShip = join(carrier);
    ASSERT_NE(join(enemy), nullptr);
    ASSERT_NE(join(mate), nullptr);
    ASSERT_NE(carrierShip, nullptr);
    ClientInfo *mateRecord = server->findClientInfo(StringTableEntry("Mate"));
    ClientInfo *enemyRecord = server->findClientInfo(StringTableEntry("Enemy"));
    ASSERT_EQ(carrierShip->getTeam(), mateRecord->getTeamIndex());
    ASSERT_NE(carrierShip->getTeam(), enemyRecord->getTeamIndex());

    // The enemy flag, carried far from every other ship.
    FlagItem *flag = findFirst<FlagItem>(*server, 1 - carrierShip->getTeam());
    ASSERT_NE(flag, nullptr);
    // The spawns are at (-3000, 0) and (3000, 0), so (0, 6000) is about 6700 units from either,
    // and the mate cannot see the flag by being near.
    carrierShip->setPosVelAng(Point(0, 6000), Point(0, 0), 0);
    flag->mountToShip(carrierShip);
    ASSERT_TRUE(pump(WaitLimitMs,
                     [&]
                     {
                         FlagItem *ghost = findFirst<FlagItem>(mate, flag->getTeam());
                         return ghost && ghost->isMounted();
                     }));
    // Gives a wrongly sent update time to reach the enemy, since the absence of something cannot
    // be waited for.
    settle();
    const FlagItem *enemyView = findFirst<FlagItem>(enemy, flag->getTeam());
    // The enemy may have no copy of the flag, or an old one that does not show it carried; both
    // count as not seeing it.
    EXPECT_TRUE(enemyView == nullptr || !enemyView->isMounted());
    // Flags at home are seen wherever they are.
    EXPECT_NE(findFirst<FlagItem>(enemy, carrierShip->getTeam()), nullptr);

    // A drop is announced to everybody; the silent drop of a capture is not.
    const std::string dropped = "s2cDisplayMessageE 6 33 \"%e0 dropped the %e1 flag!\" [\"Carrier\",\"" +
                                std::string(server->getTeamName(flag->getTeam()).getString()) + "\"]";
    flag->dismount(DismountNormal);
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return mate.hasLine(dropped) && enemy.hasLine(dropped); }));
    flag->mountToShip(carrierShip);
    // Mounted and dropped with no pump between, so clients have only the messages to tell them of
    // it. The count must stay at the one from the normal drop.
    flag->dismount(DismountSilent);
    settle();
    EXPECT_EQ(mate.countLines("s2cDisplayMessageE 6 33"), 1u);
}

TEST_F(ItemsLoopback, AFlagsLaterTeamChangeReachesTheClient)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn -1 0 0\n"
              "FlagItem 0 100 0\n");
    TestClient &pilot = addClient("Pilot");
    ASSERT_NE(join(pilot), nullptr);
    FlagItem *flag = findFirst<FlagItem>(*server);
    ASSERT_NE(flag, nullptr);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<FlagItem>(pilot) != nullptr; }));
    FlagItem *ghost = findFirst<FlagItem>(pilot);
    EXPECT_EQ(ghost->getTeam(), 0);

    flag->setTeam(1);
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return ghost->getTeam() == 1; }));
    // The same item id and place on the ghost taken earlier show that the flag was updated, not
    // exchanged for another.
    EXPECT_EQ(ghost->getItemId(), flag->getItemId());
    EXPECT_EQ(ghost->getActualPos(), Point(100, 0));
}

TEST_F(ItemsLoopback, AFlagInAGoalZoneReachesTheClientWithItsZone)
{
    hostLevel("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn -1 0 0\n"
              "FlagItem 0 100 0\nGoalZone 0 50 -50 150 -50 150 50 50 50\n");
    FlagItem *flag = findFirst<FlagItem>(*server);
    GoalZone *zone = findFirst<GoalZone>(*server);
    ASSERT_TRUE(flag && zone);
    // Placed before anyone joins: the flag's first update may come before
    // the zone's ghost, and the link follows once the zone is there.
    flag->setZone(zone);
    // The link has two sides: setting the flag's zone must also make the zone report a flag, and
    // clearing it further down must undo both.
    EXPECT_TRUE(zone->hasFlag());

    TestClient &pilot = addClient("Pilot");
    ASSERT_NE(join(pilot), nullptr);
    // The ghost flag must point at the client's own copy of the zone, hence the comparison with
    // the object found in the pilot's game. Null is allowed for while the link is still on its
    // way.
    EXPECT_TRUE(pump(WaitLimitMs, [&] {
        FlagItem *ghost = findFirst<FlagItem>(pilot);
        return ghost && ghost->getZone() && ghost->getZone() == findFirst<GoalZone>(pilot);
    }));

    flag->setZone(nullptr);
    EXPECT_FALSE(zone->hasFlag());
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return findFirst<FlagItem>(pilot)->getZone() == nullptr; }));
}

TEST_F(ItemsLoopback, HoldTheFlagAnnouncesTakePlaceAndStealAndScoresByTheZoneClock)
{
    hostLevel("LevelFormat 2\nHTFGameType 10 1000 1000\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Spawn 0 -3000 0\nSpawn 1 3000 0\nFlagItem -1 0 3000\n"
              "GoalZone 0 -1050 -50 -950 -50 -950 50 -1050 50\nGoalZone 1 950 -50 1050 -50 1050 50 950 50\n");
    TestClient &alice = addClient("Alice");
    TestClient &bob = addClient("Bob");
    Ship *aliceShip = join(alice);
    Ship *bobShip = join(bob);
    ASSERT_TRUE(aliceShip && bobShip);
    ASSERT_EQ(aliceShip->getTeam(), 0);
    ASSERT_EQ(bobShip->getTeam(), 1);
    HTFGameType *htf = server->getGameType<HTFGameType>();
    FlagItem *flag = findFirst<FlagItem>(*server);
    GoalZone *blueZone = findFirst<GoalZone>(*server, 0);
    ASSERT_TRUE(htf && flag && blueZone);
    // Waits until both clients have the line in the colour these game messages use, so a message
    // sent to one player alone fails.
    const auto bothHeard = [&](const std::string &text)
    {
        const std::string line = "message (0.6 1 0.8) " + text;
        return pump(WaitLimitMs, [&] { return alice.hasLine(line) && bob.hasLine(line); });
    };

    flag->collide(aliceShip);
    EXPECT_TRUE(bothHeard("Alice of team Blue took the flag!"));
    // The touch counts because Alice took the flag just before; without the collide above she
    // would have nothing to place in the zone.
    htf->shipTouchZone(aliceShip, blueZone);
    EXPECT_TRUE(bothHeard("Alice retrieved the flag.  Team Blue holds the flag!"));
    // 1000 points a minute: one every 60 ms; the placed flag's drop delay
    // is over by the tenth.
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.hasLine("s2cSetTeamScore 0 10"); }));

    // Bob touches a flag that lies in Blue's zone, which makes this a theft and not a plain take.
    flag->collide(bobShip);
    EXPECT_TRUE(bothHeard("Bob stole the flag from team Blue!"));
    settle();
    // Taken after settling, so points scored before the theft have arrived. A clock still running
    // would go on adding a line every 60 ms and break the equality below.
    const size_t scoresSoFar = bob.countLines("s2cSetTeamScore 0");
    settle();
    EXPECT_EQ(bob.countLines("s2cSetTeamScore 0"), scoresSoFar);
    flag->dismount(DismountNormal);
    EXPECT_TRUE(bothHeard("Bob dropped the flag!"));
}


TEST_F(ItemsLoopback, RetrievingAllFlagsIsATouchdownForEveryoneAndSilentOnceTheGameIsOver)
{
    hostLevel("LevelFormat 2\nRetrieveGameType 10 50\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Spawn 0 -3000 0\nSpawn 1 3000 0\nFlagItem -1 0 3000\nFlagItem -1 0 -3000\n"
              "GoalZone 0 -1050 -50 -950 -50 -950 50 -1050 50\nGoalZone 0 -1050 450 -950 450 -950 550 -1050 550\n");
    TestClient &alice = addClient("Alice");
    TestClient &bob = addClient("Bob");
    Ship *aliceShip = join(alice);
    ASSERT_NE(aliceShip, nullptr);
    ASSERT_NE(join(bob), nullptr);
    RetrieveGameType *ret = server->getGameType<RetrieveGameType>();
    std::vector<FlagItem *> flags;
    std::vector<GoalZone *> zones;
    for (DatabaseObject *object : *server->getGameObjDatabase()->getObjectList())
    {
        if (auto *flag = dynamic_cast<FlagItem *>(static_cast<VtObject *>(object))) flags.push_back(flag);
        if (auto *zone = dynamic_cast<GoalZone *>(static_cast<VtObject *>(object))) zones.push_back(zone);
    }
    ASSERT_TRUE(ret && flags.size() == 2 && zones.size() == 2);
    // Takes flag i and places it in zone i before touching the next, so one ship can deliver both.
    // It can be called again only once the flags are home, which the checks after each call
    // confirm.
    const auto bringAll = [&]
    {
        for (size_t i = 0; i < 2; i++)
        {
            flags[i]->collide(aliceShip);
            ret->shipTouchZone(aliceShip, zones[i]);
        }
    };

    bringAll();
    const std::string touchdown = "s2cTouchdownScored 32 0 \"Team %e0 retrieved all the flags!\" [\"Blue\"]";
    // Exactly one line for each client: the first placed flag must not count as a touchdown, and
    // the second must not be announced twice.
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return alice.countLines(touchdown) == 1 && bob.countLines(touchdown) == 1; }));
    EXPECT_TRUE(flags[0]->isInInitLoc() && flags[1]->isInInitLoc());
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.getGameType<GameType>()->getTouchdownTeam() == 0; }));

    // Both count as having played, so game over sends nobody away.
    for (const RefPtr<ClientInfo> &client : server->getClientInfos())
        client->getConnection()->setObjectMovedThisGame(true);
    ret->endGame();
    settle(600); // past the drop delay of the flags' placing
    bringAll();
    EXPECT_TRUE(flags[0]->isInInitLoc() && flags[1]->isInInitLoc());
    // After the end of the game the second touchdown still sends the flags home and reaches the
    // clients, but with an empty text. The count below shows that the first form was not sent
    // again.
    const std::string silent = "s2cTouchdownScored 1 0 \"\" [\"Blue\"]";
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.countLines(silent) == 1; }));
    EXPECT_EQ(bob.countLines("s2cTouchdownScored 32"), 1u);
}


TEST_F(ItemsLoopback, ZoneControlAnnouncesCapturesAndTheTouchdown)
{
    // Two flags, one neutral and one of team 1, let Alice and Bob carry at the same time, which
    // the captures back and forth need.
    hostLevel("LevelFormat 2\nZoneControlGameType 10 50\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Spawn 0 -3000 0\nSpawn 1 3000 0\nFlagItem -1 0 3000\nFlagItem 1 0 -3000\n"
              "GoalZone -1 -1050 -50 -950 -50 -950 50 -1050 50\nGoalZone -1 -50 -50 50 -50 50 50 -50 50\n"
              "GoalZone -1 950 -50 1050 -50 1050 50 950 50\n");
    TestClient &alice = addClient("Alice");
    TestClient &bob = addClient("Bob");
    Ship *aliceShip = join(alice);
    Ship *bobShip = join(bob);
    ASSERT_TRUE(aliceShip && bobShip);
    ZoneControlGameType *zc = server->getGameType<ZoneControlGameType>();
    std::vector<GoalZone *> zones;
    for (DatabaseObject *object : *server->getGameObjDatabase()->getObjectList())
        if (auto *zone = dynamic_cast<GoalZone *>(static_cast<VtObject *>(object))) zones.push_back(zone);
    // All three zones start neutral, so the order in which the database lists them does not
    // matter.
    ASSERT_TRUE(zc && zones.size() == 3);
    const std::string prefix = "message (0.6 1 0.8) ";

    findFirst<FlagItem>(*server, -1)->collide(aliceShip);
    findFirst<FlagItem>(*server, 1)->collide(bobShip);
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.hasLine(prefix + "Alice of team Blue has the flag!"); }));
    // Alice claims zones 0 and 1, Bob takes 1 from Blue, Alice takes it back from Red and then
    // claims 2. That makes three unclaimed captures, one from each team, and Blue holding all
    // zones only at the last touch, hence a single touchdown.
    zc->shipTouchZone(aliceShip, zones[0]);
    zc->shipTouchZone(aliceShip, zones[1]);
    zc->shipTouchZone(bobShip, zones[1]);
    zc->shipTouchZone(aliceShip, zones[1]);
    zc->shipTouchZone(aliceShip, zones[2]);
    EXPECT_TRUE(pump(WaitLimitMs, [&] {
        return alice.countLines(prefix + "Alice captured an unclaimed zone!") == 3 &&
               alice.hasLine(prefix + "Bob captured a zone from team Blue!") &&
               alice.hasLine(prefix + "Alice captured a zone from team Red!") &&
               bob.countLines("s2cTouchdownScored 35 0 \"Team %e0 scored a touchdown!\" [\"Blue\"]") == 1;
    }));
    // Shown as the game's success message.
    EXPECT_TRUE(bob.hasLine(prefix + "Team Blue scored a touchdown!"));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.hasLine("s2cSetTeamScore 0 3"); }));
    // The touchdown also sends Alice's flag home; this is server state and needs no further wait.
    EXPECT_TRUE(findFirst<FlagItem>(*server, -1)->isInInitLoc());
}

TEST_F(ItemsLoopback, RabbitTellsEveryClientOfTheGrabTheKillAndTheDrop)
{
    hostLevel("LevelFormat 2\nRabbitGameType 10 100 30 12\nTeam Hunters 0 1 0\n"
              "Spawn 0 -3000 0\nSpawn 0 3000 0\nFlagItem -1 0 0\n");
    TestClient &alice = addClient("Alice");
    TestClient &bob = addClient("Bob");
    Ship *aliceShip = join(alice);
    Ship *bobShip = join(bob);
    ASSERT_TRUE(aliceShip && bobShip);
    FlagItem *flag = findFirst<FlagItem>(*server);
    ASSERT_NE(flag, nullptr);
    const auto bothHeard = [&](const std::string &line)
    { return pump(WaitLimitMs, [&] { return alice.hasLine(line) && bob.hasLine(line); }); };

    // Every flag is seen everywhere: both ships are far from it.
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return findFirst<FlagItem>(bob) && findFirst<FlagItem>(alice); }));

    aliceShip->setActualPos(Point(0, 0));
    flag->collide(aliceShip);
    EXPECT_TRUE(bothHeard("message (1 0 0) Alice GRABBED the Carrot!"));
    // Not waited for: the help lines must have come by the time the grab message has. The one who
    // grabbed and the other player get different items.
    EXPECT_TRUE(alice.hasLine("help item 52"));
    EXPECT_TRUE(bob.hasLine("help item 53"));

    // Bob kills the rabbit with a shot of his.
    TNL::RefPtr<Projectile> shot = new Projectile(WeaponPhaser, Point(0, 0), Point(600, 0), bobShip);
    // The test reports the kill to the game type without damaging the ship, so the drop can be
    // tested as a step of its own afterwards.
    server->getGameType<RabbitGameType>()->onShipKilled(aliceShip->getClientInfo(), aliceShip, shot);
    EXPECT_TRUE(bothHeard("message (1 0 0) Bob killed the rabbit!"));
    EXPECT_EQ(bobShip->getClientInfo()->getScore(), 5);

    flag->dismount(DismountNormal);
    EXPECT_TRUE(bothHeard("message (0 1 0) Alice DROPPED the Carrot!"));
    EXPECT_TRUE(alice.hasLine("sound 33"));
    // The return clock cut short: the carrot goes home and everyone hears.
    flag->getFlagTimer().reset(50);
    EXPECT_TRUE(bothHeard("message (0.6 1 0.8) The carrot has been returned!"));
    EXPECT_TRUE(flag->isInInitLoc());
}

TEST_F(ItemsLoopback, ASoccerBallRolledIntoAGoalScoresForItsToucherAndComesHomeAtRest)
{
    // The goal's left edge at x = 950 lies 350 units to the right of the ball and spans y from
    // -100 to 100, so a speed along +x alone rolls it in.
    hostLevel("LevelFormat 2\nSoccerGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
              "Spawn 0 -3000 0\nSpawn 1 3000 0\nSoccerBallItem 600 0\n"
              "GoalZone 1 950 -100 1150 -100 1150 100 950 100\n");
    TestClient &alice = addClient("Alice");
    TestClient &bob = addClient("Bob");
    Ship *aliceShip = join(alice);
    ASSERT_NE(aliceShip, nullptr);
    ASSERT_NE(join(bob), nullptr);
    ASSERT_EQ(aliceShip->getTeam(), 0);
    SoccerBallItem *ball = findFirst<SoccerBallItem>(*server);
    ASSERT_NE(ball, nullptr);
    const auto bothHeard = [&](const std::string &text)
    {
        const std::string line = "message (0.6 1 0.8) " + text;
        return pump(WaitLimitMs, [&] { return alice.hasLine(line) && bob.hasLine(line); });
    };

    // The touch makes Alice the one credited with the goal. The velocity is set after it, so the
    // roll starts with exactly this speed whatever the touch did.
    ball->collide(aliceShip);
    ball->setActualVel(Point(400, 0));
    EXPECT_TRUE(bothHeard("Alice scored a goal on team Red"));
    EXPECT_TRUE(alice.hasLineWith("text effect Goal! (0 0 1)"));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return bob.hasLine("s2cSetTeamScore 0 1"); }));
    EXPECT_EQ(server->findClientInfo(StringTableEntry("Alice"))->getScore(), 5);

    // On the server the ball must be back exactly where the level put it; the client's copy below
    // is allowed to be up to one unit off.
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return ball->getActualPos() == Point(600, 0); }));
    EXPECT_EQ(ball->getActualVel(), Point(0, 0));
    EXPECT_TRUE(pump(WaitLimitMs,
                     [&]
                     {
                         SoccerBallItem *ghost = findFirst<SoccerBallItem>(bob);
                         return ghost && ghost->getActualPos().distanceTo(Point(600, 0)) < 1;
                     }));

    // Sent home untouched: announced, not scored.
    ball->setActualVel(Point(400, 0));
    EXPECT_TRUE(bothHeard("A goal was scored on team Red"));
    settle();
    // Blue's score line must still have come just once, from the first goal; the settling gives a
    // wrong second one time to arrive.
    EXPECT_EQ(bob.countLines("s2cSetTeamScore 0"), 1u);
}

} // namespace
