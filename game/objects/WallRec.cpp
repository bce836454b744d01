/*
 * Turns walls into flat records and records into barriers. A constructor flattens the outline
 * through setVerts, and constructWalls reads the coordinates back into points and builds from them
 * alone, so it doesn't need the original wall object.
 */
#include "game/objects/WallRec.h"

#include "core/PolygonOps.h"
#include "game/objects/Barrier.h"
#include "game/objects/PolyWall.h"
#include "game/objects/WallItem.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

void refuseChangeToAddedWall(lua_State *L, bool alreadyAdded, const char *refusal)
{
    // Plugins pass even for an added wall; for other scripts the throw keeps the caller from
    // reaching its change.
    if (!alreadyAdded || readScriptContext(L) == PluginContext) return;
    TNL::logTyped(TNL::LogError, "%s", refusal);
    throw LuaException(refusal);
}

namespace
{
void addBarrier(ObjectHost *game, const Vector<Point> &points, F32 width, bool solid)
{
    Barrier *barrier = new Barrier(points, width, solid);
    // A valid barrier is handed to the game, while one without a shape never joins and is deleted
    // here.
    if (barrier->isValid())
        barrier->addToGame(game, game->getGameObjDatabase());
    else
        delete barrier;
}
} // namespace

WallRec::WallRec(const WallItem &wall) : mWidth(F32(wall.getWidth())), mSolid(false)
{
    setVerts(*wall.getOutline());
}

WallRec::WallRec(const PolyWall &wall) : mWidth(PolyWallRecordWidth), mSolid(true)
{
    setVerts(*wall.getOutline());
}

void WallRec::setVerts(const Vector<Point> &points)
{
    mVerts.clear();
    for (const Point &point : points)
    {
        mVerts.push_back(point.x);
        mVerts.push_back(point.y);
    }
}

void WallRec::constructWalls(ObjectHost *game) const
{
    Vector<Point> points = pointsFromCoordinates(mVerts);
    if (points.size() < 2) return;

    if (mSolid)
    {
        // A closed outline repeats its first point at the end; a square given as 5 points is built
        // from 4.
        if (points.last() == points.first()) points.pop_back();
        addBarrier(game, points, mWidth, true);
        return;
    }

    Vector<Point> endPoints;
    computeWallSegmentEndPoints(points, mWidth, endPoints);
    for (S32 i = 0; i + 1 < endPoints.size(); i += 2)
    {
        Vector<Point> segment;
        segment.push_back(endPoints[i]);
        segment.push_back(endPoints[i + 1]);
        addBarrier(game, segment, mWidth, false);
    }
}

} // namespace Vyn
