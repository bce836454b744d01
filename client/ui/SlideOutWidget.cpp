/*
 * Runs one countdown timer for both directions of a slide and works out the panel's position from
 * it. onActivated and onDeactivated turn the timer round and set the direction; idle advances it
 * and reports the end through the virtual hooks. getFraction reads timer and direction together,
 * and getSlideOffset scales the result. A static helper draws the frame for panels at a screen
 * edge.
 */
#include "client/ui/SlideOutWidget.h"

#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

namespace Vyn::UI
{

namespace
{
constexpr S32 FramePointCount = 5;
constexpr Color FrameFillColor(0.0f);
} // namespace

SlideOutWidget::SlideOutWidget() : mSlideTimer(SlideAnimationMs)
{
    // Leaves no time on the timer, so a new, closed panel neither animates nor reports a close.
    mSlideTimer.clear();
}

SlideOutWidget::~SlideOutWidget() = default;

void SlideOutWidget::idle(U32 timeDelta)
{
    if (!mSlideTimer.update(timeDelta)) return;
    if (mActivated)
        onWidgetOpened();
    else
        onWidgetClosed();
}

void SlideOutWidget::onActivated()
{
    mSlideTimer.invert();
    mActivated = true;
}

void SlideOutWidget::onDeactivated()
{
    mSlideTimer.invert();
    mActivated = false;
}

void SlideOutWidget::onWidgetOpened() {}

void SlideOutWidget::onWidgetClosed() {}

bool SlideOutWidget::isAnimating() const
{
    return mSlideTimer.getCurrent() != 0;
}

U32 SlideOutWidget::getAnimationTime() const
{
    return mSlideTimer.getPeriod();
}

F32 SlideOutWidget::getFraction() const
{
    const F32 remaining = mSlideTimer.getFraction();
    // Keeps the position when the timer is inverted: opening with 0.3 left gives 0.3; closing then
    // starts with 0.7 left, and 1 - 0.7 is 0.3 again.
    return mActivated ? remaining : 1 - remaining;
}

F32 SlideOutWidget::getSlideOffset() const
{
    return -SlideDistance * getFraction();
}

bool SlideOutWidget::isOpening() const
{
    return mActivated && isAnimating();
}

bool SlideOutWidget::isClosing() const
{
    return !mActivated && isAnimating();
}

void SlideOutWidget::setAnimationTime(U32 periodMs)
{
    mSlideTimer.setPeriod(periodMs);
}

void SlideOutWidget::renderSlideoutWidgetFrame(S32 x, S32 y, S32 width, S32 height, const Color &borderColor)
{
    const F32 left = F32(x), top = F32(y), right = F32(x + width), bottom = F32(y + height);
    const F32 cut = F32(SlideFrameCornerCut);
    const S32 canvasWidth = VideoSystem::getScreenInfo().getGameCanvasWidth();

    F32 points[2 * FramePointCount];
    // Each outline starts and ends on the screen edge, so the line strip leaves that side without
    // a border while the fan still fills the whole shape. A panel in a top corner takes this first
    // case.
    if (y == 0)
    {
        const F32 outline[] = {left, top, left, bottom - cut, left + cut, bottom, right, bottom, right, top};
        std::copy(std::begin(outline), std::end(outline), points);
    }
    else if (x + width == canvasWidth)
    {
        const F32 outline[] = {right, top, left, top, left, bottom - cut, left + cut, bottom, right, bottom};
        std::copy(std::begin(outline), std::end(outline), points);
    }
    else if (x == 0)
    {
        const F32 outline[] = {left, top, right - cut, top, right, top + cut, right, bottom, left, bottom};
        std::copy(std::begin(outline), std::end(outline), points);
    }
    else
        return;

    glColor(FrameFillColor, SlideFrameFillAlpha);
    drawVertexArray(points, FramePointCount, GL_TRIANGLE_FAN);
    glColor(borderColor);
    drawVertexArray(points, FramePointCount, GL_LINE_STRIP);
}

} // namespace Vyn::UI
