// The far end of the two-process loopback test: a server interface on
// 127.0.0.1 that accepts one TestConnection, sends it numbered data packets
// and ends when the client disconnects.
//
//   tnl_net_peer <packet count>
//
// Prints "PORT <port>" once listening, and "DONE <received> <delivered>
// <lost> <reason> <text>" when the client has gone; exit code 0 then, 1 on
// bad arguments or a socket that cannot be opened, 2 when nothing finished
// within the time limit.
#include "NetTestConnection.h"

#include <cstdio>
#include <cstdlib>

using namespace NetTest;

namespace
{
constexpr U32 ServeLimitMs = 30000;
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) return 1;
    U32 packetCount = U32(std::strtoul(argv[1], nullptr, 10));

    RefPtr<NetInterface> server = new NetInterface(loopback());
    if (!server->isValid()) return 1;
    std::printf("PORT %u\n", unsigned(server->getLocalAddress().port));
    std::fflush(stdout);

    RefPtr<TestConnection> client;
    bool finished = pumpUntil({server}, ServeLimitMs,
                              [&]
                              {
                                  if (!client && !server->getConnectionList().empty())
                                  {
                                      client = dynamic_cast<TestConnection *>(
                                          server->getConnectionList()[0].getPointer());
                                      if (client)
                                      {
                                          setFastestRates(client);
                                          client->packetsToSend = packetCount;
                                      }
                                  }
                                  return client && client->closedCount > 0;
                              });
    if (!finished) return 2;
    std::printf("DONE %u %u %u %u %s\n", unsigned(client->received.size()), unsigned(client->deliveredCount),
                unsigned(client->lostCount), unsigned(client->lastReason), client->lastReasonText.c_str());
    std::fflush(stdout);
    return 0;
}
