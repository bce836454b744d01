// The database's area queries against a plain reference: every object tested
// one by one, ordered as the walk over the 16 by 16 buckets meets them (the
// first step whose bucket holds one of the object's cells, x outer and y
// inner, then the most recently filed first), each object once per stamp.
// Random churn with wide, far, reversed and NaN extents and every query form.
#include "ShapeObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 Buckets = GridDatabase::BucketsPerAxis;

// The cells a rectangle is filed in or queries: corner cells, an axis of 16
// or more (compared unsigned) cut to 16 from its minimum.
IntRect filedCells(const Rect &r)
{
    IntRect c;
    c.minX = GridDatabase::getCell(r.min.x);
    c.minY = GridDatabase::getCell(r.min.y);
    c.maxX = GridDatabase::getCell(r.max.x);
    c.maxY = GridDatabase::getCell(r.max.y);
    if (U32(c.maxX - c.minX) >= U32(Buckets)) c.maxX = c.minX + Buckets - 1;
    if (U32(c.maxY - c.minY) >= U32(Buckets)) c.maxY = c.minY + Buckets - 1;
    return c;
}

bool sameCorners(const Rect &a, const Rect &b)
{
    return GridDatabase::getCell(a.min.x) == GridDatabase::getCell(b.min.x) &&
           GridDatabase::getCell(a.min.y) == GridDatabase::getCell(b.min.y) &&
           GridDatabase::getCell(a.max.x) == GridDatabase::getCell(b.max.x) &&
           GridDatabase::getCell(a.max.y) == GridDatabase::getCell(b.max.y);
}

using Test = std::function<bool(U8)>;

class ReferenceGrid
{
  public:
    void added(DatabaseObject *o) { mFiled[o] = ++mNextFiling; }
    void removed(DatabaseObject *o) { mFiled.erase(o); }
    // An object is filed anew when one of its corner cells changes.
    void moved(DatabaseObject *o, const Rect &before)
    {
        if (!sameCorners(before, o->getExtent())) mFiled[o] = ++mNextFiling;
    }

    std::vector<DatabaseObject *> query(const Test &test, const Rect &r, bool sameQuery)
    {
        if (!sameQuery) mReturned.clear();
        struct Hit
        {
            S32 step;
            U64 filing;
            DatabaseObject *object;
        };
        std::vector<Hit> hits;
        for (const auto &[o, filing] : mFiled)
        {
            if (mReturned.count(o) || !test(o->getObjectTypeNumber()) || !o->getExtent().intersects(r))
                continue;
            S32 step = firstStep(o->getExtent(), r);
            if (step >= 0) hits.push_back({step, filing, o});
        }
        std::sort(hits.begin(), hits.end(),
                  [](const Hit &a, const Hit &b)
                  { return a.step != b.step ? a.step < b.step : a.filing > b.filing; });
        std::vector<DatabaseObject *> result;
        for (const Hit &h : hits)
        {
            result.push_back(h.object);
            mReturned.insert(h.object);
        }
        return result;
    }

  private:
    // The walk's first step at a bucket that holds one of the object's cells.
    static S32 firstStep(const Rect &extent, const Rect &r)
    {
        std::bitset<Buckets * Buckets> buckets;
        IntRect o = filedCells(extent);
        for (S32 x = o.minX; x <= o.maxX; x++)
            for (S32 y = o.minY; y <= o.maxY; y++)
                buckets.set(size_t(GridDatabase::getBucket(x, y)));
        IntRect q = filedCells(r);
        for (S32 x = q.minX; x <= q.maxX; x++)
            for (S32 y = q.minY; y <= q.maxY; y++)
                if (buckets.test(size_t(GridDatabase::getBucket(x, y))))
                    return (x - q.minX) * Buckets + (y - q.minY);
        return -1;
    }

    std::map<DatabaseObject *, U64> mFiled;
    std::set<DatabaseObject *> mReturned; // under the current stamp
    U64 mNextFiling = 0;
};

const U8 ChurnTypes[] = {0, 1, 3, 7, 15, 24, 32, 34};
const U8 RetypeTypes[] = {1, 3, 24, 34};

bool anyType(U8)
{
    return true;
}
bool isOddType(U8 type)
{
    return type % 2 == 1;
}

class GridDatabaseOrderTest : public testing::TestWithParam<U32>
{
  protected:
    std::mt19937 rng{GetParam()};
    GridDatabase db;
    ReferenceGrid reference;
    std::vector<ShapeObject *> live;
    F32 crowdReach = 5000; // units round the origin

    F32 uniform(F32 lo, F32 hi) { return std::uniform_real_distribution<F32>(lo, hi)(rng); }
    S32 pick(S32 n) { return std::uniform_int_distribution<S32>(0, n - 1)(rng); }

    // Mostly a crowded level round the origin (whose cell 0 is twice as
    // wide), some far away beyond what one table of cells reaches, sizes
    // from a few units to many cells.
    Point randomCorner()
    {
        F32 reach = pick(20) == 0 ? 60000 : crowdReach;
        return Point(uniform(-reach, reach), uniform(-reach, reach));
    }
    Rect randomBox(F32 typical)
    {
        Point c = randomCorner();
        F32 w = pick(8) == 0 ? uniform(0, 7000) : uniform(0, typical);
        F32 h = pick(8) == 0 ? uniform(0, 7000) : uniform(0, typical);
        return Rect(c, c + Point(w, h));
    }
    Rect randomQuery()
    {
        switch (pick(10))
        {
        case 0: // reversed: only objects spanning the gap match
        {
            Rect r = randomBox(3000);
            std::swap(r.min, r.max);
            return r;
        }
        case 1:
            return Rect(Point(std::nanf(""), 0), Point(100, 100));
        case 2:
            return randomBox(12000); // wider than the bucket grid
        default:
            return randomBox(pick(2) ? 800 : 3200);
        }
    }

    void addRandom()
    {
        U8 type = ChurnTypes[pick(S32(sizeof(ChurnTypes)))];
        ShapeObject *o = pick(2) ? new ShapeObject(type, randomCorner(), uniform(1, 300))
                                 : new ShapeObject(type, randomBox(500));
        o->addToDatabase(&db);
        reference.added(o);
        live.push_back(o);
    }

    void changeRandom()
    {
        ShapeObject *o = live[size_t(pick(S32(live.size())))];
        Rect before = o->getExtent();
        switch (pick(12))
        {
        case 0:
            o->setExtent(
                Rect(Point(before.max.x, before.min.y), Point(before.min.x, before.max.y))); // reversed
            o->setExtent(Rect(before.min.x, before.min.y, before.max.x, before.max.y));
            break;
        case 1:
        {
            Rect odd = before;
            odd.min.x = std::nanf("");
            o->setExtent(odd);
            break;
        }
        case 2:
            o->setObjectTypeNumber(RetypeTypes[pick(S32(sizeof(RetypeTypes)))]);
            return;
        case 3:
            o->setBox(randomBox(500));
            break;
        default: // small steps, often within the cell
            if (o->getGeomType() == geomPoint)
                o->setPos(o->getPos() + Point(uniform(-60, 60), uniform(-60, 60)));
            else
                o->setExtent(
                    Rect(before.min + Point(uniform(-60, 60), 0), before.max + Point(0, uniform(-60, 60))));
        }
        reference.moved(o, before);
    }

    void removeRandom()
    {
        size_t victim = size_t(pick(S32(live.size())));
        reference.removed(live[victim]);
        delete live[victim];
        live.erase(live.begin() + long(victim));
    }

    void churnAndCompare()
    {
        for (S32 i = 0; i < 1200; i++)
            addRandom();
        for (S32 round = 0; round < 30; round++)
        {
            for (S32 i = 0; i < 150; i++)
                changeRandom();
            for (S32 i = 0; i < 20; i++)
            {
                removeRandom();
                addRandom();
            }
            expectSameAnswers(round);
            if (HasFatalFailure()) break;
        }
        for (ShapeObject *o : live)
            delete o;
        EXPECT_EQ(db.getObjectCount(), 0);
    }

    // Crowds thinned out until their cells' rooms are given back, then
    // filled again: the rooms move into smaller blocks and grow once more.
    void thinAndRefill()
    {
        for (S32 i = 0; i < 1200; i++)
            addRandom();
        for (S32 round = 0; round < 6; round++)
        {
            const bool thinning = round % 2 == 0;
            for (S32 i = 0; i < 1100; i++)
            {
                thinning ? removeRandom() : addRandom();
                if (i % 100 == 0) changeRandom();
            }
            expectSameAnswers(round);
            if (HasFatalFailure()) break;
        }
        for (ShapeObject *o : live)
            delete o;
        EXPECT_EQ(db.getObjectCount(), 0);
    }

    void expectSameAnswers(S32 round)
    {
        for (S32 q = 0; q < 25; q++)
        {
            Rect r = randomQuery();
            Vector<DatabaseObject *> found;
            std::vector<DatabaseObject *> expected;
            switch (q % 5)
            {
            case 0:
            {
                U8 type = ChurnTypes[pick(S32(sizeof(ChurnTypes)))];
                db.findObjects(type, found, r);
                expected = reference.query([type](U8 t) { return t == type; }, r, false);
                break;
            }
            case 1:
            {
                Vector<U8> types;
                types.push_back(1);
                types.push_back(24);
                types.push_back(7);
                db.findObjects(types, found, r);
                expected = reference.query([](U8 t) { return t == 1 || t == 24 || t == 7; }, r, false);
                break;
            }
            case 2:
                db.findObjects(isOddType, found, r, false);
                expected = reference.query(isOddType, r, false);
                break;
            case 3:
                db.findObjects(anyType, found, r, false);
                expected = reference.query(anyType, r, false);
                break;
            default: // a chain under one stamp returns nothing twice
                db.findObjects(anyType, found, r, true);
                expected = reference.query(anyType, r, true);
                break;
            }
            std::vector<DatabaseObject *> got(found.begin(), found.end());
            ASSERT_EQ(got, expected) << "round " << round << " query " << q << " rect " << r.toString();
        }
    }
};

} // namespace

TEST_P(GridDatabaseOrderTest, AreaQueriesMatchTheBucketWalkObjectForObject)
{
    churnAndCompare();
}

// Many objects to a cell: long lists of firsts to shift and rooms to grow.
TEST_P(GridDatabaseOrderTest, CrowdedCellsMatchToo)
{
    crowdReach = 1200;
    churnAndCompare();
}

TEST_P(GridDatabaseOrderTest, CrowdsThatThinOutAndComeBackMatchToo)
{
    crowdReach = 1200;
    thinAndRefill();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridDatabaseOrderTest, testing::Values(5u, 6u, 7u, 20240611u));
