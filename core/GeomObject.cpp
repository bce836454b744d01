/*
 * Hands shape operations on to the object's one geometry and makes sure the object hears of
 * changed points. Edits that add, remove or load points end in the virtual onPointsChanged, where
 * a subclass can refresh what depends on them. setVert and setGeom skip that step, so their caller
 * must follow up itself.
 */
#include "core/GeomObject.h"

namespace Vyn
{

Point GeomObject::getVert(S32 index) const
{
    return getGeometry()->getVert(index);
}

void GeomObject::setVert(const Point &point, S32 index)
{
    getGeometry()->setVert(point, index);
}

const Vector<Point> *GeomObject::getOutline() const
{
    return getGeometry()->getOutline();
}

Rect GeomObject::calcExtents()
{
    return getGeometry()->calcExtents();
}

void GeomObject::onPointsChanged()
{
    getGeometry()->onPointsChanged();
}

void GeomObject::onGeomChanging()
{
    // onGeomChanged goes first, so a subclass's override runs before the update in
    // onPointsChanged.
    if (getGeomType() == geomPolygon) onGeomChanged();
    onPointsChanged();
}

Point GeomObject::getPos() const
{
    return getVert(0);
}

Point GeomObject::getRenderPos() const
{
    return getPos();
}

void GeomObject::setPos(const Point &pos)
{
    setVert(pos, 0);
    // setVert notifies nobody, so the extent is recomputed here, after the vertex has moved; any
    // earlier it would be the old one.
    setExtent(calcExtents());
}

void GeomObject::setGeom(const Vector<Point> &points)
{
    getGeometry()->setGeom(points);
}

void GeomObject::setNewGeometry(GeomType kind, F32 radius)
{
    if (Geometry *geometry = newGeometry(kind, radius)) mGeometryContainer.setGeometry(geometry);
}

bool GeomObject::addVert(const Point &point, bool ignoreMaxPointsLimit)
{
    if (!getGeometry()->addVert(point, ignoreMaxPointsLimit)) return false;
    onPointsChanged();
    return true;
}

bool GeomObject::addVertFront(const Point &point)
{
    if (!getGeometry()->addVertFront(point)) return false;
    onPointsChanged();
    return true;
}

bool GeomObject::insertVert(const Point &point, S32 index)
{
    if (!getGeometry()->insertVert(point, index)) return false;
    onPointsChanged();
    return true;
}

bool GeomObject::deleteVert(S32 index)
{
    if (!getGeometry()->deleteVert(index)) return false;
    onPointsChanged();
    return true;
}

void GeomObject::clearVerts()
{
    getGeometry()->clearVerts();
    onPointsChanged();
}

void GeomObject::unpackGeom(GhostConnection *connection, BitStream *stream)
{
    getGeometry()->unpackGeom(connection, stream);
    // Must follow the load, because the update works from the new points.
    onPointsChanged();
}

void GeomObject::readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize)
{
    getGeometry()->readGeom(wordCount, words, firstCoord, gridSize);
    onPointsChanged();
}

} // namespace Vyn
