/*
 * Converts a loadout between slots, bytes and text, and switches module use on and off. Both
 * readers check their whole input before they store a slot, so new values never mix with old ones.
 * The constructors reset first, because a reader may return without writing anything. Activation
 * flags are indexed by module type rather than by slot, so the slot setters go through the type
 * held in the slot.
 */
#include "game/objects/LoadoutTracker.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

#include <strings.h>

namespace Vyn
{

namespace
{
// The type whose name equals the item ignoring case, or -1.
S32 findModuleByName(const std::string &item)
{
    // The position in the table is the type itself, so the loop counter is the result.
    for (S32 type = 0; type < ModuleCount; type++)
        if (strcasecmp(item.c_str(), getModuleInfo(type).name) == 0) return type;
    return -1;
}

S32 findWeaponByName(const std::string &item)
{
    for (S32 type = 0; type < WeaponCount; type++)
        if (strcasecmp(item.c_str(), getWeaponName(type)) == 0) return type;
    return -1;
}
} // namespace

LoadoutTracker::LoadoutTracker(const TNL::Vector<U8> &bytes)
{
    // The members have no initialisers and setFromBytes writes nothing for refused input, so the
    // slots need their values first.
    resetLoadout();
    setFromBytes(bytes);
}

LoadoutTracker::LoadoutTracker(const std::string &text)
{
    resetLoadout();
    setLoadoutFromString(text);
}

void LoadoutTracker::resetLoadout()
{
    for (S32 &module : mModules)
        module = ModuleNone;
    for (S32 &weapon : mWeapons)
        weapon = WeaponNone;
    mActiveWeaponIndex = 0;
    deactivateAllModules();
}

bool LoadoutTracker::update(const LoadoutTracker &other)
{
    // Compared before the copy, since afterwards both sides would be equal. The comparison covers
    // only the slots, so a call that changes just the flags returns false.
    const bool changed = *this != other;
    for (S32 i = 0; i < ModuleSlotCount; i++)
        mModules[i] = other.mModules[i];
    for (S32 i = 0; i < WeaponSlotCount; i++)
        mWeapons[i] = other.mWeapons[i];
    for (S32 i = 0; i < ModuleCount; i++)
    {
        mModulePrimaryActive[i] = other.mModulePrimaryActive[i];
        mModuleSecondaryActive[i] = other.mModuleSecondaryActive[i];
    }
    return changed;
}

void LoadoutTracker::setModuleIndexPrimaryActive(S32 slot, bool active)
{
    // An empty slot has no type to index the flag array with. Two slots holding the same type
    // share one flag.
    if (isValidModuleType(mModules[slot])) mModulePrimaryActive[mModules[slot]] = active;
}

void LoadoutTracker::setModuleIndexSecondaryActive(S32 slot, bool active)
{
    if (isValidModuleType(mModules[slot])) mModuleSecondaryActive[mModules[slot]] = active;
}

void LoadoutTracker::deactivateAllModules()
{
    for (S32 i = 0; i < ModuleCount; i++)
    {
        mModulePrimaryActive[i] = false;
        mModuleSecondaryActive[i] = false;
    }
}

bool LoadoutTracker::hasModule(S32 moduleType) const
{
    // Asked for ModuleNone, this tells whether a module slot is empty.
    for (S32 module : mModules)
        if (module == moduleType) return true;
    return false;
}

bool LoadoutTracker::hasWeapon(S32 weaponType) const
{
    for (S32 weapon : mWeapons)
        if (weapon == weaponType) return true;
    return false;
}

bool LoadoutTracker::operator==(const LoadoutTracker &other) const
{
    for (S32 i = 0; i < ModuleSlotCount; i++)
        if (mModules[i] != other.mModules[i]) return false;
    for (S32 i = 0; i < WeaponSlotCount; i++)
        if (mWeapons[i] != other.mWeapons[i]) return false;
    return true;
}

void LoadoutTracker::setFromBytes(const TNL::Vector<U8> &bytes)
{
    // All five bytes are tested before the first is stored, so refused input leaves the slots as
    // they were; in the byte constructor that is the reset loadout. The bytes are unsigned, so
    // only the upper bound needs a test.
    if (bytes.size() != ByteCount) return;
    for (S32 i = 0; i < ModuleSlotCount; i++)
        if (bytes[i] >= ModuleCount) return;
    for (S32 i = 0; i < WeaponSlotCount; i++)
        if (bytes[ModuleSlotCount + i] >= WeaponCount) return;

    for (S32 i = 0; i < ModuleSlotCount; i++)
        mModules[i] = bytes[i];
    // Weapons follow the two modules: weapon slot 0 is byte 2 and weapon slot 2 is byte 4, the
    // last.
    for (S32 i = 0; i < WeaponSlotCount; i++)
        mWeapons[i] = bytes[ModuleSlotCount + i];
}

TNL::Vector<U8> LoadoutTracker::toU8Vector() const
{
    // Same order as setFromBytes reads. The cast keeps the low eight bits of each slot value.
    TNL::Vector<U8> bytes;
    for (S32 module : mModules)
        bytes.push_back(U8(module));
    for (S32 weapon : mWeapons)
        bytes.push_back(U8(weapon));
    return bytes;
}

void LoadoutTracker::setLoadoutFromString(const std::string &text)
{
    if (text.empty()) return;

    Words items;
    parseString(text, items, ',');
    // The loops below index items 0 to 4, so the count must be settled before them.
    if (items.size() != size_t(ByteCount))
    {
        TNL::logTyped(TNL::LogConfigurationError, "Misconfigured loadout preset found in INI");
        return;
    }

    // Types are collected in local arrays and stored only once all five names are known; an
    // unknown weapon therefore never leaves new modules beside old weapons.
    S32 modules[ModuleSlotCount];
    for (S32 i = 0; i < ModuleSlotCount; i++)
    {
        modules[i] = findModuleByName(items[i]);
        if (modules[i] < 0)
        {
            TNL::logTyped(TNL::LogConfigurationError,
                          "Unknown module found in loadout preset in INI file: %s", items[i].c_str());
            // This clears more than the slots: the active weapon returns to slot 0 and all module
            // flags go off.
            resetLoadout();
            return;
        }
    }
    S32 weapons[WeaponSlotCount];
    for (S32 i = 0; i < WeaponSlotCount; i++)
    {
        weapons[i] = findWeaponByName(items[ModuleSlotCount + i]);
        if (weapons[i] < 0)
        {
            TNL::logTyped(TNL::LogConfigurationError,
                          "Unknown weapon found in loadout preset in INI file: %s",
                          items[ModuleSlotCount + i].c_str());
            resetLoadout();
            return;
        }
    }

    for (S32 i = 0; i < ModuleSlotCount; i++)
        mModules[i] = modules[i];
    for (S32 i = 0; i < WeaponSlotCount; i++)
        mWeapons[i] = weapons[i];
}

bool LoadoutTracker::isComplete() const
{
    // Stricter than isValid, which looks at module slot 0 alone.
    for (S32 module : mModules)
        if (!isValidModuleType(module)) return false;
    for (S32 weapon : mWeapons)
        if (!isValidWeaponType(weapon)) return false;
    return true;
}

std::string LoadoutTracker::toString() const
{
    // Only a loadout whose every slot is filled reads back as itself.
    if (!isComplete()) return "";

    std::string text;
    for (S32 module : mModules)
        text += std::string(getModuleInfo(module).name) + ",";
    for (S32 i = 0; i < WeaponSlotCount; i++)
        text += std::string(getWeaponName(mWeapons[i])) + (i + 1 < WeaponSlotCount ? "," : "");
    return text;
}

std::string loadoutPresetText(const std::string &text)
{
    // Reading and writing back settles case and blanks: "turbo, SHIELD, phaser, mine, burst"
    // becomes "Turbo,Shield,Phaser,Mine,Burst". A failed read leaves empty slots, which toString
    // turns into "".
    return LoadoutTracker(text).toString();
}

} // namespace Vyn
