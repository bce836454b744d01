// Events between two network interfaces over 127.0.0.1, through the
// connections' simulated loss and latency: every guarantee holds end to end.
#include "EventTestConnection.h"
#include "NetTestConnection.h"

#include "tnl/tnlNetInterface.h"

#include <gtest/gtest.h>

#include <set>

using namespace EventTest;

namespace
{

// Both limits are handed to pumpUntil together with the manual clock.
constexpr U32 HandshakeLimitMs = 20000;
constexpr U32 DeliveryLimitMs = 50000;
// Both ways lose packets; the events' way is also late. At most 126 ordered
// events are in flight, so the run takes some 126 events per round trip.
constexpr F32 SimulatedLoss = 0.2f;
constexpr U32 SimulatedLatencyMs = 100;

constexpr U32 OrderedCount = 10000;
constexpr U32 UnorderedCount = 500;
constexpr U32 UnguaranteedCount = 500;
// The three id ranges never overlap: ordered notes take 0 to 9999, unordered 100000 to 100499,
// unguaranteed 200000 to 200499. A note filed in the wrong list therefore shows up by its id.
constexpr U32 UnorderedIds = 100000;
constexpr U32 UnguaranteedIds = 200000;
// Must stay within MaxBlobBytes, or BlobEvent::unpack sets the stream's error instead of reading
// it.
constexpr U32 BlobBytes = 64 * 1024;

// Gives null until the server interface lists a connection, so the handshake wait below can poll
// it.
EventTestConnection *serverSide(NetInterface &server)
{
    if (server.getConnectionList().empty()) return nullptr;
    return dynamic_cast<EventTestConnection *>(server.getConnectionList()[0].getPointer());
}

TEST(EventLoopback, EveryGuaranteeHoldsThroughLossAndLatency)
{
    NetTest::ManualClock clock;
    RefPtr<NetInterface> serverInterface = new NetInterface(NetTest::loopback());
    RefPtr<NetInterface> clientInterface = new NetInterface(NetTest::loopback());
    ASSERT_TRUE(serverInterface->isValid() && clientInterface->isValid());

    RefPtr<EventTestConnection> client = new EventTestConnection;
    client->connect(clientInterface, serverInterface->getLocalAddress());
    ASSERT_TRUE(NetTest::pumpUntil({serverInterface, clientInterface}, clock, HandshakeLimitMs,
                                   [&] {
                                       return client->getConnectionState() == NetConnection::Connected &&
                                              serverSide(*serverInterface);
                                   }));
    // The reference keeps the server's connection object alive, so its recorded lists can still be
    // read if the interface drops it.
    RefPtr<EventTestConnection> server = serverSide(*serverInterface);
    EXPECT_EQ(client->getEventClassCount(), server->getEventClassCount());
    NetTest::setFastestRates(client);
    NetTest::setFastestRates(server);
    // Set only once both ends exist, so the handshake itself runs without the simulated loss and
    // delay.
    client->setSimulatedConditions(SimulatedLoss, SimulatedLatencyMs, 0, 0);
    server->setSimulatedConditions(SimulatedLoss, 0, 0, 0);

    std::vector<U8> blob = patternBytes(BlobBytes);
    RefPtr<BlobEvent> large = new BlobEvent;
    large->bytes = blob;
    for (U32 id = 0; id < OrderedCount; id++)
    {
        // The blob goes in just before ordered note 5000, with thousands of notes queued on both
        // sides of it.
        if (id == OrderedCount / 2)
        {
            ASSERT_TRUE(client->postEvent(large));
        }
        ASSERT_TRUE(client->postEvent(tracked<OrderedNote>(id)));
        if (id < UnorderedCount) client->postEvent(tracked<UnorderedNote>(UnorderedIds + id));
        if (id < UnguaranteedCount) client->postEvent(tracked<UnguaranteedNote>(UnguaranteedIds + id));
    }

    // Unguaranteed notes are left out of the condition, since lost ones would keep it from ever
    // coming true. The sizes are tested with >=, so a duplicate ends the wait and then fails the
    // exact counts below.
    bool done = NetTest::pumpUntil({serverInterface, clientInterface}, clock, DeliveryLimitMs,
                                   [&]
                                   {
                                       return server->ordered.size() >= OrderedCount &&
                                              server->unordered.size() >= UnorderedCount &&
                                              !server->blobs.empty();
                                   });
    ASSERT_TRUE(done) << server->ordered.size() << " ordered events arrived";
    EXPECT_EQ(client->getConnectionState(), NetConnection::Connected);

    ASSERT_EQ(server->ordered.size(), OrderedCount);
    // With the size already checked, id equal to index rules out gaps, swaps and repeats at once.
    for (U32 id = 0; id < OrderedCount; id++)
        ASSERT_EQ(server->ordered[id], id);
    // The set folds repeats together. One note lost and another delivered twice would still give a
    // list of 500, but a set of 499.
    std::set<U32> unordered(server->unordered.begin(), server->unordered.end());
    EXPECT_EQ(server->unordered.size(), UnorderedCount);
    EXPECT_EQ(unordered.size(), UnorderedCount);
    std::set<U32> unguaranteed(server->unguaranteed.begin(), server->unguaranteed.end());
    EXPECT_EQ(unguaranteed.size(), server->unguaranteed.size()) << "at most once";
    EXPECT_LT(server->unguaranteed.size(), UnguaranteedCount) << "the loss reached them";
    for (U32 id : unguaranteed)
    {
        EXPECT_GE(id, UnguaranteedIds);
        EXPECT_LT(id, UnguaranteedIds + UnguaranteedCount);
    }
    ASSERT_EQ(server->blobs.size(), 1u);
    EXPECT_TRUE(server->blobs[0] == blob);
}

} // namespace
