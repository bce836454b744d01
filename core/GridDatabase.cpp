/*
 * Keeps a level's objects in one ordered list, in short lists for three types and in a grid index,
 * and answers lookups by type, area and line of sight. Adding and removing keep these in step with
 * the database pointer, grid slot and list index stored in each object. A removal leaves a null
 * hole in the main list, so readers go through objectList, which closes the holes first. Area
 * queries share one stamp across all databases; sight queries gather candidates through them and
 * then test exact shapes. Objects still filed when the database is emptied or destroyed are
 * deleted with it.
 */
#include "core/GridDatabase.h"

#include "core/GeomUtils.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace Vyn
{

namespace
{
// Masking equals a modulo only while BucketsPerAxis is a power of two.
constexpr U32 BucketAxisMask = GridDatabase::BucketsPerAxis - 1;

// Shared by every database; see the header's thread note.
U32 gNextDatabaseId = 0;
// Identifies the current area query. bucketQuery raises it for a fresh query and leaves it alone
// for a continued one.
U32 gQueryStamp = 0;
// Each list is refilled by every sight query of its kind, on any database. Calls made on a
// candidate during the search must not start another query of the same kind, or the list would
// change under the loop.
Vector<DatabaseObject *> gTypeLosCandidates;
Vector<DatabaseObject *> gTestLosCandidates;

// Fills the gap with the last element, so order is not kept: removing b from a, b, c, d leaves a,
// d, c. Returns false when the object is not in the list.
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
} // namespace

// ---- Construction ----

GridDatabase::GridDatabase(std::unique_ptr<WallSegmentManagerInterface> wallSegmentManager)
    : mDatabaseId(gNextDatabaseId++), mWallSegmentManager(std::move(wallSegmentManager))
{
}

GridDatabase::~GridDatabase()
{
    // This must run while the wall segment manager still exists, because it clears the manager as
    // its last step.
    removeEverythingFromDatabase();
    mWallSegmentManager.reset();
}

bool GridDatabase::hasEntryPool()
{
    return GridIndex::hasSharedStorage();
}

U32 GridDatabase::getLiveEntryCount()
{
    return GridIndex::getFiledCellCount();
}

S32 GridDatabase::getBucket(S32 cellX, S32 cellY)
{
    // The unsigned conversion makes negative cells wrap cleanly: with 16 buckets per axis, cell -1
    // maps to 15. Cells a whole axis apart share a bucket, so (17, 2) and (1, 2) both give 1 * 16
    // + 2 = 18.
    return S32((U32(cellX) & BucketAxisMask) * BucketsPerAxis + (U32(cellY) & BucketAxisMask));
}

// The object must be filed here, since its grid slot is used unchecked. Only the index is told of
// the new extents; object->mExtent is not written.
void GridDatabase::updateExtentInBuckets(DatabaseObject *object, const Rect &newExtents)
{
    mChangeCount++;
    mIndex.updateExtent(object->mGridSlot, newExtents);
}

// Only the index learns the new type. The short type lists stay as they are, which is why
// removeFromDatabase may have to search all of them.
void GridDatabase::updateTypeNumber(DatabaseObject *object, U8 typeNumber)
{
    mChangeCount++;
    mIndex.setTypeNumber(object->mGridSlot, typeNumber);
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
    // An object already in a database, this one or another, is ignored, so no object gets two
    // owners.
    if (object->mDatabase || !object->isDatabasable()) return;
    mChangeCount++;
    object->mDatabase = this;
    object->mGridSlot = mIndex.insert(object, object->mExtent, object->mObjectTypeNumber);
    // Read before the push, so it is the slot the object is about to take. Holes count as slots
    // until objectList renumbers the list.
    object->mListIndex = U32(mAllObjects.size());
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
    // An object filed elsewhere is left alone, and is not deleted even when deleteObject is set.
    if (object->mDatabase != this) return;
    mChangeCount++;
    object->mDatabase = nullptr;
    mIndex.remove(object->mGridSlot);

    // A hole keeps the others in order without shifting them; the next read
    // closes the holes, and so does a list that is more hole than object.
    mAllObjects[S32(object->mListIndex)] = nullptr;
    // With 10 slots the sixth hole triggers the compaction. Its linear cost is thus spread over
    // the many removals that came before it.
    if (++mListHoles > mAllObjects.size() / 2) objectList();

    // Normally the list of its type; an object whose type number changed
    // while it was here (deletion marks it 36) must still leave the list it
    // was filed in, or a dangling pointer would stay behind.
    Vector<DatabaseObject *> *kindList = kindListFor(object->mObjectTypeNumber);
    if (!kindList || !swapRemove(*kindList, object))
        for (Vector<DatabaseObject *> *list : {&mGoalZones, &mFlags, &mSpyBugs})
            if (swapRemove(*list, object)) break;

    // Deletion comes last because the steps above still read the object's slot, list index and
    // type.
    if (deleteObject) delete object;
}

// Compacts in place and keeps the order. The write position never passes the read position, so no
// unread entry is lost: A, null, C becomes A, C, and C gets index 1. The returned list is free of
// holes only until the next removal, so a caller that removes objects while walking should take a
// copy.
const Vector<DatabaseObject *> &GridDatabase::objectList() const
{
    if (mListHoles == 0) return mAllObjects;
    S32 kept = 0;
    for (DatabaseObject *object : mAllObjects)
        if (object)
        {
            object->mListIndex = U32(kept);
            mAllObjects[kept++] = object;
        }
    mAllObjects.resize(kept);
    mListHoles = 0;
    return mAllObjects;
}

void GridDatabase::removeEverythingFromDatabase()
{
    // Detached first, so the objects' own destructors find themselves in no database.
    Vector<DatabaseObject *> objects = objectList();
    mChangeCount++;
    for (DatabaseObject *object : objects)
        object->mDatabase = nullptr;
    mIndex.clear();
    mAllObjects.clear();
    mGoalZones.clear();
    mFlags.clear();
    mSpyBugs.clear();

    // By now the lists and the index are empty and the objects detached, so a removal requested
    // from a destructor returns at once.
    for (DatabaseObject *object : objects)
        delete object;

    if (mWallSegmentManager) mWallSegmentManager->clear();
}

// ---- Lists ----

DatabaseObject *GridDatabase::getObjectByIndex(S32 index) const
{
    // Indexes refer to the compacted list and shift after a removal: once A leaves A, B, C, index
    // 0 is B.
    const Vector<DatabaseObject *> &objects = objectList();
    return index >= 0 && index < objects.size() ? objects[index] : nullptr;
}

// Replaces the target's contents, unlike findObjects, which appends. The copy of the pointers is
// unaffected by later additions and removals.
void GridDatabase::copyObjectList(Vector<DatabaseObject *> &objects) const
{
    objects = objectList();
}

const Vector<DatabaseObject *> *GridDatabase::getObjectListForType(U8 typeNumber) const
{
    // The cast is only there to reuse kindListFor, which picks a member's address and changes
    // nothing. Types without a list of their own give null.
    return const_cast<GridDatabase *>(this)->kindListFor(typeNumber);
}

S32 GridDatabase::getObjectCountOfType(U8 typeNumber) const
{
    const Vector<DatabaseObject *> *kindList = getObjectListForType(typeNumber);
    return kindList ? kindList->size() : 0;
}

bool GridDatabase::hasObjectOfType(U8 typeNumber) const
{
    // The three listed types are answered without a scan; other types walk the objects until the
    // first match.
    if (const Vector<DatabaseObject *> *kindList = getObjectListForType(typeNumber))
        return !kindList->empty();
    for (const DatabaseObject *object : objectList())
        if (object->mObjectTypeNumber == typeNumber) return true;
    return false;
}

// ---- Scans of all objects ----

void GridDatabase::findObjects(U8 typeNumber, Vector<DatabaseObject *> &found) const
{
    // Matches are appended in list order; what the caller already had in found stays.
    for (DatabaseObject *object : objectList())
        if (object->mObjectTypeNumber == typeNumber) found.push_back(object);
}

void GridDatabase::findObjects(TestFunc testFunc, Vector<DatabaseObject *> &found) const
{
    for (DatabaseObject *object : objectList())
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
    for (DatabaseObject *object : objectList())
        if (typeInList(types, object->mObjectTypeNumber)) found.push_back(object);
}

// ---- Bucket queries ----

template <class Matches>
void GridDatabase::bucketQuery(const Matches &matches, Vector<DatabaseObject *> &found, const Rect &extents,
                               bool sameQuery)
{
    // With sameQuery the last stamp is used again, so the index sees both calls as one query. No
    // fresh query may run in between, on any database, because it would raise the shared stamp.
    if (!sameQuery) gQueryStamp++;
    const U32 stamp = gQueryStamp; // a local, so stores to objects need not reload it

    // The predicate receives type numbers only, so it cannot select by any other property of an
    // object.
    mIndex.query(mIndex.typesMatching(matches), extents, stamp, !sameQuery, found);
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
    // The box spanned by the two points also takes in objects the line misses, so the exact tests
    // below decide.
    bucketQuery(matches, candidates, Rect(start, end), false);

    // This is the value left when nothing is hit. As hits must be strictly smaller, a contact
    // exactly at the end does not count, and of two equal contacts the first candidate wins.
    collisionTime = 1;
    DatabaseObject *result = nullptr;
    Point normal;
    for (DatabaseObject *candidate : candidates)
    {
        if (!candidate->isCollisionEnabled()) continue;

        F32 t;
        // The polygon takes precedence: the circle is asked for only when there is none, and an
        // empty polygon means no hit at all.
        const Vector<Point> *poly = candidate->getCollisionPoly();
        if (!poly)
        {
            Point centre;
            F32 radius;
            // The order of the conditions matters, as centre, radius and t hold no value until the
            // calls before them succeed.
            if (candidate->getCollisionCircle(stateIndex, centre, radius) &&
                circleSegmentIntersect(centre, radius, start, end, t) && t < collisionTime)
            {
                collisionTime = t;
                // Points from the centre to the contact. For radius 5 at the origin and a line
                // from (10, 0) to (-10, 0), t is 0.25, the contact is (5, 0) and the final normal
                // is (1, 0).
                normal = (start + (end - start) * t) - centre;
                result = candidate;
            }
        }
        else if (!poly->empty())
        {
            // Kept apart from normal because the test writes it even for a hit farther away than
            // the best so far.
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

    // Only the winner's normal is normalised. Without a hit surfaceNormal keeps the caller's
    // value, while collisionTime has been set to 1.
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

// Walls whose collision is disabled do not block. A contact exactly at b does not block either,
// but one at a, where t is 0, does.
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
    for (const DatabaseObject *object : objectList())
    {
        if (object->mObjectTypeNumber == TypeNumber::Unknown) continue;
        // The first extents replace the zero rectangle. Uniting with it would pull in the origin,
        // so an object spanning 100 to 200 would report 0 to 200. With no objects the zero
        // rectangle is returned.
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
    // Starting from reversed limits lets the first vertex set both bounds. With nothing selected
    // min stays greater than max, which callers can test for. All vertices of a selected object
    // count.
    constexpr F32 Largest = std::numeric_limits<F32>::max();
    min.set(Largest, Largest);
    max.set(-Largest, -Largest);
    for (const DatabaseObject *object : objectList())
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

// Adds clones to whatever is already here. The source must be a different database, because
// addToDatabase grows the list that would otherwise be the one being walked.
void GridDatabase::copyFrom(const GridDatabase &other)
{
    const Vector<DatabaseObject *> &others = other.objectList();
    mAllObjects.reserve(mAllObjects.size() + others.size());
    mGoalZones.reserve(mGoalZones.size() + other.mGoalZones.size());
    mFlags.reserve(mFlags.size() + other.mFlags.size());
    mSpyBugs.reserve(mSpyBugs.size() + other.mSpyBugs.size());

    for (const DatabaseObject *object : others)
    {
        DatabaseObject *copy = object->clone();
        // An object that yields no clone is skipped, so the copy can hold fewer objects than the
        // source.
        if (!copy) continue;
        addToDatabase(copy);
        if (copy->mDatabase != this) // not databasable: nobody else would own it
            delete copy;
    }
}

void GridDatabase::dumpBuckets() const
{
    mIndex.forEachBucketEntry(
        [](S32 x, S32 y, const DatabaseObject *object)
        {
            // The temporary strings live until the call ends, so the pointers passed stay valid
            // while the line is formatted.
            logAnyType("Found object in (%d,%d) with extents %s", x, y, object->mExtent.toString().c_str());
            logAnyType("Obj coords: %s", object->getPos().toString().c_str());
        });
}

} // namespace Vyn
