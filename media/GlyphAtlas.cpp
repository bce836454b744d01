/*
 * Turns UTF-8 text into textured quads, rasterising TrueType glyphs on first use into shared alpha
 * pages and caching them by codepoint and size. Fonts are registered first and then named by id.
 * drawText and textBounds both walk a string with forEachGlyph, which finds or makes glyphs
 * through getGlyph, and both place them with getQuad, so measuring fills the cache as well.
 * Drawing only gathers vertices in each page; flushDraw passes them to the sink when a page's
 * buffer runs full or a batch ends. Bitmap fonts take the same path, but their glyphs and textures
 * are supplied through addGlyph.
 */
#include "media/GlyphAtlas.h"

#include "media/GlyphTextureSink.h"
#include "media/TrueTypeCheck.h"
#include "media/Utf8Decoder.h"

// The rasteriser is compiled into this file alone, with internal linkage.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace Vyn
{

namespace
{

constexpr S32 NoGlyph = -1;
constexpr F64 TenthsPerPixel = 10;
constexpr F64 MaxSizeTenths = 32767; // sizes are kept in 16 bits
constexpr S32 FloatsPerVertex = 4;   // x, y, s, t

// A horizontal strip of a page, filled from left to right with glyphs of one rounded height.
struct AtlasRow
{
    S16 x; // next free column
    S16 y; // top
    S16 h;
};

// One texture with its packing rows and the vertices waiting to be drawn from it. Pages are held
// by unique_ptr, so the page pointers in cached glyphs stay valid when the page lists grow.
struct AtlasPage
{
    U32 textureId = 0;
    std::array<AtlasRow, GlyphAtlas::PageRowCount> rows{};
    S32 rowCount = 0;
    std::array<F32, GlyphAtlas::PageVertexCount * FloatsPerVertex> vertices{};
    S32 vertexCount = 0;
};

struct AtlasGlyph
{
    U32 codepoint;
    S16 size; // tenths of a pixel; bitmap fonts: pixels as given
    AtlasPage *page;
    S32 x0, y0, x1, y1; // image in the page, x1 and y1 exclusive
    // Pen movement in pixels at the glyph's own size, not rounded.
    F32 advance;
    F32 xOffset, yOffset; // image's top-left from the pen, y downward
    // An index and not a pointer, because the glyph vector moves its elements when it grows.
    S32 next;             // next glyph of the same bucket
};

// Corner 0 is the top left and corner 1 the bottom right. With y up, y0 is the larger of the two y
// values.
struct AtlasQuad
{
    F32 x0, y0, s0, t0, x1, y1, s1, t1;
};

struct AtlasFont
{
    S32 id = 0;
    S32 kind = GlyphAtlas::TrueTypeFromMemory;
    stbtt_fontinfo fontInfo{};
    std::unique_ptr<U8[]> ownedData; // kind 1
    // The font image, which fontInfo also reads while rasterising; it is either ownedData or the
    // caller's memory and must live as long as the font.
    const U8 *data = nullptr;
    std::vector<AtlasGlyph> glyphs;
    // Index of the first glyph in each hash bucket, or NoGlyph for an empty bucket.
    std::array<S32, GlyphAtlas::HashBucketCount> lookup;
    // Fractions of ascent minus descent, which verticalMetrics multiplies by the text size.
    F32 ascender = 0, descender = 0, lineHeight = 0;

    AtlasFont() { lookup.fill(NoGlyph); }
    bool isBitmap() const { return kind == GlyphAtlas::BitmapFont; }
};

S32 gNextFontId = 1; // ids are never reused, across all atlases

// A pixel size in tenths, or 0 for a size no glyph can have.
S16 sizeInTenths(F32 size)
{
    const F64 tenths = F64(size) * TenthsPerPixel;
    // The cast truncates, so 12.34 pixels becomes 123. The negated test also turns NaN into 0, and
    // the upper limit keeps the result within 16 bits.
    if (!(tenths >= 1 && tenths < MaxSizeTenths + 1)) return 0;
    return S16(tenths);
}

// Rounding lets glyphs of nearly equal height share a row. If the step were 10, a height of 13
// would give 22 / 10 * 10 = 20, while 20 would stay 20.
S32 roundUpToRowHeight(S32 h)
{
    return (h + GlyphAtlas::RowHeightStep - 1) / GlyphAtlas::RowHeightStep * GlyphAtlas::RowHeightStep;
}

// Ascent 800, descent -200 and line gap 100 give a height of 1000 and fractions of 0.8, -0.2 and
// 1.1.
void setVerticalFractions(AtlasFont &font, S32 ascent, S32 descent, S32 lineGap)
{
    const F32 height = F32(ascent - descent);
    if (height <= 0) return; // a degenerate font keeps fractions of 0
    font.ascender = F32(ascent) / height;
    font.descender = F32(descent) / height;
    font.lineHeight = (height + F32(lineGap)) / height;
}

} // namespace

struct GlyphAtlas::Impl
{
    S32 width = 0, height = 0;
    F32 inverseWidth = 0, inverseHeight = 0;
    // Zeros for a whole page, kept so that each new texture can start out fully transparent.
    std::unique_ptr<U8[]> emptyImage;
    // In order of creation; placeGlyph searches from the front, so room in earlier pages is used
    // before a new page is made.
    std::vector<std::unique_ptr<AtlasPage>> truetypePages;
    std::vector<std::unique_ptr<AtlasPage>> bitmapPages; // newest first
    std::vector<std::unique_ptr<AtlasFont>> fonts;       // newest first
    // True between beginDraw and endDraw.
    bool drawing = false;
    // Not owned; it must outlive the atlas, whose destructor still deletes textures through it.
    GlyphTextureSink *sink = nullptr;

    AtlasFont *findFont(S32 id);
    S32 addFont(std::unique_ptr<AtlasFont> font);
    AtlasPage *addTrueTypePage();
    bool placeGlyph(S32 gw, S32 gh, AtlasPage *&page, AtlasRow *&row);
    AtlasGlyph *getGlyph(AtlasFont &font, U32 codepoint, S16 size);
    AtlasGlyph *appendGlyph(AtlasFont &font, const AtlasGlyph &glyph);
    AtlasQuad getQuad(const AtlasFont &font, const AtlasGlyph &glyph, S16 size, F32 &x, F32 &y) const;
    void flushDraw();

    // Runs visit(glyph) for every glyph text places from (x, y), moving the
    // pen; false when the font cannot draw at all.
    template <typename Visit>
    bool forEachGlyph(S32 fontId, F32 size, F32 &x, F32 &y, const char *text, Visit visit);
};

GlyphAtlas::GlyphAtlas(Impl *impl) : mImpl(impl) {}

// Textures go first, while the pages that hold their ids still exist. This includes textures
// handed in through addGlyph, which the atlas has taken over.
GlyphAtlas::~GlyphAtlas()
{
    for (auto *pages : {&mImpl->truetypePages, &mImpl->bitmapPages})
        for (const std::unique_ptr<AtlasPage> &page : *pages)
            if (page->textureId != 0) mImpl->sink->deleteTexture(page->textureId);
    delete mImpl;
}

// Mixes the high bits into the low ones, since callers keep only the low bits as a bucket number.
// The unsigned arithmetic wraps by definition.
U32 hashInt(U32 a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

// ---- Creating and destroying ----

GlyphAtlas *GlyphAtlas::create(S32 width, S32 height, GlyphTextureSink *sink)
{
    if (width < 1 || height < 1 || width > MaxPageSide || height > MaxPageSide) return nullptr;
    std::unique_ptr<Impl> impl(new (std::nothrow) Impl);
    if (!impl) return nullptr;
    impl->width = width;
    impl->height = height;
    impl->inverseWidth = 1.0f / F32(width);
    impl->inverseHeight = 1.0f / F32(height);
    impl->sink = sink ? sink : &getOpenGlTextureSink();
    impl->emptyImage.reset(new (std::nothrow) U8[size_t(width) * size_t(height)]());
    // Making the first page here lets a failed texture show up as a failed create, and guarantees
    // that the front page used below exists.
    if (!impl->emptyImage || !impl->addTrueTypePage()) return nullptr;
    GlyphAtlas *atlas = new (std::nothrow) GlyphAtlas(impl.get());
    if (!atlas)
    {
        // Impl frees memory but not textures, so the first page's texture has to be deleted by
        // hand.
        impl->sink->deleteTexture(impl->truetypePages.front()->textureId);
        return nullptr;
    }
    // The atlas now owns the Impl and deletes it in its destructor; releasing any earlier would
    // leak it when the allocation fails.
    impl.release();
    return atlas;
}

void GlyphAtlas::destroy(GlyphAtlas *atlas)
{
    delete atlas;
}

// A zeroed page with its texture, linked at the end; null (and nothing
// linked) when it cannot be made.
AtlasPage *GlyphAtlas::Impl::addTrueTypePage()
{
    std::unique_ptr<AtlasPage> page(new (std::nothrow) AtlasPage);
    if (!page) return nullptr;
    page->textureId = sink->createAlphaTexture(width, height, emptyImage.get());
    if (page->textureId == 0) return nullptr;
    try
    {
        // Growing the list beforehand means the push_back below cannot throw, so the texture is
        // either linked or deleted here.
        truetypePages.reserve(truetypePages.size() + 1);
    }
    catch (const std::bad_alloc &)
    {
        sink->deleteTexture(page->textureId);
        return nullptr;
    }
    truetypePages.push_back(std::move(page));
    return truetypePages.back().get();
}

// ---- Fonts ----

AtlasFont *GlyphAtlas::Impl::findFont(S32 id)
{
    // Ids start at 1, so looking up 0, the failure value of the add functions, finds no font.
    for (const std::unique_ptr<AtlasFont> &font : fonts)
        if (font->id == id) return font.get();
    return nullptr;
}

S32 GlyphAtlas::Impl::addFont(std::unique_ptr<AtlasFont> font)
{
    try
    {
        fonts.insert(fonts.begin(), std::move(font));
    }
    catch (const std::bad_alloc &)
    {
        return 0;
    }
    // The id is taken only after the insertion has worked, so a failed one uses up no number.
    fonts.front()->id = gNextFontId++;
    return fonts.front()->id;
}

// The bytes are not copied: the caller must keep data alive and unchanged until the atlas is
// destroyed. addFont meets this by handing its buffer to the font.
S32 GlyphAtlas::addFontFromMemory(GlyphAtlas *atlas, const U8 *data, size_t size)
{
    // The image is checked before stb_truetype sees it, because that library follows the offsets
    // in the file without range checks.
    if (!atlas || !isUsableTrueTypeImage(data, size)) return 0;
    std::unique_ptr<AtlasFont> font(new (std::nothrow) AtlasFont);
    if (!font) return 0;
    font->data = data;
    if (!stbtt_InitFont(&font->fontInfo, const_cast<U8 *>(data), 0)) return 0;
    S32 ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&font->fontInfo, &ascent, &descent, &lineGap);
    if (ascent <= descent) return 0; // no height to scale glyphs by
    setVerticalFractions(*font, ascent, descent, lineGap);
    font->kind = TrueTypeFromMemory;
    return atlas->mImpl->addFont(std::move(font));
}

S32 GlyphAtlas::addFont(GlyphAtlas *atlas, const std::string &path)
{
    std::error_code error;
    // Opening a directory succeeds on some platforms, so only regular files go on. The error_code
    // form reports a missing path as false instead of throwing.
    if (!atlas || !std::filesystem::is_regular_file(path, error)) return 0;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::unique_ptr<U8[]> data;
    long length = -1;
    // A failed seek leaves length at -1 and an empty file gives 0; both skip the read and end in
    // the null check after the file is closed.
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0)
    {
        data.reset(new (std::nothrow) U8[size_t(length)]);
        // A short read drops the buffer, so a partly read font is never registered.
        if (data && std::fread(data.get(), 1, size_t(length), file) != size_t(length)) data.reset();
    }
    std::fclose(file);
    if (!data) return 0;

    const S32 id = addFontFromMemory(atlas, data.get(), size_t(length));
    if (id == 0) return 0;
    AtlasFont *font = atlas->mImpl->findFont(id);
    font->kind = TrueTypeFromFile;
    // Moving the unique_ptr keeps the buffer at the same address, so the pointers already stored
    // in data and fontInfo remain valid. Had registration failed, the buffer would have been freed
    // on return.
    font->ownedData = std::move(data);
    return id;
}

// Such a font has no image data, only glyphs added later by addGlyph. Metrics without height are
// accepted here and leave the fractions at 0, whereas a TrueType font with them is refused.
S32 GlyphAtlas::addBitmapFont(GlyphAtlas *atlas, S32 ascent, S32 descent, S32 lineGap)
{
    if (!atlas) return 0;
    std::unique_ptr<AtlasFont> font(new (std::nothrow) AtlasFont);
    if (!font) return 0;
    setVerticalFractions(*font, ascent, descent, lineGap);
    font->kind = BitmapFont;
    return atlas->mImpl->addFont(std::move(font));
}

// Appends a copy of glyph to its font's cache and links it into its bucket;
// null, with the cache unchanged, when the array cannot grow.
AtlasGlyph *GlyphAtlas::Impl::appendGlyph(AtlasFont &font, const AtlasGlyph &glyph)
{
    try
    {
        font.glyphs.push_back(glyph);
    }
    catch (const std::bad_alloc &)
    {
        return nullptr;
    }
    AtlasGlyph &added = font.glyphs.back();
    // The mask picks a bucket evenly only while HashBucketCount is a power of two.
    const U32 bucket = hashInt(glyph.codepoint) & (HashBucketCount - 1);
    // New glyphs go to the head of their chain, so when a bitmap font gets the same codepoint
    // twice the later glyph is the one found.
    added.next = font.lookup[bucket];
    font.lookup[bucket] = S32(font.glyphs.size() - 1);
    // Valid only until the next append to this font, which may move the array.
    return &added;
}

void GlyphAtlas::addGlyph(GlyphAtlas *atlas, S32 fontId, U32 textureId, const char *utf8, S16 size, S16 base,
                          S32 x, S32 y, S32 w, S32 h, F32 xOffset, F32 yOffset, F32 advance)
{
    if (!atlas) return;
    Impl &a = *atlas->mImpl;
    AtlasPage *page = nullptr;
    // One page for each texture id keeps its quads in one buffer and its texture from being
    // deleted twice.
    for (const std::unique_ptr<AtlasPage> &p : a.bitmapPages)
        if (p->textureId == textureId) page = p.get();
    if (!page)
    {
        std::unique_ptr<AtlasPage> made(new (std::nothrow) AtlasPage);
        if (!made) return;
        made->textureId = textureId;
        try
        {
            a.bitmapPages.insert(a.bitmapPages.begin(), std::move(made));
        }
        catch (const std::bad_alloc &)
        {
            return;
        }
        // The page is registered before the font and the text are checked, so the atlas keeps the
        // texture even if the glyph is then refused.
        page = a.bitmapPages.front().get();
    }
    AtlasFont *font = a.findFont(fontId);
    if (!font || !font->isBitmap() || !utf8 || size <= 0) return;

    U32 state = Utf8Accept, codepoint = 0;
    bool complete = false;
    // Only the first character counts. An empty string or one that stops inside a sequence never
    // completes and adds nothing.
    for (const char *c = utf8; *c && !complete; c++)
    {
        const U32 next = decodeUtf8(&state, &codepoint, U8(*c));
        if (next == Utf8Reject) return;
        complete = next == Utf8Accept;
    }
    if (!complete) return;

    // Subtracting base makes the offset relative to the baseline: yOffset 2 with base 10 gives -8,
    // which puts the image's top 8 units above the pen at scale 1.
    a.appendGlyph(
        *font, {codepoint, size, page, x, y, x + w, y + h, advance, xOffset, yOffset - F32(base), NoGlyph});
}

// ---- Packing ----

// Finds the row for a gw by gh image: the last row of its height with room,
// else a new row under the last one, else the next page (made when needed).
bool GlyphAtlas::Impl::placeGlyph(S32 gw, S32 gh, AtlasPage *&page, AtlasRow *&row)
{
    const S32 rh = roundUpToRowHeight(gh);
    for (size_t p = 0;; p++)
    {
        // A fresh page has no rows and so takes the image at once, which means the search ends
        // there or with a failed page.
        if (p == truetypePages.size() && !addTrueTypePage()) return false;
        page = truetypePages[p].get();
        row = nullptr;
        // The extra 1 keeps an empty column after each glyph, so neighbours don't bleed into its
        // edges. On a page 512 wide with x at 480, a width of 31 just fits and 32 does not.
        for (S32 r = 0; r < page->rowCount; r++)
            if (page->rows[size_t(r)].h == rh && page->rows[size_t(r)].x + gw + 1 <= width)
                row = &page->rows[size_t(r)];
        if (row) return true;

        // A page whose row records are used up counts as full.
        if (page->rowCount == PageRowCount) continue;
        // The first row is not tested against the page height; getGlyph admits only images lower
        // than the page, so the image itself fits even where the rounded row height would not.
        S32 y = 0;
        if (page->rowCount > 0)
        {
            const AtlasRow &last = page->rows[size_t(page->rowCount - 1)];
            // One empty line separates rows: after a row at 0 of height 20, the next starts at 21.
            y = last.y + last.h + 1;
            if (y + rh > height) continue;
        }
        row = &page->rows[size_t(page->rowCount++)];
        *row = {0, S16(y), S16(rh)};
        return true;
    }
}

// Looks in the cache first and rasterises only on a miss. The returned pointer lasts until the
// font's next new glyph, so callers use it at once.
AtlasGlyph *GlyphAtlas::Impl::getGlyph(AtlasFont &font, U32 codepoint, S16 size)
{
    for (S32 i = font.lookup[hashInt(codepoint) & (HashBucketCount - 1)]; i != NoGlyph;
         i = font.glyphs[size_t(i)].next)
    {
        AtlasGlyph &glyph = font.glyphs[size_t(i)];
        // A bitmap glyph matches at any size because getQuad scales it; a TrueType glyph must
        // match in size too, as it is drawn unscaled.
        if (glyph.codepoint == codepoint && (font.isBitmap() || glyph.size == size)) return &glyph;
    }
    if (font.isBitmap()) return nullptr;

    // Converts the tenths back, so 508 means 50.8 pixels from ascent to descent.
    const F32 scale = stbtt_ScaleForPixelHeight(&font.fontInfo, F32(size) / F32(TenthsPerPixel));
    const S32 index = codepoint > 0x10FFFF ? 0 : stbtt_FindGlyphIndex(&font.fontInfo, S32(codepoint));
    // Index 0 is the font's missing-glyph entry. Such characters return null and are not cached,
    // so text skips them without moving the pen.
    if (index <= 0 || index >= font.fontInfo.numGlyphs) return nullptr;
    S32 advance, bearing, bx0, by0, bx1, by1;
    stbtt_GetGlyphHMetrics(&font.fontInfo, index, &advance, &bearing);
    stbtt_GetGlyphBitmapBox(&font.fontInfo, index, scale, scale, &bx0, &by0, &bx1, &by1);
    const S32 gw = bx1 - bx0, gh = by1 - by0;
    // Equal to the page side is already too large, since placeGlyph needs one spare column.
    if (gw >= width || gh >= height || gw < 0 || gh < 0) return nullptr;

    AtlasPage *page;
    AtlasRow *row;
    if (!placeGlyph(gw, gh, page, row)) return nullptr;
    AtlasGlyph *glyph = appendGlyph(font, {codepoint, size, page, row->x, row->y, row->x + gw, row->y + gh,
                                           scale * F32(advance), F32(bx0), F32(by0), NoGlyph});
    if (!glyph) return nullptr;
    // The row advances only once the glyph is cached; after a failed append the next glyph can
    // take the same place.
    row->x = S16(row->x + gw + 1);

    // A space has an empty box: it is cached for its advance, but there is nothing to rasterise or
    // upload.
    if (gw > 0 && gh > 0)
    {
        std::unique_ptr<U8[]> image(new (std::nothrow) U8[size_t(gw) * size_t(gh)]);
        if (image) // without memory the glyph stays cached without its image
        {
            stbtt_MakeGlyphBitmap(&font.fontInfo, image.get(), gw, gh, gw, scale, scale, index);
            sink->uploadAlpha(page->textureId, glyph->x0, glyph->y0, gw, gh, image.get());
        }
    }
    return glyph;
}

// ---- Drawing and measuring ----

AtlasQuad GlyphAtlas::Impl::getQuad(const AtlasFont &font, const AtlasGlyph &glyph, S16 size, F32 &x,
                                    F32 &y) const
{
    // The requested size is in tenths and a bitmap glyph's own size in pixels: text size 24
    // arrives as 240, and a glyph of size 12 gives 240 / (12 * 10) = 2.
    const F32 scale = font.isBitmap() ? F32(size) / (F32(glyph.size) * F32(TenthsPerPixel)) : 1.0f;
    // Whole-pixel corners keep glyphs sharp; floor stays a float so that no
    // pen position can overflow an integer.
    const F32 rx = std::floor(x + scale * glyph.xOffset);
    // Offsets run downward from the pen while quads have y up, hence the subtraction.
    const F32 ry = std::floor(y - scale * glyph.yOffset);
    AtlasQuad q;
    q.x0 = rx;
    q.y0 = ry;
    q.x1 = rx + scale * F32(glyph.x1 - glyph.x0);
    q.y1 = ry - scale * F32(glyph.y1 - glyph.y0);
    q.s0 = F32(glyph.x0) * inverseWidth;
    q.t0 = F32(glyph.y0) * inverseHeight;
    q.s1 = F32(glyph.x1) * inverseWidth;
    q.t1 = F32(glyph.y1) * inverseHeight;
    // The pen keeps its fraction; only the corners are rounded, so rounding errors do not add up
    // along a line. y is left as it was.
    x += scale * glyph.advance;
    return q;
}

template <typename Visit>
bool GlyphAtlas::Impl::forEachGlyph(S32 fontId, F32 size, F32 &x, F32 &y, const char *text, Visit visit)
{
    AtlasFont *font = findFont(fontId);
    // An unknown font returns false, which makes drawText leave its advance output unwritten; an
    // unusable size or null text returns true with the pen unmoved.
    if (!font || (!font->isBitmap() && !font->data)) return false;
    const S16 tenths = sizeInTenths(size);
    if (tenths == 0 || !text) return true;
    // Decoder state carries over from byte to byte, and a glyph is looked up only when a sequence
    // completes. A sequence cut off by the end of the string is dropped.
    U32 state = Utf8Accept, codepoint = 0;
    for (const char *c = text; *c; c++)
    {
        const U32 next = decodeUtf8(&state, &codepoint, U8(*c));
        if (next == Utf8Reject) break; // the rest of the string is skipped
        if (next != Utf8Accept) continue;
        if (AtlasGlyph *glyph = getGlyph(*font, codepoint, tenths)) visit(*font, *glyph, tenths);
    }
    return true;
}

// Draws page by page, TrueType pages first, so quads from different pages need not appear in text
// order. Resetting the count makes a second flush draw nothing.
void GlyphAtlas::Impl::flushDraw()
{
    for (auto *pages : {&truetypePages, &bitmapPages})
        for (const std::unique_ptr<AtlasPage> &page : *pages)
            if (page->vertexCount > 0)
            {
                sink->drawTriangles(page->textureId, page->vertices.data(), page->vertexCount);
                page->vertexCount = 0;
            }
}

// Only queues quads, apart from flushes forced by a full page. Calls belong between beginDraw and
// endDraw, because endDraw flushes only an open batch.
void GlyphAtlas::drawText(GlyphAtlas *atlas, S32 fontId, F32 size, F32 x, F32 y, const char *text,
                          F32 *advance)
{
    if (!atlas) return;
    Impl &a = *atlas->mImpl;
    const bool drawn =
        a.forEachGlyph(fontId, size, x, y, text,
                       [&](const AtlasFont &font, const AtlasGlyph &glyph, S16 tenths)
                       {
                           AtlasPage &page = *glyph.page;
                           if (page.vertexCount + VerticesPerGlyph >= PageVertexCount)
                               a.flushDraw(); // at most 127 quads a draw
                           const AtlasQuad q = a.getQuad(font, glyph, tenths, x, y);
                           // Two triangles sharing the diagonal from the top left to the bottom
                           // right corner.
                           const F32 quad[VerticesPerGlyph][FloatsPerVertex] = {
                               {q.x0, q.y0, q.s0, q.t0}, {q.x1, q.y0, q.s1, q.t0}, {q.x1, q.y1, q.s1, q.t1},
                               {q.x0, q.y0, q.s0, q.t0}, {q.x1, q.y1, q.s1, q.t1}, {q.x0, q.y1, q.s0, q.t1},
                           };
                           std::copy(&quad[0][0], &quad[0][0] + VerticesPerGlyph * FloatsPerVertex,
                                     page.vertices.begin() + page.vertexCount * FloatsPerVertex);
                           page.vertexCount += VerticesPerGlyph;
                       });
    // getQuad moved x by reference, so it now holds the pen position after the last glyph.
    if (drawn && advance) *advance = x;
}

// Queues no vertices, so it can be called during a batch. Starting from zeros keeps the origin
// inside the box, and empty text measures 0. The final pen position also counts towards max x, so
// a trailing space widens the text although its box is empty.
void GlyphAtlas::textBounds(GlyphAtlas *atlas, S32 fontId, F32 size, const char *text, F32 *minX, F32 *minY,
                            F32 *maxX, F32 *maxY)
{
    F32 bounds[4] = {0, 0, 0, 0}; // min x, min y, max x, max y
    F32 x = 0, y = 0;
    if (atlas && atlas->mImpl->forEachGlyph(fontId, size, x, y, text,
                                            [&](const AtlasFont &font, const AtlasGlyph &glyph, S16 tenths)
                                            {
                                                const AtlasQuad q =
                                                    atlas->mImpl->getQuad(font, glyph, tenths, x, y);
                                                bounds[0] = std::min(bounds[0], q.x0);
                                                bounds[2] = std::max(bounds[2], q.x1);
                                                // With y up, y1 is the lower edge and so feeds the
                                                // minimum.
                                                bounds[1] = std::min(bounds[1], q.y1);
                                                bounds[3] = std::max(bounds[3], q.y0);
                                            }))
        bounds[2] = std::max(bounds[2], std::floor(x));
    if (minX) *minX = bounds[0];
    if (minY) *minY = bounds[1];
    if (maxX) *maxX = bounds[2];
    if (maxY) *maxY = bounds[3];
}

// Size 20 with fractions of 0.8 and -0.2 gives 16 and -4. A null atlas or unknown font writes 0 to
// each output that was asked for.
void GlyphAtlas::verticalMetrics(GlyphAtlas *atlas, S32 fontId, F32 size, F32 *ascender, F32 *descender,
                                 F32 *lineHeight)
{
    const AtlasFont *font = atlas ? atlas->mImpl->findFont(fontId) : nullptr;
    if (ascender) *ascender = font ? size * font->ascender : 0;
    if (descender) *descender = font ? size * font->descender : 0;
    if (lineHeight) *lineHeight = font ? size * font->lineHeight : 0;
}

void GlyphAtlas::beginDraw(GlyphAtlas *atlas)
{
    if (!atlas) return;
    // Batches do not nest: a second begin draws what is pending and goes on with the same batch,
    // which one endDraw closes.
    if (atlas->mImpl->drawing) atlas->mImpl->flushDraw();
    atlas->mImpl->drawing = true;
}

void GlyphAtlas::endDraw(GlyphAtlas *atlas)
{
    if (!atlas || !atlas->mImpl->drawing) return;
    atlas->mImpl->flushDraw();
    atlas->mImpl->drawing = false;
}

// ---- Inspection ----

S32 GlyphAtlas::getPageCount(const GlyphAtlas *atlas)
{
    // Counts TrueType pages only, so a created atlas reports at least 1.
    return atlas ? S32(atlas->mImpl->truetypePages.size()) : 0;
}

// Counts cache entries, so one letter used at two sizes in a TrueType font counts twice.
S32 GlyphAtlas::getGlyphCount(const GlyphAtlas *atlas, S32 fontId)
{
    const AtlasFont *font = atlas ? atlas->mImpl->findFont(fontId) : nullptr;
    return font ? S32(font->glyphs.size()) : 0;
}

} // namespace Vyn
