// The solid wall pieces ships collide with, built from wall records: one
// polygon barrier per polygon wall, one rectangular segment barrier per
// segment of a wall line. A barrier whose points make no shape logs why and
// stays invalid; the wall builder then drops it. Main thread only.
#pragma once

#include "game/objects/VtObject.h"

namespace Vyn
{

// A segment barrier's extent reaches this far beyond half its width.
constexpr F32 BarrierExtentMargin = 1;
// A segment of zero length is stretched by this much in y so it has a
// direction.
constexpr F32 DegenerateSegmentNudge = 0.5f;
// Bot-zone outline of a segment barrier: the octagon's diagonal corners sit
// at sqrt(1/2) of the radius, pulled in by this fraction of the radius.
constexpr F32 BotZoneDiagonal = 0.70710677f;
constexpr F32 BotZoneCornerInset = 0.3f;

class Barrier : public VtObject
{
  public:
    using VtObject::render;

    // Solid: points are a polygon (wound counter-clockwise here and
    // triangulated). Not solid: two points, the segment of a wall line of
    // that width. Logs and stays invalid when the points make no shape.
    Barrier(const Vector<Point> &points, F32 width, bool solid);

    // False for a barrier whose construction stopped: it has no shape.
    bool isValid() const { return mValid; }
    bool isSolid() const { return mSolid; }
    F32 getWidth() const { return mWidth; }
    const Vector<Point> &getPoints() const { return mPoints; }
    // Fill triangles (solid) or the segment's rectangle.
    const Vector<Point> &getRenderFillGeometry() const { return mRenderFillGeometry; }

    const Vector<Point> *getCollisionPoly() const override
    {
        return mSolid ? &mPoints : &mRenderFillGeometry;
    }
    S32 getRenderSortValue() const override { return 0; }
    // Layer 0: the fill in the settings' wall fill colour.
    void render(S32 layerIndex) override;
    bool collide(VtObject *other) override { return true; }
    // Appends the outline grown by radius: the offset polygon, or an octagon
    // around a segment.
    void getBufferForBotZone(F32 radius, Vector<Point> &outline) const override;

    // Client: the edges of the union of every barrier of the game, as point
    // pairs, kept in one process-wide list for drawing.
    static void prepareRenderingGeometry(ObjectHost *game);
    static void clearRenderItems();
    static const Vector<Point> &getBarrierEdges();
    // Layer 1: the edges of the union in the colour.
    static void renderEdges(S32 layerIndex, const Color &color);

  private:
    bool buildPolygon();
    void buildSegment();

    Vector<Point> mPoints;
    bool mSolid;
    Vector<Point> mRenderFillGeometry;
    F32 mWidth;
    bool mValid = false;
};

} // namespace Vyn
