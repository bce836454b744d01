/*
 * Decides whether a byte image is a TrueType font whose tables fit together well enough for the
 * rasteriser to index into them. The header and table directory are checked first, because the
 * table lookup reads the directory without further tests. The tables found there are then measured
 * against the counts they declare: the glyph count bounds the metrics and the glyph locations, and
 * the character maps come last. Reads go through unchecked accessors, so a length test has to come
 * before each group of them. The first failed test rejects the image.
 */
#include "media/TrueTypeCheck.h"

#include <cstring>

namespace Vyn
{

namespace
{

constexpr size_t OffsetTableSize = 12;
constexpr size_t TableRecordSize = 16;
constexpr size_t HeadMinSize = 54;  // through indexToLocFormat
constexpr size_t HheaMinSize = 36;  // through numberOfHMetrics
constexpr size_t MaxpMinSize = 6;   // through numGlyphs
constexpr size_t MinGlyphSize = 10; // a glyph's header
constexpr U32 PlatformUnicode = 0;
constexpr U32 PlatformMicrosoft = 3;
constexpr U32 EncodingUnicodeBmp = 1;
constexpr U32 EncodingUnicodeFull = 10;

// A bounds-checked view of a range of the image.
struct Span
{
    const U8 *data = nullptr;
    size_t size = 0;

    // Subtracting instead of adding keeps a huge offset or length from wrapping: with size 10,
    // offset 8 and length 4, 4 <= 2 fails.
    bool has(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    // Big-endian, as the font format stores its numbers. Neither the readers nor sub test bounds;
    // call has first.
    U32 u16(size_t offset) const { return U32(data[offset]) << 8 | data[offset + 1]; }
    U32 u32(size_t offset) const { return u16(offset) << 16 | u16(offset + 2); }
    Span sub(size_t offset, size_t length) const { return {data + offset, length}; }
};

// Needs a directory already known to fit in the font. The first record with the tag decides: if
// its range leaves the font, the search ends in failure.
bool findTable(const Span &font, const char *tag, Span &table)
{
    const U32 count = font.u16(4);
    for (U32 i = 0; i < count; i++)
    {
        const size_t record = OffsetTableSize + TableRecordSize * i;
        if (std::memcmp(font.data + record, tag, 4) != 0) continue;
        const size_t offset = font.u32(record + 8), length = font.u32(record + 12);
        if (!font.has(offset, length)) return false;
        table = font.sub(offset, length);
        return true;
    }
    return false;
}

bool isUsableFormat4(const Span &map)
{
    if (!map.has(0, 14)) return false;
    const size_t segments = map.u16(6) / 2;
    // End codes start at 14, followed by two bytes of padding, then start codes, deltas and range
    // offsets. Two segments put the range offsets at 16 + 12 = 28, and the map needs 32 bytes.
    const size_t idRangeOffsets = 16 + segments * 6;
    if (!map.has(0, idRangeOffsets + segments * 2)) return false;
    // The binary search steps by these header fields: they must keep it inside the segments.
    const size_t searchRange = map.u16(8) / 2, rangeShift = map.u16(12) / 2;
    // For 39 segments the header holds 64 and 14 in bytes, so 32 + 7 = 39 just passes.
    if (segments == 0 || searchRange + rangeShift > segments) return false;
    for (size_t i = 0; i < segments; i++)
    {
        const size_t end = map.u16(14 + i * 2), start = map.u16(16 + segments * 2 + i * 2);
        const size_t rangeOffset = map.u16(idRangeOffsets + i * 2);
        // A zero range offset means the glyph id comes from the delta alone, with no array to
        // bound. A reversed range holds no characters, and its unsigned length below could wrap.
        if (rangeOffset == 0 || end < start) continue;
        // The glyph ids of the segment lie rangeOffset bytes past its own entry.
        if (!map.has(idRangeOffsets + i * 2 + rangeOffset, (end - start + 1) * 2)) return false;
    }
    return true;
}

bool isUsableIndexMap(const Span &cmap, size_t offset)
{
    if (!cmap.has(offset, 8)) return false;
    // Runs to the end of the cmap table, not to the length the map declares.
    const Span map = cmap.sub(offset, cmap.size - offset);
    switch (map.u16(0))
    {
    case 0:
        // The declared length includes the 6-byte header, so a smaller one is rejected.
        return map.u16(2) >= 6 && map.has(0, map.u16(2));
    case 4:
        return isUsableFormat4(map);
    case 6:
        return map.has(0, 10) && map.has(10, size_t(map.u16(8)) * 2);
    case 12:
    case 13:
        return map.has(0, 16) && map.has(16, size_t(map.u32(12)) * 12);
    default:
        return false; // a format the rasteriser cannot read
    }
}

// The rasteriser uses the last Unicode map of the directory; every one is checked.
bool isUsableCmap(const Span &cmap)
{
    if (!cmap.has(0, 4)) return false;
    const size_t count = cmap.u16(2);
    if (!cmap.has(4, count * 8)) return false;
    bool found = false;
    for (size_t i = 0; i < count; i++)
    {
        const size_t record = 4 + i * 8;
        const U32 platform = cmap.u16(record), encoding = cmap.u16(record + 2);
        const bool unicode = platform == PlatformUnicode ||
                             (platform == PlatformMicrosoft &&
                              (encoding == EncodingUnicodeBmp || encoding == EncodingUnicodeFull));
        if (!unicode) continue;
        // One bad Unicode map fails the whole font, even if another is usable.
        if (!isUsableIndexMap(cmap, cmap.u32(record + 4))) return false;
        found = true;
    }
    return found;
}

bool isUsableGlyphLocations(const Span &loca, const Span &glyf, bool longOffsets, size_t glyphCount)
{
    const size_t entrySize = longOffsets ? 4 : 2;
    // One entry more than there are glyphs, since a glyph's size is the distance to the next
    // offset.
    if (!loca.has(0, (glyphCount + 1) * entrySize)) return false;
    size_t previous = 0;
    for (size_t i = 0; i <= glyphCount; i++)
    {
        // Short entries store half the offset: 50 means byte 100.
        const size_t offset = longOffsets ? loca.u32(i * 4) : size_t(loca.u16(i * 2)) * 2;
        if (offset > glyf.size || (i > 0 && offset < previous)) return false;
        // Equal neighbours are a glyph without an outline, such as a blank, and pass; any other
        // glyph must at least hold its header.
        if (i > 0 && offset > previous && offset - previous < MinGlyphSize) return false;
        previous = offset;
    }
    return true;
}

} // namespace

bool isUsableTrueTypeImage(const U8 *data, size_t size)
{
    const Span font = {data, size};
    if (!data || !font.has(0, OffsetTableSize)) return false;
    const U32 version = font.u32(0);
    if (version != 0x00010000 && version != 0x74727565) return false; // TrueType outlines only ("true")
    if (!font.has(OffsetTableSize, TableRecordSize * font.u16(4))) return false;

    Span cmap, head, hhea, hmtx, maxp, loca, glyf;
    if (!findTable(font, "cmap", cmap) || !findTable(font, "head", head) || !findTable(font, "hhea", hhea) ||
        !findTable(font, "hmtx", hmtx) || !findTable(font, "maxp", maxp) || !findTable(font, "loca", loca) ||
        !findTable(font, "glyf", glyf))
        return false;
    if (head.size < HeadMinSize || hhea.size < HheaMinSize || maxp.size < MaxpMinSize) return false;

    const size_t glyphCount = maxp.u16(4);
    const size_t longMetrics = hhea.u16(34);
    // Glyphs beyond the long metrics reuse the last advance width, so at least one long metric
    // must exist.
    if (glyphCount == 0 || longMetrics == 0 || longMetrics > glyphCount) return false;
    // Long metrics take 4 bytes, the remaining glyphs 2 for the side bearing: 3 long metrics for 5
    // glyphs need 12 + 4 = 16.
    if (!hmtx.has(0, longMetrics * 4 + (glyphCount - longMetrics) * 2)) return false;

    return isUsableGlyphLocations(loca, glyf, head.u16(50) != 0, glyphCount) && isUsableCmap(cmap);
}

} // namespace Vyn
