/*
 * Brings up and takes down the client's SDL side, creates the client game with its first screen,
 * and runs the window from frame to frame. Games created here join gClientGames, the list that the
 * error display and the event loop walk through. The media must be started before a frame is
 * drawn, and drawing belongs between beginFrame, which clears, and endFrame, which shows the
 * result.
 */
#include "client/ClientRoad.h"

#include "client/ClientGame.h"
#include "client/HttpRequest.h"
#include "client/LevelDatabaseJobs.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/OglConsoleWindow.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "game/ClientInfo.h"
#include "media/Cursor.h"
#include "media/Event.h"
#include "media/FontManager.h"
#include "media/Joystick.h"
#include "media/VideoSystem.h"
#include "scripting/Console.h"

#include <GL/gl.h>
#include <SDL.h>

#include <vector>

namespace Vyn
{

namespace
{
// Gives null for a client of another kind, so callers have to test the result and skip such
// entries.
ClientGame *asClientGame(LocalClientGame *client)
{
    return dynamic_cast<ClientGame *>(client);
}
} // namespace

void startClientMedia(GameSettings *settings)
{
    InputCodeManager::resetStates();
    readJoystickPresets(settings);
    // With no flags SDL_Init starts no subsystem; joystick and video are brought up by their own
    // calls below.
    SDL_Init(0);
    Joystick::startJoystickSubsystem();
    Joystick::openSelectedJoystick(settings, false);
    if (!VideoSystem::initVideo()) shutdownAndExit(gServerGame);
    SDL_StartTextInput();
    Cursor::init();
    // No remembered mode: applying the INI's mode always rebuilds the window.
    settings->getIniSettings().oldDisplayMode = DISPLAY_MODE_UNKNOWN;
    VideoSystem::applyDisplayMode(settings, false, false);
}

ClientGame *createClientGame(const std::shared_ptr<GameSettings> &settings)
{
    // A dedicated server has no client: the caller gets null and gClientGames stays as it was.
    if (settings->isDedicatedServer()) return nullptr;

    const IniSettings &ini = settings->getIniSettings();
    TNL::Address bindAddress(TNL::IPProtocol, TNL::Address::Any, ini.clientPortNumber);
    auto *game = new ClientGame(bindAddress, settings, new UIManager());
    game->getUIManager()->getScreen<LevelNameEntryUserInterface>()->setString(ini.lastEditorName);
    seedRandomNumberGenerator(settings->getIniSettings().settings.getVal<std::string>("LastName"));
    game->getLocalClientInfo()->getId()->getRandom();
    gClientGames.push_back(game);

    if (settings->isNicknameUnset())
    {
        // Without a nickname the master connection is not enabled yet; userEnteredLoginCredentials
        // does that once a name is entered.
        game->getUIManager()->activate<NameEntryUserInterface>();
        seedRandomNumberGenerator(settings->getIniSettings().settings.getVal<std::string>("LastName"));
    }
    else
    {
        game->getUIManager()->activate<MainMenuUserInterface>();
        game->setReadyToConnectToMaster(true);
        seedRandomNumberGenerator(settings->getPlayerName());
    }
    gConsole.setWindowFactory(makeOglConsoleWindow);
    gConsole.initialize();
    FontManager::setFont(0);
    return game;
}

void showConfigurationErrors(GameSettings &settings)
{
    const std::vector<std::string> errors = settings.getConfigurationErrors();
    if (errors.empty()) return;

    std::string body;
    // Numbers the errors from 1, one to a line, as in "1.  first error".
    for (size_t i = 0; i < errors.size(); i++)
        body += std::to_string(i + 1) + ".  " + errors[i] + "\n";
    for (LocalClientGame *client : gClientGames)
    {
        ClientGame *game = asClientGame(client);
        if (!game) continue;
        ErrorMessageUserInterface *screen = game->getUIManager()->getErrorMessageUserInterface();
        screen->clearMessage();
        screen->setTitle("CONFIGURATION ERROR");
        screen->setMessage(body);
        game->getUIManager()->activateErrorMessageScreen(true);
    }
}

void shutdownClientMedia(GameSettings &settings)
{
    Joystick::shutdownJoystick();
    gConsole.quit();
    VideoSystem::shutdown(&settings);
    // A download makes two requests, each ended by its timeout at the latest.
    LevelDatabaseResultQueue::waitForRunningJobs(2 * HttpRequest::DefaultTimeoutMs + 1000);
}

void ClientWindow::beginFrame()
{
    // Clearing and resetting the matrix keep the last frame's picture and transforms out of this
    // one.
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ClientWindow::endFrame()
{
    SDL_GL_SwapWindow(VideoSystem::getWindow());
}

bool ClientWindow::dispatchEvents()
{
    std::vector<InputClientGame *> games;
    for (LocalClientGame *client : gClientGames)
        if (ClientGame *game = asClientGame(client)) games.push_back(game);
    // Counts the events taken, so that a redraw is requested only when there were some.
    S32 taken = 0;
    const bool goOn = pollSdlEvents(games, &taken);
    if (taken > 0)
        for (LocalClientGame *client : gClientGames)
            if (ClientGame *game = asClientGame(client)) game->getUIManager()->redrawNextFrame();
    return goOn;
}

void ClientWindow::waitForEvents(U32 ms)
{
    // With a null event pointer SDL leaves the event in the queue, so the next dispatchEvents
    // still receives it.
    SDL_WaitEventTimeout(nullptr, S32(ms));
}

} // namespace Vyn
