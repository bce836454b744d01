// An established loopback connection at the fastest fixed rate the packet
// layer allows (one packet per 1-ms period, 65 bytes), both ends in this
// process, driven by a 1-ms tick as a game loop would drive it; beside it
// ENet 1.3 at the same packet rate and payload, with acknowledged (reliable)
// packets as the nearest match to packets that are each acknowledged. The
// packet layer paces by design, so what is compared is CPU time per data
// packet (the send on one end plus the receive on the other, polling
// included) and the round-trip time each library reports: each repetition,
// the medians and the ratio of the medians, also with the CPU of the idle
// tick loop taken off both; the repetitions run interleaved.
#include "MedianTable.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using namespace TNL;
using Vyn::MedianTable;

namespace
{

constexpr U32 FastestPeriodMs = 1;
constexpr U32 FastestBandwidth = 65535; // bytes per second: 65-byte packets at 1 ms
constexpr U32 PayloadBytes = 48;        // what fits a 65-byte packet after the header
constexpr U32 WarmUpMs = 500;
constexpr U32 MeasureMs = 4000;
constexpr U32 ConnectLimitMs = 10000;
constexpr auto TickPeriod = std::chrono::milliseconds(1);
constexpr U8 PayloadFill = 0x5C;

struct LinkResult
{
    F64 cpuMicrosPerPacket = 0;
    F64 roundTripMs = 0;      // as the library reports it
    F64 ackMs = 0;            // measured from send to acknowledgement (packet layer only)
    F64 packetsPerSecond = 0; // delivered, both directions
};

LinkResult gTnlResult;
LinkResult gEnetResult;

F64 processCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

// Runs tick() once per millisecond of wall time for the given span.
template <class Tick> void runTicks(U32 spanMs, Tick tick)
{
    auto next = std::chrono::steady_clock::now();
    auto end = next + std::chrono::milliseconds(spanMs);
    while (next < end)
    {
        tick();
        next += TickPeriod;
        std::this_thread::sleep_until(next);
    }
}

// Sends a fixed payload in every packet it may send and counts what arrives.
class BenchConnection : public NetConnection
{
    TNL_DECLARE_CLASS(BenchConnection);

  public:
    U32 getNetClassGroup() const override { return NetClassGroupGame; }
    bool hasDataToSend() override { return true; }
    void writePacket(BitStream *stream, PacketNotify *notify) override
    {
        NetConnection::writePacket(stream, notify);
        static const std::vector<U8> payload(PayloadBytes, PayloadFill);
        stream->writeBits(PayloadBytes * 8, payload.data());
    }
    void readPacket(BitStream *stream) override
    {
        NetConnection::readPacket(stream);
        U8 payload[PayloadBytes];
        stream->readBits(PayloadBytes * 8, payload);
        received++;
    }

    // Time from sending to learning of the delivery, the round trip as the
    // sender lives it (the reported estimate subtracts the peer's hold time,
    // which travels in 8-ms units).
    void packetReceived(PacketNotify *notify) override
    {
        NetConnection::packetReceived(notify);
        ackedCount++;
        ackMillisTotal += getInterface()->getCurrentTime() - notify->sendTime;
    }

    U64 received = 0;
    U64 ackedCount = 0;
    U64 ackMillisTotal = 0;
};

TNL_IMPLEMENT_NETCONNECTION(BenchConnection, true);

void BM_TnlLoopback(benchmark::State &state)
{
    Address loopback(IPProtocol, Address::Localhost, 0);
    NetInterface server(loopback);
    NetInterface client(loopback);
    RefPtr<BenchConnection> clientSide = new BenchConnection;
    clientSide->connect(&client, server.getLocalAddress());
    auto pump = [&]
    {
        server.checkIncomingPackets();
        server.processConnections();
        client.checkIncomingPackets();
        client.processConnections();
    };
    U32 start = getRealMilliseconds();
    while ((!clientSide->isConnectionToServer() || server.getConnectionList().empty()) &&
           getRealMilliseconds() - start < ConnectLimitMs)
    {
        pump();
        platformSleep(1);
    }
    if (server.getConnectionList().empty())
    {
        state.SkipWithError("no connection");
        return;
    }
    auto *serverSide = static_cast<BenchConnection *>(server.getConnectionList()[0].getPointer());
    clientSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, FastestBandwidth, FastestBandwidth);
    serverSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, FastestBandwidth, FastestBandwidth);
    runTicks(WarmUpMs, pump);

    for (auto _ : state)
    {
        U64 receivedBefore = clientSide->received + serverSide->received;
        F64 cpuBefore = processCpuMicros();
        runTicks(MeasureMs, pump);
        F64 cpu = processCpuMicros() - cpuBefore;
        U64 packets = clientSide->received + serverSide->received - receivedBefore;
        gTnlResult.cpuMicrosPerPacket = cpu / F64(packets);
        gTnlResult.roundTripMs = clientSide->getRoundTripTime();
        gTnlResult.packetsPerSecond = F64(packets) * 1000.0 / MeasureMs;
    }
    gTnlResult.ackMs = F64(clientSide->ackMillisTotal) / F64(clientSide->ackedCount);
    state.counters["ack_ms"] = gTnlResult.ackMs;
    state.counters["cpu_us/packet"] = gTnlResult.cpuMicrosPerPacket;
    state.counters["rtt_ms"] = gTnlResult.roundTripMs;
    state.counters["packets/s"] = gTnlResult.packetsPerSecond;
    state.counters["packet_bytes"] = clientSide->getPacketSendSize();
}
BENCHMARK(BM_TnlLoopback)->Iterations(1)->Unit(benchmark::kMillisecond);

// The tick loop alone, with nothing to do: its CPU per tick is taken off
// both libraries' figures, so that the loop's own cost (the sleeps) does not
// draw the ratio towards 1.
void BM_IdleTicks(benchmark::State &state)
{
    F64 cpuPerTick = 0;
    for (auto _ : state)
    {
        F64 cpuBefore = processCpuMicros();
        runTicks(MeasureMs, [] {});
        cpuPerTick = (processCpuMicros() - cpuBefore) / MeasureMs;
    }
    state.counters["cpu_us/tick"] = cpuPerTick;
}
BENCHMARK(BM_IdleTicks)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the reference peer ----------------------------------------------------

struct EnetHostDeleter
{
    void operator()(ENetHost *host) const { enet_host_destroy(host); }
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDeleter>;

// Serves the host's events; counts received packets. One service pass
// sends and receives; the events it queued are then taken without another
// pass (a second pass would only ask the socket again).
void serviceEnet(ENetHost *host, ENetPeer **peer, U64 &received)
{
    ENetEvent event;
    for (int found = enet_host_service(host, &event, 0); found > 0; found = enet_host_check_events(host, &event))
    {
        if (event.type == ENET_EVENT_TYPE_CONNECT) *peer = event.peer;
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
        {
            received++;
            enet_packet_destroy(event.packet);
        }
    }
}

void sendEnet(ENetPeer *peer)
{
    static const std::vector<U8> payload(PayloadBytes, PayloadFill);
    enet_peer_send(peer, 0, enet_packet_create(payload.data(), PayloadBytes, ENET_PACKET_FLAG_RELIABLE));
}

void BM_EnetLoopback(benchmark::State &state)
{
    // Both ends bound to the loopback address, as the packet layer's are.
    ENetAddress bindAddress{};
    enet_address_set_host(&bindAddress, "127.0.0.1");
    bindAddress.port = 0;
    EnetHostPtr server(enet_host_create(&bindAddress, 1, 1, 0, 0));
    EnetHostPtr client(enet_host_create(&bindAddress, 1, 1, 0, 0));
    if (!server || !client)
    {
        state.SkipWithError("no ENet host");
        return;
    }
    ENetAddress serverAddress{};
    enet_socket_get_address(server->socket, &serverAddress);
    enet_address_set_host(&serverAddress, "127.0.0.1");
    ENetPeer *clientPeer = enet_host_connect(client.get(), &serverAddress, 1, 0);
    ENetPeer *serverPeer = nullptr;
    ENetPeer *connectedClient = nullptr;
    U64 serverReceived = 0, clientReceived = 0;
    auto service = [&]
    {
        serviceEnet(server.get(), &serverPeer, serverReceived);
        serviceEnet(client.get(), &connectedClient, clientReceived);
    };
    U32 start = getRealMilliseconds();
    while ((!serverPeer || !connectedClient) && getRealMilliseconds() - start < ConnectLimitMs)
    {
        service();
        platformSleep(1);
    }
    if (!serverPeer || !connectedClient)
    {
        state.SkipWithError("no ENet connection");
        return;
    }
    // One packet each way per tick, the packet layer's rate.
    auto tick = [&]
    {
        sendEnet(clientPeer);
        sendEnet(serverPeer);
        service();
    };
    runTicks(WarmUpMs, tick);

    for (auto _ : state)
    {
        U64 receivedBefore = serverReceived + clientReceived;
        F64 cpuBefore = processCpuMicros();
        runTicks(MeasureMs, tick);
        F64 cpu = processCpuMicros() - cpuBefore;
        U64 packets = serverReceived + clientReceived - receivedBefore;
        gEnetResult.cpuMicrosPerPacket = cpu / F64(packets);
        gEnetResult.roundTripMs = F64(clientPeer->roundTripTime);
        gEnetResult.packetsPerSecond = F64(packets) * 1000.0 / MeasureMs;
    }
    state.counters["cpu_us/packet"] = gEnetResult.cpuMicrosPerPacket;
    state.counters["rtt_ms"] = gEnetResult.roundTripMs;
    state.counters["packets/s"] = gEnetResult.packetsPerSecond;
    enet_peer_disconnect_now(clientPeer, 0);
}
BENCHMARK(BM_EnetLoopback)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each figure per repetition with its median, then the ratio of the medians.
void printSummary(const MedianTable &table)
{
    const std::string tnl = "BM_TnlLoopback ", enet = "BM_EnetLoopback ";
    std::printf("\nPer repetition, then the median\n");
    for (const char *counter : {"cpu_us/packet", "rtt_ms", "ack_ms", "packets/s"})
        for (const std::string &name : {tnl, enet})
            table.printSamples(name + counter, name + counter, 1, counter);
    table.printSamples("BM_IdleTicks cpu_us/tick", "BM_IdleTicks cpu_us/tick", 1, "cpu_us/tick");
    std::printf("\nPacket layer / ENet, ratio of medians (below 1: the packet layer costs less)\n");
    table.printRatio("CPU per delivered packet", tnl + "cpu_us/packet", enet + "cpu_us/packet");
    // Less the idle loop's share: its CPU per tick over the packets of a tick.
    const F64 idlePerTick = table.median("BM_IdleTicks cpu_us/tick");
    auto withoutLoop = [&](const std::string &name)
    { return table.median(name + "cpu_us/packet") - idlePerTick * 1000.0 / table.median(name + "packets/s"); };
    const F64 tnlOwn = withoutLoop(tnl), enetOwn = withoutLoop(enet);
    std::printf("  idle tick loop: %.3f us per tick; without it, %.3f against %.3f us per packet\n", idlePerTick,
                tnlOwn, enetOwn);
    std::printf("  %-44s %.3f\n", "CPU per delivered packet, loop taken off", tnlOwn / enetOwn);
    table.printRatio("round-trip time", tnl + "rtt_ms", enet + "rtt_ms");
    table.printRatio("delivered packets/s", tnl + "packets/s", enet + "packets/s");
}

} // namespace

int main(int argc, char **argv)
{
    if (enet_initialize() != 0) return 1;
    Vyn::initializeInterleaved(argc, argv);
    const int exitCode = Vyn::runBenchmarks(printSummary);
    enet_deinitialize();
    return exitCode;
}
