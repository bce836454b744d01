// The services of the libraries above the game core that start-up and the
// shutdown path reach through NeighbourServices. main installs one instance
// before start-up. Main thread only.
#pragma once

#include "game/MainLoop.h"
#include "game/TransferResource.h"

namespace Vyn
{

class ProgramServices : public NeighbourServices
{
  public:
    // The interpreter: its helper-script folder, start and end.
    void setScriptingDir(const std::string &folder) override;
    void startLua() override;
    void deleteEventManager() override;
    void shutdownLua() override;
    // A finished log line for the in-game script console.
    void consoleOutput(const char *text) override;
    void consoleDisplayRecreated() override;
    void consoleResized() override;

    // Clients and dedicated servers alike.
    void initSound(SfxSet sfxSet, const std::string &sfxDir, const std::string &musicDir,
                   TNL::F32 musicVolume) override;
    void shutdownSound() override;
    void shutdownClientMedia(GameSettings &settings) override;
};

// The run-and-exit commands, with the rules text of the game types.
class ProgramCmdLineServices : public GameCmdLineServices
{
  public:
    void printRules() override;
};

} // namespace Vyn
