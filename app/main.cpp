// Entry point: start-up (which ends the run-and-exit options), then a
// dedicated server hosting the level folder, then the main loop. Started
// without -dedicated the program says so and exits with code 1.
#include "app/ProgramServices.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/MainLoop.h"
#include "game/Startup.h"
#include "server/Hosting.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <cstdio>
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

    if (!settings->isDedicatedServer())
    {
        std::printf("The game client is not built yet; start a dedicated server with -dedicated.\n");
        Vyn::exitProcess(1);
    }

    const std::string &levelFolder = Vyn::GameSettings::getFolderManager()->getLevelDir();
    auto levelSource = std::make_shared<Vyn::FolderLevelSource>(settings->getLevelList(), levelFolder);
    Vyn::gServerGame = Vyn::initHosting(settings, levelSource, false, true);

    Vyn::LoopClock clock;
    Vyn::MainLoop(clock).run();
}
