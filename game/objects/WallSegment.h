// The derived pieces of the wall segment model (see WallSegmentManager).
// WallSegment: the solid outline of one wall line segment or one polygon
// wall, with its fill triangles, filed in the model's segment database.
// WallEdge: one edge of the merged outline of all segments, filed in the
// model's edge database. Neither has a geometry: each answers only its
// extent and its collision polygon. They are rebuilt from the walls and
// never saved or sent.
#pragma once

#include "core/DatabaseObject.h"

namespace Vyn
{

class WallSegment : public DatabaseObject
{
  public:
    // The rectangle of the width around start-end; joins the database.
    WallSegment(GridDatabase *database, const Point &start, const Point &end, F32 width, S32 owner);
    // A polygon wall's outline, stored counter-clockwise; joins the database.
    WallSegment(GridDatabase *database, const Vector<Point> &points, S32 owner);
    // Leaves its database.
    ~WallSegment() override;

    // The outline as edge pairs: (last, first), (first, second), ...
    const Vector<Point> *getCollisionPoly() const override { return &mEdges; }

    // Serial number of the wall that made the segment.
    S32 getOwner() const { return mOwner; }
    bool isSelected() const { return mSelected; }
    void setSelected(bool selected) { mSelected = selected; }
    const Vector<Point> &getCorners() const { return mCorners; }
    // Three points per triangle.
    const Vector<Point> &getTriangulatedFillPoints() const { return mTriangulatedFillPoints; }

  private:
    void init(GridDatabase *database, S32 owner);

    S32 mOwner = 0;
    bool mSelected = false;
    Vector<Point> mEdges;
    Vector<Point> mCorners;
    Vector<Point> mTriangulatedFillPoints;
};

class WallEdge : public DatabaseObject
{
  public:
    WallEdge(const Point &start, const Point &end);
    // Leaves its database.
    ~WallEdge() override;

    const Vector<Point> *getCollisionPoly() const override { return &mPoints; }
    const Point &getStart() const { return mPoints[0]; }
    const Point &getEnd() const { return mPoints[1]; }

  private:
    Vector<Point> mPoints; // start, end
};

} // namespace Vyn
