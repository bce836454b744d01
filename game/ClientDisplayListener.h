// Hands the video system's display-mode notice to the current screen of
// every client game. Start-up of a client installs one with
// VideoSystem::setDisplayModeListener; the script console adds its re-layout
// by overriding onDisplayRecreated. Main thread only.
#pragma once

#include "client/media/VideoSystem.h"

namespace Vyn
{

class ClientDisplayListener : public DisplayModeListener
{
  public:
    void onDisplayModeChange() override;
};

} // namespace Vyn
