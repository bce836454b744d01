// Goal zones on a server game without clients: a ship's touch reaches the
// game type (never on a client's copy), and the flag placed in a zone marks
// it as holding one until the flag leaves.
#include "game/gametypes/GameType.h"
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/ship/Ship.h"
#include "tests/game/TestGame.h"
#include "tests/game/items/LevelLine.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// Keeps the zone touches it hears of.
class TouchRecordingGameType : public GameType
{
  public:
    void shipTouchZone(Ship *ship, VtObject *zone) override { touches.push_back({ship, zone}); }
    std::vector<std::pair<Ship *, VtObject *>> touches;
};

TEST(GoalZoneTouches, AShipsTouchGoesToTheGameTypeAndNothingStops)
{
    TestGame game;
    game.addTeamLine("Blue");
    auto *gameType = new TouchRecordingGameType();
    gameType->addToGame(&game, game.getGameObjDatabase());
    GoalZone *zone = readLevelLine<GoalZone>("GoalZone 0 0 0 100 0 100 100", &game).release();
    ASSERT_NE(zone, nullptr);
    zone->addToGame(&game, game.getGameObjDatabase());
    EXPECT_EQ(game.scopeAlwaysCount, 1u);
    Ship *ship = new Ship(nullptr, 0, Point(50, 50), false);
    ship->addToGame(&game, game.getGameObjDatabase());

    EXPECT_FALSE(zone->collide(ship));
    ASSERT_EQ(gameType->touches.size(), 1u);
    EXPECT_EQ(gameType->touches[0].first, ship);
    EXPECT_EQ(gameType->touches[0].second, zone);

    // Nothing but ships is reported.
    FlagItem flag;
    EXPECT_FALSE(zone->collide(&flag));
    EXPECT_EQ(gameType->touches.size(), 1u);
}

TEST(GoalZoneTouches, AFlagInAZoneMarksItUntilItLeaves)
{
    GoalZone first, second;
    FlagItem flag;
    flag.setZone(&first);
    EXPECT_TRUE(first.hasFlag());
    EXPECT_EQ(flag.getZone(), &first);
    flag.setZone(nullptr);
    EXPECT_FALSE(first.hasFlag());
    EXPECT_EQ(flag.getZone(), nullptr);
    flag.setZone(&second);
    EXPECT_TRUE(second.hasFlag());
    EXPECT_FALSE(first.hasFlag());
    EXPECT_EQ(first.getScore(), 1);
}

TEST(GoalZoneTouches, ACapturerWhoLeftIsNoCapturer)
{
    TestGame game;
    GoalZone zone;
    zone.setCapturer(game.addPlayer("Alice"));
    EXPECT_NE(zone.getCapturer(), nullptr);
    game.removeFromClientList(zone.getCapturer());
    EXPECT_EQ(zone.getCapturer(), nullptr);
}

} // namespace
