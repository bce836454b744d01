// The teleporter: translucent beams to its destinations and a swirl of 100
// particles in the colours of its kind, spiralling inward and fading. The
// same particles serve every teleporter (drawn once from the shared random
// generator at the first drawing), each scaled to its own radius; the
// effects manager draws teleport-in swirls with it.
//
// Immediate drawing in world units; main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

using namespace TNL;

constexpr S32 TeleporterKindCount = 3;
constexpr S32 TeleporterPaletteSize = 6;
constexpr S32 TeleporterParticleCount = 100;

struct TeleporterParticle
{
    F32 startAngle;   // radians
    F32 angularSpeed; // radians/s
    F32 phase;        // s
    F32 cycle;        // s
    S32 paletteIndex; // 0 .. TeleporterPaletteSize - 1
};

// The shared particles, made on the first call.
const TeleporterParticle *getTeleporterParticles();
// Replaces them with a known pattern (for images that must repeat).
void setTeleporterParticles(const TeleporterParticle particles[TeleporterParticleCount]);

// kind 0 .. 2 (another draws nothing); time in ms; sizeFraction 0 .. 1 grows
// the swirl and whitens it towards 0; trackerCount particles keep the
// kind's colours, the rest go grey.
void renderTeleporter(const Point &pos, S32 kind, bool spin, U32 time, F32 beamAlpha, F32 sizeFraction,
                      F32 radius, F32 alpha, const Vector<Point> &destinations, S32 trackerCount);

// A 12-sided outline at the wide line width.
void renderTeleporterRing(const Point &centre, F32 radius, const Color &color);

} // namespace Vyn
