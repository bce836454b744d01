/*
 * Answers geometric questions about points, segments, circles and polygons, from containment and
 * collision to area and triangulation. Polygons are rings whose last vertex joins the first
 * without being repeated. Tests along a segment or a movement report a parameter t, 0 at the start
 * and 1 at the end, and searches keep the best candidate so far as the limit for the next.
 * Distances are compared squared, which saves square roots. No state is kept between calls.
 */
#include "core/GeomUtils.h"

#include "core/MathUtils.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 LabelEdgeTolerance = 0.1f;    // squared units: edges this close count as equal
constexpr F32 LabelHalfTurn = 1.5707964f;   // pi / 2 in single precision
constexpr F32 LabelTurn = 3.1415927f;       // pi in single precision
constexpr F32 EarConvexityEpsilon = 1e-10f; // smallest cross product of a clippable corner
constexpr F32 NoHitParameter = 100;         // above any parameter in [0, 1]
constexpr F64 NearZeroAreaRatio = 1e-6;     // |signed area| / unsigned fan area of a degenerate polygon

bool inUnitRange(F32 v)
{
    return v >= 0 && v <= 1;
}

const Point &nextVertex(const Point *vertices, S32 count, S32 i)
{
    return vertices[i + 1 == count ? 0 : i + 1];
}
const Point &prevVertex(const Point *vertices, S32 count, S32 i)
{
    return vertices[i == 0 ? count - 1 : i - 1];
}

// Sign of the winding test's side value as if it were truncated to an
// integer: |side| < 1 counts as 0. Comparing instead of converting keeps
// sides beyond the 32-bit range (large levels) from overflowing.
S32 truncatedSign(F64 side)
{
    if (side >= 1) return 1;
    if (side <= -1) return -1;
    return 0;
}

// One edge's contribution to the winding number around (px, py).
S32 windingStep(F64 ax, F64 ay, F64 bx, F64 by, F64 px, F64 py)
{
    // side is positive when the point lies left of a-b. For the square (0,0), (10,0), (10,10),
    // (0,10) and the point (5,5), the edge from (10,0) to (10,10) gives 0 * 5 - (-5) * 10 = 50 and
    // counts 1; the other edges count 0, so the point is inside.
    S32 side = truncatedSign((bx - ax) * (py - ay) - (px - ax) * (by - ay));
    // Pairing <= with > makes a vertex exactly at the point's height belong to one side only, so a
    // crossing there is not counted twice, and horizontal edges add nothing.
    if (ay <= py) return by > py && side > 0 ? 1 : 0;
    return by <= py && side < 0 ? -1 : 0;
}
} // namespace

// ---- Containment ----

bool polygonContainsPoint(const Point *vertices, S32 count, const Point &point)
{
    S32 winding = 0;
    for (S32 i = 0; i < count; i++)
    {
        const Point &a = vertices[i];
        const Point &b = nextVertex(vertices, count, i);
        winding += windingStep(a.x, a.y, b.x, b.y, point.x, point.y);
    }
    return winding != 0;
}

bool polygonContainsPoint(const F64 *const *vertices, S32 count, F64 x, F64 y)
{
    S32 winding = 0;
    for (S32 i = 0; i < count; i++)
    {
        const F64 *a = vertices[i];
        const F64 *b = vertices[i + 1 == count ? 0 : i + 1];
        winding += windingStep(a[0], a[1], b[0], b[1], x, y);
    }
    return winding != 0;
}

bool pointInTriangle(const Point &p, const Point &a, const Point &b, const Point &c)
{
    Point s = c - a, t = b - a, w = p - a;
    F32 ss = s.dot(s), st = s.dot(t), sw = s.dot(w), tt = t.dot(t), tw = t.dot(w);
    // A triangle without area can make the divisor 0; u and v are then infinite or not a number,
    // and the tests below answer false.
    F32 inv = 1 / (ss * tt - st * st);
    F32 u = (tt * sw - st * tw) * inv;
    F32 v = (ss * tw - st * sw) * inv;
    return u > 0 && v > 0 && u + v < 1;
}

bool triangleListContainsPoint(const Vector<Point> &triangles, const Point &point)
{
    for (S32 i = 0; i + 2 < triangles.size(); i += 3)
        if (pointInTriangle(point, triangles[i], triangles[i + 1], triangles[i + 2])) return true;
    return false;
}

bool isInsideTriangle(F32 ax, F32 ay, F32 bx, F32 by, F32 cx, F32 cy, F32 px, F32 py)
{
    // The corners must run counter-clockwise, as inner points of a clockwise triangle give
    // negative products. Points on an edge count as inside.
    F32 aCross = (cx - bx) * (py - by) - (cy - by) * (px - bx);
    F32 bCross = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
    F32 cCross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return aCross >= 0 && bCross >= 0 && cCross >= 0;
}

// ---- Segments and outlines ----

bool segmentsIntersect(const Point &p1, const Point &p2, const Point &p3, const Point &p4, F32 &t)
{
    F32 denom = (p2.x - p1.x) * (p4.y - p3.y) - (p4.x - p3.x) * (p2.y - p1.y);
    // Parallel segments end here, even overlapping ones, and so do segments of zero length; t
    // stays as it was.
    if (denom == 0) return false;

    // t runs along p1-p2 and u along p3-p4. t is written even when the segments miss, so it has a
    // meaning only after a true result.
    t = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / denom;
    F32 u = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / denom;
    return inUnitRange(t) && inUnitRange(u);
}

bool segmentIntersectionPoint(const Point &p1, const Point &p2, const Point &p3, const Point &p4,
                              Point &crossing)
{
    F32 t;
    if (!segmentsIntersect(p1, p2, p3, p4, t)) return false;
    crossing = p1 + (p2 - p1) * t;
    return true;
}

bool projectPointOnSegment(const Point &p, const Point &a, const Point &b, Point &projection)
{
    Point d = b - a;
    F32 s = (p - a).dot(d);
    F32 lengthSquared = d.dot(d);
    // The strict limits leave points at or beyond the ends to the caller and refuse a zero-length
    // segment, which keeps the division below from meeting 0.
    if (!(s > 0 && s < lengthSquared)) return false;
    projection = a + d * (s / lengthSquared);
    return true;
}

bool polygonIntersectsSegment(const Vector<Point> &polygon, const Point &p1, const Point &p2)
{
    F32 t;
    S32 n = polygon.size();
    for (S32 q = n - 1, p = 0; p < n; q = p++)
        if (segmentsIntersect(p1, p2, polygon[q], polygon[p], t)) return true;
    // With no edge crossed, both ends lie on the same side of the outline, so p1 speaks for both.
    return polygonContainsPoint(polygon.address(), n, p1);
}

bool polygonsIntersect(const Vector<Point> &a, const Vector<Point> &b)
{
    F32 t;
    S32 na = a.size(), nb = b.size();
    for (S32 qa = na - 1, pa = 0; pa < na; qa = pa++)
        for (S32 qb = nb - 1, pb = 0; pb < nb; qb = pb++)
            if (segmentsIntersect(a[qa], a[pa], b[qb], b[pb], t)) return true;
    // Without crossing edges one polygon can still lie wholly inside the other. Neither list may
    // be empty, because vertex 0 is read.
    return polygonContainsPoint(a.address(), na, b[0]) || polygonContainsPoint(b.address(), nb, a[0]);
}

namespace
{
// Sight line start + t * d against the edge q-p.
void testSightEdge(const Point &q, const Point &p, const Point &start, const Point &d, F32 &best,
                   Point &normal)
{
    Point e = p - q;
    F32 den = e.x * d.y - e.y * d.x;
    if (den == 0) return;
    F32 t = (e.y * (start.x - q.x) + e.x * (q.y - start.y)) / den;
    F32 s = (d.y * (start.x - q.x) + (q.y - start.y) * d.x) / den;
    // When two edges are hit at the same t, as at a shared corner, the first one tested keeps its
    // normal.
    if (inUnitRange(t) && inUnitRange(s) && t < best)
    {
        best = t;
        // The edge turned a quarter clockwise: it points out of a counter-clockwise ring and has
        // the edge's length, so (0,0) to (10,0) gives (0,-10).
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
        // An open list holds separate segments, 0-1, 2-3 and so on; an odd last point is ignored.
        for (S32 i = 0; i + 1 < count; i += 2)
            testSightEdge(points[i], points[i + 1], start, d, best, normal);
    }

    if (best > 1) return false;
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
    // Solves for the t at which the point is one radius from the centre. From (0,0) to (20,0) with
    // radius 2 about (10,0) the terms are 400, -400 and 96 with roots 0.4 and 0.6; the smaller is
    // the entry at x = 8.
    return lowestQuadraticRootInRange(d.dot(d), -2 * v.dot(d), v.dot(v) - radiusSquared, 1, t);
}

// ---- Closest points and collision ----

bool findClosestPointOnPolygon(const Point *vertices, S32 count, const Point &p, F32 maxDistSquared,
                               Point &closest, const Point *direction)
{
    if (polygonContainsPoint(vertices, count, p))
    {
        closest = p;
        return true;
    }

    F32 best = maxDistSquared;
    bool found = false;
    for (S32 i = 0; i < count; i++)
    {
        const Point &cur = vertices[i];
        Point e = prevVertex(vertices, count, i) - cur;
        Point w = p - cur;
        F32 s = w.dot(e);
        F32 edgeSquared = e.dot(e);
        // The nearest point is then the previous vertex or beyond it, and that vertex gets its own
        // turn as cur.
        if (s > edgeSquared) continue;

        Point candidate = s < 0 ? cur : cur + e * (s / edgeSquared);
        F32 distSquared = candidate.distSquared(p);
        // A candidate exactly at the limit still counts. With a direction, only points ahead of p
        // do.
        if (distSquared <= best && (!direction || direction->dot(candidate - p) > 0))
        {
            closest = candidate;
            best = distSquared;
            found = true;
        }
    }
    return found;
}

bool polygonSweptCircleIntersect(const Point *vertices, S32 count, const Point &centre, const Point &velocity,
                                 F32 radiusSquared, Point &contact, F32 &t)
{
    // Starts at the end of the movement; each accepted contact lowers it, so later searches look
    // for earlier contacts.
    F32 best = 1;
    bool found = false;
    F32 vv = velocity.dot(velocity);
    for (S32 i = 0; i < count; i++)
    {
        const Point &cur = vertices[i];
        Point p = cur - centre;
        F32 vp = velocity.dot(p);
        F32 root;

        // The time at which the vertex is one radius from the moving centre. It goes to root
        // first, so a vertex the circle is leaving cannot shorten the search.
        if (lowestQuadraticRootInRange(-vv, 2 * vp, radiusSquared - p.dot(p), best, root) && vp > 0)
        {
            best = root;
            contact = cur;
            found = true;
        }

        Point e = prevVertex(vertices, count, i) - cur;
        F32 ev = e.dot(velocity), ep = e.dot(p), ee = e.dot(e);
        // The same for the distance to the edge's endless line, multiplied by ee to avoid a
        // division. With cur (10,-5), previous vertex (10,5), centre (0,0), velocity (20,0) and
        // radiusSquared 4 the terms are -40000, 40000 and -9600, and the smaller root is 0.4.
        if (!lowestQuadraticRootInRange(ee * -vv + ev * ev, ee * 2 * vp - 2 * ev * ep,
                                        ee * (radiusSquared - p.dot(p)) + ep * ep, best, root))
            continue;
        // s places the contact along the edge, scaled by ee; outside 0 to ee the circle meets the
        // line beyond the edge. In the example s is 50 of 100, so the contact is (10,0).
        F32 s = ev * root - ep;
        if (s < 0 || s > ee) continue;
        Point edgeContact = cur + e * (s / ee);
        if (velocity.dot(edgeContact - centre) > 0)
        {
            best = root;
            contact = edgeContact;
            found = true;
        }
    }

    if (found) t = best;
    return found;
}

bool polygonCircleCollision(const Point *vertices, S32 count, const Point &centre, const Point &velocity,
                            F32 radius, Point &contact, F32 &t)
{
    F32 radiusSquared = radius * radius;
    // An overlap at the start needs no sweep. Passing velocity lets a circle that touches the
    // outline move away, but a centre inside the polygon hits whatever its direction, with itself
    // as the contact.
    if (findClosestPointOnPolygon(vertices, count, centre, radiusSquared, contact, &velocity))
    {
        t = 0;
        return true;
    }
    return polygonSweptCircleIntersect(vertices, count, centre, velocity, radiusSquared, contact, t);
}

bool circlesOverlap(const Point &centre1, F32 radius1, const Point &centre2, F32 radius2)
{
    F32 reach = radius1 + radius2;
    // Circles that just touch do not overlap: radii 3 and 2 with centres 5 apart compare 25 < 25.
    return centre1.distSquared(centre2) < reach * reach;
}

// ---- Shared borders of navigation zones ----

bool pointNearSegment(const Point &p, const Point &a, const Point &b, F32 distSquared)
{
    // The ends need their own test because projectPointOnSegment refuses points at or beyond them.
    if (p.distSquared(a) < distSquared || p.distSquared(b) < distSquared) return true;
    Point projection;
    return projectPointOnSegment(p, a, b, projection) && p.distSquared(projection) < distSquared;
}

namespace
{
// Collects the candidate ends of a shared stretch: the first distinct pair wins.
class StretchCollector
{
  public:
    bool offer(const Point &candidate, Point &start, Point &end)
    {
        // A candidate equal to the held one would give a stretch of no length, so the collector
        // keeps waiting.
        if (mHaveHeld && candidate != mHeld)
        {
            start = mHeld;
            end = candidate;
            return true;
        }
        mHeld = candidate;
        mHaveHeld = true;
        return false;
    }

  private:
    Point mHeld;
    bool mHaveHeld = false;
};

bool farFromBoth(const Point &p, const Point &a1, const Point &a2, F32 distSquared)
{
    return p.distSquared(a1) > distSquared && p.distSquared(a2) > distSquared;
}
} // namespace

bool segmentsShareStretch(const Point &a1, const Point &a2, const Point &b1, const Point &b2, Point &start,
                          Point &end, F32 distSquared)
{
    // The ends of the stretch are corners of one segment that lie near the other. For a from (0,0)
    // to (10,0), b from (4,0) to (20,0) and distSquared 1, a1 is too far off, a2 is held and b1
    // completes the pair: start (10,0), end (4,0).
    StretchCollector collector;
    if (pointNearSegment(a1, b1, b2, distSquared) && collector.offer(a1, start, end)) return true;
    if (pointNearSegment(a2, b1, b2, distSquared) && collector.offer(a2, start, end)) return true;
    // A corner of b close to a1 or a2 is taken as the same corner; otherwise segments meeting at
    // one corner could pass as sharing a tiny stretch.
    if (farFromBoth(b1, a1, a2, distSquared) && pointNearSegment(b1, a1, a2, distSquared) &&
        collector.offer(b1, start, end))
        return true;
    return farFromBoth(b2, a1, a2, distSquared) && pointNearSegment(b2, a1, a2, distSquared) &&
           collector.offer(b2, start, end);
}

bool polygonsShareEdge(const Vector<Point> &a, const Vector<Point> &b, F32 distSquared, Point &start,
                       Point &end)
{
    S32 na = a.size(), nb = b.size();
    if (na < 3 || nb < 3) return false;
    for (S32 i = 0; i < na; i++)
        for (S32 j = 0; j < nb; j++)
            if (segmentsShareStretch(a[i], nextVertex(a.address(), na, i), b[j],
                                     nextVertex(b.address(), nb, j), start, end, distSquared))
                return true;
    return false;
}

// ---- Measures ----

F32 polygonArea(const Vector<Point> &polygon)
{
    // Twice the signed area, positive for a counter-clockwise ring: (0,0), (1,0), (1,1), (0,1)
    // sums to 2.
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
    // This sum has the opposite sign to the one in polygonArea; a ring without area gives 0 and
    // counts as clockwise.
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
    if (n == 0) return Point();

    // Measured from the first vertex in double precision, so that polygons far
    // from the origin keep their accuracy; the centroid does not depend on it.
    const Point &origin = polygon[0];
    F64 area = 0, fanArea = 0, cx = 0, cy = 0;
    for (S32 i = 0; i < n; i++)
    {
        F64 ax = F64(polygon[i].x) - origin.x, ay = F64(polygon[i].y) - origin.y;
        const Point &b = nextVertex(polygon.address(), n, i);
        F64 bx = F64(b.x) - origin.x, by = F64(b.y) - origin.y;
        // Twice the signed area of the triangle between the first vertex and this edge.
        F64 c = ax * by - bx * ay;
        area += c;
        fanArea += std::fabs(c);
        cx += c * (ax + bx);
        cy += c * (ay + by);
    }

    // A ratio keeps the test independent of the polygon's size. The negated form also sends points
    // that all coincide, 0 against 0, to the mean instead of a division by 0.
    if (!(std::fabs(area) > NearZeroAreaRatio * fanArea)) return meanOf(polygon);
    // area is twice the real one, hence 3 and not 6. A square of side 2 at (0,0) has area 8 and cx
    // 24, so x is 1.
    return Point(F32(origin.x + cx / (3 * area)), F32(origin.y + cy / (3 * area)));
}

F32 computeLabelAngle(const Vector<Point> &polygon)
{
    S32 n = polygon.size();
    if (n < 2) return 0;

    F32 best = -1;
    F32 angle = 0;
    for (S32 i = 0; i < n; i++)
    {
        const Point &from = polygon[i];
        const Point &to = nextVertex(polygon.address(), n, i);
        F32 lengthSquared = from.distSquared(to);
        if (best + LabelEdgeTolerance < lengthSquared)
        {
            best = lengthSquared;
            angle = from.angleTo(to);
        }
        else if (lengthSquared > best - LabelEdgeTolerance)
        {
            // Among edges of nearly equal length the flattest wins. best stays unchanged, so a run
            // of slightly different edges cannot drift away from the longest.
            F32 candidate = from.angleTo(to);
            if (std::fabs(candidate) < std::fabs(angle)) angle = candidate;
        }
    }

    // Half a turn keeps the label on the same edge but upright: 2.5 becomes about 5.64, the
    // direction of -0.64.
    if (angle < -LabelHalfTurn || angle > LabelHalfTurn) angle += LabelTurn;
    return angle;
}

F32 triangleOrientation(const Point &a, const Point &b, const Point &c)
{
    return (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
}

F64 triangleOrientation(F64 ax, F64 ay, F64 bx, F64 by, F64 cx, F64 cy)
{
    return (cy - ay) * (bx - ax) - (by - ay) * (cx - ax);
}

bool segmentsCollinear(const Point &p1, const Point &p2, const Point &p3, const Point &p4)
{
    Point d = p2 - p1;
    // The first product compares directions, the others put p3 and p4 on the line through p1 and
    // p2. They grow with the lengths, so the tolerance is not a distance.
    return std::fabs(d.cross(p4 - p3)) < CollinearTolerance &&
           std::fabs(d.cross(p3 - p1)) < CollinearTolerance &&
           std::fabs(d.cross(p4 - p1)) < CollinearTolerance;
}

Point pointBeforeEnd(const Point &a, const Point &b, F32 distance)
{
    Point back = a - b;
    back.normalize(distance);
    return b + back;
}

S32 findClosestPointIndex(const Vector<Point> &points, const Point &p)
{
    S32 closest = -1;
    F32 best = 0;
    for (S32 i = 0; i < points.size(); i++)
    {
        F32 distSquared = points[i].distSquared(p);
        // The first point is taken at any distance, ties keep the lower index and an empty list
        // leaves -1.
        if (closest < 0 || distSquared < best)
        {
            closest = i;
            best = distSquared;
        }
    }
    return closest;
}

// ---- Ear clipping ----

namespace
{
bool earIsClippable(const Vector<Point> &polygon, S32 u, S32 v, S32 w, S32 nv, const Vector<S32> &indices)
{
    const Point &a = polygon[indices[u]];
    const Point &b = polygon[indices[v]];
    const Point &c = polygon[indices[w]];
    // Inward and nearly flat corners cannot be cut. This relies on the counter-clockwise order
    // that triangulatePolygon sets up.
    if ((b - a).cross(c - a) < EarConvexityEpsilon) return false;

    for (S32 k = 0; k < nv; k++)
    {
        if (k == u || k == v || k == w) continue;
        const Point &p = polygon[indices[k]];
        if (isInsideTriangle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y)) return false;
    }
    return true;
}
} // namespace

bool triangulatePolygon(const Vector<Point> &polygon, Vector<Point> &triangles)
{
    triangles.clear();
    S32 n = polygon.size();
    if (n < 3) return false;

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
        // Ears cut before the failure stay in triangles, so the list is complete only after a true
        // result.
        if (count-- <= 0) return false;

        // After a cut, v already names the corner behind the erased one. A counter-clockwise
        // square gives the triangles 3-0-1 and 1-2-3.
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
