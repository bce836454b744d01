// Clips drawing to a canvas rectangle for the length of one drawing and then
// puts the scissor state back as it was. A caller keeps one on the stack:
// enable, draw, disable. The box is converted to window pixels for the
// display mode with the video system's screen geometry: its corner takes the
// letterbox margins, its size is only scaled. Main thread only, with a
// current OpenGL context.
#pragma once

#include "core/DisplayMode.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

class ScreenInfo;

struct ScissorBox
{
    S32 x = 0;
    S32 y = 0; // from the bottom of the window, as OpenGL counts
    S32 width = 0;
    S32 height = 0;
};

// The window-pixel scissor box of a canvas rectangle whose top-left corner
// is (x, y) (y measured from the top of the canvas).
ScissorBox canvasToScissorBox(const ScreenInfo &screen, DisplayMode mode, F32 x, F32 y, F32 width,
                              F32 height);

class ScissorsManager
{
  public:
    // With enable false only remembers that, so that disable does nothing.
    // Otherwise saves the scissor test and box and clips to the rectangle.
    void enable(bool enable, DisplayMode mode, F32 x, F32 y, F32 width, F32 height);
    // Restores what enable saved; nothing after an enable with false.
    void disable();

  private:
    bool mScissorsWasEnabled = false;
    S32 mScissorBox[4] = {0, 0, 0, 0};
    bool mManipulated = false;
};

} // namespace Vyn
