// The spatial index behind GridDatabase. It answers area queries with the
// results, and the order of results, of a walk over 16 by 16 buckets that
// fold cells of 256 units (cells 16 apart share a bucket; each bucket lists
// the most recently filed object first; an object is filed in one bucket per
// cell of its extent, at most 16 cells per axis, when it is added and when
// one of its corner cells changes), without folding anything:
//
// - objects of at most NarrowMaxCells cells per axis are filed in a table of
//   true cells that grows with the level: one packed entry per cell, plus a
//   list of only those whose first cell it is, so that a cell inside a query
//   needs no duplicate check, the lists of a few cells of a column lying
//   together;
// - wider objects, objects with a reversed or NaN extent and objects beyond
//   the table's reach sit in one wide list, tested one by one and merged in
//   by the same order;
// - a query wider than DirectMaxCells, or with a reversed or NaN rectangle,
//   collects its matches and sorts them by that order.
//
// Matching is by type number only (a 256-bit mask), so a test function is
// asked once per type present rather than once per entry. The overlap test
// reads the extents given here, so the extent given for an object must be
// the one it holds whenever a query runs; its query stamp is kept here
// while it is filed.
//
// Main thread only: the query scratch storage is shared by every index.
#pragma once

#include "core/GridSegment.h"
#include "core/Rect.h"
#include "tnl/tnlVector.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vyn
{

class DatabaseObject;

// One bit per object type number.
struct TypeMask
{
    U64 words[4] = {};

    void set(U8 type) { words[type >> 6] |= U64(1) << (type & 63); }
    void reset(U8 type) { words[type >> 6] &= ~(U64(1) << (type & 63)); }
    bool has(U8 type) const { return (words[type >> 6] >> (type & 63)) & 1; }
    // Bit (type AND 31) for every type: the cells' coarse filter.
    U32 folded() const
    {
        U64 all = words[0] | words[1] | words[2] | words[3];
        return U32(all) | U32(all >> 32);
    }
};

class GridIndex
{
  public:
    using Slot = U32;

    static constexpr S32 CellSizeShift = 8; // cells of 256 level units
    static constexpr S32 BucketsPerAxis = 16;
    // Up to NarrowMaxCells cells per axis an object lives in the cell table;
    // queries of up to DirectMaxCells cells per axis walk that table as the
    // buckets would. Their sum may not pass BucketsPerAxis + 1, so that no
    // bucket a query visits can hold such an object under another cell.
    static constexpr S32 NarrowMaxCells = 5;
    static constexpr S32 DirectMaxCells = 12;
    static constexpr S32 MaxTableCells = 256;  // per axis
    static constexpr S32 TableGrowthCells = 8; // room added beside what is needed
    // Slots are renumbered by place, for the locality of queries, once there
    // are this many objects and filings since the last time pass half of
    // them; each query renumbers up to RelayoutStepsPerQuery of them.
    static constexpr S32 RelayoutMinObjects = 1024;
    static constexpr S32 RelayoutStepsPerQuery = 8;

    GridIndex();
    GridIndex(const GridIndex &) = delete;
    GridIndex &operator=(const GridIndex &) = delete;
    ~GridIndex();

    // Cell of a coordinate: truncated toward zero, then shifted right by
    // CellSizeShift. NaN and coordinates beyond the S32 range are pinned (to
    // 0 and the range ends) so that every extent files consistently.
    static S32 getCell(F32 coordinate)
    {
        constexpr F32 FloatS32Limit = 2147483648.0f; // 2^31, the first float above the S32 range
        if (std::isnan(coordinate)) return 0;
        if (coordinate >= FloatS32Limit) return std::numeric_limits<S32>::max() >> CellSizeShift;
        if (coordinate < -FloatS32Limit) return std::numeric_limits<S32>::min() >> CellSizeShift;
        return S32(coordinate) >> CellSizeShift; // truncation toward zero, then an arithmetic shift
    }
    // The cells of the four corners, as getCell gives them.
    static IntRect cornerCells(const Rect &extents)
    {
        IntRect cells;
#if defined(__SSE2__)
        // All four truncated at once; NaN and coordinates beyond the S32
        // range come out as the lowest S32, and those take getCell's pins.
        static_assert(sizeof(Rect) == 4 * sizeof(F32) && sizeof(IntRect) == 4 * sizeof(S32));
        const __m128i truncated = _mm_cvttps_epi32(_mm_loadu_ps(&extents.min.x));
        const __m128i pinned = _mm_cmpeq_epi32(truncated, _mm_set1_epi32(std::numeric_limits<S32>::min()));
        if (_mm_movemask_epi8(pinned) == 0)
        {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(&cells.minX),
                             _mm_srai_epi32(truncated, CellSizeShift));
            return cells;
        }
#endif
        cells.minX = getCell(extents.min.x);
        cells.minY = getCell(extents.min.y);
        cells.maxX = getCell(extents.max.x);
        cells.maxY = getCell(extents.max.y);
        return cells;
    }
    // The cells of the four corners; an axis of BucketsPerAxis cells or more
    // (compared unsigned, so a reversed range counts) is cut to
    // BucketsPerAxis cells from its minimum.
    static IntRect cellRange(const Rect &extents) { return cutRange(cornerCells(extents)); }
    // Corner cells cut as cellRange cuts them.
    static IntRect cutRange(IntRect cells)
    {
        if (U32(cells.maxX - cells.minX) >= U32(BucketsPerAxis)) cells.maxX = cells.minX + BucketsPerAxis - 1;
        if (U32(cells.maxY - cells.minY) >= U32(BucketsPerAxis)) cells.maxY = cells.minY + BucketsPerAxis - 1;
        return cells;
    }

    // Files the object as the most recent; returns its slot.
    Slot insert(DatabaseObject *object, const Rect &extent, U8 typeNumber);
    void remove(Slot slot);
    // Stores the extent; re-files the object as the most recent when one of
    // its corner cells changes.
    void updateExtent(Slot slot, const Rect &extent);
    void setTypeNumber(Slot slot, U8 typeNumber);
    // Forgets every object.
    void clear();

    // The types present whose number passes the test, as a query's mask.
    template <class Matches> TypeMask typesMatching(const Matches &matches) const
    {
        TypeMask mask;
        for (S32 w = 0; w < 4; w++)
            for (U64 bits = mPresentTypes.words[w]; bits; bits &= bits - 1)
            {
                U8 type = U8(w * 64 + __builtin_ctzll(bits));
                if (matches(type)) mask.set(type);
            }
        return mask;
    }

    // Appends the objects of the types whose extent strictly overlaps r, in
    // bucket-walk order, and stamps them. With freshStamp no object can
    // carry the stamp yet; otherwise those that do are skipped.
    void query(const TypeMask &types, const Rect &r, U32 stamp, bool freshStamp,
               Vector<DatabaseObject *> &found);

    // Every filing as the bucket walk would list it: bucket column, row and
    // object, each bucket's most recent filing first.
    template <class Visit> void forEachBucketEntry(const Visit &visit) const
    {
        for (const BucketEntry &e : bucketEntries())
            visit(e.bucketX, e.bucketY, mObjects[e.slot]);
    }

    // Diagnostics shared by every index: cells filed (one per cell of each
    // object's cut range) and whether the shared scratch storage exists.
    static U32 getFiledCellCount();
    static bool hasSharedStorage();

  private:
    enum Place : U8
    {
        Free,
        InCells,
        InWideList
    };

    // A cell entry: the slot, and whether the cell is the object's first
    // column or row. A first is the slot alone.
    static constexpr U32 FirstColumnBit = 1u << 31;
    static constexpr U32 FirstRowBit = 1u << 30;
    static constexpr U32 SlotMask = FirstRowBit - 1;
    static constexpr U32 FirstBits = FirstColumnBit | FirstRowBit;

    // The table keeps SegmentCells cells of one column together.
    static constexpr S32 SegmentCells = GridSegment::Cells;
    static constexpr S32 SegmentShift = 2;
    static_assert(SegmentCells == 1 << SegmentShift);
    struct CellRef
    {
        GridSegment *segment;
        S32 sub; // the cell within the segment
    };

    // A match waiting to be merged in: ordered by walk position, then the
    // latest filing first.
    struct Candidate
    {
        U64 order;
        Slot slot;
        bool operator<(const Candidate &other) const { return order < other.order; }
    };

    struct BucketEntry
    {
        S32 bucketX, bucketY;
        U64 filedSeq;
        Slot slot;
    };

    // Candidate lists reused by every query of every index.
    struct Scratch;

    void file(Slot slot, const Rect &extent, const IntRect &corners, U8 type);
    void fileCells(Slot slot, const IntRect &cells);
    void fileSmall(Slot slot, const IntRect &cells, U8 type);
    void placeWide(Slot slot);
    void unfile(Slot slot);
    void unplace(Slot slot);
    bool inTable(const IntRect &cells) const;
    void prefetchCells(const IntRect &cells) const;
    bool fitTable(const IntRect &cells);
    void growTable(const IntRect &wanted);
    CellRef cellAt(S32 cellX, S32 cellY) const;
    void untype(U8 typeNumber);
    // A filed slot's entry in a cell of its range, and its first in its
    // first cell.
    U32 *findEntry(const CellRef &cell, Slot slot) const;
    U32 *findFirst(const CellRef &cell, Slot slot) const;
    // The words of the cells that hold a slot filed there: an entry per cell
    // of its range, then its first.
    struct SlotWords
    {
        U32 *words[NarrowMaxCells * NarrowMaxCells + 1];
        U32 count = 0;
    };
    void findWords(Slot slot, SlotWords &out) const;
    void relayoutSome();
    void swapSlots(Slot live, Slot other);

    // Walk position of a filing in the walk of query range q, or -1 when the
    // walk never meets it; both ranges already cut.
    static S32 walkPosition(const IntRect &filed, const IntRect &q);
    static U64 orderOf(S32 position, U64 filedSeq);
    bool overlaps(Slot slot, const Rect &r) const;

    // Cells of up to this many entries are taken in a fixed number of steps.
    static constexpr size_t ShortCellEntries = 4;
    // Words a walk may write past what it takes.
    static constexpr size_t TakenSlack = 4;
    struct Taken;
    template <bool AllTypes>
    void walkCells(const TypeMask &types, const Rect &r, const IntRect &q, Taken &taken) const;
    template <bool AllTypes>
    void takeEntries(const U32 *entries, size_t count, U32 needBits, const TypeMask &types,
                     Taken &taken) const;
    template <bool AllTypes>
    void takeFirsts(const U32 *firsts, size_t count, const TypeMask &types, Taken &taken) const;
    template <bool AllTypes>
    void takeFirstRun(S32 x, S32 fromY, S32 toY, U32 cellTypes, const TypeMask &types, Taken &taken) const;
    template <bool AllTypes>
    void takeCell(const CellRef &cell, U32 needBits, U32 cellTypes, const TypeMask &types,
                  Taken &taken) const;
    void takeCellAndWide(const CellRef *cell, U32 needBits, S32 position, const Candidate *wideBegin,
                         const Candidate *wideEnd, const TypeMask &types, const Rect &r, Taken &taken) const;
    void finish(const Taken &taken, const Rect &r, U32 stamp, bool freshStamp,
                Vector<DatabaseObject *> &found) const;
    template <class Take>
    void forEachTaken(const CellRef &cell, U32 needBits, const TypeMask &types, const Rect &r,
                      const Take &take) const;
    void collectWide(const TypeMask &types, const Rect &r, const IntRect &q,
                     std::vector<Candidate> &out) const;
    void collectAll(const TypeMask &types, const Rect &r, const IntRect &q,
                    std::vector<Candidate> &out) const;
    std::vector<BucketEntry> bucketEntries() const;

    static Scratch *sScratch;
    static U32 sIndexCount;
    static U32 sFiledCells;

    // By slot. The extents equal the objects' own while they are filed, so
    // a query tests these and reads no object.
    std::vector<Rect> mExtents; // as last stored; their corner cells are those filed
    std::vector<DatabaseObject *> mObjects;
    // The objects' query stamps while they are here: an object carries its
    // own in and out.
    mutable std::vector<U32> mStamps;
    std::vector<U8> mTypes;
    std::vector<U8> mPlaces;
    std::vector<U64> mFiledSeqs; // later filings come first in a bucket
    std::vector<U32> mWidePositions;
    std::vector<Slot> mFreeSlots;
    std::vector<Slot> mWide;

    U32 mTypeCounts[256] = {};
    TypeMask mPresentTypes;
    U64 mNextSeq = 1;
    U64 mFilingsSinceRelayout = 0;
    S32 mLiveCount = 0;

    IntRect mTable; // cells covered, valid when mSegments is not empty; its height a whole number of segments
    S32 mSegmentsPerColumn = 0;
    // x major: (x - minX) * mSegmentsPerColumn + ((y - minY) >> SegmentShift)
    std::vector<GridSegment> mSegments;
    // Where a relayout pass stands: a segment, cell and first of the table
    // (segments beyond the table's count are the wide list's places), and
    // the next slot number to give.
    bool mRelayoutActive = false;
    size_t mRelayoutSegment = 0;
    S32 mRelayoutCell = 0;
    U32 mRelayoutFirst = 0;
    Slot mRelayoutNext = 0;
};

} // namespace Vyn
