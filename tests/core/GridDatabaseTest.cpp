/*
 * Builds small scenes of boxes and circles in a GridDatabase and checks what its queries, lists
 * and copies give back, then lets a seeded random run compare area queries and line of sight with
 * a plain loop over the objects. Objects are created with new and handed to a database, which
 * deletes those it still holds when it is destroyed. An object deleted by hand leaves its database
 * first. Query stamps, bucket entries and their pool reach beyond a single database, so the checks
 * on entry counts and on the pool need other databases to be empty or gone.
 */
#include "ShapeObject.h"

#include "core/GeomUtils.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
// The database keeps no separate list for this type: its count reads 0 and its list is null even
// while such objects are present, as KindListsAndIndexLookups checks.
constexpr U8 ItemType = 3;
constexpr U8 ZoneType = 34;

bool anyType(U8)
{
    return true;
}

// With sameQuery false a new stamp begins and any matching object can be returned; with true,
// objects already returned under the current stamp are skipped. The result keeps the database's
// order, so tests that expect several objects compare sizes instead of lists.
std::vector<DatabaseObject *> query(GridDatabase &db, const Rect &r, bool sameQuery = false)
{
    Vector<DatabaseObject *> found;
    db.findObjects(anyType, found, r, sameQuery);
    return std::vector<DatabaseObject *>(found.begin(), found.end());
}

// The returned pointer is only for looking at the object: the database owns it, and it dangles
// once the database is gone.
ShapeObject *addBox(GridDatabase &db, U8 type, const Rect &box)
{
    ShapeObject *o = new ShapeObject(type, box);
    o->addToDatabase(&db);
    return o;
}

ShapeObject *addCircle(GridDatabase &db, U8 type, const Point &centre, F32 radius)
{
    ShapeObject *o = new ShapeObject(type, centre, radius);
    o->addToDatabase(&db);
    return o;
}

// The counter lives outside the model because the database owns the model and destroys it before
// the test reads the final count. The integer must therefore outlive the database.
class CountingWallModel : public WallSegmentManagerInterface
{
  public:
    explicit CountingWallModel(S32 *clears) : mClears(clears) {}
    void clear() override { (*mClears)++; }

  private:
    S32 *mClears;
};

} // namespace

// ---- Area queries ----

TEST(GridDatabaseTest, TouchingExtentsAreNotFound)
{
    GridDatabase db;
    ShapeObject *o = addBox(db, ItemType, Rect(10, 10, 20, 20));
    EXPECT_EQ(query(db, Rect(15, 15, 30, 30)), std::vector<DatabaseObject *>{o});
    // The query's lower corner equals the box's upper corner at (20, 20). The overlap test is
    // strict, so a shared corner or edge does not count.
    EXPECT_TRUE(query(db, Rect(20, 20, 30, 30)).empty());
}

// With cells 256 wide, x = 100 lies in cell 0 and x = 4196 in cell 16, which wraps round to the
// same bucket. The walk meets both boxes there, and only the comparison of extents keeps the far
// one out.
TEST(GridDatabaseTest, CellsSixteenApartShareABucketButNotResults)
{
    GridDatabase db;
    ShapeObject *near = addBox(db, ItemType, Rect(100, 100, 110, 110));
    addBox(db, ItemType, Rect(100 + 16 * 256, 100, 110 + 16 * 256, 110));
    EXPECT_EQ(GridDatabase::getCell(100), GridDatabase::getCell(100 + 16 * 256) - 16);
    EXPECT_EQ(query(db, Rect(90, 90, 120, 120)), std::vector<DatabaseObject *>{near});
}

TEST(GridDatabaseTest, ObjectsAreReturnedOncePerQuery)
{
    GridDatabase db;
    ShapeObject *big = addBox(db, ItemType, Rect(10, 10, 700, 400)); // 3 by 2 cells
    // One entry is made per covered cell: 700 / 256 falls in cell 2 and 400 / 256 in cell 1, so
    // columns 0 to 2 times rows 0 to 1 give 6. The counter belongs to the class, not to this
    // database.
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), 6u);
    EXPECT_EQ(query(db, Rect(0, 0, 800, 600)), std::vector<DatabaseObject *>{big});

    // A second query of the same stamp skips what the first returned.
    ShapeObject *other = addBox(db, ItemType, Rect(750, 500, 760, 510));
    EXPECT_EQ(query(db, Rect(0, 0, 800, 600)).size(), 2u);
    EXPECT_TRUE(query(db, Rect(0, 0, 800, 600), true).empty());
    // The default starts a new stamp, so the object returned a moment ago is found again. The big
    // box is also filed in this cell, (2, 1), but its extent ends at x = 700.
    EXPECT_EQ(query(db, Rect(755, 505, 756, 506)), std::vector<DatabaseObject *>{other});
}

// An object keeps its stamp through leaving a database and joining one, so
// a query of the same stamp still skips it there; one that has not been
// returned yet is found.
TEST(GridDatabaseTest, AStampFollowsTheObjectIntoAnotherDatabase)
{
    GridDatabase db, other;
    ShapeObject *moved = addBox(db, ItemType, Rect(10, 10, 20, 20));
    ShapeObject *unseen = addBox(db, ItemType, Rect(900, 900, 910, 910));
    ASSERT_EQ(query(db, Rect(0, 0, 100, 100)), std::vector<DatabaseObject *>{moved});

    // Passing false takes the object out without deleting it. This has to come before joining the
    // other database, because adding an object that is already filed somewhere does nothing.
    db.removeFromDatabase(moved, false);
    db.removeFromDatabase(unseen, false);
    moved->addToDatabase(&other);
    unseen->addToDatabase(&other);
    // The stamp begun by the query on the first database is still current here, although this
    // database has not been queried before.
    EXPECT_EQ(query(other, Rect(0, 0, 1000, 1000), true), std::vector<DatabaseObject *>{unseen});
    EXPECT_EQ(query(other, Rect(0, 0, 1000, 1000)).size(), 2u);
}

TEST(GridDatabaseTest, TypedQueriesAppendAndFilter)
{
    GridDatabase db;
    ShapeObject *wall = addBox(db, TypeNumber::PolyWall, Rect(0, 0, 10, 10));
    ShapeObject *flag = addCircle(db, TypeNumber::Flag, Point(5, 5), 2);
    addCircle(db, ItemType, Point(5, 5), 2);

    Vector<DatabaseObject *> found;
    found.push_back(nullptr); // queries append, never clear
    db.findObjects(TypeNumber::Flag, found, Rect(0, 0, 10, 10));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1], flag);

    Vector<U8> types;
    types.push_back(TypeNumber::Flag);
    types.push_back(TypeNumber::PolyWall);
    Vector<DatabaseObject *> listed;
    db.findObjects(types, listed, Rect(0, 0, 10, 10));
    EXPECT_EQ(listed.size(), 2);

    Vector<DatabaseObject *> walls;
    db.findObjects(isWallType, walls, Rect(-5, -5, 50, 50));
    ASSERT_EQ(walls.size(), 1);
    EXPECT_EQ(walls[0], wall);

    // Scans of all objects, in list order.
    Vector<DatabaseObject *> scanned;
    db.findObjects(ItemType, scanned);
    db.findObjects(isWallType, scanned);
    // The four results are the item, the wall, then wall and flag from this last call. The type
    // list names Flag first, yet the wall leads because the scan follows the order in which
    // objects were added.
    db.findObjects(types, scanned);
    ASSERT_EQ(scanned.size(), 4);
    EXPECT_EQ(scanned[1], wall);
    EXPECT_EQ(scanned[2], wall);
    EXPECT_EQ(scanned[3], flag);
}

// ---- Lists and ownership ----

TEST(GridDatabaseTest, KindListsAndIndexLookups)
{
    GridDatabase db;
    ShapeObject *g1 = addBox(db, TypeNumber::GoalZone, Rect(0, 0, 10, 10));
    ShapeObject *g2 = addBox(db, TypeNumber::GoalZone, Rect(20, 0, 30, 10));
    ShapeObject *g3 = addBox(db, TypeNumber::GoalZone, Rect(40, 0, 50, 10));
    addCircle(db, TypeNumber::SpyBug, Point(0, 0), 5);
    addCircle(db, ItemType, Point(0, 0), 5);

    EXPECT_EQ(db.getObjectCountOfType(TypeNumber::GoalZone), 3);
    EXPECT_EQ(db.getObjectCountOfType(TypeNumber::SpyBug), 1);
    EXPECT_EQ(db.getObjectCountOfType(ItemType), 0);
    EXPECT_EQ(db.getObjectListForType(ItemType), nullptr);
    EXPECT_FALSE(db.hasObjectOfType(TypeNumber::Flag));
    EXPECT_TRUE(db.hasObjectOfType(ItemType)); // by a scan
    EXPECT_FALSE(db.hasObjectOfType(ZoneType));

    // Passing true also deletes the object. The type's list goes from g1, g2, g3 to g3, g2, while
    // the full list closes the gap and starts with g2.
    db.removeFromDatabase(g1, true);
    const Vector<DatabaseObject *> &goals = *db.getObjectListForType(TypeNumber::GoalZone);
    ASSERT_EQ(goals.size(), 2);
    EXPECT_EQ(goals[0], g3); // the last moved into the gap
    EXPECT_EQ(goals[1], g2);
    EXPECT_EQ(db.getObjectByIndex(0), g2); // the full list keeps its order
    EXPECT_EQ(db.getObjectByIndex(-1), nullptr);
    EXPECT_EQ(db.getObjectByIndex(db.getObjectCount()), nullptr);

    Vector<DatabaseObject *> copy;
    copy.push_back(nullptr);
    db.copyObjectList(copy);
    // Unlike the queries, copyObjectList replaces what the vector held: the null is gone, and five
    // objects added less one removed leave 4.
    EXPECT_EQ(copy.size(), 4);
    EXPECT_EQ(copy[0], g2);
}

TEST(GridDatabaseTest, AddAndRemoveAreIdempotent)
{
    GridDatabase db, other;
    ShapeObject *o = addBox(db, ItemType, Rect(0, 0, 10, 10));
    // Both adds change nothing, whether the database is the same or another; the object stays
    // where it was first filed.
    o->addToDatabase(&db);
    o->addToDatabase(&other);
    other.removeFromDatabase(o, true); // not there: nothing, not even a delete
    EXPECT_EQ(db.getObjectCount(), 1);
    EXPECT_EQ(other.getObjectCount(), 0);
    EXPECT_EQ(o->getDatabase(), &db);

    // From here the test owns the object and must delete it itself. The second removal below finds
    // no database and does nothing.
    o->removeFromDatabase(false);
    EXPECT_FALSE(o->isInDatabase());
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), 0u);
    o->removeFromDatabase(false);
    delete o;
}

TEST(GridDatabaseTest, ATypeChangedInTheDatabaseLeavesNoDanglingEntry)
{
    GridDatabase db;
    ShapeObject *flag = addCircle(db, TypeNumber::Flag, Point(0, 0), 5);
    flag->setObjectTypeNumber(TypeNumber::Deleted); // what deletion does while the object waits
    // By now the object no longer says it is a Flag, so taking it out by its current type alone
    // would leave its pointer in the Flag list and the count at 1.
    delete flag;
    EXPECT_EQ(db.getObjectCountOfType(TypeNumber::Flag), 0);
    EXPECT_EQ(db.getObjectCount(), 0);
}

TEST(GridDatabaseTest, RemovingEverythingDeletesTheObjects)
{
    // Declared outside the block because the model still writes to it while the database is being
    // destroyed.
    S32 clears = 0;
    {
        GridDatabase db(std::make_unique<CountingWallModel>(&clears));
        EXPECT_NE(db.getWallSegmentManager(), nullptr);
        S32 before = ShapeObject::liveCount;
        // Each box is 600 wide and starts 100 after the one before, so objects cover several cells
        // and share them with their neighbours. Ten of the twenty are flags, which are also held
        // in a list of their own.
        for (S32 i = 0; i < 20; i++)
            addBox(db, i % 2 ? TypeNumber::Flag : ItemType, Rect(F32(i * 100), 0, F32(i * 100 + 600), 50));
        db.removeEverythingFromDatabase();
        EXPECT_EQ(ShapeObject::liveCount, before);
        EXPECT_EQ(db.getObjectCount(), 0);
        EXPECT_EQ(db.getObjectCountOfType(TypeNumber::Flag), 0);
        EXPECT_EQ(GridDatabase::getLiveEntryCount(), 0u);
        EXPECT_EQ(clears, 1);
        addBox(db, ItemType, Rect(0, 0, 1, 1)); // deleted with the database
    }
    // One clear came from removeEverythingFromDatabase and the second from the database's
    // destruction.
    EXPECT_EQ(clears, 2);
    // The entry pool goes when the last database does and comes back with the next one, so this
    // holds only while no other database is alive.
    EXPECT_FALSE(GridDatabase::hasEntryPool());
    GridDatabase again;
    EXPECT_TRUE(GridDatabase::hasEntryPool());
    EXPECT_NE(again.getDatabaseId(), GridDatabase().getDatabaseId());
}

// ---- Line of sight ----

TEST(GridDatabaseTest, LineOfSightHitsTheFirstObject)
{
    GridDatabase db;
    // The farther wall is added first, so returning the first object filed instead of the nearest
    // would fail.
    addBox(db, TypeNumber::PolyWall, Rect(100, -50, 110, 50));
    ShapeObject *nearWall = addBox(db, TypeNumber::PolyWall, Rect(50, -50, 60, 50));
    F32 t = -1;
    Point normal;
    EXPECT_EQ(db.findObjectLOS(isWallType, 0, Point(0, 0), Point(200, 0), t, normal), nearWall);
    // t is the fraction of the segment covered before the hit: 50 of 200 units is 0.25.
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_EQ(normal, Point(-1, 0)); // unit length, facing the start
    EXPECT_FALSE(db.pointCanSeePoint(Point(0, 0), Point(200, 0)));
    EXPECT_TRUE(db.pointCanSeePoint(Point(0, 0), Point(40, 0)));

    // A segment that ends exactly on an edge is not a hit, and t stays 1.
    EXPECT_EQ(db.findObjectLOS(isWallType, 0, Point(0, 0), Point(50, 0), t, normal), nullptr);
    // t held 0.25 from the earlier hit, so a miss writes it too.
    EXPECT_EQ(t, 1);
}

TEST(GridDatabaseTest, LineOfSightOnCircles)
{
    GridDatabase db;
    ShapeObject *ship = addCircle(db, 1, Point(0, 0), 10);
    F32 t = -1;
    // A start value that no unit normal can equal, so the check below fails if the call leaves it
    // unwritten.
    Point normal(7, 7);
    EXPECT_EQ(db.findObjectLOS(U8(1), 0, Point(5, 0), Point(100, 0), t, normal), ship); // starts inside
    EXPECT_EQ(t, 0);
    EXPECT_EQ(normal, Point(1, 0));

    EXPECT_EQ(db.findObjectLOS(U8(1), 0, Point(-100, 0), Point(100, 0), t, normal), ship);
    // The segment meets the circle at x = -10, which is 90 of its 200 units.
    EXPECT_FLOAT_EQ(t, 0.45f);
    EXPECT_EQ(normal, Point(-1, 0));
    EXPECT_EQ(db.findObjectLOS(U8(2), 0, Point(-100, 0), Point(100, 0), t, normal), nullptr);
}

TEST(GridDatabaseTest, SightIgnoresDisabledWallsAndOtherTypes)
{
    GridDatabase db;
    ShapeObject *wall = addBox(db, TypeNumber::Barrier, Rect(50, -50, 60, 50));
    addBox(db, ZoneType, Rect(20, -50, 30, 50));
    EXPECT_FALSE(db.pointCanSeePoint(Point(0, 0), Point(100, 0)));
    // The flag is read while the query runs, so the wall stops blocking without being filed again.
    // The zone box also crosses the line but never blocked it.
    wall->collisionEnabled = false;
    EXPECT_TRUE(db.pointCanSeePoint(Point(0, 0), Point(100, 0)));
}

// ---- Measures, copies and diagnostics ----

TEST(GridDatabaseTest, ExtentsAndSelection)
{
    GridDatabase db;
    EXPECT_EQ(db.computeExtents(), Rect());
    ShapeObject *unknown = addBox(db, TypeNumber::Unknown, Rect(-1000, -1000, -900, -900));
    // Objects of type Unknown are left out, so the result is still the empty database's default
    // Rect.
    EXPECT_EQ(db.computeExtents(), Rect());
    ShapeObject *a = addBox(db, ItemType, Rect(0, 0, 10, 10));
    ShapeObject *b = addBox(db, ItemType, Rect(-5, 20, 3, 30));
    EXPECT_EQ(db.computeExtents(), Rect(-5, 0, 10, 30));

    Point min, max;
    db.computeSelectionMinMax(min, max);
    // With nothing selected the corners stay inverted, min at the largest float and max at the
    // lowest, so a caller must not use them as a box.
    EXPECT_EQ(min.x, std::numeric_limits<F32>::max());
    EXPECT_EQ(max.y, -std::numeric_limits<F32>::max());
    a->selected = true;
    b->selected = true;
    unknown->selected = false;
    db.computeSelectionMinMax(min, max);
    EXPECT_EQ(min, Point(-5, 0));
    EXPECT_EQ(max, Point(10, 30));
}

// Undo states are copies: a level saved after an undo keeps its line order.
TEST(GridDatabaseTest, CopyFromKeepsTheOrderOfTheObjects)
{
    GridDatabase level;
    addBox(level, TypeNumber::PolyWall, Rect(0, 0, 10, 10));
    addCircle(level, ItemType, Point(50, 50), 5);
    addBox(level, ZoneType, Rect(100, 100, 200, 200));
    addCircle(level, TypeNumber::Flag, Point(0, 0), 5);

    GridDatabase undo;
    undo.copyFrom(level);
    ASSERT_EQ(undo.getObjectCount(), 4);
    for (S32 i = 0; i < 4; i++)
    {
        EXPECT_EQ(undo.getObjectByIndex(i)->getObjectTypeNumber(),
                  level.getObjectByIndex(i)->getObjectTypeNumber());
        // The copy holds objects of its own, so each database can delete what it owns. The checks
        // below show that the copies also reach the type lists and the buckets.
        EXPECT_NE(undo.getObjectByIndex(i), level.getObjectByIndex(i));
    }
    EXPECT_EQ(undo.getObjectCountOfType(TypeNumber::Flag), 1);
    EXPECT_EQ(query(undo, Rect(150, 150, 160, 160)).size(), 1u);
}

TEST(GridDatabaseTest, DumpBucketsLogsEveryEntry)
{
    GridDatabase db;
    // The box reaches x = 300 and so covers cells 0 and 1 in x. Each of its two entries logs two
    // lines, which makes the four expected below.
    addBox(db, ItemType, Rect(0, 0, 300, 10));
    LogCapture log(LogAllTypes);
    db.dumpBuckets();
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "Found object in (0,0) with extents 0, 0 300, 10");
    EXPECT_EQ(log.lines[1], "Obj coords: 0, 10"); // vertex 0 of the box
    EXPECT_EQ(log.lines[2], "Found object in (1,0) with extents 0, 0 300, 10");
}

TEST(GridDatabaseTest, BadCoordinatesNeitherCrashNorCorrupt)
{
    GridDatabase db;
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const F32 inf = std::numeric_limits<F32>::infinity();
    std::vector<ShapeObject *> objects = {
        addBox(db, ItemType, Rect(Point(nan, nan), Point(nan, nan))), // loses its points: sits at the origin
        addBox(db, ItemType, Rect(-1e30f, -1e30f, 1e30f, 1e30f)),
        addBox(db, ItemType, Rect(-inf, 0, inf, 10)),
        addBox(db, ItemType, Rect(3e9f, 3e9f, 3e9f + 1e6f, 3e9f + 1e6f)),
        addCircle(db, 1, Point(nan, 5), 10),
    };
    // The three are the box at the origin, the 1e30 box and the infinite strip. A NaN coordinate
    // fails every ordered comparison, so the circle overlaps nothing.
    EXPECT_EQ(query(db, Rect(-100, -100, 100, 100)).size(), 3u);
    // Here the 1e30 box and the one at 3e9 match; the infinite strip ends at y = 10.
    EXPECT_EQ(query(db, Rect(3e9f, 3e9f, 3.1e9f, 3.1e9f)).size(), 2u);
    // With a NaN end there is no meaningful answer to compare, so the call below only has to
    // return.
    F32 t;
    Point normal;
    (void)db.findObjectLOS(anyType, 0, Point(-1e30f, 0), Point(nan, 1e30f), t, normal);
    // One box comes from far out into ordinary cells and the other grows to millions of cells
    // across. Each must first leave the very buckets it was filed in, or the entry count at the
    // end would not reach 0.
    objects[3]->setBox(Rect(0, 0, 1, 1));
    objects[0]->setBox(Rect(-2e9f, 0, 2e9f, 1));
    for (ShapeObject *o : objects)
        delete o;
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), 0u);
}

// ---- Property test against brute force ----

namespace
{
// The elements are single bytes, so sizeof gives their number directly; a wider element type would
// make the random index run past the end.
const U8 PropertyTypes[] = {0, 1, 3, 7, 15, 24, 32};

bool isEvenType(U8 type)
{
    return type % 2 == 0;
}

class GridDatabasePropertyTest : public testing::TestWithParam<U32>
{
  protected:
    // The seed fixes the whole run, so one extra draw anywhere changes everything after it.
    // Point(uniform(..), uniform(..)) leaves the order of its two draws to the compiler, so a seed
    // need not play out alike everywhere.
    std::mt19937 rng{GetParam()};

    F32 uniform(F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); }
    S32 pick(S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); }

    // Sizes from a few units to many cells, so extents cross the 16-cell clamp.
    Rect randomBox()
    {
        F32 x = uniform(-20000, 20000), y = uniform(-20000, 20000);
        // One side in ten may reach 9000 units, about 35 cells, well past the 16 buckets of an
        // axis.
        F32 w = pick(10) == 0 ? uniform(0, 9000) : uniform(0, 700);
        F32 h = pick(10) == 0 ? uniform(0, 9000) : uniform(0, 700);
        return Rect(x, y, x + w, y + h);
    }

    ShapeObject *randomObject()
    {
        U8 type = PropertyTypes[pick(S32(sizeof(PropertyTypes)))];
        if (pick(2))
            return new ShapeObject(type, Point(uniform(-20000, 20000), uniform(-20000, 20000)),
                                   uniform(1, 400));
        return new ShapeObject(type, randomBox());
    }

    // Circles step up to 600 units on each axis, a little over two cells, while boxes jump to a
    // new place and size. Either way the object stays in its database and has to be filed anew
    // when its cells change.
    void move(ShapeObject *o)
    {
        if (o->getGeomType() == geomPoint)
            o->setPos(o->getPos() + Point(uniform(-600, 600), uniform(-600, 600)));
        else
            o->setBox(randomBox());
    }
};

// Uses the same type test and extent overlap as the database but no cells, so a difference points
// to the filing or the walk. A set drops the order of results, which is not compared here.
std::set<DatabaseObject *> bruteForceArea(const std::vector<ShapeObject *> &objects, bool (*test)(U8),
                                          const Rect &r)
{
    std::set<DatabaseObject *> expected;
    for (ShapeObject *o : objects)
        if (test(o->getObjectTypeNumber()) && o->getExtent().intersects(r)) expected.insert(o);
    return expected;
}

// The first hit by the database's own rules, without the buckets.
F32 bruteForceHit(const std::vector<ShapeObject *> &objects, bool (*test)(U8), const Point &s, const Point &e)
{
    // 1 stands for no hit, the same value the database leaves in t after a miss, so only a smaller
    // t counts.
    F32 best = 1;
    Rect sight(s, e);
    for (ShapeObject *o : objects)
    {
        if (!test(o->getObjectTypeNumber()) || !o->getExtent().intersects(sight)) continue;
        F32 t;
        Point n;
        // Whatever is not a circle here was built from a box, hence the fixed 4 vertices. t has no
        // value until one of these calls reports a hit, which is why hit is tested first below.
        bool hit = o->getGeomType() == geomPoint
                       ? circleSegmentIntersect(o->getPos(), o->getRadius(), s, e, t)
                       : polygonSegmentIntersect(o->getOutline()->address(), 4, true, s, e, t, n);
        if (hit && t < best) best = t;
    }
    return best;
}
} // namespace

TEST_P(GridDatabasePropertyTest, QueriesMatchBruteForce)
{
    GridDatabase db;
    std::vector<ShapeObject *> live;
    for (S32 i = 0; i < 1500; i++)
    {
        live.push_back(randomObject());
        live.back()->addToDatabase(&db);
    }

    for (S32 round = 0; round < 40; round++)
    {
        for (S32 i = 0; i < 60; i++)
            move(live[size_t(pick(S32(live.size())))]);
        for (S32 i = 0; i < 25; i++)
        {
            // The destructor takes the victim out of the database, and a new object follows at
            // once, so the number alive stays at 1500 and the live vector matches the database
            // whenever queries run.
            size_t victim = size_t(pick(S32(live.size())));
            delete live[victim];
            live.erase(live.begin() + long(victim));
            live.push_back(randomObject());
            live.back()->addToDatabase(&db);
        }

        for (S32 q = 0; q < 20; q++)
        {
            Rect r = randomBox();
            bool (*test)(U8) = q % 2 ? anyType : isEvenType;
            Vector<DatabaseObject *> found;
            db.findObjects(test, found, r);
            std::set<DatabaseObject *> got(found.begin(), found.end());
            // Must be checked as well as the sets: an object returned twice would vanish in the
            // set and the next comparison would still pass.
            ASSERT_EQ(got.size(), size_t(found.size())) << "an object was returned twice";
            ASSERT_EQ(got, bruteForceArea(live, test, r)) << "round " << round << " query " << q;

            Point s(uniform(-20000, 20000), uniform(-20000, 20000));
            // A segment can run 5000 units along an axis, about 19 cells, so some are longer than
            // the 16 buckets and wrap round.
            Point e = s + Point(uniform(-5000, 5000), uniform(-5000, 5000));
            F32 t = -1;
            Point normal;
            DatabaseObject *hit = db.findObjectLOS(test, 0, s, e, t, normal);
            F32 expected = bruteForceHit(live, test, s, e);
            // The floats are compared exactly, which works only while both sides run the same
            // intersection arithmetic on the same values. Only t is compared because two objects
            // may be hit at the same distance.
            ASSERT_EQ(t, expected) << "round " << round << " sight " << q;
            ASSERT_EQ(hit == nullptr, expected == 1);
            // Sight depends on walls alone, whatever test this round uses. No object here has its
            // collision switched off, so the plain loop need not look at that flag.
            ASSERT_EQ(db.pointCanSeePoint(s, e), bruteForceHit(live, isWallType, s, e) == 1);
        }
    }

    ASSERT_EQ(db.getObjectCount(), S32(live.size()));
    S32 flags = 0;
    for (ShapeObject *o : live)
        flags += o->getObjectTypeNumber() == TypeNumber::Flag;
    EXPECT_EQ(db.getObjectCountOfType(TypeNumber::Flag), flags);
    // Deleted by hand while the database is still alive, so the zero below shows that each object
    // gave back its own entries, not that the teardown did.
    for (ShapeObject *o : live)
        delete o;
    EXPECT_EQ(GridDatabase::getLiveEntryCount(), 0u);
}

// The number at the end of a test's name is the position in this list, counted from 0, so a
// failure ending in /3 used the last seed.
INSTANTIATE_TEST_SUITE_P(Seeds, GridDatabasePropertyTest, testing::Values(1u, 2u, 3u, 20240611u));
