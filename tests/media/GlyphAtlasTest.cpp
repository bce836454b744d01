// The glyph atlas without OpenGL: packing, caching, batching and measuring
// against a recording texture sink, with exact-size box glyphs and with a
// real TrueType file.
#include "BoxFont.h"
#include "RecordingTextureSink.h"

#include "media/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Feeds strings to glyph atlases and checks what reaches the recording sink: textures created and
// deleted, glyph images uploaded, vertices drawn. A drawn character is looked up by font, size and
// code point, made and packed into a page row if new, and added to its page's vertex batch;
// endDraw sends out what is left in the batches. Tests that look at packing or advances alone
// therefore call drawText without endDraw. Box fonts have glyphs of known pixel sizes at
// BoxFontPixelSize, so positions can be compared exactly.
constexpr S32 PageSize = 512;
const std::string MonoFontPath = std::string(VANTREL_FONTS_DIR) + "/DroidSansMono.ttf";

// The stream buffer iterators copy white space too, unlike formatted reading. A file that cannot
// be opened gives an empty vector, which the caller checks by size.
std::vector<U8> readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lets a unique_ptr release the atlas through destroy, which also deletes the page textures.
struct AtlasDeleter
{
    void operator()(GlyphAtlas *atlas) const { GlyphAtlas::destroy(atlas); }
};
using AtlasPtr = std::unique_ptr<GlyphAtlas, AtlasDeleter>;

class GlyphAtlasTest : public ::testing::Test
{
  protected:
    // An atlas of box glyphs; the image lives as long as the fixture.
    S32 addBoxFont(const std::vector<BoxGlyph> &glyphs)
    {
        // A second call would replace the bytes the first font was given, so a test calls this
        // once at most, with all the glyphs it needs.
        mBoxFont = makeBoxFont(glyphs);
        return GlyphAtlas::addFontFromMemory(atlas.get(), mBoxFont.data(), mBoxFont.size());
    }

    void draw(S32 font, const char *text, F32 size = BoxFontPixelSize)
    {
        GlyphAtlas::beginDraw(atlas.get());
        GlyphAtlas::drawText(atlas.get(), font, size, 0, 0, text);
        // Flushes the batches, so the sink's draws are complete when this returns.
        GlyphAtlas::endDraw(atlas.get());
    }

    // Declared before the atlas and so destroyed after it: the atlas deletes its textures through
    // the sink.
    RecordingTextureSink sink;
    AtlasPtr atlas{GlyphAtlas::create(PageSize, PageSize, &sink)};

  private:
    std::vector<U8> mBoxFont;
};

void expectUpload(const Upload &u, U32 texture, S32 x, S32 y, S32 w, S32 h)
{
    EXPECT_EQ(u.texture, texture);
    EXPECT_EQ(u.x, x);
    EXPECT_EQ(u.y, y);
    EXPECT_EQ(u.w, w);
    EXPECT_EQ(u.h, h);
}

// Pins the 32-bit results for zero, an ASCII letter, a Latin-1 letter, a private-use icon code and
// the highest code point, so any change to the mixing shows here.
TEST(GlyphAtlasHash, MixesCodePoints)
{
    EXPECT_EQ(hashInt(0), 0x4636b9c9u);
    EXPECT_EQ(hashInt(0x41), 0xfffceb8du);
    EXPECT_EQ(hashInt(0xE9), 0xed26caa6u);
    EXPECT_EQ(hashInt(0xF00B), 0x17e92e66u);
    EXPECT_EQ(hashInt(0x10FFFF), 0xa64df387u);
}

TEST_F(GlyphAtlasTest, GlyphsUpToEightHighShareARowAndTheNextHeightOpensOneBelow)
{
    std::vector<BoxGlyph> glyphs;
    // Row heights are rounded up in steps of 8: the heights 1 to 8 share a row of 8, while 9 and
    // 16 both go into a row of 16.
    for (S32 h = 1; h <= 8; h++)
        glyphs.push_back({U32('a' + h - 1), 10, h, 12});
    glyphs.push_back({'n', 10, 9, 12});
    glyphs.push_back({'o', 7, 16, 12});
    const S32 font = addBoxFont(glyphs);
    ASSERT_NE(font, 0);

    draw(font, "abcdefghno");
    ASSERT_EQ(sink.uploads.size(), 10u);
    for (S32 i = 0; i < 8; i++) // one empty column between glyphs
        expectUpload(sink.uploads[size_t(i)], sink.created[0], i * 11, 0, 10, i + 1);
    expectUpload(sink.uploads[8], sink.created[0], 0, 9, 10, 9);  // one empty line under the row of 8
    expectUpload(sink.uploads[9], sink.created[0], 11, 9, 7, 16); // a 16-high glyph joins the row of 16
}

TEST_F(GlyphAtlasTest, FullPageOpensASecondPageAndAMixedStringDrawsTwice)
{
    const S32 font = addBoxFont({{'a', 250, 250, 260}, {'b', 250, 250, 260}, {'c', 250, 250, 260}});
    draw(font, "abc");
    ASSERT_EQ(sink.created.size(), 2u);
    ASSERT_EQ(sink.uploads.size(), 3u);
    expectUpload(sink.uploads[0], sink.created[0], 0, 0, 250, 250);
    expectUpload(sink.uploads[1], sink.created[0], 251, 0, 250, 250);
    expectUpload(sink.uploads[2], sink.created[1], 0, 0, 250, 250); // a row at 257 would end past 512
    EXPECT_EQ(GlyphAtlas::getPageCount(atlas.get()), 2);

    // The first string has filled the record already; what is counted next is "ac" alone.
    sink.draws.clear();
    draw(font, "ac");
    ASSERT_EQ(sink.draws.size(), 2u);
    EXPECT_EQ(sink.draws[0].texture, sink.created[0]);
    EXPECT_EQ(sink.draws[1].texture, sink.created[1]);
    // One quad is two triangles of three vertices.
    EXPECT_EQ(sink.draws[0].vertexCount, 6);
    EXPECT_EQ(sink.draws[1].vertexCount, 6);
    // Both glyphs were cached by the first string, so nothing new is uploaded.
    EXPECT_EQ(sink.uploads.size(), 3u);
}

// Blank glyphs make zero-high rows; when a page's 128 row records are used
// up the page counts as full.
TEST(GlyphAtlasRows, PageWithoutRowRecordsCountsAsFull)
{
    RecordingTextureSink sink;
    // Only 4 pixels wide, so that blanks use up row records quickly.
    AtlasPtr atlas(GlyphAtlas::create(4, PageSize, &sink));
    const std::vector<U8> image = makeBoxFont({{' ', 0, 0, 5}});
    const S32 font = GlyphAtlas::addFontFromMemory(atlas.get(), image.data(), image.size());
    // With 128 row records this is 512 blanks; the loop runs once more, and the 513th opens the
    // second page.
    const S32 blanksPerPage = 4 * GlyphAtlas::PageRowCount; // x + 0 + 1 <= 4 fits 4 a row
    // The half keeps the size in the middle of its tenth, 1.05 for i = 0 and 1.15 for i = 1, so
    // float rounding cannot push two turns onto the same cached glyph.
    for (S32 i = 0; i <= blanksPerPage; i++)
        GlyphAtlas::drawText(atlas.get(), font, (F32(10 + i) + 0.5f) / 10, 0, 0, " "); // a new tenth each
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), blanksPerPage + 1);
    EXPECT_EQ(GlyphAtlas::getPageCount(atlas.get()), 2);
    EXPECT_TRUE(sink.uploads.empty()); // blank glyphs have no image
}

TEST_F(GlyphAtlasTest, PageThatCannotBeMadeLeavesTheGlyphUnmade)
{
    const S32 font = addBoxFont({{'a', 250, 250, 260}, {'b', 250, 250, 260}, {'c', 250, 250, 260}});
    // Creating the atlas has already made the first page; from here on the sink refuses further
    // textures.
    sink.texturesLeft = 0;
    F32 advance = -1;
    GlyphAtlas::drawText(atlas.get(), font, BoxFontPixelSize, 0, 0, "abc", &advance);
    EXPECT_EQ(advance, 520); // "c" moved the pen by nothing
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 2);
    EXPECT_EQ(GlyphAtlas::getPageCount(atlas.get()), 1);
    sink.texturesLeft = -1; // the cache stays usable
    // A glyph that failed for want of a page is not remembered as failed: asking again makes it,
    // together with the new page.
    GlyphAtlas::drawText(atlas.get(), font, BoxFontPixelSize, 0, 0, "c");
    EXPECT_EQ(GlyphAtlas::getPageCount(atlas.get()), 2);
}

TEST_F(GlyphAtlasTest, GlyphsOf512PixelsOrMoreAreSkipped)
{
    // The limit holds for width and height alike: "b" is too high and "c" too wide. Both are left
    // out without moving the pen, so the advance is that of "a" alone.
    const S32 font = addBoxFont({{'a', 40, 511, 50}, {'b', 40, 512, 50}, {'c', 512, 40, 50}});
    F32 advance = -1;
    GlyphAtlas::drawText(atlas.get(), font, BoxFontPixelSize, 0, 0, "abc", &advance);
    EXPECT_EQ(advance, 50);
    ASSERT_EQ(sink.uploads.size(), 1u);
    EXPECT_EQ(sink.uploads[0].h, 511);
}

TEST_F(GlyphAtlasTest, SizesShareGlyphsByTenthsOfAPixel)
{
    const S32 font = GlyphAtlas::addFont(atlas.get(), MonoFontPath);
    ASSERT_NE(font, 0);
    // The size is cut down to whole tenths for the cache: 20.04 and 20.09 both become 200, while
    // 20.1 becomes 201 and gets a glyph of its own.
    draw(font, "A", 20.04f);
    draw(font, "A", 20.09f);
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 1);
    draw(font, "A", 20.1f);
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 2);
    EXPECT_EQ(sink.uploads.size(), 2u);
}

TEST_F(GlyphAtlasTest, DrawingAStringAgainRasterisesNothing)
{
    const S32 font = GlyphAtlas::addFont(atlas.get(), MonoFontPath);
    draw(font, "Hello, atlas!", 30);
    const size_t uploads = sink.uploads.size();
    EXPECT_EQ(uploads, 9u); // the space and the repeated letters have no image of their own
    draw(font, "Hello, atlas!", 30);
    EXPECT_EQ(sink.uploads.size(), uploads);
    // The 12 visible characters need 72 vertices, so each call fits in one batch.
    ASSERT_EQ(sink.draws.size(), 2u);
    EXPECT_EQ(sink.draws[0].vertices, sink.draws[1].vertices);
}

TEST_F(GlyphAtlasTest, PageBufferFlushesBeforeItsVerticesWouldReach768)
{
    const S32 font = addBoxFont({{'a', 3, 3, 4}});
    const std::string text(200, 'a');
    draw(font, text.c_str());
    ASSERT_EQ(sink.draws.size(), 2u);
    // 127 quads are 762 vertices and one more would reach 768, so the batch goes out first. The
    // remaining 200 - 127 = 73 quads follow at endDraw.
    EXPECT_EQ(sink.draws[0].vertexCount, 127 * 6);
    EXPECT_EQ(sink.draws[1].vertexCount, 73 * 6);
}

TEST_F(GlyphAtlasTest, QuadsHaveWholePixelCornersAndPageCoordinates)
{
    const S32 font = addBoxFont({{'a', 30, 40, 35}, {'b', 20, 10, 25}});
    draw(font, "ab"); // "b" (a row of 16) lies at (0, 41) in the page
    ASSERT_EQ(sink.draws.size(), 1u);
    // Each vertex is x, y, s, t: index 8 begins the third vertex, and 24 the second quad.
    const std::vector<F32> &v = sink.draws[0].vertices;
    // "a": top-left (0, 40), bottom-right (30, 0), y up from the baseline.
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 40);
    EXPECT_EQ(v[8], 30);
    EXPECT_EQ(v[9], 0);
    EXPECT_FLOAT_EQ(v[10], 30.0f / PageSize); // s1
    EXPECT_FLOAT_EQ(v[11], 40.0f / PageSize); // t1
    // "b" after the pen moved by 35.
    EXPECT_EQ(v[24], 35);
    EXPECT_EQ(v[25], 10);
    EXPECT_EQ(v[26], 0);
    EXPECT_FLOAT_EQ(v[27], 41.0f / PageSize);
}

TEST_F(GlyphAtlasTest, BoundsCoverTheQuadsAndTheFinalPen)
{
    const S32 font = addBoxFont({{' ', 0, 0, 27}, {'a', 30, 40, 35}});
    // Starting at -1 shows that all four values are written, even for the empty string.
    F32 b[4] = {-1, -1, -1, -1};
    GlyphAtlas::textBounds(atlas.get(), font, BoxFontPixelSize, "a", &b[0], &b[1], &b[2], &b[3]);
    // The box is 30 wide but the pen ends at 35, and the larger of the two is the right bound.
    EXPECT_EQ(std::vector<F32>(b, b + 4), (std::vector<F32>{0, 0, 35, 40}));
    GlyphAtlas::textBounds(atlas.get(), font, BoxFontPixelSize, "", &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::vector<F32>(b, b + 4), (std::vector<F32>{0, 0, 0, 0}));
    GlyphAtlas::textBounds(atlas.get(), font, BoxFontPixelSize, " ", &b[0], &b[1], &b[2], &b[3]);
    EXPECT_EQ(std::vector<F32>(b, b + 4), (std::vector<F32>{0, 0, 27, 0}));
}

TEST_F(GlyphAtlasTest, SpaceOfARealFontMeasuresItsAdvance)
{
    const S32 font = GlyphAtlas::addFont(atlas.get(), MonoFontPath);
    F32 minX = -1, minY = -1, maxX = -1, maxY = -1, advance = 0;
    GlyphAtlas::textBounds(atlas.get(), font, 40, " ", &minX, &minY, &maxX, &maxY);
    GlyphAtlas::drawText(atlas.get(), font, 40, 0, 0, " ", &advance);
    EXPECT_GT(advance, 10);
    // The bounds take the pen in whole pixels, while drawText returns the advance with its
    // fraction.
    EXPECT_EQ(maxX, std::floor(advance));
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 0);
}

// One string and what must be drawn of it before decoding stops or the string ends.
struct Utf8DrawCase
{
    const char *text;
    std::vector<U32> drawn; // code points that get a quad, in order
};

TEST_F(GlyphAtlasTest, TextIsDecodedAsStrictUtf8)
{
    // The heights differ so that no two glyphs have the same image size.
    const S32 font = addBoxFont({{'A', 4, 4, 10}, {'B', 4, 5, 10}, {0xE9, 4, 6, 10}, {0x20AC, 4, 7, 10}});
    // Several literals are split before a "B" or "A" because a hex escape takes in all the hex
    // digits that follow: "\xAC" and "B" written together would be one escape.
    const Utf8DrawCase cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE2\x82\xAC"
         "B",
         {0x20AC, 'B'}},
        {"A\xC0\x80"
         "B",
         {'A'}}, // overlong NUL stops the string
        {"\xED\xA0\x80"
         "B",
         {}}, // a surrogate stops it
        {"A\xF4\x90\x80\x80"
         "B",
         {'A'}}, // above U+10FFFF
        {"A\x80"
         "B",
         {'A'}},          // a lone continuation byte
        {"A\xC3", {'A'}}, // cut short
        {"Z\xF0\x9F\x98\x80"
         "A",
         {'A'}}, // characters the font lacks cost nothing
    };
    for (const Utf8DrawCase &c : cases)
    {
        sink.draws.clear();
        draw(font, c.text);
        // A string without a quad causes no draw at all, so there may be no first entry to read.
        const S32 vertices = sink.draws.empty() ? 0 : sink.draws[0].vertexCount;
        EXPECT_EQ(vertices, S32(c.drawn.size()) * 6) << c.text;
    }
    // Each drawn glyph has its own height, so the uploads tell which were made.
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 4);
}

TEST_F(GlyphAtlasTest, SizesNoGlyphCanHaveDrawNothing)
{
    const S32 font = addBoxFont({{'a', 4, 4, 10}});
    const F32 inf = std::numeric_limits<F32>::infinity();
    // 0.05 is less than one tenth and is cut to 0. At the other end, 3276.8 is 32768 tenths, one
    // more than a signed 16-bit number holds, and 3276.7 below is the last size accepted.
    for (F32 size : {0.0f, 0.05f, -5.0f, -inf, inf, std::nanf(""), 3276.8f, 1e9f})
    {
        F32 advance = -1, maxX = -1;
        GlyphAtlas::drawText(atlas.get(), font, size, 7, 0, "aaa", &advance);
        GlyphAtlas::textBounds(atlas.get(), font, size, "aaa", nullptr, nullptr, &maxX, nullptr);
        // With no glyph made the pen stays at its start, x = 7, and that is what is written back.
        EXPECT_EQ(advance, 7) << size;
        EXPECT_EQ(maxX, 0) << size;
    }
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 0);
    GlyphAtlas::drawText(atlas.get(), font, 3276.7f, 0, 0, "a"); // the largest size kept
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 1);
}

TEST_F(GlyphAtlasTest, UnknownFontAndNullAtlasDoNothing)
{
    // The -1 tells a value left alone from one set to 0. For an unknown font drawText leaves the
    // advance untouched, whereas textBounds still clears what it is given.
    F32 advance = -1, minX = -1, ascender = -1;
    for (S32 id : {0, 999})
    {
        GlyphAtlas::drawText(atlas.get(), id, 20, 5, 0, "abc", &advance);
        EXPECT_EQ(advance, -1); // not written
        GlyphAtlas::textBounds(atlas.get(), id, 20, "abc", &minX, nullptr, nullptr, nullptr);
        EXPECT_EQ(minX, 0);
    }
    GlyphAtlas::beginDraw(nullptr);
    GlyphAtlas::drawText(nullptr, 1, 20, 5, 0, "abc", &advance);
    GlyphAtlas::endDraw(nullptr);
    // Null is accepted for results the caller does not want, and a null atlas gives 0 for the
    // others.
    GlyphAtlas::verticalMetrics(nullptr, 1, 20, &ascender, nullptr, nullptr);
    EXPECT_EQ(ascender, 0);
    EXPECT_EQ(GlyphAtlas::addFont(nullptr, MonoFontPath), 0);
    EXPECT_EQ(GlyphAtlas::addBitmapFont(nullptr, 8, -2, 1), 0);
    EXPECT_TRUE(sink.draws.empty());
}

TEST_F(GlyphAtlasTest, FontIdsAreNeverReused)
{
    const S32 first = GlyphAtlas::addFont(atlas.get(), MonoFontPath);
    RecordingTextureSink otherSink;
    AtlasPtr other(GlyphAtlas::create(PageSize, PageSize, &otherSink));
    // The ids run on across atlases, so an id from one atlas is unknown to another and cannot
    // select the wrong font there.
    const S32 second = GlyphAtlas::addFont(other.get(), MonoFontPath);
    const S32 third = GlyphAtlas::addBitmapFont(atlas.get(), 8, -2, 0);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
}

TEST_F(GlyphAtlasTest, VerticalMetricsAreFractionsOfTheFontHeight)
{
    const S32 font = addBoxFont({{'a', 4, 4, 10}});
    F32 ascender = 0, descender = 0, lineHeight = 0;
    // The box font's ascender is 0.8 and its descender -0.2 of the height, and its line height is
    // 1, so size 50 gives 40, -10 and 50.
    GlyphAtlas::verticalMetrics(atlas.get(), font, 50, &ascender, &descender, &lineHeight);
    EXPECT_FLOAT_EQ(ascender, 40);
    EXPECT_FLOAT_EQ(descender, -10);
    EXPECT_FLOAT_EQ(lineHeight, 50);
}

TEST_F(GlyphAtlasTest, BitmapFontsScaleTheirGlyphsAndDrawAfterTrueTypePages)
{
    const S32 box = addBoxFont({{'a', 4, 4, 10}});
    const S32 bitmap = GlyphAtlas::addBitmapFont(atlas.get(), 8, -2, 1);
    // A glyph of 6 by 8 at (16, 32) in the caller's texture 77, laid out for size 10 with base 2,
    // offsets 1 and 10 and an advance of 7.
    GlyphAtlas::addGlyph(atlas.get(), bitmap, 77, "x", 10, 2, 16, 32, 6, 8, 1, 10, 7);
    GlyphAtlas::addGlyph(atlas.get(), box, 77, "y", 10, 0, 0, 0, 6, 8, 0, 0, 7);       // not a bitmap font
    GlyphAtlas::addGlyph(atlas.get(), bitmap, 77, "\xC3", 10, 0, 0, 0, 6, 8, 0, 0, 7); // incomplete

    F32 ascender = 0, lineHeight = 0;
    GlyphAtlas::verticalMetrics(atlas.get(), bitmap, 10, &ascender, nullptr, &lineHeight);
    EXPECT_FLOAT_EQ(ascender, 8);
    // Ascender 8 less descender -2 is a height of 10, and the line gap of 1 makes 11.
    EXPECT_FLOAT_EQ(lineHeight, 11);

    F32 advance = 0;
    GlyphAtlas::beginDraw(atlas.get());
    GlyphAtlas::drawText(atlas.get(), bitmap, 20, 0, 0, "xxy", &advance);
    GlyphAtlas::drawText(atlas.get(), box, BoxFontPixelSize, 0, 0, "a");
    GlyphAtlas::endDraw(atlas.get());
    // Size 20 over the glyph's own size 10 doubles everything: 2 glyphs * 7 * 2 = 28.
    EXPECT_EQ(advance, 28); // twice the size: twice the advance, "y" has no glyph
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), bitmap), 1);
    ASSERT_EQ(sink.draws.size(), 2u);
    // The bitmap text was drawn first, but the atlas pages are flushed before the textures of
    // bitmap glyphs.
    EXPECT_EQ(sink.draws[0].texture, sink.created[0]);
    EXPECT_EQ(sink.draws[1].texture, 77u);
    const std::vector<F32> &v = sink.draws[1].vertices;
    EXPECT_EQ(v[0], 2);                       // x offset 1, scaled
    // -(10 - 2) * 2 = -16.
    EXPECT_EQ(v[1], -16);                     // y offset 10 - base 2, scaled, below y 0
    EXPECT_EQ(v[8], 2 + 12);                  // width 6, scaled
    EXPECT_FLOAT_EQ(v[2], 16.0f / PageSize);  // s0
    EXPECT_FLOAT_EQ(v[11], 40.0f / PageSize); // t1
}

TEST(GlyphAtlasLifetime, CreationFailsWithoutATextureOrForBadSizes)
{
    RecordingTextureSink sink;
    // Creation makes the texture of the first page at once, so an atlas cannot start without one.
    sink.texturesLeft = 0;
    EXPECT_EQ(GlyphAtlas::create(PageSize, PageSize, &sink), nullptr);
    for (auto [w, h] : {std::pair{0, 512}, {512, -1}, {40000, 512}})
        EXPECT_EQ(GlyphAtlas::create(w, h, &sink), nullptr);
}

TEST(GlyphAtlasLifetime, DestroyDeletesEveryPageTexture)
{
    RecordingTextureSink sink;
    GlyphAtlas *atlas = GlyphAtlas::create(PageSize, PageSize, &sink);
    // Two boxes 300 wide do not fit beside or below each other in 512 pixels, so there are two
    // pages to delete.
    const std::vector<U8> image = makeBoxFont({{'a', 300, 300, 10}, {'b', 300, 300, 10}});
    const S32 font = GlyphAtlas::addFontFromMemory(atlas, image.data(), image.size());
    GlyphAtlas::drawText(atlas, font, BoxFontPixelSize, 0, 0, "ab");
    GlyphAtlas::destroy(atlas);
    EXPECT_EQ(sink.created.size(), 2u);
    // Compares the ids in order too: pages are deleted in the order in which they were made, each
    // once.
    EXPECT_EQ(sink.deleted, sink.created);
}

// ---- Bad font files and text ----

TEST_F(GlyphAtlasTest, MissingEmptyAndForeignFilesGiveNoFont)
{
    const std::string folder = ::testing::TempDir();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the atlas opens it.
    std::ofstream(folder + "/empty.ttf", std::ios::binary);
    std::ofstream(folder + "/text.ttf", std::ios::binary)
        << "not a font, only some text of a reasonable length";
    EXPECT_EQ(GlyphAtlas::addFont(atlas.get(), folder + "/missing.ttf"), 0);
    EXPECT_EQ(GlyphAtlas::addFont(atlas.get(), folder + "/empty.ttf"), 0);
    EXPECT_EQ(GlyphAtlas::addFont(atlas.get(), folder + "/text.ttf"), 0);
    EXPECT_EQ(GlyphAtlas::addFont(atlas.get(), folder), 0); // a folder
}

// Every cut of a real font either is refused or draws without reading
// outside its image (the sanitizer build checks the reads).
TEST_F(GlyphAtlasTest, TruncatedFontsAreRefusedOrStayInsideTheirImage)
{
    const std::vector<U8> whole = readFileBytes(MonoFontPath);
    ASSERT_GT(whole.size(), 10000u);
    // A TrueType file begins with a header of 12 bytes: 11 cuts into it and 12 leaves it without a
    // table record. The later cuts fall in the table directory or in the tables, the last one a
    // single byte short.
    for (size_t length : {size_t(0), size_t(11), size_t(12), size_t(100), size_t(1000), whole.size() / 3,
                          whole.size() / 2, whole.size() - 1000, whole.size() - 1})
    {
        // Allocated at exactly the cut's length, or one byte for length 0, so a read past the cut
        // leaves the allocation and the sanitizer reports it.
        const std::unique_ptr<U8[]> cut(new U8[std::max<size_t>(length, 1)]);
        std::copy_n(whole.begin(), length, cut.get());
        const S32 font = GlyphAtlas::addFontFromMemory(atlas.get(), cut.get(), length);
        // For a refused cut the id is 0 and this draws nothing. A font that was accepted is drawn
        // only in its own turn, while its bytes are alive.
        GlyphAtlas::drawText(atlas.get(), font, 30, 0, 0, "The quick brown fox \xC3\xA9\xE2\x82\xAC");
        GlyphAtlas::endDraw(atlas.get());
    }
    // The uncut file must still load in the same atlas after all those attempts.
    const S32 font = GlyphAtlas::addFontFromMemory(atlas.get(), whole.data(), whole.size());
    EXPECT_NE(font, 0);
}

TEST_F(GlyphAtlasTest, FontWithGlyphLocationsPastItsGlyphTableIsRefused)
{
    std::vector<U8> image = makeBoxFont({{'a', 4, 4, 10}});
    // The last loca entry (long offsets) is the table's last 4 bytes: point it far away.
    const size_t tables = 7;
    // The table directory follows the 12-byte header with 16 bytes a record: a tag of 4, a
    // checksum, the offset at byte 8 and the length at byte 12, all big-endian.
    for (size_t t = 0; t < tables; t++)
    {
        const U8 *record = &image[12 + 16 * t];
        if (std::string(record, record + 4) != "loca") continue;
        const size_t offset =
            size_t(record[8]) << 24 | size_t(record[9]) << 16 | size_t(record[10]) << 8 | record[11];
        // Only the low two bytes of the length are read, which is enough for a table of less than
        // 65536 bytes.
        const size_t length = size_t(record[14]) << 8 | record[15];
        // This is the third byte of the last entry and counts 256 each: 0x7F adds 32512 to the
        // location, far past the outlines of one small box.
        image[offset + length - 2] = 0x7F;
    }
    EXPECT_EQ(GlyphAtlas::addFontFromMemory(atlas.get(), image.data(), image.size()), 0);
}

TEST_F(GlyphAtlasTest, LongAndRandomTextDrawsAndMeasuresSafely)
{
    const S32 font = GlyphAtlas::addFont(atlas.get(), MonoFontPath);
    const std::string longText(10000, 'W');
    F32 maxX = 0;
    draw(font, longText.c_str(), 20);
    GlyphAtlas::textBounds(atlas.get(), font, 20, longText.c_str(), nullptr, nullptr, &maxX, nullptr);
    // Each "W" moves the pen by more than 9 pixels at size 20, so the width passes 90000 without
    // being cut or wrapping round.
    EXPECT_GT(maxX, 10000 * 9);
    // All 10000 letters share one cached glyph.
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas.get(), font), 1);

    // A fixed seed: the standard defines this generator's sequence, so a failing string comes up
    // again on the next run.
    std::mt19937 random(42);
    for (S32 i = 0; i < 200; i++)
    {
        // The length is 0 to 63, the empty string included.
        std::string text(size_t(random() % 64), ' ');
        for (char &c : text)
            c = char(1 + random() % 255);
        // The sizes run from 10 to 49, so new glyphs keep being made and packed while the text
        // changes.
        draw(font, text.c_str(), 10 + F32(random() % 40));
        GlyphAtlas::textBounds(atlas.get(), font, 20, text.c_str(), nullptr, nullptr, &maxX, nullptr);
    }
}

} // namespace
