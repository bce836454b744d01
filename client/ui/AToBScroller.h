// A block of content whose height changes from one state to the next: over
// a 150 ms transition the outgoing content slides up and out while the
// incoming content grows in, each clipped by a scissor box. The owner starts
// a transition with resetScrollTimer when its content changes, advances the
// timer in its idle step, and draws each frame as: prepareToRenderFromDisplay,
// the old content at the returned y (skipped for NoTransitionY),
// doneRendering, prepareToRenderToDisplay, the new content, doneRendering.
// Main thread only; the prepare calls need the video system's context.
#pragma once

#include "core/DisplayMode.h"
#include "core/Timer.h"
#include "media/ScissorsManager.h"

#include <climits>

namespace Vyn::UI
{

using namespace TNL;

constexpr U32 ScrollTransitionMs = 150;
constexpr S32 NoTransitionValue = INT_MIN; // a "to" of getTransitionPos that means no value
constexpr S32 NoTransitionY = INT_MAX;     // prepareToRenderFromDisplay: draw no outgoing content

class AToBScroller
{
  public:
    explicit AToBScroller(U32 transitionMs = ScrollTransitionMs); // no transition runs
    virtual ~AToBScroller();

    // Stops the transition.
    virtual void onActivated();
    virtual void idle(U32 timeDelta);

    void clearScrollTimer();
    void resetScrollTimer(); // a transition starts
    bool isActive() const;

    // from at the start of a transition, to at its end, linear between
    // (truncated toward zero); from when to is NoTransitionValue.
    S32 getTransitionPos(S32 from, S32 to) const;

    // The y of the outgoing content, which moves up by its own height, with
    // the scissor box on the part still shown; NoTransitionY, with nothing
    // done, when no transition runs.
    S32 prepareToRenderFromDisplay(DisplayMode mode, S32 top, S32 fromHeight, S32 toHeight);
    // The y of the incoming content, with the scissor box on its grown part;
    // top, with nothing done, when no transition runs.
    S32 prepareToRenderToDisplay(DisplayMode mode, S32 top, S32 fromHeight, S32 toHeight);
    // Puts the scissor state back as the last prepare found it.
    void doneRendering();

  private:
    // remaining / period: 1 when a transition starts, 0 at its end.
    F32 getFraction() const { return mScrollTimer.getFraction(); }

    Timer mScrollTimer;
    ScissorsManager mScissors;
};

} // namespace Vyn::UI
