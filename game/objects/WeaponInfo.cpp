/*
 * Holds the rule rows of weapons, modules and bullet kinds as constant tables and answers lookups
 * by row number. Weapon rows exist twice: as plain constants, and as a copy whose names are
 * string-table entries, built at the first getWeaponInfo call. getWeaponName reads the plain rows
 * and so needs no string table. The lookups assert the number and then index directly, so the rows
 * must stay in the order of their enums.
 */
#include "game/objects/WeaponInfo.h"

#include "core/Colors.h"
#include "tnl/tnlAssert.h"

namespace Vyn
{

namespace
{

// Has the same fields as WeaponInfo, but with a plain text name so that the table can be
// constexpr. A field added to one must also be added to the other and to the copy in weaponTable.
struct WeaponRow
{
    const char *name;
    U32 fireDelay;
    S32 minEnergy;
    S32 energyDrain;
    U32 projectileVelocity;
    S32 projectileLifeTime;
    F32 damage;
    F32 damageSelf;
    bool canDamageTeammate;
    S32 projectileType;
};

// Velocity times lifetime gives the reach: a Phaser shot at 600 units/s for 1000 ms covers 600
// units, apart from the shooter's own speed.
constexpr WeaponRow WeaponRows[WeaponCount] = {
    {"Phaser", 100, 500, 500, 600, 1000, 0.19f, 0, false, ProjectilePhaser},
    {"Bouncer", 100, 1600, 1600, 540, 1500, 0.15f, 0.4f, false, ProjectileBouncer},
    {"Triple", 200, 3500, 3500, 550, 850, 0.17f, 0, false, ProjectileTriple},
    {"Burst", 700, 10000, 10000, 500, 1000, 0.5f, 1.0f, false, NotABullet},
    {"Seeker", 400, 10000, 10000, 600, 8000, 0.21f, 1.0f, false, NotABullet},
    {"Mine", 900, 55000, 55000, 500, -1, 0.5f, 1.0f, true, NotABullet},
    {"Turret", 150, 0, 0, 800, 800, 0.11f, 1.0f, true, ProjectileTurret},
    {"Spy Bug", 800, 50000, 50000, 800, -1, 0, 1.0f, true, NotABullet},
};

constexpr ModuleInfo ModuleRows[ModuleCount] = {
    {"Shield", 40, 0, ModuleUseActive, false, 0, "Shield Generator", ""},
    {"Turbo", 21, 0, ModuleUseActive, true, 0, "Turbo Boost", ""},
    {"Sensor", 0, 35000, ModuleUseActivePassive, false, 0, "Enhanced Sensor", ""},
    {"Repair", 21, 0, ModuleUseActive, false, 0, "Repair Module", ""},
    {"Engineer", 0, 75000, ModuleUseActive, false, 0, "Engineer", ""},
    {"Cloak", 14, 0, ModuleUseActive, false, 0, "Cloak Field Modulator", ""},
    {"Armor", 0, 0, ModuleUsePassive, false, 0, "Armor", "(makes ship harder to control)"},
};

constexpr Color Orange(1, 0.5f, 0);
constexpr Color SkyBlue(0, 0.5f, 1);
constexpr Color SpringGreen(0, 1, 0.5f);
constexpr Color Chartreuse(0.5f, 1, 0);

// Indexed by ProjectileType; each row gives spark colors, bullet colors, scale, fire sound and
// impact sound.
const ProjectileInfo ProjectileRows[ProjectileTypeCount] = {
    {{Colors::magenta, Colors::white, Colors::blue, Colors::red},
     {Color(1, 0, 0.5f), Color(0.5f, 0, 1)},
     1.0f,
     4,
     5},
    {{Colors::yellow, Colors::red, Orange, Colors::white}, {Colors::yellow, Colors::red}, 1.3f, 6, 7},
    {{Colors::blue, Colors::green, SkyBlue, SpringGreen}, {SkyBlue, SpringGreen}, 0.7f, 8, 9},
    {{Colors::cyan, Colors::yellow, SpringGreen, Chartreuse}, {Chartreuse, SpringGreen}, 0.6f, 10, 11},
};

// The string-table entries are made on first use, when the table exists.
const WeaponInfo *weaponTable()
{
    // The initializer runs once, on the first call. The rows are never deleted, so no destructor
    // of their name entries runs at exit.
    static const WeaponInfo *table = []
    {
        WeaponInfo *rows = new WeaponInfo[WeaponCount];
        for (S32 i = 0; i < WeaponCount; i++)
        {
            const WeaponRow &row = WeaponRows[i];
            // The values are matched by position. Swapping two neighbours of the same type, such
            // as minEnergy and energyDrain, would still compile.
            rows[i] =
                WeaponInfo{StringTableEntry(row.name), row.fireDelay,          row.minEnergy, row.energyDrain,
                           row.projectileVelocity,     row.projectileLifeTime, row.damage,    row.damageSelf,
                           row.canDamageTeammate,      row.projectileType};
        }
        return rows;
    }();
    return table;
}

} // namespace

WeaponInfo getWeaponInfo(S32 weaponType)
{
    TNLAssert(isValidWeaponType(weaponType), "weapon type out of range");
    return weaponTable()[weaponType];
}

const ModuleInfo &getModuleInfo(S32 moduleType)
{
    TNLAssert(isValidModuleType(moduleType), "module type out of range");
    return ModuleRows[moduleType];
}

const ProjectileInfo &getProjectileInfo(S32 projectileType)
{
    // NotABullet is 5 and fails this check, so callers must sort out weapons such as the Mine
    // first.
    TNLAssert(projectileType >= 0 && projectileType < ProjectileTypeCount, "projectile kind out of range");
    return ProjectileRows[projectileType];
}

const char *getWeaponName(S32 weaponType)
{
    TNLAssert(isValidWeaponType(weaponType), "weapon type out of range");
    return WeaponRows[weaponType].name;
}

} // namespace Vyn
