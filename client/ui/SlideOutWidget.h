// A panel that slides in from the screen's left edge and back out over
// 150 ms (helper menus, the frame-rate display, the level-information
// panel). Reversing it half-way makes it travel back from where it is: the
// timer is inverted, not restarted. The owner advances it in its idle step
// and draws the panel at getSlideOffset. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Timer.h"

namespace Vyn::UI
{

using namespace TNL;

constexpr U32 SlideAnimationMs = 150;
constexpr F32 SlideDistance = 400;   // pixels a fully hidden panel is moved left
constexpr S32 SlideFrameCornerCut = 15;
constexpr F32 SlideFrameFillAlpha = 0.7f;

class SlideOutWidget
{
  public:
    SlideOutWidget(); // closed
    virtual ~SlideOutWidget();

    // Reports onWidgetOpened or onWidgetClosed once, on the step that ends
    // the animation.
    virtual void idle(U32 timeDelta);
    virtual void onActivated();   // starts opening
    virtual void onDeactivated(); // starts closing
    virtual void onWidgetOpened();
    virtual void onWidgetClosed();
    virtual bool isAnimating() const;
    virtual U32 getAnimationTime() const;

    bool isActivated() const { return mActivated; }
    // 1 fully hidden, 0 fully shown; a closed idle panel gives 1.
    F32 getFraction() const;
    F32 getSlideOffset() const; // -400 fully hidden, 0 fully shown
    bool isOpening() const;
    bool isClosing() const;
    void setAnimationTime(U32 periodMs); // the period alone

    // The panel's background in black and its border in borderColor, one
    // corner cut. Only panels hanging from the top edge or touching the right
    // or left edge are drawn; any other place draws nothing.
    static void renderSlideoutWidgetFrame(S32 x, S32 y, S32 width, S32 height, const Color &borderColor);

  private:
    bool mActivated = false;
    Timer mSlideTimer;
};

} // namespace Vyn::UI
