// A few cells of one column of GridIndex's table, kept together so that a
// walk down the column reads one header line and one block of memory. The
// block starts with the firsts (the entries of objects whose first cell it
// is) of all its cells, each cell's in a room of its own with space to grow,
// oldest first, the rooms' starts and the cells' type masks in the block's
// first words: a walk takes the firsts of consecutive cells from a few
// neighbouring lines, and a filing finds every mask it sets in the line of
// the starts it reads. After them each cell has a room for its entries,
// newest first from the back. Adding writes into a room and removing closes
// the gap within it, so no other cell moves until a room is full. Entries
// and firsts are 32-bit words the index gives meaning to; an entry is found
// by a mask. Blocks come in sizes of powers of two from a shared pool that
// makes them in batches, and go back to it when a segment outgrows them,
// is left with a room far larger than its entries, or drops them, so that
// a warmed-up table files, moves and removes without asking the heap.
//
// Main thread only, like the index: the pool is shared.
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
    // A cell's firsts, oldest first. Three words before them can be read.
    const U32 *firsts(S32 cell) const { return mWords + mWords[cell]; }
    U32 *firsts(S32 cell) { return mWords + mWords[cell]; }
    U32 firstCount(S32 cell) const { return mFirstCount[cell]; }
    // Where the firsts start, for a prefetch.
    const U32 *block() const { return mWords; }

    // Types filed in a cell since it was last empty, folded to 32 bits.
    U32 typeMask(S32 cell) const { return mWords[FirstStarts + cell]; }
    // Only for a cell with entries.
    void addType(S32 cell, U8 typeNumber) { mWords[FirstStarts + cell] |= U32(1) << (typeNumber & 31); }

    // The entry becomes the cell's newest.
    void insertEntry(S32 cell, U32 entry, U8 typeNumber) { insertEntryIf(cell, entry, typeNumber, 1); }
    // With taken 1, the entry becomes the cell's newest and its type is
    // added; with 0 the cell keeps its entries and types (its room may grow,
    // and the word before its entries is scratch). No branch on taken: a
    // caller filing shapes it cannot predict pays no misprediction per cell.
    void insertEntryIf(S32 cell, U32 entry, U8 typeNumber, U32 taken)
    {
        U32 count = mEntryCount[cell];
        if (mStart[cell] + count >= mStart[cell + 1]) grow(cell, -1, 0);
        mWords[mStart[cell + 1] - 1 - count] = entry;
        mEntryCount[cell] = count + taken;
        mWords[FirstStarts + cell] |= (U32(1) << (typeNumber & 31)) & (0u - taken);
    }
    // The first becomes the cell's newest.
    void insertFirst(S32 cell, U32 first)
    {
        if (mWords[cell] + mFirstCount[cell] >= mWords[cell + 1]) grow(-1, cell, 1);
        mWords[mWords[cell] + mFirstCount[cell]++] = first;
    }
    // Removes an entry of the cell, as entries() points to it. A segment
    // whose block its entries have filled little of for a while moves into a
    // smaller one here, so that one past its busiest moment gives its room
    // back to the pool: pointers into the segment are stale after it.
    void eraseEntry(S32 cell, U32 *entry);
    // Removes a first of the cell, as firsts() points to it.
    void eraseFirst(S32 cell, U32 *first);

    // Copies a whole cell into an empty one.
    void copyCell(S32 cell, const GridSegment &from, S32 fromCell);


  private:
    // The block's first words: where each cell's firsts start, and where
    // the entry rooms do; then each cell's type mask.
    static constexpr U32 FirstStarts = Cells + 1;
    static constexpr U32 HeadWords = FirstStarts + Cells;

    // Lays the block out afresh in fresh memory, with one more entry in
    // room entryCell and extraFirsts more firsts in firstCell.
    void grow(S32 entryCell, S32 firstCell, U32 extraFirsts);
    // The words such a layout needs.
    U32 layoutWords(S32 entryCell, S32 firstCell, U32 extraFirsts) const;
    // The same into a block of the class that holds words.
    void relayOut(U32 words, S32 entryCell, S32 firstCell, U32 extraFirsts);
    // Moves into a smaller block when the entries fill little of this one.
    void shrinkIfSparse();
    // roomClass: 1 + the power of two of the pooled block room.
    void layOut(U32 *room, U8 roomClass, S32 entryCell, S32 firstCell, U32 extraFirsts);
    void dropWords();
    static U32 *takeBlock(U8 sizeClass);
    static void giveBlock(U32 *block, U8 sizeClass);

    // Until the first filing every room is empty and reads zeros from
    // shared words that are never written (every insert grows first).
    static U32 sNoRoom[HeadWords];

    U32 *mWords = sNoRoom;
    U32 mStart[Cells + 1] = {}; // the entry rooms; mStart[Cells] ends the block
    U32 mFirstCount[Cells] = {};
    U32 mEntryCount[Cells] = {};
    U8 mOwnedClass = 0; // as layOut's roomClass; 0 for the shared empty words
    U8 mSparseErases = 0; // erases that left a room far larger than its entries, since the last look
};

static_assert(sizeof(GridSegment) == 64, "a segment's header is one cache line");

} // namespace Vyn
