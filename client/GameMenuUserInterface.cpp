/*
 * Builds the in-game menu from the player's role and the current game type, and carries out what
 * its rows do. Activation runs buildMenu, and idle runs it again once a pending role reply has
 * arrived. Row callbacks receive the game and look up the connection or game type when chosen, so
 * a row outliving either does nothing harmful with it. buildMenu also stores the input mode, which
 * onEscape compares with the mode at closing time. quitGame ends the session for a joined game and
 * for one hosted in this process.
 */
#include "client/GameMenuUserInterface.h"
#include "client/InstructionsUserInterface.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/LevelMenuUserInterface.h"
#include "client/MenuSupport.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/PlayerMenuUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/BindingSet.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "server/ServerGame.h"

namespace Vyn
{

namespace
{
// Without a game type the request is skipped, yet the menu still closes.
void addTime(UIClientGame *game, S32)
{
    if (GameType *gameType = toClientGame(game)->getGameType<GameType>()) gameType->c2sAddTime(AddedTimeMs);
    game->getUIManager()->returnToPreviousScreen();
}

void restartLevel(UIClientGame *game, S32)
{
    if (GameConnection *connection = toClientGame(game)->getConnectionToServerGame())
        connection->c2sRequestLevelChange(RestartLevelIndex, false);
    game->getUIManager()->returnToPreviousScreen();
}

void kickPlayer(UIClientGame *game, S32)
{
    showPlayerActionMenu(game->getUIManager(), PlayerActionKick);
}

void quitGameItem(UIClientGame *game, S32)
{
    quitGame(game);
}
} // namespace

void quitGame(UIClientGame *game)
{
    // A local server learns that it is closing before the client's connection drops, and is
    // deleted after that.
    if (gServerGame) gServerGame->beginClosing();
    game->closeConnectionToGameServer();
    if (!gServerGame) return;
    HostingGame *serverGame = gServerGame;
    // The global is cleared before the delete, so code run by the destructor that tests
    // gServerGame finds null rather than an object half torn down.
    gServerGame = nullptr;
    delete serverGame;
}

void addClientGameMenuOptions(ClientGame *game, const GameType *gameType, MenuUserInterface *menu)
{
    // Between levels (and before the first sync) there are no teams to switch to.
    if (!gameType->isTeamGame() || game->getTeamCount() < 2 || gameType->isBetweenLevels()) return;
    GameConnection *connection = game->getConnectionToServerGame();
    if (!connection) return;
    // Missing client info counts as not being an admin.
    const bool admin = connection->getClientInfo() && connection->getClientInfo()->isAdmin();
    // An admin gets the row even while the game type refuses team switches to others.
    if (gameType->canSwitchTeams() || admin)
    {
        menu->addMenuItem(new MenuItem(
            "SWITCH TEAMS",
            [](UIClientGame *client, S32) { toClientGame(client)->openTeamMenuOrSwitchTeams(); }, "", KEY_S,
            KEY_T));
        return;
    }
    menu->addMenuItem(new MessageMenuItem("WAITING FOR SERVER TO ALLOW", Colors::red));
    menu->addMenuItem(new MessageMenuItem("YOU TO SWITCH TEAMS AGAIN", Colors::red));
}

void addAdminGameMenuOptions(ClientGame *game, const GameType *gameType, MenuUserInterface *menu)
{
    if (!gameType->isTeamGame() || game->getTeamCount() < 2) return;
    menu->addMenuItem(new MenuItem(
        "CHANGE A PLAYER'S TEAM",
        [](UIClientGame *client, S32) { toClientGame(client)->openChangePlayerTeamMenu(); }, "", KEY_C));
}

GameMenuUserInterface::GameMenuUserInterface(UIClientGame *game) : MenuUserInterface(game, "GAME MENU:") {}

GameMenuUserInterface::~GameMenuUserInterface() = default;

const GameType *GameMenuUserInterface::getGameType() const
{
    // The safe pointer turns null when the game type is deleted, so callers must check the result.
    return mGameType.getPointer();
}

void GameMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    buildMenu();
    mMenuSubtitle.clear();
    mMenuSubtitleColor = Colors::cyan;
}

void GameMenuUserInterface::onReactivate()
{
    mMenuSubtitle.clear();
}

void GameMenuUserInterface::idle(U32 timeDelta)
{
    MenuUserInterface::idle(timeDelta);
    ClientGame *game = toClientGame(getGame());
    GameConnection *connection = game->getConnectionToServerGame();
    if (!connection || !connection->isAwaitingRoleReply() || !connection->isRoleReplyReceived()) return;
    // Clearing the flag makes this a single rebuild per reply; left set, the rows would be rebuilt
    // on each frame.
    connection->setAwaitingRoleReply(false);
    buildMenu();
}

void GameMenuUserInterface::buildMenu()
{
    ClientGame *game = toClientGame(getGame());
    // buildMenu runs repeatedly on the same object, so the old rows must go first or they would
    // appear twice.
    clearMenuItems();
    mLastInputMode = getSettings()->getInputMode();

    addMenuItem(new MenuItem("OPTIONS", openScreen<OptionsMenuUserInterface>, "", KEY_O));
    addMenuItem(new MenuItem("INSTRUCTIONS", openInstructions, "", KEY_I,
                             getInputCode(getSettings(), BINDING_HELP)));

    GameType *gameType = game->getGameType<GameType>();
    if (gameType)
    {
        mGameType = gameType;
        addClientGameMenuOptions(game, gameType, this);
    }

    GameConnection *connection = game->getConnectionToServerGame();
    // Null info skips all three role blocks below, leaving the common rows and those of the game
    // type.
    const ClientInfo *info = connection ? connection->getClientInfo() : nullptr;
    if (info && info->isLevelChanger())
    {
        addMenuItem(new MenuItem("ROBOTS", openScreen<RobotsMenuUserInterface>, "", KEY_B, KEY_R));
        addMenuItem(new MenuItem("PLAY DIFFERENT LEVEL", openScreen<LevelMenuUserInterface>, "",
                                 KEY_L, KEY_P));
        addMenuItem(new MenuItem("ADD TIME (2 MINS)", addTime, "", KEY_T, KEY_2));
        addMenuItem(new MenuItem("RESTART LEVEL", restartLevel, ""));
    }
    if (info && info->isAdmin())
    {
        if (gameType)
        {
            mGameType = gameType;
            addAdminGameMenuOptions(game, gameType, this);
        }
        addMenuItem(new MenuItem("KICK A PLAYER", kickPlayer, "", KEY_K));
    }
    if (info && !info->isOwner())
        addMenuItem(new MenuItem(
            "ENTER PASSWORD",
openScreen<LevelChangeOrAdminPasswordEntryUserInterface>, "", KEY_A, KEY_E));

    // Both rows run the same quit action; the label and the second key are what differ.
    if (getUIManager()->isScreenInStack(screenKeyOf<EditorUserInterface>()))
        addMenuItem(new MenuItem("RETURN TO EDITOR", quitGameItem, "", KEY_Q, KEY_R));
    else
        addMenuItem(new MenuItem("QUIT GAME", quitGameItem, "", KEY_Q));
}

void GameMenuUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
    // A mode changed since buildMenu ran asks the play screen for a 2800 ms alert; an unchanged
    // mode passes 0.
    const bool changed = getSettings()->getInputMode() != mLastInputMode;
    if (GameUserInterface *play = toClientGame(getGame())->getGameUserInterface())
        play->setInputModeChangeAlert(changed ? InputModeChangeAlertMs : 0);
}

} // namespace Vyn
