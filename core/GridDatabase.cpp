#include "core/GridDatabase.h"

#include "core/GeomUtils.h"
#include "tnl/tnlDataChunker.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace Vyn
{

struct GridBucketEntry
{
    DatabaseObject *object = nullptr;
    GridBucketEntry *next = nullptr;
};

namespace
{
constexpr U32 EntryPoolBlockBytes = DefaultChunkSize;
constexpr F32 FloatS32Limit = 2147483648.0f; // 2^31, the first float above the S32 range
constexpr U32 BucketAxisMask = GridDatabase::BucketsPerAxis - 1;

// Shared by every database; see the header's thread note. The pool lives
// from the first database constructed to the last destroyed, so filing and
// re-filing objects allocates nothing after warm-up.
ClassChunker<GridBucketEntry> *gEntryPool = nullptr;
U32 gLiveDatabaseCount = 0;
U32 gNextDatabaseId = 0;
U32 gQueryStamp = 0;
Vector<DatabaseObject *> gTypeLosCandidates;
Vector<DatabaseObject *> gTestLosCandidates;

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

// ---- Construction and the shared entry pool ----

GridDatabase::GridDatabase(std::unique_ptr<WallSegmentManagerInterface> wallSegmentManager)
    : mDatabaseId(gNextDatabaseId++), mWallSegmentManager(std::move(wallSegmentManager))
{
    if (!gEntryPool) gEntryPool = new ClassChunker<GridBucketEntry>(EntryPoolBlockBytes);
    gLiveDatabaseCount++;
}

GridDatabase::~GridDatabase()
{
    removeEverythingFromDatabase();
    mWallSegmentManager.reset();
    if (--gLiveDatabaseCount == 0)
    {
        delete gEntryPool;
        gEntryPool = nullptr;
    }
}

bool GridDatabase::hasEntryPool()
{
    return gEntryPool != nullptr;
}

U32 GridDatabase::getLiveEntryCount()
{
    return gEntryPool ? gEntryPool->getLiveCount() : 0;
}

// ---- Cells and buckets ----

S32 GridDatabase::getCell(F32 coordinate)
{
    if (std::isnan(coordinate)) return 0;
    if (coordinate >= FloatS32Limit) return std::numeric_limits<S32>::max() >> CellSizeShift;
    if (coordinate < -FloatS32Limit) return std::numeric_limits<S32>::min() >> CellSizeShift;
    return S32(coordinate) >> CellSizeShift; // truncation toward zero, then an arithmetic shift
}

S32 GridDatabase::getBucket(S32 cellX, S32 cellY)
{
    return S32((U32(cellX) & BucketAxisMask) * BucketsPerAxis + (U32(cellY) & BucketAxisMask));
}

// A range wider than the bucket grid is cut to BucketsPerAxis cells, which
// still touches every bucket of that axis once. The difference is compared
// unsigned, so a reversed range counts as wide.
IntRect GridDatabase::cellRange(const Rect &extents)
{
    IntRect cells;
    cells.minX = getCell(extents.min.x);
    cells.minY = getCell(extents.min.y);
    cells.maxX = getCell(extents.max.x);
    cells.maxY = getCell(extents.max.y);
    if (U32(cells.maxX - cells.minX) >= U32(BucketsPerAxis)) cells.maxX = cells.minX + BucketsPerAxis - 1;
    if (U32(cells.maxY - cells.minY) >= U32(BucketsPerAxis)) cells.maxY = cells.minY + BucketsPerAxis - 1;
    return cells;
}

void GridDatabase::fileInBuckets(DatabaseObject *object, const Rect &extents)
{
    IntRect cells = cellRange(extents);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            GridBucketEntry *&head = mBuckets[getBucket(x, y)];
            GridBucketEntry *entry = gEntryPool->alloc();
            entry->object = object;
            entry->next = head;
            head = entry;
        }
}

// Each cell of a filed range is a different bucket, so this removes exactly
// the entries fileInBuckets made for the same extent.
void GridDatabase::unfileFromBuckets(DatabaseObject *object, const Rect &extents)
{
    IntRect cells = cellRange(extents);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
        {
            for (GridBucketEntry **link = &mBuckets[getBucket(x, y)]; *link; link = &(*link)->next)
                if ((*link)->object == object)
                {
                    GridBucketEntry *entry = *link;
                    *link = entry->next;
                    gEntryPool->free(entry);
                    break;
                }
        }
}

void GridDatabase::updateExtentInBuckets(DatabaseObject *object, const Rect &oldExtents,
                                         const Rect &newExtents)
{
    bool sameCells = getCell(oldExtents.min.x) == getCell(newExtents.min.x) &&
                     getCell(oldExtents.min.y) == getCell(newExtents.min.y) &&
                     getCell(oldExtents.max.x) == getCell(newExtents.max.x) &&
                     getCell(oldExtents.max.y) == getCell(newExtents.max.y);
    if (sameCells) return;
    unfileFromBuckets(object, oldExtents);
    fileInBuckets(object, newExtents);
}

// ---- Adding and removing ----

Vector<DatabaseObject *> *GridDatabase::kindListFor(U8 typeNumber)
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

void GridDatabase::addToDatabase(DatabaseObject *object)
{
    if (object->mDatabase || !object->isDatabasable()) return;
    object->mDatabase = this;
    fileInBuckets(object, object->mExtent);
    mAllObjects.push_back(object);
    if (Vector<DatabaseObject *> *kindList = kindListFor(object->mObjectTypeNumber))
        kindList->push_back(object);
}

void GridDatabase::addToDatabase(const Vector<DatabaseObject *> &objects)
{
    for (DatabaseObject *object : objects)
        addToDatabase(object);
}

void GridDatabase::removeFromDatabase(DatabaseObject *object, bool deleteObject)
{
    if (object->mDatabase != this) return;
    object->mDatabase = nullptr;
    unfileFromBuckets(object, object->mExtent);
    eraseFirst(mAllObjects, object);

    // Normally the list of its type; an object whose type number changed
    // while it was here (deletion marks it 36) must still leave the list it
    // was filed in, or a dangling pointer would stay behind.
    Vector<DatabaseObject *> *kindList = kindListFor(object->mObjectTypeNumber);
    if (!kindList || !swapRemove(*kindList, object))
        for (Vector<DatabaseObject *> *list : {&mGoalZones, &mFlags, &mSpyBugs})
            if (swapRemove(*list, object)) break;

    if (deleteObject) delete object;
}

void GridDatabase::removeEverythingFromDatabase()
{
    for (GridBucketEntry *&head : mBuckets)
    {
        while (head)
        {
            GridBucketEntry *entry = head;
            head = entry->next;
            entry->object->mDatabase = nullptr;
            gEntryPool->free(entry);
        }
    }
    mGoalZones.clear();
    mFlags.clear();
    mSpyBugs.clear();

    // Detached first, so the objects' own destructors find themselves in no database.
    Vector<DatabaseObject *> objects = std::move(mAllObjects);
    mAllObjects.clear();
    for (DatabaseObject *object : objects)
    {
        object->mDatabase = nullptr;
        delete object;
    }

    if (mWallSegmentManager) mWallSegmentManager->clear();
}

// ---- Lists ----

DatabaseObject *GridDatabase::getObjectByIndex(S32 index) const
{
    return index >= 0 && index < mAllObjects.size() ? mAllObjects[index] : nullptr;
}

void GridDatabase::copyObjectList(Vector<DatabaseObject *> &objects) const
{
    objects = mAllObjects;
}

const Vector<DatabaseObject *> *GridDatabase::getObjectListForType(U8 typeNumber) const
{
    return const_cast<GridDatabase *>(this)->kindListFor(typeNumber);
}

S32 GridDatabase::getObjectCountOfType(U8 typeNumber) const
{
    const Vector<DatabaseObject *> *kindList = getObjectListForType(typeNumber);
    return kindList ? kindList->size() : 0;
}

bool GridDatabase::hasObjectOfType(U8 typeNumber) const
{
    if (const Vector<DatabaseObject *> *kindList = getObjectListForType(typeNumber))
        return !kindList->empty();
    for (const DatabaseObject *object : mAllObjects)
        if (object->mObjectTypeNumber == typeNumber) return true;
    return false;
}

// ---- Scans of all objects ----

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &found) const
{
    for (DatabaseObject *object : mAllObjects)
        if (object->mObjectTypeNumber == typeNumber) found.push_back(object);
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &found) const
{
    for (DatabaseObject *object : mAllObjects)
        if (testFunc(object->mObjectTypeNumber)) found.push_back(object);
}

namespace
{
bool typeInList(const Vector<U8> &types, U8 typeNumber)
{
    return std::find(types.begin(), types.end(), typeNumber) != types.end();
}
} // namespace

void GridDatabase::findObjects(const Vector<U8> &types, Vector<DatabaseObject *> &found) const
{
    for (DatabaseObject *object : mAllObjects)
        if (typeInList(types, object->mObjectTypeNumber)) found.push_back(object);
}

// ---- Bucket queries ----

template <class Matches>
void GridDatabase::bucketQuery(const Matches &matches, Vector<DatabaseObject *> &found, const Rect &extents,
                               bool sameQuery)
{
    if (!sameQuery) gQueryStamp++;
    const U32 stamp = gQueryStamp; // a local, so stores to objects need not reload it

    IntRect cells = cellRange(extents);
    for (S32 x = cells.minX; x <= cells.maxX; x++)
        for (S32 y = cells.minY; y <= cells.maxY; y++)
            for (GridBucketEntry *entry = mBuckets[getBucket(x, y)]; entry; entry = entry->next)
            {
                DatabaseObject *object = entry->object;
                if (object->mQueryStamp == stamp || !matches(object->mObjectTypeNumber) ||
                    !object->mExtent.intersects(extents))
                    continue;
                object->mQueryStamp = stamp;
                found.push_back(object);
            }
}

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &found, const Rect &extents)
{
    bucketQuery([typeNumber](U8 type) { return type == typeNumber; }, found, extents, false);
}

void GridDatabase::findObjects(const Vector<U8> &types, Vector<DatabaseObject *> &found, const Rect &extents)
{
    bucketQuery([&types](U8 type) { return typeInList(types, type); }, found, extents, false);
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &found, const Rect &extents,
                               bool sameQuery)
{
    bucketQuery(testFunc, found, extents, sameQuery);
}

// ---- Line of sight ----

template <class Matches>
DatabaseObject *GridDatabase::findFirstHit(const Matches &matches, Vector<DatabaseObject *> &candidates,
                                           U32 stateIndex, const Point &start, const Point &end,
                                           F32 &collisionTime, Point &surfaceNormal)
{
    candidates.clear();
    bucketQuery(matches, candidates, Rect(start, end), false);

    collisionTime = 1;
    DatabaseObject *result = nullptr;
    Point normal;
    for (DatabaseObject *candidate : candidates)
    {
        if (!candidate->isCollisionEnabled()) continue;

        F32 t;
        const Vector<Point> *poly = candidate->getCollisionPoly();
        if (!poly)
        {
            Point centre;
            F32 radius;
            if (candidate->getCollisionCircle(stateIndex, centre, radius) &&
                circleSegmentIntersect(centre, radius, start, end, t) && t < collisionTime)
            {
                collisionTime = t;
                normal = (start + (end - start) * t) - centre;
                result = candidate;
            }
        }
        else if (!poly->empty())
        {
            Point edgeNormal;
            if (polygonSegmentIntersect(poly->address(), poly->size(), true, start, end, t, edgeNormal) &&
                t < collisionTime)
            {
                collisionTime = t;
                normal = edgeNormal;
                result = candidate;
            }
        }
    }

    if (result)
    {
        normal.normalize();
        surfaceNormal = normal;
    }
    return result;
}

DatabaseObject *GridDatabase::findObjectLOS(U8 typeNumber, U32 stateIndex, const Point &start,
                                            const Point &end, F32 &collisionTime, Point &surfaceNormal)
{
    return findFirstHit([typeNumber](U8 type) { return type == typeNumber; }, gTypeLosCandidates, stateIndex,
                        start, end, collisionTime, surfaceNormal);
}

DatabaseObject *GridDatabase::findObjectLOS(TestFunc testFunc, U32 stateIndex, const Point &start,
                                            const Point &end, F32 &collisionTime, Point &surfaceNormal)
{
    return findFirstHit(testFunc, gTestLosCandidates, stateIndex, start, end, collisionTime, surfaceNormal);
}

bool GridDatabase::pointCanSeePoint(const Point &a, const Point &b)
{
    F32 t;
    Point normal;
    return findObjectLOS(isWallType, 0, a, b, t, normal) == nullptr;
}

// ---- Level-wide measures, copies and diagnostics ----

// Objects of type Unknown are left out: callers want the bounds of the
// level's real objects.
Rect GridDatabase::computeExtents() const
{
    Rect extents;
    bool any = false;
    for (const DatabaseObject *object : mAllObjects)
    {
        if (object->mObjectTypeNumber == TypeNumber::Unknown) continue;
        if (any)
            extents.unionRect(object->mExtent);
        else
            extents = object->mExtent;
        any = true;
    }
    return extents;
}

void GridDatabase::computeSelectionMinMax(Point &min, Point &max) const
{
    constexpr F32 Largest = std::numeric_limits<F32>::max();
    min.set(Largest, Largest);
    max.set(-Largest, -Largest);
    for (const DatabaseObject *object : mAllObjects)
    {
        if (!object->isSelectedInEditor()) continue;
        for (S32 i = 0; i < object->getVertCount(); i++)
        {
            Point p = object->getVert(i);
            min.set(std::min(min.x, p.x), std::min(min.y, p.y));
            max.set(std::max(max.x, p.x), std::max(max.y, p.y));
        }
    }
}

namespace
{
// Walls sort last; the others by geometry kind, polygons first.
S32 copySortKey(const DatabaseObject *object)
{
    return isWallType(object->getObjectTypeNumber()) ? -1 : S32(object->getGeomType());
}
} // namespace

void GridDatabase::copyFrom(const GridDatabase &other)
{
    mAllObjects.reserve(mAllObjects.size() + other.mAllObjects.size());
    mGoalZones.reserve(mGoalZones.size() + other.mGoalZones.size());
    mFlags.reserve(mFlags.size() + other.mFlags.size());
    mSpyBugs.reserve(mSpyBugs.size() + other.mSpyBugs.size());

    for (const DatabaseObject *object : other.mAllObjects)
    {
        DatabaseObject *copy = object->clone();
        if (!copy) continue;
        addToDatabase(copy);
        if (copy->mDatabase != this) // not databasable: nobody else would own it
            delete copy;
    }

    if (mAllObjects.size() >= 2)
        std::sort(mAllObjects.begin(), mAllObjects.end(),
                  [](const DatabaseObject *a, const DatabaseObject *b)
                  { return copySortKey(a) > copySortKey(b); });
}

void GridDatabase::dumpBuckets() const
{
    for (S32 x = 0; x < BucketsPerAxis; x++)
        for (S32 y = 0; y < BucketsPerAxis; y++)
            for (GridBucketEntry *entry = mBuckets[getBucket(x, y)]; entry; entry = entry->next)
            {
                logAnyType("Found object in (%d,%d) with extents %s", x, y,
                           entry->object->mExtent.toString().c_str());
                logAnyType("Obj coords: %s", entry->object->getPos().toString().c_str());
            }
}

} // namespace Vyn
