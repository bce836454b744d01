// The spatial database that holds the objects of one world. Its area
// queries answer as a spatial hash would whose plane is cut into square cells
// of CellSize level units, folded onto BucketsPerAxis by BucketsPerAxis
// buckets (cells BucketsPerAxis apart share a bucket), with one bucket entry
// per cell of an object's extent, at most BucketsPerAxis cells per axis, and
// each bucket listing the most recently filed object first: the same objects
// in the same order. GridIndex keeps them without the folding. Besides it the
// database keeps the list of all objects and lists of goal zones, flags and
// spy bugs.
//
// A database owns its objects: removing everything, and destroying the
// database, deletes them. Query results are appended to the caller's list,
// never cleared first, and hold each object at most once per query.
//
// Main thread only: the query stamp and the scratch lists are shared by
// every database, so no query may start inside a test function or collision
// hook of another.
#pragma once

#include "core/DatabaseObject.h"
#include "core/GridIndex.h"
#include "core/Rect.h"
#include "tnl/tnlVector.h"

#include <memory>

namespace Vyn
{

// The wall outline model that a game's database owns. Implemented by the
// object layer and handed to the database at construction.
class WallSegmentManagerInterface
{
  public:
    virtual ~WallSegmentManagerInterface() = default;
    // Empties the model; called when its database removes everything.
    virtual void clear() = 0;
};

class GridDatabase
{
  public:
    using TestFunc = bool (*)(U8 typeNumber);

    static constexpr S32 CellSizeShift = GridIndex::CellSizeShift; // cells of 256 level units
    static constexpr S32 BucketsPerAxis = GridIndex::BucketsPerAxis;
    static constexpr S32 BucketCount = BucketsPerAxis * BucketsPerAxis;

    // Takes ownership of the wall-segment manager, when one is given.
    explicit GridDatabase(std::unique_ptr<WallSegmentManagerInterface> wallSegmentManager = nullptr);
    GridDatabase(const GridDatabase &) = delete;
    GridDatabase &operator=(const GridDatabase &) = delete;
    // Removes and deletes every object, then the wall-segment manager.
    virtual ~GridDatabase();

    // Removes the object when it is in this database; with deleteObject it
    // is then deleted. Nothing happens for an object elsewhere or nowhere.
    virtual void removeFromDatabase(DatabaseObject *object, bool deleteObject);
    // Detaches and deletes every object, then clears the wall-segment manager.
    virtual void removeEverythingFromDatabase();

    // The extent must be set before adding. An object already in a database,
    // or one that is not databasable, is left alone.
    void addToDatabase(DatabaseObject *object);
    void addToDatabase(const Vector<DatabaseObject *> &objects);

    const Vector<DatabaseObject *> *getObjectList() const { return &objectList(); }
    S32 getObjectCount() const { return mAllObjects.size() - mListHoles; }
    DatabaseObject *getObjectByIndex(S32 index) const; // null outside the list
    void copyObjectList(Vector<DatabaseObject *> &objects) const;

    // Goal zones, flags and spy bugs are tracked in lists of their own; other
    // types answer null, 0 or a scan of all objects.
    const Vector<DatabaseObject *> *getObjectListForType(U8 typeNumber) const;
    S32 getObjectCountOfType(U8 typeNumber) const;
    bool hasObjectOfType(U8 typeNumber) const;

    WallSegmentManagerInterface *getWallSegmentManager() const { return mWallSegmentManager.get(); }
    U32 getDatabaseId() const { return mDatabaseId; }
    // Moves on at every addition, removal, extent and type change: while it
    // stands still, every query answers as before.
    U32 getChangeCount() const { return mChangeCount; }

    // Scans of all objects, in list order.
    void findObjects(U8 typeNumber, Vector<DatabaseObject *> &found) const;
    void findObjects(TestFunc testFunc, Vector<DatabaseObject *> &found) const;
    void findObjects(const Vector<U8> &types, Vector<DatabaseObject *> &found) const;

    // Bucket queries: objects whose extent strictly overlaps the rectangle
    // (touching is not enough), in the order of the cell where each was first
    // met. With sameQuery no new stamp starts, so objects returned by the
    // previous query are not returned again.
    void findObjects(U8 typeNumber, Vector<DatabaseObject *> &found, const Rect &extents);
    void findObjects(const Vector<U8> &types, Vector<DatabaseObject *> &found, const Rect &extents);
    void findObjects(TestFunc testFunc, Vector<DatabaseObject *> &found, const Rect &extents,
                     bool sameQuery = false);

    // First collision-enabled object of the type that segment start-end hits
    // (its polygon, else its circle for stateIndex), or null. On a hit,
    // collisionTime is the parameter along the segment (a hit exactly at the
    // end does not count) and surfaceNormal the unit normal there; without a
    // hit collisionTime is 1 and the normal is left alone.
    DatabaseObject *findObjectLOS(U8 typeNumber, U32 stateIndex, const Point &start, const Point &end,
                                  F32 &collisionTime, Point &surfaceNormal);
    DatabaseObject *findObjectLOS(TestFunc testFunc, U32 stateIndex, const Point &start, const Point &end,
                                  F32 &collisionTime, Point &surfaceNormal);
    // True when no collision-enabled wall blocks the segment.
    bool pointCanSeePoint(const Point &a, const Point &b);

    // Union of the extents of all objects but those of type Unknown; the
    // zero rectangle when there is none.
    Rect computeExtents() const;
    // Editor: per-axis extremes over every vertex of every selected object;
    // with none selected min and max keep the largest finite float values.
    void computeSelectionMinMax(Point &min, Point &max) const;
    // Adds a clone of every object of the other database in its list order
    // (objects without a clone are skipped). The order is kept: the editor's
    // undo states are copies, and a level saved after an undo must keep the
    // order of its lines.
    void copyFrom(const GridDatabase &other);
    // Logs every bucket entry with its extent and position.
    void dumpBuckets() const;

    // Cell of a coordinate: truncated toward zero, then shifted right by
    // CellSizeShift. NaN and coordinates beyond the S32 range are pinned (to
    // 0 and the range ends) so that every extent files consistently.
    static S32 getCell(F32 coordinate) { return GridIndex::getCell(coordinate); }
    static S32 getBucket(S32 cellX, S32 cellY);

    // Diagnostics: the storage shared by the databases exists while any
    // database does; entries count one per cell of each object's extent (at
    // most BucketsPerAxis per axis) over every database.
    static bool hasEntryPool();
    static U32 getLiveEntryCount();

  private:
    friend class DatabaseObject;

    // Called by DatabaseObject while the object is in this database.
    void updateExtentInBuckets(DatabaseObject *object, const Rect &newExtents);
    void updateTypeNumber(DatabaseObject *object, U8 typeNumber);

    // The list of all objects; a removal leaves a hole that the next read
    // closes, so removing costs no shift of the list.
    const Vector<DatabaseObject *> &objectList() const;

    Vector<DatabaseObject *> *kindListFor(U8 typeNumber);
    template <class Matches>
    void bucketQuery(const Matches &matches, Vector<DatabaseObject *> &found, const Rect &extents,
                     bool sameQuery);
    template <class Matches>
    DatabaseObject *findFirstHit(const Matches &matches, Vector<DatabaseObject *> &candidates, U32 stateIndex,
                                 const Point &start, const Point &end, F32 &collisionTime,
                                 Point &surfaceNormal);

    U32 mDatabaseId;
    std::unique_ptr<WallSegmentManagerInterface> mWallSegmentManager;
    mutable Vector<DatabaseObject *> mAllObjects; // in the order of addition; null where removed
    mutable S32 mListHoles = 0;
    U32 mChangeCount = 0;
    Vector<DatabaseObject *> mGoalZones;
    Vector<DatabaseObject *> mFlags;
    Vector<DatabaseObject *> mSpyBugs;
    GridIndex mIndex;
};

} // namespace Vyn
