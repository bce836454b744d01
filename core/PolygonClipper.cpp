/*
 * Copies level points into Clipper integer paths, runs a union, clip or offset on them, and hands
 * the result back as points or as a polygon tree. Each operation builds its own clipper object, so
 * nothing carries over between calls. The coordinate conversion pins unusable values to a number
 * the clipper throws on, and the operations catch that exception; offsetting also checks a tighter
 * range beforehand.
 */
#include "core/PolygonClipper.h"

#include "tnl/tnlLog.h"

#include <cmath>
#include <exception>

namespace Vyn
{

using namespace ClipperLib;

namespace
{
// Just beyond the largest coordinate the clipper accepts, so that clamped
// values are refused by the clipper instead of wrapping around.
constexpr F64 ClipperRefusedCoordinate = 4611686018427387904.0; // 2^62
// Offsets beyond this (clipper units) could overflow the clipper's rounding.
constexpr F64 MaxClipperOffset = 1e15;
constexpr F64 NoMiterLimit = 0;

template <class Polygon> Path toClipperPath(const Polygon &polygon)
{
    Path path;
    path.reserve(size_t(polygon.size()));
    for (const Point &p : polygon)
        path.emplace_back(toClipperCoordinate(p.x), toClipperCoordinate(p.y));
    return path;
}

bool withinOffsetRange(const Paths &paths, F64 delta)
{
    // The negated comparison refuses a NaN distance too. Coordinates that toClipperCoordinate
    // pinned at 2^62 lie far above this limit, so they fail in the loop below.
    if (!(std::fabs(delta) <= MaxClipperOffset)) return false;
    for (const Path &path : paths)
        for (const IntPoint &p : path)
            if (std::fabs(F64(p.X)) > MaxClipperOffset || std::fabs(F64(p.Y)) > MaxClipperOffset)
                return false;
    return true;
}

// A refused polygon ends the adding; the union goes on with what was added.
bool addUnionSubjects(Clipper &clipper, const Paths &paths)
{
    try
    {
        return clipper.AddPaths(paths, ptSubject, true);
    }
    catch (const std::exception &)
    {
        logTyped(LogError, "clipper.AddPolygons, something went wrong");
        return false;
    }
}
} // namespace

cInt toClipperCoordinate(F32 value)
{
    F64 scaled = F64(value) * ClipperScale;
    // NaN fails the comparison, lands here and, not being below zero, becomes +2^62. Without this
    // branch the cast would be undefined for NaN and for values beyond 64 bits.
    if (!(std::fabs(scaled) < ClipperRefusedCoordinate))
        return cInt(scaled < 0 ? -ClipperRefusedCoordinate : ClipperRefusedCoordinate);
    return cInt(scaled); // truncates toward zero
}

Paths toClipperPolygons(const Vector<Vector<Point>> &polygons)
{
    Paths paths;
    paths.reserve(size_t(polygons.size()));
    for (const Vector<Point> &polygon : polygons)
        paths.push_back(toClipperPath(polygon));
    return paths;
}

Paths toClipperPolygons(const Vector<const Vector<Point> *> &polygons)
{
    Paths paths;
    paths.reserve(size_t(polygons.size()));
    for (const Vector<Point> *polygon : polygons)
        paths.push_back(toClipperPath(*polygon));
    return paths;
}

// The inverse scale is slightly more than 0.001, so a round trip need not be exact: 1.5 goes in as
// 1500 and comes out as about 1.5000001. Do not match result vertices to input vertices by
// equality.
Point fromClipperPoint(const IntPoint &point)
{
    return Point(F32(F64(point.X) * ClipperInverseScale), F32(F64(point.Y) * ClipperInverseScale));
}

Vector<Point> fromClipperPolygon(const Path &path)
{
    Vector<Point> polygon(S32(path.size()));
    for (const IntPoint &p : path)
        polygon.push_back(fromClipperPoint(p));
    return polygon;
}

Vector<Vector<Point>> fromClipperPolygons(const Paths &paths)
{
    Vector<Vector<Point>> polygons(S32(paths.size()));
    for (const Path &path : paths)
        polygons.push_back(fromClipperPolygon(path));
    return polygons;
}

bool unionPolygons(const Vector<const Vector<Point> *> &polygons, Vector<Vector<Point>> &output)
{
    Clipper clipper;
    Paths solution;
    // The clipper refuses to execute without a polygon of any area; the
    // union of nothing is simply empty.
    if (addUnionSubjects(clipper, toClipperPolygons(polygons)) &&
        !clipper.Execute(ctUnion, solution, pftNonZero, pftNonZero))
        return false;
    // Assigned only after Execute has succeeded, so a failed union leaves the caller's output as
    // it was.
    output = fromClipperPolygons(solution);
    return true;
}

bool unionPolygonsToTree(const Vector<Vector<Point>> &polygons, PolyTree &tree)
{
    Clipper clipper;
    tree.Clear();
    return !addUnionSubjects(clipper, toClipperPolygons(polygons)) ||
           clipper.Execute(ctUnion, tree, pftNonZero, pftNonZero);
}

bool clipPolygonsToTree(S32 operation, const Vector<Vector<Point>> &subject,
                        const Vector<Vector<Point>> &clip, PolyTree &tree)
{
    // A range test is enough because the clipper numbers the four operations consecutively; it
    // also keeps the cast to ClipType below valid.
    if (operation < ClipIntersection || operation > ClipXor) return false;

    Clipper clipper;
    bool added = false;
    try
    {
        added = clipper.AddPaths(toClipperPolygons(subject), ptSubject, true);
        // AddPaths stands to the left of the "or" so that it runs even when a subject was added;
        // the other way round the clip polygons would be skipped.
        if (!clip.empty()) added = clipper.AddPaths(toClipperPolygons(clip), ptClip, true) || added;
    }
    catch (const std::exception &)
    {
        logTyped(LogError, "Exception thrown by Clipper::AddPolygons");
        return false;
    }
    // Cleared this late, the tree keeps its earlier content when the operation is invalid or the
    // input refused.
    tree.Clear();
    return !added || clipper.Execute(ClipType(operation), tree, pftNonZero, pftNonZero);
}

void offsetPolygons(const Vector<const Vector<Point> *> &polygons, Vector<Vector<Point>> &output,
                    F32 distance)
{
    Paths paths = toClipperPolygons(polygons);
    F64 delta = F64(distance) * ClipperScale;
    Paths solution;
    if (!withinOffsetRange(paths, delta))
        logTyped(LogError, "Polygon offset refused: coordinates or distance beyond the clipper's range");
    else
    {
        try
        {
            // When the polygon with the lowest vertex runs clockwise the
            // clipper reverses every polygon, so outlines grow outward in
            // either winding.
            ClipperOffset offset(NoMiterLimit);
            offset.AddPaths(paths, jtSquare, etClosedPolygon);
            offset.Execute(solution, delta);
        }
        catch (const std::exception &)
        {
            // Drops whatever was produced before the exception, so the output becomes empty rather
            // than partial.
            solution.clear();
        }
    }
    output = fromClipperPolygons(solution);
}

// The offset goes into a separate list and output is written last, so polygon and output may be
// the same vector. Further outlines, as when shrinking splits a shape in two, are dropped.
void offsetPolygon(const Vector<Point> &polygon, Vector<Point> &output, F32 distance)
{
    Vector<const Vector<Point> *> polygons;
    polygons.push_back(&polygon);
    Vector<Vector<Point>> result;
    offsetPolygons(polygons, result, distance);
    if (!result.empty()) output = result[0];
}

} // namespace Vyn
