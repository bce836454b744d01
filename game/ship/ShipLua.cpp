// The ship's Lua face: scripts read its state and change its energy, health
// and loadout.
#include "game/ship/Ship.h"

#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/LuaPlayerInfo.h"
#include "game/objects/MountableItem.h"
#include "game/objects/WeaponInfo.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Vyn
{

namespace
{
constexpr S32 LuaMaxEnergy = 100000; // energy 1.0 in Lua
// Subtracted on the way in and added on the way out: 9 in a script is weapon 2 here, and weapon 2
// is reported as 9.
constexpr S32 FirstLuaWeapon = 7;    // Lua numbers below are modules

[[noreturn]] void throwLoadoutCountError()
{
    throw LuaException("The loadout given must contain " + std::to_string(LoadoutTracker::ByteCount) +
                       " elements");
}

// Collects the numbers without judging them. Profile 0 means a table at stack index 1, and the
// other profile takes each argument as one value.
std::vector<S32> readLoadoutValues(lua_State *L, S32 profile)
{
    std::vector<S32> values;
    // The table's values are no arguments the profile checked: each must be
    // an integer, and a table longer than a loadout is refused unread.
    if (profile == 0)
        for (lua_pushnil(L); lua_next(L, 1); lua_pop(L, 1))
        {
            // Tested before the value is added, so the first surplus element ends the loop and a
            // huge table costs no more than a small one.
            if (S32(values.size()) == LoadoutTracker::ByteCount) throwLoadoutCountError();
            if (!isIntegerArg(L, -1)) throw LuaException(InvalidLoadoutMessage);
            values.push_back(argToInt(L, -1));
        }
    else
        for (S32 i = 1; i <= lua_gettop(L); i++)
            values.push_back(argToInt(L, i));
    return values;
}

// The five values as a loadout, or a Lua error with the reason.
LoadoutTracker loadoutFromLua(lua_State *L, S32 profile)
{
    const std::vector<S32> values = readLoadoutValues(L, profile);
    // Catches a table that is too short; one that is too long has already been refused while
    // reading.
    if (S32(values.size()) != LoadoutTracker::ByteCount) throwLoadoutCountError();

    LoadoutTracker loadout;
    S32 modules = 0;
    S32 weapons = 0;
    // Modules and weapons may be mixed, as just the order within each kind decides the slot. The
    // values 7, 1, 8 put weapon 0 in weapon slot 0, module 1 in module slot 0 and weapon 1 in
    // weapon slot 1.
    for (S32 value : values)
        if (value < FirstLuaWeapon)
        {
            // Checked before the write, which would otherwise go past the last slot. The total can
            // be right while the split is wrong, as with nothing but modules.
            if (modules == LoadoutTracker::ModuleSlotCount)
                throw LuaException("Too many modules!  You must provide exactly " +
                                   std::to_string(LoadoutTracker::ModuleSlotCount) + " modules.");
            loadout.setModule(modules++, value);
        }
        else
        {
            if (weapons == LoadoutTracker::WeaponSlotCount)
                throw LuaException("Too many weapons!  You must provide exactly " +
                                   std::to_string(LoadoutTracker::WeaponSlotCount) + " weapons.");
            loadout.setWeapon(weapons++, value - FirstLuaWeapon);
        }
    // Out-of-range numbers (a negative module, a weapon past the table)
    // never reach a player record or a ship. What the rules allow is the
    // record's to decide when it applies the loadout.
    if (!loadout.isComplete()) throw LuaException(InvalidLoadoutMessage);
    return loadout;
}
} // namespace

const char *const Ship::luaClassName = "Ship";

// The entry with two nulls ends the table, so new methods go above it.
const LuaMethod<Ship> Ship::luaMethods[] = {
    {"isAlive", &Ship::lua_isAlive},
    {"getPlayerInfo", &Ship::lua_getPlayerInfo},
    {"isModActive", &Ship::lua_isModActive},
    {"getEnergy", &Ship::lua_getEnergy},
    {"setEnergy", &Ship::lua_setEnergy},
    {"getHealth", &Ship::lua_getHealth},
    {"setHealth", &Ship::lua_setHealth},
    {"hasFlag", &Ship::lua_hasFlag},
    {"getFlagCount", &Ship::lua_getFlagCount},
    {"getAngle", &Ship::lua_getAngle},
    {"getActiveWeapon", &Ship::lua_getActiveWeapon},
    {"getMountedItems", &Ship::lua_getMountedItems},
    {"getLoadout", &Ship::lua_getLoadout},
    {"setLoadout", &Ship::lua_setLoadout},
    {"setLoadoutNow", &Ship::lua_setLoadoutNow},
    {nullptr, nullptr},
};

// The order of the alternatives matters: checkMethodArgs returns the index of the one that
// matched, and readLoadoutValues takes 0 as the table form. Swapping the two in a loadout entry
// would make it read the wrong stack values. The entry without a name ends the list.
const LuaFunctionProfile Ship::luaArgs[] = {
    {"isModActive", {{{Arg::ModuleEnum, Arg::End}}, 1}},
    {"setEnergy", {{{Arg::Num, Arg::End}}, 1}},
    {"setHealth", {{{Arg::Num, Arg::End}}, 1}},
    {"getMountedItems", {{{Arg::End}, {Arg::Ints, Arg::End}}, 2}},
    {"setLoadout",
     {{{Arg::Table, Arg::End}, {Arg::Int, Arg::Int, Arg::Int, Arg::Int, Arg::Int, Arg::End}}, 2}},
    {"setLoadoutNow",
     {{{Arg::Table, Arg::End}, {Arg::Int, Arg::Int, Arg::Int, Arg::Int, Arg::Int, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};

VYN_LUA_SUBCLASS(Ship, MoveObject);

namespace
{
// Returns a Point in type alone, so that the call can stand as a constructor argument; it leaves
// by the exception.
Point refuseShipFromLua()
{
    throw LuaException(Ship::ShipFromLuaMessage);
}
} // namespace

// The argument is evaluated before the base constructor starts, so the exception comes before any
// part of a ship exists.
Ship::Ship(lua_State *L) : MoveObject(refuseShipFromLua(), Radius, Mass) {}

void Ship::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Ship::lua_isAlive(lua_State *L)
{
    return pushBoolResult(L, !isDestroyed());
}

S32 Ship::lua_getPlayerInfo(lua_State *L)
{
    ClientInfo *clientInfo = getClientInfo();
    // A ship without a player record answers nil, which scripts have to expect.
    return clientInfo ? pushPlayerInfoResult(L, clientInfo->getPlayerInfo()) : pushNilResult(L);
}

S32 Ship::lua_isModActive(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "isModActive");
    const S32 module = argToInt(L, 1);
    // Either use counts, so a script cannot tell from this which of the two is running.
    return pushBoolResult(L, isModulePrimaryActive(module) || isModuleSecondaryActive(module));
}

S32 Ship::lua_getEnergy(lua_State *L)
{
    // Scales the stored integer to Lua's range: 25000 becomes 0.25.
    return pushFloatResult(L, F32(mEnergy) / LuaMaxEnergy);
}

S32 Ship::lua_setEnergy(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setEnergy");
    // Input outside 0 to 1 is clamped, not refused: 1.5 sets full energy.
    const S32 energy = S32(std::clamp(argToFloat(L, 1), 0.0f, 1.0f) * LuaMaxEnergy);
    // Has to be taken before mEnergy changes. Going from 80000 to 0.5 gives 50000 and a delta of
    // -30000, and that difference is what the client is sent.
    const S32 delta = std::clamp(energy - mEnergy, -LuaMaxEnergy, LuaMaxEnergy);
    // The client predicts its energy: it hears of the change.
    if (GameConnection *connection = getControllingClient()) connection->s2cCreditEnergy(delta);
    mEnergy = energy;
    return 0;
}

S32 Ship::lua_getHealth(lua_State *L)
{
    return pushFloatResult(L, mHealth);
}

S32 Ship::lua_setHealth(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setHealth");
    mHealth = std::clamp(argToFloat(L, 1), 0.0f, 1.0f);
    markDirty(HealthMask);
    // The health is written directly and not through damage, so reaching 0 has to start the death
    // here. The empty DamageInfo credits nobody with the kill.
    if (mHealth <= 0)
    {
        DamageInfo noDamager;
        onKilled(&noDamager);
    }
    return 0;
}

S32 Ship::lua_hasFlag(lua_State *L)
{
    return pushBoolResult(L, getFlagCount() > 0);
}

S32 Ship::lua_getFlagCount(lua_State *L)
{
    return pushIntResult(L, getFlagCount());
}

S32 Ship::lua_getAngle(lua_State *L)
{
    // This is the direction in the current move, not the smoothed angle used for drawing.
    return pushFloatResult(L, getCurrentMove().angle);
}

S32 Ship::lua_getActiveWeapon(lua_State *L)
{
    return pushWeaponResult(L, mLoadout.getActiveWeapon());
}

S32 Ship::lua_getMountedItems(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getMountedItems");
    std::vector<S32> types;
    for (S32 i = 1; i <= lua_gettop(L); i++)
        types.push_back(argToInt(L, i));
    // The type filters are copied out by now, so the stack can be emptied. The new table then sits
    // at index 1, where lua_rawseti below expects it.
    lua_settop(L, 0);
    lua_newtable(L);
    S32 position = 1;
    for (S32 i = 0; i < getMountedItemCount(); i++)
    {
        MountableItem *item = getMountedItem(i);
        if (!item) continue;
        // No filter at all means that items of every type are returned.
        if (!types.empty() && std::find(types.begin(), types.end(), item->getObjectTypeNumber()) == types.end())
            continue;
        item->push(L);
        // The position advances just for items that are returned, so skipped ones leave no holes
        // in the Lua list.
        lua_rawseti(L, 1, position++);
    }
    return 1;
}

// Lists modules first and then weapons, in the numbering that setLoadout accepts, so a script can
// hand a complete loadout straight back.
S32 Ship::lua_getLoadout(lua_State *L)
{
    lua_createtable(L, LoadoutTracker::ByteCount, 0);
    S32 position = 1;
    for (S32 slot = 0; slot < LoadoutTracker::ModuleSlotCount; slot++)
    {
        lua_pushinteger(L, mLoadout.getModule(slot));
        lua_rawseti(L, -2, position++);
    }
    for (S32 slot = 0; slot < LoadoutTracker::WeaponSlotCount; slot++)
    {
        lua_pushinteger(L, mLoadout.getWeapon(slot) + FirstLuaWeapon);
        lua_rawseti(L, -2, position++);
    }
    return 1;
}

S32 Ship::lua_setLoadout(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "setLoadout");
    const LoadoutTracker loadout = loadoutFromLua(L, profile);
    // Passes the wish to the player record and changes nothing on the ship here. Without a player
    // record the call has no effect and raises no error.
    if (ClientInfo *clientInfo = getClientInfo()) clientInfo->requestLoadout(loadout);
    return 0;
}

S32 Ship::lua_setLoadoutNow(lua_State *L)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "setLoadoutNow");
    const LoadoutTracker loadout = loadoutFromLua(L, profile);
    ClientInfo *clientInfo = getClientInfo();
    const GameTypeFace *gameType = game() ? game()->getGameType() : nullptr;
    // Without a game type the engineer module counts as forbidden.
    const bool engineerAllowed = gameType && gameType->isEngineerEnabled();
    // All checks come before the first change, so a refused loadout leaves both the record and the
    // ship as they were. Unlike setLoadout, a missing player record is an error here.
    if (!clientInfo || !ClientInfo::isLoadoutValid(loadout, engineerAllowed))
        throw LuaException(InvalidLoadoutMessage);
    // The record is told as well as the ship, so the two agree on the new loadout.
    clientInfo->requestLoadout(loadout);
    setLoadout(loadout, false);
    return 0;
}

} // namespace Vyn
