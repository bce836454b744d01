/*
 * Turns key and button presses into a ship design. Activation copies the two constant row tables
 * into the object; each accepted press stores a row index in mSelections, and mSelectionCount
 * alone decides whether input, drawing and help work on modules or weapons. The fifth pick builds
 * a LoadoutTracker, sends it over the game connection and closes the menu, after which
 * mLoadoutChanged decides whether a hint is shown. Every use has to start with onActivated(),
 * since nothing else here sets the count back to zero.
 */
#include "client/LoadoutHelper.h"

#include "client/ClientGame.h"
#include "client/InstructionsUserInterface.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "game/GameConnection.h"
#include "game/objects/LoadoutTracker.h"
#include "game/ship/Ship.h"

#include <algorithm>
#include <cstdio>

namespace Vyn
{

namespace
{
const Color RowNameColor(0.1f, 1, 0.1f);
const Color ArmorHelpColor(0.2f, 0.8f, 0.8f);
const Color PickedColor(1, 0.1f, 0.1f);
constexpr S32 ModulesToPick = LoadoutTracker::ModuleSlotCount;
constexpr S32 WeaponsToPick = LoadoutTracker::WeaponSlotCount;
// Index of the Engineer row in ModuleRows, from zero. onActivated() hides the row by this number,
// so it has to change if the table is reordered.
constexpr S32 EngineerRow = 6;
constexpr S32 ModulesHelpPage = 2;
constexpr S32 WeaponsHelpPage = 3;
constexpr size_t TitleLength = 100;

// mSelections holds positions in this table, while itemValue is what enters the loadout. Picks
// recolour the object's copies, so the table itself keeps its first colours.
const std::array<OverlayMenuItem, LoadoutModuleRowCount> ModuleRows = {{
    {KEY_1, BUTTON_1, true, ModuleTurbo, "Turbo Boost", &RowNameColor, "", nullptr, nullptr},
    {KEY_2, BUTTON_2, true, ModuleShield, "Shield Generator", &RowNameColor, "", nullptr, nullptr},
    {KEY_3, BUTTON_3, true, ModuleRepair, "Repair Module", &RowNameColor, "", nullptr, nullptr},
    {KEY_4, BUTTON_4, true, ModuleSensor, "Enhanced Sensor", &RowNameColor, "", nullptr, nullptr},
    {KEY_5, BUTTON_5, true, ModuleCloak, "Cloak Field Modulator", &RowNameColor, "", nullptr, nullptr},
    {KEY_6, BUTTON_6, true, ModuleArmor, "Armor", &RowNameColor, "(adds mass)", &ArmorHelpColor, nullptr},
    {KEY_7, BUTTON_7, true, ModuleEngineer, "Engineer", &RowNameColor, "", nullptr, nullptr},
}};

const std::array<OverlayMenuItem, LoadoutWeaponRowCount> WeaponRows = {{
    {KEY_1, BUTTON_1, true, WeaponPhaser, "Phaser", &RowNameColor, "", nullptr, nullptr},
    {KEY_2, BUTTON_2, true, WeaponBouncer, "Bouncer", &RowNameColor, "", nullptr, nullptr},
    {KEY_3, BUTTON_3, true, WeaponTriple, "Triple", &RowNameColor, "", nullptr, nullptr},
    {KEY_4, BUTTON_4, true, WeaponBurst, "Burster", &RowNameColor, "", nullptr, nullptr},
    {KEY_5, BUTTON_5, true, WeaponMine, "Mine Layer", &RowNameColor, "", nullptr, nullptr},
    {KEY_6, BUTTON_6, true, WeaponSeeker, "Seeker", &RowNameColor, "", nullptr, nullptr},
}};
} // namespace

LoadoutHelper::LoadoutHelper() : mModules(ModuleRows), mWeapons(WeaponRows) {}
LoadoutHelper::~LoadoutHelper() = default;

void LoadoutHelper::onActivated()
{
    HelperMenu::onActivated();
    if (ClientGame *game = getClientGame()) game->removeInlineHelpItem(LoadoutMenuFoundHelpItem, true);
    mSelectionCount = 0;
    // Fresh copies undo the red left by the picks of the last use.
    mModules = ModuleRows;
    mWeapons = WeaponRows;
    // Has to follow the copy, which sets this row to shown again.
    mModules[EngineerRow].shown = mEngineerAllowed;
    mLoadoutChanged = false;
    // The wider of the two lists counts, so one column width serves both stages.
    mItemColumnWidth = std::max(getMaxItemWidth(mModules.data(), LoadoutModuleRowCount),
                                getMaxItemWidth(mWeapons.data(), LoadoutWeaponRowCount));
}

void LoadoutHelper::onWidgetClosed()
{
    HelperMenu::onWidgetClosed();
    ClientGame *game = getClientGame();
    // A menu closed before the fifth pick still has the false set in onActivated(), so no hint
    // appears.
    if (!mLoadoutChanged || !game) return;
    const bool zone = game->getGameType() && game->levelHasLoadoutZone();
    game->addInlineHelpItem(zone ? LoadoutChangedZoneHelpItem : LoadoutChangedRespawnHelpItem);
}

std::string LoadoutHelper::getCancelMessage() const
{
    return "Modifications canceled -- ship design unchanged.";
}

InputCode LoadoutHelper::getActivationKey() const
{
    ClientGame *game = getClientGame();
    return game ? game->getSettings()->getInputCodeManager().getBinding(BINDING_SHOWLOADOUTMENU) : KEY_NONE;
}

bool LoadoutHelper::isPicked(S32 row) const
{
    // Module and weapon rows are both numbered from zero, so only the picks of the current stage
    // are searched. With picks {0, 3, 2} the search covers just the 2, and weapon row 0 is still
    // free although module row 0 is taken.
    const bool modules = mSelectionCount < ModulesToPick;
    const auto begin = mSelections.begin() + (modules ? 0 : ModulesToPick);
    const auto end = mSelections.begin() + mSelectionCount;
    return std::find(begin, end, row) != end;
}

bool LoadoutHelper::processInputCode(InputCode code)
{
    if (HelperMenu::processInputCode(code)) return true;

    const bool modules = mSelectionCount < ModulesToPick;
    OverlayMenuItem *rows = modules ? mModules.data() : mWeapons.data();
    const S32 count = modules ? LoadoutModuleRowCount : LoadoutWeaponRowCount;
    OverlayMenuItem *found =
        std::find_if(rows, rows + count,
                     [code](const OverlayMenuItem &row) { return row.key == code || row.button == code; });
    // A hidden row counts as no match: with Engineer not allowed, its key is reported as
    // unhandled.
    if (found == rows + count || !found->shown) return false;

    const S32 row = S32(found - rows);
    // A repeated pick counts as handled but stores nothing, so the slots of one stage hold
    // different rows.
    if (isPicked(row)) return true;
    found->nameColor = found->helpColor = found->keyColor = &PickedColor;
    // The old count is the slot to fill. From here on "modules" still describes the stage before
    // this pick, so the tests below use the count.
    mSelections[size_t(mSelectionCount++)] = row;
    if (mSelectionCount == ModulesToPick) resetScrollTimer();
    if (mSelectionCount < ModulesToPick + WeaponsToPick) return true;

    // Slots follow the order of picking. Picks {0, 1, 0, 2, 4} give Turbo Boost and Shield
    // Generator, then Phaser, Triple and Mine Layer.
    LoadoutTracker loadout;
    for (S32 i = 0; i < ModulesToPick; i++)
        loadout.setModule(i, mModules[size_t(mSelections[size_t(i)])].itemValue);
    for (S32 i = 0; i < WeaponsToPick; i++)
        loadout.setWeapon(i, mWeapons[size_t(mSelections[size_t(ModulesToPick + i)])].itemValue);

    ClientGame *game = getClientGame();
    Ship *ship = game ? game->getLocalPlayerShip() : nullptr;
    // Without a ship there is nothing to compare with, so the design counts as changed.
    mLoadoutChanged = !ship || !ship->isLoadoutSameAs(loadout);
    if (GameConnection *connection = game ? game->getConnectionToServerGame() : nullptr)
    {
        game->displayShipDesignChangedMessage(
            loadout, "Modifications canceled -- new ship design same as the current");
        // Sent even when the design equals the current one; mLoadoutChanged affects only the hint.
        connection->c2sRequestLoadout(loadout.toU8Vector());
    }
    exitHelper();
    return true;
}

void LoadoutHelper::activateHelp(UIManager *uiManager)
{
    activateInstructionsPage(uiManager, mSelectionCount < ModulesToPick ? ModulesHelpPage : WeaponsHelpPage);
}

void LoadoutHelper::render()
{
    char title[TitleLength];
    if (mSelectionCount < ModulesToPick)
    {
        std::snprintf(title, sizeof(title), "Pick %d modules:", ModulesToPick);
        drawItemMenu(title, mModules.data(), LoadoutModuleRowCount, nullptr, 0, nullptr, nullptr, 0);
        return;
    }
    std::snprintf(title, sizeof(title), "Pick %d weapons:", WeaponsToPick);
    drawItemMenu(title, mWeapons.data(), LoadoutWeaponRowCount, mModules.data(), LoadoutModuleRowCount,
                 nullptr, nullptr, 0);
}

} // namespace Vyn
