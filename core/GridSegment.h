// A few cells of one column of GridIndex's table, kept together so that a
// walk down the column reads one block of memory: each cell's entries oldest
// first, in a room of its own with space to grow, the cells one after the
// other; beside them, in a block of their own, the cells' firsts (the entries
// of objects whose first cell it is) laid out the same way. Adding appends
// to a room and removing closes the gap within it, so no other cell moves
// until a room is full. Entries are 32-bit words the index gives meaning to;
// a slot is found by a mask.
//
// Main thread only, like the index.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

// Two cache lines: the entries' rooms with the cells' types, then the firsts'.
class alignas(64) GridSegment
{
  public:
    static constexpr S32 Cells = 4;

    // A cell's entries or firsts, oldest first.
    const U32 *entries(S32 cell) const { return mEntries.words + mEntries.start[cell]; }
    U32 *entries(S32 cell) { return mEntries.words + mEntries.start[cell]; }
    U32 entryCount(S32 cell) const { return mEntries.used[cell]; }
    const U32 *firsts(S32 cell) const { return mFirsts.words + mFirsts.start[cell]; }
    U32 *firsts(S32 cell) { return mFirsts.words + mFirsts.start[cell]; }
    U32 firstCount(S32 cell) const { return mFirsts.used[cell]; }

    // Types filed in a cell since it was last empty, folded to 32 bits.
    U32 typeMask(S32 cell) const { return mTypeMasks[cell]; }
    void addType(S32 cell, U8 typeNumber) { mTypeMasks[cell] |= U32(1) << (typeNumber & 31); }

    // The entry becomes the cell's newest.
    void insertEntry(S32 cell, U32 entry) { mEntries.append(cell, entry); }
    // With taken 1, insertEntry and addType at once; with 0 the cell keeps
    // its entries and types (its room may grow, and the word past its
    // entries is scratch). No branch on taken: a caller filing shapes it
    // cannot predict pays no misprediction per cell.
    void insertEntryIf(S32 cell, U32 entry, U8 typeNumber, U32 taken)
    {
        mEntries.appendIf(cell, entry, taken);
        mTypeMasks[cell] |= (U32(1) << (typeNumber & 31)) & (0u - taken);
    }
    void insertFirst(S32 cell, U32 entry) { mFirsts.append(cell, entry); }
    // Removes the cell's entry (or first) whose masked word is slot.
    void eraseEntry(S32 cell, U32 slot, U32 slotMask);
    void eraseFirst(S32 cell, U32 slot, U32 slotMask) { mFirsts.erase(cell, slot, slotMask); }

    // Copies a whole cell into an empty one.
    void copyCell(S32 cell, const GridSegment &from, S32 fromCell);

    // Words of room the segment would like, its own and some to grow.
    U32 roomWanted() const { return mEntries.roomWanted() + mFirsts.roomWanted(); }
    // Moves the words into room the caller owns (roomWanted() words), which
    // must outlive the segment or its next growth, after which the segment
    // owns its words again.
    void moveInto(U32 *room);

  private:
    // The rooms of the cells in one block of words, owned or lent.
    struct Rooms
    {
        U32 *words = nullptr;
        U32 start[Cells + 1] = {}; // start[Cells]: the block's capacity
        U32 used[Cells] = {};
        bool owned = false;

        Rooms() = default;
        Rooms(Rooms &&other) noexcept;
        Rooms &operator=(Rooms &&other) noexcept;
        ~Rooms();

        void append(S32 cell, U32 word) { appendIf(cell, word, 1); }
        void appendIf(S32 cell, U32 word, U32 taken)
        {
            if (start[cell] + used[cell] == start[cell + 1]) grow(cell);
            words[start[cell] + used[cell]] = word;
            used[cell] += taken;
        }
        void grow(S32 cell);
        void erase(S32 cell, U32 slot, U32 slotMask);
        U32 roomWanted() const;
        // Lays the cells out afresh in room, each with space to grow (and
        // one more word in cell grow).
        void layOut(U32 *room, bool roomOwned, S32 grow);
    };

    Rooms mEntries;
    U32 mTypeMasks[Cells] = {};
    alignas(64) Rooms mFirsts;
};

} // namespace Vyn
