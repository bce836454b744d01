// An established loopback connection at the fastest fixed rate the packet
// layer allows (one packet per 1-ms period, 65 bytes), both ends in this
// process, driven by a 1-ms tick as a game loop would drive it; beside it
// ENet 1.3 at the same packet rate and payload, with acknowledged (reliable)
// packets as the nearest match to packets that are each acknowledged. The
// packet layer paces by design, so what is compared is CPU time per data
// packet (the send on one end plus the receive on the other, polling
// included) and the round-trip time each library reports.
//
// Both links run in the same ticks, one after the other in an order drawn
// anew each tick, and the thread's CPU clock is read between them: each
// library's CPU comes from the same seconds of the machine as the other's
// (two links measured in turn, seconds apart, saw the machine's load change
// between them), and the tick loop's own CPU (the sleeps) is measured in
// those same ticks rather than in a run of its own. Each repetition gives
// each library's CPU per packet without the loop and with the whole loop's
// cost added, as a link ticked alone would pay it; then the medians and the
// ratios of the medians. A second run adds, in the same ticks, a floor of
// bare system calls (FloorLink) and the same trade through the packet
// layer's sockets (SocketFloorLink), so each library's cost above the calls
// it makes shows.
//
// Each link pays a roughly fixed price for finding the core cold after the
// sleep, and that price is larger when the tick holds less work or the
// machine is quiet: it moves the cheaper library's ratio most, which is why
// the ratio with the floors beside (more work a tick) is lower than alone.
#include "MedianTable.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlSocket.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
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
constexpr U32 ClockReadSamples = 20000;
constexpr U32 TickOrderSeed = 72;
constexpr auto TickPeriod = std::chrono::milliseconds(1);
constexpr U8 PayloadFill = 0x5C;

// The calling thread's CPU time; its own cost is measured and taken off.
F64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

// The CPU one read of the clock adds to the span around it: each span
// measured lies between two reads, so it holds one read's cost.
F64 clockReadMicros()
{
    F64 first = threadCpuMicros();
    for (U32 i = 1; i < ClockReadSamples; i++)
        threadCpuMicros();
    return (threadCpuMicros() - first) / ClockReadSamples;
}

// The loopback address with a port the system picks, where every link binds.
Address localhost()
{
    return Address(IPProtocol, Address::Localhost, 0);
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

// Two packet-layer interfaces on loopback with one connection between them.
class TnlLink
{
  public:
    TnlLink() : mServer(localhost()), mClient(localhost()), mClientSide(new BenchConnection) {}

    bool open()
    {
        mClientSide->connect(&mClient, mServer.getLocalAddress());
        U32 start = getRealMilliseconds();
        while ((!mClientSide->isConnectionToServer() || mServer.getConnectionList().empty()) &&
               getRealMilliseconds() - start < ConnectLimitMs)
        {
            tick();
            platformSleep(1);
        }
        if (mServer.getConnectionList().empty()) return false;
        mServerSide = static_cast<BenchConnection *>(mServer.getConnectionList()[0].getPointer());
        mClientSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, FastestBandwidth, FastestBandwidth);
        mServerSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, FastestBandwidth, FastestBandwidth);
        return true;
    }

    void tick()
    {
        mServer.checkIncomingPackets();
        mServer.processConnections();
        mClient.checkIncomingPackets();
        mClient.processConnections();
    }

    U64 received() const { return mClientSide->received + (mServerSide ? mServerSide->received : 0); }
    F64 roundTripMs() const { return mClientSide->getRoundTripTime(); }
    F64 ackMs() const { return F64(mClientSide->ackMillisTotal) / F64(mClientSide->ackedCount); }
    U32 packetBytes() const { return mClientSide->getPacketSendSize(); }

  private:
    NetInterface mServer;
    NetInterface mClient;
    RefPtr<BenchConnection> mClientSide;
    BenchConnection *mServerSide = nullptr;
};

// ---- the reference peer ----------------------------------------------------

struct EnetHostDeleter
{
    void operator()(ENetHost *host) const { enet_host_destroy(host); }
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDeleter>;

// Two ENet hosts on loopback with one peer between them, one reliable
// packet each way per tick, the packet layer's rate.
class EnetLink
{
  public:
    ~EnetLink()
    {
        if (mClientPeer) enet_peer_disconnect_now(mClientPeer, 0);
    }

    bool open()
    {
        // Both ends bound to the loopback address, as the packet layer's are.
        ENetAddress bindAddress{};
        enet_address_set_host(&bindAddress, "127.0.0.1");
        bindAddress.port = 0;
        mServer.reset(enet_host_create(&bindAddress, 1, 1, 0, 0));
        mClient.reset(enet_host_create(&bindAddress, 1, 1, 0, 0));
        if (!mServer || !mClient) return false;
        ENetAddress serverAddress{};
        enet_socket_get_address(mServer->socket, &serverAddress);
        enet_address_set_host(&serverAddress, "127.0.0.1");
        mClientPeer = enet_host_connect(mClient.get(), &serverAddress, 1, 0);
        U32 start = getRealMilliseconds();
        while ((!mServerPeer || !mConnectedClient) && getRealMilliseconds() - start < ConnectLimitMs)
        {
            service();
            platformSleep(1);
        }
        return mServerPeer && mConnectedClient;
    }

    void tick()
    {
        send(mClientPeer);
        send(mServerPeer);
        service();
    }

    U64 received() const { return mServerReceived + mClientReceived; }
    F64 roundTripMs() const { return F64(mClientPeer->roundTripTime); }

  private:
    void service()
    {
        serviceHost(mServer.get(), &mServerPeer, mServerReceived);
        serviceHost(mClient.get(), &mConnectedClient, mClientReceived);
    }

    // Serves the host's events; counts received packets. One service pass
    // sends and receives; the events it queued are then taken without another
    // pass (a second pass would only ask the socket again).
    static void serviceHost(ENetHost *host, ENetPeer **peer, U64 &received)
    {
        ENetEvent event;
        for (int found = enet_host_service(host, &event, 0); found > 0;
             found = enet_host_check_events(host, &event))
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT) *peer = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                received++;
                enet_packet_destroy(event.packet);
            }
        }
    }

    static void send(ENetPeer *peer)
    {
        static const std::vector<U8> payload(PayloadBytes, PayloadFill);
        enet_peer_send(peer, 0, enet_packet_create(payload.data(), PayloadBytes, ENET_PACKET_FLAG_RELIABLE));
    }

    EnetHostPtr mServer;
    EnetHostPtr mClient;
    ENetPeer *mClientPeer = nullptr;
    ENetPeer *mServerPeer = nullptr;
    ENetPeer *mConnectedClient = nullptr;
    U64 mServerReceived = 0;
    U64 mClientReceived = 0;
};

// ---- the floor ---------------------------------------------------------------

// The system calls alone: two loopback sockets that each tick trade one
// 65-byte datagram each way, by one sendto and one recvmmsg per datagram
// (the fewest a datagram sent and read there can cost), with no protocol.
// What a library costs above this is its own; this over ENet's cost is the
// lowest ratio any library that sends and reads each packet so could reach.
class FloorLink
{
  public:
    static constexpr U32 Slots = 16;
    static constexpr U32 DatagramBytes = 65;

    ~FloorLink()
    {
        for (const End &end : mEnds)
            if (end.handle >= 0) ::close(end.handle);
    }

    bool open()
    {
        for (End &end : mEnds)
        {
            end.handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            end.address.sin_family = AF_INET;
            end.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(end.address);
            if (end.handle < 0 ||
                ::bind(end.handle, reinterpret_cast<sockaddr *>(&end.address), length) != 0 ||
                ::getsockname(end.handle, reinterpret_cast<sockaddr *>(&end.address), &length) != 0 ||
                ::fcntl(end.handle, F_SETFL, O_NONBLOCK) != 0)
                return false;
            for (U32 i = 0; i < Slots; i++)
            {
                end.slots[i] = {end.bytes[i], sizeof(end.bytes[i])};
                end.headers[i].msg_hdr.msg_name = &end.from[i];
                end.headers[i].msg_hdr.msg_iov = &end.slots[i];
                end.headers[i].msg_hdr.msg_iovlen = 1;
            }
        }
        return true;
    }

    // In the packet layer's order: each end reads what waits, then sends.
    void tick()
    {
        receive(mEnds[0]);
        send(mEnds[0], mEnds[1]);
        receive(mEnds[1]);
        send(mEnds[1], mEnds[0]);
    }

    U64 received() const { return mReceived; }

  private:
    struct End
    {
        int handle = -1;
        sockaddr_in address{};
        mmsghdr headers[Slots]{};
        sockaddr_in from[Slots]{};
        iovec slots[Slots]{};
        U8 bytes[Slots][1500]{};
    };

    void receive(End &end)
    {
        for (mmsghdr &header : end.headers)
            header.msg_hdr.msg_namelen = sizeof(sockaddr_in);
        int count = ::recvmmsg(end.handle, end.headers, Slots, MSG_WAITFORONE, nullptr);
        if (count > 0) mReceived += U64(count);
    }

    static void send(const End &from, const End &to)
    {
        static const std::vector<U8> datagram(DatagramBytes, PayloadFill);
        ::sendto(from.handle, datagram.data(), DatagramBytes, MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr *>(&to.address), sizeof(to.address));
    }

    End mEnds[2];
    U64 mReceived = 0;
};

// The same trade through the packet layer's own sockets, as its interface
// uses them (sends held through each end's turn, reads until nothing
// waits), with no protocol: the socket layer's cost over the bare calls.
class SocketFloorLink
{
  public:
    SocketFloorLink()
        : mEnds{{localhost(), GameSocketBufferBytes, GameSocketReceiveBufferBytes, true, true},
                {localhost(), GameSocketBufferBytes, GameSocketReceiveBufferBytes, true, true}}
    {
    }

    bool open()
    {
        for (U32 i = 0; i < 2; i++)
            mAddresses[i] = mEnds[i].getBoundAddress();
        return mEnds[0].isValid() && mEnds[1].isValid();
    }

    void tick()
    {
        for (U32 i = 0; i < 2; i++)
        {
            Socket::SendHold hold(mEnds[i]);
            Address from;
            U8 *bytes = nullptr;
            U32 length = 0;
            for (U32 count = 0; mEnds[i].receiveInPlace(&from, &bytes, &length, count > 0) == NoError;
                 count++)
                mReceived++;
            static const std::vector<U8> datagram(FloorLink::DatagramBytes, PayloadFill);
            mEnds[i].sendto(mAddresses[1 - i], datagram.data(), FloorLink::DatagramBytes);
        }
    }

    U64 received() const { return mReceived; }

  private:
    Socket mEnds[2];
    Address mAddresses[2];
    U64 mReceived = 0;
};

// CPU spent in each part of the ticks of one measured span.
enum Part : U32
{
    TnlPart,
    EnetPart,
    FloorPart,
    SocketFloorPart,
    PartCount,
};

struct TickCpu
{
    F64 parts[PartCount] = {};
    F64 loop = 0; // between the end of one tick's links and the start of the next's
    U64 ticks = 0;
};

// Argument 0: the two libraries alone; 1: the two floors beside them, in the
// same ticks. The floors' own work cools the caches for the others, so the
// libraries' ratio is taken from the run without them.
void BM_Loopback(benchmark::State &state)
{
    const bool withFloors = state.range(0) != 0;
    const U32 partCount = withFloors ? PartCount : FloorPart;
    TnlLink tnl;
    EnetLink enet;
    FloorLink floor;
    SocketFloorLink socketFloor;
    if (!tnl.open() || !enet.open() || !floor.open() || !socketFloor.open())
    {
        state.SkipWithError("no connection");
        return;
    }
    auto received = [&](U32 part) -> U64
    {
        switch (part)
        {
        case TnlPart:
            return tnl.received();
        case EnetPart:
            return enet.received();
        case FloorPart:
            return floor.received();
        default:
            return socketFloor.received();
        }
    };

    TickCpu cpu;
    F64 tickEnd = threadCpuMicros();
    // Whichever goes first pays for waking from the sleep, and each warms
    // the system's paths for the next: the order is drawn anew every tick.
    std::minstd_rand orderDraw(TickOrderSeed);
    U32 order[PartCount] = {TnlPart, EnetPart, FloorPart, SocketFloorPart};
    auto tick = [&]
    {
        std::shuffle(order, order + partCount, orderDraw);
        const F64 start = threadCpuMicros();
        F64 last = start;
        for (U32 turn = 0; turn < partCount; turn++)
        {
            const U32 part = order[turn];
            switch (part)
            {
            case TnlPart:
                tnl.tick();
                break;
            case EnetPart:
                enet.tick();
                break;
            case FloorPart:
                floor.tick();
                break;
            default:
                socketFloor.tick();
                break;
            }
            const F64 now = threadCpuMicros();
            cpu.parts[part] += now - last;
            last = now;
        }
        cpu.loop += start - tickEnd;
        tickEnd = last;
        cpu.ticks++;
    };
    runTicks(WarmUpMs, tick);

    static const char *const names[PartCount] = {"tnl", "enet", "floor", "socket_floor"};
    for (auto _ : state)
    {
        const F64 readCost = clockReadMicros();
        U64 before[PartCount];
        for (U32 part = 0; part < partCount; part++)
            before[part] = received(part);
        cpu = TickCpu{};
        tickEnd = threadCpuMicros();
        runTicks(MeasureMs, tick);
        const F64 ticks = F64(cpu.ticks);
        const F64 loopPerTick = (cpu.loop - ticks * readCost) / ticks;
        state.counters["loop_cpu_us/tick"] = loopPerTick;
        state.counters["clock_read_us"] = readCost;
        for (U32 part = 0; part < partCount; part++)
        {
            const F64 packets = F64(received(part) - before[part]);
            const F64 own = (cpu.parts[part] - ticks * readCost) / packets;
            const std::string name = names[part];
            state.counters[name + "_cpu_us/packet"] = own;
            // As a link ticked alone pays it: the whole loop's cost over its packets of a tick.
            state.counters[name + "_raw_cpu_us/packet"] = own + loopPerTick * ticks / packets;
            state.counters[name + "_packets/s"] = packets * 1000.0 / MeasureMs;
        }
        state.counters["tnl_rtt_ms"] = tnl.roundTripMs();
        state.counters["enet_rtt_ms"] = enet.roundTripMs();
    }
    state.counters["tnl_ack_ms"] = tnl.ackMs();
    state.counters["tnl_packet_bytes"] = tnl.packetBytes();
}
BENCHMARK(BM_Loopback)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each figure per repetition with its median, then the ratios of the medians.
void printSummary(const MedianTable &table)
{
    const std::string alone = "BM_Loopback/0 ", floors = "BM_Loopback/1 ";
    for (const std::string &bench : {alone, floors})
    {
        std::printf("\n%s: per repetition, then the median\n", bench.c_str());
        for (const char *counter :
             {"tnl_cpu_us/packet", "enet_cpu_us/packet", "floor_cpu_us/packet", "socket_floor_cpu_us/packet",
              "tnl_raw_cpu_us/packet", "enet_raw_cpu_us/packet", "loop_cpu_us/tick", "clock_read_us",
              "tnl_packets/s", "enet_packets/s", "floor_packets/s", "socket_floor_packets/s", "tnl_rtt_ms",
              "enet_rtt_ms", "tnl_ack_ms"})
            table.printSamples(counter, bench + counter, 1, counter);
    }
    std::printf("\nPacket layer / ENet, ratio of medians (below 1: the packet layer costs less)\n");
    table.printRatio("CPU per delivered packet", alone + "tnl_raw_cpu_us/packet",
                     alone + "enet_raw_cpu_us/packet");
    table.printRatio("CPU per delivered packet, loop taken off", alone + "tnl_cpu_us/packet",
                     alone + "enet_cpu_us/packet");
    table.printRatio("round-trip time", alone + "tnl_rtt_ms", alone + "enet_rtt_ms");
    table.printRatio("delivered packets/s", alone + "tnl_packets/s", alone + "enet_packets/s");
    std::printf("\nWith the floors beside them, loop taken off, ratio of medians to ENet\n");
    for (const char *name : {"tnl", "floor", "socket_floor"})
        table.printRatio(std::string(name) + " / ENet", floors + name + "_cpu_us/packet",
                         floors + "enet_cpu_us/packet");
    const F64 floorCpu = table.median(floors + "floor_cpu_us/packet");
    if (floorCpu > 0)
        std::printf("  above the bare calls: %.3f against %.3f us per packet, the socket layer %.3f of it\n",
                    table.median(floors + "tnl_cpu_us/packet") - floorCpu,
                    table.median(floors + "enet_cpu_us/packet") - floorCpu,
                    table.median(floors + "socket_floor_cpu_us/packet") - floorCpu);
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
