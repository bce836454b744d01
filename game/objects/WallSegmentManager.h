// The wall outline model of one spatial database (the editor's level and the
// client's game): a database of WallSegments, the solid pieces of every wall
// line and polygon wall, and a database of WallEdges, the edges of the union
// of all segments. A wall that changes rebuilds its own segments; the merged
// outline, the edge database and the mounting of turrets and projectors
// follow at once, or once at the end of a batch of changes.
//
// Owned by the database it models (handed to GridDatabase at construction).
// Main thread only: the batch flag is one process-wide flag.
#pragma once

#include "core/GridDatabase.h"
#include "game/objects/WallSegment.h"

#include <memory>
#include <unordered_map>

namespace Vyn
{

class VtObject;
class WallMountedItem;

class WallSegmentManager : public WallSegmentManagerInterface
{
  public:
    WallSegmentManager();
    // Deletes both databases and everything in them.
    ~WallSegmentManager() override;
    WallSegmentManager(const WallSegmentManager &) = delete;
    WallSegmentManager &operator=(const WallSegmentManager &) = delete;

    // The model of a database; null for none or a database without one.
    static WallSegmentManager *of(GridDatabase *database);

    GridDatabase *getWallSegmentDatabase() const { return mWallSegmentDatabase.get(); }
    GridDatabase *getWallEdgeDatabase() const { return mWallEdgeDatabase.get(); }
    // The merged outline of all walls, and of the selected walls only, as
    // point pairs.
    const Vector<Point> &getWallEdgePoints() const { return mWallEdgePoints; }
    const Vector<Point> &getSelectedWallEdgePoints() const { return mSelectedWallEdgePoints; }

    // A wall of the database changed (its onGeomChanged): its segments and
    // their selection now, the rest unless a batch is open.
    void onWallGeomChanged(GridDatabase *database, VtObject *wall, bool selected, S32 serialNumber);
    void buildWallSegmentEdgesAndPoints(GridDatabase *database, VtObject *wall);
    // Replaces the wall's segments (wall lines: one per segment, and the
    // wall's extent becomes their union; polygon walls: one); items mounted
    // on the old ones are mounted again.
    void rebuildWallSegments(VtObject *wall, const Vector<DatabaseObject *> &engineeredItems);
    void deleteSegments(S32 owner);
    void rebuildAllWallSegments(GridDatabase *database);
    // After loading or large changes: every segment, the edges, the
    // selection outline.
    void recomputeAllWallGeometry(GridDatabase *database);
    void rebuildEdges();
    void rebuildSelectedOutline();
    void setSelected(S32 owner, bool selected);
    void clearSelected();
    // The edges, then items of that wall or of none are mounted again and
    // projectors recompute their fields; last the selection outline.
    void finishedChangingWall(GridDatabase *database, S32 owner);
    void finishedChangingWalls(GridDatabase *database);
    void remountAllEngineeredItems(GridDatabase *database);

    // Between these, wall changes (of any model) rebuild only their own
    // segments; the end rebuilds the rest once when wallsChanged.
    void beginBatchGeomUpdate();
    void endBatchGeomUpdate(GridDatabase *database, bool wallsChanged);
    static bool isBatchUpdating();

    // Empties the model; its database is removing everything.
    void clear() override;

    S32 getSegmentCount() const { return mWallSegmentDatabase->getObjectCount(); }
    // Diagnostics: how often the merged outline was rebuilt.
    U32 getEdgeRebuildCount() const { return mEdgeRebuildCount; }

  private:
    using SegmentList = Vector<WallSegment *>;

    void addSegment(WallSegment *segment);
    void deleteAllSegments();
    // The owner of a live segment of this model; NoOwner for any other
    // pointer, so an item's stale mount pointer is never followed.
    S32 ownerOfSegment(const WallSegment *segment) const;
    void mountAgain(DatabaseObject *item);
    static void unionSegmentOutlines(const SegmentList &segments, Vector<Point> &edges);
    static void findEngineeredItems(GridDatabase *database, Vector<DatabaseObject *> &items);

    std::unique_ptr<GridDatabase> mWallSegmentDatabase;
    std::unique_ptr<GridDatabase> mWallEdgeDatabase;
    Vector<Point> mWallEdgePoints;
    Vector<Point> mSelectedWallEdgePoints;
    // The segments of each wall, by the wall's serial number.
    std::unordered_map<S32, SegmentList> mSegmentsByOwner;
    std::unordered_map<const WallSegment *, S32> mSegmentOwners;
    U32 mEdgeRebuildCount = 0;
};

} // namespace Vyn
