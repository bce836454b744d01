/*
 * Checks that the wall model keeps its segments, merged outline and mounted items in step with the
 * walls of a database. Each test places walls through the fixture, which reports every change with
 * onGeomChanged, and then reads the model's edges, counts or selection. Edges are lists of point
 * pairs, two points to an edge, so point counts are twice the edge counts. One outline is also
 * measured against a union computed separately with the clipper library.
 */
#include "ObjectTargets.h"
#include "TestHost.h"
#include "core/GeomUtils.h"
#include "core/PolygonOps.h"
#include "game/objects/PolyWall.h"
#include "game/objects/WallItem.h"
#include "tests/core/PointLists.h"

#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;

namespace
{

// Total length of an edge list of point pairs.
F64 edgeLength(const Vector<Point> &edges)
{
    // Steps by two because the points come in pairs; the gap between the end of one edge and the
    // start of the next is no edge and must not be counted.
    F64 length = 0;
    for (S32 i = 0; i + 1 < edges.size(); i += 2)
        length += edges[i].distanceTo(edges[i + 1]);
    return length;
}

// Perimeter of the union of the outlines, computed by the clipper directly.
F64 clipperUnionPerimeter(const Vector<Vector<Point>> &outlines)
{
    // The clipper works on whole numbers, so coordinates are scaled up to keep three decimals and
    // the lengths are scaled back down.
    constexpr F64 Scale = 1000;
    ClipperLib::Clipper clipper;
    for (const Vector<Point> &outline : outlines)
    {
        ClipperLib::Path path;
        for (const Point &p : outline)
            path.push_back(
                ClipperLib::IntPoint(ClipperLib::cInt(p.x * Scale), ClipperLib::cInt(p.y * Scale)));
        clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths merged;
    // The non-zero rule merges overlapping outlines only when they are wound the same way.
    // Opposite windings would cancel to zero in the overlap and leave a hole there.
    clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    F64 perimeter = 0;
    for (const ClipperLib::Path &path : merged)
        for (size_t i = 0; i < path.size(); i++)
        {
            const ClipperLib::IntPoint &a = path[i];
            // The modulo joins the last point to the first, since a clipper path does not repeat
            // its start.
            const ClipperLib::IntPoint &b = path[(i + 1) % path.size()];
            perimeter += std::hypot(F64(b.X - a.X), F64(b.Y - a.Y)) / Scale;
        }
    return perimeter;
}

// A level database with its wall model, and walls placed in it.
class WallModelTest : public ::testing::Test
{
  protected:
    // The width and spine are set before the wall joins the database, and onGeomChanged comes
    // last, because that call brings the model up to date and needs the finished wall in place.
    // The returned pointer lets a test move or select the wall later.
    WallItem *addLine(const Vector<Point> &spine, S32 width)
    {
        WallItem *wall = new WallItem;
        wall->setWidth(width);
        wall->setGeom(spine);
        wall->onPointsChanged();
        wall->addToDatabase(host.database.get());
        wall->onGeomChanged();
        return wall;
    }

    // Takes the same steps in the same order as addLine, without a width.
    PolyWall *addPolygon(const Vector<Point> &outline)
    {
        PolyWall *wall = new PolyWall;
        wall->setGeom(outline);
        wall->onPointsChanged();
        wall->addToDatabase(host.database.get());
        wall->onGeomChanged();
        return wall;
    }

    // Moves the wall by delta, as the editor does.
    void move(VtObject *wall, const Point &delta)
    {
        // The offset comes first, so that the model is updated from the wall's new position.
        wall->offset(delta);
        wall->onGeomChanged();
    }

    // The outline of each segment as the wall model holds them.
    Vector<Vector<Point>> segmentOutlines() const
    {
        Vector<Vector<Point>> outlines;
        for (DatabaseObject *object : *model()->getWallSegmentDatabase()->getObjectList())
            outlines.push_back(static_cast<WallSegment *>(object)->getCorners());
        return outlines;
    }

    WallSegmentManager *model() const { return host.wallModel(); }

    // True gives the database a wall model, without which model() would have nothing to return.
    TestHost host{true};
};

// The crossing bars leave four arms of three edges each, 12 in all, and the plus sign has the
// perimeter of its 200 by 200 bounding box, 800. Moved apart, they are two rectangles with 8 edges
// and a total of 2 * (2 * 200 + 2 * 40) = 960. The edge database must shrink along with the point
// list.
TEST_F(WallModelTest, OverlappingWallsMergeAndSplitWhenMovedApart)
{
    addLine(points({Point(0, 0), Point(200, 0)}), 40);
    WallItem *crossing = addLine(points({Point(100, -100), Point(100, 100)}), 40);

    // One outline of a plus sign: no edge inside the overlap.
    EXPECT_EQ(model()->getWallEdgePoints().size(), 2 * 12);
    EXPECT_NEAR(edgeLength(model()->getWallEdgePoints()), clipperUnionPerimeter(segmentOutlines()), 0.01);
    EXPECT_NEAR(edgeLength(model()->getWallEdgePoints()), 2 * (200 + 200), 0.01);
    EXPECT_EQ(model()->getWallEdgeDatabase()->getObjectCount(), 12);

    move(crossing, Point(1000, 0));
    EXPECT_EQ(model()->getWallEdgePoints().size(), 2 * 8);
    EXPECT_NEAR(edgeLength(model()->getWallEdgePoints()), 2 * (2 * 200 + 2 * 40), 0.01);
    EXPECT_EQ(model()->getWallEdgeDatabase()->getObjectCount(), 8);
}

TEST_F(WallModelTest, AWallLineTakesTheExtentOfItsSegments)
{
    WallItem *bend = addLine(points({Point(0, 0), Point(100, 0), Point(100, 100)}), 20);
    EXPECT_EQ(model()->getSegmentCount(), 2);
    Rect expected;
    for (S32 i = 0; i < 2; i++)
    {
        // The first segment replaces the default rectangle instead of joining it, so nothing but
        // segments enters the union.
        const Rect segment(segmentOutlines()[i]);
        if (i == 0)
            expected = segment;
        else
            expected.unionRect(segment);
    }
    EXPECT_EQ(bend->getExtent(), expected);
}

// While a batch is open, moved walls leave the outline and its rebuild count as they were; ending
// the batch rebuilds once for all ten. The walls are 50 long and 10 wide at y = 0 to 900, so after
// the move they cover x 500 to 550 and y -5 to 905.
TEST_F(WallModelTest, ABatchOfChangesRebuildsTheOutlineOnce)
{
    Vector<WallItem *> walls;
    for (S32 i = 0; i < 10; i++)
        walls.push_back(addLine(points({Point(0, F32(i) * 100), Point(50, F32(i) * 100)}), 10));
    const U32 rebuildsBefore = model()->getEdgeRebuildCount();
    const Vector<Point> outlineBefore = model()->getWallEdgePoints();

    model()->beginBatchGeomUpdate();
    for (WallItem *wall : walls)
        move(wall, Point(500, 0));
    EXPECT_EQ(model()->getEdgeRebuildCount(), rebuildsBefore);
    EXPECT_EQ(Rect(model()->getWallEdgePoints()), Rect(outlineBefore));
    model()->endBatchGeomUpdate(host.database.get(), true);

    EXPECT_EQ(model()->getEdgeRebuildCount(), rebuildsBefore + 1);
    // The batch state is asked of the class, not of one model, so a batch left open here would
    // carry over into other tests.
    EXPECT_FALSE(WallSegmentManager::isBatchUpdating());
    expectRectNear(Rect(model()->getWallEdgePoints()), Rect(500, -5, 550, 905));
}

TEST_F(WallModelTest, SelectedOutlineHoldsOnlySelectedWalls)
{
    WallItem *a = addLine(points({Point(0, 0), Point(100, 0)}), 20);
    addLine(points({Point(0, 500), Point(100, 500)}), 20);
    PolyWall *c = addPolygon(points({Point(50, -50), Point(150, -50), Point(150, 50)}));

    // Walls are selected by serial number, and the outline is read after a rebuild. The line
    // covers x 0 to 100 and the triangle 50 to 150, so together they give the expected box; the
    // unselected wall at y = 500 would stretch it.
    model()->setSelected(a->getSerialNumber(), true);
    model()->setSelected(c->getSerialNumber(), true);
    model()->rebuildSelectedOutline();
    const Rect selected(model()->getSelectedWallEdgePoints());
    expectRectNear(selected, Rect(0, -50, 150, 50));

    model()->clearSelected();
    model()->rebuildSelectedOutline();
    EXPECT_TRUE(model()->getSelectedWallEdgePoints().empty());
}

TEST_F(WallModelTest, ClockwisePolygonWallsAreStoredCounterClockwise)
{
    addPolygon(points({Point(0, 0), Point(0, 100), Point(100, 100), Point(100, 0)}));
    ASSERT_EQ(model()->getSegmentCount(), 1);
    const WallSegment *segment =
        static_cast<WallSegment *>(model()->getWallSegmentDatabase()->getObjectByIndex(0));
    EXPECT_FALSE(isWoundClockwise(segment->getCorners()));
    // Four corners make two triangles, 6 points. The collision polygon's 8 points fit four edges
    // stored as pairs.
    EXPECT_EQ(segment->getTriangulatedFillPoints().size(), 6);
    EXPECT_EQ(segment->getCollisionPoly()->size(), 8);
}

// Each item sits on the long edge of its own wall, half of the width 20 away from the spine. A
// wall's change must remount its own items and leave those of the other wall alone.
TEST_F(WallModelTest, ItemsOnAChangedWallAreMountedAgain)
{
    WallItem *a = addLine(points({Point(0, 0), Point(200, 0)}), 20);
    WallItem *b = addLine(points({Point(0, 500), Point(200, 500)}), 20);
    MountedTarget *onA = new MountedTarget(Point(100, 10));
    onA->addToGame(&host, host.database.get());
    MountedTarget *projector = new MountedTarget(Point(100, 510), TypeNumber::ForceFieldProjector);
    projector->addToGame(&host, host.database.get());
    model()->remountAllEngineeredItems(host.database.get());
    ASSERT_NE(onA->getMountSegment(), nullptr);
    ASSERT_NE(projector->getMountSegment(), nullptr);
    // Mounting has already happened during the setup, so the checks count from here and not from
    // zero.
    const S32 mountsA = onA->mounts;
    const S32 mountsProjector = projector->mounts;

    // An item of the changed wall goes up twice: with the wall's new
    // segments, and again once the outline is rebuilt.
    move(b, Point(0, 1));
    EXPECT_EQ(onA->mounts, mountsA) << "left alone when another wall changes";
    EXPECT_EQ(projector->mounts, mountsProjector + 2);
    // The field is updated once although the projector was mounted twice.
    EXPECT_EQ(projector->fieldUpdates, 1);

    move(a, Point(0, 1));
    EXPECT_EQ(onA->mounts, mountsA + 2);
    EXPECT_EQ(onA->getMountSegment()->getOwner(), a->getSerialNumber());

    // After every segment is rebuilt no item keeps a segment that is gone.
    model()->recomputeAllWallGeometry(host.database.get());
    EXPECT_EQ(onA->getMountSegment()->getOwner(), a->getSerialNumber());
    EXPECT_EQ(projector->getMountSegment()->getOwner(), b->getSerialNumber());
}

// Nothing is called on the model itself here: clearing the level database has to carry over to the
// segments, the edge database and the outline points.
TEST_F(WallModelTest, EmptyingTheDatabaseEmptiesTheModel)
{
    addLine(points({Point(0, 0), Point(100, 0)}), 20);
    ASSERT_GT(model()->getSegmentCount(), 0);
    host.database->removeEverythingFromDatabase();
    EXPECT_EQ(model()->getSegmentCount(), 0);
    EXPECT_EQ(model()->getWallEdgeDatabase()->getObjectCount(), 0);
    EXPECT_TRUE(model()->getWallEdgePoints().empty());
}

} // namespace
