/*
 * Sends random datagrams from a pool of loopback sockets on a worker thread. The constructor fills
 * mSockets before the thread starts and the destructor closes them after the join, so the pool
 * needs no lock; mStop and mSent are atomic because both threads use them.
 */
#include "JunkFlood.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace Vyn
{

using TNL::U32;
using TNL::U64;

JunkFlood::JunkFlood(const TNL::Address &target, U32 datagramsPerSecond)
{
    for (U32 i = 0; i < SourcePortCount; i++)
    {
        const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // A socket that can't be made or bound is skipped, so the pool may hold fewer than
        // SourcePortCount. If it stays empty, run returns at once and the sent count stays 0.
        if (handle < 0) continue;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, which lets the system pick a free one for each socket.
        if (::bind(handle, reinterpret_cast<const sockaddr *>(&local), sizeof(local)) == 0)
            mSockets.push_back(handle);
        else
            ::close(handle);
    }
    mThread = std::thread([this, address = target.netNum[0], port = target.port, datagramsPerSecond]
                          { run(address, port, datagramsPerSecond); });
}

JunkFlood::~JunkFlood()
{
    mStop = true;
    mThread.join();
    for (int handle : mSockets)
        ::close(handle);
}

void JunkFlood::run(U32 targetAddress, TNL::U16 targetPort, U32 datagramsPerSecond)
{
    if (mSockets.empty()) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(targetAddress);
    to.sin_port = htons(targetPort);

    std::mt19937 random(0x5EED);
    std::uniform_int_distribution<U32> size(1, MaxDatagramBytes);
    std::uniform_int_distribution<U32> byte(0, 255);
    unsigned char datagram[MaxDatagramBytes];
    const auto start = std::chrono::steady_clock::now();
    while (!mStop)
    {
        // As many as the rate allows by now: a late slice catches up.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Multiplying before dividing keeps fractions of a second: at 5000 a second, 1500
        // microseconds give 7 datagrams due.
        const U64 due = U64(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
                        datagramsPerSecond / 1000000;
        // The count rises per attempt, whatever sendto returns, and also picks the next socket in
        // turn.
        for (U64 sent = mSent; sent < due && !mStop; sent = ++mSent)
        {
            const U32 length = size(random);
            for (U32 i = 0; i < length; i++)
                datagram[i] = (unsigned char)byte(random);
            ::sendto(mSockets[sent % mSockets.size()], datagram, length, 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof(to));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PaceSliceMs));
    }
}

} // namespace Vyn
