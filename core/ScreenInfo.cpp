/*
 * Fits the game canvas to the screen and converts mouse positions between window pixels and canvas
 * units. setPhysicalScreenSize fixes the bar direction and the ratios, from which the draw area
 * and then the margins follow; the conversions take those margins off the window size. A new
 * canvas or window size refreshes only the window scale, so the ratios keep their values until the
 * screen size is set again.
 */
#include "core/ScreenInfo.h"

namespace Vyn
{

void ScreenInfo::setPhysicalScreenSize(S32 width, S32 height)
{
    mPhysicalScreenWidth = width;
    mPhysicalScreenHeight = height;

    F32 w = F32(width), h = F32(height);
    F32 cw = F32(mGameCanvasWidth), ch = F32(mGameCanvasHeight);
    // An 800 by 600 canvas on a 1920 by 1080 screen has 1.33 <= 1.78, so the bars go to the sides
    // and the ratios are 2.4 and 1.8. The draw area is then 1440 wide and each bar 240. Equal
    // proportions also take this branch, with bars of width 0.
    mSideBars = cw / ch <= w / h;
    if (mSideBars)
    {
        mLargerRatio = w / cw;
        mSmallerRatio = h / ch;
    }
    else
    {
        mLargerRatio = h / ch;
        mSmallerRatio = w / cw;
    }
}

void ScreenInfo::setWindowSize(S32 width, S32 height)
{
    mWindowWidth = width;
    mWindowHeight = height;
    updateWindowScale();
}

void ScreenInfo::setGameCanvasSize(S32 width, S32 height)
{
    // The old size must be saved before it is overwritten.
    mPrevCanvasWidth = mGameCanvasWidth;
    mPrevCanvasHeight = mGameCanvasHeight;
    mGameCanvasWidth = width;
    mGameCanvasHeight = height;
    updateWindowScale();
}

void ScreenInfo::resetGameCanvasSize()
{
    setGameCanvasSize(DefaultCanvasWidth, DefaultCanvasHeight);
}

void ScreenInfo::updateWindowScale()
{
    mWindowScale = F32(mWindowHeight) / F32(mGameCanvasHeight);
}

// Screens relatively narrower than the canvas get bars above and below, the
// mirror of the side bars, so the canvas keeps its aspect ratio either way.
S32 ScreenInfo::getDrawAreaWidth() const
{
    return mSideBars ? S32(F32(mGameCanvasWidth) * mSmallerRatio) : mPhysicalScreenWidth;
}

S32 ScreenInfo::getDrawAreaHeight() const
{
    return mSideBars ? mPhysicalScreenHeight : S32(F32(mGameCanvasHeight) * mSmallerRatio);
}

S32 ScreenInfo::getHorizontalMargin() const
{
    return mSideBars ? (mPhysicalScreenWidth - getDrawAreaWidth()) / 2 : 0;
}

S32 ScreenInfo::getVerticalMargin() const
{
    return mSideBars ? 0 : (mPhysicalScreenHeight - getDrawAreaHeight()) / 2;
}

S32 ScreenInfo::getHorizontalMargin(DisplayMode mode) const
{
    return mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED ? getHorizontalMargin() : 0;
}

S32 ScreenInfo::getVerticalMargin(DisplayMode mode) const
{
    return mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED ? getVerticalMargin() : 0;
}

S32 ScreenInfo::getHorizontalCanvasMargin() const
{
    // The ratio is 0 until a screen size is set, hence the guard. A bar of 240 pixels at ratio 1.8
    // is 133 canvas units.
    return mSmallerRatio > 0 ? S32(F32(getHorizontalMargin()) / mSmallerRatio) : 0;
}

S32 ScreenInfo::getVerticalCanvasMargin() const
{
    return mSmallerRatio > 0 ? S32(F32(getVerticalMargin()) / mSmallerRatio) : 0;
}

namespace
{
F32 scaleToCanvas(S32 canvasSize, S32 pos, S32 margin, S32 windowSize)
{
    // The 64-bit product cannot overflow for 32-bit sizes. With canvas 800, window 1920 and margin
    // 240, position 1000 gives 800 * 760 / 1440 = 422, and position 0, inside the bar, gives -133:
    // results are not clamped to the canvas.
    S64 usable = S64(windowSize) - 2 * S64(margin);
    if (usable == 0) return 0;
    return F32(S32(S64(canvasSize) * (S64(pos) - margin) / usable));
}
} // namespace

Point ScreenInfo::windowToCanvas(S32 x, S32 y, DisplayMode mode) const
{
    S32 hm = getHorizontalMargin(mode);
    S32 vm = getVerticalMargin(mode);
    return Point(scaleToCanvas(mGameCanvasWidth, x, hm, mWindowWidth),
                 scaleToCanvas(mGameCanvasHeight, y, vm, mWindowHeight));
}

Point ScreenInfo::canvasToWindow(F32 x, F32 y, DisplayMode mode) const
{
    // Runs the mapping of windowToCanvas backwards, but in floating point: canvas 422 in that
    // example returns 999.6, not 1000, because the forward step truncated.
    F32 hm = F32(getHorizontalMargin(mode));
    F32 vm = F32(getVerticalMargin(mode));
    return Point((F32(mWindowWidth) - 2 * hm) * x / F32(mGameCanvasWidth) + hm,
                 (F32(mWindowHeight) - 2 * vm) * y / F32(mGameCanvasHeight) + vm);
}

Point ScreenInfo::canvasToWindow(S32 x, S32 y, DisplayMode mode) const
{
    return canvasToWindow(F32(x), F32(y), mode);
}

void ScreenInfo::setMousePos(S32 x, S32 y, DisplayMode mode)
{
    // Both positions are updated together, so the two getters describe the same spot.
    mWindowMousePos.set(F32(x), F32(y));
    mCanvasMousePos = windowToCanvas(x, y, mode);
}

void ScreenInfo::setCanvasMousePos(S32 x, S32 y, DisplayMode mode)
{
    mCanvasMousePos.set(F32(x), F32(y));
    mWindowMousePos = canvasToWindow(x, y, mode);
}

} // namespace Vyn
