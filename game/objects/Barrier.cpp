/*
 * Turns wall points into three shapes: the fill and collision outline built once in the
 * constructor, the grown outline for bot zones, and the merged wall edges. The constructor sets
 * the extent, lets buildPolygon or buildSegment fill mRenderFillGeometry, then hands the collision
 * outline to the geometry. The fill is drawn barrier by barrier, but the edges sit in one shared
 * list, so renderEdges shows a changed wall only after prepareRenderingGeometry has run again.
 */
#include "game/objects/Barrier.h"

#include "config/GameSettings.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "core/PolygonOps.h"
#include "media/render/WallRenderers.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
Vector<Point> gBarrierEdges;
} // namespace

Barrier::Barrier(const Vector<Point> &points, F32 width, bool solid)
    : mPoints(points), mSolid(solid), mWidth(std::fabs(width))
{
    setObjectTypeNumber(TypeNumber::Barrier);
    // The geometry exists even for an invalid barrier, so nothing that looks
    // at one can find it missing.
    setNewGeometry(solid ? geomPolygon : geomPolyLine);

    if (mPoints.size() < 2)
    {
        TNL::logTyped(TNL::LogWarning, "Invalid barrier detected (has only one point).  Disregarding...");
        return;
    }

    Rect extent(mPoints);
    // The box around two points lacks the wall's thickness (a horizontal segment's is flat), so it
    // grows by half the width plus the margin: 26 for a width of 50.
    if (mPoints.size() == 2)
        extent.expand(Point(mWidth / 2 + BarrierExtentMargin, mWidth / 2 + BarrierExtentMargin));
    setExtent(extent);

    if (solid)
    {
        if (!buildPolygon()) return;
    }
    else
        buildSegment();

    // Must follow the builders: the collision outline is mPoints in its final winding for a
    // polygon, the finished rectangle for a segment.
    getGeometry()->setGeom(*getCollisionPoly());
    mValid = true;
}

bool Barrier::buildPolygon()
{
    // Reversed in place, so that triangulation, collision and the bot-zone offset read the same
    // winding.
    if (isWoundClockwise(mPoints)) std::reverse(mPoints.begin(), mPoints.end());
    triangulatePolygon(mPoints, mRenderFillGeometry);
    if (mRenderFillGeometry.empty())
    {
        TNL::logTyped(TNL::LogWarning,
                      "Invalid barrier detected (polywall with invalid geometry).  Disregarding...");
        return false;
    }
    return true;
}

void Barrier::buildSegment()
{
    if (mPoints.size() != 2) return;
    if (mPoints[0] == mPoints[1]) mPoints[1].y += DegenerateSegmentNudge;
    if (mWidth != 0) buildWallSegmentOutline(mPoints[0], mPoints[1], mWidth, mRenderFillGeometry);
}

void Barrier::getBufferForBotZone(F32 radius, Vector<Point> &outline) const
{
    if (mSolid)
    {
        offsetPolygon(mPoints, outline, radius);
        return;
    }
    if (mPoints.size() < 2) return;

    const Point &p0 = mPoints[0];
    const Point &p1 = mPoints[1];
    const Point d = p1 - p0;
    // Vectors a and h point sideways, f and m along the segment. For (0,0)-(100,0), width 50 and
    // radius 10, diagonal is about 4.07, so the first two corners are (-10, -29.07) and (-4.07,
    // -35).
    const F32 diagonal = BotZoneDiagonal * radius - BotZoneCornerInset * radius;

    Point a(d.y, -d.x);
    a.normalize(mWidth / 2 + radius);
    Point f = d;
    f.normalize(radius);
    Point h = a;
    h.normalize(diagonal + mWidth / 2);
    Point m = d;
    m.normalize(diagonal);

    outline.push_back(p0 - f + h);
    outline.push_back(p0 - m + a);
    outline.push_back(p1 + m + a);
    outline.push_back(p1 + f + h);
    outline.push_back(p1 + f - h);
    outline.push_back(p1 + m - a);
    outline.push_back(p0 - m - a);
    outline.push_back(p0 - f - h);
}

void Barrier::prepareRenderingGeometry(ObjectHost *game)
{
    gBarrierEdges.clear();
    Vector<DatabaseObject *> walls;
    game->getGameObjDatabase()->findObjects(isWallType, walls);

    Vector<const Vector<Point> *> outlines;
    for (DatabaseObject *wall : walls)
        if (wall->getObjectTypeNumber() == TypeNumber::Barrier) outlines.push_back(wall->getCollisionPoly());

    Vector<Vector<Point>> merged;
    // Merging first drops the edges that lie inside overlapping walls. The outlines are pointers
    // into the barriers, which have to stay alive during the call.
    unionPolygons(outlines, merged);
    polygonsToEdgePairs(merged, gBarrierEdges);
}

void Barrier::clearRenderItems()
{
    gBarrierEdges.clear();
}

const Vector<Point> &Barrier::getBarrierEdges()
{
    return gBarrierEdges;
}

void Barrier::render(S32 layerIndex)
{
    if (layerIndex != 0) return;
    const GameSettings *settings = mGame ? mGame->getSettings() : nullptr;
    const Color fillColor = settings ? settings->getWallFillColor() : IniSettings().wallFillColor;
    renderWallFill(mRenderFillGeometry, fillColor, mSolid);
}

void Barrier::renderEdges(S32 layerIndex, const Color &color)
{
    if (layerIndex == 1) drawLineSegments(gBarrierEdges, color, 1);
}

} // namespace Vyn
