// The ship a player or a robot flies: a moving object with health, an energy
// store, a loadout of two modules and three weapons, the items it carries,
// the zones it is in, and the timers that drive its modules, weapons and
// protections.
//
// The server owns the real ship and moves it only on its player's moves;
// every client holds a ghost, and the client that controls it runs the same
// movement, module, weapon and energy rules on its own moves (its prediction)
// and is corrected through the control state. Energy is not in the control
// state: where the two sides can differ the server credits the client.
//
// Units: energy in whole points (0 .. EnergyMax), health 0 .. 1, times in
// ms, speeds in units/s. Ownership: the ship belongs to its game (delete
// list); the player record, carried items and repair targets are weak.
// Main thread only.
//
// Ship.cpp holds the data, damage, items and zones; ShipUpdate.cpp the
// per-tick update, movement, modules and control state; ShipWeapons.cpp
// weapon selection and firing; ShipGhost.cpp the network form;
// ShipEffects.cpp the client's visibility rules and effects.
#pragma once

#include "core/Timer.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/MoveObject.h"
#include "game/objects/ShipFace.h"
#include "media/render/FxTrail.h"
#include "tnl/tnlNetBase.h"
#include "tnl/tnlObject.h"

namespace Vyn
{

class ClientGameHooks;
class ClientInfo;
class Game;
class MountableItem;
class Statistics;

inline constexpr const char *InvalidLoadoutMessage = "The loadout given is invalid";

class Ship : public MoveObject, public ShipFace
{
    VYN_LUA_DECLARE_CLASS(Ship);

    TNL_DECLARE_CLASS(Ship);

  public:
    // ---- Body and energy ----
    static constexpr F32 Radius = 24;
    static constexpr F32 Mass = 1.0f;
    static constexpr S32 EnergyMax = 100000;
    static constexpr S32 SpawnEnergy = 80000;
    static constexpr S32 RechargePerMs = 8;
    static constexpr S32 FastRechargePerMs = 40; // on top of RechargePerMs
    // After running dry, modules stay off while energy is at most this.
    static constexpr S32 CooldownThreshold = 15000;
    static constexpr F32 ArmorDamageFactor = 0.4f;
    static constexpr F32 ArmorImpulseFactor = 0.25f;
    // Added for ships with a controlling connection, subtracted otherwise.
    static constexpr F32 ControlledPriorityOffset = 2.3f;
    // The line a player gets for a new loadout: message colour and sound.
    static constexpr U32 LoadoutMessageColor = 4; // cyan
    static constexpr U32 LoadoutMessageSound = 43;

    // ---- Timers (ms) ----
    static constexpr U32 WarpInMs = 300;
    static constexpr U32 TeleportEffectMs = 500;
    static constexpr U32 SensorZoomMs = 300;
    static constexpr U32 CloakFadeMs = 300;
    static constexpr U32 FireDecloakMs = 350;
    static constexpr U32 SpawnShieldMs = 5000;
    static constexpr U32 ModuleSecondaryMs = 500;
    static constexpr U32 SpybugDelayMs = 800;
    static constexpr U32 FastRechargeDelayMs = 2000;
    static constexpr U32 ExplodedDeleteDelayMs = 1500;

    // ---- Movement ----
    static constexpr F32 MaxSpeed = 450;
    static constexpr F32 TurboMaxSpeed = 700;
    // Thrust does nothing while the speed is above this.
    static constexpr F32 ThrustSpeedLimitSquared = 1000000;
    static constexpr F32 Acceleration = 2500; // units/s^2
    static constexpr F32 TurboAccelerationFactor = 2;
    static constexpr F32 ArmorAccelerationFactor = 0.35f;
    // Positions and velocities are multiples of 1 / PositionGrid after a move.
    static constexpr F32 PositionGrid = 128;
    // Clients smooth a ship only below this speed.
    static constexpr F32 InterpolationSpeedLimit = 900;
    // After a replay the drawn ship snaps within the first distance and
    // jumps (trails restart) beyond the second.
    static constexpr F32 ReplaySnapDistanceSquared = 0.25f;
    static constexpr F32 ReplayWarpDistanceSquared = 40000;
    // The Turbo boost: this speed plus the scale times the energy fraction.
    static constexpr F32 TurboBoostSpeed = 1000;
    static constexpr F32 TurboBoostEnergySpeed = 1500;

    // ---- Modules, weapons, zones ----
    static constexpr F32 RepairRange = 89;
    static constexpr F32 TeleporterRepairRadius = 75;
    static constexpr F32 RepairPerMs = 0.16f * 0.001f; // health
    static constexpr F32 FireOffset = 22;              // shots leave this far ahead
    static constexpr F32 ZoneSearchHalfSize = 24;
    // Cloak visibility: a team mate at least this; seen through a Sensor
    // this much within SensorFullRange, fading out at SensorRange.
    static constexpr F32 TeammateMinAlpha = 0.25f;
    static constexpr F32 SensorAlpha = 0.5f;
    static constexpr F32 SensorFullRangeSquared = 90000;
    static constexpr F32 SensorRangeSquared = 250000;

    // ---- Update bits (ItemIdMask 0x4 is Item's) ----
    static constexpr U32 ExplodedMask = TNL::BIT(4);
    static constexpr U32 PositionMask = TNL::BIT(5);
    static constexpr U32 WarpMask = TNL::BIT(6);
    static constexpr U32 MoveMask = TNL::BIT(7);
    static constexpr U32 HealthMask = TNL::BIT(8);
    static constexpr U32 ModulePrimaryMask = TNL::BIT(9);
    static constexpr U32 ModuleSecondaryMask = TNL::BIT(10);
    static constexpr U32 LoadoutMask = TNL::BIT(11);
    static constexpr U32 RespawnMask = TNL::BIT(12);
    static constexpr U32 TeleportMask = TNL::BIT(13);
    static constexpr U32 ChangeTeamMask = TNL::BIT(14);
    static constexpr U32 SpawnShieldMask = TNL::BIT(15);

    // ---- Wire widths ----
    static constexpr U8 GhostIndexBitCount = 18;
    static constexpr U8 LoadoutSlotBitCount = 3;
    static constexpr U8 HealthBitCount = 6;
    static constexpr U8 SpawnShieldBitCount = 4;
    static constexpr U8 ActiveWeaponBitCount = 2;
    static constexpr U32 MaxCompressedSpeed = 701;
    // Spawn protection travels in sixteenths of SpawnShieldMs.
    static constexpr U32 SpawnShieldSteps = 16;
    static constexpr U32 SpawnShieldRounding = 156;

    // The class registry's constructor: no player, neutral, at (0, 0).
    Ship();
    // A ship of the player (or none) on the team, spawned at pos unless it
    // is a robot's (robots spawn through their own code).
    Ship(ClientInfo *clientInfo, S32 team, const Point &pos, bool isRobot);
    // What Ship.new from a script reaches: it always raises the script error
    // ShipFromLuaMessage, before anything is built.
    explicit Ship(lua_State *L);
    static constexpr const char *ShipFromLuaMessage = "Currently cannot instantiate a Ship object from Lua.";
    // Drops what it carries and marks its script proxy dead.
    ~Ship() override;

    // Spawn at pos: full health, SpawnEnergy, the default loadout, spawn
    // protection, at rest with angle 0.
    void resetShip(const Point &pos);

    // ---- Player and state ----
    ClientInfo *getClientInfo() const;
    bool isRobot() const { return mIsRobot; }
    S32 getEnergy() const { return mEnergy; }
    S32 creditEnergy(S32 amount) override;
    void resetFastRecharge();
    void setFastRechargeTime(U32 ms) override;
    bool isCooldownNeeded() const { return mCooldownNeeded; }
    bool isFastRecharging() const { return mFastRecharging; }
    F32 getHealth() const override { return mHealth; }
    bool isDestroyed() const override { return mHasExploded; }
    bool hasExploded() const override { return mHasExploded; }
    const Point &getImpulse() const { return mImpulse; }
    S32 getFireTimer() const { return mFireTimer; }
    F32 getPrevAngle() const { return mPrevAngle; }
    S32 getShapeIndex() const { return mShapeIndex; }
    // Client: how far the view has grown or shrunk since the Sensor came or went.
    F32 getSensorZoomFraction() const override { return 1 - mSensorZoomTimer.getFraction(); }
    // Whether the client's local player flies this ship.
    bool isLocalPlayerShip(const Game *game) const;
    bool isLocalPlayerShip() const override { return isLocalPlayerShip(game()); }

    // The timers, for the rules of other objects and for tests.
    Timer &getSpawnShieldTimer() { return mSpawnShieldTimer; }
    Timer &getFastRechargeTimer() { return mFastRechargeTimer; }
    Timer &getCloakFadeTimer() { return mCloakFadeTimer; }
    Timer &getSensorZoomTimer() { return mSensorZoomTimer; }
    Timer &getTeleportEffectTimer() { return mTeleportEffectTimer; }
    Timer &getWarpInTimer() { return mWarpInTimer; }
    Timer &getSpybugTimer() { return mSpybugTimer; }

    // ---- Loadout ----
    const LoadoutTracker &getLoadout() const { return mLoadout; }
    bool hasModule(S32 moduleType) const override { return mLoadout.hasModule(moduleType); }
    S32 getModule(S32 slot) const { return mLoadout.getModule(slot); }
    bool isModulePrimaryActive(S32 moduleType) const { return mLoadout.isModulePrimaryActive(moduleType); }
    bool isModuleSecondaryActive(S32 moduleType) const
    {
        return mLoadout.isModuleSecondaryActive(moduleType);
    }
    bool isShieldActive() const override { return isModulePrimaryActive(ModuleShield); }
    bool isSpawnShieldActive() const override { return mSpawnShieldTimer.getCurrent() > 0; }
    // Server: the ship takes the loadout (its active weapon kept when it is
    // still carried). Counted as a change in the player's statistics; a
    // loadout without Engineer drops resource items and any teleporter
    // being built; unless silent the player is told. False when unchanged.
    bool setLoadout(const LoadoutTracker &loadout, bool silent) override;
    bool isLoadoutSameAs(const LoadoutTracker &loadout) const { return mLoadout == loadout; }

    // ---- Weapons ----
    // Slot index modulo 3 taken as unsigned (the previous slot of 0 is 0);
    // a client's weapon display is told.
    void setActiveWeaponIndex(S32 index);
    // Slot index modulo 3, negative indices wrapping (-1 gives 2).
    void selectWeapon(S32 index);
    void selectNextWeapon();
    void selectPrevWeapon();
    // The current move's trigger: shots while the fire timer allows and
    // energy lasts; the server creates them.
    void fireWeapon();

    // ---- Per-tick update and movement ----
    void idle(IdlePath path) override;
    // Applies the current move to state 0 or 1; the distance moved.
    F32 processMove(S32 stateIndex);
    void processModules();
    void rechargeEnergy();
    void findRepairTargets();
    void repairTargets();
    const Vector<TNL::SafePtr<VtObject>> &getRepairTargets() const { return mRepairTargets; }
    // Server: the player asked for a spy bug; refused, the client gets its
    // energy back.
    void deploySpybug() override;

    void writeControlState(TNL::BitStream *stream) override;
    void readControlState(TNL::BitStream *stream) override;
    void onMovesReplayed() override;

    // ---- Damage and death ----
    void damageObject(DamageInfo *info) override;
    // Server: the game type hears of the kill, then the ship explodes.
    virtual void onKilled(DamageInfo *info);
    void explode() override;

    // ---- Carried items ----
    S32 getMountedItemCount() const override { return mMountedItems.size(); }
    MountableItem *getMountedItem(S32 index) const;
    bool isCarryingItem(U8 typeNumber) const override;
    MountableItem *unmountItem(U8 typeNumber);
    void dismountAll();
    void dismountAllOfType(U8 typeNumber);
    void addMountedItem(MountableItem *item) override;
    void removeMountedItem(MountableItem *item) override;
    S32 getFlagIndex() const;
    S32 getFlagCount() const;
    // Carried items may reveal a cloaked ship.
    bool isVisible(bool ignoreCloak) const;

    // ---- Teleporter under construction ----
    VtObject *getEngineeringTeleporter() const override { return mEngineeringTeleporter; }
    void setEngineeringTeleporter(VtObject *teleporter) override { mEngineeringTeleporter = teleporter; }
    void destroyPartiallyDeployedTeleporter() override;

    // ---- Zones and places ----
    // The first object of the type within ZoneSearchHalfSize whose polygon
    // holds the position; null when none.
    VtObject *findZoneAt(U8 typeNumber) const;
    VtObject *findZoneAtAny() const;
    // The ship's circle overlaps the object's collision shape.
    bool isOnObject(VtObject *object) const;
    VtObject *findSpeedZoneAt() const;
    // Server: zones entered and left since the last step fire their events.
    void checkForZones();
    const Vector<TNL::SafePtr<VtObject>> &getCurrentZones() const;
    // Moves without smoothing (teleporters); teleported also tells clients.
    void setPositionWithWarp(const Point &pos, bool teleported);
    void markChangeTeamDirty() { markDirty(ChangeTeamMask); }

    // ---- Client-side effects ----
    // Alpha of the ship as drawn for the viewer (the local ship, or null).
    F32 getRenderAlpha(const Ship *viewer) const;
    // The viewer is cloaked and this ship's Sensor is near enough to see it.
    bool canSeeCloakedShip(const Ship *viewer) const;
    // The engine trails follow the hull points farthest out on either side
    // of the flight, then sparks leave the thrusting sides.
    void emitThrustEffects();
    // Both engine trails age by the current move's time.
    void updateTrails();
    void updateModuleSounds();
    const FxTrail &getTrail(S32 index) const { return mTrails[index]; }
    // Client: nothing in layer 0 or once exploded; the ship in the other
    // layers, with (in layer 1) its spawn-shield ring, repair beams and the
    // items it carries.
    using MoveObject::render;
    void render(S32 layerIndex) override;

    // ---- VtObject and network ----
    Ship *clone() const override { return new Ship(*this); }
    void onAddedToGame(ObjectHost *game) override;
    void updateInterpolation() override;
    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;
    bool canAddToEditor() const override { return false; }
    const char *getOnScreenName() const override { return "Ship"; }
    F32 updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips) override;
    void onGhostRemoved() override;
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    // Spawn protection on the wire: the remaining ms as sixteenths (0: none)
    // and the ms a received value stands for.
    static U32 spawnShieldToWire(U32 remainingMs);
    static U32 spawnShieldFromWire(U32 value);

  protected:
    Ship(const Ship &other);

    void initialize(ClientInfo *clientInfo, S32 team, const Point &pos, bool isRobot);
    Game *game() const { return getGame<Game>(); }
    // The client game's hooks; null on a server and outside a game.
    ClientGameHooks *clientHooks() const;
    // The unit vector of the actual angle: where shots and spy bugs go.
    Point getAim() const;
    // The player's statistics, or null without a player.
    Statistics *getStatistics() const;
    void fireScriptEvent(S32 event, VtObject *other);
    void collectZones(Vector<TNL::SafePtr<VtObject>> &zones) const;
    Rect getZoneSearchBox() const;
    VtObject *firstZoneHolding(const Vector<DatabaseObject *> &candidates) const;
    // The game has a game type that plays teams against each other.
    bool inTeamGame() const;

    // Update steps.
    void simulate(IdlePath path);
    void updateModuleTimers(U32 dt);
    void noteModuleChanges(const bool *wasPrimary, const bool *wasSecondary);
    // Ghost reader steps.
    void readFirstUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream);
    void readLoadoutUpdate(TNL::BitStream *stream, bool firstUpdate);
    void readModuleFlags(TNL::BitStream *stream, bool primary);

    bool mIsRobot = false;
    Timer mWarpInTimer;
    Vector<TNL::SafePtr<VtObject>> mZones1;
    Vector<TNL::SafePtr<VtObject>> mZones2;
    bool mZones1Current = true;
    bool mFastRecharging = false;
    F32 mPrevAngle = 0;
    TNL::SafePtr<VtObject> mEngineeringTeleporter;
    TNL::SafePtr<ClientInfo> mClientInfo;
    Vector<TNL::SafePtr<MountableItem>> mMountedItems;
    LoadoutTracker mLoadout;
    S32 mFireTimer = 0;
    Timer mTeleportEffectTimer;
    F32 mHealth = 1.0f;
    S32 mEnergy = SpawnEnergy;
    bool mCooldownNeeded = false;
    Point mImpulse;
    Timer mSensorZoomTimer;
    Timer mFireDecloakTimer;
    Timer mCloakFadeTimer;
    Timer mSpawnShieldTimer;
    Timer mModuleTimers[ModuleCount];
    Timer mSpybugTimer;
    Timer mFastRechargeTimer;
    S32 mShapeIndex = 0;
    bool mHasExploded = false;
    Vector<TNL::SafePtr<VtObject>> mRepairTargets;
    // Client: the two engine trails and the hull point each follows (-1: none yet).
    static constexpr S32 TrailCount = 2;
    FxTrail mTrails[TrailCount];
    S32 mTrailPointIndex[TrailCount] = {-1, -1};


    // ---- Lua face ("Ship", below "MoveObject") ----
    void push(lua_State *L) override;
    S32 lua_isAlive(lua_State *L);
    S32 lua_getPlayerInfo(lua_State *L);
    S32 lua_isModActive(lua_State *L);
    S32 lua_getEnergy(lua_State *L);
    S32 lua_setEnergy(lua_State *L);
    S32 lua_getHealth(lua_State *L);
    S32 lua_setHealth(lua_State *L);
    S32 lua_hasFlag(lua_State *L);
    S32 lua_getFlagCount(lua_State *L);
    S32 lua_getAngle(lua_State *L);
    S32 lua_getActiveWeapon(lua_State *L);
    S32 lua_getMountedItems(lua_State *L);
    S32 lua_getLoadout(lua_State *L);
    S32 lua_setLoadout(lua_State *L);
    S32 lua_setLoadoutNow(lua_State *L);

  private:
    void emitTrailPoints();
    void clearTrails();
};

} // namespace Vyn
