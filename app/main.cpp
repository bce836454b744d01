// Entry point: start-up (which ends the run-and-exit options), then either a
// dedicated server hosting the level folder or the client's window and first
// screen, then the main loop.
#include "app/ProgramServices.h"
#include "client/ClientGame.h"
#include "client/ClientRoad.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "editor/EditorUserInterface.h"
#include "game/MainLoop.h"
#include "game/Startup.h"
#include "server/Hosting.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // Before start-up writes the settings: a Ctrl+C or SIGTERM from then on
    // ends the program between whole writes, never inside one.
    Vyn::installShutdownSignalHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    static Vyn::ProgramServices services;
    Vyn::setNeighbourServices(&services);
    static Vyn::ProgramCmdLineServices cmdLineServices;
    std::shared_ptr<Vyn::GameSettings> settings = Vyn::startUp(args, &cmdLineServices);

    Vyn::LoopClock clock;
    if (!settings->isDedicatedServer())
    {
        Vyn::startClientMedia(settings.get());
        if (Vyn::ClientGame *game = Vyn::createClientGame(settings))
            Vyn::registerEditorScreen(*game->getUIManager());
        Vyn::showConfigurationErrors(*settings);
        static Vyn::ClientWindow window;
        Vyn::MainLoop(clock, &window).run();
    }

    const std::string &levelFolder = Vyn::GameSettings::getFolderManager()->getLevelDir();
    auto levelSource = std::make_shared<Vyn::FolderLevelSource>(settings->getLevelList(), levelFolder);
    Vyn::gServerGame = Vyn::initHosting(settings, levelSource, false, true);

    Vyn::MainLoop(clock).run();
}
