/*
 * Checks how a Color is built from packed numbers, single grey values and text, and how it is
 * turned back into them. Components are floats with 1 as full strength, and the packed form keeps
 * red in the lowest byte. Components are compared with a float tolerance through expectColor,
 * packed and text results exactly.
 */
#include "core/Color.h"
#include "core/Colors.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Vyn;

namespace
{
void expectColor(const Color &c, F32 r, F32 g, F32 b)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}
} // namespace

TEST(ColorTest, Constructors)
{
    // Red is the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    expectColor(Color(0x0000FF00u), 0, 1, 0);
    expectColor(Color(0x00336699u), 0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f);
    expectColor(Color(0.25f), 0.25f, 0.25f, 0.25f);
    expectColor(Color(0.5), 0.5f, 0.5f, 0.5f);
    // Text that is no number reads as 0, like the x given here for blue.
    expectColor(Color("1", "0.5", "x"), 1, 0.5f, 0);
    Color given(0.1f, 0.2f, 0.3f);
    expectColor(Color(&given), 0.1f, 0.2f, 0.3f);
}

TEST(ColorTest, SetFromText)
{
    for (const char *text : {"1 0.5 0", "1, 0.5, 0", "1,0.5,0", "1 0.5 0 7"})
    {
        Color c(0.9f, 0.9f, 0.9f);
        c.set(std::string(text));
        SCOPED_TRACE(text);
        expectColor(c, 1, 0.5f, 0);
    }
    Color c(0.1f, 0.2f, 0.3f);
    c.set(std::string("0.2,0.4,0.6"));
    expectColor(c, 0.2f, 0.4f, 0.6f);
    // Fewer than three components change nothing, so both calls keep the values set just before.
    c.set(std::string("1 0"));
    c.set(std::string(""));
    expectColor(c, 0.2f, 0.4f, 0.6f);
}

TEST(ColorTest, PackedAndTextForms)
{
    EXPECT_EQ(Color(1, 1, 1).toHexString(), "FFFFFF");
    // Scaling to a byte truncates: 0.5 * 255 = 127.5 becomes 127, which is 7F.
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f).toHexString(), "7F7F7F");
    EXPECT_EQ(Color(1, 0.5f, 0).toHexString(), "FF7F00");
    EXPECT_EQ(Color(1, 0.5f, 0).toU32(), 0x00007FFFu);
    EXPECT_EQ(Color(2, 0, 0).toU32(), 510u); // not clamped: spills into green
    EXPECT_EQ(Color(1, 0.5f, 0).toRGBString(), "1 0.5 0");
    EXPECT_EQ(Color(0.3333f, 1, 0).toRGBString(), "0.333 1 0");

    Color fromPacked(Color(0.2f, 0.4f, 0.6f).toU32());
    EXPECT_EQ(fromPacked.toU32(), Color(0.2f, 0.4f, 0.6f).toU32());
}

TEST(ColorTest, OutOfRangeComponentsDoNotMisbehave)
{
    // Level and INI text can hold anything: these must give some value, not undefined behaviour.
    Color huge(1e30f, -1e30f, std::numeric_limits<F32>::quiet_NaN());
    (void)huge.toU32();
    EXPECT_EQ(huge.toHexString().size(), 6u);
    EXPECT_EQ(Color(-1, 0, 0).toHexString(), "010000"); // -255 masked to its low byte
}

TEST(ColorTest, InterpAndPalette)
{
    Color c;
    c.interp(0.25f, Colors::white, Colors::red);
    expectColor(c, 1, 0.25f, 0.25f);
    expectColor(Colors::gray67, 0.67f, 0.67f, 0.67f);
    expectColor(Colors::pearl, 0.9f, 0.91f, 0.98f);
    EXPECT_EQ(Colors::roleColors[3], Colors::red80);
    EXPECT_EQ(Colors::roleColors[Colors::RoleColorCount - 1], Colors::green);
}
