#include "core/GridIndex.h"

#include "core/DatabaseObject.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vyn
{

static_assert(GridIndex::NarrowMaxCells + GridIndex::DirectMaxCells <= GridIndex::BucketsPerAxis + 1,
              "a direct query could meet a narrow object through a folded bucket");
static_assert(GridIndex::DirectMaxCells < GridIndex::BucketsPerAxis, "a direct query range is never cut");

namespace
{
constexpr U32 BucketAxisMask = GridIndex::BucketsPerAxis - 1;
constexpr S32 PositionShift = 48; // walk position above the 48 bits of filing order
constexpr U64 MaxSeq = (U64(1) << PositionShift) - 1;

// Neither reversed nor NaN on either axis.
bool isOrdered(const Rect &r)
{
    return r.min.x <= r.max.x && r.min.y <= r.max.y;
}

S32 cellCount(const IntRect &cells)
{
    return (cells.maxX - cells.minX + 1) * (cells.maxY - cells.minY + 1);
}

// Rect::intersects without branches, for the passes over a cell: the query
// rectangle prepared once, then each extent tested at one go where SSE2 is
// at hand (both forms are false for NaN, as Rect::intersects is).
#if defined(__SSE2__)
static_assert(sizeof(Rect) == 4 * sizeof(F32) && std::is_standard_layout_v<Rect>,
              "a rectangle loads as four floats");
using QueryBox = __m128; // min.x, min.y, max.x, max.y

QueryBox prepareBox(const Rect &r)
{
    return _mm_loadu_ps(&r.min.x);
}

bool overlapsFlat(const Rect &extent, QueryBox r)
{
    __m128 e = _mm_loadu_ps(&extent.min.x);
    __m128 greater = _mm_shuffle_ps(r, e, _MM_SHUFFLE(3, 2, 3, 2)); // r.max, extent.max
    __m128 smaller = _mm_shuffle_ps(e, r, _MM_SHUFFLE(1, 0, 1, 0)); // extent.min, r.min
    return _mm_movemask_ps(_mm_cmpgt_ps(greater, smaller)) == 0xF;
}
#else
using QueryBox = Rect;

QueryBox prepareBox(const Rect &r)
{
    return r;
}

bool overlapsFlat(const Rect &extent, const QueryBox &r)
{
    return (r.max.x > extent.min.x) & (r.max.y > extent.min.y) & (r.min.x < extent.max.x) &
           (r.min.y < extent.max.y);
}
#endif
} // namespace

struct GridIndex::Scratch
{
    std::vector<U32> taken;        // the slots a query takes
    std::vector<Candidate> wide;   // matches of the wide list
    std::vector<Candidate> cell;   // one cell's matches, when wide ones join them
    std::vector<Candidate> merged; // both in order, or a wide query's matches
};

// The slots a walk takes, in walk order, their overlap still to be tested.
// An object is taken once at most, so room for every live object is made
// once per query.
struct GridIndex::Taken
{
    U32 *words;
    size_t count = 0;

    void add(Slot slot) { words[count++] = slot; }
};

GridIndex::Scratch *GridIndex::sScratch = nullptr;
U32 GridIndex::sIndexCount = 0;
U32 GridIndex::sFiledCells = 0;

GridIndex::GridIndex()
{
    if (sIndexCount++ == 0) sScratch = new Scratch;
}

GridIndex::~GridIndex()
{
    clear();
    if (--sIndexCount == 0)
    {
        delete sScratch;
        sScratch = nullptr;
    }
}

U32 GridIndex::getFiledCellCount()
{
    return sFiledCells;
}

bool GridIndex::hasSharedStorage()
{
    return sScratch != nullptr;
}

// ---- Cells ----

GridIndex::CellRef GridIndex::cellAt(S32 cellX, S32 cellY) const
{
    S32 row = cellY - mTable.minY;
    size_t segment = size_t((cellX - mTable.minX) * mSegmentsPerColumn + (row >> SegmentShift));
    return {const_cast<GridSegment *>(&mSegments[segment]), row & (SegmentCells - 1)};
}

bool GridIndex::inTable(const IntRect &cells) const
{
    return !mSegments.empty() && cells.minX >= mTable.minX && cells.maxX <= mTable.maxX &&
           cells.minY >= mTable.minY && cells.maxY <= mTable.maxY;
}

// A filing writes the headers of its first cell's segment and of the
// segments beside it; they are mostly not in cache, so they are asked for
// before the bookkeeping that comes first.
void GridIndex::prefetchCells(const IntRect &cells) const
{
    if (!inTable(cells)) return;
    const CellRef first = cellAt(cells.minX, cells.minY);
    const CellRef last = cellAt(cells.maxX, cells.maxY);
    __builtin_prefetch(first.segment, 1);
    __builtin_prefetch(last.segment, 1);
}

// True when the cells fit the table, growing it when the union stays within
// MaxTableCells per axis.
bool GridIndex::fitTable(const IntRect &cells)
{
    if (inTable(cells)) return true;

    IntRect wanted = cells;
    if (!mSegments.empty())
    {
        wanted.minX = std::min(wanted.minX, mTable.minX);
        wanted.minY = std::min(wanted.minY, mTable.minY);
        wanted.maxX = std::max(wanted.maxX, mTable.maxX);
        wanted.maxY = std::max(wanted.maxY, mTable.maxY);
    }
    // 64-bit: pinned cells of far-away objects are 2^24 apart.
    if (S64(wanted.maxX) - wanted.minX >= MaxTableCells || S64(wanted.maxY) - wanted.minY >= MaxTableCells)
        return false;
    growTable(wanted);
    return true;
}

// Re-lays the table over the wanted cells and some room around them, its
// height a whole number of segments, and copies every cell across in order.
void GridIndex::growTable(const IntRect &wanted)
{
    IntRect table = wanted;
    S32 padX = std::min(TableGrowthCells, (MaxTableCells - (wanted.maxX - wanted.minX + 1)) / 2);
    S32 padY = std::min(TableGrowthCells, (MaxTableCells - (wanted.maxY - wanted.minY + 1)) / 2);
    table.minX -= padX;
    table.maxX += padX;
    table.minY -= padY;
    S32 segmentsPerColumn = (wanted.maxY + padY - table.minY + SegmentCells) >> SegmentShift;
    table.maxY = table.minY + (segmentsPerColumn << SegmentShift) - 1;

    std::vector<GridSegment> segments(size_t((table.maxX - table.minX + 1) * segmentsPerColumn));
    const S32 oldColumns = mSegments.empty() ? 0 : mTable.maxX - mTable.minX + 1;
    for (S32 x = mTable.minX; x < mTable.minX + oldColumns; x++)
        for (S32 y = mTable.minY; y <= mTable.maxY; y++)
        {
            CellRef from = cellAt(x, y);
            S32 row = y - table.minY;
            // Cells arrive in row order, so each goes in after the last one filled.
            segments[size_t((x - table.minX) * segmentsPerColumn + (row >> SegmentShift))].copyCell(
                row & (SegmentCells - 1), *from.segment, from.sub);
        }
    mSegments = std::move(segments);
    mTable = table;
    mSegmentsPerColumn = segmentsPerColumn;
}

// ---- Objects ----

GridIndex::Slot GridIndex::insert(DatabaseObject *object, const Rect &extent, U8 typeNumber)
{
    const IntRect corners = cornerCells(extent);
    prefetchCells(corners);
    Slot slot;
    if (!mFreeSlots.empty())
    {
        slot = mFreeSlots.back();
        mFreeSlots.pop_back();
    }
    else
    {
        slot = Slot(mObjects.size());
        mExtents.emplace_back();
        mObjects.push_back(nullptr);
        mStamps.push_back(0);
        mTypes.push_back(0);
        mPlaces.push_back(Free);
        mFiledSeqs.push_back(0);
        mWidePositions.push_back(0);
    }
    mExtents[slot] = extent;
    mObjects[slot] = object;
    mStamps[slot] = object->mQueryStamp;
    mTypes[slot] = typeNumber;
    if (mTypeCounts[typeNumber]++ == 0) mPresentTypes.set(typeNumber);
    mLiveCount++;
    file(slot, extent, corners, typeNumber);
    return slot;
}

void GridIndex::untype(U8 typeNumber)
{
    if (--mTypeCounts[typeNumber] == 0) mPresentTypes.reset(typeNumber);
}

void GridIndex::remove(Slot slot)
{
    unfile(slot);
    untype(mTypes[slot]);
    mObjects[slot]->mQueryStamp = mStamps[slot]; // a later query of the same stamp, anywhere, skips it
    mObjects[slot] = nullptr;
    mPlaces[slot] = Free;
    mFreeSlots.push_back(slot);
    mLiveCount--;
}

void GridIndex::updateExtent(Slot slot, const Rect &extent)
{
    const IntRect old = cornerCells(mExtents[slot]), now = cornerCells(extent);
    bool sameCells =
        old.minX == now.minX && old.minY == now.minY && old.maxX == now.maxX && old.maxY == now.maxY;
    if (sameCells && (mPlaces[slot] == InWideList || isOrdered(extent)))
    {
        mExtents[slot] = extent;
        return;
    }
    if (sameCells) // the same filing, but the cells' shortcuts need an ordered extent
    {
        unplace(slot);
        mExtents[slot] = extent;
        placeWide(slot);
        return;
    }
    prefetchCells(now);
    unfile(slot);
    mExtents[slot] = extent;
    file(slot, extent, now, mTypes[slot]);
}

void GridIndex::setTypeNumber(Slot slot, U8 typeNumber)
{
    if (mTypes[slot] == typeNumber) return;
    untype(mTypes[slot]);
    if (mTypeCounts[typeNumber]++ == 0) mPresentTypes.set(typeNumber);
    mTypes[slot] = typeNumber;
    if (mPlaces[slot] != InCells) return;
    IntRect cells = cellRange(mExtents[slot]);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            CellRef cell = cellAt(x, y);
            cell.segment->addType(cell.sub, typeNumber);
        }
}

// ---- Filing ----

// Files the slot's extent, just stored, as the most recent filing; corners
// are its corner cells and type the slot's type. Both come from the caller:
// a load of the record's fields right after they were stored would wait for
// the stores.
void GridIndex::file(Slot slot, const Rect &extent, const IntRect &corners, U8 type)
{
    mFiledSeqs[slot] = mNextSeq++;
    mFilingsSinceRelayout++;
    const IntRect cells = cutRange(corners);
    sFiledCells += U32(cellCount(cells));

    bool narrow = isOrdered(extent) && cells.maxX - cells.minX < NarrowMaxCells &&
                  cells.maxY - cells.minY < NarrowMaxCells && (inTable(cells) || fitTable(cells));
    if (!narrow)
    {
        placeWide(slot);
        return;
    }

    mPlaces[slot] = InCells;
    if (cells.maxX - cells.minX <= 1 && cells.maxY - cells.minY <= 1)
    {
        fileSmall(slot, cells, type);
        return;
    }
    fileCells(slot, cells);
    CellRef first = cellAt(cells.minX, cells.minY);
    first.segment->insertFirst(first.sub, slot);
}

void GridIndex::fileCells(Slot slot, const IntRect &cells)
{
    const U8 type = mTypes[slot];
    for (S32 x = cells.minX; x <= cells.maxX; x++)
    {
        const U32 columnBits = slot | (x == cells.minX ? FirstColumnBit : 0);
        CellRef cell = cellAt(x, cells.minY);
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            cell.segment->insertEntry(cell.sub, columnBits | (y == cells.minY ? FirstRowBit : 0), type);
            if (++cell.sub == SegmentCells)
            {
                cell.segment++; // the column's next segment
                cell.sub = 0;
            }
        }
    }
}

// Most objects span one or two cells per axis. Their four cells are filed
// without a branch on the shape (a random shape would mispredict the loops
// of fileCells two or three times): a second column or row that the object
// lacks falls on its first one, not taken. The first cell takes the slot
// among its firsts as well.
void GridIndex::fileSmall(Slot slot, const IntRect &cells, U8 type)
{
    const U32 wide = U32(cells.maxX - cells.minX), tall = U32(cells.maxY - cells.minY); // 0 or 1
    const CellRef topLeft = cellAt(cells.minX, cells.minY);
    const S32 below = topLeft.sub + S32(tall);
    const CellRef bottomLeft = {topLeft.segment + (below >> SegmentShift), below & (SegmentCells - 1)};
    const ptrdiff_t nextColumn = ptrdiff_t(wide) * mSegmentsPerColumn;
    topLeft.segment->insertEntryIf(topLeft.sub, slot | FirstBits, type, 1);
    bottomLeft.segment->insertEntryIf(bottomLeft.sub, slot | FirstColumnBit, type, tall);
    (topLeft.segment + nextColumn)->insertEntryIf(topLeft.sub, slot | FirstRowBit, type, wide);
    (bottomLeft.segment + nextColumn)->insertEntryIf(bottomLeft.sub, slot, type, wide & tall);
    topLeft.segment->insertFirst(topLeft.sub, slot);
}

void GridIndex::placeWide(Slot slot)
{
    mPlaces[slot] = InWideList;
    mWidePositions[slot] = U32(mWide.size());
    mWide.push_back(slot);
}

void GridIndex::unfile(Slot slot)
{
    sFiledCells -= U32(cellCount(cellRange(mExtents[slot])));
    unplace(slot);
}

// Takes the slot out of the wide list or the cells; erasing keeps each cell
// in filing order.
void GridIndex::unplace(Slot slot)
{
    if (mPlaces[slot] == InWideList)
    {
        U32 position = mWidePositions[slot];
        mWide[position] = mWide.back();
        mWidePositions[mWide[position]] = position;
        mWide.pop_back();
        return;
    }
    IntRect cells = cellRange(mExtents[slot]);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            CellRef cell = cellAt(x, y);
            if (x == cells.minX && y == cells.minY) cell.segment->eraseFirst(cell.sub, findFirst(cell, slot));
            cell.segment->eraseEntry(cell.sub, findEntry(cell, slot));
        }
}

namespace
{
// The word among count whose masked bits are value; it must be there.
U32 *findMasked(U32 *words, size_t count, U32 value, U32 mask)
{
    size_t k = 0;
#if defined(__SSE2__)
    // Four at a time: cells of a crowded level hold a hundred entries.
    const __m128i wanted = _mm_set1_epi32(S32(value)), masks = _mm_set1_epi32(S32(mask));
    for (; k + 4 <= count; k += 4)
    {
        const __m128i four = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(words + k)), masks);
        const S32 hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
        if (hits) return words + k + size_t(__builtin_ctz(U32(hits)));
    }
#endif
    while ((words[k] & mask) != value)
        k++;
    return words + k;
}
} // namespace

U32 *GridIndex::findEntry(const CellRef &cell, Slot slot) const
{
    return findMasked(cell.segment->entries(cell.sub), cell.segment->entryCount(cell.sub), slot, SlotMask);
}

U32 *GridIndex::findFirst(const CellRef &cell, Slot slot) const
{
    return findMasked(cell.segment->firsts(cell.sub), cell.segment->firstCount(cell.sub), slot, ~0u);
}

void GridIndex::findWords(Slot slot, SlotWords &out) const
{
    out.count = 0;
    if (mPlaces[slot] != InCells) return;
    const IntRect cells = cellRange(mExtents[slot]);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
            out.words[out.count++] = findEntry(cellAt(x, y), slot);
    out.words[out.count++] = findFirst(cellAt(cells.minX, cells.minY), slot);
}

void GridIndex::clear()
{
    for (Slot slot = 0; slot < Slot(mPlaces.size()); slot++)
        if (mPlaces[slot] != Free) sFiledCells -= U32(cellCount(cellRange(mExtents[slot])));
    mExtents.clear();
    mObjects.clear();
    mStamps.clear();
    mTypes.clear();
    mPlaces.clear();
    mFiledSeqs.clear();
    mWidePositions.clear();
    mFreeSlots.clear();
    mWide.clear();
    std::fill(std::begin(mTypeCounts), std::end(mTypeCounts), 0);
    mPresentTypes = TypeMask();
    mLiveCount = 0;
    mFilingsSinceRelayout = 0;
    mSegments.clear();
    mRelayoutActive = false;
    mSegmentsPerColumn = 0;
}

// Renumbers the slots toward the order of the objects' first cells, the
// table x major, then the wide list, so that a query reads neighbouring
// slots: a pass starts once half as many filings as objects have been made
// since the last, and each query moves it on by RelayoutStepsPerQuery
// slots, so that none pays for the whole. Filings between the steps may
// shift the pass's place; that costs locality, never a result. The cells
// keep their filing order; only the numbers in them change.
void GridIndex::relayoutSome()
{
    if (!mRelayoutActive)
    {
        if (mFilingsSinceRelayout <= U64(mLiveCount / 2)) return;
        mRelayoutActive = true;
        mRelayoutSegment = 0;
        mRelayoutCell = 0;
        mRelayoutFirst = 0;
        mRelayoutNext = 0;
        mFilingsSinceRelayout = 0;
    }
    for (S32 step = 0; step < RelayoutStepsPerQuery;)
    {
        Slot slot;
        if (mRelayoutSegment < mSegments.size())
        {
            const GridSegment &segment = mSegments[mRelayoutSegment];
            if (mRelayoutFirst >= segment.firstCount(mRelayoutCell))
            {
                mRelayoutFirst = 0;
                if (++mRelayoutCell == SegmentCells)
                {
                    mRelayoutCell = 0;
                    mRelayoutSegment++;
                }
                continue;
            }
            slot = segment.firsts(mRelayoutCell)[mRelayoutFirst++];
        }
        else if (size_t wide = mRelayoutSegment - mSegments.size(); wide < mWide.size())
        {
            slot = mWide[wide];
            mRelayoutSegment++;
        }
        else
        {
            mRelayoutActive = false;
            return;
        }
        step++;
        if (slot < mRelayoutNext) continue; // placed already: filings moved the pass back
        swapSlots(slot, mRelayoutNext++);
    }
}

// Exchanges the numbers of a live slot and another, live or free.
void GridIndex::swapSlots(Slot live, Slot other)
{
    if (live == other) return;
    // Both found before either is renamed: the searches read the numbers.
    SlotWords liveWords, otherWords;
    findWords(live, liveWords);
    findWords(other, otherWords);
    for (U32 k = 0; k < liveWords.count; k++)
        *liveWords.words[k] = other | (*liveWords.words[k] & ~SlotMask);
    for (U32 k = 0; k < otherWords.count; k++)
        *otherWords.words[k] = live | (*otherWords.words[k] & ~SlotMask);
    if (mPlaces[live] == InWideList) mWide[mWidePositions[live]] = other;
    if (mPlaces[other] == InWideList) mWide[mWidePositions[other]] = live;
    std::swap(mExtents[live], mExtents[other]);
    std::swap(mObjects[live], mObjects[other]);
    std::swap(mStamps[live], mStamps[other]);
    std::swap(mTypes[live], mTypes[other]);
    std::swap(mPlaces[live], mPlaces[other]);
    std::swap(mFiledSeqs[live], mFiledSeqs[other]);
    std::swap(mWidePositions[live], mWidePositions[other]);
    mObjects[other]->mGridSlot = other;
    if (mPlaces[live] != Free)
        mObjects[live]->mGridSlot = live;
    else
        *std::find(mFreeSlots.begin(), mFreeSlots.end(), other) = live;
}

// ---- Queries ----

// The walk visits bucket (minX + i) AND 15 at step i; the filing holds the
// buckets (filed.minX + a) AND 15 for a below its width. The first step that
// meets one is 0 when the offset between the two minimums is below that
// width, else where the walk wraps round to filed.minX.
S32 GridIndex::walkPosition(const IntRect &filed, const IntRect &q)
{
    auto firstStep = [](S32 filedMin, S32 filedMax, S32 queryMin, S32 queryMax)
    {
        U32 offset = U32(queryMin - filedMin) & BucketAxisMask;
        S32 step = offset <= U32(filedMax - filedMin) ? 0 : BucketsPerAxis - S32(offset);
        return step <= queryMax - queryMin ? step : -1;
    };
    S32 x = firstStep(filed.minX, filed.maxX, q.minX, q.maxX);
    S32 y = firstStep(filed.minY, filed.maxY, q.minY, q.maxY);
    return x < 0 || y < 0 ? -1 : x * BucketsPerAxis + y;
}

U64 GridIndex::orderOf(S32 position, U64 filedSeq)
{
    return (U64(position) << PositionShift) | (MaxSeq - filedSeq);
}

bool GridIndex::overlaps(Slot slot, const Rect &r) const
{
    return mExtents[slot].intersects(r);
}

void GridIndex::query(const TypeMask &types, const Rect &r, U32 stamp, bool freshStamp,
                      Vector<DatabaseObject *> &found)
{
    if (mLiveCount == 0) return;
    if (mLiveCount >= RelayoutMinObjects) relayoutSome();

    // Words past the objects: the passes write before they decide.
    const size_t takenRoom = size_t(mLiveCount) + TakenSlack;
    if (sScratch->taken.size() < takenRoom) sScratch->taken.resize(takenRoom);
    Taken taken{sScratch->taken.data()};
    IntRect q = cellRange(r);
    if (isOrdered(r) && q.maxX - q.minX < DirectMaxCells && q.maxY - q.minY < DirectMaxCells)
    {
        bool allTypes = true;
        for (S32 w = 0; w < 4; w++)
            allTypes &= (mPresentTypes.words[w] & ~types.words[w]) == 0;
        allTypes ? walkCells<true>(types, r, q, taken) : walkCells<false>(types, r, q, taken);
    }
    else
    {
        std::vector<Candidate> &all = sScratch->merged;
        all.clear();
        collectAll(types, r, q, all);
        std::sort(all.begin(), all.end());
        for (const Candidate &c : all)
            taken.add(c.slot);
    }
    finish(taken, r, stamp, freshStamp, found);
}

// The overlaps settled on the extents kept by slot, then the objects
// looked up and stamped, by slot as well: each pass runs over the whole
// query, so that its loads overlap, and none reads an object itself. The
// walk takes every object whose cells meet the query's, so each is tested
// here.
void GridIndex::finish(const Taken &taken, const Rect &r, U32 stamp, bool freshStamp,
                       Vector<DatabaseObject *> &found) const
{
    const QueryBox box = prepareBox(r);
    U32 *slots = taken.words; // kept in place: the walk is done with them
    size_t kept = 0;
    for (size_t k = 0; k < taken.count; k++)
    {
        const Slot slot = taken.words[k];
        slots[kept] = slot;
        kept += overlapsFlat(mExtents[slot], box);
    }

    const S32 base = found.size();
    found.resize(base + S32(kept));
    DatabaseObject **out = found.address() + base;
    size_t appended = kept;
    if (freshStamp)
        for (size_t k = 0; k < kept; k++)
        {
            out[k] = mObjects[slots[k]];
            mStamps[slots[k]] = stamp;
        }
    else
    {
        appended = 0;
        for (size_t k = 0; k < kept; k++)
        {
            const Slot slot = slots[k];
            if (mStamps[slot] == stamp) continue;
            mStamps[slot] = stamp;
            out[appended++] = mObjects[slot];
        }
    }
    found.resize(base + S32(appended));
}

void GridIndex::collectWide(const TypeMask &types, const Rect &r, const IntRect &q,
                            std::vector<Candidate> &out) const
{
    for (Slot slot : mWide)
    {
        if (!types.has(mTypes[slot]) || !overlaps(slot, r)) continue;
        S32 position = walkPosition(cellRange(mExtents[slot]), q);
        if (position >= 0) out.push_back({orderOf(position, mFiledSeqs[slot]), slot});
    }
}

// Entries of one cell that a walk step takes, newest first: a step past the
// query's first column (row) takes only objects whose first column (row)
// this is, the others having been met before.
template <class Take>
void GridIndex::forEachTaken(const CellRef &cell, U32 needBits, const TypeMask &types, const Rect &r,
                             const Take &take) const
{
    const U32 *entries = cell.segment->entries(cell.sub);
    for (U32 k = 0; k < cell.segment->entryCount(cell.sub); k++)
    {
        U32 e = entries[k];
        Slot slot = e & SlotMask;
        if ((e & needBits) == needBits && types.has(mTypes[slot]) && overlaps(slot, r)) take(slot);
    }
}

// The entries a walk step takes from a cell, newest first, those that have
// needBits; with every type present matching, the type test is left out.
// The overlap is left to finish.
template <bool AllTypes>
[[gnu::always_inline]] inline void GridIndex::takeEntries(const U32 *entries, size_t count, U32 needBits,
                                                          const TypeMask &types, Taken &taken) const
{
    U32 *out = taken.words + taken.count;
    size_t kept = 0;
    const bool takesAll = !needBits && AllTypes;
    if (count == 0) return;
    if (count <= ShortCellEntries)
    {
        // A fixed number of steps, the missing ones repeating the oldest
        // entry untaken: a loop over a few entries would mispredict its
        // exit at nearly every cell of a sparse level.
#pragma GCC unroll 8
        for (size_t k = 0; k < ShortCellEntries; k++)
        {
            const U32 e = entries[k < count ? k : count - 1];
            out[kept] = e & SlotMask;
            kept += takesAll || ((k < count) & ((e & needBits) == needBits) &
                                 (AllTypes || types.has(mTypes[e & SlotMask])));
        }
        taken.count += takesAll ? count : kept;
        return;
    }
    for (size_t n = 0; n < count; n++)
    {
        U32 e = entries[n];
        out[kept] = e & SlotMask;
        kept += takesAll || (((e & needBits) == needBits) & (AllTypes || types.has(mTypes[e & SlotMask])));
    }
    taken.count += kept;
}

// A cell's firsts are taken whole, newest first: they are slots, held
// oldest first.
template <bool AllTypes>
[[gnu::always_inline]] inline void GridIndex::takeFirsts(const U32 *firsts, size_t count,
                                                         const TypeMask &types, Taken &taken) const
{
    U32 *out = taken.words + taken.count;
    const U32 *end = firsts + count;
    if (AllTypes)
    {
#if defined(__SSE2__)
        // Four at a time, reversed; the words read before the firsts are
        // the block's, and the taken list has room past what it keeps.
        static_assert(TakenSlack >= 3);
        for (size_t k = 0; k < count; k += 4)
        {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - k - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k),
                             _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 1, 2, 3)));
        }
#else
        std::reverse_copy(firsts, end, out);
#endif
        taken.count += count;
        return;
    }
    size_t kept = 0;
    for (size_t k = 0; k < count; k++)
    {
        out[kept] = end[-1 - ptrdiff_t(k)];
        kept += types.has(mTypes[out[kept]]);
    }
    taken.count += kept;
}

// The firsts of column x from row fromY to toY, all in the table, cell by
// cell (of the cells whose types match, when not every type does).
template <bool AllTypes>
void GridIndex::takeFirstRun(S32 x, S32 fromY, S32 toY, U32 cellTypes, const TypeMask &types,
                             Taken &taken) const
{
    const CellRef from = cellAt(x, fromY), to = cellAt(x, toY);
    for (const GridSegment *segment = from.segment; segment <= to.segment; segment++)
    {
        const S32 first = segment == from.segment ? from.sub : 0;
        const S32 last = segment == to.segment ? to.sub : SegmentCells - 1;
        for (S32 c = first; c <= last; c++)
            if (AllTypes || (segment->typeMask(c) & cellTypes))
                takeFirsts<AllTypes>(segment->firsts(c), segment->firstCount(c), types, taken);
    }
}

// One walk step in the table: past the first column and row only an
// object's first cell counts, and those are the cell's firsts.
template <bool AllTypes>
[[gnu::always_inline]] inline void GridIndex::takeCell(const CellRef &cell, U32 needBits, U32 cellTypes,
                                                       const TypeMask &types, Taken &taken) const
{
    const GridSegment &segment = *cell.segment;
    if (!AllTypes && !(segment.typeMask(cell.sub) & cellTypes)) return;
    if (needBits == FirstBits)
        takeFirsts<AllTypes>(segment.firsts(cell.sub), segment.firstCount(cell.sub), types, taken);
    else
        takeEntries<AllTypes>(segment.entries(cell.sub), segment.entryCount(cell.sub), needBits, types,
                              taken);
}

// A step where wide objects are first met too: both merged by filing order.
void GridIndex::takeCellAndWide(const CellRef *cell, U32 needBits, S32 position, const Candidate *wideBegin,
                                const Candidate *wideEnd, const TypeMask &types, const Rect &r,
                                Taken &taken) const
{
    std::vector<Candidate> &here = sScratch->cell;
    here.clear();
    if (cell)
        forEachTaken(*cell, needBits, types, r,
                     [&](Slot slot) {
                         here.push_back({orderOf(position, mFiledSeqs[slot]), slot});
                     });
    std::vector<Candidate> &merged = sScratch->merged;
    merged.clear();
    std::merge(here.begin(), here.end(), wideBegin, wideEnd, std::back_inserter(merged));
    for (const Candidate &c : merged)
        taken.add(c.slot);
}

// The walk, column by column and down each column.
template <bool AllTypes>
void GridIndex::walkCells(const TypeMask &types, const Rect &r, const IntRect &q, Taken &taken) const
{
    std::vector<Candidate> &wide = sScratch->wide;
    wide.clear();
    if (!mWide.empty())
    {
        collectWide(types, r, q, wide);
        std::sort(wide.begin(), wide.end());
    }
    size_t nextWide = 0;
    auto positionOf = [&wide](size_t k)
    { return k < wide.size() ? S32(wide[k].order >> PositionShift) : -1; };
    S32 widePosition = positionOf(0);

    const U32 cellTypes = types.folded();
    const S32 width = q.maxX - q.minX + 1;
    const S32 height = q.maxY - q.minY + 1;
    // The query's rows inside the table.
    const S32 rowsBegin = mSegments.empty() ? 0 : std::clamp(mTable.minY - q.minY, 0, height);
    const S32 rowsEnd = mSegments.empty() ? 0 : std::clamp(mTable.maxY - q.minY + 1, 0, height);
    const bool anyRows = rowsBegin < rowsEnd;

    // Every column's segments are asked for at once, so that their misses
    // overlap; the blocks they point to, a column ahead of the walk.
    auto columnSegments = [&](S32 x)
    { return std::pair(cellAt(x, q.minY + rowsBegin).segment, cellAt(x, q.minY + rowsEnd - 1).segment); };
    auto inColumns = [&](S32 x) { return anyRows && x >= mTable.minX && x <= mTable.maxX; };
    for (S32 x = q.minX; x <= q.maxX; x++)
        if (inColumns(x))
            for (auto [segment, last] = columnSegments(x); segment <= last; segment++)
                __builtin_prefetch(segment);
    auto prefetchColumn = [&](S32 x)
    {
        if (!inColumns(x)) return;
        for (auto [segment, last] = columnSegments(x); segment <= last; segment++)
            __builtin_prefetch(segment->block());
    };
    prefetchColumn(q.minX);
    for (S32 i = 0; i < width; i++)
    {
        const S32 x = q.minX + i;
        if (i + 1 < width) prefetchColumn(x + 1);
        const bool columnInTable = inColumns(x);
        const U32 columnNeed = i > 0 ? FirstColumnBit : 0;
        if (widePosition < 0 || widePosition >= (i + 1) * BucketsPerAxis)
        {
            // No wide object is first met in this column.
            if (!columnInTable) continue;
            if (rowsBegin == 0) takeCell<AllTypes>(cellAt(x, q.minY), columnNeed, cellTypes, types, taken);
            S32 j = std::max(rowsBegin, 1);
            if (j >= rowsEnd) continue;
            if (i > 0)
                takeFirstRun<AllTypes>(x, q.minY + j, q.minY + rowsEnd - 1, cellTypes, types, taken);
            else
                for (; j < rowsEnd; j++)
                    takeCell<AllTypes>(cellAt(x, q.minY + j), FirstRowBit, cellTypes, types, taken);
            continue;
        }
        for (S32 j = 0; j < height; j++)
        {
            const S32 position = i * BucketsPerAxis + j;
            const bool inTable = columnInTable && j >= rowsBegin && j < rowsEnd;
            const CellRef cell = inTable ? cellAt(x, q.minY + j) : CellRef{nullptr, 0};
            const U32 needBits = columnNeed | (j > 0 ? FirstRowBit : 0);
            if (position == widePosition)
            {
                size_t wideEnd = nextWide;
                while (positionOf(wideEnd) == position)
                    wideEnd++;
                bool typed = inTable && (cell.segment->typeMask(cell.sub) & cellTypes);
                takeCellAndWide(typed ? &cell : nullptr, needBits, position, wide.data() + nextWide,
                                wide.data() + wideEnd, types, r, taken);
                nextWide = wideEnd;
                widePosition = positionOf(nextWide);
            }
            else if (inTable)
                takeCell<AllTypes>(cell, needBits, cellTypes, types, taken);
        }
    }
}

// A query too wide for the walk, or with a reversed or NaN rectangle: every
// match with its walk position, to be sorted. Cells are visited when fewer
// than the objects, each object taken at its first cell inside the query;
// otherwise every slot is tested.
void GridIndex::collectAll(const TypeMask &types, const Rect &r, const IntRect &q,
                           std::vector<Candidate> &out) const
{
    collectWide(types, r, q, out);
    if (mSegments.empty()) return;
    auto add = [&](Slot slot)
    {
        S32 position = walkPosition(cellRange(mExtents[slot]), q);
        if (position >= 0) out.push_back({orderOf(position, mFiledSeqs[slot]), slot});
    };

    if (isOrdered(r))
    {
        IntRect raw(getCell(r.min.x), getCell(r.min.y), getCell(r.max.x), getCell(r.max.y));
        IntRect visit; // members set one by one: the constructor would reorder an empty range
        visit.minX = std::max(raw.minX, mTable.minX);
        visit.minY = std::max(raw.minY, mTable.minY);
        visit.maxX = std::min(raw.maxX, mTable.maxX);
        visit.maxY = std::min(raw.maxY, mTable.maxY);
        if (visit.minX > visit.maxX || visit.minY > visit.maxY) return;
        if (S64(visit.maxX - visit.minX + 1) * (visit.maxY - visit.minY + 1) <= mLiveCount)
        {
            const U32 cellTypes = types.folded();
            for (S32 x = visit.minX; x <= visit.maxX; x++)
                for (S32 y = visit.minY; y <= visit.maxY; y++)
                {
                    const CellRef cell = cellAt(x, y);
                    if (!(cell.segment->typeMask(cell.sub) & cellTypes)) continue;
                    U32 needBits = (x > raw.minX ? FirstColumnBit : 0) | (y > raw.minY ? FirstRowBit : 0);
                    forEachTaken(cell, needBits, types, r, add);
                }
            return;
        }
    }
    for (Slot slot = 0; slot < Slot(mPlaces.size()); slot++)
        if (mPlaces[slot] == InCells && types.has(mTypes[slot]) && overlaps(slot, r)) add(slot);
}

// ---- Diagnostics ----

std::vector<GridIndex::BucketEntry> GridIndex::bucketEntries() const
{
    std::vector<BucketEntry> entries;
    for (Slot slot = 0; slot < Slot(mPlaces.size()); slot++)
    {
        if (mPlaces[slot] == Free) continue;
        IntRect cells = cellRange(mExtents[slot]);
        for (S32 x = cells.minX; x <= cells.maxX; x++)
            for (S32 y = cells.minY; y <= cells.maxY; y++)
                entries.push_back(
                    {S32(U32(x) & BucketAxisMask), S32(U32(y) & BucketAxisMask), mFiledSeqs[slot], slot});
    }
    std::sort(entries.begin(), entries.end(),
              [](const BucketEntry &a, const BucketEntry &b)
              {
                  if (a.bucketX != b.bucketX) return a.bucketX < b.bucketX;
                  if (a.bucketY != b.bucketY) return a.bucketY < b.bucketY;
                  return a.filedSeq > b.filedSeq;
              });
    return entries;
}

} // namespace Vyn
