// Text drawn into a real window (Xvfb, Mesa's software renderer) and read
// back: where stroke and atlas text lands, what the atlas draws and
// rasterises, the font manager's rebuild and the gallery of all eight slots
// against its golden image.
#include "BoxFont.h"
#include "GoldenImage.h"
#include "RecordingTextureSink.h"
#include "TestWindow.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/GlyphAtlas.h"
#include "media/GlyphTextureSink.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Draws text through the font manager or directly through its glyph atlas, then judges the pixels
// read back or the glyphs, pages and uploads counted. The fixture opens a window for each test,
// points the font manager at a screen and a fonts folder, builds the fonts and selects FontRoman.
// That order matters: the OpenGL work needs the open window, and the build looks for its files in
// the folder set just before. The font manager's state is static, so it is cleaned up after each
// test.
constexpr S32 WindowWidth = 800; // the game canvas: scaling ratio 1
constexpr S32 WindowHeight = 600;

// Replaces the whole shared folder manager with one that knows just the fonts folder, its eleventh
// argument. The setting outlasts the test, but SetUp makes it anew before each build.
void useFontsFolder(const std::string &folder)
{
    *GameSettings::getFolderManager() = FolderManager("", "", "", "", "", "", "", "", "", "", folder);
}

class FontDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is drawn
        // without a window.
        ASSERT_TRUE(window.isOpen()) << window.error();
        screen.setWindowSize(WindowWidth, WindowHeight);
        FontManager::setScreenInfo(&screen);
        useFontsFolder(VANTREL_FONTS_DIR);
        FontManager::initialize(nullptr, true);
        FontManager::setFont(FontRoman);
    }

    void TearDown() override
    {
        // Runs while the window member is still open, since members are destroyed after TearDown.
        FontManager::cleanup();
        FontManager::setScreenInfo(nullptr);
    }

    // drawString: the top of the text at y, so the baseline at y + size.
    void drawString(F32 x, F32 y, F32 size, const char *text)
    {
        // Text is drawn at the origin of the current matrix. Saving and restoring the matrix keeps
        // one call's offset out of the next; drawString(100, 100, 120, ...) puts the baseline at
        // row 220.
        glPushMatrix();
        glTranslatef(x, y + size, 0);
        FontManager::renderString(size, text);
        glPopMatrix();
    }

    TestWindow window{WindowWidth, WindowHeight};
    ScreenInfo screen;
};

TEST_F(FontDrawTest, StrokeTextStaysInsideItsAdvancesAndAboveItsBaseline)
{
    drawString(100, 100, 120, "AA");
    const LitBox box = findLitBox(window.readPixels());
    ASSERT_FALSE(box.empty);
    EXPECT_GE(box.minX, 100);
    // "AA" in FontRoman is 161 units wide at size 120, so text begun at 100 ends by 261.
    EXPECT_LE(box.maxX, 261);
    EXPECT_LE(box.maxY, 220);          // the baseline row
    EXPECT_GE(box.maxY, 218);          // the feet of the "A"s reach it
    EXPECT_GE(box.minY, 100 + 20 - 2); // capitals are 100 of the 120 units high
    GLfloat lineWidth = 0;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    // Drawing must leave the default line width of 2 behind, whatever width the strokes used.
    EXPECT_EQ(lineWidth, 2);
}

TEST_F(FontDrawTest, CharactersWithoutGlyphsDrawNothing)
{
    const std::pair<FontSlot, const char *> cases[] = {
        {FontRoman, "\x01\x09\n\x1F"},       // control codes, a newline too
        {FontRoman, "\x80\xA0\xC3\xA9\xFF"}, // bytes 128 to 255
        {FontOrbitronLight, "^^^\x7F"},      // no "^" and no 127 in the outline fonts
        {FontOrbitronMedium, "^"},           {FontPlayRegular, "\xC0\x80\xED\xA0\x80"}, // invalid UTF-8
    };
    for (const auto &[slot, text] : cases)
    {
        // Pixels lit by one case would otherwise be blamed on the next.
        window.clear();
        FontManager::setFont(slot);
        drawString(100, 100, 60, text);
        EXPECT_TRUE(findLitBox(window.readPixels()).empty) << slot << " " << text;
    }
}

TEST_F(FontDrawTest, AtlasTextLightsTheBoxItsBoundsGive)
{
    GlyphAtlas *atlas = FontManager::getAtlas();
    const S32 font = FontManager::getFont(FontDroidSansMono)->getAtlasFontId();
    // Id 0 stands for no font; the bounds and the drawing below would then be empty.
    ASSERT_NE(font, 0);
    // The bounds also reach to the final pen position, so the lit box ends at maxX only when the
    // last letter fills its advance.
    const char *text = "Vantrel: fonts, glyphs & pages W"; // ends in ink that fills its advance
    const F32 x = 40, baseline = 300, size = 40;
    F32 minX, minY, maxX, maxY;
    GlyphAtlas::textBounds(atlas, font, size, text, &minX, &minY, &maxX, &maxY);

    window.usePixelProjection();
    GlyphAtlas::beginDraw(atlas);
    GlyphAtlas::drawText(atlas, font, size, x, baseline, text);
    GlyphAtlas::endDraw(atlas);
    const LitBox box = findLitBox(window.readPixels());
    ASSERT_FALSE(box.empty);
    // Image rows run downward: a y of the atlas is row height - 1 - y.
    EXPECT_NEAR(box.minX, x + minX, 2);
    // The lit box includes its last column and row, while a bound is the edge after them, hence
    // the + 1.
    EXPECT_NEAR(box.maxX + 1, x + maxX, 2);
    EXPECT_NEAR(box.minY, WindowHeight - (baseline + maxY), 2);
    EXPECT_NEAR(box.maxY + 1, WindowHeight - (baseline + minY), 2);
}

TEST_F(FontDrawTest, SecondDrawRasterisesNothingAndAStringOnTwoPagesDrawsTwice)
{
    // Passes the calls on to OpenGL and records them, so this test can check both the uploads and
    // the pixels. It is declared before the atlas is made and outlives it.
    RecordingTextureSink counter(&getOpenGlTextureSink());
    GlyphAtlas *atlas = GlyphAtlas::create(512, 512, &counter);
    ASSERT_NE(atlas, nullptr);
    const std::vector<U8> image =
        makeBoxFont({{'a', 250, 250, 260}, {'b', 250, 250, 260}, {'c', 250, 250, 260}});
    const S32 font = GlyphAtlas::addFontFromMemory(atlas, image.data(), image.size());
    const S32 mono = GlyphAtlas::addFont(atlas, std::string(VANTREL_FONTS_DIR) + "/DroidSansMono.ttf");

    window.usePixelProjection();
    size_t uploads[2];
    // The counts run on and are not per draw: an equal second count means that the second draw
    // uploaded nothing.
    for (size_t &count : uploads)
    {
        GlyphAtlas::beginDraw(atlas);
        GlyphAtlas::drawText(atlas, mono, 30, 10, 10, "Twice the same text");
        GlyphAtlas::endDraw(atlas);
        count = counter.uploads.size();
    }
    EXPECT_GT(uploads[0], 0u);
    EXPECT_EQ(uploads[1], uploads[0]);

    GlyphAtlas::beginDraw(atlas);
    GlyphAtlas::drawText(atlas, font, BoxFontPixelSize, 0, 0, "abc");
    GlyphAtlas::endDraw(atlas);
    // Two boxes of 250 fit side by side in 512 pixels, but there is no height left for another
    // such row, so "c" needs a second page.
    ASSERT_EQ(GlyphAtlas::getPageCount(atlas), 2);

    window.clear();
    // Drops the draws recorded so far, so that the two counted below belong to "ac" alone.
    counter.draws.clear();
    GlyphAtlas::beginDraw(atlas);
    GlyphAtlas::drawText(atlas, font, BoxFontPixelSize, 20, 300,
                         "ac"); // "a" on the first page, "c" on the second
    GlyphAtlas::endDraw(atlas);
    EXPECT_EQ(counter.draws.size(), 2u);
    const Image drawn = window.readPixels();
    // Two boxes of 250 by 250 are 125000 pixels. The tolerance of 2000 is a border one pixel wide
    // along the four sides of both.
    EXPECT_NEAR(countLitPixels(drawn, 128), 2 * 250 * 250, 2 * 4 * 250);
    GlyphAtlas::destroy(atlas);
}

TEST_F(FontDrawTest, MissingFontFilesLeaveSlotsThatDrawAndMeasureNothing)
{
    useFontsFolder(::testing::TempDir() + "/no-fonts-here");
    // Builds again over the fonts from SetUp, this time from a folder without font files.
    FontManager::initialize(nullptr, true);
    for (S32 slot = FontDroidSansMono; slot < FontSlotCount; slot++)
    {
        const VtFont *font = FontManager::getFont(slot);
        // A font that failed to load still fills its slot with an object that reports not ok; the
        // slot is not null as it is before the first build.
        ASSERT_NE(font, nullptr);
        EXPECT_FALSE(font->isOk());
        EXPECT_EQ(font->getAtlasFontId(), 0);
        FontManager::setFont(slot);
        EXPECT_EQ(FontManager::measureString("missing"), 0);
        drawString(100, 100, 40, "missing");
    }
    // One look after the loop is enough: nothing is cleared in between, so ink from any of the
    // slots would still be there.
    EXPECT_TRUE(findLitBox(window.readPixels()).empty);
    FontManager::setFont(FontRoman);
    // FontRoman needs no file, so it measures as usual.
    EXPECT_EQ(FontManager::measureString("AA"), 161);
}

TEST_F(FontDrawTest, WithoutTrueTypeEverySlotDrawsInRoman)
{
    FontManager::initialize(nullptr, false);
    for (S32 slot = FontDroidSansMono; slot < FontSlotCount; slot++)
        EXPECT_EQ(FontManager::getFont(slot), FontManager::getFont(FontRoman)) << slot;
    // This context selects FontDroidSansMono, yet the width is the 161 of FontRoman, which now
    // stands in that slot.
    FontManager::selectFontContext(InputContext);
    EXPECT_EQ(FontManager::measureString("AA"), 161);
    FontManager::initialize(nullptr, true); // back to the flag the program keeps
}

TEST_F(FontDrawTest, RebuildKeepsTheCurrentSlotAndTheStackAndGivesNewIds)
{
    FontManager::setFont(FontPlayBold);
    // Puts FontPlayBold on the stack and makes FontDroidSansMono current, so the rebuild has both
    // a current slot and a saved one to keep.
    FontManager::pushFontContext(InputContext);
    const S32 oldId = FontManager::getFont(FontDroidSansMono)->getAtlasFontId();
    const S32 width = FontManager::measureString("Same width");
    FontManager::reinitialize(nullptr);
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontDroidSansMono);
    // A rebuild adds the fonts afresh under higher ids, so an atlas font id held from before it
    // must be fetched again.
    EXPECT_GT(FontManager::getFont(FontDroidSansMono)->getAtlasFontId(), oldId);
    EXPECT_EQ(FontManager::measureString("Same width"), width);
    FontManager::popFontContext();
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontPlayBold);
}

TEST_F(FontDrawTest, TrueTypeTextIsRasterisedAtTwiceThePixelDensityAndMeasuredAtSize120)
{
    FontManager::setFont(FontDroidSansMono);
    GlyphAtlas *atlas = FontManager::getAtlas();
    const S32 id = FontManager::getFont(FontDroidSansMono)->getAtlasFontId();
    drawString(100, 100, 20, "A");
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas, id), 1);
    // The manager's size 20 is asked of the atlas at this pixel size. The same size drawn directly
    // finds the cached "A", so the count stays at 1.
    GlyphAtlas::drawText(atlas, id, 2 * 20 * TrueTypeSizeFactor, 0, 0, "A"); // 50.79 pixels
    EXPECT_EQ(GlyphAtlas::getGlyphCount(atlas, id), 1);

    const S32 width = FontManager::measureString("0123456789");
    // With the pen starting at 0, the advance written back is the width of the text.
    F32 advance = 0; // a monospaced face: ten advances at pixel size 152.381, within a pixel
    GlyphAtlas::drawText(atlas, id, TrueTypeMeasureSize, 0, 0, "0123456789", &advance);
    EXPECT_NEAR(width, advance, 1);
    EXPECT_EQ(FontManager::measureString(""), 0);

    FontManager::selectFontContext(IconContext);
    EXPECT_GT(FontManager::measureString("\xEF\x80\x8B"), 0); // U+F00B
}

TEST_F(FontDrawTest, SizesNoTextHasAndLongTextDrawSafelyInEverySlot)
{
    const F32 inf = std::numeric_limits<F32>::infinity();
    const std::string longText(10000, 'M');
    for (S32 slot = 0; slot < FontSlotCount; slot++)
    {
        FontManager::setFont(slot);
        // The sizes are zero, negative, not a number, infinite and far too large; each must leave
        // the line width at 2 and add no glyph to the atlas.
        for (F32 size : {0.0f, -20.0f, std::nanf(""), inf, 1e6f})
        {
            drawString(100, 100, size, "Sizes \xC3\xA9\xFF");
            GLfloat lineWidth = 0;
            glGetFloatv(GL_LINE_WIDTH, &lineWidth);
            EXPECT_EQ(lineWidth, 2) << slot << " " << size;
        }
        drawString(0, 300, 12, longText.c_str());
    }
    GlyphAtlas *atlas = FontManager::getAtlas();
    // Of all these draws, just the long text at size 12 can add to the atlas: one "M" for each
    // TrueType slot, or none where the face lacks it.
    EXPECT_EQ(GlyphAtlas::getPageCount(atlas), 1);
    for (S32 slot = FontDroidSansMono; slot < FontSlotCount; slot++)
        EXPECT_LE(GlyphAtlas::getGlyphCount(atlas, FontManager::getFont(slot)->getAtlasFontId()), 1) << slot;
}

TEST_F(FontDrawTest, ClearScreenClearsEverythingAndKeepsTheScissorTest)
{
    // White, so that each pixel the clear reaches counts as lit.
    glClearColor(1, 1, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL limits a clear to the scissor box while the test is on. clearScreen therefore has to
    // switch the test off for its clear and on again, or 100 pixels would be lit instead of
    // 480000.
    glScissor(0, 0, 10, 10);
    clearScreen();
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(countLitPixels(window.readPixels()), WindowWidth * WindowHeight);
}

// Eight rows, one a slot, each at sizes 10, 20 and 40; the icon font shows
// some of its icons.
TEST_F(FontDrawTest, GalleryOfTheEightSlotsMatchesItsGoldenImage)
{
    const char *sample = "Vantrel 0.9 Wg";
    const char *icons = "\xEF\x80\x8B \xEF\x80\x95 \xEF\x83\xA0 \xEF\x80\x87";
    const F32 sizes[] = {10, 20, 40};
    const F32 columns[] = {10, 110, 300};
    for (S32 slot = 0; slot < FontSlotCount; slot++)
    {
        FontManager::setFont(slot);
        // drawString adds the size to y again, so the three sizes of a row share the baseline 50 +
        // 72 * slot. For slot 1 at size 20, y is 102 and the baseline 122; the last slot's
        // baseline, 554, is still inside the window.
        for (S32 i = 0; i < 3; i++)
            drawString(columns[i], 10 + 72 * F32(slot) + 40 - sizes[i], sizes[i],
                       slot == FontWebHostingHub ? icons : sample);
    }
    EXPECT_TRUE(matchesGolden(window.readPixels(), VANTREL_GOLDEN_DIR, "font_gallery"));
}

} // namespace
