// Polygon builders, measures and scenarios shared by the polygon tests and
// the polygon benchmark.
#pragma once

#include "PointLists.h"

#include "core/GeomUtils.h"

#include <cmath>
#include <initializer_list>

namespace Vyn::PolygonFixtures
{

inline Vector<Vector<Point>> listOf(std::initializer_list<Vector<Point>> polygons)
{
    Vector<Vector<Point>> list;
    for (const Vector<Point> &polygon : polygons)
        list.push_back(polygon);
    return list;
}

// Counter-clockwise (y up) rectangle.
inline Vector<Point> box(F32 x0, F32 y0, F32 x1, F32 y1)
{
    return points({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Counter-clockwise L: the square of side size at (x, y) without its upper right quarter.
inline Vector<Point> ell(F32 x, F32 y, F32 size)
{
    F32 h = size / 2;
    return points(
        {{x, y}, {x + size, y}, {x + size, y + h}, {x + h, y + h}, {x + h, y + size}, {x, y + size}});
}

inline F64 signedArea(const Vector<Vector<Point>> &polygons)
{
    F64 sum = 0;
    for (const Vector<Point> &polygon : polygons)
        sum += polygonArea(polygon);
    return sum;
}

// Area of a triangle list, each triangle counted with its sign.
inline F64 triangleListArea(const Vector<Point> &triangles)
{
    F64 sum = 0;
    for (S32 i = 0; i + 2 < triangles.size(); i += 3)
        sum += 0.5 * F64((triangles[i + 1] - triangles[i]).cross(triangles[i + 2] - triangles[i]));
    return sum;
}

// No corner turns clockwise (y up); collinear corners are allowed.
inline bool isConvexCounterClockwise(const Vector<Point> &polygon)
{
    S32 n = polygon.size();
    for (S32 i = 0; i < n; i++)
    {
        const Point &a = polygon[i], &b = polygon[(i + 1) % n], &c = polygon[(i + 2) % n];
        if ((b - a).cross(c - b) < 0) return false;
    }
    return n >= 3;
}

// An arena of side `extent` with a grid of `holesPerSide` squared holes, every
// other one an L shape; each hole adds 4 or 6 vertices. The holes are apart
// from each other and from the outline, on whole level units (as the
// navigation mesh stores them).
inline Vector<Vector<Point>> arenaHoles(F32 extent, S32 holesPerSide)
{
    Vector<Vector<Point>> holes;
    F32 cell = std::floor(extent / F32(holesPerSide));
    F32 size = std::floor(cell / 2);
    for (S32 i = 0; i < holesPerSide; i++)
        for (S32 j = 0; j < holesPerSide; j++)
        {
            F32 x = cell * F32(i) + std::floor(cell / 4), y = cell * F32(j) + std::floor(cell / 4);
            holes.push_back((i + j) % 2 == 0 ? box(x, y, x + size, y + size) : ell(x, y, size));
        }
    return holes;
}

// A star of `points` tips (2 * points vertices), counter-clockwise and concave.
inline Vector<Point> star(S32 points, F32 outerRadius, F32 innerRadius)
{
    Vector<Point> v;
    for (S32 k = 0; k < 2 * points; k++)
    {
        F64 angle = 3.14159265358979 * F64(k) / F64(points);
        F32 r = k % 2 == 0 ? outerRadius : innerRadius;
        v.push_back(Point(F32(r * std::cos(angle)), F32(r * std::sin(angle))));
    }
    return v;
}

} // namespace Vyn::PolygonFixtures
