// The font manager's slot and context bookkeeping and its stroke line-width
// rule, which need no OpenGL (drawing is in FontDrawTest, under Xvfb).
#include "media/FontManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace Vyn;

namespace
{

// Checks which slot is current after contexts are selected, pushed and popped, and how wide
// strokes are drawn. The context tests work on static state that one test hands to the next, so
// each sets the slot it starts from and ends on FontRoman with an empty stack. No test here builds
// the fonts, which is why a slot can be selected while its font is still null. The stroke-width
// test calls a function of its arguments alone.
TEST(FontManagerContexts, EachContextSelectsItsSlot)
{
    const std::pair<FontContext, FontSlot> table[] = {
        {SpareStrokeContext, FontOrbitronMedium},
        {HelpItemContext, FontPlayRegular},
        {LevelInfoContext, FontPlayRegular},
        {LevelInfoHeadlineContext, FontModernVision},
        {MenuContext, FontRoman},
        {FpsContext, FontModernVision},
        {HelpContext, FontPlayRegular},
        {MessageBoxContext, FontPlayRegular},
        {KeyContext, FontPlayRegular},
        {LoadoutIndicatorContext, FontModernVision},
        {HelperMenuContext, FontPlayRegular},
        {HelperMenuHeadlineContext, FontModernVision},
        {TextEffectContext, FontOrbitronLight},
        {ScoreboardContext, FontPlayRegular},
        {ScoreboardHeadlineContext, FontModernVision},
        {MotdContext, FontModernVision},
        {InputContext, FontDroidSansMono},
        {ReleaseVersionContext, FontPlayRegular},
        {IconContext, FontWebHostingHub},
        {ChatMessageContext, FontDroidSansMono},
        {SymbolLabelContext, FontRoman},
        {TimeLeftHudContext, FontPlayBold},
        {SpareBoldContext, FontPlayBold},
    };
    // The table must name as many contexts as there are, so a new context fails here until it gets
    // a row.
    ASSERT_EQ(std::size(table), FontContextCount);
    for (const auto &[context, slot] : table)
    {
        // From FontRoman, a context that selected nothing would be noticed, save for the two rows
        // that expect FontRoman itself.
        FontManager::setFont(FontRoman);
        FontManager::selectFontContext(context);
        EXPECT_EQ(FontManager::getCurrentFontSlot(), slot) << context;
    }
    FontManager::setFont(FontRoman);
}

TEST(FontManagerContexts, PushesNestAndPopsRestore)
{
    FontManager::setFont(FontPlayBold);
    FontManager::pushFontContext(MenuContext);
    FontManager::pushFontContext(InputContext);
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontDroidSansMono);
    // The push still stores an entry, so callers can pop without knowing whether the context
    // existed. That entry is FontDroidSansMono, which the first pop below brings back.
    FontManager::pushFontContext(FontContextCount); // no such context: the font stays
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontDroidSansMono);
    FontManager::popFontContext();
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontDroidSansMono);
    FontManager::popFontContext();
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontRoman);
    FontManager::popFontContext();
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontPlayBold);
    FontManager::popFontContext(); // empty stack: "Roman"
    EXPECT_EQ(FontManager::getCurrentFontSlot(), FontRoman);
}

TEST(FontManagerContexts, NothingToDrawOrMeasureBeforeTheFontsAreBuilt)
{
    // Selecting a slot records a number and needs no font behind it.
    FontManager::setFont(FontPlayRegular);
    EXPECT_EQ(FontManager::getFont(FontPlayRegular), nullptr);
    EXPECT_EQ(FontManager::measureString("text"), 0);
    FontManager::renderString(20, "text"); // draws nothing: no OpenGL call is made
    // Below the first slot, just past the last and far beyond: an index out of range gives null.
    for (S32 slot : {-1, FontSlotCount, 1000})
        EXPECT_EQ(FontManager::getFont(slot), nullptr);
    FontManager::setFont(FontRoman);
}

// xScale is the x scale of the current matrix; factor is the expected result, a share of the
// default line width.
struct LineWidthCase
{
    F32 size, scalingRatio, xScale, factor;
};

TEST(FontManagerStrokeWidth, ScalesWithTheTextAndStaysBetweenHalfAndOne)
{
    const F32 nan = std::nanf("");
    const LineWidthCase cases[] = {
        {20, 1, 1, 1},       // 0.05 * 20: the default width 2
        {15, 1, 1, 0.75f},   //
        {10, 1, 1, 0.5f},    //
        {5, 1, 1, 0.5f},     // thin text keeps width 1
        {500, 2, 1, 1},      // very large text at most width 2
        {30, 1, 0, 0.5f},    // turned a quarter: the matrix's x scale is 0
        {20, 0.5f, 1, 0.5f}, // a small window
        {20, 1, -1, 0.5f},   // mirrored
        {nan, 1, 1, 0.5f},   //
    };
    // Compared within a few float steps, since 0.05 has no exact binary value.
    for (const LineWidthCase &c : cases)
        EXPECT_FLOAT_EQ(getStrokeLineWidthFactor(c.size, c.scalingRatio, c.xScale), c.factor)
            << c.size << " " << c.scalingRatio << " " << c.xScale;
}

} // namespace
