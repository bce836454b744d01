/*
 * Checks a countdown timer by handing it elapsed amounts, so the tests need no real waiting. The
 * cases follow the remaining time and the period through expiry, resets, inversion and extension,
 * including the limits of 32-bit unsigned values.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

using namespace Vyn;

TEST(TimerTest, ExpiryIsReportedOnce)
{
    Timer never;
    EXPECT_FALSE(never.update(100));
    EXPECT_EQ(never.getFraction(), 0);

    Timer t(5);
    EXPECT_FALSE(t.update(0));
    EXPECT_EQ(t.getCurrent(), 5u);
    EXPECT_TRUE(t.update(5));
    EXPECT_EQ(t.getCurrent(), 0u);
    EXPECT_FALSE(t.update(5));

    Timer overshoot(10);
    EXPECT_FALSE(overshoot.update(4));
    EXPECT_EQ(overshoot.getElapsed(), 4u);
    EXPECT_TRUE(overshoot.update(1000));
    overshoot.reset();
    overshoot.clear();
    EXPECT_FALSE(overshoot.update(1));
}

TEST(TimerTest, ResetPeriodAndFraction)
{
    Timer t;
    EXPECT_EQ(t.reset(300), 300u);
    EXPECT_EQ(t.getCurrent(), 300u);
    EXPECT_EQ(t.getPeriod(), 300u);

    // The return value is the period, 400, not the 100 left to run, and the fraction is 100 / 400.
    EXPECT_EQ(t.reset(100, 400), 400u);
    EXPECT_EQ(t.getCurrent(), 100u);
    EXPECT_FLOAT_EQ(t.getFraction(), 0.25f);

    Timer longer(200);
    longer.setPeriod(50);
    EXPECT_EQ(longer.getCurrent(), 200u);
    EXPECT_FLOAT_EQ(longer.getFraction(), 4);
}

TEST(TimerTest, Invert)
{
    Timer t;
    t.reset(300, 1000);
    t.invert();
    EXPECT_EQ(t.getCurrent(), 700u);

    Timer zero;
    zero.invert();
    EXPECT_EQ(zero.getCurrent(), 0u);

    Timer beyond(200); // current above the period: no remainder left
    beyond.setPeriod(50);
    beyond.invert();
    EXPECT_EQ(beyond.getCurrent(), 0u);
}

TEST(TimerTest, ExtendSaturates)
{
    Timer t;
    t.reset(200, 1000);
    // 200 - 500 stops at 0, while the period has room for the whole step: 1000 - 500 = 500.
    t.extend(-500);
    EXPECT_EQ(t.getCurrent(), 0u);
    EXPECT_EQ(t.getPeriod(), 500u);

    t.reset(4294967290u, 4294967290u);
    t.extend(100);
    EXPECT_EQ(t.getCurrent(), 4294967295u);
    EXPECT_EQ(t.getPeriod(), 4294967295u);

    t.reset(10, 20);
    t.extend(0);
    EXPECT_EQ(t.getCurrent(), 10u);
    // The lowest 32-bit value, written as a subtraction because 2147483648 alone doesn't fit an
    // int.
    t.extend(-2147483647 - 1);
    EXPECT_EQ(t.getCurrent(), 0u);
    EXPECT_EQ(t.getPeriod(), 0u);
}
