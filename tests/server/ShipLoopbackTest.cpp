// Ships between a real server game and headless test clients over
// 127.0.0.1: a player's client predicts its ship under loss and latency and
// ends where the server does; a second client follows the ship's ghost.
//
// The network library's clock is the tests' own: the server, the clients
// and their connections run in rounds of 10 ms of it.
//
// Bounds: every wait has its own limit on that clock (at most 20 s under
// loss, 10 s without); the flight is 200 moves of 10 ms, the rest at most 400.
#include "tests/server/ShipLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 TickMs = 10;
constexpr U32 FlightMoves = 200;
constexpr U32 MaxRestMoves = 400;

class ShipLoopback : public ShipLoopbackBase
{
  protected:
    // The flights are judged by how the server and its clients keep step.
    void SetUp() override
    {
        ShipLoopbackBase::SetUp();
        holdClock();
    }

    // Thrust with Turbo, a turning thrust, the Shield against a wall, then
    // thrust the other way; then at rest.
    static Move flightMove(U32 index)
    {
        Move move;
        if (index < 50)
        {
            move.set(1, 0.2f, 0);
            move.modulePrimary[0] = true; // Turbo
        }
        else if (index < 100)
        {
            const F32 angle = F32(index - 50) * 0.06f;
            move.set(std::cos(angle), std::sin(angle), angle);
        }
        else if (index < 150)
        {
            move.set(-1, 0.5f, 2);
            move.modulePrimary[1] = true; // Shield
        }
        else if (index < FlightMoves)
        {
            move.set(0, -1, -1.5f);
            move.modulePrimary[0] = true;
        }
        return move;
    }

    static bool samePosition(const Point &a, const Point &b) { return a.x == b.x && a.y == b.y; }
    // Near its own ship a point travels in whole units.
    static bool withinRounding(const Point &a, const Point &b)
    {
        return std::fabs(a.x - b.x) <= 0.5f && std::fabs(a.y - b.y) <= 0.5f;
    }
};

TEST_F(ShipLoopback, UnderLossAndLagServerAndClientEndOnOnePositionAndEnergy)
{
    host({"-loss", "0.2", "-lag", "100"});
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<Ship> ship = giveShip(pilot, Point(-300, -300));
    ASSERT_TRUE(ship);
    pilot.moveScript = flightMove;

    const bool agreed = pump(
        20000,
        [&]
        {
            Ship *predicted = clientShip(pilot);
            return ship && predicted && pilot.moveCount > FlightMoves &&
                   samePosition(ship->getActualPos(), predicted->getActualPos()) &&
                   ship->getActualVel() == Point(0, 0) && ship->getEnergy() == predicted->getEnergy();
        },
        TickMs);
    ASSERT_TRUE(ship);
    Ship *predicted = clientShip(pilot);
    EXPECT_TRUE(agreed) << ship->getActualPos().x << "," << ship->getActualPos().y << " energy "
                        << ship->getEnergy() << " vs " << predicted->getActualPos().x << ","
                        << predicted->getActualPos().y << " energy " << predicted->getEnergy();
    EXPECT_LT(pilot.moveCount, FlightMoves + MaxRestMoves);

    // On the grid, and it did travel.
    const Point pos = ship->getActualPos();
    EXPECT_EQ(pos.x * Ship::PositionGrid, std::floor(pos.x * Ship::PositionGrid));
    EXPECT_EQ(pos.y * Ship::PositionGrid, std::floor(pos.y * Ship::PositionGrid));
    EXPECT_GT(pos.distanceTo(Point(-300, -300)), 100.0f);
    EXPECT_GT(server->findClientInfo(StringTableEntry("Pilot"))->getStatistics().getFlightTime(), 0u);
}

TEST_F(ShipLoopback, WithoutLossControlStateResendsStayRare)
{
    host();
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<Ship> ship = giveShip(pilot, Point(-300, -300));
    ASSERT_TRUE(ship);
    settle();
    TestClientConnection *connection = pilot.getConnection();
    const U32 readsBefore = connection->getControlStateReads();
    const U32 packetsBefore = connection->getPacketsReceived();

    pilot.moveScript = flightMove;
    ASSERT_TRUE(pump(
        10000, [&] { return pilot.moveCount >= FlightMoves; }, TickMs));
    const U32 resends = connection->getControlStateReads() - readsBefore;
    const U32 packets = connection->getPacketsReceived() - packetsBefore;

    // Bound: a resend follows only a client packet late enough for the
    // server to run ahead on banked time; at most one packet in ten.
    EXPECT_LE(resends * 10, packets) << resends << " resends in " << packets << " packets";
    std::printf("ship control-state resends: %u in %u packets over %u moves\n", resends, packets,
                pilot.moveCount);
}

TEST_F(ShipLoopback, TheShipsCallsReachTheShipAndThePlayersRecord)
{
    host();
    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<Ship> ship = giveShip(pilot, Point(-300, -300));
    ASSERT_TRUE(ship);
    GameConnection *serverSide = serverConnectionOf("Pilot");
    ClientInfo *record = serverSide->getClientInfo();
    Ship *predicted = clientShip(pilot);

    // Energy the client is credited; the server's own stays as it was.
    const S32 before = predicted->getEnergy();
    serverSide->s2cCreditEnergy(-1000);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return pilot.hasLine("s2cCreditEnergy -1000"); }));
    EXPECT_EQ(predicted->getEnergy(), before - 1000);

    // A refused spy bug gives the client back what its prediction spent.
    ship->creditEnergy(-Ship::EnergyMax);
    predicted->creditEnergy(-Ship::EnergyMax);
    pilot.getConnection()->c2sDeploySpybug();
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return pilot.hasLine("s2cCreditEnergy 35000"); }));
    EXPECT_EQ(predicted->getEnergy(), 35000);

    // Loadout requests of any bytes; only a valid one goes on deck.
    TNL::Vector<TNL::U8> bytes;
    for (TNL::U8 value : {2, 6, 2, 4, 1})
        bytes.push_back(value);
    TNL::Vector<TNL::U8> garbage = bytes;
    garbage.push_back(0);
    pilot.getConnection()->c2sRequestLoadout(garbage);
    pilot.getConnection()->c2sRequestLoadout(bytes);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return record->getOnDeckLoadout().isValid(); }));
    EXPECT_EQ(record->getOnDeckLoadout().toString(), "Sensor,Armor,Triple,Seeker,Bouncer");

    // Disabled systems: the client's own record learns it, once per change.
    record->setShipSystemsDisabled(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return pilot.getLocalClientInfo()->isShipSystemsDisabled(); }));
    record->setShipSystemsDisabled(true); // unchanged: not sent again
    settle();
    EXPECT_EQ(pilot.countLines("s2cDisableWeaponsAndModules"), 1u);
}

TEST_F(ShipLoopback, ASecondClientFollowsTheShipItsLoadoutAndItsSpawnShield)
{
    host();
    TestClient &observer = addClient("Observer");
    TNL::SafePtr<Ship> own = giveShip(observer, Point(300, -300));
    ASSERT_TRUE(own);
    ScopeOfShips scope;
    scope.objects.push_back(own.getPointer());
    serverConnectionOf("Observer")->setScopeObject(&scope);

    TestClient &pilot = addClient("Pilot");
    TNL::SafePtr<Ship> ship = giveShip(pilot, Point(-300, -300));
    ASSERT_TRUE(ship);
    scope.objects.push_back(ship.getPointer());
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return otherShipOf(observer) != nullptr; }));
    TNL::SafePtr<Ship> ghost = otherShipOf(observer);
    EXPECT_EQ(ghost->getActualPos(), ship->getActualPos());
    EXPECT_TRUE(ghost->getLoadout() == ship->getLoadout());

    // Spawn protection: 200 ms left reads as 312, then 5000 as 5000.
    ship->getSpawnShieldTimer().reset(200, Ship::SpawnShieldMs);
    ship->markDirty(Ship::SpawnShieldMask);
    ASSERT_TRUE(
        pump(ConnectLimitMs, [&] { return ghost && ghost->getSpawnShieldTimer().getPeriod() == 312; }));
    ship->getSpawnShieldTimer().reset(Ship::SpawnShieldMs, Ship::SpawnShieldMs);
    ship->markDirty(Ship::SpawnShieldMask);
    ASSERT_TRUE(
        pump(ConnectLimitMs, [&] { return ghost && ghost->getSpawnShieldTimer().getPeriod() == 5000; }));

    // A loadout change reaches the ghost; the pilot is told.
    const LoadoutTracker loadout("Sensor, Armor, Triple, Seeker, Bouncer");
    EXPECT_TRUE(ship->setLoadout(loadout, false));
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return ghost && ghost->isLoadoutSameAs(loadout); }));
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return pilot.countLines("s2cDisplayMessage 4 43") == 1; }));

    // The ghost follows the flight, sampled every tick once it moves, and
    // lands where the ship does.
    pilot.moveScript = flightMove;
    F32 farthest = 0;
    S32 samples = 0;
    const bool landed = pump(
        10000,
        [&]
        {
            if (!ghost || !ship) return true;
            if (pilot.moveCount > 20 && pilot.moveCount < FlightMoves)
            {
                farthest = std::max(farthest, ghost->getActualPos().distanceTo(ship->getRenderPos()));
                samples++;
            }
            return pilot.moveCount > FlightMoves && ship->getActualVel() == Point(0, 0) &&
                   withinRounding(ghost->getActualPos(), ship->getActualPos());
        },
        TickMs);
    ASSERT_TRUE(ghost && ship);
    EXPECT_TRUE(landed) << ghost->getActualPos().x << "," << ghost->getActualPos().y << " vs "
                        << ship->getActualPos().x << "," << ship->getActualPos().y;
    EXPECT_GT(samples, 50);
    // Bound: the extrapolated ghost stays within 10 units of the server's
    // extrapolation while flying at up to 700 units/s.
    EXPECT_LT(farthest, 10.0f);
    std::printf("ghost followed within %.2f units over %d samples\n", farthest, samples);
}

} // namespace
