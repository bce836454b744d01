#include "core/GridSegment.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vyn
{

namespace
{
// Words a room of count entries is given when laid out: its type mask, then
// half again, and two.
U32 roomFor(U32 count)
{
    return 1 + count + count / 2 + 2;
}

} // namespace

U32 GridSegment::sNoRoom[1] = {0};

// Half again, the shift window and two.
U32 GridSegment::firstsRoomFor(U32 count)
{
    return count + count / 2 + ShiftWords + 2;
}

void GridSegment::shiftWords(const U32 *from, U32 *to, U32 count)
{
#if defined(__SSE2__)
    // Both halves are loaded before either is stored, so the window may
    // overlap itself; the words past count stay what they were.
    if (count <= ShiftWords)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4), high);
        return;
    }
#endif
    std::memmove(to, from, count * sizeof(U32));
}

GridSegment::GridSegment(GridSegment &&other) noexcept
{
    *this = std::move(other);
}

GridSegment &GridSegment::operator=(GridSegment &&other) noexcept
{
    if (this == &other) return *this;
    if (mOwned) delete[] mWords;
    mWords = std::exchange(other.mWords, sNoRoom);
    mOwned = std::exchange(other.mOwned, false);
    std::copy(std::begin(other.mStart), std::end(other.mStart), mStart);
    std::copy(std::begin(other.mFirstEnd), std::end(other.mFirstEnd), mFirstEnd);
    std::copy(std::begin(other.mEntryCount), std::end(other.mEntryCount), mEntryCount);
    std::fill(std::begin(other.mStart), std::end(other.mStart), 0);
    std::fill(std::begin(other.mFirstEnd), std::end(other.mFirstEnd), 0);
    std::fill(std::begin(other.mEntryCount), std::end(other.mEntryCount), 0);
    return *this;
}

GridSegment::~GridSegment()
{
    if (mOwned) delete[] mWords;
}

void GridSegment::grow(S32 cell, U32 extraFirsts)
{
    U32 total = firstsRoomFor(mFirstEnd[Cells - 1] + extraFirsts);
    for (S32 c = 0; c < Cells; c++)
        total += roomFor(mEntryCount[c] + (c == cell));
    layOut(new U32[total], true, cell, extraFirsts);
}

void GridSegment::eraseEntry(S32 cell, U32 slot, U32 slotMask)
{
    U32 *first = entries(cell);
    U32 *last = first + mEntryCount[cell];
    U32 *found = std::find_if(first, last, [slot, slotMask](U32 e) { return (e & slotMask) == slot; });
    std::copy_backward(first, found, found + 1); // the newer ones move up, keeping their order
    if (--mEntryCount[cell] == 0) mWords[mStart[cell]] = 0;
}

void GridSegment::eraseFirst(S32 cell, U32 slot)
{
    U32 *found = std::find(mWords + firstBegin(cell), mWords + mFirstEnd[cell], slot);
    shiftWords(found + 1, found, U32(mWords + mFirstEnd[Cells - 1] - (found + 1)));
    for (S32 c = 0; c < Cells; c++)
        mFirstEnd[c] -= U32(c >= cell);
}

U32 GridSegment::roomWanted() const
{
    U32 total = firstsRoomFor(mFirstEnd[Cells - 1]);
    for (S32 c = 0; c < Cells; c++)
        total += roomFor(mEntryCount[c]);
    return total;
}

void GridSegment::layOut(U32 *room, bool roomOwned, S32 grow, U32 extraFirsts)
{
    const U32 firstTotal = mFirstEnd[Cells - 1];
    std::copy(mWords, mWords + firstTotal, room);
    U32 next = firstsRoomFor(firstTotal + extraFirsts);
    for (S32 c = 0; c < Cells; c++)
    {
        const U32 entryCount = mEntryCount[c];
        const U32 size = roomFor(entryCount + (c == grow));
        room[next] = typeMask(c);
        std::copy(entries(c), entries(c) + entryCount, room + next + size - entryCount);
        mStart[c] = next;
        next += size;
    }
    mStart[Cells] = next;
    if (mOwned) delete[] mWords;
    mWords = room;
    mOwned = roomOwned;
}

void GridSegment::copyCell(S32 cell, const GridSegment &from, S32 fromCell)
{
    const U32 entryCount = from.entryCount(fromCell);
    if (entryCount == 0) return; // no firsts and no types either
    for (U32 k = entryCount; k-- > 0;)
        insertEntry(cell, from.entries(fromCell)[k], 0);
    mWords[mStart[cell]] = from.typeMask(fromCell);

    // The later cells are empty, so the cell's firsts go at the end.
    const U32 firstCount = from.firstCount(fromCell), end = mFirstEnd[Cells - 1];
    if (end + firstCount + ShiftWords > mStart[0]) grow(-1, firstCount);
    std::copy(from.firsts(fromCell), from.firsts(fromCell) + firstCount, mWords + end);
    for (S32 c = cell; c < Cells; c++)
        mFirstEnd[c] += firstCount;
}

void GridSegment::moveInto(U32 *room)
{
    layOut(room, false, -1, 0);
}

} // namespace Vyn
