/*
 * Builds a TrueType file in memory, big-endian throughout, from a list of boxes. Each glyph's
 * outline is appended to glyf while loca and hmtx grow in step, so entry i + 1 of each belongs to
 * the i-th box and entry 0 to the blank glyph. The character map uses the same numbering, which is
 * why all of them must walk the list in the same order. The finished tables are then joined behind
 * a directory that holds their offsets and unpadded lengths.
 */
#include "BoxFont.h"

#include <string>

namespace Vyn::TestSupport
{

namespace
{

class Bytes
{
  public:
    // High byte first, as TrueType requires; bits above the low 16 are dropped.
    void u16(U32 v)
    {
        data.push_back(U8(v >> 8));
        data.push_back(U8(v));
    }
    void u32(U32 v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void zeros(size_t n) { data.insert(data.end(), n, 0); }
    // Adds 0 to 3 zero bytes, counted from the start of this buffer, so 34 bytes become 36 and 36
    // stay 36.
    void pad() { zeros((4 - data.size() % 4) % 4); }
    std::vector<U8> data;
};

U32 floorLog2(U32 v)
{
    U32 log = 0;
    while (v >>= 1)
        log++;
    return log;
}

// Format 4: one segment per glyph (glyph i + 1 for the i-th code point), then the closing 0xFFFF.
Bytes cmapTable(const std::vector<BoxGlyph> &glyphs)
{
    const U32 segments = U32(glyphs.size()) + 1;
    // The three search fields follow from the segment count: with 2 glyphs there are 3 segments,
    // so the range is 4, the selector 1 and the shift 6 - 4 = 2.
    const U32 searchRange = 2u << floorLog2(segments);
    Bytes map;
    map.u16(4);
    // Table length in bytes: seven header words and the reserved word make 16, and each segment
    // has four words (end, start, delta, range offset).
    map.u16(16 + segments * 8);
    map.u16(0);
    map.u16(segments * 2);
    map.u16(searchRange);
    map.u16(floorLog2(segments));
    map.u16(segments * 2 - searchRange);
    for (const BoxGlyph &g : glyphs)
        map.u16(g.codepoint);
    map.u16(0xFFFF);
    map.u16(0); // reserved
    for (const BoxGlyph &g : glyphs)
        map.u16(g.codepoint);
    map.u16(0xFFFF);
    // The delta is added to the code point modulo 65536 to give the glyph number: for code point
    // 65 as the first glyph it is 1 - 65, stored as 0xFFC0, and 65 + 0xFFC0 wraps to 1.
    for (size_t i = 0; i < glyphs.size(); i++)
        map.u16((U32(i) + 1 - glyphs[i].codepoint) & 0xFFFF);
    // Wraps 0xFFFF to glyph 0, the blank one.
    map.u16(1);
    // A zero range offset means that the delta alone gives the glyph.
    for (U32 i = 0; i < segments; i++)
        map.u16(0);

    Bytes cmap;
    cmap.u16(0);
    cmap.u16(1);
    cmap.u16(3); // Microsoft, Unicode BMP
    cmap.u16(1);
    // The subtable starts after the 4-byte header and this one 8-byte record.
    cmap.u32(12);
    cmap.data.insert(cmap.data.end(), map.data.begin(), map.data.end());
    return cmap;
}

// One rectangle contour from (0, 0) to (width, height); empty for a blank glyph.
Bytes glyphData(const BoxGlyph &g)
{
    Bytes b;
    if (g.width <= 0 || g.height <= 0) return b;
    b.u16(1);
    for (U32 v : {0u, 0u, U32(g.width), U32(g.height)})
        b.u16(v);
    b.u16(3); // last point of the contour
    b.u16(0); // no instructions
    for (S32 i = 0; i < 4; i++)
        b.data.push_back(1); // on the curve, 16-bit deltas
    // Deltas from the previous point: together with the y deltas below they trace (0, 0), (0,
    // height), (width, height), (width, 0).
    for (S32 dx : {0, 0, g.width, 0})
        b.u16(U32(dx) & 0xFFFF);
    for (S32 dy : {0, g.height, 0, -g.height})
        b.u16(U32(dy) & 0xFFFF);
    b.pad();
    return b;
}

} // namespace

std::vector<U8> makeBoxFont(const std::vector<BoxGlyph> &glyphs)
{
    const U32 glyphCount = U32(glyphs.size()) + 1; // glyph 0 is the blank .notdef
    Bytes glyf, loca, hmtx;
    loca.u32(0); // .notdef starts
    loca.u32(0); // and ends at once
    hmtx.u16(0);
    hmtx.u16(0);
    for (const BoxGlyph &g : glyphs)
    {
        const Bytes d = glyphData(g);
        glyf.data.insert(glyf.data.end(), d.data.begin(), d.data.end());
        // Where this glyph ends and the next begins. A blank glyph adds no bytes, so its two
        // offsets are equal, which marks it as having no outline.
        loca.u32(U32(glyf.data.size()));
        hmtx.u16(U32(g.advance));
        hmtx.u16(0);
    }

    Bytes head;
    head.u32(0x00010000);
    // The zero runs hold the fixed positions: units per em must sit at byte 18 and the loca format
    // at byte 50.
    head.zeros(14);
    head.u16(100); // units per em
    head.zeros(30);
    head.u16(1); // long loca offsets
    head.u16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.u16(U32(BoxFontAscent));
    hhea.u16(U32(BoxFontDescent) & 0xFFFF);
    hhea.u16(0);
    hhea.zeros(24);
    // One advance entry per glyph; this must match the number of pairs written to hmtx.
    hhea.u16(glyphCount);

    Bytes maxp;
    maxp.u32(0x00005000);
    maxp.u16(glyphCount);

    const std::vector<std::pair<std::string, Bytes>> tables = {{"cmap", cmapTable(glyphs)},
                                                               {"glyf", glyf},
                                                               {"head", head},
                                                               {"hhea", hhea},
                                                               {"hmtx", hmtx},
                                                               {"loca", loca},
                                                               {"maxp", maxp}};
    Bytes font;
    font.u32(0x00010000);
    font.u16(U32(tables.size()));
    font.zeros(6);
    // The tables begin after the 12-byte header and a 16-byte record for each: 12 + 16 * 7 = 124.
    U32 offset = U32(12 + 16 * tables.size());
    for (const auto &[tag, table] : tables)
    {
        font.data.insert(font.data.end(), tag.begin(), tag.end());
        font.u32(0); // checksum, not read
        font.u32(offset);
        font.u32(U32(table.data.size()));
        // Must round exactly as pad() does in the loop below, or later offsets point into the
        // wrong table: maxp has 6 bytes and takes up 8.
        offset += U32((table.data.size() + 3) / 4 * 4);
    }
    for (const auto &[tag, table] : tables)
    {
        font.data.insert(font.data.end(), table.data.begin(), table.data.end());
        font.pad();
    }
    return font.data;
}

} // namespace Vyn::TestSupport
