#include "core/Timer.h"

#include <limits>

namespace Vyn
{

namespace
{
constexpr F32 MaxAsFloat = 4294967296.0f; // 2^32, the first float above the U32 range

U32 saturatingAdd(U32 value, S32 delta)
{
    if (delta < 0)
    {
        U32 m = U32(-(S64(delta)));
        return m > value ? 0 : value - m;
    }
    U64 sum = U64(value) + U64(delta);
    return sum > std::numeric_limits<U32>::max() ? std::numeric_limits<U32>::max() : U32(sum);
}
} // namespace

bool Timer::update(U32 elapsedMs)
{
    if (mCurrent == 0) return false;
    if (elapsedMs >= mCurrent)
    {
        mCurrent = 0;
        return true;
    }
    mCurrent -= elapsedMs;
    return false;
}

F32 Timer::getFraction() const
{
    if (mPeriod == 0) return 0;
    return F32(F64(mCurrent) / F64(mPeriod));
}

void Timer::invert()
{
    // Single precision, so that 300 of 1000 inverts to exactly 700. A
    // current above the period gives a negative remainder, and a period near
    // the U32 maximum rounds above it: both are pinned, never converted with
    // undefined behaviour.
    F32 remainder = (1 - getFraction()) * F32(mPeriod);
    if (!(remainder > 0))
        mCurrent = 0;
    else if (remainder >= MaxAsFloat)
        mCurrent = std::numeric_limits<U32>::max();
    else
        mCurrent = U32(remainder);
}

U32 Timer::reset()
{
    mCurrent = mPeriod;
    return mPeriod;
}

U32 Timer::reset(U32 newCurrentMs, U32 newPeriodMs)
{
    mPeriod = newPeriodMs == 0 ? newCurrentMs : newPeriodMs;
    mCurrent = newCurrentMs;
    return mPeriod;
}

void Timer::extend(S32 deltaMs)
{
    mPeriod = saturatingAdd(mPeriod, deltaMs);
    mCurrent = saturatingAdd(mCurrent, deltaMs);
}

} // namespace Vyn
