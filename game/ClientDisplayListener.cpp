/*
 * Turns each video notice into a direct call, keeping no state; with gClientGames empty, a mode
 * change reaches nobody.
 */
#include "game/ClientDisplayListener.h"

#include "game/MainLoop.h"

namespace Vyn
{

void ClientDisplayListener::onDisplayRecreated()
{
    getNeighbourServices().consoleDisplayRecreated();
}

void ClientDisplayListener::onWindowResized()
{
    getNeighbourServices().consoleResized();
}

void ClientDisplayListener::onDisplayModeChange()
{
    for (LocalClientGame *client : gClientGames)
        client->onDisplayModeChange();
}

} // namespace Vyn
