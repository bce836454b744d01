#include "core/GeomUtils.h"

#include "core/MathUtils.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 LabelEdgeTolerance = 0.1f;      // squared units: edges this close count as equal
constexpr F32 LabelHalfTurn = 1.5707964f;     // pi / 2 in single precision
constexpr F32 LabelTurn = 3.1415927f;         // pi in single precision
constexpr F32 EarConvexityEpsilon = 1e-10f;   // smallest cross product of a clippable corner
constexpr F32 NoHitParameter = 100;           // above any parameter in [0, 1]

bool inUnitRange(F32 v) { return v >= 0 && v <= 1; }
} // namespace

bool segmentsIntersect(const Point &p1, const Point &p2, const Point &p3, const Point &p4, F32 &t)
{
    F32 denom = (p2.x - p1.x) * (p4.y - p3.y) - (p4.x - p3.x) * (p2.y - p1.y);
    if (denom == 0)
        return false;

    t = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / denom;
    F32 u = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / denom;
    return inUnitRange(t) && inUnitRange(u);
}

bool isInsideTriangle(F32 ax, F32 ay, F32 bx, F32 by, F32 cx, F32 cy, F32 px, F32 py)
{
    F32 aCross = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    F32 bCross = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    F32 cCross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return aCross >= 0 && bCross >= 0 && cCross >= 0;
}

F32 polygonArea(const Vector<Point> &polygon)
{
    F32 sum = 0;
    S32 n = polygon.size();
    for (S32 q = n - 1, p = 0; p < n; q = p++)
        sum += polygon[q].x * polygon[p].y - polygon[p].x * polygon[q].y;
    return sum * 0.5f;
}

bool isWoundClockwise(const Vector<Point> &polygon)
{
    F32 sum = 0;
    S32 n = polygon.size();
    for (S32 q = n - 1, p = 0; p < n; q = p++)
        sum += (polygon[q].y + polygon[p].y) * (polygon[p].x - polygon[q].x);
    return sum >= 0;
}

namespace
{
Point meanOf(const Vector<Point> &points)
{
    Point sum;
    for (const Point &p : points)
        sum += p;
    return sum / F32(points.size());
}
} // namespace

Point findCentroid(const Vector<Point> &polygon)
{
    S32 n = polygon.size();
    if (n == 0)
        return Point();

    F32 area = 0, cx = 0, cy = 0;
    for (S32 i = 0; i < n; i++)
    {
        const Point &a = polygon[i];
        const Point &b = polygon[i + 1 == n ? 0 : i + 1];
        F32 c = a.x * b.y - b.x * a.y;
        area += c;
        cx += c * (a.x + b.x);
        cy += c * (a.y + b.y);
    }

    Point centroid(cx / (3 * area), cy / (3 * area));
    if (area == 0 || !std::isfinite(centroid.x) || !std::isfinite(centroid.y))
        return meanOf(polygon);
    return centroid;
}

F32 computeLabelAngle(const Vector<Point> &polygon)
{
    S32 n = polygon.size();
    if (n < 2)
        return 0;

    F32 best = -1;
    F32 angle = 0;
    for (S32 i = 0; i < n; i++)
    {
        const Point &from = polygon[i];
        const Point &to = polygon[i + 1 == n ? 0 : i + 1];
        F32 lengthSquared = from.distSquared(to);
        if (best + LabelEdgeTolerance < lengthSquared)
        {
            best = lengthSquared;
            angle = from.angleTo(to);
        }
        else if (lengthSquared > best - LabelEdgeTolerance)
        {
            F32 candidate = from.angleTo(to);
            if (std::fabs(candidate) < std::fabs(angle))
                angle = candidate;
        }
    }

    if (angle < -LabelHalfTurn || angle > LabelHalfTurn)
        angle += LabelTurn;
    return angle;
}

namespace
{
// Sight line start + t * d against the edge q-p.
void testSightEdge(const Point &q, const Point &p, const Point &start, const Point &d, F32 &best,
                   Point &normal)
{
    Point e = p - q;
    F32 den = e.x * d.y - e.y * d.x;
    if (den == 0)
        return;
    F32 t = (e.y * (start.x - q.x) + e.x * (q.y - start.y)) / den;
    F32 s = (d.y * (start.x - q.x) + (q.y - start.y) * d.x) / den;
    if (inUnitRange(t) && inUnitRange(s) && t < best)
    {
        best = t;
        normal.set(e.y, -e.x);
    }
}
} // namespace

bool polygonSegmentIntersect(const Point *points, S32 count, bool closed, const Point &start,
                             const Point &end, F32 &t, Point &normal)
{
    Point d = end - start;
    F32 best = NoHitParameter;

    if (closed)
    {
        for (S32 q = count - 1, p = 0; p < count; q = p++)
            testSightEdge(points[q], points[p], start, d, best, normal);
    }
    else
    {
        for (S32 i = 0; i + 1 < count; i += 2)
            testSightEdge(points[i], points[i + 1], start, d, best, normal);
    }

    if (best > 1)
        return false;
    t = best;
    return true;
}

bool circleSegmentIntersect(const Point &centre, F32 radius, const Point &start, const Point &end, F32 &t)
{
    Point v = centre - start;
    Point d = end - start;
    F32 radiusSquared = radius * radius;
    if (v.dot(v) <= radiusSquared)
    {
        t = 0;
        return true;
    }
    return lowestQuadraticRootInRange(d.dot(d), -2 * v.dot(d), v.dot(v) - radiusSquared, 1, t);
}

namespace
{
bool earIsClippable(const Vector<Point> &polygon, S32 u, S32 v, S32 w, S32 nv, const Vector<S32> &indices)
{
    const Point &a = polygon[indices[u]];
    const Point &b = polygon[indices[v]];
    const Point &c = polygon[indices[w]];
    if ((b - a).cross(c - a) < EarConvexityEpsilon)
        return false;

    for (S32 k = 0; k < nv; k++)
    {
        if (k == u || k == v || k == w)
            continue;
        const Point &p = polygon[indices[k]];
        if (isInsideTriangle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y))
            return false;
    }
    return true;
}
} // namespace

bool triangulatePolygon(const Vector<Point> &polygon, Vector<Point> &triangles)
{
    triangles.clear();
    S32 n = polygon.size();
    if (n < 3)
        return false;

    // Walk counter-clockwise whatever the input winding.
    Vector<S32> indices;
    indices.resize(n);
    bool counterClockwise = polygonArea(polygon) > 0;
    for (S32 k = 0; k < n; k++)
        indices[k] = counterClockwise ? k : n - 1 - k;

    S32 nv = n;
    S32 count = 2 * nv; // a full pass without finding an ear means the polygon is not simple
    S32 v = nv - 1;
    while (nv > 2)
    {
        if (count-- <= 0)
            return false;

        S32 u = v < nv ? v : 0;
        v = u + 1 < nv ? u + 1 : 0;
        S32 w = v + 1 < nv ? v + 1 : 0;

        if (earIsClippable(polygon, u, v, w, nv, indices))
        {
            triangles.push_back(polygon[indices[u]]);
            triangles.push_back(polygon[indices[v]]);
            triangles.push_back(polygon[indices[w]]);
            indices.erase(v);
            nv--;
            count = 2 * nv;
        }
    }
    return true;
}

} // namespace Vyn
