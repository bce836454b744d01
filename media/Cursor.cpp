/*
 * Draws the mouse cursors from text pictures and hands them to SDL. The pictures become one-bit
 * image and mask planes at compile time, in gCursorRecords, which init rewrites in place into
 * SDL's bit order before it creates one SDL cursor per record. The get functions then return the
 * stored handles. The records, the handles and the flag that guards the rewrite are file-wide
 * state without locking.
 */
#include "media/Cursor.h"

#include <SDL.h>

#include <string_view>

namespace Vyn
{

namespace
{

// Cursor pictures: X black, o white, . transparent; rows and columns outside
// a picture are transparent.
struct CursorArt
{
    S32 firstRow;
    S32 firstColumn;
    S32 rowCount;
    const char *const *rows;
};

// clang-format off
constexpr const char *DefaultArrowRows[] = {
    "XX..........",
    "XoX.........",
    "XooX........",
    "XoooX.......",
    "XooooX......",
    "XoooooX.....",
    "XooooooX....",
    "XoooooooX...",
    "XooooooooX..",
    "XoooooooooX.",
    "XooooooooooX",
    "XooooooXXXXX",
    "XoooXooX....",
    "XooX.XooX...",
    "XoX..XooX...",
    "XX....XooX..",
    "......XooX..",
    ".......XX...",
};

// Row 14 is the mirror of row 16, outline pixel included.
constexpr const char *MoveRows[] = {
    "...........X...........",
    "..........XoX..........",
    ".........XoooX.........",
    "........XoooooX........",
    ".......XoooooooX.......",
    ".......XXXXoXXXX.......",
    "..........XoX..........",
    "....XX....XoX....XX....",
    "...XoX....XoX....XoX...",
    "..XooX....XoX....XooX..",
    ".XoooXXXXXXoXXXXXXoooX.",
    "XoooooooooooooooooooooX",
    ".XoooXXXXXXoXXXXXXoooX.",
    "..XooX....XoX....XooX..",
    "...XoX....XoX....XoX...",
    "....XX....XoX....XX....",
    "..........XoX..........",
    ".......XXXXoXXXX.......",
    ".......XoooooooX.......",
    "........XoooooX........",
    ".........XoooX.........",
    "..........XoX..........",
    "...........X...........",
};

constexpr const char *VerticalResizeRows[] = {
    "....X....",
    "...XoX...",
    "..XoooX..",
    ".XoooooX.",
    "XoooooooX",
    "XXXXoXXXX",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "...XoX...",
    "XXXXoXXXX",
    "XoooooooX",
    ".XoooooX.",
    "..XoooX..",
    "...XoX...",
    "....X....",
};

// clang-format on

constexpr S32 MoveHotSpot = 16;

// The row count comes from the array type, so it follows the picture when rows are added or
// removed.
template <size_t N> constexpr CursorArt makeArt(S32 firstRow, S32 firstColumn, const char *const (&rows)[N])
{
    return {firstRow, firstColumn, S32(N), rows};
}

// The planes in their stored form: the leftmost pixel of a byte in its
// least significant bit.
constexpr CursorRecord makeRecord(S32 hotX, S32 hotY, const CursorArt &art)
{
    CursorRecord record{CursorSize, CursorSize, hotX, hotY, {}, {}};
    for (S32 r = 0; r < art.rowCount; r++)
    {
        const std::string_view row = art.rows[r];
        for (S32 c = 0; c < S32(row.size()); c++)
        {
            const S32 x = art.firstColumn + c, y = art.firstRow + r;
            // A plane runs row by row, four bytes to a row. The tip of the vertical resize arrow
            // is at x 15, y 4: byte 4 * 4 + 15 / 8 = 17, bit 1 << 7 = 0x80. A picture must end by
            // column 31, since a larger x would land in the next row's bytes.
            const S32 byte = y * CursorRowBytes + x / 8;
            const U8 bit = U8(1u << (x % 8));
            if (row[size_t(c)] != '.') record.mask[byte] |= bit;
            if (row[size_t(c)] == 'X') record.image[byte] |= bit;
        }
    }
    return record;
}

constexpr CursorRecord EmptyRecord{CursorSize, CursorSize, 0, 0, {}, {}};

// In CursorKind order, because the enum value is the index. constinit has the planes built at
// compile time, so a picture that ran past the end of a plane would not compile. Not const, since
// init turns the bits in place.
constinit CursorRecord gCursorRecords[CursorKindCount] = {
    makeRecord(0, 0, makeArt(0, 0, DefaultArrowRows)),
    makeRecord(MoveHotSpot, MoveHotSpot, makeArt(4, 4, MoveRows)),
    makeRecord(MoveHotSpot, MoveHotSpot, makeArt(4, 11, VerticalResizeRows)),
    EmptyRecord,
};

SDL_Cursor *gCursors[CursorKindCount] = {};
bool gPlanesTurned = false;

// Bit i moves to bit 7 - i: 0x80 becomes 0x01 and 0x03 becomes 0xC0. Applying it twice gives the
// first byte back.
U8 reverseBits(U8 byte)
{
    U8 reversed = 0;
    for (S32 i = 0; i < 8; i++)
        if (byte & (1u << i)) reversed |= U8(0x80u >> i);
    return reversed;
}

void turnPlanesForSdl()
{
    for (CursorRecord &record : gCursorRecords)
        for (S32 i = 0; i < CursorPlaneBytes; i++)
        {
            record.image[i] = reverseBits(record.image[i]);
            record.mask[i] = reverseBits(record.mask[i]);
        }
}

} // namespace

void Cursor::init()
{
    // A second turn would undo the first, so the flag makes a later init use the planes as they
    // stand.
    if (!gPlanesTurned) turnPlanesForSdl();
    gPlanesTurned = true;
    for (S32 kind = 0; kind < CursorKindCount; kind++)
    {
        const CursorRecord &record = gCursorRecords[kind];
        gCursors[kind] = SDL_CreateCursor(record.image, record.mask, record.width, record.height, record.hotX,
                                          record.hotY);
    }
    if (gCursors[CursorDefault]) SDL_SetCursor(gCursors[CursorDefault]);
}

SDL_Cursor *Cursor::getDefault()
{
    return gCursors[CursorDefault];
}

SDL_Cursor *Cursor::getMove()
{
    return gCursors[CursorMove];
}

SDL_Cursor *Cursor::getVerticalResize()
{
    return gCursors[CursorVerticalResize];
}

SDL_Cursor *Cursor::getTransparent()
{
    return gCursors[CursorTransparent];
}

void Cursor::showCursor()
{
    SDL_ShowCursor(SDL_ENABLE);
}

void Cursor::hideCursor()
{
    SDL_ShowCursor(SDL_DISABLE);
}

// Refers to the live record, not a copy: a reference taken before init shows the turned bits
// afterwards. kind is used as an index unchecked and must be below CursorKindCount.
const CursorRecord &Cursor::getRecord(CursorKind kind)
{
    return gCursorRecords[kind];
}

} // namespace Vyn
