/*
 * Builds the main menu and the login form and connects their items to callbacks. The main menu
 * gets its items once, at construction, while the name entry rebuilds its own from the settings on
 * each activation. A callback receives only the game, so playFromNameEntry() finds the form again
 * through the screen manager and reads its fields by position, which ties it to the order in
 * buildItems(). The main menu also keeps the message of the day and raises the outdated-version
 * box.
 */
#include "client/MainMenuUserInterface.h"
#include "client/InstructionsUserInterface.h"

#include "client/ClientGame.h"
#include "client/HighScoresUserInterface.h"
#include "client/HostMenuUserInterface.h"
#include "client/MenuSupport.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/CreditsUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/LineEditor.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/ToggleMenuItem.h"
#include "client/ui/UIManager.h"
#include "config/BindingSet.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/MainLoop.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "tnl/tnlNetConnection.h"

namespace Vyn
{

namespace
{
constexpr S32 FooterRise = 31;
constexpr S32 FooterSize = 16;
constexpr S32 NameLengthLimit = 32;
constexpr S32 HelpTextSize = 15;
constexpr S32 FirstHelpRise = 55;
constexpr S32 SecondHelpRise = 35;
constexpr S32 MenuFooterRoom = 30;
constexpr S32 ReasonBoxOffset = -190;

inline constexpr const char *MainMenuFooter = "join us @ the Vantrel forums";
inline constexpr const char *OutdatedVersionText =
    "You are running an older version of Vantrel.  You will only be able to play with players who still "
    "have the same outdated version.\n\nThe latest version is on the Vantrel web site.";
inline constexpr const char *ReservedNameHelp =
    "A password is only needed if you are using a reserved name.  You can reserve your";
inline constexpr const char *ReservedNameHelp2 = "nickname by registering, free of charge, on the Vantrel forums.";
const std::string ReasonLines[] = {
    "If you have reserved this name by registering for",
    "the forums, enter your forum password below. Otherwise,",
    "this user name may be reserved. Please choose another.",
};

// Uses neither argument, so both onEscape() methods can call it directly with 0.
void quitProgram(UIClientGame *, S32)
{
    // The main loop ends the program at the end of this pass, saving the INI.
    requestShutdown();
}

void openEditor(UIClientGame *game, S32)
{
    toClientGame(game)->setLevelDatabaseId(0);
    // Each visit asks for the level anew instead of reopening the last one.
    UIManager *manager = game->getUIManager();
    UserInterface *editor = manager->getScreen(screenKeyOf<EditorUserInterface>());
    // The manager returns a plain UserInterface, so the cast asks at run time whether the screen
    // takes a level name. For another kind of screen, or a null pointer, it yields null and the
    // call is skipped.
    if (auto *target = dynamic_cast<EditorLevelNameTarget *>(editor)) target->setLevelFileName("");
    manager->activateScreen(editor);
}

void playFromNameEntry(UIClientGame *game, S32)
{
    UIManager *manager = game->getUIManager();
    auto *menu = static_cast<MenuUserInterface *>(manager->getScreen<NameEntryUserInterface>());
    // The form is left before its fields are read. Leaving doesn't call buildItems(), which
    // empties the list on the form's next activation. With no screen to go back to, the main menu
    // takes its place.
    if (manager->hasPrevScreen())
        manager->returnToPreviousScreen();
    else
        manager->activate<MainMenuUserInterface>();

    const std::string name = menu->getMenuItem(1)->getValueForWritingToLevelFile();
    std::string password;
    bool savePassword = false;
    // buildItems() adds the password and the save choice together, so a count above 2 vouches for
    // item 3 as well. With fewer items the password stays empty and isn't to be saved.
    if (menu->getMenuItemCount() > 2)
    {
        password = menu->getMenuItem(2)->getValueForWritingToLevelFile();
        savePassword = menu->getMenuItem(3)->getIntValue() != 0;
    }
    toClientGame(game)->userEnteredLoginCredentials(name, password, savePassword);
}
} // namespace

// ---- MainMenuUserInterface ----

MainMenuUserInterface::MainMenuUserInterface(UIClientGame *game) : MenuUserInterfaceWithIntroductoryAnimation(game)
{
    mMenuTitle.clear();
    mRenderInstructions = false;
    // Looked up once, at construction, so the item keeps this key if the help binding changes
    // later.
    const InputCode helpKey = getInputCode(getSettings(), BINDING_HELP);
    addMenuItem(new MenuItem("JOIN LAN/INTERNET GAME", openScreen<QueryServersUserInterface>, "", KEY_J));
    addMenuItem(new MenuItem("HOST GAME", openScreen<HostMenuUserInterface>, "", KEY_H));
    addMenuItem(new MenuItem("SUPER SECRET", openInstructions, "", KEY_I, helpKey));
    addMenuItem(new MenuItem("OPTIONS", openScreen<OptionsMenuUserInterface>, "", KEY_O));
    addMenuItem(new MenuItem("HIGH SCORES", openScreen<HighScoresUserInterface>, "", KEY_S));
    addMenuItem(new MenuItem("LEVEL EDITOR", openEditor, "", KEY_L, KEY_E));
    addMenuItem(new MenuItem("CREDITS", openScreen<CreditsUserInterface>, "", KEY_C));
    addMenuItem(new MenuItem("QUIT", quitProgram, "", KEY_Q));
}

void MainMenuUserInterface::renderExtras()
{
    glColor(Colors::white);
    drawCenteredString(VideoSystem::getScreenInfo().getGameCanvasHeight() - FooterRise, FooterSize, MainMenuFooter);
}

bool MainMenuUserInterface::isStill() const
{
    const UIClientGame *game = getGame();
    // The game pointer is tested first, and without a game there is no connection to disturb the
    // stillness.
    return mFadeInTimer.getCurrent() == 0 && mNoticeTimer.getCurrent() == 0 && !isScrolling() &&
           !(game && game->hasConnectionToServer());
}

void MainMenuUserInterface::onEscape()
{
    quitProgram(getGame(), 0);
}

void MainMenuUserInterface::setMOTD(const std::string &text)
{
    // A text shorter than the limit is kept whole, and an empty one clears the message, because
    // substr() stops at the end of the string.
    mMotd = text.substr(0, MotdLimit);
    mMotdArrivalTime = toClientGame(getGame())->getCurrentTime();
}

void MainMenuUserInterface::setNeedToUpgrade(bool needToUpgrade)
{
    mNeedToUpgrade = needToUpgrade;
    // The flag follows each report, but the box depends on mUpgradeAlertShown too. Reports of
    // true, false and true open it once, since nothing here sets that flag back.
    if (needToUpgrade && !mUpgradeAlertShown) showUpgradeAlert();
}

void MainMenuUserInterface::showUpgradeAlert()
{
    UIManager *manager = getUIManager();
    ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
    // The box comes from the screen manager and may still hold an earlier message, so it is
    // emptied before the new title and text go in.
    box->clearMessage();
    box->setTitle(OutdatedVersionTitle);
    box->setMessage(OutdatedVersionText);
    manager->activateScreen(box);
    mUpgradeAlertShown = true;
}

// ---- NameEntryUserInterface ----

NameEntryUserInterface::NameEntryUserInterface(UIClientGame *game) : MenuUserInterfaceWithIntroductoryAnimation(game)
{
    mMenuTitle.clear();
    mRenderInstructions = false;
}

void NameEntryUserInterface::setReactivationReason(S32 reason)
{
    // Only stored here; renderExtras() decides on each drawing whether the reason calls for the
    // box.
    mReactivationReason = reason;
    mMenuTitle.clear();
}

void NameEntryUserInterface::onActivate()
{
    MenuUserInterfaceWithIntroductoryAnimation::onActivate();
    // Rebuilding on each activation discards what was typed but not submitted and shows the stored
    // name and password again.
    buildItems();
    toClientGame(getGame())->setReadyToConnectToMaster(false);
}

void NameEntryUserInterface::buildItems()
{
    GameSettings *settings = getSettings();
    IniSettings &ini = settings->getIniSettings();
    mRenderSpecialInstructions = false;
    // Without this, a second activation would add the four items again behind the old ones. The
    // positions are 0 PLAY, 1 nickname, 2 password and 3 save choice; playFromNameEntry() reads 1
    // to 3 by number, so a new item belongs at the end.
    clearMenuItems();
    addMenuItem(new MenuItem("PLAY", playFromNameEntry, ""));

    auto *name = new TextEntryMenuItem("NICKNAME:", ini.settings.getStrVal("LastName"), ini.defaultName, "",
                                       NameLengthLimit);
    name->setFilter(FilterNoQuotes);
    addMenuItem(name);

    const std::string &password = settings->getPlayerPassword();
    auto *passwordItem = new TextEntryMenuItem("PASSWORD:", password, "", "", NameLengthLimit);
    passwordItem->setSecret(true);
    addMenuItem(passwordItem);

    // Starts at yes just when a password is already stored, so playing without touching the form
    // repeats the earlier choice.
    auto *save = new YesNoMenuItem("SAVE PASSWORD:", password.empty() ? 0 : 1, "");
    save->setSize(MenuItemSizeSmall);
    addMenuItem(save);
}

void NameEntryUserInterface::renderExtras()
{
    // Both help lines are placed from y0, which rises by 30 when the menu's instructions need the
    // room. On a canvas 600 high without instructions they are drawn at 545 and 565.
    const S32 y0 = VideoSystem::getScreenInfo().getGameCanvasHeight() - (mRenderInstructions ? MenuFooterRoom : 0);
    glColor(Colors::green);
    drawCenteredString(y0 - FirstHelpRise, HelpTextSize, ReservedNameHelp);
    drawCenteredString(y0 - SecondHelpRise, HelpTextSize, ReservedNameHelp2);

    // Only these two codes bring up the box; any other reason leaves just the help lines.
    if (mReactivationReason == TNL::NetConnection::CodeBadLogin ||
        mReactivationReason == TNL::NetConnection::CodeBadName)
        renderMessageBox(InvalidNameTitle, "", ReasonLines, S32(std::size(ReasonLines)), ReasonBoxOffset,
                         MessageBoxStyleError);
}

void NameEntryUserInterface::onEscape()
{
    quitProgram(getGame(), 0);
}

} // namespace Vyn
