/*
 * Runs the cycle of items that a ship uses up by touching: taken, hidden, shown again after a
 * delay. On the server, collide and idle both lead to touchedBy, which asks the subclass's pickup
 * whether the ship can use the item; only a yes hides it and starts the countdown that idle runs
 * down. Changes to mIsVisible mark the item dirty, so writeUpdate carries them to the clients,
 * where readUpdate copies them and reports pickups to onClientPickup. RepairItem and EnergyItem
 * add what a pickup does and how the item is drawn.
 */
#include "game/items/PickupItem.h"

#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "media/render/ItemRenderers.h"
#include "media/sound/SFXProfile.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(RepairItem);
VYN_LEVEL_OBJECT_CLASS(RepairItem);
TNL_IMPLEMENT_NETOBJECT(EnergyItem);
VYN_LEVEL_OBJECT_CLASS(EnergyItem);

namespace
{
constexpr S32 RegenWordCount = 3; // x y regen
constexpr F32 BareLuaRadius = 1;
} // namespace

PickupItem::PickupItem(F32 radius, S32 regenSeconds) : Item(radius), mRepopTimer(0), mRepopDelay(regenSeconds)
{
    show();
    mNetFlags |= Ghostable;
    // This replaces the radius handed to Item above, so the constructor's argument does not last.
    setRadius(PickupRadius);
}

PickupItem::PickupItem(lua_State *) : PickupItem(BareLuaRadius, DefaultRegenSeconds) {}

// ---- Lua face ----

const char *const PickupItem::luaClassName = "PickupItem";
const LuaMethod<PickupItem> PickupItem::luaMethods[] = {
    {"isVis", &PickupItem::lua_isVis},
    {"setVis", &PickupItem::lua_setVis},
    {"setRegenTime", &PickupItem::lua_setRegenTime},
    {"getRegenTime", &PickupItem::lua_getRegenTime},
    {nullptr, nullptr},
};
const LuaFunctionProfile PickupItem::luaArgs[] = {
    {"setVis", {{{Arg::Bool, Arg::End}}, 1}},
    {"setRegenTime", {{{Arg::IntGe0, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(PickupItem, Item);

// Each class needs its own static tables, while the methods themselves come from PickupItem
// through VYN_LUA_SUBCLASS. The order of the constructor forms matters: readLuaConstructorArgs
// takes the index as 0 for nothing, 1 for a point, 2 for a point and a regen time.
#define VYN_PICKUP_LUA_FACE(T)                                                                                 \
    const char *const T::luaClassName = #T;                                                                    \
    const LuaMethod<T> T::luaMethods[] = {{nullptr, nullptr}};                                                 \
    const LuaFunctionProfile T::luaArgs[] = {                                                                  \
        {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}, {Arg::Pt, Arg::Int, Arg::End}}, 3}},                \
        {nullptr, {{{Arg::End}}, 0}},                                                                          \
    };                                                                                                         \
    VYN_LUA_SUBCLASS(T, PickupItem);                                                                           \
    void T::push(lua_State *L)                                                                                 \
    {                                                                                                          \
        pushLuaObject(L, this);                                                                                \
    }

VYN_PICKUP_LUA_FACE(RepairItem)
VYN_PICKUP_LUA_FACE(EnergyItem)

void PickupItem::readLuaConstructorArgs(lua_State *L, const LuaFunctionProfile *profiles, const char *className)
{
    // Without a Lua state there are no arguments to read, and the item keeps its defaults.
    if (!L) return;
    const S32 profile = checkMethodArgs(L, profiles, className, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    // Kept as given: the countdown saturates (regenPeriodMs), and the level
    // line writes a negative time as 0.
    if (profile == 2) mRepopDelay = argToInt(L, 2);
}

void PickupItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 PickupItem::lua_isVis(lua_State *L)
{
    return pushBoolResult(L, mIsVisible);
}

S32 PickupItem::lua_setVis(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setVis");
    // Hiding by script starts the same countdown as a pickup, so the item returns after its regen
    // time, and hiding it again restarts the count. PickedUpMask is not set, so clients are not
    // told of a pickup.
    if (argToBool(L, 1))
        show();
    else
        hide();
    return 0;
}

S32 PickupItem::lua_getRegenTime(lua_State *L)
{
    return pushIntResult(L, mRepopDelay);
}

S32 PickupItem::lua_setRegenTime(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setRegenTime");
    // A countdown already running keeps its old period; the new delay counts from the next hide.
    mRepopDelay = argToInt(L, 1);
    return 0;
}

U32 PickupItem::regenPeriodMs(S32 seconds)
{
    // Zero or less means the item does not return by itself. The product is formed in 64 bits and
    // then capped: at 1000 ms per second, 4294967 seconds still fits a U32, while 4294968 is held
    // at the maximum instead of wrapping to a very short wait.
    if (seconds <= 0) return 0;
    return U32(std::min<TNL::U64>(TNL::U64(seconds) * MsPerSecond, std::numeric_limits<U32>::max()));
}

void PickupItem::show()
{
    mIsVisible = true;
    markDirty(VisibleMask);
}

void PickupItem::hide()
{
    const U32 period = regenPeriodMs(mRepopDelay);
    mRepopTimer.reset(period, period);
    mIsVisible = false;
    markDirty(VisibleMask);
}

// ---- Touch and reappearance (server) ----

bool PickupItem::collide(VtObject *other)
{
    // A hidden item ignores touches, and a client's ghost leaves the decision to the server.
    if (mIsVisible && !isGhost() && isShipType(other->getObjectTypeNumber()))
        if (Ship *ship = dynamic_cast<Ship *>(other)) touchedBy(ship);
    return false;
}

void PickupItem::touchedBy(Ship *ship)
{
    // A refusal leaves the item in place for the next ship.
    if (!pickup(ship)) return;
    hide();
    // VisibleMask alone says only that the item is gone; this bit tells clients that a ship took
    // it.
    markDirty(PickedUpMask);
}

void PickupItem::idle(IdlePath path)
{
    if (mIsVisible || path != IdlePathServer) return;
    // A zero period stays at zero: such an item comes back only when shown.
    if (!mRepopTimer.update(getCurrentMove().time)) return;
    show();

    Game *game = getGame();
    if (!game) return;
    // The list is read again each step: a pickup may change it.
    for (S32 i = 0; i < game->getClientCount() && mIsVisible; i++)
    {
        Ship *ship = game->getClientInfo(i)->getShip<Ship>();
        // A ship already lying on the spot gets the item as it reappears. Ships that cannot use it
        // are passed over: if the first is at full health and the second damaged, the second takes
        // a repair item, and the loop ends because the item is hidden again.
        if (ship && ship->isOnObject(this)) touchedBy(ship);
    }
}

// ---- Level line ----

bool PickupItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < 2 || !Item::processArguments(argc, argv, game)) return false;
    // Only a line of exactly three words sets the delay: "10 20 30" gives 30 seconds, "10 20"
    // keeps the delay the item had. A negative time becomes 0.
    if (argc == RegenWordCount) mRepopDelay = std::max(Vyn::stoi(argv[2]), 0);
    return true;
}

std::string PickupItem::toLevelCode() const
{
    // Writing a negative delay as 0 changes nothing in play, since regenPeriodMs treats both
    // alike.
    return Item::toLevelCode() + " " + itos(std::max(mRepopDelay, 0));
}

void PickupItem::fillAttributesVectors(TNL::Vector<std::string> &keys, TNL::Vector<std::string> &values) const
{
    keys.push_back("Regen");
    // Shows 0 as "None", 1 as "1 sec" and 20 as "20 secs".
    if (mRepopDelay == 0)
        values.push_back("None");
    else
        values.push_back(itos(mRepopDelay) + " sec" + (mRepopDelay == 1 ? "" : "s"));
}

// ---- Network ----

U32 PickupItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = Item::writeUpdate(connection, updateMask, stream);
    stream->writeFlag(mIsVisible);
    // A full update describes the item to a client that has no state for it yet, so an earlier
    // pickup must not be reported there as new. readUpdate must read the two flags in this order,
    // after the base data.
    stream->writeFlag((updateMask & PickedUpMask) && updateMask != TNL::GhostConnection::AllUpdateBits);
    return pending;
}

void PickupItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Item::readUpdate(connection, stream);
    // Set directly rather than through show or hide, because the countdown runs only on the
    // server.
    mIsVisible = stream->readFlag();
    if (stream->readFlag()) onClientPickup();
}

void PickupItem::playPickupSound()
{
    if (mGame) mGame->playSoundEffect(SFXShipHeal, getPos());
}

// ---- RepairItem ----

RepairItem::RepairItem(lua_State *L) : PickupItem(Radius, DefaultRegenSeconds)
{
    setObjectTypeNumber(TypeNumber::RepairItem);
    // The table passed is this class's own; PickupItem's has no "constructor" entry.
    readLuaConstructorArgs(L, luaArgs, luaClassName);
}

bool RepairItem::pickup(Ship *ship)
{
    // Health of 1 is full, so an undamaged ship does not use up the item.
    if (ship->getHealth() >= 1) return false;
    DamageInfo repair;
    // Repair goes through the normal damage path as negative damage.
    repair.damageAmount = -RepairAmount;
    repair.damageType = DamageTypePoint;
    repair.damagingObject = this;
    ship->damageObject(&repair);
    return true;
}

void RepairItem::renderItem(const Point &pos)
{
    if (isVisible()) renderRepairItem(pos);
}

void RepairItem::renderDock()
{
    renderRepairItemShape(getPos(), true, nullptr, 1);
}

// ---- EnergyItem ----

EnergyItem::EnergyItem(lua_State *L) : PickupItem(Radius, DefaultRegenSeconds)
{
    setObjectTypeNumber(TypeNumber::EnergyItem);
    readLuaConstructorArgs(L, luaArgs, luaClassName);
}

bool EnergyItem::pickup(Ship *ship)
{
    if (ship->getEnergy() >= Ship::EnergyMax) return false;
    ship->creditEnergy(EnergyAmount);
    // The server's ship is credited above; the player's client is told the same amount. Robots
    // have no client to tell.
    if (GameConnection *connection = ship->isRobot() ? nullptr : ship->getControllingClient())
        connection->s2cCreditEnergy(EnergyAmount);
    return true;
}

void EnergyItem::renderItem(const Point &pos)
{
    if (isVisible()) renderEnergyItem(pos);
}

} // namespace Vyn
