// The players' requests about their own ship and an item's state, and the
// game-time arithmetic, through a real server game in this process: weapon
// choice and dropping carried items, the item cache and the per-connection
// rate of item-status requests, and game times at the ends of the clock.
//
// Bounds: every wait has its own limit of at most 20 s.
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/gametypes/GameType.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;

class CommandsLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Rocks\nTeam Blue 0 0 1\n"
               "Asteroid 5000 5000\nAsteroid 6000 6000\n";
    }

    GameType &serverGameType() const { return *server->getGameType<GameType>(); }

    std::vector<Asteroid *> asteroids() const
    {
        TNL::Vector<DatabaseObject *> found;
        server->getGameObjDatabase()->findObjects(TypeNumber::Asteroid, found);
        std::vector<Asteroid *> result;
        for (DatabaseObject *object : found)
            result.push_back(static_cast<Asteroid *>(object));
        return result;
    }
};

TEST_F(CommandsLoopback, WeaponChoiceAndDropActOnTheSendersShipOnly)
{
    host();
    TestClient &pilot = join("Pilot");
    TestClient &other = join("Other");
    Ship *ship = server->findClientInfo(StringTableEntry("Pilot"))->getShip<Ship>();
    Ship *otherShip = server->findClientInfo(StringTableEntry("Other"))->getShip<Ship>();
    ASSERT_TRUE(ship && otherShip);
    GameType &gameType = *pilot.getGameType<GameType>();

    // Slot numbers and the next slot wrap over the three slots.
    struct Step
    {
        void (*send)(GameType &);
        S32 slot;
    };
    const Step steps[] = {
        {[](GameType &g) { g.c2sSelectWeapon(3); }, 0},
        {[](GameType &g) { g.c2sSelectWeapon(2); }, 2},
        {[](GameType &g) { g.c2sChooseNextWeapon(); }, 0},
        {[](GameType &g) { g.c2sChooseNextWeapon(); }, 1},
        {[](GameType &g) { g.c2sChoosePrevWeapon(); }, 0},
    };
    for (const Step &step : steps)
    {
        step.send(gameType);
        EXPECT_TRUE(pump(WaitMs, [&] { return ship->getLoadout().getActiveWeaponIndex() == step.slot; }))
            << step.slot;
    }
    EXPECT_EQ(otherShip->getLoadout().getActiveWeaponIndex(), 0);

    for (Ship *carrier : {ship, ship, otherShip})
    {
        ResourceItem *resource = new ResourceItem();
        resource->addToGame(server.get(), server->getGameObjDatabase());
        resource->mountToShip(carrier);
    }
    ASSERT_EQ(ship->getMountedItemCount(), 2);
    gameType.c2sDropItem();
    EXPECT_TRUE(pump(WaitMs, [&] { return ship->getMountedItemCount() == 0; }));
    EXPECT_EQ(otherShip->getMountedItemCount(), 1);
    (void)other;
}

TEST_F(CommandsLoopback, AnItemStatusRequestMarksTheItemFoundByCacheOrSearch)
{
    host();
    const std::vector<Asteroid *> rocks = asteroids();
    ASSERT_EQ(rocks.size(), 2u);
    GameType &gameType = serverGameType();

    struct Case
    {
        const char *what;
        U16 id;
        Asteroid *marked; // null: nothing has that id
    };
    const Case cases[] = {
        {"a miss that searches", rocks[0]->getItemId(), rocks[0]},
        {"the cached item", rocks[0]->getItemId(), rocks[0]},
        {"another item", rocks[1]->getItemId(), rocks[1]},
        {"an id sharing a cache entry", U16(rocks[0]->getItemId() + 256), nullptr},
        {"an id of nothing", 0xFFFF, nullptr},
    };
    for (const Case &c : cases)
    {
        TNL::NetObject::collectDirtyObjects();
        EXPECT_EQ(gameType.resendItemStatus(c.id), c.marked != nullptr) << c.what;
        for (Asteroid *rock : rocks)
            EXPECT_EQ((rock->getDirtyMask() & MoveItem::PositionMask) != 0, rock == c.marked) << c.what;
    }
}

TEST_F(CommandsLoopback, ItemStatusRequestsAreCutAtTheConnectionsRate)
{
    host();
    join("Flooder");
    GameConnection *connection = serverConnectionOf("Flooder");
    ASSERT_TRUE(connection);
    auto drain = [&] {
        U32 granted = 0;
        while (connection->takeItemStatusRequest())
            granted++;
        return granted;
    };
    // The whole burst is free at first; what comes after waits for time.
    EXPECT_EQ(drain(), GameConnection::ItemStatusRequestBurst);
    connection->updateTimers(GameConnection::ItemStatusRequestCostMs - 1);
    EXPECT_EQ(drain(), 0u);
    connection->updateTimers(1);
    EXPECT_EQ(drain(), 1u);
    // A long quiet spell gives back no more than one burst.
    connection->updateTimers(60000);
    EXPECT_EQ(drain(), GameConnection::ItemStatusRequestBurst);
}

TEST_F(CommandsLoopback, GameTimesAtTheEndsOfTheClockNeitherWrapNorLiftTheLimit)
{
    host();
    join("Keeper");
    ClientInfo *keeper = server->findClientInfo(StringTableEntry("Keeper"));
    keeper->setRole(RoleAdmin);
    GameType &gameType = serverGameType();

    // Added to what is left, a time near 2^32 must not wrap to a short game.
    gameType.processTimeChange(keeper, 0xFFFFFFF0u, false, false, true);
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), MaxGameTimeMs);
    gameType.processTimeChange(keeper, 0xFFFFFFFFu, false, true, false);
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), MaxGameTimeMs);

    // A late clock plus the longest time must not land on 0, which is "no limit".
    gameType.idle(IdlePathClientRemote, 0x80000001u - gameType.getElapsedGameTimeInMs());
    gameType.setTimeRemaining(MaxGameTimeMs, false);
    EXPECT_FALSE(gameType.isTimeUnlimited());
    EXPECT_EQ(gameType.getRemainingGameTimeInMs(), 0xFFFFFFFFu - 0x80000001u);
}

} // namespace
