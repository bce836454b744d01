// 100,000 small guaranteed-ordered messages from a client to a server over
// 127.0.0.1, through a UDP relay in this program that drops a seeded 10% of
// the datagrams each way: sent as remote procedure calls of an event
// connection, and through ENet 1.3's reliable channel, both held to the
// same bandwidth cap (the event connection's fastest fixed rate: 1-ms
// packets, 65535 bytes per second; ENet's host bandwidth limits set to it,
// and the client's sends held to it by the link).
//
// Two workloads: all messages posted at once (how fast they get through),
// and messages offered at a steady rate below both links' capacity (how
// late each one arrives). Reported: bytes on the wire per delivered message
// (UDP payload, and with the 28 bytes of IPv4 and UDP headers), messages
// delivered per second, mean and 99th-percentile delivery latency (post to
// handler), CPU time spent inside each library: each repetition, the
// medians and the ratios of the medians; the repetitions run interleaved.
#include "MedianTable.h"

#include "tnl/tnlEventConnection.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRPC.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace TNL;
using Vyn::MedianTable;

namespace
{

constexpr U32 MessageCount = 100000;
constexpr U32 MessageFiller = 0xC0FFEE00; // 8 payload bytes: id and filler
constexpr U32 MessageBytes = 8;
constexpr F64 RelayDropRate = 0.1;
constexpr U32 ClientToServerSeed = 11;
constexpr U32 ServerToClientSeed = 29;
constexpr U32 UdpIpHeaderBytes = 28;
constexpr U32 MaxDatagramBytes = 2048;

constexpr U32 FastestPeriodMs = 1;
constexpr U32 CapBytesPerSecond = 65535;
// The steady workload offers this many messages per 1-ms tick.
constexpr U32 PacedMessagesPerTick = 3;
constexpr U32 ConnectLimitMs = 30000;
constexpr U32 RunLimitMs = 180000;
constexpr auto TickPeriod = std::chrono::milliseconds(1);
constexpr F64 Percentile = 0.99;
// ENet's cap: two periods' bytes at most, and a reliable send command (6
// bytes) with its payload as the estimate per message.
constexpr F64 MaxCreditBytes = 2.0 * CapBytesPerSecond * FastestPeriodMs / 1000.0;
constexpr F64 MessageWireBytes = 6 + MessageBytes;

U64 nowMicros()
{
    return U64(std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count());
}

F64 threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return F64(now.tv_sec) * 1e6 + F64(now.tv_nsec) * 1e-3;
}

// ---- the lossy relay --------------------------------------------------------

sockaddr_in loopbackAddress(U16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int openLoopbackSocket()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address = loopbackAddress(0);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        fcntl(fd, F_SETFL, O_NONBLOCK) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

U16 boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

// The client talks to the front socket; the relay forwards to the server
// from its back socket and the answers back to the last client address. All
// datagrams that reach it count as wire traffic, dropped ones included.
class Relay
{
  public:
    explicit Relay(U16 serverPort)
        : mFront(openLoopbackSocket()), mBack(openLoopbackSocket()), mServer(loopbackAddress(serverPort)),
          mUpRandom(ClientToServerSeed), mDownRandom(ServerToClientSeed), mDrop(RelayDropRate)
    {
    }
    ~Relay()
    {
        close(mFront);
        close(mBack);
    }
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    bool isValid() const { return mFront >= 0 && mBack >= 0; }
    U16 frontPort() const { return boundPort(mFront); }

    void pump()
    {
        sockaddr_in from{};
        while (S32 size = receive(mFront, &from))
        {
            mClient = from;
            mHaveClient = true;
            forward(mBack, mServer, size, mUpRandom);
        }
        while (S32 size = receive(mBack, &from))
            if (mHaveClient) forward(mFront, mClient, size, mDownRandom);
    }

    void resetCounts()
    {
        datagrams = 0;
        payloadBytes = 0;
    }

    U64 datagrams = 0;
    U64 payloadBytes = 0;

  private:
    S32 receive(int fd, sockaddr_in *from)
    {
        socklen_t length = sizeof(*from);
        ssize_t size = recvfrom(fd, mBuffer, sizeof(mBuffer), 0, reinterpret_cast<sockaddr *>(from), &length);
        if (size <= 0) return 0;
        datagrams++;
        payloadBytes += U64(size);
        return S32(size);
    }

    void forward(int fd, const sockaddr_in &to, S32 size, std::mt19937 &random)
    {
        if (mDrop(random)) return;
        sendto(fd, mBuffer, size_t(size), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
    }

    int mFront;
    int mBack;
    sockaddr_in mServer;
    sockaddr_in mClient{};
    bool mHaveClient = false;
    std::mt19937 mUpRandom;
    std::mt19937 mDownRandom;
    std::bernoulli_distribution mDrop;
    U8 mBuffer[MaxDatagramBytes];
};

// ---- messages ------------------------------------------------------------------

// Post and arrival times of every message, and whether they came in order.
struct MessageLog
{
    std::vector<U64> postedMicros = std::vector<U64>(MessageCount);
    std::vector<U64> arrivedMicros = std::vector<U64>(MessageCount);
    U32 posted = 0;
    U32 delivered = 0;
    bool inOrder = true;

    void post(U32 id) { postedMicros[id] = nowMicros(); }
    void arrive(U32 id)
    {
        if (id != delivered || id >= MessageCount)
        {
            inOrder = false;
            return;
        }
        arrivedMicros[id] = nowMicros();
        delivered++;
    }
};

MessageLog *gLog = nullptr;

struct RunResult
{
    bool valid = false;
    F64 seconds = 0;
    F64 messagesPerSecond = 0;
    F64 payloadBytesPerMessage = 0;
    F64 wireBytesPerMessage = 0;
    F64 wireBytesPerSecond = 0;
    F64 meanLatencyMs = 0;
    F64 p99LatencyMs = 0;
    F64 cpuMs = 0;
};

RunResult gResults[2][2]; // [library: 0 events, 1 ENet][workload: 0 bulk, 1 paced]

void summarize(const MessageLog &log, const Relay &relay, F64 seconds, F64 cpuMicros, RunResult &result)
{
    std::vector<F64> latencies(log.delivered);
    for (U32 i = 0; i < log.delivered; i++)
        latencies[i] = F64(log.arrivedMicros[i] - log.postedMicros[i]) * 1e-3;
    std::sort(latencies.begin(), latencies.end());
    F64 sum = 0;
    for (F64 latency : latencies)
        sum += latency;
    F64 count = F64(std::max<U32>(log.delivered, 1));
    result.valid = log.inOrder && log.delivered == MessageCount;
    result.seconds = seconds;
    result.messagesPerSecond = F64(log.delivered) / seconds;
    result.payloadBytesPerMessage = F64(relay.payloadBytes) / count;
    result.wireBytesPerMessage = F64(relay.payloadBytes + relay.datagrams * UdpIpHeaderBytes) / count;
    result.wireBytesPerSecond = F64(relay.payloadBytes + relay.datagrams * UdpIpHeaderBytes) / seconds;
    result.meanLatencyMs = sum / count;
    result.p99LatencyMs = latencies.empty() ? 0 : latencies[size_t(F64(latencies.size() - 1) * Percentile)];
    result.cpuMs = cpuMicros * 1e-3;
}

// Drives one link once per millisecond until every message arrived: the
// client side, the relay, the server side, the relay. Only the link's own
// calls count as its CPU time.
template <class Link> void runWorkload(Link &link, Relay &relay, bool paced, RunResult &result)
{
    MessageLog log;
    gLog = &log;
    relay.resetCounts();
    F64 cpuMicros = 0;
    auto timed = [&cpuMicros](auto call)
    {
        F64 before = threadCpuMicros();
        call();
        cpuMicros += threadCpuMicros() - before;
    };
    U64 start = nowMicros();
    auto next = std::chrono::steady_clock::now();
    while (log.delivered < MessageCount && log.inOrder && nowMicros() - start < U64(RunLimitMs) * 1000)
    {
        U32 target = paced ? std::min(log.posted + PacedMessagesPerTick, MessageCount) : MessageCount;
        timed(
            [&]
            {
                for (; log.posted < target; log.posted++)
                {
                    log.post(log.posted);
                    link.send(log.posted);
                }
                link.serviceClient();
            });
        relay.pump();
        timed([&] { link.serviceServer(); });
        relay.pump();
        next += TickPeriod;
        std::this_thread::sleep_until(next);
    }
    summarize(log, relay, F64(nowMicros() - start) * 1e-6, cpuMicros, result);
    gLog = nullptr;
}

void report(benchmark::State &state, const RunResult &result)
{
    if (!result.valid) state.SkipWithError("not every message arrived in order");
    state.counters["msgs/s"] = result.messagesPerSecond;
    state.counters["wire_B/msg"] = result.wireBytesPerMessage;
    state.counters["payload_B/msg"] = result.payloadBytesPerMessage;
    state.counters["wire_B/s"] = result.wireBytesPerSecond;
    state.counters["mean_ms"] = result.meanLatencyMs;
    state.counters["p99_ms"] = result.p99LatencyMs;
    state.counters["cpu_ms"] = result.cpuMs;
}

// ---- the event connection ---------------------------------------------------------

// Answers every packet it receives with one of its own, so that a one-way
// stream at a fixed rate is acknowledged as it arrives.
class BenchEventConnection : public EventConnection
{
    TNL_DECLARE_CLASS(BenchEventConnection);

  public:
    U32 getNetClassGroup() const override { return NetClassGroupGame; }
    void readPacket(BitStream *stream) override
    {
        EventConnection::readPacket(stream);
        mAckPending = true;
    }
    void writePacket(BitStream *stream, PacketNotify *notify) override
    {
        EventConnection::writePacket(stream, notify);
        mAckPending = false;
    }
    bool hasDataToSend() override { return EventConnection::hasDataToSend() || mAckPending; }

    TNL_DECLARE_RPC(rpcMessage, (U32 id, U32 filler));

  private:
    bool mAckPending = false;
};

TNL_IMPLEMENT_NETCONNECTION(BenchEventConnection, true);

TNL_IMPLEMENT_RPC(BenchEventConnection, rpcMessage, (U32 id, U32 filler), (id, filler), NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    if (gLog) gLog->arrive(id);
}

class EventLink
{
  public:
    EventLink()
        : mServer(new NetInterface(Address(IPProtocol, Address::Localhost, 0))),
          mClient(new NetInterface(Address(IPProtocol, Address::Localhost, 0)))
    {
    }

    U16 serverPort() const { return mServer->getLocalAddress().port; }

    bool connect(Relay &relay)
    {
        mClientSide = new BenchEventConnection;
        mClientSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, CapBytesPerSecond, CapBytesPerSecond);
        mClientSide->connect(mClient, Address(IPProtocol, Address::Localhost, relay.frontPort()));
        U32 start = getRealMilliseconds();
        while (getRealMilliseconds() - start < ConnectLimitMs)
        {
            serviceClient();
            relay.pump();
            serviceServer();
            relay.pump();
            if (mClientSide->getConnectionState() == NetConnection::Connected &&
                !mServer->getConnectionList().empty())
                break;
            platformSleep(1);
        }
        if (mServer->getConnectionList().empty()) return false;
        mServerSide = static_cast<BenchEventConnection *>(mServer->getConnectionList()[0].getPointer());
        mServerSide->setFixedRates(FastestPeriodMs, FastestPeriodMs, CapBytesPerSecond, CapBytesPerSecond);
        return mClientSide->getConnectionState() == NetConnection::Connected;
    }

    void send(U32 id) { mClientSide->rpcMessage(id, MessageFiller); }
    void serviceClient()
    {
        mClient->checkIncomingPackets();
        mClient->processConnections();
    }
    void serviceServer()
    {
        mServer->checkIncomingPackets();
        mServer->processConnections();
    }

  private:
    RefPtr<NetInterface> mServer;
    RefPtr<NetInterface> mClient;
    RefPtr<BenchEventConnection> mClientSide;
    BenchEventConnection *mServerSide = nullptr;
};

void BM_EventConnection(benchmark::State &state)
{
    bool paced = state.range(0) != 0;
    EventLink link;
    Relay relay(link.serverPort());
    if (!relay.isValid() || !link.connect(relay))
    {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state)
        runWorkload(link, relay, paced, gResults[0][paced]);
    report(state, gResults[0][paced]);
}
BENCHMARK(BM_EventConnection)->ArgName("paced")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the reference peer ----------------------------------------------------------------

struct EnetHostDeleter
{
    void operator()(ENetHost *host) const { enet_host_destroy(host); }
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDeleter>;

class EnetLink
{
  public:
    EnetLink()
    {
        ENetAddress bindAddress{};
        enet_address_set_host(&bindAddress, "127.0.0.1");
        mServer.reset(enet_host_create(&bindAddress, 1, 1, CapBytesPerSecond, CapBytesPerSecond));
        mClient.reset(enet_host_create(nullptr, 1, 1, CapBytesPerSecond, CapBytesPerSecond));
    }

    bool isValid() const { return mServer && mClient; }
    U16 serverPort() const
    {
        ENetAddress address{};
        enet_socket_get_address(mServer->socket, &address);
        return address.port;
    }

    bool connect(Relay &relay)
    {
        ENetAddress relayAddress{};
        enet_address_set_host(&relayAddress, "127.0.0.1");
        relayAddress.port = relay.frontPort();
        mClientPeer = enet_host_connect(mClient.get(), &relayAddress, 1, 0);
        U32 start = getRealMilliseconds();
        while ((!mConnected || !mServerPeer) && getRealMilliseconds() - start < ConnectLimitMs)
        {
            serviceClient();
            relay.pump();
            serviceServer();
            relay.pump();
            platformSleep(1);
        }
        // The handshake's bytes are not charged to the messages.
        mSentAtRelease = mClient->totalSentData;
        mRefilledMicros = 0;
        mCreditBytes = 0;
        return mConnected && mServerPeer;
    }

    void send(U32 id) { mBacklog.push_back(id); }
    void serviceClient()
    {
        releaseWithinCap();
        service(mClient.get());
    }
    void serviceServer() { service(mServer.get()); }

  private:
    // ENet's bandwidth limits size its window and throttle but set no rate,
    // so the link holds what the client puts on the wire to the cap: a token
    // bucket of at most two periods' bytes, each message posted charged an
    // estimate of its bytes, the estimate replaced by what the host counts as
    // sent (datagram headers, acknowledgements and resends included).
    void releaseWithinCap()
    {
        const U64 now = nowMicros();
        if (mRefilledMicros != 0)
            mCreditBytes += F64(now - mRefilledMicros) * CapBytesPerSecond * 1e-6;
        mRefilledMicros = now;
        mCreditBytes = std::min(mCreditBytes, MaxCreditBytes);
        mCreditBytes += mChargedBytes - F64(mClient->totalSentData - mSentAtRelease);
        mChargedBytes = 0;
        while (!mBacklog.empty() && mCreditBytes >= MessageWireBytes)
        {
            U32 payload[2] = {mBacklog.front(), MessageFiller};
            mBacklog.pop_front();
            enet_peer_send(mClientPeer, 0, enet_packet_create(payload, MessageBytes, ENET_PACKET_FLAG_RELIABLE));
            mCreditBytes -= MessageWireBytes;
            mChargedBytes += MessageWireBytes;
        }
        mSentAtRelease = mClient->totalSentData;
    }

    void service(ENetHost *host)
    {
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_CONNECT)
            {
                if (host == mServer.get())
                    mServerPeer = event.peer;
                else
                    mConnected = true;
            }
            if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
            U32 payload[2] = {};
            if (event.packet->dataLength == MessageBytes && gLog)
            {
                std::memcpy(payload, event.packet->data, MessageBytes);
                gLog->arrive(payload[0]);
            }
            enet_packet_destroy(event.packet);
        }
    }

    EnetHostPtr mServer;
    EnetHostPtr mClient;
    ENetPeer *mClientPeer = nullptr;
    ENetPeer *mServerPeer = nullptr;
    bool mConnected = false;
    std::deque<U32> mBacklog;
    F64 mCreditBytes = 0;
    F64 mChargedBytes = 0;
    U64 mRefilledMicros = 0;
    U32 mSentAtRelease = 0;
};

void BM_EnetReliable(benchmark::State &state)
{
    bool paced = state.range(0) != 0;
    EnetLink link;
    if (!link.isValid())
    {
        state.SkipWithError("no ENet host");
        return;
    }
    Relay relay(link.serverPort());
    if (!relay.isValid() || !link.connect(relay))
    {
        state.SkipWithError("no ENet connection");
        return;
    }
    for (auto _ : state)
        runWorkload(link, relay, paced, gResults[1][paced]);
    report(state, gResults[1][paced]);
}
BENCHMARK(BM_EnetReliable)->ArgName("paced")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Each figure's median over the repetitions for both libraries, and the
// ratio of the medians.
void printComparison(const MedianTable &table, const char *workload, const char *paced)
{
    const std::string events = std::string("BM_EventConnection/paced:") + paced + " ";
    const std::string enet = std::string("BM_EnetReliable/paced:") + paced + " ";
    if (!table.count(events + "msgs/s") || !table.count(enet + "msgs/s")) return;
    std::printf("\n%s: event connection vs ENet reliable, medians (ratio: events / ENet)\n", workload);
    const struct
    {
        const char *label, *counter;
    } figures[] = {{"wire bytes per message", "wire_B/msg"},  {"payload bytes per message", "payload_B/msg"},
                   {"wire bytes per second", "wire_B/s"},     {"messages per second", "msgs/s"},
                   {"mean delivery latency (ms)", "mean_ms"}, {"p99 delivery latency (ms)", "p99_ms"},
                   {"CPU time in library (ms)", "cpu_ms"}};
    for (const auto &figure : figures)
        std::printf("  %-27s %10.1f vs %10.1f   %.2f\n", figure.label, table.median(events + figure.counter),
                    table.median(enet + figure.counter), table.ratio(events + figure.counter, enet + figure.counter));
    std::printf("  per repetition:\n");
    for (const auto &figure : figures)
    {
        table.printSamples(events + figure.counter, events + figure.counter, 1, "");
        table.printSamples(enet + figure.counter, enet + figure.counter, 1, "");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (enet_initialize() != 0) return 1;
    Vyn::initializeInterleaved(argc, argv);
    const int exitCode = Vyn::runBenchmarks(
        [](const MedianTable &table)
        {
            printComparison(table, "All posted at once", "0");
            printComparison(table, "Offered at a steady rate", "1");
        });
    enet_deinitialize();
    return exitCode;
}
