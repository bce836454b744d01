// Ships of headless test clients on a real server game's walled level, over
// 127.0.0.1: the client's connection gets a ship it controls, as a spawn
// gives it, and a stand-in scope puts the listed objects in scope. Shared by
// the loopback suites of ships and their shots.
#pragma once

#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>

namespace Vyn
{

// Stands for the game type's scope: puts the listed objects in scope.
class ScopeOfShips : public TNL::NetObject
{
  public:
    void scopeQuery(TNL::GhostConnection *connection) override
    {
        for (NetObject *object : objects)
            if (object) connection->markInScope(object);
    }
    Vector<TNL::SafePtr<NetObject>> objects;
};

// Stands for the game type's scope: the whole level is in scope.
class ScopeOfLevel : public TNL::NetObject
{
  public:
    explicit ScopeOfLevel(const GridDatabase &database) : mDatabase(database) {}

    void scopeQuery(TNL::GhostConnection *connection) override
    {
        for (DatabaseObject *object : *mDatabase.getObjectList())
        {
            VtObject *vtObject = static_cast<VtObject *>(object); // a game holds only game objects
            if (vtObject->isGhostable()) connection->markInScope(vtObject);
        }
    }

  private:
    const GridDatabase &mDatabase;
};

class ShipLoopbackBase : public ServerLoopback
{
  protected:
    // A walled room with a pillar the ships can hit.
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Hangar\nTeam Blue 0 0 1\n"
               "BarrierMaker 50 -600 -600 600 -600 600 600 -600 600 -600 -600\n"
               "PolyWall 150 150 250 150 250 250 150 250\n";
    }

    // Connects the client and gives its record a ship it controls, as the
    // game type will at a spawn.
    Ship *giveShip(TestClient &client, const Point &pos)
    {
        EXPECT_TRUE(connect(client, "pw"));
        GameConnection *connection = serverConnectionOf(client.getLocalClientInfo()->getName().getString());
        if (!connection) return nullptr;
        removeSpawnedShip(connection->getClientInfo());
        Ship *ship = new Ship(connection->getClientInfo(), 0, pos, false);
        ship->setOwner(connection->getClientInfo());
        ship->addToGame(server.get(), server->getGameObjDatabase());
        connection->setScopeObject(ship);
        connection->setControlObject(ship);
        EXPECT_TRUE(pump(ConnectLimitMs, [&] { return clientShip(client) != nullptr; }));
        return ship;
    }

    static Ship *clientShip(TestClient &client)
    {
        return dynamic_cast<Ship *>(client.getConnection()->getControlObject());
    }

    // The ghost of a ship the client does not control.
    static Ship *otherShipOf(TestClient &client)
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        {
            Ship *ghost = dynamic_cast<Ship *>(static_cast<VtObject *>(object));
            if (ghost && ghost != clientShip(client)) return ghost;
        }
        return nullptr;
    }
};

} // namespace Vyn
