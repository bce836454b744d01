#include "core/GridSegment.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Vyn
{

namespace
{
// Words a room of count words is given when laid out: half again, and two.
U32 roomFor(U32 count)
{
    return count + count / 2 + 2;
}
} // namespace

GridSegment::Rooms::Rooms(Rooms &&other) noexcept
{
    *this = std::move(other);
}

GridSegment::Rooms &GridSegment::Rooms::operator=(Rooms &&other) noexcept
{
    if (this == &other) return *this;
    if (owned) delete[] words;
    words = std::exchange(other.words, nullptr);
    owned = std::exchange(other.owned, false);
    std::copy(std::begin(other.start), std::end(other.start), start);
    std::copy(std::begin(other.used), std::end(other.used), used);
    std::fill(std::begin(other.start), std::end(other.start), 0);
    std::fill(std::begin(other.used), std::end(other.used), 0);
    return *this;
}

GridSegment::Rooms::~Rooms()
{
    if (owned) delete[] words;
}

void GridSegment::Rooms::grow(S32 cell)
{
    U32 total = 0;
    for (S32 c = 0; c < Cells; c++)
        total += roomFor(used[c] + (c == cell));
    layOut(new U32[total], true, cell);
}

void GridSegment::Rooms::erase(S32 cell, U32 slot, U32 slotMask)
{
    U32 *first = words + start[cell];
    U32 *last = first + used[cell];
    U32 *found = std::find_if(first, last, [slot, slotMask](U32 e) { return (e & slotMask) == slot; });
    std::copy(found + 1, last, found);
    used[cell]--;
}

U32 GridSegment::Rooms::roomWanted() const
{
    U32 total = 0;
    for (S32 c = 0; c < Cells; c++)
        total += roomFor(used[c]);
    return total;
}

void GridSegment::Rooms::layOut(U32 *room, bool roomOwned, S32 grow)
{
    U32 next = 0;
    for (S32 c = 0; c < Cells; c++)
    {
        std::copy(words + start[c], words + start[c] + used[c], room + next);
        start[c] = next;
        next += roomFor(used[c] + (c == grow));
    }
    start[Cells] = next;
    if (owned) delete[] words;
    words = room;
    owned = roomOwned;
}

void GridSegment::eraseEntry(S32 cell, U32 slot, U32 slotMask)
{
    mEntries.erase(cell, slot, slotMask);
    if (!mEntries.used[cell]) mTypeMasks[cell] = 0;
}

void GridSegment::copyCell(S32 cell, const GridSegment &from, S32 fromCell)
{
    for (U32 k = 0; k < from.entryCount(fromCell); k++)
        mEntries.append(cell, from.entries(fromCell)[k]);
    for (U32 k = 0; k < from.firstCount(fromCell); k++)
        mFirsts.append(cell, from.firsts(fromCell)[k]);
    mTypeMasks[cell] = from.mTypeMasks[fromCell];
}

void GridSegment::moveInto(U32 *room)
{
    U32 entryRoom = mEntries.roomWanted();
    mEntries.layOut(room, false, -1);
    mFirsts.layOut(room + entryRoom, false, -1);
}

} // namespace Vyn
