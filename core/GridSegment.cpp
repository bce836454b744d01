#include "core/GridSegment.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>
#include <vector>

namespace Vyn
{

namespace
{
// Words a room of count entries needs when laid out: half again, and two.
// The block's words past what the rooms need are shared out among them.
U32 roomFor(U32 count)
{
    return count + count / 2 + 2;
}

// An erase that leaves a room more than this many times its entries, and
// this many words, is counted; after this many of them the segment is
// looked at, and when laid out afresh it would fill at most 3/8 of its block
// it moves into a smaller one. So a segment past its busiest moment gives
// its room back to the pool, while one emptied to be filled again soon (a
// level's objects removed and added anew) mostly keeps it, and erases pay
// a comparison. A segment grows back only past the whole smaller block, so
// one whose cells come and go around a class boundary settles in one class.
constexpr U32 ShrinkRoomRatio = 4;
constexpr U32 ShrinkRoomSlack = 4;
constexpr U32 SparseBlockShare = 3;
constexpr U32 SparseBlockDivisor = 8;
constexpr U32 ShrinkAfterSparseErases = 128;

// Words a cell's firsts are given when laid out: half again, and one.
U32 firstsRoomFor(U32 count)
{
    return count + count / 2 + 1;
}

// Freed blocks by size class (a block of class c holds 2^c words), and
// how many of each class were made. Never destroyed: a segment of a
// database that outlives this file's statics still gives its block back.
struct BlockPool
{
    std::vector<U32 *> free[32];
    U32 made[32] = {};
};

// Blocks of a class are made in batches of a quarter again of those made so
// far, at least MinBlockBatch: the segments' needs wander around a level's
// usual peaks, and with that room in the pool a warmed-up table files,
// moves and removes without asking the heap again. The free lists hold room
// for every block made, so a block given back never grows them.
constexpr U32 MinBlockBatch = 4;
constexpr U32 BlockBatchDivisor = 4;
// The largest class made ahead of need: blocks of 16384 words.
constexpr U8 MaxReservedClass = 14;

void makeBlocks(BlockPool &blocks, U8 sizeClass, U32 count)
{
    U32 *words = new U32[size_t(count) << sizeClass];
    blocks.made[sizeClass] += count;
    std::vector<U32 *> &free = blocks.free[sizeClass];
    free.reserve(blocks.made[sizeClass]);
    for (U32 i = count; i-- > 0;)
        free.push_back(words + (size_t(i) << sizeClass));
}
BlockPool &pool()
{
    static BlockPool *blocks = new BlockPool;
    return *blocks;
}
} // namespace

U32 GridSegment::sNoRoom[HeadWords] = {};

U32 *GridSegment::takeBlock(U8 sizeClass)
{
    BlockPool &blocks = pool();
    std::vector<U32 *> &free = blocks.free[sizeClass];
    if (free.empty())
    {
        makeBlocks(blocks, sizeClass, std::max(MinBlockBatch, blocks.made[sizeClass] / BlockBatchDivisor));
        // While the heap is asked anyway, the class above gets a batch ready
        // when it has none, so that a segment at a rare peak passes into it
        // later without asking again.
        const U8 above = U8(sizeClass + 1);
        if (above <= MaxReservedClass && blocks.made[above] == 0) makeBlocks(blocks, above, MinBlockBatch);
    }
    U32 *block = free.back();
    free.pop_back();
    return block;
}

void GridSegment::giveBlock(U32 *block, U8 sizeClass)
{
    pool().free[sizeClass].push_back(block);
}

void GridSegment::dropWords()
{
    if (mOwnedClass) giveBlock(mWords, U8(mOwnedClass - 1));
    mWords = sNoRoom;
    mOwnedClass = 0;
}

GridSegment::GridSegment(GridSegment &&other) noexcept
{
    *this = std::move(other);
}

GridSegment &GridSegment::operator=(GridSegment &&other) noexcept
{
    if (this == &other) return *this;
    dropWords();
    mWords = std::exchange(other.mWords, sNoRoom);
    mOwnedClass = std::exchange(other.mOwnedClass, U8(0));
    mSparseErases = std::exchange(other.mSparseErases, U8(0));
    std::copy(std::begin(other.mStart), std::end(other.mStart), mStart);
    std::copy(std::begin(other.mFirstCount), std::end(other.mFirstCount), mFirstCount);
    std::copy(std::begin(other.mEntryCount), std::end(other.mEntryCount), mEntryCount);
    std::fill(std::begin(other.mStart), std::end(other.mStart), 0);
    std::fill(std::begin(other.mFirstCount), std::end(other.mFirstCount), 0);
    std::fill(std::begin(other.mEntryCount), std::end(other.mEntryCount), 0);
    return *this;
}

GridSegment::~GridSegment()
{
    dropWords();
}

U32 GridSegment::layoutWords(S32 entryCell, S32 firstCell, U32 extraFirsts) const
{
    U32 total = HeadWords;
    for (S32 c = 0; c < Cells; c++)
        total += firstsRoomFor(mFirstCount[c] + (c == firstCell ? extraFirsts : 0)) +
                 roomFor(mEntryCount[c] + (c == entryCell));
    return total;
}

void GridSegment::grow(S32 entryCell, S32 firstCell, U32 extraFirsts)
{
    relayOut(layoutWords(entryCell, firstCell, extraFirsts), entryCell, firstCell, extraFirsts);
}

void GridSegment::relayOut(U32 words, S32 entryCell, S32 firstCell, U32 extraFirsts)
{
    const U8 sizeClass = U8(std::bit_width(words - 1));
    layOut(takeBlock(sizeClass), U8(sizeClass + 1), entryCell, firstCell, extraFirsts);
}

void GridSegment::eraseEntry(S32 cell, U32 *entry)
{
    U32 *first = entries(cell);
    std::copy_backward(first, entry, entry + 1); // the newer ones move up, keeping their order
    const U32 count = --mEntryCount[cell];
    if (count == 0) mWords[FirstStarts + cell] = 0;
    if (count * ShrinkRoomRatio + ShrinkRoomSlack < mStart[cell + 1] - mStart[cell] &&
        ++mSparseErases == ShrinkAfterSparseErases)
        shrinkIfSparse();
}

void GridSegment::shrinkIfSparse()
{
    mSparseErases = 0;
    const U32 words = layoutWords(-1, -1, 0);
    if (mOwnedClass && words * SparseBlockDivisor <= (U32(1) << (mOwnedClass - 1)) * SparseBlockShare)
        relayOut(words, -1, -1, 0);
}

void GridSegment::eraseFirst(S32 cell, U32 *first)
{
    U32 *last = firsts(cell) + mFirstCount[cell];
    std::copy(first + 1, last, first);
    mFirstCount[cell]--;
}

void GridSegment::layOut(U32 *room, U8 roomClass, S32 entryCell, S32 firstCell, U32 extraFirsts)
{
    U32 next = HeadWords;
    for (S32 c = 0; c < Cells; c++)
    {
        std::copy(firsts(c), firsts(c) + mFirstCount[c], room + next);
        room[c] = next;
        room[FirstStarts + c] = typeMask(c);
        next += firstsRoomFor(mFirstCount[c] + (c == firstCell ? extraFirsts : 0));
    }
    room[Cells] = next;
    U32 sizes[Cells];
    U32 entryWords = 0;
    for (S32 c = 0; c < Cells; c++)
        entryWords += sizes[c] = roomFor(mEntryCount[c] + (c == entryCell));
    // The block's words past the layout go to the entry rooms in proportion
    // to them, so that the rooms fill up later.
    const U32 spare = (U32(1) << (roomClass - 1)) - next - entryWords;
    for (S32 c = 0; c < Cells; c++)
    {
        const U32 entryCount = mEntryCount[c];
        const U32 size = sizes[c] + U32(U64(spare) * sizes[c] / entryWords);
        std::copy(entries(c), entries(c) + entryCount, room + next + size - entryCount);
        mStart[c] = next;
        next += size;
    }
    mStart[Cells] = next;
    dropWords();
    mWords = room;
    mOwnedClass = roomClass;
    mSparseErases = 0;
}

void GridSegment::copyCell(S32 cell, const GridSegment &from, S32 fromCell)
{
    const U32 entryCount = from.entryCount(fromCell);
    if (entryCount == 0) return; // no firsts and no types either
    for (U32 k = entryCount; k-- > 0;)
        insertEntry(cell, from.entries(fromCell)[k], 0);
    mWords[FirstStarts + cell] = from.typeMask(fromCell);
    const U32 firstCount = from.firstCount(fromCell);
    if (mWords[cell] + mFirstCount[cell] + firstCount > mWords[cell + 1]) grow(-1, cell, firstCount);
    std::copy(from.firsts(fromCell), from.firsts(fromCell) + firstCount, firsts(cell) + mFirstCount[cell]);
    mFirstCount[cell] += firstCount;
}

} // namespace Vyn
