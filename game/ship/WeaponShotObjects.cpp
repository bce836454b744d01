// The object each kind of shot makes.
#include "game/ship/Burst.h"
#include "game/ship/Mine.h"
#include "game/ship/Projectile.h"
#include "game/ship/Seeker.h"
#include "game/ship/SpyBug.h"
#include "game/ship/Weapons.h"

namespace Vyn
{

// Each class is handed just the fields it needs: a mine or spy bug gets no velocity, and the
// seeker alone gets the aim.
VtObject *newShotObject(const WeaponShot &shot, VtObject *shooter)
{
    switch (shot.kind)
    {
    case ShotKind::Bullet:
        return new Projectile(shot.weapon, shot.pos, shot.vel, shooter);
    case ShotKind::Burst:
        return new Burst(shot.pos, shot.vel, shooter, shot.radius);
    case ShotKind::Seeker:
        return new Seeker(shot.pos, shot.vel, shot.angle, shooter);
    case ShotKind::Mine:
        return new Mine(shot.pos, shooter);
    case ShotKind::SpyBug:
        return new SpyBug(shot.pos, shooter);
    }
    // Reached for a kind outside the enum; createWeaponProjectiles skips the null.
    return nullptr;
}

} // namespace Vyn
