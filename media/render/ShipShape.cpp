/*
 * Builds the constant table of three hulls and hands out pointers into it. Each builder returns a
 * filled shape by value: literal point lists are copied into the fixed arrays together with their
 * counts, and flame helpers turn a centre, a spreading direction and a sign into flame records.
 * Flame set 0 leaves the tail, set 1 points towards the nose, set 2 leaves on the -x side and set
 * 3 on the +x side; the drawing code depends on that order. A count that a builder doesn't set
 * stays 0, so that part is absent.
 */
#include "media/render/ShipShape.h"

#include "core/Colors.h"

#include <initializer_list>

namespace Vyn
{

namespace
{

using Points = std::initializer_list<Point>;

// N is deduced from the target array, so a list can't write past its end: points beyond the
// capacity are dropped silently and the returned count covers only those stored. A longer list
// needs a larger capacity in the header.
template <size_t N> S32 fill(Point (&target)[N], Points points)
{
    S32 count = 0;
    for (const Point &p : points)
        if (count < S32(N)) target[count++] = p;
    return count;
}

// The helpers below pass a, b and c on one straight line. Only b moves with the thrust, which
// pulls the flat line into a spike; the sign of the extension gives the direction.
FlameLine flame(const Color &color, const Point &a, const Point &b, const Point &c, F32 extension)
{
    FlameLine line;
    line.color = color;
    line.a = a;
    line.b = b;
    line.c = c;
    line.extension = extension;
    return line;
}

// The red, orange and yellow lines of a flame spread along `across` from
// the centre, each half as wide as its predecessor or so.
FlameRecord threeLines(const Point &centre, const Point &across, const F32 spans[3], const F32 extensions[3])
{
    // Colours, spans and extensions are matched by index, so element 0 is the red line, the widest
    // and longest.
    static const Color colors[FlameLineCapacity] = {Colors::red, Colors::orange50, Colors::yellow};
    FlameRecord record;
    record.count = FlameLineCapacity;
    for (S32 i = 0; i < FlameLineCapacity; i++)
        record.lines[i] = flame(colors[i], centre - across * spans[i], centre, centre + across * spans[i],
                                extensions[i]);
    return record;
}

// The main exhaust at the tail (or nose) line y: 16, 12 and 8 wide.
FlameRecord crossFlame(const Point &centre, const Point &across, F32 sign)
{
    // With centre (0, -15), across (1, 0) and sign -1 the red line runs from (-8, -15) to (8, -15)
    // with extension -20, so at thrust 1 its tip reaches y -35.
    static const F32 spans[] = {8, 6, 4};
    const F32 extensions[] = {20 * sign, 15 * sign, 8 * sign};
    return threeLines(centre, across, spans, extensions);
}

// A side thruster at x: 10, 6 and 2 long, starting at centre y + span.
FlameRecord sideFlame(F32 x, F32 centreY, F32 sign)
{
    static const F32 spans[] = {-5, -3, -1};
    const F32 extensions[] = {18.75f * sign, 12.5f * sign, 6.25f * sign};
    return threeLines(Point(x, centreY), Point(0, 1), spans, extensions);
}

// A retro thruster beside the hull: orange and yellow only.
FlameRecord retroFlame(F32 centreX, F32 y, F32 mirror)
{
    FlameRecord record;
    record.count = 2;
    // mirror flips the centre and the spread but not the extension, so both thrusters fire towards
    // +y. With centreX 10 and mirror -1 the orange line runs from x -7.5 to -12.5.
    const Point c(centreX * mirror, y), across(mirror, 0);
    record.lines[0] = flame(Colors::orange50, c - across * 2.5f, c, c + across * 2.5f, 15);
    record.lines[1] = flame(Colors::yellow, c - across, c, c + across, 10);
    return record;
}

FlameSet oneRecord(const FlameRecord &record)
{
    FlameSet set;
    set.count = 1;
    set.records[0] = record;
    return set;
}

FlameSet twoRecords(const FlameRecord &first, const FlameRecord &second)
{
    FlameSet set;
    set.count = 2;
    set.records[0] = first;
    set.records[1] = second;
    return set;
}

ShipShapeInfo plainShip()
{
    ShipShapeInfo shape;
    // The outline is drawn as a loop and needs no closing point, while the strip below repeats its
    // first point to close itself.
    shape.outlineCount = fill(shape.outline, {{-20, -15}, {0, 25}, {20, -15}});
    shape.stripCount = 1;
    shape.strips[0].count = fill(shape.strips[0].points, {{-12, -13}, {0, 22}, {12, -13}, {-12, -13}});
    shape.trailCount = fill(shape.trailPoints, {{-20, -15}, {0, 25}, {20, -15}});
    // These four segments fill all 8 places of the array. The flames start on them: retro flames
    // between x 7.5 and 12.5 at y 10 on either side, side flames between y 0 and 10 at x -12.5 and
    // 12.5.
    shape.lineCount = fill(shape.lines, {{-12.5f, 0},
                                         {-12.5f, 10},
                                         {-12.5f, 10},
                                         {-7.5f, 10},
                                         {7.5f, 10},
                                         {12.5f, 10},
                                         {12.5f, 10},
                                         {12.5f, 0}});
    shape.flameSets[0] = oneRecord(crossFlame(Point(0, -15), Point(1, 0), -1));
    shape.flameSets[1] = twoRecords(retroFlame(10, 10, 1), retroFlame(10, 10, -1));
    shape.flameSets[2] = oneRecord(sideFlame(-12.5f, 5, -1));
    shape.flameSets[3] = oneRecord(sideFlame(12.5f, 5, 1));
    return shape;
}

ShipShapeInfo wingedShip()
{
    ShipShapeInfo shape;
    shape.outlineCount = fill(shape.outline, {{12.5f, 0},      {5, 0},          {5, 15},      {6.25f, 15},
                                              {7.5f, 18.75f},  {2.5f, 25},      {-2.5f, 25},  {-7.5f, 18.75f},
                                              {-6.25f, 15},    {-5, 15},        {-5, 0},      {-12.5f, 0},
                                              {-12.5f, 16.25f}, {-18.75f, 16.25f}, {-24.5f, 0}, {-12.5f, -21.25f},
                                              {12.5f, -21.25f}, {24.5f, 0},     {18.75f, 16.25f}, {12.5f, 16.25f}});
    shape.stripCount = 2;
    shape.strips[0].count = fill(shape.strips[0].points,
                                 {{-5, -2.5f}, {-15, -2.5f}, {-16.25f, 12.5f}, {-21.25f, 0}, {-11.25f, -17.5f},
                                  {11.25f, -17.5f}, {21.25f, 0}, {16.25f, 12.5f}, {15, -2.5f}, {5, -2.5f}});
    shape.strips[1].count = fill(shape.strips[1].points, {{-3.75f, 16.25f},
                                                          {-5, 18.75f},
                                                          {-1.25f, 22.5f},
                                                          {1.25f, 22.5f},
                                                          {5, 18.75f},
                                                          {3.75f, 16.25f}});
    shape.trailCount = fill(shape.trailPoints, {{0, 25},
                                                {-18.75f, 16.25f},
                                                {-24.5f, 0},
                                                {-12.5f, -21.25f},
                                                {12.5f, -21.25f},
                                                {24.5f, 0},
                                                {18.75f, 16.25f}});
    shape.flameSets[0] = oneRecord(crossFlame(Point(0, -21.25f), Point(1, 0), -1));
    // The retro flames start in the notches between nose and wings, at y 0. At thrust 1 the orange
    // tip reaches y 15, just short of the wing ends at 16.25.
    shape.flameSets[1] = twoRecords(retroFlame(8.75f, 0, 1), retroFlame(8.75f, 0, -1));
    shape.flameSets[2] = oneRecord(sideFlame(-21.5f, 0, -1));
    shape.flameSets[3] = oneRecord(sideFlame(21.5f, 0, 1));
    return shape;
}

ShipShapeInfo squareShip()
{
    constexpr F32 o = 23.75f, s = 20;
    ShipShapeInfo shape;
    shape.outlineCount = fill(shape.outline, {{-o, -o}, {o, -o}, {o, o}, {-o, o}});
    shape.stripCount = 3;
    shape.strips[0].count = fill(shape.strips[0].points, {{-s, -s}, {s, -s}, {s, s}, {-s, s}, {-s, -s}});
    shape.strips[1].count = fill(shape.strips[1].points,
                                 {{-8.75f, 16.25f}, {-16.25f, 16.25f}, {-16.25f, 8.75f}, {-8.75f, 8.75f},
                                  {-8.75f, 0}, {-16.25f, 0}, {-16.25f, -7.5f}, {-8.75f, -7.5f}, {-8.75f, -16.25f},
                                  {-16.25f, -16.25f}});
    // This is strip 1 turned by half a turn and listed from its other end. A point changed in one
    // strip needs its negated counterpart changed in the other to keep the symmetry.
    shape.strips[2].count = fill(shape.strips[2].points,
                                 {{16.25f, 16.25f}, {8.75f, 16.25f}, {8.75f, 7.5f}, {16.25f, 7.5f}, {16.25f, 0},
                                  {8.75f, 0}, {8.75f, -8.75f}, {16.25f, -8.75f}, {16.25f, -16.25f},
                                  {8.75f, -16.25f}});
    shape.trailCount = fill(shape.trailPoints, {{-o, -o}, {o, -o}, {o, o}, {-o, o}});
    shape.flameSets[0] = oneRecord(crossFlame(Point(0, -o), Point(1, 0), -1));
    shape.flameSets[1] = oneRecord(crossFlame(Point(0, o), Point(1, 0), 1));
    // Sets 2 and 3 spread along y because their extension moves the tip along x.
    shape.flameSets[2] = oneRecord(crossFlame(Point(-o, 0), Point(0, 1), -1));
    shape.flameSets[3] = oneRecord(crossFlame(Point(o, 0), Point(0, 1), 1));
    return shape;
}

// Filled when the program starts; the flame colours are copies of the named colours.
const ShipShapeInfo gShipShapes[ShipShapeCount] = {plainShip(), wingedShip(), squareShip()};

} // namespace

// The pointer leads straight into the table, so it stays valid while the program runs and must not
// be freed.
const ShipShapeInfo *getShipShape(S32 shapeIndex)
{
    if (shapeIndex < 0 || shapeIndex >= ShipShapeCount) return nullptr;
    return &gShipShapes[shapeIndex];
}

} // namespace Vyn
