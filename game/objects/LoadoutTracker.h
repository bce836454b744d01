// What a ship carries: two modules and three weapons, which weapon slot is
// active, and which module types are switched on (primary and secondary use).
// Held by ships, by player records (the requested and the previous loadout)
// and by the settings' presets.
//
// Outside forms: the text "Turbo,Shield,Phaser,Mine,Burst" (presets; reading
// ignores case and blanks around names), five bytes (module slots 0 and 1,
// weapon slots 0 to 2; the loadout request of a client) and the bits of the
// ship's network update. The activation flags take part in none of the
// first two forms, nor in comparison.
//
// A loadout is valid when module slot 0 holds a module. Reading never fails
// loudly: bad bytes leave the reset (invalid) loadout, bad text logs a
// configuration error line. Main thread only.
#pragma once

#include "game/objects/WeaponInfo.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::U8;

class LoadoutTracker
{
  public:
    static constexpr S32 ModuleSlotCount = 2;
    static constexpr S32 WeaponSlotCount = 3;
    static constexpr S32 ByteCount = ModuleSlotCount + WeaponSlotCount;
    // The loadout a new ship flies with.
    inline static constexpr const char *DefaultLoadoutText = "Turbo, Shield, Phaser, Mine, Burst";

    LoadoutTracker() { resetLoadout(); }
    explicit LoadoutTracker(const TNL::Vector<U8> &bytes);
    explicit LoadoutTracker(const std::string &text);
    LoadoutTracker(const LoadoutTracker &) = default;
    LoadoutTracker &operator=(const LoadoutTracker &) = default;
    virtual ~LoadoutTracker() = default;

    // No modules, no weapons, nothing active, slot 0.
    void resetLoadout();
    // The slots and flags of other (not its active slot); true when a slot changed.
    bool update(const LoadoutTracker &other);

    void setModule(S32 slot, S32 moduleType) { mModules[slot] = moduleType; }
    void setWeapon(S32 slot, S32 weaponType) { mWeapons[slot] = weaponType; }
    // i taken as unsigned, modulo 3: -1 gives 0.
    void setActiveWeaponIndex(S32 index) { mActiveWeaponIndex = S32(U32(index) % WeaponSlotCount); }

    // By module type, which must be valid.
    void setModulePrimaryActive(S32 moduleType, bool active) { mModulePrimaryActive[moduleType] = active; }
    void setModuleSecondaryActive(S32 moduleType, bool active)
    {
        mModuleSecondaryActive[moduleType] = active;
    }
    // By slot: the flag of the module type in that slot (none: nothing).
    void setModuleIndexPrimaryActive(S32 slot, bool active);
    void setModuleIndexSecondaryActive(S32 slot, bool active);
    void deactivateAllModules();

    bool hasModule(S32 moduleType) const;
    bool hasWeapon(S32 weaponType) const;
    bool isValid() const { return mModules[0] != ModuleNone; }
    // Every slot holds a row of its table.
    bool isComplete() const;

    S32 getModule(S32 slot) const { return mModules[slot]; }
    S32 getWeapon(S32 slot) const { return mWeapons[slot]; }
    S32 getActiveWeaponIndex() const { return mActiveWeaponIndex; }
    S32 getActiveWeapon() const { return mWeapons[mActiveWeaponIndex]; }
    bool isActiveWeaponIndex(S32 index) const { return mActiveWeaponIndex == index; }
    bool isModulePrimaryActive(S32 moduleType) const { return mModulePrimaryActive[moduleType]; }
    bool isModuleSecondaryActive(S32 moduleType) const { return mModuleSecondaryActive[moduleType]; }

    // The five slots, slot by slot.
    bool operator==(const LoadoutTracker &other) const;
    bool operator!=(const LoadoutTracker &other) const { return !(*this == other); }

    // Five bytes, modules 0 .. 6 then weapons 0 .. 7; anything else leaves
    // the reset loadout.
    void setFromBytes(const TNL::Vector<U8> &bytes);
    TNL::Vector<U8> toU8Vector() const;

    // Two module names and three weapon names, comma separated. Empty text
    // changes nothing; a wrong count logs and changes nothing; an unknown
    // name logs and leaves the reset loadout. The active slot and the flags
    // are kept.
    void setLoadoutFromString(const std::string &text);
    // The names joined by "," without blanks; "" for an invalid loadout.
    std::string toString() const;

  private:
    S32 mModules[ModuleSlotCount];
    S32 mWeapons[WeaponSlotCount];
    S32 mActiveWeaponIndex;
    bool mModulePrimaryActive[ModuleCount];
    bool mModuleSecondaryActive[ModuleCount];
};

// The preset text as a loadout's text form: the canonical text of a valid
// loadout, "" for text that is none (logging as setLoadoutFromString does).
std::string loadoutPresetText(const std::string &text);

} // namespace Vyn
