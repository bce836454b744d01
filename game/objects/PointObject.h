// An object placed by a single point with a radius: spawn points, and through
// Item every item, ship and projectile.
#pragma once

#include "game/objects/VtObject.h"

namespace Vyn
{

class PointObject : public VtObject
{
  public:
    // A point geometry whose extent is the square of half size radius.
    explicit PointObject(F32 radius = 0);

    // Moves to the point, then as VtObject.
    void prepareForDock(ObjectHost *game, const Point &point, S32 team) override;
    F32 getRadius() const { return mRadius; }

  protected:
    PointObject(const PointObject &other) = default;

    F32 mRadius;
};

} // namespace Vyn
