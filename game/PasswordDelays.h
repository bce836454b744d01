// Wrong passwords by host, across connections, so that reconnecting does not
// start a guesser afresh. After FreeWrongPasswords a host waits before its
// next attempt is checked: FirstDelayMs, doubling with each further wrong
// one up to MaxDelayMs. An attempt while it waits is refused unchecked, as a
// wrong one would be, and changes nothing. A right password does not wipe
// the count (a known password must not reset the guessing of another); a
// host is forgotten ForgetAfterMs after its last wrong one. The table holds
// HostTableSize hosts, the longest unused going first. Main thread only.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlAddressTable.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{
using TNL::U32;

class PasswordDelays
{
  public:
    static constexpr U32 FreeWrongPasswords = 5;
    static constexpr U32 FirstDelayMs = 1000;
    static constexpr U32 MaxDelayMs = 60000;
    static constexpr U32 ForgetAfterMs = 15 * 60 * 1000;
    static constexpr U32 HostTableSize = 1024;

    // The host's attempt may be checked now.
    bool mayTry(const TNL::Address &address, U32 nowMs);
    // A wrong password from the host, after mayTry allowed the attempt.
    // Logged once per run of wrong ones: with a player name, the first of
    // the run; and the moment the delays begin.
    void wrong(const TNL::Address &address, const char *playerName, U32 nowMs);

    // The line of one wrong password.
    static void logWrongPassword(const TNL::Address &address, const char *playerName);
    // The wait after count wrong passwords (0 while still free).
    static U32 delayAfter(U32 count);

  private:
    struct Record
    {
        U32 wrongCount = 0;
        U32 lastWrongMs = 0;
    };
    // The host's record, reset once it is old enough to be forgotten.
    Record &current(const TNL::Address &address, U32 nowMs);

    TNL::AddressTable<Record> mHosts{HostTableSize};
};

} // namespace Vyn
