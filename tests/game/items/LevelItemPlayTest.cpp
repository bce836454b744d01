// What speed zones, engineered teleporters and loadout zones do in a server
// game: the push with and without snapping (a wall in the way stops the
// snap), the arrow turning with game time, a teleporter's damage and
// repair, and a loadout asked for in a zone that serves the ship.
#include "core/GridDatabase.h"
#include "game/gametypes/GameType.h"
#include "game/items/SpeedZone.h"
#include "game/items/Teleporter.h"
#include "game/objects/Barrier.h"
#include "game/objects/TestItem.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/PlayerShip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Sets up small server games and calls the objects' own entry points, such as collided, idle,
// damageObject and requestLoadout, without running a full game loop. Most tests parse a level text
// and fetch the object under test with firstOf, which returns the first match in the database or
// null; the teleporter comes from its maker instead. Results are read from the velocity, position,
// health or loadout afterwards. Where time matters, the game type has to idle before the zone,
// which takes its angle from game time.
template <class T> T *firstOf(const Game &game)
{
    for (DatabaseObject *object : *game.getGameObjDatabase()->getObjectList())
        if (T *found = dynamic_cast<T *>(static_cast<VtObject *>(object))) return found;
    return nullptr;
}

struct PushCase
{
    Point velocity; // before the push
    Point expected; // after
};

TEST(SpeedZonePush, AddsOneAndAHalfTimesItsSpeedUnlessTheShipAlreadyGoesItsWay)
{
    // The zone points along +x with the default speed of 2000, so a push adds 3000. At 1500 the
    // ship is still pushed, to 4500, but at 1800 it already goes fast enough and is left alone.
    // Sideways speed is kept, and going backwards counts against the push: -500 becomes 2500.
    const std::vector<PushCase> cases = {
        {Point(0, 0), Point(3000, 0)},       {Point(2500, 0), Point(2500, 0)},
        {Point(1800, 0), Point(1800, 0)},    {Point(1500, 0), Point(4500, 0)},
        {Point(0, 300), Point(3000, 300)},   {Point(-500, 0), Point(2500, 0)},
    };
    for (const PushCase &entry : cases)
    {
        // Each case gets its own zone, so nothing the zone remembers of one push can affect the
        // next.
        TestGame game;
        game.parseLevelText("LevelFormat 2\nGameType 10 8\nSpeedZone 0 0 100 0\n", game.getGameObjDatabase(), "t.level");
        SpeedZone *zone = firstOf<SpeedZone>(game);
        ASSERT_NE(zone, nullptr);
        TestItem item;
        item.setPosVelAng(Point(30, 0), entry.velocity, 0);
        // The collision reports true even in the cases where the velocity stays as it was.
        EXPECT_TRUE(zone->collided(&item, 0));
        EXPECT_NEAR(item.getActualVel().x, entry.expected.x, 0.5f) << entry.velocity.x << "," << entry.velocity.y;
        EXPECT_NEAR(item.getActualVel().y, entry.expected.y, 0.5f);
    }
}

TEST(SpeedZonePush, SnapPutsTheShipOnTheCentreLineUnlessAWallIsInTheWay)
{
    for (bool wall : {false, true})
    {
        TestGame game;
        game.parseLevelText("LevelFormat 2\nGameType 10 8\nSpeedZone 0 0 100 0 SnapEnabled\n",
                            game.getGameObjDatabase(), "t.level");
        if (wall)
        {
            // The wall lies between y -105 and -95 and reaches from x -200 to 300, across the way
            // from the item at y -200 to the centre line at y 0.
            Vector<Point> box;
            for (const Point &corner : {Point(-200, -105), Point(300, -105), Point(300, -95), Point(-200, -95)})
                box.push_back(corner);
            (new Barrier(box, 0, true))->addToGame(&game, game.getGameObjDatabase());
        }
        SpeedZone *zone = firstOf<SpeedZone>(game);
        ASSERT_NE(zone, nullptr);
        auto *item = new TestItem();
        item->addToGame(&game, game.getGameObjDatabase());
        item->setPosVelAng(Point(30, -200), Point(10, 20), 0);
        zone->collided(item, 0);
        if (wall)
        {
            // Exact comparisons: a blocked snap also withholds the push, so neither position nor
            // velocity may change at all.
            EXPECT_EQ(item->getActualPos(), Point(30, -200));
            EXPECT_EQ(item->getActualVel(), Point(10, 20));
        }
        else
        {
            // The snap is no plain drop onto the line: y goes to 0, but x also moves, from 30 to
            // 32.
            EXPECT_NEAR(item->getActualPos().x, 32, 0.01f);
            EXPECT_NEAR(item->getActualPos().y, 0, 0.01f);
            // The old velocity is dropped before the push. Had its x of 10 been kept, this would
            // be 3010, outside the tolerance.
            EXPECT_NEAR(item->getActualVel().x, 3000, 0.5f);
            EXPECT_NEAR(item->getActualVel().y, 0, 0.01f);
        }
    }
}

TEST(SpeedZonePush, TheArrowTurnsWithGameTimeAndTheLineStays)
{
    TestGame game;
    game.parseLevelText("LevelFormat 2\nGameType 10 8\nSpeedZone 0 0 100 0 Rotate=0.5\n", game.getGameObjDatabase(), "t.level");
    SpeedZone *zone = firstOf<SpeedZone>(game);
    GameType *gameType = game.getGameType<GameType>();
    ASSERT_TRUE(zone && gameType);
    // Moves the game clock on by one second, which has to happen before the zone idles. At 0.5
    // radians a second the arrow then stands at 0.5.
    gameType->idle(IdlePathServer, 1000);
    zone->idle(IdlePathServer);
    // The zone starts at (0, 0), so the angle of this point seen from the origin is the angle of
    // the arrow.
    const Point tip = zone->getPoints()[3];
    EXPECT_NEAR(std::atan2(tip.y, tip.x), 0.5f, 1e-4f);
    // The turn changes only the arrow's points. The stored direction stays, so the zone is written
    // with its original end point and not with a turned one.
    EXPECT_EQ(zone->getDir(), Point(1, 0));
    EXPECT_EQ(zone->toLevelCode(), "SpeedZone 0 0 100 0 2000 Rotate=0.5");

    TestItem item;
    item.setPosVelAng(Point(20, 0), Point(0, 0), 0);
    zone->collided(&item, 0);
    // The push follows the turned arrow, not the stored direction, which would give an angle of 0.
    EXPECT_NEAR(std::atan2(item.getActualVel().y, item.getActualVel().x), 0.5f, 1e-4f);
}

TEST(TeleporterDamage, HitsCountHalfAndRepairsInFullOnlyWhenEngineered)
{
    TestGame game;
    TeleporterMaker maker;
    VtObject *made = maker.makeTeleporter(Point(0, 0), nullptr);
    auto *teleporter = dynamic_cast<Teleporter *>(made);
    ASSERT_NE(teleporter, nullptr);
    teleporter->addToGame(&game, game.getGameObjDatabase());

    DamageInfo hit;
    hit.damageAmount = 0.4f;
    teleporter->damageObject(&hit);
    EXPECT_FLOAT_EQ(teleporter->getHealth(), 1.0f) << "a level teleporter takes no damage";

    teleporter->setEngineered(true);
    teleporter->damageObject(&hit);
    // Half of 0.4 is taken from full health: 1 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(teleporter->getHealth(), 0.8f);
    DamageInfo repair;
    // Negative damage is a repair. In full it gives 0.8 + 0.3 = 1.1, held at 1; halved like a hit
    // it would reach only 0.95, so the next check tells the two apart.
    repair.damageAmount = -0.3f;
    teleporter->damageObject(&repair);
    EXPECT_FLOAT_EQ(teleporter->getHealth(), 1.0f);

    // Half of 2.5 is 1.25, more than the full health of 1, so health must stop at 0 and not go
    // negative.
    hit.damageAmount = 2.5f;
    teleporter->damageObject(&hit);
    EXPECT_TRUE(teleporter->isDestroyed());
    EXPECT_EQ(teleporter->getHealth(), 0.0f);
}

struct LoadoutRequestCase
{
    const char *title;
    Point pos;
    const char *loadout;
    bool appliedAtOnce;
};

TEST(LoadoutRequest, AShipInAZoneOfItsTeamOrANeutralOneTakesTheLoadoutAtOnce)
{
    // The ship is always on team 0, and each position is the middle of one of the three zones
    // below or clear of them all. The last row stands in a zone that would serve it, so only the
    // loadout itself can be the reason for the refusal.
    const LoadoutRequestCase cases[] = {
        {"own team's zone", Point(50, 50), "Sensor, Shield, Phaser, Mine, Burst", true},
        {"neutral zone", Point(250, 50), "Sensor, Shield, Phaser, Mine, Burst", true},
        {"the other team's zone", Point(450, 50), "Sensor, Shield, Phaser, Mine, Burst", false},
        {"outside every zone", Point(650, 50), "Sensor, Shield, Phaser, Mine, Burst", false},
        {"own zone, a loadout no ship may fly", Point(50, 50), "Sensor, Shield, Turret, Mine, Burst", false},
    };
    for (const LoadoutRequestCase &c : cases)
    {
        SCOPED_TRACE(c.title);
        TestGame game;
        game.parseLevelText("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                            "LoadoutZone 0 0 0 100 0 100 100 0 100\n"
                            "LoadoutZone -1 200 0 300 0 300 100 200 100\n"
                            "LoadoutZone 1 400 0 500 0 500 100 400 100\n",
                            game.getGameObjDatabase(), "t.level");
        Ship *ship = addPlayerShip(game, "Pilot", 0, c.pos);
        const LoadoutTracker before = ship->getLoadout();
        const LoadoutTracker requested(c.loadout);
        ship->getClientInfo()->requestLoadout(requested);
        EXPECT_EQ(ship->isLoadoutSameAs(requested), c.appliedAtOnce);
        if (!c.appliedAtOnce)
        {
            // A request not granted at once must leave the old loadout whole, not partly replaced.
            EXPECT_EQ(ship->getLoadout(), before);
        }
    }
}

} // namespace
