/*
 * Checks Vector's sizes, element order, copying and bounds rules, mostly by comparing the whole
 * contents after a few edits. The death test runs each misuse in a child process and expects exit
 * code 1 with a matching message, so its own vectors stay unchanged.
 */
#include "tnl/tnlVector.h"

#include <gtest/gtest.h>

#include <string>

using namespace TNL;

namespace
{

Vector<int> makeVector(std::initializer_list<int> values)
{
    Vector<int> result;
    for (int value : values)
        result.push_back(value);
    return result;
}

void expectElements(const Vector<int> &vector, std::initializer_list<int> expected)
{
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop below from
    // indexing past the end.
    ASSERT_EQ(vector.size(), S32(expected.size()));
    S32 i = 0;
    // i has already advanced when the failure message is built, hence the i - 1.
    for (int value : expected)
        EXPECT_EQ(vector[i++], value) << "at index " << i - 1;
}

} // namespace

TEST(Vector, CapacityConstructorReservesAndStaysEmpty)
{
    // The argument is a capacity, not a count: std::vector would hold 32 empty strings here.
    Vector<std::string> names(32);
    EXPECT_TRUE(names.empty());
    EXPECT_GE(names.capacity(), 32);
}

TEST(Vector, EraseAndInsertKeepOrder)
{
    Vector<int> values = makeVector({10, 20, 30, 40});
    values.erase(1);
    expectElements(values, {10, 30, 40});
    // Without a value, insert opens a slot holding a default element, here 0, and moves 30 and 40
    // up.
    values.insert(1);
    expectElements(values, {10, 0, 30, 40});
    values.insert(values.size(), 50); // at the size appends
    values.insert(0, 5);
    expectElements(values, {5, 10, 0, 30, 40, 50});
    values.pop_front();
    values.pop_back();
    expectElements(values, {10, 0, 30, 40});
    EXPECT_EQ(values.first(), 10);
    EXPECT_EQ(values.last(), 40);
}

TEST(Vector, CopyIsElementWiseAndIndependent)
{
    Vector<std::string> original;
    original.push_back("alpha");
    original.push_back("beta");
    Vector<std::string> copy(original);
    copy[0] = "gamma";
    EXPECT_EQ(original[0], "alpha");
    EXPECT_EQ(copy[1], "beta");
    copy.resize(5);
    EXPECT_EQ(copy.size(), 5);
    EXPECT_EQ(copy[4], "");
    copy.clear();
    EXPECT_EQ(original.size(), 2);
}

TEST(VectorDeathTest, BadIndicesAndEmptyAccessAreFatal)
{
    Vector<int> values = makeVector({1, 2, 3});
    Vector<int> empty;
    EXPECT_EXIT((void)values[3], ::testing::ExitedWithCode(1), "index out of range");
    EXPECT_EXIT((void)values[-1], ::testing::ExitedWithCode(1), "index out of range");
    // With three elements, insert still takes index 3 as an append, so 4 is its first bad index.
    // Erase needs an existing element and already fails at 3.
    EXPECT_EXIT(values.insert(4), ::testing::ExitedWithCode(1), "index out of range");
    EXPECT_EXIT(values.erase(3), ::testing::ExitedWithCode(1), "index out of range");
    EXPECT_EXIT((void)empty.first(), ::testing::ExitedWithCode(1), "Vector is empty");
    EXPECT_EXIT((void)empty.last(), ::testing::ExitedWithCode(1), "Vector is empty");
    EXPECT_EXIT(empty.pop_front(), ::testing::ExitedWithCode(1), "Vector is empty");
}
