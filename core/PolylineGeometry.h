// The list-of-vertices shapes: polylines (wall centre lines, line items) and
// polygons (zones, polygon walls), with per-vertex selection flags kept as
// long as the vertex list. Indices outside the list are ignored by setVert and
// the selection operations and read as (0, 0) or unselected.
#pragma once

#include "core/Geometry.h"

namespace Vyn
{

class PolylineGeometry : public Geometry
{
  public:
    GeomType getGeomType() const override { return geomPolyLine; }
    Point getVert(S32 index) const override;
    void setVert(const Point &point, S32 index) override;
    S32 getVertCount() const override { return mPolyBounds.size(); }
    S32 getMinVertCount() const override { return 2; }

    void clearVerts() override;
    // Refused (false, no change) at MaxPolyPoints unless ignoreMaxPointsLimit.
    bool addVert(const Point &point, bool ignoreMaxPointsLimit = false) override;
    bool addVertFront(const Point &point) override; // refused at MaxPolyPoints
    bool deleteVert(S32 index) override;
    // Refused at MaxPolyPoints and for an index outside 0..count.
    bool insertVert(const Point &point, S32 index) override;

    bool anyVertSelected() const override { return mAnyVertsSelected; }
    void selectVert(S32 index) override;
    void addVertToSelection(S32 index) override;
    void unselectVert(S32 index) override;
    void unselectVerts() override;
    bool isVertSelected(S32 index) const override;

    const Vector<Point> *getOutline() const override { return &mPolyBounds; }
    Point getCentroid() const override { return mCentroid; }

    // Count - 1 in VertCountBitCount bits, then each vertex as a Point. Only
    // the first MaxPolyPoints vertices are sent; an empty shape sends one
    // (0, 0) vertex so the count always matches what follows.
    void packGeom(GhostConnection *connection, BitStream *stream) const override;
    // Reads the count and vertices; a clockwise result is reversed.
    void unpackGeom(GhostConnection *connection, BitStream *stream) override;
    // Replaces the vertices, skipping points with a NaN coordinate.
    void setGeom(const Vector<Point> &points) override;
    std::string geomToLevelCode() const override;
    // Equal consecutive points are dropped (except in a two-point shape). At
    // most MaxPolyPoints vertices are kept, with a logged warning, so that
    // every shape read from a level can be sent.
    void readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize) override;
    Rect calcExtents() const override { return Rect(mPolyBounds); }
    void onPointsChanged() override; // centroid

  protected:
    bool validIndex(S32 index) const { return index >= 0 && index < mPolyBounds.size(); }
    void readPoints(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize,
                    bool dropClosingPoint);
    void updateCentroid();

  private:
    void recomputeAnySelected();

    Point mCentroid;
    Vector<Point> mPolyBounds;
    bool mAnyVertsSelected = false;
    Vector<bool> mVertSelected;
};

// Implicitly closed; a repeated closing point in level text is dropped.
class PolygonGeometry : public PolylineGeometry
{
  public:
    GeomType getGeomType() const override { return geomPolygon; }
    S32 getMinVertCount() const override { return 3; }

    const Vector<Point> *getFill() const override { return &mPolyFill; }
    F32 getLabelAngle() const override { return mLabelAngle; }
    void readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize) override;
    void disableTriangulation() override { mTriangulationDisabled = true; }
    // Centroid, fill triangles and label angle; nothing at all once
    // triangulation is disabled (robot navigation zones).
    void onPointsChanged() override;

  private:
    Vector<Point> mPolyFill;
    F32 mLabelAngle = 0;
    bool mTriangulationDisabled = false;
};

} // namespace Vyn
