/*
 * Checks how objects with a shape are filed in a GridDatabase and which hooks run when the shape
 * changes. The grid has cells of 256 units, and cells sixteen apart share a bucket, so an object
 * is stored as one entry per bucket it covers. Queries return objects in bucket order, which lets
 * the tests see whether a move re-filed an object or left its entries alone. The entry count is
 * static and not tied to one database, so it is compared with a value read earlier in the same
 * test.
 */
#include "ShapeObject.h"

#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Vyn;

namespace
{
// Counts the shape hooks so tests can see which operations notify.
class CountingObject : public DatabaseObject
{
  public:
    // The order string is already constructed when this body runs, so a hook called from here
    // could append to it.
    explicit CountingObject(GeomType kind) { setNewGeometry(kind, 1); }
    void onPointsChanged() override
    {
        // The base version still has to run, because this class only listens in. The letter is
        // added after it, and the string shows both how often and in which order the hooks ran.
        DatabaseObject::onPointsChanged();
        order += "P";
    }
    void onGeomChanged() override { order += "G"; }
    std::string order;
};

std::vector<DatabaseObject *> query(GridDatabase &db, const Rect &r)
{
    Vector<DatabaseObject *> found;
    // The filter accepts any type number, so only the rectangle decides what is found. The order
    // of the results is kept, as some tests depend on it.
    db.findObjects(GridDatabase::TestFunc([](U8) { return true; }), found, r);
    return std::vector<DatabaseObject *>(found.begin(), found.end());
}
} // namespace

struct CellCase
{
    F32 coordinate;
    S32 cell;
};

class CellTest : public testing::TestWithParam<CellCase>
{
};

TEST_P(CellTest, TruncatesTowardZeroThenShifts)
{
    EXPECT_EQ(GridDatabase::getCell(GetParam().coordinate), GetParam().cell);
}

// The fraction is dropped first and the whole number is then shifted right by 8 bits, which rounds
// down. So -256.5 becomes -256 and cell -1, while -257 is already in cell -2. Values too large for
// 32 bits are held at the limits: 2147483647 >> 8 = 8388607.
INSTANTIATE_TEST_SUITE_P(Coordinates, CellTest,
                         testing::Values(CellCase{255.9f, 0}, CellCase{-0.5f, 0}, CellCase{-1, -1},
                                         CellCase{-256, -1}, CellCase{-256.5f, -1}, CellCase{-257, -2},
                                         CellCase{256, 1}, CellCase{4096 + 100, 16},
                                         // Pinned instead of converted with undefined behaviour.
                                         CellCase{std::numeric_limits<F32>::quiet_NaN(), 0},
                                         CellCase{1e30f, 8388607}, CellCase{-1e30f, -8388608},
                                         CellCase{std::numeric_limits<F32>::infinity(), 8388607}));

TEST(CellTest, BucketsRepeatEverySixteenCells)
{
    EXPECT_EQ(GridDatabase::getBucket(0, 0), 0);
    // The first index counts sixteen times: 1 * 16 + 2 = 18. Only the low four bits of each index
    // are used, so 17 and 18 act as 1 and 2, and -1 acts as 15, giving 15 * 16 + 15 = 255.
    EXPECT_EQ(GridDatabase::getBucket(1, 2), 18);
    EXPECT_EQ(GridDatabase::getBucket(17, 18), 18);
    EXPECT_EQ(GridDatabase::getBucket(-1, -1), 255);
}

TEST(GeomObjectTest, NotificationsOfTheForwarders)
{
    CountingObject polygon(geomPolygon);
    // Fills the polygon up to its limit, so that the next vertex must be refused. The points lie
    // on a parabola, where no three are in line.
    for (S32 i = 0; i < MaxPolyPoints; i++)
        ASSERT_TRUE(polygon.addVert(Point(F32(i), F32(i * i))));
    polygon.order.clear();
    EXPECT_FALSE(polygon.addVert(Point(1, 1))); // refused: no notification
    EXPECT_FALSE(polygon.insertVert(Point(1, 1), 0));
    EXPECT_FALSE(polygon.deleteVert(99));
    EXPECT_EQ(polygon.order, "");
    EXPECT_TRUE(polygon.deleteVert(0));
    EXPECT_EQ(polygon.order, "P");

    polygon.order.clear();
    polygon.onGeomChanging(); // polygons also rebuild their outline first
    EXPECT_EQ(polygon.order, "GP");

    CountingObject line(geomSimpleLine);
    line.onGeomChanging();
    EXPECT_EQ(line.order, "P");

    const char *words[] = {"1", "2", "3", "4"};
    CountingObject polyline(geomPolyLine);
    polyline.readGeom(4, words, 0, 1);
    EXPECT_EQ(polyline.getVertCount(), 2);
    polyline.clearVerts();
    BitStream stream;
    line.packGeom(nullptr, &stream);
    BitStream in(stream.getBuffer(), stream.getBytePosition());
    polyline.unpackGeom(nullptr, &in);
    // One notification each for reading, clearing and unpacking.
    EXPECT_EQ(polyline.order, "PPP");
}

TEST(GeomObjectTest, SetNewGeometryAndPosition)
{
    CountingObject none(geomNone);
    EXPECT_EQ(none.getGeometry(), nullptr);
    CountingObject other(geomPolygon);
    other.setNewGeometry(GeomType(7));
    // A kind that is not known leaves the present geometry in place.
    EXPECT_EQ(other.getGeomType(), geomPolygon);

    ShapeObject item(3, Point(0, 0), 10);
    item.setPos(Point(100, 50));
    EXPECT_EQ(item.getPos(), Point(100, 50));
    EXPECT_EQ(item.getRenderPos(), Point(100, 50));
    // The extent follows the position: 100 and 50, each plus and minus the radius of 10.
    EXPECT_EQ(item.getExtent(), Rect(90, 40, 110, 60));
}

TEST(DatabaseObjectTest, ExtentOutsideADatabaseIsOnlyStored)
{
    ShapeObject box(2, Rect(0, 0, 10, 10));
    EXPECT_TRUE(box.isExtentSet());
    box.setExtent(Rect(5, 5, 6, 6));
    EXPECT_EQ(box.getExtent(), Rect(5, 5, 6, 6));
    EXPECT_FALSE(box.isInDatabase());
    EXPECT_FALSE(box.isDeleted());
    // Deletion is a matter of the type number alone; the object itself lives on.
    box.setObjectTypeNumber(TypeNumber::Deleted);
    EXPECT_TRUE(box.isDeleted());
}

TEST(DatabaseObjectTest, MovingWithinACellLeavesTheBucketsAlone)
{
    GridDatabase db;
    ShapeObject *a = new ShapeObject(2, Rect(10, 10, 20, 20));
    ShapeObject *b = new ShapeObject(2, Rect(30, 30, 40, 40));
    a->addToDatabase(&db);
    b->addToDatabase(&db);
    U32 entries = GridDatabase::getLiveEntryCount();
    EXPECT_EQ(query(db, Rect(0, 0, 255, 255)), (std::vector<DatabaseObject *>{b, a})); // newest entry first

    // Old and new box both lie in cell 0, so the entries stay as they are. Had the object been
    // re-filed, it would now come first in the query.
    a->setBox(Rect(100, 100, 120, 120));
    EXPECT_EQ(a->getExtent(), Rect(100, 100, 120, 120));
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), entries);
    EXPECT_EQ(query(db, Rect(0, 0, 255, 255)), (std::vector<DatabaseObject *>{b, a}));

    // Crossing into the next cell re-files it at the head of both cells' buckets.
    a->setBox(Rect(200, 100, 300, 120));
    // From x = 200 to 300 the box covers cells 0 and 1, one entry more than before.
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), entries + 1);
    EXPECT_EQ(query(db, Rect(0, 0, 255, 255)), (std::vector<DatabaseObject *>{a, b}));
    EXPECT_EQ(query(db, Rect(256, 0, 300, 255)), std::vector<DatabaseObject *>{a});
}

TEST(DatabaseObjectTest, WideObjectsTakeSixteenCellsAndAreFoundEverywhere)
{
    GridDatabase db;
    U32 before = GridDatabase::getLiveEntryCount();
    ShapeObject *wide = new ShapeObject(2, Rect(0, 10, 40 * 256 - 1, 20)); // 40 cells wide, one high
    wide->addToDatabase(&db);
    // Cells 0 to 39 are covered, but cell 16 falls into the same bucket as cell 0, so sixteen
    // entries serve the whole row.
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), before + 16);
    for (S32 cell = 0; cell < 40; cell++)
    {
        F32 x = F32(cell * 256 + 100);
        // Exactly one result, also for cells such as 20 that are reached through the entry they
        // share with cell 4.
        EXPECT_EQ(query(db, Rect(x, 0, x + 10, 30)).size(), 1u) << "cell " << cell;
    }
    // Deleting the object takes its entries out of the database, with no separate call to remove
    // it.
    delete wide;
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), before);
}

TEST(DatabaseObjectTest, CloneIsInNoDatabase)
{
    GridDatabase db;
    ShapeObject *original = new ShapeObject(15, Rect(0, 0, 10, 10));
    original->addToDatabase(&db);
    // No database holds the clone, so the test has to delete it.
    std::unique_ptr<DatabaseObject> copy(original->clone());
    EXPECT_FALSE(copy->isInDatabase());
    EXPECT_EQ(copy->getExtent(), original->getExtent());
    EXPECT_EQ(copy->getObjectTypeNumber(), 15);
    // The geometry is copied too; sharing it would let a change to one object alter the other.
    EXPECT_NE(copy->getGeometry(), original->getGeometry());
    copy->setExtent(Rect(1, 1, 2, 2)); // stores only; the database is untouched
    EXPECT_EQ(db.getObjectCountOfType(15), 1);
}
