/*
 * Turns a shot of a weapon into game objects and holds the behaviour that the kinds of shot share.
 * planWeaponShots computes plain records from the shooter's place, motion and aim without touching
 * a game; createWeaponProjectiles then builds an object from each record through newShotObject and
 * adds it to the shooter's game. The other functions keep no state and work on a shot passed in:
 * they find its weapon and shooter, take over the shooter's owner and team, deal the blast's
 * damage, retire the shot and show the blast on a client. The dock icons share one ring and letter
 * routine.
 */
#include "game/ship/Weapons.h"

#include "core/SharedConstants.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/Statistics.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "media/RenderUtils.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr F32 MsPerSecond = 1000;
} // namespace

Vector<WeaponShot> planWeaponShots(S32 weapon, const Point &dir, const Point &shooterPos,
                                   const Point &shooterVel, S32 timeOffsetMs, F32 offset)
{
    Vector<WeaponShot> shots;
    // Leaves before the number is used to look up a weapon row.
    if (!isValidWeaponType(weapon)) return shots;

    const F32 speed = F32(getWeaponInfo(weapon).projectileVelocity);
    // Only the shooter's motion along dir counts, so sideways drift does not bend the shot. With
    // dir (1, 0), shooterVel (50, 30) and a speed of 600, the dot product is 50 and vel is (650,
    // 0).
    const Point vel = dir * (shooterVel.dot(dir) + speed);
    const Point firePos = shooterPos + dir * offset;
    // Moves the start by the flight time already past: at vel (650, 0) and 100 ms that is 65 units
    // beyond firePos.
    const Point startPos = firePos + vel * F32(timeOffsetMs) / MsPerSecond;
    // An offset of 20 puts a burst or seeker 18 ahead of the shooter.
    const Point grenadePos = shooterPos + dir * (offset * GrenadeOffsetFactor);

    switch (weapon)
    {
    case WeaponPhaser:
    case WeaponBouncer:
    case WeaponTurret:
        shots.push_back({ShotKind::Bullet, weapon, startPos, vel});
        break;
    case WeaponTriple:
    {
        // At right angles to vel, then scaled to the spread. For vel (650, 0) this is (0, -650),
        // cut to (0, -40), so the side bullets fly at (650, -40) and (650, 40).
        Point perp(vel.y, -vel.x);
        perp.normalize(TripleSpread);
        shots.push_back({ShotKind::Bullet, weapon, startPos, vel});
        shots.push_back({ShotKind::Bullet, weapon, startPos, vel + perp});
        shots.push_back({ShotKind::Bullet, weapon, startPos, vel - perp});
        break;
    }
    case WeaponBurst:
        shots.push_back({ShotKind::Burst, weapon, grenadePos, vel, 0, BurstRadius});
        break;
    case WeaponSeeker:
        shots.push_back({ShotKind::Seeker, weapon, grenadePos, vel, std::atan2(dir.y, dir.x)});
        break;
    case WeaponMine:
        // Laid at rest, although startPos was still worked out with vel and the time offset.
        shots.push_back({ShotKind::Mine, weapon, startPos, Point(0, 0)});
        break;
    case WeaponSpyBug:
        shots.push_back({ShotKind::SpyBug, weapon, startPos, Point(0, 0)});
        break;
    default:
        break;
    }
    return shots;
}

void createWeaponProjectiles(S32 weapon, const Point &dir, const Point &shooterPos, const Point &shooterVel,
                             S32 timeOffsetMs, F32 offset, VtObject *shooter)
{
    // The game and its database come from the shooter, so without a shooter in a game nothing is
    // made.
    ObjectHost *game = shooter ? shooter->getGame<ObjectHost>() : nullptr;
    if (!game) return;
    for (const WeaponShot &shot : planWeaponShots(weapon, dir, shooterPos, shooterVel, timeOffsetMs, offset))
        if (VtObject *object = newShotObject(shot, shooter))
            object->addToGame(game, game->getGameObjDatabase());
}

namespace
{
// ProjectileWeapon does not derive from VtObject, so reaching it takes a dynamic_cast across the
// object's bases. The type number is tested first, and null from either step means no projectile
// to the callers.
const ProjectileWeapon *asProjectile(VtObject *object)
{
    if (!object || !isProjectileType(object->getObjectTypeNumber())) return nullptr;
    return dynamic_cast<const ProjectileWeapon *>(object);
}
} // namespace

S32 getWeaponOfProjectile(VtObject *object)
{
    const ProjectileWeapon *projectile = asProjectile(object);
    return projectile ? projectile->getWeaponType() : WeaponNone;
}

VtObject *getShooterOfProjectile(VtObject *object)
{
    const ProjectileWeapon *projectile = asProjectile(object);
    return projectile ? projectile->getShooter() : nullptr;
}

VtObject *getShooterOfFiredShot(VtObject *object)
{
    if (!object) return nullptr;
    const U8 type = object->getObjectTypeNumber();
    const bool fired = type == TypeNumber::Bullet || type == TypeNumber::Burst || type == TypeNumber::Seeker;
    return fired ? getShooterOfProjectile(object) : nullptr;
}

// ---- What every kind of shot shares ----

U32 getAgeMs(const VtObject *object)
{
    const ObjectHost *game = object->getGame<ObjectHost>();
    return game ? game->getCurrentTime() - object->getCreationTime() : 0;
}

Statistics *getOwnerStatistics(const VtObject *object)
{
    ClientInfo *owner = object->getOwner<ClientInfo>();
    return owner ? &owner->getStatistics() : nullptr;
}

ClientGameHooks *getClientHooksOf(const VtObject *object)
{
    const Game *game = object->getGame<Game>();
    return game ? game->getClientHooks() : nullptr;
}

// The kill string is set just when there is a shooter; without one the shot keeps the string it
// had.
void adoptShooter(VtObject *shot, VtObject *shooter)
{
    if (!shooter)
    {
        shot->setOwner(nullptr);
        shot->setTeam(HostileTeamIndex);
        return;
    }
    shot->setOwner(shooter->getOwner<TNL::Object>());
    shot->setTeam(shooter->getTeam());
    shot->setKillString(shooter->getKillString());
}

void explodeShot(VtObject *shot, S32 weapon, const Point &position, S32 innerRadius, S32 outerRadius,
                 F32 force)
{
    const WeaponInfo info = getWeaponInfo(weapon);
    DamageInfo damage;
    damage.collisionPoint = position;
    damage.damagingObject = shot;
    damage.damageAmount = info.damage;
    damage.damageType = DamageTypeArea;
    damage.damageSelfMultiplier = info.damageSelf;
    // The damage is dealt before the owner is looked up, so a shot without an owner still hurts;
    // it merely goes uncounted. Three ships hit give three counts for the weapon.
    const S32 shipsHit =
        shot->radiusDamage(position, innerRadius, outerRadius, isExplosionDamageType, damage, force);
    if (Statistics *statistics = getOwnerStatistics(shot))
        for (S32 i = 0; i < shipsHit; i++)
            statistics->countHit(U32(weapon));
}

void retireExplodedShot(VtObject *shot)
{
    // Collisions end at once, because the object stays in the game until the delay has run out.
    shot->disableCollision();
    shot->deleteObject(ExplodedShotDeleteDelayMs);
}

void showShotBlast(const VtObject *shot, const Point &position, F32 size, const Point &soundPos)
{
    if (ClientGameHooks *client = getClientHooksOf(shot)) client->emitBlast(position, size);
    if (ObjectHost *game = shot->getGame<ObjectHost>()) game->playSoundEffect(SfxShotExplode, soundPos);
}

void writeShotFlags(const VtObject *shot, bool exploded, bool firstUpdate, TNL::BitStream *stream)
{
    stream->writeFlag(exploded);
    // Outside a game the age is 0, so a first update there counts as fresh; at exactly FreshShotMs
    // it no longer does. The reader has to take the two flags in this order.
    stream->writeFlag(firstUpdate && getAgeMs(shot) < FreshShotMs);
}

namespace
{
void renderDockRingAndLetter(const Point &pos, char letter, const Color &letterColor)
{
    const Color grey(ItemGrey);
    drawCircle(pos, DockIconRadius, &grey);
    renderLetter(letter, pos, letterColor, 1);
}
} // namespace

void renderDockLetterIcon(const Point &pos, char letter)
{
    renderDockRingAndLetter(pos, letter, Color(ItemGrey));
}

void renderDockLetterIcon(const Point &pos, char letter, const Color &fillColor, const Color &letterColor)
{
    // The disc goes first, since drawn later it would cover the ring and the letter.
    drawFilledCircle(pos, DockIconRadius, &fillColor);
    renderDockRingAndLetter(pos, letter, letterColor);
}

} // namespace Vyn
