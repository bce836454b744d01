// What the wall segment model needs of an item mounted on a wall (turrets
// and force-field projectors): which segment holds it, where a projector's
// field ends, and a way to mount it again after the walls changed. The
// engineered items implement it; the model finds them in the level's
// database by type (isEngineeredType).
#pragma once

#include "core/Point.h"

namespace Vyn
{

class WallSegment;
class WallSegmentManager;

class WallMountedItem
{
  public:
    virtual ~WallMountedItem() = default;

    // The segment the item sits on; null when it is not mounted. The model
    // mounts the item again before it deletes that segment's replacement.
    virtual WallSegment *getMountSegment() const = 0;
    // A projector's field ends on this segment; null for other items.
    virtual WallSegment *getForceFieldEndSegment() const { return nullptr; }
    // Mounts the item on the wall nearest to the position, using the
    // model's segments.
    virtual void mountToWall(const Point &position, WallSegmentManager *manager) = 0;
    // A projector recomputes where its field ends; others do nothing.
    virtual void onWallsChanged() {}
};

} // namespace Vyn
