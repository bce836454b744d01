// The homing missile of the Seeker weapon: a moving item that each server
// step picks the nearest ship or robot in its search square, inside its
// cone and in clear sight, that is not a teammate of its shooter, turns
// toward it at a limited rate and flies at its weapon's speed. It explodes on
// contact, when a bullet or area damage reaches it, or when it meets another
// seeker fast enough; one that runs out of time vanishes harmlessly. A
// raised Shield turns it away.
//
// The server decides targets and explosions; clients show the blast. Units:
// ms, units, units/s, radians. Ownership: the missile belongs to its game
// (delete list); shooter and target are weak. Main thread only: the target
// search shares two process-wide result lists.
#pragma once

#include "core/MathUtils.h"
#include "game/objects/MoveItem.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Weapons.h"
#include "media/render/FxTrail.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Seeker : public MoveItem, public ProjectileWeapon
{
    TNL_DECLARE_CLASS(Seeker);
    VYN_LUA_DECLARE_CLASS(Seeker);

  public:
    // Update bit after MoveItem's own: the explosion.
    static constexpr U32 ExplodedMask = MoveItem::FirstClassMask; // 0x10
    static constexpr U8 AngleBitCount = 8;

    static constexpr F32 Mass = 1;
    static constexpr F32 Radius = 4;        // fired by the weapon
    static constexpr F32 DefaultRadius = 1; // made by the class registry or a script
    static constexpr F32 SearchHalfSize = 400;
    static constexpr F32 MaxRangeSquared = SearchHalfSize * SearchHalfSize;
    // Half the cone around the missile's angle.
    static constexpr F32 SearchHalfCone = 0.6f * FloatPi;
    static constexpr F32 TurnRatePerMs = FloatPi / 1000;
    static constexpr S32 InnerDamageRadius = 80;
    static constexpr S32 OuterDamageRadius = 230;
    static constexpr F32 ExplosionForce = 0;
    // A fresh missile passes through its shooter this long (ms) unless it
    // bounced off a shield.
    static constexpr U32 ShooterGraceMs = 500;
    // Two seekers meeting faster than this (squared relative speed) explode.
    static constexpr F32 ExplodingMeetingSpeedSquared = 250000;

    static constexpr F32 BlastSize = 100;
    static constexpr U32 SfxFire = 50;
    // The smoke leaves this far behind the missile, and farther at speed
    // (units at the weapon's full speed).
    static constexpr F32 SmokeOffset = -10;
    static constexpr F32 SmokeSpeedOffset = 20;

    // At (0, 0), at rest, radius DefaultRadius, no shooter.
    Seeker();
    // A missile from pos at vel, pointing at angle; a shooter gives it its
    // owner, team and kill string, none makes it hostile.
    Seeker(const Point &pos, const Point &vel, F32 angle, VtObject *shooter);
    // Lua: no arguments; as the default.
    explicit Seeker(lua_State *L);

    S32 getWeaponType() const override { return mWeaponType; }
    S32 getTimeRemaining() const { return mTimeRemaining; }
    bool isExploded() const { return mExploded; }
    bool hasBounced() const { return mBounced; }
    VtObject *getShooter() const override { return mShooter; }

    // Server: the best target of the moment (null when none), without
    // turning toward it.
    VtObject *acquireTarget();
    // The explosion (once); without a hit object it does no damage.
    void handleCollision(VtObject *hitObject, const Point &position);
    // Client: the blast effect and sound.
    void showExplosion(const Point &position);

    void idle(IdlePath path) override;
    bool collide(VtObject *other) override;
    bool collided(VtObject *other, U32 stateIndex) override;
    void damageObject(DamageInfo *info) override;
    bool canAddToEditor() const override { return false; }
    std::string toLevelCode() const override { return std::string(); }
    // Client: the missile and its exhaust, while it still collides.
    void renderItem(const Point &pos) override;
    const FxTrail &getTrail() const { return mTrail; }

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getWeapon" (the Lua weapon number).
    void push(lua_State *L) override;
    S32 lua_getWeapon(lua_State *L);

  private:
    void initialize(const Point &pos, const Point &vel, F32 angle, VtObject *shooter);
    void homeOn(VtObject *target, U32 dtMs);
    // Client: a smoke point behind the missile, then the trail ages.
    void emitSmoke(U32 dtMs);
    // Rules of the target search.
    bool isShootersTeammate(const VtObject *object) const;
    bool isBlockedFrom(const Point &pos, const Point &targetPos);
    // The state's velocity, marked for sending when it is the actual one.
    void setVelocityIn(U32 stateIndex, const Point &vel);

    TNL::SafePtr<VtObject> mAcquiredTarget;
    S32 mTimeRemaining = 0;
    bool mExploded = false;
    bool mBounced = false;
    TNL::SafePtr<VtObject> mShooter;
    S32 mWeaponType = WeaponSeeker;
    // Client: the smoke behind the missile.
    FxTrail mTrail;
};

} // namespace Vyn
