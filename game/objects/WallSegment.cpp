/*
 * Builds the segments and edges that the wall segment model files in its databases. Both segment
 * constructors settle the corners first, then init derives edges, extent and fill triangles from
 * them.
 */
#include "game/objects/WallSegment.h"

#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "core/PolygonOps.h"
#include "game/objects/ObjType.h"

#include <algorithm>

namespace Vyn
{

WallSegment::WallSegment(GridDatabase *database, const Point &start, const Point &end, F32 width, S32 owner)
{
    buildWallSegmentOutline(start, end, width, mCorners);
    init(database, owner);
}

WallSegment::WallSegment(GridDatabase *database, const Vector<Point> &points, S32 owner) : mCorners(points)
{
    // The winding must be corrected before init, which copies the corner order into the edges.
    if (isWoundClockwise(mCorners)) std::reverse(mCorners.begin(), mCorners.end());
    init(database, owner);
}

void WallSegment::init(GridDatabase *database, S32 owner)
{
    polygonToEdgePairs(mCorners, mEdges);
    setObjectTypeNumber(TypeNumber::WallSegment);
    setExtent(Rect(mCorners));
    // Type and extent are set before the segment joins, so the database never receives it without
    // them.
    addToDatabase(database);
    triangulatePolygon(mCorners, mTriangulatedFillPoints);
    mOwner = owner;
    mSelected = false;
}

WallSegment::~WallSegment()
{
    removeFromDatabase(false);
}

WallEdge::WallEdge(const Point &start, const Point &end)
{
    mPoints.push_back(start);
    mPoints.push_back(end);
    setObjectTypeNumber(TypeNumber::WallEdge);
    setExtent(Rect(start, end));
}

WallEdge::~WallEdge()
{
    removeFromDatabase(false);
}

} // namespace Vyn
