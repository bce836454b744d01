// The client's three coordinate spaces and the conversions between them: the
// physical screen (pixels), the window (pixels) and the game canvas (logical
// units, 800 by 600 by default). Only the unstretched fullscreen mode keeps
// the canvas aspect ratio, with bars; the other modes map the canvas onto the
// whole window. One instance, main thread only.
#pragma once

#include "core/DisplayMode.h"
#include "core/Point.h"

namespace Vyn
{

class ScreenInfo
{
  public:
    static constexpr S32 DefaultCanvasWidth = 800;
    static constexpr S32 DefaultCanvasHeight = 600;
    static constexpr F32 MinScalingFactor = 0.15f; // smallest window width / canvas width

    ScreenInfo() = default;
    virtual ~ScreenInfo() = default;

    // Derives the side-bars flag and the two ratios from the current canvas
    // size, so set the canvas size first.
    void setPhysicalScreenSize(S32 width, S32 height);
    void setWindowSize(S32 width, S32 height);
    // The current canvas size becomes the previous one.
    void setGameCanvasSize(S32 width, S32 height);
    void resetGameCanvasSize();

    S32 getGameCanvasWidth() const { return mGameCanvasWidth; }
    S32 getGameCanvasHeight() const { return mGameCanvasHeight; }
    S32 getPrevCanvasWidth() const { return mPrevCanvasWidth; }
    S32 getPrevCanvasHeight() const { return mPrevCanvasHeight; }
    S32 getWindowWidth() const { return mWindowWidth; }
    S32 getWindowHeight() const { return mWindowHeight; }
    S32 getPhysicalScreenWidth() const { return mPhysicalScreenWidth; }
    S32 getPhysicalScreenHeight() const { return mPhysicalScreenHeight; }
    F32 getMinScalingFactor() const { return MinScalingFactor; }
    F32 getWindowScale() const { return mWindowScale; } // window height / canvas height
    bool hasSideBars() const { return mSideBars; }

    // Pixels of the screen that show the canvas in unstretched fullscreen.
    S32 getDrawAreaWidth() const;
    S32 getDrawAreaHeight() const;

    // Bar sizes in pixels; the forms with a mode give 0 unless the mode is
    // unstretched fullscreen.
    S32 getHorizontalMargin() const;
    S32 getVerticalMargin() const;
    S32 getHorizontalMargin(DisplayMode mode) const;
    S32 getVerticalMargin(DisplayMode mode) const;
    // Bar sizes in canvas units.
    S32 getHorizontalCanvasMargin() const;
    S32 getVerticalCanvasMargin() const;

    // Integer arithmetic, truncating; a window with no usable width or
    // height converts to 0 on that axis.
    Point windowToCanvas(S32 x, S32 y, DisplayMode mode) const;
    Point canvasToWindow(F32 x, F32 y, DisplayMode mode) const;
    Point canvasToWindow(S32 x, S32 y, DisplayMode mode) const;

    // Set once the video system has applied a display mode.
    void setActualized() { mActualized = true; }
    bool isActualized() const { return mActualized; }

    void setMousePos(S32 x, S32 y, DisplayMode mode);
    void setCanvasMousePos(S32 x, S32 y, DisplayMode mode);
    const Point &getMousePos() const { return mCanvasMousePos; }
    const Point &getWindowMousePos() const { return mWindowMousePos; }

  private:
    void updateWindowScale();

    Point mWindowMousePos = Point(-1, -1); // until the first mouse event
    Point mCanvasMousePos;
    S32 mPhysicalScreenWidth = 0;
    S32 mPhysicalScreenHeight = 0;
    S32 mGameCanvasWidth = DefaultCanvasWidth;
    S32 mGameCanvasHeight = DefaultCanvasHeight;
    S32 mPrevCanvasWidth = DefaultCanvasWidth;
    S32 mPrevCanvasHeight = DefaultCanvasHeight;
    S32 mWindowWidth = DefaultCanvasWidth;
    S32 mWindowHeight = DefaultCanvasHeight;
    F32 mLargerRatio = 0;  // max(screen / canvas) over both axes
    F32 mSmallerRatio = 0; // min(screen / canvas) over both axes
    bool mSideBars = false;
    F32 mWindowScale = 1;
    bool mActualized = false;
};

} // namespace Vyn
