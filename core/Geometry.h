// Shapes of game and level objects: a point, a simple line, a polyline or a
// polygon. A geometry holds and edits its vertices (with the editor's
// per-vertex selection), derives outline, fill, centroid, label angle and
// bounding box, and moves between the network (pack/unpack), level text and
// point lists. Derived data is current only after onPointsChanged, which the
// owning object calls. Main thread only.
#pragma once

#include "core/Point.h"
#include "core/Rect.h"
#include "tnl/tnlVector.h"

#include <memory>
#include <string>

namespace TNL
{
class BitStream;
class GhostConnection;
} // namespace TNL

namespace Vyn
{

enum GeomType : U32
{
    geomPoint = 0,
    geomSimpleLine = 1,
    geomPolyLine = 2,
    geomPolygon = 3,
    geomNone = 4,
};

// Vertex limit of the editable kinds and of the network form, whose count
// travels as count - 1 in VertCountBitCount bits.
inline constexpr S32 MaxPolyPoints = 64;
inline constexpr U8 VertCountBitCount = 6;
static_assert(1 << VertCountBitCount == MaxPolyPoints, "count field must carry 1..MaxPolyPoints");

// Abstract base; every operation does nothing here and answers zero, false,
// null, (0, 0), the zero rectangle or the empty text.
class Geometry
{
  public:
    virtual ~Geometry() = default;

    virtual GeomType getGeomType() const { return geomNone; }
    virtual Point getVert(S32 index) const;
    virtual void setVert(const Point &point, S32 index);
    virtual S32 getVertCount() const { return 0; }
    virtual S32 getMinVertCount() const { return 0; }

    // Editing; only the polyline kinds accept these, up to MaxPolyPoints
    // vertices (addVert may pass the limit when told to).
    virtual void clearVerts();
    virtual bool addVert(const Point &point, bool ignoreMaxPointsLimit = false);
    virtual bool addVertFront(const Point &point);
    virtual bool deleteVert(S32 index);
    virtual bool insertVert(const Point &point, S32 index);
    // Vertex i moves to count - 1 - i; selection flags keep their positions.
    virtual void reverseWinding();

    virtual bool anyVertSelected() const { return false; }
    virtual void selectVert(S32 index); // unselects all others
    virtual void addVertToSelection(S32 index);
    virtual void unselectVert(S32 index);
    virtual void unselectVerts();
    virtual bool isVertSelected(S32 index) const { return false; }

    virtual const Vector<Point> *getOutline() const { return nullptr; }
    // Three points per triangle.
    virtual const Vector<Point> *getFill() const { return nullptr; }
    virtual Point getCentroid() const { return Point(); }
    virtual F32 getLabelAngle() const { return 0; }

    // The connection is not consulted. A read past the end of the stream sets
    // its error flag; the reader checks it at the end of the record.
    virtual void packGeom(GhostConnection *connection, BitStream *stream) const;
    virtual void unpackGeom(GhostConnection *connection, BitStream *stream);

    virtual void setGeom(const Vector<Point> &points);
    // Vertices as level text: "x y x y ..." with no leading or trailing space.
    virtual std::string geomToLevelCode() const { return std::string(); }
    // Reads coordinate pairs from words[firstCoord..], each times gridSize.
    virtual void readGeom(S32 wordCount, const char *const *words, S32 firstCoord, F32 gridSize);
    virtual void disableTriangulation();
    virtual Rect calcExtents() const { return Rect(); }
    virtual void onPointsChanged();

    // Transformations of every vertex through getVert / setVert; none calls
    // onPointsChanged.
    void rotateAboutPoint(const Point &centre, F32 angleDegrees);
    void scale(const Point &centre, F32 factor);
    void offset(const Point &delta);
    void moveToPoint(const Point &target, S32 vertexIndex); // vertex lands on target
    void flip(F32 centre, bool isHorizontal);               // mirrors x (horizontal) or y about centre
};

// A single point (spawn points, items). Vertex index is ignored.
class PointGeometry : public Geometry
{
  public:
    explicit PointGeometry(F32 radius = 0) : mRadius(radius) {}

    GeomType getGeomType() const override { return geomPoint; }
    Point getVert(S32 index) const override { return mPoint; }
    void setVert(const Point &point, S32 index) override { mPoint = point; }
    S32 getVertCount() const override { return 1; }
    S32 getMinVertCount() const override { return 1; }

    bool anyVertSelected() const override { return mSelected; }
    void selectVert(S32 index) override { mSelected = true; }
    void addVertToSelection(S32 index) override { mSelected = true; }
    void unselectVert(S32 index) override { mSelected = false; }
    void unselectVerts() override { mSelected = false; }
    bool isVertSelected(S32 index) const override { return mSelected; }

    Point getCentroid() const override { return mPoint; }
    void packGeom(GhostConnection *connection, BitStream *stream) const override;
    void unpackGeom(GhostConnection *connection, BitStream *stream) override;
    void setGeom(const Vector<Point> &points) override; // first point, when any
    std::string geomToLevelCode() const override { return mPoint.toLevelCode(); }
    Rect calcExtents() const override; // square of half size radius

  private:
    bool mSelected = false;
    Point mPoint;
    F32 mRadius; // used only for the extents
};

// Two points (speed zones, teleporters, text items). Index 1 is the end
// point; every other index is the start point.
class SimpleLineGeometry : public Geometry
{
  public:
    GeomType getGeomType() const override { return geomSimpleLine; }
    Point getVert(S32 index) const override { return index == 1 ? mEnd : mStart; }
    void setVert(const Point &point, S32 index) override;
    S32 getVertCount() const override { return 2; }
    S32 getMinVertCount() const override { return 2; }

    bool anyVertSelected() const override { return mStartSelected || mEndSelected; }
    void selectVert(S32 index) override;
    void addVertToSelection(S32 index) override { selectedFlag(index) = true; }
    void unselectVert(S32 index) override { selectedFlag(index) = false; }
    void unselectVerts() override { mStartSelected = mEndSelected = false; }
    bool isVertSelected(S32 index) const override { return index == 1 ? mEndSelected : mStartSelected; }

    // One list shared by every simple line, refilled by each call: valid only
    // until the next call on any simple line.
    const Vector<Point> *getOutline() const override;
    Point getCentroid() const override { return (mStart + mEnd) * 0.5f; }
    F32 getLabelAngle() const override { return mStart.angleTo(mEnd); }
    void packGeom(GhostConnection *connection, BitStream *stream) const override;
    void unpackGeom(GhostConnection *connection, BitStream *stream) override;
    void setGeom(const Vector<Point> &points) override; // first two points, when there are two
    std::string geomToLevelCode() const override;
    Rect calcExtents() const override { return Rect(mStart, mEnd); }

  private:
    bool &selectedFlag(S32 index) { return index == 1 ? mEndSelected : mStartSelected; }

    Point mStart;
    Point mEnd;
    bool mStartSelected = false;
    bool mEndSelected = false;
};

// Holds at most one geometry and owns it. Copies clone the geometry by kind.
class GeometryContainer
{
  public:
    GeometryContainer() = default;
    GeometryContainer(const GeometryContainer &other);
    GeometryContainer &operator=(const GeometryContainer &) = delete;
    virtual ~GeometryContainer() = default;

    Geometry *getGeometry() const { return mGeometry.get(); }
    // Called once, on an empty container, when the object chooses its kind.
    void setGeometry(Geometry *geometry) { mGeometry.reset(geometry); }

  private:
    std::unique_ptr<Geometry> mGeometry;
};

// A new geometry of the given kind (null for any other value).
Geometry *newGeometry(GeomType type, F32 radius = 0);

} // namespace Vyn
