/*
 * Gives the base geometry its do-nothing operations, the transformations shared by the shapes, and
 * the bodies of the point and simple line kinds. The transformations go through the virtual
 * getVert and setVert, so one loop serves each kind and none of them refreshes derived data.
 * Network and point-list input overwrite the stored points directly. The functions at the end
 * clone or create a geometry from its kind value, and GeometryContainer relies on the cloning one
 * when it is copied.
 */
#include "core/Geometry.h"

#include "core/MathUtils.h"
#include "core/PolylineGeometry.h"

#include <cmath>

namespace Vyn
{

// ---- Geometry: the do-nothing base and the shared transformations ----

Point Geometry::getVert(S32 index) const
{
    return Point();
}
void Geometry::setVert(const Point &point, S32 index) {}
void Geometry::clearVerts() {}
bool Geometry::addVert(const Point &point, bool ignoreMaxPointsLimit)
{
    return false;
}
bool Geometry::addVertFront(const Point &point)
{
    return false;
}
bool Geometry::deleteVert(S32 index)
{
    return false;
}
bool Geometry::insertVert(const Point &point, S32 index)
{
    return false;
}
void Geometry::selectVert(S32 index) {}
void Geometry::addVertToSelection(S32 index) {}
void Geometry::unselectVert(S32 index) {}
void Geometry::unselectVerts() {}
void Geometry::packGeom(GhostConnection *connection, BitStream *stream) const {}
void Geometry::unpackGeom(GhostConnection *connection, BitStream *stream) {}
void Geometry::setGeom(const Vector<Point> &points) {}
void Geometry::readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize) {}
void Geometry::disableTriangulation() {}
void Geometry::onPointsChanged() {}

void Geometry::reverseWinding()
{
    S32 count = getVertCount();
    Vector<Point> points(count);
    for (S32 i = 0; i < count; i++)
        points.push_back(getVert(i));
    // The points are copied out first because writing in place would overwrite vertices not yet
    // read. With 3 vertices, 0 goes to 2, 1 stays and 2 goes to 0.
    for (S32 i = 0; i < count; i++)
        setVert(points[i], count - 1 - i);
}

// Turns each vertex's offset from the centre by the angle. At 90 degrees an offset of (1, 0)
// becomes (0, -1), which is clockwise with y up.
void Geometry::rotateAboutPoint(const Point &centre, F32 angleDegrees)
{
    F32 a = angleDegrees * FloatTau / 360;
    F32 s = std::sin(a);
    F32 c = std::cos(a);
    for (S32 i = 0; i < getVertCount(); i++)
    {
        Point d = getVert(i) - centre;
        setVert(centre + Point(d.x * c + d.y * s, d.y * c - d.x * s), i);
    }
}

// Multiplies offsets from the centre: with factor 2 a vertex 3 units away ends 6 away. Factor 0
// collapses the shape onto the centre.
void Geometry::scale(const Point &centre, F32 factor)
{
    for (S32 i = 0; i < getVertCount(); i++)
        setVert(centre + (getVert(i) - centre) * factor, i);
}

void Geometry::offset(const Point &delta)
{
    for (S32 i = 0; i < getVertCount(); i++)
        setVert(getVert(i) + delta, i);
}

void Geometry::moveToPoint(const Point &target, S32 vertexIndex)
{
    // The difference is worked out before any vertex moves, so the whole shape shifts by one fixed
    // amount and keeps its form.
    offset(target - getVert(vertexIndex));
}

// With centre 10, a coordinate of 3 becomes 17. The vertex order stays as it was, so mirroring a
// polygon reverses its winding.
void Geometry::flip(F32 centre, bool isHorizontal)
{
    for (S32 i = 0; i < getVertCount(); i++)
    {
        Point p = getVert(i);
        if (isHorizontal)
            p.x = 2 * centre - p.x;
        else
            p.y = 2 * centre - p.y;
        setVert(p, i);
    }
}

// ---- PointGeometry ----

void PointGeometry::packGeom(GhostConnection *connection, BitStream *stream) const
{
    mPoint.write(stream);
}

void PointGeometry::unpackGeom(GhostConnection *connection, BitStream *stream)
{
    mPoint.read(stream);
}

void PointGeometry::setGeom(const Vector<Point> &points)
{
    // An empty list leaves the current point in place.
    if (!points.empty()) mPoint = points[0];
}

Rect PointGeometry::calcExtents() const
{
    Rect extents;
    extents.set(mPoint, mRadius);
    return extents;
}

// ---- SimpleLineGeometry ----

void SimpleLineGeometry::setVert(const Point &point, S32 index)
{
    if (index == 1)
        mEnd = point;
    else
        mStart = point;
}

void SimpleLineGeometry::selectVert(S32 index)
{
    // The other flag has to be cleared first, because addVertToSelection only ever sets one.
    unselectVerts();
    addVertToSelection(index);
}

const Vector<Point> *SimpleLineGeometry::getOutline() const
{
    static Vector<Point> sharedOutline;
    sharedOutline.clear();
    sharedOutline.push_back(mStart);
    sharedOutline.push_back(mEnd);
    return &sharedOutline;
}

void SimpleLineGeometry::packGeom(GhostConnection *connection, BitStream *stream) const
{
    mStart.write(stream);
    mEnd.write(stream);
}

void SimpleLineGeometry::unpackGeom(GhostConnection *connection, BitStream *stream)
{
    // The read order must match packGeom, start before end, or the two ends would swap on arrival.
    mStart.read(stream);
    mEnd.read(stream);
}

void SimpleLineGeometry::setGeom(const Vector<Point> &points)
{
    // With fewer than two points neither end changes, so the line is never half updated.
    if (points.size() < 2) return;
    mStart = points[0];
    mEnd = points[1];
}

std::string SimpleLineGeometry::geomToLevelCode() const
{
    return mStart.toLevelCode() + " " + mEnd.toLevelCode();
}

// ---- GeometryContainer ----

namespace
{
// The kind value alone picks the cast, so getGeomType must agree with the object's real class. A
// kind without a case here gives null, and a copied container would then be empty. The caller owns
// the result.
Geometry *copyGeometry(const Geometry *geometry)
{
    if (!geometry) return nullptr;
    switch (geometry->getGeomType())
    {
    case geomPoint:
        return new PointGeometry(*static_cast<const PointGeometry *>(geometry));
    case geomSimpleLine:
        return new SimpleLineGeometry(*static_cast<const SimpleLineGeometry *>(geometry));
    case geomPolyLine:
        return new PolylineGeometry(*static_cast<const PolylineGeometry *>(geometry));
    case geomPolygon:
        return new PolygonGeometry(*static_cast<const PolygonGeometry *>(geometry));
    default:
        return nullptr;
    }
}
} // namespace

// A deep copy is needed because each container deletes its own geometry.
GeometryContainer::GeometryContainer(const GeometryContainer &other)
    : mGeometry(copyGeometry(other.getGeometry()))
{
}

// The radius reaches only the point kind. The caller owns the new object until it hands it to a
// container.
Geometry *newGeometry(GeomType type, F32 radius)
{
    switch (type)
    {
    case geomPoint:
        return new PointGeometry(radius);
    case geomSimpleLine:
        return new SimpleLineGeometry();
    case geomPolyLine:
        return new PolylineGeometry();
    case geomPolygon:
        return new PolygonGeometry();
    default:
        return nullptr;
    }
}

} // namespace Vyn
