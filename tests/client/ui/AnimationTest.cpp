// The two 150 ms animations on a clock the tests advance: the scroller's
// transition positions, and the slide-out panel's fraction, offset, reversal
// by inversion and its one opened or closed report.
#include "client/ui/AToBScroller.h"
#include "client/ui/SlideOutWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::UI;

namespace
{

TEST(AToBScrollerTest, TransitionPositionsRunFromTheOldValueToTheNew)
{
    AToBScroller scroller;
    EXPECT_FALSE(scroller.isActive());
    EXPECT_EQ(scroller.getTransitionPos(10, 50), 50); // no transition: the new value

    scroller.resetScrollTimer();
    EXPECT_TRUE(scroller.isActive());
    EXPECT_EQ(scroller.getTransitionPos(10, 50), 10);
    scroller.idle(75);
    EXPECT_EQ(scroller.getTransitionPos(10, 50), 30);
    EXPECT_EQ(scroller.getTransitionPos(10, NoTransitionValue), 10);
    EXPECT_EQ(scroller.getTransitionPos(-11, 0), -5); // truncated toward zero
    scroller.idle(75);
    EXPECT_FALSE(scroller.isActive());
    EXPECT_EQ(scroller.getTransitionPos(10, 50), 50);
    EXPECT_EQ(scroller.getTransitionPos(10, NoTransitionValue), 10);

    // Without a transition the prepare calls touch nothing.
    EXPECT_EQ(scroller.prepareToRenderFromDisplay(DISPLAY_MODE_WINDOWED, 100, 40, 60), NoTransitionY);
    EXPECT_EQ(scroller.prepareToRenderToDisplay(DISPLAY_MODE_WINDOWED, 100, 40, 60), 100);

    scroller.resetScrollTimer();
    scroller.onActivated();
    EXPECT_FALSE(scroller.isActive());
}

class RecordingWidget : public SlideOutWidget
{
  public:
    void onWidgetOpened() override { events.push_back("opened"); }
    void onWidgetClosed() override { events.push_back("closed"); }
    std::vector<std::string> events;
};

TEST(SlideOutWidgetTest, APanelOpensOverItsAnimationTimeAndStaysOpen)
{
    RecordingWidget panel;
    EXPECT_FLOAT_EQ(panel.getFraction(), 1);
    EXPECT_FLOAT_EQ(panel.getSlideOffset(), -400);
    EXPECT_EQ(panel.getAnimationTime(), 150u);

    panel.onActivated();
    EXPECT_TRUE(panel.isOpening());
    EXPECT_FLOAT_EQ(panel.getFraction(), 1);
    panel.idle(75);
    EXPECT_FLOAT_EQ(panel.getFraction(), 0.5f);
    EXPECT_FLOAT_EQ(panel.getSlideOffset(), -200);
    // A step past the end reports once, and never again.
    panel.idle(500);
    panel.idle(10);
    EXPECT_EQ(panel.events, std::vector<std::string>{"opened"});
    EXPECT_FLOAT_EQ(panel.getFraction(), 0);
    EXPECT_FLOAT_EQ(panel.getSlideOffset(), 0);
    EXPECT_FALSE(panel.isAnimating());
}

TEST(SlideOutWidgetTest, APanelClosedHalfWayTravelsBackFromWhereItIs)
{
    RecordingWidget panel;
    panel.onActivated();
    panel.idle(100);
    EXPECT_NEAR(panel.getFraction(), 1.0f / 3, 1e-5);

    panel.onDeactivated();
    EXPECT_TRUE(panel.isClosing());
    EXPECT_NEAR(panel.getFraction(), 1.0f / 3, 1e-2);
    // Back in the 100 ms it had opened (the inverted timer may round a
    // millisecond down).
    panel.idle(98);
    EXPECT_TRUE(panel.isAnimating());
    EXPECT_GT(panel.getFraction(), 0.98f);
    panel.idle(2);
    EXPECT_FALSE(panel.isAnimating());
    EXPECT_FLOAT_EQ(panel.getFraction(), 1);
    EXPECT_EQ(panel.events, std::vector<std::string>{"closed"});
}

} // namespace
