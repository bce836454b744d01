// The editor dock's letter icons of the shots that lie still, drawn in a
// real window four times their size: a spy bug's sits on a disc of its
// team's colour, with a darker letter for a neutral one; a mine's has no
// disc.
#include "CanvasFonts.h"
#include "TestWindow.h"

#include "game/ship/Mine.h"
#include "game/ship/SpyBug.h"
#include "media/render/ItemRenderers.h"
#include "tests/game/TestGame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr S32 CentreX = 400, CentreY = 300;
constexpr F32 Zoom = 4;

struct IconCase
{
    const char *name;
    bool spyBug; // else a mine
    S32 team;
    S32 fill[3]; // the disc between the letter and the ring
    S32 letter;  // grey
};

void PrintTo(const IconCase &c, std::ostream *os)
{
    *os << c.name;
}

class DockIcon : public ::testing::TestWithParam<IconCase>
{
};

TEST_P(DockIcon, HasItsDiscRingAndLetter)
{
    const IconCase &c = GetParam();
    TestWindow window(800, 600);
    ASSERT_TRUE(window.isOpen()) << window.error();
    const CanvasFonts fonts;
    TestGame game;
    game.addTeamLine("Blue", "0", "0", "1");
    game.addTeamLine("Red", "1", "0", "0");
    VtObject *object = c.spyBug ? static_cast<VtObject *>(new SpyBug()) : new Mine();
    object->setTeam(c.team);
    object->addToGame(&game, game.getGameObjDatabase());

    glPushMatrix();
    glTranslatef(CentreX, CentreY, 0);
    glScalef(Zoom, Zoom, 1);
    object->renderDock();
    glPopMatrix();
    const Image image = window.readPixels();

    // Beside the letter, inside the ring of radius 9.
    const S32 discX = CentreX + S32(7 * Zoom);
    EXPECT_GE(countPixelsNear(image, discX, CentreY, 2, c.fill[0], c.fill[1], c.fill[2], 4), 20);
    const S32 grey = S32(ItemGrey * 255 + 0.5f);
    EXPECT_GE(countPixelsNear(image, CentreX + S32(9 * Zoom), CentreY, 2, grey, grey, grey, 4), 2);
    // The letter's strokes in its grey, and none in the other grey.
    const S32 other = c.letter == grey ? 128 : grey;
    EXPECT_GE(countPixelsNear(image, CentreX, CentreY, S32(4 * Zoom), c.letter, c.letter, c.letter, 4), 20);
    EXPECT_EQ(countPixelsNear(image, CentreX, CentreY, S32(4 * Zoom), other, other, other, 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Shots, DockIcon,
                         ::testing::Values(IconCase{"NeutralSpyBug", true, -1, {204, 204, 204}, 128},
                                           IconCase{"BlueSpyBug", true, 0, {0, 0, 255}, 179},
                                           IconCase{"RedSpyBug", true, 1, {255, 0, 0}, 179},
                                           IconCase{"Mine", false, 1, {0, 0, 0}, 179}),
                         [](const ::testing::TestParamInfo<IconCase> &info) { return std::string(info.param.name); });

} // namespace
