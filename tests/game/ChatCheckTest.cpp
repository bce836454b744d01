// The chat flood check: bursts, repeats, kinds, mutes and clock jitter, with
// the clock reading given.
#include "game/ChatCheck.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Large enough that a reading slightly before it, such as Start - 9, does not wrap below zero.
constexpr U32 Start = 100000; // ms

// Each passed line costs 2000 ms, so three make 6000. The refused fourth adds 4000 and blocks.
TEST(ChatCheck, ThreeLinesPassAFourthBlocksUntilThePenaltyDrains)
{
    ChatCheck check;
    EXPECT_TRUE(check.checkMessage("one", GlobalChat, Start));
    EXPECT_TRUE(check.checkMessage("two", GlobalChat, Start));
    EXPECT_TRUE(check.checkMessage("three", TeamChat, Start));
    EXPECT_EQ(check.getPenalty(), 6000u);

    EXPECT_FALSE(check.checkMessage("four", GlobalChat, Start));
    EXPECT_TRUE(check.isBlocked());
    EXPECT_EQ(check.getPenalty(), 10000u);

    // A line refused during the block costs nothing: 10000 less the 9000 ms elapsed leaves 1000,
    // and 1000 ms later the block ends.
    EXPECT_FALSE(check.checkMessage("five", GlobalChat, Start + 9000));
    EXPECT_EQ(check.getPenalty(), 1000u);
    EXPECT_TRUE(check.checkMessage("six", GlobalChat, Start + 10000));
    EXPECT_FALSE(check.isBlocked());
}

// The first line costs 2000. After 1500 ms 500 is left, and the refused repeat adds nothing to it.
TEST(ChatCheck, QuickRepeatsAreDroppedWithoutCost)
{
    ChatCheck check;
    EXPECT_TRUE(check.checkMessage("hello", GlobalChat, Start));
    EXPECT_FALSE(check.checkMessage("hello", GlobalChat, Start + 1500));
    EXPECT_EQ(check.getPenalty(), 500u);
    // Drained to 0: the same line is new again.
    EXPECT_TRUE(check.checkMessage("hello", GlobalChat, Start + 2000));
}

struct RepeatCase
{
    U32 firstKind;
    U32 secondKind;
    bool secondPasses;
};

// Both lines have the same text and time, so the first one's penalty is still whole and only the
// kinds decide.
class ChatCheckRepeat : public testing::TestWithParam<RepeatCase>
{
};

TEST_P(ChatCheckRepeat, RepeatDependsOnTheKinds)
{
    ChatCheck check;
    EXPECT_TRUE(check.checkMessage("gg", GetParam().firstKind, Start));
    EXPECT_EQ(check.checkMessage("gg", GetParam().secondKind, Start), GetParam().secondPasses);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChatCheckRepeat,
                         testing::Values(RepeatCase{TeamChat, GlobalChat, false},
                                         RepeatCase{GlobalChat, TeamChat, true},
                                         RepeatCase{GlobalChat, GlobalChat, false},
                                         RepeatCase{PrivateChat, PrivateChat, true},
                                         RepeatCase{GlobalChat, PrivateChat, true}));

TEST(ChatCheck, PrivateMessagesCountTowardsTheFloodLimit)
{
    ChatCheck check;
    // Private repeats pass, as the table above shows, so the fourth refusal comes from the flood
    // limit and not from the equal text.
    for (int i = 0; i < 3; i++)
        EXPECT_TRUE(check.checkMessage("psst", PrivateChat, Start));
    EXPECT_FALSE(check.checkMessage("psst", PrivateChat, Start));
}

TEST(ChatCheck, MutedPlayersAreNeverHeardAndPayNothing)
{
    ChatCheck check;
    check.setMuted(true);
    EXPECT_FALSE(check.checkMessage("hi", GlobalChat, Start));
    EXPECT_EQ(check.getPenalty(), 0u);
    check.setMuted(false);
    EXPECT_TRUE(check.checkMessage("hi", GlobalChat, Start));
}

// An unsigned difference of -9 would wrap to a huge time and drain everything. It counts as 0,
// giving 4000. The reference stays at Start: 4000 - 1000 + 2000 is 5000, where Start - 9 would
// give 4991.
TEST(ChatCheck, AClockSlightlyBehindCountsAsNoTime)
{
    ChatCheck check;
    EXPECT_TRUE(check.checkMessage("a", GlobalChat, Start));
    EXPECT_TRUE(check.checkMessage("b", GlobalChat, Start - 9));
    EXPECT_EQ(check.getPenalty(), 4000u);
    EXPECT_TRUE(check.checkMessage("c", GlobalChat, Start + 1000));
    EXPECT_EQ(check.getPenalty(), 5000u);
}

// The weight is 5162641 for the first byte and one more for the next, so swapped letters differ.
// The byte 0xff counts as -1, whether or not the platform's char is signed.
TEST(ChatCheck, HashWeighsPositionsAndSignedBytes)
{
    EXPECT_EQ(ChatCheck::hashText(""), 0);
    EXPECT_EQ(ChatCheck::hashText("A"), 5162641 * 65);
    EXPECT_EQ(ChatCheck::hashText("AB"), S32(U32(5162641) * 65 + U32(5162642) * 66));
    EXPECT_EQ(ChatCheck::hashText("\xff"), -5162641);
    EXPECT_NE(ChatCheck::hashText("ab"), ChatCheck::hashText("ba"));
}

} // namespace
