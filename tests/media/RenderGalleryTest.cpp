// Every primitive of the drawing toolkit and the text placements in one
// 800 by 600 canvas, against its golden image; primitives asked for more
// points than their buffers hold.
#include "GoldenImage.h"
#include "TestWindow.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <limits>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Functions without a colour argument draw in the current OpenGL colour, so a glColor line belongs
// to the calls after it, up to the next one. Moving a call can change its colour and with it the
// golden image.
void drawBoxes()
{
    drawFilledRect(20, 20, 120, 70, Colors::blue40, 1, Colors::paleBlue);
    glColor(Colors::green);
    drawHollowRect(Point(200, 45), 100, 50);
    drawFilledCutCornerBox(270, 20, 370, 70, 12, Colors::red40, 0.8f, Colors::orange67);
    glColor(Colors::yellow);
    drawCutCornerBox(400, 20, 500, 70, 10);
    drawFilledSquare(Point(560, 45), 20, &Colors::magenta);
    drawHollowSquare(Point(620, 45), 20.0f, &Colors::cyan);
    glColor(Colors::gray70);
    drawHorizLine(660, 780, 30);
    drawVertLine(720, 40, 80);
    drawFilledRoundedRect(Point(90, 130), 140, 60, Colors::green35, Colors::paleGreen, 15, 1);
    glColor(Colors::teal);
    drawRoundedRect(Point(260, 130), 140, 60, 20);
}

void drawRoundThings()
{
    drawCircle(Point(400, 130), 30, &Colors::white);
    drawFilledCircle(Point(480, 130), 30.0f, &Colors::gold);
    glColor(Colors::brightRed);
    // Angles are in radians: this arc covers three quarters of a circle, and the filled one below
    // runs from a quarter turn to 1.75 pi, which is 225 degrees.
    drawArc(Point(560, 130), 30, 0, FloatPi * 1.5f);
    glColor(Colors::burntOrange);
    drawFilledArc(Point(640, 130), 30, FloatHalfPi, FloatPi * 1.75f);
    glColor(Colors::iceBlue);
    // A full turn, the case where the sector has to close into a whole disc.
    drawFilledSector(Point(720, 130), 30, 0, FloatTau);
    glColor(Colors::silver);
    drawDashedCircle(Point(60, 230), 30, 8, 0.3f, 0);
    glColor(Colors::palePurple);
    drawSegmentedRing(Point(140, 230), 20, 32, 6, 0.35f, 0.2f);
    glColor(Colors::bronze);
    drawRadialSegments(Point(220, 230), 10, 30, FloatPi, 5, 0);
    glColor(Colors::softBlue);
    drawEllipseOutline(Point(300, 230), 40, 18, 0.4f);
    glColor(Colors::green65);
    drawFilledEllipse(Point(390, 230), 35, 15, -0.3f);
    glColor(Colors::yellow70);
    drawPolygon(Point(470, 230), 6, 30, 0);
    drawPolygon(Point(540, 230), 3, 30, -FloatHalfPi);
    glColor(Colors::pearl);
    drawStar(Point(610, 230), 5, 30, 12);
    glColor(Colors::red60);
    drawFilledStar(Point(690, 230), 6, 30, 14);
}

void drawMarks()
{
    glColor(Colors::white);
    drawUpArrow(Point(40, 320), 30);
    drawDownArrow(Point(80, 320), 30);
    drawLeftArrow(Point(130, 320), 30);
    drawRightArrow(Point(180, 320), 30);
    glColor(Colors::yellow);
    drawMoveCross(Point(240, 320));
    glColor(Colors::green);
    renderHealthBar(0.6f, Point(340, 320), Point(1, 0), 120, 16);
    glColor(Colors::orange50);
    // A slanted bar; the direction has length 1, since 0.36 + 0.64 = 1, like the (1, 0) above.
    renderHealthBar(1, Point(460, 320), Point(0.6f, 0.8f), 60, 10);
    Vector<Point> zigzag;
    // Eight points from x 520 to 730, starting low at y 340 and alternating with 300.
    for (S32 i = 0; i < 8; i++)
        zigzag.push_back(Point(520 + 30 * F32(i), i % 2 ? 300 : 340));
    glColor(Colors::paleRed);
    drawLineStrip(zigzag);
    // Three vertices of two coordinates, and below four colour values for each vertex: 6 and 12
    // numbers. The 3 passed with them counts vertices, so the arrays have to keep these lengths.
    const F32 vertices[] = {20, 380, 120, 380, 70, 430};
    const F32 colors[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
    drawColorVertexArray(vertices, colors, 3, GL_TRIANGLES);
}

void drawTexts()
{
    glColor(Colors::white);
    drawString(140, 380, 16, "drawString at its top");
    drawStringBaseline(140, 420, 16, "and on its baseline");
    glColor(Colors::cyan);
    drawStringr(780, 380, 14, "right-aligned");
    drawCenteredUnderlinedString(440, 18, "Centred and underlined");
    drawCenteredStringWithBracketsHighlighted(470, 14, "Press [Enter] to go on, [Esc] to stop", Colors::white,
                                              Colors::yellow);
    // Two pairs on the same line, one for the left and one for the right half. The first takes a
    // format and its values, the second plain text and its own colours.
    drawCenteredStringPair2Colf(495, 14, true, "Left:", "%d points", 42);
    drawCenteredStringPair2Col(495, 14, false, Colors::green, Colors::red, "Right:", "pair");
    glColor(Colors::gray80);
    for (U32 column = 1; column <= 4; column++)
        drawString4Colf(520, 12, column, "column %u", column);
    drawTime(660, 410, 14, 125900, "Time ");
    glColor(Colors::paleGreen);
    drawAngleString(300, 590, 14, -0.3f, "tilted");
    drawAngleStringAlongLine(Point(600, 590), Point(420, 540), 10, 2, "%s", "along a line");
    glColor(Colors::magenta);
    drawTextAtPoint(Point(700, 560), 14, "at a point");
    // The help font holds until the matching pop; without that the wrapped text below would be
    // drawn in it as well.
    FontManager::pushFontContext(HelpContext);
    glColor(Colors::white);
    drawString(140, 545, 14, "TrueType text of the help pages");
    FontManager::popFontContext();
    drawWrappedString("wrapped text rises from its last line", 20, 600, 100, 430, 14, 12, true);
}

TEST(RenderGalleryTest, PrimitivesAndTextPlacementsMatchTheirGoldenImage)
{
    TestWindow window(800, 600);
    // Returns before the global screen and fonts are set up, so there is nothing to undo at this
    // point.
    ASSERT_TRUE(window.isOpen()) << window.error();
    ScreenInfo screen;
    // The pointer leads to a local variable, so it has to be cleared before the function ends.
    VideoSystem::setScreenInfo(&screen);
    *GameSettings::getFolderManager() =
        FolderManager("", "", "", "", "", "", "", "", "", "", VANTREL_FONTS_DIR);
    FontManager::initialize(nullptr, true);
    FontManager::setFont(FontRoman);

    drawBoxes();
    drawRoundThings();
    drawMarks();
    drawTexts();
    // EXPECT and not ASSERT, so the cleanup below also runs when the images differ.
    EXPECT_TRUE(matchesGolden(window.readPixels(), VANTREL_GOLDEN_DIR, "render_gallery"));

    // Fonts go while the window, and with it the OpenGL context, is still open; the window closes
    // at the end of the function.
    FontManager::cleanup();
    VideoSystem::setScreenInfo(nullptr);
}

} // namespace

namespace
{

// Spans, sides and fractions past what the fixed point buffers hold are cut
// to them (the address sanitizer sees any write beyond).
TEST(RenderBoundsTest, PrimitivesPastTheirBuffersDrawCutAndNothingOdd)
{
    TestWindow window(800, 600);
    ASSERT_TRUE(window.isOpen()) << window.error();
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const F32 inf = std::numeric_limits<F32>::infinity();
    glColor(Colors::white);
    // 1000 radians are about 159 turns, far more points than one circle needs.
    drawArc(Point(100, 100), 50, 0, 1000);
    // The span is infinite, so a point count worked out from it has no valid integer value until
    // it is limited.
    drawFilledArc(Point(200, 100), 50, -inf, inf);
    drawFilledSector(Point(300, 100), 50, 0, 1e9f);
    // Comparisons with NaN are false, so a limit written as a plain "if larger" would let it
    // through.
    drawArc(Point(400, 100), 50, nan, 1);
    // Far too many sides, and below a negative number of them, which must not turn into a huge
    // unsigned count.
    drawPolygon(Point(500, 100), 1000, 50, 0);
    drawPolygon(Point(600, 100), -3, 50, 0);
    drawStar(Point(700, 100), 1000, 50, 20);
    drawFilledStar(Point(100, 300), 1000, 50, 20);
    // Health fractions above 1, not a number and below 0; the bar's point count depends on them.
    renderHealthBar(5, Point(300, 300), Point(1, 0), 100, 10);
    renderHealthBar(nan, Point(300, 350), Point(1, 0), 100, 10);
    renderHealthBar(-1, Point(300, 400), Point(1, 0), 100, 10);
    // Zero dashes, where drawDashedCircle in the gallery gets 8; a division by their number must
    // not go wrong.
    drawDashedArc(Point(500, 300), 40, FloatTau, 0, 0.1f, 0);
    // Two bytes a vertex for 300 vertices, so the long call reads exactly to the end of the array.
    const S8 bytes[2 * 300] = {};
    drawVertexArray(bytes, 300, GL_LINE_STRIP); // more than the stack holds
    drawVertexArray(bytes, -1, GL_LINE_STRIP);
    // OpenGL keeps an error until it is asked for, so this one check covers the calls above. A
    // vertex count of -1 passed on to it would show up here as an invalid value.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Something must be lit, so cutting shapes down to the buffers may not mean dropping them
    // altogether.
    EXPECT_FALSE(findLitBox(window.readPixels()).empty);
}

} // namespace
