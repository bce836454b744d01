/*
 * Builds the host menu from the stored settings, writes its fields back and starts a server in
 * this process. Each activation makes the items anew, and saveSettings later finds them by
 * position, so the order of the items is shared knowledge between the two. Both ways on from the
 * menu, escape and the start item, save first. Starting then hands the settings and a source for
 * the level folder to the hosting code and keeps the result in gServerGame.
 */
#include "client/HostMenuUserInterface.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/MenuSupport.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "server/Hosting.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

namespace Vyn
{

namespace
{
// Positions in the menu, not free ids: they must follow the order in which onActivate adds the
// items. An item inserted in one place only would make saveSettings read the wrong fields, for
// instance a password as the description.
enum HostItem : S32
{
    StartHostingItem,
    RobotsItem,
    ServerNameItem,
    DescriptionItem,
    LevelChangePasswordItem,
    AdminPasswordItem,
    ConnectionPasswordItem,
    AllowMapDownloadsItem,
};

void addTextItem(MenuUserInterface &menu, const char *label, const std::string &value, const char *emptyText,
                 S32 maxLength, InputCode key, bool secret)
{
    auto *item = new TextEntryMenuItem(label, value, emptyText, "", maxLength, key);
    item->setSecret(secret);
    menu.addMenuItem(item);
}
} // namespace

// Saving comes first, so that what was just typed is in the settings before the server is set up
// from them.
void startHosting(UIClientGame *game)
{
    UIManager *manager = game->getUIManager();
    manager->getScreen<HostMenuUserInterface>()->saveSettings();

    ClientGame *client = toClientGame(game);
    const std::shared_ptr<GameSettings> settings = client->getSettingsPtr();
    // The source gets both the list of level names and the folder they are in.
    auto levelSource = std::make_shared<FolderLevelSource>(settings->getLevelList(),
                                                           GameSettings::getFolderManager()->getLevelDir());
    gServerGame = initHosting(settings, levelSource, false, false);
}

HostMenuUserInterface::HostMenuUserInterface(UIClientGame *game) : MenuUserInterface(game, "HOST A GAME:") {}

void HostMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    GameSettings *settings = getSettings();
    // The items are made again from the settings each time, so the fields show the stored values,
    // and text that was typed but not saved is gone.
    clearMenuItems();
    addMenuItem(new MenuItem("START HOSTING", [](UIClientGame *game, S32) { startHosting(game); }, "", KEY_H));
    addMenuItem(new MenuItem(
        "ROBOTS",
        [](UIClientGame *game, S32) { game->getUIManager()->activate<RobotOptionsMenuUserInterface>(); },
        "Add robots and adjust their settings", KEY_R));
    addTextItem(*this, "SERVER NAME:", settings->getHostName(), "<Vantrel Host>", HostNameLengthLimit, KEY_N, false);
    addTextItem(*this, "DESCRIPTION:", settings->getHostDescr(), "<Empty>", HostDescrLengthLimit, KEY_D, false);
    addTextItem(*this, "LEVEL CHANGE PASSWORD:", settings->getLevelChangePassword(), "<Anyone can change levels>",
                HostPasswordLengthLimit, KEY_L, true);
    addTextItem(*this, "ADMIN PASSWORD:", settings->getAdminPassword(), "<No remote admin access>",
                HostPasswordLengthLimit, KEY_A, true);
    addTextItem(*this, "CONNECTION PASSWORD:", settings->getServerPassword(), "<Anyone can connect>",
                HostPasswordLengthLimit, KEY_C, true);
    addMenuItem(new YesNoMenuItem("ALLOW MAP DOWNLOADS:", settings->getIniSettings().allowGetMap ? 1 : 0, "", KEY_M));
}

void HostMenuUserInterface::render()
{
    MenuUserInterface::render();
    // Drawn after the menu so that it lies on top; without a game screen there is no list, and
    // only the menu shows.
    if (GameUserInterface *play = toClientGame(getGame())->getGameUserInterface()) play->getLoadedLevelList().render();
}

void HostMenuUserInterface::onEscape()
{
    saveSettings();
    getUIManager()->returnToPreviousScreen();
}

// The menu has eight items and the last index is 7, so the count test lets the code pass only when
// every position read here exists. startHosting may call this on a menu that was never opened, and
// the stored settings then stay as they are.
void HostMenuUserInterface::saveSettings()
{
    // Before the first activation there are no fields to save.
    if (getMenuItemCount() <= AllowMapDownloadsItem) return;
    GameSettings *settings = getSettings();
    settings->setHostName(getMenuItem(ServerNameItem)->getValue(), true);
    settings->setHostDescr(getMenuItem(DescriptionItem)->getValue(), true);
    settings->setAdminPassword(getMenuItem(AdminPasswordItem)->getValue(), true);
    settings->setLevelChangePassword(getMenuItem(LevelChangePasswordItem)->getValue(), true);
    settings->setServerPassword(getMenuItem(ConnectionPasswordItem)->getValue(), true);
    // The item holds 1 for yes and 0 for no, as onActivate set it.
    settings->getIniSettings().allowGetMap = getMenuItem(AllowMapDownloadsItem)->getIntValue() != 0;
    settings->save();
}

} // namespace Vyn
