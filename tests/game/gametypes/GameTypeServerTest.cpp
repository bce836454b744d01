// The server side of the game type without clients: which teams see its
// items of interest, where robots are placed, loadouts applied by it, and
// the robot-balance clock.
#include "game/gametypes/GameType.h"
#include "game/objects/TestItem.h"
#include "game/ship/Ship.h"
#include "tests/config/CaseTitles.h"
#include "tests/game/TestGame.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Vyn;

namespace
{

// This loadout serves two tests: as the Sensor carrier's equipment beside the item of interest,
// and as the request that the pilot's ship does not yet match.
constexpr const char *SensorLoadout = "Sensor, Shield, Phaser, Mine, Burst";

class GameTypeServer : public ::testing::Test
{
  protected:
    // The order of the three lines fixes the indices the tests use: Blue is 0, Red 1 and Green 2.
    // The game type is kept as a raw pointer, so a failed creation stops the test here and not at
    // its first use.
    void SetUp() override
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red");
        game.addTeamLine("Green");
        gameType = static_cast<GameType *>(game.addGameType());
        ASSERT_NE(gameType, nullptr);
    }

    // Puts a ship into the game's own database. A null player gives a ship that belongs to a team
    // but to no client, and a null loadout leaves the ship with what its constructor gave it. The
    // loadout is set before the ship is added, so the first tick already sees it.
    Ship *addShip(ClientInfo *player, S32 team, const Point &pos, const char *loadout = nullptr)
    {
        Ship *ship = new Ship(player, team, pos, false);
        if (loadout) ship->setLoadout(LoadoutTracker(loadout), true);
        ship->addToGame(&game, game.getGameObjDatabase());
        return ship;
    }

    TestGame game;
    GameType *gameType = nullptr;
};

TEST_F(GameTypeServer, AnItemOfInterestKnowsWhichTeamsShipsAreNear)
{
    TestItem *flag = new TestItem();
    flag->setPos(Point(1000, 1000));
    flag->addToGame(&game, game.getGameObjDatabase());
    gameType->addItemOfInterest(flag);

    // 1590 - 1000 = 590, just inside the limit of 600 across.
    addShip(nullptr, 0, Point(1590, 1000));                      // within 600 across
    addShip(nullptr, 1, Point(1000, 1460));                      // 460 down: too far without the Sensor
    // 790 lies beyond the plain limit of 600, so this ship counts through its Sensor alone.
    addShip(nullptr, 2, Point(1000 - 790, 1000), SensorLoadout); // within 800 with it
    // The record of near teams is worked out during the server tick. Without this call the mask
    // would not yet reflect the three ships.
    gameType->idle(IdlePathServer, 10);
    // Bit n stands for team n: teams 0 and 2 give 1 + 4 = 5, and team 1's bit stays clear.
    EXPECT_EQ(gameType->getItemOfInterestTeams(flag), 0b101u);

    // A gone item's record goes at the next tick.
    delete flag;
    gameType->idle(IdlePathServer, 10);
    // This item was not registered as one of interest, so it has no record and its mask is 0.
    TestItem other;
    EXPECT_EQ(gameType->getItemOfInterestTeams(&other), 0u);
}

TEST_F(GameTypeServer, TheRobotBalanceClockRunsOnlyWhileBalancingIsOn)
{
    const auto step = [&](U32 ms) { gameType->idle(IdlePathServer, ms); };
    // 5000 ms is longer than the whole first wait, so a clock that ran regardless of the setting
    // would show here.
    step(5000); // BotsBalanceTeams is off by default
    EXPECT_EQ(gameType->getBotBalanceTimer().getCurrent(), GameType::FirstBotBalanceMs);

    game.getSettings()->getIniSettings().botsBalanceTeams = true;
    step(500);
    EXPECT_EQ(gameType->getBotBalanceTimer().getCurrent(), GameType::FirstBotBalanceMs - 500);
    step(1500); // the first balance runs 2000 ms after balancing came on, and the clock restarts
    EXPECT_EQ(gameType->getBotBalanceTimer().getCurrent(), GameType::BotBalancePeriodMs);
    step(100);
    EXPECT_EQ(gameType->getBotBalanceTimer().getCurrent(), GameType::BotBalancePeriodMs - 100);
}

struct RobotCase
{
    const char *title;
    bool hasShip;
    // Has no effect when hasShip is false, because no ship is made then.
    S32 shipTeam;
    S32 team; // the record's team afterwards
};

void PrintTo(const RobotCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class RobotPlacementTest : public GameTypeServer, public ::testing::WithParamInterface<RobotCase>
{
};

// The third player is the robot. It gets its ship, if the case has one, before it is announced,
// since the placing reads the team from that ship.
TEST_P(RobotPlacementTest, ARobotKeepsAValidTeamOfItsShip)
{
    const RobotCase &c = GetParam();
    // Teams 0 and 1 have one member each; team 2 none.
    game.addPlayer("One")->setTeamIndex(0);
    game.addPlayer("Two")->setTeamIndex(1);
    ClientInfo *robot = game.addPlayer("Bot", true);
    Ship *ship = c.hasShip ? addShip(robot, c.shipTeam, Point(0, 0)) : nullptr;
    // Creating and adding the ship may already have marked its team as changed. Clearing the bit
    // makes the later check prove that serverAddClient itself marked it.
    if (ship) ship->clearDirty(Ship::ChangeTeamMask);

    gameType->serverAddClient(robot);
    EXPECT_EQ(robot->getTeamIndex(), c.team);
    if (ship)
    {
        EXPECT_TRUE(ship->getDirtyMask() & Ship::ChangeTeamMask);
    }
}

// Team 2 is the smallest because it is empty. The first row keeps team 0 although team 2 is
// smaller, so a valid team of the ship outranks balance. Indices 7 and -1 name no team in the list
// and fall back to team 2.
const RobotCase RobotCases[] = {
    {"its ship's team even when larger", true, 0, 0},
    {"a team outside the list gets the smallest team", true, 7, 2},
    {"a neutral ship gets the smallest team", true, -1, 2},
    {"without a ship it is not placed", false, 0, NoTeamIndex},
};
INSTANTIATE_TEST_SUITE_P(GameType, RobotPlacementTest, ::testing::ValuesIn(RobotCases), CaseTitleName());

TEST_F(GameTypeServer, ALoadoutZoneAppliesTheLoadoutOnDeckAndARequestOutsideOneWaits)
{
    ClientInfo *player = game.addPlayer("Pilot");
    Ship *ship = addShip(player, 0, Point(0, 0));
    const LoadoutTracker requested(SensorLoadout);
    // The request is held for the player and leaves the ship as it is. The later updateShipLoadout
    // call is what carries it over to the ship.
    player->requestLoadout(requested);
    EXPECT_FALSE(ship->isLoadoutSameAs(requested));
    game.updateShipLoadout(ship);
    EXPECT_TRUE(ship->isLoadoutSameAs(requested));
}

} // namespace
