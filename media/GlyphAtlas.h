// The glyph atlas draws and measures UTF-8 text in TrueType fonts. Each glyph
// is rasterised the first time it is needed at a size (sizes quantised to a
// tenth of a pixel), packed into rows of 8-bit alpha texture pages and cached;
// strings are drawn as textured quads batched per page. Bitmap fonts, whose
// glyph images lie in the caller's own textures, draw and measure through the
// same paths.
//
// Coordinates: x grows right, y grows upward from the baseline at the given
// y. A caller on a y-down canvas flips y.
//
// Every operation is a static function taking the atlas first; all but the
// three that add fonts accept a null atlas and do nothing (outputs stay 0).
// A font id the atlas does not hold does nothing. Pages and glyphs are only
// added, never evicted; an atlas lives until destroy. Main thread only: the
// atlas and its process-wide font-id counter are unsynchronised, and texture
// work goes to the sink (OpenGL unless another is given).
#pragma once

#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class GlyphTextureSink;

class GlyphAtlas
{
  public:
    static constexpr S32 PageRowCount = 128;    // row records of a page
    static constexpr S32 PageVertexCount = 768; // a page buffer; it is flushed before a 128th quad
    static constexpr S32 VerticesPerGlyph = 6;
    static constexpr S32 RowHeightStep = 8; // row heights are multiples of this, pixels
    static constexpr S32 HashBucketCount = 256;
    static constexpr S32 MaxPageSide = 32767; // rows keep 16-bit coordinates

    enum FontKind : S32
    {
        TrueTypeFromFile = 1,   // the atlas owns the file image
        TrueTypeFromMemory = 2, // the caller owns the image
        BitmapFont = 3,
    };

    // A new atlas with one empty TrueType page of width by height pixels
    // (each from 1 to MaxPageSide); null when the page, its image or its
    // texture cannot be made. sink null: OpenGL. The sink must outlive the atlas.
    static GlyphAtlas *create(S32 width, S32 height, GlyphTextureSink *sink = nullptr);
    // Releases everything, the page textures included.
    static void destroy(GlyphAtlas *atlas);

    // Reads the whole file and adds it as a TrueType font. Returns the new
    // font id, or 0 when the file cannot be read or is not a usable font.
    static S32 addFont(GlyphAtlas *atlas, const std::string &path);
    // Adds a TrueType image the caller keeps alive and unchanged for the
    // atlas's life; size is its length in bytes. 0 when it is not a usable font.
    static S32 addFontFromMemory(GlyphAtlas *atlas, const U8 *data, size_t size);
    static S32 addBitmapFont(GlyphAtlas *atlas, S32 ascent, S32 descent, S32 lineGap);
    // One glyph of a bitmap font: the first code point of utf8 at size (pixels),
    // its image at (x, y, w, h) in the caller's texture. yOffset is taken
    // from base. Ignored for a font that is not a bitmap font, for text without
    // a complete code point and for a size that is not positive.
    static void addGlyph(GlyphAtlas *atlas, S32 fontId, U32 textureId, const char *utf8, S16 size, S16 base,
                         S32 x, S32 y, S32 w, S32 h, F32 xOffset, F32 yOffset, F32 advance);

    // A batch: quads queued between begin and end are drawn at its end (or
    // earlier when a page's buffer fills). begin flushes an open batch.
    static void beginDraw(GlyphAtlas *atlas);
    static void endDraw(GlyphAtlas *atlas);
    // Queues the quads of text at pixel size size with the pen at (x, y);
    // writes the pen x after the last glyph to advance when given. Characters
    // the font lacks, glyphs 512 pixels or more at that size and sizes that
    // are not between 0.1 and 3276.7 pixels draw nothing and move the pen by
    // nothing; invalid UTF-8 ends the string.
    static void drawText(GlyphAtlas *atlas, S32 fontId, F32 size, F32 x, F32 y, const char *text,
                         F32 *advance = nullptr);
    // Bounds of text drawn at (0, 0); they always include the origin. Measuring
    // rasterises and caches glyphs as drawing does.
    static void textBounds(GlyphAtlas *atlas, S32 fontId, F32 size, const char *text, F32 *minX, F32 *minY,
                           F32 *maxX, F32 *maxY);
    // size times the font's ascender, descender and line height fractions;
    // each output may be null.
    static void verticalMetrics(GlyphAtlas *atlas, S32 fontId, F32 size, F32 *ascender, F32 *descender,
                                F32 *lineHeight);

    // For tests and benchmarks: TrueType pages in use, and glyphs cached for a font.
    static S32 getPageCount(const GlyphAtlas *atlas);
    static S32 getGlyphCount(const GlyphAtlas *atlas, S32 fontId);

    GlyphAtlas(const GlyphAtlas &) = delete;
    GlyphAtlas &operator=(const GlyphAtlas &) = delete;

  private:
    struct Impl;
    explicit GlyphAtlas(Impl *impl);
    ~GlyphAtlas();

    Impl *mImpl;
};

// The bucket hash of a code point (the atlas uses its low 8 bits).
U32 hashInt(U32 codepoint);

} // namespace Vyn
