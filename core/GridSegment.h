// A few cells of one column of GridIndex's table, kept together so that a
// walk down the column reads one header line and one block of memory. Each
// cell has a room of its own in the block, with space to grow, the cells one
// after the other; a room holds the cell's type mask, then its firsts (the
// entries of objects whose first cell it is) oldest first from the front,
// and its entries newest first from the back, so both lists of a cell share
// one room and the header stays within one cache line. Adding writes into a
// room and removing closes the gap within it, so no other cell moves until a
// room is full. Entries are 32-bit words the index gives meaning to; a slot
// is found by a mask.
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
    // A cell's firsts, oldest first.
    const U32 *firsts(S32 cell) const { return mWords + mStart[cell] + 1; }
    U32 *firsts(S32 cell) { return mWords + mStart[cell] + 1; }
    U32 firstCount(S32 cell) const { return mFirstCount[cell]; }
    // The cell's room, for a prefetch.
    const U32 *room(S32 cell) const { return mWords + mStart[cell]; }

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
        if (mStart[cell] + 1 + mFirstCount[cell] + count >= mStart[cell + 1]) grow(cell);
        mWords[mStart[cell + 1] - 1 - count] = entry;
        mEntryCount[cell] = count + taken;
        mWords[mStart[cell]] |= (U32(1) << (typeNumber & 31)) & (0u - taken);
    }
    // Only for a cell with entries (the object's own, filed first).
    void insertFirst(S32 cell, U32 entry)
    {
        if (mStart[cell] + 1 + mFirstCount[cell] + mEntryCount[cell] >= mStart[cell + 1]) grow(cell);
        mWords[mStart[cell] + 1 + mFirstCount[cell]++] = entry;
    }
    // Removes the cell's entry (or first) whose masked word is slot.
    void eraseEntry(S32 cell, U32 slot, U32 slotMask);
    void eraseFirst(S32 cell, U32 slot, U32 slotMask);

    // Copies a whole cell into an empty one.
    void copyCell(S32 cell, const GridSegment &from, S32 fromCell);

    // Words of room the segment would like, its own and some to grow.
    U32 roomWanted() const;
    // Moves the words into room the caller owns (roomWanted() words), which
    // must outlive the segment or its next growth, after which the segment
    // owns its words again.
    void moveInto(U32 *room);

  private:
    void grow(S32 cell);
    // Lays the cells out afresh in room, each with space to grow (and one
    // more word in cell grow).
    void layOut(U32 *room, bool roomOwned, S32 grow);

    // Until the first filing every room is empty and reads a zero mask from
    // a shared word that is never written (every insert grows first).
    static U32 sNoRoom[1];

    U32 *mWords = sNoRoom;
    U32 mStart[Cells + 1] = {}; // mStart[Cells]: the block's capacity
    U32 mFirstCount[Cells] = {};
    U32 mEntryCount[Cells] = {};
    bool mOwned = false;
};

static_assert(sizeof(GridSegment) == 64, "a segment's header is one cache line");

} // namespace Vyn
