/*
 * Draws a teleporter as soft beams with a swirl of ribbons over them. One shared array, filled at
 * random on first use or set by a caller, holds constants for each particle; drawing doesn't
 * change them. The head and tail of a ribbon are worked out afresh from these constants and the
 * given time, then turned into a tapering strip. Equal arguments and particles therefore give the
 * same swirl, and replacing the array affects every teleporter drawn afterwards.
 */
#include "media/render/TeleporterRenderer.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "tnl/tnlRandom.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{

const Color Palettes[TeleporterKindCount][TeleporterPaletteSize] = {
    {{0, 0.25f, 0.8f}, {0, 0.5f, 1}, {0, 0, 1}, {0, 1, 1}, {0, 0.5f, 0.5f}, {0, 0, 1}},
    {{1, 0, 0.5f}, {1, 0, 1}, {0, 0, 1}, {0.5f, 0, 1}, {0, 0, 0.5f}, {1, 0, 0}},
    {{0, 0.8f, 0.25f}, {0.5f, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}},
};
const Color GreyPalette[TeleporterPaletteSize] = {Color(0.2f),  Color(0.5f), Color(0.75f),
                                                  Color(0.3f), Color(0.5f), Color(0.15f)};

constexpr F32 BeamHalfWidth = 6;
constexpr F32 BeamAlpha = 0.25f;
constexpr F32 BeamSolidFraction = 0.75f;
constexpr F32 FadeInStart = 0.9f; // of a cycle's life fraction
constexpr F32 TailLag = 0.05f;
constexpr F32 RibbonStep = 10; // units between ribbon pairs
constexpr F32 RibbonHalfWidth = 2;
constexpr F32 GreyDarkening = 0.75f;
// A ribbon has at most this many steps, however large the teleporter.
constexpr S32 MaxRibbonSteps = 64;
constexpr S32 RingSides = 12;

TeleporterParticle gParticles[TeleporterParticleCount];
bool gParticlesMade = false;

void makeParticles()
{
    for (TeleporterParticle &p : gParticles)
    {
        p.startAngle = TNL::Random::readF() * FloatTau;
        p.angularSpeed = TNL::Random::readF() * 2 + 0.5f;
        p.cycle = TNL::Random::readF() * 5 + 2.5f;
        // The phase is a share of the particle's own cycle, so cycle has to be set first. It keeps
        // the particles from all restarting together.
        p.phase = TNL::Random::readF() * p.cycle;
        p.paletteIndex = S32(TNL::Random::readI(0, TeleporterPaletteSize - 1));
    }
    gParticlesMade = true;
}

void drawBeam(const Point &pos, const Point &destination, F32 beamAlpha)
{
    Point d = destination - pos;
    const F32 length = d.len();
    d.normalize();
    const Point w(-d.y * BeamHalfWidth, d.x * BeamHalfWidth);
    // The beam keeps its strength for three quarters of the way, then fades to nothing: over 100
    // units the first quad ends at 75. The colours of the second quad must follow its corner
    // order.
    const Point mark = pos + d * (BeamSolidFraction * length);

    glColor(Colors::white, BeamAlpha * beamAlpha);
    const Point solid[] = {pos + w, mark + w, mark - w, pos - w};
    drawVertexArray(&solid[0].x, 4, GL_TRIANGLE_FAN);

    const Point fading[] = {mark + w, destination + w, destination - w, mark - w};
    const F32 a = BeamAlpha * beamAlpha;
    const F32 colors[] = {1, 1, 1, a, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, a};
    drawColorVertexArray(&fading[0].x, colors, 4, GL_TRIANGLE_FAN);
}

Color towardWhite(const Color &color, F32 f)
{
    return color * f + Colors::white * (1 - f);
}

struct Ribbon
{
    F32 headAngle, headRadius, tailAngle, tailRadius, opacity;
    Color color;
};

void drawRibbon(const Point &pos, const Ribbon &ribbon)
{
    const Point headDir(std::cos(ribbon.headAngle), std::sin(ribbon.headAngle));
    const Point tailDir(std::cos(ribbon.tailAngle), std::sin(ribbon.tailAngle));
    const F32 span = (tailDir * ribbon.tailRadius - headDir * ribbon.headRadius).len() / RibbonStep;
    // One step per 10 units of straight distance, plus two: 45 units give span 4.5 and 6 steps.
    // Comparing before the cast sends a huge span to the maximum, so the arrays below, sized for
    // 65 pairs, can't overflow.
    const S32 steps = span < MaxRibbonSteps - 2 ? S32(span) + 2 : MaxRibbonSteps;

    F32 vertices[4 * (MaxRibbonSteps + 1)];
    F32 colors[8 * (MaxRibbonSteps + 1)];
    for (S32 i = 0; i <= steps; i++)
    {
        const F32 t = F32(i) / F32(steps);
        // Blending the two directions and normalizing the result bends the ribbon round the centre
        // by the shorter way.
        Point dir = headDir * (1 - t) + tailDir * t;
        dir.normalize();
        const F32 r = (1 - t) * ribbon.headRadius + t * ribbon.tailRadius;
        const F32 halfWidth = RibbonHalfWidth * (1 - t);
        const Point outer = pos + dir * (r + halfWidth), inner = pos + dir * (r - halfWidth);
        const F32 pair[] = {outer.x, outer.y, inner.x, inner.y};
        std::copy_n(pair, 4, &vertices[4 * i]);
        const F32 a = ribbon.opacity * (1 - t);
        const Color &c = ribbon.color;
        const F32 rgba[] = {c.r, c.g, c.b, a, c.r, c.g, c.b, a};
        std::copy_n(rgba, 8, &colors[8 * i]);
    }
    drawColorVertexArray(vertices, colors, 2 * steps + 2, GL_TRIANGLE_STRIP);
}

} // namespace

const TeleporterParticle *getTeleporterParticles()
{
    if (!gParticlesMade) makeParticles();
    return gParticles;
}

void setTeleporterParticles(const TeleporterParticle particles[TeleporterParticleCount])
{
    std::copy_n(particles, TeleporterParticleCount, gParticles);
    // The index picks from arrays of six colours, so given values are forced into range. The flag
    // set below keeps the first drawing from replacing the pattern with random values.
    for (TeleporterParticle &p : gParticles)
        p.paletteIndex = std::clamp(p.paletteIndex, 0, TeleporterPaletteSize - 1);
    gParticlesMade = true;
}

void renderTeleporter(const Point &pos, S32 kind, bool spin, U32 time, F32 beamAlpha, F32 sizeFraction,
                      F32 radius, F32 alpha, const Vector<Point> &destinations, S32 trackerCount)
{
    if (kind < 0 || kind >= TeleporterKindCount) return;
    const TeleporterParticle *particles = getTeleporterParticles();
    trackerCount = std::clamp(trackerCount, 0, TeleporterParticleCount);

    if (beamAlpha > 0)
    {
        setAlphaBlending();
        for (const Point &destination : destinations)
            drawBeam(pos, destination, beamAlpha);
    }

    const F32 f = sizeFraction;
    Color palette[TeleporterPaletteSize], greys[TeleporterPaletteSize];
    for (S32 i = 0; i < TeleporterPaletteSize; i++)
    {
        palette[i] = towardWhite(Palettes[kind][i], f);
        greys[i] = towardWhite(GreyPalette[i], f);
    }

    F32 s = (1 - f) * 0.5f + 0.5f;
    if (!spin) s = -s;
    const F32 maxRadius = f * radius, seconds = F32(time) / 1000;
    for (S32 k = 0; k < TeleporterParticleCount; k++)
    {
        const TeleporterParticle &p = particles[k];
        // u falls from 1 at the start of a cycle towards 0, and the head moves inward with it:
        // cycle 5, phase 0 and 1 s give 0.8. During the first tenth fade rises from 0 to 1, so a
        // ribbon doesn't appear abruptly.
        const F32 u = (p.cycle - std::fmod(seconds + p.phase, p.cycle)) / p.cycle;
        const F32 fade = u > FadeInStart ? (1 - u) * 10 : 1;
        Ribbon ribbon;
        ribbon.opacity = alpha * fade;
        ribbon.headAngle = std::fmod(p.startAngle + p.angularSpeed * seconds, FloatTau);
        ribbon.headRadius = u * maxRadius;
        // s acts as a time in seconds: once faded in, the tail lies about where the head was s
        // seconds before. Without spin s is negative, so the tail lies ahead and further in, and
        // the maximum below stops its radius at 0. At u 0.8 and cycle 5 the tail is at 0.9 of
        // maxRadius for s 0.5, and at 0.7 for s -0.5.
        ribbon.tailAngle = ribbon.headAngle - s * p.angularSpeed * (fade + TailLag);
        ribbon.tailRadius = std::max(0.0f, u + s / p.cycle) * maxRadius;
        // The first grey ribbon is darkest and later ones grow lighter: with 60 tracked, particle
        // 60 keeps 0.25 of its grey and particle 80 keeps 0.625. With 100 tracked the grey branch
        // isn't reached, so its divisor can't be 0.
        if (k < trackerCount)
            ribbon.color = palette[p.paletteIndex];
        else
            ribbon.color = greys[p.paletteIndex] *
                           (1 - GreyDarkening * F32(TeleporterParticleCount - k) /
                                    F32(TeleporterParticleCount - trackerCount));
        drawRibbon(pos, ribbon);
    }
}

void renderTeleporterRing(const Point &centre, F32 radius, const Color &color)
{
    glLineWidth(WideLineWidth);
    glColor(color);
    drawPolygon(centre, RingSides, radius, 0);
    restoreDefaultLineWidth();
}

} // namespace Vyn
