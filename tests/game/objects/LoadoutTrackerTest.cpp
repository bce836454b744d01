// Loadouts in their text and byte forms, with the log lines of bad preset
// texts, and the tables the names come from.
#include "game/objects/LoadoutTracker.h"
#include "game/objects/WeaponInfo.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Shares no name with Other below, so anything left over from the starting loadout would show in
// the text.
const std::string DefaultText = "Turbo,Shield,Phaser,Mine,Burst";
const std::string Other = "Sensor,Armor,Triple,Seeker,Bouncer";

struct TextCase
{
    const char *text;
    std::string expected; // toString afterwards, starting from Other
    std::string logLine;  // "" for none
};

class LoadoutText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(LoadoutText, ReadsPresetsAndLogsWhatItCannotRead)
{
    const TextCase &c = GetParam();
    // Starts full and with slot 2 active, so that a loadout left alone, one replaced and one reset
    // can be told apart.
    LoadoutTracker loadout(Other);
    loadout.setActiveWeaponIndex(2);
    // Must exist before the read, as it gathers the lines logged during its life.
    LogCapture log(TNL::LogConfigurationError);
    loadout.setLoadoutFromString(c.text);

    EXPECT_EQ(loadout.toString(), c.expected);
    if (c.logLine.empty())
        EXPECT_TRUE(log.lines.empty());
    else
        EXPECT_EQ(log.lines, std::vector<std::string>{c.logLine});
    // A successful read keeps the active slot; a reset loses it.
    EXPECT_EQ(loadout.getActiveWeaponIndex(), loadout.isValid() ? 2 : 0);
}

// Failures come in two kinds. A wrong number of names leaves the loadout as it was, while an
// unknown name resets it and its text becomes empty. Names are looked up by position, two modules
// and then three weapons, so Phaser in second place is an unknown module. Case and outer spaces
// don't matter, but the space inside Spy Bug does belong to the name.
INSTANTIATE_TEST_SUITE_P(
    Presets, LoadoutText,
    ::testing::Values(
        TextCase{"turbo,  SHIELD  , phaser,mine ,burst", DefaultText, ""},
        TextCase{"Sensor, Cloak, Phaser, Bouncer, Spy Bug", "Sensor,Cloak,Phaser,Bouncer,Spy Bug", ""},
        TextCase{"", Other, ""},
        TextCase{"Turbo, Shield, Phaser, Mine", Other, "Misconfigured loadout preset found in INI"},
        TextCase{"Turbo, Shield, Phaser, Mine, Burst, Burst", Other,
                 "Misconfigured loadout preset found in INI"},
        TextCase{"Turbo, Warp, Phaser, Mine, Burst", "",
                 "Unknown module found in loadout preset in INI file: Warp"},
        TextCase{"Turbo, Shield, Phaser, Mine, Laser", "",
                 "Unknown weapon found in loadout preset in INI file: Laser"},
        TextCase{"Turbo, Phaser, Shield, Mine, Burst", "",
                 "Unknown module found in loadout preset in INI file: Phaser"}));

TEST(LoadoutTracker, PresetTextIsTheCanonicalTextOfAValidLoadoutOnly)
{
    // The text is read into a loadout and written out again, which settles case and spacing; a
    // text that can't be read gives an empty one.
    EXPECT_EQ(loadoutPresetText(" TURBO,shield,phaser,mine,burst "), DefaultText);
    EXPECT_EQ(loadoutPresetText("Turbo,Shield"), "");
    // Module slot 0 alone makes a loadout valid, but only a full one has a text.
    LoadoutTracker partial;
    partial.setModule(0, ModuleShield);
    EXPECT_TRUE(partial.isValid());
    EXPECT_EQ(partial.toString(), "");
}

TEST(LoadoutTracker, BytesOutsideTheTablesOrOfAnotherCountLeaveTheResetLoadout)
{
    using Bytes = TNL::Vector<U8>;
    auto bytes = [](std::initializer_list<U8> values)
    {
        Bytes result;
        for (U8 value : values)
            result.push_back(value);
        return result;
    };

    // Two module numbers come first, then three weapon numbers: 1 is Turbo and 0 Shield, then 0 is
    // Phaser, 5 Mine and 3 Burst.
    const LoadoutTracker fromBytes(bytes({1, 0, 0, 5, 3}));
    EXPECT_EQ(fromBytes.toString(), DefaultText);
    EXPECT_EQ(fromBytes.toU8Vector().size(), 5);
    EXPECT_EQ(LoadoutTracker(fromBytes.toU8Vector()), fromBytes);

    // In turn: a module number past the table, a weapon number past the table, one byte too few,
    // one too many, none at all, and every byte out of range.
    const Bytes refused[] = {bytes({7, 0, 0, 5, 3}),
                             bytes({1, 0, 8, 5, 3}),
                             bytes({1, 0, 0, 5}),
                             bytes({1, 0, 0, 5, 3, 1}),
                             bytes({}),
                             bytes({255, 255, 255, 255, 255})};
    for (const Bytes &b : refused)
    {
        const LoadoutTracker loadout(b);
        EXPECT_FALSE(loadout.isValid()) << b.size();
        EXPECT_EQ(loadout, LoadoutTracker());
    }
}

TEST(LoadoutTracker, ActiveSlotWrapsAsUnsignedAndTakesNoPartInComparison)
{
    LoadoutTracker a(DefaultText);
    // 4 % 3 = 1, the second weapon slot, which holds the Mine.
    a.setActiveWeaponIndex(4);
    EXPECT_EQ(a.getActiveWeaponIndex(), 1);
    EXPECT_EQ(a.getActiveWeapon(), WeaponMine);
    // 4294967295 divides evenly by 3, so slot 0 results; a signed remainder would be -1 and point
    // before the first slot.
    a.setActiveWeaponIndex(-1); // 0xFFFFFFFF % 3
    EXPECT_EQ(a.getActiveWeaponIndex(), 0);

    LoadoutTracker b(DefaultText);
    b.setActiveWeaponIndex(2);
    // b now differs from a in both its active slot and a module flag, so equality shows that
    // neither is compared.
    b.setModulePrimaryActive(ModuleShield, true);
    EXPECT_TRUE(a == b);

    // update copies slots and flags, not the active slot.
    LoadoutTracker c(Other);
    // The result tells whether anything changed: true when b's slots replace Other's, false when
    // the same loadout is given again.
    EXPECT_TRUE(c.update(b));
    EXPECT_EQ(c.getActiveWeaponIndex(), 0);
    EXPECT_TRUE(c.isModulePrimaryActive(ModuleShield));
    EXPECT_FALSE(c.update(b));
    // A slot holding no module has no flag to set.
    LoadoutTracker empty;
    // Every module is checked afterwards, so a flag set under some other module's number would be
    // noticed too.
    empty.setModuleIndexPrimaryActive(0, true);
    for (S32 t = 0; t < ModuleCount; t++)
        EXPECT_FALSE(empty.isModulePrimaryActive(t));
}

TEST(WeaponInfo, RowsTheRulesReadMostOften)
{
    EXPECT_STREQ(getWeaponName(WeaponSpyBug), "Spy Bug");
    // The name is reached in two ways, by the short function and by the table row, and both must
    // agree.
    EXPECT_STREQ(getWeaponInfo(WeaponSpyBug).name.getString(), "Spy Bug");
    EXPECT_EQ(getWeaponInfo(WeaponSpyBug).damage, 0.0f);
    EXPECT_EQ(getWeaponInfo(WeaponTurret).minEnergy, 0);
    // Exact comparison works here, since the value is read straight from the table and not
    // computed.
    EXPECT_EQ(getWeaponInfo(WeaponPhaser).damage, 0.19f);
    EXPECT_EQ(getWeaponInfo(WeaponMine).projectileLifeTime, -1);
    EXPECT_TRUE(getWeaponInfo(WeaponMine).canDamageTeammate);
    EXPECT_EQ(getWeaponInfo(WeaponTriple).projectileType, ProjectileTriple);
    EXPECT_EQ(getModuleInfo(ModuleShield).primaryEnergyDrain, 40);
    EXPECT_EQ(getModuleInfo(ModuleArmor).primaryUseType, ModuleUsePassive);
    EXPECT_STREQ(getModuleInfo(ModuleArmor).menuHelp, "(makes ship harder to control)");
    EXPECT_EQ(getModuleInfo(ModuleEngineer).getUseCost(), 75000);
    EXPECT_EQ(getProjectileInfo(ProjectileTurret).fireSound, 10u);
    EXPECT_EQ(getProjectileInfo(ProjectileTriple).scale, 0.7f);
}

} // namespace
