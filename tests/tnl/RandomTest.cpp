// The process-wide generator: ranges, edge values and that it is seeded from
// the system rather than starting from a fixed pool.
#include "tnl/tnlRandom.h"

#include <gtest/gtest.h>

#include <tomcrypt.h>

#include <cstring>
#include <set>

using namespace TNL;

namespace
{

constexpr U32 DrawCount = 2000;

// The first bytes an unseeded Yarrow gives after being made ready with no
// entropy at all: a generator that is not fed from the system gives these.
void unseededYarrowBytes(U8 *out, U32 count)
{
    prng_state state;
    yarrow_start(&state);
    yarrow_ready(&state);
    yarrow_read(out, count, &state);
    yarrow_done(&state);
}

} // namespace

TEST(RandomTest, StartsFromSystemEntropyNotAFixedPool)
{
    U8 drawn[16];
    U8 unseeded[16];
    Random::read(drawn, sizeof(drawn));
    unseededYarrowBytes(unseeded, sizeof(unseeded));
    EXPECT_NE(std::memcmp(drawn, unseeded, sizeof(drawn)), 0);
}

TEST(RandomTest, EqualBoundsReturnTheBoundWithoutDrawing)
{
    auto *generator = static_cast<prng_state *>(Random::getGenerator());
    prng_state before;
    std::memcpy(&before, generator, sizeof(before));
    EXPECT_EQ(Random::readI(5, 5), 5u);
    EXPECT_EQ(std::memcmp(&before, generator, sizeof(before)), 0);
}

TEST(RandomTest, ReadIStaysInItsRangeAndCoversIt)
{
    struct Range
    {
        U32 min, max;
    };
    for (Range range : {Range{0, 1}, Range{3, 7}, Range{127, 387}, Range{0xFFFFFFF0u, 0xFFFFFFFFu}})
    {
        std::set<U32> seen;
        for (U32 i = 0; i < DrawCount; i++)
        {
            U32 value = Random::readI(range.min, range.max);
            ASSERT_GE(value, range.min);
            ASSERT_LE(value, range.max);
            seen.insert(value);
        }
        if (range.max - range.min < 16)
        {
            EXPECT_EQ(seen.size(), range.max - range.min + 1) << range.min << ".." << range.max;
        }
    }
}

TEST(RandomTest, FullRangeDoesNotDivideByZero)
{
    std::set<U32> seen;
    for (U32 i = 0; i < 16; i++)
        seen.insert(Random::readI(0, 0xFFFFFFFFu));
    EXPECT_GT(seen.size(), 1u);
}

TEST(RandomTest, FloatsAndBoolsStayInRange)
{
    bool sawTrue = false, sawFalse = false;
    for (U32 i = 0; i < DrawCount; i++)
    {
        F32 f = Random::readF();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        (Random::readB() ? sawTrue : sawFalse) = true;
    }
    EXPECT_TRUE(sawTrue && sawFalse);
}

// A copy of the generator's state predicts its next bytes, which pins how
// the readers use them and when entropy re-keys the generator.
class RandomStateTest : public ::testing::Test
{
  protected:
    void SetUp() override { std::memcpy(&mCopy, Random::getGenerator(), sizeof(mCopy)); }
    void nextCopyBytes(U8 *out, U32 count) { yarrow_read(out, count, &mCopy); }

    prng_state mCopy;
};

TEST_F(RandomStateTest, ReadU32IsBigEndianAndReadBTakesBitZero)
{
    U8 expected[5];
    nextCopyBytes(expected, sizeof(expected));
    EXPECT_EQ(Random::readU32(), (U32(expected[0]) << 24) | (U32(expected[1]) << 16) |
                                     (U32(expected[2]) << 8) | U32(expected[3]));
    EXPECT_EQ(Random::readB(), (expected[4] & 1) != 0);
}

TEST_F(RandomStateTest, EntropyReKeysOnlyPastFifteenBytes)
{
    const U8 text[16] = {'v', 'a', 'n', 't', 'r', 'e', 'l', 0, 1, 2, 3, 4, 5, 6, 7, 8};
    U8 expected[8], drawn[8];

    // 15 bytes in all only go into the pool: the output stream is unchanged.
    Random::addEntropy(text, 10);
    Random::addEntropy(text, 0);
    Random::addEntropy(text, 5);
    nextCopyBytes(expected, sizeof(expected));
    Random::read(drawn, sizeof(drawn));
    EXPECT_EQ(std::memcmp(expected, drawn, sizeof(drawn)), 0);

    // The 16th byte re-keys from the pool.
    Random::addEntropy(text, 1);
    nextCopyBytes(expected, sizeof(expected));
    Random::read(drawn, sizeof(drawn));
    EXPECT_NE(std::memcmp(expected, drawn, sizeof(drawn)), 0);
}

TEST(RandomDeathTest, InvertedRangeIsFatal)
{
    EXPECT_EXIT(Random::readI(7, 3), ::testing::ExitedWithCode(1), "Random::readI - invalid range\\.");
}
