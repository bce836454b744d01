/*
 * Opens an SDL window with an OpenGL context, sets up its projection and reads the drawn pixels
 * back for the counting functions to examine. Construction stops at the first step that fails and
 * leaves the reason in mError and the context null, so isOpen() has to be checked before anything
 * is drawn. Reading back flips the rows, because OpenGL numbers them from the bottom while Image
 * and the functions that scan it number them from the top.
 */
#include "TestWindow.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace Vyn::TestSupport
{

namespace
{
constexpr S32 CompatibilityMajorVersion = 2;
constexpr S32 CompatibilityMinorVersion = 1;
constexpr S32 ColourBits = 8;

// Alpha is ignored, and a channel equal to the threshold does not count as lit.
bool isLit(const U8 *pixel, U8 threshold)
{
    return pixel[0] > threshold || pixel[1] > threshold || pixel[2] > threshold;
}
} // namespace

LitBox findLitBox(const Image &image, U8 threshold)
{
    LitBox box;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            if (!isLit(image.pixel(x, y), threshold)) continue;
            // The first lit pixel sets both corners; growing the box from its default zeros would
            // pin its minimum to (0, 0). Both corners are inclusive: lit pixels at (5, 7) and (3,
            // 9) give x 3 to 5 and y 7 to 9, a box 3 pixels wide.
            if (box.empty) box = {false, x, y, x, y};
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    return box;
}

S32 countWhitePixels(const Image &image, U8 threshold)
{
    S32 count = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            count += p[0] >= threshold && p[1] >= threshold && p[2] >= threshold;
        }
    return count;
}

S32 countLitPixels(const Image &image, U8 threshold)
{
    S32 count = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
            count += isLit(image.pixel(x, y), threshold);
    return count;
}

S32 countPixelsNear(const Image &image, S32 x, S32 y, S32 reach, S32 r, S32 g, S32 b, S32 tolerance)
{
    const auto close = [tolerance](U8 channel, S32 wanted) { return std::abs(S32(channel) - wanted) <= tolerance; };
    S32 count = 0;
    // A reach of 2 covers at most 5 by 5 pixels. A square wholly outside the image leaves the
    // loops empty and gives 0.
    for (S32 py = std::max(0, y - reach); py <= std::min(image.height - 1, y + reach); py++)
        for (S32 px = std::max(0, x - reach); px <= std::min(image.width - 1, x + reach); px++)
        {
            const U8 *p = image.pixel(px, py);
            count += close(p[0], r) && close(p[1], g) && close(p[2], b);
        }
    return count;
}

TestWindow::TestWindow(S32 width, S32 height) : mWidth(width), mHeight(height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        mError = std::string("SDL video: ") + SDL_GetError();
        return;
    }
    // Keeps the OpenGL driver loaded for the life of the process, so that
    // leak reports can name it (and its suppressions match) at exit.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverLoaded;
    // The attributes have to be set before the window is created, since SDL picks the window's
    // pixel format from them, and the context made later takes its profile and version from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, CompatibilityMajorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, CompatibilityMinorVersion);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, ColourBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, ColourBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, ColourBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    mWindow = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!mWindow)
    {
        mError = std::string("SDL window: ") + SDL_GetError();
        return;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext)
    {
        mError = std::string("OpenGL context: ") + SDL_GetError();
        return;
    }
    // The OpenGL calls below act on the current context, so this must come first.
    SDL_GL_MakeCurrent(mWindow, mContext);
    useCanvasProjection();
    clear();
}

// The context goes before the window it was made for. Either may be null after a constructor that
// stopped early.
TestWindow::~TestWindow()
{
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
}

void TestWindow::useCanvasProjection()
{
    glViewport(0, 0, mWidth, mHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The height is passed as the bottom edge and 0 as the top, which makes y grow downwards.
    glOrtho(0, mWidth, mHeight, 0, 0, 1);
    // Leaves the modelview matrix selected, so that later transforms in a test do not alter the
    // projection.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void TestWindow::usePixelProjection()
{
    glViewport(0, 0, mWidth, mHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Here y grows upwards, as in OpenGL's own window coordinates.
    glOrtho(0, mWidth, 0, mHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Besides erasing the picture, this puts back the blending and colour that earlier drawing may
// have changed. Only the colour buffer is cleared, and the projection stays as it is.
void TestWindow::clear()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
}

Image TestWindow::readPixels() const
{
    return readBackBuffer(mWidth, mHeight);
}

// Needs a current context, and has to run before the buffers are swapped, as the back buffer's
// contents are undefined afterwards. The read buffer and pack alignment it sets remain set.
Image readBackBuffer(S32 width, S32 height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * size_t(height) * 4);
    std::vector<U8> bottomUp(image.rgba.size());
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t rowBytes = size_t(width) * 4;
    // Copies the rows in reverse: with a height of 3, image row 0 comes from row 2 of what was
    // read, and row 2 from row 0.
    for (S32 y = 0; y < height; y++)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * rowBytes], rowBytes,
                    &image.rgba[size_t(y) * rowBytes]);
    return image;
}

} // namespace Vyn::TestSupport
