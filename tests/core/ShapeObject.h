// A minimal concrete database object for the database tests: a box polygon
// wound counter-clockwise like the game's walls (collision polygon = outline)
// or a point with a radius (collision circle).
// Like the game's object base it leaves its database when destroyed.
#pragma once

#include "core/DatabaseObject.h"
#include "core/GridDatabase.h"

#include <algorithm>

namespace Vyn
{

class ShapeObject : public DatabaseObject
{
  public:
    static inline S32 liveCount = 0;

    ShapeObject(U8 typeNumber, const Rect &box)
    {
        setObjectTypeNumber(typeNumber);
        setNewGeometry(geomPolygon);
        setBox(box);
        liveCount++;
    }

    ShapeObject(U8 typeNumber, const Point &centre, F32 radius) : mRadius(radius)
    {
        setObjectTypeNumber(typeNumber);
        setNewGeometry(geomPoint, radius);
        setPos(centre);
        onPointsChanged();
        liveCount++;
    }

    ShapeObject(const ShapeObject &other)
        : DatabaseObject(other), collisionEnabled(other.collisionEnabled), mRadius(other.mRadius)
    {
        liveCount++;
    }

    ~ShapeObject() override
    {
        removeFromDatabase(false);
        liveCount--;
    }

    void setBox(const Rect &box)
    {
        Vector<Point> corners;
        box.getCorners(corners); // clockwise
        std::reverse(corners.begin(), corners.end());
        setGeom(corners);
        onPointsChanged();
    }

    void onPointsChanged() override
    {
        DatabaseObject::onPointsChanged();
        setExtent(calcExtents());
        pointsChangedCount++;
    }

    const Vector<Point> *getCollisionPoly() const override
    {
        return getGeomType() == geomPolygon ? getOutline() : nullptr;
    }

    bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const override
    {
        if (getGeomType() != geomPoint) return false;
        centre = getPos();
        radius = mRadius;
        return true;
    }

    bool isCollisionEnabled() const override { return collisionEnabled; }
    DatabaseObject *clone() const override { return new ShapeObject(*this); }
    bool isSelectedInEditor() const override { return selected; }

    F32 getRadius() const { return mRadius; }

    bool collisionEnabled = true;
    bool selected = false;
    S32 pointsChangedCount = 0;

  private:
    F32 mRadius = 0;
};

} // namespace Vyn
