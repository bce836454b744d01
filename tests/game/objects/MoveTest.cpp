/*
 * Checks the wire format of a Move field by field and as a round trip, and how a Move compares,
 * clears, quantises and prints itself. Most tests pack through packInto, which rewinds the stream,
 * and then either read raw fields at a known bit position or unpack into a second Move. The time
 * is written only on request, so the flag given to pack must match the one given to unpack. The
 * last test covers MoveStates, which keeps a position, velocity and angle per state.
 */
#include "game/objects/Move.h"

#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Vyn;

namespace
{

constexpr F32 Pi = 3.14159265f;

// Bit count of a packed move; the stream is left rewound for reading.
U32 packInto(TNL::BitStream &stream, const Move &move, const Move *prev, bool writeTime)
{
    // Starting at bit 0 lets a test reuse one stream: a second pack overwrites the first, and the
    // end position is the length of this move alone.
    stream.setBitPosition(0);
    move.pack(&stream, prev, writeTime);
    U32 bits = stream.getBitPosition();
    stream.setBitPosition(0);
    return bits;
}

// With no previous move the fields are written in full, so the fresh Move that reads them needs no
// earlier state.
Move roundTrip(const Move &move)
{
    TNL::BitStream stream;
    packInto(stream, move, nullptr, true);
    Move read;
    read.unpack(&stream, true);
    EXPECT_TRUE(stream.isValid());
    return read;
}

} // namespace

TEST(MoveTest, DefaultsAndClear)
{
    Move move(0.5f, -0.25f, 1);
    EXPECT_EQ(move.x, 0.5f);
    EXPECT_EQ(move.time, 32u);
    EXPECT_FALSE(move.fire);

    move.fire = true;
    move.moduleSecondary[1] = true;
    move.time = 99;
    EXPECT_TRUE(move.isAnyModActive());
    move.clear();
    EXPECT_TRUE(move.isEqual(Move()));
    EXPECT_FALSE(move.isAnyModActive());
    // isEqual ignores the time, so its reset to 32 needs a check of its own.
    EXPECT_EQ(move.time, 32u);
}

TEST(MoveTest, EqualityIgnoresOnlyTheDuration)
{
    Move a(1, 0, 2);
    Move b = a;
    b.time = 5;
    EXPECT_TRUE(a.isEqual(b));

    b.modulePrimary[1] = true;
    EXPECT_FALSE(a.isEqual(b));
    b = a;
    // The next float above 2 would pack to the same 12-bit step, yet it counts as different:
    // angles are compared exactly, not as quantised.
    b.angle = std::nextafter(2.0f, 3.0f);
    EXPECT_FALSE(a.isEqual(b));
}

TEST(MoveTest, FieldLayoutOfAChangedMove)
{
    Move move(1, -2.0f / 31, -Pi / 2);
    move.fire = true;
    move.modulePrimary[1] = true;
    move.moduleSecondary[0] = true;

    TNL::BitStream stream;
    // 30 bits are 1 flag, 6 for each thrust, 12 for the angle and 5 for fire and the modules. A
    // thrust is its size in 31sts followed by a sign bit.
    EXPECT_EQ(packInto(stream, move, nullptr, false), 30u);
    EXPECT_FALSE(stream.readFlag()); // changed
    EXPECT_EQ(stream.readInt(5), 31u);
    EXPECT_FALSE(stream.readFlag());
    EXPECT_EQ(stream.readInt(5), 2u);
    EXPECT_TRUE(stream.readFlag()); // y < 0
    // -Pi / 2 is -1024 steps of 2 Pi / 4096, which wraps to 4096 - 1024 = 3072.
    EXPECT_EQ(stream.readInt(12), 3072u);
    EXPECT_TRUE(stream.readFlag());  // fire
    EXPECT_FALSE(stream.readFlag()); // primary 0
    EXPECT_TRUE(stream.readFlag());  // secondary 0
    EXPECT_TRUE(stream.readFlag());  // primary 1
    EXPECT_FALSE(stream.readFlag()); // secondary 1
}

struct AngleCase
{
    const char *name;
    F32 angle;
    U32 wire;
    // The wire value times 2 Pi / 4096, so a negative angle comes back as its positive equivalent.
    F32 decoded;
};

class MoveAngleTest : public testing::TestWithParam<AngleCase>
{
};

TEST_P(MoveAngleTest, PacksToTwelveBitsAndDecodes)
{
    const AngleCase &c = GetParam();
    TNL::BitStream stream;
    packInto(stream, Move(0, 0, c.angle), nullptr, false);
    // Skips the leading flag and two thrusts of 5 bits plus sign to land on the angle.
    stream.setBitPosition(1 + 6 + 6);
    EXPECT_EQ(stream.readInt(12), c.wire);

    Move read = roundTrip(Move(0, 0, c.angle));
    EXPECT_FLOAT_EQ(read.angle, c.decoded);
}

// Rounding is to the nearest step and then wraps: 6.283 is about 4095.9 steps, becomes 4096 and is
// sent as 0. Truncation would give 4095 there, and 0 instead of 1 for the 0.6 step.
INSTANTIATE_TEST_SUITE_P(
    Angles, MoveAngleTest,
    testing::Values(AngleCase{"Zero", 0, 0, 0}, AngleCase{"QuarterTurn", Pi / 2, 1024, Pi / 2},
                    AngleCase{"MinusQuarterTurn", -Pi / 2, 3072, 3 * Pi / 2},
                    AngleCase{"HalfTurn", Pi, 2048, Pi}, AngleCase{"JustBelowFullTurn", 6.283f, 0, 0},
                    AngleCase{"TwoTurnsBack", -4 * Pi, 0, 0},
                    AngleCase{"HalfStepRoundsUp", 2 * Pi / 4096 * 0.6f, 1, 2 * Pi / 4096}),
    [](const testing::TestParamInfo<AngleCase> &info) { return info.param.name; });

struct DurationCase
{
    U32 time;
    U32 bits;       // bits of the time fields alone
    U32 firstField; // the 7-bit field
};

class MoveDurationTest : public testing::TestWithParam<DurationCase>
{
};

TEST_P(MoveDurationTest, ShortAndLongForms)
{
    const DurationCase &c = GetParam();
    Move move;
    move.time = c.time;
    TNL::BitStream stream;
    EXPECT_EQ(packInto(stream, move, nullptr, true), 30 + c.bits);
    stream.setBitPosition(30);
    EXPECT_EQ(stream.readInt(7), c.firstField);
    // A 7-bit value of 127 marks the long form, with the excess over 127 in 16 more bits. So 126
    // is the longest short time, 127 is sent as 127 then 0, and 65662 is the upper limit.
    if (c.bits > 7)
    {
        EXPECT_EQ(stream.readInt(16), c.time - 127);
    }
    EXPECT_EQ(roundTrip(move).time, c.time);
}

INSTANTIATE_TEST_SUITE_P(Durations, MoveDurationTest,
                         testing::Values(DurationCase{0, 7, 0}, DurationCase{32, 7, 32},
                                         DurationCase{126, 7, 126}, DurationCase{127, 23, 127},
                                         DurationCase{128, 23, 127}, DurationCase{127 + 65535, 23, 127}),
                         [](const testing::TestParamInfo<DurationCase> &info)
                         { return "Ms" + std::to_string(info.param.time); });

TEST(MoveTest, UnchangedMoveIsOneBitPlusItsTime)
{
    Move prev(0.5f, 0.5f, 1);
    prev.fire = true;
    Move next = prev;
    next.time = 200;

    TNL::BitStream stream;
    EXPECT_EQ(packInto(stream, next, &prev, false), 1u);
    // 200 takes the long time form, 7 + 16 = 23 bits; the changed time alone does not cause the
    // other fields to be resent.
    EXPECT_EQ(packInto(stream, next, &prev, true), 1u + 23);
    EXPECT_TRUE(stream.readFlag());

    // A reader keeps the fields of the previous move and takes the new time.
    Move reader = prev;
    stream.setBitPosition(0);
    reader.unpack(&stream, true);
    EXPECT_TRUE(reader.isEqual(prev));
    EXPECT_EQ(reader.time, 200u);
}

TEST(MoveTest, RunOfMovesReadIntoOneObject)
{
    // The second move differs from the first only in time, so it carries no fields and the reader
    // must still hold those of the first.
    Move moves[3] = {Move(1, 0, 0), Move(1, 0, 0), Move(-1, 1, Pi)};
    moves[1].time = 40;
    moves[2].moduleSecondary[1] = true;

    TNL::BitStream stream;
    for (S32 i = 0; i < 3; i++)
        moves[i].pack(&stream, i ? &moves[i - 1] : nullptr, true);
    stream.setBitPosition(0);

    Move reader;
    for (S32 i = 0; i < 3; i++)
    {
        reader.unpack(&stream, true);
        Move expected = moves[i];
        // The originals are unrounded, so they are quantised before being compared with what the
        // reader decoded.
        expected.prepare();
        EXPECT_TRUE(reader.isEqual(expected)) << i << ": " << reader.toString();
        EXPECT_EQ(reader.time, moves[i].time);
    }
}

TEST(MoveTest, PrepareQuantisesThrustAndAngle)
{
    Move move(0.5f, -1, 0.1f);
    move.prepare();
    // 0.5 * 31 = 15.5 rounds up to 16.
    EXPECT_EQ(move.x, 16.0f / 31);
    EXPECT_EQ(move.y, -1);
    EXPECT_FLOAT_EQ(move.angle, 65 * 2 * Pi / 4096); // 0.1 rad is 65.19 steps

    Move negativeZero(-0.0f, 0, 0);
    TNL::BitStream stream;
    packInto(stream, negativeZero, nullptr, false);
    stream.setBitPosition(1 + 5);
    EXPECT_FALSE(stream.readFlag()); // no sign bit for -0
    negativeZero.prepare();
    EXPECT_FALSE(std::signbit(negativeZero.x));

    // Preparing twice changes nothing: the values are exactly those decoded.
    Move again = move;
    again.prepare();
    EXPECT_EQ(again.x, move.x);
    EXPECT_EQ(again.angle, move.angle);
}

TEST(MoveTest, ToStringForLogs)
{
    Move move(1, 0, 0);
    move.fire = true;
    move.modulePrimary[0] = true;
    // The last two groups are the primary and secondary modules, one digit per slot in index
    // order.
    EXPECT_EQ(move.toString(), "(1, 0) | 0 | FIRE!! | 10 | 00");

    Move other(-0.5f, 0.25f, 1.5f);
    other.moduleSecondary[1] = true;
    EXPECT_EQ(other.toString(), "(-0.5, 0.25) | 1.5 | NOFIRE | 00 | 01");
}

TEST(MoveStatesTest, ThreeIndependentStatesCopyable)
{
    MoveStates states;
    for (S32 i = 0; i < MoveStateCount; i++)
    {
        EXPECT_EQ(states.getPos(i), Point(0, 0));
        EXPECT_EQ(states.getVel(i), Point(0, 0));
        EXPECT_EQ(states.getAngle(i), 0);
    }
    states.setPos(StateRender, Point(1, 2));
    states.setVel(StateRender, Point(3, 4));
    states.setAngle(StateRender, 0.5f);
    // Copies from the first state to the second; the actual state must stay at zero.
    states.copy(StateRender, StateLastUpdate);
    EXPECT_EQ(states.getPos(StateActual), Point(0, 0));

    MoveStates copy = states;
    EXPECT_EQ(copy.getPos(StateLastUpdate), Point(1, 2));
    EXPECT_EQ(copy.getVel(StateLastUpdate), Point(3, 4));
    EXPECT_EQ(copy.getAngle(StateLastUpdate), 0.5f);
}
