/*
 * Keeps a point object's radius and geometry together and places it for the dock.
 */
#include "game/objects/PointObject.h"

namespace Vyn
{

PointObject::PointObject(F32 radius) : mRadius(radius)
{
    setNewGeometry(geomPoint, radius);
}

void PointObject::prepareForDock(ObjectHost *game, const Point &point, S32 team)
{
    setPos(point);
    VtObject::prepareForDock(game, point, team);
}

} // namespace Vyn
