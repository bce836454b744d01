/*
 * Turns one countdown timer into the positions and clip boxes of two contents that change places.
 * Both prepare calls read the timer's remaining fraction, so the two contents move in step. During
 * a transition each leaves a scissor box set, which doneRendering must take off before the next
 * draw.
 */
#include "client/ui/AToBScroller.h"

#include "core/ScreenInfo.h"
#include "media/VideoSystem.h"

namespace Vyn::UI
{

namespace
{
constexpr S32 IncomingScissorMargin = 2; // above and below the grown part
} // namespace

AToBScroller::AToBScroller(U32 transitionMs) : mScrollTimer(transitionMs)
{
    mScrollTimer.clear();
}

AToBScroller::~AToBScroller() = default;

void AToBScroller::onActivated()
{
    mScrollTimer.clear();
}

void AToBScroller::idle(U32 timeDelta)
{
    mScrollTimer.update(timeDelta);
}

void AToBScroller::clearScrollTimer()
{
    mScrollTimer.clear();
}

void AToBScroller::resetScrollTimer()
{
    mScrollTimer.reset();
}

bool AToBScroller::isActive() const
{
    return mScrollTimer.getCurrent() != 0;
}

S32 AToBScroller::getTransitionPos(S32 from, S32 to) const
{
    if (to == NoTransitionValue) return from;
    const F32 x = getFraction();
    return S32((1 - x) * F32(to) + x * F32(from));
}

S32 AToBScroller::prepareToRenderFromDisplay(DisplayMode mode, S32 top, S32 fromHeight, S32 toHeight)
{
    if (!isActive()) return NoTransitionY;
    // The inner call gives the block's current height, the outer shrinks that to 0: heights 100 to
    // 200 at fraction 0.5 give 150, then 75 visible, with the content at top - 50.
    const S32 visible = getTransitionPos(getTransitionPos(fromHeight, toHeight), 0);
    const F32 canvasWidth = F32(VideoSystem::getScreenInfo().getGameCanvasWidth());
    mScissors.enable(true, mode, 0, F32(top), canvasWidth, F32(visible));
    return S32(F32(top) - (1 - getFraction()) * F32(fromHeight));
}

S32 AToBScroller::prepareToRenderToDisplay(DisplayMode mode, S32 top, S32 fromHeight, S32 toHeight)
{
    if (!isActive()) return top;
    // With the same numbers grown and shrunk are both 75, sharing out the 150; the returned top +
    // 50 is where the outgoing content ends.
    const S32 height = getTransitionPos(fromHeight, toHeight);
    const S32 grown = getTransitionPos(0, height);
    const S32 shrunk = getTransitionPos(height, 0);
    const F32 canvasWidth = F32(VideoSystem::getScreenInfo().getGameCanvasWidth());
    mScissors.enable(true, mode, 0, F32(shrunk + top - IncomingScissorMargin), canvasWidth,
                     F32(grown + 2 * IncomingScissorMargin));
    return S32(getFraction() * F32(fromHeight) + F32(top));
}

void AToBScroller::doneRendering()
{
    mScissors.disable();
}

} // namespace Vyn::UI
