/*
 * Checks two numeric helpers: the signed turn from one angle to another, and the smallest root of
 * a quadratic between zero and a limit. The quadratic cases are rows of a table, and one
 * parameterised body runs once for each row.
 */
#include "core/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;

TEST(MathUtilsTest, AngleDifferenceIsSignedAndHalfOpen)
{
    // An exact half turn comes out as -pi, so of the two ends of the range the lower one is the
    // included one.
    EXPECT_FLOAT_EQ(angleDifference(0, FloatPi), -FloatPi);
    EXPECT_NEAR(angleDifference(FloatPi - 0.1f, -FloatPi + 0.1f), 0.2f, 1e-5);
    EXPECT_NEAR(angleDifference(0.5f, 0.25f), -0.25f, 1e-6);
    EXPECT_NEAR(angleDifference(-3, 3), 6 - FloatTau, 1e-5);
}

struct QuadraticCase
{
    F32 a, b, c, maxT;
    bool found;
    F32 root;
};

class LowestQuadraticRootTest : public testing::TestWithParam<QuadraticCase>
{
};

TEST_P(LowestQuadraticRootTest, FindsTheSmallestRootInRange)
{
    const QuadraticCase &q = GetParam();
    // No case expects -99 as a root, so a failed search that still wrote its output would show.
    F32 root = -99;
    EXPECT_EQ(lowestQuadraticRootInRange(q.a, q.b, q.c, q.maxT, root), q.found);
    if (q.found)
        EXPECT_NEAR(root, q.root, 1e-6);
    else
        EXPECT_EQ(root, -99); // untouched
}

INSTANTIATE_TEST_SUITE_P(Cases, LowestQuadraticRootTest,
                         testing::Values(QuadraticCase{1, -3, 2, 10, true, 1},    // roots 1 and 2
                                         QuadraticCase{1, -3, 2, 0.5f, false, 0}, // both beyond maxT
                                         QuadraticCase{1, 0, -1, 5, true, 1},     // -1 out of range
                                         QuadraticCase{1, -3, 2, 1, true, 1},     // end of range included
                                         QuadraticCase{1, 0, 1, 5, false, 0},     // negative discriminant
                                         QuadraticCase{0, 2, -1, 1, true, 0.5f}, // a = 0: linear root decides
                                         QuadraticCase{1, 0, 0, 1, true, 0}));   // double root at 0
