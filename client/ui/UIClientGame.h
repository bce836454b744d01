// What the screens ask of the client game they belong to. The client game
// lives in the layer above and implements it; every screen is built with
// one and keeps it for its life. Main thread only.
#pragma once

#include "tnl/tnlAddress.h"

#include <string>

namespace Vyn
{

class GameSettings;
class UIManager;

class UIClientGame
{
  public:
    virtual ~UIClientGame() = default;

    virtual GameSettings *getSettings() = 0;
    // The game's screen manager; never null once the game is built.
    virtual UIManager *getUIManager() = 0;
    // A connection to a game server exists (being made or established).
    virtual bool hasConnectionToServer() const = 0;
    // The master connection's state text while one exists that is not
    // connected; "" when there is none or it is connected.
    virtual std::string getMasterConnectionStatus() const = 0;
    virtual void closeConnectionToGameServer() = 0;

    // ---- What the prompts hand back (each default does nothing) ----

    // Keeps the password for the next connect request and joins the server.
    virtual void submitServerAccessPassword(const TNL::Address &address, const std::string &password) {}
    // Submits a level-change or admin password; false without a connection.
    virtual bool submitPassword(const std::string &password) { return false; }
    // The name under which the server last joined is known; "" when none.
    virtual std::string getRequestedServerName() const { return ""; }
};

} // namespace Vyn
