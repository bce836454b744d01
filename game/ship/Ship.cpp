/*
 * Keeps the ship's state and the rules that change it: spawning, energy, loadout, damage, death,
 * carried items and zones. Damage runs from damageObject through onKilled to explode, which
 * reports the death, drops the cargo and schedules deletion. Changes that clients must see are
 * recorded with markDirty and a bit mask. The player, items and zones are held through weak
 * pointers, so the code tests them for null before use. A loadout saved at death is picked up by
 * initialize when the player's next ship is built.
 */
#include "game/ship/Ship.h"

#include "core/GeomUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/ScriptEvents.h"
#include "game/Statistics.h"
#include "game/TeamManager.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/TeleporterFace.h"
#include "game/ship/Weapons.h"

#include <algorithm>
#include <string>

namespace Vyn
{

// Registers the class with TNL, which builds a ghost on the receiving side through the default
// constructor.
TNL_IMPLEMENT_NETOBJECT(Ship);

namespace
{
// A timer of the period that has not started.
Timer stoppedTimer(U32 periodMs)
{
    // The period has to be given even though the timer is cleared at once, because later starts
    // such as mWarpInTimer.reset() name no duration.
    Timer timer(periodMs);
    timer.clear();
    return timer;
}

// An entry whose object was deleted reads as null and so matches no live object.
bool contains(const Vector<TNL::SafePtr<VtObject>> &list, const VtObject *object)
{
    for (const TNL::SafePtr<VtObject> &entry : list)
        if (entry.getPointer() == object) return true;
    return false;
}

// The polygon of a zone holds the point.
bool zoneContains(const VtObject *zone, const Point &point)
{
    const Vector<Point> *poly = zone->getOutline();
    // An outline that is missing or has fewer than three points encloses nothing.
    return poly && poly->size() > 2 && polygonContainsPoint(poly->address(), poly->size(), point);
}
} // namespace

// ---- Construction and spawn ----

Ship::Ship() : MoveObject(Point(0, 0), Radius, Mass)
{
    initialize(nullptr, NeutralTeamIndex, Point(0, 0), false);
}

Ship::Ship(ClientInfo *clientInfo, S32 team, const Point &pos, bool isRobot) : MoveObject(pos, Radius, Mass)
{
    initialize(clientInfo, team, pos, isRobot);
}

// A copy carries nothing and is in no zone: those lists belong to the original.
Ship::Ship(const Ship &other)
    : MoveObject(other), ShipFace(other), mIsRobot(other.mIsRobot), mWarpInTimer(other.mWarpInTimer),
      mZones1Current(other.mZones1Current), mFastRecharging(other.mFastRecharging),
      mPrevAngle(other.mPrevAngle), mClientInfo(other.mClientInfo), mLoadout(other.mLoadout),
      mFireTimer(other.mFireTimer), mTeleportEffectTimer(other.mTeleportEffectTimer), mHealth(other.mHealth),
      mEnergy(other.mEnergy), mCooldownNeeded(other.mCooldownNeeded), mImpulse(other.mImpulse),
      mSensorZoomTimer(other.mSensorZoomTimer), mFireDecloakTimer(other.mFireDecloakTimer),
      mCloakFadeTimer(other.mCloakFadeTimer), mSpawnShieldTimer(other.mSpawnShieldTimer),
      mSpybugTimer(other.mSpybugTimer), mFastRechargeTimer(other.mFastRechargeTimer),
      mShapeIndex(other.mShapeIndex), mHasExploded(other.mHasExploded)
{
    // The player link is copied too, but the player's record is not told, so it goes on pointing
    // at the original ship.
    for (S32 i = 0; i < ModuleCount; i++)
        mModuleTimers[i] = other.mModuleTimers[i];
}

void Ship::initialize(ClientInfo *clientInfo, S32 team, const Point &pos, bool isRobot)
{
    mPrevAngle = 0;
    setObjectTypeNumber(TypeNumber::Ship);
    mFireTimer = 0;
    mFastRecharging = false;
    mEngineeringTeleporter = nullptr;
    for (Timer &timer : mModuleTimers)
        timer = stoppedTimer(ModuleSecondaryMs);
    mSpybugTimer = stoppedTimer(SpybugDelayMs);
    mSensorZoomTimer = stoppedTimer(SensorZoomMs);
    // Unlike the timers cleared above, this one starts counting at once, so a new ship begins its
    // wait for fast recharge immediately.
    mFastRechargeTimer = Timer(FastRechargeDelayMs);
    mWarpInTimer = stoppedTimer(WarpInMs);
    mNetFlags |= Ghostable;

    mClientInfo = clientInfo;
    if (clientInfo) clientInfo->setShip(this);
    setTeam(team);
    mIsRobot = isRobot;
    // A robot skips resetShip, so pos is not applied here and it gets no spawn protection; health
    // and energy keep their member defaults of 1 and SpawnEnergy.
    if (!isRobot)
        resetShip(pos);
    else
        mHasExploded = false;

    mZones1Current = true;
    mShapeIndex = 0;
    // Must follow resetShip, which installs the default loadout and would overwrite the one saved
    // by explode.
    if (clientInfo && clientInfo->getPreviousLoadout().isValid()) mLoadout = clientInfo->getPreviousLoadout();
    mLuaProxyDefunctFlag = nullptr;
}

// The player's record is cleared only if it still names this ship. Without that test, deleting a
// copy or an older ship would cut the player off from the current one.
Ship::~Ship()
{
    dismountAll();
    if (ClientInfo *clientInfo = getClientInfo())
        if (clientInfo->getShip<VtObject>() == this) clientInfo->setShip(nullptr);
}

void Ship::resetShip(const Point &pos)
{
    // A ship still under construction is in no game yet; its warp-in is started by onAddedToGame
    // instead.
    if (mGame) mWarpInTimer.reset();
    setPosVelAng(pos, Point(0, 0), 0);
    updateExtentInDatabase();
    mHealth = 1.0f;
    mHasExploded = false;
    clearTrails();
    mEnergy = SpawnEnergy;
    mLoadout = LoadoutTracker(LoadoutTracker::DefaultLoadoutText);
    mCooldownNeeded = false;
    // Passes both the time left and the period, since initialize gives this timer no period of its
    // own.
    mSpawnShieldTimer.reset(SpawnShieldMs, SpawnShieldMs);
}

// ---- Player and state ----

ClientInfo *Ship::getClientInfo() const
{
    // Null for a ship without a player and also once the player's record has been deleted.
    return mClientInfo.getPointer();
}

Statistics *Ship::getStatistics() const
{
    ClientInfo *clientInfo = getClientInfo();
    return clientInfo ? &clientInfo->getStatistics() : nullptr;
}

S32 Ship::creditEnergy(S32 amount)
{
    // A negative amount spends energy. From 80000, a credit of 30000 gives 100000 and a charge of
    // 90000 gives 0. The cooldown flag is left as it was.
    mEnergy = std::clamp(mEnergy + amount, 0, EnergyMax);
    return mEnergy;
}

void Ship::resetFastRecharge()
{
    mFastRechargeTimer.reset();
    mFastRecharging = false;
}

void Ship::setFastRechargeTime(U32 ms)
{
    resetFastRecharge();
    // Shortens or lengthens this one wait but keeps the period. After a call with 500 the delay is
    // 500 ms, and the next resetFastRecharge goes back to the full 2000.
    mFastRechargeTimer.reset(ms, mFastRechargeTimer.getPeriod());
}

bool Ship::inTeamGame() const
{
    const Game *owner = game();
    return owner && owner->getGameType() && owner->isTeamGame();
}

ClientGameHooks *Ship::clientHooks() const
{
    const Game *owner = game();
    return owner ? owner->getClientHooks() : nullptr;
}

// Compares player records, not ship pointers. A game without client hooks, such as a server's,
// gives false.
bool Ship::isLocalPlayerShip(const Game *game) const
{
    const ClientInfo *clientInfo = getClientInfo();
    const ClientGameHooks *client = game ? game->getClientHooks() : nullptr;
    return client && clientInfo && client->getLocalRemoteClientInfo() == clientInfo;
}

void Ship::fireScriptEvent(S32 event, VtObject *other)
{
    if (Game *owner = game())
        if (ScriptEventSink *sink = owner->getScriptEventSink())
            sink->fireEvent(ScriptEvent(event), this, other);
}

// ---- Loadout ----

bool Ship::setLoadout(const LoadoutTracker &loadout, bool silent)
{
    // An equal loadout leaves before the statistics are touched, so asking again for the same one
    // is not counted as a change.
    if (loadout == mLoadout) return false;
    if (Statistics *statistics = getStatistics()) statistics->addLoadoutChange();

    // Read before mLoadout is replaced. It is the weapon's type, not its slot: a weapon that moves
    // from slot 0 to slot 2 stays selected, now as slot 2.
    const S32 activeWeapon = mLoadout.getActiveWeapon();
    mLoadout = loadout;
    markDirty(LoadoutMask);

    bool kept = false;
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount && !kept; slot++)
        if (mLoadout.getWeapon(slot) == activeWeapon)
        {
            setActiveWeaponIndex(slot);
            kept = true;
        }
    // The old weapon is no longer carried, so the first slot becomes active.
    if (!kept) selectWeapon(0);

    if (!mLoadout.hasModule(ModuleEngineer))
    {
        dismountAllOfType(TypeNumber::ResourceItem);
        if (ClientInfo *clientInfo = getClientInfo())
        {
            destroyPartiallyDeployedTeleporter();
            clientInfo->stopEngineeringTeleporter();
        }
    }

    if (silent) return true;
    if (GameConnection *connection = getControllingClient<GameConnection>())
        connection->s2cDisplayMessage(LoadoutMessageColor, LoadoutMessageSound,
                                      "Ship loadout configuration updated.");
    return true;
}

// ---- Damage and death ----

void Ship::damageObject(DamageInfo *info)
{
    // Health is set to exactly 0 on death, so this comparison is reliable, and it keeps a dead
    // ship from being killed a second time.
    if (mHealth == 0 || mHasExploded) return;

    const bool armor = hasModule(ModuleArmor);
    // The push is added before the damage tests, so area damage moves a ship even when its shield
    // absorbs the hit or the amount is zero. Armor cuts the push to a quarter.
    if (info->damageType == DamageTypeArea)
        mImpulse += info->impulseVector * (armor ? ArmorImpulseFactor : 1.0f);

    F32 damage = info->damageAmount;
    if (damage == 0) return;
    // Negative damage is healing and bypasses the permission check, shields and armor. A hit of
    // 0.5 on an armored ship becomes 0.2, taking full health to 0.8.
    if (damage > 0)
    {
        if (mGame && !mGame->objectCanDamageObject(info->damagingObject, this)) return;
        if (isShieldActive() || isSpawnShieldActive()) return;
        if (armor) damage *= ArmorDamageFactor;
    }

    VtObject *damager = info->damagingObject;
    TNL::Object *owner = getOwner<TNL::Object>();
    const bool sameOwner = owner && damager && damager->getOwner<TNL::Object>() == owner;
    // The self multiplier applies when ship and damager share a non-null owner, and it scales
    // healing as well as harm.
    mHealth -= damage * (sameOwner ? info->damageSelfMultiplier : 1.0f);
    markDirty(HealthMask);

    if (mHealth <= 0)
    {
        mHealth = 0;
        onKilled(info);
    }
    else if (mHealth > 1)
        mHealth = 1;

    // A bullet is counted for each hit that reaches this point, an asteroid only when it leaves
    // the ship with no health.
    Statistics *statistics = getStatistics();
    if (!statistics || !damager) return;
    if (damager->getObjectTypeNumber() == TypeNumber::Bullet)
    {
        const S32 weapon = getWeaponOfProjectile(damager);
        if (isValidWeaponType(weapon)) statistics->countHitBy(U32(weapon));
    }
    else if (mHealth == 0 && damager->getObjectTypeNumber() == TypeNumber::Asteroid)
        statistics->addAsteroidCrash();
}

void Ship::onKilled(DamageInfo *info)
{
    // A ghost does not decide its own death, even if its health reaches zero here. On the server
    // the game type is told first, while the ship still has its cargo, which explode then drops.
    if (isGhost()) return;
    if (Game *owner = game())
        if (GameTypeFace *gameType = owner->getGameType())
            gameType->onShipKilled(getClientInfo(), this, info->damagingObject);
    explode();
}

void Ship::explode()
{
    ClientInfo *clientInfo = getClientInfo();
    const bool server = !isGhost();
    if (server)
    {
        // Saved for the player's next ship, whose initialize reads it back.
        if (clientInfo) clientInfo->setPreviousLoadout(mLoadout);
        fireScriptEvent(ShipKilledEvent, nullptr);
        // The zones are gathered into a local list of weak pointers before any event fires, so a
        // zone deleted by a script handler turns null and is skipped.
        Vector<TNL::SafePtr<VtObject>> zones;
        collectZones(zones);
        for (VtObject *zone : zones)
            if (zone) fireScriptEvent(ShipLeftZoneEvent, zone);
    }

    mHasExploded = true;
    markDirty(ExplodedMask);
    disableCollision();
    dismountAll();
    if (server)
    {
        destroyPartiallyDeployedTeleporter();
        if (clientInfo) clientInfo->stopEngineeringTeleporter();
    }
    // Last: a ship in no game is deleted at once.
    deleteObject(ExplodedDeleteDelayMs);
}

// ---- Carried items ----

MountableItem *Ship::getMountedItem(S32 index) const
{
    if (index < 0 || index >= mMountedItems.size()) return nullptr;
    return mMountedItems[index];
}

bool Ship::isCarryingItem(U8 typeNumber) const
{
    for (S32 i = mMountedItems.size() - 1; i >= 0; i--)
        if (mMountedItems[i] && mMountedItems[i]->getObjectTypeNumber() == typeNumber) return true;
    return false;
}

// Takes the most recently listed match and returns at once, because the dismount may have changed
// the list being walked.
MountableItem *Ship::unmountItem(U8 typeNumber)
{
    for (S32 i = mMountedItems.size() - 1; i >= 0; i--)
    {
        MountableItem *item = mMountedItems[i];
        if (item && item->getObjectTypeNumber() == typeNumber)
        {
            item->dismount(DismountNormal);
            return item;
        }
    }
    return nullptr;
}

void Ship::dismountAll()
{
    for (S32 i = mMountedItems.size() - 1; i >= 0; i--)
    {
        // A dismount may shorten the list by more than one entry. With A, B, C, if dropping C also
        // removes A, only B is left: index 1 is skipped here and index 0 handles B.
        if (i >= mMountedItems.size()) continue;
        MountableItem *item = mMountedItems[i];
        if (item)
            item->dismount(DismountCarrierGone);
        else
            mMountedItems.erase(i); // its item is gone
    }
}

void Ship::dismountAllOfType(U8 typeNumber)
{
    for (S32 i = mMountedItems.size() - 1; i >= 0; i--)
    {
        // The same guard as in dismountAll; here entries whose item is gone are left in place.
        if (i >= mMountedItems.size()) continue;
        MountableItem *item = mMountedItems[i];
        if (item && item->getObjectTypeNumber() == typeNumber) item->dismount(DismountNormal);
    }
}

void Ship::addMountedItem(MountableItem *item)
{
    mMountedItems.push_back(item);
}

void Ship::removeMountedItem(MountableItem *item)
{
    for (S32 i = 0; i < mMountedItems.size(); i++)
        if (mMountedItems[i].getPointer() == item)
        {
            // Fills the gap with the last entry, so order is not kept: removing A from A, B, C
            // leaves C, B. An index from getFlagIndex may therefore be stale after a removal.
            mMountedItems[i] = mMountedItems.last();
            mMountedItems.pop_back();
            return;
        }
}

S32 Ship::getFlagIndex() const
{
    for (S32 i = 0; i < mMountedItems.size(); i++)
        if (mMountedItems[i] && mMountedItems[i]->getObjectTypeNumber() == TypeNumber::Flag) return i;
    return -1;
}

S32 Ship::getFlagCount() const
{
    S32 count = 0;
    for (const TNL::SafePtr<MountableItem> &item : mMountedItems)
        if (item && item->getObjectTypeNumber() == TypeNumber::Flag) count += item->getFlagCount();
    // One item can stand for several flags, so two items reporting 1 and 3 give 4.
    return count;
}

bool Ship::isVisible(bool ignoreCloak) const
{
    // Without an active cloak there is nothing to hide; otherwise a single revealing item is
    // enough.
    if (ignoreCloak || !isModulePrimaryActive(ModuleCloak)) return true;
    for (const TNL::SafePtr<MountableItem> &item : mMountedItems)
        if (item && item->makesCarrierVisible()) return true;
    return false;
}

// ---- Teleporter under construction ----

void Ship::destroyPartiallyDeployedTeleporter()
{
    VtObject *teleporter = mEngineeringTeleporter;
    if (!teleporter) return;
    // Cleared before onDestroyed runs, so a call that comes back into this method finds nothing
    // and returns.
    mEngineeringTeleporter = nullptr;
    if (TeleporterFace *face = dynamic_cast<TeleporterFace *>(teleporter)) face->onDestroyed();
}

// ---- Zones and places ----

Rect Ship::getZoneSearchBox() const
{
    Rect box;
    box.set(getActualPos(), ZoneSearchHalfSize);
    return box;
}

// The database search is only a coarse pass by area, so each candidate's polygon is tested against
// the ship's centre. With overlapping zones, the search order decides which is returned.
VtObject *Ship::firstZoneHolding(const Vector<DatabaseObject *> &candidates) const
{
    for (DatabaseObject *object : candidates)
        if (zoneContains(static_cast<VtObject *>(object), getActualPos()))
            return static_cast<VtObject *>(object);
    return nullptr;
}

VtObject *Ship::findZoneAt(U8 typeNumber) const
{
    Vector<DatabaseObject *> found;
    findObjectsByType(typeNumber, found, getZoneSearchBox());
    return firstZoneHolding(found);
}

VtObject *Ship::findZoneAtAny() const
{
    Vector<DatabaseObject *> found;
    findObjects(isZoneType, found, getZoneSearchBox());
    return firstZoneHolding(found);
}

bool Ship::isOnObject(VtObject *object) const
{
    return object->collisionPolyPointIntersect(getActualPos(), Radius);
}

VtObject *Ship::findSpeedZoneAt() const
{
    Vector<DatabaseObject *> found;
    findObjectsByType(TypeNumber::SpeedZone, found, getZoneSearchBox());
    // Uses the ship's whole circle, not its centre as other zones do, so touching the edge of a
    // speed zone is enough.
    for (DatabaseObject *object : found)
        if (isOnObject(static_cast<VtObject *>(object))) return static_cast<VtObject *>(object);
    return nullptr;
}

// Appends without clearing, so a caller that reuses a list must empty it first.
void Ship::collectZones(Vector<TNL::SafePtr<VtObject>> &zones) const
{
    const Point pos = getActualPos();
    Vector<DatabaseObject *> found;
    findObjects(isZoneType, found, getExtent());
    for (DatabaseObject *object : found)
        if (zoneContains(static_cast<VtObject *>(object), pos))
            zones.push_back(static_cast<VtObject *>(object));
}

void Ship::checkForZones()
{
    // The two lists trade roles on each call, which saves copying. The flag flips before the
    // events fire, so a handler calling getCurrentZones already sees the new list.
    Vector<TNL::SafePtr<VtObject>> &previous = mZones1Current ? mZones1 : mZones2;
    Vector<TNL::SafePtr<VtObject>> &current = mZones1Current ? mZones2 : mZones1;
    mZones1Current = !mZones1Current;
    current.clear();
    collectZones(current);

    // Going from zones A, B to B, C fires entered for C, then left for A; B is silent. A zone
    // deleted in between is null and fires no left event.
    for (VtObject *zone : current)
        if (zone && !contains(previous, zone)) fireScriptEvent(ShipEnteredZoneEvent, zone);
    for (VtObject *zone : previous)
        if (zone && !contains(current, zone)) fireScriptEvent(ShipLeftZoneEvent, zone);
}

const Vector<TNL::SafePtr<VtObject>> &Ship::getCurrentZones() const
{
    return mZones1Current ? mZones1 : mZones2;
}

void Ship::setPositionWithWarp(const Point &pos, bool teleported)
{
    // Setting the drawn position along with the actual one keeps the ship from sliding across the
    // gap.
    setActualPos(pos);
    setRenderPos(pos);
    markDirty(PositionMask | (teleported ? WarpMask | TeleportMask : 0));
}

// ---- VtObject ----

void Ship::onAddedToGame(ObjectHost *host)
{
    MoveObject::onAddedToGame(host);
    // The server starts the warp-in and announces the spawn, while a client only reacts to its own
    // player's ship. The hooks need no null test there, since isLocalPlayerShip is true only when
    // they exist.
    if (!isGhost())
    {
        mWarpInTimer.reset();
        fireScriptEvent(ShipSpawnedEvent, nullptr);
    }
    else if (isLocalPlayerShip(game()))
        clientHooks()->ownShipArrived();
}

void Ship::updateInterpolation()
{
    // The base call comes first so that carried items take the ship's new drawn position, not the
    // last one.
    MoveObject::updateInterpolation();
    for (const TNL::SafePtr<MountableItem> &item : mMountedItems)
        if (item) item->setRenderPos(getRenderPos());
}

bool Ship::processArguments(S32 argc, const char **argv, ObjectHost *host)
{
    // Any other argument count is refused with the ship unchanged. The coordinates are in grid
    // cells: 3 and 2 with a grid size of 10 place it at (30, 20).
    if (argc != 3) return false;
    Point pos;
    pos.read(argv[1], argv[2]);
    pos *= host ? host->getLegacyGridSize() : 1.0f;
    setPosVelAng(pos, Point(0, 0), 0);
    updateExtentInDatabase();
    return true;
}

std::string Ship::toLevelCode() const
{
    return std::string(getNetClassRep()->getClassName()) + " " + std::to_string(getTeam()) + " " +
           geomToLevelCode();
}

F32 Ship::updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips)
{
    const F32 base = MoveObject::updatePriority(scopeObject, updateMask, updateSkips);
    // Controlled ships end up 4.6 above others of equal base priority, so TNL favours them when a
    // packet cannot hold every update.
    return isControlled() ? base + ControlledPriorityOffset : base - ControlledPriorityOffset;
}

void Ship::onGhostRemoved()
{
    MoveObject::onGhostRemoved();
    // Modules are switched off before the sounds are updated, so that the update sees them as
    // inactive.
    mLoadout.deactivateAllModules();
    updateModuleSounds();
}

} // namespace Vyn
