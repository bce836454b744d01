// Small helpers the client's menus share: the client game behind a
// screen's game, the shortcut key of a name, and item callbacks that open
// a screen. Main thread only.
#pragma once

#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/InputCode.h"

#include <string>

namespace Vyn
{

class ClientGame;

// The client game of a screen made for one.
ClientGame *toClientGame(UIClientGame *game);

// The key named by the text's first character; none when it names none.
InputCode firstKeyOf(const std::string &text);

// An item callback that opens the screen, remembering the current one.
template <class Screen> void openScreen(UIClientGame *game, S32)
{
    game->getUIManager()->activate<Screen>();
}

// The same for a screen of a layer not yet built, known by its key alone:
// nothing until that layer gives the screen manager its factory.
template <class Screen> void openScreenByKey(UIClientGame *game, S32)
{
    UIManager *manager = game->getUIManager();
    manager->activateScreen(manager->getScreen(screenKeyOf<Screen>()));
}

} // namespace Vyn
