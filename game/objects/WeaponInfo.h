// The static rows of the rules: the 8 weapons, the 7 modules and the 4 bullet
// kinds, with their lookups. Ships, turrets, projectiles, player records and
// loadouts all read them; none writes them.
//
// Weapon and module numbers are those of the wire (loadouts travel as these
// numbers) and of scripts (which see weapons as type + LuaWeaponEnumOffset).
// Lookups take a valid row number; callers check numbers that come from
// outside (LoadoutTracker, the loadout requests of player records) first.
// Main thread only: the name entries are made on first use.
#pragma once

#include "core/Color.h"
#include "lua/binding/LuaArgs.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;

enum WeaponType : S32
{
    WeaponPhaser = 0,
    WeaponBouncer = 1,
    WeaponTriple = 2,
    WeaponBurst = 3,
    WeaponSeeker = 4,
    WeaponMine = 5,
    WeaponTurret = 6,
    WeaponSpyBug = 7,
    WeaponCount = 8,
    WeaponNone = 9,
};

enum ModuleType : S32
{
    ModuleShield = 0,
    ModuleTurbo = 1,
    ModuleSensor = 2,
    ModuleRepair = 3,
    ModuleEngineer = 4,
    ModuleCloak = 5,
    ModuleArmor = 6,
    ModuleCount = 7,
    ModuleNone = 8,
};

// Bullet kinds: rows of the projectile-kind table.
enum ProjectileType : S32
{
    ProjectilePhaser = 0,
    ProjectileBouncer = 1,
    ProjectileTriple = 2,
    ProjectileTurret = 3,
    ProjectileTypeCount = 4,
    NotABullet = 5, // weapons whose shots are not bullets
};

// How a module is used.
enum ModuleUseType : S32
{
    ModuleUseActive = 0,        // on while held
    ModuleUsePassive = 1,       // always on
    ModuleUseActivePassive = 2, // a passive effect plus an active use
};

struct WeaponInfo
{
    StringTableEntry name;
    U32 fireDelay;          // ms between shots
    S32 minEnergy;          // needed to fire
    S32 energyDrain;        // spent per shot
    U32 projectileVelocity; // units/s along the aim, on top of the shooter's
    S32 projectileLifeTime; // ms; -1: the shot stays until it goes off
    F32 damage;             // of health 0..1
    F32 damageSelf;         // multiplier for damage to objects of the shooter's owner
    bool canDamageTeammate;
    S32 projectileType; // a ProjectileType
};

struct ModuleInfo
{
    const char *name;       // preset and script name
    S32 primaryEnergyDrain; // per ms while primary-active
    S32 useCost;            // one use (spy bug, one build)
    S32 primaryUseType;     // a ModuleUseType
    bool hasSecondary;      // the display shows the secondary use
    S32 secondaryUseCost;
    const char *menuName;
    const char *menuHelp;

    S32 getUseCost() const { return useCost; }
};

// How a bullet kind looks and sounds.
struct ProjectileInfo
{
    static constexpr S32 SparkColorCount = 4;
    static constexpr S32 ProjectileColorCount = 2;

    Color sparkColors[SparkColorCount];
    Color projectileColors[ProjectileColorCount];
    F32 scale;
    U32 fireSound;   // sound table row
    U32 impactSound; // sound table row
};

// A copy of the weapon's row; type 0 .. WeaponCount - 1.
WeaponInfo getWeaponInfo(S32 weaponType);
// The module's row; type 0 .. ModuleCount - 1.
const ModuleInfo &getModuleInfo(S32 moduleType);
// The bullet kind's row; kind 0 .. ProjectileTypeCount - 1.
const ProjectileInfo &getProjectileInfo(S32 projectileType);
// The weapon's name as plain text ("Spy Bug").
const char *getWeaponName(S32 weaponType);

inline bool isValidWeaponType(S32 type)
{
    return type >= 0 && type < WeaponCount;
}
inline bool isValidModuleType(S32 type)
{
    return type >= 0 && type < ModuleCount;
}

} // namespace Vyn
