/*
 * Decides whether a player's line or notice may pass. Both checks call drainPenalty first, since
 * nothing else lifts a block, and end in charge. Accepted text and kind are kept to spot repeats.
 */
#include "game/ChatCheck.h"

#include "tnl/tnlPlatform.h"

namespace Vyn
{

S32 ChatCheck::hashText(const char *text)
{
    U32 hash = 0;
    for (U32 i = 0; text[i]; i++)
        hash += (i + U32(HashPositionOffset)) * U32(S32(TNL::S8(text[i])));
    return S32(hash);
}

bool ChatCheck::checkMessage(const char *text, U32 kind)
{
    return checkMessage(text, kind, TNL::getRealMilliseconds());
}

void ChatCheck::drainPenalty(U32 nowMs)
{
    // Unsigned wrap makes this true only when nowMs is 0 to 9 ms behind: 1000 against 995 gives 5.
    // Elapsed is then 0, not a huge number that would clear the penalty.
    if (mLastTimeMs - nowMs < ClockJitterMs) nowMs = mLastTimeMs;

    const U32 elapsed = nowMs - mLastTimeMs;
    if (mPenaltyMs > elapsed)
        mPenaltyMs -= elapsed;
    else
    {
        mPenaltyMs = 0;
        mBlocked = false;
    }
    mLastTimeMs = nowMs;
}

bool ChatCheck::checkMessage(const char *text, U32 kind, U32 nowMs)
{
    if (mMuted) return false;

    drainPenalty(nowMs);
    if (mBlocked) return false;

    const S32 hash = hashText(text);
    // A global line repeated to the team passes, as 0 >= 1 fails; the reverse is dropped.
    const bool repeat = hash == mLastHash && mLastKind >= kind && kind <= TeamChat && mPenaltyMs != 0;
    if (repeat) return false;

    mLastKind = kind;
    mLastHash = hash;
    return charge();
}

bool ChatCheck::checkNotice()
{
    return checkNotice(TNL::getRealMilliseconds());
}

bool ChatCheck::checkNotice(U32 nowMs)
{
    drainPenalty(nowMs);
    return !mBlocked && charge();
}

bool ChatCheck::charge()
{
    // Three instant lines reach 6000 and pass; the fourth makes 8000, then 10000, a ten-second
    // block.
    mPenaltyMs += LinePenaltyMs;
    if (mPenaltyMs <= FloodPenaltyMs) return true;

    mPenaltyMs += LinePenaltyMs;
    mBlocked = true;
    return false;
}

} // namespace Vyn
