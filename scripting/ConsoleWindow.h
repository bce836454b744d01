// The pull-down console window as the console runner uses it. The user
// interface implements it (drawing, text editing, sliding) and hands the
// console a factory at start-up. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace Vyn
{

class ConsoleWindow
{
  public:
    virtual ~ConsoleWindow() = default;

    // Appends the text as it is.
    virtual void appendText(const char *text) = 0;
    // True when the window used the character or key.
    virtual bool onChar(char character) = 0;
    virtual bool onKeyDown(TNL::S32 inputCode, bool shiftDown) = 0;
    virtual void render(bool cursorBlinkPhase) = 0;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Called with each line the player enters.
    virtual void setEnteredLineHandler(std::function<void(const std::string &)> handler) = 0;
    virtual void recreateFontTexture() = 0;
    virtual void onResize() = 0;
};

// Makes the window; null when none can be made.
using ConsoleWindowFactory = std::function<std::unique_ptr<ConsoleWindow>()>;

} // namespace Vyn
