// A small level read from its text and drawn as a client draws a game:
// every object through its own render operation, layer by layer in its
// sort order, with the merged wall edges after the wall fill, against a
// golden image.
#include "CanvasFonts.h"
#include "GoldenImage.h"
#include "TestWindow.h"

#include "config/GameSettings.h"
#include "game/objects/Asteroid.h"
#include "game/objects/Barrier.h"
#include "game/objects/ObjType.h"
#include "game/objects/PolyWall.h"
#include "game/objects/WallItem.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr const char *SampleLevel = "LevelFormat 2\n"
                                    "GameType 8 10\n"
                                    "LevelName \"Render sample\"\n"
                                    "Team Blue 0 0 1\n"
                                    "BarrierMaker 40 -360 -260 360 -260 360 260 -360 260 -360 -260\n"
                                    "PolyWall -60 -40 60 -40 0 70\n"
                                    "BarrierMaker 30 -250 120 -120 190\n"
                                    "BarrierMaker 30 -150 190 -120 80\n"
                                    "Asteroid -220 -130\n"
                                    "Asteroid 210 -120 Size=2\n"
                                    "Asteroid 170 160 Size=1\n"
                                    "Asteroid 40 -170 Size=1\n"
                                    "TestItem -170 20\n"
                                    "TestItem 250 40\n"
                                    "ResourceItem -40 170\n"
                                    "Mine 90 100\n"
                                    "SpyBug 0 -110 140\n";

// The walls of a level are read by the game that hosts or shows it; this
// one reads them as the hosting game does.
class SampleGame : public TestGame
{
  public:
    bool processPseudoItem(S32 argc, const char **argv, const std::string &, GridDatabase *database,
                           S32) override
    {
        VtObject *wall = nullptr;
        if (strcasecmp(argv[0], "BarrierMaker") == 0)
            wall = new WallItem;
        else if (strcasecmp(argv[0], "PolyWall") == 0)
            wall = new PolyWall;
        else
            return false;
        if (wall->processArguments(argc, argv, this))
            wall->addToGame(this, database);
        else
            delete wall;
        return true;
    }
};

// Objects in the order a client draws them: by sort value, then by age.
Vector<VtObject *> drawingOrder(GridDatabase *database)
{
    Vector<DatabaseObject *> found;
    database->findObjects([](U8) { return true; }, found);
    Vector<VtObject *> objects;
    for (DatabaseObject *object : found)
        objects.push_back(static_cast<VtObject *>(object));
    std::stable_sort(objects.begin(), objects.end(), [](const VtObject *a, const VtObject *b) {
        if (a->getRenderSortValue() != b->getRenderSortValue())
            return a->getRenderSortValue() < b->getRenderSortValue();
        return a->getSerialNumber() < b->getSerialNumber();
    });
    return objects;
}

TEST(SampleLevelImage, WallsAsteroidsAndItemsDrawnByTheirObjectsMatchTheGoldenImage)
{
    TestWindow window(800, 600);
    ASSERT_TRUE(window.isOpen()) << window.error();
    const CanvasFonts fonts;
    {
        SampleGame game;
        game.parseLevelText(SampleLevel, game.getGameObjDatabase(), "sample.level");
        ClientInfo *pilot = game.addPlayer("Pilot");
        Ship *ship = new Ship(pilot, 0, Point(-250, -40), false);
        ship->setOwner(pilot);
        ship->addToGame(&game, game.getGameObjDatabase());
        Barrier::prepareRenderingGeometry(&game);

        // Designs are random when asteroids are made: fix them for the image.
        Vector<DatabaseObject *> asteroids;
        game.getGameObjDatabase()->findObjects(TypeNumber::Asteroid, asteroids);
        ASSERT_EQ(asteroids.size(), 4);
        const Vector<VtObject *> objects = drawingOrder(game.getGameObjDatabase());
        S32 design = 0;
        for (VtObject *object : objects)
            if (object->getObjectTypeNumber() == TypeNumber::Asteroid)
                static_cast<Asteroid *>(object)->setDesign(design++);

        glPushMatrix();
        glTranslatef(400, 300, 0);
        for (S32 layer : {-1, 0, 1})
        {
            for (VtObject *object : objects)
                object->render(layer);
            if (layer == 0) Barrier::renderEdges(1, game.getSettings()->getWallOutlineColor());
        }
        glPopMatrix();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(matchesGolden(window.readPixels(), VANTREL_GOLDEN_DIR, "sample_level"));
        Barrier::clearRenderItems();
    }
}

} // namespace
