/*
 * Gives polygon objects their dock icon, starting rectangle and editor highlight. Code here that
 * replaces the vertices goes through setPolygon, so the data derived from the points follows at
 * once.
 */
#include "game/objects/PolygonObject.h"

#include "core/Colors.h"
#include "game/objects/EditorVertexView.h"
#include "media/RenderUtils.h"
#include "media/render/ZoneRenderers.h"
namespace Vyn
{

PolygonObject::PolygonObject()
{
    setNewGeometry(geomPolygon);
}

void PolygonObject::onGeomChanged()
{
    onPointsChanged();
    VtObject::onGeomChanged();
}

Point PolygonObject::getInitialPlacementOffset(F32 gridSize) const
{
    // Half the size of the starting rectangle: (45, 15) for a grid size of 100.
    return Point(NewPolygonHalfWidth * gridSize, NewPolygonHalfHeight * gridSize);
}

void PolygonObject::prepareForDock(ObjectHost *game, const Point &point, S32 team)
{
    Vector<Point> icon;
    // For the point (400, 100) the icon spans x 380 to 420 and y 100 to 116.
    icon.push_back(Point(point.x - PolygonDockHalfWidth, point.y));
    icon.push_back(Point(point.x + PolygonDockHalfWidth, point.y));
    icon.push_back(Point(point.x + PolygonDockHalfWidth, point.y + PolygonDockHeight));
    icon.push_back(Point(point.x - PolygonDockHalfWidth, point.y + PolygonDockHeight));
    setPolygon(icon);
    VtObject::prepareForDock(game, point, team);
}

void PolygonObject::newObjectFromDock(F32 gridSize)
{
    const F32 halfWidth = NewPolygonHalfWidth * gridSize;
    const F32 halfHeight = NewPolygonHalfHeight * gridSize;
    Vector<Point> rectangle;
    // With grid size 100 the corners lie at x -45 and 45, y -15 and 15.
    rectangle.push_back(Point(-halfWidth, -halfHeight));
    rectangle.push_back(Point(-halfWidth, halfHeight));
    rectangle.push_back(Point(halfWidth, halfHeight));
    rectangle.push_back(Point(halfWidth, -halfHeight));
    setPolygon(rectangle);
    VtObject::newObjectFromDock(gridSize);
}

Point PolygonObject::getDockLabelPos() const
{
    // The offset is negative and y grows downwards, so the label sits 2 units above the centroid.
    return getCentroid() + Point(0, PolygonDockLabelOffset);
}

void PolygonObject::setPolygon(const Vector<Point> &points)
{
    setGeom(points);
    // Must follow setGeom, as the centroid and triangulation are worked out from the new points.
    onPointsChanged();
}

void PolygonObject::renderEditor(F32 scale, bool snappingToWallCorners)
{
    if (isSelected() || isLitUp()) renderPolygonHighlight();
    renderVertexMarkers(EditorVertexView(*this), isLitUp(), scale);
}

void PolygonObject::renderPolygonHighlight() const
{
    // Selection wins over being lit: an object that is both is drawn yellow.
    renderPolygonOutline(*getOutline(), isSelected() ? Colors::yellow : Colors::white, 1, WideLineWidth);
}

} // namespace Vyn
