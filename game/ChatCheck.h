// The flood check a server runs on every chat line a player sends before the
// line is relayed: lines cost a penalty that drains with real time, a fourth
// line in a burst blocks the player until the penalty has drained, quick
// repeats of a global or team line are dropped, and muted players are never
// heard. A refused line is dropped without a reply. Renames and busy
// switches pass the same check as notices. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{
using TNL::S32;
using TNL::U32;

// Kinds of chat line.
enum ChatKind : U32
{
    GlobalChat = 0,
    TeamChat = 1,
    PrivateChat = 2,
};

class ChatCheck
{
  public:
    // Cost of one accepted line, and the penalty above which the player floods.
    static constexpr U32 LinePenaltyMs = 2000;
    static constexpr U32 FloodPenaltyMs = 6000;
    // A clock reading at most this far behind the last one counts as no time.
    static constexpr U32 ClockJitterMs = 10;
    // Added to each character's position when the text is hashed.
    static constexpr S32 HashPositionOffset = 5162641;

    ChatCheck() = default;
    virtual ~ChatCheck() = default;

    // True when the line may be relayed; reads the real-time clock.
    bool checkMessage(const char *text, U32 kind);
    // The same with the clock reading given (ms).
    bool checkMessage(const char *text, U32 kind, U32 nowMs);
    // A notice every player hears of (a rename, a busy switch): it costs
    // what a line costs and is refused while the player floods, but the
    // mute and repeat rules are for chat alone.
    bool checkNotice();
    bool checkNotice(U32 nowMs);

    bool isMuted() const { return mMuted; }
    void setMuted(bool muted) { mMuted = muted; }
    bool isBlocked() const { return mBlocked; }
    U32 getPenalty() const { return mPenaltyMs; }

    // Sum over the characters of (position + HashPositionOffset) x signed
    // code, wrapping in 32 bits.
    static S32 hashText(const char *text);

  private:
    // Drains the penalty by the time since the last check.
    void drainPenalty(U32 nowMs);
    // Adds a line's penalty; false, and blocked, when that floods.
    bool charge();

    U32 mLastTimeMs = 0;
    U32 mPenaltyMs = 0;
    S32 mLastHash = 0;
    U32 mLastKind = 0;
    bool mBlocked = false;
    bool mMuted = false;
};

} // namespace Vyn
