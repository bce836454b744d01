// A small client game for the screen framework's tests: settings of the
// test's own, a screen manager, the connection and master states the screens
// ask about, and the input face the event dispatch talks to, whose current
// screen is the manager's. The client game proper comes with the client.
#pragma once

#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "client/ui/UserInterface.h"
#include "config/GameSettings.h"
#include "media/InputTargets.h"

#include <string>

namespace Vyn::TestSupport
{

class TestClientGame : public UIClientGame, public InputClientGame
{
  public:
    explicit TestClientGame(GameSettings &settings) : mSettings(settings) { mManager.setClientGame(this); }

    // ---- UIClientGame ----
    GameSettings *getSettings() override { return &mSettings; }
    UIManager *getUIManager() override { return &mManager; }
    bool hasConnectionToServer() const override { return connectedToServer; }
    std::string getMasterConnectionStatus() const override { return masterStatus; }
    void closeConnectionToGameServer() override
    {
        connectionsClosed++;
        connectedToServer = false;
    }

    // ---- InputClientGame ----
    InputScreen *getCurrentInputScreen() override { return mManager.getCurrentScreen(); }
    StickValues &getStickValues() override { return sticks; }
    void toggleDisplayMode() override {}
    ScreenshotScreens *getScreenshotScreens() override { return &mManager; }

    UIManager &manager() { return mManager; }

    bool connectedToServer = false;
    std::string masterStatus;
    int connectionsClosed = 0;
    StickValues sticks{};

  private:
    GameSettings &mSettings;
    UIManager mManager;
};

} // namespace Vyn::TestSupport
