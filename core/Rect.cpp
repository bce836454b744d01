/*
 * Orders corners per axis into boxes, tests boxes against points, segments and circles, and cuts
 * overlapping boxes into disjoint ones. The point-list set and unionRect both grow a box through
 * unionPoint, which can only widen it, so min <= max survives without a further check. The tests
 * read min and max and change nothing in the box. appendDisjointUnion stands apart: it sweeps the
 * x edges from left to right and keeps its working state in locals, so calls do not affect one
 * another.
 */
#include "core/Rect.h"

#include "core/GeomUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Vyn
{

void Rect::set(const Point &p1, const Point &p2)
{
    min.set(std::min(p1.x, p2.x), std::min(p1.y, p2.y));
    max.set(std::max(p1.x, p2.x), std::max(p1.y, p2.y));
}

void Rect::set(const Vector<Point> &points)
{
    if (points.empty())
    {
        *this = Rect();
        return;
    }
    // Starting from the first point, not from the zero rectangle, keeps the origin out of the box:
    // (5, 5) and (7, 9) give 5..7 by 5..9. It needs the empty check above.
    min = max = points[0];
    for (S32 i = 1; i < points.size(); i++)
        unionPoint(points[i]);
}

void Rect::set(const Point &centre, F32 radius)
{
    // A negative radius gives the same square as a positive one, because the two-corner set puts
    // the swapped corners back in order.
    Point half(radius, radius);
    set(centre - half, centre + half);
}

bool Rect::contains(const Point &p) const
{
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

void Rect::unionPoint(const Point &p)
{
    min.set(std::min(min.x, p.x), std::min(min.y, p.y));
    max.set(std::max(max.x, p.x), std::max(max.y, p.y));
}

void Rect::unionRect(const Rect &r)
{
    unionPoint(r.min);
    unionPoint(r.max);
}

bool Rect::intersectsOrBorders(const Rect &r) const
{
    // With min.x = 10, a rectangle ending at 9.9995 still counts, as 9.9995 + 0.001 reaches 10.
    return r.max.x + IntersectTolerance >= min.x && r.max.y + IntersectTolerance >= min.y &&
           r.min.x - IntersectTolerance <= max.x && r.min.y - IntersectTolerance <= max.y;
}

bool Rect::intersects(const Point &p1, const Point &p2, F32 &t) const
{
    t = 0;
    // The first corner is repeated at the end so that corners[edge + 1] closes the loop on the
    // fourth edge.
    const Point corners[] = {Point(min.x, min.y), Point(min.x, max.y), Point(max.x, max.y),
                             Point(max.x, min.y), Point(min.x, min.y)};
    // Left, top, right, bottom, each from one corner to the next. An edge
    // that is missed still yields a parameter, which must not leak into t.
    for (S32 edge = 0; edge < 4; edge++)
    {
        F32 edgeT;
        if (segmentsIntersect(p1, p2, corners[edge], corners[edge + 1], edgeT))
        {
            t = edgeT;
            return true;
        }
    }
    return contains(p1) || contains(p2);
}

bool Rect::intersects(const Point &p1, const Point &p2) const
{
    F32 t;
    return intersects(p1, p2, t);
}

bool Rect::intersectsCircle(const Point &centre, F32 radius) const
{
    F32 halfWidth = getWidth() / 2;
    F32 halfHeight = getHeight() / 2;
    Point c = getCenter();
    F32 dx = std::fabs(centre.x - c.x);
    F32 dy = std::fabs(centre.y - c.y);

    // By symmetry only the distance from the centre matters. Beyond half size plus radius on one
    // axis nothing can touch; level with a side, that test already decides. What remains is the
    // corner region: for half sizes 5 and radius 2, an offset of (6, 6) is (1, 1) from the corner
    // and 2 <= 4 hits, while (6.9, 6.9) gives 7.22 and misses.
    if (dx > halfWidth + radius || dy > halfHeight + radius) return false;
    if (dx <= halfWidth || dy <= halfHeight) return true;
    F32 cornerX = dx - halfWidth;
    F32 cornerY = dy - halfHeight;
    return cornerX * cornerX + cornerY * cornerY <= radius * radius;
}

namespace
{
F32 awayFromZero(F32 v)
{
    // -1.2 becomes -2 and 1.2 becomes 2; whole numbers stay as they are.
    return v < 0 ? std::floor(v) : std::ceil(v);
}
} // namespace

void Rect::expandToInt(const Point &delta)
{
    expand(delta);
    min.set(awayFromZero(min.x), awayFromZero(min.y));
    max.set(awayFromZero(max.x), awayFromZero(max.y));
}

void Rect::getCorners(Vector<Point> &corners) const
{
    corners.push_back(Point(max.x, max.y));
    corners.push_back(Point(max.x, min.y));
    corners.push_back(Point(min.x, min.y));
    corners.push_back(Point(min.x, max.y));
}

std::string Rect::toString() const
{
    return min.toString() + " " + max.toString();
}

bool appendDisjointUnion(const Vector<Rect> &rects, Vector<Rect> &pieces)
{
    std::vector<F32> edges;
    for (const Rect &r : rects)
    {
        // This loop ends before the first piece is appended, so an early return leaves pieces
        // untouched. A NaN would also break the ordering that std::sort relies on.
        if (!std::isfinite(r.min.x) || !std::isfinite(r.min.y) || !std::isfinite(r.max.x) ||
            !std::isfinite(r.max.y))
            return false;
        if (r.min.x < r.max.x && r.min.y < r.max.y) edges.insert(edges.end(), {r.min.x, r.max.x});
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Column by column between neighbouring x edges: the merged y spans of
    // the rectangles over it. A column with the spans of the one before
    // widens that one's pieces.
    std::vector<std::pair<F32, F32>> spans, previous;
    S32 previousFirst = pieces.size();
    for (size_t i = 0; i + 1 < edges.size(); i++)
    {
        const F32 left = edges[i], right = edges[i + 1];
        spans.clear();
        // Every x edge of a rectangle with area is in the list, so such a rectangle spans a column
        // completely or not at all; none ends inside one.
        for (const Rect &r : rects)
            if (r.min.x <= left && r.max.x >= right && r.min.y < r.max.y) spans.emplace_back(r.min.y, r.max.y);
        std::sort(spans.begin(), spans.end());
        size_t kept = 0;
        for (const auto &span : spans)
        {
            // Spans are sorted by their start, so comparing with the last kept one is enough.
            // Touching spans merge too: 0..2 and 2..5 become 0..5.
            if (kept > 0 && span.first <= spans[kept - 1].second)
                spans[kept - 1].second = std::max(spans[kept - 1].second, span.second);
            else
                spans[kept++] = span;
        }
        spans.resize(kept);
        // Equal non-empty spans mean that earlier pieces exist, so last() is valid. For x ranges
        // 0..2 and 1..3 with equal y, the columns 0..1, 1..2 and 2..3 end up as one piece 0..3.
        if (!spans.empty() && spans == previous && pieces.last().max.x == left)
        {
            for (S32 k = previousFirst; k < pieces.size(); k++)
                pieces[k].max.x = right;
            continue;
        }
        // Marks where this column's pieces begin, so that a later widening leaves older columns
        // alone.
        previousFirst = pieces.size();
        for (const auto &span : spans)
            pieces.push_back(Rect(left, span.first, right, span.second));
        previous = spans;
    }
    return true;
}

void IntRect::set(S32 x1, S32 y1, S32 x2, S32 y2)
{
    minX = std::min(x1, x2);
    minY = std::min(y1, y2);
    maxX = std::max(x1, x2);
    maxY = std::max(y1, y2);
}

} // namespace Vyn
