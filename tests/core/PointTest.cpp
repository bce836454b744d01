/*
 * Checks the arithmetic of a 2D point, its rounding to a grid, its two text forms and its form in
 * a bit stream. The stream tests write into a small byte array and read it back through a second
 * stream, which starts again at bit 0.
 */
#include "core/Point.h"

#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Vyn;

TEST(PointTest, VectorOperations)
{
    Point p(3, 4);
    EXPECT_FLOAT_EQ(p.len(), 5);
    EXPECT_FLOAT_EQ(p.lenSquared(), 25);
    EXPECT_FLOAT_EQ(p.dot(Point(2, 1)), 10);
    EXPECT_FLOAT_EQ(p.cross(Point(2, 1)), 3 * 1 - 4 * 2);
    EXPECT_FLOAT_EQ(Point(1, 1).distanceTo(Point(4, 5)), 5);
    EXPECT_FLOAT_EQ(Point(1, 1).distSquared(Point(4, 5)), 25);
    EXPECT_FLOAT_EQ(Point(0, 0).angleTo(Point(0, 2)), F32(M_PI / 2));

    Point q;
    // The weight belongs to the first point: 4 * 0.25 + 0 * 0.75 = 1 and 8 * 0.25 = 2.
    q.interp(0.25f, Point(4, 8), Point(0, 0)); // a * t + b * (1 - t)
    EXPECT_EQ(q, Point(1, 2));

    // With this formula a quarter turn leaves (1, 0) in place, where the usual counter-clockwise
    // rotation would give (0, 1).
    Point r = Point(1, 0).rotate(F32(M_PI / 2)); // (x sin a + y cos a, y sin a - x cos a)
    EXPECT_NEAR(r.x, 1, 1e-6);
    EXPECT_NEAR(r.y, 0, 1e-6);

    Point polar;
    polar.setPolar(2, F32(M_PI));
    EXPECT_NEAR(polar.x, -2, 1e-6);
    // Only the direction changes; the length 2 set by setPolar stays.
    polar.setAngle(0);
    EXPECT_NEAR(polar.x, 2, 1e-6);
    EXPECT_NEAR(polar.y, 0, 1e-6);
}

TEST(PointTest, NormalizeOfZeroVectorPointsAlongX)
{
    Point zero;
    // A zero vector has no direction to keep, so the result is the requested length along x.
    zero.normalize();
    EXPECT_EQ(zero, Point(1, 0));

    Point zeroScaled;
    zeroScaled.normalize(7);
    EXPECT_EQ(zeroScaled, Point(7, 0));

    Point p(0, -3);
    p.normalize(2);
    EXPECT_EQ(p, Point(0, -2));
}

TEST(PointTest, QuantizeToOneHundredTwentyEighth)
{
    Point p(1.0039f, -0.0039f); // both round to the nearest 1/128 step: 1 and 0
    p.quantize(128, 1.0f / 128);
    EXPECT_EQ(p, Point(1, 0));
    Point q(0.01f, -0.01f);
    // 0.01 * 128 = 1.28 rounds to one step, and 1/128 = 0.0078125; the negative side mirrors it.
    q.quantize(128, 1.0f / 128);
    EXPECT_EQ(q, Point(0.0078125f, -0.0078125f));
}

TEST(PointTest, TextForms)
{
    EXPECT_EQ(Point(1.5f, -2).toString(), "1.5, -2");
    EXPECT_EQ(Point(0.5f, 100).toString(), "0.5, 100");
    EXPECT_EQ(Point(1.5f, -2).toLevelCode(), "1.5 -2");
    EXPECT_EQ(Point(-0.0f, 3.25f).toLevelCode(), "-0 3.25");
    // A value too small for the written precision becomes a plain 0, without an exponent.
    EXPECT_EQ(Point(0.0000001f, 0.1f).toLevelCode(), "0 0.1");

    Point read;
    // Text that is not a number reads as 0.
    read.read("12.5", "junk");
    EXPECT_EQ(read, Point(12.5f, 0));
}

TEST(PointTest, BitStreamFormIsTwoRawFloats)
{
    U8 bytes[8] = {};
    BitStream out(bytes, sizeof(bytes));
    Point(1.5f, -2).write(&out);
    ASSERT_TRUE(out.isValid());
    EXPECT_EQ(out.getBitPosition(), 64u);
    // 1.5f = 0x3FC00000 and -2.0f = 0xC0000000, least significant byte first.
    const U8 expected[8] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;

    BitStream in(bytes, sizeof(bytes));
    Point back;
    back.read(&in);
    EXPECT_TRUE(in.isValid());
    EXPECT_EQ(back, Point(1.5f, -2));
}

TEST(PointTest, NonFiniteCoordinatesTravelUnchanged)
{
    U8 bytes[8] = {};
    BitStream out(bytes, sizeof(bytes));
    Point(std::numeric_limits<F32>::infinity(), std::numeric_limits<F32>::quiet_NaN()).write(&out);
    BitStream in(bytes, sizeof(bytes));
    Point back;
    back.read(&in);
    EXPECT_TRUE(std::isinf(back.x));
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(back.y));
}

TEST(PointTest, ReadPastTheEndSetsTheErrorFlag)
{
    // Four bytes hold x alone, so reading y runs past the end.
    U8 bytes[4] = {};
    BitStream in(bytes, sizeof(bytes));
    Point p;
    p.read(&in);
    EXPECT_FALSE(in.isValid());
}
