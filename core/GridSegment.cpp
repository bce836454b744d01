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
// Words a room of count entries is given when laid out: half again, and two.
U32 roomFor(U32 count)
{
    return count + count / 2 + 2;
}

// Words a cell's firsts are given when laid out: half again, and one.
U32 firstsRoomFor(U32 count)
{
    return count + count / 2 + 1;
}

// Freed blocks by size class (a block of class c holds 2^c words).
// Never destroyed: a segment of a database that outlives this file's
// statics still gives its block back.
struct BlockPool
{
    std::vector<U32 *> free[32];
};
BlockPool &pool()
{
    static BlockPool *blocks = new BlockPool;
    return *blocks;
}
} // namespace

U32 GridSegment::sNoRoom[HeadWords] = {};

U32 *GridSegment::takeBlock(U8 sizeClass)
{
    std::vector<U32 *> &free = pool().free[sizeClass];
    if (free.empty()) return new U32[size_t(1) << sizeClass];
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

void GridSegment::grow(S32 entryCell, S32 firstCell, U32 extraFirsts)
{
    U32 total = HeadWords;
    for (S32 c = 0; c < Cells; c++)
        total += firstsRoomFor(mFirstCount[c] + (c == firstCell ? extraFirsts : 0)) +
                 roomFor(mEntryCount[c] + (c == entryCell));
    const U8 sizeClass = U8(std::bit_width(total - 1));
    layOut(takeBlock(sizeClass), U8(sizeClass + 1), entryCell, firstCell, extraFirsts);
}

void GridSegment::eraseEntry(S32 cell, U32 *entry)
{
    U32 *first = entries(cell);
    std::copy_backward(first, entry, entry + 1); // the newer ones move up, keeping their order
    if (--mEntryCount[cell] == 0) mWords[FirstStarts + cell] = 0;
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
    for (S32 c = 0; c < Cells; c++)
    {
        const U32 entryCount = mEntryCount[c];
        const U32 size = roomFor(entryCount + (c == entryCell));
        std::copy(entries(c), entries(c) + entryCount, room + next + size - entryCount);
        mStart[c] = next;
        next += size;
    }
    mStart[Cells] = next;
    dropWords();
    mWords = room;
    mOwnedClass = roomClass;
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
