/*
 * Builds edge pairs, wall outlines, extended wall segment ends, cleaned centre lines and circle
 * points from plain point lists, with no state kept between calls. Several functions clear their
 * output before they have finished reading the input, so the two must be separate vectors; the
 * collinear clean-up instead edits its list in place.
 */
#include "core/PolygonOps.h"

#include "core/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 JointOverlapTrim = 0.01f; // level units taken off every joint extension above it
} // namespace

void polygonsToEdgePairs(const Vector<Vector<Point>> &polygons, Vector<Point> &edges)
{
    S32 total = 0;
    for (const Vector<Point> &polygon : polygons)
        total += polygon.size();
    edges.resize(2 * total);

    S32 k = 0;
    for (const Vector<Point> &polygon : polygons)
    {
        S32 n = polygon.size();
        for (S32 i = 0; i < n; i++)
        {
            edges[k++] = polygon[i];
            edges[k++] = polygon[i + 1 == n ? 0 : i + 1];
        }
    }
}

void polygonToEdgePairs(const Vector<Point> &polygon, Vector<Point> &edges)
{
    edges.clear();
    S32 n = polygon.size();
    // q trails p by one and starts at the last vertex: a, b, c give the pairs ca, ab, bc, where
    // polygonsToEdgePairs gives ab, bc, ca.
    for (S32 q = n - 1, p = 0; p < n; q = p++)
    {
        edges.push_back(polygon[q]);
        edges.push_back(polygon[p]);
    }
}

void buildWallSegmentOutline(const Point &start, const Point &end, F32 width, Vector<Point> &outline)
{
    // From (0, 0) to (10, 0) with width 4 the normal becomes (0, -2), so the corners run (0, -2),
    // (10, -2), (10, 2), (0, 2): counter-clockwise with y up.
    Point normal(end.y - start.y, -(end.x - start.x));
    normal.normalize(width * 0.5f);

    outline.clear();
    outline.push_back(start + normal);
    outline.push_back(end + normal);
    outline.push_back(end - normal);
    outline.push_back(start - normal);
}

namespace
{
// How far a segment of the given width reaches past a joint whose directions
// have the given (clamped) cosine.
F32 jointExtension(F32 cosine, F32 width)
{
    // The absolute cosine keeps the angle within 90 degrees and so the extension within half the
    // width: a right-angled turn at width 50 gives 25, trimmed to 24.99.
    F32 extension = std::tan(std::acos(std::fabs(cosine)) * 0.5f) * width * 0.5f;
    return extension > JointOverlapTrim ? extension - JointOverlapTrim : extension;
}
} // namespace

void computeWallSegmentEndPoints(const Vector<Point> &centreLine, F32 width, Vector<Point> &endPoints)
{
    endPoints.clear();
    S32 n = centreLine.size();
    if (n < 2) return;

    S32 segments = n - 1;
    Vector<Point> directions(segments);
    for (S32 j = 0; j < segments; j++)
    {
        Point d = centreLine[j + 1] - centreLine[j];
        d.normalize();
        directions.push_back(d);
    }

    Vector<F32> extensions(segments + 1);
    for (S32 j = 0; j < segments; j++)
    {
        const Point &previous = directions[j == 0 ? segments - 1 : j - 1];
        // Rounding can push the dot product of two unit vectors just past 1, where acos would
        // return NaN; hence the clamp.
        extensions.push_back(jointExtension(std::clamp(directions[j].dot(previous), -1.0f, 1.0f), width));
    }
    // extensions[j] belongs to the joint at point j. The first one pairs segment 0 with the last
    // segment, and a closed line ends at that same joint.
    extensions.push_back(extensions[0]);

    if (centreLine.last() != centreLine.first())
    {
        extensions[0] = 0;
        extensions[segments] = 0;
    }

    for (S32 j = 0; j < segments; j++)
    {
        endPoints.push_back(centreLine[j] - directions[j] * extensions[j]);
        endPoints.push_back(centreLine[j + 1] + directions[j] * extensions[j + 1]);
    }
}

void removeCollinearPoints(Vector<Point> &points)
{
    for (S32 i = 1; i < points.size() - 1;)
    {
        if (points[i] == points[i - 1])
            points.erase(i);
        else
            i++;
    }

    // Repeats had to go first: a zero difference has no direction, yet atan2 gives it angle 0.
    // After an erase i stays put, so the point's new neighbours are tested as well.
    for (S32 i = 1; i < points.size() - 1;)
    {
        Point in = points[i] - points[i - 1];
        Point out = points[i + 1] - points[i];
        if (std::atan2(in.y, in.x) == std::atan2(out.y, out.x))
            points.erase(i);
        else
            i++;
    }
}

Vector<Point> pointsFromCoordinates(const Vector<F32> &coordinates)
{
    Vector<Point> points(coordinates.size() / 2);
    for (S32 i = 0; i + 1 < coordinates.size(); i += 2)
        points.push_back(Point(coordinates[i], coordinates[i + 1]));
    removeCollinearPoints(points);
    return points;
}

void generatePointsOnCircle(const Point &centre, S32 count, F32 radius, F32 startAngle, Vector<Point> &points)
{
    // For a count of 0 the step is never used, as the loop does not run.
    F32 step = FloatTau / F32(count);
    F32 offset = 0; // accumulated by addition, not k * step
    for (S32 k = 0; k < count; k++)
    {
        F32 angle = startAngle + offset;
        points.push_back(centre + Point(std::cos(angle), std::sin(angle)) * radius);
        offset += step;
    }
}

Vector<Point> generatePointsOnCircle(const Point &centre, F32 radius, S32 count, F32 startAngle)
{
    Vector<Point> points(count);
    generatePointsOnCircle(centre, count, radius, startAngle, points);
    return points;
}

} // namespace Vyn
