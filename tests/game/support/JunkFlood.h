// A flood of junk datagrams at one loopback address, as a broken or hostile
// peer sends them: random sizes and bytes from many source ports, at a steady
// rate, from a thread of its own until the object goes. It uses plain
// system sockets, so it never touches the network library's state from its
// thread. Loopback only.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlTypes.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Vyn
{

class JunkFlood
{
  public:
    static constexpr TNL::U32 SourcePortCount = 256;
    static constexpr TNL::U32 MaxDatagramBytes = 1400;
    static constexpr TNL::U32 PaceSliceMs = 1;

    // Starts sending at once; target must be a 127.0.0.1 address.
    JunkFlood(const TNL::Address &target, TNL::U32 datagramsPerSecond);
    ~JunkFlood(); // stops and waits for the thread
    JunkFlood(const JunkFlood &) = delete;
    JunkFlood &operator=(const JunkFlood &) = delete;

    TNL::U64 getSentCount() const { return mSent; }

  private:
    void run(TNL::U32 targetAddress, TNL::U16 targetPort, TNL::U32 datagramsPerSecond);

    std::vector<int> mSockets;
    std::atomic<bool> mStop{false};
    std::atomic<TNL::U64> mSent{0};
    std::thread mThread;
};

} // namespace Vyn
