// Turning a shot of a weapon into the objects it fires: bullets, bursts,
// seekers, mines and spy bugs, for ships, turrets and spy-bug deployment.
// planWeaponShots works out where each object starts and how fast it flies;
// createWeaponProjectiles makes them and adds them to the shooter's game.
// Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "game/objects/WeaponInfo.h"
#include "tnl/tnlVector.h"

namespace TNL
{
class BitStream;
}

namespace Vyn
{

class ClientGameHooks;
class Statistics;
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
    // What fired it (weak); null once that is gone or for none.
    virtual VtObject *getShooter() const = 0;
};

// The weapon that fired a bullet, burst, mine, spy bug or seeker;
// WeaponNone for any other object (and for null).
S32 getWeaponOfProjectile(VtObject *object);
// What fired a bullet, burst, mine, spy bug or seeker; null for any other
// object (and for null).
VtObject *getShooterOfProjectile(VtObject *object);
// What fired a bullet, grenade or seeker; null for a mine, a spy bug, any
// other object and null. Kills and friendly fire look at these shots only.
VtObject *getShooterOfFiredShot(VtObject *object);

// ---- What every kind of shot shares ----

// An exploded grenade, mine, spy bug or seeker stays this long so that the
// clients learn of it (ms); its first update within FreshShotMs of the
// launch plays the launch sound on clients.
constexpr U32 ExplodedShotDeleteDelayMs = 100;
constexpr U32 FreshShotMs = 500;
constexpr U32 SfxShotExplode = 15;
constexpr F32 DockIconRadius = 9;

// Ms since the object joined its game; 0 outside a game.
U32 getAgeMs(const VtObject *object);
// The statistics of the object's owner (a player record), or null.
Statistics *getOwnerStatistics(const VtObject *object);
// The client game's hooks of the object's game; null on a server and
// outside a game.
ClientGameHooks *getClientHooksOf(const VtObject *object);
// What bursts, mines, spy bugs and seekers take from their shooter: with
// one, its owner, team and kill string; without, no owner and the hostile
// team.
void adoptShooter(VtObject *shot, VtObject *shooter);
// The blast of a shot of the weapon at position: area damage full within
// innerRadius and none beyond outerRadius, pushing with force; the owner's
// statistics count a hit for every ship or robot damaged.
void explodeShot(VtObject *shot, S32 weapon, const Point &position, S32 innerRadius, S32 outerRadius,
                 F32 force);
// After the blast: no more collisions, and off the game after
// ExplodedShotDeleteDelayMs.
void retireExplodedShot(VtObject *shot);
// Client: the blast effect of the size at position, and the explosion sound
// at soundPos.
void showShotBlast(const VtObject *shot, const Point &position, F32 size, const Point &soundPos);
// The editor's dock icon of mines and spy bugs: a grey ring round a grey
// letter; the second form puts a disc of the fill colour under the ring and
// gives the letter its own colour.
void renderDockLetterIcon(const Point &pos, char letter);
void renderDockLetterIcon(const Point &pos, char letter, const Color &fillColor, const Color &letterColor);
// What grenades and seekers write after their moving-item section: the
// exploded flag, then whether this is a first update within FreshShotMs of
// the launch.
void writeShotFlags(const VtObject *shot, bool exploded, bool firstUpdate, TNL::BitStream *stream);

} // namespace Vyn
