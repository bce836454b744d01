/*
 * Runs the build menu as two states held in mSelectedItem: negative means the choices are on
 * screen, otherwise it is the row being placed. processInputCode moves from the first state to the
 * second and, on the module key, calls deploy, which checks the spot locally before asking the
 * server. setSelectedEngineeredObject changes the row from outside, by kind. mEntranceRequested
 * links deploy to exitHelper, which needs to know whether a teleporter entrance is still on its
 * way.
 */
#include "client/EngineerHelper.h"

#include "client/ClientGame.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "game/GameConnection.h"
#include "game/items/Teleporter.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/TeleporterRenderer.h"

#include <algorithm>

namespace Vyn
{

namespace
{
// The rows keep a pointer to this colour, so it has to live as long as they do.
const Color RowNameColor(0.1f, 1, 0.1f);
const Color PlacingColor(0, 1, 0);
const Color BuildableColor(0, 1, 0);
const Color BlockedColor(1, 0, 0);
constexpr const char *Title = "Choose One:";
constexpr S32 TitleWidthAllowance = 45;
constexpr S32 PlacingTextX = 15;
constexpr S32 PlacingTitleY = 184;
constexpr S32 PlacingInstructionY = 206;
constexpr S32 PlacingTextSize = 15;

constexpr const char *WallInstruction = "Aim at a spot on a wall, and activate the module again.";
constexpr const char *OpenSpaceInstruction = "Aim at a spot in open space, and activate the module again.";

// The exit row is never offered: the game selects it when the server has built an entrance.
const std::array<OverlayMenuItem, EngineerRowCount> Rows = {{
    {KEY_1, BUTTON_1, true, EngineerTurret, "Turret", &RowNameColor, "", nullptr, nullptr},
    {KEY_2, BUTTON_2, true, EngineerForceField, "Force Field", &RowNameColor, "", nullptr, nullptr},
    {KEY_3, BUTTON_3, true, EngineerTeleporterEntrance, "Teleporter", &RowNameColor, "", nullptr, nullptr},
    {KEY_4, BUTTON_4, false, EngineerTeleporterExit, "Teleporter Exit", &RowNameColor, "", nullptr, nullptr},
}};

const char *placementInstruction(S32 itemValue)
{
    // Anything but a turret or force field gets the open-space text, which covers both ends of a
    // teleporter.
    return itemValue == EngineerTurret || itemValue == EngineerForceField ? WallInstruction : OpenSpaceInstruction;
}

// The check the server runs on the request, made on the client's copy of the world.
bool canDeployHere(EngineerDeployer &deployer, ClientGame *game, Ship *ship, S32 kind)
{
    // On failure the reason stays in the deployer, where deploy reads it, so the caller passes in
    // its own instead of having one made here.
    return deployer.canDeploy(game->getGameObjDatabase(), ship, kind);
}
} // namespace

EngineerHelper::EngineerHelper() : mRows(Rows) {}
EngineerHelper::~EngineerHelper() = default;

void EngineerHelper::onActivated()
{
    HelperMenu::onActivated();
    mSelectedItem = -1;
    // A request from an earlier use must not make this one report an interruption.
    mEntranceRequested = false;
    mItemColumnWidth = std::max(getMaxItemWidth(mRows.data(), EngineerRowCount),
                                getStringWidth(HelperMenuContext, HelperItemTextSize, Title) - TitleWidthAllowance);
}

U32 EngineerHelper::getAnimationTime() const
{
    return isMenuBeingDisplayed() ? HelperMenu::getAnimationTime() : 0;
}

std::string EngineerHelper::getCancelMessage() const
{
    return "Engineered item not deployed";
}

S32 EngineerHelper::getSelectedObject() const
{
    // The menu test comes first because -1 can't be used as an index into the rows.
    return isMenuBeingDisplayed() ? -1 : mRows[size_t(mSelectedItem)].itemValue;
}

void EngineerHelper::setSelectedEngineeredObject(S32 itemValue)
{
    // Looks at hidden rows too, unlike the key search in processInputCode; otherwise the exit
    // could not be selected.
    const auto found = std::find_if(mRows.begin(), mRows.end(),
                                    [itemValue](const OverlayMenuItem &row) { return row.itemValue == itemValue; });
    if (found != mRows.end()) mSelectedItem = S32(found - mRows.begin());
    // Cleared whether or not a row matched: from here on exitHelper goes by the selected kind
    // alone.
    mEntranceRequested = false;
}

void EngineerHelper::exitHelper()
{
    ClientGame *game = getClientGame();
    GameConnection *connection = game ? game->getConnectionToServerGame() : nullptr;
    // An entrance asked for is built before this reaches the server (both
    // go in order), which then takes it down again rather than wait for an exit.
    const S32 kind = getSelectedObject();
    // Choosing the entrance and closing before asking for it sends nothing; closing after the
    // request does.
    const bool entranceComing = kind == EngineerTeleporterEntrance && mEntranceRequested;
    if ((kind == EngineerTeleporterExit || entranceComing) && connection)
        connection->c2sEngineerInterrupted(EngineerTeleporterExit);
    mEntranceRequested = false;
    // Comes last, after the selection and the flag have been used to decide on the message.
    HelperMenu::exitHelper();
}

bool EngineerHelper::isEngineerModuleKey(Ship *ship, InputCode code) const
{
    const InputCodeManager &keys = getClientGame()->getSettings()->getInputCodeManager();
    const LoadoutTracker &loadout = ship->getLoadout();
    // Each key counts only for its own slot: with the Engineer in slot 1, the key of module 1 does
    // not match. The ship must not be null.
    return (code == keys.getBinding(BINDING_ACTIVATEMODULE1) && loadout.getModule(0) == ModuleEngineer) ||
           (code == keys.getBinding(BINDING_ACTIVATEMODULE2) && loadout.getModule(1) == ModuleEngineer);
}

bool EngineerHelper::processInputCode(InputCode code)
{
    // The base class gets the key first, so what it handles reaches neither the choices nor the
    // placing.
    if (HelperMenu::processInputCode(code)) return true;
    ClientGame *game = getClientGame();
    Ship *ship = game ? game->getLocalPlayerShip() : nullptr;

    if (isMenuBeingDisplayed())
    {
        // Keyboard key and joystick button are both accepted, whatever the input mode, but only
        // for rows on display.
        const auto found = std::find_if(mRows.begin(), mRows.end(), [code](const OverlayMenuItem &row)
                                        { return row.shown && (row.key == code || row.button == code); });
        if (found != mRows.end())
        {
            mSelectedItem = S32(found - mRows.begin());
            return true;
        }
        // With a ship, only the module key closes the menu and other keys are passed on. Without
        // one, whichever key gets this far closes it.
        if (ship && !isEngineerModuleKey(ship, code)) return false;
        exitHelper();
        return true;
    }

    // While placing, keys other than the module's are left unhandled for the caller.
    if (!ship || !isEngineerModuleKey(ship, code)) return false;
    deploy(ship);
    return true;
}

void EngineerHelper::deploy(Ship *ship)
{
    ClientGame *game = getClientGame();
    const S32 kind = getSelectedObject();
    // Declared before the deployer, which is given its address, so that it is destroyed after it.
    TeleporterMaker teleporters;
    EngineerDeployer deployer(&teleporters);
    // A refusal shows its reason and sends nothing. In either case the row stays selected, so the
    // player can aim and press again.
    if (!canDeployHere(deployer, game, ship, kind))
        game->showErrorLine(deployer.getErrorMessage().c_str());
    else if (GameConnection *connection = game->getConnectionToServerGame())
    {
        connection->c2sEngineerDeployObject(U32(kind));
        // Set only once the request has been sent; without a connection there is no entrance to
        // call off.
        if (kind == EngineerTeleporterEntrance) mEntranceRequested = true;
    }
}

void EngineerHelper::render()
{
    if (isMenuBeingDisplayed())
    {
        drawItemMenu(Title, mRows.data(), EngineerRowCount, nullptr, 0, nullptr, nullptr, 0);
        return;
    }
    const OverlayMenuItem &row = mRows[size_t(mSelectedItem)];
    // Pushed and popped as a pair; a return between the two would leave this font context in force
    // for later drawing.
    FontManager::pushFontContext(HelperMenuContext);
    glColor(PlacingColor);
    drawStringf(PlacingTextX, PlacingTitleY, PlacingTextSize, "Placing %s.", row.name);
    drawString(PlacingTextX, PlacingInstructionY, PlacingTextSize, placementInstruction(row.itemValue));
    FontManager::popFontContext();
}

void EngineerHelper::renderDeploymentMarker(Ship *ship) const
{
    ClientGame *game = getClientGame();
    const S32 kind = getSelectedObject();
    Point position, normal;
    // The kind is tested before the search, so the menu state, -1, is not passed on. The search
    // fills in position, the only result used below.
    if (!game || !ship || kind < 0 || !findDeployPoint(ship, kind, position, normal)) return;

    TeleporterMaker teleporters;
    EngineerDeployer deployer(&teleporters);
    // The same check deploy makes, so the colour tells beforehand whether a press at this spot
    // would be sent or refused.
    const Color &color = canDeployHere(deployer, game, ship, kind) ? BuildableColor : BlockedColor;
    if (kind == EngineerTurret || kind == EngineerForceField)
        drawHollowSquare(position, F32(EngineerMarkerHalfSize), &color);
    else
        renderTeleporterRing(position, EngineerMarkerRingRadius, color);
}

} // namespace Vyn
