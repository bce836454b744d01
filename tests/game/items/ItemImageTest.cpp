// Level items and game-type colours drawn by their own render operations in
// a real window: a rabbit game's orange carrot and the red or green ships
// around the rabbit as the local player sees them, the asteroid spawn's
// marker in play fading its asteroid in before a spawn, and the Nexus
// zone's dock picture without its symbol.
#include "CanvasFonts.h"
#include "TestWindow.h"

#include "game/ClientGameHooks.h"
#include "game/items/NexusZone.h"
#include "game/items/RabbitGameType.h"
#include "game/items/Spawn.h"
#include "media/render/ZoneRenderers.h"
#include "tests/game/items/FlagGameFixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr S32 CanvasWidth = 800, CanvasHeight = 600;
const Point Origin(CanvasWidth / 2, CanvasHeight / 2);

// Every object of the game, layer by layer, with the world's origin at the
// canvas centre.
void renderAll(TestGame &game)
{
    Vector<DatabaseObject *> objects;
    game.getGameObjDatabase()->findObjects([](U8) { return true; }, objects);
    glPushMatrix();
    glTranslatef(Origin.x, Origin.y, 0);
    for (S32 layer : {-1, 0, 1})
        for (DatabaseObject *object : objects)
            static_cast<VtObject *>(object)->render(layer);
    glPopMatrix();
}

struct Rgb
{
    S32 r, g, b;
};

bool sameColor(const Rgb &a, const Rgb &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Magenta{255, 0, 255}, Orange{255, 128, 0};

S32 countNear(const Image &image, const Point &world, S32 reach, const Rgb &color, S32 tolerance = 8)
{
    return countPixelsNear(image, S32(Origin.x + world.x), S32(Origin.y + world.y), reach, color.r, color.g,
                           color.b, tolerance);
}

// ---- Rabbit ----

// The client game's answer to who the local player is.
class LocalPlayerHooks : public ClientGameHooks
{
  public:
    ClientInfo *getLocalRemoteClientInfo() const override { return local; }
    ClientInfo *local = nullptr;
};

enum Viewer
{
    ViewerNone,   // a server draws (no local player)
    ViewerHunter, // the local player hunts the rabbit
    ViewerRabbit, // the local player is the rabbit
};

struct RabbitCase
{
    const char *name;
    bool twoTeams;
    Viewer viewer;
    Rgb hunter, rabbit, other; // the hulls of the three ships
};

void PrintTo(const RabbitCase &c, std::ostream *os)
{
    *os << c.name;
}

// The local hunter at (-200, 0), the rabbit (carrying the carrot) at
// (0, 0), another hunter at (200, 0); a second, loose carrot at (0, 150).
class RabbitColours : public FlagGameFixture, public ::testing::WithParamInterface<RabbitCase>
{
};

TEST_P(RabbitColours, ShipsAndCarrotsTakeTheGameTypesColours)
{
    const RabbitCase &c = GetParam();
    TestWindow window(CanvasWidth, CanvasHeight);
    ASSERT_TRUE(window.isOpen()) << window.error();
    const CanvasFonts fonts;
    game.addTeamLine("Blue", "0", "0", "1");
    if (c.twoTeams) game.addTeamLine("Pink", "1", "0", "1");
    ASSERT_NE(game.addGameType("RabbitGameType"), nullptr);
    const Point hunterPos(-200, 0), rabbitPos(0, 0), otherPos(200, 0), loosePos(0, 150);
    Ship *hunter = addShip("Hunter", 0, hunterPos);
    Ship *rabbit = addShip("Rabbit", 0, rabbitPos);
    addShip("Other", c.twoTeams ? 1 : 0, otherPos);
    addFlag(NeutralTeamIndex, rabbitPos)->mountToShip(rabbit);
    addFlag(NeutralTeamIndex, loosePos);
    LocalPlayerHooks hooks;
    if (c.viewer != ViewerNone)
    {
        Ship *local = c.viewer == ViewerRabbit ? rabbit : hunter;
        hooks.local = local->getClientInfo();
        game.localPlayerShip = local;
        game.setClientHooks(&hooks);
    }
    renderAll(game);
    game.setClientHooks(nullptr);
    const Image image = window.readPixels();

    const struct
    {
        const char *ship;
        Point pos;
        Rgb expected;
    } ships[] = {{"hunter", hunterPos, c.hunter}, {"rabbit", rabbitPos, c.rabbit}, {"other", otherPos, c.other}};
    for (const auto &ship : ships)
    {
        SCOPED_TRACE(ship.ship);
        EXPECT_GE(countNear(image, ship.pos, 20, ship.expected), 30);
        for (const Rgb &hull : {Red, Green, Blue, Magenta})
            if (!sameColor(hull, ship.expected))
            {
                EXPECT_EQ(countNear(image, ship.pos, 20, hull), 0);
            }
    }
    // The carried carrot beside the rabbit and the loose one.
    EXPECT_GE(countNear(image, rabbitPos + Point(15, -15), 12, Orange), 10);
    EXPECT_GE(countNear(image, loosePos, 20, Orange), 20);
}

INSTANTIATE_TEST_SUITE_P(
    Views, RabbitColours,
    ::testing::Values(RabbitCase{"HuntersSeeTheRabbitRed", false, ViewerHunter, Green, Red, Green},
                      RabbitCase{"TheRabbitSeesEveryoneRed", false, ViewerRabbit, Red, Green, Red},
                      RabbitCase{"WithoutALocalShipAllAreGreen", false, ViewerNone, Green, Green, Green},
                      RabbitCase{"ATeamGameKeepsTeamColours", true, ViewerHunter, Blue, Blue, Magenta}),
    [](const ::testing::TestParamInfo<RabbitCase> &info) { return std::string(info.param.name); });

// ---- Asteroid spawn ----

// Lit pixels of the square of half size `reach` round the world point.
S32 litNear(const Image &image, const Point &world, S32 reach)
{
    return (2 * reach + 1) * (2 * reach + 1) - countNear(image, world, reach, Rgb{0, 0, 0});
}

struct SpawnCase
{
    S32 msLeft;
    S32 asteroidGreen; // 0: no asteroid
};

// The asteroid (design 2 at a tenth of its size) lies within 9 units of
// the spawn, the two outlines (green at 0.5) 11 units out and beyond.
TEST(AsteroidSpawnMarker, InLayerMinusOneTheOutlineAlwaysTheAsteroidOverTheLast4096Ms)
{
    TestWindow window(CanvasWidth, CanvasHeight);
    ASSERT_TRUE(window.isOpen()) << window.error();
    const SpawnCase cases[] = {{30000, 0}, {4097, 0}, {4096, 0}, {3072, 64}, {1024, 191}, {0, 255}};
    for (const SpawnCase &c : cases)
    {
        SCOPED_TRACE(c.msLeft);
        TestGame game;
        auto *spawn = new AsteroidSpawn(Point(0, 0), 30);
        spawn->addToGame(&game, game.getGameObjDatabase());
        spawn->s2cSetTimeUntilSpawn_handler(c.msLeft);

        window.clear();
        glPushMatrix();
        glTranslatef(Origin.x, Origin.y, 0);
        spawn->render(0);
        spawn->render(1);
        glPopMatrix();
        EXPECT_EQ(countLitPixels(window.readPixels()), 0);

        renderAll(game);
        const Image image = window.readPixels();
        const S32 asteroid = litNear(image, Point(0, 0), 9);
        EXPECT_GE(countLitPixels(image) - asteroid, 60);
        EXPECT_EQ(countNear(image, Point(0, 0), 20, Rgb{0, 128, 0}, 2) + asteroid, litNear(image, Point(0, 0), 20));
        if (c.asteroidGreen)
        {
            EXPECT_GE(asteroid, 20);
            // (where the loop's ends meet, a pixel is drawn twice)
            EXPECT_GE(countNear(image, Point(0, 0), 9, Rgb{0, c.asteroidGreen, 0}, 2), asteroid - 2);
        }
        else
            EXPECT_EQ(asteroid, 0);
    }
}

// ---- Nexus zone ----

// A closed Nexus zone 200 units square: in play its symbol shows in the
// full closed colour, the dock picture has only the darker fill and outline.
TEST(NexusZoneDock, ThePictureIsTheZoneWithoutItsSymbol)
{
    TestWindow window(CanvasWidth, CanvasHeight);
    ASSERT_TRUE(window.isOpen()) << window.error();
    TestGame game;
    auto nexus = readLevelLine<NexusZone>("NexusZone -100 -100 100 -100 100 100 -100 100", &game);
    ASSERT_NE(nexus, nullptr);
    NexusZone *zone = nexus.release();
    zone->addToGame(&game, game.getGameObjDatabase());
    const Color closed = getNexusColor(false, 0);
    const Rgb symbol{S32(closed.r * 255 + 0.5f), S32(closed.g * 255 + 0.5f), S32(closed.b * 255 + 0.5f)};
    const Rgb fill{S32(closed.r * 127.5f + 0.5f), S32(closed.g * 127.5f + 0.5f), S32(closed.b * 127.5f + 0.5f)};

    renderAll(game);
    Image image = window.readPixels();
    EXPECT_GE(countNear(image, Point(0, 0), 40, symbol), 20);
    EXPECT_GE(countNear(image, Point(50, 50), 10, fill), 400);

    window.clear();
    glPushMatrix();
    glTranslatef(Origin.x, Origin.y, 0);
    zone->renderDock();
    glPopMatrix();
    image = window.readPixels();
    EXPECT_EQ(countNear(image, Point(0, 0), 40, symbol), 0);
    EXPECT_GE(countNear(image, Point(0, 0), 10, fill), 400);
}

} // namespace
