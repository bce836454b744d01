// Count-down timer of milliseconds fed by its owner (it reads no clock).
// current = 0 means expired; update reports the expiry once, on the call that
// reaches 0. Values never wrap: extend saturates at 0 and the U32 maximum.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

class Timer
{
  public:
    explicit Timer(U32 periodMs = 0) : mPeriod(periodMs), mCurrent(periodMs) {}
    virtual ~Timer() = default;

    // Counts down by elapsedMs; true only on the call that brings current to 0.
    bool update(U32 elapsedMs);

    U32 getCurrent() const { return mCurrent; }
    U32 getPeriod() const { return mPeriod; }
    U32 getElapsed() const { return mPeriod - mCurrent; } // U32 arithmetic
    F32 getFraction() const;                              // current / period; 0 for period 0

    // Remaining time becomes elapsed time: current = (1 - fraction) * period.
    void invert();

    void setPeriod(U32 periodMs) { mPeriod = periodMs; }
    U32 reset(); // current = period
    // period = newPeriodMs, or newCurrentMs when newPeriodMs is 0.
    U32 reset(U32 newCurrentMs, U32 newPeriodMs = 0);
    // Adds deltaMs to both values, saturating at 0 and the U32 maximum.
    void extend(S32 deltaMs);
    void clear() { mCurrent = 0; }

  private:
    U32 mPeriod;
    U32 mCurrent;
};

} // namespace Vyn
