// The ship-shape table: the hull outline, hull strips, extra lines, engine
// flames and trail emitter points of the three ship shapes, in ship-local
// units (the nose points along +y before the renderer's rotation). Built
// once at start-up and never changed. Main thread only, like all drawing.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using namespace TNL;

constexpr S32 ShipShapeCount = 3;
constexpr S32 ShipOutlineCapacity = 32;
constexpr S32 ShipStripCapacity = 4;
constexpr S32 ShipStripPointCapacity = 16;
constexpr S32 ShipTrailPointCapacity = 8;
constexpr S32 ShipLinePointCapacity = 8;
constexpr S32 ShipFlameSetCount = 4; // one per thrust component
constexpr S32 FlameRecordCapacity = 2;
constexpr S32 FlameLineCapacity = 3;

// Drawn as the strip A, B', C, where B' is B moved by thrust x extension
// along y (flame sets 0 and 1) or x (sets 2 and 3).
struct FlameLine
{
    Color color;
    Point a, b, c;
    F32 extension = 0;
};

struct FlameRecord
{
    S32 count = 0;
    FlameLine lines[FlameLineCapacity];
};

struct FlameSet
{
    S32 count = 0;
    FlameRecord records[FlameRecordCapacity];
};

struct ShipStrip
{
    S32 count = 0;
    Point points[ShipStripPointCapacity];
};

struct ShipShapeInfo
{
    S32 outlineCount = 0;
    Point outline[ShipOutlineCapacity]; // line loop, gray70
    S32 stripCount = 0;
    ShipStrip strips[ShipStripCapacity]; // line strips, the ship's colour
    S32 trailCount = 0;
    Point trailPoints[ShipTrailPointCapacity]; // where engine trails leave
    S32 lineCount = 0;
    Point lines[ShipLinePointCapacity]; // pairs drawn as segments, gray50
    FlameSet flameSets[ShipFlameSetCount];
};

// The shape's record; null for an index outside 0 .. ShipShapeCount - 1.
const ShipShapeInfo *getShipShape(S32 shapeIndex);

} // namespace Vyn
