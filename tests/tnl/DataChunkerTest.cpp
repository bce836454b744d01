/*
 * Checks the block allocator and the typed record pool built for many small objects. The allocator
 * tests compare returned addresses to see how sizes are rounded, when a new block begins and which
 * sizes end the process. The pool tests count constructor and destructor calls and follow the
 * order in which freed records come back. Small 4096-byte blocks keep the arithmetic short and
 * make block changes easy to reach.
 */
#include "tnl/tnlDataChunker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace TNL;

namespace
{

constexpr U32 SmallBlockBytes = 4096;

bool inBlock(const void *address, const void *blockStart, U32 blockBytes)
{
    // Comparing pointers into different blocks has no defined order in C++, so the addresses are
    // compared as integers. The end of the block is not part of it.
    auto a = reinterpret_cast<std::uintptr_t>(address);
    auto start = reinterpret_cast<std::uintptr_t>(blockStart);
    return a >= start && a < start + blockBytes;
}

U8 *bytes(void *p)
{
    return static_cast<U8 *>(p);
}

} // namespace

TEST(DataChunker, SmallAllocationsAreRoundedToFourBytes)
{
    DataChunker chunker(SmallBlockBytes);
    U8 *first = bytes(chunker.alloc(1));
    U8 *second = bytes(chunker.alloc(1));
    U8 *third = bytes(chunker.alloc(5));
    U8 *fourth = bytes(chunker.alloc(4));
    // Sizes 1, 1 and 5 take up 4, 4 and 8 bytes, so the four pieces start at offsets 0, 4, 8 and
    // 16.
    EXPECT_EQ(second, first + 4);
    EXPECT_EQ(third, second + 4);
    EXPECT_EQ(fourth, third + 8);
}

TEST(DataChunker, ExactFitStaysInBlockAndOneMoreByteStartsANewOne)
{
    DataChunker chunker(SmallBlockBytes);
    // 4088 of 4096 bytes are taken here, so the next 8 fit exactly and fill the block to its last
    // byte.
    U8 *start = bytes(chunker.alloc(SmallBlockBytes - 8));
    U8 *exact = bytes(chunker.alloc(8));
    EXPECT_EQ(exact, start + SmallBlockBytes - 8);

    U8 *next = bytes(chunker.alloc(1));
    EXPECT_FALSE(inBlock(next, start, SmallBlockBytes));

    // The new block's 1-byte piece took 4 bytes; after 4088 more, 4 remain.
    U8 *filler = bytes(chunker.alloc(SmallBlockBytes - 8));
    EXPECT_EQ(filler, next + 4);
    U8 *overflow = bytes(chunker.alloc(5));
    EXPECT_FALSE(inBlock(overflow, next, SmallBlockBytes));
}

TEST(DataChunker, WholeBlockAllocationAndReuseAfterFreeBlocks)
{
    DataChunker chunker(SmallBlockBytes);
    // The largest size allowed is a full block, and writing its first and last byte touches both
    // ends.
    U8 *whole = bytes(chunker.alloc(SmallBlockBytes));
    whole[0] = 1;
    whole[SmallBlockBytes - 1] = 2;
    chunker.freeBlocks();

    // After freeing, allocation starts again in a fresh block.
    U8 *again = bytes(chunker.alloc(3));
    again[2] = 3;
    EXPECT_EQ(again[2], 3);
}

TEST(DataChunkerDeathTest, RefusesSizesOutsideOneBlock)
{
    DataChunker chunker(SmallBlockBytes);
    // Each statement runs in a child process that must exit with code 1, so the chunker in this
    // process is not changed by either.
    EXPECT_EXIT(chunker.alloc(SmallBlockBytes + 1), ::testing::ExitedWithCode(1), "Data chunk too large\\.");
    EXPECT_EXIT(chunker.alloc(0), ::testing::ExitedWithCode(1), "Cannot allocate a 0 byte block!");
}

namespace
{

struct Tracked
{
    // Rises with each constructor and falls with each destructor, so it shows whether the pool
    // really runs them.
    static inline int sLive = 0;
    double value = 1.5; // needs 8-byte alignment
    void *link = nullptr;
    Tracked() { sLive++; }
    ~Tracked() { sLive--; }
};

struct Tiny
{
    U8 byte = 7; // smaller than a free-list link
};

} // namespace

TEST(ClassChunker, ReusesTheMostRecentlyFreedRecordFirst)
{
    ClassChunker<Tracked> chunker(SmallBlockBytes);
    Tracked *a = chunker.alloc();
    Tracked *b = chunker.alloc();
    Tracked *c = chunker.alloc();
    EXPECT_EQ(chunker.getLiveCount(), 3u);
    EXPECT_EQ(Tracked::sLive, 3);

    // Freed records form a stack: a goes in first and c second, so c comes out before a.
    chunker.free(a);
    chunker.free(c);
    EXPECT_EQ(chunker.getLiveCount(), 1u);
    EXPECT_EQ(Tracked::sLive, 1);

    EXPECT_EQ(chunker.alloc(), c);
    Tracked *reused = chunker.alloc();
    EXPECT_EQ(reused, a);
    EXPECT_DOUBLE_EQ(reused->value, 1.5); // constructed again, not left as a free link
    EXPECT_EQ(chunker.getLiveCount(), 3u);

    // The pointers a and c are valid again, as the two later allocations returned those same
    // addresses.
    chunker.free(a);
    chunker.free(b);
    chunker.free(c);
    EXPECT_EQ(Tracked::sLive, 0);
}

TEST(ClassChunker, RecordsStayAlignedAcrossBlocks)
{
    ClassChunker<Tracked> chunker(SmallBlockBytes);
    std::vector<Tracked *> records;
    // A thousand records of at least 12 bytes need far more than one 4096-byte block, so alignment
    // is also checked at the start of later blocks.
    for (int i = 0; i < 1000; i++)
    {
        records.push_back(chunker.alloc());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records.back()) % alignof(Tracked), 0u);
    }
    for (Tracked *record : records)
        chunker.free(record);

    ClassChunker<Tiny> tiny(SmallBlockBytes);
    Tiny *first = tiny.alloc();
    Tiny *second = tiny.alloc();
    // A freed record holds a pointer to the next free one, so even a 1-byte type must be given
    // room for a pointer.
    EXPECT_GE(bytes(second) - bytes(first), static_cast<std::ptrdiff_t>(sizeof(void *)));
    tiny.free(first);
    tiny.free(second);
    // The free-list link was written over this memory, so the value 7 can only come from
    // constructing the record anew.
    EXPECT_EQ(tiny.alloc()->byte, 7);
}
