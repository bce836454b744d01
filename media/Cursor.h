// The four mouse cursors: the default arrow, the four-way move arrow (the
// editor while dragging), the vertical resize arrow (the server browser's
// divider) and a transparent one. Each is a 32 by 32 one-bit image and mask;
// an image bit with its mask bit is black, a mask bit alone white, neither
// transparent. The planes are kept with the leftmost pixel of each byte in
// its least significant bit and turned round for SDL once, when the cursors
// are built.
//
// A static facility: the cursors are built once at client start-up, after
// the window exists, and live until exit. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

struct SDL_Cursor;

namespace Vyn
{

using namespace TNL;

enum CursorKind : S32
{
    CursorDefault = 0,
    CursorMove,
    CursorVerticalResize,
    CursorTransparent,
    CursorKindCount,
};

constexpr S32 CursorSize = 32;                 // pixels, both ways
constexpr S32 CursorRowBytes = CursorSize / 8; // one bit a pixel
constexpr S32 CursorPlaneBytes = CursorRowBytes * CursorSize;

struct CursorRecord
{
    S32 width;
    S32 height;
    S32 hotX;
    S32 hotY;
    U8 image[CursorPlaneBytes];
    U8 mask[CursorPlaneBytes];
};

class Cursor
{
  public:
    virtual ~Cursor() = default;

    // Turns the planes round for SDL (the first call only), makes the four
    // SDL cursors and makes the default one current. Needs SDL video.
    static void init();

    // null before init, or when SDL could not make the cursor.
    static SDL_Cursor *getDefault();
    static SDL_Cursor *getMove();
    static SDL_Cursor *getVerticalResize();
    static SDL_Cursor *getTransparent();

    static void showCursor();
    static void hideCursor();

    // The planes as they stand: leftmost pixel in the least significant bit
    // before init, in the most significant bit after it.
    static const CursorRecord &getRecord(CursorKind kind);
};

} // namespace Vyn
