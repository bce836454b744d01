// The grid database as it was before its objects moved into a table of true
// cells: 16 by 16 buckets onto which the 256-unit cells fold, each a singly
// linked list of entries from a shared pool, newest first, one entry per
// cell of an object's extent (at most 16 per axis), plus the list of all
// objects and the lists of goal zones, flags and spy bugs. Only what adding
// and removing need is kept, as it was written, for the benchmark to run
// the old and the new database on the same work in one run.
#pragma once

#include "core/DatabaseObject.h"
#include "core/Rect.h"
#include "tnl/tnlVector.h"

namespace OldGrid
{

using namespace Vyn;

class OldGridDatabase;
struct BucketEntry;

// A database object that also carries the old database's own record of
// where it is filed (the old database kept it in DatabaseObject itself).
class Object : public DatabaseObject
{
  public:
    explicit Object(const Rect &extent) { setExtent(extent); }

  private:
    friend class OldGridDatabase;
    OldGridDatabase *mOldDatabase = nullptr;
};

class OldGridDatabase
{
  public:
    static constexpr S32 CellSizeShift = 8; // cells of 256 level units
    static constexpr S32 BucketsPerAxis = 16;
    static constexpr S32 BucketCount = BucketsPerAxis * BucketsPerAxis;

    OldGridDatabase();
    OldGridDatabase(const OldGridDatabase &) = delete;
    OldGridDatabase &operator=(const OldGridDatabase &) = delete;
    // Detaches the objects still in it; it does not own them here.
    ~OldGridDatabase();

    void addToDatabase(Object *object);
    void removeFromDatabase(Object *object);
    // For the benchmark's resets: every object taken out, the newest first,
    // leaving the pool as removing them one by one from the last would, but
    // without the list search removal pays per object.
    void removeAll();
    S32 getObjectCount() const { return mAllObjects.size(); }

    static S32 getCell(F32 coordinate);
    static S32 getBucket(S32 cellX, S32 cellY);
    static U32 getLiveEntryCount();

  private:
    static IntRect cellRange(const Rect &extents);
    void fileInBuckets(Object *object, const Rect &extents);
    void unfileFromBuckets(Object *object, const Rect &extents);
    Vector<DatabaseObject *> *kindListFor(U8 typeNumber);

    Vector<DatabaseObject *> mAllObjects;
    Vector<DatabaseObject *> mGoalZones;
    Vector<DatabaseObject *> mFlags;
    Vector<DatabaseObject *> mSpyBugs;
    BucketEntry *mBuckets[BucketCount] = {}; // singly linked, newest entry first
};

} // namespace OldGrid
