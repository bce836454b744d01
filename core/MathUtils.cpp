/*
 * Wraps angle differences into a single turn and solves quadratics for their earliest root in
 * range.
 */
#include "core/MathUtils.h"

#include <cmath>
#include <utility>

namespace Vyn
{

F32 angleDifference(F32 a, F32 b)
{
    F32 d = std::fmod(b - a + FloatPi, FloatTau);
    return d < 0 ? d + FloatPi : d - FloatPi;
}

namespace
{
bool inRange(F32 t, F32 maxT)
{
    return t >= 0 && t <= maxT;
}
} // namespace

bool lowestQuadraticRootInRange(F32 a, F32 b, F32 c, F32 maxT, F32 &root)
{
    F32 disc = b * b - 4 * a * c;
    if (disc < 0) return false;

    // Matching the sign of b avoids cancellation: for 1, -5, 6, q is 3 and the roots are 3 and 2.
    F32 sign = b < 0 ? -1.0f : 1.0f;
    F32 q = -0.5f * (b + sign * std::sqrt(disc));
    F32 r1 = q / a;
    F32 r2 = c / q;
    if (r1 > r2) std::swap(r1, r2);

    if (inRange(r1, maxT))
    {
        root = r1;
        return true;
    }
    if (inRange(r2, maxT))
    {
        root = r2;
        return true;
    }
    return false;
}

} // namespace Vyn
