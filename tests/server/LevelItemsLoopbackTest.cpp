// Level items between a real server game and a headless client over
// 127.0.0.1: a line of 300 points reaches the client whole; a teleporter
// carries a companion within 99 with the same offset, does nothing during
// its rest, and sends a ship still on its pad when the rest ends.
//
// The network library's clock is the tests' own: the server, the clients
// and their connections run in rounds of a millisecond of it.
//
// Bounds: each wait has its own limit of at most 20 s of that clock.
#include "game/items/LineItem.h"
#include "game/items/SpeedZone.h"
#include "game/items/Teleporter.h"
#include "game/items/TextItem.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitLimitMs = 20000;

template <class T> T *findFirst(const Game &game)
{
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (T *found = dynamic_cast<T *>(static_cast<VtObject *>(object))) return found;
    return nullptr;
}

class LevelItemsLoopback : public ServerLoopback
{
  protected:
    // On the real clock a stall of the test would let the server carry a
    // ship's drawn position past the pad before its next move arrives.
    void SetUp() override
    {
        ServerLoopback::SetUp();
        holdClock();
    }

    Ship *serverShipOf(TestClient &client)
    {
        ClientInfo *player = server->findClientInfo(client.getLocalClientInfo()->getName());
        return player ? player->getShip<Ship>() : nullptr;
    }

    Ship *joinWithShip(const std::string &name)
    {
        TestClient &client = join(name);
        // Moves without thrust: the server steps the ship on them.
        client.moveScript = [](U32) { return Move(); };
        Ship *ship = nullptr;
        EXPECT_TRUE(pump(WaitLimitMs, [&] { return (ship = serverShipOf(client)) != nullptr; }));
        return ship;
    }
};

TEST_F(LevelItemsLoopback, ALineOf300PointsArrivesWhole)
{
    writeText("arena.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                             "LineItem 0 2 0 0 100 0\n");
    host();
    TestClient &client = join("Viewer");
    ASSERT_TRUE(pump(WaitLimitMs, [&] {
        const LineItem *line = findFirst<LineItem>(client);
        return line && line->getOutline()->size() == 2;
    }));

    Vector<Point> points;
    for (S32 i = 0; i < 300; i++)
        points.push_back(Point(F32(i), F32(i % 7)));
    findFirst<LineItem>(*server)->setPoints(points);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<LineItem>(client)->getOutline()->size() == 300; }));
    EXPECT_EQ((*findFirst<LineItem>(client)->getOutline())[299], Point(299, 299 % 7));
}

TEST_F(LevelItemsLoopback, ATeleporterCarriesCompanionsRestsAndSendsAShipWaitingOnItsPad)
{
    writeText("arena.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 -400 -400\n"
                             "Teleporter 0 0 1000 0\n");
    host();
    Ship *first = joinWithShip("First");
    Ship *second = joinWithShip("Second");
    ASSERT_TRUE(first && second);
    Teleporter *teleporter = findFirst<Teleporter>(*server);
    ASSERT_NE(teleporter, nullptr);

    // The first drifts onto the pad; the second waits 72 from the origin.
    first->setPosVelAng(Point(-30, 0), Point(100, 0), 0);
    second->setPosVelAng(Point(-40, 60), Point(0, 0), 0);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return first->getActualPos().x > 500; }));
    EXPECT_NEAR(second->getActualPos().x, 960, 2);
    EXPECT_NEAR(second->getActualPos().y, 60, 2);
    EXPECT_GT(teleporter->getTeleportTimer().getCurrent(), 0u);

    // During the rest a ship on the pad stays; it goes when the rest ends.
    second->setPosVelAng(Point(0, 0), Point(0, 0), 0);
    const U32 restLeft = teleporter->getTeleportTimer().getCurrent();
    ASSERT_GT(restLeft, 300u);
    pump(restLeft - 300, [] { return false; });
    EXPECT_EQ(second->getActualPos(), Point(0, 0));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return second->getActualPos().x > 900; }));
    EXPECT_NEAR(second->getActualPos().x, 1000, 1);
}

TEST_F(LevelItemsLoopback, AShipAtRestOnASpeedZoneLeavesAt3000OnTheServerAndInItsPrediction)
{
    writeText("arena.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\nSpeedZone 0 0 100 0\n");
    host();
    TestClient &client = join("Pilot");
    client.moveScript = [](U32) { return Move(); };
    F32 onServer = 0, predicted = 0;
    Ship *ship = nullptr;
    pump(WaitLimitMs, [&] {
        ClientInfo *player = server->findClientInfo(StringTableEntry("Pilot"));
        if (player && (ship = player->getShip<Ship>())) onServer = std::max(onServer, ship->getActualVel().x);
        if (auto *own = dynamic_cast<Ship *>(client.getConnection()->getControlObject()))
            predicted = std::max(predicted, own->getActualVel().x);
        return onServer > 2900 && predicted > 2900 && client.hasLine("sound 40");
    });
    EXPECT_NEAR(onServer, 3000, 100);
    EXPECT_NEAR(predicted, 3000, 100);
    EXPECT_TRUE(client.hasLine("sound 40"));
    EXPECT_TRUE(pump(WaitLimitMs, [&] { return client.countEffects("sound 39") > 0; })) << "the push heard at the zone";

    // A team change has a bit of its own: no push sound comes with it.
    ship->setPosVelAng(Point(-500, -500), Point(0, 0), 0);
    pump(QuietMs, [] { return false; });
    const size_t pushes = client.countEffects("sound 39");
    findFirst<SpeedZone>(*server)->setTeam(1);
    pump(QuietMs, [] { return false; });
    EXPECT_EQ(client.countEffects("sound 39"), pushes);
}

TEST_F(LevelItemsLoopback, ATextOf300CharactersReachesClientsAsItsFirst255)
{
    writeText("arena.level", "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                             "TextItem -1 0 0 500 0 30 Hello\n");
    host();
    TestClient &client = join("Reader");
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<TextItem>(client) != nullptr; }));
    findFirst<TextItem>(*server)->setText(std::string(300, 'x'));
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<TextItem>(client)->getText().size() == 255; }));
    EXPECT_EQ(findFirst<TextItem>(client)->getText(), std::string(255, 'x'));
}

// The entrance an engineer placed is shot down while its exit is pending:
// the builder hears of it and every client sees the resource item lie at
// the origin. Built again, the exit makes it whole.
TEST_F(LevelItemsLoopback, AShotDownEntranceGivesItsResourceBackAtItsOrigin)
{
    writeText("arena.level",
              "LevelFormat 2\nGameType 10 8\nSpecials Engineer\nTeam Blue 0 0 1\nSpawn 0 0 0\nResourceItem 60 0\n");
    host();
    TestClient &client = join("Builder");
    client.moveScript = [](U32) { return Move(); };
    Ship *ship = nullptr;
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return (ship = serverShipOf(client)) && client.getConnection()->getControlObject(); }));
    ship->setLoadout(LoadoutTracker("Engineer, Shield, Phaser, Bouncer, Triple"), true);
    // The client holds the lying resource item before the ship takes it.
    ResourceItem *resource = findFirst<ResourceItem>(*server);
    ASSERT_TRUE(resource && pump(WaitLimitMs, [&] { return findFirst<ResourceItem>(client) != nullptr; }));
    ship->setPosVelAng(Point(25, 0), Point(100, 0), 0);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return resource->isMounted() && findFirst<ResourceItem>(client)->isMounted(); }));
    ship->setPosVelAng(Point(0, 0), Point(0, 0), 0);
    ClientInfo *player = server->findClientInfo(StringTableEntry("Builder"));
    TeleporterMaker maker;
    ASSERT_TRUE(engineerDeployObject(player, EngineerTeleporterEntrance, &maker));
    Teleporter *entrance = findFirst<Teleporter>(*server);
    ASSERT_NE(entrance, nullptr);
    EXPECT_TRUE(player->isEngineeringTeleporter());
    const Point origin = entrance->getVert(0);
    EXPECT_EQ(origin, Point(EngineerTeleporterDistance, 0));
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return findFirst<Teleporter>(client) != nullptr; }));

    DamageInfo hit;
    hit.damageAmount = 0.4f;
    entrance->damageObject(&hit);
    EXPECT_FLOAT_EQ(entrance->getHealth(), 0.8f);
    hit.damageAmount = 2;
    entrance->damageObject(&hit);
    EXPECT_TRUE(entrance->isDestroyed());
    EXPECT_FALSE(player->isEngineeringTeleporter());
    EXPECT_EQ(resource->getActualPos(), origin);
    EXPECT_TRUE(pump(WaitLimitMs, [&] {
        const ResourceItem *seen = findFirst<ResourceItem>(client);
        return seen && seen->getActualPos().distanceTo(origin) < 1 && client.hasLine("s2cEngineerResponseEvent 3") &&
               client.hasLineWith("Your teleporter got destroyed") && !findFirst<Teleporter>(client);
    })) << "seen at " << (findFirst<ResourceItem>(client) ? findFirst<ResourceItem>(client)->getActualPos().x : -1.0f);
}

} // namespace
