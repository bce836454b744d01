// Resolves one master address text on a worker thread, since a host name
// lookup may block. The owner starts it, polls isDone from the main thread,
// reads the address only after that, and deletes it (which joins the thread).
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlThread.h"

#include <atomic>
#include <string>

namespace Vyn
{

class NameToAddressThread : public TNL::Thread
{
  public:
    explicit NameToAddressThread(const std::string &addressText) : mAddressText(addressText) {}
    ~NameToAddressThread() override { join(); }

    // Resolves the text, then publishes the done flag; returns 0.
    TNL::U32 run() override;
    bool isDone() const { return mDone.load(std::memory_order_acquire); }
    // Valid only once isDone; invalid when the text did not resolve.
    const TNL::Address &getAddress() const { return mAddress; }
    const std::string &getAddressText() const { return mAddressText; }

  private:
    std::string mAddressText;
    TNL::Address mAddress;
    std::atomic<bool> mDone{false};
};

} // namespace Vyn
