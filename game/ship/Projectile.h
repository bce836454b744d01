// The straight-flying bullet of the Phaser, Bouncer and Triple weapons and of
// turrets. It is no moving item: each step it casts a ray from its position
// to where its velocity takes it, and the first object on the ray that
// accepts the hit takes point damage or, for Bouncer bullets on walls and any
// bullet on a raised Shield, sends it off mirrored. Objects whose collide
// declines it are flown through. Bullets expire after their weapon's
// lifetime.
//
// The server decides hits, damage and expiry; a client flies its ghost with
// the same ray test so that impacts show at once, and plays the sounds and
// sparks. Units: ms, units and units/s. Ownership: the bullet belongs to its
// game (delete list); the shooter is weak. Main thread only: every bullet
// shares one process-wide ignore list.
#pragma once

#include "game/objects/VtObject.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Weapons.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Projectile : public VtObject, public ProjectileWeapon
{
    TNL_DECLARE_CLASS(Projectile);
    VYN_LUA_DECLARE_CLASS(Projectile);

  public:
    static constexpr F32 Radius = 10;
    // Update bits after VtObject's: the one-time fields, retirement, position.
    static constexpr U32 InitialMask = VtObject::FirstFreeMask; // 0x4
    static constexpr U32 RetiredMask = InitialMask << 1;        // 0x8
    static constexpr U32 PositionMask = RetiredMask << 1;       // 0x10

    static constexpr U8 KindBitCount = 2;
    static constexpr U8 ShooterIndexBitCount = 18;
    static constexpr U32 MaxCompressedSpeed = 2047;

    // Ray passes per step, however many bounces it meets, and the time (ms)
    // below which a step has nothing left to fly.
    static constexpr S32 MaxPassesPerStep = 32;
    static constexpr F32 MinPassTimeMs = 0.01f;
    // A fresh bullet flies through its shooter this long (ms) unless it bounced.
    static constexpr U32 ShooterGraceMs = 500;
    // A bounce adds this much life (ms), at most this many times, while the
    // bullet has less left than its weapon's lifetime.
    static constexpr S32 BounceLifeExtensionMs = 500;
    static constexpr U32 MaxLifeExtensions = 6;
    // After a bounce the bullet restarts this far off the surface, and at
    // least this factor of a moving object's radius from its centre.
    static constexpr F32 BounceSurfaceOffset = 1;
    static constexpr F32 BounceRadiusFactor = 1.01f;
    // A retired bullet stays this long so its last update reaches clients.
    static constexpr U32 RetiredDeleteDelayMs = 500;

    static constexpr F32 HitSparkSize = 0.3f;
    static constexpr U32 SfxShieldBounce = 27;
    static constexpr U32 SfxShipHit = 24;

    // The class registry's: a Phaser bullet at rest at (0, 0), no shooter.
    Projectile();
    // A bullet of the weapon; a ship or robot shooter gives it its player,
    // team and kill string.
    Projectile(S32 weaponType, const Point &pos, const Point &vel, VtObject *shooter);
    // Lua: () or (weapon); a weapon that fires no bullets gives a Phaser
    // bullet. At rest at (0, 0), no shooter.
    explicit Projectile(lua_State *L);

    void initialize(S32 weaponType, const Point &pos, const Point &vel, VtObject *shooter);

    F32 getRadius() const { return Radius; }
    Point getVel() const override { return mVelocity; }
    void setVel(const Point &vel) { mVelocity = vel; }
    S32 getWeaponType() const override { return mWeaponType; }
    S32 getProjectileType() const { return mType; }
    S32 getTimeRemaining() const { return mTimeRemaining; }
    U32 getBounceCount() const { return mBounceCount; }
    bool hasCollided() const { return mCollided; }
    bool hasHitShip() const { return mHitShip; }
    bool isAlive() const { return mAlive; }
    bool hasBounced() const { return mBounced; }
    VtObject *getShooter() const override { return mShooter; }

    // Flies the current move's time (Algorithms of the header); only the
    // server's main-loop step then ages and retires the bullet.
    void idle(IdlePath path) override;
    // Shot down: it makes one more step and is retired.
    void damageObject(DamageInfo *info) override { mTimeRemaining = 0; }
    // The hit: damage and statistics on the server, effects on a ghost.
    void handleCollision(VtObject *hitObject, const Point &collisionPoint);
    // Client: sparks and the impact sound; hitObject may be null.
    void showExplosion(VtObject *hitObject, const Point &collisionPoint);

    bool canAddToEditor() const override { return false; }
    // Client: the bullet's star at its position, until it hit or retired.
    using VtObject::render;
    void render() override { renderItem(getPos()); }
    void renderItem(const Point &pos);

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getRad", "getWeapon" (the Lua weapon number), "getVel" and
    // "setVel" (marks nothing for sending).
    void push(lua_State *L) override;
    S32 lua_getRad(lua_State *L);
    S32 lua_getWeapon(lua_State *L);
    S32 lua_getVel(lua_State *L);
    S32 lua_setVel(lua_State *L);

  private:
    // One ray from the position over timeMs; the time left for another pass
    // (0 when the flight ends).
    F32 flyPass(F32 timeMs, U32 ageMs);
    // The first object on the segment that accepts this bullet; decliners
    // are flown through.
    VtObject *findHit(const Point &start, const Point &end, F32 &hitTime, Point &normal);
    bool bouncesOff(VtObject *object) const;
    void bounce(VtObject *object, const Point &collisionPoint, Point normal);
    void retire();

    Point mVelocity;
    S32 mTimeRemaining = 0;
    S32 mType = ProjectilePhaser;
    S32 mWeaponType = WeaponPhaser;
    bool mCollided = false;
    bool mHitShip = false;
    bool mAlive = true;
    bool mBounced = false;
    U32 mBounceCount = 0;
    TNL::SafePtr<VtObject> mShooter;
    // Client: the time the first update spent on its way (half the round
    // trip, ms), flown on the ghost's first step on top of its frame.
    U32 mCatchUpMs = 0;
};

} // namespace Vyn
