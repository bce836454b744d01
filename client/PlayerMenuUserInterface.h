// The menus that act on the people of the current game: the player list
// (an admin kicks one or picks one whose team is to change), the team list
// (the player's own team, or the picked player's), and the robots (more,
// fewer, none). The player and team lists are rebuilt every frame from the
// client's records, so joins and team changes show at once. Every request
// goes to the server, which checks the sender's rights. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"

#include <string>
#include <vector>

namespace Vyn
{

class Game;
class UIManager;

enum PlayerAction : S32
{
    PlayerActionKick = 0,
    PlayerActionChangeTeam = 1,
};

// The robots each choice asks for, from the client's view of the teams:
// more evens out the teams, or adds one to each when they are even; fewer
// takes away what makes the teams uneven, or one from each team that has
// any. The robot requests the server gets, in order: for more, one count;
// for fewer, the number of single-robot kicks.
U32 countRobotsToAdd(const Game &game);
U32 countRobotsToKick(const Game &game);

// Opens the player list for the action, remembering the current screen.
void showPlayerActionMenu(UIManager *manager, PlayerAction action);
// Opens the team list for the player, remembering the current screen.
void showTeamMenu(UIManager *manager, const std::string &playerName);

class PlayerMenuUserInterface : public MenuUserInterface
{
  public:
    explicit PlayerMenuUserInterface(UIClientGame *game);

    void render() override;
    void onEscape() override;
    // The rows for the players the client knows now, sorted.
    void buildItems();
    void playerSelected(S32 index);

    void setAction(PlayerAction action) { mAction = action; }
    PlayerAction getAction() const { return mAction; }

  private:
    PlayerAction mAction = PlayerActionKick;
};

class TeamMenuUserInterface : public MenuUserInterface
{
  public:
    explicit TeamMenuUserInterface(UIClientGame *game);

    void render() override;
    void onEscape() override;
    void buildItems();
    void teamSelected(S32 index);

    void setNameToChange(const std::string &name) { mNameToChange = name; }
    const std::string &getNameToChange() const { return mNameToChange; }

  private:
    std::string mNameToChange;
};

class RobotsMenuUserInterface : public MenuUserInterface
{
  public:
    explicit RobotsMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
};

} // namespace Vyn
