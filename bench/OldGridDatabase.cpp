/*
 * Files objects by extent in bucket chains and takes them out again. Adding turns the extent into
 * a cell range and pushes one pool entry per cell; removing works the range out again from the
 * object's current extent, so it must still cover the buckets used when adding. The pool and the
 * database count are globals without a lock, so all databases belong on one thread.
 */
#include "OldGridDatabase.h"

#include "tnl/tnlDataChunker.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace OldGrid
{

// One object's place in one bucket: an extent over 2 by 3 cells takes six entries.
struct BucketEntry
{
    Object *object = nullptr;
    BucketEntry *next = nullptr;
};

namespace
{
constexpr U32 EntryPoolBlockBytes = DefaultChunkSize;
constexpr F32 FloatS32Limit = 2147483648.0f; // 2^31, the first float above the S32 range
constexpr U32 BucketAxisMask = OldGridDatabase::BucketsPerAxis - 1;

// Shared by every database, from the first constructed to the last
// destroyed, so filing and re-filing allocates nothing after warm-up.
ClassChunker<BucketEntry> *gEntryPool = nullptr;
U32 gLiveDatabaseCount = 0;

// The last element fills the gap, so the order changes, unlike in eraseFirst. Returns false when
// the object is absent.
bool swapRemove(Vector<DatabaseObject *> &list, DatabaseObject *object)
{
    for (S32 i = 0; i < list.size(); i++)
        if (list[i] == object)
        {
            list[i] = list.last();
            list.pop_back();
            return true;
        }
    return false;
}

void eraseFirst(Vector<DatabaseObject *> &list, DatabaseObject *object)
{
    for (S32 i = 0; i < list.size(); i++)
        if (list[i] == object)
        {
            list.erase(i);
            return;
        }
}
} // namespace

OldGridDatabase::OldGridDatabase()
{
    if (!gEntryPool) gEntryPool = new ClassChunker<BucketEntry>(EntryPoolBlockBytes);
    gLiveDatabaseCount++;
}

// Writes to every object still filed, so those must still be alive. An object in several buckets
// is detached repeatedly, with the same result.
OldGridDatabase::~OldGridDatabase()
{
    for (BucketEntry *&head : mBuckets)
        while (head)
        {
            BucketEntry *entry = head;
            head = entry->next;
            entry->object->mOldDatabase = nullptr;
            gEntryPool->free(entry);
        }
    if (--gLiveDatabaseCount == 0)
    {
        delete gEntryPool;
        gEntryPool = nullptr;
    }
}

U32 OldGridDatabase::getLiveEntryCount()
{
    return gEntryPool ? gEntryPool->getLiveCount() : 0;
}

S32 OldGridDatabase::getCell(F32 coordinate)
{
    if (std::isnan(coordinate)) return 0;
    // Converting a float outside the S32 range is undefined, so such values go to the outermost
    // cells, 8388607 and -8388608.
    if (coordinate >= FloatS32Limit) return std::numeric_limits<S32>::max() >> CellSizeShift;
    if (coordinate < -FloatS32Limit) return std::numeric_limits<S32>::min() >> CellSizeShift;
    // 300 gives cell 1 and -1 gives cell -1, but -0.5 truncates to 0 and lands in cell 0.
    return S32(coordinate) >> CellSizeShift; // truncation toward zero, then an arithmetic shift
}

S32 OldGridDatabase::getBucket(S32 cellX, S32 cellY)
{
    // The mask wraps negative cells too: (17, -1) becomes 1 and 15, so bucket 1 * 16 + 15 = 31.
    return S32((U32(cellX) & BucketAxisMask) * BucketsPerAxis + (U32(cellY) & BucketAxisMask));
}

// A range wider than the bucket grid is cut to BucketsPerAxis cells, which
// still touches every bucket of that axis once. The difference is compared
// unsigned, so a reversed range counts as wide.
IntRect OldGridDatabase::cellRange(const Rect &extents)
{
    IntRect cells;
    cells.minX = getCell(extents.min.x);
    cells.minY = getCell(extents.min.y);
    cells.maxX = getCell(extents.max.x);
    cells.maxY = getCell(extents.max.y);
    // Cells 5 to 25 differ by 20 and are cut to 5 to 20, which is 16 cells.
    if (U32(cells.maxX - cells.minX) >= U32(BucketsPerAxis)) cells.maxX = cells.minX + BucketsPerAxis - 1;
    if (U32(cells.maxY - cells.minY) >= U32(BucketsPerAxis)) cells.maxY = cells.minY + BucketsPerAxis - 1;
    return cells;
}

void OldGridDatabase::fileInBuckets(Object *object, const Rect &extents)
{
    IntRect cells = cellRange(extents);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            BucketEntry *&head = mBuckets[getBucket(x, y)];
            BucketEntry *entry = gEntryPool->alloc();
            entry->object = object;
            entry->next = head;
            head = entry;
        }
}

// Each cell of a filed range is a different bucket, so this removes exactly
// the entries fileInBuckets made for the same extent.
void OldGridDatabase::unfileFromBuckets(Object *object, const Rect &extents)
{
    IntRect cells = cellRange(extents);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
            for (BucketEntry **link = &mBuckets[getBucket(x, y)]; *link; link = &(*link)->next)
                if ((*link)->object == object)
                {
                    // link points at the bucket's head or the previous entry's next, so removing
                    // the first entry needs no special case.
                    BucketEntry *entry = *link;
                    *link = entry->next;
                    gEntryPool->free(entry);
                    break;
                }
}

Vector<DatabaseObject *> *OldGridDatabase::kindListFor(U8 typeNumber)
{
    switch (typeNumber)
    {
    case TypeNumber::GoalZone:
        return &mGoalZones;
    case TypeNumber::Flag:
        return &mFlags;
    case TypeNumber::SpyBug:
        return &mSpyBugs;
    default:
        return nullptr;
    }
}

void OldGridDatabase::addToDatabase(Object *object)
{
    // An object already filed in this or another OldGridDatabase is left alone, so no list holds
    // it twice.
    if (object->mOldDatabase || !object->isDatabasable()) return;
    object->mOldDatabase = this;
    fileInBuckets(object, object->getExtent());
    mAllObjects.push_back(object);
    if (Vector<DatabaseObject *> *kindList = kindListFor(object->getObjectTypeNumber()))
        kindList->push_back(object);
}

void OldGridDatabase::removeFromDatabase(Object *object)
{
    if (object->mOldDatabase != this) return;
    object->mOldDatabase = nullptr;
    unfileFromBuckets(object, object->getExtent());
    // Keeps the order of adding, which removeAll's backward walk relies on.
    eraseFirst(mAllObjects, object);

    Vector<DatabaseObject *> *kindList = kindListFor(object->getObjectTypeNumber());
    // The list is chosen by the current type number; on a miss all three are searched, which
    // covers a type changed since adding.
    if (!kindList || !swapRemove(*kindList, object))
        for (Vector<DatabaseObject *> *list : {&mGoalZones, &mFlags, &mSpyBugs})
            if (swapRemove(*list, object)) break;
}

void OldGridDatabase::removeAll()
{
    // Going from the newest, each entry sought is at the front of its chain, so unfiling need not
    // walk further.
    for (S32 i = mAllObjects.size(); i-- > 0;)
    {
        Object *object = static_cast<Object *>(mAllObjects[i]);
        object->mOldDatabase = nullptr;
        unfileFromBuckets(object, object->getExtent());
    }
    mAllObjects.clear();
    mGoalZones.clear();
    mFlags.clear();
    mSpyBugs.clear();
}

} // namespace OldGrid
