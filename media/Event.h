// SDL events turned into what the client understands: input codes pressed
// and released (keys, mouse buttons and wheel, joystick buttons, the D-pad
// and the two sticks as eight virtual buttons), typed characters, mouse
// positions in window and canvas units, stick deflections and window
// resizes. Two keys never reach a screen: Alt+Enter (the next display mode)
// and Ctrl+Q (a screenshot).
//
// The main loop polls SDL, keeps the quit event and hands every other one
// to dispatchSdlEvent once for each client game. A static facility: the
// text-input gate, the joystick button mask, the hat state, the stick bits
// and the raw axes are process-wide, shared by all client games. Events for
// a game without a current screen still update the key states, the mouse
// position and the stick values; key presses then count as not consumed.
// Main thread only.
#pragma once

#include "config/InputCode.h"
#include "core/DisplayMode.h"
#include "media/InputTargets.h"
#include "tnl/tnlTypes.h"

#include <vector>

union SDL_Event;
struct SDL_KeyboardEvent;

namespace Vyn
{

using namespace TNL;

// Raw units of the 16-bit signed axis.
constexpr S32 MoveStickDeadZone = 4900;  // below it the move stick reads 0
constexpr S32 MoveStickFullZone = 30000; // above it the move stick reads 1
constexpr F32 AxisFullDeflection = 32767;
constexpr F32 StickButtonThreshold = 0.5f; // a virtual stick button is down above it
constexpr S32 RawAxisCount = 32;

// Direction bits of the two sticks (bit i is StickDirection i).
constexpr U32 MoveStickLeftRightBits = 0x03;
constexpr U32 MoveStickUpDownBits = 0x0C;
constexpr U32 ShootStickLeftRightBits = 0x30;
constexpr U32 ShootStickUpDownBits = 0xC0;

// Handles one event for one client game.
void dispatchSdlEvent(InputClientGame *game, const SDL_Event &event);

// Takes every pending SDL event: each goes to dispatchSdlEvent once for each
// game, and the quit event ends the polling with false. The count of events
// taken, when asked for, includes the quit event.
bool pollSdlEvents(const std::vector<InputClientGame *> &games, S32 *taken = nullptr);

class Event
{
  public:
    virtual ~Event() = default;

    // Each screen argument may be null.

    // Sets the code's state down; true when the screen consumed it.
    static bool inputCodeDown(InputScreen *screen, InputCode code);
    static void inputCodeUp(InputScreen *screen, InputCode code);
    static void onTextInput(InputScreen *screen, char ch);
    // Stores the window and canvas position; an editor screen in Fullscreen
    // converts as in Fullscreen-Stretch, where the editor always runs.
    static void setMousePos(InputScreen *screen, S32 x, S32 y, DisplayMode mode);
    static void onMouseMoved(InputScreen *screen, S32 x, S32 y, DisplayMode mode);
    // A wheel step is a press followed at once by a release.
    static void onMouseWheel(InputScreen *screen, bool up, bool down);
    static void onMouseButtonDown(InputScreen *screen, S32 x, S32 y, InputCode code, DisplayMode mode);
    static void onMouseButtonUp(InputScreen *screen, S32 x, S32 y, InputCode code, DisplayMode mode);
    // Raw buttons through the active preset; one the preset does not map
    // gives no code but still sets and clears its bit of the button mask.
    static void onJoyButtonDown(InputScreen *screen, S32 joystick, S32 rawButton);
    static void onJoyButtonUp(InputScreen *screen, S32 joystick, S32 rawButton);
    // Presses and releases the D-pad codes of the bits that changed, in the
    // order up, right, down, left.
    static void onJoyHat(InputScreen *screen, S32 joystick, S32 hat, U8 value);
    static void onJoyAxis(InputClientGame *game, S32 joystick, S32 axis, S16 value);
    // bits: the direction pair of one stick axis. Sets the driven
    // direction's value and clears its opposite's, then presses (in
    // direction order) and releases the virtual buttons whose state changed.
    static void onStickMotion(InputClientGame *game, U32 bits, S16 value);
    // True when the screen consumed the key.
    static bool onKeyDown(InputClientGame *game, const SDL_KeyboardEvent &key);
    static void onKeyUp(InputScreen *screen, const SDL_KeyboardEvent &key);
    // The user resized the window: it takes the canvas's aspect at the scale
    // of the side that grew less (at least the minimum scaling factor), and
    // "WindowScalingFactor" goes into the settings and the INI data.
    static void onResize(InputClientGame *game, S32 width, S32 height);

    // ---- Process-wide state, for the diagnostics screen and tests ----

    // Open while the last key press was not consumed by a screen.
    static bool isTextInputAllowed();
    // Bit (raw button modulo 32) set while that button is held.
    static U32 getJoystickButtonMask();
    static U8 getHatState();
    // Bit i set while direction i is beyond half deflection.
    static U8 getStickBits();
    // Raw value / 32767 of axes below 32; 0 for others.
    static F32 getRawAxis(S32 axis);
    // Everything back to its start (0, closed gate), as at program start.
    static void resetState();
};

} // namespace Vyn
