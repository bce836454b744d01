// Hands the video system's notices on: the rebuilt display and a resized
// window to the script console (through the neighbour services, since it
// lives above the game core) and the new display mode to the current screen
// of every client game. Start-up of a client installs one with
// VideoSystem::setDisplayModeListener. Main thread only.
#pragma once

#include "media/VideoSystem.h"

namespace Vyn
{

class ClientDisplayListener : public DisplayModeListener
{
  public:
    void onDisplayRecreated() override;
    void onDisplayModeChange() override;
    void onWindowResized() override;
};

} // namespace Vyn
