// The menu the player opens over the play screen. Its rows follow the
// player's role on the server: everyone gets options, help and quit; a
// level changer robots, levels, time and restart; an admin the kick
// command; anyone but the owner the password entry. The game type adds its
// team-switch rows. Rights gained by a password show at once. The menus
// only hide what the role does not allow: the server checks every request.
// Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"
#include "config/InputCodeManager.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlObject.h"

namespace Vyn
{

class ClientGame;
class InstructionsUserInterface;

constexpr U32 AddedTimeMs = 120000;
constexpr S32 RestartLevelIndex = -2; // asks for the current level again
constexpr U32 InputModeChangeAlertMs = 2800;

// The game type's rows: "SWITCH TEAMS" for a player, "CHANGE A PLAYER'S
// TEAM" for an admin, on team games of more than one team.
void addClientGameMenuOptions(ClientGame *game, const GameType *gameType, MenuUserInterface *menu);
void addAdminGameMenuOptions(ClientGame *game, const GameType *gameType, MenuUserInterface *menu);

class GameMenuUserInterface : public MenuUserInterface
{
  public:
    explicit GameMenuUserInterface(UIClientGame *game);
    ~GameMenuUserInterface() override;

    // Rebuilds after a role reply to a password.
    void idle(U32 timeDelta) override;
    void onActivate() override;
    // Keeps the rows; only the status line empties.
    void onReactivate() override;
    void onEscape() override;

    // The rows for the current role.
    void buildMenu();
    const GameType *getGameType() const;

  private:
    TNL::SafePtr<GameType> mGameType;
    InputMode mLastInputMode = INPUT_MODE_KEYBOARD;
};

// Leaves the game: the connection closes, a local server goes.
void quitGame(UIClientGame *game);

} // namespace Vyn
