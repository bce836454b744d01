// Synthetic SDL events through dispatchSdlEvent to a recording screen: the
// sticks' dead zone and virtual buttons, hat and wheel codes, joystick
// buttons through the generic preset, the text-input gate, Alt+Enter, mouse
// positions with the editor's fullscreen rule and focus loss.
#include "InputFixture.h"
#include "SyntheticEvents.h"

#include "config/InputCodeManager.h"
#include "media/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

using Calls = std::vector<std::string>;

// Events go straight into dispatchSdlEvent, past SDL's queue, so a call list is complete as soon
// as send() returns. The expected lists are compared whole, in order, so an extra or swapped call
// fails as well as a missing one.
class InputEventTest : public InputFixture
{
  protected:
    void send(const SDL_Event &event) { dispatchSdlEvent(&game(), event); }

    // A run of its own: no held codes, no stick values, no calls.
    void startOver()
    {
        Event::resetState();
        InputCodeManager::resetStates();
        // The stick values belong to the game, not to Event, so resetting the event state leaves
        // them. Window mode, screen sizes and the screen's editor flag stay as they were; a loop
        // that varies them sets them for each case.
        game().sticks = {};
        screen().calls.clear();
    }

    void setWindowMode(DisplayMode mode)
    {
        // This changes the setting alone and resizes nothing. A test that needs other dimensions
        // has to set them on mScreen itself.
        settings().getIniSettings().settings.setVal<DisplayMode>("WindowMode", mode);
    }
};

// Takes the size of the deflection without its sign and does not clamp, so it holds only between
// the dead zone and the full zone. With 4900 and 30000 as those limits, 20000 gives 15100 / 25100,
// about 0.6.
F32 moveStickValue(S32 raw)
{
    return F32(raw - MoveStickDeadZone) / F32(MoveStickFullZone - MoveStickDeadZone);
}

// One axis event and the single direction it should move. The loop expects 0 in every other
// direction.
struct StickCase
{
    Uint8 axis;
    Sint16 value;
    StickDirection direction;
    F32 expected;
    bool buttonDown;
};

TEST_F(InputEventTest, StickValuesFollowTheDeadZoneAndPressTheirVirtualButtonAboveHalf)
{
    // The move stick is tried on both sides of each limit: 4900 still gives 0, 17450 is halfway
    // between 4900 and 30000, and 30000 already gives 1. The shoot stick is divided by 32767 and
    // not clamped, so -32768 comes out slightly above 1.
    const StickCase cases[] = {
        {0, 4899, Stick1Right, 0, false},
        {0, 4900, Stick1Right, 0, false},
        {0, 17450, Stick1Right, 0.5f, false}, // exactly half stays released
        {0, 17451, Stick1Right, moveStickValue(17451), true},
        {0, 30000, Stick1Right, 1, true},
        {0, 30001, Stick1Right, 1, true},
        {0, -17451, Stick1Left, moveStickValue(17451), true},
        {1, -20000, Stick1Up, moveStickValue(20000), true},
        {1, 20000, Stick1Down, moveStickValue(20000), true},
        // The shoot stick has no dead zone.
        {2, 100, Stick2Right, 100 / 32767.0f, false},
        {2, 16384, Stick2Right, 16384 / 32767.0f, true},
        {3, -32768, Stick2Up, 32768 / 32767.0f, true},
    };
    for (const StickCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "axis " << int(c.axis) << " value " << c.value);
        startOver();
        send(makeAxis(c.axis, c.value));
        for (S32 i = 0; i < StickDirectionCount; i++)
            EXPECT_FLOAT_EQ(game().sticks[size_t(i)], i == c.direction ? c.expected : 0) << "direction " << i;
        // Relies on the stick codes following STICK_1_LEFT in the same order as StickDirection,
        // with the second stick's codes directly after the first's. Reordering either enum breaks
        // this sum.
        const InputCode code = InputCode(S32(STICK_1_LEFT) + c.direction);
        EXPECT_EQ(InputCodeManager::getState(code), c.buttonDown);
        const Calls expected =
            c.buttonDown ? Calls{"down " + InputCodeManager::inputCodeToString(code)} : Calls{};
        EXPECT_EQ(screen().calls, expected);
        // The raw axis keeps its sign and knows no dead zone: 4899 leaves the stick at 0 but reads
        // here as about 0.15.
        EXPECT_FLOAT_EQ(Event::getRawAxis(c.axis), F32(c.value) / 32767);
    }
}

TEST_F(InputEventTest, FullRightToFullLeftPressesLeftBeforeReleasingRight)
{
    send(makeAxis(0, 32767));
    send(makeAxis(0, -32768));
    // One event changes two directions. The new press comes before the old release, so for a
    // moment the screen has both directions down.
    EXPECT_EQ(screen().calls, (Calls{"down Stick 1 Right", "down Stick 1 Left", "up Stick 1 Right"}));
    EXPECT_EQ(game().sticks[Stick1Right], 0);
    // Exactly 1, because -32768 lies beyond the move stick's full zone and is cut off there.
    EXPECT_EQ(game().sticks[Stick1Left], 1);
    EXPECT_EQ(Event::getStickBits(), 1u << Stick1Left);
    EXPECT_TRUE(InputCodeManager::getState(STICK_1_LEFT));
    EXPECT_FALSE(InputCodeManager::getState(STICK_1_RIGHT));
}

TEST_F(InputEventTest, AxesFromThirtyTwoUpKeepNoRawValueAndMatchNoStick)
{
    // Axis 31 is the last one whose raw value is kept, and -32767 / 32767 is exactly -1. Axis 40
    // reads 0 although 12345 was sent.
    send(makeAxis(31, -32767));
    send(makeAxis(40, 12345));
    send(makeAxis(255, 32767));
    EXPECT_EQ(Event::getRawAxis(31), -1);
    EXPECT_EQ(Event::getRawAxis(40), 0);
    EXPECT_EQ(game().sticks, StickValues{});
    EXPECT_TRUE(screen().calls.empty());
}

TEST_F(InputEventTest, HatChangesPressAndReleaseInBitOrder)
{
    // SDL's bits are up 1, right 2, down 4 and left 8, which gives the order of the calls.
    send(makeHat(SDL_HAT_UP | SDL_HAT_RIGHT));
    EXPECT_EQ(screen().calls, (Calls{"down DPad Up", "down DPad Right"}));
    screen().calls.clear();

    // Up and right have the lower bits, so their releases come before the presses of down and
    // left.
    send(makeHat(SDL_HAT_DOWN | SDL_HAT_LEFT));
    EXPECT_EQ(screen().calls, (Calls{"up DPad Up", "up DPad Right", "down DPad Down", "down DPad Left"}));
    screen().calls.clear();

    // Bits above the four directions change no code.
    send(makeHat(0xF0 | SDL_HAT_LEFT));
    // Left was held already and gets no second press. The stored hat state still keeps the whole
    // value, high bits included.
    EXPECT_EQ(screen().calls, (Calls{"up DPad Down"}));
    EXPECT_EQ(Event::getHatState(), 0xF0 | SDL_HAT_LEFT);
    EXPECT_TRUE(InputCodeManager::getState(BUTTON_DPAD_LEFT));
}

struct WheelCase
{
    Sint32 x, y;
    const char *code;
};

TEST_F(InputEventTest, AWheelStepIsAPressAndARelease)
{
    // The size of a step does not count: 3 gives one press and one release, just like 1. With y at
    // 0 the result is down, whatever x says.
    const WheelCase cases[] = {
        {0, 1, "Mouse wheel up"},
        {0, 3, "Mouse wheel up"},
        {0, -1, "Mouse wheel down"},
        {2, 0, "Mouse wheel down"}, // a purely horizontal scroll
    };
    for (const WheelCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        startOver();
        send(makeWheel(c.x, c.y));
        EXPECT_EQ(screen().calls, (Calls{std::string("down ") + c.code, std::string("up ") + c.code}));
        // Both codes are up again after the one event, so a wheel code cannot be found held later.
        EXPECT_FALSE(InputCodeManager::getState(MOUSE_WHEEL_UP));
        EXPECT_FALSE(InputCodeManager::getState(MOUSE_WHEEL_DOWN));
    }
}

struct JoyButtonCase
{
    Uint8 raw;
    const char *code; // null: the generic preset has no such button
};

TEST_F(InputEventTest, JoystickButtonsGoThroughTheActivePresetAndAlwaysMarkTheMask)
{
    const JoyButtonCase cases[] = {
        {0, "Button 1"}, {7, "Button 8"}, {9, "Back"},    {10, "Start"},
        {8, nullptr},    {40, nullptr},   {254, nullptr}, // absent buttons never match the raw number 254
        {255, nullptr},
    };
    for (const JoyButtonCase &c : cases)
    {
        SCOPED_TRACE(int(c.raw));
        startOver();
        send(makeJoyButton(SDL_JOYBUTTONDOWN, c.raw));
        // The mask has 32 bits and the raw number wraps: 40 marks bit 8, the same as button 8, and
        // 255 marks bit 31. The bit is set even where the preset has no code and the screen hears
        // nothing.
        EXPECT_EQ(Event::getJoystickButtonMask(), 1u << (c.raw % 32));
        send(makeJoyButton(SDL_JOYBUTTONUP, c.raw));
        EXPECT_EQ(Event::getJoystickButtonMask(), 0u);
        const Calls expected =
            c.code ? Calls{std::string("down ") + c.code, std::string("up ") + c.code} : Calls{};
        EXPECT_EQ(screen().calls, expected);
    }
}

TEST_F(InputEventTest, TypedTextReachesTheScreenOnlyAfterAKeyItDidNotConsume)
{
    // The recording screen will report Esc as consumed and other keys as not consumed; that answer
    // opens or shuts the gate for the text that follows.
    screen().consumed = {KEY_ESCAPE};
    send(makeKey(SDL_KEYDOWN, SDLK_a));
    EXPECT_TRUE(Event::isTextInputAllowed());
    send(makeText("a"));
    send(makeKey(SDL_KEYDOWN, SDLK_ESCAPE));
    // Esc shuts the gate that A had opened, so the text event after it is dropped. The next key,
    // B, opens it again.
    EXPECT_FALSE(Event::isTextInputAllowed());
    send(makeText("\x1b"));
    send(makeKey(SDL_KEYUP, SDLK_ESCAPE));
    // Only the first byte of a character goes on.
    send(makeKey(SDL_KEYDOWN, SDLK_b));
    send(makeText("bc"));
    EXPECT_EQ(screen().calls, (Calls{"down A", "text a", "down Esc", "up Esc", "down B", "text b"}));
}

TEST_F(InputEventTest, WithoutAScreenKeysAndSticksStillChangeTheirState)
{
    game().hasScreen = false;
    send(makeKey(SDL_KEYDOWN, SDLK_a));
    EXPECT_TRUE(InputCodeManager::getState(KEY_A));
    EXPECT_TRUE(Event::isTextInputAllowed()); // not consumed
    send(makeText("a"));
    send(makeAxis(0, 32767));
    send(makeMouseMotion(100, 50));
    EXPECT_EQ(game().sticks[Stick1Right], 1);
    EXPECT_TRUE(InputCodeManager::getState(STICK_1_RIGHT));
    // mScreen is the screen geometry, not the recording screen, so the pointer position is updated
    // with nobody there to receive it.
    EXPECT_EQ(mScreen.getMousePos(), Point(100, 50));
    EXPECT_TRUE(screen().calls.empty());
}

TEST_F(InputEventTest, FocusLossReleasesHeldKeysWithoutTellingTheScreen)
{
    send(makeKey(SDL_KEYDOWN, SDLK_a));
    send(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
    // Without this check the releases below would also pass if the key had never gone down.
    ASSERT_TRUE(InputCodeManager::getState(KEY_A));
    screen().calls.clear();

    send(makeWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(InputCodeManager::getState(KEY_A));
    EXPECT_FALSE(InputCodeManager::getState(MOUSE_LEFT));
    // No "up" call is made, so a screen that remembers presses itself is not told that they ended.
    EXPECT_TRUE(screen().calls.empty());

    // Other window events change nothing.
    send(makeKey(SDL_KEYDOWN, SDLK_a));
    send(makeWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    send(makeWindowEvent(SDL_WINDOWEVENT_MOVED, 10, 10));
    EXPECT_TRUE(InputCodeManager::getState(KEY_A));
}

TEST_F(InputEventTest, AltEnterTogglesTheModeAndKeepsThePointerOverTheSameCanvasPoint)
{
    setWindowMode(DISPLAY_MODE_WINDOWED);
    send(makeMouseMotion(400, 300));
    // As the options menu would: the next mode, applied to a 1600 by 1200 screen.
    game().onToggle = [&]
    {
        setWindowMode(DISPLAY_MODE_FULL_SCREEN_STRETCHED);
        mScreen.setPhysicalScreenSize(1600, 1200);
        mScreen.setWindowSize(1600, 1200);
    };
    // Drops the "moved" call of the mouse motion, so the list below shows the key alone.
    screen().calls.clear();

    send(makeKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    send(makeText("\r"));
    EXPECT_EQ(game().toggles, 1);
    EXPECT_EQ(mScreen.getMousePos(), Point(400, 300));
    // The canvas point stays at (400, 300) while the window doubles from 800 by 600, so the
    // pointer has to move to (800, 600).
    EXPECT_EQ(mScreen.getWindowMousePos(), Point(800, 600));
    EXPECT_FALSE(InputCodeManager::getState(KEY_ENTER));
    EXPECT_TRUE(screen().calls.empty());

    // From here a toggle is only counted. Right Alt works like left Alt, and the plain Enter after
    // it reaches the screen without a third toggle.
    game().onToggle = nullptr;
    send(makeKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT));
    send(makeKey(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_EQ(game().toggles, 2);
    EXPECT_EQ(screen().calls, Calls{"down Enter"});
}

struct PointerCase
{
    DisplayMode mode;
    bool editor;
    DisplayMode convertedAs;
};

TEST_F(InputEventTest, TheEditorInFullscreenConvertsThePointerAsStretched)
{
    // At 1200 high a 4:3 picture is 1600 wide, which leaves a bar of 160 on each side. A pointer
    // at x 200 is then 40 into the unstretched picture, so the two conversions give different
    // points.
    mScreen.setPhysicalScreenSize(1920, 1200);
    mScreen.setWindowSize(1920, 1200);
    const PointerCase cases[] = {
        {DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, false, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED},
        {DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED, true, DISPLAY_MODE_FULL_SCREEN_STRETCHED},
        {DISPLAY_MODE_FULL_SCREEN_STRETCHED, true, DISPLAY_MODE_FULL_SCREEN_STRETCHED},
        {DISPLAY_MODE_WINDOWED, true, DISPLAY_MODE_WINDOWED},
    };
    for (const PointerCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " editor " << c.editor);
        startOver();
        setWindowMode(c.mode);
        screen().editor = c.editor;
        send(makeMouseMotion(200, 600));
        EXPECT_EQ(mScreen.getMousePos(), mScreen.windowToCanvas(200, 600, c.convertedAs));
        EXPECT_EQ(mScreen.getWindowMousePos(), Point(200, 600));
        EXPECT_EQ(screen().calls, Calls{"moved"});
    }
    // The bars are subtracted only when unstretched.
    EXPECT_NE(mScreen.windowToCanvas(200, 600, DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED),
              mScreen.windowToCanvas(200, 600, DISPLAY_MODE_FULL_SCREEN_STRETCHED));
}

TEST_F(InputEventTest, MouseButtonsOneToThreeGiveTheirCodesAtTheEventsPosition)
{
    setWindowMode(DISPLAY_MODE_WINDOWED);
    const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_X1};
    for (Uint8 button : buttons)
    {
        // Each button gets its own x, 11 to 14. The fourth, X1, has no code and does not move the
        // pointer either, which is why 13 remains at the end.
        send(makeMouseButton(SDL_MOUSEBUTTONDOWN, button, 10 + button, 20));
        send(makeMouseButton(SDL_MOUSEBUTTONUP, button, 10 + button, 20));
    }
    EXPECT_EQ(screen().calls, (Calls{"down Left-mouse", "up Left-mouse", "down Middle-mouse",
                                     "up Middle-mouse", "down Right-mouse", "up Right-mouse"}));
    EXPECT_EQ(mScreen.getMousePos(), Point(13, 20)); // the last button that counted
}

} // namespace
