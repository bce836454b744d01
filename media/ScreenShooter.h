// Screenshots as PNG files in the screenshot folder. When the window is
// larger than the game canvas the current screen is drawn again at canvas
// size for the file, so that a scaled-up or letterboxed window still gives a
// canvas-sized picture without bars; the level editor is saved at window
// size as drawn. A static facility. Main thread only, with the video
// system's context current.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class GameSettings;

// What the screenshot writer needs of the client's screens (their manager
// implements it).
class ScreenshotScreens
{
  public:
    virtual ~ScreenshotScreens() = default;
    // The level editor is the current screen.
    virtual bool isLevelEditorCurrent() const = 0;
    virtual void renderCurrentScreen() = 0;
};

constexpr const char *ScreenshotBaseName = "screenshot_";
constexpr const char *ScreenshotExtension = ".png";
constexpr S32 PngColorTypeRgb = 2;
constexpr S32 PngBitDepth8 = 8;

// Takes the picture and writes fileName + ".png" (replacing a file of that
// name) or, with an empty name, the first free "screenshot_N.png" from 0 up.
// The folder is made when missing. A failure logs "Creating screenshot
// failed!!" and returns false; the game goes on. screens may be null: the
// last frame is read as it is.
bool saveScreenshotPng(ScreenshotScreens *screens, GameSettings *settings, const std::string &fileName);

class ScreenShooter
{
  public:
    virtual ~ScreenShooter() = default;

    // The path saveScreenshotPng writes: folder + "/" + fileName + ".png", or
    // the first screenshot_N.png that does not exist yet.
    static std::string getScreenshotPath(const std::string &folder, const std::string &fileName);

    // Writes a PNG of height rows (each width pixels of colorType at
    // bitDepth) with default compression. False, after logging the reason,
    // when the file cannot be opened or a write fails; a file the write
    // failed on is removed.
    static bool writePngFile(const std::string &path, const U8 *const *rows, S32 width, S32 height,
                             S32 colorType, S32 bitDepth);

    // Viewport, projection and scissor of the canvas alone, then the current
    // screen drawn into it.
    static void resizeViewportToCanvas(ScreenshotScreens *screens);
    // Projection, viewport and scissor back for the current display mode.
    static void restoreViewportToWindow(GameSettings *settings);
};

} // namespace Vyn
