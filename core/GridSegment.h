// A few cells of one column of GridIndex's table, kept together so that a
// walk down the column reads one header line and one block of memory. The
// block starts with the firsts (the entries of objects whose first cell it
// is) of all the cells, cell after cell and each cell's newest first, so a
// walk takes the firsts of consecutive cells in one run. After them each
// cell has a room of its own with space to grow: its type mask, then its
// entries newest first from the back. Adding writes into a room, or shifts
// the firsts of the later cells by one, and removing closes the gap, so
// nothing else moves until a room or the firsts are full. Entries and firsts
// are 32-bit words the index gives meaning to; an entry is found by a mask.
//
// Main thread only, like the index.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

class alignas(64) GridSegment
{
  public:
    static constexpr S32 Cells = 4;

    GridSegment() = default;
    GridSegment(GridSegment &&other) noexcept;
    GridSegment &operator=(GridSegment &&other) noexcept;
    GridSegment(const GridSegment &) = delete;
    GridSegment &operator=(const GridSegment &) = delete;
    ~GridSegment();

    // A cell's entries, newest first.
    const U32 *entries(S32 cell) const { return mWords + mStart[cell + 1] - mEntryCount[cell]; }
    U32 *entries(S32 cell) { return mWords + mStart[cell + 1] - mEntryCount[cell]; }
    U32 entryCount(S32 cell) const { return mEntryCount[cell]; }
    // The firsts of cells from to last, one run: each cell's newest first.
    const U32 *firsts(S32 from) const { return mWords + firstBegin(from); }
    U32 *firsts(S32 from) { return mWords + firstBegin(from); }
    U32 firstCount(S32 from, S32 last) const { return mFirstEnd[last] - firstBegin(from); }
    U32 firstCount(S32 cell) const { return firstCount(cell, cell); }
    // Where the firsts start, for a prefetch.
    const U32 *block() const { return mWords; }

    // Types filed in a cell since it was last empty, folded to 32 bits.
    U32 typeMask(S32 cell) const { return mWords[mStart[cell]]; }
    // Only for a cell with entries.
    void addType(S32 cell, U8 typeNumber) { mWords[mStart[cell]] |= U32(1) << (typeNumber & 31); }

    // The entry becomes the cell's newest.
    void insertEntry(S32 cell, U32 entry, U8 typeNumber) { insertEntryIf(cell, entry, typeNumber, 1); }
    // With taken 1, the entry becomes the cell's newest and its type is
    // added; with 0 the cell keeps its entries and types (its room may grow,
    // and the word before its entries is scratch). No branch on taken: a
    // caller filing shapes it cannot predict pays no misprediction per cell.
    void insertEntryIf(S32 cell, U32 entry, U8 typeNumber, U32 taken)
    {
        U32 count = mEntryCount[cell];
        if (mStart[cell] + 1 + count >= mStart[cell + 1]) grow(cell, 0);
        mWords[mStart[cell + 1] - 1 - count] = entry;
        mEntryCount[cell] = count + taken;
        mWords[mStart[cell]] |= (U32(1) << (typeNumber & 31)) & (0u - taken);
    }
    // The first becomes the cell's newest; the later cells' firsts move up.
    void insertFirst(S32 cell, U32 first)
    {
        const U32 end = mFirstEnd[Cells - 1];
        if (end + ShiftWords + 1 > mStart[0]) grow(-1, 1);
        const U32 at = firstBegin(cell);
        shiftWords(mWords + at, mWords + at + 1, end - at);
        mWords[at] = first;
        for (S32 c = 0; c < Cells; c++)
            mFirstEnd[c] += U32(c >= cell);
    }
    // Removes the cell's entry whose masked word is slot.
    void eraseEntry(S32 cell, U32 slot, U32 slotMask);
    // Removes the cell's first that is slot.
    void eraseFirst(S32 cell, U32 slot);

    // Copies a whole cell into an empty one after the last one filled.
    void copyCell(S32 cell, const GridSegment &from, S32 fromCell);

    // Words of room the segment would like, its own and some to grow.
    U32 roomWanted() const;
    // Moves the words into room the caller owns (roomWanted() words), which
    // must outlive the segment or its next growth, after which the segment
    // owns its words again.
    void moveInto(U32 *room);

  private:
    // The firsts keep this many words of room past their end, so that a
    // short shift moves a whole window at once instead of looping.
    static constexpr U32 ShiftWords = 8;
    // Words the firsts are given when laid out for count of them.
    static U32 firstsRoomFor(U32 count);
    // Moves count words from to to, one word apart.
    static void shiftWords(const U32 *from, U32 *to, U32 count);

    // Without a branch: a random cell would mispredict it.
    U32 firstBegin(S32 cell) const { return mFirstEnd[(cell - 1) & (Cells - 1)] & (0u - U32(cell != 0)); }
    // Lays the block out afresh in fresh memory, with one more entry in
    // cell grow's room and extraFirsts more firsts.
    void grow(S32 cell, U32 extraFirsts);
    void layOut(U32 *room, bool roomOwned, S32 grow, U32 extraFirsts);

    // Until the first filing every room is empty and reads a zero mask from
    // a shared word that is never written (every insert grows first).
    static U32 sNoRoom[1];

    U32 *mWords = sNoRoom;
    U32 mStart[Cells + 1] = {}; // the rooms; the firsts lie before mStart[0], mStart[Cells] ends the block
    U32 mFirstEnd[Cells] = {};  // a cell's firsts end where the next cell's begin
    U32 mEntryCount[Cells] = {};
    bool mOwned = false;
};

static_assert(sizeof(GridSegment) == 64, "a segment's header is one cache line");

} // namespace Vyn
