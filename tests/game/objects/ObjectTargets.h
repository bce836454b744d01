// Small concrete objects for tests of the object layer.
#pragma once

#include "game/objects/ObjType.h"
#include "game/objects/PointObject.h"
#include "game/objects/PolygonObject.h"
#include "game/objects/WallMountedItem.h"
#include "game/objects/WallSegmentManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace Vyn
{

// The points in order, each coordinate within tolerance.
inline void expectPoints(const Vector<Point> &actual, std::initializer_list<Point> expected,
                         F32 tolerance = 0)
{
    ASSERT_EQ(actual.size(), S32(expected.size()));
    S32 i = 0;
    for (const Point &p : expected)
    {
        EXPECT_NEAR(actual[i].x, p.x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, p.y, tolerance) << "point " << i;
        i++;
    }
}

// Corners within tolerance; clipper results carry its integer rounding.
inline void expectRectNear(const Rect &actual, const Rect &expected, F32 tolerance = 0.01f)
{
    EXPECT_NEAR(actual.min.x, expected.min.x, tolerance);
    EXPECT_NEAR(actual.min.y, expected.min.y, tolerance);
    EXPECT_NEAR(actual.max.x, expected.max.x, tolerance);
    EXPECT_NEAR(actual.max.y, expected.max.y, tolerance);
}

// A point object of any type number that records the damage it takes.
class Target : public PointObject
{
  public:
    explicit Target(U8 typeNumber, const Point &pos = Point(), F32 radius = 10) : PointObject(radius)
    {
        setObjectTypeNumber(typeNumber);
        setPos(pos);
    }
    Target *clone() const override { return new Target(*this); }
    void damageObject(DamageInfo *info) override { hits.push_back(*info); }

    std::vector<DamageInfo> hits;

  protected:
    Target(const Target &other) = default;
};

// A polygon object given its corners.
class TestPolygon : public PolygonObject
{
  public:
    explicit TestPolygon(const Vector<Point> &corners = Vector<Point>())
    {
        setObjectTypeNumber(TypeNumber::Zone);
        setPolygon(corners);
    }
};

// A turret stand-in: mounts on the wall edge nearest to its position by
// asking the wall model for the segment under it, and counts its mountings.
class MountedTarget : public Target, public WallMountedItem
{
  public:
    explicit MountedTarget(const Point &pos, U8 typeNumber = TypeNumber::Turret) : Target(typeNumber, pos) {}

    WallSegment *getMountSegment() const override { return mSegment; }
    void mountToWall(const Point &position, WallSegmentManager *manager) override
    {
        mounts++;
        mSegment = nullptr;
        Vector<DatabaseObject *> found;
        Rect probe;
        probe.set(position, 1);
        manager->getWallSegmentDatabase()->findObjects(TypeNumber::WallSegment, found, probe);
        if (!found.empty()) mSegment = static_cast<WallSegment *>(found[0]);
    }
    void onWallsChanged() override { fieldUpdates++; }

    S32 mounts = 0;
    S32 fieldUpdates = 0;

  private:
    WallSegment *mSegment = nullptr;
};

} // namespace Vyn
