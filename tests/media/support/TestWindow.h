// A real window for drawing tests: an SDL window with an OpenGL
// compatibility context (fixed-function pipeline), its pixels read back with
// glReadPixels. The tests that use it run under their own Xvfb with Mesa's
// software renderer (run-in-xvfb.sh, started by CTest). Main thread only;
// one window at a time.
#pragma once

#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

struct SDL_Window;

namespace Vyn::TestSupport
{

using namespace TNL;

// RGBA pixels, rows top to bottom.
struct Image
{
    S32 width = 0;
    S32 height = 0;
    std::vector<U8> rgba;

    const U8 *pixel(S32 x, S32 y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// The smallest box holding every pixel with a colour channel above the
// threshold, in image coordinates (y down); empty when none is.
struct LitBox
{
    bool empty = true;
    S32 minX = 0, minY = 0, maxX = 0, maxY = 0;
};

LitBox findLitBox(const Image &image, U8 threshold = 0);
// Pixels with every colour channel at or above the threshold.
S32 countWhitePixels(const Image &image, U8 threshold = 250);
S32 countLitPixels(const Image &image, U8 threshold = 0);
// Pixels of the square of half size `reach` round (x, y), clipped to the
// image, whose channels each lie within tolerance of (r, g, b).
S32 countPixelsNear(const Image &image, S32 x, S32 y, S32 reach, S32 r, S32 g, S32 b, S32 tolerance = 8);

// The back buffer of the current context as drawn so far, width by height
// from its bottom-left corner.
Image readBackBuffer(S32 width, S32 height);

class TestWindow
{
  public:
    TestWindow(S32 width, S32 height);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    // False when no window or context could be made; error() tells why.
    bool isOpen() const { return mContext != nullptr; }
    const std::string &error() const { return mError; }

    S32 getWidth() const { return mWidth; }
    S32 getHeight() const { return mHeight; }

    // One unit a pixel, (0, 0) at the top left, y down: the canvas of a
    // window as large as the game canvas.
    void useCanvasProjection();
    // One unit a pixel, (0, 0) at the bottom left, y up.
    void usePixelProjection();
    // Black, with alpha blending on and the colour white.
    void clear();

    // The back buffer as drawn so far.
    Image readPixels() const;

  private:
    S32 mWidth;
    S32 mHeight;
    SDL_Window *mWindow = nullptr;
    void *mContext = nullptr;
    std::string mError;
};

} // namespace Vyn::TestSupport
