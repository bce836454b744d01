// Drawing a player's or robot's ship from the ship-shape table: the hull,
// engine flames that grow with thrust, the health bar, module rings, the
// name tag, coordinates, the timer ring and repair beams. The ship's own
// render operation fills a ShipRenderInfo once per layer; the editor's dock
// and the instruction pages draw shapes alone with renderShipShape.
//
// Immediate drawing in the current transform (world units, y down); every
// function restores the matrices it pushes and leaves the line width at
// the default. A shape index outside the table draws no hull. Main thread
// only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "media/render/ShipShape.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

using namespace TNL;

constexpr S32 ThrustCount = 4; // ahead, behind, and the two sides
// While the warp scale is below this the ship spins as it warps in.
constexpr F32 WarpSpinLimit = 0.8f;
constexpr F32 WarpSpinDegrees = 540;
constexpr F32 ThrustBoostFactor = 1.3f;
constexpr F32 TurnThrust = 0.25f;
constexpr F32 TurnThreshold = 0.001f;
// Name selectors from this value on show the name in red.
constexpr S32 RedNameSelector = 5;

// Everything one ship needs drawn; the ship's render operation fills it.
struct ShipRenderInfo
{
    Point renderPos;
    Point actualPos; // shown in the coordinates
    Point velocity;
    F32 angle = 0;      // radians
    F32 turnAmount = 0; // radians turned since the last move, -pi .. pi
    S32 shapeIndex = 0;
    Color color;
    F32 alpha = 1;
    U32 time = 0; // game time, ms
    std::string name;
    F32 warpScale = 1; // 0 .. 1 while warping in
    bool hideName = false;
    bool underline = false;
    bool brackets = false;
    bool showCoordinates = false;
    F32 health = 1;
    F32 radius = 0;
    bool boost = false;
    bool rings[4] = {}; // module rings 1 to 4
    bool placementRing = false;
    S32 nameColorSelector = 0;
};

// Layer -1 hides what lies beneath the ship with an opaque black triangle;
// layer 1 adds the name tag, placement ring and coordinates; every layer
// other than -1 draws the ship itself.
void renderShip(S32 layer, const ShipRenderInfo &info);

// The ship body in local coordinates (no translation or rotation).
void renderShipShape(S32 shapeIndex, const Color &color, F32 alpha, const F32 thrusts[ThrustCount], F32 health,
                     F32 radius, U32 time, bool ring1, bool ring2, bool ring3, bool ring4);

// Which flame sets the thrusts light: 0 and 1 each when positive, 2 when
// positive, else 3 when positive (never both sides).
void getLitFlameSets(const F32 thrusts[ThrustCount], bool lit[ShipFlameSetCount]);

// The flame records of one set of the shape; along y for sets 0 and 1.
void renderShipFlames(const FlameSet &flameSet, F32 alpha, F32 thrust, bool alongY);

// The four thrust components: velocity (limited to length 1) against the
// ship's four directions, the turn on the sides, all times 1.3 with boost.
void computeThrusts(const Point &velocity, F32 angle, F32 turnAmount, bool boost, F32 thrusts[ThrustCount]);

// Ring 4: a pentagon of radius 30; ring 1: a circle just outside the
// radius; ring 2: a pulse repeating every 512 ms; ring 3: a small red circle.
void renderShipModuleRings(U32 time, F32 alpha, F32 radius, bool ring1, bool ring2, bool ring3, bool ring4);
// The pulsing radius of ring 2 at the time.
F32 getShipPulseRingRadius(U32 time);

void renderShipNameTag(const std::string &name, bool underline, bool brackets, S32 nameColorSelector, F32 alpha);
// "@x,y" in whole units below the ship (nearer with the short form).
void renderShipCoordinates(const Point &pos, bool shortForm, F32 alpha);

// A segmented ring that blinks during the last 1.5 s of the timer.
void renderShipTimerRing(const Point &pos, U32 remainingMs, U32 time);

// Red segments from the ship to each repair point of the objects its repair
// module heals; the ship gathers the points.
void renderRepairBeams(const Point &pos, const Vector<Point> &repairPoints, F32 alpha);

} // namespace Vyn
