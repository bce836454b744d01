/*
 * Tests the geometry kinds through the Geometry interface: a point, a simple line, a polyline and
 * a polygon. Vertices enter from level text, setGeom or a bit stream, and onPointsChanged then
 * refreshes derived data such as the fill and centroid of a polygon. The kinds with a vertex list
 * can be edited and have a limit of MaxPolyPoints, while point and simple line keep a fixed count
 * and refuse edits. Text and stream forms are checked in both directions, since what is written
 * must read back with the same vertices.
 */
#include "PointLists.h"

#include "core/Geometry.h"
#include "core/PolylineGeometry.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlBitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{
// Compares the vertices in order and exactly, without a tolerance.
void expectVerts(const Geometry &g, std::initializer_list<Point> expected)
{
    ASSERT_EQ(g.getVertCount(), S32(expected.size()));
    S32 i = 0;
    for (const Point &p : expected)
    {
        EXPECT_EQ(g.getVert(i), p) << "vertex " << i;
        i++;
    }
}

// Splits at white space, so repeated or trailing blanks add no words and empty text gives an empty
// list.
std::vector<std::string> splitWords(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Feeds text to readGeom the way a split level line would arrive. onPointsChanged must follow the
// read, or fill and centroid would not match the new vertices.
void readWords(Geometry &g, const std::string &text, F32 gridSize, S32 firstCoord = 0)
{
    std::vector<std::string> words = splitWords(text);
    // The pointers refer into words, so they are taken after that list is complete and are used
    // while it still lives. For empty text the count is 0.
    std::vector<const char *> argv;
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    g.readGeom(S32(argv.size()), argv.data(), firstCoord, gridSize);
    g.onPointsChanged();
}

// Gives the bit pattern of a float so that packed values can be compared as raw integers. memcpy
// does this without breaking the aliasing rules.
U32 floatBits(F32 f)
{
    U32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}
} // namespace

// ---- Level text ----

struct ReadCase
{
    GeomType kind;
    const char *words;
    F32 gridSize;
    // Index of the first coordinate word; words before it are skipped, as with the name in "Zone 3
    // 4 5 6".
    S32 firstCoord;
    std::vector<Point> expected;
};

class GeometryReadTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(GeometryReadTest, ReadsLevelCoordinates)
{
    const ReadCase &c = GetParam();
    // newGeometry returns a raw pointer that the caller owns here, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Geometry> g(newGeometry(c.kind));
    readWords(*g, c.words, c.gridSize, c.firstCoord);
    ASSERT_EQ(g->getVertCount(), S32(c.expected.size()));
    for (S32 i = 0; i < g->getVertCount(); i++)
        EXPECT_EQ(g->getVert(i), c.expected[size_t(i)]) << "vertex " << i;
}

// The cases also fix some less obvious rules: a word that is no number reads as 0, so "x y" gives
// (0,0), and only neighbouring repeats are dropped, so "1 1 1 1 2 2 1 1" keeps its last point.
// With grid size 255 the word 0.5 becomes 127.5.
INSTANTIATE_TEST_SUITE_P(
    LevelLines, GeometryReadTest,
    testing::Values(
        // A closed ring: the polygon drops the repeated start, the polyline keeps it.
        ReadCase{geomPolygon, "0 0 10 0 10 10 0 0", 1, 0, {{0, 0}, {10, 0}, {10, 10}}},
        ReadCase{geomPolyLine, "0 0 10 0 10 10 0 0", 1, 0, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        // Equal consecutive points are dropped except in a two-point shape.
        ReadCase{geomPolyLine, "5 5 5 5", 1, 0, {{5, 5}, {5, 5}}},
        ReadCase{geomPolyLine, "5 5 5 5 6 6", 1, 0, {{5, 5}, {6, 6}}},
        ReadCase{geomPolyLine, "1 1 1 1 2 2 1 1", 1, 0, {{1, 1}, {2, 2}, {1, 1}}},
        ReadCase{geomPolyLine, "0 0 1 1 0 0", 1, 0, {{0, 0}, {1, 1}, {0, 0}}},
        // Grid sizes multiply every coordinate; a trailing odd word is ignored.
        ReadCase{geomPolyLine, "1 2", 255, 0, {{255, 510}}},
        ReadCase{geomPolyLine, "1 2 -3 0.5 7", 255, 0, {{255, 510}, {-765, 127.5f}}},
        ReadCase{geomPolygon, "0.5 0.25 1 0 1 1", 0.5f, 0, {{0.25f, 0.125f}, {0.5f, 0}, {0.5f, 0.5f}}},
        ReadCase{geomPolyLine, "Zone 3 4 5 6", 1, 1, {{3, 4}, {5, 6}}},
        ReadCase{geomPolyLine, "x y", 1, 0, {{0, 0}}}, ReadCase{geomPolyLine, "", 1, 0, {}},
        // Point kinds read their position themselves.
        ReadCase{geomPoint, "3 4", 1, 0, {{0, 0}}},
        ReadCase{geomSimpleLine, "3 4 5 6", 1, 0, {{0, 0}, {0, 0}}}));

TEST(GeometryTest, LevelLinesAreCutToTheNetworkLimitWithAWarning)
{
    std::string words;
    // The alternating second coordinate and the rising first one keep neighbours different, so
    // none of the 70 is dropped as a repeat.
    for (S32 i = 0; i < 70; i++)
        words += std::to_string(i) + " " + std::to_string(i % 2) + " ";

    LogCapture log(LogWarning);
    PolylineGeometry line;
    readWords(line, words, 1);
    EXPECT_EQ(line.getVertCount(), MaxPolyPoints);
    // The first 64 vertices are kept. The last of them has index 63, and 63 % 2 is 1.
    EXPECT_EQ(line.getVert(MaxPolyPoints - 1), Point(63, 1));
    ASSERT_EQ(log.lines.size(), 1u);
    // The warning names the count before the cut, not the 64 that remain.
    EXPECT_NE(log.lines[0].find("70 vertices"), std::string::npos) << log.lines[0];

    // A 64-vertex ring written with its start repeated fits once the repeat is dropped.
    std::string ring;
    // The step is a full turn divided by 64. The first point prints as 100 and 0, which is what
    // the closing "100 0" repeats.
    for (S32 i = 0; i < MaxPolyPoints; i++)
        ring += std::to_string(std::cos(i * 0.09817477f) * 100) + " " +
                std::to_string(std::sin(i * 0.09817477f) * 100) + " ";
    ring += "100 0";
    PolygonGeometry polygon;
    readWords(polygon, ring, 1);
    EXPECT_EQ(polygon.getVertCount(), MaxPolyPoints);
    // Still the one line from the polyline: the limit applies after the repeated start is dropped,
    // so 65 written pairs raise no warning.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(GeometryTest, BadLevelNumbersDoNotBreakTheShape)
{
    PolygonGeometry polygon;
    // 1e39 is beyond the float range of about 3.4e38 and becomes infinite. All four pairs still
    // count as vertices; setGeom, by contrast, drops points that hold a NaN.
    readWords(polygon, "nan 0 inf 5 1e39 -1e39 0 0", 1);
    EXPECT_EQ(polygon.getVertCount(), 4);
    EXPECT_TRUE(std::isinf(polygon.getVert(2).x));
    (void)polygon.calcExtents();

    PolygonGeometry collinear;
    readWords(collinear, "0 0 5 0 10 0", 1);
    // The triangulation fails, but getFill still returns a list, only an empty one. The centroid
    // falls back to the mean of the vertices.
    EXPECT_EQ(collinear.getFill()->size(), 0);
    EXPECT_EQ(collinear.getCentroid(), Point(5, 0));
}

// Vertices of one shape and the exact text they should produce.
struct LevelCodeCase
{
    GeomType kind;
    std::vector<Point> verts;
    const char *text;
};

class GeometryLevelCodeTest : public testing::TestWithParam<LevelCodeCase>
{
};

TEST_P(GeometryLevelCodeTest, WritesVerticesAsStored)
{
    const LevelCodeCase &c = GetParam();
    std::unique_ptr<Geometry> g(newGeometry(c.kind));
    Vector<Point> verts;
    // The case holds a std::vector so it can be written with braces; setGeom takes the engine's
    // own Vector.
    for (const Point &p : c.verts)
        verts.push_back(p);
    g->setGeom(verts);
    EXPECT_EQ(g->geomToLevelCode(), c.text);
}

// The number format matters: 1e6 is written without an exponent, 0.1f without its float rounding
// digits, and a tiny negative value as "-0". An empty polyline gives empty text.
INSTANTIATE_TEST_SUITE_P(Shapes, GeometryLevelCodeTest,
                         testing::Values(LevelCodeCase{geomPolyLine, {{0, 0}, {1.5f, -2}}, "0 0 1.5 -2"},
                                         LevelCodeCase{geomPolyLine, {}, ""},
                                         LevelCodeCase{geomPolygon,
                                                       {{0.1f, 255}, {-0.0000001f, 1e6f}, {2, 2}},
                                                       "0.1 255 -0 1000000 2 2"},
                                         LevelCodeCase{geomPoint, {{3, -4.25f}}, "3 -4.25"},
                                         LevelCodeCase{geomSimpleLine, {{1, 2}, {3, 4}}, "1 2 3 4"}));

TEST(GeometryTest, LevelTextRoundTripsAtGridSizes)
{
    // The products are exact in floats and need at most three decimals, for example 3.75 * 0.5 =
    // 1.875, so the vertices can be compared for equality.
    for (F32 gridSize : {1.0f, 255.0f, 0.5f, 10.0f})
    {
        PolygonGeometry written;
        readWords(written, "0 0 12.5 0 12.5 3.75 -7 3.75", gridSize);
        // Coordinates are written as stored, so reading back at grid size 1 keeps them.
        PolygonGeometry reread;
        readWords(reread, written.geomToLevelCode(), 1);
        SCOPED_TRACE(gridSize);
        EXPECT_EQ(reread.getVertCount(), 4);
        for (S32 i = 0; i < 4; i++)
            EXPECT_EQ(reread.getVert(i), written.getVert(i));
        // At grid size 255 this is 3187.5. Reading the written text at 255 again would multiply it
        // a second time.
        EXPECT_EQ(written.getVert(1), Point(12.5f * gridSize, 0));
    }
}

// ---- Network form ----

TEST(GeometryTest, PackedPolygonIsCountThenRawFloats)
{
    PolygonGeometry g;
    g.setGeom(points({{0, 0}, {10, 0}, {0, 10.5f}}));
    BitStream out;
    g.packGeom(nullptr, &out);
    // Three vertices hold six coordinates: 6 + 192 = 198 bits.
    EXPECT_EQ(out.getBitPosition(), 6u + 6 * 32);

    BitStream in(out.getBuffer(), out.getBytePosition());
    // The count field stores one less than the count, so six bits cover 1 to 64 vertices and three
    // vertices read as 2.
    EXPECT_EQ(in.readInt(6), 2u);
    for (F32 expected : {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.5f})
        EXPECT_EQ(in.readInt(32), floatBits(expected));
    EXPECT_TRUE(in.isValid());
}

TEST(GeometryTest, PackedPointAndLine)
{
    PointGeometry point;
    point.setVert(Point(-1, 2), 0);
    SimpleLineGeometry line;
    line.setGeom(points({{1, 2}, {3, 4}}));

    BitStream out;
    point.packGeom(nullptr, &out);
    // A point has a fixed size and no count field: two floats of 32 bits. The line adds four more,
    // 64 + 128 = 192.
    EXPECT_EQ(out.getBitPosition(), 64u);
    line.packGeom(nullptr, &out);
    EXPECT_EQ(out.getBitPosition(), 192u);

    BitStream in(out.getBuffer(), out.getBytePosition());
    for (F32 expected : {-1.0f, 2.0f, 1.0f, 2.0f, 3.0f, 4.0f})
        EXPECT_EQ(in.readInt(32), floatBits(expected));

    // A second stream over the same bytes starts again at the first bit. The form carries no kind,
    // so shapes must be unpacked in the order they were packed.
    BitStream again(out.getBuffer(), out.getBytePosition());
    PointGeometry pointCopy;
    SimpleLineGeometry lineCopy;
    pointCopy.unpackGeom(nullptr, &again);
    lineCopy.unpackGeom(nullptr, &again);
    expectVerts(pointCopy, {{-1, 2}});
    expectVerts(lineCopy, {{1, 2}, {3, 4}});
}

TEST(GeometryTest, UnpackReversesClockwiseRings)
{
    PolygonGeometry clockwise;
    clockwise.setGeom(points({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    BitStream out;
    clockwise.packGeom(nullptr, &out);

    BitStream in(out.getBuffer(), out.getBytePosition());
    PolygonGeometry received;
    received.unpackGeom(nullptr, &in);
    // Unpacking alone does not bring the fill up to date; after this call the square has two
    // triangles, six points.
    received.onPointsChanged();
    // The whole list is reversed, so the ring starts at what was its last vertex.
    expectVerts(received, {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(received.getFill()->size(), 6);

    PolygonGeometry counterClockwise;
    counterClockwise.setGeom(points({{0, 0}, {10, 0}, {10, 10}}));
    BitStream out2;
    counterClockwise.packGeom(nullptr, &out2);
    BitStream in2(out2.getBuffer(), out2.getBytePosition());
    // Unpacking into a shape already in use replaces its four vertices with the three received.
    received.unpackGeom(nullptr, &in2);
    expectVerts(received, {{0, 0}, {10, 0}, {10, 10}});
}

TEST(GeometryTest, WhatIsPackedAlwaysReadsBack)
{
    // Shapes outside 1..64 vertices still write a count that matches the vertices that follow.
    PolylineGeometry empty;
    PolylineGeometry oversized;
    // The last argument lifts the vertex limit, the only way here to get 70 vertices into the
    // list.
    for (S32 i = 0; i < 70; i++)
        ASSERT_TRUE(oversized.addVert(Point(F32(i), F32(i * i)), true));

    BitStream out;
    empty.packGeom(nullptr, &out);
    oversized.packGeom(nullptr, &out);
    // If either shape read more or fewer bits than it wrote, this value would come out wrong on
    // the other side.
    out.writeInt(0x2A, 8); // a sentinel after both shapes

    BitStream in(out.getBuffer(), out.getBytePosition());
    PolylineGeometry a, b;
    a.unpackGeom(nullptr, &in);
    b.unpackGeom(nullptr, &in);
    EXPECT_EQ(in.readInt(8), 0x2Au);
    EXPECT_TRUE(in.isValid());
    // The count field cannot express zero, so an empty shape travels as a single vertex at (0,0).
    expectVerts(a, {{0, 0}});
    ASSERT_EQ(b.getVertCount(), MaxPolyPoints);
    // The parabola's points run counter-clockwise, so they arrive in order.
    EXPECT_EQ(b.getVert(MaxPolyPoints - 1), Point(63, 3969));
}

TEST(GeometryTest, TruncatedStreamSetsTheErrorFlag)
{
    U8 bytes[3] = {0x3F, 0xFF, 0xFF}; // claims 64 vertices, holds almost none
    // After the six count bits only 18 remain, fewer than one coordinate needs.
    BitStream in(bytes, sizeof(bytes));
    PolygonGeometry g;
    g.unpackGeom(nullptr, &in);
    g.onPointsChanged();
    EXPECT_FALSE(in.isValid());
    // The claimed count stays even though the data ran out, so the vertex count does not reveal
    // the failure; isValid does.
    EXPECT_EQ(g.getVertCount(), MaxPolyPoints);
}

// ---- Editing and selection ----

TEST(GeometryTest, VertexLimitOfTheEditingOperations)
{
    PolylineGeometry g;
    for (S32 i = 0; i < MaxPolyPoints; i++)
        ASSERT_TRUE(g.addVert(Point(F32(i), 0)));
    // At the limit, adding at either end or in the middle is refused and the list stays as it was.
    EXPECT_FALSE(g.addVert(Point(99, 0)));
    EXPECT_FALSE(g.addVertFront(Point(99, 0)));
    EXPECT_FALSE(g.insertVert(Point(99, 0), 3));
    EXPECT_EQ(g.getVertCount(), MaxPolyPoints);
    EXPECT_TRUE(g.addVert(Point(99, 0), true));
    EXPECT_EQ(g.getVertCount(), MaxPolyPoints + 1);
    // The vertex added past the limit gets its own selection flag, which starts cleared.
    EXPECT_FALSE(g.isVertSelected(MaxPolyPoints));
}

TEST(GeometryTest, InsertDeleteAndClear)
{
    PolylineGeometry g;
    g.setGeom(points({{0, 0}, {2, 0}}));
    EXPECT_TRUE(g.insertVert(Point(1, 0), 1));
    EXPECT_TRUE(g.addVertFront(Point(-1, 0)));
    // The list has four vertices at this point, so position 9 is out of range.
    EXPECT_FALSE(g.insertVert(Point(9, 9), 9));
    expectVerts(g, {{-1, 0}, {0, 0}, {1, 0}, {2, 0}});

    g.selectVert(3);
    EXPECT_TRUE(g.deleteVert(0));
    EXPECT_TRUE(g.isVertSelected(2)); // the flag moves with its vertex
    // Three vertices remain, with indices 0 to 2, so 3 is refused just like -1.
    EXPECT_FALSE(g.deleteVert(3));
    EXPECT_FALSE(g.deleteVert(-1));
    EXPECT_TRUE(g.deleteVert(2));
    // The deleted vertex was the selected one, and its flag went with it.
    EXPECT_FALSE(g.anyVertSelected());

    g.clearVerts();
    EXPECT_EQ(g.getVertCount(), 0);
    EXPECT_EQ(g.calcExtents(), Rect());
    EXPECT_FALSE(g.deleteVert(0));

    // The point kinds refuse every editing operation.
    PointGeometry p;
    SimpleLineGeometry l;
    for (Geometry *fixed : {static_cast<Geometry *>(&p), static_cast<Geometry *>(&l)})
    {
        // Even the argument that lifts the limit does not help, because the number of vertices is
        // fixed.
        EXPECT_FALSE(fixed->addVert(Point(1, 1), true));
        EXPECT_FALSE(fixed->addVertFront(Point(1, 1)));
        EXPECT_FALSE(fixed->insertVert(Point(1, 1), 0));
        EXPECT_FALSE(fixed->deleteVert(0));
        fixed->clearVerts();
        // clearVerts leaves these kinds as they are, so the count stays at their minimum.
        EXPECT_EQ(fixed->getVertCount(), fixed->getMinVertCount());
    }
}

TEST(GeometryTest, Selection)
{
    PolygonGeometry g;
    g.setGeom(points({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    g.addVertToSelection(1);
    g.addVertToSelection(2);
    // selectVert replaces the selection, while addVertToSelection extends it.
    g.selectVert(3); // clears the others
    EXPECT_FALSE(g.isVertSelected(1));
    EXPECT_TRUE(g.isVertSelected(3));
    g.addVertToSelection(0);
    g.unselectVert(3);
    EXPECT_TRUE(g.anyVertSelected());
    g.unselectVert(0);
    EXPECT_FALSE(g.anyVertSelected());
    g.addVertToSelection(2);
    g.unselectVerts();
    EXPECT_FALSE(g.anyVertSelected());
    EXPECT_FALSE(g.isVertSelected(2));
    EXPECT_FALSE(g.isVertSelected(17)); // outside the list: ignored

    SimpleLineGeometry line;
    line.addVertToSelection(1);
    // The line keeps separate flags for its two ends; index 1 means the end point.
    EXPECT_TRUE(line.isVertSelected(1));
    line.selectVert(0);
    EXPECT_FALSE(line.isVertSelected(1));
    EXPECT_TRUE(line.isVertSelected(7)); // any index but 1 is the start
    line.unselectVert(0);
    EXPECT_FALSE(line.anyVertSelected());

    PointGeometry point;
    // A point has one flag, and the index is ignored: selecting 5 selects the vertex at 0.
    point.selectVert(5);
    EXPECT_TRUE(point.isVertSelected(0));
    point.unselectVerts();
    EXPECT_FALSE(point.anyVertSelected());
}

TEST(GeometryTest, SetGeomPerKind)
{
    PolylineGeometry line;
    // One NaN coordinate, in either place, is enough to drop the whole point.
    line.setGeom(points({{1, 1}, {std::numeric_limits<F32>::quiet_NaN(), 2}, {3, 3}, {4, std::nanf("")}}));
    expectVerts(line, {{1, 1}, {3, 3}});

    SimpleLineGeometry simple;
    simple.setGeom(points({{1, 2}, {3, 4}, {5, 6}}));
    // A simple line takes the first two points of a longer list and ignores a list that is too
    // short, so the earlier ends survive.
    simple.setGeom(points({{9, 9}}));
    expectVerts(simple, {{1, 2}, {3, 4}});

    PointGeometry point;
    point.setGeom(points({{7, 8}, {9, 9}}));
    // The same for a point: an empty list changes nothing.
    point.setGeom(Vector<Point>());
    expectVerts(point, {{7, 8}});
}

TEST(GeometryTest, ReverseWinding)
{
    PolylineGeometry g;
    g.setGeom(points({{0, 0}, {1, 0}, {2, 5}}));
    g.selectVert(0);
    g.reverseWinding();
    expectVerts(g, {{2, 5}, {1, 0}, {0, 0}});
    // Position 0 now holds (2,5), so the selection passes to a different vertex.
    EXPECT_TRUE(g.isVertSelected(0)); // flags keep their positions

    SimpleLineGeometry line;
    line.setGeom(points({{1, 2}, {3, 4}}));
    line.reverseWinding();
    expectVerts(line, {{3, 4}, {1, 2}});
}

// ---- Derived data ----

TEST(GeometryTest, CentroidFillLabelAndExtents)
{
    PolylineGeometry twoPoints;
    twoPoints.setGeom(points({{0, 0}, {4, 2}}));
    twoPoints.onPointsChanged();
    // Two points enclose no area, so the centroid is their mean. A polyline has no fill at all,
    // hence the null pointer, where a polygon returns a list.
    EXPECT_EQ(twoPoints.getCentroid(), Point(2, 1));
    EXPECT_EQ(twoPoints.getFill(), nullptr);
    EXPECT_EQ(twoPoints.getLabelAngle(), 0);

    PolygonGeometry square;
    square.setGeom(points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    square.onPointsChanged();
    EXPECT_EQ(square.getCentroid(), Point(5, 5));
    EXPECT_EQ(square.getFill()->size(), 6);
    EXPECT_EQ(square.getLabelAngle(), 0);
    EXPECT_EQ(square.calcExtents(), Rect(0, 0, 10, 10));
    EXPECT_EQ(square.getOutline()->size(), 4);

    PolygonGeometry zone;
    // Must come before onPointsChanged, which then skips the centroid as well as the triangles.
    zone.disableTriangulation();
    zone.setGeom(points({{0, 0}, {10, 0}, {10, 10}}));
    zone.onPointsChanged();
    EXPECT_EQ(zone.getCentroid(), Point(0, 0)); // nothing derived at all
    EXPECT_EQ(zone.getFill()->size(), 0);

    PointGeometry item(5);
    item.setVert(Point(10, 20), 0);
    // The constructor argument acts as a radius: 10 and 20, each minus and plus 5.
    EXPECT_EQ(item.calcExtents(), Rect(5, 15, 15, 25));
    EXPECT_EQ(item.getOutline(), nullptr);
    EXPECT_EQ(item.getCentroid(), Point(10, 20));

    SimpleLineGeometry line;
    line.setGeom(points({{4, 0}, {0, 4}}));
    EXPECT_EQ(line.calcExtents(), Rect(0, 0, 4, 4));
    // No onPointsChanged was needed: here the centroid follows the two ends directly.
    EXPECT_EQ(line.getCentroid(), Point(2, 2));
    // This angle of 3/4 pi is returned as it is, without the half turn that computeLabelAngle
    // applies to keep text upright.
    EXPECT_FLOAT_EQ(line.getLabelAngle(), std::atan2(4.0f, -4.0f));
    const Vector<Point> *outline = line.getOutline();
    ASSERT_EQ(outline->size(), 2);
    EXPECT_EQ((*outline)[1], Point(0, 4));
}

TEST(GeometryTest, Transformations)
{
    PolylineGeometry g;
    g.setGeom(points({{1, 0}, {2, 2}}));
    // A positive angle takes (1,0) to (0,-1), that is, clockwise with y pointing up. The result is
    // only near those values because 90 degrees is not exact in radians.
    g.rotateAboutPoint(Point(0, 0), 90);
    EXPECT_NEAR(g.getVert(0).x, 0, 1e-6);
    EXPECT_NEAR(g.getVert(0).y, -1, 1e-6);

    // Starts from fresh vertices so that rounding from the rotation does not reach the exact
    // checks below.
    g.setGeom(points({{1, 0}, {2, 2}}));
    // Scaling is about the given centre: (2,2) lies (1,2) away from (1,0), three times that is
    // (3,6), giving (4,6).
    g.scale(Point(1, 0), 3);
    expectVerts(g, {{1, 0}, {4, 6}});
    g.offset(Point(-1, 1));
    expectVerts(g, {{0, 1}, {3, 7}});
    // Vertex 1 is brought to (10,10) and the rest follow by the same shift, (7,3).
    g.moveToPoint(Point(10, 10), 1);
    expectVerts(g, {{7, 4}, {10, 10}});
    // Mirrors x about 5, so x becomes 10 - x. With false, as below, y is mirrored instead.
    g.flip(5, true);
    expectVerts(g, {{3, 4}, {0, 10}});
    g.flip(0, false);
    expectVerts(g, {{3, -4}, {0, -10}});

    PointGeometry p;
    p.setVert(Point(1, 1), 0);
    p.offset(Point(1, 2));
    expectVerts(p, {{2, 3}});
}

TEST(GeometryTest, ContainerCopiesByKind)
{
    GeometryContainer original;
    original.setGeometry(newGeometry(geomPolygon));
    original.getGeometry()->setGeom(points({{0, 0}, {4, 0}, {0, 4}}));
    original.getGeometry()->onPointsChanged();

    GeometryContainer copy(original);
    // The copy must own a separate object; with a shared one, the later setVert on the original
    // would show in both.
    ASSERT_NE(copy.getGeometry(), original.getGeometry());
    EXPECT_EQ(copy.getGeometry()->getGeomType(), geomPolygon);
    EXPECT_EQ(copy.getGeometry()->getFill()->size(), 3); // derived data copied too
    original.getGeometry()->setVert(Point(9, 9), 0);
    EXPECT_EQ(copy.getGeometry()->getVert(0), Point(0, 0));

    for (GeomType kind : {geomPoint, geomSimpleLine, geomPolyLine})
    {
        GeometryContainer c;
        c.setGeometry(newGeometry(kind, 3));
        EXPECT_EQ(GeometryContainer(c).getGeometry()->getGeomType(), kind);
    }
    // An unknown kind yields a null pointer, so callers that take the kind from data have to check
    // the result.
    EXPECT_EQ(newGeometry(GeomType(7)), nullptr);
    EXPECT_EQ(GeometryContainer(GeometryContainer()).getGeometry(), nullptr);
}
