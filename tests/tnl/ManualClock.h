// The network library's real-time clock in a test's hands: while one lives,
// getRealMilliseconds reads `now`, which moves only when the test moves it.
// Every other journaled call keeps its live path. Main thread only.
#pragma once

#include "tnl/tnlPlatform.h"

#include <cstring>

namespace NetTest
{

class ManualClock : public TNL::ValueJournal
{
  public:
    explicit ManualClock(TNL::U32 start = TNL::getRealMilliseconds()) : now(start), mPrevious(TNL::getValueJournal())
    {
        TNL::setValueJournal(this);
    }
    ~ManualClock() override { TNL::setValueJournal(mPrevious); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    bool replayBits(const char *token, TNL::U32, TNL::U64 &value) override
    {
        if (std::strcmp(token, TNL::JournalToken::RealMilliseconds) != 0) return false;
        value = now;
        return true;
    }
    void recordBits(const char *, TNL::U32, TNL::U64) override {}

    TNL::U32 now;

  private:
    TNL::ValueJournal *mPrevious;
};

} // namespace NetTest
