// Level items between a real server game and a headless client over
// 127.0.0.1: a line of 300 points reaches the client whole; a teleporter
// carries a companion within 99 with the same offset, does nothing during
// its rest, and sends a ship still on its pad when the rest ends.
//
// Bounds: each wait has its own limit of at most 10 s.
#include "game/items/LineItem.h"
#include "game/items/Teleporter.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitLimitMs = 10000;

template <class T> T *findFirst(const Game &game)
{
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (T *found = dynamic_cast<T *>(static_cast<VtObject *>(object))) return found;
    return nullptr;
}

class LevelItemsLoopback : public ServerLoopback
{
  protected:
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

} // namespace
