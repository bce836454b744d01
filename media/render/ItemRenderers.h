// Drawing the shots of the weapons (bullets, mines, grenades, spy bugs,
// seekers), the turrets and force fields, flags, cores, the soccer ball,
// pickups, asteroids, test and resource items, spawn markers and the small
// square icons. Each object class's render operation works out the inputs
// from its own state; the instruction pages draw the same functions with
// fixed inputs.
//
// Immediate drawing at world coordinates in the current transform; each
// function restores the matrices it pushes and leaves the line width at the
// default. Inputs come from ghosts and may be anything: a design, kind or
// index out of range draws nothing, and no input reads beyond its data.
// Main thread only (the primitives share buffers).
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

using namespace TNL;

constexpr S32 AsteroidDesignCount = 4;
constexpr S32 AsteroidDesignPointCount = 12;
// Asteroid designs are drawn at radius / this.
constexpr F32 AsteroidDesignRadius = 89;
constexpr S32 CorePanelCount = 10;
constexpr F32 SoccerBallRadius = 30;
// The grey of asteroids and of markers drawn without a colour.
constexpr F32 ItemGrey = 0.7f;

// What the projectile renderer reads of a bullet kind's table row.
struct ProjectileLook
{
    Color color1; // inner star
    Color color2; // outer star
    F32 scale = 1;
};

// The corners and edge midpoints of a core's ten panels.
struct CorePanelGeometry
{
    Point corners[CorePanelCount];
    Point midpoints[CorePanelCount];
};

// ---- Shots ----

// Two counter-rotating stars in the kind's colours, scaled.
void renderProjectile(const Point &pos, const ProjectileLook &look, U32 time);
// A hidden mine is a faint thin circle; a visible one shows its trigger range.
void renderMine(const Point &pos, bool armed, bool visible);
// The grenade's core fills and empties faster as fraction (of its fuse left)
// nears 0.
void renderBurst(const Point &pos, F32 fraction);
bool isBurstCoreFilled(F32 fraction);
void renderSpyBug(const Point &pos, const Color &teamColor, bool visible, bool flag);
// speed / seekerVelocity (the weapon row's projectile speed) lengthens the
// exhaust; time is the missile's remaining time.
void renderSeeker(const Point &pos, F32 angle, F32 speed, S32 time, F32 seekerVelocity);

// ---- Engineered items ----

void renderTurret(const Color &teamColor, const Point &pos, const Point &normal, bool enabled, F32 health,
                  F32 aimAngle, F32 healRate);
// The field's outline (built by the force field from its ends and scale).
void renderForceField(const Vector<Point> &outline, const Color &teamColor, bool fieldUp);
void renderForceFieldProjector(const Vector<Point> &outline, const Point &pos, const Color &teamColor,
                               bool enabled, F32 health);

// ---- Flags, cores, balls ----

// mastColor null draws a white mast.
void renderFlag(const Point &pos, const Color &color, const Color *mastColor = nullptr, F32 alpha = 1);
void renderFlag(F32 x, F32 y, F32 scale, const Color &color, const Color *mastColor = nullptr, F32 alpha = 1);
void renderFlagSpawn(const Point &pos, F32 editorScale, const Color &color);
void renderScoreboardFlag(F32 x, F32 y, const Color &color, bool marked);
void renderCoreSimple(const Point &pos, const Color &teamColor, F32 size);
void renderCore(const Point &pos, const Color &teamColor, U32 time, const CorePanelGeometry &panels,
                const F32 panelHealths[CorePanelCount], F32 fullPanelHealth);
void renderSoccerBall(const Point &pos, F32 radius = SoccerBallRadius);

// ---- Pickups ----

// color null: a white square and a red cross.
void renderRepairItemShape(const Point &pos, bool small, const Color *color, F32 alpha);
void renderRepairItem(const Point &pos);
void renderEnergyItem(const Point &pos);
void renderEnergySymbol(const Point &pos, F32 scale);

// ---- Asteroids, test and resource items ----

// color null: grey 0.7.
void renderAsteroidDesign(const Point &pos, S32 design, F32 scale, const Color *color, F32 alpha = 1);
void renderAsteroid(const Point &pos, S32 design, F32 scale);
// Fades in over the 4096 ms before the next asteroid.
void renderAsteroidSpawn(const Point &pos, S32 timeUntilSpawnMs);
void renderAsteroidSpawnMarker(const Point &pos, F32 editorScale);
void renderTestItem(const Vector<Point> &outline, F32 alpha = 1);
void renderTestItem(const Point &pos, F32 radius); // a regular heptagon
void renderResourceItem(const Vector<Point> &outline, F32 alpha = 1);

// ---- Icons and spawns ----

void renderSquareIcon(const Point &pos, const Color &color, F32 alpha, const Color &letterColor, char letter);
void renderLetter(char letter, const Point &pos, const Color &color, F32 alpha);
void renderShipSpawn(const Point &pos, F32 editorScale, const Color &color);

} // namespace Vyn
