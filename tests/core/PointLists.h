// Point lists written inline in tests.
#pragma once

#include "core/Point.h"
#include "tnl/tnlVector.h"

#include <initializer_list>

namespace Vyn
{

inline Vector<Point> points(std::initializer_list<Point> list)
{
    Vector<Point> v;
    for (const Point &p : list)
        v.push_back(p);
    return v;
}

} // namespace Vyn
