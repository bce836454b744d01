// What the input events reach above the media: the current screen of a
// client game and the client game itself. The screen framework and the
// client game implement these; the event dispatch only calls them. Main
// thread only.
#pragma once

#include "config/InputCode.h"
#include "tnl/tnlTypes.h"

#include <array>

namespace Vyn
{

using namespace TNL;

class GameSettings;
class ScreenshotScreens;

// The eight stick directions, in the order of their values and their
// virtual buttons (STICK_1_LEFT + index).
enum StickDirection : S32
{
    Stick1Left = 0,
    Stick1Right,
    Stick1Up,
    Stick1Down,
    Stick2Left,
    Stick2Right,
    Stick2Up,
    Stick2Down,
    StickDirectionCount,
};

// Deflection of each direction, 0 to 1; the move builder reads them.
using StickValues = std::array<F32, StickDirectionCount>;

// A screen as the input events see it.
class InputScreen
{
  public:
    virtual ~InputScreen() = default;
    // True when the screen consumed the code.
    virtual bool onKeyDown(InputCode code) = 0;
    virtual void onKeyUp(InputCode code) = 0;
    virtual void onTextInput(char ch) = 0;
    // The mouse position in the screen geometry is already updated.
    virtual void onMouseMoved() = 0;
    // The level editor and its in-place menus run in the editor screen mode.
    virtual bool usesEditorScreenMode() const = 0;
};

// A client game as the input events see it.
class InputClientGame
{
  public:
    virtual ~InputClientGame() = default;
    // The current screen of the game's screen manager, or null.
    virtual InputScreen *getCurrentInputScreen() = 0;
    virtual StickValues &getStickValues() = 0;
    // The options menu (made on first use) picks the next display mode and
    // applies it.
    virtual void toggleDisplayMode() = 0;
    // The screens a screenshot redraws; may be null.
    virtual ScreenshotScreens *getScreenshotScreens() = 0;
    virtual GameSettings *getSettings() = 0;
};

} // namespace Vyn
