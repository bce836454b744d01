// The client's start-up and window: the media (input, joystick, video,
// cursors, display mode), the one client game in gClientGames with its first
// screen, the "CONFIGURATION ERROR" screen, and the window as the main loop
// draws and polls it. Main thread only.
#pragma once

#include "game/MainLoop.h"

#include <memory>

namespace Vyn
{

class ClientGame;
class GameSettings;

// Input states, joystick presets and subsystem, video, text input, cursors
// and the display mode. A video failure ends the process (code 0).
void startClientMedia(GameSettings *settings);

// Makes the client game, seeds the generator, fills the identity nonce,
// appends it to gClientGames and activates the name entry (no nickname) or
// the main menu; then starts the in-game console and the first font. The
// game belongs to gClientGames until shutdown.
ClientGame *createClientGame(const std::shared_ptr<GameSettings> &settings);

// The settings' configuration errors, numbered, on every client game.
void showConfigurationErrors(GameSettings &settings);

// The joystick and the window at the end of the client.
void shutdownClientMedia(GameSettings &settings);

class ClientWindow : public LoopWindow
{
  public:
    void beginFrame() override;
    void endFrame() override;
    // Every event, of whatever kind, has the games draw their next frame.
    bool dispatchEvents() override;
    void waitForEvents(U32 ms) override;
};

} // namespace Vyn
