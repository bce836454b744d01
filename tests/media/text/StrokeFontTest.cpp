/*
 * Checks the three stroke fonts, Roman and the light and medium Orbitron, from the outside: string
 * widths, glyph lookup by code, and the tables of glyphs, strips and points. The expected numbers
 * are written out, except that Roman is also compared value by value with the table linked in from
 * the GLUT library. Two extentOf overloads reduce a glyph or a whole font to its bounding box, and
 * the metrics tests read baselines, cap heights and depths from that box. The tests only read
 * constant tables, so they share no state and can run in any order.
 */
#include "media/text/StrokeFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using namespace Vyn;

// The GLUT library's Roman record, which the build's table copies (see
// tools/fontgen/LibraryRomanFont.h): our record layout.
extern "C" const Vyn::StrokeFont fgStrokeRoman;

namespace
{

const StrokeFont &roman()
{
    return getRomanStrokeFont();
}
const StrokeFont &light()
{
    return getOrbitronLightStrokeFont();
}
const StrokeFont &medium()
{
    return getOrbitronMediumStrokeFont();
}

// A bounding box that starts inside out, with the minimums at the largest F32 and the maximums at
// the most negative one, so that the first point replaces all four. A glyph without strips, such
// as the Roman space, leaves it inside out; such a box must not be read as a size.
struct Extent
{
    F32 minX = std::numeric_limits<F32>::max(), maxX = -std::numeric_limits<F32>::max();
    F32 minY = std::numeric_limits<F32>::max(), maxY = -std::numeric_limits<F32>::max();
};

Extent extentOf(const StrokeGlyph &glyph)
{
    Extent e;
    for (S32 s = 0; s < glyph.stripCount; s++)
        for (S32 p = 0; p < glyph.strips[s].pointCount; p++)
        {
            const StrokePoint &pt = glyph.strips[s].points[p];
            e.minX = std::min(e.minX, pt.x);
            e.maxX = std::max(e.maxX, pt.x);
            e.minY = std::min(e.minY, pt.y);
            e.maxY = std::max(e.maxY, pt.y);
        }
    return e;
}

// Merges the boxes of the glyphs that draw something. Table slots may be null, as for the codes
// below 32, so the pointer is tested before the glyph is used.
Extent extentOf(const StrokeFont &font)
{
    Extent e;
    for (S32 c = 0; c < font.count; c++)
        if (const StrokeGlyph *g = font.glyphs[c]; g && g->stripCount > 0)
        {
            const Extent ge = extentOf(*g);
            // The braces fill the fields in the order they are declared: minX, maxX, minY, maxY.
            // Reordering the declarations would mix the values up here without a compile error.
            e = {std::min(e.minX, ge.minX), std::max(e.maxX, ge.maxX), std::min(e.minY, ge.minY),
                 std::max(e.maxY, ge.maxY)};
        }
    return e;
}

std::vector<StrokePoint> pointsOf(const StrokeStrip &strip)
{
    return std::vector<StrokePoint>(strip.points, strip.points + strip.pointCount);
}

// The count is asserted first because the loop indexes the strip by the expected size. A failed
// ASSERT leaves only this helper, so the calling test goes on. The tolerance of 1e-3 covers
// expected values written with at most four decimals.
void expectPoints(const StrokeStrip &strip, const std::vector<StrokePoint> &expected)
{
    ASSERT_EQ(strip.pointCount, S32(expected.size()));
    for (size_t i = 0; i < expected.size(); i++)
    {
        EXPECT_NEAR(strip.points[i].x, expected[i].x, 1e-3) << "point " << i + 1;
        EXPECT_NEAR(strip.points[i].y, expected[i].y, 1e-3) << "point " << i + 1;
    }
}

struct WidthCase
{
    const StrokeFont *font;
    const char *text;
    S32 width;
};

// Widths add up the unrounded advances and round once per line: "AA" is 160.981 and gives 161,
// while rounding each letter to 80 first would give 160. With several lines the widest counts,
// wherever it stands, and a final newline adds nothing.
TEST(StrokeFontWidth, WidestLineRounded)
{
    const WidthCase cases[] = {
        {&roman(), "AA", 161},               // 2 * 80.4905
        {&roman(), "A\nAAA", 241},           // the widest line, 241.4715
        {&roman(), "AAA\nA\n", 241},         //
        {&roman(), "", 0},                   //
        {&roman(), " ", 105},                // 104.762
        {&roman(), "0", 77},                 // 77.0667
        {&roman(), "A\x01\x1F\x7F", 147},    // control codes add nothing, 127 is a glyph of 66.6667
        {&roman(), "A\x80\xC3\xA9\xFF", 80}, // bytes 128 to 255 are skipped
        {&light(), " ", 29},
        {&light(), "^^", 0},  // no glyph
        {&light(), "w", 107}, // 107.1
        {&medium(), "w", 106},
        {&light(), "H!", 107},      // 85.1 + 22
        {&medium(), "Wj\x7F", 142}, // 117.9 + 23.9, and no 127
    };
    for (const WidthCase &c : cases)
        EXPECT_EQ(getStrokeStringWidth(c.font, c.text), c.width) << c.font->name << " \"" << c.text << "\"";
    // A missing font or a missing text measures 0, so callers need no null check of their own.
    EXPECT_EQ(getStrokeStringWidth(nullptr, "AA"), 0);
    EXPECT_EQ(getStrokeStringWidth(&roman(), static_cast<const char *>(nullptr)), 0);
}

// The codes run from -200 to 299, past both ends of the table, so the lookup has to check its
// range before indexing. Negative codes matter because a plain char above 127 is negative where
// char is signed.
TEST(StrokeFontGlyphs, WhichCodesHaveGlyphs)
{
    for (const StrokeFont *font : {&roman(), &light(), &medium()})
    {
        EXPECT_EQ(font->count, StrokeFontGlyphCount);
        // Fonts are told apart by address, here and in the strip test, which relies on the getter
        // returning the same object at each call.
        const bool isRoman = font == &roman();
        for (S32 code = -200; code < 300; code++)
        {
            // Roman has the 96 codes from 32 to 127. The outline fonts stop at 126 and leave out
            // '^', which makes 94. So 127 is expected in Roman alone, and so is '^'.
            const bool expected = code >= 32 && (isRoman ? code <= 127 : code <= 126 && code != '^');
            EXPECT_EQ(getStrokeGlyph(*font, code) != nullptr, expected) << font->name << " " << code;
        }
    }
    EXPECT_STREQ(roman().name, "Roman");
    EXPECT_STREQ(light().name, "Orbitron-Light");
    EXPECT_STREQ(medium().name, "Orbitron-Medium");
    EXPECT_FLOAT_EQ(roman().height, 152.381f);
    EXPECT_FLOAT_EQ(light().height, 10);
    // A space is a glyph with an advance and no strips: the lookup finds it, and it moves the pen
    // without drawing.
    EXPECT_EQ(getStrokeGlyph(roman(), ' ')->stripCount, 0);
}

// Limits that code copying a strip into a fixed array depends on: a strip has at least two points,
// and a Roman one at most StrokeScratchPointCount. Raising a table's strip length means raising
// the matching limit too.
TEST(StrokeFontGlyphs, EveryStripFitsTheScratchArrayAndOutlinesAreClosed)
{
    for (const StrokeFont *font : {&roman(), &light(), &medium()})
        for (S32 code = 0; code < font->count; code++)
        {
            const StrokeGlyph *g = font->glyphs[code];
            if (!g) continue;
            EXPECT_LE(g->stripCount, 5) << font->name << " " << code;
            for (S32 s = 0; s < g->stripCount; s++)
            {
                const StrokeStrip &strip = g->strips[s];
                EXPECT_GE(strip.pointCount, 2);
                EXPECT_LE(strip.pointCount, font == &roman() ? StrokeScratchPointCount : 55);
                // Roman strips are pen strokes and may stay open, like the two-point slash of code
                // 127, so only the outline fonts go on to the closing check.
                if (font == &roman()) continue;
                // Compared exactly, with no tolerance: the last point has to repeat the first, or
                // the outline would show a gap or a stray edge at the join.
                EXPECT_EQ(strip.points[0].x, strip.points[strip.pointCount - 1].x)
                    << font->name << " " << code;
                EXPECT_EQ(strip.points[0].y, strip.points[strip.pointCount - 1].y)
                    << font->name << " " << code;
            }
        }
}

// Capitals with flat tops and feet stand exactly on 0 and reach exactly 100. The whole font runs
// from -33.3333 to 119.048, a span of 152.381, which is the height the font record gives.
TEST(StrokeFontMetrics, RomanHeights)
{
    const Extent all = extentOf(roman());
    EXPECT_NEAR(all.minY, -33.3333f, 1e-3);
    EXPECT_NEAR(all.maxY, 119.048f, 1e-3);
    for (char c : std::string("EHIKLMNTZ"))
    {
        const Extent e = extentOf(*getStrokeGlyph(roman(), c));
        EXPECT_FLOAT_EQ(e.minY, 0) << c;
        EXPECT_FLOAT_EQ(e.maxY, 100) << c;
    }
    EXPECT_FLOAT_EQ(getStrokeGlyph(roman(), 'A')->advance, 80.4905f);
    EXPECT_FLOAT_EQ(getStrokeGlyph(roman(), ' ')->advance, 104.762f);
    EXPECT_FLOAT_EQ(getStrokeGlyph(roman(), '0')->advance, 77.0667f);
}

// Exact comparison is meant here, since the values are copies and not results of arithmetic. The
// counts are asserted before each inner loop because the loops index both tables by our counts.
TEST(StrokeFontGlyphs, RomanIsTheLibraryTableButForTheZero)
{
    const StrokeFont &library = fgStrokeRoman;
    ASSERT_EQ(library.count, roman().count);
    EXPECT_FLOAT_EQ(library.height, roman().height);
    for (S32 code = 0; code < library.count; code++)
    {
        const StrokeGlyph *ours = roman().glyphs[code];
        const StrokeGlyph *theirs = library.glyphs[code];
        // Both slots must be empty or both filled. After this line a test of ours alone is enough
        // to know that theirs can be used.
        ASSERT_EQ(ours == nullptr, theirs == nullptr) << code;
        // The zero has its own shape, checked in RomanZeroIsNarrowedAtStart, so only its advance
        // is compared, after the loop.
        if (!ours || code == '0') continue;
        EXPECT_EQ(ours->advance, theirs->advance) << code;
        ASSERT_EQ(ours->stripCount, theirs->stripCount) << code;
        for (S32 s = 0; s < ours->stripCount; s++)
        {
            ASSERT_EQ(ours->strips[s].pointCount, theirs->strips[s].pointCount) << code << " strip " << s;
            for (S32 p = 0; p < ours->strips[s].pointCount; p++)
            {
                EXPECT_EQ(ours->strips[s].points[p].x, theirs->strips[s].points[p].x)
                    << code << " " << s << " " << p;
                EXPECT_EQ(ours->strips[s].points[p].y, theirs->strips[s].points[p].y)
                    << code << " " << s << " " << p;
            }
        }
    }
    const StrokeGlyph *zero = roman().glyphs[size_t('0')];
    // The redrawn zero keeps the library's advance, so strings with zeros measure the same as with
    // the library's font.
    EXPECT_EQ(zero->advance, library.glyphs[size_t('0')]->advance);
}

// Totals over the whole table: 96 glyphs is one for each code from 32 to 127. A lost or added
// strip or point changes a sum even where no other test looks at that glyph.
TEST(StrokeFontGlyphs, RomanCountsAndBounds)
{
    S32 glyphs = 0, strips = 0, points = 0, widestStrip = 0, mostStrips = 0;
    for (S32 code = 0; code < roman().count; code++)
        if (const StrokeGlyph *g = roman().glyphs[code])
        {
            glyphs++;
            strips += g->stripCount;
            mostStrips = std::max(mostStrips, g->stripCount);
            for (S32 s = 0; s < g->stripCount; s++)
            {
                points += g->strips[s].pointCount;
                widestStrip = std::max(widestStrip, g->strips[s].pointCount);
            }
        }
    // The library's table (Debian's freeglut 3.4), the zero replaced point for point.
    EXPECT_EQ(glyphs, 96);
    EXPECT_EQ(strips, 188);
    EXPECT_EQ(points, 1086);
    EXPECT_LE(mostStrips, 5);
    EXPECT_LE(widestStrip, 55);
    const Extent all = extentOf(roman());
    EXPECT_GE(all.minX, -18.7f);
    EXPECT_LE(all.maxX, 114.8f);
    EXPECT_NEAR(all.minY, -33.3333f, 1e-3);
    EXPECT_NEAR(all.maxY, 119.048f, 1e-3);
}

// The outline starts at the top left, runs down the left side and up the right, and ends on its
// first point, the seventeenth. It spans x from 8.3353 to 68.3354, 60 units, and mirrors about x =
// 38.3353.
TEST(StrokeFontMetrics, RomanZeroIsNarrowedAtStart)
{
    const StrokeGlyph *zero = getStrokeGlyph(roman(), '0');
    ASSERT_EQ(zero->stripCount, 1);
    expectPoints(zero->strips[0], {{34.0496f, 100},
                                   {21.1925f, 97.619f},
                                   {12.621f, 90.4762f},
                                   {8.3353f, 78.5714f},
                                   {8.3353f, 21.4286f},
                                   {12.621f, 9.5238f},
                                   {21.1925f, 2.3809f},
                                   {34.0496f, 0},
                                   {42.621f, 0},
                                   {55.4782f, 2.3809f},
                                   {64.0497f, 9.5238f},
                                   {68.3354f, 21.4286f},
                                   {68.3354f, 78.5714f},
                                   {64.0497f, 90.4762f},
                                   {55.4782f, 97.619f},
                                   {42.621f, 100},
                                   {34.0496f, 100}});
}

TEST(StrokeFontMetrics, OutlineFontsKeepTheirAdvancesAndHeights)
{
    // Indexed by code - 32, so 'H' (72) is entry 40, 85.1. The zeros at entries 62 and 87 only
    // hold the places of '^', which has no glyph, and 'w', whose advance differs between the two
    // weights and is checked after the loop.
    const F32 advances[] = {
        29,    22,    37.2f, 79.7f, 78.8f, 96.6f, 93.8f, 22.4f, 27.7f, 27.8f, 49.1f, 43.3f, 19.3f,  51.7f,
        21.4f, 52.1f, 83.4f, 39.1f, 83,    82.6f, 73,    83,    82,    66,    83.4f, 82.8f, 21.4f,  19.3f,
        47.3f, 63.8f, 47.5f, 67.8f, 83.1f, 83.6f, 83.2f, 82.2f, 83.4f, 76.6f, 72.3f, 83,    85.1f,  22,
        78,    79.7f, 77.9f, 92.8f, 83.2f, 82.8f, 79.1f, 88.4f, 82.5f, 82.2f, 75.9f, 82.8f, 100.3f, 117.9f,
        81.2f, 80.6f, 82.1f, 27.5f, 52,    27.6f, 0,     82.8f, 21.3f, 69.4f, 66.7f, 69.5f, 66.7f,  69.2f,
        40.7f, 68.3f, 66.8f, 20.8f, 23.9f, 64.6f, 30.2f, 97.8f, 69.6f, 69.2f, 66.4f, 66.4f, 51.2f,  68.6f,
        41,    69.5f, 79,    0,     69.2f, 68.5f, 69.8f, 28.9f, 21.4f, 28.9f, 40.4f,
    };
    for (const StrokeFont *font : {&light(), &medium()})
    {
        for (S32 code = 32; code <= 126; code++)
        {
            if (code == '^' || code == 'w') continue;
            EXPECT_NEAR(getStrokeGlyph(*font, code)->advance, advances[code - 32], 1e-4)
                << font->name << " " << code;
        }
        const Extent h = extentOf(*getStrokeGlyph(*font, 'H'));
        EXPECT_NEAR(h.maxY, 72, 1e-4);
        EXPECT_NEAR(h.minY, 0, 1e-4);
        EXPECT_NEAR(extentOf(*getStrokeGlyph(*font, 'x')).maxY, 58, 1) << font->name;
        const Extent all = extentOf(*font);
        EXPECT_GE(all.minX, -19) << font->name;
        EXPECT_LE(all.maxX, 118) << font->name;
    }
    // The weights share their cap height but not their depth below the baseline, so each gets its
    // own value.
    EXPECT_NEAR(extentOf(light()).minY, -24.3f, 0.15f);
    EXPECT_NEAR(extentOf(medium()).minY, -23, 0.15f);
    EXPECT_FLOAT_EQ(getStrokeGlyph(light(), 'w')->advance, 107.1f);
    EXPECT_FLOAT_EQ(getStrokeGlyph(medium(), 'w')->advance, 106);
}

// Letters made of straight edges can be written out corner by corner. In the light font the
// strokes are about 8.2 wide: the "!" runs from 5.8 to 14, and the crossbar of the H from 31.9 to
// 40.1. The medium bar is 16.6 - 5.8 = 10.8 wide.
TEST(StrokeFontMetrics, SquareLettersOfTheOutlineFonts)
{
    const StrokeGlyph *bang = getStrokeGlyph(light(), '!');
    ASSERT_EQ(bang->stripCount, 2);
    expectPoints(bang->strips[0], {{14, 0}, {14, 8.2f}, {5.8f, 8.2f}, {5.8f, 0}, {14, 0}});
    expectPoints(bang->strips[1], {{5.8f, 20.3f}, {14, 20.3f}, {14, 72}, {5.8f, 72}, {5.8f, 20.3f}});

    const StrokeGlyph *h = getStrokeGlyph(light(), 'H');
    ASSERT_EQ(h->stripCount, 1);
    expectPoints(h->strips[0], {{71.3f, 72},
                                {71.3f, 40.1f},
                                {13.8f, 40.1f},
                                {13.8f, 72},
                                {5.7f, 72},
                                {5.7f, 0},
                                {13.8f, 0},
                                {13.8f, 31.9f},
                                {71.3f, 31.9f},
                                {71.3f, 0},
                                {79.5f, 0},
                                {79.5f, 72},
                                {71.3f, 72}});

    // Heavier walls in the medium font: the bar of "!" runs from 5.8 to 16.6.
    const Extent bar = extentOf(*getStrokeGlyph(medium(), '!'));
    EXPECT_NEAR(bar.minX, 5.8f, 1e-4);
    EXPECT_NEAR(bar.maxX, 16.6f, 1e-4);
}

// The strip order is part of the check: the slash comes first with two points, then the circle,
// which must close on its own first point.
TEST(StrokeFontMetrics, DeleteIsASlashedCircleInRomanOnly)
{
    const StrokeGlyph *del = getStrokeGlyph(roman(), 127);
    ASSERT_NE(del, nullptr);
    ASSERT_EQ(del->stripCount, 2);
    EXPECT_EQ(del->strips[0].pointCount, 2); // the slash, then the circle
    const std::vector<StrokePoint> circle = pointsOf(del->strips[1]);
    EXPECT_GT(circle.size(), 8u);
    EXPECT_EQ(circle.front().x, circle.back().x);
    EXPECT_EQ(circle.front().y, circle.back().y);
    EXPECT_EQ(getStrokeGlyph(light(), 127), nullptr);
}

} // namespace
