// Ghosting through real network interfaces on 127.0.0.1: the connect
// handshake agrees on the ghost classes, the accepting side activates
// ghosting, and a changing world reaches the client under simulated loss
// and latency; an in-process pair ghosts local-only objects and links each
// ghost to its server object.
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetInterface.h"

#include "GhostTestWorld.h"
#include "NetTestConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <random>

using namespace GhostTest;

namespace
{

// Both limits are ceilings for slow machines, not waits: pump returns as soon as its condition
// holds.
constexpr U32 ConnectLimitMs = 20000;
constexpr U32 ConvergeLimitMs = 30000;
constexpr U32 ChurnMs = 2000;
constexpr U32 ChurnStepMs = 20;
// A mirror check walks every ghost index up to MaxGhostCount, so it runs at intervals rather than
// on each pass.
constexpr U32 MirrorCheckPeriodMs = 50;
// 10 ms packets of up to 655 bytes.
constexpr U32 PacketPeriodMs = 10;
constexpr U32 Bandwidth = 65535;
constexpr F32 SimulatedLoss = 0.2f;
constexpr U32 SimulatedLatencyMs = 50;

// Drives the interfaces until done() holds or the time passes, collecting
// the dirty bits before each pass as a tick does.
bool pump(std::initializer_list<NetInterface *> interfaces, U32 limitMs, const std::function<bool()> &done)
{
    return NetTest::pumpUntil(interfaces, limitMs,
                              [&]
                              {
                                  // Collecting comes before done(), so a change that done() itself
                                  // makes is collected on the next pass.
                                  NetObject::collectDirtyObjects();
                                  return done();
                              });
}

// Gives a borrowed pointer to the first listed connection, which is enough because each test opens
// just one. It is null until the server lists a connection, or if that connection has another
// class.
GhostTestConnection *serverSideOf(NetInterface *server)
{
    if (server->getConnectionList().empty()) return nullptr;
    return dynamic_cast<GhostTestConnection *>(server->getConnectionList()[0].getPointer());
}

class GhostLoopback : public testing::Test
{
  protected:
    void SetUp() override
    {
        // onConnectionEstablished reads this static on the accepting side, so it must be set
        // before any test connects. TearDown clears it because the scope dies with the fixture.
        GhostTestConnection::sScope = &scope;
        server = new NetInterface(NetTest::loopback());
        client = new NetInterface(NetTest::loopback());
    }
    void TearDown() override { GhostTestConnection::sScope = nullptr; }

    // The world's RefPtr keeps the object alive, so the raw pointer returned holds while the world
    // does. The flags replace those from the constructor, so a caller that passes its own must
    // include Ghostable.
    GhostTestObject *addObject(S32 x, U32 flags = NetObject::Ghostable)
    {
        GhostTestObject *object = new GhostTestObject;
        object->x = x;
        object->setFlags(flags);
        scope.world.push_back(object);
        return object;
    }

    GhostTestScope scope;
    RefPtr<NetInterface> server;
    RefPtr<NetInterface> client;
};

TEST_F(GhostLoopback, AChangingWorldReachesTheClientUnderLossAndLatency)
{
    constexpr S32 ObjectCount = 200;
    constexpr U32 MovesPerStep = 10;
    constexpr U32 TogglesPerStep = 3;
    for (S32 i = 0; i < ObjectCount; i++)
        addObject(i);
    // Added last, at index 200, so the random picks below (0 to 199) cannot move it or take it out
    // of scope. Its missing record at the end is then due to its flag alone.
    GhostTestObject *localOnly = addObject(-1, NetObject::Ghostable | NetObject::LocalConnectionsOnly);

    RefPtr<GhostTestConnection> connection = new GhostTestConnection;
    connection->setFixedRates(PacketPeriodMs, PacketPeriodMs, Bandwidth, Bandwidth);
    ASSERT_TRUE(connection->connect(client, server->getLocalAddress()));
    // The client being connected is not enough: the server's connection is used right after this,
    // so both ends are awaited.
    ASSERT_TRUE(pump({server, client}, ConnectLimitMs,
                     [&] {
                         return connection->getConnectionState() == NetConnection::Connected &&
                                serverSideOf(server);
                     }));
    GhostTestConnection *serverSide = serverSideOf(server);
    serverSide->setFixedRates(PacketPeriodMs, PacketPeriodMs, Bandwidth, Bandwidth);
    // Set only now, so the connect handshake above runs without simulated loss or delay.
    serverSide->setSimulatedConditions(SimulatedLoss, SimulatedLatencyMs, SimulatedLoss, SimulatedLatencyMs);
    // Without this check, two sides that agreed on no classes at all would pass the comparison
    // below.
    EXPECT_GT(connection->getGhostClassCount(), 0u);
    EXPECT_EQ(connection->getGhostClassCount(), serverSide->getGhostClassCount());

    std::mt19937 random(31337);
    U32 churnStart = getRealMilliseconds();
    U32 lastStep = churnStart;
    // The condition ends the churn after 2000 ms; the larger limit only leaves it room to do so.
    pump({server, client}, ChurnMs + ConnectLimitMs,
         [&]
         {
             U32 now = getRealMilliseconds();
             // A late pass makes one step and does not catch up, so the churn has at most 2000 /
             // 20 = 100 steps. The picks are seeded, but the clock decides how they fall between
             // packets.
             if (now - lastStep >= ChurnStepMs)
             {
                 lastStep = now;
                 for (U32 i = 0; i < MovesPerStep; i++)
                     scope.world[random() % ObjectCount]->moveTo(S32(random() % 5000), S32(random() % 5000));
                 // Only the flag flips here; the next scope query acts on it. Two picks of the
                 // same object in one step cancel out.
                 for (U32 i = 0; i < TogglesPerStep; i++)
                     scope.world[random() % ObjectCount]->inScope ^= true;
             }
             return now - churnStart >= ChurnMs;
         });
    // Idle records are judged once their object changes again.
    for (GhostTestObject *object : scope.world)
        object->moveTo(object->x, object->y + 1);

    U32 lastCheck = 0;
    bool mirrored = pump({server, client}, ConvergeLimitMs,
                         [&]
                         {
                             if (getRealMilliseconds() - lastCheck < MirrorCheckPeriodMs) return false;
                             lastCheck = getRealMilliseconds();
                             // The world stands still from here on, so the client has a fixed
                             // state to converge to.
                             return mirrorMismatch(*serverSide, *connection, scope).empty();
                         });
    // The message is computed only on failure, and names the first difference left.
    EXPECT_TRUE(mirrored) << mirrorMismatch(*serverSide, *connection, scope);
    EXPECT_EQ(serverSide->recordOf(localOnly), nullptr); // in scope, but for in-process peers only
    EXPECT_EQ(connection->getConnectionState(), NetConnection::Connected);
    connection->disconnect(NetConnection::CodeSelfDisconnect, "done");
}

TEST_F(GhostLoopback, AnInProcessPairGhostsLocalOnlyObjectsAndLinksTheirServerObjects)
{
    GhostTestObject *localOnly = addObject(7, NetObject::Ghostable | NetObject::LocalConnectionsOnly);
    GhostTestObject *plain = addObject(8);

    RefPtr<GhostTestConnection> connection = new GhostTestConnection;
    ASSERT_TRUE(connection->connectLocal(client, server));
    // There is no pumping before this, so connectLocal must have listed the server's connection by
    // the time it returns.
    GhostTestConnection *serverSide = serverSideOf(server);
    ASSERT_NE(serverSide, nullptr);
    ASSERT_TRUE(serverSide->sendsGhosts());

    // This cannot pass before ghosting has begun: with no ghosts yet, mirrorMismatch reports that
    // an object in scope has none.
    ASSERT_TRUE(pump({server, client}, ConnectLimitMs,
                     [&] { return mirrorMismatch(*serverSide, *connection, scope).empty(); }));
    for (GhostTestObject *object : {localOnly, plain})
    {
        // Both sides use the same ghost index, so the server's record leads to the client's ghost.
        // The record exists because the empty mismatch above proved that both objects are ghosted.
        NetObject *ghost = connection->ghostAt(S32(serverSide->recordOf(object)->index));
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->getServerObject(), object);
    }
    connection->disconnect(NetConnection::CodeSelfDisconnect, "done");
}

} // namespace
