/*
 * Routes SDL events to the current screen of a game and records them in shared input state on the
 * way. pollSdlEvents empties the SDL queue, dispatchSdlEvent picks the handler by event type, and
 * the Event handlers translate raw values into input codes that pass through inputCodeDown and
 * inputCodeUp. Hat and stick motion is first compared with the bits saved from the previous event,
 * so only changes become presses and releases. A key press also decides whether the text event
 * that follows it is let through.
 */
#include "media/Event.h"

#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "config/SettingsSection.h"
#include "core/ScreenInfo.h"
#include "media/Joystick.h"
#include "media/ScreenShooter.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>
#include <SDL.h>

#include <bit>
#include <cmath>

namespace Vyn
{

namespace
{

// Each direction pair has its negative direction on the even bit and its positive one on the odd
// bit, so masking a pair with these two splits it: 0x0C gives 0x08 for down and 0x04 for up.
constexpr U32 PositiveStickBits = 0xAA; // right and down of both sticks
constexpr U32 NegativeStickBits = 0x55; // left and up
constexpr U32 MoveStickBits = MoveStickLeftRightBits | MoveStickUpDownBits;
constexpr S32 HatBitCount = 4; // up 1, right 2, down 4, left 8
constexpr U32 JoystickButtonMaskBits = 32;

struct EventState
{
    bool textInputAllowed = false;
    U32 joystickButtonMask = 0;
    U8 hatState = 0;
    U8 stickBits = 0;
    F32 rawAxes[RawAxisCount] = {};
};

EventState &events()
{
    static EventState state;
    return state;
}

InputScreen *getScreen(InputClientGame *game)
{
    return game->getCurrentInputScreen();
}

DisplayMode getWindowMode(InputClientGame *game)
{
    return game->getSettings()->getIniSettings().settings.getVal<DisplayMode>("WindowMode");
}

bool isWindowFullscreen()
{
    SDL_Window *window = VideoSystem::getWindow();
    // SDL's desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so the test holds for
    // both kinds of fullscreen. Without a window the answer is false.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

InputCode getMouseButtonCode(U8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MOUSE_LEFT;
    case SDL_BUTTON_MIDDLE:
        return MOUSE_MIDDLE;
    case SDL_BUTTON_RIGHT:
        return MOUSE_RIGHT;
    default:
        return KEY_UNKNOWN;
    }
}

void onWindowEvent(InputClientGame *game, const SDL_WindowEvent &window)
{
    // Sizes reported in fullscreen are ignored, since onResize would store a scaling factor for
    // the windowed mode from them.
    if (window.event == SDL_WINDOWEVENT_RESIZED && !isWindowFullscreen())
        Event::onResize(game, window.data1, window.data2);
    else if (window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        InputCodeManager::resetStates(); // the screens hear no key-up: nothing is held any more
}

void onMouseButton(InputClientGame *game, const SDL_MouseButtonEvent &button, bool down)
{
    const InputCode code = getMouseButtonCode(button.button);
    if (code == KEY_UNKNOWN) return;
    if (down)
        Event::onMouseButtonDown(getScreen(game), button.x, button.y, code, getWindowMode(game));
    else
        Event::onMouseButtonUp(getScreen(game), button.x, button.y, code, getWindowMode(game));
}

void onMouseWheel(InputClientGame *game, const SDL_MouseWheelEvent &wheel)
{
    const bool down = wheel.y < 1;
    Event::onMouseWheel(getScreen(game), !down, down);
}

// The pressed input code of every bit set now and not before, the released
// one of every bit cleared now; bits in ascending order.
template <class CodeOf>
void sendBitChanges(InputScreen *screen, U32 before, U32 now, S32 bitCount, CodeOf codeOf)
{
    // For example, a hat going from right (2) to up (1) sends up pressed at i = 0, then right
    // released at i = 1. codeOf gets the bit and its index because the hat looks up its code by
    // bit, the sticks by index.
    for (S32 i = 0; i < bitCount; i++)
    {
        const U32 bit = 1u << i;
        if ((now & bit) && !(before & bit))
            Event::inputCodeDown(screen, codeOf(bit, i));
        else if (!(now & bit) && (before & bit))
            Event::inputCodeUp(screen, codeOf(bit, i));
    }
}

F32 getMoveStickDeflection(S32 magnitude)
{
    // Linear between the two zones, so there is no jump at either edge: 4900 gives 0, 17450 gives
    // 12550 / 25100 = 0.5, and 30000 gives 1.
    if (magnitude < MoveStickDeadZone) return 0;
    if (magnitude > MoveStickFullZone) return 1;
    return F32(magnitude - MoveStickDeadZone) / F32(MoveStickFullZone - MoveStickDeadZone);
}

S32 getDirectionIndex(U32 bit)
{
    // Wants exactly one bit set: 0x08 gives 3. Zero would give 32, beyond the stick directions;
    // onStickMotion returns before that can happen.
    return std::countr_zero(bit);
}

U8 getStickBitsOf(const StickValues &values)
{
    U8 bits = 0;
    for (S32 i = 0; i < StickDirectionCount; i++)
        if (std::fabs(values[size_t(i)]) > StickButtonThreshold) bits |= U8(1u << i);
    return bits;
}

// Alt+Enter: the next display mode, with the pointer kept over the same
// canvas point.
void toggleDisplayMode(InputClientGame *game)
{
    ScreenInfo &screen = VideoSystem::getScreenInfo();
    // Taken as a copy before the switch, since the same window pixel can mean another canvas point
    // in the new mode. getWindowMode is asked only after the switch, so the conversion back uses
    // the mode then in the settings.
    const Point canvasPos = screen.getMousePos();
    game->toggleDisplayMode();
    screen.setCanvasMousePos(S32(canvasPos.x), S32(canvasPos.y), getWindowMode(game));
    const Point windowPos = screen.getWindowMousePos();
    if (SDL_Window *window = VideoSystem::getWindow())
        SDL_WarpMouseInWindow(window, S32(windowPos.x), S32(windowPos.y));
}

bool isAltEnter(const SDL_Keysym &key)
{
    return key.sym == SDLK_RETURN && (key.mod & KMOD_ALT) != 0;
}

bool isCtrlQ(const SDL_Keysym &key)
{
    // Ctrl is taken from the tracked key states, not from the event's modifiers, so it relies on
    // inputCodeDown having recorded the press of Ctrl itself.
    return key.sym == SDLK_q && InputCodeManager::getState(KEY_CTRL);
}

} // namespace

void dispatchSdlEvent(InputClientGame *game, const SDL_Event &event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        onWindowEvent(game, event.window);
        break;
    case SDL_KEYDOWN:
        Event::onKeyDown(game, event.key);
        break;
    case SDL_KEYUP:
        Event::onKeyUp(getScreen(game), event.key);
        break;
    case SDL_TEXTINPUT:
        // The gate was set by the last key press: a key that a screen consumed, or a hotkey,
        // yields no typed character.
        if (events().textInputAllowed) Event::onTextInput(getScreen(game), event.text.text[0]);
        break;
    case SDL_MOUSEMOTION:
        Event::onMouseMoved(getScreen(game), event.motion.x, event.motion.y, getWindowMode(game));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        onMouseButton(game, event.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        onMouseWheel(game, event.wheel);
        break;
    case SDL_JOYAXISMOTION:
        Event::onJoyAxis(game, event.jaxis.which, event.jaxis.axis, event.jaxis.value);
        break;
    case SDL_JOYHATMOTION:
        Event::onJoyHat(getScreen(game), event.jhat.which, event.jhat.hat, event.jhat.value);
        break;
    case SDL_JOYBUTTONDOWN:
        Event::onJoyButtonDown(getScreen(game), event.jbutton.which, event.jbutton.button);
        break;
    case SDL_JOYBUTTONUP:
        Event::onJoyButtonUp(getScreen(game), event.jbutton.which, event.jbutton.button);
        break;
    default:
        break;
    }
}

bool pollSdlEvents(const std::vector<InputClientGame *> &games, S32 *taken)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (taken) ++*taken;
        // Returns before any game sees the quit event; events queued behind it stay in the SDL
        // queue.
        if (event.type == SDL_QUIT) return false;
        for (InputClientGame *game : games)
            dispatchSdlEvent(game, event);
    }
    return true;
}

bool Event::inputCodeDown(InputScreen *screen, InputCode code)
{
    // Recorded before the screen is called, so a screen that checks key states in its handler
    // finds this code already down.
    InputCodeManager::setState(code, true);
    return screen && screen->onKeyDown(code);
}

void Event::inputCodeUp(InputScreen *screen, InputCode code)
{
    InputCodeManager::setState(code, false);
    if (screen) screen->onKeyUp(code);
}

void Event::onTextInput(InputScreen *screen, char ch)
{
    if (screen) screen->onTextInput(ch);
}

void Event::setMousePos(InputScreen *screen, S32 x, S32 y, DisplayMode mode)
{
    if (screen && screen->usesEditorScreenMode() && mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
        mode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
    VideoSystem::getScreenInfo().setMousePos(x, y, mode);
}

void Event::onMouseMoved(InputScreen *screen, S32 x, S32 y, DisplayMode mode)
{
    setMousePos(screen, x, y, mode);
    if (screen) screen->onMouseMoved();
}

void Event::onMouseWheel(InputScreen *screen, bool up, bool down)
{
    if (up)
    {
        inputCodeDown(screen, MOUSE_WHEEL_UP);
        inputCodeUp(screen, MOUSE_WHEEL_UP);
    }
    if (down)
    {
        inputCodeDown(screen, MOUSE_WHEEL_DOWN);
        inputCodeUp(screen, MOUSE_WHEEL_DOWN);
    }
}

void Event::onMouseButtonDown(InputScreen *screen, S32 x, S32 y, InputCode code, DisplayMode mode)
{
    // Position first: a screen that reads the mouse position while handling the press must find
    // the place of the click, not that of the last motion.
    setMousePos(screen, x, y, mode);
    inputCodeDown(screen, code);
}

void Event::onMouseButtonUp(InputScreen *screen, S32 x, S32 y, InputCode code, DisplayMode mode)
{
    setMousePos(screen, x, y, mode);
    inputCodeUp(screen, code);
}

void Event::onJoyButtonDown(InputScreen *screen, S32 joystick, S32 rawButton)
{
    const InputCode code = InputCodeManager::fromJoystickButton(Joystick::remapJoystickButton(rawButton));
    if (code != BUTTON_UNMATCHED) inputCodeDown(screen, code);
    // The mask goes by the raw button, while the code above comes from the remapped one. The
    // modulo keeps the shift below 32, where it is defined: raw button 33 uses bit 1.
    events().joystickButtonMask |= 1u << (U32(rawButton) % JoystickButtonMaskBits);
}

void Event::onJoyButtonUp(InputScreen *screen, S32 joystick, S32 rawButton)
{
    const InputCode code = InputCodeManager::fromJoystickButton(Joystick::remapJoystickButton(rawButton));
    if (code != BUTTON_UNMATCHED) inputCodeUp(screen, code);
    events().joystickButtonMask &= ~(1u << (U32(rawButton) % JoystickButtonMaskBits));
}

void Event::onJoyHat(InputScreen *screen, S32 joystick, S32 hat, U8 value)
{
    EventState &state = events();
    sendBitChanges(screen, state.hatState, value, HatBitCount,
                   [](U32 bit, S32) { return InputCodeManager::fromJoystickHat(S32(bit)); });
    state.hatState = value;
}

void Event::onJoyAxis(InputClientGame *game, S32 joystick, S32 axis, S16 value)
{
    // The most negative value, -32768, gives slightly less than -1. An axis number outside the
    // array is not stored but is still compared with the preset below.
    if (axis >= 0 && axis < RawAxisCount) events().rawAxes[axis] = F32(value) / AxisFullDeflection;

    const JoystickPreset &preset = Joystick::getActivePreset();
    if (axis == preset.moveAxisLeftRight) onStickMotion(game, MoveStickLeftRightBits, value);
    if (axis == preset.moveAxisUpDown) onStickMotion(game, MoveStickUpDownBits, value);
    if (axis == preset.shootAxisLeftRight) onStickMotion(game, ShootStickLeftRightBits, value);
    if (axis == preset.shootAxisUpDown) onStickMotion(game, ShootStickUpDownBits, value);
}

void Event::onStickMotion(InputClientGame *game, U32 bits, S16 value)
{
    const U32 positive = bits & PositiveStickBits, negative = bits & NegativeStickBits;
    if (!positive || !negative) return; // not a direction pair
    // Example: bits 0x03 with value -20000 drives 0x01, left. The deflection is (20000 - 4900) /
    // 25100, about 0.60, so values[0] becomes 0.60, values[1] becomes 0 and the left button goes
    // down. A value of 0 takes the positive side with deflection 0, which centres both directions.
    const U32 driven = value >= 0 ? positive : negative;
    const U32 opposite = value >= 0 ? negative : positive;
    const S32 magnitude = std::abs(S32(value)); // -32768 gives 32768
    const F32 deflection =
        (bits & MoveStickBits) ? getMoveStickDeflection(magnitude) : F32(magnitude) / AxisFullDeflection;

    StickValues &values = game->getStickValues();
    values[size_t(getDirectionIndex(driven))] = deflection;
    values[size_t(getDirectionIndex(opposite))] = 0;

    EventState &state = events();
    const U8 bitsNow = getStickBitsOf(values);
    // The values are stored before the codes go out, so a handler that reads them sees the new
    // deflection. The index is added to STICK_1_LEFT, which needs the stick codes to stay
    // consecutive and in StickDirection order.
    sendBitChanges(getScreen(game), state.stickBits, bitsNow, StickDirectionCount,
                   [](U32, S32 index) { return InputCode(STICK_1_LEFT + index); });
    state.stickBits = bitsNow;
}

bool Event::onKeyDown(InputClientGame *game, const SDL_KeyboardEvent &key)
{
    EventState &state = events();
    // Closed first, so the early returns below leave it closed and the hotkeys type nothing. It
    // opens again only after a press that was not consumed.
    state.textInputAllowed = false;
    if (isAltEnter(key.keysym))
    {
        toggleDisplayMode(game);
        return false;
    }
    if (isCtrlQ(key.keysym))
    {
        saveScreenshotPng(game->getScreenshotScreens(), game->getSettings(), "");
        return false;
    }
    const InputCode code = InputCodeManager::fromSdlKey(key.keysym.sym);
    const bool consumed = inputCodeDown(getScreen(game), code);
    state.textInputAllowed = !consumed;
    return consumed;
}

void Event::onKeyUp(InputScreen *screen, const SDL_KeyboardEvent &key)
{
    inputCodeUp(screen, InputCodeManager::fromSdlKey(key.keysym.sym));
}

void Event::onResize(InputClientGame *game, S32 width, S32 height)
{
    ScreenInfo &screen = VideoSystem::getScreenInfo();
    GameSettings *settings = game->getSettings();
    // Growth is measured against the canvas, not the previous window. With a canvas of 800 by 600,
    // a window dragged to 1000 by 700 grew by 200 and 100, so the height decides and the scale is
    // 700 / 600, about 1.17.
    const S32 canvasWidth = screen.getGameCanvasWidth(), canvasHeight = screen.getGameCanvasHeight();

    // The side that grew less sets the scale, the width on a tie.
    F32 scale = width - canvasWidth <= height - canvasHeight ? F32(width) / F32(canvasWidth)
                                                             : F32(height) / F32(canvasHeight);
    // The comparison is negated so that a NaN scale also becomes the minimum.
    if (!(scale > screen.getMinScalingFactor())) scale = screen.getMinScalingFactor();
    settings->getIniSettings().windowScalingFactor = scale;

    const WindowParameters params = VideoSystem::getWindowParameters(settings, DISPLAY_MODE_WINDOWED);
    SDL_Window *window = VideoSystem::getWindow();
    if (window)
    {
        SDL_SetWindowSize(window, params.width, params.height);
        // Brings the events caused by the resize into SDL's queue, where the flush can remove
        // them.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT); // our own resize must not come back as the user's
    }
    screen.setWindowSize(params.width, params.height);
    if (window) glViewport(0, 0, params.width, params.height);
    if (DisplayModeListener *listener = VideoSystem::getDisplayModeListener()) listener->onWindowResized();
    settings->getMainIni().setValueF(SettingsSectionName, "WindowScalingFactor", scale, true);
    if (window) glScissor(0, 0, params.width, params.height);
}

bool Event::isTextInputAllowed()
{
    return events().textInputAllowed;
}

U32 Event::getJoystickButtonMask()
{
    return events().joystickButtonMask;
}

U8 Event::getHatState()
{
    return events().hatState;
}

U8 Event::getStickBits()
{
    return events().stickBits;
}

F32 Event::getRawAxis(S32 axis)
{
    return axis >= 0 && axis < RawAxisCount ? events().rawAxes[axis] : 0;
}

void Event::resetState()
{
    // Resets this file's state only: the key states in InputCodeManager and the games' stick
    // values are not touched.
    events() = EventState();
}

} // namespace Vyn
