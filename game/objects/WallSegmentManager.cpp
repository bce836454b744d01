/*
 * Derives solid segments and merged outlines from a level's walls and keeps mounted items attached
 * to them. A changed wall enters at onWallGeomChanged, which replaces its segments and then
 * refreshes the outlines and mounts, unless a batch is open; endBatchGeomUpdate then does that
 * work once for all the walls. The segment database, mSegmentsByOwner and mSegmentOwners describe
 * the same segments and must change together. Merged edges and the selected outline are computed
 * from the segments, so they are rebuilt after them.
 */
#include "game/objects/WallSegmentManager.h"

#include "core/PolygonClipper.h"
#include "core/PolygonOps.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallItem.h"
#include "game/objects/WallMountedItem.h"

#include <limits>

namespace Vyn
{

namespace
{
// One flag serves all managers, so an open batch postpones the finishing work for walls in every
// database. It is not a counter: the first end closes the batch however often it was begun.
bool gBatchUpdating = false;

// Stands for "no wall" when owners are compared, so it must never be a wall's serial number.
constexpr S32 NoOwner = std::numeric_limits<S32>::min();

WallMountedItem *asMountedItem(DatabaseObject *object)
{
    // An object found by type is seen as a DatabaseObject, from which only a dynamic cast can
    // reach the WallMountedItem side; the result is null if it has none.
    return dynamic_cast<WallMountedItem *>(object);
}
} // namespace

WallSegmentManager::WallSegmentManager()
    : mWallSegmentDatabase(std::make_unique<GridDatabase>()),
      mWallEdgeDatabase(std::make_unique<GridDatabase>())
{
}

WallSegmentManager::~WallSegmentManager() = default;

WallSegmentManager *WallSegmentManager::of(GridDatabase *database)
{
    // Null comes back both for a null database and for one whose manager is absent or of another
    // class.
    return database ? dynamic_cast<WallSegmentManager *>(database->getWallSegmentManager()) : nullptr;
}

// ---- Segments ----

void WallSegmentManager::onWallGeomChanged(GridDatabase *database, VtObject *wall, bool selected,
                                           S32 serialNumber)
{
    buildWallSegmentEdgesAndPoints(database, wall);
    // New segments start unselected, so the wall's selection is put back after the rebuild and
    // before finishedChangingWall merges the selected outline.
    setSelected(serialNumber, selected);
    if (!gBatchUpdating) finishedChangingWall(database, serialNumber);
}

void WallSegmentManager::buildWallSegmentEdgesAndPoints(GridDatabase *database, VtObject *wall)
{
    Vector<DatabaseObject *> engineeredItems;
    findEngineeredItems(database, engineeredItems);
    rebuildWallSegments(wall, engineeredItems);
}

void WallSegmentManager::rebuildWallSegments(VtObject *wall, const Vector<DatabaseObject *> &engineeredItems)
{
    const S32 owner = wall->getSerialNumber();

    // Items on the old segments (or whose field ends on one) go up again.
    Vector<DatabaseObject *> remount;
    // This must be gathered before the deletion below, since afterwards the old segments no longer
    // have an owner to compare.
    for (DatabaseObject *object : engineeredItems)
        if (WallMountedItem *item = asMountedItem(object))
            if (ownerOfSegment(item->getMountSegment()) == owner ||
                ownerOfSegment(item->getForceFieldEndSegment()) == owner)
                remount.push_back(object);

    deleteSegments(owner);

    GridDatabase *segments = mWallSegmentDatabase.get();
    if (wall->getObjectTypeNumber() == TypeNumber::PolyWall)
        addSegment(new WallSegment(segments, *wall->getOutline(), owner));
    else if (WallItem *line = dynamic_cast<WallItem *>(wall))
    {
        // From the current spine: a wall read from a level has not worked
        // out its end points yet.
        line->updateCollisionOutline();
        const Vector<Point> &ends = line->getSegmentEndPoints();
        Rect extent;
        // End points come in pairs: a spine of three points has two segments and four end points,
        // taken at i = 0 and i = 2.
        for (S32 i = 0; i + 1 < ends.size(); i += 2)
        {
            WallSegment *segment =
                new WallSegment(segments, ends[i], ends[i + 1], F32(line->getWidth()), owner);
            addSegment(segment);
            if (i == 0)
                extent = segment->getExtent();
            else
                extent.unionRect(segment->getExtent());
        }
        // Without a segment there is no box to store, so the wall keeps the extent it had.
        if (ends.size() >= 2) wall->setExtent(extent);
    }

    // Mounting waits until the new segments exist, so that the items can settle on them.
    for (DatabaseObject *object : remount)
        mountAgain(object);
}

void WallSegmentManager::addSegment(WallSegment *segment)
{
    mSegmentsByOwner[segment->getOwner()].push_back(segment);
    mSegmentOwners[segment] = segment->getOwner();
}

void WallSegmentManager::deleteSegments(S32 owner)
{
    auto found = mSegmentsByOwner.find(owner);
    // A wall built for the first time has no segments yet, which is no error.
    if (found == mSegmentsByOwner.end()) return;
    // The list is moved out before its map entry is erased, so the loop doesn't walk a destroyed
    // list.
    const SegmentList segments = std::move(found->second);
    mSegmentsByOwner.erase(found);
    for (WallSegment *segment : segments)
    {
        mSegmentOwners.erase(segment);
        delete segment; // leaves the segment database
    }
}

void WallSegmentManager::deleteAllSegments()
{
    mWallSegmentDatabase->removeEverythingFromDatabase();
    // With the maps emptied too, an item's old mount segment counts as having no owner until the
    // item is mounted again.
    mSegmentsByOwner.clear();
    mSegmentOwners.clear();
}

S32 WallSegmentManager::ownerOfSegment(const WallSegment *segment) const
{
    // The pointer serves only as a key and is never followed, so the question may be asked about a
    // segment that has already been deleted. Null and unknown segments both give NoOwner.
    auto found = segment ? mSegmentOwners.find(segment) : mSegmentOwners.end();
    return found == mSegmentOwners.end() ? NoOwner : found->second;
}

void WallSegmentManager::rebuildAllWallSegments(GridDatabase *database)
{
    deleteAllSegments();

    Vector<DatabaseObject *> walls;
    // The database must not be null here. The mounted items are looked up once and shared by all
    // the walls in the loop.
    database->findObjects(isWallType, walls);
    Vector<DatabaseObject *> engineeredItems;
    findEngineeredItems(database, engineeredItems);
    for (DatabaseObject *object : walls)
        if (VtObject *wall = dynamic_cast<VtObject *>(object)) rebuildWallSegments(wall, engineeredItems);

    // Every segment the items sat on is gone.
    remountAllEngineeredItems(database);
}

void WallSegmentManager::recomputeAllWallGeometry(GridDatabase *database)
{
    // The segments come first because both outlines are merged from them.
    rebuildAllWallSegments(database);
    rebuildEdges();
    rebuildSelectedOutline();
}

// ---- Merged outlines ----

void WallSegmentManager::unionSegmentOutlines(const SegmentList &segments, Vector<Point> &edges)
{
    // The list holds pointers into the segments, which must therefore stay alive until the union
    // is done.
    Vector<const Vector<Point> *> outlines;
    for (const WallSegment *segment : segments)
        outlines.push_back(&segment->getCorners());

    Vector<Vector<Point>> merged;
    unionPolygons(outlines, merged);
    polygonsToEdgePairs(merged, edges);
}

void WallSegmentManager::rebuildEdges()
{
    mEdgeRebuildCount++;

    SegmentList segments;
    // The cast is unchecked, so nothing but WallSegment objects may be filed in this database.
    for (DatabaseObject *object : *mWallSegmentDatabase->getObjectList())
        segments.push_back(static_cast<WallSegment *>(object));
    mWallEdgePoints.clear();
    unionSegmentOutlines(segments, mWallEdgePoints);

    mWallEdgeDatabase->removeEverythingFromDatabase();
    // Two points make one edge: the outline of a lone rectangle has eight points and gives four
    // WallEdge objects.
    for (S32 i = 0; i + 1 < mWallEdgePoints.size(); i += 2)
        mWallEdgeDatabase->addToDatabase(new WallEdge(mWallEdgePoints[i], mWallEdgePoints[i + 1]));
}

void WallSegmentManager::rebuildSelectedOutline()
{
    SegmentList selected;
    for (DatabaseObject *object : *mWallSegmentDatabase->getObjectList())
    {
        WallSegment *segment = static_cast<WallSegment *>(object);
        if (segment->isSelected()) selected.push_back(segment);
    }

    // With nothing selected, the outline of the previous selection has to be emptied explicitly.
    if (selected.empty())
        mSelectedWallEdgePoints.clear();
    else
        unionSegmentOutlines(selected, mSelectedWallEdgePoints);
}

// Only the flags change here; the selected outline follows when rebuildSelectedOutline next runs.
void WallSegmentManager::setSelected(S32 owner, bool selected)
{
    auto found = mSegmentsByOwner.find(owner);
    if (found == mSegmentsByOwner.end()) return;
    for (WallSegment *segment : found->second)
        segment->setSelected(selected);
}

void WallSegmentManager::clearSelected()
{
    for (DatabaseObject *object : *mWallSegmentDatabase->getObjectList())
        static_cast<WallSegment *>(object)->setSelected(false);
}

// ---- Mounted items ----

void WallSegmentManager::findEngineeredItems(GridDatabase *database, Vector<DatabaseObject *> &items)
{
    if (database) database->findObjects(isEngineeredType, items);
}

void WallSegmentManager::mountAgain(DatabaseObject *object)
{
    // The item's own first vertex is the position to search from, so it goes to the wall nearest
    // to where it stands now.
    if (WallMountedItem *item = asMountedItem(object)) item->mountToWall(object->getVert(0), this);
}

void WallSegmentManager::finishedChangingWall(GridDatabase *database, S32 owner)
{
    rebuildEdges();

    Vector<DatabaseObject *> engineeredItems;
    findEngineeredItems(database, engineeredItems);
    for (DatabaseObject *object : engineeredItems)
    {
        WallMountedItem *item = asMountedItem(object);
        if (!item) continue;
        const S32 mountOwner = ownerOfSegment(item->getMountSegment());
        // If wall 7 changed, items on wall 7 and items on no known segment are mounted again, as
        // the new shape may now suit them; an item on wall 9 stays as it is.
        if (mountOwner == NoOwner || mountOwner == owner) mountAgain(object);
    }
    // A second pass, so that every item has its final mount before any projector works out where
    // its field ends.
    for (DatabaseObject *object : engineeredItems)
        if (object->getObjectTypeNumber() == TypeNumber::ForceFieldProjector)
            if (WallMountedItem *item = asMountedItem(object)) item->onWallsChanged();

    rebuildSelectedOutline();
}

void WallSegmentManager::finishedChangingWalls(GridDatabase *database)
{
    rebuildEdges();
    // Any number of walls may have changed, so all items are mounted again instead of being picked
    // by owner.
    remountAllEngineeredItems(database);
    rebuildSelectedOutline();
}

void WallSegmentManager::remountAllEngineeredItems(GridDatabase *database)
{
    Vector<DatabaseObject *> engineeredItems;
    findEngineeredItems(database, engineeredItems);
    for (DatabaseObject *object : engineeredItems)
        mountAgain(object);
}

// ---- Batches and reset ----

void WallSegmentManager::beginBatchGeomUpdate()
{
    gBatchUpdating = true;
}

void WallSegmentManager::endBatchGeomUpdate(GridDatabase *database, bool wallsChanged)
{
    if (wallsChanged) finishedChangingWalls(database);
    // The flag drops only after the finishing work, so a wall change reported during that work
    // doesn't start another round of it.
    gBatchUpdating = false;
}

bool WallSegmentManager::isBatchUpdating()
{
    return gBatchUpdating;
}

// Empties the segments, the edges and both outlines together, so no outline remains of walls that
// are gone. Mounted items are not touched.
void WallSegmentManager::clear()
{
    deleteAllSegments();
    mWallEdgeDatabase->removeEverythingFromDatabase();
    mWallEdgePoints.clear();
    mSelectedWallEdgePoints.clear();
}

} // namespace Vyn
