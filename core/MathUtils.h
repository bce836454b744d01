// Numeric helpers of the collision physics and aiming.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

inline constexpr F32 FloatPi = 3.14159265358979f;
inline constexpr F32 FloatTau = 2 * FloatPi;
inline constexpr F32 FloatHalfPi = FloatPi / 2;

// Signed difference from angle a to angle b (radians), in [-pi, pi); a
// difference of exactly pi comes out as -pi.
F32 angleDifference(F32 a, F32 b);

// The smallest root of a t^2 + b t + c = 0 in [0, maxT] (ends included),
// in the numerically stable form. False for a negative discriminant or when
// neither root is in range; with a = 0 the second root decides.
bool lowestQuadraticRootInRange(F32 a, F32 b, F32 c, F32 maxT, F32 &root);

} // namespace Vyn
