// The client's one window and its OpenGL context. initVideo opens them at
// client start-up; applyDisplayMode puts the "WindowMode" setting into
// effect whenever the mode or the kind of screen changes: window size and
// fullscreen state, viewport, the canvas projection, the scissor box and the
// fixed OpenGL state every drawing routine relies on.
//
// Display modes: Window shows the canvas scaled by "WindowScalingFactor";
// Fullscreen-Stretch stretches it over the whole screen; Fullscreen keeps
// its aspect ratio, centred between black bars. Any other mode value is
// treated as Window. The level editor gets a canvas of the screen's own
// aspect in both fullscreen modes.
//
// A static facility: its state (window, context, the screen geometry it
// writes and the listener it tells) is process-wide. Main thread only, like
// every SDL and OpenGL call of the program. The dedicated server never
// opens it.
#pragma once

#include "core/DisplayMode.h"
#include "tnl/tnlTypes.h"

struct SDL_Window;

namespace Vyn
{

using namespace TNL;

class GameSettings;
class ScreenInfo;

// What the layers above the media hear after a display mode was applied.
// Each default does nothing.
class DisplayModeListener
{
  public:
    virtual ~DisplayModeListener() = default;
    // The script console, when there is one, rebuilds its font texture and
    // layout for the new context state.
    virtual void onDisplayRecreated() {}
    // The current screen of every client game adapts to the new geometry.
    virtual void onDisplayModeChange() {}
    // The user resized the window: the script console re-lays itself out.
    virtual void onWindowResized() {}
};

// Window size in pixels and the orthographic bounds of the canvas.
struct WindowParameters
{
    S32 width = 0;
    S32 height = 0;
    F64 left = 0;
    F64 right = 0;
    F64 top = 0;
    F64 bottom = 0; // the larger y: canvas y grows downward
};

constexpr S32 WindowDepthBits = 16;
constexpr F32 MinEditorCanvasFactor = 0.85f; // editor canvas / screen, at least
constexpr const char *WindowIconFileName = "vticon.bmp";

class VideoSystem
{
  public:
    virtual ~VideoSystem() = default;

    // The client's screen geometry, written here and read by the drawing
    // code and the font manager; not owned. null restores a process-wide
    // default (800 by 600 canvas and window).
    static void setScreenInfo(ScreenInfo *screen);
    static ScreenInfo &getScreenInfo();

    // Not owned; null removes it.
    static void setDisplayModeListener(DisplayModeListener *listener);
    static DisplayModeListener *getDisplayModeListener();

    // Initialises SDL video and opens the window ("Vantrel 019", centred, the
    // screen info's window size, resizable) with a double-buffered context
    // that waits for the vertical retrace, and sets the icon from the
    // program's folder when it can be read. Records the desktop size as the
    // physical screen size. False, after logging the reason as a fatal
    // error, when SDL video or the window cannot be had.
    static bool initVideo();

    // Applies "WindowMode". changingInterfaces: the call comes from a change
    // of screen rather than of the mode. usesEditorScreenMode: what the
    // screen that will be current answers. Saves the window position into
    // the settings and the INI data first when leaving Window mode, then
    // rebuilds the window and OpenGL state, tells the listener and rebuilds
    // the fonts.
    static void applyDisplayMode(GameSettings *settings, bool changingInterfaces, bool usesEditorScreenMode);

    // Window size and projection for mode with the current canvas. The
    // Window scale is held between the minimum scaling factor and the size
    // at which the window just fits the screen (once the screen is known),
    // so hand-edited factors of 0, below 0, NaN or 1000 give a usable window.
    static WindowParameters getWindowParameters(GameSettings *settings, DisplayMode mode);

    static void setWindowPosition(S32 x, S32 y);
    // 0 without a window.
    static S32 getWindowPositionX();
    static S32 getWindowPositionY();

    // null until initVideo succeeds.
    static SDL_Window *getWindow();

    // The end of a client: in Window mode stores the window position in the
    // settings, then closes the context, the window and SDL video.
    static void shutdown(GameSettings *settings);
};

// Viewport over the whole window, the orthographic projection of params,
// an identity model-view and the scissor box of the mode (the drawn area
// between the bars in Fullscreen, else the whole window).
void setWindowView(const ScreenInfo &screen, DisplayMode mode, const WindowParameters &params);

// The canvas the editor gets in a fullscreen mode on a screen of that size:
// the screen scaled by 600 / its height, but by no less than 0.85.
void getEditorCanvasSize(S32 physicalWidth, S32 physicalHeight, S32 &width, S32 &height);

} // namespace Vyn
