/*
 * Converts a canvas rectangle to window pixels and keeps the OpenGL scissor state it replaces, so
 * clips can nest when each uses its own object.
 */
#include "media/ScissorsManager.h"

#include "core/ScreenInfo.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

namespace Vyn
{

ScissorBox canvasToScissorBox(const ScreenInfo &screen, DisplayMode mode, F32 x, F32 y, F32 width, F32 height)
{
    // glScissor counts y upwards, so this is the lower left corner: on a canvas 600 high, y 100
    // and height 50 give 450.
    const Point corner = screen.canvasToWindow(x, F32(screen.getGameCanvasHeight()) - y - height, mode);
    // Only the corner lies past the bars; the size scales with the drawn area.
    const F32 xScale = F32(screen.getWindowWidth() - 2 * screen.getHorizontalMargin(mode)) /
                       F32(screen.getGameCanvasWidth());
    const F32 yScale = F32(screen.getWindowHeight() - 2 * screen.getVerticalMargin(mode)) /
                       F32(screen.getGameCanvasHeight());
    return {S32(corner.x), S32(corner.y), S32(width * xScale), S32(height * yScale)};
}

void ScissorsManager::enable(bool enable, DisplayMode mode, F32 x, F32 y, F32 width, F32 height)
{
    mManipulated = enable;
    if (!enable) return;

    mScissorsWasEnabled = glIsEnabled(GL_SCISSOR_TEST);
    // The old box is saved only when the test was on; otherwise disable just switches the test
    // off.
    if (mScissorsWasEnabled) glGetIntegerv(GL_SCISSOR_BOX, mScissorBox);

    const ScissorBox box = canvasToScissorBox(VideoSystem::getScreenInfo(), mode, x, y, width, height);
    glScissor(box.x, box.y, box.width, box.height);
    glEnable(GL_SCISSOR_TEST);
}

void ScissorsManager::disable()
{
    if (!mManipulated) return;
    if (mScissorsWasEnabled)
        glScissor(mScissorBox[0], mScissorBox[1], mScissorBox[2], mScissorBox[3]);
    else
        glDisable(GL_SCISSOR_TEST);
    // Makes a second disable do nothing.
    mManipulated = false;
}

} // namespace Vyn
