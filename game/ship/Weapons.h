// Turning a shot of a weapon into the objects it fires: bullets, bursts,
// seekers, mines and spy bugs, for ships, turrets and spy-bug deployment.
// planWeaponShots works out where each object starts and how fast it flies;
// createWeaponProjectiles makes them and adds them to the shooter's game.
// Main thread only.
#pragma once

#include "core/Point.h"
#include "game/objects/WeaponInfo.h"
#include "tnl/tnlVector.h"

namespace Vyn
{

class VtObject;

// The kinds of object a shot makes.
enum class ShotKind
{
    Bullet,
    Burst,
    Seeker,
    Mine,
    SpyBug,
};

// One object of a shot, before it exists.
struct WeaponShot
{
    ShotKind kind;
    S32 weapon;
    Point pos;
    Point vel;
    F32 angle = 0;  // seekers: the aim
    F32 radius = 0; // bursts
};

// A Triple's side bullets fly this much apart from the centre one (units/s,
// across the shot's velocity).
constexpr F32 TripleSpread = 40;
// Bursts and seekers start this fraction of the offset ahead.
constexpr F32 GrenadeOffsetFactor = 0.9f;
constexpr F32 BurstRadius = 7.0f;

// The objects one shot of the weapon makes, in creation order; none for a
// number outside the weapon table. dir is a unit vector; the shot inherits
// the shooter's motion along dir. Bullets, mines and spy bugs start offset
// ahead plus timeOffsetMs of flight; bursts and seekers ignore the time.
Vector<WeaponShot> planWeaponShots(S32 weapon, const Point &dir, const Point &shooterPos,
                                   const Point &shooterVel, S32 timeOffsetMs, F32 offset);

// Makes the shot's objects and adds each to the shooter's game and its
// database.
void createWeaponProjectiles(S32 weapon, const Point &dir, const Point &shooterPos, const Point &shooterVel,
                             S32 timeOffsetMs, F32 offset, VtObject *shooter);

// The object of one planned shot, owned by the caller and in no game;
// null where its class is not part of the program.
VtObject *newShotObject(const WeaponShot &shot, VtObject *shooter);

// What a projectile class answers: the weapon that fired it.
class ProjectileWeapon
{
  public:
    virtual ~ProjectileWeapon() = default;
    virtual S32 getWeaponType() const = 0;
};

// The weapon that fired a bullet, burst, mine, spy bug or seeker;
// WeaponNone for any other object (and for null).
S32 getWeaponOfProjectile(VtObject *object);

} // namespace Vyn
