// Axis-aligned rectangle in level units, and the inclusive cell range used by
// the spatial database. Every constructor and set normalises the corners per
// axis, so min <= max holds for any rectangle built from corners.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

class Rect
{
  public:
    Point min;
    Point max;

    Rect() = default; // the zero rectangle
    Rect(const Point &p1, const Point &p2) { set(p1, p2); }
    Rect(F32 x1, F32 y1, F32 x2, F32 y2) { set(Point(x1, y1), Point(x2, y2)); }
    explicit Rect(const Vector<Point> &points) { set(points); }

    void set(const Point &p1, const Point &p2);
    void set(const Vector<Point> &points); // bounding box; empty gives the zero rectangle
    void set(const Rect &r) { *this = r; }
    void set(const Point &centre, F32 radius); // square of half size radius

    bool contains(const Point &p) const; // border included

    void unionPoint(const Point &p);
    void unionRect(const Rect &r);

    // Strict overlap: rectangles that only touch do not intersect. Inline:
    // the spatial database runs it for every bucket entry it visits.
    bool intersects(const Rect &r) const
    {
        return r.max.x > min.x && r.max.y > min.y && r.min.x < max.x && r.min.y < max.y;
    }
    // Overlap with a tolerance of IntersectTolerance: touching counts.
    bool intersectsOrBorders(const Rect &r) const;

    // Segment p1-p2 against the edges (left, top, right, bottom); t gets the
    // crossing parameter along the segment of the first edge crossed, else 0.
    // Without a crossing, true when either end lies inside.
    bool intersects(const Point &p1, const Point &p2, F32 &t) const;
    bool intersects(const Point &p1, const Point &p2) const;

    bool intersectsCircle(const Point &centre, F32 radius) const;

    void expand(const Point &delta)
    {
        min -= delta;
        max += delta;
    }
    void offset(const Point &delta)
    {
        min += delta;
        max += delta;
    }
    // Expands by delta, then moves each coordinate to the whole number
    // farther from zero.
    void expandToInt(const Point &delta);

    F32 getWidth() const { return max.x - min.x; }
    F32 getHeight() const { return max.y - min.y; }
    Point getExtents() const { return Point(getWidth(), getHeight()); }
    Point getCenter() const { return (min + max) * 0.5f; }

    // Appends (max.x, max.y), (max.x, min.y), (min.x, min.y), (min.x, max.y).
    void getCorners(Vector<Point> &corners) const;

    bool operator==(const Rect &r) const { return min == r.min && max == r.max; }
    bool operator!=(const Rect &r) const { return !(*this == r); }

    std::string toString() const; // "minx, miny maxx, maxy"

    static constexpr F32 IntersectTolerance = 0.001f; // level units
};

// Appends rectangles that cover the union of the given ones, none of them
// overlapping another, every coordinate one of the given ones' (so that,
// filled in a transform without rotation, they cover exactly the pixels the
// given ones do). Rectangles without area add nothing. False, with nothing
// appended, when a coordinate is not finite.
bool appendDisjointUnion(const Vector<Rect> &rects, Vector<Rect> &pieces);

// Range of grid cells, both ends included.
class IntRect
{
  public:
    S32 minX = 0;
    S32 minY = 0;
    S32 maxX = 0;
    S32 maxY = 0;

    IntRect() = default;
    IntRect(S32 x1, S32 y1, S32 x2, S32 y2) { set(x1, y1, x2, y2); }
    void set(S32 x1, S32 y1, S32 x2, S32 y2);
};

} // namespace Vyn
