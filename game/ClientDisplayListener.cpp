#include "game/ClientDisplayListener.h"

#include "game/MainLoop.h"

namespace Vyn
{

void ClientDisplayListener::onDisplayModeChange()
{
    for (LocalClientGame *client : gClientGames)
        client->onDisplayModeChange();
}

} // namespace Vyn
