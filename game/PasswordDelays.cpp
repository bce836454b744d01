/*
 * Slows password guessing by host: wrong counts and stamps a miss, and mayTry compares the time
 * since that stamp with the wait delayAfter computes. Both reach the record through current, which
 * clears an expired one first. Times are unsigned milliseconds, so differences survive a wrap of
 * the clock.
 */
#include "game/PasswordDelays.h"

#include "tnl/tnlLog.h"

#include <algorithm>

namespace Vyn
{

U32 PasswordDelays::delayAfter(U32 count)
{
    if (count < FreeWrongPasswords) return 0;
    const U32 doublings = std::min<U32>(count - FreeWrongPasswords, 31);
    // Five wrong passwords give 1000 ms, six 2000, ten 32000; eleven would give 64000 and are
    // capped at 60000. A shift of at most 31 fits the 64-bit product.
    return U32(std::min<TNL::U64>(TNL::U64(FirstDelayMs) << doublings, MaxDelayMs));
}

PasswordDelays::Record &PasswordDelays::current(const TNL::Address &address, U32 nowMs)
{
    Record &record = mHosts.get(address);
    if (record.wrongCount > 0 && nowMs - record.lastWrongMs >= ForgetAfterMs) record = Record();
    return record;
}

void PasswordDelays::logWrongPassword(const TNL::Address &address, const char *playerName)
{
    TNL::logTyped(TNL::LogConnection, "%s - client \"%s\" provided incorrect password.", address.toString(),
                  TNL::escapeControlBytes(playerName).c_str());
}

bool PasswordDelays::mayTry(const TNL::Address &address, U32 nowMs)
{
    // A host without a record has nothing to wait for.
    if (!mHosts.find(address)) return true;
    const Record &record = current(address, nowMs);
    return nowMs - record.lastWrongMs >= delayAfter(record.wrongCount);
}

void PasswordDelays::wrong(const TNL::Address &address, const char *playerName, U32 nowMs)
{
    Record &record = current(address, nowMs);
    record.wrongCount++;
    record.lastWrongMs = nowMs;

    if (record.wrongCount == 1 && playerName) logWrongPassword(address, playerName);
    if (record.wrongCount == FreeWrongPasswords)
    {
        TNL::Address host = address;
        host.port = 0;
        TNL::logTyped(TNL::LogWarning,
                      "%s gave %u wrong passwords; its next attempts wait, longer after each wrong one",
                      host.toString(), FreeWrongPasswords);
    }
}

} // namespace Vyn
