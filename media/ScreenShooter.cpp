/*
 * Reads the OpenGL back buffer and writes it to a PNG file through libpng. saveScreenshotPng
 * drives the whole path: it picks the file name, redraws the screen at canvas size if needed,
 * reads the pixels, puts the window's view back and only then writes the file. Errors inside
 * libpng do not return through the call chain: they jump to the setjmp in writeImage, which
 * reports failure to writePngFile for the cleanup.
 */
#include "media/ScreenShooter.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/VideoSystem.h"
#include "tnl/tnlLog.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace Vyn
{

namespace
{

constexpr S32 RgbBytesPerPixel = 3;

void writeToFile(png_structp png, png_bytep data, png_size_t length)
{
    // The FILE pointer is the one writeImage hands to png_set_write_fn. png_error does not return:
    // it reaches logPngError, which jumps back to writeImage.
    std::FILE *file = static_cast<std::FILE *>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) != length) png_error(png, "Write Error");
}

void flushFile(png_structp png)
{
    if (std::fflush(static_cast<std::FILE *>(png_get_io_ptr(png))) != 0) png_error(png, "Write Error");
}

// libpng's message goes to the log; control returns through setjmp.
void logPngError(png_structp png, png_const_charp message)
{
    logTyped(LogError, "PNG error: %s", message);
    // An error handler must not return to libpng, so it leaves by the jump and makes setjmp return
    // 1.
    png_longjmp(png, 1);
}

void logPngWarning(png_structp, png_const_charp message)
{
    logTyped(LogWarning, "PNG warning: %s", message);
}

// Everything between setjmp and the end of the image, kept free of C++
// objects so that a longjmp out of libpng skips no destructor.
bool writeImage(png_structp png, png_infop info, std::FILE *file, const U8 *const *rows, S32 width,
                S32 height, S32 colorType, S32 bitDepth)
{
    // setjmp returns 0 on the direct call and 1 after an error, so each failure below comes out
    // here as false. It must run before the first libpng call that can raise an error.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, writeToFile, flushFile);
    png_set_compression_level(png, -1); // zlib's default
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, info);
    png_write_flush(png); // a full device shows itself on the flush at the latest
    return true;
}

// Only a regular file is removed: a device such as /dev/full stays.
void removePartialFile(const std::string &path)
{
    // lstat does not follow a symbolic link, so a link at this path is kept too.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
}

bool readsAtCanvasSize(ScreenshotScreens *screens, const ScreenInfo &screen)
{
    // Only the widths are compared: a canvas 800 wide is redrawn for a window 1600 wide, while a
    // window of 800 or less is read as it stands. Null screens cannot be redrawn, so they give
    // false.
    return screens && !screens->isLevelEditorCurrent() &&
           screen.getGameCanvasWidth() < screen.getWindowWidth();
}

} // namespace

std::string ScreenShooter::getScreenshotPath(const std::string &folder, const std::string &fileName)
{
    // A given name is used without looking for an existing file; only the numbered names avoid
    // one.
    if (!fileName.empty()) return joinPathWithSlash(folder, fileName + ScreenshotExtension);
    // The search starts from 0 on each call, so gaps are filled: with numbers 0 and 2 present, the
    // next file is screenshot_1.png.
    for (U32 number = 0;; number++)
    {
        const std::string path =
            joinPathWithSlash(folder, ScreenshotBaseName + std::to_string(number) + ScreenshotExtension);
        if (!fileExists(path)) return path;
    }
}

bool ScreenShooter::writePngFile(const std::string &path, const U8 *const *rows, S32 width, S32 height,
                                 S32 colorType, S32 bitDepth)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        logTyped(LogError, "Unable to open '%s' for writing.", path.c_str());
        return false;
    }
    // The header's own version: libpng refuses structures made for another.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, logPngError, logPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        logTyped(LogError, "Unable to create PNG container.");
        // png may be null here as well, which png_destroy_write_struct accepts.
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    bool ok = writeImage(png, info, file, rows, width, height, colorType, bitDepth);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes can still fail to reach the disk at the close, so its result counts. fclose
    // comes first in the condition so that the file is closed after a failed write too, while ok
    // keeps a second error out of the log.
    if (std::fclose(file) != 0 && ok)
    {
        logTyped(LogError, "PNG error: %s", "Write Error");
        ok = false;
    }
    // Runs after the close, when nothing holds the file open any more.
    if (!ok) removePartialFile(path);
    return ok;
}

void ScreenShooter::resizeViewportToCanvas(ScreenshotScreens *screens)
{
    // A window exactly the canvas's size: its view is the canvas alone.
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    WindowParameters canvas;
    canvas.width = screen.getGameCanvasWidth();
    canvas.height = screen.getGameCanvasHeight();
    canvas.right = canvas.width;
    canvas.bottom = canvas.height;
    // The view stays changed after this function; restoreViewportToWindow has to follow once the
    // pixels are read.
    setWindowView(screen, DISPLAY_MODE_WINDOWED, canvas);
    clearScreen();
    if (screens) screens->renderCurrentScreen();
}

void ScreenShooter::restoreViewportToWindow(GameSettings *settings)
{
    // The mode is taken from the settings because the canvas view was set up as windowed whatever
    // the real mode is.
    const DisplayMode mode = settings->getIniSettings().settings.getVal<DisplayMode>("WindowMode");
    setWindowView(VideoSystem::getScreenInfo(), mode, VideoSystem::getWindowParameters(settings, mode));
}

bool saveScreenshotPng(ScreenshotScreens *screens, GameSettings *settings, const std::string &fileName)
{
    const std::string folder = GameSettings::getFolderManager()->getScreenshotDir();
    if (!fileExists(folder)) makeSureFolderExists(folder); // a failure shows when the file is opened
    const std::string path = ScreenShooter::getScreenshotPath(folder, fileName);

    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const bool redraw = readsAtCanvasSize(screens, screen);
    if (redraw) ScreenShooter::resizeViewportToCanvas(screens);
    const S32 width = redraw ? screen.getGameCanvasWidth() : screen.getWindowWidth();
    const S32 height = redraw ? screen.getGameCanvasHeight() : screen.getWindowHeight();

    std::vector<U8> pixels(size_t(width) * size_t(height) * RgbBytesPerPixel);
    // Rows must be packed without padding to fit the vector. With OpenGL's default alignment of 4,
    // a row of 801 pixels would take 2404 bytes instead of 2403 and the read would run past the
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Done before the file is written, so a failed write cannot leave the canvas view in place.
    if (redraw) ScreenShooter::restoreViewportToWindow(settings);

    // OpenGL's rows run bottom to top, the file's top to bottom.
    std::vector<const U8 *> rows(static_cast<size_t>(height));
    // With a height of 3, rows 0, 1 and 2 point at pixel rows 2, 1 and 0. They point into pixels
    // and copy nothing, so pixels must outlive the write.
    for (S32 i = 0; i < height; i++)
        rows[size_t(i)] = &pixels[size_t(height - 1 - i) * size_t(width) * RgbBytesPerPixel];

    if (ScreenShooter::writePngFile(path, rows.data(), width, height, PngColorTypeRgb, PngBitDepth8))
        return true;
    logTyped(LogError, "Creating screenshot failed!!");
    return false;
}

} // namespace Vyn
