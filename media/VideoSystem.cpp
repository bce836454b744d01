/*
 * Keeps one SDL window and its OpenGL context in a single shared state that every function here
 * reaches through video(). initVideo must succeed first; applyDisplayMode then turns the stored
 * mode into a canvas size, derives WindowParameters from that canvas, resizes the window and sets
 * the OpenGL view to match. The order inside it matters, because each step reads what the one
 * before wrote into the screen info. The listener and the fonts follow once the new geometry
 * stands, and shutdown undoes initVideo in reverse.
 */
#include "media/VideoSystem.h"

#include "config/GameSettings.h"
#include "config/SettingsSection.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "core/SharedConstants.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "tnl/tnlLog.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Vyn
{

namespace
{

struct VideoState
{
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    ScreenInfo *screen = nullptr;
    DisplayModeListener *listener = nullptr;
};

// The state is built on the first call, so a screen info or listener can be installed before
// initVideo and without regard to the order of static initialisation.
VideoState &video()
{
    static VideoState state;
    return state;
}

const std::string &getWindowTitle()
{
    static const std::string title = std::string(ProductName) + " " + ReleaseVersionString;
    return title;
}

struct WindowPosition
{
    S32 x = 0, y = 0;
};

// Without a window the position stays 0, 0, which placeWindow later reads as "nothing stored".
WindowPosition getWindowPosition()
{
    WindowPosition position;
    if (video().window) SDL_GetWindowPosition(video().window, &position.x, &position.y);
    return position;
}

bool isFullscreen(DisplayMode mode)
{
    return mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED || mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
}

DisplayMode getWindowMode(GameSettings *settings)
{
    return settings->getIniSettings().settings.getVal<DisplayMode>("WindowMode");
}

// The Window scale, kept between the minimum and the size that fits the
// screen; NaN counts as below the minimum.
F32 getUsableScalingFactor(F32 factor, const ScreenInfo &screen)
{
    const F32 minimum = screen.getMinScalingFactor();
    // Written as a negated comparison because NaN fails every comparison and so lands here too,
    // where factor < minimum would let it through.
    if (!(factor >= minimum)) factor = minimum;
    const S32 screenWidth = screen.getPhysicalScreenWidth(), screenHeight = screen.getPhysicalScreenHeight();
    if (screenWidth > 0 && screenHeight > 0)
    {
        // The tighter of the two directions decides: an 800 by 600 canvas on a 1920 by 1080 screen
        // gives min(2.4, 1.8) = 1.8, so a factor of 1000 comes out as 1.8.
        const F32 fit = std::min(F32(screenWidth) / F32(screen.getGameCanvasWidth()),
                                 F32(screenHeight) / F32(screen.getGameCanvasHeight()));
        // On a screen too small even for the minimum scale the minimum wins, and the window may be
        // larger than the screen.
        if (fit >= minimum) factor = std::min(factor, fit);
    }
    return factor;
}

// Rounds to the nearest pixel, halves upward: 601 * 1.5 = 901.5 becomes 902, where a plain cast
// would give 901.
S32 scaleRounded(S32 size, F32 factor)
{
    return S32(std::floor(F32(size) * factor + 0.5f));
}

// Updates both the settings in memory and the INI data, whereas shutdown writes only the former.
// Call it before the window is resized or moved, since it reads the live position.
void saveWindowPosition(GameSettings *settings)
{
    IniSettings &ini = settings->getIniSettings();
    ini.windowXPos = VideoSystem::getWindowPositionX();
    ini.windowYPos = VideoSystem::getWindowPositionY();
    writeWindowPosition(settings->getMainIni(), ini.windowXPos, ini.windowYPos);
}

void setWindowGeometry(SDL_Window *window, DisplayMode mode, const WindowParameters &params)
{
    if (!window) return;
    if (isFullscreen(mode))
    {
        SDL_SetWindowSize(window, params.width, params.height);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    else
    {
        // Fullscreen is left before the size is set, so that the size applies to an ordinary
        // window; on the way in, the size goes first.
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowSize(window, params.width, params.height);
    }
}

void setCanvasProjection(const WindowParameters &params)
{
    glViewport(0, 0, params.width, params.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing the larger y as bottom turns OpenGL's upward y axis round, so canvas y grows
    // downward. The model-view matrix is selected afterwards so that later transforms leave this
    // projection alone.
    glOrtho(params.left, params.right, params.bottom, params.top, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Letterboxed Fullscreen clips to the drawn area between the bars.
void setScissorBox(const ScreenInfo &screen, DisplayMode mode, const WindowParameters &params)
{
    if (mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
        glScissor(screen.getHorizontalMargin(), screen.getVerticalMargin(), screen.getDrawAreaWidth(),
                  screen.getDrawAreaHeight());
    else
        glScissor(0, 0, params.width, params.height);
    // The scissor box limits glClear as well as drawing, so it has to be set again whenever the
    // window size or the mode changes.
    glEnable(GL_SCISSOR_TEST);
}

} // namespace

void setWindowView(const ScreenInfo &screen, DisplayMode mode, const WindowParameters &params)
{
    setCanvasProjection(params);
    setScissorBox(screen, mode, params);
}

namespace
{

// Smoothed lines get their soft edges through alpha, so line smoothing has an effect only together
// with blending.
void setDrawingState()
{
    setAlphaBlending();
    restoreDefaultLineWidth();
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
}

void placeWindow(GameSettings *settings, DisplayMode mode)
{
    if (isFullscreen(mode))
        VideoSystem::setWindowPosition(0, 0);
    else
    {
        const IniSettings &ini = settings->getIniSettings();
        // A stored 0, 0 counts as no position and leaves the window where it is; one coordinate
        // other than 0 is enough to move it.
        if (ini.windowXPos != 0 || ini.windowYPos != 0)
            VideoSystem::setWindowPosition(ini.windowXPos, ini.windowYPos);
    }
}

void setWindowIcon(SDL_Window *window)
{
    const std::string path = joinPathWithSlash(getProgramDataDir(), WindowIconFileName);
    SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return;
    // The 1 makes SDL close the file whether or not the bitmap loads, so neither return below
    // leaks it.
    SDL_Surface *icon = SDL_LoadBMP_RW(file, 1);
    if (!icon) return;
    // Black pixels of the bitmap become transparent. SDL takes its own copy of the icon, so the
    // surface can be freed right after.
    SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, 0, 0, 0));
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace

// Both sides take the same factor, which keeps the screen's aspect. A 1024 by 640 screen gives 600
// / 640 = 0.9375 and a canvas of 960 by 600; at 1920 by 1080 the factor 0.556 is raised to 0.85,
// giving 1632 by 918. physicalHeight must be above 0, which applyDisplayMode checks first.
void getEditorCanvasSize(S32 physicalWidth, S32 physicalHeight, S32 &width, S32 &height)
{
    F32 factor = F32(ScreenInfo::DefaultCanvasHeight) / F32(physicalHeight);
    if (!(factor >= MinEditorCanvasFactor)) factor = MinEditorCanvasFactor;
    width = S32(F32(physicalWidth) * factor);
    height = S32(F32(physicalHeight) * factor);
}

void VideoSystem::setScreenInfo(ScreenInfo *screen)
{
    video().screen = screen;
    FontManager::setScreenInfo(screen);
}

// While no screen is installed, reads and writes go to one lasting default object, so callers need
// no null check and what they write there is kept.
ScreenInfo &VideoSystem::getScreenInfo()
{
    static ScreenInfo defaultScreen;
    return video().screen ? *video().screen : defaultScreen;
}

void VideoSystem::setDisplayModeListener(DisplayModeListener *listener)
{
    video().listener = listener;
}

DisplayModeListener *VideoSystem::getDisplayModeListener()
{
    return video().listener;
}

namespace
{
// A software renderer allocates megabytes of bin memory for a frame and frees
// it when the frame is out. By default the C library gives the freed top of
// the heap back to the kernel each time, so the next frame faults every page
// in again and has it zeroed: a third of the drawing thread's time. The heap
// keeps what it had instead.
void keepFrameMemory()
{
#if defined(__GLIBC__)
    constexpr int KeptHeapBytes = 256 << 20;
    constexpr int OwnMappingBytes = 32 << 20; // blocks from this size up get a mapping of their own
    // Both limits are needed: a block with a mapping of its own goes back to the kernel on every
    // free, whatever the trim threshold says. Setting them also stops the C library from adjusting
    // them by itself.
    mallopt(M_TRIM_THRESHOLD, KeptHeapBytes);
    mallopt(M_MMAP_THRESHOLD, OwnMappingBytes);
#endif
}
} // namespace

bool VideoSystem::initVideo()
{
    VideoState &state = video();
    // A repeated call keeps the open window and reports success.
    if (state.window) return true;
    keepFrameMemory();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        logTyped(LogFatalError, "SDL Video initialization failed: %s", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, WindowDepthBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    ScreenInfo &screen = getScreenInfo();
    SDL_DisplayMode desktop;
    // A failed query leaves the physical size as it was; getUsableScalingFactor then skips the
    // upper limit if that size is not positive.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) screen.setPhysicalScreenSize(desktop.w, desktop.h);

    state.window = SDL_CreateWindow(getWindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    screen.getWindowWidth(), screen.getWindowHeight(),
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!state.window)
    {
        logTyped(LogFatalError, "SDL window creation failed: %s", SDL_GetError());
        return false;
    }
    // A window without a context would draw nothing while the game ran on.
    state.context = SDL_GL_CreateContext(state.window);
    if (!state.context)
    {
        logTyped(LogFatalError, "OpenGL context creation failed: %s", SDL_GetError());
        // Clearing the pointer with the window keeps "window set" equal to "context usable", and a
        // later initVideo can try again.
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    setWindowIcon(state.window);
    return true;
}

void VideoSystem::applyDisplayMode(GameSettings *settings, bool changingInterfaces, bool usesEditorScreenMode)
{
    VideoState &state = video();
    ScreenInfo &screen = getScreenInfo();
    DisplayMode mode = getWindowMode(settings);

    // Drops a canvas size left by an earlier editor screen before anything below reads it.
    screen.resetGameCanvasSize();
    screen.setActualized();

    // The position is read while the old window still stands. Besides leaving Window mode, a
    // change of screen within Window mode saves it too.
    if (settings->getIniSettings().oldDisplayMode == DISPLAY_MODE_WINDOWED ||
        (changingInterfaces && !isFullscreen(mode)))
        saveWindowPosition(settings);

    if (usesEditorScreenMode && isFullscreen(mode) && screen.getPhysicalScreenHeight() > 0)
    {
        S32 width, height;
        getEditorCanvasSize(screen.getPhysicalScreenWidth(), screen.getPhysicalScreenHeight(), width, height);
        screen.setGameCanvasSize(width, height);
        // The canvas already has the screen's aspect, so stretching fills the screen without
        // distortion and no bars are needed. Only the local mode changes, not the setting.
        mode = DISPLAY_MODE_FULL_SCREEN_STRETCHED;
    }

    // Must follow the canvas changes above, since the bounds and the window size are derived from
    // the current canvas.
    const WindowParameters params = getWindowParameters(settings, mode);
    setWindowGeometry(state.window, mode, params);

    if (settings->getIniSettings().disableScreenSaver)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();

    // Our own resize must not come back as the user's.
    SDL_PumpEvents();
    // This discards every window event waiting in the queue, not just the resize.
    SDL_FlushEvent(SDL_WINDOWEVENT);

    // The screen info learns the new size before setWindowView asks it for margins and the draw
    // area.
    screen.setWindowSize(params.width, params.height);
    glClearColor(0, 0, 0, 0);
    setWindowView(screen, mode, params);
    setDrawingState();

    if (state.listener) state.listener->onDisplayRecreated();
    placeWindow(settings, mode);
    if (state.listener) state.listener->onDisplayModeChange();
    // Fonts come last, so both listener callbacks run before they are rebuilt.
    FontManager::reinitialize(settings);
}

WindowParameters VideoSystem::getWindowParameters(GameSettings *settings, DisplayMode mode)
{
    const ScreenInfo &screen = getScreenInfo();
    const S32 canvasWidth = screen.getGameCanvasWidth(), canvasHeight = screen.getGameCanvasHeight();
    WindowParameters params;
    params.right = canvasWidth;
    params.bottom = canvasHeight;
    if (isFullscreen(mode))
    {
        params.width = screen.getPhysicalScreenWidth();
        params.height = screen.getPhysicalScreenHeight();
        // The bounds grow by the margin on each side while the canvas keeps its coordinates: with
        // a horizontal margin of 100, an 800 wide canvas spans -100 to 900, and x = 0 is still its
        // left edge.
        if (mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED)
        {
            const F64 horizMargin = screen.getHorizontalCanvasMargin();
            const F64 vertMargin = screen.getVerticalCanvasMargin();
            params.left = -horizMargin;
            params.right = canvasWidth + horizMargin;
            params.top = -vertMargin;
            params.bottom = canvasHeight + vertMargin;
        }
        return params;
    }
    const F32 factor =
        getUsableScalingFactor(settings ? settings->getIniSettings().windowScalingFactor : 1, screen);
    params.width = scaleRounded(canvasWidth, factor);
    params.height = scaleRounded(canvasHeight, factor);
    return params;
}

void VideoSystem::setWindowPosition(S32 x, S32 y)
{
    if (video().window) SDL_SetWindowPosition(video().window, x, y);
}

S32 VideoSystem::getWindowPositionX()
{
    return getWindowPosition().x;
}

S32 VideoSystem::getWindowPositionY()
{
    return getWindowPosition().y;
}

SDL_Window *VideoSystem::getWindow()
{
    return video().window;
}

void VideoSystem::shutdown(GameSettings *settings)
{
    VideoState &state = video();
    // Makes a second call, or one without a window, do nothing.
    if (!state.window) return;
    // Read before the window is destroyed; afterwards the position would come back as 0, 0.
    if (settings && !isFullscreen(getWindowMode(settings)))
    {
        settings->getIniSettings().windowXPos = getWindowPositionX();
        settings->getIniSettings().windowYPos = getWindowPositionY();
    }
    FontManager::cleanup(); // its textures belong to the context
    SDL_GL_DeleteContext(state.context);
    SDL_DestroyWindow(state.window);
    state.context = nullptr;
    state.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace Vyn
