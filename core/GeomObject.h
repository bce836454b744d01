// An object with a shape: owns one Geometry (through a GeometryContainer),
// forwards the vertex operations to it and tells the object when its points
// changed. Every operation assumes the geometry is present: concrete objects
// create theirs in their constructor with setNewGeometry.
#pragma once

#include "core/Geometry.h"

namespace Vyn
{

class GeomObject
{
  public:
    GeomObject() = default;
    GeomObject(const GeomObject &other) = default; // clones the geometry by kind
    GeomObject &operator=(const GeomObject &) = delete;
    virtual ~GeomObject() = default;

    virtual Point getVert(S32 index) const;
    virtual void setVert(const Point &point, S32 index); // nothing else
    virtual const Vector<Point> *getOutline() const;
    virtual Rect calcExtents();
    // The geometry's own update; subclasses also refresh the extent.
    virtual void onPointsChanged();
    // For a polygon first onGeomChanged; then, for every kind, onPointsChanged.
    virtual void onGeomChanging();
    virtual void onGeomChanged() {}
    virtual void setExtent(const Rect &extent) = 0;
    virtual Point getPos() const; // vertex 0
    virtual Point getRenderPos() const;
    virtual void setPos(const Point &pos);             // vertex 0, then setExtent(calcExtents())
    virtual void setGeom(const Vector<Point> &points); // nothing else

    // A new geometry of the kind (a point geometry gets the radius); any
    // other kind does nothing.
    void setNewGeometry(GeomType kind, F32 radius = 0);
    GeomType getGeomType() const { return getGeometry()->getGeomType(); }
    Geometry *getGeometry() const { return mGeometryContainer.getGeometry(); }

    // These call onPointsChanged when the geometry reports success.
    bool addVert(const Point &point, bool ignoreMaxPointsLimit = false);
    bool addVertFront(const Point &point);
    bool insertVert(const Point &point, S32 index);
    bool deleteVert(S32 index);

    // These always call onPointsChanged afterwards.
    void clearVerts();
    void unpackGeom(GhostConnection *connection, BitStream *stream);
    void readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize);

    // Plain forwarders, no notification.
    S32 getVertCount() const { return getGeometry()->getVertCount(); }
    S32 getMinVertCount() const { return getGeometry()->getMinVertCount(); }
    bool anyVertSelected() const { return getGeometry()->anyVertSelected(); }
    void selectVert(S32 index) { getGeometry()->selectVert(index); }
    void addVertToSelection(S32 index) { getGeometry()->addVertToSelection(index); }
    void unselectVert(S32 index) { getGeometry()->unselectVert(index); }
    void unselectVerts() { getGeometry()->unselectVerts(); }
    bool isVertSelected(S32 index) const { return getGeometry()->isVertSelected(index); }
    Point getCentroid() const { return getGeometry()->getCentroid(); }
    F32 getLabelAngle() const { return getGeometry()->getLabelAngle(); }
    const Vector<Point> *getFill() const { return getGeometry()->getFill(); }
    void reverseWinding() { getGeometry()->reverseWinding(); }
    void rotateAboutPoint(const Point &centre, F32 angleDegrees)
    {
        getGeometry()->rotateAboutPoint(centre, angleDegrees);
    }
    void flip(F32 centre, bool isHorizontal) { getGeometry()->flip(centre, isHorizontal); }
    void scale(const Point &centre, F32 factor) { getGeometry()->scale(centre, factor); }
    void moveToPoint(const Point &target, S32 vertexIndex)
    {
        getGeometry()->moveToPoint(target, vertexIndex);
    }
    void offset(const Point &delta) { getGeometry()->offset(delta); }
    void packGeom(GhostConnection *connection, BitStream *stream) const
    {
        getGeometry()->packGeom(connection, stream);
    }
    void disableTriangulation() { getGeometry()->disableTriangulation(); }
    std::string geomToLevelCode() const { return getGeometry()->geomToLevelCode(); }

  private:
    GeometryContainer mGeometryContainer;
};

} // namespace Vyn
