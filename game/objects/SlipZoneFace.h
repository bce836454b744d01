// What the game asks of a slip zone, which lives with the level items above
// it: the factor its area multiplies a ship's acceleration by.
// Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

class SlipZoneFace
{
  public:
    virtual ~SlipZoneFace() = default;
    // 1 is normal; 0.1 leaves a tenth of the acceleration.
    virtual TNL::F32 getSlipFactor() const = 0;
};

} // namespace Vyn
