// The host menu: the server's name, description and three passwords,
// whether players may download the level, the robot options, and START
// HOSTING, which saves these settings and starts a server in this process
// on the level folder's levels. The main loop then loads them, and the
// client joins. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"

namespace Vyn
{

constexpr S32 HostNameLengthLimit = 40;
constexpr S32 HostDescrLengthLimit = 254;
constexpr S32 HostPasswordLengthLimit = 32;

class HostMenuUserInterface : public MenuUserInterface
{
  public:
    explicit HostMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    // The menu, then the lines of levels a starting server has loaded.
    void render() override;
    void onEscape() override;

    // The fields into the host settings and the INI file.
    void saveSettings();
};

// Saves the host menu's settings and starts the local server; without
// levels the hosting start-up shows its error and no server runs.
void startHosting(UIClientGame *game);

} // namespace Vyn
