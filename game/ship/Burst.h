// The grenade of the Burst weapon: a moving item that bounces off walls,
// slows down by itself and explodes on touching a ship, robot, teleporter,
// turret, projector or core (never its own shooter), when it has nearly
// stopped, when area damage reaches it, or when its fuse runs out. The
// explosion is area damage, full within 100 units and none beyond 250, with
// knock-back; Mine and SpyBug share it.
//
// The server decides every explosion; clients show the blast. Units: ms,
// units, units/s. Ownership: the grenade belongs to its game (delete list);
// the shooter is weak. Main thread only.
#pragma once

#include "game/objects/MoveItem.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Weapons.h"
#include "tnl/tnlNetBase.h"

namespace Vyn
{

class Burst : public MoveItem, public ProjectileWeapon
{
    TNL_DECLARE_CLASS(Burst);
    VYN_LUA_DECLARE_CLASS(Burst);

  public:
    // Update bit after MoveItem's own: the explosion.
    static constexpr U32 ExplodedMask = MoveItem::FirstClassMask; // 0x10

    static constexpr F32 Mass = 1;
    // Made by the class registry or a script (grenades are fired with
    // BurstRadius of the weapon code).
    static constexpr F32 DefaultRadius = 1;
    static constexpr S32 InnerDamageRadius = 100;
    static constexpr S32 OuterDamageRadius = 250;
    static constexpr F32 ExplosionForce = 2000;
    // Below this squared speed ((units/s)^2) a grenade goes off.
    static constexpr F32 MinSpeedSquared = 16;
    // A fresh grenade passes through the local ship on a client this long (ms).
    static constexpr U32 ClientShipPassMs = 250;

    // A Sensor shows enemy mines and spy bugs closer than this (squared units).
    static constexpr F32 SensorRangeSquared = 90000;

    static constexpr F32 BlastSize = 250;
    static constexpr U32 SfxGrenade = 12;

    // At (0, 0), at rest, radius DefaultRadius, no shooter.
    Burst();
    // A grenade from pos at vel; a shooter gives it its owner, team and kill
    // string, none makes it hostile.
    Burst(const Point &pos, const Point &vel, VtObject *shooter, F32 radius);
    // Lua: no arguments; as the default.
    explicit Burst(lua_State *L);

    S32 getWeaponType() const override { return mWeaponType; }
    S32 getTimeRemaining() const { return mTimeRemaining; }
    bool isExploded() const { return mExploded; }
    VtObject *getShooter() const override { return mShooter; }
    // Client: the server said the object belongs to the local player.
    bool isOwnedByLocalPlayer() const { return mIsOwnedByLocalPlayer; }
    // Client: the local player changed team; the shot is no longer shown as
    // the player's own.
    void clearOwnedByLocalPlayer() { mIsOwnedByLocalPlayer = false; }

    // Server: the blast (once); then no collisions and off the game after
    // ExplodedShotDeleteDelayMs.
    void explode(const Point &position);
    // Client: the blast effect and sound.
    void showExplosion(const Point &position);

    void idle(IdlePath path) override;
    bool collide(VtObject *other) override { return true; }
    bool collided(VtObject *other, U32 stateIndex) override;
    void damageObject(DamageInfo *info) override;
    bool canAddToEditor() const override { return false; }
    // Client: the grenade with the share of its fuse left, until it explodes.
    void renderItem(const Point &pos) override;
    // No level line: grenades are not level objects.
    std::string toLevelCode() const override { return std::string(); }

    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Lua: "getWeapon" (the Lua weapon number), shared by mines and spy bugs.
    void push(lua_State *L) override;
    S32 lua_getWeapon(lua_State *L);

  protected:
    Burst(const Burst &other) = default;

    void initialize(const Point &pos, const Point &vel, VtObject *shooter);
    // Whether the object belongs to the player of the connection (the
    // ownership bit of mines and spy bugs).
    bool isOwnedByPlayerOf(TNL::GhostConnection *connection) const;
    // Client: mines and spy bugs show to no ship (spectators), to their team
    // in a team game, to their owner, and to a Sensor closer than
    // SensorRangeSquared; others draw them hidden.
    bool isShownToLocalPlayer() const;

    TNL::SafePtr<VtObject> mShooter;
    S32 mTimeRemaining = 0;
    bool mExploded = false;
    S32 mWeaponType = WeaponBurst;
    bool mIsOwnedByLocalPlayer = false;
};

} // namespace Vyn
