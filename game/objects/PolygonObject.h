// A centroid object whose shape is a closed polygon: zones, goal and loadout
// zones, slip zones, Nexus zones and polygon walls. Adds the polygon's editor
// behaviour: the dock icon, the rectangle a new object starts as, and the
// outline highlight.
#pragma once

#include "game/objects/CentroidObject.h"

namespace Vyn
{

// A polygon dragged from the dock starts as a rectangle of these fractions
// of the grid size, centred on the origin: 0.9 by 0.3 grid units.
constexpr F32 NewPolygonHalfWidth = 0.45f;
constexpr F32 NewPolygonHalfHeight = 0.15f;
// The dock icon: a rectangle 2 x 20 wide and 16 high hanging below the point.
constexpr F32 PolygonDockHalfWidth = 20;
constexpr F32 PolygonDockHeight = 16;
constexpr F32 PolygonDockLabelOffset = -2;

class PolygonObject : public CentroidObject
{
  public:
    // A polygon geometry with no points.
    PolygonObject();

    // Centroid, triangulation, extent and the geometry bit, then as VtObject.
    void onGeomChanged() override;
    Point getInitialPlacementOffset(F32 gridSize) const override;
    void prepareForDock(ObjectHost *game, const Point &point, S32 team) override;
    void newObjectFromDock(F32 gridSize) override;
    // The highlight while selected or lit, then the vertex markers.
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override { renderEditor(1, false); }
    void highlightDockItem() override { renderPolygonHighlight(); }
    // The outline, yellow when selected, else white, at the wide line width.
    void renderPolygonHighlight() const;
    Point getDockLabelPos() const override;

  protected:
    PolygonObject(const PolygonObject &other) = default;

    // Replaces the vertices and runs the points-changed update.
    void setPolygon(const Vector<Point> &points);
};

} // namespace Vyn
