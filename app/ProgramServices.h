// The services of the libraries above the game core that start-up and the
// shutdown path reach through NeighbourServices. main installs one instance
// before start-up. Main thread only.
#pragma once

#include "game/MainLoop.h"

namespace Vyn
{

class ProgramServices : public NeighbourServices
{
  public:
    // Clients and dedicated servers alike.
    void initSound(SfxSet sfxSet, const std::string &sfxDir, const std::string &musicDir,
                   TNL::F32 musicVolume) override;
    void shutdownSound() override;
};

} // namespace Vyn
