/*
 * Builds the player, team and robot menus and turns a chosen row into a request on the client or
 * its game type. The player and team lists clear and refill their items at the start of render, so
 * a row's callback carries only an index, and the screen resolves it when the row is chosen.
 * Picking someone for a team change leads from the player list to the team list, which receives
 * the name before it is activated. The robot counts are worked out on the client from freshly
 * counted teams. Once a request is made, control goes back to the game screen.
 */
#include "client/PlayerMenuUserInterface.h"

#include "client/ClientGame.h"
#include "client/HelpItemManager.h"
#include "client/MenuSupport.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"
#include "game/ClientInfo.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"

#include <algorithm>

namespace Vyn
{

namespace
{
// Every team of the client's view, with fresh player counts.
std::vector<const Team *> countedTeams(const Game &game)
{
    game.countTeamPlayers();
    std::vector<const Team *> teams;
    // The position in the result is the team index, which the team menu relies on when it hands a
    // row's index on.
    for (S32 i = 0; i < game.getTeamCount(); i++)
        teams.push_back(static_cast<const Team *>(game.getTeam(i)));
    return teams;
}

void moreRobots(UIClientGame *game, S32)
{
    ClientGame *client = toClientGame(game);
    // Without a game type no request is sent, but the help item still goes and the game screen
    // still comes back.
    if (GameType *gameType = client->getGameType<GameType>())
        gameType->c2sAddBots(countRobotsToAdd(*client), TNL::Vector<StringTableEntry>());
    // The suggestion to add robots has been taken.
    client->removeInlineHelpItem(UI::AddBotsHelpItem, true);
    game->getUIManager()->reactivateGameUserInterface();
}

void fewerRobots(UIClientGame *game, S32)
{
    ClientGame *client = toClientGame(game);
    // The count is taken once, before the first kick, so the requests already sent don't shorten
    // the loop.
    if (GameType *gameType = client->getGameType<GameType>())
        for (U32 i = countRobotsToKick(*client); i > 0; i--)
            gameType->c2sKickBot();
    game->getUIManager()->reactivateGameUserInterface();
}

void removeAllRobots(UIClientGame *game, S32)
{
    if (GameType *gameType = toClientGame(game)->getGameType<GameType>()) gameType->c2sKickBots();
    game->getUIManager()->reactivateGameUserInterface();
}
} // namespace

// Adds up how far each team falls short of the largest. Teams of 4, 2 and 3 give 0 + 2 + 1 = 3.
// Two teams of 3 give 0, so the number of teams, 2, is returned instead. With no teams the result
// is 0.
U32 countRobotsToAdd(const Game &game)
{
    const std::vector<const Team *> teams = countedTeams(game);
    S32 largest = 0;
    for (const Team *team : teams)
        largest = std::max(largest, team->getPlayerBotCount());
    U32 missing = 0;
    for (const Team *team : teams)
        missing += U32(largest - team->getPlayerBotCount());
    return missing > 0 ? missing : U32(teams.size());
}

// Each team's surplus over the smallest is capped by its robots, since people are not counted for
// removal. Teams of 5 with 3 robots, 4 with none and 3 with 1 give min(2, 3) + 0 + 0 = 2. Even
// teams fall back to one for each team that has a robot.
U32 countRobotsToKick(const Game &game)
{
    const std::vector<const Team *> teams = countedTeams(game);
    // The first team seeds the minimum below, so an empty list has to leave here.
    if (teams.empty()) return 0;
    S32 smallest = teams[0]->getPlayerBotCount();
    for (const Team *team : teams)
        smallest = std::min(smallest, team->getPlayerBotCount());
    U32 excess = 0, teamsWithRobots = 0;
    for (const Team *team : teams)
    {
        excess += U32(std::max(0, std::min(team->getPlayerBotCount() - smallest, team->getBotCount())));
        if (team->getBotCount() > 0) teamsWithRobots++;
    }
    return excess > 0 ? excess : teamsWithRobots;
}

void showPlayerActionMenu(UIManager *manager, PlayerAction action)
{
    PlayerMenuUserInterface *menu = manager->getScreen<PlayerMenuUserInterface>();
    // Set before activation, because the title and the effect of a choice both depend on it.
    menu->setAction(action);
    manager->activateScreen(menu);
}

void showTeamMenu(UIManager *manager, const std::string &playerName)
{
    TeamMenuUserInterface *menu = manager->getScreen<TeamMenuUserInterface>();
    menu->setNameToChange(playerName);
    manager->activateScreen(menu);
}

// ---- PlayerMenuUserInterface ----

PlayerMenuUserInterface::PlayerMenuUserInterface(UIClientGame *game) : MenuUserInterface(game) {}

void PlayerMenuUserInterface::buildItems()
{
    clearMenuItems();
    ClientGame *game = toClientGame(getGame());
    if (!game->hasConnectionToServer()) return;

    // Captures nothing: the screen is looked up again through the client that the callback is
    // given.
    const auto selected = [](UIClientGame *client, S32 index) {
        client->getUIManager()->getScreen<PlayerMenuUserInterface>()->playerSelected(index);
    };
    // The client index is stored in the item because sorting moves the rows, so a row's place no
    // longer tells whose it is.
    for (S32 i = 0; i < game->getClientCount(); i++)
    {
        const ClientInfo *info = game->getClientInfo(i);
        const std::string name = info->getName().getString();
        // Robot is tested first, so a robot is shown as one whatever its admin flag says.
        const PlayerType type =
            info->isRobot() ? PlayerTypeRobot : info->isAdmin() ? PlayerTypeAdmin : PlayerTypePlayer;
        auto *item = new PlayerMenuItem(i, name, selected, firstKeyOf(name), type);
        item->setUnselectedColor(game->getTeamColor(info->getTeamIndex()));
        addMenuItem(item);
    }
    sortMenuItems();
    mMenuTitle = mAction == PlayerActionKick ? "CHOOSE PLAYER TO KICK:" : "CHOOSE WHOSE TEAM TO CHANGE:";
}

void PlayerMenuUserInterface::render()
{
    buildItems();
    // After a lost connection buildItems has left the list empty, and nothing is drawn.
    if (!toClientGame(getGame())->hasConnectionToServer()) return;
    MenuUserInterface::render();
}

void PlayerMenuUserInterface::playerSelected(S32 index)
{
    std::string name;
    // The name comes from the row as it was shown, not from the client's list, whose indexes may
    // have shifted since the rows were built.
    for (const MenuItemPtr &item : mMenuItems)
        if (item->getIndex() == index) name = item->getLabel();

    UIManager *manager = getUIManager();
    if (mAction == PlayerActionChangeTeam)
    {
        // The team list takes over from here, so this path must not go on to the game screen as a
        // kick does.
        showTeamMenu(manager, name);
        return;
    }
    if (GameType *gameType = toClientGame(getGame())->getGameType<GameType>())
        gameType->c2sKickPlayer(StringTableEntry(name.c_str()));
    manager->reactivateGameUserInterface();
}

void PlayerMenuUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

// ---- TeamMenuUserInterface ----

TeamMenuUserInterface::TeamMenuUserInterface(UIClientGame *game) : MenuUserInterface(game)
{
    mMenuSubtitle = "[Human Players | Bots | Score]";
}

void TeamMenuUserInterface::buildItems()
{
    clearMenuItems();
    ClientGame *game = toClientGame(getGame());
    const std::vector<const Team *> teams = countedTeams(*game);
    const S32 current = game->getTeamIndexOfPlayer(StringTableEntry(mNameToChange.c_str()));
    const auto selected = [](UIClientGame *client, S32 index) {
        client->getUIManager()->getScreen<TeamMenuUserInterface>()->teamSelected(index);
    };
    for (size_t i = 0; i < teams.size(); i++)
        addMenuItem(new TeamMenuItem(S32(i), teams[i], selected, firstKeyOf(teams[i]->getName().getString()),
                                     S32(i) == current));

    mMenuTitle = "TEAM TO SWITCH ";
    // The local player's own name is left out: "TEAM TO SWITCH TO:" for oneself, "TEAM TO SWITCH
    // Ann TO:" for Ann.
    if (mNameToChange != game->getLocalClientInfo()->getName().getString()) mMenuTitle += mNameToChange + " ";
    mMenuTitle += "TO:";
}

void TeamMenuUserInterface::render()
{
    buildItems();
    MenuUserInterface::render();
}

void TeamMenuUserInterface::teamSelected(S32 index)
{
    ClientGame *game = toClientGame(getGame());
    UIManager *manager = getUIManager();
    const StringTableEntry name(mNameToChange.c_str());
    // Choosing the team the player is already on sends nothing and just closes the menu. The
    // second test of the previous screen keeps two null pointers from counting as a match.
    if (game->getTeamIndexOfPlayer(name) != index)
    {
        // Picked in the player list: an admin moves someone else.
        if (manager->getPrevScreen() == manager->findScreen(screenKeyOf<PlayerMenuUserInterface>()) &&
            manager->getPrevScreen())
            game->changePlayerTeam(name, index);
        else
            game->changeOwnTeam(index);
    }
    manager->reactivateGameUserInterface();
}

void TeamMenuUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

// ---- RobotsMenuUserInterface ----

RobotsMenuUserInterface::RobotsMenuUserInterface(UIClientGame *game) : MenuUserInterface(game) {}

void RobotsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    // The menu can be opened many times, so the old items go first or they would pile up.
    clearMenuItems();
    addMenuItem(new MenuItem("MORE ROBOTS", moreRobots, "Add a robot to each team", KEY_M));
    addMenuItem(new MenuItem("FEWER ROBOTS", fewerRobots, "Remove a robot from each team", KEY_F));
    addMenuItem(new MenuItem("REMOVE ALL ROBOTS", removeAllRobots, "Remove all robots from the game", KEY_R));
}

void RobotsMenuUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
